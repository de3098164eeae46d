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
//
//   Outputs, chosen without the document dialog (the states are not shown):
//     --sortie IMPRIMER,GEDAUTO,GEDMANUELLE,GEDPARAM,EMAIL,PDF
//     --copies N          printed copies (each its own printer document)
//     --printer NAME      the printer (else the system's default)
//     --mdp P             the PDF password
//     --tampon CODE --tampons FILE.sqlite   a watermark for the run, from
//                         the table TAMPON of that base
//     --dissocier DIR     one PDF per state, copied into DIR
//     --pdf FILE          the file of the PDF output
//   One line per output run: "sortie=<choice> fichier=<file or printer>",
//   one per printed pass: "progression=<text>", one per file copied by
//   --dissocier: "fichier=<path>", then "resultat=<0 nothing, 1 made,
//   2 cancelled>". E-mail goes to the mail client ("xdg-email").

#include <QStringList>

int PrevisualisationVEQ(const QStringList& Arguments);
