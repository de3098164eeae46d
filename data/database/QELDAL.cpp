/*
 * Holds what the engines have in common: time-out classes, links to the main and synchronisation
 * databases, block flags and the quoting of names. The SQL rewriting is passed on to the
 * adaptation units, and the answers that differ between engines come from virtual methods such as
 * Genre and EstSurBaseMySQL. The block methods keep flags that refuse a second opening.
 */
#include "data/database/QELDAL.h"

#include "data/sql/QELAdaptationMoteur.h"
#include "data/sql/QELAdaptationSQL.h"
#include "data/database/QELDataBase.h"

int TimeOutEnMs(TTimeOut TimeOut)
{
    switch (TimeOut) {
    case tmCourt: return 10000;
    case tmNormal: return 30000;
    case tmLong: return 60000;
    case tmTresLong: return 90000;
    }
    return 10000;
}

TQELDAL::TQELDAL(QObject* Owner) : QObject(Owner)
{ }

// If the database went first, the QPointer is null and nothing is called. The derived engine is
// already destroyed at this point, so MoteurDetruit must not count on its overrides.
TQELDAL::~TQELDAL()
{
    // The database forgets an engine that goes away.
    if (TQELDataBase* base = FQELDataBaseReliee.data())
        base->MoteurDetruit(this);
}

void TQELDAL::Configurer(const TConfigurationMoteur& Configuration)
{
    FConfiguration = Configuration;
}

void TQELDAL::PartagerConnexion(TQELDAL* Reference)
{
    throw TQELDALException(QStringLiteral("\"%s\" - n'est pas géré par le moteur \"%s\" !"),
                           {QStringLiteral("PartagerConnexion"), ClassName()});
}

TQELDataBase* TQELDAL::QELDataBaseReliee() const
{
    return FQELDataBaseReliee.data();
}

void TQELDAL::SetQELDataBaseReliee(TQELDataBase* DataBase)
{
    FQELDataBaseReliee = DataBase;
}

TQELDataBase* TQELDAL::QELDatabaseSynchro() const
{
    return FQELDatabaseSynchro.data();
}

void TQELDAL::SetQELDatabaseSynchro(TQELDataBase* DataBase)
{
    FQELDatabaseSynchro = DataBase;
}

void TQELDAL::AdapterCondition(QString& Requete)
{
    // Generated statements carry MySQL-escaped literals on MySQL bases.
    QELAdaptationSQL::RemplacerConditionNull(Requete, EstSurBaseMySQL() ? TLitteraux::MySQL : TLitteraux::Jet);
}

void TQELDAL::AdapterRequeteJet(QString& Requete)
{
    QELAdaptationMoteur::AdapterRequeteJet(Requete);
}

void TQELDAL::AdapterRequeteSQLite(QString& Requete)
{
    QELAdaptationMoteur::AdapterRequeteSQLite(Requete);
}

void TQELDAL::AdapterRequeteMySQL(QString& Requete, bool Convertir)
{
    QELAdaptationMoteur::AdapterRequeteMySQL(Requete, Convertir, FGestionCaractereEchappement);
}

void TQELDAL::SetTimeOut(TTimeOut TimeOut)
{
    // A new engine starts at tmCourt, so asking for tmCourt then sends nothing to SetTimeOutMs.
    // Below, the class is stored after the call: if that raises, the old class stays and the same
    // request can be tried again.
    if (TimeOut == FTimeOut)
        return;
    SetTimeOutMs(TimeOutEnMs(TimeOut));
    FTimeOut = TimeOut;
}

void TQELDAL::ActiverBlocTransactionnel()
{
    if (FBlocTransactionnelActif)
        throw TQELDALException(QStringLiteral("Bloc transactionnel est déjà actif !"));
    FBlocTransactionnelActif = true;
}

QString TQELDAL::NomTableMotReserve(const QString& NomTable) const
{
    if (Genre() == gmMySQL || (Genre() == gmWebService && EstSurBaseMySQL()))
        return u'`' + NomTable + u'`';
    return u'[' + NomTable + u']';
}

QString TQELDAL::NomChampMotReserve(const QString& NomChamp) const
{
    // A web-service engine is asked about its server base only once connected; until then the
    // field Nom gives [Nom], and `Nom` afterwards on a MySQL base.
    if (Genre() == gmMySQL || (Genre() == gmWebService && EstConnecte() && EstSurBaseMySQL()))
        return u'`' + NomChamp + u'`';
    return u'[' + NomChamp + u']';
}

void TQELDAL::ActiverBlocSynchronisation()
{
    if (Genre() != gmMySQL)
        return;
    if (FBlocSynchronisationActif)
        throw TQELDALException(QStringLiteral("Le bloc de synchronisation est déjà actif !"));
    TQELDataBase* synchro = QELDatabaseSynchro();
    if (!synchro)
        throw TQELDALException(QStringLiteral("La base de synchronisation n'a pas été renseignée !"));
    synchro->DebutBlocTransactionnel(false);
    // Set last, so a block that failed to open on the second database is not marked active.
    FBlocSynchronisationActif = true;
}

void TQELDAL::DesactiverBlocSynchronisation()
{
    if (Genre() != gmMySQL)
        return;
    TQELDataBase* synchro = QELDatabaseSynchro();
    if (!synchro)
        return;
    if (!FBlocSynchronisationActif)
        throw TQELDALException(QStringLiteral("Le bloc de synchronisation n'est pas activé !"));
    // Cleared before the commit, so that a failure raised by FinBlocTransactionnel does not leave
    // this engine marked as still synchronising.
    FBlocSynchronisationActif = false;
    synchro->FinBlocTransactionnel();
}
