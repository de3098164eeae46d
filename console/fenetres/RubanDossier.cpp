/*
 * Builds the ribbon buttons and drop-down menus of a client file's view and runs their commands.
 * The constructor creates the buttons with their menus first, then fills those menus. A connected
 * action goes through Proteger to a command, which reads the file's code, the period shown, the
 * address or the current grid row from the view at that moment and hands them to the report
 * engine, a DSN screen, a form or the view itself. A click on a menu button first passes a
 * restoration check, which can take the menu off the button.
 */
#include "console/fenetres/RubanDossier.h"

#include "console/fenetres/FormEditionGroupee.h"
#include "console/fenetres/FormRestaure.h"
#include "console/fenetres/FormSauvegarde.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/fenetres/MoteurEdition.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "console/fenetres/Proteger.h"
#include "console/fenetres/TelechargementQuenby.h"
#include "console/gestion/BasesGestion.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/GestionRestauration.h"
#include "console/gestion/ServicesBulletin.h"
#include "console/orsa/EcransDsn.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"
#include "ui/dialogs/PageWeb.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"

#include <QMenu>
#include <QTableView>
#include <QUrl>

namespace {

// Holds the one restoration hook shared by all ribbons. As a local static it is built at first
// use, so it is ready even for a registration made while other static objects are still being
// initialised.
TRubanDossier::TRestauration& restauration()
{
    static TRubanDossier::TRestauration r;
    return r;
}

using M = IMoteurEdition;

} // namespace

// Replaces the hook for the whole program, not for one ribbon. RestaurationDossier tests it at
// each call, so an empty value brings the real form back.
void TRubanDossier::EnregistrerRestauration(TRestauration Restauration)
{
    restauration() = std::move(Restauration);
}

// The order matters: AjouterBoutonMenu sets the menu members that the four Creer methods at the
// end fill. The buttons are also added to Groupe in the order of these calls.
TRubanDossier::TRubanDossier(TFrameZovivivazudDossier& Vue, TQELMenuConteneurHorizontal* Groupe) : FVue(Vue)
{
    FActionVeronde = new TActionQELBouton(QStringLiteral("Accès Veronde"), Groupe);
    FActionVeronde->setObjectName(QStringLiteral("ActionOuvrirVeronde"));
    FActionVeronde->setToolTip(QStringLiteral("Ouvre l'accès Veronde"));
    FActionVeronde->setProperty("NomImage", QStringLiteral("Commun\\Transferer"));
    FBoutonVoirDossier = Groupe->AjouterBouton(FActionVeronde);
    FBoutonVoirDossier->setObjectName(QStringLiteral("QELMenuBoutonVoirDossier"));
    // The button's own caption is shorter than its action's.
    FBoutonVoirDossier->setText(QStringLiteral("V&eronde"));
    // Any change of the action sets the short caption again, in case the button takes the long
    // text back from it. Only the button's text is touched, not the action, so this cannot trigger
    // itself. The button is the connection's context, which ends with it.
    connect(FActionVeronde, &QAction::changed, FBoutonVoirDossier,
            [this] { FBoutonVoirDossier->setText(QStringLiteral("V&eronde")); });
    connect(FActionVeronde, &QAction::triggered, this, [this] { Proteger([this] { ActionOuvrirVeronde(); }); });

    FActionFermer = new TActionQELBouton(QStringLiteral("&Fermer"), Groupe);
    FActionFermer->setObjectName(QStringLiteral("ActionFermer"));
    FActionFermer->setToolTip(QStringLiteral("Fermer la vue"));
    FActionFermer->setProperty("NomImage", QStringLiteral("Commun\\Quitter"));
    Groupe->AjouterBouton(FActionFermer)->setObjectName(QStringLiteral("QELMenuBoutonQuitter"));

    FBoutonEditions =
        AjouterBoutonMenu(Groupe, QStringLiteral("Éd&itions"), QString(), QStringLiteral("Commun\\Imprimer"),
                          "QELMenuBoutonEditions", FMenuEditions, "PopupMenuEditions");
    FBoutonParametres = AjouterBoutonMenu(
        Groupe, QStringLiteral("&Paramètres"), QStringLiteral("Paramètres de paie du dossier"),
        QStringLiteral("Commun\\Parametres"), "QELMenuBoutonParametres", FMenuParam, "PopupMenuParam");
    // The null menu name makes AjouterBoutonMenu create no menu here. The member is filled by
    // DefinirMenuRafraichissement, and a click before that finds nothing to open.
    FBoutonRafraichir =
        AjouterBoutonMenu(Groupe, QStringLiteral("Act&ualisation automatique"), QStringLiteral("Rafraîchir (F5)"),
                          QStringLiteral("MiseAJour"), "QELMenuBoutonRafraichir", FMenuRafraichissement, nullptr);
    FBoutonExportation =
        AjouterBoutonMenu(Groupe, QStringLiteral("E&xportation"), QString(), QStringLiteral("Commun\\Exporter"),
                          "QELMenuBoutonExportation", FMenuExportation, "PopupMenuExportation");
    FBoutonImportation =
        AjouterBoutonMenu(Groupe, QStringLiteral("Impo&rtation"), QString(), QStringLiteral("Commun\\Importer"),
                          "QELmenuBoutonImport", FMenuImportation, "PopupMenuImportation");
    // These four dereference the menu members at once, so they must stay after the calls above
    // that create the menus.
    CreerMenuEditions();
    CreerMenuParam();
    CreerMenuExportation();
    CreerMenuImportation();
}

