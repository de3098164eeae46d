/*
 * Reads and writes settings stored as one key and one value per row, with a new query for each
 * call and no value kept in memory. A write runs an insert-or-update and then the
 * ControlerEcriture hook in the same transaction: the caller's if one is open, else a block of its
 * own that is rerun on a lock conflict.
 */
#include "console/serveur/ParamCabinet.h"

#include "console/serveur/RepriseConflits.h"
#include "console/serveur/VerrouRestauration.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/text/QELChaine.h"

namespace {

std::unique_ptr<TQELQuery> Requete(TQELDataBase* Base, const QString& Texte, const QString& Cle,
                                   const QString& Valeur = QString())
{
    auto q = QELBdd::CreerRequete(Base, Texte, false);
    // Every parameter not named CLE takes Valeur, so both uses of :VALEUR in the upsert get the
    // same text.
    for (TParam& p : q->Params())
        p.SetAsString(p.Name.compare(QStringLiteral("CLE"), Qt::CaseInsensitive) == 0 ? Cle : Valeur);
    return q;
}

} // namespace

TParamStockage::TParamStockage(TQELDataBase* Base, const QString& Table, const QString& ChampCle,
                               const QString& ChampValeur)
    : FBase(Base), FTable(Table), FChampCle(ChampCle), FChampValeur(ChampValeur)
{ }

TParamStockage::~TParamStockage() = default;

QString TParamStockage::LireValeur(const QString& Cle)
{
    auto q = Requete(FBase,
                     QStringLiteral("select ") + FChampValeur + QStringLiteral(" from ") + FTable
                         + QStringLiteral(" where ") + FChampCle + QStringLiteral(" = :CLE"),
                     Cle);
    q->Open();
    return q->IsEmpty() ? QString() : q->FieldByName(FChampValeur)->AsString();
}

int TParamStockage::LireValeurEntier(const QString& Cle)
{
    return QELChaine::ConvertirEnEntier(LireValeur(Cle), true);
}

void TParamStockage::EcrireValeur(const QString& Cle, const QString& Valeur)
{
    const auto ecrire = [&] {
        Requete(FBase,
                QStringLiteral("insert into ") + FTable + QStringLiteral(" (") + FChampCle + QStringLiteral(", ")
                    + FChampValeur + QStringLiteral(") values (:CLE, :VALEUR) on duplicate key update ") + FChampValeur
                    + QStringLiteral(" = :VALEUR"),
                Cle, Valeur)
            ->ExecSQL();
        // Called after the insert but before the commit, so a check that raises does so while the
        // row is still uncommitted.
        ControlerEcriture(FBase);
    };
    // Inside a caller's block the write is part of its transaction, which
    // the caller reruns as a whole.
    if (FBase->BlocTransactionnelActif()) {
        // No retry here: a MySQL deadlock cancels the whole transaction, and rerunning this insert
        // alone would lose the caller's earlier writes.
        ecrire();
        return;
    }
    // Each try opens a new transaction block.
    qelserveur::ReprendreSurConflit(QStringLiteral("L'enregistrement du paramètre ") + Cle, QString(),
                                    [&] { FBase->BlocTransactionnel(ecrire); });
}

void TParamDossier::ControlerEcriture(TQELDataBase* Base)
{
    TVerrouRestauration::Verifier(Base);
}
