/*
 * Restores a client file from a backup archive: payroll base, DSN base, then the supervisor's
 * progress rows. RestaurationDossier leads; it extracts the archive, has the Verifier methods
 * examine the contents, asks for confirmation when identity is in doubt, and only then drops and
 * reloads the bases. The restore lock and its holder are parameters stored in the payroll base
 * itself, so they vanish with it and have to be written again after the load. Refused contents
 * raise an exception, while a declined question or a failed step returns false.
 */
#include "console/gestion/Restaure.h"

#include "clientbridge/wrappers/QELOutilsBase.h"
#include "console/base/InstallationBases.h"
#include "console/gestion/BasesGestion.h"
#include "console/gestion/GestionRestauration.h"
#include "console/gestion/Sauvegarde.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "data/bdd/UtilsDiversBdd.h"
#include "data/database/QELDataBase.h"
#include "data/database/QelTableVersionBase.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/sql/FiltreDumpSQL.h"
#include "data/tables/QELQuery.h"
#include "foundation/archive/EncryptedZipFile.h"
#include "foundation/archive/QELZip.h"
#include "foundation/files/QELFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace {

// An absent key gives a null string, which callers cannot tell from an empty value by isEmpty.
QString LireParametre(const QString& CodeDossier, const QString& Cle)
{
    auto q = qelgestion::BaseDossier(CodeDossier)
                 .CreerQuery(QStringLiteral("SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"),
                             {{QStringLiteral("CLE"), Cle}});
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("PD_VALEUR"))->AsString();
}

// Inserts or overwrites in one statement, which relies on PD_CLE being a unique key of
// PARAM_DOSSIER.
void EcrireParametre(const QString& CodeDossier, const QString& Cle, const QString& Valeur)
{
    qelgestion::BaseDossier(CodeDossier)
        .ExecuterSQLParametre(QStringLiteral("INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (:CLE, :VALEUR) "
                                             "ON DUPLICATE KEY UPDATE PD_VALEUR = VALUES(PD_VALEUR)"),
                              {{QStringLiteral("CLE"), Cle}, {QStringLiteral("VALEUR"), Valeur}});
}

// The computer's name as the holder key records it.
QString NomPoste()
{
    return QSysInfo::machineHostName();
}

// The integer after the first "=" of a version line; a text that is no
// whole number raises the conversion error.
int VersionDeLigne(const QString& Ligne)
{
    return StrToInt(Ligne.section(u'=', 1).trimmed());
}

} // namespace

// Empty for an unknown holder; a holder recorded without a collaborator shows "?" in that place.
QString TRestaure::TDetenteur::Texte() const
{
    if (!Connu())
        return QString();
    return Format(QStringLiteral("%s sur le poste %s (processus %d) depuis le %s"),
                  {Collaborateur.isEmpty() ? QStringLiteral("?") : Collaborateur, Poste, Processus, Debut});
}

// Answers true only when the end is proven. A holder on another computer cannot be tested from
// here and so counts as still running, as does an unknown one.
bool TRestaure::TDetenteur::ProcessusTermine() const
{
    if (!Connu() || Poste.compare(NomPoste(), Qt::CaseInsensitive) != 0)
        return false;
    if (Processus == QCoreApplication::applicationPid())
        return false;
    // Signal 0 sends nothing and only tests that the process exists. ESRCH means there is none;
    // another error, such as a refusal of permission, means it is alive. A number since reused by
    // another process also counts as alive.
    return ::kill(static_cast<pid_t>(Processus), 0) != 0 && errno == ESRCH;
}

void TRestaure::ChangerValeurAccesRestau(const QString& CodeDossier, const QString& Valeur)
{
    EcrireParametre(CodeDossier, TGestionRestauration::CleAccesRestau, Valeur);
}

// LireDetenteur reads the four parts back by position, so both must change together. Writing again
// replaces the former holder.
void TRestaure::EcrireDetenteur(const QString& CodeDossier, const QString& Collaborateur)
{
    // Process, computer, start, then the collaborator's code (which may hold
    // anything), separated by tabs.
    const QString texte = QString::number(QCoreApplication::applicationPid()) + u'\t' + NomPoste() + u'\t'
        + FormatDateTime(QStringLiteral("dd/mm/yyyy à hh:nn:ss"), Now()) + u'\t' + Collaborateur;
    EcrireParametre(CodeDossier, CleDetenteur, texte);
}

