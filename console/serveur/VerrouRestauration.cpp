#include "console/serveur/VerrouRestauration.h"

#include "console/serveur/RepriseConflits.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"

#include <QSet>

#include <mutex>

namespace {

// The payroll bases (by database name) whose lock this process holds.
struct TDetenteurs
{
    std::mutex Verrou;
    QSet<QString> Bases;
};

TDetenteurs& Detenteurs()
{
    static TDetenteurs d;
    return d;
}

QString NomBase(const TQELDataBase* BasePaie)
{
    return BasePaie->DatabaseName().toLower();
}

TQELDataBase* BaseSuperviseur()
{
    TCZovivivazud* superviseur = ObtenirServeurQELPaie().BaseCZovivivazud();
    return superviseur ? superviseur->Base() : nullptr;
}

// A key's value in a key/value table; Mode is appended to the read (a row
// lock, or nothing).
QString LireCle(TQELDataBase* Base, const QString& Table, const QString& Cle, const QString& Mode)
{
    const QString prefixe = Table == u"PARAM_CABINET" ? QStringLiteral("PC") : QStringLiteral("PD");
    auto q = QELBdd::CreerRequete(Base,
                                  QStringLiteral("SELECT ") + prefixe + QStringLiteral("_VALEUR FROM ") + Table
                                      + QStringLiteral(" WHERE ") + prefixe + QStringLiteral("_CLE = :CLE") + Mode,
                                  false);
    TParam& p = q->ParamByName(QStringLiteral("CLE"));
    p.DataType = ftString;
    p.Value = Cle;
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(prefixe + QStringLiteral("_VALEUR"))->AsString();
}

void EcrireCle(TQELDataBase* Base, const QString& Table, const QString& Cle, const QString& Valeur)
{
    const QString prefixe = Table == u"PARAM_CABINET" ? QStringLiteral("PC") : QStringLiteral("PD");
    auto q = QELBdd::CreerRequete(Base,
                                  QStringLiteral("INSERT INTO ") + Table + QStringLiteral(" (") + prefixe
                                      + QStringLiteral("_CLE, ") + prefixe
                                      + QStringLiteral("_VALEUR) VALUES (:CLE, :VALEUR) ON DUPLICATE KEY UPDATE ")
                                      + prefixe + QStringLiteral("_VALEUR = :VALEUR"),
                                  false);
    for (TParam& p : q->Params()) {
        p.DataType = ftString;
        p.Value = p.Name.compare(QStringLiteral("CLE"), Qt::CaseInsensitive) == 0 ? Cle : Valeur;
    }
    q->ExecSQL();
}

void EffacerCleSuperviseur(TQELDataBase* Superviseur, const QString& Cle)
{
    auto q = QELBdd::CreerRequete(Superviseur, QStringLiteral("DELETE FROM PARAM_CABINET WHERE PC_CLE = :CLE"), false);
    TParam& p = q->ParamByName(QStringLiteral("CLE"));
    p.DataType = ftString;
    p.Value = Cle;
    q->ExecSQL();
}

QString LireValeur(TQELDataBase* BasePaie, const QString& Mode)
{
    return LireCle(BasePaie, QStringLiteral("PARAM_DOSSIER"), TVerrouRestauration::Cle, Mode);
}

void Ecrire(TQELDataBase* BasePaie, const QString& Valeur)
{
    EcrireCle(BasePaie, QStringLiteral("PARAM_DOSSIER"), TVerrouRestauration::Cle, Valeur);
}

[[noreturn]] void Refuser()
{
    throw ERestaurationEnCours(QStringLiteral("TVerrouRestauration.Verifier()"), TVerrouRestauration::MessageRefus);
}

// The check of both sides; Mode is the payroll side's read mode.
void Controler(TQELDataBase* BasePaie, const QString& Mode)
{
    if (TVerrouRestauration::Detenu(BasePaie))
        return;
    const QString nom = NomBase(BasePaie);
    QString valeur;
    try {
        valeur = LireValeur(BasePaie, Mode);
    } catch (const std::exception& e) {
        // The base dropped by a restore: refused as locked.
        if (qelserveur::EstBaseAbsente(e) && TVerrouRestauration::VerrouilleSuperviseur(nom))
            Refuser();
        throw;
    }
    // The file's row first: a restore that locks the supervisor's side
    // after this read waits for this transaction before it goes on.
    if (valeur == QLatin1String("1") || TVerrouRestauration::VerrouilleSuperviseur(nom))
        Refuser();
}

} // namespace

