/*
 * Runs the import dialog from the choice of files to the write into the payroll base. Preparer has
 * to come first, because RemplirGrille compares the NICs read with the one Preparer puts in
 * FSiege. A choice of files empties FImport, reads each file into its tables and lists the
 * establishments in the grid. "Ok" copies the ticks, codes and names from the grid back into the
 * ETABLISSEMENT table, then hands the tables to TEcritureImportDSN. The grid and the table are
 * joined by NIC, not by row number, since the head office is moved to row 1.
 */
#include "dsn/screens/import/FormImportDSN.h"

#include "foundation/log/QelMessageDlg.h"
#include "ui/stringgrids/QELStringGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormImportDSN::TFormImportDSN(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(u"FormImportDSN"_s);
    setWindowTitle(u"Import signaletique DSN"_s);
    setMinimumSize(350, 300);
    auto* principal = new QVBoxLayout(this);

    auto* periode = new QHBoxLayout();
    periode->addWidget(new QLabel(u"Période"_s, this));
    DateTimePickerPeriode = new QDateEdit(this);
    DateTimePickerPeriode->setObjectName(u"DateTimePickerPeriode"_s);
    // Month names come out in French whatever the locale of the system; the format below shows no
    // day, which is why DatePeriode sets the day itself.
    DateTimePickerPeriode->setLocale(QLocale(QLocale::French, QLocale::France));
    DateTimePickerPeriode->setDisplayFormat(u"MMMM yyyy"_s);
    DateTimePickerPeriode->setCalendarPopup(true);
    periode->addWidget(DateTimePickerPeriode);
    periode->addStretch();
    principal->addLayout(periode);

    auto* groupeFichiers = new QGroupBox(u"Séléctionner le chemin des fichiers DSN"_s, this);
    auto* fichiers = new QHBoxLayout(groupeFichiers);
    EditChoixFichier = new QLineEdit(groupeFichiers);
    EditChoixFichier->setObjectName(u"EditChoixFichier"_s);
    EditChoixFichier->setReadOnly(true);
    fichiers->addWidget(EditChoixFichier);
    BitBtnChoixFichier = new QPushButton(u"…"_s, groupeFichiers);
    BitBtnChoixFichier->setObjectName(u"BitBtnChoixFichier"_s);
    // In a dialog Qt lets Enter press an auto-default button; with this off on the three buttons,
    // Enter does not open the file choice, start the write or close the form.
    BitBtnChoixFichier->setAutoDefault(false);
    BitBtnChoixFichier->setToolTip(u"Choisir les fichiers DSN"_s);
    fichiers->addWidget(BitBtnChoixFichier);
    principal->addWidget(groupeFichiers);

    auto* groupeEtabs = new QGroupBox(u"Séléction des établissements à importer"_s, this);
    auto* etabs = new QVBoxLayout(groupeEtabs);
    AdvColumnGridEtab = new TQELStringGrid(groupeEtabs);
    AdvColumnGridEtab->setObjectName(u"AdvColumnGridEtab"_s);
    AdvColumnGridEtab->SetColCount(4);
    AdvColumnGridEtab->SetRowCount(2);
    AdvColumnGridEtab->AjouterColonne(ColCoche, ncCoche);
    AdvColumnGridEtab->AjouterColonne(ColNic, ncChaine);
    AdvColumnGridEtab->AjouterColonne(ColCode, ncChaine);
    AdvColumnGridEtab->AjouterColonne(ColRaisonSociale, ncChaine);
    AdvColumnGridEtab->setColumnWidth(ColCoche, 25);
    AdvColumnGridEtab->setColumnWidth(ColNic, 50);
    AdvColumnGridEtab->setColumnWidth(ColCode, 100);
    AdvColumnGridEtab->setColumnWidth(ColRaisonSociale, 200);
    AdvColumnGridEtab->horizontalHeader()->setStretchLastSection(true);
    // The cell's earlier answer is kept, so this can lock a cell but not unlock one. The head
    // office's row is locked whole, its tick included. The NIC is locked on the other rows because
    // ValiderEtablissementsCoches finds the table's row by it.
    AdvColumnGridEtab->SurGetLectureSeule = [this](TQELCustomStringGrid&, int ACol, int ARow, bool& LectureSeule) {
        LectureSeule = LectureSeule || EstLigneSiege(ARow) || ACol == ColNic;
    };
    etabs->addWidget(AdvColumnGridEtab);
    principal->addWidget(groupeEtabs, 1);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(u"ProgressBar"_s);
    ProgressBar->setValue(0);
    principal->addWidget(ProgressBar);

    auto* boutons = new QHBoxLayout();
    boutons->addStretch();
    XPBitBtnOk = new QPushButton(QIcon::fromTheme(u"dialog-ok"_s), u"Ok"_s, this);
    XPBitBtnOk->setObjectName(u"XPBitBtnOk"_s);
    XPBitBtnOk->setAutoDefault(false);
    XPBitBtnFermer = new QPushButton(QIcon::fromTheme(u"window-close"_s), u"Fermer"_s, this);
    XPBitBtnFermer->setObjectName(u"XPBitBtnFermer"_s);
    XPBitBtnFermer->setAutoDefault(false);
    boutons->addWidget(XPBitBtnOk);
    boutons->addWidget(XPBitBtnFermer);
    principal->addLayout(boutons);
    resize(480, 420);

    connect(BitBtnChoixFichier, &QPushButton::clicked, this, &TFormImportDSN::BitBtnChoixFichierClick);
    connect(XPBitBtnOk, &QPushButton::clicked, this, &TFormImportDSN::XPBitBtnOkClick);
    connect(XPBitBtnFermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormImportDSN::~TFormImportDSN() = default;

int TFormImportDSN::AfficherFeuille(qint64 AdrId, TQELDataBase* Dossier, const QString& SiegeRs,
                                    const QString& SiegeCode, const QString& SiegeNic, const QString& Periode)
{
    Preparer(AdrId, Dossier, SiegeRs, SiegeCode, SiegeNic, Periode);
    // Any result other than mrOk, such as that of a dialog closed with Escape, is given to the
    // caller as mrCancel.
    return exec() == mrOk ? mrOk : mrCancel;
}

void TFormImportDSN::Preparer(qint64 AdrId, TQELDataBase* Dossier, const QString& SiegeRs, const QString& SiegeCode,
                              const QString& SiegeNic, const QString& Periode)
{
    // Needed on each showing: a successful write closes the form with its buttons still disabled.
    ActiverBoutons(true);
    ProgressBar->setValue(0);
    FSiege = {AdrId, SiegeNic, SiegeCode, SiegeRs};
    FDossier = Dossier;
    // The month before the period shown ("YYYYMM"), read as such.
    QDate mois(QStringView(Periode).first(std::min<qsizetype>(4, Periode.size())).toInt(),
               QStringView(Periode).sliced(std::min<qsizetype>(4, Periode.size())).toInt(), 1);
    // "202403" gives 1 March 2024, and the picker then shows February 2024. A text that makes no
    // valid date, an empty one included, falls back to the current month, so the picker shows the
    // month before today's. The min above keeps the cut inside a text shorter than four
    // characters.
    if (!mois.isValid())
        mois = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    DateTimePickerPeriode->setDate(mois.addMonths(-1));
}

TDateTime TFormImportDSN::DatePeriode() const
{
    const QDate d = DateTimePickerPeriode->date();
    return EncodeDate(d.year(), d.month(), 1);
}

void TFormImportDSN::ActiverBoutons(bool Actifs)
{
    BitBtnChoixFichier->setEnabled(Actifs);
    XPBitBtnOk->setEnabled(Actifs);
    XPBitBtnFermer->setEnabled(Actifs);
}

void TFormImportDSN::BitBtnChoixFichierClick()
{
    // The field holds a path after a single choice but a count such as "3 fichiers séléctionnés"
    // after several. The count names no existing file, so the file dialog then gets an empty start
    // folder.
    const QFileInfo actuel(EditChoixFichier->text());
    const QString dossier = actuel.exists() ? actuel.absolutePath() : QString();
    const QStringList fichiers = SurChoisirFichiers ? SurChoisirFichiers(this, dossier)
                                                    : QFileDialog::getOpenFileNames(this, u"Fichiers DSN"_s, dossier);
    // A cancelled choice leaves the grid and the tables as they were.
    if (fichiers.isEmpty())
        return;
    EditChoixFichier->setText(fichiers.size() == 1 ? fichiers.front()
                                                   : u"%1 fichiers séléctionnés"_s.arg(fichiers.size()));
    ImporterFichiers(fichiers);
}

void TFormImportDSN::ImporterFichiers(const QStringList& Fichiers)
{
    TTexteCellules* cellules = AdvColumnGridEtab->Cellules();
    // Going down to the header row drops the rows of the last choice; row 1 is then made again and
    // blanked, as the place RemplirGrille keeps for the head office.
    AdvColumnGridEtab->SetRowCount(1);
    AdvColumnGridEtab->SetRowCount(2);
    for (int c = 0; c < 4; ++c)
        cellules->SetCells(c, 1, QString());
    AdvColumnGridEtab->SetCells(ColNic, 0, u"NIC"_s);
    AdvColumnGridEtab->SetCells(ColCode, 0, u"Code"_s);
    AdvColumnGridEtab->SetCells(ColRaisonSociale, 0, u"Raison Sociale"_s);
    FLigneSiege = -1;
    // Without emptying the tables, choosing the same file again would be refused, since an
    // establishment already read must come from a later declaration.
    FImport.Raz();
    ImporterListeFichiers(Fichiers);
    RemplirGrille();
}

void TFormImportDSN::ImporterListeFichiers(const QStringList& Fichiers)
{
    ProgressBar->setMaximum(static_cast<int>(Fichiers.size()));
    ProgressBar->setValue(0);
    QString rapport;
    int importes = 0;
    // The order of the list counts: for one establishment, a February file read after the March
    // one is refused. A file that fails is noted in the report and the next one is still read;
    // ImporterFichier leaves the tables untouched on failure.
    for (const QString& f : Fichiers) {
        try {
            FImport.ImporterFichier(f, DatePeriode());
            ++importes;
        } catch (const std::exception& e) {
            // Both values go in with a single arg call, so a "%2" inside a file's path is not
            // taken for a place to fill.
            rapport += u"%1 : %2\r\n"_s.arg(f, MessageDe(e));
        }
        ProgressBar->setValue(ProgressBar->value() + 1);
        // The loop does not return to the event loop between files, so the bar is drawn at once
        // here.
        ProgressBar->repaint();
    }
    if (importes < Fichiers.size())
        QelMessageDlg::Afficher(rapport + u"\r\n"_s
                                    + u"%1 fichier(s) sur %2 importé(s)"_s.arg(importes).arg(Fichiers.size()),
                                mtWarning, mbOK);
}

void TFormImportDSN::RemplirGrille()
{
    const TTableImportDSN& etabs = FImport.TableKbmETABLISSEMENT();
    int suivante = 2;
    for (int e = 0; e < etabs.NbLignes(); ++e) {
        const QString nic = etabs.Texte(e, u"ETA_NIC");
        // The test for an empty NIC keeps an establishment without a NIC from passing for the head
        // office when the client file gives none.
        if (!FSiege.Nic.isEmpty() && nic == FSiege.Nic) {
            AdvColumnGridEtab->SetBooleans(ColCoche, 1, true);
            AdvColumnGridEtab->SetCells(ColNic, 1, nic);
            AdvColumnGridEtab->SetCells(ColCode, 1, FSiege.Code);
            AdvColumnGridEtab->SetCells(ColRaisonSociale, 1, FSiege.Rs);
            FLigneSiege = 1;
            continue;
        }
        // Other establishments start at row 2 even when the head office is absent. With three of
        // them and no head office, rows 2 to 4 are filled, suivante ends at 5, and deleting row 1
        // below moves them up to rows 1 to 3.
        AdvColumnGridEtab->SetRowCount(std::max(AdvColumnGridEtab->RowCount(), suivante + 1));
        AdvColumnGridEtab->SetBooleans(ColCoche, suivante, false);
        AdvColumnGridEtab->SetCells(ColNic, suivante, nic);
        ++suivante;
    }
    AdvColumnGridEtab->SetRowCount(suivante);
    // The head office was not among the files: its row goes.
    if (FLigneSiege < 0)
        AdvColumnGridEtab->SupprimerLigne(1);
    AdvColumnGridEtab->viewport()->update();
}

bool TFormImportDSN::EstLigneSiege(int Ligne) const
{
    // The first test matters when there is no head office: FLigneSiege is then -1 and would equal
    // a row number of -1.
    return FLigneSiege > 0 && Ligne == FLigneSiege;
}

bool TFormImportDSN::ValiderEtablissementsCoches()
{
    struct TChoix
    {
        QString Nic, Code, Rs;
    };
    QList<TChoix> choix;
    // The grid is checked whole before the table is touched. Code and name are trimmed first, so
    // blanks alone count as missing. With no row ticked the result is true and no establishment is
    // marked.
    for (int l = 1; l < AdvColumnGridEtab->RowCount(); ++l) {
        if (!AdvColumnGridEtab->GetBooleans(ColCoche, l))
            continue;
        const TChoix c{AdvColumnGridEtab->Cells(ColNic, l), AdvColumnGridEtab->Cells(ColCode, l).trimmed(),
                       AdvColumnGridEtab->Cells(ColRaisonSociale, l).trimmed()};
        if (c.Code.isEmpty() || c.Rs.isEmpty())
            return false;
        choix << c;
    }
    TTableImportDSN& etabs = FImport.TableKbmETABLISSEMENT();
    // Marks left by an earlier "Ok" whose write failed are cleared, so an establishment unticked
    // since then is not written.
    for (int e = 0; e < etabs.NbLignes(); ++e)
        etabs.SetValeur(e, u"ETA_IMPORTER", false);
    for (const TChoix& c : choix)
        for (int e = 0; e < etabs.NbLignes(); ++e)
            if (etabs.Texte(e, u"ETA_NIC") == c.Nic) {
                etabs.SetValeur(e, u"ETA_CODE", c.Code);
                etabs.SetValeur(e, u"ETA_RS", c.Rs);
                etabs.SetValeur(e, u"ETA_IMPORTER", true);
                break;
            }
    return true;
}

void TFormImportDSN::XPBitBtnOkClick()
{
    ActiverBoutons(false);
    try {
        if (!ValiderEtablissementsCoches()) {
            QelMessageDlg::Afficher(MessageValeurIncorrecte, mtError, mbOK);
            ActiverBoutons(true);
            return;
        }
        if (!FDossier)
            throw Exception(u"Aucune base de dossier n'est ouverte."_s);
        // A maximum of 0 would turn the bar into Qt's endless busy indicator, hence at least 1.
        ProgressBar->setMaximum(std::max(1, FImport.TableKbmETABLISSEMENT().NbLignes()));
        ProgressBar->setValue(0);
        TEcritureImportDSN(*FDossier, FImport.Tables(), FSiege).Ecrire([this](int Fait) {
            ProgressBar->setValue(Fait);
            ProgressBar->repaint();
        });
    } catch (const std::exception& e) {
        // Nothing was written: the collaborator may correct and try again.
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
        ActiverBoutons(true);
        return;
    }
    QelMessageDlg::Afficher(MessageEffectue, mtConfirmation, mbOK);
    done(mrOk);
}