// Defaulted here, where TFormSauvegarde and TFormRestaure are complete types, as destroying the
// forms this object owns requires.
TRubanDossier::~TRubanDossier() = default;

// Menu is a reference to one of the ribbon's members. With a NomMenu the method creates the menu,
// stores it there and attaches it to the button; without one it leaves the member as it is.
TQELMenuBouton* TRubanDossier::AjouterBoutonMenu(TQELMenuConteneurHorizontal* Groupe, const QString& Texte,
                                                 const QString& Bulle, const QString& Image, const char* Nom,
                                                 QMenu*& Menu, const char* NomMenu)
{
    auto* action = new TActionQELBouton(Texte, Groupe);
    action->setToolTip(Bulle);
    action->setProperty("NomImage", Image);
    TQELMenuBouton* bouton = Groupe->AjouterBouton(action);
    bouton->setObjectName(QLatin1String(Nom));
    bouton->SetStyleBouton(TQELMenuBouton::bsSplitButton);
    if (NomMenu) {
        Menu = new QMenu(&FVue);
        Menu->setObjectName(QLatin1String(NomMenu));
        bouton->SetDropDownMenu(Menu);
    }
    // The menu is looked up at the click: the refresh menu comes later.
    QMenu** menu = &Menu;
    // The lambda keeps the member's address, not its present value. That is sound only while Menu
    // refers to a member of this ribbon: a caller passing a local variable would leave a dangling
    // pointer. The ribbon is the connection's context, so the pointer is not used after it is
    // gone.
    connect(action, &QAction::triggered, this,
            [this, bouton, menu] { Proteger([this, bouton, menu] { ClicBoutonMenu(bouton, *menu); }); });
    return bouton;
}

// Decides at each click whether the menu may open, so a restoration begun or ended since the last
// click is taken into account without any notification.
void TRubanDossier::ClicBoutonMenu(TQELMenuBouton* Bouton, QMenu* Menu)
{
    if (TGestionRestauration::RecupValeurAccesRestau(FVue.Code()) == QLatin1String("1")) {
        // Detached before the message is shown, so that the button has no menu left to open once
        // this method returns. The next accepted click attaches it again.
        Bouton->SetDropDownMenu(nullptr);
        QelMessageDlg::Afficher(MessageRestaurationEnCours, mtInformation, mbOK);
        return;
    }
    // A button that had its menu at the click opens it itself once this
    // returns; one left without it by a former refusal is opened here.
    const bool ouvertParBouton = Bouton->DropDownMenu() != nullptr;
    Bouton->SetDropDownMenu(Menu);
    // Menu is still null for the refresh button until its menu is supplied. The point is the
    // button's lower left corner in screen coordinates, so the menu drops just under it.
    if (Menu && !ouvertParBouton)
        Menu->popup(Bouton->mapToGlobal(QPoint(0, Bouton->height())));
}

