/*
 * Gives a database window its life cycle: the first time it is shown it scans its child objects
 * and sorts the tables, queries, data sources, grids and panels it finds into lists that the other
 * methods work from. A show then places the window and opens the tables; a hide posts pending
 * edits, closes queries and memory tables and stores the geometry in the registry, while the
 * tables stay open until they are closed explicitly or the form is destroyed. New records go
 * through a code dialog and a duplicate check in SQL, for which the table's filter text is
 * translated token by token. An event filter on the whole application lets the form act on keys,
 * focus and wheel before its own controls do.
 */
#include "ui/fiches/FicheBDD.h"

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/tables/QELBatchMove.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELValSQL.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/DBMemo.h"
#include "ui/controls/DBNavigator.h"
#include "ui/dialogs/BoiteModale.h"
#include "ui/fiches/FormAjoutEnreg.h"
#include "ui/forms/InfosFenetre.h"
#include "ui/grids/DBGrid.h"
#include "ui/report/QRTexte.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// Negative tags opt a component out of the bulk operations. On a table, -1 keeps it closed when
// the form shows and -2 keeps its database name. On a query, -2 keeps it open and -3 keeps its
// database name. On a memory table, -2 keeps it open. On a plain widget, -2 means the opposite of
// opting out: its size is saved and restored with the window.
const char* const ProprieteTag = "Tag";

// The record-editing form a widget belongs to: the nearest one among the
// widget and its parents.
TFicheBDD* FicheDe(QWidget* W)
{
    for (; W != nullptr; W = W->parentWidget())
        if (auto* fiche = qobject_cast<TFicheBDD*>(W))
            return fiche;
    return nullptr;
}

// The data grid of a grid or of its viewport.
TDBGrid* GrilleDe(QObject* Objet)
{
    if (auto* grille = qobject_cast<TDBGrid*>(Objet))
        return grille;
    // One level up is enough for the viewport. A widget placed inside the viewport has the
    // viewport as its parent, so it gives null here.
    if (auto* w = qobject_cast<QWidget*>(Objet))
        return qobject_cast<TDBGrid*>(w->parentWidget());
    return nullptr;
}

// A data-bound memo touched by the user puts its dataset in edit mode at
// once, so that the record shows as being edited; a refusal is only logged.
void MemoChange(TDBMemo& Memo)
{
    TDataSource* source = Memo.DataSource();
    TDataSet* donnees = source != nullptr ? source->DataSet() : nullptr;
    // Nothing is done when there is no record to edit, or when the data set is already in edit or
    // insert mode.
    if (donnees == nullptr || !donnees->CanModify() || !donnees->Active() || donnees->IsEmpty()
        || donnees->State() == dsEdit || donnees->State() == dsInsert)
        return;
    try {
        donnees->Edit();
    } catch (const std::exception& E) {
        QELLog::SignalerSansEchec(MessageDe(E));
    }
}

// The lists hold guarded pointers, so a component destroyed since the scan drops out here. The
// result is a separate list of plain pointers, meant for immediate use and not for keeping.
template <class T>
QList<T*> Vivants(const QList<QPointer<T>>& Liste)
{
    QList<T*> resultat;
    for (const QPointer<T>& p : Liste)
        if (p)
            resultat.append(p.data());
    return resultat;
}

bool EstCleEntiere(TFieldType Type)
{
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return true;
    default: return false;
    }
}

// The default stands in for a value that is missing or is not a number. A stored 0 comes back as
// 0, so callers that pass 0 as default cannot tell the two apart and treat both as "nothing
// saved".
int LireEntier(const QString& Cle, const QString& Nom, int Defaut)
{
    const QVariant v = QELRegistre::LireValeur(HKEY_CURRENT_USER, Cle, Nom);
    bool ok = false;
    const int valeur = v.toInt(&ok);
    return v.isValid() && ok ? valeur : Defaut;
}

// Reads a dataset filter text token by token.
class TLecteurFiltre
{
public:
    // Both arguments are kept by reference, so the text and the table must outlive the reader.
    TLecteurFiltre(const QString& Texte, const TDataSet& Table) : FTexte(Texte), FTable(Table) { }

    // Rewrites the filter as SQL, one token after the other, joined by single blanks: Age>=18 and
    // Actif='True' becomes [Age] >= 18 AND [Actif] = TRUE. Tokens are checked one by one; whether
    // they form a correct condition is left to the engine that runs the query.
    QString Traduire()
    {
        QStringList jetons;
        while (true) {
            // Blanks are skipped first because Jeton reads the character at FPos without testing
            // for the end of the text.
            while (FPos < FTexte.size() && FTexte[FPos].isSpace())
                ++FPos;
            if (FPos >= FTexte.size())
                break;
            jetons.append(Jeton());
        }
        return jetons.join(u' ');
    }

private:
    // The position in the message counts from 1. Readers that have already moved past a faulty
    // token put FPos back to its start before calling this, so that the user is pointed at the
    // token itself.
    [[noreturn]] void Refuser() const
    {
        throw EQELException(QStringLiteral("TFicheBDD.Ajouter"),
                            Format(QStringLiteral("Filtre \"%s\" non reconnu à la position %d !"),
                                   {FTexte, static_cast<int>(FPos + 1)}));
    }

