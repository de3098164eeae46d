#include "data/engines/mysql/QELStructureBase.h"

#include "data/engines/mysql/QELConnexionMySQL.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <map>

namespace {

// Names come from our own files, but they are checked all the same: a name
// is letters, digits and "_" only, so that quoting it cannot be undone.
QString Nom(const QString& N)
{
    static const QRegularExpression Valide(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!Valide.match(N).hasMatch())
        throw EQELStructureBase(QStringLiteral("Nom incorrect dans la structure : \"%1\"").arg(N));
    return u'`' + N + u'`';
}

QString TexteSQL(QString T)
{
    T.replace(u'\\', QStringLiteral("\\\\"));
    T.replace(u'\'', QStringLiteral("''"));
    return u'\'' + T + u'\'';
}

QString TypeSQL(const TEnregStructureChamp& C)
{
    const QString& T = C.Type;
    const int Taille = C.Taille.trimmed().toInt();
    if (T == u"VARCHAR") {
        if (Taille <= 0)
            throw EQELStructureBase(
                QStringLiteral("Taille incorrecte pour le champ %1 de la table %2").arg(C.Champ, C.Table));
        return QStringLiteral("VARCHAR(%1)").arg(Taille);
    }
    static const QHash<QString, QString> Types = {
        {QStringLiteral("MEMO"), QStringLiteral("LONGTEXT")},
        {QStringLiteral("SMALLINT"), QStringLiteral("SMALLINT")},
        {QStringLiteral("INTEGER"), QStringLiteral("INT")},
        {QStringLiteral("BIGINT"), QStringLiteral("BIGINT")},
        {QStringLiteral("BOOLEAN"), QStringLiteral("TINYINT(1)")},
        {QStringLiteral("FLOAT"), QStringLiteral("DOUBLE")},
        {QStringLiteral("DOUBLE"), QStringLiteral("DOUBLE")},
        {QStringLiteral("DECIMAL"), QStringLiteral("DECIMAL(19,4)")},
        {QStringLiteral("TIMESTAMP"), QStringLiteral("DATETIME")},
        {QStringLiteral("DATETIME"), QStringLiteral("DATETIME")},
        {QStringLiteral("DATE"), QStringLiteral("DATE")},
        {QStringLiteral("BLOB"), QStringLiteral("LONGBLOB")},
    };
    if (T == u"AUTOINC")
        return Taille == 8 ? QStringLiteral("BIGINT") : QStringLiteral("INT");
    const auto It = Types.constFind(T);
    if (It == Types.constEnd())
        throw EQELStructureBase(
            QStringLiteral("Type \"%1\" inconnu pour le champ %2 de la table %3").arg(T, C.Champ, C.Table));
    return *It;
}

bool EstTexte(const QString& Type)
{
    return Type == u"VARCHAR" || Type == u"MEMO";
}

bool EstNombre(const QString& Type)
{
    return Type == u"SMALLINT" || Type == u"INTEGER" || Type == u"BIGINT" || Type == u"FLOAT" || Type == u"DOUBLE"
        || Type == u"DECIMAL";
}

// The DEFAULT clause, empty for a null default.
QString Defaut(const TEnregStructureChamp& C)
{
    const QString D = C.Defaut;
    if (C.Type == u"AUTOINC" || D.isEmpty() || D.compare(u"NULL", Qt::CaseInsensitive) == 0)
        return {};
    if (D == u"\"\"") {
        if (!EstTexte(C.Type))
            throw EQELStructureBase(QStringLiteral("Valeur par défaut \"\" impossible pour le champ %1 de la table %2")
                                        .arg(C.Champ, C.Table));
        return QStringLiteral(" DEFAULT ''");
    }
    if (C.Type == u"BOOLEAN")
        return D.compare(u"VRAI", Qt::CaseInsensitive) == 0 ? QStringLiteral(" DEFAULT 1")
                                                            : QStringLiteral(" DEFAULT 0");
    if (EstNombre(C.Type)) {
        bool Ok = false;
        QString N = D.trimmed();
        N.replace(u',', u'.');
        N.toDouble(&Ok);
        if (!Ok)
            throw EQELStructureBase(
                QStringLiteral("Valeur par défaut \"%1\" incorrecte pour le champ %2 de la table %3")
                    .arg(D, C.Champ, C.Table));
        return QStringLiteral(" DEFAULT ") + N;
    }
    if (C.Type == u"BLOB")
        throw EQELStructureBase(
            QStringLiteral("Valeur par défaut impossible pour le champ %1 de la table %2").arg(C.Champ, C.Table));
    return QStringLiteral(" DEFAULT ") + TexteSQL(D);
}

struct TTable
{
    std::vector<const TEnregStructureChamp*> Champs;
    std::vector<const TEnregStructureIndex*> Index;
};

// What the base already holds, names upper-cased.
struct TExistant
{
    QSet<QString> Tables;
    QSet<QString> Colonnes; // TABLE.COLONNE
    QSet<QString> Index;    // TABLE.INDEX, the primary key as TABLE.PRIMARY
};

TExistant LireExistant(TQELConnexionMySQL& Cnx, const QString& Base)
{
    TExistant E;
    const QString Schema = Cnx.Litteral(Base);
    for (const QStringList& L :
         Cnx.Lignes(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") + Schema))
        E.Tables.insert(L.value(0).toUpper());
    for (const QStringList& L : Cnx.Lignes(
             QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ")
             + Schema))
        E.Colonnes.insert(L.value(0).toUpper() + u'.' + L.value(1).toUpper());
    for (const QStringList& L :
         Cnx.Lignes(QStringLiteral("SELECT DISTINCT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS "
                                   "WHERE TABLE_SCHEMA = ")
                    + Schema))
        E.Index.insert(L.value(0).toUpper() + u'.' + L.value(1).toUpper());
    return E;
}

QString CleIndex(const TEnregStructureIndex& I)
{
    return I.Table.toUpper() + u'.' + (I.Prop == u"P" ? QStringLiteral("PRIMARY") : I.Index.toUpper());
}

// The file's tables in file order, each with its fields and indexes; every
// definition is built once here so that a bad line stops everything before
// the first statement.
std::vector<std::pair<QString, TTable>> Tables(const TTableStructure& Struct, const TTableIndexStructure& Index)
{
    std::vector<std::pair<QString, TTable>> Resultat;
    std::map<QString, size_t> Position;
    auto TableDe = [&](const QString& Nom) -> TTable& {
        const auto [It, Nouveau] = Position.try_emplace(Nom, Resultat.size());
        if (Nouveau)
            Resultat.emplace_back(Nom, TTable{});
        return Resultat[It->second].second;
    };
    for (const TEnregStructureChamp& C : Struct.Enregistrements()) {
        QELStructureBase::DefinitionColonne(C);
        TableDe(C.Table).Champs.push_back(&C);
    }
    for (const TEnregStructureIndex& I : Index.Enregistrements()) {
        const QString Table = I.Table.toUpper();
        if (!Position.count(Table))
            throw EQELStructureBase(
                QStringLiteral("Index %1 sur la table %2 qui n'a aucun champ").arg(I.Index, I.Table));
        for (const QString& Champ : I.Champs.split(u';', Qt::SkipEmptyParts))
            if (!Struct.Trouver(Table, Champ.toUpper()))
                throw EQELStructureBase(
                    QStringLiteral("Index %1 de la table %2 sur le champ inconnu %3").arg(I.Index, I.Table, Champ));
        QELStructureBase::DefinitionIndex(I);
        TableDe(Table).Index.push_back(&I);
    }
    return Resultat;
}

} // namespace

QString QELStructureBase::DefinitionColonne(const TEnregStructureChamp& C)
{
    QString D = Nom(C.Champ) + u' ' + TypeSQL(C);
    if (C.NullInterdit.compare(u"O", Qt::CaseInsensitive) == 0 || C.Type == u"AUTOINC")
        D += QStringLiteral(" NOT NULL");
    D += Defaut(C);
    if (C.Type == u"AUTOINC")
        D += QStringLiteral(" AUTO_INCREMENT");
    return D;
}

QString QELStructureBase::DefinitionIndex(const TEnregStructureIndex& I)
{
    const QStringList Champs = I.Champs.split(u';', Qt::SkipEmptyParts);
    const QStringList Tri = I.Tri.split(u';');
    if (Champs.isEmpty())
        throw EQELStructureBase(QStringLiteral("Index %1 de la table %2 sans champ").arg(I.Index, I.Table));
    QStringList Colonnes;
    for (qsizetype i = 0; i < Champs.size(); ++i)
        Colonnes.append(Nom(Champs[i])
                        + (Tri.value(i).compare(u"D", Qt::CaseInsensitive) == 0 ? QStringLiteral(" DESC") : QString()));
    const QString Liste = u'(' + Colonnes.join(QStringLiteral(", ")) + u')';
    if (I.Prop == u"P")
        return QStringLiteral("PRIMARY KEY ") + Liste;
    return (I.Prop == u"U" ? QStringLiteral("UNIQUE KEY ") : QStringLiteral("KEY ")) + Nom(I.Index) + u' ' + Liste;
}

QStringList QELStructureBase::CreerOuCompleter(TQELConnexionMySQL& Connexion, const QString& BaseDonnee,
                                               const QStringList& LignesStructure)
{
    TTableStructure Struct;
    TTableIndexStructure Index;
    QStringList ListeTables;
    QELFichierStructure::Lire(LignesStructure, Struct, Index, ListeTables);
    const auto Liste = Tables(Struct, Index);

    const QString Base = BaseDonnee.toLower();
    const QString BaseQ = Nom(Base);
    QStringList Faites;
    auto Executer = [&](const QString& Requete) {
        Connexion.Executer(Requete);
        Faites.append(Requete);
    };

    const TExistant Existant = LireExistant(Connexion, Base);
    if (Connexion
            .Lignes(QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ")
                    + Connexion.Litteral(Base))
            .isEmpty())
        Executer(QStringLiteral("CREATE DATABASE ") + BaseQ + QStringLiteral(" CHARACTER SET utf8mb4"));

    for (const auto& [Table, T] : Liste) {
        const QString TableQ = BaseQ + u'.' + Nom(Table);
        QStringList Parties;
        if (!Existant.Tables.contains(Table)) {
            for (const TEnregStructureChamp* C : T.Champs)
                Parties.append(DefinitionColonne(*C));
            for (const TEnregStructureIndex* I : T.Index)
                Parties.append(DefinitionIndex(*I));
            Executer(QStringLiteral("CREATE TABLE ") + TableQ + QStringLiteral(" (")
                     + Parties.join(QStringLiteral(", ")) + QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
            continue;
        }
        // One ALTER per table: a new auto-increment column must arrive with
        // the key that holds it.
        for (const TEnregStructureChamp* C : T.Champs)
            if (!Existant.Colonnes.contains(Table + u'.' + C->Champ))
                Parties.append(QStringLiteral("ADD COLUMN ") + DefinitionColonne(*C));
        for (const TEnregStructureIndex* I : T.Index)
            if (!Existant.Index.contains(CleIndex(*I)))
                Parties.append(QStringLiteral("ADD ") + DefinitionIndex(*I));
        if (!Parties.isEmpty())
            Executer(QStringLiteral("ALTER TABLE ") + TableQ + u' ' + Parties.join(QStringLiteral(", ")));
    }
    return Faites;
}

QStringList QELStructureBase::CreerOuCompleterFichier(TQELConnexionMySQL& Connexion, const QString& Base,
                                                      const QString& Chemin)
{
    return CreerOuCompleter(Connexion, Base, QELFichierStructure::ChargerFichier(Chemin));
}