// Both steps are needed: the button gets its menu now, and the member is what ClicBoutonMenu reads
// to give the menu back after a refusal.
void TRubanDossier::DefinirMenuRafraichissement(QMenu* Menu)
{
    FMenuRafraichissement = Menu;
    FBoutonRafraichir->SetDropDownMenu(Menu);
}

// Menus -------------------------------------------------------------------------

QAction* TRubanDossier::AjouterEdition(QMenu* Menu, const QString& Texte, TEdition Edition, bool EtabCourant)
{
    QAction* a = Menu->addAction(Texte);
    // EtabCourant is fixed when the menu is built, but the establishment is read at the click, so
    // the entry follows the row selected then. With false the report gets 0, the same value as an
    // establishment entry sends when the grid has no current row.
    connect(a, &QAction::triggered, this, [this, Edition, EtabCourant] {
        Proteger([this, Edition, EtabCourant] { LancerEdition(Edition, EtabCourant ? EtabIdCourant() : 0); });
    });
    return a;
}

// The last argument of AjouterEdition decides the scope of an entry: false prints with
// establishment 0, true with the one of the current grid row. Entries that need other arguments
// are connected by hand.
void TRubanDossier::CreerMenuEditions()
{
    QMenu* m = FMenuEditions;
    QMenu* charges = m->addMenu(QStringLiteral("Tableau des charges"));
    AjouterEdition(charges, QStringLiteral("Détaillé..."), &M::AppelEditionTabChargesDetaille, false);
    AjouterEdition(charges, QStringLiteral("Global..."), &M::AppelEditionTabChargesGlobal, false);
    AjouterEdition(charges, QStringLiteral("Bordereau..."), &M::AppelEditionTabChargesBordereau, false);
    QMenu* reduc = m->addMenu(QStringLiteral("Réduction générale"));
    AjouterEdition(reduc, QStringLiteral("Détaillée..."), &M::AppelEditionReducGeneDetaillee, false);
    AjouterEdition(reduc, QStringLiteral("Globale..."), &M::AppelEditionReducGeneGlobale, false);
    // The global home-help exemption prints for the grid's establishment.
    QMenu* adf = m->addMenu(QStringLiteral("Exonération aide à domicile"));
    AjouterEdition(adf, QStringLiteral("Détaillée..."), &M::AppelEditionExoADFDetaillee, false);
    AjouterEdition(adf, QStringLiteral("Globale..."), &M::AppelEditionExoADFGlobale, true);
    QMenu* exo = m->addMenu(QStringLiteral("Exonérations"));
    QMenu* acre = exo->addMenu(QStringLiteral("ACCRE"));
    AjouterEdition(acre, QStringLiteral("Détaillée..."), &M::AppelEditionEtatExoAcreDetaillee, false);
    AjouterEdition(acre, QStringLiteral("Globale..."), &M::AppelEditionEtatExoAcreGlobale, false);
    QMenu* lodeom = exo->addMenu(QStringLiteral("LODEOM"));
    AjouterEdition(lodeom, QStringLiteral("Détaillée..."), &M::AppelEditionExoLODEOMDetaillee, false);
    AjouterEdition(lodeom, QStringLiteral("Globale..."), &M::AppelEditionExoLODEOMGlobale, true);
    QMenu* zrr = exo->addMenu(QStringLiteral("ZRR / ZRD / ZFU"));
    AjouterEdition(zrr, QStringLiteral("Détaillée..."), &M::AppelEditionExoZrrZrdZfuDetaillee, false);
    AjouterEdition(zrr, QStringLiteral("Globale..."), &M::AppelEditionExoZrrZrdZfuGlobale, true);
    QMenu* cp = m->addMenu(QStringLiteral("Congés payés"));
    // These reports take one more int than those AjouterEdition launches, the address, so their
    // member pointers have another type and go through LancerEditionCp.
    const std::pair<QString, void (M::*)(TQELPaieDossier&, TQELPaieDatabase&, const QString&, int, int)> conges[] = {
        {QStringLiteral("Jours de congés payés ..."), &M::AppelEditionJoursDeCp},
        {QStringLiteral("Valorisation des jours de congés payés..."), &M::AppelEditionValorisationCp},
        {QStringLiteral("Provisions de congés payés"), &M::AppelEditionProvisionCp},
    };
    // The init capture copies the member pointer into the lambda. The name edition itself refers
    // to the local array, which is gone by the time the user clicks.
    for (const auto& [texte, edition] : conges)
        connect(cp->addAction(texte), &QAction::triggered, this,
                [this, e = edition] { Proteger([this, e] { LancerEditionCp(e); }); });
    m->addSeparator();
    AjouterEdition(m, QStringLiteral("Registre unique du personnel..."), &M::AppelEditionRegistreUniquePer, false);
    AjouterEdition(m, QStringLiteral("Fiche individuelle..."), &M::AppelEditionFicheIndividuelle, false);
    AjouterEdition(m, QStringLiteral("Etat des paiements..."), &M::AppelEditionEtatPaiements, false);
    AjouterEdition(m, QStringLiteral("Coût moyen main d'oeuvre..."), &M::AppelEditionCoutMoyenMainOeuvre, false);
    AjouterEdition(m, QStringLiteral("Fiche fiscale..."), &M::AppelEditionFicheFiscale, false);
    AjouterEdition(m, QStringLiteral("Journal des salaires..."), &M::AppelEditionJournalSalaire, false);
    m->addSeparator();
    QAction* groupee = m->addAction(QStringLiteral("Édition groupées..."));
    groupee->setObjectName(QStringLiteral("MenuItemEditionGroupee"));
    connect(groupee, &QAction::triggered, this, [this] { Proteger([this] { EditionGroupee(); }); });
    QAction* annuelle = m->addAction(QStringLiteral("Remuneration Annuelle..."));
    annuelle->setObjectName(QStringLiteral("MenuItemRemunerationAnnuelle"));
    connect(annuelle, &QAction::triggered, this, [this] { Proteger([this] { RemunerationAnnuelle(); }); });
}

