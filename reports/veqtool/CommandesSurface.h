#pragma once
// veqtool's commands over the template loader and the design surface:
//   veqtool format NAME
//       The format of a state by its name (feVEQ, feExcel, ...).
//   veqtool draw FILE --out PDF
//       The template loaded into a design surface, every component printed
//       on one page in design mode, as the designer's test print does.
//   veqtool roundtrip IN OUT [--compresser] [--indexer]
//       The template loaded into a design surface and saved from it: the
//       bands each with its components, then the calculations, then the
//       charts, as version 13 (zipped, with the index file).
//   veqtool surface FILE PNG
//       The design surface showing the template (in design mode), as a
//       picture.
//   veqtool surface-demo FILE
//       Writes a small laid-out template (three bands, labels, a frame,
//       merge fields, a calculation) for the screenshots.

#include <QStringList>

int FormatEtatVEQ(const QStringList& Arguments);
int DessinerVEQ(const QStringList& Arguments);
int SurfaceVEQ(const QStringList& Arguments);
int ModeleDemoVEQ(const QStringList& Arguments);
int RoundtripSurfaceVEQ(const QStringList& Arguments);
