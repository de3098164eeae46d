/*
 * Implements the dialogs through which a report designer edits its calculated, data, system and
 * dynamic fields. Montrer copies the current component into the inputs, and Valider writes them
 * back and ends with Modifie. Most dialogs cast the component to a reference, so one of the wrong
 * class raises std::bad_cast. Montrer must come before Valider or Fermer, because it saves the old
 * name and caption they compare with. The data type dialog alone alters the component while the
 * user types, to show a preview that Fermer undoes.
 */
#include "reports/designer/AssistantsChamps.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELChaine.h"
#include "foundation/text/QELFormater.h"
#include "reports/designer/FormEdition.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <algorithm>
#include <typeinfo>

namespace {

// The parent widget owns the input. The maximum length binds typed and pasted text alike.
QLineEdit* Champ(QWidget* Parent, const char* Nom, int Longueur)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Nom));
    e->setMaxLength(Longueur);
    return e;
}

// The order of Elements matters to callers, which use the index of the choice as an enumeration
// value or an array position.
QComboBox* Liste(QWidget* Parent, const char* Nom, const QStringList& Elements)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Nom));
    c->addItems(Elements);
    return c;
}

// Compares code units rather than asking QChar::isLetter, so accented letters are refused. Lower
// case passes here and is raised by the event filter.
bool CaractereNom(QChar C)
{
    const char16_t u = C.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'#' || u == u';' || u == u'=';
}

// The dynamic fields of the selection.
template <class TFaire>
void PourChaqueChampSelectionne(TFormEdition& F, TFaire Faire)
{
    // Selected components that are not dynamic fields are skipped.
    for (TCComposant* c : F.Selecteurs().Composants())
        if (auto* d = dynamic_cast<TCChampDynamique*>(c))
            Faire(*d);
}

} // namespace

// ---- Calculation ------------------------------------------------------------------------------

TFormAssistantCalcul::TFormAssistantCalcul(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant champs de calcul"))
{
    FNom = Champ(this, "EditNom", 128);
    // The positions must follow TTypeCalcul: Montrer uses the type as an index and Valider casts
    // the index back.
    FOperateur = Liste(this, "ComboOperateur",
                       {QStringLiteral("Aucun"), QStringLiteral("Somme"), QStringLiteral("Différence")});
    FFormule = Champ(this, "EditFormule", 512);
    FOperandes = new QListWidget(this);
    FOperandes->setObjectName(QStringLiteral("ListeOperandes"));
    FOperandes->setSortingEnabled(true);
    FOperandes->setFlow(QListView::TopToBottom);
    FOperandes->setWrapping(true);
    FOperandes->setResizeMode(QListView::Adjust);
    FRenommer = new QCheckBox(QStringLiteral("Mettre à jour le nom du champ dans les autres formules"), this);
    FRenommer->setObjectName(QStringLiteral("CheckRenommer"));
    Formulaire()->addRow(QStringLiteral("Nom du champ"), FNom);
    Formulaire()->addRow(QStringLiteral("Opérateur de groupe"), FOperateur);
    Formulaire()->addRow(QStringLiteral("Formule mathématique"), FFormule);
    Formulaire()->addRow(QStringLiteral("Opérandes disponibles"), FOperandes);
    Formulaire()->addRow(FRenommer);
    // Makes eventFilter see the keys of these three widgets before the widgets do. The name, the
    // decimal point and the operand shortcuts depend on it.
    FNom->installEventFilter(this);
    FFormule->installEventFilter(this);
    FOperandes->installEventFilter(this);
    // Pasted text raises this signal without passing through the key filter as a printable
    // character, so the check on the first character is reached that way too.
    connect(FNom, &QLineEdit::textEdited, this, &TFormAssistantCalcul::NomModifie);
    // A double click inserts the operand at the cursor, whereas an operator key typed in the list
    // adds it at the end of the formula.
    connect(FOperandes, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* I) { FFormule->insert(I->text()); });
}

TCCalcul& TFormAssistantCalcul::Calcul() const
{
    return dynamic_cast<TCCalcul&>(*Composant());
}

