// The supervision console: the UI kit's start-up, the report engine's
// output objects, the designer's wizards and plug-in library, the stand-in
// components registered in the bridge and the client-management module
// loaded, the server singleton given its facade, then the console's own
// start-up (login, firm, base versions, firm window) and, at the end,
// everything released in reverse order: after the window closed, after a
// termination signal, and, before the process ends, when a library calls
// exit() from within the event loop (see ArretConsole.h).
#include "clientbridge/module/ModuleOrsaClientCOM.h"
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"
#include "console/demarrage/ArretConsole.h"
#include "console/demarrage/DemarrageConsole.h"
#include "console/demarrage/ImpressionsConsole.h"
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FormesEditionCabinetRapports.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/MoteurEditionRapports.h"
#include "console/gestion/AvancementProduction.h"
#include "console/gestion/ReinitialisationPeriode.h"
#include "console/gestion/ServicesBulletin.h"
#include "console/gestion/ServicesGedConsole.h"
#include "console/gestion/ServicesModelesConsole.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/lancement/ParamLancement.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/orsa/ServicesConsoleDsn.h"
#include "console/serveur/ServeurQELPaie.h"
#include "console/service/ServiceCalculQELPaie.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "dsn/bridge/facade/InternalGestionDsnCom.h"
#include "dsn/bridge/module/ModuleQelDsn.h"
#include "dsn/bridge/standin/composant/ComposantDsn.h"
#include "dsn/screens/ecrans/EcransDsnFenetres.h"
#include "dsn/screens/editions/FormEditionSyntheseDsn.h"
#include "dsn/screens/fenetre/FenetresDsnEcrans.h"
#include "dsn/screens/fenetre/FormDetailDsn.h"
#include "foundation/log/QELLog.h"
#include "payroll/editions/catalogue/CatalogueEditions.h"
#include "payroll/payslips/apercu/ApercuBulletins.h"
#include "payroll/payslips/contrats/DocumentsContratPaie.h"
#include "payroll/payslips/module/ServicesBulletinPaie.h"
#include "payroll/slips/charges/FormTabCharges.h"
#include "reports/designer/AssistantsConcepteur.h"
#include "reports/designer/LienDLL.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/output/SignOriel.h"
#include "reports/pdf/QELPDF.h"
#include "reports/preview/FormPrevisuGen.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/richtext/EditeurCommentairesRTF.h"
#include "ui/app/Demarrage.h"
#include "ui/app/KitUI.h"
#include "ui/fiches/FormMessageQELOrsaClientCom.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QDeadlineTimer>

