/*
 * Turns a statement with named parameters into the text sent to the engine, runs it and, for a
 * live query, writes edits back. Setting the statement identifies its tables and rebuilds the
 * parameter list; placeholders become literals just before the engine is called. An open has two
 * halves: DoBeforeOpen checks, connects and, when no fields exist, reads the rows into a side
 * dataset to learn them; DoAfterOpen moves those rows in or runs the statement directly.
 * EnAlimentation marks loading, so that the edit hooks do not send loaded rows back.
 */
#include "data/tables/QELQuery.h"

#include "data/sql/QELTexteSQL.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "foundation/text/QELValSQL.h"

#include <QRegularExpression>

namespace {

// Letters of Unicode count, so an accented parameter name is read whole; a blank, a comma or a
// parenthesis ends the name.
bool CaractereNom(QChar C)
{
    return C.isLetterOrNumber() || C == u'_';
}

// Calls Visiter(position, name) for each ":NAME" placeholder outside quoted
// literals. A colon glued to a name or a digit (times, "::") is no placeholder.
template <typename F>
void ParcourirParametres(const QString& Texte, F&& Visiter)
{
    // Holds the quote that opened the current literal, null outside one. A doubled quote inside a
    // literal closes it and reopens it at once, so it needs no special case.
    QChar guillemet;
    for (qsizetype i = 0; i < Texte.size(); ++i) {
        const QChar c = Texte[i];
        if (!guillemet.isNull()) {
            if (c == guillemet)
                guillemet = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            guillemet = c;
            continue;
        }
        if (c != u':' || (i > 0 && (CaractereNom(Texte[i - 1]) || Texte[i - 1] == u':')))
            continue;
        qsizetype fin = i + 1;
        while (fin < Texte.size() && CaractereNom(Texte[fin]))
            ++fin;
        // The callback returns the position after the placeholder, and the minus one offsets the
        // loop's own increment. For :ID at 9 it returns 12, i becomes 11 and the scan resumes at
        // 12. A lone colon has no name and is passed over.
        if (fin > i + 1)
            i = Visiter(i, Texte.mid(i + 1, fin - i - 1)) - 1;
    }
}

qsizetype ChercherSansCasse(const QString& Texte, const QString& Mot, qsizetype Depuis = 0)
{
    return Texte.indexOf(Mot, Depuis, Qt::CaseInsensitive);
}

// Null gives NULL, a boolean gives True or False, and other values go out as their trimmed text
// once it parses as a 64-bit integer. The literal is not quoted, so this check is what keeps free
// text out of the statement: " 42 " gives 42, while 4.5 throws.
QString LitteralEntier(const QVariant& V)
{
    if (V.isNull())
        return QStringLiteral("NULL");
    if (V.typeId() == QMetaType::Bool)
        return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    const QString t = V.toString().trimmed();
    bool ok = false;
    t.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(V.toString()));
    return t;
}

// The engine's literal of a date, a time or a date-time; a text is read as
// a date first.
QString LitteralDate(TQELDAL* Moteur, const TParam& P)
{
    const QVariant& v = P.Value;
    if (v.isNull() || (v.typeId() == QMetaType::QString && Trim(v.toString()).isEmpty()))
        return QStringLiteral("NULL");
    TDateTime d = v.typeId() == QMetaType::QString ? StrToDateTime(v.toString()) : v.toDouble();
    // The whole part is the day and the fraction the time of day: 45000.75 gives 45000 for ftDate
    // and 0.75 for ftTime.
    if (P.DataType == ftDate)
        d = static_cast<double>(static_cast<qint64>(d));
    else if (P.DataType == ftTime)
        d = d - static_cast<double>(static_cast<qint64>(d));
    // Without an engine, as for a query with no database object, the QELValSQLJet forms are used.
    if (!Moteur) {
        if (P.DataType == ftDate)
            return QELValSQLJet::LaDate(d);
        if (P.DataType == ftTime)
            return QELValSQLJet::Heure(d);
        return QELValSQLJet::DateHeure(d);
    }
    int annee = 0, mois = 0, jour = 0;
    // A value under one day has no date part, so year, month and day stay 0 and the engine gets
    // the time through d.
    if (static_cast<qint64>(d) != 0)
        DecodeDate(d, annee, mois, jour);
    return Moteur->DateHeureVersSQL(annee, mois, d, jour);
}

