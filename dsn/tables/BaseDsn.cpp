/*
 * Derives the DSN database schema from the proxy class descriptions and writes the dossier part of
 * it as structure lines. Construire works in two passes: it names the tables and their prefixes,
 * then builds the columns, because a reference needs the id name of a table that may come later in
 * the list. The result is built once, on the first call to Tables, and the lookups and the
 * structure export read it from there. Table and column names follow from class names, member
 * names and class order, so changing one of these changes the schema.
 */
#include "dsn/tables/BaseDsn.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

// Starts a new word at each capital: DsnControle gives DSN and CONTROLE. Consecutive capitals
// become one-letter words.
QStringList Mots(QStringView Nom)
{
    QStringList mots;
    for (QChar c : Nom) {
        // The isEmpty test opens a first word for a name starting in lower case; last() would
        // otherwise be called on an empty list.
        if (c.isUpper() || mots.isEmpty())
            mots.append(QString());
        mots.last().append(c.toUpper());
    }
    return mots;
}

// One word gives its first 3 letters, or 4 on the second try: VERSEMENT gives VER, then VERS.
// Several words give 1 or 2 letters each: DSN_CONTROLE gives DC, then DSCO.
QString Prefixe(const QStringList& Mots, int Lettres)
{
    if (Mots.size() == 1)
        return Mots.front().left(Lettres == 1 ? 3 : 4);
    QString p;
    for (const QString& m : Mots)
        p += m.left(Lettres);
    return p;
}

// A class not named here falls into the dossier base, which also decides its prefix set, its
// possible references and its text type.
TBaseDsnStockage BaseDe(QLatin1StringView Classe)
{
    return Classe == QLatin1StringView("ListeDsn") || Classe == QLatin1StringView("DsnControle")
            || Classe == QLatin1StringView("CodeTypePers")
        ? TBaseDsnStockage::Commune
        : TBaseDsnStockage::Dossier;
}

// The firm and the collaborator travel to the component; it keeps them in
// memory only.
bool Stockee(QLatin1StringView Classe)
{
    return Classe != QLatin1StringView("Cabinet") && Classe != QLatin1StringView("Collaborateur");
}

// Matters for the common base only; in the dossier base, text other than dates is MEMO anyway.
bool TexteLong(QStringView NomNet)
{
    return NomNet == u"Msg" || NomNet == u"DateValeurs";
}

TColonneDsn ColonneId(const QString& Prefixe, const TProprieteProxyDsn* Propriete)
{
    TColonneDsn c;
    c.Propriete = Propriete;
    c.Nom = Prefixe + QStringLiteral("_ID");
    c.Type = QStringLiteral("AUTOINC");
    c.Taille = 8;
    c.Cle = true;
    return c;
}

