// The statements every engine writes records back with, the conversion of an
// engine's text values into fields, and the protected filling of a dataset.
#include "data/database/QELDAL.h"

#include "data/sql/QELAdaptationSQL.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "foundation/runtime/QELType.h"
#include "foundation/text/QELValSQL.h"

namespace {

// Separates the values of a composite key within one line of ValeurClesPrimaires.
// RequeteSelectCles splits on this exact text, so the code that builds those lines must join with
// the same one.
const QString SeparateurCle = QStringLiteral("£¤");

bool EstTexte(const TField* F)
{
    return F->DataType() == ftString || F->DataType() == ftWideString || F->DataType() == ftFixedChar
        || F->DataType() == ftFixedWideChar;
}

// Memos count as text in ValeurChamp: the word "null" in a memo is content, and MySQL escaping
// applies to it as to a short text.
bool EstTexteOuMemo(const TField* F)
{
    return EstTexte(F) || EstTypeMemo(F->DataType());
}

// Null when the field's dataset is of another class, so callers test the result before using it.
TQELDataSet* DataSetDe(const TField* F)
{
    return qobject_cast<TQELDataSet*>(F->DataSet());
}

// Names are trimmed and empty ones dropped: "A; ;B" split on ';' gives A and B, and a blank list
// gives an empty result. ConditionCle relies on that emptiness to detect a missing key.
QStringList Decouper(const QString& Liste, QChar Separateur)
{
    QStringList noms;
    for (const QString& n : Liste.split(Separateur)) {
        const QString nom = Trim(n);
        if (!nom.isEmpty())
            noms << nom;
    }
    return noms;
}

QVariant ValeurDe(const TValeursChamps& Valeurs, TField* F)
{
    // No pending values: the field's own.
    if (Valeurs.isEmpty())
        return F->Value();
    // Pending values are placed by field index, not by name. A list too short for the field yields
    // a null variant, which ValeurChampVariant writes as null.
    return F->Index() < Valeurs.size() ? Valeurs[F->Index()] : QVariant();
}

} // namespace

// Turns one text into the SQL literal for the field. The tests go from the special to the general:
// empty text, the null marker, dates, MySQL text, then the conversion by type. Moving the last one
// up would bypass the others.
QString TQELDAL::ValeurChamp(TField* F, const QString& Valeur, bool GererCaractereEchap)
{
    TQELDataSet* ds = DataSetDe(F);
    const QString table = ds ? ds->NomTable(false) : QString();
    TQELDataBase* base = QELDataBaseReliee();
    // A field outside a TQELDataSet gives an empty table name, and an engine without a database
    // leaves this false, so the column is then treated as an ordinary one.
    const bool cle = base && base->ChampClePrimaire(table, F->FieldName());
    // Key columns skip both null cases, so an empty text key is written as text. Other columns
    // turn an empty value into null when the field is null with NULL as its default, or when the
    // database refuses empty strings there.
    if (!cle && Valeur.isEmpty()) {
        if (F->IsNull() && F->DefaultExpression() == u"NULL")
            return QStringLiteral("null");
        if (base && !base->ChaineVideAutorisee(table, F->FieldName()))
            return QStringLiteral("null");
    }
    // "null" marks an absent value for numbers, dates and Booleans; in a text
    // it is what the user wrote and is written as such.
    if (Valeur == u"null" && !EstTexteOuMemo(F))
        return QStringLiteral("null");
    if (EstTypeDate(F->DataType())) {
        if (Valeur.isEmpty())
            return QStringLiteral("null");
        const TDateTime dt = StrToDateTime(Valeur);
        int annee = 0, mois = 0, jour = 0;
        // The conversion to an integer drops the time of day, so a value with a time but no day
        // counts as zero here. Year, month and day then stay 0 and are handed on as such.
        if (static_cast<qint64>(dt) != 0)
            DecodeDate(dt, annee, mois, jour);
        return DateHeureVersSQL(annee, mois, dt, jour);
    }
    // Only MySQL with escaping requested builds its literal here; the text is checked before it is
    // escaped and quoted. With GererCaractereEchap false, MySQL text takes the general conversion
    // like that of the other engines.
    if (Genre() == gmMySQL && EstTexteOuMemo(F) && GererCaractereEchap) {
        QELValSQL::VerifierTexte(Valeur);
        return u'\'' + Jet2MySQL::EchapperTexte(Valeur) + u'\'';
    }
    return QELValSQL::ValeurChamp(F->DataType(), Valeur);
}