// The literal of a parameter value, in the program's dialect.
QString LitteralParametre(const TParam& P, TQELDAL* Moteur)
{
    const QVariant& v = P.Value;
    switch (P.DataType) {
    // The type decides how the value is quoted, so an unset one is refused. The SetAs methods set
    // it, and so does PreparerParametresMaitre on a master link.
    case ftUnknown:
        throw TQELDALException(QStringLiteral("Le type de paramètre du champ \"%s\" n'est pas affecté !"), {P.Name});
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return LitteralEntier(v);
    case ftBoolean:
        if (v.isNull())
            return QStringLiteral("NULL");
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        if (v.isNull())
            return QStringLiteral("NULL");
        // Converting the text first means that a number goes out, not the characters typed.
        if (v.typeId() == QMetaType::QString)
            return QELValSQL::Monnaie(StrToCurr(v.toString()));
        // The raw unit is one ten-thousandth: 12.34567 times 10000 is 123456.7, rounded to 123457,
        // which stands for 12.3457.
        return QELValSQL::Monnaie(Currency::FromRaw(qRound64(v.toDouble() * 10000.0)));
    case ftDate:
    case ftTime:
    case ftDateTime: return LitteralDate(Moteur, P);
    // Null is not singled out here: toString gives an empty string for it.
    default: return QELValSQLJet::Texte(v.toString());
    }
}

// The statement's lines as one line: line breaks outside literals become
// blanks.
QString TexteSurUneLigne(const QStringList& Lignes)
{
    // The lines are joined with CR LF, so that pair is what the loop looks for. Outside a literal
    // the two characters give one blank, which keeps the words of neighbouring lines apart; inside
    // one they are data and are copied unchanged.
    const QString brut = Lignes.join(QStringLiteral("\r\n"));
    QString r;
    r.reserve(brut.size());
    QChar guillemet;
    for (qsizetype i = 0; i < brut.size(); ++i) {
        const QChar c = brut[i];
        if (!guillemet.isNull()) {
            if (c == guillemet)
                guillemet = QChar();
            r += c;
            continue;
        }
        if (c == u'\'' || c == u'"')
            guillemet = c;
        if (c == u'\r' && i + 1 < brut.size() && brut[i + 1] == u'\n') {
            r += u' ';
            ++i;
        } else {
            r += c;
        }
    }
    return r.trimmed();
}

} // namespace

TQELQuery::TQELQuery(QObject* Owner) : TQELDataSet(Owner)
{
    SetPerformance(pmPetiteMemoire);
}

// Closes while the object is still a TQELQuery: after this destructor, virtual calls no longer
// reach the overrides of this class. A failure to close is swallowed, because an exception leaving
// a destructor ends the program.
TQELQuery::~TQELQuery()
{
    if (Active())
        try {
            Close();
        } catch (...) { }
}

// ---- Statement --------------------------------------------------------------------------

QString TQELQuery::TexteSQL() const
{
    // Kept in step with the lines by every change of them (ChangementSQL):
    // each opening and trace reads it.
    return FText;
}

void TQELQuery::SetSQL(const QStringList& Lignes)
{
    // Setting the same lines again does nothing, so an open query stays open and its parameters
    // keep their values.
    if (Lignes.join(u'\n') == FSQL.join(u'\n'))
        return;
    Close();
    const QStringList avant = FSQL;
    FSQL = Lignes;
    try {
        // The tables are identified before the text and parameters are rebuilt. If this throws,
        // putting FSQL back is enough, since FText and FParams still describe the old statement.
        IdentifierTables(TexteSurUneLigne(FSQL));
        if (FRequestLive && ListeTables.size() > 1)
            throw TQELDALException(QStringLiteral("La clause \"FROM\" contient plusieurs tables !"));
    } catch (...) {
        FSQL = avant;
        // The list may hold names from the refused text. Once empty, it makes NomTable identify
        // the tables again from the old statement.
        ListeTables.clear();
        throw;
    }
    ChangementSQL();
}

void TQELQuery::SetSQL(const QString& Texte)
{
    // CR LF comes first in the pattern, so that it counts as one break and not as two with an
    // empty line between.
    static const QRegularExpression finDeLigne(QStringLiteral("\\r\\n|\\r|\\n"));
    SetSQL(Texte.split(finDeLigne));
}

