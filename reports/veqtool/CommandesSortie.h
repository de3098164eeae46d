#pragma once
// veqtool's commands over the outputs of a document:
//   veqtool mail --to LIST --sujet S --texte T [--attach FILE]... [--client]
//       Sends the text with its attachments from the support mailbox over
//       SMTP (the settings' relay), or opens the mail client with --client.
//       Exit 0 when sent, 1 otherwise (the reason is in the log).
//   veqtool seal PDF [--mdp -]
//       Seals the PDF through the signing client of the settings; with
//       "--mdp -" the document's user password is read from the first line
//       of the standard input (never from the command line).
//   veqtool apercu-imprimer --printer NAME [--de N --a M]
//       Three reports titled "T" (2, 3 and 1 pages) printed together from
//       the preview window on that printer, each under "T (n)" (a page
//       range prints the first report only); the title of each report
//       printed, then the titles after printing, go to the output.

#include <QStringList>

int EnvoyerMail(const QStringList& Arguments);
int ScellerPDF(const QStringList& Arguments);
int ApercuImprimer(const QStringList& Arguments);
