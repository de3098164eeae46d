#include "payroll/payslips/apercu/FormPrevisuBulletin.h"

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
#include <QScreen>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>

#include <algorithm>

TFormPrevisuBulletin::TFormPrevisuBulletin(QWidget* Parent, const QString& CodeDossier) : TFormPrevGroupeT(Parent)
{
    setObjectName(QStringLiteral("FormPrevisuBulletin"));
    Frame().Initialiser(CodeDossier);
    setWindowTitle(Titre);
    // The page and the explanation side by side, within the screen.
    QSize taille(1440, 920);
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        taille = taille.boundedTo(ecran->availableGeometry().size());
    resize(taille);
}

TFormPrevisuBulletin::~TFormPrevisuBulletin() = default;

TGroupeBulletin& TFormPrevisuBulletin::Ajouter(const QString& Libelle, int ContratId)
{
    TGroupeBulletin& g = TFormPrevGroupeT::Ajouter(Libelle);
    g.SetContratId(ContratId);
    return g;
}

void TFormPrevisuBulletin::AfficherEdition(int Index)
{
    TFormPrevGroupeT::AfficherEdition(Index);
    const int courant = GroupeCourant();
    if (courant < 0)
        return;
    TGroupeBulletin& g = Groupe(courant);
    if (g.NbEditions() == 0)
        return;
    Frame().ChargerFrame(g.Edition(std::clamp(Index, 0, g.NbEditions() - 1)), g.ContratId());
}

std::vector<TFichierPDFBulletin> TFormPrevisuBulletin::ImprimerPDFBulletins(const QString& Chemin)
{
    std::vector<TFichierPDFBulletin> bulletins;
    for (const TFichierPDF<TEditionDocContrat>& f : ImprimerPDFs(Chemin))
        if (f.Edition->EstBulletin())
            bulletins.push_back({f.Nom, static_cast<TEditionBulletin*>(f.Edition)->Clarifie()});
    return bulletins;
}

QString TFormPrevisuBulletin::ImprimerPDFDocument(TEditionDocContrat& Document, const QString& /*LibelleGroupe*/)
{
    // A label such as "Bulletin du 03/2024" names a file, never a folder.
    const QString chemin = RepertoireTemporaire()
        + QELFichier::SupprimerCaracteresInterdit(u' ' + Document.Libelle() + QStringLiteral(".pdf"));
    ImprimerPDF(Document, chemin);
    return chemin;
}

void TFormPrevisuBulletin::AutoriserClassementGED(bool& Autorise)
{
    Autorise = true;
    if (SurAutoriserClassementGED)
        SurAutoriserClassementGED(Autorise);
}

QString TFormPrevisuBulletin::DossierClassement() const
{
    return FRepertoireClassement ? FRepertoireClassement->path() : QString();
}

QString TFormPrevisuBulletin::RepertoireClassement()
{
    if (!FRepertoireClassement) {
        const QString racine = RepertoireTemporaire().isEmpty() ? QDir::tempPath() + u'/' : RepertoireTemporaire();
        auto dossier = std::make_unique<QTemporaryDir>(racine + QStringLiteral("bulletins-XXXXXX"));
        if (!dossier->isValid())
            throw Exception(QStringLiteral("Création du dossier \"%1\" impossible!").arg(dossier->path()));
        FRepertoireClassement = std::move(dossier);
    }
    return FRepertoireClassement->path();
}

void TFormPrevisuBulletin::ClasserDansGED(const TChoix& Liste, TChoixUtilImpressions /*ChoixImpression*/,
                                          bool /*FichierCertifie*/, bool Auto)
{
    TNoeuds noeuds;
    bool resolu = false;
    bool dernierClasse = false;
    for (const auto& [cle, edition] : Liste) {
        auto& document = static_cast<TEditionDocContrat&>(*edition);
        const QString code = document.GetPlanClassCode();
        if (const auto it = noeuds.find(code); it != noeuds.end()) {
            ClasserDansGedSuite(cle, document, it->second);
            continue;
        }
        resolu = true;
        dernierClasse =
            Auto ? ClasserGedAuto(cle, document, code, noeuds) : ClasserGedManuel(cle, document, code, noeuds);
    }
    if (resolu && dernierClasse)
        QelMessageDlg::Afficher(MessageClasse, mtInformation, mbOK);
}

bool TFormPrevisuBulletin::ClasserGedAuto(const QString& Cle, TEditionDocContrat& Document, const QString& Code,
                                          TNoeuds& Noeuds)
{
    // A code without a row or without a node is filed where the user says,
    // never under a node 0.
    const QString noeud = TAppelGedEdition::NoeudDuPlan(Code);
    if (noeud == TAppelGedEdition::SansNoeud)
        return ClasserGedManuel(Cle, Document, Code, Noeuds);
    Noeuds[Code] = noeud;
    ClasserDansGedSuite(Cle, Document, noeud);
    return true;
}

bool TFormPrevisuBulletin::ClasserGedManuel(const QString& Cle, TEditionDocContrat& Document, const QString& Code,
                                            TNoeuds& Noeuds)
{
    IServicesGedEdition& services = TServicesGedEdition::Services();
    const auto ligne = TPlanClassement::Lire(services.BaseCPaie(), Code);
    QelMessageDlg::Afficher(MessageSelectionPlan + (ligne ? ligne->Libelle : QString()), mtWarning, mbOK);
    const auto [noeud, chemin] = services.DemanderPlanDeClassement(services.CodeCollab(), services.MotDePasse(),
                                                                   services.BaseOrsa(), services.AdresseOrsa());
    if (noeud.isEmpty())
        return false;
    Noeuds[Code] = noeud;
    ClasserDansGedSuite(Cle, Document, noeud);
    return true;
}

void TFormPrevisuBulletin::ClasserDansGedSuite(const QString& Cle, TEditionDocContrat& Document, const QString& Noeud)
{
    QString nom = Cle + QStringLiteral(".pdf");
    if (const qsizetype barre = nom.indexOf(u'/'); barre >= 0)
        nom.remove(barre, 1);
    const QString fichier = QDir(RepertoireClassement()).filePath(QELFichier::SupprimerCaracteresInterdit(nom));
    // Filed or not, the copy goes.
    const auto menage = qScopeGuard([&fichier] { QFile::remove(fichier); });
    ImprimerPDF(Document, fichier);
    TServicesGedEdition::Services().FichierDansGED(Frame().CodeDossier(), fichier, Noeud, nom,
                                                   TUtilitaireGed::OriginePaie, Document.Periode(), QString());
}
