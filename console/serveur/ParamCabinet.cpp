#include "console/serveur/ParamCabinet.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/text/QELChaine.h"

namespace {

std::unique_ptr<TQELQuery> Requete(TQELDataBase* Base, const QString& Texte, const QString& Cle,
                                   const QString& Valeur = QString())
{
    auto q = QELBdd::CreerRequete(Base, Texte, false);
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
    const QString ou = QStringLiteral(" where ") + FChampCle + QStringLiteral(" = :CLE");
    auto existe = Requete(FBase, QStringLiteral("select ") + FChampCle + QStringLiteral(" from ") + FTable + ou, Cle);
    existe->Open();
    if (existe->IsEmpty())
        Requete(FBase,
                QStringLiteral("insert into ") + FTable + QStringLiteral(" (") + FChampCle + QStringLiteral(", ")
                    + FChampValeur + QStringLiteral(") values (:CLE, :VALEUR)"),
                Cle, Valeur)
            ->ExecSQL();
    else
        Requete(FBase,
                QStringLiteral("update ") + FTable + QStringLiteral(" set ") + FChampValeur
                    + QStringLiteral(" = :VALEUR") + ou,
                Cle, Valeur)
            ->ExecSQL();
}
