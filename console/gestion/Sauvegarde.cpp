/*
 * Builds a client file's backup archive by collecting its members in a temporary folder and then
 * zipping them together. CreerFichierAps drives the sequence: lock check, SQL dumps, progress
 * rows, version file, second lock check, archive. Each step must succeed before the next starts,
 * and a path joins the member list once its file is written, so a false return or an exception on
 * the way ends the backup before the zip step. The static functions beside it work out archive
 * names and look up the filing-plan entry for backups.
 */
#include "console/gestion/Sauvegarde.h"

#include "clientbridge/wrappers/QELOutilsBase.h"
#include "console/base/InstallationBases.h"
#include "console/gestion/BasesGestion.h"
#include "console/gestion/GestionRestauration.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/serveur/RepriseConflits.h"
#include "data/bdd/UtilsDiversBdd.h"
#include "data/datasets/Field.h"
#include "data/database/QelTableVersionBase.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/archive/QELZip.h"
#include "foundation/files/QELChemin.h"
#include "foundation/platform/QELSysteme.h"
#include "foundation/platform/QELVersionFichier.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

const QString RequeteVersion = QStringLiteral(
    "SELECT PAR_VAL AS VER FROM PARAMETRE WHERE PAR_SECTION = \"VERSION\" AND PAR_ENTREE = \"VERSION_BASE\";");

// The structure version of a base; false when its row is missing.
bool LireVersion(const TQELPaieDatabase& Base, QString& Version)
{
    // Version is left untouched when the row is missing, so callers start from an empty string. A
    // row that holds an empty value still counts as found.
    auto q = Base.CreerQuery(RequeteVersion);
    if (q->IsEmpty())
        return false;
    Version = q->FieldByName(QStringLiteral("VER"))->AsString();
    return true;
}

} // namespace

TSauve::TSauve() = default;

// The column list here fixes which progress columns the ".svd" member carries, ADR_ID included.
// The restore refuses a column its table lacks, so a column added here must exist in the
// installations that will read the archive.
QString TSauve::RequeteAvancement(int AdresseIdDossier)
{
    return Format(QStringLiteral("SELECT AD_PERIODE, AD_ETAT_PERIODE, AD_NB_BUL_TOTAL, AD_PREPA_PAIE, "
                                 "AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, "
                                 "AD_NB_BUL_DIFFUSER, AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL, AD_NB_EVT_A_TRAITER, "
                                 "AD_PREPA_PAIE_A_VERIFIER, AD_BULLETIN_A_CALCULER, AD_DSN_A_CALCULER, "
                                 "AD_DSN_A_GENERER, AD_COMMENTAIRE, ADR_ID, AD_I_NB_SAL, AD_FICHE_PARAM_A_DISPO, "
                                 "AD_B_EN_COURS FROM AVANCEMENT_DOSSIER WHERE (ADR_ID = %d)"),
                  {AdresseIdDossier});
}

// Raises rather than returning false, so a running restore is told apart from an ordinary failed
// backup.
void TSauve::RefuserSiRestauration(const QString& CodeDossier)
{
    // Stays empty when the payroll base is absent, which lets the test below pass and leaves the
    // failure to the dump step.
    QString valeur;
    try {
        valeur = TGestionRestauration::RecupValeurAccesRestau(CodeDossier);
    } catch (const std::exception& e) {
        // A file without payroll base fails at its dumps, as before.
        if (!qelserveur::EstBaseAbsente(e))
            throw;
    }
    // Exactly "1" means locked; an empty or different value lets the backup go on.
    if (valeur == QLatin1String("1"))
        throw ERestaurationEnCours(QStringLiteral("TSauve.CreerFichierAps()"), TVerrouRestauration::MessageRefus);
}

