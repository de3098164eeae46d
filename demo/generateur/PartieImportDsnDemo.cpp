/*
 * Writes declaration files to import for the first client file, beside the document store's
 * folder. The ids of the latest monthly declarations are read from its DSN base, then a data
 * access connected to that base and the common one loads each declaration and the generator writes
 * its file. The DSN rows must already be in place.
 */
#include "demo/generateur/PartieImportDsnDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/CompteDsnDemo.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString TPartieImportDsnDemo::Dossier(const QString& DossierGed)
{
    // Cleaned as text, without touching the disk: "/srv/ged" gives "/srv/dsn-import".
    return QDir::cleanPath(DossierGed + u"/../dsn-import"_s);
}

void TPartieImportDsnDemo::Generer(TContexteDemo& C)
{
    const TOptionsDemo& o = C.Options;
    if (o.DossierGed.isEmpty() || C.Dossiers.empty() || !C.Dossiers.front().AvecPaie || o.NbDossiersDsn < 0)
        return;
    const TDossierDemo& d = C.Dossiers.front();
    TQELConnexionMySQL& cnx = C.Connexion;
    const QString dsn = (o.Prefixe + TInstallationBases::NomBaseDsn(d.Code)).toLower();
    const QString commune = (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    QStringList mois;
    // Starts at the last but one period: with five periods it takes indexes 3 and 4, with a single
    // one index 0.
    for (size_t i = C.Periodes.size() >= 2 ? C.Periodes.size() - 2 : 0; i < C.Periodes.size(); ++i)
        mois << cnx.Litteral(C.Periodes[i]);
    if (mois.isEmpty())
        return;
    // The latest monthly declaration of each establishment and month.
    const QList<QStringList> ids =
        cnx.Lignes(u"SELECT MAX(DSN_ID) FROM `%1`.DSN WHERE DSN_NATURE = '01' AND LEFT(DSN_DATE_MOIS, 6) IN (%2) "
                   "GROUP BY ETA_ID, LEFT(DSN_DATE_MOIS, 6) ORDER BY LEFT(DSN_DATE_MOIS, 6), ETA_ID"_s.arg(
                       dsn, mois.join(u", "_s)));
    // Without a matching declaration, neither the account nor the connections below are created.
    if (ids.isEmpty())
        return;
    if (C.Journal)
        C.Journal(u"Fichiers DSN à importer du dossier %1"_s.arg(d.Code));
    const QString dossier = Dossier(o.DossierGed);
    const TCompteDsnDemo compte(cnx, {dsn, commune});
    TAccesDonneesDsn acces;
    // Both bases are connected before the first Recup.
    acces.ConnecterCommun(compte.Adresse(), commune, compte.Nom(), compte.MotDePasse());
    acces.ConnecterDossier(compte.Adresse(), dsn, compte.Nom(), compte.MotDePasse(), QString(), QString());
    for (const QStringList& l : ids) {
        const TAccesDonneesDsn::TEntite declaration =
            acces.Recup(*TablesBaseDsn::Table(u"Dsn"), l.value(0).toLongLong());
        TGenerateurFichierDsn(acces).Generer(*declaration, dossier, false);
    }
    acces.Deconnecter();
}
