#pragma once
// veqtool's template commands:
//   veqtool dump FILE
//       The template as JSON on the standard output: {"version", "header",
//       "records": [{"type", "offset", "fields"}]}; "offset" is the place of
//       the record's type byte in the file; records of older versions are
//       shown converted to the current layout. Enumerations by name (their
//       number when out of range), texts decoded, the password masked.
//   veqtool roundtrip-enregistrements IN OUT
//       The records of IN read and written as version 13 in the same order,
//       without components (the file format alone).

#include <QStringList>

int DumpVEQ(const QStringList& Arguments);
int RoundtripVEQ(const QStringList& Arguments);
