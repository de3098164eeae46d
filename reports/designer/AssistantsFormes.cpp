/*
 * Implements three wizards that edit the component given to them: the look of shapes, the size of
 * a component and the content of a chart. Each builds its widgets once, fills them in Montrer and
 * writes them back in Valider. The first two change nothing before validation and can apply the
 * result to the whole selection. The chart wizard writes to the chart while the user works, so it
 * keeps a snapshot for cancelling, edits one series at a time in FSerie, and raises FChargement
 * while code fills the widgets.
 */
#include "reports/designer/AssistantsFormes.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/designer/DeplacerElementListe.h"
#include "reports/designer/DialoguesEdition.h"
#include "reports/designer/FormEdition.h"
#include "reports/designer/OptionsEdition.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CShape.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

namespace {

QPushButton* Bouton(QWidget* Parent, const char* Legende, const char* Nom)
{
    auto* b = new QPushButton(QString::fromUtf8(Legende), Parent);
    b->setObjectName(QLatin1String(Nom));
    return b;
}

// A colour chosen with the designer's custom colours, which are kept when
// the dialog is confirmed.
std::optional<QColor> ChoisirCouleur(TFormEdition& F, QWidget* Parent, const QColor& Initiale)
{
    QList<QColor> perso = TOptionsEdition::LireCouleursPerso();
    const std::optional<QColor> c = F.Dialogues().Couleur(Parent, Initiale, perso);
    if (c)
        TOptionsEdition::EcrireCouleursPerso(perso);
    return c;
}

} // namespace

// ---- Shapes ---------------------------------------------------------------------------------

TFormAssistantShape::TFormAssistantShape(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant formes géometriques"))
{
    auto* motifs = new QGroupBox(QStringLiteral("Motif intérieur"), this);
    motifs->setObjectName(QStringLiteral("GroupeMotifs"));
    auto* g = new QGridLayout(motifs);
    // The order must match StylesMotifs: button i stands for StylesMotifs[i] both when Montrer
    // checks it and when Valider reads it. Moving a caption alone would give a button the wrong
    // pattern.
    const char* const legendes[] = {"Diagonale gauche",   "Transparent",        "Croix verticales", "Croix diagonales",
                                    "Diagonales droites", "Traits horizontaux", "Plein",            "Traits verticaux"};
    for (int i = 0; i < 8; ++i) {
        FMotifs[i] = new QRadioButton(QString::fromUtf8(legendes[i]), motifs);
        FMotifs[i]->setObjectName(QStringLiteral("RadioMotif%1").arg(i + 1));
        g->addWidget(FMotifs[i], i / 2, i % 2);
    }
    auto* stylo = new QGroupBox(QStringLiteral("Stylo"), this);
    auto* s = new QFormLayout(stylo);
    FLargeur = new QSpinBox(stylo);
    FLargeur->setObjectName(QStringLiteral("SpinLargeur"));
    FLargeur->setRange(0, 9);
    auto* couleur = Bouton(stylo, "Couleur...", "BoutonCouleur");
    s->addRow(QStringLiteral("Largeur"), FLargeur);
    s->addRow(QString(), couleur);
    Corps()->addWidget(motifs);
    Corps()->addWidget(stylo);
    connect(couleur, &QPushButton::clicked, this, [this] {
        if (const std::optional<QColor> c = ChoisirCouleur(Fenetre(), this, FCouleur))
            FCouleur = *c;
    });
}

void TFormAssistantShape::Montrer()
{
    // The reference cast throws std::bad_cast on anything but a TCShape; the registered opener has
    // already checked the class.
    const auto& s = dynamic_cast<const TCShape&>(*Composant());
    const TCShapeType f = s.Shape();
    // Patterns can be picked only for the rectangle, rounded rectangle and ellipse. Valider still
    // reads the checked button when the group is disabled.
    FMotifs[0]->parentWidget()->setEnabled(f == cstRectangle || f == cstRoundRect || f == cstEllipse);
    for (int i = 0; i < 8; ++i)
        if (StylesMotifs[i] == s.BrushStyle())
            FMotifs[i]->setChecked(true);
    FLargeur->setValue(s.Contour());
    FCouleur = s.PenColor();
}

void TFormAssistantShape::Valider()
{
    quint8 style = bsSolid;
    for (int i = 0; i < 8; ++i)
        if (FMotifs[i]->isChecked())
            style = StylesMotifs[i];
    for (TCComposant* c : Fenetre().Selecteurs().Composants()) {
        auto* s = dynamic_cast<TCShape*>(c);
        if (!s)
            continue;
        // A clear shape filled from now on starts black.
        if (s->BrushStyle() == bsClear && style != bsClear)
            s->SetColor(Qt::black);
        // Set after the test above, which needs the style the shape had before.
        s->SetBrushStyle(static_cast<TBrushStyleVEQ>(style));
        s->SetContour(FLargeur->value());
        s->SetPenColor(FCouleur);
    }
    Modifie();
}

// ---- Dimensions -----------------------------------------------------------------------------

TFormAssistantComposant::TFormAssistantComposant(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant composant"))
{
    FLargeur = new QLineEdit(this);
    FLargeur->setObjectName(QStringLiteral("EditLargeur"));
    FHauteur = new QLineEdit(this);
    FHauteur->setObjectName(QStringLiteral("EditHauteur"));
    FUnite = new QComboBox(this);
    FUnite->setObjectName(QStringLiteral("ComboUnite"));
    FUnite->addItems({QStringLiteral("Cms"), QStringLiteral("Pixels")});
    Formulaire()->addRow(QStringLiteral("Largeur"), FLargeur);
    Formulaire()->addRow(QStringLiteral("Hauteur"), FHauteur);
    Formulaire()->addRow(QStringLiteral("Unité"), FUnite);
    connect(FUnite, &QComboBox::currentIndexChanged, this, &TFormAssistantComposant::UniteModifiee);
}

bool TFormAssistantComposant::Centimetres() const
{
    return FUnite->currentIndex() == 0;
}

// Shows a size kept in pixels in the current unit, after limiting what can be typed to that unit:
// at most two digits on each side of the comma for centimetres, or four digits for pixels.
void TFormAssistantComposant::Afficher(QLineEdit* E, int Pixels, int Ppp) const
{
    if (Centimetres()) {
        E->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}(,\\d{0,2})?")), E));
        // At 96 pixels per inch, 100 pixels give 100 * 2.54 / 96 = 2.6458, shown as "2,65".
        E->setText(QString::number(Pixels * 2.54 / Ppp, 'f', 2).replace(u'.', u','));
    } else {
        E->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), E));
        E->setText(QString::number(Pixels));
    }
}