    QString Jeton()
    {
        const QChar c = FTexte[FPos];
        if (c == u'(' || c == u')' || c == u'=') {
            ++FPos;
            return QString(c);
        }
        // A second character is taken for <=, >=, != and <>. A lone ! is refused, and != is
        // written as <>, the SQL form.
        if (c == u'<' || c == u'>' || c == u'!') {
            QString op(c);
            ++FPos;
            if (FPos < FTexte.size() && (FTexte[FPos] == u'=' || (c == u'<' && FTexte[FPos] == u'>')))
                op += FTexte[FPos++];
            if (op == u"!")
                Refuser();
            return op == u"!=" ? QStringLiteral("<>") : op;
        }
        if (c == u'\'' || c == u'"')
            return Valeur(c);
        if (c == u'[')
            return NomEntreCrochets();
        // A minus sign is read as the start of a number, not as a subtraction, so it must be
        // followed by digits or a decimal point.
        if (c.isDigit() || c == u'-' || c == u'.')
            return Nombre();
        if (c.isLetter() || c == u'_')
            return Mot();
        // Any other character, such as + or a semicolon, stops the translation, so it cannot reach
        // the SQL text.
        Refuser();
    }

    // Starts on the opening quote and ends on the next quote of the same kind. A doubled quote
    // stands for one quote in the text: 'L''an' gives L'an. Reaching the end of the filter without
    // a closing quote is refused.
    QString Valeur(QChar Quote)
    {
        QString valeur;
        ++FPos;
        while (true) {
            if (FPos >= FTexte.size())
                Refuser();
            if (FTexte[FPos] == Quote) {
                if (FPos + 1 < FTexte.size() && FTexte[FPos + 1] == Quote) {
                    valeur += Quote;
                    FPos += 2;
                    continue;
                }
                ++FPos;
                break;
            }
            valeur += FTexte[FPos++];
        }
        // The filters write Booleans as the texts 'True' and 'False'.
        if (valeur == u"True")
            return QStringLiteral("TRUE");
        if (valeur == u"False")
            return QStringLiteral("FALSE");
        // The two Boolean texts are matched with their exact case, so 'true' ends up here as an
        // ordinary text literal.
        return QELValSQLJet::Texte(valeur);
    }

    QString Nombre()
    {
        const qsizetype debut = FPos;
        if (FTexte[FPos] == u'-')
            ++FPos;
        while (FPos < FTexte.size() && (FTexte[FPos].isDigit() || FTexte[FPos] == u'.'))
            ++FPos;
        const QString nombre = FTexte.mid(debut, FPos - debut);
        bool ok = false;
        nombre.toDouble(&ok);
        // A letter or underscore stuck to the number, as in 12abc, is refused rather than split
        // into a number and a name.
        if (!ok || (FPos < FTexte.size() && (FTexte[FPos].isLetter() || FTexte[FPos] == u'_'))) {
            FPos = debut;
            Refuser();
        }
        return nombre;
    }

    // A name is accepted when the table has such a field, and is written between brackets so that
    // names with blanks work in SQL. Debut is where the name began, for the error position.
    QString Champ(const QString& Nom, qsizetype Debut)
    {
        if (FTable.FindField(Nom) == nullptr) {
            FPos = Debut;
            Refuser();
        }
        return u'[' + Nom + u']';
    }

    // The name runs to the first closing bracket, so it may contain blanks or be a keyword.
    QString NomEntreCrochets()
    {
        const qsizetype debut = FPos;
        const qsizetype fin = FTexte.indexOf(u']', FPos);
        if (fin < 0)
            Refuser();
        FPos = fin + 1;
        return Champ(FTexte.mid(debut + 1, fin - debut - 1), debut);
    }

    // Keywords are recognised in any case and take precedence over fields: a field called Null has
    // to be written [Null] in the filter. Words outside this short list, LIKE for instance, are
    // looked up as field names and refused if there is no such field.
    QString Mot()
    {
        const qsizetype debut = FPos;
        while (FPos < FTexte.size() && (FTexte[FPos].isLetterOrNumber() || FTexte[FPos] == u'_'))
            ++FPos;
        const QString mot = FTexte.mid(debut, FPos - debut);
        static const QStringList MotsCles = {QStringLiteral("AND"),  QStringLiteral("OR"),   QStringLiteral("NOT"),
                                             QStringLiteral("IS"),   QStringLiteral("NULL"), QStringLiteral("TRUE"),
                                             QStringLiteral("FALSE")};
        const QString majuscules = UpperCase(mot);
        if (MotsCles.contains(majuscules))
            return majuscules;
        return Champ(mot, debut);
    }

    const QString& FTexte;
    const TDataSet& FTable;
    qsizetype FPos = 0;
};

} // namespace

// Because the filter sits on the application, eventFilter also receives the events of other
// windows and has to pick out its own. Qt removes the filter when the form is destroyed.
TFicheBDD::TFicheBDD(QWidget* Parent) : TFicheMacro(Parent)
{
    IconMF = QApplication::windowIcon();
    // The form sees the keys and the wheel of its controls before them.
    qApp->installEventFilter(this);
}

