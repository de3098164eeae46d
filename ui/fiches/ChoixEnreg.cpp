/*
 * Lets the user pick a record by typing the start of a value, clicking in a grid or filtering on
 * words. TChoixEnreg prepares the window and runs it; the first show loads the data, and closing
 * hands the caller's data set back. With FTriColonne the grid shows kbmMemTable, a sortable copy,
 * and OK finds the chosen record again in the caller's data set by its key. Without it the grid
 * moves the caller's data set directly, whose OnFilterRecord is borrowed while the window lives.
 * The settings must be in place before the show, which reads them.
 */
#include "ui/fiches/ChoixEnreg.h"

#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/dialogs/BoiteModale.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "ui/theme/CouleursKit.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString CleRegistre = QStringLiteral("Software\\VORNE-SELKA");
// Holds the mode, a comma, then the words of the filter; done writes it and FormShow reads it,
// under a key named by FCleFenetre.
const QString ValeurMode = QStringLiteral("TagBoutonAvance");

// Accepts null, so the result of ChampRecherche can be passed as it is.
bool EstFlottant(const TField* Champ)
{
    return Champ != nullptr
        && (Champ->DataType() == ftFloat || Champ->DataType() == ftCurrency || Champ->DataType() == ftBCD
            || Champ->DataType() == ftFMTBcd);
}

bool EstTexte(TFieldType Type)
{
    return Type == ftString || Type == ftWideString || Type == ftFixedChar || Type == ftFixedWideChar;
}

} // namespace

// Builds the widgets and the empty copy without touching any data. The signals are connected last,
// so nothing set here starts a search or a filter.
TFormChoixEnreg::TFormChoixEnreg(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormChoixEnreg"));
    QFont gras = font();
    gras.setBold(true);

    PanelHaut = new QWidget(this);
    PanelHaut->setObjectName(QStringLiteral("PanelHaut"));
    GroupBoxNomChamp = new QGroupBox(PanelHaut);
    GroupBoxNomChamp->setObjectName(QStringLiteral("GroupBoxNomChamp"));
    GroupBoxNomChamp->setFont(gras);
    EditIdent = new QLineEdit(GroupBoxNomChamp);
    EditIdent->setObjectName(QStringLiteral("EditIdent"));
    EditIdent->setStyleSheet(TCouleursKit::FeuilleStyleSaisie(ekSaisieCle));
    EditIdent->installEventFilter(this);
    auto* boite = new QHBoxLayout(GroupBoxNomChamp);
    boite->addWidget(EditIdent);
    XPBitBtnAvance = new TXPBitBtn(QStringLiteral("Avancé >>>"), PanelHaut);
    XPBitBtnAvance->setObjectName(QStringLiteral("XPBitBtnAvance"));
    // Wide enough for either caption: "Simplifié <<<" is never cut.
    XPBitBtnAvance->setMinimumWidth(XPBitBtnAvance->fontMetrics().horizontalAdvance(QStringLiteral("Simplifié <<<"))
                                    + 24);
    VirtualImage = new QLabel(PanelHaut);
    VirtualImage->setObjectName(QStringLiteral("VirtualImage"));
    VirtualImage->setPixmap(QIcon::fromTheme(QStringLiteral("edit-find")).pixmap(32, 32));
    auto* haut = new QHBoxLayout(PanelHaut);
    haut->addWidget(GroupBoxNomChamp, 1);
    haut->addWidget(XPBitBtnAvance);
    haut->addWidget(VirtualImage);

    PanelFiltre = new QWidget(this);
    PanelFiltre->setObjectName(QStringLiteral("PanelFiltre"));
    LabelFiltre = new QLabel(QStringLiteral("Contenant les mots :"), PanelFiltre);
    MemoFiltre = new QPlainTextEdit(PanelFiltre);
    MemoFiltre->setObjectName(QStringLiteral("MemoFiltre"));
    MemoFiltre->setFixedHeight(40);
    MemoFiltre->installEventFilter(this);
    auto* filtre = new QVBoxLayout(PanelFiltre);
    filtre->addWidget(LabelFiltre);
    filtre->addWidget(MemoFiltre);

    PanelResultat = new QWidget(this);
    PanelResultat->setObjectName(QStringLiteral("PanelResultat"));
    DBGrid = new TDBGrid(PanelResultat);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowSelect | dgAlwaysShowSelection
                       | dgTitleClick);
    // Without FTriColonne the grid shows the caller's own records, which a choice must not change.
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->SetGestionIconeTrieAuto(true);
    DBGrid->installEventFilter(this);
    // Mouse events reach the viewport and not the grid, so the right click needs this second
    // filter.
    DBGrid->viewport()->installEventFilter(this);
    auto* resultat = new QVBoxLayout(PanelResultat);
    resultat->addWidget(DBGrid);

    auto* panelBas = new QWidget(this);
    panelBas->setObjectName(QStringLiteral("PanelBas"));
    BitBtnOK = new TXPBitBtn(QStringLiteral("&OK"), panelBas);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);
    BitBtnAnnuler = new TXPBitBtn(QStringLiteral("A&nnuler"), panelBas);
    BitBtnAnnuler->setObjectName(QStringLiteral("BitBtnAnnuler"));
    auto* bas = new QHBoxLayout(panelBas);
    bas->addStretch();
    bas->addWidget(BitBtnOK);
    bas->addWidget(BitBtnAnnuler);

    auto* fond = new QVBoxLayout(this);
    fond->addWidget(PanelHaut);
    fond->addWidget(PanelFiltre);
    fond->addWidget(PanelResultat, 1);
    fond->addWidget(panelBas);

    kbmMemTable = new TQELMemTable(this);
    kbmMemTable->setObjectName(QStringLiteral("kbmMemTable"));
    // Called only while the copy is filtered, which ChoisirMode turns on in advanced mode.
    kbmMemTable->OnFilterRecord = [this](TDataSet& D, bool& Accept) { kbmMemTableFilterRecord(D, Accept); };
    DataSourceKbmTable = new TDataSource(this);
    DataSourceKbmTable->setObjectName(QStringLiteral("DataSourceKbmTable"));
    DataSourceKbmTable->SetDataSet(kbmMemTable);

    resize(501, 505);
    setMinimumSize(507 - 6, 428 - 29);
    // The button's property keeps the mode: 1 for simple, 0 for advanced.
    XPBitBtnAvance->setProperty("Tag", 1);
    // Must follow resize: the size in force at this moment is the one that gets fixed.
    SetDimensionnable(false);

    connect(EditIdent, &QLineEdit::textChanged, this, [this] { EditIdentChange(); });
    connect(MemoFiltre, &QPlainTextEdit::textChanged, this, [this] { MemoFiltreChange(); });
    // Asks for the simple mode when the advanced one is on, and the reverse.
    connect(XPBitBtnAvance, &QPushButton::clicked, this, [this] { ChoisirMode(Mode() != 1); });
    connect(BitBtnOK, &QPushButton::clicked, this, &TFormChoixEnreg::BitBtnOKClick);
    connect(BitBtnAnnuler, &QPushButton::clicked, this, &TFormChoixEnreg::BitBtnAnnulerClick);
    connect(DBGrid, &QAbstractItemView::clicked, this, [this] { DBGridCellClick(); });
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (BitBtnOK->isEnabled())
            BitBtnOK->click();
    });
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int Section) { DBGridTitleClick(Section); });
}

