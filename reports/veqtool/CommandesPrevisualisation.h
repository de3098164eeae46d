#pragma once
// veqtool's command over the preview component:
//   veqtool preview [--alias NAME=FILE.sqlite | NAME=mariadb:BASE]... [--paginate]
//                   [--first-paged N] [--shot DIR] STATE...
//       The states queued on the preview component, loaded (and paginated
//       with --paginate, numbering from state N with --first-paged), then
//       the window shown offscreen on its first state. One line a state:
//         etat=<n from 1> NbPagesReel=<r> NumeroPage=<p> NbPages=<q> libelle=<caption>
//       With --shot, DIR receives the window ("fenetre.png"), the page shown
//       at 96 dots per inch ("page.png") and, after pagination, the
//       thumbnails ("vignettes.png"). Aliases are opened as render does.

#include <QStringList>

int PrevisualisationVEQ(const QStringList& Arguments);
