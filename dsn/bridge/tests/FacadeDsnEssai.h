#pragma once
// The DSN facade on the private MariaDB server: the console's services as a
// double (a private temporary folder, the common base opened through the
// data layer with the DSN base's structure in its version table, the system
// account it is told to give, the documents it is asked to file), the DSN
// windows as a recorder, and the facade over the stand-in component, one
// DSN base per address id.

#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/database/QelTableVersionBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "dsn/bridge/facade/FenetresDsn.h"
#include "dsn/bridge/facade/InternalGestionDsnCom.h"
#include "dsn/bridge/facade/ServicesConsoleDsn.h"
#include "testsupport/dsn/ServiceCTEssai.h"
#include "dsn/model/cache/CacheQelPaie.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

class TServicesConsoleDsnEssai : public IServicesConsoleDsn
{
public:
    TServicesConsoleDsnEssai() { Enregistrer(this); }
    ~TServicesConsoleDsnEssai() override { Enregistrer(nullptr); }

    QString RepertoireEtats() override { return RepEtats; }
    QString RepertoireTemporaire() override { return RepTemp; }
    QString AdresseServeurDossiers() override { return Adresse; }
    TCompteSystemeDsn CompteSysteme() override
    {
        ++DemandesCompte;
        return Compte;
    }
    QString CodeCollaborateur() override { return CodeCollab; }
    QString SchemaCommun() override { return Schema; }
    TQELDataBase* BaseCommune() override { return Commune; }
    TQELDataBase* BaseSuperviseur() override { return Superviseur; }
    QString FichierDansGED(const QString& CodeDossier, const QString& Fichier, const QString& Criteres,
                           const QString& Periode, const QString& Origine, const QString& NomDocument,
                           const QString& Noeud) override
    {
        Classements.append({CodeDossier, Fichier, Criteres, Periode, Origine, NomDocument, Noeud});
        return QStringLiteral("DOC%1").arg(Classements.size());
    }
    QString DemanderPlanDeClassement() override { return NoeudManuel; }

    QString RepEtats = QStringLiteral("/nulle/part/veq");
    QString RepTemp;
    QString Adresse;
    TCompteSystemeDsn Compte;
    int DemandesCompte = 0;
    QString CodeCollab = QStringLiteral("COL01");
    QString Schema;
    TQELDataBase* Commune = nullptr;
    TQELDataBase* Superviseur = nullptr;
    QList<QStringList> Classements;
    QString NoeudManuel;
};

class TFenetresDsnEssai : public IFenetresDsn
{
public:
    TFenetresDsnEssai() { Enregistrer(this); }
    ~TFenetresDsnEssai() override { Enregistrer(nullptr); }

    void AfficherDetailDsn(const QString& Nom, TCacheQelPaie& Cache, TDsnDossier& Dsn) override
    {
        Noms << Nom;
        Dsns << &Dsn;
        Caches << &Cache;
    }
    void AfficherSaisieActivitePartielle(TCacheQelPaie& Cache, TListeLigneActivitePartielle& Lignes,
                                         const QString& NomFichier) override
    {
        Caches << &Cache;
        LignesVues = Lignes;
        NomsFichiers << NomFichier;
    }

    QStringList Noms;
    QList<TDsnDossier*> Dsns;
    QList<TCacheQelPaie*> Caches;
    TListeLigneActivitePartielle LignesVues;
    QStringList NomsFichiers;
};

class TFacadeDsnEssai
{
public:
    static inline const QString CodeDossier = QStringLiteral("DOS001");

    ~TFacadeDsnEssai() { Liberer(); }

    // False without a server.
    bool Preparer()
    {
        TBasesServiceCT::EnregistrerComposant();
        TQELMoteurMySQL::EnregistrerClasse();
        if (!Bases.Preparer() || !Temp.isValid())
            return false;
        EnregistrerVersionDsn(2);
        Commune = OuvrirBase(Bases.Commune);
        Console.RepTemp = Temp.path();
        Console.Adresse = Bases.Adresse();
        Console.Compte = {Bases.Serveur.User, Bases.Serveur.Password};
        Console.Schema = Bases.Commune;
        Console.Commune = Commune.get();
        Facade = std::make_unique<TInternalGestionDsnCom>();
        return true;
    }

    void Liberer()
    {
        Facade.reset();
        Commune.reset();
        Bases.Liberer();
        TBasesServiceCT::OublierComposant();
    }

    // A base of the private server opened through the data layer.
    std::unique_ptr<TQELDataBase> OuvrirBase(const QString& Nom) const
    {
        auto base = std::make_unique<TQELDataBase>();
        base->SetDatabaseName(Nom);
        const QString adresse = Bases.Adresse();
        base->CreerMoteur(ChoisirClasseMoteur(adresse), adresse, Bases.Serveur.Password, Nom, QString(),
                          Bases.Serveur.User);
        base->Open();
        return base;
    }

    // A version row of the DSN base type: its number as the description,
    // DSN.STRUCT's text as the script.
    void EnregistrerVersionDsn(int Version)
    {
        QFile f(TBasesServiceCT::FichierBase("DSN.STRUCT"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString texte = QString::fromLatin1(f.readAll());
        Bases.Cnx.ExecuterParametree(QStringLiteral("INSERT INTO `%1`.VERSION_BASE (VB_I_TYPE, VB_I_VERSION, "
                                                    "VB_BLOB_INI, VB_BLOB_STRUCT) VALUES (?, ?, ?, ?)")
                                         .arg(Bases.Commune),
                                     {static_cast<int>(tbDsn), Version, QString::number(Version), texte});
    }

    // The DSN schema of an address id: a base of its own, made by the
    // component at the first connection.
    QString Schema(qint64 AdrId)
    {
        auto it = FSchemas.find(AdrId);
        if (it == FSchemas.end())
            it = FSchemas.emplace(AdrId, Bases.NouvelleBaseDsn()).first;
        return it->second;
    }

    // Makes the environment of AdrId (through an operation with nothing to
    // do) and answers it.
    TEnvironnementDossier& Environnement(qint64 AdrId, const QString& Periode = QStringLiteral("202403"))
    {
        int at = 0, acc = 0;
        Facade->CompterDsnAt(Schema(AdrId), CodeDossier, Periode, at, acc, AdrId);
        return *Facade->Environnement(AdrId);
    }

    // A monthly DSN of AdrId's base stored through its environment's
    // service, then given the Id wanted when one is asked.
    qint64 AjouterDsn(qint64 AdrId, const QString& Mois, qint64 Id = 0)
    {
        const qint64 cree = TBasesServiceCT::AjouterDsn(Environnement(AdrId).Service(), Mois);
        if (Id == 0)
            return cree;
        Sql(AdrId, QStringLiteral("UPDATE DSN SET DSN_ID = %1 WHERE DSN_ID = %2").arg(Id).arg(cree));
        return Id;
    }

    static QString LireFichier(const QString& Chemin)
    {
        QFile f(Chemin);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("<absent>");
    }

    // The rows of a statement on the DSN base of AdrId (columns joined by
    // "|"), through the mariadb client.
    QStringList Sql(qint64 AdrId, const QString& Requete) { return Bases.Sql(Schema(AdrId), Requete); }

    TBasesServiceCT Bases;
    QTemporaryDir Temp;
    TServicesConsoleDsnEssai Console;
    TFenetresDsnEssai Fenetres;
    std::unique_ptr<TQELDataBase> Commune;
    std::unique_ptr<TInternalGestionDsnCom> Facade;

private:
    std::map<qint64, QString> FSchemas;
};