// The letter after the prefix tells the type: I_ for integers, R_ for doubles, B_ for booleans,
// none for 64-bit integers and text. A double MontantCalc in a table prefixed PRI becomes
// PRI_R_MONTANT_CALC.
TColonneDsn ColonnePropriete(const TTableDsn& Table, const TProprieteProxyDsn& P, const QHash<QString, QString>& Ids)
{
    TColonneDsn c;
    c.Propriete = &P;
    const QString nom = P.Nom();
    const QString mot = TablesBaseDsn::MajusculesSoulignees(QString::fromLatin1(P.Membre));
    const QString prefixe = Table.Prefixe + u'_';
    c.Defaut = QStringLiteral("0");
    switch (P.Type) {
    case TTypePontDsn::Int64:
        // DsnId loses its last two letters and, if Dsn is a table of the same base, the column
        // takes that table's id name, DSN_ID, without its own prefix. Otherwise it stays an
        // ordinary prefixed column.
        if (nom.endsWith(u"Id") && Ids.contains(nom.chopped(2))) {
            c.Nom = Ids.value(nom.chopped(2));
            c.Reference = true;
        } else {
            c.Nom = prefixe + mot;
        }
        c.Type = QStringLiteral("BIGINT");
        c.Taille = 8;
        break;
    case TTypePontDsn::Int32:
        c.Nom = prefixe + QStringLiteral("I_") + mot;
        c.Type = QStringLiteral("INTEGER");
        c.Taille = 4;
        break;
    case TTypePontDsn::Double:
        c.Nom = prefixe + QStringLiteral("R_") + mot;
        c.Type = QStringLiteral("DOUBLE");
        c.Taille = 8;
        break;
    case TTypePontDsn::Boolean:
        c.Nom = prefixe + QStringLiteral("B_") + mot;
        c.Type = QStringLiteral("BOOLEAN");
        c.Taille = 1;
        break;
    default:
        // An entered amount is text on the proxy but a nullable double in the base, so that
        // nothing entered (NULL) stays distinct from an entered 0.
        if (P.Conversion == TConversionDsn::Saisi) {
            c.Nom = prefixe + QStringLiteral("R_") + mot;
            c.Type = QStringLiteral("DOUBLE");
            c.Taille = 8;
            c.Nullable = true;
            c.Defaut = QStringLiteral("NULL");
            break;
        }
        c.Nom = prefixe + mot;
        const bool date = P.Conversion == TConversionDsn::Date || P.Conversion == TConversionDsn::DateHeure
            || P.Conversion == TConversionDsn::Mois;
        // Dates are ruled out first and stay short VARCHAR columns in both bases.
        const bool memo = !date && (Table.Base == TBaseDsnStockage::Dossier || TexteLong(nom));
        c.Type = memo ? QStringLiteral("MEMO") : QStringLiteral("VARCHAR");
        c.Taille = memo ? 0 : date ? 14 : 255;
        c.Defaut = QStringLiteral("\"\"");
        break;
    }
    return c;
}

std::vector<TTableDsn> Construire()
{
    std::vector<TTableDsn> tables;
    // Prefixes are given in alphabetical order of the classes, base by base.
    QSet<QString> pris[2];
    // Indexed by the storage value, like the prefixes: two bases may use the same prefix, and a
    // reference never points to the other base. The enum values must stay 0 and 1.
    QHash<QString, QString> ids[2];
    for (const TClasseProxyDsn& classe : TablesProxiesDsn::Classes()) {
        const QLatin1StringView nom(classe.Nom);
        if (!Stockee(nom))
            continue;
        TTableDsn t;
        t.Classe = &classe;
        t.Base = BaseDe(nom);
        const QStringList mots = Mots(QString(nom));
        t.Nom = mots.join(u'_');
        QSet<QString>& prisBase = pris[static_cast<int>(t.Base)];
        t.Prefixe = Prefixe(mots, 1);
        // The first class to claim a short prefix keeps it and a later one takes the longer form.
        // A class added earlier in the order can thus rename the columns of an existing table.
        if (prisBase.contains(t.Prefixe))
            t.Prefixe = Prefixe(mots, 2);
        // A second clash stops the construction, since two tables of one base would otherwise
        // share their id name and references would become ambiguous.
        if (prisBase.contains(t.Prefixe))
            throw std::logic_error("préfixe de table DSN en double : " + t.Prefixe.toStdString());
        prisBase.insert(t.Prefixe);
        ids[static_cast<int>(t.Base)].insert(QString(nom), t.Prefixe + QStringLiteral("_ID"));
        // Comes last because the move empties t, whose prefix is still needed by the two inserts
        // above.
        tables.push_back(std::move(t));
    }
    for (TTableDsn& t : tables) {
        // The key is added first and on its own; the loop then skips Id, which would otherwise get
        // a second column. Read-only properties get none.
        t.Colonnes.push_back(ColonneId(t.Prefixe, t.Classe->Trouver(u"Id")));
        for (const TProprieteProxyDsn& p : t.Classe->Proprietes)
            if (!p.LectureSeule() && p.Nom() != u"Id")
                t.Colonnes.push_back(ColonnePropriete(t, p, ids[static_cast<int>(t.Base)]));
    }
    return tables;
}

} // namespace