void TFormAssistantCalcul::Montrer()
{
    FOperandes->clear();
    QStringList vus;
    Fenetre().PourChaqueComposant([&](TCComposant* c) {
        auto* d = dynamic_cast<TCChampDynamique*>(c);
        // Alphanumeric fields are not offered as operands.
        if (!d || d->TypeChamp() == tcAlphaNum)
            return;
        // Formulas refer to a field by its code in brackets, the same form that RenommerOperande
        // looks for. Fields sharing a code give one entry.
        const QString o = u'[' + d->Code() + u']';
        if (!vus.contains(o))
            vus << o;
    });
    FOperandes->addItems(vus);
    TCCalcul& c = Calcul();
    FNom->setText(c.Code());
    FOperateur->setCurrentIndex(c.TypeCalcul());
    const TListeBandes& bandes = Fenetre().FondDePage();
    // The count is tested first, so LComposant(1) is not asked of an empty list. The group
    // operator is disabled when that band is of type tbFDP.
    FOperateur->setEnabled(bandes.NbComposants() == 0 || bandes.LComposant(1)->TypeBande() != tbFDP);
    FFormule->setText(c.Regle());
    // Kept so that Valider can tell whether the name changed and which operand to look for in the
    // other formulas.
    FAncienNom = c.Code();
    // An empty rule or "0" counts as not yet written. With A, B and then the calculation selected,
    // the proposal is "[A]+[B]". It goes only into the input; the component keeps its rule until
    // Valider.
    if ((c.Regle().isEmpty() || c.Regle() == QStringLiteral("0")) && Fenetre().Selecteurs().Count() > 0) {
        // The selected fields, the calculation itself (selected last) left
        // out, added up.
        const std::vector<TCComposant*> s = Fenetre().Selecteurs().Composants();
        QStringList termes;
        // Writing i + 1 < size leaves out the last component without computing size - 1, which
        // would wrap round on an empty list.
        for (std::size_t i = 0; i + 1 < s.size(); ++i)
            if (auto* d = dynamic_cast<TCChampDynamique*>(s[i]))
                termes << u'[' + d->Code() + u']';
        if (!termes.isEmpty())
            FFormule->setText(termes.join(u'+'));
    }
    FRenommer->setChecked(false);
}

// Returning true swallows the key, so the widget never sees it; everything not handled here goes
// to the base class.
bool TFormAssistantCalcul::eventFilter(QObject* Objet, QEvent* E)
{
    if (E->type() != QEvent::KeyPress)
        return TFormAssistant::eventFilter(Objet, E);
    auto* k = static_cast<QKeyEvent*>(E);
    const QString t = k->text();
    // Backspace, arrows and shortcuts carry no single printable character, so they keep their
    // usual effect.
    if (t.size() != 1 || !t.at(0).isPrint())
        return TFormAssistant::eventFilter(Objet, E);
    const QChar ch = t.at(0);
    if (Objet == FNom) {
        // Names are upper case, made of what a formula can hold.
        if (CaractereNom(ch)) {
            // Upper and lower case ASCII letters are 32 apart: 'a' is 97 and 'A' is 65.
            const char16_t u = ch.unicode();
            FNom->insert(u >= u'a' && u <= u'z' ? QChar(static_cast<char16_t>(u - 32)) : ch);
            NomModifie();
        }
        // Also returned for a refused character, which is how it is kept out of the name.
        return true;
    }
    // Only the point is translated; any other character typed in the formula reaches the input
    // unchanged.
    if (Objet == FFormule && ch == u'.') {
        // The program's own decimal separator, whatever the host's.
        FFormule->insert(FormatSettings().DecimalSeparator);
        return true;
    }
    // Typing an operator on the list extends the formula: "[A]" with + on the entry [B] becomes
    // "[A]+[B]". The key is swallowed even with no current entry, so the list does not take it as
    // a search.
    if (Objet == FOperandes && QStringLiteral("*+-/").contains(ch)) {
        if (QListWidgetItem* i = FOperandes->currentItem())
            FFormule->setText(FFormule->text() + ch + i->text());
        return true;
    }
    return TFormAssistant::eventFilter(Objet, E);
}

// A name such as 1TOTAL becomes TOTAL once the user has closed the message.
void TFormAssistantCalcul::NomModifie()
{
    const QString n = FNom->text();
    // The empty test must come first, because there is no character 0 to read in an empty name.
    if (n.isEmpty() || !n.at(0).isDigit())
        return;
    QelMessageDlg::Afficher(QStringLiteral("Le nom du calcul ne peut débuter par un chiffre !"), mtError, mbOK);
    FNom->setText(n.mid(1));
}

