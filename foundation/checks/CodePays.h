#pragma once
// Country codes that stand for France and its overseas territories.

#include <QString>

// True for an empty code and for the French codes, whatever their case (a-z
// only); the code is not trimmed.
bool EstPaysFrance(const QString& Code);
