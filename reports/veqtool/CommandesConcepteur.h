#pragma once
// veqtool's command over the report designer:
//   veqtool designer [FILE] [/DLL:LIBRARY] [--script STEPS] [--shot PNG] [--printer NAME]
//                    [--wizards DIR] [--theme clair|sombre]
//       The designer window (on screen when there is one, else offscreen),
//       its wizards registered and the plug-in library of the first "/DLL:"
//       switch (any case) loaded, with FILE opened, then the steps, separated by ";", run through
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
//       window as a picture after the steps; --wizards opens every wizard
//       and tool window on the first component of its class and writes each
//       as DIR/<name>.png; --theme clair|sombre the theme they are in.

#include <QStringList>

int ConcepteurVEQ(const QStringList& Arguments);
