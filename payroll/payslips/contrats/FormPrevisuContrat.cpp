#include "payroll/payslips/contrats/FormPrevisuContrat.h"

#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/output/AppelGedEdition.h"
#include "reports/output/PlanClassement.h"
#include "reports/output/ServicesGedEdition.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>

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
    QSize taille(1100, 920);
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        taille = taille.boundedTo(ecran->availableGeometry().size());
    resize(taille);
}

TFormPrevisuContrat::~TFormPrevisuContrat() = default;

QString TFormPrevisuContrat::Criteres(int IdContrat)
{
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
    FEdition = &g.Edition(std::clamp(Index, 0, g.NbEditions() - 1));
    const TParamEditionContrat& p = FEdition->Param();
    Frame().ChargerFrame(p.FFichierCMT, p.FFichierCMTOrigine, p.FIdCtt);
}

void TFormPrevisuContrat::SurRafraichirVueEdition()
{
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
    Autorise = true;
    if (SurAutoriserClassementGED)
        SurAutoriserClassementGED(Autorise);
}

QString TFormPrevisuContrat::DossierClassement() const
{
    return FRepertoireClassement ? FRepertoireClassement->path() : QString();
}

QString TFormPrevisuContrat::RepertoireClassement()
{
    if (!FRepertoireClassement) {
        const QString racine = RepertoireTemporaire().isEmpty() ? QDir::tempPath() + u'/' : RepertoireTemporaire();
        auto dossier = std::make_unique<QTemporaryDir>(racine + QStringLiteral("contrats-XXXXXX"));
        if (!dossier->isValid())
            throw Exception(QStringLiteral("Création du dossier \"%1\" impossible!").arg(dossier->path()));
        FRepertoireClassement = std::move(dossier);
    }
    return FRepertoireClassement->path();
}

void TFormPrevisuContrat::ClasserDansGED(const TChoix& Liste, TChoixUtilImpressions /*ChoixImpression*/,
                                         bool /*FichierCertifie*/, bool Auto)
{
    TNoeuds noeuds;
    bool resolu = false;
    bool dernierClasse = false;
    for (const auto& [cle, edition] : Liste) {
        auto& document = static_cast<TEditionContrat&>(*edition);
        const QString code = document.GetPlanClassCode();
        if (const auto it = noeuds.find(code); it != noeuds.end()) {
            ClasserDocument(cle, document, it->second);
            continue;
        }
        resolu = true;
        dernierClasse =
            Auto ? ClasserGedAuto(cle, document, code, noeuds) : ClasserGedManuel(cle, document, code, noeuds);
    }
    if (resolu && dernierClasse)
        QelMessageDlg::Afficher(MessageClasse, mtInformation, mbOK);
}

bool TFormPrevisuContrat::ClasserGedAuto(const QString& Cle, TEditionContrat& Document, const QString& Code,
                                         TNoeuds& Noeuds)
{
    // A code without a row or without a node is filed where the user says.
    const QString noeud = TAppelGedEdition::NoeudDuPlan(Code);
    if (noeud == TAppelGedEdition::SansNoeud)
        return ClasserGedManuel(Cle, Document, Code, Noeuds);
    Noeuds[Code] = noeud;
    ClasserDocument(Cle, Document, noeud);
    return true;
}

bool TFormPrevisuContrat::ClasserGedManuel(const QString& Cle, TEditionContrat& Document, const QString& Code,
                                           TNoeuds& Noeuds)
{
    IServicesGedEdition& services = TServicesGedEdition::Services();
    const auto ligne = TPlanClassement::Lire(services.BaseCPaie(), Code);
    QelMessageDlg::Afficher(MessageSelectionPlan + (ligne ? ligne->Libelle : QString()), mtWarning, mbOK);
    const TParamEditionContrat& p = Document.Param();
    const auto [noeud, chemin] =
        services.DemanderPlanDeClassement(p.FCodeCollab, services.MotDePasse(), p.FBaseOrsa, p.FAdresseOrsa);
    if (noeud.isEmpty() || noeud == TAppelGedEdition::SansNoeud)
        return false;
    Noeuds[Code] = noeud;
    ClasserDocument(Cle, Document, noeud);
    return true;
}

void TFormPrevisuContrat::ClasserDocument(const QString& Cle, TEditionContrat& Document, const QString& Noeud)
{
    // "Dupont/Jean (01/02/2024)" names a file, never a folder.
    const QString nom = QELFichier::SupprimerCaracteresInterdit(Cle + QStringLiteral(".pdf"));
    const QString fichier = QDir(RepertoireClassement()).filePath(nom);
    // Filed or not, the copy goes.
    const auto menage = qScopeGuard([&fichier] { QFile::remove(fichier); });
    ImprimerPDF(Document, fichier);
    const TParamEditionContrat& p = Document.Param();
    std::unique_ptr<TClassementGed> classement =
        p.FClasseGed ? p.FClasseGed() : std::make_unique<TClassementGEDEdition>();
    classement->ClasserFichierDansGED(FCodeDossier, fichier, Noeud, nom, TUtilitaireGed::OriginePaie, QString(),
                                      Criteres(p.FIdCtt), 0, 0, false);
}