QString TQELDAL::RecupererValeurChamp(TField* F, bool GererCaractereEchap)
{
    // A float's own text stops at 15 digits: the literal keeps them all.
    if (F->DataType() == ftFloat && !F->IsNull())
        return ValeurChamp(F, QELValSQL::TexteFlottantExact(F->AsFloat()), GererCaractereEchap);
    // A null float also comes this way, so it is judged by its text and not written as a number.
    return ValeurChamp(F, F->AsString(), GererCaractereEchap);
}

// Works on a value supplied by the caller where RecupererValeurChamp reads the field. A null
// variant becomes null at once, key column or not, without passing through the empty-text rules of
// ValeurChamp.
QString TQELDAL::ValeurChampVariant(TField* F, const QVariant& V, bool GererCaractereEchap)
{
    if (V.isNull())
        return QStringLiteral("null");
    // Only a variant that really holds a double needs the exact text; an integer or a string given
    // for a float field goes through the ordinary conversion.
    if (F->DataType() == ftFloat && V.typeId() == QMetaType::Double)
        return ValeurChamp(F, QELValSQL::TexteFlottantExact(V.toDouble()), GererCaractereEchap);
    return ValeurChamp(F, QELVariant::ConvertirEnChaine(V), GererCaractereEchap);
}

// The way back from ValeurChamp: an engine's text goes into the field. The null marker is tested
// first, in any letter case and for every type, then texts are handled, then the remaining types;
// a type the switch doesn't list raises.
void TQELDAL::AttribuerValeurChamp(TField* Field, const QString& Valeur)
{
    const TFieldType type = Field->DataType();
    const bool texte = type == ftString || type == ftWideString || type == ftFixedChar || type == ftFixedWideChar;
    if (SameText(Valeur, QStringLiteral("NULL"))) {
        // The engines' null marker: a one-character text takes a blank, a
        // longer text keeps what it holds, anything else is cleared.
        if (texte) {
            if (Field->Size() == 1)
                Field->SetAsString(QStringLiteral(" "));
        } else {
            Field->Clear();
        }
        return;
    }
    if (texte) {
        Field->SetAsString(Valeur);
        TQELDataSet* ds = DataSetDe(Field);
        const bool sansTrim = ds && (ds->IgnorerTrimRight() || ds->IgnorerTrimRightSurChamp(Field->FieldName()));
        // The full text is already stored; it is replaced by its right-trimmed form unless the
        // field holds one character, the value is a single blank or the dataset keeps trailing
        // blanks. "AB  " in a ten-character field ends as "AB", while " " stays a blank.
        if (Field->Size() > 1 && Valeur != u" " && !sansTrim)
            Field->SetAsString(TrimRight(Valeur));
        return;
    }
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        qint64 n = 0;
        // Text that isn't an integer is read as a Boolean word: "12" stores 12, "vrai" or "TRUE"
        // stores 1, and other words store 0.
        if (TryStrToInt64(Valeur, n)) {
            Field->SetAsLargeInt(n);
        } else {
            const QString u = UpperCase(Valeur);
            Field->SetAsInteger(u == u"TRUE" || u == u"VRAI" ? 1 : 0);
        }
        return;
    }
    case ftBoolean: {
        const QString u = UpperCase(Valeur);
        // Only three spellings mean false, so "1", "-1" and "VRAI" all store true.
        Field->SetAsBoolean(!(u == u"0" || u == u"FALSE" || u == u"FAUX"));
        return;
    }
    case ftFloat:
    case ftCurrency:
        // A blank number becomes zero and not null; only the null marker above clears the field.
        if (Trim(Valeur).isEmpty()) {
            Field->SetAsFloat(0);
            return;
        }
        // The decimal point is changed to a comma before the conversion, so "12.5" is handed over
        // as "12,5".
        if (type == ftCurrency)
            Field->SetAsCurrency(StrToCurr(QString(Valeur).replace(u'.', u',')));
        else
            Field->SetAsFloat(StrToFloat(QString(Valeur).replace(u'.', u',')));
        return;
    case ftBCD:
    case ftFMTBcd: Field->SetAsFloat(Trim(Valeur).isEmpty() ? 0.0 : StrToFloat(Valeur)); return;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        // A blank date clears the field, unlike a blank number, which is stored as zero.
        if (Trim(Valeur).isEmpty())
            Field->Clear();
        else
            Field->SetAsDateTime(StrToDateTime(Valeur));
        return;
    case ftBlob:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftGraphic:
    case ftTypedBinary: Field->SetAsString(Valeur); return;
    case ftLargeint: Field->SetAsLargeInt(Trim(Valeur).isEmpty() ? 0 : StrToInt64(Valeur)); return;
    default:
        throw TQELDALException(QStringLiteral("Champ: \"%1\". Type de champ inexistant !").arg(Field->FieldName()));
    }
}

