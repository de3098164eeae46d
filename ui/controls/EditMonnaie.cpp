/*
 * Keeps an amount in FMontant and treats the text as its display or as an entry in progress.
 * Gaining the focus shows the bare amount, FiltrerCaractere judges the typed characters, and
 * Valider parses the text on leaving. Its result goes through SetMontant, which leaves calculator
 * mode, then colours and formats. In calculator mode the same path evaluates a formula, and Enter
 * triggers it as well. Until Valider succeeds, FMontant keeps the previous amount.
 */
#include "ui/controls/EditMonnaie.h"

#include "foundation/formula/Evaluateur.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/text/QELFormater.h"
#include "ui/theme/CouleursKit.h"
#include "ui/theme/QELUtilsTheme.h"
#include "ui/theme/StyleHooks.h"

#include <QKeyEvent>

namespace {

constexpr int LongueurNormale = 15;
constexpr int LongueurCalculatrice = 64;

// The first character that stops reading a number written with "." as its
// decimal separator; -1 when the whole text reads.
qsizetype ArretLecture(const QString& Texte)
{
    // One leading sign, the digits 0 to 9 and a single point are read. "-12.5" gives -1 and "1
    // 234" gives 1, the index of the blank.
    qsizetype i = 0;
    if (i < Texte.size() && (Texte[i] == u'-' || Texte[i] == u'+'))
        ++i;
    bool point = false;
    for (; i < Texte.size(); ++i) {
        const QChar c = Texte[i];
        if (c.isDigit() && c.unicode() < 128)
            continue;
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        return i;
    }
    return -1;
}

} // namespace

TEditMonnaie::TEditMonnaie(QWidget* Parent) : QLineEdit(Parent)
{
    setMaxLength(LongueurNormale);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setToolTip(AideCalculatrice);
    SetMontant(Currency());
}

void TEditMonnaie::AppliquerCouleur()
{
    TColor couleur;
    // The order is a priority: calculator mode hides the disabled state, which hides the sign.
    // Zero takes the positive colour.
    if (FModeOp)
        couleur = TCouleursKit::Couleur(ekCalculatrice).Texte;
    else if (!isEnabled())
        couleur = QELUtilsTheme::CouleurMontantInactif();
    else if (FMontant.Valeur < 0)
        couleur = QELUtilsTheme::ObtenirCouleurMontantNegatif();
    else
        couleur = QELUtilsTheme::ObtenirCouleurMontantPositif();
    TQELStyleHooks::DefinirCouleurPolice(this, couleur);
}

void TEditMonnaie::Afficher()
{
    QString texte;
    // FAffCentimes decides before FQuatreDecimales, so hidden decimals win over four decimals.
    if (!(FGestionVide && FMontant == MontantVide) && !(FVideAZero && FMontant.Valeur == 0))
        texte = QELFormater::Nombre(FMontant.ToDouble(),
                                    !FAffCentimes          ? atcMonnetaireSansCts
                                        : FQuatreDecimales ? atc4Decimales
                                                           : atcMonnetaire);
    // The same text again would only be laid out again (a frame shows every
    // amount of its record at each change of record); an edit the user
    // touched still gets it, its modified state cleared.
    if (texte != text() || isModified())
        setText(texte);
}

void TEditMonnaie::SetMontant(Currency Valeur)
{
    FMontant = Valeur;
    // Calculator mode goes first, to restore the normal length before the text is set. SetModeOp
    // returns early when the mode is already off, so the colour is applied separately for the new
    // sign.
    SetModeOp(false);
    AppliquerCouleur();
    Afficher();
}

void TEditMonnaie::SetVideAZero(bool Valeur)
{
    FVideAZero = Valeur;
    if (Valeur && FMontant.Valeur == 0)
        setText(QString());
}

void TEditMonnaie::SetQuatreDecimales(bool Valeur)
{
    FQuatreDecimales = Valeur;
    Afficher();
}

