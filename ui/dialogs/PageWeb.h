#pragma once
// Opening a web page in the user's browser. Where none can be started (no
// browser installed, no handler for the address's scheme) the desktop
// would only complain on the terminal: the user gets a French message with
// the address instead, selectable and copyable, to open it by hand.

#include <QString>
#include <QUrl>

#include <functional>

namespace PageWeb {

// The message shown when no browser takes the page.
QString MessageSansNavigateur(const QUrl& Adresse);
// Whether this system has something to open the address's scheme with: a
// program named by $BROWSER, a desktop handler (xdg-mime), or a known
// browser on the PATH. Windows and macOS always have one.
bool NavigateurDisponible(const QUrl& Adresse);
// Opens the page, or shows MessageSansNavigateur; an empty address opens
// nothing. Returns whether a browser was started.
bool Ouvrir(const QUrl& Adresse);
// The same for an address as a user or a setting writes it ("www.x.fr").
bool Ouvrir(const QString& Adresse);

// What opens a page instead of the desktop (tests record the addresses);
// its answer says whether a browser took it. Empty: the desktop again.
using TOuvreur = std::function<bool(const QUrl& Adresse)>;
void EnregistrerOuvreur(TOuvreur Ouvreur);

} // namespace PageWeb
