/*
 * Copies settings from the template into dialog widgets and back again, with the widgets holding
 * the edits in between. Constructors only build and wire the controls; Montrer fills them from the
 * header, the data fields, the grid size or the current break band, and Valider writes them back.
 * The description, comment file and editable-field wizards flag the template through
 * SetEnregistre(false), while the grid and break band wizards call Modifie(). Montrer has to run
 * before Valider, since Valider stores whatever the widgets contain. The grid wizard alone
 * compares old and new values before it writes.
 */
#include "reports/designer/AssistantsModele.h"

#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "reports/designer/DialoguesEdition.h"
#include "reports/designer/FormEdition.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/UtilitairesEditeur.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <cmath>

namespace {

// Longueur limits text set by code as well as typed text: QLineEdit cuts a longer setText() to
// that many characters. The parent owns the returned widget.
QLineEdit* Champ(QWidget* Parent, const char* Nom, int Longueur)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Nom));
    e->setMaxLength(Longueur);
    return e;
}

// The data fields the editable-field lists hold: not those of break bands.
template <class TFaire>
void PourChaqueRubrique(TFormEdition& F, TFaire Faire)
{
    // A field without a parent band is kept too, because a dynamic_cast on a null pointer gives
    // null.
    F.PourChaqueComposant([&](TCComposant* c) {
        auto* r = dynamic_cast<TCRubrique*>(c);
        if (r && !dynamic_cast<TCRupture*>(r->BandeMere()))
            Faire(*r);
    });
}

} // namespace

// ---- Description ----------------------------------------------------------------------------

TFormAssistantEtat::TFormAssistantEtat(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Description du document"))
{
    FNom = Champ(this, "EditNom", 50);
    FAuteur = Champ(this, "EditAuteur", 50);
    FCommentaires = Champ(this, "EditCommentaires", 255);
    FUtiliserMDP = new QCheckBox(QStringLiteral("Utiliser un mot de passe"), this);
    FUtiliserMDP->setObjectName(QStringLiteral("CheckMDP"));
    FMDP = Champ(this, "EditMDP", 20);
    FMDP->setEchoMode(QLineEdit::Password);
    // A template's name and comments read whole, not scrolled.
    for (QLineEdit* e : {FNom, FAuteur, FCommentaires})
        e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 40);
    Formulaire()->addRow(QStringLiteral("Nom"), FNom);
    Formulaire()->addRow(QStringLiteral("Auteur"), FAuteur);
    Formulaire()->addRow(QStringLiteral("Commentaires"), FCommentaires);
    Formulaire()->addRow(FUtiliserMDP);
    Formulaire()->addRow(QStringLiteral("Mot de passe"), FMDP);
    // This signal fires only when the state changes. Montrer therefore also enables or disables
    // the password field itself, or a box that stays clear would leave it enabled.
    connect(FUtiliserMDP, &QCheckBox::toggled, FMDP, &QWidget::setEnabled);
}

void TFormAssistantEtat::Montrer()
{
    const TEnregHeader& h = Fenetre().Informations();
    FNom->setText(h.NomEtat());
    FAuteur->setText(h.Auteur());
    FCommentaires->setText(h.Commentaires());
    FUtiliserMDP->setChecked(h.UtiliserMDP());
    FMDP->setEnabled(h.UtiliserMDP());
    // The same function is applied on loading and on storing, so the two calls have to stay
    // paired: changing one alone would alter the password on each passage through the dialog.
    FMDP->setText(MasquerMotDePasse(h.MDP()));
}

void TFormAssistantEtat::Valider()
{
    TEnregHeader& h = Fenetre().Informations();
    Fenetre().SetEnregistre(false);
    h.SetNomEtat(FNom->text().left(64));
    h.SetAuteur(FAuteur->text().left(64));
    h.SetCommentaires(FCommentaires->text());
    h.SetUtiliserMDP(FUtiliserMDP->isChecked());
    // The password is stored even when the box is clear, since a disabled field keeps its text.
    // Ticking the box again later brings it back.
    h.SetMDP(MasquerMotDePasse(FMDP->text()));
    // Comes last, once the header holds the new values.
    Fenetre().MAJTitre();
}

// ---- Comment file ---------------------------------------------------------------------------