// Fields are table, column, type, size, text flag, key flag and default, for example
// VERSEMENT;VER_R_MTT_PAS;DOUBLE;8;N;N;0. A key leaves the default empty.
QString TColonneDsn::LigneStructure(const QString& Table) const
{
    const bool texte = Type == u"VARCHAR" || Type == u"MEMO";
    return QStringList{Table,
                       Nom,
                       Type,
                       QString::number(Taille),
                       texte ? QStringLiteral("O") : QStringLiteral("N"),
                       Cle ? QStringLiteral("O") : QStringLiteral("N"),
                       Cle ? QString() : Defaut}
        .join(u';');
}

// Searches by property name, not column name. Null means that the property is unknown or has no
// column, as with read-only ones.
const TColonneDsn* TTableDsn::Colonne(QStringView NomNet) const
{
    for (const TColonneDsn& c : Colonnes)
        if (c.Propriete && QStringView(c.Propriete->NomNet) == NomNet)
            return &c;
    return nullptr;
}

const TColonneDsn* TTableDsn::ReferenceVers(const TTableDsn& Parent) const
{
    // Comparing names is enough because a reference carries its parent's id name. This holds
    // within one base only, where prefixes are unique.
    for (const TColonneDsn& c : Colonnes)
        if (c.Reference && c.Nom == Parent.Id().Nom)
            return &c;
    return nullptr;
}

QString TablesBaseDsn::MajusculesSoulignees(QStringView Nom)
{
    return Mots(Nom).join(u'_');
}

std::span<const TTableDsn> TablesBaseDsn::Tables()
{
    // Initialised once, even with concurrent first calls, and never changed, so pointers and spans
    // handed out stay valid. If Construire throws, the next call tries again.
    static const std::vector<TTableDsn> tables = Construire();
    return tables;
}

// Expects the class name, such as Versement, not the table name; null for the classes that are not
// stored.
const TTableDsn* TablesBaseDsn::Table(QStringView Classe)
{
    for (const TTableDsn& t : Tables())
        if (QLatin1StringView(t.Classe->Nom) == Classe)
            return &t;
    return nullptr;
}

QStringList TablesBaseDsn::LignesStructureDossier(int Version)
{
    // PARAMETRE has no proxy class, so it is written by hand in all three sections, which must be
    // kept in step. Its key is the pair of section and entry.
    QStringList champs{QStringLiteral("#STRUCTURE - VERSION:%1").arg(Version),
                       QStringLiteral("PARAMETRE;PAR_SECTION;VARCHAR;100;O;O;\"\""),
                       QStringLiteral("PARAMETRE;PAR_ENTREE;VARCHAR;100;O;O;\"\""),
                       QStringLiteral("PARAMETRE;PAR_VAL;VARCHAR;255;O;N;\"\"")};
    QStringList index{QStringLiteral("#INDEX"), QStringLiteral("PARAMETRE;PRIMARY;P;PAR_SECTION;A;PAR_ENTREE;A")};
    QStringList noms{QStringLiteral("#TABLES"), QStringLiteral("PARAMETRE")};
    for (const TTableDsn& t : Tables()) {
        if (t.Base != TBaseDsnStockage::Dossier)
            continue;
        for (const TColonneDsn& c : t.Colonnes)
            champs.append(c.LigneStructure(t.Nom));
        index.append(t.Nom + QStringLiteral(";PRIMARY;P;") + t.Id().Nom + QStringLiteral(";A"));
        // Each reference gets a secondary index named after its column: VER_ID in PRIME gives
        // PRIME;VER_ID;I;VER_ID;A.
        for (const TColonneDsn& c : t.Colonnes)
            if (c.Reference)
                index.append(t.Nom + u';' + c.Nom + QStringLiteral(";I;") + c.Nom + QStringLiteral(";A"));
        noms.append(t.Nom);
    }
    return champs + index + noms;
}