void TEditMonnaie::SetAffCentimes(bool Valeur)
{
    if (Valeur == FAffCentimes)
        return;
    FAffCentimes = Valeur;
    // Showing the decimals again later does not bring the four decimals back.
    if (!Valeur)
        FQuatreDecimales = false;
    SetMontant(FMontant);
}

void TEditMonnaie::SetModeOp(bool Valeur)
{
    if (Valeur == FModeOp)
        return;
    FModeOp = Valeur;
    // Going back to the normal length cuts a longer text, so a formula must be read before the
    // mode is left.
    setMaxLength(Valeur ? LongueurCalculatrice : LongueurNormale);
    // The calculator's colours come from the theme: green in the light
    // theme, a dark green in the dark one.
    TQELStyleHooks::DefinirCouleur(this, Valeur ? TCouleursKit::Couleur(ekCalculatrice).Fond : clWindow);
    AppliquerCouleur();
    update();
}

QString TEditMonnaie::TexteSansFormat() const
{
    // Besides the plain blank, drops the no-break space and the narrow no-break space, the usual
    // French separators of thousands.
    return Trim(text()).remove(u' ').remove(QChar(0xA0)).remove(QChar(0x202F));
}

Currency TEditMonnaie::MontantEnCoursSaisie()
{
    QString texte = text();
    const QChar decimal = FormatSettings().DecimalSeparator;
    // Each pass deals with all occurrences of the character that stopped the reading. With a
    // decimal comma, "1 234,56" loses its blank, then becomes "1234.56", which reads to the end.
    for (qsizetype arret = ArretLecture(texte); arret >= 0; arret = ArretLecture(texte)) {
        const QChar c = texte[arret];
        if (c == decimal)
            texte.replace(c, u'.');
        else
            texte.remove(c);
    }
    FTexteNumeriqueEnCoursSaisie = texte;
    return Currency::FromDouble(texte.toDouble());
}

void TEditMonnaie::Valider()
{
    const QString texte = text();
    if (FModeOp) {
        Currency montant;
        if (!texte.isEmpty()) {
            try {
                TEvaluateur evaluateur;
                evaluateur.SetFormule(texte);
                const double resultat = evaluateur.Calculer();
                // With four decimals the result goes straight into Currency; otherwise it is
                // rounded to the monetary decimals first.
                montant = FQuatreDecimales ? Currency::FromDouble(resultat) : QELFormater::ArrondiMonnetaire(resultat);
            } catch (const std::exception&) {
                QelMessageDlg::Afficher(QStringLiteral("Erreur de syntaxe !"), mtWarning, mbOK);
                montant = Currency();
            }
        }
        SetMontant(montant);
        return;
    }
    // A lone minus sign counts as an empty text, not as a wrong amount.
    if (!texte.isEmpty() && texte != u"-") {
        double valeur = 0;
        if (!TryStrToFloat(TexteSansFormat(), valeur)) {
            QelMessageDlg::Afficher(QStringLiteral("Attention: montant incorrect !"), mtWarning, mbOK);
            return;
        }
        SetMontant(Currency::FromDouble(valeur));
        return;
    }
    SetMontant(FGestionVide ? MontantVide : Currency());
}

