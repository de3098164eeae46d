/*
 * Builds MySQL bases from structure files and records in the common base which structure versions
 * were installed. The common installation loads its four files before the first change on the
 * server, completes both bases, and only then writes the version rows, since these go into tables
 * of the common base. A client file's base first goes through the duplicate removal, then through
 * the structure routine. Version rows are tested before insertion and the parameter row is
 * overwritten, so an installation can be run again on existing bases.
 */
#include "console/base/InstallationBases.h"

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/database/QELFichierStructure.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>

namespace {

// The last line is ended with CR LF too, so an empty list still gives one CR LF.
QString Texte(const QStringList& Lignes)
{
    return Lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// One version row of a type, unless that version is already recorded.
void EnregistrerVersion(TQELConnexionMySQL& Cnx, const QString& Base, TypeBdd T, const QStringList& Lignes)
{
    // Only the first line carries the version. An empty list yields an empty text here, hence
    // version -1, instead of an access out of range.
    const int Version = TInstallationBases::ExtraireVersionStruct(Lignes.value(0));
    const QString Table = u'`' + Base + QStringLiteral("`.VERSION_BASE");
    // Type and version are integers and go straight into the statement; the structure texts, which
    // may hold quotes, are bound as parameters further down.
    const QString Type = QString::number(static_cast<int>(T));
    if (!Cnx.Lignes(QStringLiteral("SELECT 1 FROM ") + Table + QStringLiteral(" WHERE VB_I_TYPE = ") + Type
                    + QStringLiteral(" AND VB_I_VERSION = ") + QString::number(Version))
             .isEmpty())
        return;
    // The DSN component reads its base's structure as the description
    // (its version) and the script (the file's text); the console reads the
    // same text as the structure file.
    const QString texte = Texte(Lignes);
    if (T == tbDsn)
        Cnx.ExecuterParametree(QStringLiteral("INSERT INTO ") + Table
                                   + QStringLiteral(" (VB_I_TYPE, VB_I_VERSION, VB_BLOB_INI, VB_BLOB_STRUCT, "
                                                    "VB_BLOB_STRUCT_DAL) VALUES (?, ?, ?, ?, ?)"),
                               {static_cast<int>(T), Version, QString::number(Version), texte, texte});
    else
        Cnx.ExecuterParametree(QStringLiteral("INSERT INTO ") + Table
                                   + QStringLiteral(" (VB_I_TYPE, VB_I_VERSION, VB_BLOB_STRUCT_DAL) VALUES (?, ?, ?)"),
                               {static_cast<int>(T), Version, texte});
}

// Bases made before the unique keys of the tracking rows and the carried
// reference values may hold the duplicates that concurrent period closings
// wrote: the key is added keeping the first row of each, which the structure
// routine (that only adds) could not do.
void DedoublonnerAvantCles(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // Index is the name looked up to know whether the key is already there; Colonnes is the column
    // list the new key is made of. Both must match the structure file, or the structure routine
    // would not recognise the key as present.
    const struct
    {
        const char* Table;
        const char* Index;
        const char* Colonnes;
    } Cles[] = {
        {"DONNEES_ZOVIVIVAZUD_BULLETIN", "SUIVI_UNIQUE", "DSB_PERIODE, CTT_ID, DSB_PERIODE_REGUL"},
        {"VALEUR_REFERENCE", "REF_PERIODE_CTT", "REF_ID, VR_PERIODE, CTT_ID"},
    };
    for (const auto& c : Cles) {
        // One row of two counts: the table, then the entries of its index. STATISTICS holds one
        // entry per indexed column, so a three-column key already present counts 3 and not 1,
        // which is why the test below compares with 0.
        const QList<QStringList> table = Cnx.Lignes(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                           "TABLE_NAME = '%2'), (SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                           "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2' AND INDEX_NAME = '%3')")
                .arg(Base, QString::fromLatin1(c.Table).toLower(), QLatin1String(c.Index)));
        // Counts (1, 0) mean a table still without its key, the one case to treat. (0, 0) is a
        // base not made yet, left to the structure routine; (1, 3) is a base already treated; an
        // empty result is skipped as well.
        if (table.value(0).value(0) != QLatin1String("1") || table.value(0).value(1) != QLatin1String("0"))
            continue;
        // IGNORE makes the server drop the rows that collide on the new key instead of refusing
        // it: two rows with the same REF_ID, VR_PERIODE and CTT_ID leave one. Rows with a NULL in
        // a key column do not collide.
        Cnx.Executer(
            QStringLiteral("ALTER IGNORE TABLE `%1`.`%2` ADD UNIQUE KEY `%3` (%4)")
                .arg(Base, QString::fromLatin1(c.Table).toLower(), QLatin1String(c.Index), QLatin1String(c.Colonnes)));
    }
}

} // namespace

QString TInstallationBases::FichierStructure(const QString& Dossier, TypeBdd T)
{
    return QDir(Dossier).filePath(TQelTableVersionBase::GetNomFichier(T, QStringLiteral(".STRUCT")));
}

int TInstallationBases::ExtraireVersionStruct(const QString& Struct)
{
    // Cutting at LF and then at CR gives the same first line whether the text has Unix or Windows
    // line ends.
    const QString Ligne = Struct.section(u'\n', 0, 0).section(u'\r', 0, 0);
    const qsizetype p = Ligne.indexOf(QStringLiteral(" - VERSION:"));
    if (Struct.isEmpty() || p < 0)
        return -1;
    // The marker is 11 characters long: in "PAIE - VERSION:42" it starts at 4, so the number is
    // read from position 15 and gives 42.
    return StrToInt(Ligne.mid(p + 11));
}

void TInstallationBases::InstallerBasesCommunes(TQELConnexionMySQL& Cnx, const QString& Dossier, const QString& Prefixe)
{
    // All four files are read first, so a file whose loading raises stops the installation before
    // a base is touched.
    const QStringList Zovivivazud = QELFichierStructure::ChargerFichier(FichierStructure(Dossier, tbZovivivazud));
    const QStringList CPaieQel = QELFichierStructure::ChargerFichier(FichierStructure(Dossier, tbCPaieQel));
    const QStringList Paie = QELFichierStructure::ChargerFichier(FichierStructure(Dossier, tbPaie));
    const QStringList Dsn = QELFichierStructure::ChargerFichier(FichierStructure(Dossier, tbDsn));

    QELStructureBase::CreerOuCompleter(Cnx, Prefixe + NomBaseZovivivazud(), Zovivivazud);
    // Lowered once and reused, so that the base completed and the base named in the statements
    // below are the same.
    const QString Commune = (Prefixe + NomBaseCPaieQel()).toLower();
    QELStructureBase::CreerOuCompleter(Cnx, Commune, CPaieQel);

    EnregistrerVersion(Cnx, Commune, tbZovivivazud, Zovivivazud);
    EnregistrerVersion(Cnx, Commune, tbPaie, Paie);
    EnregistrerVersion(Cnx, Commune, tbDsn, Dsn);
    // Unlike the rows above, which keep one entry per version, this parameter holds only the
    // current version. The update branch relies on a unique key over section and entry; without
    // one, each run would add a row. The version is bound twice, for the insertion and for the
    // update.
    const QString Version = QString::number(ExtraireVersionStruct(CPaieQel.value(0)));
    Cnx.ExecuterParametree(QStringLiteral("INSERT INTO `") + Commune
                               + QStringLiteral("`.PARAMETRE (PAR_SECTION, PAR_ENTREE, PAR_VAL) VALUES "
                                                "('VERSION', 'VERSION_BASE', ?) ON DUPLICATE KEY UPDATE PAR_VAL = ?"),
                           {Version, Version});
}

void TInstallationBases::InstallerBaseDossier(TQELConnexionMySQL& Cnx, const QString& Dossier, const QString& Code,
                                              const QString& Prefixe)
{
    const QString base = (Prefixe + NomBaseDossier(Code)).toLower();
    // Must come before the structure routine, whose attempt to add a unique key would fail on
    // duplicate rows. On a new base it finds no table and changes nothing.
    DedoublonnerAvantCles(Cnx, base);
    QELStructureBase::CreerOuCompleterFichier(Cnx, base, FichierStructure(Dossier, tbPaie));
}

void TInstallationBases::InstallerBaseDsn(TQELConnexionMySQL& Cnx, const QString& Dossier, const QString& Code,
                                          const QString& Prefixe)
{
    QELStructureBase::CreerOuCompleterFichier(Cnx, Prefixe + NomBaseDsn(Code), FichierStructure(Dossier, tbDsn));
}
