/*
 * Builds two tool windows from tables and turns each click into a call on the designer that
 * FormEdition() returns at that moment, so neither window keeps a pointer to it. In the toolbox, a
 * button's object name leads back to its table row; the row's kind decides whether the click
 * changes the stacking, clears the selection first or just arms a class. The alignment buttons
 * turn their table index into an enum value, which the static Aligner applies to the selected
 * components before refreshing handles and canvas.
 */
#include "reports/designer/OutilsFlottants.h"

#include "reports/designer/ClassesComposants.h"
#include "reports/designer/FormEdition.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CShape.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

namespace {

// The kind decides whether the button joins the exclusive group, whether Cliquer clears the
// selection and, for goTrait, that a figure is drawn.
enum TGenreOutil
{
    goComposant, // clears the selection first
    goDonnee,    // keeps the selection
    goTrait,     // keeps the selection; told apart by its tag
    goPlan
};

struct TOutilBoite
{
    // Becomes the button's object name and is the key for OutilDe and findChild, so it must be
    // unique in the table: the first match wins.
    const char* Nom;
    const char* Conseil;
    const char* Texte;
    // On a tool's row, null means no component to create: Cliquer then passes a null class and an
    // arrow cursor, which is how "Sélection" disarms a tool.
    const char* Classe;
    TGenreOutil Genre;
    int Tag;
};

// The order of the rows is the order on screen, four to a row: index 3, SpeedButtonLabelReverse,
// lands in row 0, column 3, and index 4, SpeedButtonXLabel, starts row 1.
const TOutilBoite Outils[] = {
    {"SpeedButtonSelection", "Sélection", "⇱", nullptr, goComposant, 0},
    {"SpeedButtonLabel", "Texte formaté", "A", "TCLabel", goComposant, 0},
    {"SpeedButtonLabelCourt", "Label court", "a", "TCLabelCourt", goComposant, 0},
    {"SpeedButtonLabelReverse", "Texte inversé", "Ā", "TCLabelReverse", goComposant, 0},
    {"SpeedButtonXLabel", "Texte orientable", "↗A", "TCXLabel", goComposant, 0},
    {"SpeedButtonSysteme", "Champ système", "Sys", "TCSysteme", goComposant, 0},
    {"SpeedButtonCalculDyna", "Calcul dynamique", "Σd", "TCCalculDyna", goDonnee, 0},
    {"SpeedButtonRubrique", "Champ de données", "[ ]", "TCRubrique", goDonnee, 0},
    {"SpeedButtonCalcul", "Champ calculé", "Σ", "TCCalcul", goDonnee, 0},
    {"SpeedButtonChart", "Graphique", "▥", "TCChart", goDonnee, 0},
    {"SpeedButtonImage", "Image", "▣", "TCImage", goComposant, 0},
    {"SpeedButtonDyna", "Champ dynamique", "{ }", "TCDyna", goComposant, 0},
    {"SpeedButtonShape", "Rectangle", "□", "TCShape", goComposant, 0},
    {"SpeedButtonRRect", "Rectangle avec coins arrondis", "▢", "TCRRect", goComposant, 0},
    {"SpeedButtonCercle", "Cercle ou ellipse", "○", "TCCercle", goComposant, 0},
    {"SpeedButtonTraitVG", "Ligne verticale", "│", "TCVGLigne", goTrait, 1},
    {"SpeedButtonTraitHH", "Ligne horizontale", "─", "TCHHLigne", goTrait, 2},
    {"SpeedButtonTraitDHB", "Ligne diagonale", "╲", "TCGDLigne", goTrait, 3},
    {"SpeedButtonTraitDBH", "Ligne diagonale", "╱", "TCDGLigne", goTrait, 4},
    {"SpeedButtonTraitHB", "", "▁", "TCHBLigne", goTrait, 9},
    {"SpeedButtonVD", "", "▕", "TCVDLigne", goTrait, 10},
    {"SpeedButtonArcHG", "Arc haut gauche", "╭", "TCHGArc", goTrait, 5},
    {"SpeedButtonArcHD", "Arc haut droit", "╮", "TCHDArc", goTrait, 6},
    {"SpeedButtonArcBD", "Arc bas droit", "╯", "TCBDArc", goTrait, 7},
    {"SpeedButtonArcBG", "Arc bas gauche", "╰", "TCBGArc", goTrait, 8},
    {"SpeedButtonZoneCom", "Commentaire", "¶", "TCCommentaire", goComposant, 0},
    {"SpeedButtonLigneDer", "Dernière ligne de détail", "⤓", "TCLigneDer", goComposant, 0},
    {"SpeedButtonPoints", "Pointillés", "......", "TCPoints", goComposant, 0},
    {"SpeedButtonBouton", "Bouton", "OK", "TCBouton", goComposant, 0},
    {"SpeedButtonOle", "Bouton", "OLE", "TCOle", goComposant, 0},
    {"SpeedButtonAvP", "Avant plan", "▲", nullptr, goPlan, 1},
    {"SpeedButtonArrP", "Arrière plan", "▼", nullptr, goPlan, 2},
};

// The figure a shape tool makes, drawn by the shape itself in the button's
// text colour (the box-drawing characters sit at uneven heights).
QIcon IconeForme(const char* Classe, const QColor& Couleur)
{
    // A throwaway component, made only to draw itself and freed on return.
    const std::unique_ptr<TCComposant> c = ClassesComposants::Creer(ClassesComposants::Classe(QLatin1String(Classe)));
    auto* forme = dynamic_cast<TCShape*>(c.get());
    // A class that isn't a TCShape gives a null icon, and DessinerFormes then leaves the button
    // its text.
    if (!forme)
        return {};
    forme->SetPenColor(Couleur);
    forme->SetContour(1);
    QPixmap image(20, 20);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // At half the screen's scale, so that a rounded corner fits.
    forme->DessinerFigure(p, QRect(QPoint(3, 3), QPoint(17, 17)), diImprimante, {0.5, 96});
    return QIcon(image);
}

const TOutilBoite* OutilDe(const QToolButton* B)
{
    for (const TOutilBoite& o : Outils)
        if (B->objectName() == QLatin1String(o.Nom))
            return &o;
    return nullptr;
}

} // namespace