// ---- Builders ------------------------------------------------------------------------

QString TQELDAL::RequeteSelect(TQELDataSet* DataSet, const QString& Champs, bool Adapter)
{
    // A list given by the caller is used as it stands. Otherwise the persistent fields supply it,
    // and without them the statement asks for every column.
    QString liste = Champs;
    if (liste.isEmpty()) {
        if (DataSet->ChampsPersistantsExiste()) {
            QStringList noms;
            for (int i = 0; i < DataSet->FieldCount(); ++i) {
                const TField* f = DataSet->Fields(i);
                // Fields of another kind, such as calculated ones, aren't columns of the table and
                // can't be named in the statement.
                if (f->FieldKind() != fkData)
                    continue;
                // Without the backquotes, SQL would read the hyphen in a name such as A-B as a
                // minus sign.
                noms << (f->FieldName().contains(u'-') ? u'`' + f->FieldName() + u'`' : f->FieldName());
            }
            liste = noms.join(u',');
        } else {
            liste = QStringLiteral("*");
        }
    }
    QString requete =
        QStringLiteral("sELECT ") + liste + QStringLiteral(" FROM ") + NomTableMotReserve(DataSet->NomTable(false));
    // Callers that append a WHERE clause pass false and adapt the finished statement themselves,
    // so the condition is adapted along with the rest.
    if (Adapter)
        AdapterCondition(requete);
    return requete;
}

// Pairs names and values by position: "A;B" with the integers 1 and 2 gives A = 1 AND B = 2.
QString TQELDAL::RequeteSelectCle(TQELDataSet* DataSet, const QString& ChampsCle, const QVariantList& ValeursCle)
{
    QStringList conditions;
    int i = 0;
    for (const QString& nom : ChampsCle.split(u';')) {
        // Stops at the first blank name instead of skipping it, so a closing ';' ends the list and
        // names stay in step with their values.
        if (Trim(nom).isEmpty())
            break;
        TField* f = DataSet->FieldByName(Trim(nom));
        const QVariant v = i < ValeursCle.size() ? ValeursCle[i] : QVariant();
        conditions << f->FieldName() + QStringLiteral(" = ") + ValeurChampVariant(f, v, true);
        ++i;
    }
    QString requete =
        RequeteSelect(DataSet, QString(), false) + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    AdapterCondition(requete);
    return requete;
}

// The values drive the loop, so a partial search on the leading index fields is possible: "A;B;C"
// with two values tests A and B only.
QString TQELDAL::RequeteSelectIndex(TQELDataSet* DataSet, const QString& ChampsIndex, const QVariantList& Valeurs)
{
    const QStringList champs = ChampsIndex.split(u';', Qt::SkipEmptyParts);
    QStringList conditions;
    for (int i = 0; i < Valeurs.size(); ++i) {
        const QString nom = Trim(champs.value(i));
        TField* f = DataSet->FindField(nom);
        if (!f)
            throw TQELDALException(QStringLiteral("%s: Champ '%s' non trouvé."), {DataSet->NomPourMessage(), nom});
        // Each value reaches the statement as the field's literal.
        conditions.append(nom + u'=' + ValeurChamp(f, QELVariant::ConvertirEnChaine(Valeurs.at(i)), true));
    }
    QString requete = RequeteSelect(DataSet, QString(), false);
    // With no values there is no WHERE clause, and the statement selects the whole table.
    if (!conditions.isEmpty())
        requete += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return requete;
}

