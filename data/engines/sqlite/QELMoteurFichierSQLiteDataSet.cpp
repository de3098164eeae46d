// The SQLite-file engines' work on in-memory datasets: filling them from
// statements, writing their records back, the reference dataset of partial
// loads.
#include "data/engines/sqlite/QELMoteurFichierSQLite.h"

#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/engines/sqlite/QELDialecteJet.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELType.h"

#include <QElapsedTimer>

namespace {

// The most fields a result maps onto a dataset.
constexpr int NbChampsMax = 1024;

// Memo types are left out on purpose of the tests below: a memo field is created with size 0 and
// keeps its trailing blanks.
bool EstTexte(TFieldType Type)
{
    return Type == ftString || Type == ftWideString || Type == ftFixedChar || Type == ftFixedWideChar;
}

bool EstDate(TFieldType Type)
{
    return Type == ftDate || Type == ftTime || Type == ftDateTime || Type == ftTimeStamp;
}

// Integer types are not listed, so a text read for an integer field goes to the field unconverted.
bool EstReel(TFieldType Type)
{
    return Type == ftFloat || Type == ftCurrency || Type == ftBCD || Type == ftFMTBcd;
}

// The reference dataset of partial loads: the rows of the dataset's table
// whose keys are given, NbEnregLecture records at most per reading, through
// one statement with a group of key parameters per record.
class TQELReferenceSQLite : public TQELDataSet
{
public:
    // Requete is the final text, already through AdapterCondition and TexteLecture, so
    // RecupererEnregistrements prepares it as it stands.
    TQELReferenceSQLite(const QString& Requete, const QString& Table, int NbGroupes)
        : FRequete(Requete), FTable(Table), FNbGroupes(NbGroupes)
    { }
    QString ClassName() const override { return QStringLiteral("TQELReferenceSQLite"); }
    QString NomTable(bool) const override { return FTable; }
    const QString& Requete() const { return FRequete; }
    int NbGroupes() const { return FNbGroupes; }

private:
    QString FRequete;
    QString FTable;
    // Fixed with the statement's text: it bounds how many keys can be bound in one reading.
    int FNbGroupes;
};

} // namespace

QString TQELMoteurFichierSQLite::NomTableDe(TQELDataSet* DataSet, bool PlusieursTables)
{
    return DataSet ? DataSet->NomTable(PlusieursTables) : QString();
}

bool TQELMoteurFichierSQLite::RequeteAAdapter(TQELDataSet* DataSet)
{
    // Queries that are not live hold the program's statement as written.
    const auto* requete = dynamic_cast<const TQELQuery*>(DataSet);
    // A null dataset, or one that is not a TQELQuery, fails the cast and gives false.
    return requete && !requete->RequestLive();
}

QString TQELMoteurFichierSQLite::ChampAutoIncDe(TQELDataSet* DataSet)
{
    return DataSet ? DataSet->ChampAutoInc() : QString();
}

void TQELMoteurFichierSQLite::EcrireAutoInc(TQELDataSet* DataSet, qint64 Id)
{
    TField* champ = DataSet->FindField(DataSet->ChampAutoInc());
    // A value can be written into a record that is being inserted or edited; in another state the
    // new key is dropped silently, as it is when the field is not found. DataSet must not be null
    // here.
    if (champ && (DataSet->State() == dsInsert || DataSet->State() == dsEdit))
        champ->SetValue(Id);
}

bool TQELMoteurFichierSQLite::LireAutoIncApresInsert(TQELDataSet* DataSet) const
{
    // The key is read back when the dataset names an auto-increment field, is open, does not force
    // that field's value and really holds the field. The null test comes first because the other
    // tests dereference DataSet.
    return DataSet && !DataSet->ChampAutoInc().isEmpty() && DataSet->Active() && !DataSet->ChampAutoIncForce()
        && DataSet->FindField(DataSet->ChampAutoInc());
}

void TQELMoteurFichierSQLite::OuvrirTable(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("OuvrirTable"), DataSet->NomTable(false));
    // The SELECT takes the same road as a program statement: ExecuterSQL records it in
    // FRequeteCourante, which RemplirDataSet then reads.
    ExecuterSQL(DataSet, RequeteSelect(DataSet, QString(), true), {});
}