bool TSauve::CreerFichierAps(const QString& CodeDossier, const QString& Chemin, int AdresseIdDossier)
{
    // A file being restored has no state worth keeping: refused before the
    // dumps, and again before the archive is written, so that a restore
    // that began meanwhile leaves no archive of its half-loaded bases.
    RefuserSiRestauration(CodeDossier);
    // A fresh folder of the owner's alone for each backup, removed with
    // everything in it when this function ends.
    QTemporaryDir dossier(IncludeTrailingPathDelimiter(QELChemin::GetCheminTemp()) + CodeDossier
                          + QStringLiteral("-XXXXXX"));
    if (!dossier.isValid())
        throw EInOutError(QStringLiteral("Impossible de créer le répertoire de travail de la sauvegarde : %1")
                              .arg(dossier.errorString()));
    const QString travail = QDir::toNativeSeparators(dossier.path());
    // Kept as text because the folder itself disappears with the local QTemporaryDir, on an early
    // return or an exception as well.
    FRepertoireTravail = travail;
    const QString prefixeFichier = travail + QDir::separator();
    QStringList fichiers;

    TServeurQELPaie& serveur = ObtenirServeurQELPaie();
    IOrsaClientServeur* facade = serveur.DllOrsa();
    if (!facade)
        return false;
    {
        // The maintenance login is given back before the archive is written.
        TQELOutilsBase outils;
        if (!outils.ConnectMaintenance(facade->LoginQelSys(), facade->PasswordQelSys(),
                                       facade->AdresseServeurDossiers()))
            return false;
        // The bases as the server names them (tests add a prefix).
        const QString basePaie = serveur.PrefixeBases() + TInstallationBases::NomBaseDossier(CodeDossier);
        const QString baseDsn = serveur.PrefixeBases() + TInstallationBases::NomBaseDsn(CodeDossier);
        // Dumps one base and lists the result. The service receives the name without ".gz" and the
        // file is expected with it: for code C1, the name "paie_C1.sql" must yield
        // "paie_C1.sql.gz" in the work folder. The success flag alone is not enough; the file must
        // also exist.
        auto sauver = [&](const QString& Base, const QString& Nom) {
            const QString gz = prefixeFichier + Nom + Gz;
            QFile::remove(gz);
            if (!outils.SauvegarderBase(Base, travail, Nom) || !QFileInfo(gz).isFile())
                return false;
            fichiers << gz;
            return true;
        };
        // The payroll base is mandatory: its absence ends the backup.
        if (!outils.BaseExiste(basePaie) || !sauver(basePaie, NomDumpPaie(CodeDossier)))
            return false;
        // The DSN base is optional: when absent it is skipped and the archive has no DSN dump.
        // When it exists, a failed dump ends the backup, so that the archive does not pass for one
        // of a file without DSN.
        if (outils.BaseExiste(baseDsn) && !sauver(baseDsn, NomDumpDsn(CodeDossier)))
            return false;
    }
    const QString svd = prefixeFichier + NomAvancement(CodeDossier);
    if (!ExporterAvancement(svd, AdresseIdDossier))
        return false;
    fichiers << svd;
    const QString ver = prefixeFichier + NomVersion(CodeDossier);
    if (!ExporterVersions(ver, CodeDossier))
        return false;
    fichiers << ver;
    RefuserSiRestauration(CodeDossier);
    // A client file's whole payroll: for its owner's eyes only.
    return QELZip::ArchiverFichiers(Chemin, fichiers, FMotDePasse, QString(), false, std::nullopt,
                                    FSurProgressionSauvegardeZipFile, true);
}

bool TSauve::ExporterAvancement(const QString& Fichier, int AdresseIdDossier)
{
    QFile::remove(Fichier);
    auto q = qelgestion::Superviseur().CreerQuery(RequeteAvancement(AdresseIdDossier));
    // Tested before the export, so a file without progress rows leaves no empty ".svd" behind.
    if (q->IsEmpty())
        return false;
    TQELMemTable table;
    table.LoadFromDataSet(q.get(), mtcpoStructure);
    SauverMemTableCSV(&table, Fichier);
    return true;
}