// done empties DataSetOrg once it has given the filter back, so this serves a window destroyed
// without passing there.
TFormChoixEnreg::~TFormChoixEnreg()
{
    // The caller's data set outlives the window: its filter goes back.
    if (DataSetOrg && !FTriColonne && FAffiche)
        DataSetOrg->OnFilterRecord = FormFilterOrigine;
}

void TFormChoixEnreg::SetDimensionnable(bool Valeur)
{
    FDimensionnable = Valeur;
    if (Valeur) {
        // Lifts the fixed size set by the constructor, and the minimum with it.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

// The caller's data set until ChargerDonnees attaches the grid to the copy, then the copy if
// FTriColonne is set. Callers must allow for null.
TDataSet* TFormChoixEnreg::DataSetGrille() const
{
    TDataSource* source = DBGrid->DataSource();
    return source != nullptr ? source->DataSet() : nullptr;
}

TField* TFormChoixEnreg::ChampRecherche() const
{
    TDataSet* donnees = DataSetGrille();
    if (donnees == nullptr || donnees->FieldCount() == 0)
        return nullptr;
    // The sorted column is the one searched, so choosing a column also chooses where the typed
    // text is looked for.
    if (FTriColonne)
        return donnees->FindField(kbmMemTable->IndexFieldNames());
    // Of several names separated by semicolons, the first is searched.
    if (!FChampRech.isEmpty())
        return donnees->FindField(FChampRech.section(u';', 0, 0));
    return donnees->Fields(0);
}

// ---- Opening ------------------------------------------------------------------------

void TFormChoixEnreg::showEvent(QShowEvent* Event)
{
    TFicheBDD::showEvent(Event);
    // A window hidden and shown again gets another show event. The flag is raised before loading,
    // so a load that failed is not tried again either.
    if (FAffiche)
        return;
    FAffiche = true;
    // Nothing may leave an event handler.
    try {
        FormShow();
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
}

void TFormChoixEnreg::FormShow()
{
    DBGrid->SetGestionIconeTrieAuto(FTriColonne);
    // Taken before ChargerDonnees, after which the grid may give the copy instead.
    DataSetOrg = DataSetGrille();
    if (DataSetOrg == nullptr)
        return;
    // CleOrg is the key that finds the chosen record again in the caller's data set. In order:
    // FChampRech, the first field of the "PrimaryKey" index, the first primary key field known to
    // the database, the first field. Only FChampRech can bring several names.
    CleOrg = FChampRech;
    if (CleOrg.isEmpty()) {
        auto* table = qobject_cast<TQELTable*>(DataSetOrg.data());
        if (table != nullptr && table->IndexDefs().IndexOf(QStringLiteral("PrimaryKey")) >= 0)
            CleOrg = table->IndexDefs().Find(QStringLiteral("PrimaryKey")).Fields.section(u';', 0, 0);
        else if (table != nullptr && table->DataBase() != nullptr)
            CleOrg = table->DataBase()->ObtenirChampsClePrimaire(table->TableName()).section(u';', 0, 0);
        if (CleOrg.isEmpty() && DataSetOrg->FieldCount() > 0)
            CleOrg = DataSetOrg->Fields(0)->FieldName();
    }
    // The record a cancel goes back to, noted before loading can move to the first one.
    Signet = DataSetOrg->GetBookmark();
    ChargerDonnees();

    int mode = 1;
    if (!FCleFenetre.isEmpty()) {
        const QString valeur = QELRegistre::Lire(HKEY_CURRENT_USER, CleRegistre + u'\\' + FCleFenetre, ValeurMode);
        if (!valeur.isEmpty()) {
            // Cut at the first comma only, so the words may contain others: "0,a,b" gives mode 0
            // and the words "a,b".
            mode = valeur.section(u',', 0, 0).toInt();
            MemoFiltre->setPlainText(valeur.section(u',', 1));
        }
    }
    // Comes after the memo is filled: the advanced mode starts filtering with the saved words, and
    // the simple mode clears them.
    ChoisirMode(mode == 1);
    // Changing the text starts a search, so the column must have been chosen by then.
    if (!FCptSelect.isEmpty())
        EditIdent->setText(FCptSelect);
    TDataSet* donnees = DataSetGrille();
    BitBtnOK->setEnabled(donnees != nullptr && !donnees->IsEmpty());
}

void TFormChoixEnreg::ChargerDonnees()
{
    if (FTriColonne) {
        kbmMemTable->Reset();
        DataSetOrg->DisableControls();
        // The copy goes through the caller's records; its scroll handlers and controls must not
        // react to each of them.
        TDataSetNotifyEvent avant = DataSetOrg->BeforeScroll;
        TDataSetNotifyEvent apres = DataSetOrg->AfterScroll;
        DataSetOrg->BeforeScroll = nullptr;
        DataSetOrg->AfterScroll = nullptr;
        const TBookmark position = DataSetOrg->GetBookmark();
        // Runs even when the copy throws. The position goes back while the handlers are still off,
        // so they do not see that move either.
        const auto retablir = qScopeGuard([&] {
            if (DataSetOrg->BookmarkValid(position))
                DataSetOrg->GotoBookmark(position);
            DataSetOrg->BeforeScroll = avant;
            DataSetOrg->AfterScroll = apres;
            DataSetOrg->EnableControls();
        });
        TOptionsCopie options = mtcpoStructure | mtcpoOnlyActiveFields | mtcpoProperties | mtcpoFieldIndex;
        // Lookup and calculated fields are left out unless one of them is visible; a single one is
        // enough to add the option for the whole copy.
        for (int i = 0; i < DataSetOrg->FieldCount(); ++i) {
            const TField* champ = DataSetOrg->Fields(i);
            if (champ->Visible() && champ->Lookup())
                options |= mtcpoLookup;
            if (champ->Visible() && champ->Calculated())
                options |= mtcpoCalculated;
        }
        kbmMemTable->LoadFromDataSet(DataSetOrg, options);
        // Indexing stays off while the indexes are declared and comes back once they are all
        // there.
        kbmMemTable->SetEnableIndexes(false);
        for (int i = 0; i < kbmMemTable->FieldCount(); ++i) {
            const TField* champ = kbmMemTable->Fields(i);
            // Booleans and memos get no index, and DBGridTitleClick then refuses to sort on them.
            if (champ->Visible() && champ->DataType() != ftBoolean && champ->DataType() != ftMemo
                && champ->DataType() != ftWideMemo)
                kbmMemTable->AddIndex(Format(QStringLiteral("IDX_%d"), {i}), champ->FieldName(), 0);
        }
        kbmMemTable->SetEnableIndexes(true);
        // From here on DataSetGrille and ChampRecherche work on the copy.
        DBGrid->SetDataSource(DataSourceKbmTable);
        // Stays at the first column when the key is not shown, or when CleOrg names several
        // fields.
        int colonne = 0;
        const std::vector<TColumn>& colonnes = DBGrid->Columns();
        for (int i = 0; i < static_cast<int>(colonnes.size()); ++i)
            if (UpperCase(colonnes[static_cast<size_t>(i)].FieldName) == UpperCase(CleOrg))
                colonne = i;
        SelectionnerColonne(colonne);
        if (!FPremierEnreg) {
            const TField* cle = DataSetOrg->FindField(CleOrg);
            if (cle != nullptr)
                kbmMemTable->Locate(CleOrg, cle->AsString());
        }
    }
    TDataSet* donnees = DataSetGrille();
    if (FPremierEnreg && donnees != nullptr)
        donnees->First();
    // A first character put in by Executer came before the grid had its data, so it is searched
    // now. The cursor goes to its end for the next key to continue the text and not replace it.
    if (!EditIdent->text().isEmpty()) {
        EditIdentChange();
        EditIdent->setFocus();
        EditIdent->deselect();
        EditIdent->setCursorPosition(EditIdent->text().size());
    } else {
        // With nothing typed, the edit shows the value of the current record.
        DBGridCellClick();
    }
    DBGrid->viewport()->update();
}

// ---- Modes and columns -------------------------------------------------------------------

void TFormChoixEnreg::ChoisirMode(bool Simple)
{
    XPBitBtnAvance->setProperty("Tag", Simple ? 1 : 0);
    XPBitBtnAvance->setText(Simple ? QStringLiteral("Avancé >>>") : QStringLiteral("Simplifié <<<"));
    PanelFiltre->setVisible(!Simple);
    if (Simple) {
        // Clearing a filled memo fires MemoFiltreChange, which filters again without words if a
        // filter is on, so the records hidden by them come back.
        MemoFiltre->clear();
        SelectionnerColonne(0);
    } else {
        const int nombre = static_cast<int>(DBGrid->Columns().size());
        // A column number beyond the grid's columns falls back to the first.
        SelectionnerColonne(FColonneAvancee < nombre ? FColonneAvancee : 0);
        MemoFiltre->setFocus();
    }
    // Concerns the copy alone. Without FTriColonne the caller's data set stays filtered in both
    // modes, and an empty memo leaves its own filter as the only test.
    kbmMemTable->SetFiltered(!Simple);
}

void TFormChoixEnreg::SelectionnerColonne(int Colonne)
{
    // A copy of the columns, changed as a whole and handed back to the grid at the end; an index
    // outside it changes nothing.
    std::vector<TColumn> colonnes = DBGrid->Columns();
    if (Colonne < 0 || Colonne >= static_cast<int>(colonnes.size()))
        return;
    // Sorts the copy on the column; ChampRecherche and the word filter read the name back from
    // here.
    if (kbmMemTable->Active() && FTriColonne)
        kbmMemTable->SetIndexFieldNames(colonnes[static_cast<size_t>(Colonne)].FieldName);
    for (int i = 0; i < static_cast<int>(colonnes.size()); ++i) {
        TColumn& c = colonnes[static_cast<size_t>(i)];
        // An empty title takes the field's label first, or the ">" mark would stand alone.
        if (c.Title.isEmpty() && DataSetGrille() != nullptr)
            if (const TField* champ = DataSetGrille()->FindField(c.FieldName))
                c.Title = champ->DisplayLabel();
        if (i == Colonne) {
            // The old mark goes before a new one is added: choosing "Nom>" again gives "Nom>" and
            // not "Nom>>".
            const QString titre = QString(c.Title).remove(u'>');
            GroupBoxNomChamp->setTitle(DBGrid->AOption(dgTitles) ? titre : QString());
            if (FTriColonne) {
                c.TitleBold = true;
                c.Title = titre + u'>';
            }
        } else {
            const qsizetype chevron = c.Title.indexOf(u'>');
            if (chevron >= 0)
                c.Title.remove(chevron, 1);
            c.TitleBold = false;
        }
    }
    DBGrid->SetColumns(colonnes);
}

void TFormChoixEnreg::DBGridTitleClick(int Colonne)
{
    if (!FTriColonne || Colonne < 0 || Colonne >= static_cast<int>(DBGrid->Columns().size()))
        return;
    const QString champ = DBGrid->Columns()[static_cast<size_t>(Colonne)].FieldName;
    // Without an index the copy cannot be sorted on this field, so the click is ignored.
    if (kbmMemTable->IndexDefs().GetIndexForFields(champ, false) == nullptr)
        return;
    SelectionnerColonne(Colonne);
    // The changed text starts a search in the new column, for the value of the current record.
    if (const TField* f = kbmMemTable->FindField(champ))
        EditIdent->setText(f->AsString());
}

void TFormChoixEnreg::DBGridCellClick()
{
    TDataSet* donnees = DataSetGrille();
    if (donnees == nullptr || !donnees->Active())
        return;
    // The field shown is the sorted column, otherwise FChampAffZoneDeSaisie, otherwise the key.
    QString nom = CleOrg;
    if (FTriColonne)
        nom = kbmMemTable->IndexFieldNames();
    else if (!FChampAffZoneDeSaisie.isEmpty())
        nom = FChampAffZoneDeSaisie;
    const TField* champ = donnees->FindField(nom.section(u';', 0, 0));
    // The text comes from the record here. Searching for it could move the grid to another record
    // with the same beginning.
    const QSignalBlocker bloque(EditIdent);
    EditIdent->setText(champ != nullptr && !donnees->IsEmpty() ? champ->AsString() : QString());
}

// ---- Search and filter -----------------------------------------------------------------------

void TFormChoixEnreg::EditIdentChange()
{
    TDataSet* donnees = DataSetGrille();
    // Raised on every way out. An empty text is thus ignored at the first call, which keeps the
    // starting record, and goes to the first record from the second call on.
    const auto passe = qScopeGuard([this] { FDejaPasse = true; });
    TField* champ = ChampRecherche();
    if (donnees == nullptr || champ == nullptr)
        return;
    QString texte = EditIdent->text();
    // No value of the field can be longer than its size, so the excess would only make the search
    // fail.
    if (champ->Size() > 0 && EstTexte(champ->DataType()))
        texte = texte.left(champ->Size());
    if (texte.isEmpty()) {
        if (FDejaPasse)
            donnees->First();
        return;
    }
    if (EstFlottant(champ)) {
        // Both signs become the locale's separator. With a comma as separator, "12.5" is searched
        // as "12,5", and a lone "," as "0,".
        const QChar separateur = FormatSettings().DecimalSeparator;
        texte.replace(u'.', separateur);
        texte.replace(u',', separateur);
        if (texte.trimmed() == separateur)
            texte = QStringLiteral("0") + separateur;
    }
    donnees->Locate(champ->FieldName(), texte, loCaseInsensitive | loPartialKey);
}

// False drops the key. Touche may also be replaced, in which case eventFilter inserts the new
// character itself.
bool TFormChoixEnreg::EditIdentKeyPress(QChar& Touche)
{
    if (Touche.isNull())
        return true;
    const TField* champ = ChampRecherche();
    if (EstFlottant(champ)) {
        if (Touche == u'.' || Touche == u',') {
            // A number takes one separator: after "12,5" another is refused, whether typed as a
            // point or a comma.
            if (EditIdent->text().contains(FormatSettings().DecimalSeparator))
                return false;
            Touche = FormatSettings().DecimalSeparator;
            return true;
        }
    }
    if (EstFlottant(champ) || (champ != nullptr && champ->DataType() == ftInteger))
        return Touche == u'\b' || Touche == u'\r' || Touche == u'%' || Touche == u'\'' || Touche == u'.'
            || (Touche >= u'0' && Touche <= u'9');
    // Other types of field, and no field at all, take any character.
    return true;
}

// Knows lower-case letters only, so the text must be lowered first, as MotsPresents does.
QString TFormChoixEnreg::RetirerAccents(const QString& Texte)
{
    QString r = Texte;
    static const std::pair<const char16_t*, char16_t> Remplacements[] = {
        {u"à", u'a'}, {u"â", u'a'}, {u"ç", u'c'}, {u"é", u'e'}, {u"è", u'e'}, {u"ê", u'e'},
        {u"ë", u'e'}, {u"ï", u'i'}, {u"î", u'i'}, {u"ù", u'u'}, {u"û", u'u'}, {u"ô", u'o'},
    };
    for (const auto& [accent, lettre] : Remplacements)
        r.replace(QChar(accent[0]), QChar(lettre));
    return r;
}

// True when each word is found somewhere in the value, in any order, whatever the case or the
// accents: "rou vin" accepts "Vin rouge", "vin bleu" does not. No words at all accept everything.
bool TFormChoixEnreg::MotsPresents(const QString& Mots, const QString& Valeur)
{
    QString mots = RetirerAccents(LowerCase(Mots));
    // Replaced before the single characters, so a line break gives one blank. Two would make an
    // empty word, which the loop refuses.
    mots.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    mots.replace(u'\r', u' ');
    mots.replace(u'\n', u' ');
    const QString valeur = RetirerAccents(LowerCase(Valeur));
    while (!mots.isEmpty()) {
        const qsizetype blanc = mots.indexOf(u' ');
        const QString mot = blanc < 0 ? mots : mots.left(blanc);
        // One blank at the end, as when the next word is about to be typed, leaves an empty rest
        // and ends the loop.
        mots = blanc < 0 ? QString() : mots.mid(blanc + 1);
        if (mot.isEmpty() || !valeur.contains(mot))
            return false;
    }
    return true;
}

void TFormChoixEnreg::kbmMemTableFilterRecord(TDataSet& DataSet, bool& Accept)
{
    Accept = true;
    // In the caller's data set its own filter comes first, and a record it refuses is not offered
    // whatever the words are.
    if (!FTriColonne && FormFilterOrigine) {
        FormFilterOrigine(DataSet, Accept);
        if (!Accept)
            return;
    }
    const QString mots = FPassageFiltre ? FPassageFiltre->Mots : MemoFiltre->toPlainText();
    if (mots.isEmpty())
        return;
    const TField* champ = nullptr;
    // The field is looked up at the first record of a pass and kept for the others, even when it
    // was not found.
    if (FPassageFiltre && FPassageFiltre->DataSet == &DataSet) {
        champ = FPassageFiltre->Champ;
    } else {
        champ = DataSet.FindField(FTriColonne ? kbmMemTable->IndexFieldNames() : FChampRech.section(u';', 0, 0));
        if (FPassageFiltre) {
            FPassageFiltre->DataSet = &DataSet;
            FPassageFiltre->Champ = champ;
        }
    }
    // Without a field the value is empty, so the record is refused as soon as there are words.
    Accept = MotsPresents(mots, champ != nullptr ? champ->AsString() : QString());
}

void TFormChoixEnreg::MemoFiltreChange()
{
    TDataSet* donnees = FTriColonne ? kbmMemTable : DataSetGrille();
    // In simple mode the copy is not filtered, so the words change nothing until ChoisirMode turns
    // the filter on.
    if (donnees == nullptr || !donnees->Active() || !donnees->Filtered())
        return;
    // Turned off and on again to have all the records tested against the new words.
    donnees->SetFiltered(false);
    // Nothing changes the words or the fields while the records are
    // filtered again: both are read once for the pass.
    FPassageFiltre = TPassageFiltre{MemoFiltre->toPlainText()};
    // Ends the pass even on an exception; kept longer, it would serve old words and an old field
    // to later filtering.
    const auto finPassage = qScopeGuard([this] { FPassageFiltre.reset(); });
    donnees->SetFiltered(true);
    // Words that match no record leave nothing to accept.
    BitBtnOK->setEnabled(!donnees->IsEmpty());
}

// ---- Closing -------------------------------------------------------------------------------------

void TFormChoixEnreg::BitBtnOKClick()
{
    // Needed for the copy only: without FTriColonne the caller's data set has followed the grid
    // and is already on the record.
    if (FTriColonne && DataSetOrg) {
        if (CleOrg.contains(u';')) {
            const QStringList champs = CleOrg.split(u';');
            QVariantList valeurs;
            for (const QString& nom : champs)
                valeurs.append(kbmMemTable->FieldByName(nom)->AsString());
            // The key of several fields is tried as a whole; if that throws, the record is looked
            // for by the first field alone.
            try {
                DataSetOrg->Locate(CleOrg, valeurs);
            } catch (const std::exception&) {
                DataSetOrg->Locate(champs[0], kbmMemTable->FieldByName(champs[0])->AsString());
            }
        } else if (const TField* cle = kbmMemTable->FindField(CleOrg)) {
            DataSetOrg->Locate(CleOrg, cle->AsString());
        }
    }
    accept();
}

void TFormChoixEnreg::BitBtnAnnulerClick()
{
    reject();
}

// Every way of cancelling (the button, Escape, the close box) does what
// "Annuler" does: no words kept, the caller back on its record.
void TFormChoixEnreg::reject()
{
    // Cleared before going back, because the words could hide the record of the bookmark.
    MemoFiltre->clear();
    // Must come before done, which keeps the position it finds while it puts the filter back.
    if (DataSetOrg && DataSetOrg->BookmarkValid(Signet))
        DataSetOrg->GotoBookmark(Signet);
    TFicheBDD::reject();
}

void TFormChoixEnreg::done(int Resultat)
{
    try {
        // Saved before the memo is cleared. After a cancel it is empty already, so the mode is
        // kept without words.
        if (!FCleFenetre.isEmpty())
            QELRegistre::Ecrire(HKEY_CURRENT_USER, CleRegistre + u'\\' + FCleFenetre, ValeurMode,
                                QString::number(Mode()) + u',' + MemoFiltre->toPlainText());
        // Blocked, as the change would otherwise filter everything once more.
        const QSignalBlocker bloque(MemoFiltre);
        MemoFiltre->clear();
        if (!FTriColonne && DataSetOrg) {
            const TBookmark position = DataSetOrg->GetBookmark();
            // The caller's filter goes back, then the data set is filtered again so that its
            // records are tested by it. The position is noted before and taken up again if it is
            // still valid.
            DataSetOrg->OnFilterRecord = FormFilterOrigine;
            DataSetOrg->SetFiltered(false);
            DataSetOrg->SetFiltered(true);
            if (DataSetOrg->BookmarkValid(position))
                DataSetOrg->GotoBookmark(position);
            // Tells the destructor that nothing is left to give back.
            DataSetOrg = nullptr;
        }
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
    // Outside the try block, so the window closes even when saving or giving back has failed.
    TFicheBDD::done(Resultat);
}

// ---- Events ---------------------------------------------------------------------------------------

bool TFormChoixEnreg::eventFilter(QObject* Objet, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto* touche = static_cast<QKeyEvent*>(Event);
        if (Objet == EditIdent) {
            // The down arrow passes from the typed text to the list of records.
            if (touche->key() == Qt::Key_Down) {
                DBGrid->setFocus();
                return true;
            }
            const QString texte = touche->text();
            // Arrows, Backspace and other keys without a printable character go to the edit
            // unchecked.
            if (texte.size() == 1 && texte[0].isPrint()) {
                // The case rule is applied first, then the rules of the field's type.
                QChar c = TDBEdit::Filtrer(texte[0], CasseRecherche, {});
                if (c.isNull() || !EditIdentKeyPress(c))
                    return true;
                // The event still carries the original character, so the replacement is inserted
                // by hand and the event stops here.
                if (c != texte[0]) {
                    EditIdent->insert(c);
                    return true;
                }
            }
        } else if (Objet == MemoFiltre && touche->key() == Qt::Key_Escape) {
            BitBtnAnnuler->click();
            return true;
        } else if (Objet == DBGrid && touche->key() == Qt::Key_Space) {
            // Space accepts the record, like a double click, and does not reach the grid.
            if (BitBtnOK->isEnabled())
                BitBtnOK->click();
            return true;
        }
    } else if (Event->type() == QEvent::MouseButtonRelease && Objet == DBGrid->viewport()) {
        auto* souris = static_cast<QMouseEvent*>(Event);
        if (souris->button() == Qt::RightButton)
            DBGridMouseUp(souris->globalPosition().toPoint());
    }
    return TFicheBDD::eventFilter(Objet, Event);
}

void TFormChoixEnreg::DBGridMouseUp(const QPoint& Position)
{
    TDataSet* donnees = DataSetGrille();
    const TField* champ = donnees != nullptr ? donnees->FindField(FChampInfo) : nullptr;
    // Without an information field, or with a blank value in it, the right click shows nothing.
    if (FChampInfo.isEmpty() || champ == nullptr || champ->AsString().trimmed().isEmpty())
        return;
    // -1 centres the pop-up across the window, and its top is at the height of the pointer.
    AfficherFenetreInformation(this, -1, Position.y(), champ->AsString(), QStringLiteral("Information"));
}

// The width that lets column C fill a view W wide with 20 pixels to spare; a negative result tells
// PanelResultatResize to change nothing. A C outside the list means the last column.
int TFormChoixEnreg::LargeurColonneDimensionnee(const QList<int>& Largeurs, int C, int W)
{
    if (Largeurs.isEmpty())
        return -1;
    if (C < 0 || C >= Largeurs.size())
        C = static_cast<int>(Largeurs.size()) - 1;
    int somme = 0;
    for (int i = 0; i < Largeurs.size(); ++i)
        if (i != C)
            somme += Largeurs[i];
    // The other columns leave room. With widths 100, 150 and 80, C = 2 and W = 400, the result is
    // 400 - 250 - 20 = 130. A rest of 0 to 39 gives 20, and a negative one gives -1.
    if (somme < W) {
        const int reste = W - somme - 20;
        if (reste >= 40)
            return reste;
        return reste >= 0 ? 20 : -1;
    }
    // The others already fill the view, so C shares it with the neighbours on its left that still
    // fit. With 300, 200 and 100, C = 2 and W = 400, only the 200 fits, and the result is 200 - 20
    // = 180. For C below 2 no neighbour is counted.
    int reste = W;
    if (C >= 2)
        for (int i = C - 1; i >= 0 && reste - Largeurs[i] >= 0; --i)
            reste -= Largeurs[i];
    if (reste - 20 >= 40)
        return reste - 20;
    // Too little is left beside those neighbours, so only the nearest is kept in view: 180, 200
    // and 100 with W = 380 give 380 - 200 - 20 = 160.
    if (C >= 2)
        return W - Largeurs[C - 1] - 20;
    return -1;
}

void TFormChoixEnreg::PanelResultatResize()
{
    const int nombre = DBGrid->model() != nullptr ? DBGrid->model()->columnCount() : 0;
    // In a window of fixed size the columns keep the widths they have.
    if (!FDimensionnable || nombre == 0)
        return;
    QList<int> largeurs;
    for (int i = 0; i < nombre; ++i)
        largeurs.append(DBGrid->columnWidth(i));
    const int c = FColonneDim < 0 || FColonneDim >= nombre ? nombre - 1 : FColonneDim;
    const int largeur = LargeurColonneDimensionnee(largeurs, c, DBGrid->viewport()->width());
    if (largeur >= 0)
        DBGrid->setColumnWidth(c, largeur);
}

void TFormChoixEnreg::resizeEvent(QResizeEvent* Event)
{
    TFicheBDD::resizeEvent(Event);
    PanelResultatResize();
}

// ---- The component ------------------------------------------------------------------------------------

TChoixEnreg::TChoixEnreg(QObject* AOwner) : QObject(AOwner)
{ }

// Keeps the pointer and not a copy of the list, which must therefore still exist when Executer
// runs.
void TChoixEnreg::AffecterFormClass(TFabriqueFenetre Fabrique, const QStringList* ValeursProps)
{
    FFabrique = std::move(Fabrique);
    FListeProprietesForm = ValeursProps;
}

bool TChoixEnreg::Executer()
{
    // The factory can supply a derived window; the pointer frees it on every way out.
    std::unique_ptr<TFormChoixEnreg> f = FFabrique ? FFabrique() : std::make_unique<TFormChoixEnreg>();
    f->SetCptSelect(CptSelect);
    f->SetCleFenetre(CleFenetre);
    f->SetChampRech(ChampRech);
    f->SetChampAffZoneDeSaisie(ChampAffZoneDeSaisie);
    f->SetChampInfo(ChampInfo);
    f->SetPremierEnreg(PremierEnreg);
    f->SetColonneAvancee(ColonneAvancee);
    f->SetDimensionnable(Dimensionnable);
    f->SetColonneDimensionnable(ColonneDimensionnable);
    f->setWindowTitle(Titre);
    f->GroupBoxNomChamp->setTitle(NomChamp);
    // Lines of the form name=value, set through Qt's property system. They come after the settings
    // above and can replace them. A line without a name, an unknown property or a value that does
    // not convert is skipped.
    if (FListeProprietesForm != nullptr)
        for (const QString& ligne : *FListeProprietesForm) {
            // The first "=" separates, so the value may hold others: "a=b=c" sets a to "b=c".
            const qsizetype egal = ligne.indexOf(u'=');
            if (egal <= 0)
                continue;
            const QByteArray nom = ligne.left(egal).trimmed().toUtf8();
            const int index = f->metaObject()->indexOfProperty(nom.constData());
            if (index < 0)
                continue;
            QVariant valeur(ligne.mid(egal + 1));
            if (valeur.convert(f->metaObject()->property(index).metaType()))
                f->setProperty(nom.constData(), valeur);
        }
    // Sorting is chosen by clicking a title, so it needs the title row.
    f->SetTriColonne(TriColonne && TitreGrille);
    f->CasseRecherche = Majuscule;
    // 32767 is the limit a QLineEdit has by default.
    f->EditIdent->setMaxLength(NbCar > 0 ? NbCar : 32767);
    // A space stands for no first character. The grid has no data yet, so ChargerDonnees does the
    // search later.
    if (PremierCar != u' ')
        f->EditIdent->setText(QString(PremierCar));
    f->DBGrid->SetDataSource(FDataSource);
    TDataSet* donnees = FDataSource != nullptr ? FDataSource->DataSet() : nullptr;
    if (!f->TriColonne() && donnees != nullptr) {
        // Kept before it is replaced: the filter calls it for each record, and done or the
        // destructor puts it back. The replacement points to the window, so it must not outlive
        // it.
        f->FormFilterOrigine = donnees->OnFilterRecord;
        TFormChoixEnreg* fenetre = f.get();
        donnees->OnFilterRecord = [fenetre](TDataSet& D, bool& Accept) { fenetre->kbmMemTableFilterRecord(D, Accept); };
        // Filtering moves to the first record: the caller's record is the
        // one the window starts on and a cancel goes back to.
        const TBookmark position = donnees->GetBookmark();
        donnees->SetFiltered(true);
        try {
            if (donnees->BookmarkValid(position))
                donnees->GotoBookmark(position);
        } catch (const std::exception&) {
            // Not shown by the caller's own filter: the window starts on
            // the first record shown.
        }
    }
    // The option and the header go together: SelectionnerColonne reads the option to decide
    // whether the group box shows the column's title.
    f->DBGrid->SetOptions(TitreGrille ? f->DBGrid->Options() | dgTitles : f->DBGrid->Options() & ~dgTitles);
    f->DBGrid->horizontalHeader()->setVisible(TitreGrille);
    f->DBGrid->setToolTip(ChampInfo.isEmpty()
                              ? QString()
                              : QStringLiteral("Cliquez avec le bouton droit de la souris pour avoir plus "
                                               "d'informations."));
    // The window has its settings here but not its data, which are loaded at the first show,
    // inside the call below.
    if (SurCreationFenetre)
        SurCreationFenetre(*f);
    return BoiteModale::Executer(*f) == QDialog::Accepted;
}
