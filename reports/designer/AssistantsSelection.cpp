/*
 * Acts on the components selected in the designer: replaces text in them, rebuilds the selection
 * by component type, or gives them a style. Each Valider reads the choices from its widgets and
 * reaches the components through Fenetre(). Replacement and style loop over
 * Selecteurs().Composants() and report through Modifie(), replacement only if something changed.
 * Selection by type changes no component content, so it reports a count instead. List rows and
 * button ids serve as indexes or values, so their order matters.
 */
#include "reports/designer/AssistantsSelection.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/text/QELChaine.h"
#include "reports/designer/ClassesComposants.h"
#include "reports/designer/FormEdition.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

// ---- Search and replace ---------------------------------------------------------------------

TFormAssistantRemplacer::TFormAssistantRemplacer(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant remplacement"))
{
    BoutonOk()->setText(QStringLiteral("&Remplacer"));
    FAvant = new QLineEdit(this);
    FAvant->setObjectName(QStringLiteral("EditAvant"));
    FApres = new QLineEdit(this);
    FApres->setObjectName(QStringLiteral("EditApres"));
    FFormat = new QCheckBox(QStringLiteral("Remplacer dans le format personnalisé"), this);
    FFormat->setObjectName(QStringLiteral("CheckFormat"));
    Formulaire()->addRow(QStringLiteral("Chercher"), FAvant);
    Formulaire()->addRow(QStringLiteral("Remplacer par"), FApres);
    Formulaire()->addRow(FFormat);
}

QString TFormAssistantRemplacer::Remplacer(const QString& Texte, const QString& Avant, const QString& Apres)
{
    static const QString marque = QStringLiteral("£¤");
    // An empty search text would match between all characters, so it leaves the text alone. The
    // search is case-sensitive.
    if (Avant.isEmpty() || !Texte.contains(Avant))
        return Texte;
    QString t = Texte;
    // Works in two passes: each match becomes the marker, then each marker becomes the new text.
    // Replacing "A" by "AA" in "A-A" gives "£¤-£¤", then "AA-AA"; the inserted text is not
    // searched again.
    t.replace(Avant, marque);
    return t.replace(marque, Apres);
}

bool TFormAssistantRemplacer::RemplacerDans(TCComposant& C, const QString& Avant, const QString& Apres, bool Format)
{
    auto* label = dynamic_cast<TCLabel*>(&C);
    if (!label)
        return false;
    auto* calcul = dynamic_cast<TCCalcul*>(&C);
    auto* dyn = dynamic_cast<TCChampDynamique*>(&C);
    // These two types are edited through dyn, which is used below without a null test. They must
    // therefore remain convertible to TCChampDynamique.
    const bool code = dynamic_cast<TCRubrique*>(&C) || dynamic_cast<TCDyna*>(&C);
    // A calculation joins its code and formula, so one replacement covers both. With code "MT" and
    // formula "QTE*PRIX", replacing "PRIX" by "PU" gives "MT\QTE*PU", split again into "MT" and
    // "QTE*PU".
    const QString source = code     ? dyn->Code()
                           : calcul ? calcul->Code() + u'\\' + calcul->Regle()
                                    : label->Caption();
    bool change = false;
    const QString resultat = Remplacer(source, Avant, Apres);
    if (resultat != source) {
        change = true;
        if (code) {
            QELChaine::ConvertirEnShortString(resultat);
            dyn->SetCode(resultat);
        } else if (calcul) {
            // Split at the first '\': a code holding one gives the rest of
            // it to the formula.
            const qsizetype p = resultat.indexOf(u'\\');
            // When the replacement has removed the separator, p is -1: left() then returns the
            // whole text as the code and the formula is emptied.
            calcul->SetCode(resultat.left(p));
            calcul->SetRegle(p < 0 ? QString() : resultat.mid(p + 1));
        } else {
            label->SetCaption(resultat);
        }
    }
    if (Format && dyn) {
        // Cut to 32 characters before the comparison, so a difference beyond that length does not
        // count as a change. This step runs even if the main text had no match.
        const QString f = Remplacer(dyn->FormatPerso(), Avant, Apres).left(32);
        if (f != dyn->FormatPerso()) {
            dyn->SetFormatPerso(f);
            change = true;
        }
    }
    return change;
}

void TFormAssistantRemplacer::Valider()
{
    bool change = false;
    // The call stands left of || on purpose: on the right it would be skipped after the first
    // change, leaving the remaining components untouched.
    for (TCComposant* c : Fenetre().Selecteurs().Composants())
        change = RemplacerDans(*c, FAvant->text(), FApres->text(), FFormat->isChecked()) || change;
    if (change)
        Modifie();
}

// ---- Selection by type ----------------------------------------------------------------------

namespace {

// Pairs each caption with the class name to look up. The row in FTypes is the index here, so the
// list must be neither sorted nor filtered.
const struct
{
    const char* Libelle;
    const char* Classe;
} TypesSelection[] = {
    {"Champs de calcul", "TCCalcul"},  {"Champs systèmes", "TCSysteme"},     {"Graphiques", "TCChart"},
    {"Images", "TCImage"},             {"Formes géométriques", "TCShape"},   {"Labels", "TCLabel"},
    {"Labels courts", "TCLabelCourt"}, {"Labels inversés", "TCLabelReverse"}, {"Rubriques", "TCRubrique"},
    {"XLabels", "TCXLabel"},           {"Champs dynamiques", "TCDyna"},      {"Liens Ole", "TCOle"},
};

} // namespace

TFormAssistantSelection::TFormAssistantSelection(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant sélection"))
{
    BoutonOk()->setText(QStringLiteral("&OK"));
    FTypes = new QListWidget(this);
    FTypes->setObjectName(QStringLiteral("ListeTypes"));
    FTypes->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const auto& t : TypesSelection)
        FTypes->addItem(QString::fromUtf8(t.Libelle));
    Corps()->addWidget(FTypes);
    connect(FTypes, &QListWidget::itemDoubleClicked, BoutonOk(), &QPushButton::click);
}

void TFormAssistantSelection::Montrer()
{
    FTypes->clearSelection();
}

void TFormAssistantSelection::Valider()
{
    TFormEdition& f = Fenetre();
    // Clears the old selection first, even when no type is ticked; the message then reports 0.
    f.ViderSelection();
    int n = 0;
    for (int i = 0; i < FTypes->count(); ++i)
        if (FTypes->item(i)->isSelected())
            n += f.SelectionTypeComposant(ClassesComposants::Classe(QLatin1String(TypesSelection[i].Classe)));
    QelMessageDlg::Afficher(QString::number(n) + QStringLiteral(" eléments sélectionné(s) !"), mtInformation, mbOK);
}

// ---- Style ----------------------------------------------------------------------------------

TFormAssistantStyle::TFormAssistantStyle(QWidget* Parent) : TFormAssistant(Parent, QStringLiteral("Assistant style"))
{
    BoutonOk()->setText(QStringLiteral("&OK"));
    auto* g = new QGroupBox(QStringLiteral("Style"), this);
    auto* l = new QGridLayout(g);
    FStyles = new QButtonGroup(this);
    QStringList noms = {QStringLiteral("Aucun"), QStringLiteral("Fond de page"), QStringLiteral("Titre")};
    for (const char* famille : {"Titre", "Texte", "Nombre", "Forme"})
        for (int i = 1; i <= 5; ++i)
            noms << QStringLiteral("%1 %2").arg(QLatin1String(famille)).arg(i);
    noms << QStringLiteral("Commentaire");
    // Three columns, filled column by column.
    const int lignes = (static_cast<int>(noms.size()) + 2) / 3;
    for (int i = 0; i < noms.size(); ++i) {
        auto* r = new QRadioButton(noms.at(i), g);
        r->setObjectName(QStringLiteral("RadioStyle%1").arg(i));
        // The id is cast straight to TEltStyle in Valider, so the names must follow the order of
        // that enumeration.
        FStyles->addButton(r, i);
        l->addWidget(r, i % lignes, i / lignes);
    }
    Corps()->addWidget(g);
}

void TFormAssistantStyle::Montrer()
{
    const int i = Composant() ? Composant()->AncreStyle() : esAucun;
    // A style without a button leaves the ticked choice unchanged.
    if (QAbstractButton* b = FStyles->button(i))
        b->setChecked(true);
}

void TFormAssistantStyle::Valider()
{
    // checkedId() is -1 when nothing is ticked, which becomes the first button, "Aucun". The style
    // goes to the whole selection, though Montrer showed that of a single component.
    const int i = std::max(FStyles->checkedId(), 0);
    for (TCComposant* c : Fenetre().Selecteurs().Composants())
        c->SetAncreStyle(static_cast<TEltStyle>(i));
    Modifie();
}
