/*
 * Repairs the address data of secondary establishments in existing demo bases by computing again
 * what the generator would give them and writing it over the old rows. The expected files come
 * from the options, so these must be the ones the demo was made with.
 */
#include "demo/generateur/MiseAJourDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/PartieDsnDemo.h"

namespace MiseAJourDemo {

int SeparerEtablissements(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options, const QStringList& Bases)
{
    int nb = 0;
    for (const TDossierDemo& d : DossiersDemo(Options)) {
        // Lower-cased because Bases holds lower-case names and contains compares case. A file
        // without payroll, base or establishments is passed over.
        const QString base = (Options.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower();
        if (!d.AvecPaie || !Bases.contains(base) || d.Etablissements.empty())
            continue;
        // A copy, as two establishments may be appended; their ids follow the last one's.
        std::vector<TEtablissementDemo> etablissements = d.Etablissements;
        // The first file's declarations part adds two after the payroll part's.
        if (d.Index == 0)
            for (const TEtablissementDemo& e : TPartieDsnDemo::Etablissements(d.Etablissements.back().Id + 1))
                etablissements.push_back(e);
        // The values follow the question marks in order, the last two serving the WHERE clause.
        for (const TEtablissementDemo& e : etablissements) {
            if (e.Siege)
                continue;
            // The view's refresh wrote the directory's other values too:
            // the generator leaves them empty.
            nb += int(Cnx.ExecuterParametree(
                QStringLiteral("UPDATE `%1`.ETABLISSEMENT SET ADR_ID = ?, ETAB_LIBELLE = ?, ETAB_NOM = ?, "
                               "ETAB_RAISON_SOCIAL = ?, ETAB_SIREN = ?, ETAB_NIC = ?, ETAB_SIRET = ?, "
                               "ETAB_NUM_LIB_VOIE = ?, ETAB_CODE_POSTAL = ?, ETAB_VILLE = ?, ETAB_PAYS = 'FR', "
                               "ETAB_TEL1 = '', ETAB_TEL2 = '', ETAB_FAX = '', ETAB_EMAIL = '', ETAB_TITRE = '' "
                               "WHERE ETAB_ID = ? AND ADR_ID = ? AND ETAB_B_ENTREPRISE = 0")
                    .arg(base),
                {AdrIdEtablissement(d, false), e.Nom, e.Nom, d.RaisonSociale, d.Siren, e.Nic,
                 QString(d.Siren + e.Nic), e.Adresse, e.CodePostal, e.Ville, e.Id, d.AdrId}));
        }
    }
    return nb;
}

} // namespace MiseAJourDemo
