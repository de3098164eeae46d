/*
 * Runs the payslip preview window: it keeps documents in one group per contract, hands the one on
 * show to the frame, and turns them into PDFs on disk or in document management. Showing goes from
 * AfficherEdition to the frame's ChargerFrame, along with the group's contract id. Filing goes
 * from ClasserDansGED through FClassement, which calls back ClasserDansGedSuite with a key, a
 * document and a node. The frame must have its dossier code before that, as filing reads the code
 * back from it.
 */
#include "payroll/payslips/apercu/FormPrevisuBulletin.h"

#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"
#include "reports/output/AppelGedEdition.h"
#include "reports/output/ServicesGedEdition.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScopeGuard>
#include <QTabBar>

#include <algorithm>

TFormPrevisuBulletin::TFormPrevisuBulletin(QWidget* Parent, const QString& CodeDossier) : TFormPrevGroupeT(Parent)
{
    setObjectName(QStringLiteral("FormPrevisuBulletin"));
    Frame().Initialiser(CodeDossier);
    setWindowTitle(Titre);
    // The page and the explanation side by side, within the screen.
    QSize taille(1440, 920);
    // With no screen primaryScreen is null and the wanted size stands; a work area of 1280 x 800
    // brings it down to 1280 x 800.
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
    // An empty group must stop here: clamp needs a low bound no higher than the high one, and no
    // document would give the range 0 to -1.
    if (g.NbEditions() == 0)
        return;
    Frame().ChargerFrame(g.Edition(std::clamp(Index, 0, g.NbEditions() - 1)), g.ContratId());
}

std::vector<TFichierPDFBulletin> TFormPrevisuBulletin::ImprimerPDFBulletins(const QString& Chemin)
{
    std::vector<TFichierPDFBulletin> bulletins;
    // ImprimerPDFs hands back documents of several kinds; EstBulletin must be tested before the
    // cast to TEditionBulletin, which checks nothing itself.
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
    // Filing is allowed unless a handler is set and turns the flag off.
    Autorise = true;
    if (SurAutoriserClassementGED)
        SurAutoriserClassementGED(Autorise);
}

QString TFormPrevisuBulletin::DossierClassement() const
{
    return FClassement.Dossier();
}

void TFormPrevisuBulletin::ClasserDansGED(const TChoix& Liste, TChoixUtilImpressions /*ChoixImpression*/,
                                          bool /*FichierCertifie*/, bool Auto)
{
    // The password is read from the services when a node is asked for, never kept.
    const auto demander = [](TEdition&) {
        IServicesGedEdition& services = TServicesGedEdition::Services();
        return services
            .DemanderPlanDeClassement(services.CodeCollab(), services.MotDePasse(), services.BaseOrsa(),
                                      services.AdresseOrsa())
            .first;
    };
    FClassement.Classer(Liste, Auto, demander, [this](const QString& Cle, TEdition& Document, const QString& Noeud) {
        ClasserDansGedSuite(Cle, static_cast<TEditionDocContrat&>(Document), Noeud);
    });
}

void TFormPrevisuBulletin::ClasserDansGedSuite(const QString& Cle, TEditionDocContrat& Document, const QString& Noeud)
{
    // A key "A/B" becomes "AB.pdf", the name given to document management; the file on disk also
    // loses the characters a file name cannot hold.
    QString nom = Cle + QStringLiteral(".pdf");
    if (const qsizetype barre = nom.indexOf(u'/'); barre >= 0)
        nom.remove(barre, 1);
    const QString fichier = QDir(FClassement.DossierCree()).filePath(QELFichier::SupprimerCaracteresInterdit(nom));
    // Filed or not, the copy goes.
    const auto menage = qScopeGuard([&fichier] { QFile::remove(fichier); });
    // The guard is set before printing, so a PDF left half written by an exception is removed too.
    ImprimerPDF(Document, fichier);
    TServicesGedEdition::Services().FichierDansGED(Frame().CodeDossier(), fichier, Noeud, nom,
                                                   TUtilitaireGed::OriginePaie, Document.Periode(), QString());
}