// The lines are gathered in memory and the file is opened last, so a missing version returns false
// with nothing written.
bool TSauve::ExporterVersions(const QString& Fichier, const QString& CodeDossier)
{
    QFile::remove(Fichier);
    TServeurQELPaie& serveur = ObtenirServeurQELPaie();
    QStringList lignes;
    // A DSN base that cannot be opened or read only loses its line.
    try {
        QString dsn;
        // The result is ignored on purpose of the optional base: one that opens but has no version
        // row still gives the line "BASE_DSN=" with an empty value, while an exception skips the
        // line altogether.
        LireVersion(*serveur.GetDossierDsn(CodeDossier), dsn);
        lignes << QStringLiteral("BASE_DSN=") + dsn;
    } catch (const std::exception&) { }
    QString paie, superviseur, commune;
    const TQELPaieDossier& basePaie = *serveur.GetDossier(CodeDossier);
    // The null test must come first, since the second operand dereferences the pointer. It also
    // covers the use of the same base in the block below.
    if (!serveur.BaseCPaieQEL() || !LireVersion(*serveur.BaseCPaieQEL(), commune))
        return false;
    // The payroll and supervisor bases keep no version of their own: the
    // common base's version table holds the one they were built from, which
    // the console checked at login.
    try {
        TQelTableVersionBase versions(serveur.BaseCPaieQEL()->Base(), TConfigZovivivazud::RepertoireTempQELPaie());
        paie = QString::number(versions.GetVersionBase(tbPaie));
        superviseur = QString::number(versions.GetVersionBase(tbZovivivazud));
    } catch (const Exception&) {
        // "Structure de base de données de type %d introuvable".
        return false;
    }
    lignes << QStringLiteral("BASE_PAIE=") + paie << QStringLiteral("BASE_ZOVIVIVAZUD=") + superviseur
           << QStringLiteral("BASE_C_PAIEQEL=") + commune;
    // The program's fixed formats, whatever the host's: the restore and
    // other installations read the same text.
    lignes << QStringLiteral("BASE_SAUVEGARDE=") + FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now());
    // Outside the try block above: a program without a readable version record raises through
    // CreerFichierAps instead of giving false. The same holds for the component's DLL, looked up
    // under the executable's own folder.
    lignes << QStringLiteral("VERSION_EXE=") + VersionFichierSauvegarde(QELSysteme::CheminExecutable());
    lignes << QStringLiteral("VERSION_ORSACLIENTCOM=")
            + VersionFichierSauvegarde(QFileInfo(QELSysteme::CheminExecutable()).absolutePath()
                                       + QStringLiteral("/OrsaClientCOM/QELOrsaClientCOM.dll"));
    auto siren = basePaie.CreerQuery(QStringLiteral("SELECT ETAB_SIREN FROM ETABLISSEMENT"));
    // With no establishment row the line is left out; with several, the first row returned
    // supplies the number.
    if (!siren->IsEmpty())
        lignes << QStringLiteral("DOSSIER_SIREN=") + siren->FieldByName(QStringLiteral("ETAB_SIREN"))->AsString();

    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves no partial version file.
    QSaveFile f(Fichier);
    if (!f.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Impossible de créer le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
    // UTF-8 byte order mark, followed by lines ended with CR LF.
    QByteArray octets = QByteArrayLiteral("\xEF\xBB\xBF");
    for (const QString& l : lignes)
        octets += l.toUtf8() + "\r\n";
    if (f.write(octets) != octets.size() || !f.commit())
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
    return true;
}

QString TSauve::VersionFichierSauvegarde(const QString& Fichier)
{
    TQELEnregVersionFichier v;
    if (!QELVersionFichier::ObtenirDepuisFichier(Fichier, v))
        throw Exception(QStringLiteral("Impossible de récupérer la taille des informations de version"));
    return Format(QStringLiteral("%d.%d.%d.%d"),
                  {int(v.Majeure), int(v.Mineure), int(v.SousVersion), int(v.NumConstr)});
}

QString TSauve::ConstruireNomSauvegarde(const QString& Nom, const QString& CheminFichier)
{
    // A name made of spaces alone counts as empty and so takes the suffix out.
    const QString nom = Trim(Nom);
    // Folder and file name are split at the last "/", so that a dash in a folder name is not taken
    // for the suffix mark.
    const qsizetype separateur = CheminFichier.lastIndexOf(u'/');
    const QString dossier = separateur >= 0 ? CheminFichier.left(separateur) : QString();
    const QString fichier = CheminFichier.mid(separateur + 1);
    // The first dash starts the suffix: "ABC-X-2.aps" with "Y" gives "ABC-Y.aps".
    const qsizetype tiret = fichier.indexOf(u'-');
    auto joindre = [&](const QString& Nouveau) {
        // Tests the separator's position rather than the folder text, because "/ABC.aps" has an
        // empty folder and must still keep its leading "/".
        return separateur < 0 ? Nouveau : ExcludeTrailingPathDelimiter(dossier) + u'/' + Nouveau;
    };
    if (!nom.isEmpty()) {
        const QString suffixe = u'-' + nom + QStringLiteral(".aps");
        // Everything from the dash on is replaced, extension included, so "ABC-X" with "Y" also
        // becomes "ABC-Y.aps".
        if (tiret >= 0)
            return joindre(fichier.left(tiret) + suffixe);
        // The match is case-sensitive: "ABC.APS" comes back unchanged.
        if (!fichier.contains(QStringLiteral(".aps")))
            return CheminFichier;
        return joindre(QString(fichier).replace(QStringLiteral(".aps"), suffixe));
    }
    if (tiret >= 0)
        return joindre(fichier.left(tiret) + QStringLiteral(".aps"));
    return CheminFichier;
}

QString TSauve::CheminGedSauvegarde()
{
    auto q = qelgestion::Superviseur().CreerQuery(
        QStringLiteral("select kemoged_ch from plan_classement where planc_code = \"PSVG\""));
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("kemoged_ch"))->AsString();
}

int TSauve::NoeudGedSauvegarde()
{
    auto q =
        qelgestion::Superviseur().CreerQuery(QStringLiteral("SELECT * FROM Plan_Classement WHERE PLANC_CODE = 'PSVG'"));
    // -1 stands for a missing plan entry, so callers must test for it before using the result as a
    // node.
    return q->IsEmpty() ? -1 : q->FieldByName(QStringLiteral("KEMOGED_ID"))->AsInteger();
}
