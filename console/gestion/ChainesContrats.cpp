/*
 * Rebuilds the chain of successive contracts around a given one and derives the chain's entry and
 * exit dates. ChaineUnContrat does the work: it loads all the employee's contracts, latest entry
 * first, and follows the link each holds to its predecessor. Chains come out newest first, and the
 * date functions rely on it: the entry date is read from the last element, the exit date from the
 * first.
 */
#include "console/gestion/ChainesContrats.h"

#include "console/gestion/BasesGestion.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/text/QELChaine.h"

#include <map>
#include <vector>

using namespace qelgestion;

namespace {

// Dates: when given, the entry and exit dates of each contract read, by
// identifier, from the same rows.
QStringList ChaineUnContrat(const QString& CodeDossier, const QString& IdTexte,
                            std::map<QString, TDatesChaine>* Dates = nullptr)
{
    // The round trip through a number raises on other text and normalises the rest, " 012 "
    // becoming "12", so that the comparisons with QString::number below can match.
    const QString id = QString::number(StrToInt(IdTexte.trimmed()));
    auto q = BaseDossier(CodeDossier)
                 .CreerQuery(Format(QStringLiteral("SELECT * FROM contrat WHERE SAL_ID IN (SELECT SAL_ID FROM contrat "
                                                   "WHERE CTT_ID in (%s)) ORDER BY SAL_ID, CTT_DATE_ENTREE DESC"),
                                    {id}));
    // Every contract of the same employee, the latest entry first.
    struct Contrat
    {
        int Id;
        int Precedent;
    };
    std::vector<Contrat> contrats;
    for (q->First(); !q->Eof(); q->Next()) {
        contrats.push_back({q->FieldByName(QStringLiteral("CTT_ID"))->AsInteger(),
                            q->FieldByName(QStringLiteral("CTT_I_ACT_PREC"))->AsInteger()});
        if (Dates)
            Dates->insert_or_assign(QString::number(contrats.back().Id),
                                    TDatesChaine{q->FieldByName(QStringLiteral("CTT_DATE_ENTREE"))->AsString(),
                                                 q->FieldByName(QStringLiteral("CTT_DATE_SORTIE"))->AsString()});
    }

    // Backward: the starting contract, then each predecessor met further down.
    QStringList liste;
    int attendu = -1;
    // One pass is enough only because of the sort: a predecessor is found if it comes after its
    // successor in the list. With 30 (after 20), 20 (after 10) and 10, starting from 20 gives 20,
    // then 10.
    for (const Contrat& c : contrats)
        if (c.Id == attendu || QString::number(c.Id) == id) {
            liste.append(QString::number(c.Id));
            attendu = c.Precedent;
        }
    // Forward: the direct successors, among the later entries.
    std::size_t position = 0;
    while (position < contrats.size() && QString::number(contrats[position].Id) != id)
        ++position;
    if (position == contrats.size())
        return liste;
    const int depart = contrats[position].Id;
    // Walks back towards the latest entries, testing position before decrementing it, so the
    // unsigned index stops at 0. In the same example 30 is put in front, giving 30, 20, 10; a
    // contract following 30 would not be added.
    while (position-- > 0)
        if (contrats[position].Precedent == depart && !liste.contains(QString::number(contrats[position].Id)))
            liste.prepend(QString::number(contrats[position].Id));
    return liste;
}

QString DateChaine(const QString& CodeDossier, int IdContrat, bool Entree)
{
    const QStringList chaine = ListeContratsChaines(CodeDossier, IdContrat);
    // An empty chain means that the contract itself was not found, since a contract that exists is
    // always part of its own chain.
    if (chaine.isEmpty())
        throw EQELException(
            Entree ? QStringLiteral("DateEntreeChaineContrats()") : QStringLiteral("DateSortieChaineContrats()"),
            Format(QStringLiteral("Le contrat %d est introuvable dans le dossier %s."), {IdContrat, CodeDossier}));
    const QString champ = Entree ? QStringLiteral("CTT_DATE_ENTREE") : QStringLiteral("CTT_DATE_SORTIE");
    auto q = BaseDossier(CodeDossier)
                 .CreerQuery(Format(QStringLiteral("SELECT %s FROM CONTRAT WHERE CTT_ID = %s"),
                                    {champ, Entree ? chaine.last() : chaine.first()}));
    return q->IsEmpty() ? QString() : q->FieldByName(champ)->AsString();
}

} // namespace

QStringList ListeContratsChaines(const QString& CodeDossier, int IdContrat)
{
    return ChainerContrats(CodeDossier, QString::number(IdContrat));
}

QStringList ChainerContrats(const QString& CodeDossier, const QString& ListeIds)
{
    if (!ListeIds.isEmpty() && !ListeIds.contains(u','))
        return ChaineUnContrat(CodeDossier, ListeIds);
    QStringList liste;
    QString reste = ListeIds;
    // The loop ends because each extraction takes an element off reste. Empty elements are
    // skipped, and the chains are joined in the order given without removing repeats.
    while (!reste.isEmpty()) {
        const QString element = QELChaine::ExtraireEltSyntaxical(reste, u',');
        if (!element.isEmpty())
            liste += ChaineUnContrat(CodeDossier, element);
    }
    return liste;
}

QString DateEntreeChaineContrats(const QString& CodeDossier, int IdContrat)
{
    return DateChaine(CodeDossier, IdContrat, true);
}

QString DateSortieChaineContrats(const QString& CodeDossier, int IdContrat)
{
    return DateChaine(CodeDossier, IdContrat, false);
}

TDatesChaine DatesChaineContrats(const QString& CodeDossier, int IdContrat)
{
    std::map<QString, TDatesChaine> dates;
    // Takes both dates from the rows that built the chain, so no further query is needed and both
    // lookups below find their entry.
    const QStringList chaine = ChaineUnContrat(CodeDossier, QString::number(IdContrat), &dates);
    if (chaine.isEmpty())
        throw EQELException(
            QStringLiteral("DatesChaineContrats()"),
            Format(QStringLiteral("Le contrat %d est introuvable dans le dossier %s."), {IdContrat, CodeDossier}));
    return {dates[chaine.last()].Entree, dates[chaine.first()].Sortie};
}