// Reads the field back as pixels, the inverse of Afficher. The validators accept an empty field,
// but no number can be read from it, so it ends in EConvertError like other unreadable text.
int TFormAssistantComposant::Pixels(const QLineEdit* E, int Ppp) const
{
    QString t = E->text().trimmed();
    bool ok = false;
    if (!Centimetres()) {
        const int n = t.toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(t));
        return n;
    }
    const double cm = t.replace(u',', u'.').toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(E->text()));
    // Rounded to the nearest pixel: "2,65" at 96 per inch gives 100.16, so 100, the size it came
    // from.
    return static_cast<int>(std::lround(Ppp * cm / 2.54));
}

// Both fields are rewritten from the pixel sizes taken in Montrer, not from their text, so
// switching units back and forth adds up no rounding. A value typed but not yet validated is
// replaced.
void TFormAssistantComposant::UniteModifiee()
{
    if (!Composant())
        return;
    Afficher(FLargeur, FLargeurPx, Fenetre().logicalDpiX());
    Afficher(FHauteur, FHauteurPx, Fenetre().logicalDpiY());
}

void TFormAssistantComposant::Montrer()
{
    FLargeurPx = Composant()->Width();
    FHauteurPx = Composant()->Height();
    // A band's width is not editable, and Valider does not read it for bands.
    FLargeur->setEnabled(!dynamic_cast<TCBande*>(Composant()));
    // The signal is blocked and UniteModifiee called by hand because setting the combo to an index
    // it already has would emit nothing and leave the previous component's sizes on show.
    const QSignalBlocker b(FUnite);
    FUnite->setCurrentIndex(1);
    UniteModifiee();
}

