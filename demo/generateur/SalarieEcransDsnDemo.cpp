/*
 * Gives one employee of a DSN declaration a title of each of the types 87, 88 and 89. It reads the
 * declaration's employees and titles, settles on one employee, notes the types that employee
 * already holds, then saves a row for each type not held. Running it again on the same declaration
 * therefore adds no second row of a type.
 */
#include "demo/generateur/SalarieEcransDsnDemo.h"

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"

#include <QSet>

#include <vector>
#include <utility>

using namespace Qt::StringLiterals;

void TSalarieEcransDsnDemo::Completer(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois)
{
    const TTableDsn& tableTitres = *TablesBaseDsn::Table(u"Titre");
    // The employee holding titles already, else the first declared one.
    const std::vector<TAccesDonneesDsn::TEntite> salaries =
        Acces.LireParDsn(*TablesBaseDsn::Table(u"DeclarationSalarie"), Dsn);
    // A title needs an employee's id, so a declaration without employees is left untouched.
    if (salaries.empty())
        return;
    qint64 salarie = salaries.front()->Valeur(u"Id").value<qint64>();
    QSet<QString> types;
    const std::vector<TAccesDonneesDsn::TEntite> titres = Acces.LireParDsn(tableTitres, Dsn);
    // The first title read decides the employee, so that the added types join the titles already
    // there instead of being spread over two people.
    if (!titres.empty())
        salarie = titres.front()->Valeur(u"DeclarationSalarieId").value<qint64>();
    // Another employee's titles don't count: a type 88 held elsewhere still gets added here.
    for (const auto& t : titres)
        if (t->Valeur(u"DeclarationSalarieId").value<qint64>() == salarie)
            types.insert(t->Valeur(u"TypeTitre").toString());
    using TValeurs = std::vector<std::pair<QStringView, QVariant>>;
    // A type already held is skipped whole, its values left as they are. The set isn't updated
    // after a save, so each call below must name a different type.
    const auto sauver = [&](const QString& Type, const TValeurs& Valeurs) {
        if (types.contains(Type))
            return;
        TEntiteNet e(*tableTitres.Classe);
        e.Definir(u"DeclarationSalarieId", salarie);
        e.Definir(u"TypeTitre", Type);
        for (const auto& [nom, valeur] : Valeurs)
            e.Definir(nom, valeur);
        Acces.Sauver(tableTitres, e);
    };
    // The fifth of the month: "202403" gives "20240305".
    const QString jour = QString(Mois + u"05"_s);
    sauver(u"87"_s,
           TValeurs{{u"CodeCtx", u"01"_s}, {u"Nombre", 20}, {u"MontantUnitaire", 12.5}, {u"DateAttribution", jour}});
    sauver(u"88"_s,
           TValeurs{{u"CodeCtx", u"02"_s},
                    {u"Nombre", 150},
                    {u"MontantUnitaire", 18.4},
                    {u"FractionGain", 320.0},
                    {u"PrixSouscription", 15.0},
                    {u"DateAttribution", QString(Mois.left(4) + u"0115"_s)},
                    {u"DateAcquisition", jour}});
    sauver(u"89"_s,
           TValeurs{{u"Nombre", 40},
                    {u"MontantUnitaire", 5.0},
                    {u"FractionGain", 60.0},
                    {u"PrixSouscription", 3.5},
                    {u"DateAcquisition", jour},
                    {u"DureeExercice", 10}});
}