void TQELMoteurFichierSQLite::Modifier(TQELDataSet* DataSet, const QString& ChampsModifies,
                                       const QStringList& ChampsClePrimaireModifies, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Modifier"), DataSet->NomTable(false));
    ExecuterSQL(DataSet, RequeteUpdate(DataSet, ChampsModifies, Valeurs, ChampsClePrimaireModifies), {});
}

void TQELMoteurFichierSQLite::Supprimer(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("Supprimer"), DataSet->NomTable(false));
    ExecuterSQL(DataSet, RequeteDelete(DataSet), {});
}

void TQELMoteurFichierSQLite::DetruireTable(TQELDataSet* DataSet)
{
    QMutexLocker verrou(&Verrou());
    const QString table = DataSet->NomTable(false);
    Tracer(QStringLiteral("DetruireTable"), table);
    // Declared after the lock, so destroyed before it: the connection is closed, when it is not
    // kept, while the lock is still held. This also covers the early return and a failing DROP.
    const TFermetureEnFin fin(this);
    // A table that does not exist is no error: nothing is dropped and the marks are left alone.
    if (!ObtenirConnexion().TableExiste(table))
        return;
    ExecuterStockage(QStringLiteral("DROP TABLE [") + table + u']');
    // Reached after a successful DROP; if the statement raises, the table keeps its cached index
    // table and its mark.
    OublierTable(table);
}

void TQELMoteurFichierSQLite::RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps)
{
    QMutexLocker verrou(&Verrou());
    bool ligne = false;
    // The fields must exist before the dataset is opened, so the statement is prepared and its
    // columns are mapped first. The row already read is handed on through ligne, not read twice.
    std::unique_ptr<TQELRequeteSQLite> requete = CreerRequeteLite(DataSet, FRequeteCourante, CreerChamps, true, ligne);
    if (!DataSet->Active())
        DataSet->Open();
    RemplirDepuisRequeteLite(*requete, DataSet, ligne);
}

std::unique_ptr<TQELRequeteSQLite> TQELMoteurFichierSQLite::CreerRequeteLite(TQELDataSet* DataSet, QString Requete,
                                                                             bool CreerChamps, bool Adapter,
                                                                             bool& Ligne)
{
    if (Adapter)
        AdapterCondition(Requete);
    QElapsedTimer chrono;
    chrono.start();
    std::unique_ptr<TQELRequeteSQLite> requete = ObtenirConnexion().Preparer(TexteLecture(Requete));
    // The first row is read before the fields are created because a column without a declared type
    // takes its type from that row's value.
    Ligne = requete->Suivant();
    const qint64 ms = chrono.elapsed();
    // The time is split for the trace: 1234 ms gives 1 s and 234 ms.
    Tracer(QStringLiteral("CreerSQLiteAlimentation (tps ouverture TLiteQuery)"),
           Format(QStringLiteral("%.2d s %.3d ms"), {static_cast<int>(ms / 1000), static_cast<int>(ms % 1000)}));
    if (!CreerChamps)
        return requete;
    for (int i = 0; i < requete->NbColonnes() && i < NbChampsMax; ++i) {
        const QString nom = requete->NomColonne(i);
        // A field that is already there keeps its type and size. A second result column of the
        // same name adds no field either.
        if (DataSet->FindField(nom))
            continue;
        int taille = 0;
        // This type stays for an expression whose first value is text or NULL, and for an
        // expression in a result without rows.
        TFieldType type = ftWideMemo;
        // SQLite declares a type for a result column that comes straight from a table column; for
        // an expression the text is empty.
        const QString declare = requete->TypeDeclare(i);
        if (!declare.isEmpty()) {
            type = TypeColonne(declare, false, taille);
        } else if (Ligne) {
            // An expression: the type of its first value.
            switch (requete->TypeValeur(i)) {
            case 1: type = ftLargeint; break; // SQLITE_INTEGER
            case 2: type = ftFloat; break;    // SQLITE_FLOAT
            case 4: type = ftBlob; break;     // SQLITE_BLOB
            default: break;
            }
        }
        // A text field is kept for sizes 1 to 255. A size of 0, meaning none was declared, or of
        // 256 and more becomes a memo, so that no value is cut to a wrong length.
        if (type == ftString || type == ftWideString) {
            if (taille <= 0)
                type = ftWideMemo;
            else if (taille >= 256)
                type = ftWideMemo;
        }
        DataSet->AjouterChamp(type, nom, EstTexte(type) ? taille : 0);
    }
    return requete;
}