TEditMonnaie::TFiltre TEditMonnaie::FiltrerCaractere(QChar& Touche, bool QuatreDecimales, bool Decimales, bool ModeOp,
                                                     QLineEdit* Edit)
{
    if (Edit->isReadOnly())
        return fRefuse;
    const QString texte = Edit->text();
    const QChar decimal = FormatSettings().DecimalSeparator;
    // When the whole text is selected, the typed character replaces it, so a decimal separator
    // already there must not block a new one.
    const bool toutSelectionne = !texte.isEmpty() && Edit->selectedText().size() == texte.size();
    const int debutSelection = Edit->hasSelectedText() ? Edit->selectionStart() : Edit->cursorPosition();
    if (Touche == decimal || Touche == u'.') {
        Touche = decimal;
        if (ModeOp)
            return fAccepte;
        if (!Decimales)
            return fRefuse;
        if (!texte.contains(decimal) || toutSelectionne) {
            // A separator typed first gives "0," with the caret behind it. fConsomme tells the
            // caller not to insert the character again.
            if (texte.isEmpty() || toutSelectionne) {
                Edit->setText(QStringLiteral("0") + decimal);
                Edit->setCursorPosition(2);
                return fConsomme;
            }
            return fAccepte;
        }
        return fRefuse;
    }
    // Outside calculator mode a minus sign is taken only at the very start, or when the selection
    // begins there.
    if (Touche == u'-')
        return ModeOp || texte.isEmpty() || debutSelection == 0 ? fAccepte : fRefuse;
    if (Touche == u'\b' || Touche == QChar(0x1B))
        return fAccepte;
    if (QStringLiteral("()*+/").contains(Touche))
        return ModeOp ? fAccepte : fRefuse;
    if (Touche >= u'0' && Touche <= u'9') {
        if (ModeOp)
            return fAccepte;
        const int p = static_cast<int>(texte.indexOf(decimal)) + 1; // 1-based, 0: none
        const int d = QuatreDecimales ? 4 : QELFormater::DecimalesMonetaires;
        // With two decimals and "12,34", p is 3 and 5 - 2 is 3: the decimals are full, so a digit
        // is refused from position 3 on. Before the comma it is accepted, and so is one that
        // replaces a selection.
        const bool complet = p > 0 && p <= debutSelection && !Edit->hasSelectedText() && p == texte.size() - d;
        return complet ? fRefuse : fAccepte;
    }
    return fRefuse;
}

void TEditMonnaie::keyPressEvent(QKeyEvent* Event)
{
    // F12 only switches the mode on, and the text already there becomes the start of the formula.
    // SetMontant switches it off.
    if (Event->key() == Qt::Key_F12) {
        SetModeOp(true);
        return;
    }
    const bool entree = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // The key stops here, so it does not also press a dialog's default button. The result is
    // selected, ready to be typed over.
    if (FModeOp && entree) {
        Valider();
        selectAll();
        return;
    }
    // Keys that type nothing (arrows, Delete, Home, Enter, Escape) keep
    // their usual effect.
    const QString texte = Event->text();
    if (texte.size() != 1 || Event->key() == Qt::Key_Escape || entree) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    QChar touche = texte[0];
    switch (FiltrerCaractere(touche, FQuatreDecimales, FAffCentimes, FModeOp, this)) {
    case fRefuse:
    case fConsomme: return;
    case fAccepte:
        // The character is inserted by hand because the filter may have changed it, a typed point
        // becoming the decimal separator. Backspace is left to the base class, which does the
        // erasing.
        if (touche == u'\b')
            QLineEdit::keyPressEvent(Event);
        else
            insert(touche);
        return;
    }
}

void TEditMonnaie::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    // A lone minus sign already in the edit is kept as the start of an entry. Otherwise the amount
    // is shown without the display format, and the marker for no amount as an empty text.
    if (text() != u"-") {
        if (FGestionVide && FMontant == MontantVide)
            setText(QString());
        else
            setText(CurrToStr(FMontant));
    }
    selectAll();
}

void TEditMonnaie::focusOutEvent(QFocusEvent* Event)
{
    // Only leaving for another control validates: a message box or a menu
    // taking the window's focus must not validate (and warn) again.
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason)
        Valider();
    QLineEdit::focusOutEvent(Event);
}

void TEditMonnaie::changeEvent(QEvent* Event)
{
    QLineEdit::changeEvent(Event);
    // The enabled state takes part in the choice of the colour, so it is chosen again.
    if (Event->type() == QEvent::EnabledChange)
        AppliquerCouleur();
}