TFicheBDD::~TFicheBDD()
{
    // Nothing may leave a destructor: a failing close is written to the log.
    try {
        QELLog::Ecrire(Format(QStringLiteral("%s.Destroy"), {objectName()}), windowTitle());
        // The child components still exist at this point, since Qt deletes them in the base
        // destructors. Members of a derived class that are already gone have left the lists by
        // themselves. If the scan has not run, the lists are empty and nothing is closed.
        FermerTables();
        FermerRequetes();
    } catch (const std::exception& E) {
        QELLog::SignalerSansEchec(Format(QStringLiteral("%s.Destroy : %s"), {objectName(), MessageDe(E)}));
    }
}

// ---- Components --------------------------------------------------------------

int TFicheBDD::Tag(const QObject* Composant)
{
    // A null component counts as untagged, and so does one without the property, since the empty
    // variant converts to 0.
    if (Composant == nullptr)
        return 0;
    if (const auto* grille = qobject_cast<const TDBGrid*>(Composant))
        return grille->Tag();
    return Composant->property(ProprieteTag).toInt();
}

// Grids keep their tag in a member of their own, the other objects in a dynamic property; this
// mirrors Tag. Unlike Tag, it needs a non-null component.
void TFicheBDD::SetTag(QObject* Composant, int Valeur)
{
    if (auto* grille = qobject_cast<TDBGrid*>(Composant))
        grille->SetTag(Valeur);
    else
        Composant->setProperty(ProprieteTag, Valeur);
}

// Starts from empty lists, so it can be run again after components were added; showEvent runs it
// for the first show only.
void TFicheBDD::RechercherComposants()
{
    FComposantsTrouves = true;
    FTables.clear();
    FDataSources.clear();
    FRequetes.clear();
    FKbmMemTables.clear();
    FPanelsRedim.clear();
    FGrillesDetail.clear();
    FPageControl = nullptr;
    FQuickRep = nullptr;
    // Depth first, in creation order; the components of a docked form are
    // its own.
    std::function<void(QObject*)> parcourir = [&](QObject* Parent) {
        for (QObject* composant : Parent->children()) {
            // Skipping the nested form also skips everything below it, so its tables are not
            // opened or closed twice.
            if (qobject_cast<TFicheBDD*>(composant) != nullptr)
                continue;
            if (auto* pages = qobject_cast<QTabWidget*>(composant)) {
                // The first tab widget met is kept; a later one does not replace it. For the
                // report below it is the last one met that counts.
                if (FPageControl == nullptr)
                    FPageControl = pages;
            } else if (auto* table = qobject_cast<TQELTable*>(composant)) {
                FTables.append(table);
            } else if (auto* requete = qobject_cast<TQELQuery*>(composant)) {
                FRequetes.append(requete);
            } else if (auto* source = qobject_cast<TDataSource*>(composant)) {
                FDataSources.append(source);
            } else if (auto* copie = qobject_cast<TQELBatchMove*>(composant)) {
                for (TQELDataSet* d : {copie->Source(), copie->Destination()})
                    if (auto* t = qobject_cast<TQELTable*>(d))
                        t->SetModeChargement(mcComplet);
            } else if (auto* memoire = qobject_cast<TQELMemTable*>(composant)) {
                // A memory table that is also a TQELDataSet stays out of the list, so
                // FermerKbmMemTables does not touch it.
                if (qobject_cast<TQELDataSet*>(composant) == nullptr)
                    FKbmMemTables.append(memoire);
            } else if (auto* memo = qobject_cast<TDBMemo*>(composant)) {
                // This replaces a change handler set on the memo before the scan. The plain
                // pointer is good for as long as the handler, because the memo itself holds it.
                memo->OnChange = [memo] { MemoChange(*memo); };
            } else if (auto* rapport = dynamic_cast<TQRTexte*>(composant)) {
                FQuickRep = rapport;
            } else if (auto* grille = qobject_cast<TDBGrid*>(composant)) {
                grille->SetOptions(grille->Options() | dgAlwaysShowSelection);
                TDataSource* source = grille->DataSource();
                auto* detail = source != nullptr ? qobject_cast<TQELTable*>(source->DataSet()) : nullptr;
                // A detail grid is recognised by its table having a master source at the time of
                // the scan. A grid wired to its master later is not listed, and eventFilter will
                // not post the master for it.
                if (detail != nullptr && detail->MasterSource() != nullptr)
                    FGrillesDetail.append(grille);
            } else if (auto* navigateur = qobject_cast<TDBNavigator*>(composant)) {
                if (navigateur->Hints().isEmpty()) {
                    navigateur->SetHints({QStringLiteral("Premier (Shift + F7)"), QStringLiteral("Précédent (F7)"),
                                          QStringLiteral("Suivant (F8)"), QStringLiteral("Dernier (Shift + F8)")});
                    navigateur->SetShowHint(true);
                }
            } else if (auto* w = qobject_cast<QWidget*>(composant); w != nullptr && Tag(w) == -2) {
                FPanelsRedim.append(w);
            }
            parcourir(composant);
        }
    };
    // The lambda calls itself through the std::function it is stored in, so the call has to come
    // after that variable is set up.
    parcourir(this);
}

QList<TQELTable*> TFicheBDD::Tables() const
{
    return Vivants(FTables);
}

QList<TDataSource*> TFicheBDD::DataSources() const
{
    return Vivants(FDataSources);
}

QList<TQELQuery*> TFicheBDD::Requetes() const
{
    return Vivants(FRequetes);
}

QList<TQELMemTable*> TFicheBDD::KbmMemTables() const
{
    return Vivants(FKbmMemTables);
}