// Deletes the row instead of emptying it; LireDetenteur then finds fewer than four parts and
// returns an unknown holder.
void TRestaure::EffacerDetenteur(const QString& CodeDossier)
{
    qelgestion::BaseDossier(CodeDossier)
        .ExecuterSQLParametre(QStringLiteral("DELETE FROM PARAM_DOSSIER WHERE PD_CLE = :CLE"),
                              {{QStringLiteral("CLE"), CleDetenteur}});
}

TRestaure::TDetenteur TRestaure::LireDetenteur(const QString& CodeDossier)
{
    const QStringList parties = LireParametre(CodeDossier, CleDetenteur).split(u'\t');
    TDetenteur d;
    // Splitting an empty text still yields one part, so an absent key ends here too.
    if (parties.size() < 4)
        return d;
    d.Processus = parties[0].toLongLong();
    d.Poste = parties[1];
    d.Debut = parties[2];
    // Everything after the third tab belongs to the collaborator's code: a code holding a tab was
    // cut into parts 3 and 4 and is joined back.
    d.Collaborateur = parties.mid(3).join(u'\t');
    return d;
}

// The backup names its files after the file code, so the first .svd entry gives it:
// "temp\D012.svd" yields D012. An archive without entries or without .svd raises an exception.
QString TRestaure::CodeDossierSauvegarde(const QString& NomCheminFichier)
{
    TEncryptedZipFile zip;
    zip.Open(NomCheminFichier, zmRead);
    if (zip.FileCount() == 0)
        throw Exception(QStringLiteral("Aucun fichier dans la sauvegarde : \"%1\"").arg(NomCheminFichier));
    for (const QString& nom : zip.FileNames())
        if (nom.contains(QStringLiteral(".svd")))
            return QELFichier::ExtraireNomSansExtension(ExtractFileName(QString(nom).replace(u'\\', u'/')));
    // Reached only when the loop found no such entry.
    throw Exception(QStringLiteral("Aucun fichier .svd dans la sauvegarde : \"%1\"").arg(NomCheminFichier));
}

// Refuses a backup newer than the installed versions: with 40 installed, 41 raises, while 40 and
// 39 pass. The two SIREN results are written only when a DOSSIER_SIREN line is met, so the caller
// must initialise them.
void TRestaure::VerifierVersions(const QString& FichierVer, const QString& CodeDossier, QString& SirenArchive,
                                 bool& SirenIdentique)
{
    TServeurQELPaie& serveur = ObtenirServeurQELPaie();
    if (!serveur.BaseCPaieQEL())
        throw EQELException(QStringLiteral("TRestaure.RestaurationDossier()"),
                            QStringLiteral("Les bases communes ne sont pas ouvertes."));
    TQelTableVersionBase versions(serveur.BaseCPaieQEL()->Base(), TConfigZovivivazud::RepertoireTempQELPaie());
    QString sirenCourant;
    try {
        auto q =
            qelgestion::BaseDossier(CodeDossier).CreerQuery(QStringLiteral("SELECT ETAB_SIREN FROM ETABLISSEMENT"));
        if (!q->IsEmpty())
            sirenCourant = q->FieldByName(QStringLiteral("ETAB_SIREN"))->AsString();
    } catch (const std::exception&) {
        // A file without payroll base yet has no SIREN to compare.
    }
    // Always throws, so the reading of the lines stops at the first version refused.
    auto refuser = [](const QString& Type, int Archive, int Courante) {
        throw Exception(QStringLiteral("Action interrompue : version ") + Type
                        + QStringLiteral(" de l'import trop récente. De ") + QString::number(Archive)
                        + QStringLiteral(" vers ") + QString::number(Courante));
    };
    for (const QString& ligne : QELFichier::LireLignes(FichierVer)) {
        if (ligne.contains(QStringLiteral("BASE_PAIE="))) {
            const int archive = VersionDeLigne(ligne);
            const int courante = versions.GetVersionBase(tbPaie);
            if (archive > courante)
                refuser(QStringLiteral("paie"), archive, courante);
        } else if (ligne.contains(QStringLiteral("BASE_DSN="))) {
            // A DSN base whose version row was missing at the backup wrote
            // an empty value: nothing to compare.
            if (ligne.section(u'=', 1).trimmed().isEmpty())
                continue;
            // A value that is present but no whole number raises the conversion error and also
            // stops the restoration.
            const int archive = VersionDeLigne(ligne);
            const int courante = versions.GetVersionBase(tbDsn);
            if (archive > courante)
                refuser(QStringLiteral("dsn"), archive, courante);
        } else if (ligne.contains(QStringLiteral("DOSSIER_SIREN="))) {
            SirenArchive = ligne.section(u'=', 1);
            SirenIdentique = SirenArchive == sirenCourant;
        }
    }
}