void TFormAssistantComposant::Valider()
{
    // Converted before anything is changed, so an unreadable height throws with the component
    // untouched; the width below is likewise read before the loop.
    const int h = Pixels(FHauteur, Fenetre().logicalDpiY());
    if (auto* bande = dynamic_cast<TCBande*>(Composant())) {
        if (h == bande->Height())
            return;
        // The call below takes the bottom edge from before the resize and the height difference,
        // so both are computed before SetHeight. A band at top 100, 50 high, set to 80 gives 150
        // and 30, provided the minimum height is no greater than 80.
        const int bas = bande->Top() + bande->Height();
        const int nouvelle = std::max(h, HauteurMinimaleBande);
        const int ecart = nouvelle - bande->Height();
        bande->SetHeight(nouvelle);
        Fenetre().MAJHtBandesEtPosComposants(bas, ecart);
        Modifie();
        return;
    }
    const int l = Pixels(FLargeur, Fenetre().logicalDpiX());
    for (TCComposant* c : Fenetre().Selecteurs().Composants())
        c->SetBounds(c->Left(), c->Top(), l, h);
    for (TCSelecteur* s : Fenetre().Selecteurs().Vivants())
        s->Recalculer();
    Modifie();
}

// ---- Chart ----------------------------------------------------------------------------------

