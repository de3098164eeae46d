/*
 * Keeps the firms' classification trees in memory and answers lookups on them. Charger reads the
 * firms and their node rows through the session, and the constructor files the nodes by
 * upper-cased firm code and identifier. Later lookups use that copy alone: Enfants goes down by
 * scanning the nodes for a parent, while Chemin climbs from key to key.
 */
#include "standins/zovozivu/PlansClassement.h"

#include "clientbridge/standin/composant/SessionAnnuaire.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

TPlansClassement::TPlansClassement(QList<std::pair<QString, QString>> Cabinets, const QList<TNoeudPlan>& Noeuds)
    : FCabinets(std::move(Cabinets))
{
    // When two rows share a firm and an identifier, the later one replaces the earlier.
    for (const TNoeudPlan& noeud : Noeuds)
        FNoeuds.insert(Cle(noeud.Cabinet, noeud.Id), noeud);
}

TPlansClassement TPlansClassement::Charger(TSessionAnnuaire& Session)
{
    QList<std::pair<QString, QString>> cabinets;
    for (const QString& code : Session.Cabinets())
        cabinets.append({code, Session.LigneCabinet(code).Texte(u"nom"_s)});
    QList<TNoeudPlan> noeuds;
    const QList<TLigneAnnuaire> lignes =
        Session.Base()->Lignes(u"SELECT KEMOGED_ID, SOC_CODE, PARENT, LIBELLE FROM GED_NOEUD WHERE SOC_CODE %1"_s.arg(
            Session.FiltreCabinets()));
    for (const TLigneAnnuaire& ligne : lignes)
        noeuds.append({ligne.Entier64(u"KEMOGED_ID"_s), ligne.Texte(u"SOC_CODE"_s), ligne.Entier64(u"PARENT"_s),
                       ligne.Texte(u"LIBELLE"_s)});
    return TPlansClassement(std::move(cabinets), noeuds);
}

QList<TNoeudPlan> TPlansClassement::Enfants(const QString& Cabinet, qint64 Parent) const
{
    QList<TNoeudPlan> enfants;
    for (const TNoeudPlan& noeud : FNoeuds)
        if (noeud.Parent == Parent && noeud.Cabinet.compare(Cabinet, Qt::CaseInsensitive) == 0)
            enfants.append(noeud);
    // The hash yields nodes in no fixed order; the identifier settles equal labels so that the
    // result is the same each time.
    std::sort(enfants.begin(), enfants.end(), [](const TNoeudPlan& A, const TNoeudPlan& B) {
        const int c = A.Libelle.localeAwareCompare(B.Libelle);
        return c != 0 ? c < 0 : A.Id < B.Id;
    });
    return enfants;
}

TRefNoeud TPlansClassement::Trouver(qint64 Id) const
{
    for (const auto& cabinet : FCabinets)
        if (Contient({cabinet.first, Id}))
            return {cabinet.first, Id};
    return {};
}

QStringList TPlansClassement::Chemin(const TRefNoeud& Noeud) const
{
    QStringList chemin;
    QSet<qint64> vus;
    auto noeud = FNoeuds.constFind(Cle(Noeud.Cabinet, Noeud.Id));
    // The climb normally ends at parent 0, a key no node is filed under; the set of visited
    // identifiers ends it on a loop.
    while (noeud != FNoeuds.cend() && !vus.contains(noeud->Id)) {
        vus.insert(noeud->Id);
        chemin.prepend(noeud->Libelle);
        noeud = FNoeuds.constFind(Cle(Noeud.Cabinet, noeud->Parent));
    }
    return chemin;
}