void TQELQuery::SetQ(const QStringList& Lignes)
{
    Close();
    FSQL = Lignes;
    // An empty list makes NomTable identify the tables when first asked, so an unrecognised
    // statement is refused there and not here.
    ListeTables.clear();
    ChangementSQL();
}

// Rebuilds the text, the parameter list and its index from FSQL. With FParamCheck off only the
// text changes: the parameters stay as they were, and SubstituerParametres still replaces the
// names it finds among them.
void TQELQuery::ChangementSQL()
{
    Close();
    if (!FParamCheck) {
        FText = TexteSurUneLigne(FSQL);
        return;
    }
    // A parameter named again keeps the value it had under the old text (the
    // last of its name, as the old list was walked to its end).
    QHash<QString, qsizetype> anciens;
    for (qsizetype i = 0; i < FParams.size(); ++i)
        anciens.insert(FParams[i].Name.toCaseFolded(), i);
    QList<TParam> nouveaux;
    QHash<QString, qsizetype> index;
    const QString texte = TexteSurUneLigne(FSQL);
    ParcourirParametres(texte, [&](qsizetype Position, const QString& Nom) {
        const QString cle = Nom.toCaseFolded();
        // A name used several times gets one entry, at its first appearance, whatever its case:
        // ":A, :B, :a" gives A at 0 and B at 1. A parameter known before is copied whole, with its
        // type and its former spelling.
        if (!index.contains(cle)) {
            const auto ancien = anciens.constFind(cle);
            TParam p;
            p.Name = Nom;
            if (ancien != anciens.cend())
                p = FParams[*ancien];
            index.insert(cle, nouveaux.size());
            nouveaux << p;
        }
        return Position + 1 + Nom.size();
    });
    // The members are replaced after the scan, because the scan still reads the old FParams for
    // the values to keep.
    FText = texte;
    FParams = nouveaux;
    FIndexParams = index;
}

qsizetype TQELQuery::PositionParam(const QString& Nom) const
{
    // The index holds for the list ChangementSQL made; a list changed since
    // through Params() is walked as it stands.
    const auto i = FIndexParams.constFind(Nom.toCaseFolded());
    if (i != FIndexParams.cend() && *i < FParams.size() && FParams[*i].Name.compare(Nom, Qt::CaseInsensitive) == 0)
        return *i;
    for (qsizetype j = 0; j < FParams.size(); ++j)
        if (FParams[j].Name.compare(Nom, Qt::CaseInsensitive) == 0)
            return j;
    return -1;
}

// The reference points into FParams, so it must not be held across a change of the statement,
// which replaces the list.
TParam& TQELQuery::ParamByName(const QString& Nom)
{
    if (const qsizetype i = PositionParam(Nom); i >= 0)
        return FParams[i];
    throw TQELDALException(QStringLiteral("Paramètre '%s' non trouvé"), {Nom});
}

// Copies the statement piece by piece, with literals in place of the names. The scan runs over the
// original text, so a value that itself contains :B is not replaced in turn. In "WHERE ID=:ID",
// Position is 9 and fin is 12: nine characters are copied, then the literal, and copie moves to
// 12.
QString TQELQuery::SubstituerParametres() const
{
    const QString texte = TexteSQL();
    TQELDataBase* base = DataBase();
    TQELDAL* moteur = base ? base->Moteur() : nullptr;
    QString r;
    qsizetype copie = 0;
    ParcourirParametres(texte, [&](qsizetype Position, const QString& Nom) {
        const qsizetype fin = Position + 1 + Nom.size();
        // A name that matches no parameter leaves copie where it is, so it goes out unchanged with
        // the next piece.
        if (const qsizetype i = PositionParam(Nom); i >= 0) {
            r += QStringView(texte).mid(copie, Position - copie);
            r += LitteralParametre(FParams[i], moteur);
            copie = fin;
        }
        return fin;
    });
    r += texte.mid(copie);
    return r.trimmed();
}

bool TQELQuery::RenvoieEnregistrements() const
{
    const QString ordre = QELTexteSQL::ExtraireOrdre(TexteSQL());
    return ordre == QStringLiteral("SELECT") || ordre == QStringLiteral("SHOW");
}