QVariant TQELMoteurFichierSQLite::ValeurPourChamp(const QVariant& Brute, TField* Champ, TQELDataSet* DataSet) const
{
    // A NULL in the file becomes an invalid QVariant, whatever the field's type.
    if (Brute.isNull())
        return QVariant();
    const TFieldType type = Champ->DataType();
    const bool texte = Brute.typeId() == QMetaType::QString;
    if (EstDate(type)) {
        // A date stored as a number is taken as the TDateTime value itself, without conversion.
        if (!texte)
            return QVariant(Brute.toDouble());
        TDateTime d = 0;
        // The SQLite date forms are tried first, then the general conversion; a text that neither
        // can read raises, it does not become null.
        if (QELDatesSQLite::Lire(Brute.toString(), d) || TryStrToDateTime(Brute.toString(), d))
            return QVariant(d);
        throw EConvertError(Format(QStringLiteral("\"%s\" n'est pas une date correcte"), {Brute.toString()}));
    }
    if (EstReel(type) && texte) {
        // A blank text counts as null, not as zero.
        const QString t = Trim(Brute.toString());
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(StrToFloat(t));
    }
    if (type == ftBoolean && texte) {
        bool ok = false;
        // Any number other than zero is true: "-1" and "1" give true, "0" and "0.0" give false. A
        // text that is not a number is passed on unchanged for the field to interpret.
        const double d = Trim(Brute.toString()).toDouble(&ok);
        if (ok)
            return QVariant(d != 0.0);
        return Brute;
    }
    if (EstTexte(type)) {
        // In a field of size 10, "AB  " becomes "AB" and two blanks become an empty text, while
        // one blank stays. A field of size 1 or less is never trimmed.
        QString t = Brute.toString();
        // Texts lose their trailing blanks, except a single blank and where
        // the dataset keeps them.
        if (Champ->Size() > 1 && t != u" " && !DataSet->IgnorerTrimRight()
            && !DataSet->IgnorerTrimRightSurChamp(Champ->FieldName()))
            t = TrimRight(t);
        return QVariant(t);
    }
    return Brute;
}

// Requete must already stand on its first row, with Ligne telling whether there is one; the
// dataset must be open. Without a row nothing is changed.
void TQELMoteurFichierSQLite::RemplirDepuisRequeteLite(TQELRequeteSQLite& Requete, TQELDataSet* DataSet, bool Ligne)
{
    if (!Ligne)
        return;
    // Fields matched by name on the first row.
    QList<QPair<int, TField*>> champs;
    // The match is made once and reused for each row. Columns without a field of that name, and
    // fields that are not of kind fkData, are skipped.
    for (int i = 0; i < Requete.NbColonnes() && champs.size() < NbChampsMax; ++i)
        if (TField* champ = DataSet->FindField(Requete.NomColonne(i)))
            if (champ->FieldKind() == fkData)
                champs.append({i, champ});
    // The setting is forced for the whole filling and put back by the destructor below, so a row
    // that raises cannot leave it changed.
    const bool defauts = DataSet->IgnorerAjoutValeurParDefaut();
    DataSet->SetIgnorerAjoutValeurParDefaut(true);
    struct TRestauration
    {
        TQELDataSet* DataSet;
        bool Defauts;
        ~TRestauration() { DataSet->SetIgnorerAjoutValeurParDefaut(Defauts); }
    } restauration{DataSet, defauts};
    // The current row is copied before Suivant is called, otherwise the row the caller has already
    // read would be lost.
    for (; Ligne; Ligne = Requete.Suivant()) {
        DataSet->Append();
        for (const auto& [colonne, champ] : std::as_const(champs)) {
            try {
                champ->SetValue(ValeurPourChamp(Requete.Valeur(colonne), champ, DataSet));
            } catch (const Exception& e) {
                // The half-filled record is abandoned before raising. Rows posted earlier stay in
                // the dataset: the filling is not undone as a whole.
                DataSet->Cancel();
                throw TQELDALException(Format(QStringLiteral("Erreur de conversion pour le champ \"%s\"\r\n"),
                                              {Requete.NomColonne(colonne)})
                                       + e.Message());
            }
        }
        DataSet->Post();
    }
}

