#pragma once
// An entity's values as one line of text for traces and error reports:
// its label, then "Property=value" in declaration order, ancestors first.
// Secret values (a password) show as "****".

#include "dsn/model/entites/Entites.h"

#include <QString>

QString TraceEntite(const TEntiteBase& Entite);
// One property's value as a trace shows it ("****" for a secret one).
QString TraceValeur(const TEntiteBase& Entite, const TDescripteurPropriete& Propriete);