TFormAssistantCommentaires::TFormAssistantCommentaires(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant commentaires"))
{
    FFichier = Champ(this, "EditFichier", 511);
    FFichier->setMinimumWidth(360);
    auto* choisir = new QPushButton(QStringLiteral("..."), this);
    choisir->setObjectName(QStringLiteral("BoutonChoisir"));
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(FFichier, 1);
    ligne->addWidget(choisir);
    Formulaire()->addRow(QStringLiteral("Nom du fichier"), ligne);
    connect(choisir, &QPushButton::clicked, this, [this] {
        const QString f = Fenetre().Dialogues().FichierOuvrir(this, FFichier->text(),
                                                               QStringLiteral("Fichiers commentaires (*.cmt)"));
        // An empty answer from the file dialog leaves the current name in place.
        if (!f.isEmpty())
            FFichier->setText(f);
    });
}

void TFormAssistantCommentaires::Montrer()
{
    const TEnregHeader& h = Fenetre().Informations();
    // The folder keeps the separator it was written with.
    const QChar sep = h.CheminCom().contains(u'\\') ? u'\\' : u'/';
    // The header keeps folder and file apart, and they are joined here for editing. Folder
    // "C:\etats" and file "notes.cmt" show as "C:\etats\notes.cmt"; a folder without a backslash
    // is joined with '/'. With no folder, the file name stands alone.
    FFichier->setText(h.CheminCom().isEmpty() ? h.FichierCom() : h.CheminCom() + sep + h.FichierCom());
}

void TFormAssistantCommentaires::Valider()
{
    const QString t = FFichier->text().trimmed();
    // Either separator may come last, so the greater index wins. In "C:\etats\notes.cmt" p is 8,
    // giving "C:\etats" and "notes.cmt". With no separator p is -1: the folder is emptied and
    // mid(0) takes the whole text as the file.
    const qsizetype p = std::max(t.lastIndexOf(u'/'), t.lastIndexOf(u'\\'));
    TEnregHeader& h = Fenetre().Informations();
    Fenetre().SetEnregistre(false);
    h.SetCheminCom(p < 0 ? QString() : t.left(p));
    h.SetFichierCom(t.mid(p + 1));
}

// ---- Editable fields ------------------------------------------------------------------------

TFormAssistantTabulations::TFormAssistantTabulations(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant champs modifiables"))
{
    auto* g = new QGridLayout;
    const char* const titres[] = {"Champs modifiables", "Champs d'interaction", "Champs disponibles"};
    const char* const noms[] = {"ListeModif", "ListeInter", "ListeDispo"};
    for (int i = 0; i < 3; ++i) {
        FListes[i] = new QListWidget(this);
        FListes[i]->setObjectName(QLatin1String(noms[i]));
        FListes[i]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Lists take grid columns 0, 2 and 4, which leaves columns 1 and 3 for the buttons between
        // them.
        g->addWidget(new QLabel(QString::fromUtf8(titres[i]), this), 0, i * 2);
        g->addWidget(FListes[i], 1, i * 2);
    }
    // Between two neighbouring lists: selected lines or all of them to
    // the end of the other list.
    const auto deplacer = [](QListWidget* De, QListWidget* Vers, bool Tout) {
        // The items are collected before the loop starts, so removing lines from the list does not
        // disturb the iteration.
        const QList<QListWidgetItem*> pris = Tout ? De->findItems(QStringLiteral("*"), Qt::MatchWildcard)
                                                  : De->selectedItems();
        // The row is looked up again for each item because every removal shifts the ones below.
        // takeItem() releases ownership of the item and addItem() hands it to the other list.
        for (QListWidgetItem* i : pris)
            Vers->addItem(De->takeItem(De->row(i)));
    };
    for (int i = 0; i < 2; ++i) {
        auto* colonne = new QVBoxLayout;
        const struct
        {
            const char* Legende;
            bool VersGauche;
            bool Tout;
        } boutons[] = {{"<", true, false}, {">", false, false}, {"<<", true, true}, {">>", false, true}};
        for (const auto& b : boutons) {
            auto* bouton = new QPushButton(QLatin1String(b.Legende), this);
            bouton->setObjectName(QStringLiteral("Bouton%1_%2").arg(i).arg(QLatin1String(b.Legende)));
            QListWidget* gauche = FListes[i];
            QListWidget* droite = FListes[i + 1];
            // Captures by value, because b, gauche and droite end with the loop while the
            // connection lives on. Button column i works between lists i and i + 1, so going from
            // the first list to the third takes two moves.
            connect(bouton, &QPushButton::clicked, this, [=] {
                b.VersGauche ? deplacer(droite, gauche, b.Tout) : deplacer(gauche, droite, b.Tout);
            });
            colonne->addWidget(bouton);
        }
        g->addLayout(colonne, 1, i * 2 + 1);
    }
    Corps()->addLayout(g);
}

void TFormAssistantTabulations::Montrer()
{
    for (QListWidget* l : FListes)
        l->clear();
    PourChaqueRubrique(Fenetre(), [this](TCRubrique& R) {
        // A level other than ntModif and ntInter falls into the third list.
        const int i = R.NiveauTab() == ntModif ? 0 : R.NiveauTab() == ntInter ? 1 : 2;
        FListes[i]->addItem(R.Code());
    });
}

// Fields are found again by their code, not by a pointer kept in the item. Fields that share a
// code therefore receive the same level, and the leftmost list wins: a code present in lists 0 and
// 1 becomes ntModif. A code in neither becomes ntDispo.
void TFormAssistantTabulations::Valider()
{
    const auto dans = [this](int Liste, const QString& Code) {
        return !FListes[Liste]->findItems(Code, Qt::MatchExactly).isEmpty();
    };
    Fenetre().SetEnregistre(false);
    PourChaqueRubrique(Fenetre(), [&](TCRubrique& R) {
        R.SetNiveauTab(dans(0, R.Code()) ? ntModif : dans(1, R.Code()) ? ntInter : ntDispo);
    });
}

// ---- Magnetic grid --------------------------------------------------------------------------

TFormAssistantGrille::TFormAssistantGrille(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant grille magnétique"))
{
    // Button ids 0 to 5 are also indexes into Pas, so the captions must keep its order. Id 6 is
    // the free size in millimetres.
    FPas = new QButtonGroup(this);
    const char* const legendes[] = {"1/6 de pouce",  "1/8 de pouce",  "1/10 de pouce", "1/12 de pouce",
                                    "1/16 de pouce", "1/20 de pouce", "Autre (en mm)"};
    for (int i = 0; i < 7; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(legendes[i]), this);
        r->setObjectName(QStringLiteral("RadioPas%1").arg(i));
        FPas->addButton(r, i);
        Formulaire()->addRow(r);
    }
    FMillimetres = Champ(this, "EditMillimetres", 1);
    // Together with the length of 1 this admits a single typed digit. An emptied field is still
    // possible and is dealt with in Valider.
    FMillimetres->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d")), this));
    Formulaire()->addRow(QStringLiteral("Millimètres"), FMillimetres);
    // idClicked reports user clicks only, not setChecked(), which is why Montrer sets the enabled
    // state as well.
    connect(FPas, &QButtonGroup::idClicked, this, [this](int I) { FMillimetres->setEnabled(I == 6); });
}

int TFormAssistantGrille::MillimetresEnPixels(int Millimetres, int Ppp)
{
    // Dividing by 10.0 turns millimetres into centimetres in floating point, and 2.54 turns those
    // into inches. At 96 pixels per inch, 5 mm gives 18.9, rounded to 19.
    return static_cast<int>(std::lround(Ppp * Millimetres / 10.0 / 2.54));
}

void TFormAssistantGrille::Montrer()
{
    const int t = Fenetre().TailleGrille();
    const int ppp = Fenetre().logicalDpiX();
    // Another size ticks no step and opens the millimetres.
    FPas->setExclusive(false);
    for (QAbstractButton* b : FPas->buttons())
        b->setChecked(false);
    // An exclusive group refuses to untick its checked button, so exclusivity is suspended while
    // all are cleared. It must return before a step is ticked.
    FPas->setExclusive(true);
    int i = 0;
    // i ends at 6 when no step matches. A grid of 10 pixels stops at 2; one of 19 reaches 6 and
    // opens the millimetres, showing 5 at 96 pixels per inch.
    while (i < 6 && Pas[i] != t)
        ++i;
    if (i < 6)
        FPas->button(i)->setChecked(true);
    FMillimetres->setEnabled(i == 6);
    FMillimetres->setText(QString::number(std::lround(t * 25.4 / ppp)));
}

void TFormAssistantGrille::Valider()
{
    const int i = FPas->checkedId();
    int taille = 0;
    // checkedId() is -1 when Montrer ticked nothing, so that case reads the millimetres just as id
    // 6 does.
    if (i >= 0 && i < 6) {
        taille = Pas[i];
    } else {
        bool ok = false;
        const int mm = FMillimetres->text().toInt(&ok);
        // Raised before the grid is touched, so an empty field leaves the size as it was.
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(FMillimetres->text()));
        taille = MillimetresEnPixels(mm, Fenetre().logicalDpiX());
    }
    // Confirming an unchanged size does not mark the template as modified. The 19 pixels shown as
    // 5 mm convert back to 19 at 96 pixels per inch.
    if (taille != Fenetre().TailleGrille()) {
        Fenetre().SetTailleGrille(taille);
        Modifie();
    }
}

// ---- Break band -----------------------------------------------------------------------------

TFormAssistantRupture::TFormAssistantRupture(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant bande de rupture"))
{
    FChamps = new QListWidget(this);
    FChamps->setObjectName(QStringLiteral("ListeChamps"));
    FChamp = Champ(this, "EditChamp", 255);
    FSautDePage = new QCheckBox(QStringLiteral("Saut de page"), this);
    FSautDePage->setObjectName(QStringLiteral("CheckSautDePage"));
    FLecture = new QCheckBox(QStringLiteral("Lecture de l'enregistrement"), this);
    FLecture->setObjectName(QStringLiteral("CheckLecture"));
    Formulaire()->addRow(FChamps);
    Formulaire()->addRow(QStringLiteral("Champ"), FChamp);
    Formulaire()->addRow(FSautDePage);
    Formulaire()->addRow(FLecture);
    // Lets eventFilter see the list's keys before the list handles them, so that the space bar
    // does the same as a double click.
    FChamps->installEventFilter(this);
    connect(FChamps, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* I) { FChamp->setText(I->text()); });
}

bool TFormAssistantRupture::eventFilter(QObject* Objet, QEvent* E)
{
    if (Objet == FChamps && E->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(E)->key() == Qt::Key_Space) {
        if (QListWidgetItem* i = FChamps->currentItem())
            FChamp->setText(i->text());
        // The space is consumed even without a current line, so the list never acts on it.
        return true;
    }
    return TFormAssistant::eventFilter(Objet, E);
}

void TFormAssistantRupture::Montrer()
{
    // The wizard works only on a TCRupture: the reference cast throws std::bad_cast for another
    // component type.
    const auto& r = dynamic_cast<const TCRupture&>(*Composant());
    const TEnregHeader& h = Fenetre().Informations();
    QStringList champs;
    try {
        ListerChamps(h.Alias(), h.Table(), QString(), champs);
    } catch (const Exception& e) {
        // Without its data source the field is typed by hand.
        QELLog::Ecrire(QStringLiteral("AssistantRupture"), e.Message());
        // Drops names that may have been added before the failure, so the list is either complete
        // or empty.
        champs.clear();
    }
    FChamps->clear();
    FChamps->addItems(champs);
    const QList<QListWidgetItem*> trouves = FChamps->findItems(r.Champ(), Qt::MatchExactly);
    if (!trouves.isEmpty())
        FChamps->setCurrentItem(trouves.constFirst());
    // Set from the band itself, whether or not the list contains that name. Selecting a line above
    // does not copy it into the field.
    FChamp->setText(r.Champ());
    FSautDePage->setChecked(r.NouvellePage());
    FLecture->setChecked(r.Lecture());
}

void TFormAssistantRupture::Valider()
{
    auto& r = dynamic_cast<TCRupture&>(*Composant());
    // The text is taken as typed, without being checked against the list.
    r.SetChamp(FChamp->text());
    r.SetLecture(FLecture->isChecked());
    r.SetNouvellePage(FSautDePage->isChecked());
    Modifie();
}
