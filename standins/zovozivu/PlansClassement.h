#pragma once
// The classification plans of the firms a collaborator may see, as the
// directory's document store holds them (table GED_NOEUD): one tree of
// nodes per firm, each node naming its parent (0 for a top node). Node
// identifiers are unique within a firm only.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class TSessionAnnuaire;

struct TNoeudPlan
{
    qint64 Id = 0;
    QString Cabinet;
    qint64 Parent = 0;
    QString Libelle;
};

// A node of one firm's plan; Id 0 is none.
struct TRefNoeud
{
    QString Cabinet;
    qint64 Id = 0;
};

class TPlansClassement
{
public:
    // Cabinets: the firms in display order, with their names.
    TPlansClassement(QList<std::pair<QString, QString>> Cabinets, const QList<TNoeudPlan>& Noeuds);
    // The plans of the firms the logged-in collaborator of Session sees.
    static TPlansClassement Charger(TSessionAnnuaire& Session);

    const QList<std::pair<QString, QString>>& Cabinets() const { return FCabinets; }
    // The nodes under Parent in the firm's plan, ordered by label then id.
    QList<TNoeudPlan> Enfants(const QString& Cabinet, qint64 Parent) const;
    bool Contient(const TRefNoeud& Noeud) const { return FNoeuds.contains(Cle(Noeud.Cabinet, Noeud.Id)); }
    // Id in the first firm, in display order, whose plan holds it; Id 0
    // when none does.
    TRefNoeud Trouver(qint64 Id) const;
    // The labels from the top node down to the node; empty for an unknown
    // node. A parent chain that loops stops there.
    QStringList Chemin(const TRefNoeud& Noeud) const;

private:
    static std::pair<QString, qint64> Cle(const QString& Cabinet, qint64 Id) { return {Cabinet.toUpper(), Id}; }

    QList<std::pair<QString, QString>> FCabinets;
    QHash<std::pair<QString, qint64>, TNoeudPlan> FNoeuds;
};
