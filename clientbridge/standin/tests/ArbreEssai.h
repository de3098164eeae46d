#pragma once
// Clicks a node of the filing window's tree, found by its label.

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>

inline void CliquerNoeud(QTreeWidget* Arbre, const QString& Libelle)
{
    ASSERT_TRUE(Arbre);
    const QList<QTreeWidgetItem*> trouves = Arbre->findItems(Libelle, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(trouves.isEmpty()) << Libelle.toStdString();
    Arbre->scrollToItem(trouves.first());
    QTest::mouseClick(Arbre->viewport(), Qt::LeftButton, {}, Arbre->visualItemRect(trouves.first()).center());
}