// Fills ListeTables, which is mutable so that const readers such as NomTable can rebuild it. The
// leading keyword selects the part of the statement that names tables; that part is then cleaned
// and its names picked out. Throws on an unknown keyword and, outside SHOW, CREATE and DROP, when
// no table is found.
void TQELQuery::IdentifierTables(const QString& Texte) const
{
    ListeTables.clear();
    QString texte = Texte.trimmed();
    const qsizetype blanc = texte.indexOf(u' ');
    const QString premier = UpperCase(blanc < 0 ? texte : texte.left(blanc));
    QString reste = blanc < 0 ? QString() : texte.mid(blanc + 1);
    QString tables;
    bool aucune = false;
    // Either word stands as the table name whatever surrounds it, so such a statement is not
    // refused for naming no table of the structure.
    if (ChercherSansCasse(reste, QStringLiteral("INFORMATION_SCHEMA")) >= 0)
        tables = QStringLiteral("INFORMATION_SCHEMA");
    else if (ChercherSansCasse(reste, QStringLiteral("LAST_INSERT_ID")) >= 0)
        tables = QStringLiteral("LAST_INSERT_ID");
    else if (premier == QStringLiteral("SELECT") || premier.startsWith(u'(')) {
        const qsizetype from = ChercherSansCasse(reste, QStringLiteral("FROM"));
        tables = from < 0 ? QString() : reste.mid(from + 4);
        // Cuts at the first of these clauses that is present, tried in the order in which SQL
        // writes them.
        for (const char* fin : {" WHERE ", " GROUP BY ", " ORDER BY "}) {
            const qsizetype p = ChercherSansCasse(tables, QString::fromLatin1(fin));
            if (p >= 0) {
                tables = tables.left(p);
                break;
            }
        }
    } else if (premier == QStringLiteral("UPDATE")) {
        const qsizetype p = ChercherSansCasse(reste, QStringLiteral("SET"));
        tables = p < 0 ? reste : reste.left(p);
    } else if (premier == QStringLiteral("INSERT")) {
        // Skips the word after INSERT, then stops at the column list or at VALUES, whichever comes
        // first. "INTO T (A) VALUES (1)" becomes "T (A) VALUES (1)", with the parenthesis at 2 and
        // VALUES at 5, which leaves T. With neither, the whole rest goes to the word search below.
        QString r = reste.trimmed();
        const qsizetype b = r.indexOf(u' ');
        r = b < 0 ? QString() : r.mid(b + 1);
        const qsizetype par = r.indexOf(u'(');
        const qsizetype values = ChercherSansCasse(r, QStringLiteral(" VALUES"));
        tables = (par >= 0 && (values < 0 || par < values)) ? r.left(par) : (values >= 0 ? r.left(values) : r);
    } else if (premier == QStringLiteral("DELETE")) {
        const qsizetype from = ChercherSansCasse(reste, QStringLiteral("FROM"));
        tables = from < 0 ? reste : reste.mid(from + 4);
        const qsizetype where = ChercherSansCasse(tables, QStringLiteral(" WHERE "));
        if (where >= 0)
            tables = tables.left(where);
    } else if (premier == QStringLiteral("CREATE") || premier == QStringLiteral("DROP")
               || premier == QStringLiteral("ALTER")) {
        const bool index = reste.startsWith(QStringLiteral("INDEX ")) || reste.contains(QStringLiteral(" INDEX "));
        const QString mot = index ? QStringLiteral(" ON ") : QStringLiteral(" TABLE ");
        // The added blank lets " TABLE " match when TABLE is the first word left. For "CREATE
        // TABLE T(ID INT)" the text after it is "T(ID INT)", its first word "T(ID", and the cut at
        // the parenthesis gives T.
        const QString espace = QStringLiteral(" ") + reste;
        const qsizetype p = espace.indexOf(mot);
        QString apres = p < 0 ? QString() : espace.mid(p + mot.size()).trimmed();
        apres = apres.section(u' ', 0, 0);
        const qsizetype par = apres.indexOf(u'(');
        tables = par < 0 ? apres : apres.left(par);
    } else if (premier == QStringLiteral("SHOW")) {
        aucune = true;
    } else {
        throw TQELDALException(QStringLiteral("Ordre SQL non reconnu !"));
    }
    if (!aucune) {
        for (const char* s : {"[", "]", "(", ")", ".", ",", "="})
            tables.replace(QString::fromLatin1(s), QStringLiteral(" "));
        tables = tables.simplified();
        static const QStringList motsCles{"IN",    "ON",     "INNER", "JOIN", "LEFT",
                                          "RIGHT", "HAVING", "UNION", "AS",   "OUTER"};
        // Among several words, keywords are dropped and the others kept, in upper case, if the
        // structure has a table of that name; this weeds out aliases and column names. Without a
        // database object no word can be confirmed, so none is kept. A single word is taken as
        // written, with no check.
        if (tables.contains(u' ')) {
            TQELDataBase* base = DataBase();
            for (const QString& mot : tables.split(u' ')) {
                const QString m = UpperCase(mot);
                if (ListeTables.contains(m) || motsCles.contains(m))
                    continue;
                if (base && base->StructureTableExiste(m))
                    ListeTables << m;
            }
        } else if (!tables.isEmpty()) {
            ListeTables << tables;
        }
        // Sorting makes the joined list independent of the order of the names in the statement.
        ListeTables.sort();
    }
    if (ListeTables.isEmpty() && !aucune && premier != QStringLiteral("CREATE") && premier != QStringLiteral("DROP"))
        throw TQELDALException(QStringLiteral("Aucune table n'a été identifiée dans la requête !"));
}

