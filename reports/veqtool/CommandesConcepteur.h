#pragma once
// veqtool's command over the report designer:
//   veqtool designer [FILE] [--script STEPS] [--shot PNG] [--printer NAME]
//       The designer window (on screen when there is one, else offscreen)
//       with FILE opened, then the steps, separated by ";", run through
//       QTest on the real widgets:
//         select-all      a rubber band from a free corner of band 1 over
//                         the whole page
//         click X Y       a left click at that page point
//         drag DX DY      the main selection dragged by (DX, DY) in 8 moves
//         key KEYS        a key ("Ctrl+Left", "Escape", "A"...)
//         save OUT        "Enregistrer sous" into OUT
//         preview         the test print to the preview
//         print           the test print on the printer (--printer NAME)
//       Prints "Selection=n", "Enregistre=0|1" and each component of the
//       sheet "TYPE x y w h text" (page coordinates); every message shown
//       goes to the error output as "message: text". --shot writes the
//       window as a picture after the steps.

#include <QStringList>

int ConcepteurVEQ(const QStringList& Arguments);