QList<QWidget*> TFicheBDD::PanelsRedim() const
{
    return Vivants(FPanelsRedim);
}

// ---- Tables ---------------------------------------------------------------------

void TFicheBDD::OuvrirTable(TQELTable* Table)
{
    QELLog::Ecrire(Format(QStringLiteral("%s.OuvrirTable"), {objectName()}), Table->Name() + u'/' + Table->TableName());
    // A table that is already open is refreshed, which is what happens when the form is shown
    // again after a hide.
    if (Table->Active()) {
        QELBdd::RafraichirTables({Table});
        return;
    }
    // Open is used for a table that one of this form's data sources points to. A table with no
    // data source here is opened with FastOpen below.
    for (TDataSource* source : DataSources())
        if (source->DataSet() == Table) {
            Table->Open();
            break;
        }
    if (!Table->Active())
        Table->FastOpen();
}

void TFicheBDD::OuvrirTables(bool ToutOuvrir)
{
    for (TQELTable* table : Tables())
        if (ToutOuvrir || Tag(table) != -1)
            OuvrirTable(table);
}

void TFicheBDD::FermerTables()
{
    const QList<TQELTable*> tables = Tables();
    QELLog::Ecrire(Format(QStringLiteral("%s.FermerTable"), {objectName()}),
                   Format(QStringLiteral("Nb : %d"), {static_cast<int>(tables.size())}));
    for (qsizetype i = tables.size() - 1; i >= 0; --i)
        tables[i]->Close();
}

void TFicheBDD::FermerRequetes()
{
    const QList<TQELQuery*> requetes = Requetes();
    QELLog::Ecrire(Format(QStringLiteral("%s.FermerRequetes"), {objectName()}),
                   Format(QStringLiteral("Nb : %d"), {static_cast<int>(requetes.size())}));
    for (TQELQuery* requete : requetes)
        if (Tag(requete) != -2)
            requete->Close();
}

void TFicheBDD::FermerKbmMemTables()
{
    const QList<TQELMemTable*> tables = KbmMemTables();
    QELLog::Ecrire(Format(QStringLiteral("%s.FermerKbmMemTable"), {objectName()}),
                   Format(QStringLiteral("Nb : %d"), {static_cast<int>(tables.size())}));
    for (qsizetype i = tables.size() - 1; i >= 0; --i)
        if (Tag(tables[i]) != -2)
            tables[i]->Close();
}

// All the form's tables are closed, including those that keep their database name, and none is
// reopened: the caller does that, for instance with OuvrirTables.
void TFicheBDD::ChangerDataBase(const QString& NomDB)
{
    FermerTables();
    for (TQELTable* table : Tables())
        if (Tag(table) != -2)
            table->SetDatabaseName(NomDB);
}

void TFicheBDD::ChangerDataBaseRequete(const QString& NomDB)
{
    FermerRequetes();
    for (TQELQuery* requete : Requetes())
        if (Tag(requete) != -3)
            requete->SetDatabaseName(NomDB);
}

void TFicheBDD::ChangerDataBaseTblReq(const QString& NomDB)
{
    ChangerDataBase(NomDB);
    ChangerDataBaseRequete(NomDB);
}

// ---- Records ------------------------------------------------------------------------

void TFicheBDD::Valider(TDataSet* Table)
{
    QELBdd::ValiderEnreg(Table);
}

void TFicheBDD::ModeEdition(TDataSet* Table)
{
    QELBdd::EditerEnreg(Table);
}

void TFicheBDD::Annuler(TDataSet* Table)
{
    if (Table->State() == dsEdit || Table->State() == dsInsert)
        Table->Cancel();
}

// Covers the tables found by the scan; queries and memory tables being edited are not posted here.
void TFicheBDD::ToutValider()
{
    for (TQELTable* table : Tables())
        if (table->State() == dsEdit || table->State() == dsInsert)
            table->Post();
}