// Ancien and Nouveau must differ. With equal names each replacement would recreate the text being
// searched for and the loop would not end; Valider compares them before calling.
void TFormAssistantCalcul::RenommerOperande(TFormEdition& F, const QString& Ancien, const QString& Nouveau)
{
    // The brackets are part of the search, so renaming A changes [A] and leaves [AB] alone.
    const QString avant = u'[' + Ancien + u']';
    const QString apres = u'[' + Nouveau + u']';
    F.PourChaqueComposant([&](TCComposant* c) {
        // typeid accepts the exact class only, where dynamic_cast would also let derived classes
        // through. It is also what makes the static_cast below valid.
        if (typeid(*c) != typeid(TCCalcul))
            return;
        auto* calcul = static_cast<TCCalcul*>(c);
        QString r = calcul->Regle();
        // Searched again from the start after each replacement.
        for (qsizetype p = r.indexOf(avant); p >= 0; p = r.indexOf(avant))
            r.replace(p, avant.size(), apres);
        if (r != calcul->Regle())
            calcul->SetRegle(r);
    });
}

void TFormAssistantCalcul::Valider()
{
    TCCalcul& c = Calcul();
    c.SetCode(FNom->text());
    c.SetTypeCalcul(static_cast<TTypeCalcul>(FOperateur->currentIndex()));
    c.SetRegle(FFormule->text());
    // Comes after SetRegle on purpose: the calculation's own formula is then renamed with the
    // others, whereas a later SetRegle would put the old text back.
    if (FRenommer->isChecked() && FNom->text() != FAncienNom)
        RenommerOperande(Fenetre(), FAncienNom, FNom->text());
    Modifie();
}

// ---- Dynamic calculation --------------------------------------------------------------------

