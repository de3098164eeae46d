#pragma once
// How many times, since the start, an entity outside its initialisation was
// marked modified or made a copy of another (setters, Assigner). What keeps
// results derived from entities compares it to know when to derive them
// again; any entity of the process counts, which errs on the safe side.
//
// A new id given by a store is not counted: results derived from stored
// records name stored ids only.

#include <QtGlobal>

quint64 EcrituresEntites();