// The list is empty after SetQ or a close, and is then rebuilt from the current text; otherwise
// the names already found are reused.
QString TQELQuery::NomTable(bool AutoriserPlusieursTables) const
{
    if (ListeTables.isEmpty() && !FSQL.isEmpty())
        IdentifierTables(TexteSQL());
    if (ListeTables.size() > 1 && !AutoriserPlusieursTables)
        throw TQELDALException(QStringLiteral("La clause \"FROM\" contient plusieurs tables !"));
    return ListeTables.join(u',');
}

void TQELQuery::SetRequestLive(bool Live)
{
    // A live query writes back to one table, so several are refused before a flag changes. On an
    // open query the primary key is fetched here, because DoAfterOpen, which otherwise does it,
    // has already run.
    if (Live && !Trim(TexteSQL()).isEmpty()) {
        IdentifierTables(TexteSQL());
        if (ListeTables.size() > 1)
            throw TQELDALException(QStringLiteral("La clause \"FROM\" contient plusieurs tables !"));
        if (Active())
            if (TQELDataBase* base = DataBase())
                SetChampsClePrimaire(base->ObtenirChampsClePrimaire(NomTable()));
    }
    SetReadOnly(!Live);
    FRequestLive = Live;
}

// ---- Opening -------------------------------------------------------------------------------

void TQELQuery::TracerRequete(const QString& Operation) const
{
    QString texte = Format(QStringLiteral("%s.%s"), {NomPourMessage(), Operation});
    QString lieu;
    if (TQELDataBase* base = DataBase()) {
        if (base->Moteur())
            texte += Format(QStringLiteral(" (moteur : %s)"), {base->Moteur()->NomMoteur()});
        if (!base->Name().isEmpty())
            lieu = base->Name() + u'|';
    }
    // The statement is logged with its placeholders, not with the values bound to them.
    QELDALJournal::Ecrire(texte, lieu + TexteSQL());
}

