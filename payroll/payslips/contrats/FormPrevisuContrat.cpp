/*
 * Shows contracts in a preview window and files their documents in document management. Showing a
 * document loads its model and contract id into the frame. When the frame later reports another
 * model, the path goes back into that document, which is laid out again. Filing runs through
 * FClassement, which calls back for the plan node and then for each document, printed to a
 * temporary PDF and sent with its contract's criteria.
 */
#include "payroll/payslips/contrats/FormPrevisuContrat.h"

#include "foundation/files/QELFichier.h"
#include "reports/output/AppelGedEdition.h"
#include "reports/output/ServicesGedEdition.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>

TFormPrevisuContrat::TFormPrevisuContrat(QWidget* Parent,
                                         TFramePrevisualisationContrat::TClasseGestionDocGed GestionDocGed,
                                         const QString& CodeCabinet, const QString& ModeleContrat,
                                         const QString& RepTempQELPaie, const QString& CodeDossier)
    : TFormPrevGroupeT(Parent), FCodeDossier(CodeDossier)
{
    setObjectName(QStringLiteral("FormPrevisuContrat"));
    Frame().OnRafraichirVueEdition = [this] { SurRafraichirVueEdition(); };
    Frame().Initialiser(CodeDossier, RepTempQELPaie, std::move(GestionDocGed), CodeCabinet, ModeleContrat);
    setWindowTitle(Titre);
    // The wanted size is cut to the screen's free area, so 1100 x 920 on a 1366 x 728 area opens
    // at 1100 x 728.
    QSize taille(1100, 920);
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        taille = taille.boundedTo(ecran->availableGeometry().size());
    resize(taille);
}

TFormPrevisuContrat::~TFormPrevisuContrat() = default;

QString TFormPrevisuContrat::Criteres(int IdContrat)
{
    // Contract 42 gives "CTTQELPAIE=42;TYPEDOC=CONTRAT;".
    return QStringLiteral("CTTQELPAIE=") + QString::number(IdContrat) + QStringLiteral(";TYPEDOC=CONTRAT;");
}

void TFormPrevisuContrat::AfficherEdition(int Index)
{
    TFormPrevGroupeT::AfficherEdition(Index);
    const int courant = GroupeCourant();
    if (courant < 0)
        return;
    const TGroupeEditionContrat& g = Groupe(courant);
    if (g.NbEditions() == 0)
        return;
    // An index outside the group is brought back to its nearest end: with 3 editions, 5 shows
    // edition 2 and -1 shows edition 0. FEdition only points at an edition reached through the
    // group.
    FEdition = &g.Edition(std::clamp(Index, 0, g.NbEditions() - 1));
    const TParamEditionContrat& p = FEdition->Param();
    Frame().ChargerFrame(p.FFichierCMT, p.FFichierCMTOrigine, p.FIdCtt);
}

void TFormPrevisuContrat::SurRafraichirVueEdition()
{
    // The frame may ask for a refresh before a document has been shown; there is then nothing to
    // redraw.
    if (!FEdition)
        return;
    // The model in use follows the frame, also when the group is shown again.
    FEdition->Param().FFichierCMT = Frame().FichierCMT();
    FEdition->SetFichierCMT(Frame().FichierCMT());
    FEdition->Afficher();
    RafraichirPreview();
}

void TFormPrevisuContrat::AutoriserClassementGED(bool& Autorise)
{
    // Filing is allowed unless the optional handler withdraws it.
    Autorise = true;
    if (SurAutoriserClassementGED)
        SurAutoriserClassementGED(Autorise);
}

QString TFormPrevisuContrat::DossierClassement() const
{
    return FClassement.Dossier();
}

void TFormPrevisuContrat::ClasserDansGED(const TChoix& Liste, TChoixUtilImpressions /*ChoixImpression*/,
                                         bool /*FichierCertifie*/, bool Auto)
{
    // The password is read from the services when a node is asked for, never kept.
    const auto demander = [](TEdition& Document) {
        IServicesGedEdition& services = TServicesGedEdition::Services();
        const TParamEditionContrat& p = static_cast<TEditionContrat&>(Document).Param();
        return services.DemanderPlanDeClassement(p.FCodeCollab, services.MotDePasse(), p.FBaseOrsa, p.FAdresseOrsa)
            .first;
    };
    FClassement.Classer(Liste, Auto, demander, [this](const QString& Cle, TEdition& Document, const QString& Noeud) {
        ClasserDocument(Cle, static_cast<TEditionContrat&>(Document), Noeud);
    });
}

void TFormPrevisuContrat::ClasserDocument(const QString& Cle, TEditionContrat& Document, const QString& Noeud)
{
    // "Dupont/Jean (01/02/2024)" names a file, never a folder.
    const QString nom = QELFichier::SupprimerCaracteresInterdit(Cle + QStringLiteral(".pdf"));
    const QString fichier = QDir(FClassement.DossierCree()).filePath(nom);
    // Filed or not, the copy goes.
    const auto menage = qScopeGuard([&fichier] { QFile::remove(fichier); });
    ImprimerPDF(Document, fichier);
    const TParamEditionContrat& p = Document.Param();
    // The document's parameters may bring their own filing class; an empty factory falls back on
    // the standard one.
    std::unique_ptr<TClassementGed> classement =
        p.FClasseGed ? p.FClasseGed() : std::make_unique<TClassementGEDEdition>();
    classement->ClasserFichierDansGED(FCodeDossier, fichier, Noeud, nom, TUtilitaireGed::OriginePaie, QString(),
                                      Criteres(p.FIdCtt), 0, 0, false);
}