// Fills a menu supplied by the caller with reports limited to the current establishment: each
// AjouterEdition call here passes true. It adds without clearing, so a second call on the same
// menu would double its entries.
void TRubanDossier::RemplirMenuEditionsEtablissement(QMenu* Menu)
{
    QMenu* charges = Menu->addMenu(QStringLiteral("Tableau des charges"));
    AjouterEdition(charges, QStringLiteral("Détaillé..."), &M::AppelEditionTabChargesDetaille, true);
    AjouterEdition(charges, QStringLiteral("Global..."), &M::AppelEditionTabChargesGlobal, true);
    AjouterEdition(charges, QStringLiteral("Bordereau..."), &M::AppelEditionTabChargesBordereau, true);
    QMenu* reduc = Menu->addMenu(QStringLiteral("Réduction générale"));
    AjouterEdition(reduc, QStringLiteral("Détaillée..."), &M::AppelEditionReducGeneDetaillee, true);
    AjouterEdition(reduc, QStringLiteral("Globale..."), &M::AppelEditionReducGeneGlobale, true);
    // Shown as the file's menu has it; the payroll book has no command here.
    QMenu* livre = Menu->addMenu(QStringLiteral("Livre de paie"));
    livre->addAction(QStringLiteral("Détaillé..."));
    livre->addAction(QStringLiteral("Global..."));
    Menu->addSeparator();
    AjouterEdition(Menu, QStringLiteral("Registre unique du personnel..."), &M::AppelEditionRegistreUniquePer, true);
    AjouterEdition(Menu, QStringLiteral("Fiche individuelle..."), &M::AppelEditionFicheIndividuelle, true);
    AjouterEdition(Menu, QStringLiteral("Etat des paiements..."), &M::AppelEditionEtatPaiements, true);
    AjouterEdition(Menu, QStringLiteral("Coût moyen main d'oeuvre..."), &M::AppelEditionCoutMoyenMainOeuvre, true);
    AjouterEdition(Menu, QStringLiteral("Fiche fiscale..."), &M::AppelEditionFicheFiscale, true);
    AjouterEdition(Menu, QStringLiteral("Journal des salaires..."), &M::AppelEditionJournalSalaire, true);
    Menu->addSeparator();
    // Opens the same form as the file's menu does. No establishment is passed here because
    // EditionGroupee reads the current row itself.
    connect(Menu->addAction(QStringLiteral("Editions groupées...")), &QAction::triggered, this,
            [this] { Proteger([this] { EditionGroupee(); }); });
}

