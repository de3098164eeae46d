/*
 * Fetches the newest stored version and structure texts of a base type and writes the texts as
 * files in a "Struct" working folder. Both constructors finish by preparing that folder, so the
 * file-writing calls can rely on it. Queries pass through Ouvrir, which turns an empty or null
 * answer into an exception, and the texts then pass through Ecrire, which returns the path
 * written. File names depend on the type alone, so a second export of the same type replaces the
 * first.
 */
#include "data/database/QelTableVersionBase.h"

#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/database/QELFichierStructure.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QSaveFile>

TQelTableVersionBase::TQelTableVersionBase(const QString& DataBase, const QString& Nom, const QString& Mdp,
                                           const QString& Utilisateur, const QString& RepTemp)
{
    // Held locally until Open succeeds: an exception on the way frees the base.
    auto base = std::make_unique<TQELDataBase>();
    base->SetDatabaseName(Nom);
    base->CreerMoteur(ChoisirClasseMoteur(DataBase), DataBase, Mdp, Nom, QString(), Utilisateur);
    base->Open();
    FConnexionPropre = std::move(base);
    // FConnexionPropre settles who frees the base; the queries use FConnexion, which is set in
    // both constructors.
    FConnexion = FConnexionPropre.get();
    DefinirRepertoire(RepTemp);
}

TQelTableVersionBase::TQelTableVersionBase(TQELDataBase* Connexion, const QString& RepTemp) : FConnexion(Connexion)
{
    DefinirRepertoire(RepTemp);
}

// Defined here because the unique_ptr needs the full TQELDataBase, which the header only
// forward-declares.
TQelTableVersionBase::~TQelTableVersionBase() = default;

void TQelTableVersionBase::DefinirRepertoire(const QString& RepTemp)
{
    const QString dossier = RepTemp.isEmpty() ? RepertoireTemporaire() : RepTemp;
    // The parent folder must already exist; mkpath below is there for the "Struct" level.
    if (!DirectoryExists(dossier))
        throw Exception(Format(QStringLiteral("Le répertoire \"%s\" n'existe pas"), {dossier}));
    // The inner call puts a separator before "Struct" and the outer one after it, so Ecrire can
    // append a bare file name.
    FRepFichiers = IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(dossier) + QStringLiteral("Struct"));
    QDir().mkpath(PathToNative(FRepFichiers));
}

QString TQelTableVersionBase::GetNomFichier(TypeBdd T, const QString& Suffixe)
{
    // tbPaie with ".SQL" gives "DB_PAIE.SQL"; tbInconnu gives the suffix alone.
    switch (T) {
    case tbDsn: return QStringLiteral("DSN") + Suffixe;
    case tbPaie: return QStringLiteral("DB_PAIE") + Suffixe;
    case tbCPaieQel: return QStringLiteral("DB_C_PAIEQEL") + Suffixe;
    case tbZovivivazud: return QStringLiteral("DB_C_ZOVIVIVAZUD_PAIE") + Suffixe;
    case tbInconnu: break;
    }
    return Suffixe;
}

// T serves the error message; the filter on the type is already in Requete. The null test looks at
// the first column, so the order of the selected columns matters.
std::unique_ptr<TQELDataSet> TQelTableVersionBase::Ouvrir(const QString& Requete, TypeBdd T)
{
    std::unique_ptr<TQELDataSet> r = FConnexion->OuvrirLecture(Requete);
    // A type the table does not know reads as no row, or as a null maximum.
    if (r->IsEmpty() || r->Fields(0)->IsNull())
        throw Exception(
            Format(QStringLiteral("Structure de base de données de type %d introuvable"), {static_cast<int>(T)}));
    return r;
}

int TQelTableVersionBase::GetVersionBase(TypeBdd T)
{
    // tbCPaieQel keeps its version in PARAMETRE, not in VERSION_BASE. Both queries name their
    // column VER, so one read serves both. The enum's position is the value compared with
    // VB_I_TYPE (tbPaie is 2), so reordering TypeBdd would select other rows.
    const QString requete = T == tbCPaieQel
        ? QStringLiteral("SELECT PAR_VAL AS VER FROM PARAMETRE WHERE PAR_SECTION = \"VERSION\" AND PAR_ENTREE = "
                         "\"VERSION_BASE\"")
        : QStringLiteral("SELECT MAX(VB_I_VERSION) AS VER FROM VERSION_BASE WHERE VB_I_TYPE = ")
            + QString::number(static_cast<int>(T));
    const std::unique_ptr<TQELDataSet> r = Ouvrir(requete, T);
    return r->FieldByName(QStringLiteral("VER"))->AsInteger();
}

QString TQelTableVersionBase::Ecrire(const QString& Texte, const QString& Nom)
{
    QString texte = Texte;
    // A memo read from the table may end with one NUL character.
    if (texte.endsWith(QChar(0)))
        texte.chop(1);
    const QString chemin = FRepFichiers + Nom;
    QSaveFile f(PathToNative(chemin));
    // QSaveFile replaces the target at commit, so a failed open, write or commit leaves an earlier
    // file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(AnsiEncoder(texte)) < 0 || !f.commit())
        throw EInOutError(
            Format(QStringLiteral("Impossible d'écrire le fichier \"%s\" : %s"), {chemin, f.errorString()}));
    return chemin;
}

QString TQelTableVersionBase::GetFichierStructureDal(TypeBdd T)
{
    // Both %0:d take argument 0, so one type value fills the outer filter and the subquery.
    const QString requete = Format(
        QStringLiteral("SELECT VB_BLOB_STRUCT_DAL FROM VERSION_BASE WHERE (VB_I_TYPE = %0:d) AND (VB_I_VERSION IN "
                       "(SELECT MAX(VB_I_VERSION) FROM VERSION_BASE WHERE (VB_I_TYPE = %0:d)))"),
        {static_cast<int>(T)});
    const std::unique_ptr<TQELDataSet> r = Ouvrir(requete, T);
    return Ecrire(r->Fields(0)->AsString(), GetNomFichier(T, QStringLiteral(".STRUCT")));
}

void TQelTableVersionBase::GetFichierStructureQelSql(TypeBdd T, QString& FichierIni, QString& FichierSql)
{
    const QString requete = Format(
        QStringLiteral("SELECT VB_BLOB_INI, VB_BLOB_STRUCT FROM VERSION_BASE WHERE (VB_I_TYPE = %0:d) AND "
                       "(VB_I_VERSION IN (SELECT MAX(VB_I_VERSION) FROM VERSION_BASE WHERE (VB_I_TYPE = %0:d)))"),
        {static_cast<int>(T)});
    const std::unique_ptr<TQELDataSet> r = Ouvrir(requete, T);
    // The INI file is written first; if the SQL file then fails, the INI file stays on disk and
    // FichierIni is already set.
    FichierIni =
        Ecrire(r->FieldByName(QStringLiteral("VB_BLOB_INI"))->AsString(), GetNomFichier(T, QStringLiteral(".INI")));
    FichierSql =
        Ecrire(r->FieldByName(QStringLiteral("VB_BLOB_STRUCT"))->AsString(), GetNomFichier(T, QStringLiteral(".SQL")));
}