namespace {

// The kit's text lists through the report engine, while main's object lives.
TImpressionsConsole* Impressions = nullptr;
// What the report engine asks of the console: bases, filing, the firm
// window's forms.
TServicesGedConsole ServicesGed;
TServicesModelesConsole ServicesModeles;
TFormesEditionCabinetRapports FormesCabinet;
// The client file's editions run in the report engine's edition engine,
// over the generators of the payroll editions' catalogue.
TMoteurEditionRapports MoteurEditions;
// The preview's comments (F3) open in the rich-text editor.
TEditeurCommentairesRTF EditeurCommentairesRTF;

// The payslips show in their preview and the transfer items follow the
// period's payslips and advances; every other payslip operation stays
// with the services registered before (the console's own default).
std::unique_ptr<TServicesBulletinPaie> ServicesBulletin;
// The contract documents: their models and their preview.
TDocumentsContratPaie DocumentsContrat;

// The DSN facade and what it reads of the console, from the DSN module's
// start until the end.
TServicesConsoleDsn ServicesConsoleDsn;
std::unique_ptr<TInternalGestionDsnCom> FacadeDsn;
// The declaration window the facade opens.
TFenetresDsnEcrans FenetresDsn;
// The DSN screens the console opens (the DSN file import), from the DSN
// module's start until the end.
std::unique_ptr<TEcransDsnFenetres> EcransDsn;

// The end of the process, in the reverse order of the start-up; Boucle
// says whether the event loop may still run (not from within exit()).
void Liberer(bool Boucle)
{
    // A service check still running uses the bridge and the log: they are
    // torn down only once it has ended. It is told to stop first, so that
    // quitting never waits on its answer.
    TServiceCalculQELPaie::Interrompre();
    if (Boucle) {
        const QDeadlineTimer limite(30000);
        while (TServiceCalculQELPaie::VerificationEnCours() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } else {
        TServiceCalculQELPaie::AttendreFin(QDeadlineTimer(30000));
    }
    TArretConsole::Desinstaller();
    TDemarrageConsole::EnregistrerFenetreCabinet({});
    TFormZovivivazudCabinet::EnregistrerPousserProduction({});
    TFabriqueVueDossier::Enregistrer({});
    TReinitialisationPeriode::SupprimerDocumentsBulletins = {};
    // The DSN environments still open (their services and connections)
    // before the server singleton and the bridge.
    TEcransDsn::Enregistrer(nullptr);
    EcransDsn.reset();
    TGestionDsnCom::Enregistrer(nullptr);
    IFenetresDsn::Enregistrer(nullptr);
    TFormEditionSyntheseDsn::RetirerDeFenetreDsn();
    TFormDetailDsn::EnregistrerNavigation({});
    FacadeDsn.reset();
    IServicesConsoleDsn::Enregistrer(nullptr);
    TServiceCalculQELPaie::EnregistrerSourceSession({});
    TDialogueOrsaClient::EnregistrerFenetreErreur({});
    TFormesEditionCabinet::Enregistrer(nullptr);
    IMoteurEdition::Enregistrer(nullptr);
    TCatalogueEditions::Retirer();
    TServicesGedEdition::Enregistrer(nullptr);
    TServicesModelesDocuments::Enregistrer(nullptr);
    IServicesBulletin::Enregistrer(nullptr);
    ServicesBulletin.reset();
    IDocumentsContrat::Enregistrer(nullptr);
    TServeurQELPaie::Liberer();
    LibererConfigZovivivazud();
    TDemarrageConsole::Terminer();
    // Every designer window is closed: TerminerDLL, the library unloaded.
    LienDLL::LibererDLLEditeur();
    AssistantsConcepteur::Retirer();
    if (Impressions) {
        Impressions->Arreter();
        Impressions = nullptr;
    }
    reports::TFormPrevisuGen::Desenregistrer();
    EditeurCommentaires::Enregistrer(nullptr);
    QELSignOriel::Finaliser();
    TListeIntegrationQR::Finaliser();
    TPrinterPrevu::Finaliser();
    QELImprimantes::Finaliser();
    QELPDF::Finaliser();
    QELKitUI::Arreter();
    QELDemarrage::TerminerApplication();
}

void LibererHorsBoucle()
{
    Liberer(false);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int resultat = QELDemarrage::DemarrerApplication(app.arguments());
    if (resultat != 0) {
        QELDemarrage::TerminerApplication();
        return resultat;
    }
    // Until the window exists, an exit() from a library ends the process
    // at once, before the static destructors run.
    TArretConsole::ArmerSortieImprevue(nullptr);
    QELKitUI::Demarrer();
    // The report engine's process-wide output objects: PDF settings, the
    // printer, the shared PDF writer, the two page recorders, then the
    // list the fixed-layout reports register in.
    QELPDF::Initialiser();
    QELImprimantes::Initialiser();
    TPrinterPrevu::Initialiser();
    TListeIntegrationQR::Initialiser();
    // The kit's text lists print through the report engine.
    TImpressionsConsole impressions;
    impressions.Demarrer();
    Impressions = &impressions;
    // Reports, the kit's text reports and its forms' previews show in the
    // report engine's preview window.
    reports::TFormPrevisuGen::Enregistrer();
    EditeurCommentaires::Enregistrer(&EditeurCommentairesRTF);
    // The designer of the payslip templates with its wizards, and the
    // designer's plug-in library of the first "/DLL:" argument, loaded and
    // initialised before any window exists.
    AssistantsConcepteur::Enregistrer();
    LienDLL::ChargerDLLEditeur(app.arguments().mid(1));
    QApplication::setApplicationName(TDemarrageConsole::TitreApplication);
    QApplication::setApplicationDisplayName(TDemarrageConsole::TitreApplication);
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie);
    QFont police = QApplication::font();
    police.setFamilies({QStringLiteral("Segoe UI")});
    police.setPointSize(10);
    police.setBold(true);
    QApplication::setFont(police);

    ComposantAnnuaire::Enregistrer();
    ComposantDsn::Enregistrer();
    TQELMoteurMySQL::EnregistrerClasse();
    TArretConsole::Installer();
    if (!ModuleOrsaClientCOM::Demarrer(QCoreApplication::applicationDirPath()) || !ModuleQelDsn::Demarrer()) {
        resultat = TDemarrageConsole::SortieErreur;
    } else {
        // The component's failures are shown in the kit's error window.
        TDialogueOrsaClient::EnregistrerFenetreErreur(&TFormMessageQELOrsaClientCom::Afficher);
        TServiceCalculQELPaie::EnregistrerSourceSession(&TOrsaClientZovivivazud::OuvrirSessionSuiteWeb);
        // Editions are titled and filed through the server's bases and the
        // facade; the firm window opens the report engine's forms.
        TServicesGedEdition::Enregistrer(&ServicesGed);
        TServicesModelesDocuments::Enregistrer(&ServicesModeles);
        TFormesEditionCabinet::Enregistrer(&FormesCabinet);
        TCatalogueEditions::Enregistrer();
        IMoteurEdition::Enregistrer(&MoteurEditions);
        ServicesBulletin = std::make_unique<TServicesBulletinPaie>(IServicesBulletin::Instance());
        IServicesBulletin::Enregistrer(ServicesBulletin.get());
        IDocumentsContrat::Enregistrer(&DocumentsContrat);
        // The charges tables and slip are editions of the engine.
        EnregistrerEditionsTabCharges();
        // The window opens the tab of the "DOSSIER=" file when it exists.
        // Once it exists, everything the loop uses is made: an exit() from
        // within the loop then releases in this order first.
        TDemarrageConsole::EnregistrerFenetreCabinet([]() -> std::unique_ptr<QWidget> {
            auto fenetre = std::make_unique<TFormZovivivazudCabinet>(TParamLancement::GetCodeDossier());
            TArretConsole::ArmerSortieImprevue(&LibererHorsBoucle);
            return fenetre;
        });
        // Each opened file shows in its own view.
        TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
        // The console reaches the DSN functions through the facade, which
        // reads the console's folders, bases and accounts.
        IServicesConsoleDsn::Enregistrer(&ServicesConsoleDsn);
        FacadeDsn = std::make_unique<TInternalGestionDsnCom>();
        IFenetresDsn::Enregistrer(&FenetresDsn);
        TFormEditionSyntheseDsn::EnregistrerDansFenetreDsn();
        TFormDetailDsn::EnregistrerAllerAuResultat();
        TGestionDsnCom::Enregistrer(FacadeDsn.get());
        EcransDsn = std::make_unique<TEcransDsnFenetres>();
        TEcransDsn::Enregistrer(EcransDsn.get());
        // The window reports the production of its open files at closing.
        TFormZovivivazudCabinet::EnregistrerPousserProduction(&TAvancementProduction::PousserProductionDossier);
        // A period reset also deletes the period's filed payslips.
        TReinitialisationPeriode::SupprimerDocumentsBulletins = [](const QString& Code, const QString& Periode) {
            if (TOrsaClientZovivivazud* facade = ObtenirOrsaClient())
                facade->SupprimerBulletinsSurPeriode(Code, Periode);
        };
        ObtenirServeurQELPaie().SetDllOrsa(std::make_unique<TOrsaClientZovivivazud>());
        resultat = TDemarrageConsole::Executer();
    }

    TArretConsole::MarquerFinNormale();
    Liberer(true);
    return resultat;
}