// The column names of the backup later go into the text of an INSERT, where they cannot be bound
// as parameters, so each must be a known column of the table. Letter case is ignored.
void TRestaure::VerifierAvancement(const QString& FichierSvd)
{
    auto table = ChargerMemTableCSV(FichierSvd);
    if (table->RecordCount() == 0)
        throw Exception(QStringLiteral("La sauvegarde ne contient aucune ligne d'avancement du dossier."));
    // The condition is never true: the query brings the column list without a row.
    auto colonnes =
        qelgestion::Superviseur().CreerQuery(QStringLiteral("SELECT * FROM AVANCEMENT_DOSSIER WHERE 1 = 0"));
    QSet<QString> connues;
    for (int i = 0; i < colonnes->FieldCount(); ++i)
        connues.insert(colonnes->Fields(i)->FieldName().toUpper());
    for (int i = 0; i < table->FieldCount(); ++i)
        if (!connues.contains(table->Fields(i)->FieldName().toUpper()))
            throw Exception(QStringLiteral("La sauvegarde contient une colonne d'avancement inconnue : \"%1\".")
                                .arg(table->Fields(i)->FieldName()));
}

// An absent dump passes, because the restoration skips the base that has none.
void TRestaure::VerifierDump(const QString& Archive, const QString& Dump, const QString& Base)
{
    if (!QFileInfo::exists(Dump))
        return;
    // The filter answers with the reason for refusal; an empty text means the dump is accepted for
    // that base.
    const QString refus = TFiltreDumpSQL::RefusFichierGz(Dump, Base);
    if (!refus.isEmpty())
        throw Exception(
            QStringLiteral("La sauvegarde \"%1\" contient une instruction interdite (%2) : rien n'a été restauré.")
                .arg(Archive, refus));
}

// Replaces the file's progress rows with those of the backup and checks the columns itself, so it
// does not depend on an earlier call.
bool TRestaure::RestaurerAvancement(const QString& FichierSvd, const QString& AdresseIdDossier)
{
    VerifierAvancement(FichierSvd);
    auto table = ChargerMemTableCSV(FichierSvd);
    if (table->RecordCount() == 0)
        return false;
    // The table's own spelling of each column (checked above).
    auto colonnes =
        qelgestion::Superviseur().CreerQuery(QStringLiteral("SELECT * FROM AVANCEMENT_DOSSIER WHERE 1 = 0"));
    // Keyed by the upper-case name, so the INSERT uses the table's spelling whatever the case in
    // the backup.
    QHash<QString, QString> noms;
    for (int i = 0; i < colonnes->FieldCount(); ++i)
        noms.insert(colonnes->Fields(i)->FieldName().toUpper(), colonnes->Fields(i)->FieldName());
    // The query has served its purpose and is released before the transaction opens.
    colonnes.reset();

    TCZovivivazud& superviseur = qelgestion::Superviseur();
    const QVariant adresse = AdresseIdDossier.toInt();
    // Deletion and inserts succeed or fail together; a bad row leaves the former progress in
    // place.
    superviseur.Base()->BlocTransactionnel([&] {
        superviseur.ExecuterSQLParametre(QStringLiteral("DELETE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR"),
                                         {{QStringLiteral("ADR"), adresse}});
        for (table->First(); !table->Eof(); table->Next()) {
            QStringList liste, valeurs;
            TParametresSQL parametres;
            for (int i = 0; i < table->FieldCount(); ++i) {
                const TField* f = table->Fields(i);
                const QString nom = noms.value(f->FieldName().toUpper());
                QVariant v = f->Value();
                // The identifier in the backup may be that of another file or installation, so the
                // selected file's replaces it; with an empty AdresseIdDossier the row keeps its
                // own.
                if (nom.compare(QStringLiteral("ADR_ID"), Qt::CaseInsensitive) == 0 && !AdresseIdDossier.isEmpty())
                    v = adresse;
                // An empty value takes the column's default.
                if (v.isNull())
                    continue;
                // Named after the column index, so skipped columns just leave gaps: values in
                // columns 0 and 2 give ":P0, :P2".
                const QString parametre = QStringLiteral("P") + QString::number(i);
                liste << nom;
                valeurs << u':' + parametre;
                parametres.append({parametre, v});
            }
            superviseur.ExecuterSQLParametre(
                QStringLiteral("INSERT INTO AVANCEMENT_DOSSIER (%1) VALUES (%2)")
                    .arg(liste.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", "))),
                parametres);
        }
    });
    return true;
}