void TRubanDossier::CreerMenuParam()
{
    FActionParametrageDocuments = FMenuParam->addAction(QStringLiteral("&Paramètrage documents..."));
    FActionParametrageDocuments->setObjectName(QStringLiteral("MenuItemParametrageDocuments"));
    connect(FActionParametrageDocuments, &QAction::triggered, this,
            [this] { Proteger([this] { ParametrageDocuments(); }); });
    // Offered only once the report engine brings its settings.
    connect(FMenuParam, &QMenu::aboutToShow, this, [this] {
        FActionParametrageDocuments->setEnabled(IMoteurEdition::Moteur().PersonnalisationDocumentsDisponible());
    });
    // Sets the state once now, because aboutToShow has not fired yet and the action can be read or
    // triggered before the menu is first opened.
    FActionParametrageDocuments->setEnabled(IMoteurEdition::Moteur().PersonnalisationDocumentsDisponible());
}

// Only the backup is carried out by the ribbon. The other two entries call the view's own actions,
// still through Proteger so that their errors are shown the same way.
void TRubanDossier::CreerMenuExportation()
{
    QAction* activite = FMenuExportation->addAction(QStringLiteral("Activité partielle..."));
    activite->setObjectName(QStringLiteral("ActionActivitePartielle"));
    connect(activite, &QAction::triggered, this, [this] { Proteger([this] { FVue.ActionActivitePartielle(); }); });
    QAction* sauvegarde = FMenuExportation->addAction(QStringLiteral("Sauvegarde dossier"));
    sauvegarde->setObjectName(QStringLiteral("MenuItemSauvegardeDossier"));
    connect(sauvegarde, &QAction::triggered, this, [this] { Proteger([this] { SauvegardeDossier(); }); });
    QAction* extraction = FMenuExportation->addAction(QStringLiteral("Extraction des données de paie"));
    extraction->setObjectName(QStringLiteral("ActionExtractionDonneesPaie"));
    connect(extraction, &QAction::triggered, this,
            [this] { Proteger([this] { FVue.ActionExtractionDonneesPaie(); }); });
}

// The import entry's state is asked of the view again at each opening of the menu, since closing
// or reopening a period while the view is open can change the answer.
void TRubanDossier::CreerMenuImportation()
{
    FActionImportSignaletique = FMenuImportation->addAction(QStringLiteral("Import signalétique DSN"));
    FActionImportSignaletique->setObjectName(QStringLiteral("MenuItemImportSignaletiqueDsn"));
    connect(FActionImportSignaletique, &QAction::triggered, this,
            [this] { Proteger([this] { ImportSignaletiqueDsn(); }); });
    // Only a file with no closed period takes a DSN's identity data.
    connect(FMenuImportation, &QMenu::aboutToShow, this,
            [this] { FActionImportSignaletique->setEnabled(FVue.ImportSignaletiquePossible()); });
    QAction* restauration = FMenuImportation->addAction(QStringLiteral("Restauration dossier"));
    restauration->setObjectName(QStringLiteral("MenuItemRestaurationDossier"));
    connect(restauration, &QAction::triggered, this, [this] { Proteger([this] { RestaurationDossier(); }); });
    QAction* quenby = FMenuImportation->addAction(QStringLiteral("Documents Quenby..."));
    quenby->setObjectName(QStringLiteral("MenuItemQuenby"));
    connect(quenby, &QAction::triggered, this, [this] { Proteger([this] { DocumentsQuenby(); }); });
}

// Commands ----------------------------------------------------------------------