TFormAssistantCalculDyna::TFormAssistantCalculDyna(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant calcul dynamique"))
{
    FChamp = Champ(this, "EditChamp", 64);
    FCle = Champ(this, "EditCle", 64);
    FReponse = Champ(this, "EditReponse", 64);
    Formulaire()->addRow(QStringLiteral("Champ"), FChamp);
    Formulaire()->addRow(QStringLiteral("Valeur de la clé"), FCle);
    Formulaire()->addRow(QStringLiteral("Champ de réponse"), FReponse);
}

void TFormAssistantCalculDyna::Montrer()
{
    auto& c = dynamic_cast<TCCalculDyna&>(*Composant());
    FChamp->setText(c.ChampDeFusion());
    FCle->setText(c.CleDeFusion());
    FReponse->setText(c.ChampDeReponse());
}

// The key and the answer field have no setter call of their own: they reach the component only
// through the code composed from them.
void TFormAssistantCalculDyna::Valider()
{
    auto& c = dynamic_cast<TCCalculDyna&>(*Composant());
    c.SetChampDeFusion(FChamp->text());
    // The answer field and the key make the code.
    const QString code = ComposerCode(FReponse->text().left(64), FCle->text().left(64));
    if (code != c.Code())
        c.SetCode(code);
    Modifie();
}

// ---- Data field -------------------------------------------------------------------------------

TFormAssistantChamps::TFormAssistantChamps(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant champs de données"))
{
    FChamp = Champ(this, "EditChamp", 64);
    FCle = Champ(this, "EditCle", 64);
    FTaille = new QSpinBox(this);
    FTaille->setObjectName(QStringLiteral("SpinTaille"));
    // The upper bound is the largest value a quint8 holds, the type Valider casts the size to.
    FTaille->setRange(0, 255);
    Formulaire()->addRow(QStringLiteral("Champ"), FChamp);
    Formulaire()->addRow(QStringLiteral("Valeur de la clé"), FCle);
    Formulaire()->addRow(QStringLiteral("Taille:"), FTaille);
}

// Compares the whole name, trimmed and in upper case: " from " is reserved, "FROMAGE" is not.
bool TFormAssistantChamps::MotReserveSQL(const QString& Champ)
{
    static const QStringList mots = {
        QStringLiteral("IS"),    QStringLiteral("IN"),  QStringLiteral("OR"),  QStringLiteral("NO"),
        QStringLiteral("FROM"),  QStringLiteral("WHERE"), QStringLiteral("AND"), QStringLiteral("ALL"),
        QStringLiteral("ADD"),   QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("BY"),
        QStringLiteral("GROUP"), QStringLiteral("IF")};
    return mots.contains(Champ.trimmed().toUpper());
}

void TFormAssistantChamps::Montrer()
{
    auto& c = dynamic_cast<TCRubrique&>(*Composant());
    FChamp->setText(c.ChampDeFusion());
    FCle->setText(c.CleDeFusion());
    FTaille->setValue(c.TailleChamp());
}

void TFormAssistantChamps::Valider()
{
    // Only a warning: validation goes on and the name is stored as typed.
    if (MotReserveSQL(FChamp->text()))
        QelMessageDlg::Afficher(QStringLiteral("ATTENTION, le champ utilisé est un mot réservé en SQL ! \n\n"
                                               "Il est conseillé d'en utiliser un autre."),
                                mtWarning, mbOK);
    auto& c = dynamic_cast<TCRubrique&>(*Composant());
    if (FChamp->text() != c.ChampDeFusion())
        c.SetChampDeFusion(FChamp->text());
    if (FCle->text() != c.CleDeFusion())
        c.SetCleDeFusion(FCle->text());
    c.SetTailleChamp(static_cast<quint8>(std::min(FTaille->value(), 255)));
    Modifie();
}

// ---- System field -----------------------------------------------------------------------------

namespace {

// The order must match the entries of the combo box, since the index is used in both directions.
const char* const CodesSysteme[] = {"DATE", "HEURE", "PAGE(L)", "PAGE(G)"};

} // namespace

TFormAssistantSysteme::TFormAssistantSysteme(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant champs systèmes"))
{
    FType = Liste(this, "ComboType",
                  {QStringLiteral("Date"), QStringLiteral("Heure"), QStringLiteral("Numéro de page (local)"),
                   QStringLiteral("Numéro de page (global)")});
    Formulaire()->addRow(QStringLiteral("Type de champ"), FType);
}

void TFormAssistantSysteme::Montrer()
{
    const QString code = dynamic_cast<TCSysteme&>(*Composant()).Code();
    // Starts on the last entry and tests only the first three, so "PAGE(G)" and any unknown code
    // both show as the global page number.
    int i = 3;
    for (int j = 0; j < 3; ++j)
        if (code == QLatin1String(CodesSysteme[j]))
            i = j;
    FType->setCurrentIndex(i);
}

void TFormAssistantSysteme::Valider()
{
    auto& c = dynamic_cast<TCSysteme&>(*Composant());
    const QString code = QLatin1String(CodesSysteme[FType->currentIndex()]);
    if (code != c.Code())
        c.SetCode(code);
    Modifie();
}

// ---- Data type ------------------------------------------------------------------------------

TFormAssistantTypeDeDonnees::TFormAssistantTypeDeDonnees(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant type de données"))
{
    // The position of each label is the TTypeChamp value that is stored, so entries cannot be
    // reordered or inserted alone. "Personnalisé" is at index 12, the position compared with
    // tcPersonnalise.
    FType = Liste(this, "ComboType",
                  {QStringLiteral("Alpha-numérique"),
                   QStringLiteral("Numérique"),
                   QStringLiteral("Monétaire"),
                   QStringLiteral("Pourcentage"),
                   QStringLiteral("Monétaire (sans zéros et sans cts) "),
                   QStringLiteral("Monétaire (sans zéros)"),
                   QStringLiteral("Indice (4 décimales)"),
                   QStringLiteral("Monétaire (sans centimes)"),
                   QStringLiteral("Darezeble"),
                   QStringLiteral("Darezeble (sans zéros et sans cts)"),
                   QStringLiteral("Darezeble (sans zéros)"),
                   QStringLiteral("Darezeble (sans centimes)"),
                   QStringLiteral("Personnalisé"),
                   QStringLiteral("Date (JJ/MM/AA)"),
                   QStringLiteral("Date (JJ/MM/AAAA)"),
                   QStringLiteral("Indice (4 décimales sans zéros)"),
                   QStringLiteral("Indice (3 décimales sans zéros)")});
    FFormat = Champ(this, "EditFormat", 32);
    Formulaire()->addRow(QStringLiteral("Type de données"), FType);
    Formulaire()->addRow(QStringLiteral("Format personnalisé"), FFormat);
    connect(FType, &QComboBox::currentIndexChanged, this,
            [this](int I) { FFormat->setEnabled(I == tcPersonnalise); });
    // setText does not raise textEdited, so putting the text in lower case does not call this
    // handler again.
    connect(FFormat, &QLineEdit::textEdited, this, [this](const QString& T) {
        if (T != T.toLower())
            FFormat->setText(T.toLower());
        Apercu();
    });
}

void TFormAssistantTypeDeDonnees::Montrer()
{
    // Pointer casts this time: a component that is not a dynamic field or not a label gives null,
    // and the inputs fall back to defaults.
    auto* d = dynamic_cast<TCChampDynamique*>(Composant());
    auto* l = dynamic_cast<TCLabel*>(Composant());
    // Must be saved before the preview at the end of this method overwrites the caption.
    FCaption = l ? l->Caption() : QString();
    FType->setCurrentIndex(d ? std::min<int>(d->TypeChamp(), FType->count() - 1) : 0);
    // Set directly because currentIndexChanged is not raised when the index stays the same as for
    // the previous component.
    FFormat->setEnabled(FType->currentIndex() == tcPersonnalise);
    FFormat->setText(d ? d->FormatPerso() : QString());
    if (FType->currentIndex() == tcPersonnalise)
        Apercu();
}

// Writes the sample into the real component's caption, so the effect of the mask shows on the
// canvas before validation.
void TFormAssistantTypeDeDonnees::Apercu()
{
    auto* l = dynamic_cast<TCLabel*>(Composant());
    const QString f = FFormat->text();
    // A format starting with @ gets no preview, nor does a component without a caption.
    if (!l || f.startsWith(u'@'))
        return;
    // A sample: today's date, or the alphabet for a character mask.
    const QString valeur = f.contains(u'x') ? QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                             : QString::number(static_cast<qint64>(Date()));
    // A mask still being typed may be refused by the formatter; the last caption then stays in
    // place.
    try {
        l->SetCaption(QELFormater::ChainePersonnalisee(valeur + u';' + f));
    } catch (const Exception&) {
        return;
    }
    Fenetre().Canevas()->update();
}

// Puts back the caption saved by Montrer, and repaints only if the preview had changed it.
void TFormAssistantTypeDeDonnees::Fermer()
{
    if (auto* l = dynamic_cast<TCLabel*>(Composant()); l && l->Caption() != FCaption) {
        l->SetCaption(FCaption);
        Fenetre().Canevas()->update();
    }
}

void TFormAssistantTypeDeDonnees::Valider()
{
    const auto type = static_cast<TTypeChamp>(FType->currentIndex());
    const QString format = FFormat->text().left(32);
    // Type and format go to every dynamic field of the selection, not just to the component whose
    // values were shown.
    PourChaqueChampSelectionne(Fenetre(), [&](TCChampDynamique& D) {
        D.SetTypeChamp(type);
        D.SetFormatPerso(format);
    });
    Modifie();
}

// ---- Dynamic field --------------------------------------------------------------------------

TFormAssistantDyna::TFormAssistantDyna(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant de champ dynamique"))
{
    // A tool window stays above its parent, so the dialog remains visible while the designer is in
    // use.
    setWindowFlag(Qt::Tool);
    FCode = Champ(this, "EditCode", 255);
    Formulaire()->addRow(QStringLiteral("Code"), FCode);
}

void TFormAssistantDyna::Montrer()
{
    FCode->setText(dynamic_cast<TCChampDynamique&>(*Composant()).Code());
}

// The converted text is not used; the conversion serves as a check. It comes first, so a refused
// text leaves the component unchanged and Modifie is not reached.
void TFormAssistantDyna::Valider()
{
    // Raises on a text a short string cannot hold.
    QELChaine::ConvertirEnShortString(FCode->text());
    auto& c = dynamic_cast<TCChampDynamique&>(*Composant());
    if (FCode->text() != c.Code())
        c.SetCode(FCode->text());
    Modifie();
}