void TQELQuery::DoBeforeOpen()
{
    // An open made during loading takes the inherited path alone and runs no statement.
    if (EnAlimentation) {
        TQELDataSet::DoBeforeOpen();
        return;
    }
    // DoAfterOpen ends this operation once the rows are in; the handler below does so if this half
    // fails.
    DebutOperationInterne();
    try {
        TQELDataBase* base = DataBase();
        if (!base && Trim(DatabaseName()).isEmpty())
            throw TQELDALException(QStringLiteral("Connexion manquante !"));
        if (Trim(TexteSQL()).isEmpty())
            throw TQELDALException(QStringLiteral("%s: Propriété SQL manquante !"), {Name()});
        base = BaseVerifiee();
        TracerRequete(QStringLiteral("OuvrirQuery"));
        DebuterTrace();
        // The read-only flag is lifted while rows are loaded and kept in LectureSeule, from which
        // DoAfterOpen restores it. A live query keeps its own flag.
        if (!FRequestLive) {
            LectureSeule = ReadOnly();
            SetReadOnly(false);
        }
        base->SetConnected(true);
        FLecture.reset();
        // The master's values must be in the parameters before the text is built, here or in
        // DoAfterOpen.
        if (RenvoieEnregistrements() && MasterSource())
            PreparerParametresMaitre();
        // With no fields defined, the result has to supply them, so the statement runs now. With
        // fields present, DoAfterOpen runs it straight into this dataset.
        if (RenvoieEnregistrements() && FieldCount() == 0) {
            if (FRequestLive)
                SetChampAutoInc(base->ObtenirChampAutoInc(NomTable()));
            // The engine makes the fields and reads the rows into a dataset
            // of its own; the rows move here once this one is open.
            FLecture = std::make_unique<TQELDataSet>();
            FLecture->EnAlimentation = true;
            base->Moteur()->ExecuterSQL(FLecture.get(), SubstituerParametres(),
                                        {.CreerChampsPersistants = true,
                                         .ForcerAdaptation = true,
                                         .ForcerSynchrone = FSynchrone,
                                         .ForcerEnvoi = FForcerEnvoi});
            // Gives this dataset the same field types, names and sizes as the rows waiting in
            // FLecture, before it opens.
            for (int i = 0; i < FLecture->FieldCount(); ++i) {
                TField* f = FLecture->Fields(i);
                AjouterChamp(f->DataType(), f->FieldName(), f->Size());
            }
            SetChampsPersistantsExiste(false);
        } else if (RenvoieEnregistrements() && FRequestLive && AjouterIndexInvisible()) {
            base->AjouterChampsIndexInvisible(this, NomTable());
        }
        base->AjouterQELDataSetRelie(this);
        TQELDataSet::DoBeforeOpen();
    } catch (...) {
        FLecture.reset();
        if (!FRequestLive)
            SetReadOnly(LectureSeule);
        FinOperationInterne();
        throw;
    }
}

void TQELQuery::DoAfterOpen()
{
    if (EnAlimentation) {
        TQELDataSet::DoAfterOpen();
        return;
    }
    try {
        TQELDataBase* base = BaseVerifiee();
        VerifierConnexion();
        DisableControls();
        // While this is set, DoBeforePost returns before its live write, so the appended rows are
        // not sent back to the engine.
        EnAlimentation = true;
        try {
            // The rows read by DoBeforeOpen are moved in and the side dataset freed, so the
            // statement does not run twice.
            if (FLecture) {
                if (FLecture->Active())
                    LoadFromDataSet(FLecture.get(), mtcpoAppend);
                FLecture.reset();
                SauvAutoIncMax = AutoIncMax();
            } else if (RenvoieEnregistrements()) {
                base->Moteur()->ExecuterSQL(
                    this, SubstituerParametres(),
                    {.ForcerAdaptation = true, .ForcerSynchrone = FSynchrone, .ForcerEnvoi = FForcerEnvoi});
            } else {
                // Opening a statement that returns no rows executes it. The cached copy goes
                // first, since the statement may change the data it mirrors.
                base->SupprimerTableIndexEnCache(UpperCase(NomTable(true)));
                base->Moteur()->ExecuterSQL(
                    this, SubstituerParametres(),
                    {.ForcerAdaptation = true, .ForcerSynchrone = FSynchrone, .ForcerEnvoi = FForcerEnvoi});
            }
            // An index chosen through IndexFieldNames takes precedence over the primary key read
            // from the structure.
            if (FRequestLive && RenvoieEnregistrements())
                SetChampsClePrimaire(!IndexFieldNames().isEmpty() ? IndexFieldNames()
                                                                  : base->ObtenirChampsClePrimaire(NomTable()));
        } catch (...) {
            EnAlimentation = false;
            EnableControls();
            throw;
        }
        EnAlimentation = false;
        EnableControls();
        if (SauvAutoIncMax >= 0)
            SetAutoIncMax(SauvAutoIncMax);
        if (!FRequestLive)
            SetReadOnly(LectureSeule);
        TQELDataSet::DoAfterOpen();
        First();
        TracerOuverture(QStringLiteral("OuvrirQuery"));
        if (AutoIncMax() == -1)
            SetAutoIncMax(0);
    } catch (...) {
        // The close may fail too on a half-open query; its error is dropped so that the caller
        // sees the first one.
        FLecture.reset();
        FinOperationInterne();
        try {
            Close();
        } catch (...) { }
        throw;
    }
    FinOperationInterne();
}

