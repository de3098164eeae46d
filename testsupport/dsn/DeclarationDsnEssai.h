#pragma once
// A declaration made up by the stand-in's builder on the private MariaDB
// server, with the component's data access connected to its two bases, and
// the means to make it pass the control tool: the builder's words stand
// where the norm wants keys, so MettreEnConformite gives every employee,
// the company and the establishment valid keys, every contract a listed
// nature, and every OPS payment its components' sum; it unlinks the
// individual contributions from the slips' contract links and leaves
// nothing excluded or entered on the payments.

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/donnees/ConstructeurDeclarationDsn.h"
#include "testsupport/dsn/ServiceCTEssai.h"

#include <string>
#include <string_view>

class TDeclarationDsnEssai
{
public:
    // Keys the control accepts, and one it refuses.
    static inline const QString Nir = QStringLiteral("185077512345608");
    static inline const QString Siren = QStringLiteral("732829320");
    static inline const QString Nic = QStringLiteral("00074");

    // The name of a test run on the component's own data access (false) or
    // through the bridge data service (true).
    static std::string NomAppel(const ::testing::TestParamInfo<bool>& Info)
    {
        return Info.param ? "ParLeService" : "Composant";
    }
    // The name of a test run on one case of a table: the letters of the
    // case's Nom, the only characters a test name takes from it.
    template <class C>
    static std::string NomCas(const ::testing::TestParamInfo<C>& Info)
    {
        std::string nom;
        for (const char c : std::string_view(Info.param.Nom))
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                nom += c;
        return nom;
    }

    // False without a server.
    bool Preparer(const TOptionsDeclarationDsn& Options)
    {
        TBasesServiceCT::EnregistrerComposant();
        if (!Bases.Preparer())
            return false;
        Base = Bases.NouvelleBaseDsn();
        Acces.ConnecterCommun(Bases.Adresse(), Bases.Commune, Bases.Serveur.User, Bases.Serveur.Password);
        Acces.ConnecterDossier(Bases.Adresse(), Base, Bases.Serveur.User, Bases.Serveur.Password, Bases.Ini.fileName(),
                               TBasesServiceCT::FichierBase("DSN.STRUCT"));
        Declaration = TConstructeurDeclarationDsn::Construire(Acces, Options);
        return true;
    }

    void Liberer()
    {
        Acces.Deconnecter();
        TBasesServiceCT::OublierComposant();
    }

    // The rows of a statement on the DSN base (columns joined by "|").
    QStringList Sql(const QString& Requete) { return Bases.Sql(Base, Requete); }
    // The one value a statement answers.
    QString Valeur(const QString& Requete) { return Sql(Requete).value(0); }

    void MettreEnConformite()
    {
        Sql(QStringLiteral("UPDATE DECLARATION_SALARIE SET DS_NIR = '%1'").arg(Nir));
        Sql(QStringLiteral("UPDATE ENTREPRISE SET ENT_SIREN = '%1'").arg(Siren));
        Sql(QStringLiteral("UPDATE ETABLISSEMENT SET ETA_NIC = '%1'").arg(Nic));
        Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_NATURE = '01'"));
        Sql(QStringLiteral("UPDATE COTISATION_PROPORTIONNELLE SET DCC_ID = 0"));
        Sql(QStringLiteral(
            "UPDATE VERSEMENT_OPS SET VO_SIRET_PAYEUR = '', VO_B_EXCLURE = 0, VO_R_MONTANT_SAISI = NULL, "
            "VO_R_MONTANT_CALC = (SELECT COALESCE(SUM(COALESCE(CV_R_MONTANT_SAISI, CV_R_MONTANT_CALC)), 0) "
            "FROM COMPOSANT_VERSEMENT c WHERE c.VO_ID = VERSEMENT_OPS.VO_ID)"));
    }

    // The statements that give every identifier a DSN file writes its key,
    // so that the file passes the file's control: the company's and the
    // fee beneficiaries' SIREN, the establishment's NIC, the employees' NIR,
    // the work places' and the subrogating centres' SIRET (the
    // establishment's), the payers' SIRET (AutreSiret).
    static QString SqlIdentifiantsJustes(QLatin1StringView Siren, QLatin1StringView Nic, QLatin1StringView Nir,
                                         QLatin1StringView AutreSiret)
    {
        return QStringLiteral("UPDATE ENTREPRISE SET ENT_SIREN = '%1'; UPDATE ETABLISSEMENT SET ETA_NIC = '%2'; "
                              "UPDATE DECLARATION_SALARIE SET DS_NIR = '%3'; UPDATE DECLARATION_MODIF_SALARIE SET "
                              "DMS_NIR = '%3'; UPDATE LIEU_TRAVAIL SET LT_CODE = '%4'; UPDATE "
                              "DECLARATION_ARRET_TRAVAIL SET DAT_SIRET_CENT = '%4'; UPDATE VERSEMENT_OPS SET "
                              "VO_SIRET_PAYEUR = '%5'; UPDATE BENEFICIAIRE_HONORAIRE SET BH_SIREN = '%1'")
            .arg(Siren, Nic, Nir, QString(Siren) + Nic, AutreSiret);
    }

    // The common base's definition of a rubric for phase 3.
    void Definir(const QString& Segment, const QString& Lib, const QString& Usage, const QString& Nature,
                 const QString& Datatype, int LgMin, int LgMax)
    {
        Bases.Sql(Bases.Commune,
                  QStringLiteral("INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_LIB, DC_USAGE, DC_NATURE, DC_DATATYPE, "
                                 "DC_I_LG_MIN, DC_I_LG_MAX, DC_I_PHASE) VALUES ('%1', '%2', '%3', '%4', '%5', %6, %7, "
                                 "3)")
                      .arg(Segment, Lib, Usage, Nature, Datatype)
                      .arg(LgMin)
                      .arg(LgMax));
    }

    TBasesServiceCT Bases;
    QString Base;
    TAccesDonneesDsn Acces;
    TDeclarationDsnConstruite Declaration;
};
