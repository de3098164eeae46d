#pragma once
// veqtool's command over the data-entry page:
//   veqtool saisie STATE --alias NAME=FILE.sqlite|NAME=mariadb:BASE [--page N]
//                  --taper "CODE=text;CODE=text" --fermer valider|jamais|demander-non
//                  [--shot PNG] [--structure DIR]
//       The page-background state run to its page files and page N (1 by
//       default) loaded into the real entry page, offscreen: each field of
//       that code is selected and the text typed on it key by key (the
//       first key on the page, which opens the cell), then Enter. The page
//       is then closed: "valider" writes the changes back, "jamais" never
//       does, "demander-non" answers No to the question. Prints each
//       selectable field "CODE=value" and "Enregistre=1|0"; every message
//       shown goes to the error output as "message: text". --shot writes
//       the page with the last cell still open as a picture.
//       Writing back reads the table's key from the base's structure file
//       "DB_<NAME>.STRUCT": beside the SQLite file, and for a MariaDB base
//       in the folder --structure names, by default the state's own.

#include <QStringList>

int SaisieVEQ(const QStringList& Arguments);