// Looks at the fields of the current index or, when there is none, at the table's primary key. The
// list may be separated by semicolons or commas and case is ignored: with "Code;Annee", the field
// annee is found.
bool TFicheBDD::EstChampIndex(TQELTable* Table, const QString& Champ)
{
    QString champs = Table->ChampsIndexCourant();
    if (champs.trimmed().isEmpty() && Table->DataBase() != nullptr)
        champs = Table->DataBase()->ObtenirChampsClePrimaire(Table->TableName());
    for (const QString& c : champs.split(QRegularExpression(QStringLiteral("[;,]"))))
        if (c.trimmed().compare(Champ, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Throws EQELException on anything it does not recognise, so a caller gets either a complete
// translation or none.
QString TFicheBDD::TraduireFiltre(const QString& Filtre, const TDataSet& Table)
{
    return TLecteurFiltre(Filtre, Table).Traduire();
}

// Asks for a code, looks for it in the database, then either starts a new record with it or stops
// on the existing one. True is returned only when a record was added; cancelling, a code that is
// not a whole number and a duplicate all give false.
bool TFicheBDD::Ajouter(TQELTable* Table, TDBEdit* DBEdit, const QString& LibCle, bool Diese, const QString& ValDefaut,
                        bool UtiliserFiltre)
{
    if (Table == nullptr)
        throw Exception(QStringLiteral("TFicheBDD.Ajouter : \"Table\" non affectée !"));
    if (DBEdit == nullptr)
        throw Exception(QStringLiteral("TFicheBDD.Ajouter : \"DbEdit\" non affecté !"));
    // This comes before the dialog, so it has taken place even when the user then cancels.
    Valider(Table);
    if (FPageControl)
        FPageControl->setCurrentIndex(0);
    TField* champ = Table->FieldByName(DBEdit->DataField());

    TFormAjoutEnreg saisie(this);
    saisie.SetCode(ValDefaut);
    saisie.LabelClePrimaire->setText(LibCle.isEmpty() ? champ->DisplayLabel() : LibCle);
    if (champ->DataType() == ftString || champ->DataType() == ftWideString || champ->DataType() == ftFixedChar)
        if (champ->Size() > 0)
            saisie.MaskEditClePrimaire->setMaxLength(champ->Size());
    const TEditCharCase casse = DBEdit->CharCase();
    // The edit's own key filter, if it has one, takes the place of the standard code filter. The
    // lambdas copy the case and the filter, so they do not depend on the edit afterwards.
    if (DBEdit->OnKeyPress)
        saisie.SurKeyPress = [casse, filtre = DBEdit->OnKeyPress](QChar& C) { C = TDBEdit::Filtrer(C, casse, filtre); };
    else
        saisie.SurKeyPress = [casse, Diese](QChar& C) {
            C = TFormAjoutEnreg::FiltrerCode(TDBEdit::Filtrer(C, casse, {}), Diese);
        };
    saisie.SetCarDiese(Diese);
    if (BoiteModale::Executer(saisie) != QDialog::Accepted)
        return false;

    const QString cle = saisie.MaskEditClePrimaire->text().trimmed();
    QString clauseFiltre;
    // The parentheses keep the filter whole: without them, a filter such as A = 1 OR B = 2 would
    // be split by the AND before it and count records with another key. With the clause, a code
    // that exists only outside the filter does not count as a duplicate.
    if (UtiliserFiltre && Table->Filtered() && !Table->Filter().trimmed().isEmpty())
        clauseFiltre = u"AND (" + TraduireFiltre(Table->Filter(), *Table) + u')';
    // The key reaches the base as a parameter; an integer key must be one.
    const bool entier = EstCleEntiere(champ->DataType());
    // Starts true so that text keys pass the test below. For an integer key, an empty entry fails
    // the conversion and is refused with the same message as letters.
    bool ok = true;
    const qlonglong valeurEntiere = entier ? cle.toLongLong(&ok) : 0;
    if (!ok) {
        QelMessageDlg::Afficher(Format(QStringLiteral("Le code \"%s\" n'est pas un nombre entier !"), {cle}), mtWarning,
                                mbOK);
        return false;
    }
    auto requete = QELBdd::CreerRequete(Table->DatabaseName(),
                                        Format(QStringLiteral("SELECT COUNT(*) AS NB FROM %s WHERE (%s = :CLE) %s"),
                                               {Table->TableName(), champ->FieldName(), clauseFiltre}),
                                        false);
    TParam& parametre = requete->ParamByName(QStringLiteral("CLE"));
    if (entier) {
        parametre.DataType = ftLargeint;
        parametre.Value = valeurEntiere;
    } else {
        parametre.SetAsString(cle);
    }
    requete->Open();
    const bool existe = requete->FieldByName(QStringLiteral("NB"))->AsInteger() > 0;

    // A duplicate is refused only if the field belongs to the index or primary key; on another
    // field the same value may occur several times.
    if (existe && EstChampIndex(Table, champ->FieldName())) {
        const QVariant valeur = entier ? QVariant(valeurEntiere) : QVariant(cle);
        // FindKey also moves the table to the existing record, so the user sees it behind the
        // message. Under a filter the record may be hidden from the table although the query
        // counted it, so not finding it is an error only without a filter.
        if (!Table->FindKey({valeur}) && !Table->Filtered())
            throw Exception(QStringLiteral("Code non trouvé !"));
        QelMessageDlg::Afficher(QStringLiteral("Code déjà existant !"), mtWarning, mbOK);
        return false;
    }
    QELBdd::AjouterEnreg(Table, -1);
    champ->SetAsString(cle);
    // The focus goes to the key first and then on to the control after it, so that the user
    // continues with the next field.
    DBEdit->setFocus();
    QELInfosFenetre::FocaliserSuivant(this, true);
    return true;
}

// Meant for a form that is useless without a record: if the table is empty and the user adds
// nothing, the form closes. False therefore means either that there were records already or that
// none was added.
bool TFicheBDD::AjouterPremierEnreg(TQELTable* Table, TDBEdit* DBEdit, bool Diese)
{
    if (!Table->IsEmpty())
        return false;
    const bool ajoute = Ajouter(Table, DBEdit, QString(), Diese, QString(), true);
    // The close waits for the event loop, so the caller can finish before the window goes. With
    // the form as context, the call is dropped if the form is destroyed first.
    if (!ajoute)
        QTimer::singleShot(0, this, &QWidget::close);
    return ajoute;
}

bool TFicheBDD::Supprimer(TDataSet* Table, const QString& Msg)
{
    // A record being inserted is not stored yet, so the table may look empty although there is
    // something to give up; that case goes on to the question and ends in Cancel rather than
    // Delete.
    if (Table->State() != dsInsert && Table->IsEmpty()) {
        QelMessageDlg::Afficher(QStringLiteral("Il n'y a plus d'enregistrement à supprimer !"), mtWarning, mbOK);
        return false;
    }
    if (QelMessageDlg::Afficher(Msg.isEmpty() ? QStringLiteral("Etes-vous sûr ?") : Msg, mtWarning, mbYesNo) != mrYes)
        return false;
    if (Table->State() == dsInsert)
        Table->Cancel();
    else
        Table->Delete();
    return true;
}

bool TFicheBDD::SupprimerEtFermer(TDataSet* Table, const QString& Msg)
{
    const bool supprime = Supprimer(Table, Msg);
    // The test is on the table and not on the answer: the form also closes when the table was
    // empty from the start.
    if (Table->IsEmpty())
        close();
    return supprime;
}

// The title is cut at the first " - " and the new suffix added: "Clients - Dupont" with Martin
// becomes "Clients - Martin", and with an empty text "Clients". The fixed part must therefore not
// contain " - " itself.
void TFicheBDD::MAJTitre(const QString& S)
{
    QString titre = windowTitle();
    const qsizetype tiret = titre.indexOf(QStringLiteral(" - "));
    if (tiret >= 0)
        titre.truncate(tiret);
    if (!S.isEmpty())
        titre += u" - " + S;
    setWindowTitle(titre);
}

// ---- Placement ------------------------------------------------------------------------

bool TFicheBDD::EstHorsEcran(const QRect& Bureau, const QRect& Fenetre)
{
    // A window counts as off the screen as soon as one edge sticks out, with 7 pixels of tolerance
    // left and right and none above or below. On a 1920 by 1080 desktop at 0,0, a left edge at -7
    // is accepted and one at -8 is not.
    return !(Fenetre.y() + Fenetre.height() <= Bureau.y() + Bureau.height()
             && Fenetre.x() + Fenetre.width() <= Bureau.x() + Bureau.width() + 7 && Fenetre.y() >= Bureau.y()
             && Fenetre.x() >= Bureau.x() - 7);
}

void TFicheBDD::ChargerCoordonnees(bool TesterHorsEcran)
{
    // The settings are filed under the object name, so two forms with the same name and root share
    // them.
    const QString cle = FRacineBaseRegistre + u'\\' + objectName();
    const bool plusieursEcrans = QGuiApplication::screens().size() > 1;
    const QScreen* ecran = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QRect geometrieEcran = ecran != nullptr ? ecran->geometry() : QRect(0, 0, 1024, 768);
    auto centrer = [&] { move(geometrieEcran.width() / 2 - width() / 2, geometrieEcran.height() / 2 - height() / 2); };
    bool maximise = WindowStateOrigine.testFlag(Qt::WindowMaximized);
    // The state the form had before its first placement comes first, then the stored one, where 2
    // is what SauvegarderCoordonnees writes for a maximised window. With nothing stored, a form
    // whose name contains "Menu" starts maximised.
    if (!maximise)
        maximise =
            LireEntier(cle, QStringLiteral("WindowState"), objectName().contains(QStringLiteral("Menu")) ? 2 : 0) == 2;
    if (maximise) {
        // The normal size is applied before maximising, so that the window has a sensible size to
        // return to.
        const int largeur = LireEntier(cle, QStringLiteral("Width"), 0);
        const int hauteur = LireEntier(cle, QStringLiteral("Height"), 0);
        if (largeur > 0 && hauteur > 0)
            resize(largeur, hauteur);
        // So that the form maximises on its own monitor.
        if (plusieursEcrans)
            move(LireEntier(cle, QStringLiteral("Left"), 0), LireEntier(cle, QStringLiteral("Top"), 0));
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        const int largeur = LireEntier(cle, QStringLiteral("Width"), 0);
        const int hauteur = LireEntier(cle, QStringLiteral("Height"), 0);
        const int haut = LireEntier(cle, QStringLiteral("Top"), 0);
        const int gauche = LireEntier(cle, QStringLiteral("Left"), 0);
        // The rectangle covers the whole virtual desktop, so a window left on a second monitor is
        // not taken for one that is off the screen.
        if (TesterHorsEcran && ecran != nullptr
            && EstHorsEcran(ecran->availableVirtualGeometry(), QRect(gauche, haut, width(), height()))) {
            centrer();
            return;
        }
        // Zero means that no size was saved. The window is then centred if there is one monitor
        // and left where it is if there are several.
        if (largeur != 0 && hauteur != 0) {
            move(gauche, haut);
            resize(largeur, hauteur);
            RetenirTailleDesign();
        } else if (!plusieursEcrans) {
            centrer();
        }
    }
    for (QWidget* panel : PanelsRedim()) {
        const QString clePanel = cle + u'\\' + panel->objectName();
        panel->resize(LireEntier(clePanel, QStringLiteral("Width"), panel->width()),
                      LireEntier(clePanel, QStringLiteral("Height"), panel->height()));
    }
}

void TFicheBDD::SauvegarderCoordonnees()
{
    // The geometry of a minimised window is of no use at the next opening, so the earlier values
    // stay.
    if (isMinimized())
        return;
    const QString cle = FRacineBaseRegistre + u'\\' + objectName();
    QList<QPair<QString, QVariant>> valeurs;
    const bool maximise = isMaximized();
    // When maximised, only the state is written. The last normal position and size remain in the
    // registry and serve when the window is restored.
    if (!maximise) {
        valeurs.append({QStringLiteral("Top"), y()});
        valeurs.append({QStringLiteral("Left"), x()});
        valeurs.append({QStringLiteral("Width"), width()});
        valeurs.append({QStringLiteral("Height"), height()});
    }
    valeurs.append({QStringLiteral("WindowState"), maximise ? 2 : 0});
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, cle, valeurs);
    for (QWidget* panel : PanelsRedim())
        QELRegistre::EcrireValeurs(
            HKEY_CURRENT_USER, cle + u'\\' + panel->objectName(),
            {{QStringLiteral("Width"), panel->width()}, {QStringLiteral("Height"), panel->height()}});
}

// Three cases in order: centred on a given window, placed from the registry, or moved to the
// monitor of the parent or active window.
void TFicheBDD::Placer()
{
    const QScreen* ecran = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QRect geometrieEcran = ecran != nullptr ? ecran->geometry() : QRect(0, 0, 1024, 768);
    if (FCentrerSurFenetre) {
        const QRect f = FCentrerSurFenetre->frameGeometry();
        // Example on a screen 1080 high: a form of 400 over a window at 700 with height 300 gives
        // 650, above that window's top, so 710 is taken. The bottom would then be at 1110, so the
        // form is moved up to 680 less the height of the taskbar.
        int haut = f.y() + f.height() / 2 - height() / 2;
        if (haut < f.y())
            haut = f.y() + 10;
        if (haut + height() > geometrieEcran.height())
            haut = geometrieEcran.height() - height() - QELInfosFenetre::ObtenirHauteurBarreDeTache();
        move(f.x() + f.width() / 2 - width() / 2, haut);
        return;
    }
    if (!FRacineBaseRegistre.isEmpty()) {
        ChargerCoordonnees(true);
        // Equal minimum and maximum sizes mean a fixed-size window, which must not be shrunk to
        // the screen below.
        const bool redimensionnable = minimumSize() != maximumSize();
        if (QGuiApplication::screens().size() == 1 && !FQuickRep && FTestTaille && redimensionnable && !isMaximized()
            && QELUtilsTheme::StyleActif() == nullptr
            && (width() > geometrieEcran.width() || height() > geometrieEcran.height())) {
            move(0, 0);
            resize(geometrieEcran.width(), geometrieEcran.height() - 20);
        }
        return;
    }
    // Otherwise on the monitor of the main window.
    const QWidget* principale = parentWidget() != nullptr ? parentWidget()->window() : QApplication::activeWindow();
    // The form itself may be the active window, in which case there is no other monitor to follow.
    if (principale != nullptr && principale != this && principale->screen() != nullptr)
        setScreen(principale->screen());
}

// ---- Windows ---------------------------------------------------------------------------

void TFicheBDD::AfficherFenetreIndependante()
{
    FMultiFenetrage = true;
    // No parent: the window gets its own taskbar entry.
    if (parentWidget() != nullptr)
        setParent(nullptr, windowFlags() | Qt::Window);
    setWindowIcon(IconMF);
    // Changing the parent hides a widget in Qt, hence the show at the end. Without a parent, Qt no
    // longer deletes the form along with another widget, so its owner must see to that.
    show();
}

void TFicheBDD::Previsualiser()
{
    std::unique_ptr<IFormPrevisuGen> apercu = TFormPrevisuGen::Creer();
    apercu->SetGererMacros(false);
    if (SurGEDClick)
        apercu->SetSurGEDClick(SurGEDClick);
    if (SurMailClick)
        apercu->SetSurMailClick(SurMailClick);
    apercu->SetQuickRepActif(FQuickRep, FQuickRep ? FQuickRep->Titre() : QString());
    // Called after the defaults are set, so the handler can change them; the close query set next
    // is the exception and replaces the handler's own.
    if (SurPrevisualiser)
        SurPrevisualiser(*apercu);
    apercu->SetOnCloseQuery([] { return true; });
    apercu->Show();
    // The form keeps the preview: the local pointer would otherwise destroy the window on return.
    FPrevisualisations.push_back(std::move(apercu));
}

// Posts the master record when the user enters the detail grid, so that detail rows are not typed
// under a master that is still unsaved. A missing link between grid and master simply ends the
// method.
void TFicheBDD::EntreeGrilleDetail(TDBGrid* Grille)
{
    TDataSource* source = Grille->DataSource();
    auto* detail = source != nullptr ? qobject_cast<TQELTable*>(source->DataSet()) : nullptr;
    TDataSource* maitre = detail != nullptr ? detail->MasterSource() : nullptr;
    TDataSet* donnees = maitre != nullptr ? maitre->DataSet() : nullptr;
    if (donnees == nullptr)
        return;
    // A TQELTable goes through the common validation. Other data sets are posted directly, which
    // requires them to be in edit or insert mode.
    if (qobject_cast<TQELTable*>(donnees) != nullptr)
        Valider(donnees);
    else if (donnees->State() == dsEdit || donnees->State() == dsInsert)
        donnees->Post();
}

void TFicheBDD::showEvent(QShowEvent* Event)
{
    // The window state is read before Placer can change it, and the scan has to precede Placer and
    // OuvrirTables, which use its lists.
    if (!FComposantsTrouves) {
        WindowStateOrigine = windowState();
        RechercherComposants();
    }
    // Nothing may leave an event handler: a failure is shown here.
    try {
        if (!FFenetreAncree)
            Placer();
        OuvrirTables(false);
        if (FPageControl)
            FPageControl->setCurrentIndex(0);
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
    TFicheMacro::showEvent(Event);
    QELInfosFenetre::ActiverFenetre(this);
}

void TFicheBDD::hideEvent(QHideEvent* Event)
{
    // Hiding keeps the user's changes: pending edits are posted, not cancelled. If a step throws,
    // the ones after it are skipped, the saving of the geometry included.
    try {
        ToutValider();
        FermerRequetes();
        FermerKbmMemTables();
        // A form that is docked or centred on another window has no position of its own worth
        // keeping.
        if (!FCentrerSurFenetre && !FRacineBaseRegistre.isEmpty() && !FFenetreAncree)
            SauvegarderCoordonnees();
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
    TFicheMacro::hideEvent(Event);
    if (FFenetreAncree && parentWidget() != nullptr) {
        // Told once the hide is over, as a posted message would be.
        QPointer<TFicheBDD> parent = FicheDe(parentWidget());
        // Either form may be destroyed before the event loop runs the lambda, so both pointers are
        // guarded and tested again there. The search for the parent starts at the parent widget,
        // because from the form itself it would find the form.
        QPointer<TFicheBDD> cachee = this;
        if (parent)
            QTimer::singleShot(0, parent, [parent, cachee] {
                if (parent && cachee)
                    parent->FicheAncreeCachee(cachee);
            });
    }
}

// Returns true when the key is used up, in which case the control does not receive it.
bool TFicheBDD::ToucheAvantControle(QWidget* Cible, QKeyEvent* Touche)
{
    if (Touche->key() == Qt::Key_F1 && Touche->modifiers() == Qt::NoModifier) {
        // F1 is used up even when no help file is set.
        if (!FAidePDF.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(FAidePDF));
        return true;
    }
    if (Touche->key() == Qt::Key_C && Touche->modifiers() == Qt::ControlModifier && FAutoriserCopierDBGrid) {
        if (TDBGrid* grille = GrilleDe(Cible)) {
            // The flag is up only while the copy runs. As the exception is caught inside, it is
            // lowered after a failure too.
            FCopierCollerEnCours = true;
            try {
                grille->CopierDansPressePapier();
            } catch (const std::exception& E) {
                QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
            }
            FCopierCollerEnCours = false;
            return true;
        }
    }
    if (FGererTouchePoint && Touche->text() == u".") {
        // The comma sent here passes through the event filter again. Its text is no longer a
        // point, so it goes on to the control instead of being replaced endlessly.
        QKeyEvent virgule(QEvent::KeyPress, Qt::Key_Comma, Touche->modifiers(), QStringLiteral(","));
        QApplication::sendEvent(Cible, &virgule);
        return true;
    }
    return false;
}

bool TFicheBDD::eventFilter(QObject* Objet, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    // The filter sees every event of the application, so the types of no interest leave first,
    // before the walk up the parents.
    if (type != QEvent::KeyPress && type != QEvent::Wheel && type != QEvent::FocusIn)
        return TFicheMacro::eventFilter(Objet, Event);
    auto* w = qobject_cast<QWidget*>(Objet);
    // Each open form has its own filter on the application; only the form nearest to the widget
    // reacts, so a docked form handles its controls and its host does not.
    if (w == nullptr || FicheDe(w) != this)
        return TFicheMacro::eventFilter(Objet, Event);
    if (type == QEvent::KeyPress) {
        // Once, for the control that has the focus, before it.
        if (w != QApplication::focusWidget() && !(w == this && QApplication::focusWidget() == nullptr))
            return false;
        return ToucheAvantControle(w, static_cast<QKeyEvent*>(Event));
    }
    TDBGrid* grille = GrilleDe(Objet);
    if (grille == nullptr)
        return false;
    if (type == QEvent::FocusIn) {
        // Focus on the viewport is ignored, so that entering the grid posts the master once. The
        // event itself always goes on to the grid.
        if (Objet == grille && FGrillesDetail.contains(grille))
            try {
                EntreeGrilleDetail(grille);
            } catch (const std::exception& E) {
                QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
            }
        return false;
    }
    // The wheel moves a focused data grid by one row per notch (120 eighths
    // of a degree): high-resolution wheels and touchpads send many small
    // steps, which add up to a row.
    if (!grille->hasFocus())
        return false;
    const int delta = static_cast<QWheelEvent*>(Event)->angleDelta().y();
    if (delta == 0)
        return false;
    // A change of direction drops the remainder, so the first small steps the other way are not
    // spent undoing it.
    if ((delta > 0) != (FCumulMolette > 0))
        FCumulMolette = 0;
    FCumulMolette += delta;
    // With a step of 120, three moves of 50 add up to 150: one Up key is sent and 30 is kept for
    // the next event. A large delta sends several keys in one go.
    while (std::abs(FCumulMolette) >= PasMolette) {
        QKeyEvent fleche(QEvent::KeyPress, FCumulMolette > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(grille, &fleche);
        FCumulMolette -= FCumulMolette > 0 ? PasMolette : -PasMolette;
    }
    // The event is used up even when no full step was reached, so the grid does not also scroll in
    // its own way.
    return true;
}