// ---- Toolbox --------------------------------------------------------------------------------

TFormBoiteAOutils::TFormBoiteAOutils(QWidget* Parent) : QWidget(Parent, Qt::Tool | Qt::WindowSystemMenuHint |
                                                                         Qt::WindowMinimizeButtonHint |
                                                                         Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Outils"));
    FGroupe = new QButtonGroup(this);
    FGroupe->setExclusive(true);
    auto* g = new QGridLayout(this);
    g->setSpacing(2);
    int i = 0;
    for (const TOutilBoite& o : Outils) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(o.Nom));
        b->setToolTip(QString::fromUtf8(o.Conseil));
        b->setText(QString::fromUtf8(o.Texte));
        b->setMinimumSize(32, 28);
        b->setAutoRaise(true);
        // The two stacking buttons stay out of the group and can't be checked, so a click on them
        // leaves the armed tool pressed.
        if (o.Genre != goPlan) {
            b->setCheckable(true);
            FGroupe->addButton(b);
        }
        if (QLatin1String(o.Nom) == QLatin1String("SpeedButtonOle")) {
            QFont f = b->font();
            f.setBold(true);
            b->setFont(f);
            b->setStyleSheet(QStringLiteral("color: green"));
        }
        g->addWidget(b, i / 4, i % 4);
        ++i;
        // The signal is clicked, not toggled: checking a button from code, as Relacher does,
        // doesn't run Cliquer.
        connect(b, &QToolButton::clicked, this, [this, b] { Cliquer(b); });
    }
    DessinerFormes();
    Relacher();
}