TQELPaieDossier& TRubanDossier::Dossier() const
{
    // Looked up by the file's code at each command; the ribbon keeps no reference of its own to
    // the database.
    return qelgestion::BaseDossier(FVue.Code());
}

// Turns a null pointer into an exception, so callers can use the reference without a test. In the
// report launchers it is evaluated as an argument, so a failure stops the command before the
// engine is called.
TQELPaieDatabase& TRubanDossier::BaseCPaie() const
{
    TQELPaieDatabase* commune = ObtenirServeurQELPaie().BaseCPaieQEL();
    if (!commune)
        throw EQELException(QStringLiteral("TServeurQELPaie.BaseCPaieQEL()"),
                            QStringLiteral("Les bases communes ne sont pas ouvertes."));
    return *commune;
}

QString TRubanDossier::Periode() const
{
    return FVue.PeriodeAfficheeZovivivazud();
}

// Returns 0 when no row is current. An invalid index has row -1, which the first test stops; the
// second stops a row beyond the model's end, so Ligne is only read with an existing row.
int TRubanDossier::EtabIdCourant() const
{
    const int ligne = FVue.GrilleSalaries()->currentIndex().row();
    if (ligne < 0 || ligne >= FVue.ModeleSalaries()->rowCount())
        return 0;
    return FVue.ModeleSalaries()->Ligne(ligne).EtabId;
}

void TRubanDossier::ActionOuvrirVeronde()
{
    const QString url = ObtenirOrsaClientCabinet().GetURLDossier(FVue.Code());
    // An empty address stops the command here, before the browser is asked to open anything, and
    // the user gets the message instead of a blank page.
    if (url.isEmpty())
        throw EQELException(QStringLiteral("TFrameZovivivazudDossier.ActionOuvrirVerondeExecute()"), MessageUrlAbsente);
    PageWeb::Ouvrir(QUrl(url));
}

// Edition is a pointer to a method of the engine, called on whatever Moteur() returns at the click
// and not on an engine kept since the menu was built. IdEtab is 0 for a report not tied to an
// establishment.
void TRubanDossier::LancerEdition(TEdition Edition, int IdEtab)
{
    (IMoteurEdition::Moteur().*Edition)(Dossier(), BaseCPaie(), Periode(), IdEtab);
}

// Always prints for the current row's establishment, or 0 without one. The last two arguments are
// both ints, establishment then address, so the compiler would not notice if they were swapped.
void TRubanDossier::LancerEditionCp(void (IMoteurEdition::*Edition)(TQELPaieDossier&, TQELPaieDatabase&, const QString&,
                                                                    int, int))
{
    (IMoteurEdition::Moteur().*Edition)(Dossier(), BaseCPaie(), Periode(), EtabIdCourant(), FVue.AdresseId());
}

void TRubanDossier::EditionGroupee()
{
    // Resolved before the form is built: if the engine throws on the period, no form is created.
    const TPeriode periode = IMoteurEdition::Moteur().ObtenirPeriode(Periode());
    // Made for the one use.
    TFormEditionGroupee forme(&FVue);
    // The form is a local object destroyed on return, so it exists only as long as this call runs.
    forme.AfficherFeuille(Dossier(), BaseCPaie(), periode, EtabIdCourant());
}

// Works with two periods: the year comes from the one shown in the view, while enCours is the
// file's current period, looked up by address. They differ when the user is looking at a past
// period.
void TRubanDossier::RemunerationAnnuelle()
{
    int mois = 0, annee = 0;
    // Despite its name, AnneeMois takes the month first and the year second. With March 2024
    // shown, annee is 2024; mois is filled too but not used here.
    TGestionPeriode::AnneeMois(Periode(), mois, annee);
    const QString enCours = TGestionAD::PeriodeEnCoursDossier(FVue.AdresseId());
    TGestionDsnCom::GetInstance().AfficherRemunerationAnnuelle(ObtenirServeurQELPaie().GetSchemaDsn(FVue.Code()),
                                                            FVue.Code(), enCours, FVue.AdresseId(), annee);
}

