/*
 * Builds the widgets that show one report: a bar of coloured state boxes with a text or PDF view
 * under it. The base constructor lays down an empty vertical layout, and the derived constructors
 * call CreerBarre before adding their view, which puts the bar on top. The finished frame is then
 * moved into a container by Attacher, and AfficherEtat fills the boxes, which start hidden.
 */
#include "dsn/screens/retours/FramesCRM.h"

#include "console/orsa/EcransDsn.h"
#include "foundation/runtime/QELException.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrameCRM::TFrameCRM(QWidget* Proprietaire) : QWidget(Proprietaire), AdvEditNivAcceptEnvoi(nullptr)
{
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(2);
}

// A null container raises under the name of the actual frame class. A container that already has a
// layout keeps it. The closing show() is needed because Qt hides a widget when its parent changes.
void TFrameCRM::Attacher(QWidget* Conteneur)
{
    if (!Conteneur)
        throw EQELException(QString::fromLatin1(metaObject()->className()),
                            u"Le composant sur lequel s'attacher est indéfini"_s);
    setParent(Conteneur);
    if (!Conteneur->layout()) {
        auto* disposition = new QVBoxLayout(Conteneur);
        disposition->setContentsMargins(0, 0, 0, 0);
    }
    Conteneur->layout()->addWidget(this);
    show();
}

// The weights add up to 1, so the result runs from 0 for black to 1 for white. Pure red gives
// 0.299 and pure green 0.587, so white text goes on the red and black on the green.
double TFrameCRM::CalculerLuminance(TColor Couleur)
{
    if (EstCouleurSysteme(Couleur))
        throw ERangeError(u"Couleur système refusée"_s);
    return (0.299 * Rouge(Couleur) + 0.587 * Vert(Couleur) + 0.114 * Bleu(Couleur)) / 255.0;
}

TColor TFrameCRM::ContrasterCouleur(TColor Couleur)
{
    return CalculerLuminance(Couleur) > 0.5 ? clBlack : clWhite;
}

void TFrameCRM::AfficherEtat(QLineEdit* Boite, const TEtatEnvoiDeclaration& Etat)
{
    if (Etat.Libelle.trimmed().isEmpty()) {
        Boite->hide();
        return;
    }
    Boite->setText(Etat.Libelle);
    const QColor fond = VersQColor(Etat.Couleur);
    // ColorToRGB comes first because CalculerLuminance refuses a system colour, which a state may
    // carry.
    const QColor texte = VersQColor(ContrasterCouleur(ColorToRGB(Etat.Couleur)));
    QPalette palette = Boite->palette();
    palette.setColor(QPalette::Base, fond);
    palette.setColor(QPalette::Text, texte);
    Boite->setPalette(palette);
    // The theme's sheet for edits would cover the palette: the state's own
    // colours win, in light and dark alike.
    Boite->setStyleSheet(u"QLineEdit { background-color: %1; color: %2; }"_s.arg(fond.name(), texte.name()));
    Boite->show();
}

// To be called by a derived constructor before it adds its content; until then
// AdvEditNivAcceptEnvoi is null. The stretch after the box pushes any box added later to the right
// edge.
QWidget* TFrameCRM::CreerBarre()
{
    auto* barre = new QWidget(this);
    barre->setFixedHeight(22);
    auto* disposition = new QHBoxLayout(barre);
    disposition->setContentsMargins(0, 0, 0, 0);
    AdvEditNivAcceptEnvoi = CreerBoite(barre, u"AdvEditNivAcceptEnvoi"_s);
    disposition->addWidget(AdvEditNivAcceptEnvoi);
    disposition->addStretch(1);
    layout()->addWidget(barre);
    return barre;
}

QLineEdit* TFrameCRM::CreerBoite(QWidget* Barre, const QString& Nom)
{
    auto* boite = new QLineEdit(Barre);
    boite->setObjectName(Nom);
    boite->setReadOnly(true);
    boite->setAlignment(Qt::AlignCenter);
    boite->setFixedWidth(60);
    boite->setFocusPolicy(Qt::NoFocus);
    boite->hide();
    return boite;
}

TFrameCRM_XML::TFrameCRM_XML(QWidget* Proprietaire) : TFrameCRM(Proprietaire)
{
    CreerBarre();
    MemoCR = new QPlainTextEdit(this);
    MemoCR->setObjectName(u"MemoCR"_s);
    MemoCR->setReadOnly(true);
    MemoCR->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout()->addWidget(MemoCR);
}

TFrameCRM_XML_Dsn::TFrameCRM_XML_Dsn(QWidget* Proprietaire) : TFrameCRM_XML(Proprietaire)
{
    // The base constructor does not keep the bar, so it is found again as the parent of its first
    // box.
    QWidget* barre = AdvEditNivAcceptEnvoi->parentWidget();
    AdvEditNivAcceptDecl = CreerBoite(barre, u"AdvEditNivAcceptDecl"_s);
    barre->layout()->addWidget(AdvEditNivAcceptDecl);
}

TFrameCRM_PDF::TFrameCRM_PDF(QWidget* Proprietaire) : TFrameCRM(Proprietaire)
{
    CreerBarre();
    Document = new QPdfDocument(this);
    WPViewPDF = new QPdfView(this);
    WPViewPDF->setObjectName(u"WPViewPDF"_s);
    WPViewPDF->setPageMode(QPdfView::PageMode::MultiPage);
    WPViewPDF->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    WPViewPDF->setDocument(Document);
    layout()->addWidget(WPViewPDF);
}

// The view already follows Document, so a successful load shows the pages without a further step.
bool TFrameCRM_PDF::Charger(const QString& Fichier)
{
    return Document->load(Fichier) == QPdfDocument::Error::None;
}
