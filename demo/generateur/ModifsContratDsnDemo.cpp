/*
 * Adds dated contract changes to one contract of a declaration. Completer first settles which
 * contract to use, then collects the rubrics it already has, and finally saves the missing ones. A
 * second run on the same declaration finds its own rows and adds nothing.
 */
#include "demo/generateur/ModifsContratDsnDemo.h"

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const TTableDsn& Table(QStringView Classe)
{
    return *TablesBaseDsn::Table(Classe);
}

qint64 Id(const TEntiteNet& E, QStringView Propriete = u"Id")
{
    return E.Valeur(Propriete).value<qint64>();
}

} // namespace

// For "202403" this gives "20240315=80;20240101=100".
QString TModifsContratDsnDemo::ValeursQuotite(const QString& Mois)
{
    return Mois + u"15=80;"_s + Mois.left(4) + u"0101=100"_s;
}

void TModifsContratDsnDemo::Completer(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois)
{
    const std::vector<TAccesDonneesDsn::TEntite> contrats = Acces.LireParDsn(Table(u"DeclarationContrat"), Dsn);
    if (contrats.empty())
        return;
    const std::vector<TAccesDonneesDsn::TEntite> historiques =
        Acces.LireParDsn(Table(u"ListeDeclarationModifContrat"), Dsn);
    // The smallest id stands for the first contract, whatever order the rows come in. It is kept
    // only if no history exists: otherwise the first history's contract replaces it.
    qint64 contrat = Id(*contrats.front());
    for (const auto& c : contrats)
        contrat = std::min(contrat, Id(*c));
    QSet<QString> rubriques;
    for (const auto& h : historiques) {
        contrat = Id(*h, u"DeclarationContratId");
        break;
    }
    for (const auto& h : historiques)
        if (Id(*h, u"DeclarationContratId") == contrat)
            rubriques.insert(h->Valeur(u"Rubrique").toString());
    // A rubric already present is left as it is, so existing values are not overwritten or
    // doubled.
    const auto sauver = [&](const QString& Rubrique, const QString& Valeurs, const QString& Profondeur) {
        if (rubriques.contains(Rubrique))
            return;
        TEntiteNet e(*Table(u"ListeDeclarationModifContrat").Classe);
        e.Definir(u"DeclarationContratId", contrat);
        e.Definir(u"Rubrique", Rubrique);
        e.Definir(u"DateValeurs", Valeurs);
        e.Definir(u"DateProfondeurRecalcul", Profondeur);
        Acces.Sauver(Table(u"ListeDeclarationModifContrat"), e);
    };
    // A declaration the builder gave no work-place change gets a change of
    // another rubric, so that two rubrics hold values.
    if (!rubriques.contains(u"S21.G00.41.013"_s))
        sauver(u"S21.G00.41.012"_s, Mois.left(4) + u"0101=Apprenti"_s, QString());
    // Recalculation goes back to 1 January, the earlier of the two dates in the text.
    sauver(RubriqueQuotite(), ValeursQuotite(Mois), Mois.left(4) + u"0101"_s);
}