QString TQELMoteurFichierSQLite::ConditionCle(TQELDataSet* DataSet, const QString& ChampsIndex,
                                              const QVariantList& Valeurs)
{
    QStringList conditions;
    const QStringList champs = ChampsIndex.split(u';', Qt::SkipEmptyParts);
    for (int i = 0; i < champs.size(); ++i) {
        TField* champ = DataSet->FieldByName(Trim(champs[i]));
        // QList::value gives an invalid QVariant past the end, so a key with fewer values than
        // fields is completed with nulls.
        const QVariant v = Valeurs.value(i);
        QString texte = QELVariant::ConvertirEnChaine(v);
        if (v.isNull())
            texte = QStringLiteral("null");
        conditions << champ->FieldName() + QStringLiteral(" = ") + ValeurChamp(champ, texte, true);
    }
    return conditions.join(QStringLiteral(" AND "));
}

bool TQELMoteurFichierSQLite::ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex,
                                                    const QVariantList& Valeurs)
{
    QMutexLocker verrou(&Verrou());
    QString requete = RequeteSelect(DataSet, QString(), false) + QStringLiteral(" WHERE ")
        + ConditionCle(DataSet, ChampsIndex, Valeurs);
    AdapterCondition(requete);
    std::unique_ptr<TQELRequeteSQLite> lecture = ObtenirConnexion().Preparer(TexteLecture(requete));
    // No match returns false and leaves the dataset untouched.
    if (!lecture->Suivant())
        return false;
    QVariantList ligne;
    for (int i = 0; i < lecture->NbColonnes(); ++i)
        ligne << lecture->Valeur(i);
    // A second row means the condition does not identify one record. The check comes before
    // anything is appended, so the dataset is unchanged when this raises.
    if (lecture->Suivant())
        throw TQELDALException(QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    // The row is read again so that the copy goes through the one path.
    lecture->Reinitialiser();
    // After the reset, Suivant returns to the first row and its result serves as Ligne. The
    // dataset is not opened here: it must be open already.
    RemplirDepuisRequeteLite(*lecture, DataSet, lecture->Suivant());
    return true;
}

void TQELMoteurFichierSQLite::RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle,
                                                    const QVariantList& ValeursCle)
{
    QMutexLocker verrou(&Verrou());
    bool ligne = false;
    // No fields are created, so columns unknown to the dataset are ignored, and AdapterCondition
    // is not applied; TexteLecture still is.
    std::unique_ptr<TQELRequeteSQLite> requete =
        CreerRequeteLite(DataSet, RequeteSelectCle(DataSet, ChampsCle, ValeursCle), false, false, ligne);
    const bool lectureSeule = DataSet->ReadOnly();
    // Appending needs a writable dataset. The former setting comes back at the end of the scope,
    // even when opening or filling raises.
    DataSet->SetReadOnly(false);
    struct TRestauration
    {
        TQELDataSet* DataSet;
        bool LectureSeule;
        ~TRestauration() { DataSet->SetReadOnly(LectureSeule); }
    } restauration{DataSet, lectureSeule};
    if (!DataSet->Active())
        DataSet->Open();
    RemplirDepuisRequeteLite(*requete, DataSet, ligne);
}

TQELDataSet* TQELMoteurFichierSQLite::ObtenirDataSetReference(TQELDataSet* DataSet, const QString& ChampsCle)
{
    const QStringList champs = ChampsCle.split(u';', Qt::SkipEmptyParts);
    QStringList groupes;
    // Each group has its own numbered parameters. With the key "A;B" and two records per reading,
    // the condition is (A=:A1 AND B=:B1) OR (A=:A2 AND B=:B2). Numbering starts at 1, as in
    // RecupererEnregistrements, which rebuilds these names to bind the values.
    for (int g = 1; g <= NbEnregLecture(); ++g) {
        QStringList conditions;
        for (const QString& c : champs)
            conditions << Trim(c) + QStringLiteral("=:") + Trim(c) + QString::number(g);
        groupes << u'(' + conditions.join(QStringLiteral(" AND ")) + u')';
    }
    QString requete =
        RequeteSelect(DataSet, QString(), false) + QStringLiteral(" WHERE ") + groupes.join(QStringLiteral(" OR "));
    AdapterCondition(requete);
    // The group count stored here must be the one the loop above used, since it limits the binding
    // later.
    auto* reference = new TQELReferenceSQLite(TexteLecture(requete), DataSet->NomTable(false), NbEnregLecture());
    reference->SetDataBase(DataSet->DataBase());
    return reference;
}