void TQELQuery::PreparerParametresMaitre()
{
    TDataSource* source = MasterSource();
    TDataSet* maitre = source->DataSet();
    if (!maitre)
        throw TQELDALException(QStringLiteral("La propriété \"DataSet\" du DataSource \"%s\" n'est pas affectée !"),
                               {source->Name()});
    if (!maitre->Active())
        throw TQELDALException(QStringLiteral("Le dataset \"%s\" n'est pas ouvert !"), {maitre->Name()});
    // Each parameter must match a field of the master. One with no type yet takes the field's,
    // since LitteralParametre throws on ftUnknown.
    for (TParam& p : FParams) {
        TField* f = maitre->FindField(p.Name);
        if (!f)
            throw TQELDALException(QStringLiteral("%s: Champ '%s' non trouvé."), {maitre->Name(), p.Name});
        if (p.DataType == ftUnknown)
            p.DataType = f->DataType();
    }
    // The statement keeps only the rows of the master's record: no memory
    // link on fields (the parameters need not be columns of the result).
    CopierParametresMaitre();
}

void TQELQuery::CopierParametresMaitre()
{
    TDataSet* maitre = MasterSource() ? MasterSource()->DataSet() : nullptr;
    if (!maitre)
        return;
    // A closed or empty master gives null, so values of an earlier record do not linger. A
    // parameter with no field of its name keeps its value here, where PreparerParametresMaitre
    // throws.
    const bool vide = !maitre->Active() || maitre->IsEmpty();
    for (TParam& p : FParams)
        if (TField* f = maitre->FindField(p.Name))
            p.Value = vide || f->IsNull() ? QVariant() : f->Value();
}

void TQELQuery::MasterChanged()
{
    // A query being edited or loaded is left alone, since Refresh would run the statement again
    // under it.
    if (MasterSource() && MasterSource()->DataSet() && Active() && !EnAlimentation && State() == dsBrowse) {
        // The old values are kept for comparison, so that a master move that changes none of them
        // does not run the statement again.
        QList<QVariant> avant;
        for (const TParam& p : std::as_const(FParams))
            avant << p.Value;
        CopierParametresMaitre();
        bool change = false;
        for (qsizetype i = 0; i < FParams.size() && !change; ++i)
            change = FParams[i].Value != avant[i];
        if (change)
            Refresh();
    }
    TQELDataSet::MasterChanged();
}

void TQELQuery::DoBeforeClose()
{
    ListeTables.clear();
    TQELDataSet::DoBeforeClose();
}

// A SELECT goes through Open, whose hooks build and send the text; other statements are sent from
// here, connecting first if needed.
void TQELQuery::ExecSQL()
{
    TQELDataBase* base = BaseVerifiee();
    if (!base->Connected())
        base->SetConnected(true);
    TracerRequete(QStringLiteral("ExecSQL"));
    if (QELTexteSQL::ExtraireOrdre(TexteSQL()) == QStringLiteral("SELECT")) {
        Open();
        return;
    }
    base->SupprimerTableIndexEnCache(UpperCase(NomTable(true)));
    base->Moteur()->ExecuterSQL(this, SubstituerParametres(),
                                {.ForcerAdaptation = true, .ForcerSynchrone = FSynchrone, .ForcerEnvoi = FForcerEnvoi});
}

int TQELQuery::ExecSQLInsert(bool RenvoyerAutoInc)
{
    TQELDataBase* base = BaseVerifiee();
    // Unlike ExecSQL, this does not connect by itself. The checks come before the cache is touched
    // and the statement sent, so a refusal changes neither.
    if (!base->Connected())
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
    if (QELTexteSQL::ExtraireOrdre(TexteSQL()) != QStringLiteral("INSERT"))
        throw TQELDALException(QStringLiteral("La requête indiquée ne correspond pas à une insertion !"));
    if (RenvoyerAutoInc && base->ObtenirChampAutoInc(NomTable(true)).isEmpty())
        throw TQELDALException(QStringLiteral("La requête ne contient pas de champ auto incrémenté !"));
    TracerRequete(QStringLiteral("ExecSQLInsert"));
    base->SupprimerTableIndexEnCache(UpperCase(NomTable(true)));
    return static_cast<int>(base->Moteur()->ExecuterSQLInsert(this, SubstituerParametres(), RenvoyerAutoInc));
}