ERestaurationEnCours::ERestaurationEnCours(const QString& Fonction, const QString& Details)
    : EQELException(Fonction, Details)
{
    SetMessage(Details);
}

QString TVerrouRestauration::CleSuperviseur(const QString& NomBasePaie)
{
    return Cle + u':' + NomBasePaie.toLower();
}

bool TVerrouRestauration::VerrouilleSuperviseur(const QString& NomBasePaie)
{
    TQELDataBase* superviseur = BaseSuperviseur();
    if (!superviseur)
        return false;
    // A locking read sees the latest value even inside a transaction of the
    // supervisor base that began before the restore took the lock.
    return LireCle(superviseur, QStringLiteral("PARAM_CABINET"), CleSuperviseur(NomBasePaie),
                   QStringLiteral(" LOCK IN SHARE MODE"))
        == QLatin1String("1");
}

void TVerrouRestauration::Verifier(TQELDataBase* BasePaie)
{
    // A shared lock: writers of the file go on side by side, the restore's
    // write of the key waits for them.
    Controler(BasePaie, QStringLiteral(" LOCK IN SHARE MODE"));
}

void TVerrouRestauration::VerifierSansTransaction(TQELDataBase* BasePaie)
{
    Controler(BasePaie, QString());
}

bool TVerrouRestauration::Prendre(TQELDataBase* BasePaie)
{
    const QString nom = NomBase(BasePaie);
    TQELDataBase* superviseur = BaseSuperviseur();
    bool pris = false;
    if (superviseur) {
        qelserveur::ReprendreSurConflit(QStringLiteral("La prise du verrou de restauration"), nom, [&] {
            pris = false;
            superviseur->BlocTransactionnel([&] {
                if (LireCle(superviseur, QStringLiteral("PARAM_CABINET"), CleSuperviseur(nom),
                            QStringLiteral(" FOR UPDATE"))
                    == QLatin1String("1"))
                    return;
                EcrireCle(superviseur, QStringLiteral("PARAM_CABINET"), CleSuperviseur(nom), QStringLiteral("1"));
                pris = true;
            });
        });
        if (!pris)
            return false;
    }
    // The file's side: its write waits for the transactions that checked
    // the lock before, so that none of them is still writing afterwards.
    bool prisDossier = false;
    try {
        qelserveur::ReprendreSurConflit(QStringLiteral("La prise du verrou de restauration"), nom, [&] {
            prisDossier = false;
            BasePaie->BlocTransactionnel([&] {
                if (LireValeur(BasePaie, QStringLiteral(" FOR UPDATE")) == QLatin1String("1"))
                    return;
                Ecrire(BasePaie, QStringLiteral("1"));
                prisDossier = true;
            });
        });
    } catch (const std::exception& e) {
        // A base that a failed restore left missing: nobody can write on it.
        if (!qelserveur::EstBaseAbsente(e)) {
            if (superviseur)
                EffacerCleSuperviseur(superviseur, CleSuperviseur(nom));
            throw;
        }
        prisDossier = true;
    }
    if (!prisDossier) {
        if (superviseur)
            EffacerCleSuperviseur(superviseur, CleSuperviseur(nom));
        return false;
    }
    std::lock_guard garde(Detenteurs().Verrou);
    Detenteurs().Bases.insert(nom);
    return true;
}

void TVerrouRestauration::Rendre(TQELDataBase* BasePaie)
{
    {
        std::lock_guard garde(Detenteurs().Verrou);
        if (!Detenteurs().Bases.remove(NomBase(BasePaie)))
            return;
    }
    Liberer(BasePaie);
}

void TVerrouRestauration::Liberer(TQELDataBase* BasePaie)
{
    // The file's side first: the supervisor's, cleared last, keeps the file
    // locked until the end.
    try {
        Ecrire(BasePaie, QStringLiteral("0"));
    } catch (const std::exception& e) {
        if (!qelserveur::EstBaseAbsente(e))
            throw;
    }
    if (TQELDataBase* superviseur = BaseSuperviseur())
        EffacerCleSuperviseur(superviseur, CleSuperviseur(NomBase(BasePaie)));
}

bool TVerrouRestauration::Detenu(const TQELDataBase* BasePaie)
{
    std::lock_guard garde(Detenteurs().Verrou);
    return Detenteurs().Bases.contains(NomBase(BasePaie));
}
