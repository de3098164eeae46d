/*
 * Sizes, places and times a message window, and keeps track of the one on screen through a single
 * pointer for the whole program. Afficher works in a fixed order: the former pop-up goes, the new
 * one is sized from its text, placed from that size, then timed and shown.
 */
#include "console/fenetres/PopupEtatServiceCalcul.h"

#include "console/service/EtatServiceCalcul.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Becomes null by itself when the dialog is destroyed, whether by its timer, by the user or with
// its parent, so Courant() never returns a dangling pointer.
QPointer<TFormPopupEtatServiceCalcul> courant;

} // namespace

TFormPopupEtatServiceCalcul::TFormPopupEtatServiceCalcul(QWidget* FenParent)
    : QDialog(FenParent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormPopupEtatServiceCalcul"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Etat du service de calcul"));
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(8, 8, 8, 8);
    FTexte = new QLabel(this);
    FTexte->setObjectName(QStringLiteral("LabelMessage"));
    FTexte->setMargin(2);
    FTexte->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    disposition->addWidget(FTexte);
    FMinuterie = new QTimer(this);
    FMinuterie->setSingleShot(true);
    connect(FMinuterie, &QTimer::timeout, this, &QDialog::close);
}

void TFormPopupEtatServiceCalcul::Afficher(QWidget* FenParent, const QString& Msg, int Duree)
{
    if (!FenParent || FenParent->isMinimized())
        return;
    // Deleted at once, since closing it would leave the destruction to a later turn of the event
    // loop.
    if (courant)
        delete courant.data();
    auto* popup = new TFormPopupEtatServiceCalcul(FenParent);
    courant = popup;
    popup->Dimensionner(Msg);
    const QRect parent = FenParent->frameGeometry();
    // Needs the final width, hence after Dimensionner: a parent at 100 and 1000 wide with a pop-up
    // 300 wide gives x = 790.
    popup->move(parent.left() + parent.width() - popup->width() - 10,
                parent.top() + parent.height() - popup->height() - 30);
    popup->FMinuterie->start(Duree * 1000);
    popup->show();
}

TFormPopupEtatServiceCalcul* TFormPopupEtatServiceCalcul::Courant()
{
    return courant.data();
}

QString TFormPopupEtatServiceCalcul::Message() const
{
    return FTexte->text();
}

int TFormPopupEtatServiceCalcul::DureeMs() const
{
    return FMinuterie->interval();
}

void TFormPopupEtatServiceCalcul::Dimensionner(const QString& Msg)
{
    const QMargins marges = layout()->contentsMargins();
    const int extraH = marges.left() + marges.right() + 2 * FTexte->margin();
    const int extraV = marges.top() + marges.bottom() + 2 * FTexte->margin();
    const QFontMetrics mesure(font());
    QList<int> largeurs;
    // The split keeps empty parts, so even an empty message gives one width and max_element below
    // has an element to read.
    for (const QString& ligne : Msg.split(u'\n'))
        largeurs.append(mesure.horizontalAdvance(ligne));
    const QSize taille = TaillePopupEtatService(largeurs, extraH, extraV, mesure.height());
    // Only a line wider than the pop-up wraps.
    FTexte->setWordWrap(extraH + *std::max_element(largeurs.cbegin(), largeurs.cend()) > taille.width());
    FTexte->setText(Msg);
    setFixedSize(taille);
}