// ---- Live editing -------------------------------------------------------------------------------

bool TQELQuery::EcritureLive() const
{
    // If one of these conditions fails, posts and deletes stay in memory.
    return FRequestLive && !ReadOnly() && DataBase();
}

void TQELQuery::DoBeforeEdit()
{
    TQELDataSet::DoBeforeEdit();
    if (EnAlimentation)
        return;
    NoterValeursMemo();
}

void TQELQuery::DoAfterEdit()
{
    TQELDataSet::DoAfterEdit();
    FinOperationInterne();
}

void TQELQuery::DoBeforePost()
{
    TQELDataSet::DoBeforePost();
    if (EnAlimentation)
        return;
    if (OperationInterneEnCours())
        throw TQELDALException(QStringLiteral("Opération interne en cours !"));
    if (!EcritureLive())
        return;
    VerifierConnexion();
    if (!AutoReposition())
        throw TQELDALException(
            QStringLiteral("Impossible d'exécuter cette action, la propriété AutoReposition a été modifié !"));
    // PostEnCours tells DoAfterPost that a live write began here. The state is noted because
    // DoAfterPost still has to tell an edit from an insertion once the post has changed it.
    PostEnCours = true;
    StatePrecedent = State();
    try {
        AjouterMemosModifies();
        // DoAfterPost empties this list, so it must be filled again before the loop assigns by
        // field position.
        if (NouvellesValeurChamps.isEmpty())
            PreparerNouvellesValeurs(true);
        for (int i = 0; i < FieldCount(); ++i)
            NouvellesValeurChamps[i] = Fields(i)->IsNull() ? QVariant() : Fields(i)->Value();
        TQELDAL* moteur = BaseVerifiee()->Moteur();
        // Written before the memory post: a refusal keeps what was typed.
        if (State() == dsInsert)
            moteur->Ajouter(this, NouvellesValeurChamps);
        else if (State() == dsEdit && !ListeChampsModifies.isEmpty())
            moteur->Modifier(this, ListeChampsModifies.join(u','), ListeChampsClePrimaireModifies,
                             NouvellesValeurChamps);
    } catch (...) {
        PostEnCours = false;
        throw;
    }
}

void TQELQuery::DoAfterPost()
{
    // During loading or without a database the inherited step runs and nothing more. With a
    // database but no live write under way, the method stops before the inherited step.
    const bool live = !EnAlimentation && EcritureLive() && PostEnCours;
    if (!EnAlimentation && DataBase() && !live)
        return;
    TQELDataSet::DoAfterPost();
    if (!live)
        return;
    TQELDataBase* base = DataBase();
    int idx = -1;
    const QString table = NomTable();
    // A cached copy follows the engine's table. After an edit the row is found by its old key,
    // since the edit may have changed the key itself.
    if (base->TableIndexEnCache(table, idx)) {
        if (StatePrecedent == dsEdit)
            base->ModifierEnregTableEnCache(this, table, AnciennesValeurClePrimaire);
        else
            base->AjouterEnregTableEnCache(this, table, NouvellesValeurChamps);
    }
    PostEnCours = false;
    ListeChampsModifies.clear();
    ListeChampsClePrimaireModifies.clear();
    ListeValeursChampsMemo.clear();
    NouvellesValeurChamps.clear();
}

void TQELQuery::InternalDelete()
{
    if (!EnAlimentation) {
        if (OperationInterneEnCours())
            throw TQELDALException(QStringLiteral("Opération interne en cours !"));
        if (EcritureLive()) {
            VerifierConnexion();
            TQELDataBase* base = BaseVerifiee();
            // The engine deletes first, so a refusal leaves the row in memory. The cached row
            // follows while the current record can still give its key, and the memory row goes
            // last.
            base->Moteur()->Supprimer(this);
            int idx = -1;
            if (base->TableIndexEnCache(NomTable(), idx))
                base->SupprimerEnregTableEnCache(NomTable(), ObtenirValeursClePrimaire());
        }
    }
    TQELDataSet::InternalDelete();
}
