#pragma once
// Which control of the declaration window's frames shows a DSN rubric: the
// name of the control and of its caption label, or for a grid the index of
// the column that shows the rubric. The navigation from a control result
// to its field looks its rubric up here, then finds the control by name in
// the visible frame.
//
// The table is one reviewed constant; the dictionary over it is built at
// the first look-up (a function-local table, no start-up work) and lives
// until the program ends.

#include <QHash>
#include <QString>

#include <span>

struct TComposantRC
{
    // The control that shows the rubric; empty for none.
    QString Composant;
    // Its caption label, or for a grid the index of its column as text.
    QString LabelComp;
};

struct TSegmentComposant
{
    const char* Segment;
    struct
    {
        const char* Composant;
        const char* LabelComp;
    } Comp;
};

// The rubric table, in its reviewed order.
std::span<const TSegmentComposant> TableSegmentComposant();

// A dictionary from rubric path (upper case) to its control. A path met
// twice raises "Rubrique DSN en double " followed by the path.
QHash<QString, TComposantRC> ConstruireDictionnaireRubriques(std::span<const TSegmentComposant> Table);

// The control of a rubric path: the path itself when the table has it,
// else its block; nothing for a path that is no DSN rubric.
TComposantRC ObtenirComposantRC(const QString& Rubrique);