void TFormBoiteAOutils::DessinerFormes()
{
    // The figures, lines and arcs; the comment zone and the last detail
    // line, shapes as well, keep their signs.
    static const QByteArray figures[] = {"TCShape", "TCRRect", "TCCercle", "TCPoints"};
    for (const TOutilBoite& o : Outils) {
        // Lines and arcs pass by their kind, the four other figures by class name. TCShape, for
        // example, is goComposant but is in the list, while TCLabel fails both tests and keeps its
        // letter.
        if (o.Genre != goTrait && !(o.Classe && std::ranges::find(figures, QByteArray(o.Classe)) != std::end(figures)))
            continue;
        auto* b = findChild<QToolButton*>(QLatin1String(o.Nom));
        // The colour is fixed in the pixmap once drawn, which is why a palette change calls for a
        // new drawing.
        const QIcon icone = IconeForme(o.Classe, b->palette().color(QPalette::ButtonText));
        if (icone.isNull())
            continue;
        b->setIcon(icone);
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

void TFormBoiteAOutils::changeEvent(QEvent* E)
{
    // Another theme: the figures in its text colour.
    if (E->type() == QEvent::PaletteChange)
        DessinerFormes();
    QWidget::changeEvent(E);
}

// The exclusive group releases the button that was pressed. Only the toolbox changes: the
// designer's creation type and cursor stay as they were.
void TFormBoiteAOutils::Relacher()
{
    findChild<QToolButton*>(QStringLiteral("SpeedButtonSelection"))->setChecked(true);
}

void TFormBoiteAOutils::Cliquer(QToolButton* Bouton)
{
    TFormEdition* f = FormEdition();
    const TOutilBoite* o = OutilDe(Bouton);
    if (!f || !o)
        return;
    if (o->Genre == goPlan) {
        o->Tag == 1 ? f->AvantPlan() : f->ArrierePlan();
        return;
    }
    // Count takes live handles only. A goDonnee or goTrait tool leaves the selection in place when
    // armed.
    if (o->Genre == goComposant && f->Selecteurs().Count() > 0)
        f->ViderSelection();
    const TCClass c = o->Classe ? ClassesComposants::Classe(QLatin1String(o->Classe)) : nullptr;
    f->SetTypeCreationComposant(c);
    f->SetCurseur(c ? Qt::CrossCursor : Qt::ArrowCursor);
}

// ---- Alignment ------------------------------------------------------------------------------

TFormAssistantAlignement::TFormAssistantAlignement(QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Alignement"));
    // The rows must follow the order of TAlignementOutil, because the index is cast to it: the
    // fifth row, index 4, is alHauteurBande.
    const struct
    {
        const char* Nom;
        const char* Conseil;
        const char* Texte;
    } boutons[] = {
        {"SpeedButtonGauche", "Alignement bord gauche", "|◧"},
        {"SpeedButtonDroite", "Alignement bord droit", "◨|"},
        {"SpeedButtonHaut", "Alignement bord haut", "⬒"},
        {"SpeedButtonBas", "Alignement bord bas", "⬓"},
        {"SpeedButtonHauteurBande", "Hauteur de bande", "↕"},
        {"SpeedButtonLargeurBande", "Largeur de bande", "↔"},
        {"SpeedButtonAuPlusHaut", "Aligner en haut", "⤒"},
        {"SpeedButtonAuPlusBas", "Aligner en bas", "⤓"},
        {"SpeedButtonAuPlusADroite", "Aligner à droite", "⇥"},
        {"SpeedButtonAuPlusAGauche", "Aligner à gauche", "⇤"},
    };
    auto* g = new QGridLayout(this);
    int i = 0;
    for (const auto& b : boutons) {
        auto* t = new QToolButton(this);
        t->setObjectName(QLatin1String(b.Nom));
        t->setToolTip(QString::fromUtf8(b.Conseil));
        t->setText(QString::fromUtf8(b.Texte));
        t->setMinimumSize(32, 28);
        g->addWidget(t, i / 5, i % 5);
        const auto a = static_cast<TAlignementOutil>(i++);
        connect(t, &QToolButton::clicked, this, [a] {
            if (TFormEdition* f = FormEdition())
                Aligner(*f, a);
        });
    }
}

void TFormAssistantAlignement::Aligner(TFormEdition& F, TAlignementOutil A)
{
    const std::vector<TCComposant*> s = F.Selecteurs().Composants();
    if (s.empty())
        return;
    // Relies on the enum order: values from alAuPlusHaut on measure against the last component
    // selected, those before it against the active band.
    const bool reference = A >= alAuPlusHaut;
    if (reference && s.size() < 2)
        return;
    const TCBande* b = F.BandeActive();
    if (!reference && !b)
        return;
    // Composants() lists components in selection order, so the last is the reference. It is
    // skipped in the loop only in that mode; against the band it is moved like the others.
    const TCComposant& r = *s.back();
    for (TCComposant* c : s) {
        if (reference && c == &r)
            continue;
        // moveLeft and moveTop keep the size, setWidth and setHeight the top left corner. Far
        // edges use position plus size, since QRect::right() is one less. With a band at 10, 100
        // wide, and a component 30 wide, alDroite gives 10 + 100 - 30 = 80.
        QRect g(c->Left(), c->Top(), c->Width(), c->Height());
        switch (A) {
        case alGauche: g.moveLeft(b->Left()); break;
        case alDroite: g.moveLeft(b->Left() + b->Width() - g.width()); break;
        case alHaut: g.moveTop(b->Top()); break;
        case alBas: g.moveTop(b->Top() + b->Height() - g.height()); break;
        case alHauteurBande: g.setHeight(b->Height()); break;
        case alLargeurBande: g.setWidth(b->Width()); break;
        case alAuPlusHaut: g.moveTop(r.Top()); break;
        case alAuPlusBas: g.moveTop(r.Top() + r.Height() - g.height()); break;
        case alAuPlusADroite: g.moveLeft(r.Left() + r.Width() - g.width()); break;
        case alAuPlusAGauche: g.moveLeft(r.Left()); break;
        }
        c->SetBounds(g.x(), g.y(), g.width(), g.height());
    }
    // Handles hold their own copy of the component's rectangle, so they have to be brought back in
    // line after the move.
    for (TCSelecteur* sel : F.Selecteurs().Vivants())
        sel->Recalculer();
    F.SetEnregistre(false);
    F.Canevas()->update();
    F.Calque()->update();
}
