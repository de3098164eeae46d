/*
 * Runs a payroll extraction and shows its result in a grid, from which it can be copied to Excel
 * or exported as CSV. AfficherFeuille packs its arguments into one request, loads the ranges,
 * computes the table behind a wait window, attaches it to the grid's source and runs the dialog.
 * The result table lasts only as long as that call: it is detached and freed on the way out, so
 * the export has data only while the window is open.
 */
#include "console/fenetres/FormRecapExtractionDonneesPaie.h"

#include "data/datasets/DataSource.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/files/EcritureCSV.h"
#include "foundation/files/QELChemin.h"
#include "foundation/log/QelAttente.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/grids/DBGrid.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormRecapExtractionDonneesPaie::TFormRecapExtractionDonneesPaie(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormRecapExtractionDonneesPaie"));
    auto* disposition = new QVBoxLayout(this);
    DBGrid = new TDBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGridRecap"));
    disposition->addWidget(DBGrid, 1);
    auto* boutons = new QHBoxLayout;
    BoutonExcel = new QPushButton(QStringLiteral("Excel"), this);
    BoutonExcel->setObjectName(QStringLiteral("XPBitBtnExcel"));
    BoutonExporter = new QPushButton(QStringLiteral("Exporter"), this);
    BoutonExporter->setObjectName(QStringLiteral("XPBitBtnExporter"));
    BoutonFermer = new QPushButton(QStringLiteral("Fermer"), this);
    BoutonFermer->setObjectName(QStringLiteral("XPBitBtnFermer"));
    boutons->addWidget(BoutonExcel);
    boutons->addWidget(BoutonExporter);
    boutons->addStretch();
    boutons->addWidget(BoutonFermer);
    disposition->addLayout(boutons);
    connect(BoutonExcel, &QPushButton::clicked, this, &TFormRecapExtractionDonneesPaie::XPBitBtnExcelClick);
    connect(BoutonExporter, &QPushButton::clicked, this, &TFormRecapExtractionDonneesPaie::XPBitBtnExporterClick);
    connect(BoutonFermer, &QPushButton::clicked, this, &TFormRecapExtractionDonneesPaie::XPBitBtnFermerClick);
    FSource = std::make_unique<TDataSource>();
    DBGrid->SetDataSource(FSource.get());
}

TFormRecapExtractionDonneesPaie::~TFormRecapExtractionDonneesPaie()
{
    // Detached first so that the source does not hold a result table that is being destroyed with
    // the form.
    FSource->SetDataSet(nullptr);
}

int TFormRecapExtractionDonneesPaie::AfficherFeuille(TQELMemTable* KbmSignaletique, TQELDataBase* Base,
                                                     TQELDataBase* BaseCPaie,
                                                     const TListeColonnesExtraction& ListeElementsSelec,
                                                     const QString& PremierEtab, const QString& DernierEtab,
                                                     const QString& PremierSalarie, const QString& DernierSalarie,
                                                     int MoisDeb, int AnneeDeb, int MoisFin, int AnneeFin, bool Rupture)
{
    if (!KbmSignaletique) {
        QelMessageDlg::Afficher(MessageTablesAbsentes, mtWarning, mbOK);
        return QDialog::Rejected;
    }
    // Set on each call, as the same form can serve one request with a monthly break and the next
    // without.
    setWindowTitle(Rupture ? QStringLiteral("Récapitulation des données - Rupture par mois")
                           : QStringLiteral("Récapitulation des données - Sans rupture"));
    TDemandeExtraction demande;
    demande.BaseDossier = Base;
    demande.BaseCPaie = BaseCPaie;
    demande.Signaletique = KbmSignaletique;
    demande.Colonnes = ListeElementsSelec;
    demande.PremierEtab = PremierEtab;
    demande.DernierEtab = DernierEtab;
    demande.PremierSalarie = PremierSalarie;
    demande.DernierSalarie = DernierSalarie;
    demande.MoisDeb = MoisDeb;
    demande.AnneeDeb = AnneeDeb;
    demande.MoisFin = MoisFin;
    demande.AnneeFin = AnneeFin;
    demande.Rupture = Rupture;
    // The request is moved into the extraction and must not be read after this line. The
    // extraction of an earlier call is destroyed here.
    FExtraction = std::make_unique<TExtractionDonneesPaie>(std::move(demande));
    // Runs before the wait window and outside the try, so an exception from it goes to the caller.
    FExtraction->ChargerPlages();

    TOptionsAttente options;
    options.Titre = QStringLiteral("Chargement des données");
    options.Texte = QStringLiteral("Veuillez patienter pendant le chargement des données...");
    // The table is built in a local and handed to the member only after success, so an aborted
    // computation leaves the grid's source untouched. Only EAbort becomes Rejected; another
    // exception would leave the method.
    std::unique_ptr<TQELMemTable> resultat;
    try {
        QelAttente::Executer(options, [&](IProgressionAttente&) { resultat = FExtraction->Calculer(); });
    } catch (const EAbort&) {
        // The wait window has shown the failure.
        return QDialog::Rejected;
    }
    FResultat = std::move(resultat);
    FSource->SetDataSet(FResultat.get());
    // The order matters: the source lets go of the table before the table is freed, otherwise the
    // grid could read released memory. Both ways out below call it.
    const auto liberer = [this] {
        FSource->SetDataSet(nullptr);
        FResultat.reset();
    };
    // When set, this hook takes the place of the modal window: it sees the form with its result
    // attached, and the result is released as soon as it returns.
    if (SurAffichage) {
        SurAffichage(*this);
        liberer();
        return QDialog::Accepted;
    }
    showMaximized();
    const int r = exec();
    liberer();
    return r;
}

void TFormRecapExtractionDonneesPaie::XPBitBtnExcelClick()
{
    DBGrid->CopierVersExcel();
}

void TFormRecapExtractionDonneesPaie::XPBitBtnExporterClick()
{
    // The null test comes first because IsEmpty() needs a table. Without rows the user is told so
    // before a file name is asked for.
    if (!FResultat || FResultat->IsEmpty()) {
        QelMessageDlg::Afficher(TExtractionDonneesPaie::MessageAucuneDonnee, mtWarning, mbOK);
        return;
    }
    // ChoisirFichier, when set, replaces the save dialog, which otherwise opens in the documents
    // folder. An empty name means the choice was cancelled and ends the export without a message.
    const auto choisir = ChoisirFichier ? ChoisirFichier : [](QWidget* Parent) {
        return QFileDialog::getSaveFileName(Parent, QString(), QELChemin::CheminDocuments());
    };
    const QString nom = choisir(this);
    if (nom.isEmpty())
        return;
    // The file written is the one NomFichierExport derives from the choice, and the closing
    // message quotes that name.
    const QString fichier = TExtractionDonneesPaie::NomFichierExport(nom);
    try {
        // Ecrire reports the encoding it used; the extra note is added to the message only for
        // Utf8AvecBOM. A failure is shown as an error and the window stays open.
        const TCodageCSV codage = TEcritureCSV::Ecrire(fichier, TExtractionDonneesPaie::LignesCSV(*FResultat));
        QelMessageDlg::Afficher(MessageExportTermine + fichier
                                    + (codage == TCodageCSV::Utf8AvecBOM ? MessageUtf8 : QString()),
                                mtWarning, mbOK);
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
}