void TQELMoteurFichierSQLite::RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference,
                                                       const QString& ChampsCle, const QStringList& ValeursCles)
{
    // The statement and its group count live in this class, so a reference dataset from elsewhere
    // cannot be used.
    auto* reference = dynamic_cast<TQELReferenceSQLite*>(Reference);
    if (!reference)
        throw TQELDALException(QStringLiteral("Le dataset de référence n'a pas été créé par le moteur \"%s\" !"),
                               {ClassName()});
    QMutexLocker verrou(&Verrou());
    reference->Close();
    std::unique_ptr<TQELRequeteSQLite> requete;
    try {
        requete = ObtenirConnexion().Preparer(reference->Requete());
    } catch (const ESQLiteErreur& e) {
        // An engine may raise its own error in this call; when it returns, the SQLite error is
        // raised again as it is.
        SignalerEchecReference(reference->Requete(), DataSet->NomTable(false), e);
        throw;
    }
    const QStringList champs = ChampsCle.split(u';', Qt::SkipEmptyParts);
    // Keys beyond the number of groups are not read. With fewer keys than groups, the remaining
    // parameters stay unbound, which SQLite treats as NULL; an equality with NULL is not true, so
    // those groups select nothing.
    for (int i = 1; i <= ValeursCles.size() && i <= reference->NbGroupes(); ++i) {
        // One entry holds all the values of a key in the order of ChampsCle: for "A;B", the entry
        // "12£¤x" of the first record binds :A1 to 12 and :B1 to x.
        const QStringList valeurs = ValeursCles[i - 1].split(QStringLiteral("£¤"));
        for (int k = 0; k < champs.size(); ++k) {
            const QString champ = Trim(champs[k]);
            const int index = requete->IndexParametre(u':' + champ + QString::number(i));
            // SQLite numbers parameters from 1; 0 means that the statement has no parameter of
            // that name.
            if (index == 0)
                continue;
            const QString valeur = valeurs.value(k);
            // The field serves to recognise a Boolean, whose key text is compared without regard
            // to case: VRAI gives 1, any other text 0. A key without a field is bound as its text.
            TField* f = DataSet->FindField(champ);
            // A Boolean is stored as 1 or 0 in the file.
            if (f && f->DataType() == ftBoolean)
                requete->Lier(index, UpperCase(valeur) == u"VRAI" ? 1 : 0);
            else
                requete->Lier(index, valeur);
        }
    }
    bool ligne = false;
    try {
        // The statement runs at this first step, so errors can appear here that preparing did not
        // show; they are reported the same way.
        ligne = requete->Suivant();
    } catch (const ESQLiteErreur& e) {
        SignalerEchecReference(reference->Requete(), DataSet->NomTable(false), e);
        throw;
    }
    // The fields are created at the first reading and reused by the next ones, as the statement
    // does not change. They must exist before Open.
    if (reference->FieldCount() == 0)
        for (int i = 0; i < requete->NbColonnes() && i < NbChampsMax; ++i) {
            int taille = 0;
            // Unlike CreerRequeteLite, the type comes from the declaration alone, and long texts
            // are not turned into memos here.
            const TFieldType type = TypeColonne(requete->TypeDeclare(i), false, taille);
            reference->AjouterChamp(type, requete->NomColonne(i), EstTexte(type) ? taille : 0);
        }
    reference->Open();
    RemplirDepuisRequeteLite(*requete, reference, ligne);
    // The filling leaves the dataset on its last appended row; the caller gets it back on the
    // first one.
    reference->First();
}

// Doing nothing is enough by default, because RecupererEnregistrements raises the original error
// again after this call.
void TQELMoteurFichierSQLite::SignalerEchecReference(const QString&, const QString&, const ESQLiteErreur&)
{ }

QVariant TQELMoteurFichierSQLite::ObtenirValeurChamp(TQELDataSet* DataSet, TQELDataSet* Reference, int NumChamp,
                                                     int NumChampReference)
{
    TField* source = Reference->Fields(NumChampReference);
    if (source->IsNull())
        return QVariant();
    TField* cible = DataSet->Fields(NumChamp);
    // The text is trimmed by the rules of the target: its size and the settings of DataSet, not
    // those of the reference. Other values were already converted when the reference was filled
    // and are copied as they are.
    if (EstTexte(cible->DataType()) && EstTexte(source->DataType()))
        return ValeurPourChamp(source->Value(), cible, DataSet);
    return source->Value();
}