TFormAssistantGraph::TFormAssistantGraph(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant graphique"))
{
    FOnglets = new QTabWidget(this);
    Corps()->addWidget(FOnglets);

    auto* graphique = new QWidget;
    auto* fg = new QFormLayout(graphique);
    FTitre = new QLineEdit(graphique);
    FTitre->setObjectName(QStringLiteral("EditTitre"));
    FPourcentage = new QScrollBar(Qt::Horizontal, graphique);
    FPourcentage->setObjectName(QStringLiteral("Barre3D"));
    FPourcentage->setRange(0, 100);
    FPourcentageTexte = new QLabel(graphique);
    FLegende = new QCheckBox(QStringLiteral("Légende"), graphique);
    FLegende->setObjectName(QStringLiteral("CheckLegende"));
    auto* p3d = new QHBoxLayout;
    p3d->addWidget(FPourcentage, 1);
    p3d->addWidget(FPourcentageTexte);
    auto* couleurs = new QHBoxLayout;
    QPushButton* fond = Bouton(graphique, "&Fond...", "BoutonFond");
    QPushButton* volet = Bouton(graphique, "&Volet...", "BoutonVolet");
    couleurs->addWidget(fond);
    couleurs->addWidget(volet);
    fg->addRow(QStringLiteral("Titre"), FTitre);
    fg->addRow(QStringLiteral("3D"), p3d);
    fg->addRow(FLegende);
    fg->addRow(couleurs);
    FOnglets->addTab(graphique, QStringLiteral("Graphique"));

    auto* series = new QWidget;
    auto* gs = new QGridLayout(series);
    FSeries = new QComboBox(series);
    FSeries->setObjectName(QStringLiteral("ComboSeries"));
    FListeSeries = new QListWidget(series);
    FListeSeries->setObjectName(QStringLiteral("ListeSeries"));
    FType = new QComboBox(series);
    FType->setObjectName(QStringLiteral("ComboType"));
    FType->addItems({QStringLiteral("Histogramme"), QStringLiteral("Camembert"), QStringLiteral("Lignes")});
    FMarques = new QCheckBox(QStringLiteral("Afficher la valeur des données"), series);
    FMarques->setObjectName(QStringLiteral("CheckMarques"));
    FDonnees = new QListWidget(series);
    FDonnees->setObjectName(QStringLiteral("ListeDonnees"));
    // Sorted for finding a field; FPoints is left unsorted because its order is what StockerSerie
    // saves.
    FDonnees->setSortingEnabled(true);
    FPoints = new QListWidget(series);
    FPoints->setObjectName(QStringLiteral("ListePoints"));
    QPushButton* nouvelle = Bouton(series, "&Nouveau...", "BoutonNouvelleSerie");
    QPushButton* supprimerSerie = Bouton(series, "&Supprimer", "BoutonSupprimerSerie");
    QPushButton* renommer = Bouton(series, "&Renommer...", "BoutonRenommer");
    QPushButton* couleur = Bouton(series, "&Couleur...", "BoutonCouleur");
    QPushButton* ajouter = Bouton(series, "&Ajouter", "BoutonAjouter");
    QPushButton* haut = Bouton(series, "&Haut", "BoutonHaut");
    QPushButton* bas = Bouton(series, "&Bas", "BoutonBas");
    QPushButton* supprimerPoint = Bouton(series, "&Supprimer", "BoutonSupprimerPoint");
    gs->addWidget(FSeries, 0, 0);
    gs->addWidget(FType, 0, 1);
    gs->addWidget(FMarques, 0, 2);
    gs->addWidget(couleur, 0, 3);
    gs->addWidget(FListeSeries, 1, 0, 3, 1);
    gs->addWidget(nouvelle, 1, 1);
    gs->addWidget(supprimerSerie, 2, 1);
    gs->addWidget(renommer, 3, 1);
    gs->addWidget(FDonnees, 4, 0, 4, 1);
    gs->addWidget(ajouter, 4, 1);
    gs->addWidget(FPoints, 4, 2, 4, 2);
    gs->addWidget(haut, 5, 1);
    gs->addWidget(bas, 6, 1);
    gs->addWidget(supprimerPoint, 7, 1);
    FOnglets->addTab(series, QStringLiteral("Séries"));

    QPushButton* appliquer = Bouton(this, "A&ppliquer", "BoutonAppliquer");
    Corps()->addWidget(appliquer, 0, Qt::AlignRight);

    // textEdited fires for typing but not for setText, so this slot needs no FChargement test when
    // Montrer fills the title.
    connect(FTitre, &QLineEdit::textEdited, this, [this](const QString& T) {
        Graphique().SetTitre(T);
        Rafraichir();
    });
    // The percentage text follows the bar even while loading; only the write to the chart is held
    // back.
    connect(FPourcentage, &QScrollBar::valueChanged, this, [this](int V) {
        FPourcentageTexte->setText(QString::number(V) + u'%');
        if (FChargement)
            return;
        Graphique().SetPourcentage3D(V);
        Rafraichir();
    });
    connect(FLegende, &QCheckBox::toggled, this, [this](bool L) {
        if (FChargement)
            return;
        Graphique().SetLegende(L);
        Rafraichir();
    });
    connect(fond, &QPushButton::clicked, this, [this] {
        ChoisirCouleur([this] { return Graphique().CouleurFond(); },
                       [this](const QColor& C) { Graphique().SetCouleurFond(C); });
    });
    connect(volet, &QPushButton::clicked, this, [this] {
        ChoisirCouleur([this] { return Graphique().CouleurVolet(); },
                       [this](const QColor& C) { Graphique().SetCouleurVolet(C); });
    });
    connect(couleur, &QPushButton::clicked, this, [this] {
        // Changes FSerie only; like the type and the value marks, the colour reaches the chart
        // when StockerSerie runs.
        ChoisirCouleur([this] { return CouleurVEQ(FSerie.Couleur); },
                       [this](const QColor& C) { FSerie.Couleur = CouleurEnVEQ(C); });
    });
    connect(FSeries, &QComboBox::currentTextChanged, this, [this](const QString& N) {
        if (!FChargement)
            ChargerSerie(N);
    });
    connect(FType, &QComboBox::currentIndexChanged, this, [this](int I) {
        if (!FChargement && I >= 0)
            FSerie.TypeSerie = static_cast<quint8>(I);
    });
    connect(FMarques, &QCheckBox::toggled, this, [this](bool M) {
        if (!FChargement)
            FSerie.Marques = M ? u'V' : u'F';
    });
    connect(ajouter, &QPushButton::clicked, this, &TFormAssistantGraph::AjouterPoint);
    connect(haut, &QPushButton::clicked, this, [this] { DeplacerElementListe(*FPoints, true); });
    connect(bas, &QPushButton::clicked, this, [this] { DeplacerElementListe(*FPoints, false); });
    connect(supprimerPoint, &QPushButton::clicked, this, [this] {
        delete FPoints->currentItem();
        if (FPoints->count() > 0)
            FPoints->setCurrentRow(0);
    });
    connect(nouvelle, &QPushButton::clicked, this, &TFormAssistantGraph::NouvelleSerie);
    connect(supprimerSerie, &QPushButton::clicked, this, &TFormAssistantGraph::SupprimerSerie);
    connect(renommer, &QPushButton::clicked, this, &TFormAssistantGraph::RenommerSerie);
    // Writes the series being edited to the chart without closing. The snapshot is kept, so
    // cancelling afterwards still undoes what was applied.
    connect(appliquer, &QPushButton::clicked, this, [this] {
        StockerSerie();
        Graphique().MAJSeries();
        Rafraichir();
    });
}

TCChart& TFormAssistantGraph::Graphique() const
{
    return dynamic_cast<TCChart&>(*Composant());
}

void TFormAssistantGraph::Rafraichir()
{
    Modifie();
}

void TFormAssistantGraph::Montrer()
{
    TCChart& g = Graphique();
    // The snapshot comes first, before any control can change the chart, so Abandonner can bring
    // back the state at opening.
    FInstantane = g.Copier();
    FChargement = true;
    FTitre->setText(g.Titre());
    FPourcentage->setValue(g.Pourcentage3D());
    FPourcentageTexte->setText(QString::number(g.Pourcentage3D()) + u'%');
    FLegende->setChecked(g.Legende());
    FChargement = false;
    FDonnees->clear();
    QStringList codes;
    // Offers the codes of non-alphanumeric TCRubrique fields and of calculations, each code once.
    // The pointer d is used only after one of those casts succeeds.
    Fenetre().PourChaqueComposant([&](TCComposant* c) {
        auto* d = dynamic_cast<TCChampDynamique*>(c);
        const bool donnee = dynamic_cast<TCRubrique*>(c) && d->TypeChamp() != tcAlphaNum;
        if ((donnee || dynamic_cast<TCCalcul*>(c)) && !codes.contains(d->Code()))
            codes << d->Code();
    });
    FDonnees->addItems(codes);
    FSerieEnCours.clear();
    RemplirSeries();
    FOnglets->setCurrentIndex(0);
}

// Refills both series lists from the chart and opens the first series. The series open until then
// is forgotten without being stored, so a caller that wants its edits kept runs StockerSerie
// first.
void TFormAssistantGraph::RemplirSeries()
{
    const TCChart& g = Graphique();
    FChargement = true;
    FSeries->clear();
    FListeSeries->clear();
    for (int i = 1; i <= g.NbSeries(); ++i) {
        FSeries->addItem(g.LSeries(i).NomSerie);
        FListeSeries->addItem(g.LSeries(i).NomSerie);
    }
    FChargement = false;
    FOnglets->setTabEnabled(1, g.NbSeries() > 0);
    if (g.NbSeries() > 0) {
        FSeries->setCurrentIndex(0);
        FListeSeries->setCurrentRow(0);
        FSerieEnCours.clear();
        // Called directly because filling the combo has already selected row 0, so
        // setCurrentIndex(0) changes nothing and emits no signal.
        ChargerSerie(FSeries->itemText(0));
    } else {
        FSerieEnCours.clear();
        FType->setCurrentIndex(-1);
        FPoints->clear();
    }
}

// Stores the series being left, then copies the named one into FSerie and the widgets. An unknown
// name leaves the page as it is.
void TFormAssistantGraph::ChargerSerie(const QString& Nom)
{
    StockerSerie();
    const TCChart& g = Graphique();
    const int i = g.RechercherSerie(Nom);
    if (i < 0)
        return;
    FSerie = g.LSeries(i);
    FSerieEnCours = Nom;
    FChargement = true;
    FPoints->clear();
    // StockerSerie ends each point with a backslash, so the split would yield an empty last entry;
    // skipping empty parts drops it.
    FPoints->addItems(FSerie.Champs.split(u'\\', Qt::SkipEmptyParts));
    FType->setCurrentIndex(FSerie.TypeSerie);
    FMarques->setChecked(FSerie.Marques == u'V');
    FChargement = false;
}

// Writes the edited copy back under the name it was opened with. An empty FSerieEnCours means no
// series is open, and callers clear it to prevent a store.
void TFormAssistantGraph::StockerSerie()
{
    if (FSerieEnCours.isEmpty())
        return;
    TCChart& g = Graphique();
    const int i = g.RechercherSerie(FSerieEnCours);
    if (i < 0)
        return;
    QString champs;
    for (int p = 0; p < FPoints->count(); ++p)
        champs += FPoints->item(p)->text() + u'\\';
    FSerie.Champs = champs;
    FSerie.NomSerie = FSerieEnCours;
    g.ESeries(i, FSerie);
}

void TFormAssistantGraph::AjouterPoint()
{
    QListWidgetItem* d = FDonnees->currentItem();
    if (!d)
        return;
    const std::optional<QString> nom = Fenetre().Dialogues().Saisie(
        this, QStringLiteral("Ajout d'un point"), QStringLiteral("Saisissez le nom du point:"), QString(), false);
    if (!nom)
        return;
    // A field coded CA1 with the name Total becomes CA1-"Total"; the chart gets it at the next
    // StockerSerie.
    FPoints->addItem(d->text() + u'-' + u'"' + *nom + u'"');
}

void TFormAssistantGraph::NouvelleSerie()
{
    const std::optional<QString> nom =
        Fenetre().Dialogues().Saisie(this, QStringLiteral("Ajout d'une série"),
                                     QStringLiteral("Saisissez le nom de la série:"), QStringLiteral("Sans nom"), false);
    if (!nom)
        return;
    for (int i = 0; i < FListeSeries->count(); ++i)
        if (FListeSeries->item(i)->text() == *nom) {
            QelMessageDlg::Afficher(QStringLiteral("Ce nom est déjà utilisé !"), mtError, mbOK);
            return;
        }
    StockerSerie();
    TCSerie s;
    s.NomSerie = *nom;
    s.TypeSerie = 0;
    s.Couleur = CouleurEnVEQ(Qt::red);
    s.Marques = u'V';
    Graphique().AjouterSerie(s);
    FSerieEnCours.clear();
    RemplirSeries();
    Rafraichir();
}

// Acts on the row selected in the list, which may differ from the series open in the combo.
void TFormAssistantGraph::SupprimerSerie()
{
    QListWidgetItem* i = FListeSeries->currentItem();
    if (!i)
        return;
    const int n = Graphique().RechercherSerie(i->text());
    FSerieEnCours.clear();
    if (n > 0)
        Graphique().EffacerSerie(n);
    RemplirSeries();
    Rafraichir();
}

void TFormAssistantGraph::RenommerSerie()
{
    QListWidgetItem* i = FListeSeries->currentItem();
    if (!i)
        return;
    const std::optional<QString> nom = Fenetre().Dialogues().Saisie(
        this, QStringLiteral("Changement du nom de la série"), QStringLiteral("Nouveau nom"), i->text(), false);
    // An empty name is refused, as StockerSerie would take it for no open series.
    if (!nom || nom->isEmpty())
        return;
    // Must come before the name changes, since it looks the series up by its old name, and before
    // LSeries is read, so that s carries the latest edits.
    StockerSerie();
    // Row 0 is series 1: RemplirSeries fills the list in the chart's order.
    const int n = FListeSeries->row(i) + 1;
    TCSerie s = Graphique().LSeries(n);
    s.NomSerie = *nom;
    Graphique().ESeries(n, s);
    Graphique().MAJSeries();
    FSerieEnCours.clear();
    RemplirSeries();
    Rafraichir();
}

// Lire runs at the click, so the dialog starts from the current colour; a cancelled dialog calls
// neither Ecrire nor Rafraichir. The leading :: reaches the helper at the top, which this method's
// name hides.
void TFormAssistantGraph::ChoisirCouleur(const std::function<QColor()>& Lire,
                                         const std::function<void(const QColor&)>& Ecrire)
{
    if (const std::optional<QColor> c = ::ChoisirCouleur(Fenetre(), this, Lire())) {
        Ecrire(*c);
        Rafraichir();
    }
}

void TFormAssistantGraph::Valider()
{
    StockerSerie();
    Graphique().MAJSeries();
    // Once accepted there is nothing left to restore, so Abandonner would now only close.
    FInstantane.reset();
    Rafraichir();
}

// Edits may already be in the chart, so cancelling pastes the snapshot back, updates the series
// and repaints the canvas before closing. Without a snapshot it only closes.
void TFormAssistantGraph::Abandonner()
{
    if (FInstantane) {
        Graphique().Coller(*FInstantane);
        Graphique().MAJSeries();
        FInstantane.reset();
        RetablirEnregistre();
        Fenetre().Canevas()->update();
    }
    reject();
}

// The window outlives this use, so neither the snapshot nor the open series name may reach the
// next chart.
void TFormAssistantGraph::Fermer()
{
    FInstantane.reset();
    FSerieEnCours.clear();
}
