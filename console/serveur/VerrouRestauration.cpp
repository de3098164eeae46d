#include "console/serveur/VerrouRestauration.h"

#include "console/serveur/RepriseConflits.h"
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

// The lock's value; Mode is appended to the read (a row lock, or nothing).
QString LireValeur(TQELDataBase* BasePaie, const QString& Mode)
{
    auto q = QELBdd::CreerRequete(
        BasePaie, QStringLiteral("SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = :CLE") + Mode, false);
    TParam& p = q->ParamByName(QStringLiteral("CLE"));
    p.DataType = ftString;
    p.Value = TVerrouRestauration::Cle;
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("PD_VALEUR"))->AsString();
}

void Ecrire(TQELDataBase* BasePaie, const QString& Valeur)
{
    auto q = QELBdd::CreerRequete(BasePaie,
                                  QStringLiteral("INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (:CLE, :VALEUR) "
                                                 "ON DUPLICATE KEY UPDATE PD_VALEUR = :VALEUR"),
                                  false);
    for (TParam& p : q->Params()) {
        p.DataType = ftString;
        p.Value = p.Name.compare(QStringLiteral("CLE"), Qt::CaseInsensitive) == 0 ? TVerrouRestauration::Cle : Valeur;
    }
    q->ExecSQL();
}

void Refuser(TQELDataBase* BasePaie, const QString& Valeur)
{
    if (Valeur == QLatin1String("1") && !TVerrouRestauration::Detenu(BasePaie))
        throw ERestaurationEnCours(QStringLiteral("TVerrouRestauration.Verifier()"), TVerrouRestauration::MessageRefus);
}

} // namespace

void TVerrouRestauration::Verifier(TQELDataBase* BasePaie)
{
    // A shared lock: writers of the file go on side by side, the restore's
    // write of the key waits for them.
    Refuser(BasePaie, LireValeur(BasePaie, QStringLiteral(" LOCK IN SHARE MODE")));
}

void TVerrouRestauration::VerifierSansTransaction(TQELDataBase* BasePaie)
{
    Refuser(BasePaie, LireValeur(BasePaie, QString()));
}

bool TVerrouRestauration::Prendre(TQELDataBase* BasePaie)
{
    bool pris = false;
    qelserveur::ReprendreSurConflit(
        QStringLiteral("La prise du verrou de restauration"), BasePaie->DatabaseName(), [&] {
            pris = false;
            BasePaie->BlocTransactionnel([&] {
                if (LireValeur(BasePaie, QStringLiteral(" FOR UPDATE")) == QLatin1String("1"))
                    return;
                Ecrire(BasePaie, QStringLiteral("1"));
                pris = true;
            });
        });
    if (pris) {
        std::lock_guard garde(Detenteurs().Verrou);
        Detenteurs().Bases.insert(NomBase(BasePaie));
    }
    return pris;
}

void TVerrouRestauration::Rendre(TQELDataBase* BasePaie)
{
    {
        std::lock_guard garde(Detenteurs().Verrou);
        if (!Detenteurs().Bases.remove(NomBase(BasePaie)))
            return;
    }
    Ecrire(BasePaie, QStringLiteral("0"));
}

bool TVerrouRestauration::Detenu(const TQELDataBase* BasePaie)
{
    std::lock_guard garde(Detenteurs().Verrou);
    return Detenteurs().Bases.contains(NomBase(BasePaie));
}
