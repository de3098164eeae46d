/*
 * Builds the text by which a payslip document is filed. The constructor copies the payslip data
 * and derives the document kind and the employee text once; EnString then appends the items from
 * those members, leaving out quantities that are zero and an empty payment date.
 */
#include "payroll/payslips/documents/CriteresBulletin.h"

namespace {

void Item(QString& Texte, QLatin1StringView Code, const QString& Valeur)
{
    Texte += Code + u'=' + Valeur + u';';
}

// Only a quantity that is not zero is worth an item.
void ItemNonNul(QString& Texte, QLatin1StringView Code, Currency Valeur)
{
    if (Valeur.Valeur != 0)
        Item(Texte, Code, CurrToStr(Valeur));
}

} // namespace

TCriteresBulletin::TCriteresBulletin(const TDonnees& Donnees)
    : FDonnees(Donnees), FTypeDoc(Donnees.BullDetaille ? TypeDetaille : TypeClarifie),
      FEmploye(Donnees.SalNom + u' ' + Donnees.SalPrenom + u' ' + Donnees.SalCode)
{ }

QString TCriteresBulletin::EnString() const
{
    QString t;
    Item(t, QLatin1StringView("ETAB"), QString::number(FDonnees.IdEtablissement));
    Item(t, QLatin1StringView("EMPLOYE"), FEmploye);
    Item(t, QLatin1StringView("TYPEDOC"), FTypeDoc);
    Item(t, QLatin1StringView("PERIODE"), FDonnees.Periode);
    Item(t, QLatin1StringView("MONTNET"), CurrToStr(FDonnees.MontantNet));
    Item(t, QLatin1StringView("NUMSECU"), FDonnees.SalNumSecu);
    Item(t, QLatin1StringView("CTTQELPAIE"), QString::number(FDonnees.IdContrat));
    ItemNonNul(t, QLatin1StringView("NBRTT"), FDonnees.NombreRTT);
    ItemNonNul(t, QLatin1StringView("SOLDRTT"), FDonnees.SoldeRTT);
    ItemNonNul(t, QLatin1StringView("NBREPOSH"), FDonnees.NombreRCH);
    ItemNonNul(t, QLatin1StringView("NBMAL"), FDonnees.NbJrsMaladie);
    ItemNonNul(t, QLatin1StringView("SOLDREPOSH"), FDonnees.SoldeRCH);
    // The meal count is an int, not a Currency, so it needs its own zero test instead of
    // ItemNonNul.
    if (FDonnees.NombreRepas != 0)
        Item(t, QLatin1StringView("NBREPAS"), QString::number(FDonnees.NombreRepas));
    ItemNonNul(t, QLatin1StringView("NBCONGE"), FDonnees.NombreConges);
    ItemNonNul(t, QLatin1StringView("SOLDCONGE"), FDonnees.SoldeConges);
    const QString& d = FDonnees.DateRegl;
    // The date is cut by position, so it must be eight digits: "20240315" gives "15", "03" and
    // "2024", filed as "15/03/2024". An empty date gives no item.
    if (!d.isEmpty())
        Item(t, QLatin1StringView("PAYELE"), d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4));
    return t;
}