// Fetches several records by key in one statement. For integer fields "A;B" and the value pairs 1,
// 2 and 3, 4, the condition is (A=1 AND B=2) OR (A=3 AND B=4); a single key field uses IN with a
// list instead.
QString TQELDAL::RequeteSelectCles(TQELDataSet* DataSet, const QString& ChampsClePrimaire,
                                   const QStringList& ValeurClesPrimaires)
{
    QString condition;
    if (ChampsClePrimaire.contains(u';')) {
        const std::vector<TField*> champs = DataSet->GetFieldList(ChampsClePrimaire);
        QStringList groupes;
        for (const QString& ligne : ValeurClesPrimaires) {
            const QStringList valeurs = ligne.split(SeparateurCle);
            QStringList conditions;
            for (size_t k = 0; k < champs.size(); ++k)
                conditions << champs[k]->FieldName() + u'='
                        + ValeurChamp(champs[k],
                                      k < static_cast<size_t>(valeurs.size()) ? valeurs[static_cast<qsizetype>(k)]
                                                                              : QString(),
                                      true);
            groupes << u'(' + conditions.join(QStringLiteral(" AND ")) + u')';
        }
        condition = groupes.join(QStringLiteral(" OR "));
    } else {
        TField* f = DataSet->FieldByName(Trim(ChampsClePrimaire));
        QStringList valeurs;
        // Only the part before the first separator is used, so a line without a separator is taken
        // whole.
        for (const QString& ligne : ValeurClesPrimaires)
            valeurs << ValeurChamp(f, ligne.split(SeparateurCle).first(), true);
        condition = f->FieldName() + QStringLiteral(" IN (") + valeurs.join(u',') + u')';
    }
    QString requete = RequeteSelect(DataSet, QString(), false) + QStringLiteral(" WHERE ") + condition;
    AdapterCondition(requete);
    return requete;
}

QString TQELDAL::RequeteInsert(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    QStringList colonnes, valeurs;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* f = DataSet->Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        // The auto-increment column is left out so that the engine can assign its number, unless
        // the dataset insists on its own value.
        if (f->FieldName() == DataSet->ChampAutoInc() && !DataSet->ChampAutoIncForce())
            continue;
        // Column and value are added in the same pass, after the same exclusions, which keeps both
        // lists equal in length and order.
        colonnes << NomChampMotReserve(f->FieldName());
        valeurs << (Valeurs.isEmpty() ? RecupererValeurChamp(f, true)
                                      : ValeurChampVariant(f, ValeurDe(Valeurs, f), true));
    }
    QString requete = QStringLiteral("iNSERT INTO ") + NomTableMotReserve(DataSet->NomTable(false))
        + QStringLiteral(" (") + colonnes.join(u',') + QStringLiteral(") VALUES (") + valeurs.join(u',') + u')';
    AdapterCondition(requete);
    return requete;
}