// ModeGeneration is passed on unchanged. The NIC is the part of the row's label before the first
// "-": "00012-Paris" gives "00012", and a label without a dash is taken whole. Both the NIC and
// the establishment's id come from the same row.
void TRubanDossier::GenererVirements(int ModeGeneration)
{
    // Transfers are an establishment's: without a row there is none.
    const int ligne = FVue.GrilleSalaries()->currentIndex().row();
    // EAbort makes the command end silently when it runs under Proteger. A caller that does not
    // use Proteger has to catch it itself.
    if (ligne < 0 || ligne >= FVue.ModeleSalaries()->rowCount())
        throw EAbort();
    // The establishment's label starts with its NIC and a "-".
    const QString nic =
        FVue.ModeleSalaries()->Texte(ligne, TModeleGrilleSalaries::ColMATRICULE).section(u'-', 0, 0);
    int mois = 0, annee = 0;
    TGestionPeriode::AnneeMois(Periode(), mois, annee);
    IServicesBulletin::Instance().AfficherGenerationVirements(ModeGeneration, Dossier(), mois, annee, nic,
                                                              FVue.ModeleSalaries()->Ligne(ligne).EtabId);
}

void TRubanDossier::ParametrageDocuments()
{
    IMoteurEdition& moteur = IMoteurEdition::Moteur();
    // Tested again although the menu entry is disabled when the settings are missing, because that
    // state dates from the last time the menu was opened. Without them the command does nothing.
    if (moteur.PersonnalisationDocumentsDisponible())
        moteur.AfficherPersonnalisationDocumentsDossier(FVue.Code());
}

void TRubanDossier::SauvegardeDossier()
{
    // Created at the first backup and kept for the next ones. The code, period and address are
    // therefore given again at each showing, since the period shown may have changed in between.
    if (!FFormSauvegarde)
        FFormSauvegarde = std::make_unique<TFormSauvegarde>(&FVue);
    FFormSauvegarde->AfficherFeuille(FVue.Code(), Periode(), FVue.AdresseId());
}

void TRubanDossier::ImportSignaletiqueDsn()
{
    TQELPaieDossier& dossier = Dossier();
    // True is stored -1 (and 1 by other writers): "= TRUE" would miss the former.
    auto q = dossier.CreerQuery(QStringLiteral("Select ETAB_NIC from ETABLISSEMENT where ETAB_B_ENTREPRISE <> 0"));
    // Takes the first row the query returns. When no establishment matches, nic is an empty string
    // and the import screen is opened all the same.
    const QString nic = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("ETAB_NIC"))->AsString();
    // Only a result of 1 reloads the view. Any other value leaves the grids as they are.
    if (TEcransDsn::Ecrans().AfficherImportDSN(FVue.AdresseId(), &dossier, Periode(), nic, FVue.Code(),
                                               FVue.NomDossier())
        == 1)
        FVue.ActionRafraichir();
}

void TRubanDossier::DocumentsQuenby()
{
    TTelechargementQuenby::Executer(&FVue, FVue.Code());
}

// Restores through the registered hook when there is one, otherwise through the form, created at
// first use and kept. Both get the address as decimal text and answer with a dialog result, so
// what follows is the same for either.
void TRubanDossier::RestaurationDossier()
{
    const QString adresse = QString::number(FVue.AdresseId());
    int resultat = 0;
    if (restauration()) {
        resultat = restauration()(&FVue, adresse);
    } else {
        if (!FFormRestaure)
            FFormRestaure = std::make_unique<TFormRestaure>(&FVue);
        resultat = FFormRestaure->AfficherFeuille(adresse);
    }
    // A cancelled or refused restoration leaves the view untouched: neither its period nor its
    // grids are reloaded.
    if (resultat != QDialog::Accepted)
        return;
    // The restored file may stand at another period than the one shown, so the period is set
    // before the refresh, which then runs with it in place.
    FVue.AfficherPeriodeEnCours();
    FVue.ActionRafraichir();
    // The callback is optional, hence the test. It comes last, so whoever listens is told once the
    // view has been refreshed.
    if (FVue.SurChangementPeriode)
        FVue.SurChangementPeriode();
}