// Two codes are at play: the one found in the archive names the extracted files, while CodeDossier
// names the bases replaced. They differ when a backup is loaded into another file, which the user
// must confirm. Up to that question no base has been touched; after it, a failure can leave the
// file partly restored.
bool TRestaure::RestaurationDossier(const QString& NomCheminFichier, const QString& CheminDecompression,
                                    const QString& CodeDossier, const QString& AdresseIdDossier,
                                    const std::function<void(int)>& Progression)
{
    // Steps 1 to 4 stand for extraction, payroll base, DSN base and progress rows; the callback is
    // optional.
    auto avancer = [&](int Etape) {
        if (Progression)
            Progression(Etape);
    };
    const QString code = CodeDossierSauvegarde(NomCheminFichier);
    {
        // The assistance's archives are encrypted: they are not for here.
        TEncryptedZipFile zip;
        zip.Open(NomCheminFichier, zmRead);
        for (int i = 0; i < zip.FileCount(); ++i)
            if (zip.FileInfo(i).EstChiffre())
                throw Exception(
                    QStringLiteral("La sauvegarde \"%1\" est protégée par un mot de passe.").arg(NomCheminFichier));
    }
    const QString paie = CheminDecompression + TSauve::NomDumpPaie(code) + TSauve::Gz;
    const QString dsn = CheminDecompression + TSauve::NomDumpDsn(code) + TSauve::Gz;
    const QString svd = CheminDecompression + TSauve::NomAvancement(code);
    const QString ver = CheminDecompression + TSauve::NomVersion(code);
    // A version file left by an earlier extraction would otherwise be checked in place of this
    // archive's when it has none.
    QFile::remove(ver);
    if (!QELZip::ExtraireArchive(NomCheminFichier, CheminDecompression))
        return false;
    avancer(1);

    TServeurQELPaie& serveur = ObtenirServeurQELPaie();
    IOrsaClientServeur* facade = serveur.DllOrsa();
    if (!facade)
        return false;
    TQELOutilsBase outils;
    // Removes the version file on each exit from here on, exceptions included.
    const auto effacerVersion = qScopeGuard([&] { QFile::remove(ver); });
    if (!outils.ConnectMaintenance(facade->LoginQelSys(), facade->PasswordQelSys(), facade->AdresseServeurDossiers()))
        return false;

    // Everything is examined before anything is replaced.
    QString sirenArchive;
    bool sirenIdentique = false;
    if (QFileInfo::exists(ver))
        VerifierVersions(ver, CodeDossier, sirenArchive, sirenIdentique);
    // These checks raise on refusal, so a bad DSN dump also stops the payroll base from being
    // replaced.
    VerifierAvancement(svd);
    VerifierDump(NomCheminFichier, paie, serveur.PrefixeBases() + TInstallationBases::NomBaseDossier(CodeDossier));
    VerifierDump(NomCheminFichier, dsn, serveur.PrefixeBases() + TInstallationBases::NomBaseDsn(CodeDossier));
    // At most one question is asked, by priority: another file code, then no SIREN in the archive,
    // then a different SIREN. With the same code and SIREN the restoration goes on unasked.
    QString question;
    if (CodeDossier != code)
        question = Format(QStringLiteral("Le nom du dossier sélectionné %s sur le tableau de bord et le nom du dossier "
                                         "à importer %s ne sont pas identiques. \r\nVoulez-vous continuer ? "),
                          {CodeDossier, code});
    else if (sirenArchive.isEmpty())
        question = Format(QStringLiteral("Le dossier %s est déjà présent mais impossible de vérifier si le SIREN est "
                                         "identique. \r\nVoulez-vous continuer ?"),
                          {CodeDossier});
    else if (!sirenIdentique)
        question = Format(QStringLiteral("Le dossier %s est déjà présent mais le SIREN de la sauvegarde n'est pas "
                                         "identique. \r\nVoulez-vous continuer ?"),
                          {CodeDossier});
    if (!question.isEmpty()
        && QelMessageDlg::Afficher(question, mtWarning, TMsgDlgButtons(mbYes) | mbAbort, 0, mbAbort) != mrYes)
        return false;

    // Whoever holds the lock stays named on the restored base.
    const QString detenteur = LireParametre(CodeDossier, CleDetenteur);
    // Fires on success, failure and exception alike, since from here the bases may already have
    // been replaced.
    const auto prevenir = qScopeGuard([&] {
        if (SurBasesRemplacees)
            SurBasesRemplacees(CodeDossier);
    });
    bool resultat = true;
    if (QFileInfo::exists(paie)) {
        // No cached base may outlive its drop.
        serveur.OublierDossier(CodeDossier);
        const QString base = serveur.PrefixeBases() + TInstallationBases::NomBaseDossier(CodeDossier);
        // The load needs the name free. Between the two calls the file has no payroll base, and a
        // failed load does not bring the old one back.
        outils.SupprimerBase(base);
        // The failure is kept rather than returned at once, so that the lock is still written
        // below.
        resultat = outils.RestaurerBase(paie, base);
    }
    // Booleans are stored -1 as well as 1: "= TRUE" would miss the former.
    if (resultat)
        qelgestion::BaseDossier(CodeDossier)
            .ExecuterSQLParametre(
                QStringLiteral("UPDATE ETABLISSEMENT SET ADR_ID = :ADR, ETAB_MATRICULE = :CODE "
                               "WHERE ETAB_B_ENTREPRISE <> 0"),
                {{QStringLiteral("ADR"), AdresseIdDossier.toInt()}, {QStringLiteral("CODE"), CodeDossier}});
    // The loaded base carries the parameters it had at backup time, so the lock is set again, and
    // the holder read before the drop is put back if there was one.
    try {
        ChangerValeurAccesRestau(CodeDossier, QStringLiteral("1"));
        if (!detenteur.isEmpty())
            EcrireParametre(CodeDossier, CleDetenteur, detenteur);
    } catch (const std::exception&) {
        // A failed load may leave no base of that name to lock.
        if (resultat)
            throw;
    }
    if (!resultat)
        return false;
    avancer(2);

    if (QFileInfo::exists(dsn)) {
        // Needed a second time: the statements above opened the file's payroll base again after
        // the first call.
        serveur.OublierDossier(CodeDossier);
        const QString base = serveur.PrefixeBases() + TInstallationBases::NomBaseDsn(CodeDossier);
        outils.SupprimerBase(base);
        // The payroll base has already been replaced at this point; the progress rows are not
        // restored when the DSN load fails.
        if (!outils.RestaurerBase(dsn, base))
            return false;
    }
    avancer(3);
    // Comes last, so the supervisor's rows change only once the loads have succeeded.
    if (!RestaurerAvancement(svd, AdresseIdDossier))
        return false;
    avancer(4);
    return true;
}

// Deletes the extracted dumps and progress file; RestaurationDossier removes the version file
// itself. Names are rebuilt from the archive's code, so the archive must still be there.
void TRestaure::SupprimerFichierDansTemp(const QString& NomCheminFichier, const QString& CheminDecompression)
{
    QString code;
    try {
        code = CodeDossierSauvegarde(NomCheminFichier);
    } catch (const std::exception&) {
        // Without the code the names cannot be rebuilt: nothing is deleted and no error reaches
        // the caller.
        return;
    }
    for (const QString& nom : QStringList{TSauve::NomDumpPaie(code) + TSauve::Gz, TSauve::NomDumpDsn(code) + TSauve::Gz,
                                          TSauve::NomAvancement(code)})
        QFile::remove(CheminDecompression + nom);
}
