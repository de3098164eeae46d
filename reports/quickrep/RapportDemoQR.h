#pragma once
// The demo fixed-layout report, over the rows of the report's dataset
// ordered by Groupe: one group per value (each from a new page), a detail
// row per row with its Valeur, the group's footer "Total <g> : <sum>" with
// its count, a summary (with the Memo lines), "Page n/N" on every page.
// Titled "Démonstration : " followed by Table.

#include <QString>
#include <QtGlobal>
#include <QStringList>

class TQuickRep;

void ConstruireRapportDemo(TQuickRep& R, const QString& Table, const QString& Groupe, const QString& Valeur,
                           const QStringList& Memo = {});
// The footer of the demo reports: a rule across Largeur, then "Page n/N" on
// its right.
void AjouterPiedPageNumerote(TQuickRep& R, qreal Largeur);
