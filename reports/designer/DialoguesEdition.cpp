/*
 * Answers the designer's questions in two ways behind one interface. The base class opens Qt's
 * dialogs and turns a cancellation into an empty name, nullopt or false. The descendant opens
 * nothing: it notes each question in Questions, then takes the next prepared answer from the list
 * of that kind.
 */
#include "reports/designer/DialoguesEdition.h"

#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QPrintDialog>

QString IDialoguesEdition::FichierOuvrir(QWidget* Parent, const QString& Dossier, const QString& Filtre)
{
    return QFileDialog::getOpenFileName(Parent, QString(), Dossier, Filtre);
}

// The dialog is built by hand to set a default suffix: a name typed without one receives
// Extension.
QString IDialoguesEdition::FichierEnregistrer(QWidget* Parent, const QString& Nom, const QString& Filtre,
                                                const QString& Extension)
{
    QFileDialog d(Parent, QString(), Nom, Filtre);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(Extension);
    d.setOption(QFileDialog::DontConfirmOverwrite);
    d.selectFile(Nom);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().constFirst();
}

// nullopt means cancelled, while an empty string is a confirmed empty answer.
std::optional<QString> IDialoguesEdition::Saisie(QWidget* Parent, const QString& Titre, const QString& Invite,
                                                   const QString& Valeur, bool MotDePasse)
{
    bool ok = false;
    const QString r =
        QInputDialog::getText(Parent, Titre, Invite, MotDePasse ? QLineEdit::Password : QLineEdit::Normal, Valeur, &ok);
    if (!ok)
        return std::nullopt;
    return r;
}

// Qt keeps the custom colours in slots shared by its colour dialogs, so they are loaded before and
// read back after. Slots beyond Perso become white, or the colours of an earlier call would show.
// With two colours in Perso, slots 0 and 1 take them; once confirmed, Perso holds customCount()
// entries. Cancelling leaves Perso as it was.
std::optional<QColor> IDialoguesEdition::Couleur(QWidget* Parent, const QColor& Initiale, QList<QColor>& Perso)
{
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, i < Perso.size() ? Perso.at(i) : QColor(Qt::white));
    QColorDialog d(Initiale, Parent);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    Perso.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        Perso << QColorDialog::customColor(i);
    return d.selectedColor();
}

std::optional<QFont> IDialoguesEdition::Fonte(QWidget* Parent, const QFont& Initiale)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, Initiale, Parent, QString(), QFontDialog::ScalableFonts);
    if (!ok)
        return std::nullopt;
    return f;
}

// popup returns at once, so Menu must outlive this call.
void IDialoguesEdition::MenuContextuel(QMenu& Menu, const QPoint& Global)
{
    Menu.popup(Global);
}

// The dialog works on the shared printer object, so accepted settings hold for later printing
// through it.
bool IDialoguesEdition::ConfigurerImprimante(QWidget* Parent)
{
    QPrintDialog d(&QELImprimantes::Imprimante().Printer(), Parent);
    return d.exec() == QDialog::Accepted;
}

namespace {

// An exhausted list and a nullopt placed in it both read as a cancellation; each answer serves
// once.
template <typename T>
std::optional<T> Suivante(QList<std::optional<T>>& L)
{
    if (L.isEmpty())
        return std::nullopt;
    return L.takeFirst();
}

} // namespace

// Opening and saving draw on the same Fichiers list, so its names must follow the order of both
// kinds of question. An empty name plays a cancellation.
QString TDialoguesEditionReponses::FichierOuvrir(QWidget*, const QString& Dossier, const QString&)
{
    Questions << QStringLiteral("ouvrir ") + Dossier;
    return Fichiers.isEmpty() ? QString() : Fichiers.takeFirst();
}

QString TDialoguesEditionReponses::FichierEnregistrer(QWidget*, const QString& Nom, const QString&, const QString&)
{
    Questions << QStringLiteral("enregistrer ") + Nom;
    return Fichiers.isEmpty() ? QString() : Fichiers.takeFirst();
}

std::optional<QString> TDialoguesEditionReponses::Saisie(QWidget*, const QString&, const QString& Invite,
                                                         const QString&, bool)
{
    Questions << QStringLiteral("saisie ") + Invite;
    return Suivante(Saisies);
}

std::optional<QColor> TDialoguesEditionReponses::Couleur(QWidget*, const QColor& Initiale, QList<QColor>& Perso)
{
    Questions << QStringLiteral("couleur ") + Initiale.name();
    // Noted before Perso is overwritten below.
    PersoMontrees << Perso;
    std::optional<QColor> c = Suivante(Couleurs);
    // The dialog's custom colours change whether it is confirmed or not.
    Perso = PersoChoisies;
    return c;
}

std::optional<QFont> TDialoguesEditionReponses::Fonte(QWidget*, const QFont&)
{
    Questions << QStringLiteral("fonte");
    return Suivante(Fontes);
}

// The menu is not opened; a test triggers its actions itself if it needs them.
void TDialoguesEditionReponses::MenuContextuel(QMenu& Menu, const QPoint&)
{
    Questions << QStringLiteral("menu ") + Menu.objectName();
}

// Unlike the lists, this answer is not used up.
bool TDialoguesEditionReponses::ConfigurerImprimante(QWidget*)
{
    Questions << QStringLiteral("imprimante");
    return Imprimante;
}
