#pragma once
// veqtool's rich-text commands:
//   veqtool rtf-text IN
//       The text of the RTF file, as plain text (UTF-8) on the output.
//   veqtool rtf-roundtrip IN OUT
//       The file read and written again as RTF.
//   veqtool rtf-pages IN --zone WxH --out PDF
//       The text flowed zone after zone, one zone (W × H pixels at 96 per
//       inch, inside a 12-pixel margin, as a comment zone prints) a page;
//       prints the number of zones.
//   veqtool editeur FILE.cmt [--shot PNG]
//       The rich-text editor on the file, shown modally; prints
//       "DocModifie=0|1" once it is closed. --shot writes the window's
//       picture once it shows, and closes it.

#include <QStringList>

namespace CommandesRTF {

// The command's exit status; false when the command is none of these.
bool Executer(const QStringList& Arguments, int& Resultat);

} // namespace CommandesRTF