namespace {

// The WHERE clause on the record's key: the key fields of the dataset, else
// of the table; without any key, every data field.
QString ConditionCle(TQELDAL& Moteur, TQELDataSet* DataSet, const std::function<QString(TField*)>& Litteral)
{
    // The key is looked up here for both UPDATE and DELETE; Litteral supplies the values, since an
    // update may need the old ones while a delete uses the current ones.
    QString cles = DataSet->ChampsClePrimaire();
    if (Trim(cles).isEmpty())
        if (TQELDataBase* base = Moteur.QELDataBaseReliee())
            cles = base->ObtenirChampsClePrimaire(DataSet->NomTable(false));
    QStringList conditions;
    const QStringList noms = Decouper(cles, u';');
    if (noms.isEmpty()) {
        for (int i = 0; i < DataSet->FieldCount(); ++i) {
            TField* f = DataSet->Fields(i);
            if (f->FieldKind() == fkData)
                conditions << f->FieldName() + QStringLiteral(" = ") + Litteral(f);
        }
    } else {
        for (const QString& nom : noms) {
            TField* f = DataSet->FindField(nom);
            // A key field absent from the dataset raises instead of being left out: a condition on
            // only part of the key could match other records too.
            if (!f)
                throw TQELDALException(QStringLiteral("Champ clé \"%1\" n'est pas présent dans la requête !").arg(nom));
            conditions << f->FieldName() + QStringLiteral(" = ") + Litteral(f);
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

} // namespace

// SET carries the new values while WHERE must find the record under its old key. With CODE changed
// from A1 to B2 and the entry "CODE=A1", the result is SET CODE = 'B2' WHERE CODE = 'A1'.
QString TQELDAL::RequeteUpdate(TQELDataSet* DataSet, const QString& ChampsModifies, const TValeursChamps& Valeurs,
                               const QStringList& ChampsClePrimaireModifies)
{
    QStringList affectations;
    // Modified fields are separated by commas, whereas key lists use semicolons. The
    // auto-increment column and fields that aren't data are ignored even when listed.
    for (const QString& nom : Decouper(ChampsModifies, u',')) {
        TField* f = DataSet->FieldByName(nom);
        if (f->FieldKind() != fkData || f->FieldName() == DataSet->ChampAutoInc())
            continue;
        affectations << NomChampMotReserve(f->FieldName()) + QStringLiteral(" = ")
                + ValeurChampVariant(f, ValeurDe(Valeurs, f), true);
    }
    const QString condition = ConditionCle(*this, DataSet, [&](TField* f) {
        // The old value of a key field changed in this edit, else its value.
        for (const QString& entree : ChampsClePrimaireModifies) {
            // Splits on the first '=' only, so the old value in "CODE=A=B" is read whole as A=B.
            // An entry with nothing before the sign is ignored.
            const qsizetype egal = entree.indexOf(u'=');
            if (egal > 0 && UpperCase(entree.left(egal)) == UpperCase(f->FieldName()))
                return ValeurChamp(f, entree.mid(egal + 1), true);
        }
        return ValeurChampVariant(f, ValeurDe(Valeurs, f), true);
    });
    QString requete = QStringLiteral("uPDATE ") + NomTableMotReserve(DataSet->NomTable(false)) + QStringLiteral(" SET ")
        + affectations.join(u',') + QStringLiteral(" WHERE ") + condition;
    AdapterCondition(requete);
    return requete;
}

// The key values are read from the dataset's fields, so it must stand on the record to delete when
// this is called.
QString TQELDAL::RequeteDelete(TQELDataSet* DataSet)
{
    // A null value is matched as null, not as an empty text.
    const QString condition = ConditionCle(*this, DataSet, [&](TField* f) {
        return f->IsNull() ? QStringLiteral("null") : RecupererValeurChamp(f, true);
    });
    QString requete = QStringLiteral("dELETE FROM ") + NomTableMotReserve(DataSet->NomTable(false))
        + QStringLiteral(" WHERE ") + condition;
    AdapterCondition(requete);
    return requete;
}

void TQELDAL::RemplirChamps(TQELDataSet* DataSet, const QString& ChampsARemplir)
{
    // The builder leaves the statement unadapted because the adaptation is requested from
    // ExecuterSQL.
    ExecuterSQL(DataSet, RequeteSelect(DataSet, ChampsARemplir, false), {.ForcerAdaptation = true});
}

void TQELDAL::EnvoyerRequeteInsert(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    EnvoyerRequete(RequeteInsert(DataSet, Valeurs));
}

void TQELDAL::EnvoyerRequeteUpdate(TQELDataSet* DataSet, const QString& ChampsModifies,
                                   const QStringList& ChampsClePrimaireModifies, const TValeursChamps& Valeurs)
{
    // The last two arguments change places between this method and RequeteUpdate.
    EnvoyerRequete(RequeteUpdate(DataSet, ChampsModifies, Valeurs, ChampsClePrimaireModifies));
}

void TQELDAL::EnvoyerRequeteDelete(TQELDataSet* DataSet)
{
    EnvoyerRequete(RequeteDelete(DataSet));
}

// ---- Protected filling --------------------------------------------------------------------

void TQELDAL::RemplirDataSetProtege(TQELDataSet* DataSet, bool CreerChamps)
{
    // Events are switched off before any property is touched and come back last on every path, so
    // their handlers see neither the filling nor the temporary settings.
    auto evenements = DataSet->DesactiverEvenements();
    TDataSource* maitre = DataSet->MasterSource();
    const bool index = DataSet->EnableIndexes();
    const bool ignorer = DataSet->IgnoreReadOnly();
    const bool lectureSeule = DataSet->ReadOnly();
    // Puts back the four properties read above; shared by the failure path and the normal one, so
    // a property changed below must also be added here.
    auto restaurer = [&] {
        DataSet->SetReadOnly(lectureSeule);
        DataSet->SetIgnoreReadOnly(ignorer);
        DataSet->SetMasterSource(maitre);
        DataSet->SetEnableIndexes(index);
    };
    try {
        // Filling writes into the dataset, so the read-only protection has to be lifted; the
        // master link and the indexes are suspended for the same period.
        DataSet->SetMasterSource(nullptr);
        DataSet->SetEnableIndexes(false);
        DataSet->SetIgnoreReadOnly(true);
        DataSet->SetReadOnly(false);
        RemplirDataSet(DataSet, CreerChamps);
    } catch (...) {
        try {
            restaurer();
        } catch (...) {
            // The filling's own failure is the one to report.
        }
        DataSet->RestaurerEvenements(std::move(evenements));
        throw;
    }
    // After a successful filling, a failure to restore is no longer hidden: it reaches the caller
    // once the events are back.
    try {
        restaurer();
    } catch (...) {
        DataSet->RestaurerEvenements(std::move(evenements));
        throw;
    }
    DataSet->RestaurerEvenements(std::move(evenements));
}
