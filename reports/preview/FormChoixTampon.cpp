/*
 * Shows the watermarks as a grid of drawn panels and gives back the code of the one chosen.
 * ChoisirTampon reads the rows first, then runs the dialog on that copy and asks it for the
 * current code. A panel has no data of its own: its row number is the index into FTampons, both
 * for the delegate that draws it and for CodeCourant. The vector must therefore keep its order and
 * size once the constructor has filled the list.
 */
#include "reports/preview/FormChoixTampon.h"

#include "reports/printers/Arrondis.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

class DelegueTampon : public QStyledItemDelegate
{
public:
    DelegueTampon(const std::vector<TTampon>& Tampons, QObject* Parent) : QStyledItemDelegate(Parent), FTampons(Tampons)
    { }
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // An invalid index has row -1, which becomes a huge unsigned number, so the one test below
        // turns away both ends of the range.
        const auto ligne = static_cast<size_t>(Index.row());
        if (ligne >= FTampons.size())
            return;
        // DessinerPanel leaves its own pen, brush and font on the painter, which the view goes on
        // using for the next items.
        P->save();
        // White panels whatever the theme: the watermarks print on paper.
        P->fillRect(Option.rect, Option.state.testFlag(QStyle::State_Selected) ? QColor(0xCC, 0xE4, 0xF7) : Qt::white);
        TFormChoixTampon::DessinerPanel(*P, Option.rect, FTampons[ligne]);
        P->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {TFormChoixTampon::LargeurPanel, TFormChoixTampon::HauteurPanel};
    }

private:
    // A reference into the dialog, whose members are destroyed before its child widgets: a
    // destructor added here must not read it.
    const std::vector<TTampon>& FTampons;
};

} // namespace

TFormChoixTampon::TFormChoixTampon(std::vector<TTampon> Tampons, QWidget* Parent)
    : TFicheMacro(Parent), FTampons(std::move(Tampons))
{
    setObjectName(QStringLiteral("FormChoixTampon"));
    setWindowTitle(QStringLiteral("Choix d'un filigrane"));
    auto* l = new QVBoxLayout(this);
    FGrille = new QListWidget(this);
    FGrille->setObjectName(QStringLiteral("GrilleTampons"));
    FGrille->setViewMode(QListView::IconMode);
    FGrille->setMovement(QListView::Static);
    FGrille->setResizeMode(QListView::Adjust);
    FGrille->setGridSize(QSize(LargeurPanel, HauteurPanel));
    FGrille->setSpacing(0);
    FGrille->setUniformItemSizes(true);
    // The delegate must get the member FTampons; the parameter Tampons has been moved from by now.
    FGrille->setItemDelegate(new DelegueTampon(FTampons, FGrille));
    QPalette p = FGrille->palette();
    p.setColor(QPalette::Base, Qt::white);
    FGrille->setPalette(p);
    // The view starts a new line as soon as a panel would reach its right
    // edge, and keeps room for its scroll bar (and, in some styles, a frame
    // around it): three panels a line need one pixel more than their widths.
    const int cadre = 2 * FGrille->frameWidth();
    const int cadreBarre = FGrille->style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, FGrille)
        ? 2 * FGrille->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, FGrille)
        : 0;
    // With the present constants the panels take 3 * 129 + 1 = 388 pixels; frames and scroll bar
    // come on top.
    FGrille->setMinimumWidth(Colonnes * LargeurPanel + 1 + cadre + cadreBarre
                             + FGrille->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FGrille));
    FGrille->setMinimumHeight(2 * HauteurPanel + cadre);
    for (const TTampon& t : FTampons) {
        auto* element = new QListWidgetItem(t.Code, FGrille);
        element->setSizeHint(QSize(LargeurPanel, HauteurPanel));
        element->setToolTip(t.Code);
    }
    // With a current row from the start, "&OK" gives a code even if nothing was clicked.
    if (FGrille->count() > 0)
        FGrille->setCurrentRow(0);
    l->addWidget(FGrille, 1);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("BoutonOK"));
    ok->setDefault(true);
    auto* annuler = new QPushButton(QStringLiteral("&Annuler"), this);
    annuler->setObjectName(QStringLiteral("BoutonAnnuler"));
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    l->addLayout(boutons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(FGrille, &QListWidget::itemDoubleClicked, ok, &QPushButton::click);
}

QString TFormChoixTampon::CodeCourant() const
{
    const int ligne = FGrille->currentRow();
    // The current row is -1 while the list is empty.
    return ligne < 0 || ligne >= static_cast<int>(FTampons.size()) ? QString() : FTampons[size_t(ligne)].Code;
}

// An unknown code leaves the current row as it is; if a code occurs twice, the last one wins.
void TFormChoixTampon::SetCodeCourant(const QString& Code)
{
    for (size_t i = 0; i < FTampons.size(); ++i)
        if (FTampons[i].Code == Code)
            FGrille->setCurrentRow(static_cast<int>(i));
}

void TFormChoixTampon::DessinerPanel(QPainter& P, const QRect& Panel, const TTampon& Tampon)
{
    P.setPen(QColor(0xC0, 0xC0, 0xC0));
    P.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, hence the
    // -1 to stay inside the panel.
    P.drawRect(Panel.adjusted(0, 0, -1, -1));
    QFont police(Tampon.Fonte);
    // Dividing by 2.0 keeps the fraction for the rounding (25 gives 12.5). Qt refuses a point size
    // of 0 or less, hence the floor of 1.
    police.setPointSize(std::max(1, ArrondiPair(Tampon.Taille / 2.0)));
    QELTampons::AppliquerStyle(police, Tampon.Style);
    P.setFont(police);
    const QString texte = Tampon.Libelle.isEmpty() ? QStringLiteral("(Vide)") : Tampon.Libelle;
    const QFontMetrics m(police);
    // A text 60 wide in a panel 129 wide at 0 starts at 64 - 30 = 34; a text wider than the panel
    // starts left of it.
    const int gauche = Panel.left() + Panel.width() / 2 - m.horizontalAdvance(texte) / 2;
    const int haut = Panel.top() + Panel.height() / 2 - m.height() / 2;
    // The grey copy comes first so that the coloured text covers it; drawText wants the baseline,
    // hence the ascent added to the top.
    if (Tampon.Relief) {
        P.setPen(Qt::gray);
        P.drawText(gauche + 1, haut + 1 + m.ascent(), texte);
    }
    P.setPen(VersQColor(Tampon.Couleur));
    P.drawText(gauche, haut + m.ascent(), texte);
}

// Code is an output only: it is cleared before the dialog runs, so a value passed in does not
// preselect a row. "&OK" on an empty table also gives false.
bool ChoisirTampon(TQELDataBase& Base, QString& Code, QWidget* Parent)
{
    TFormChoixTampon choix(QELTampons::LireTous(Base), Parent);
    Code.clear();
    if (choix.exec() != QDialog::Accepted)
        return false;
    Code = choix.CodeCourant();
    return !Code.isEmpty();
}
