#pragma once
// How the kit's boxes and modal windows are shown: over the active window,
// as its child (so they get no taskbar entry of their own and stay above
// it), and modal for that window only, so that a window shown as
// independent stays usable while another window waits for an answer.

class QDialog;
class QWidget;

namespace BoiteModale {

// The window a new box belongs to: the modal window being shown, else the
// active window; null when the program has none.
QWidget* FenetreActive();

// Runs Boite modally over Parent (the active window when null). A box that
// had no parent gets it back to none afterwards, so that its owner still
// decides when it is freed.
int Executer(QDialog& Boite, QWidget* Parent = nullptr);

} // namespace BoiteModale
