/*
 * Edits one field of a page in place, through a line edit laid over it that filters the keys,
 * converts the text and carries the change to the rest of the page. SetFils binds the field and
 * Entrer remembers its value; Valider then converts the text and leads to Quitter, which compares
 * with the remembered value and updates copies, totals and charts. Quitter works from the field's
 * value, not from the text in the editor, so the conversion has to come first. The flags FEntre
 * and FDetache keep it from running twice for one entry or after the editor is detached.
 */
#include "reports/engine/CEdit.h"

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/formula/Evaluateur.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELFormater.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CCellule.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CChart.h"
#include "ui/fiches/ChoixEnreg.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// A choice list's mask, "@etats;villes;nom", holds the letters of a date
// mask: it is a choice list first.
bool EstDate(const TCRubrique& F)
{
    return !F.EstListeChoix() && QELFormater::EstFormatDate(static_cast<TQELTypeChamp>(F.TypeChamp()), F.FormatPerso());
}

// The formats the calculator's result goes into.
bool EstNumerique(TTypeChamp T)
{
    // Relies on the order of TTypeChamp: a type inserted within this range becomes numeric here.
    // tc5Decimales lies outside it and is tested apart.
    return (T >= tcNumerique && T <= tcMonnetaireSansCtsCpt) || T == tc5Decimales;
}

// "@BASE;TABLE;FIELD": the base before the first ";", the field after the
// last one, the table between them.
struct TListeChoix
{
    QString Base;
    QString Table;
    QString Champ;
};

TListeChoix LireMasqueChoix(const QString& Masque)
{
    // The first character is dropped without a test, as the caller has a choice mask.
    // "@etats;villes;nom" gives etats, villes and nom; fewer than two ";" give three empty names.
    const QString m = Masque.mid(1);
    const qsizetype premier = m.indexOf(u';'), dernier = m.lastIndexOf(u';');
    if (premier < 0 || dernier <= premier)
        return {};
    return {m.left(premier).trimmed(), m.mid(premier + 1, dernier - premier - 1).trimmed(),
            m.mid(dernier + 1).trimmed()};
}

// The name as the base spells it, or empty when the base has none such.
QString NomConnu(const QStringList& Noms, const QString& Nom)
{
    // Case is ignored in the search, but the spelling returned is the base's own, which is the one
    // put into the SQL.
    const auto n = std::find_if(Noms.cbegin(), Noms.cend(),
                                [&Nom](const QString& N) { return N.compare(Nom, Qt::CaseInsensitive) == 0; });
    return n == Noms.cend() ? QString() : *n;
}

} // namespace

// A child of the page's canvas, so its position is in the canvas's coordinates. It stays hidden
// until it is shown over a field.
TCEdit::TCEdit(TCModification& Page) : QLineEdit(Page.Canevas()), FFeuille(Page)
{
    hide();
    setFrame(false);
    setToolTip(QStringLiteral("Saisissez vos informations"));
    setStyleSheet(QStringLiteral("QLineEdit { background: yellow; color: black; border: none; }"));
}

TCEdit::~TCEdit() = default;

void TCEdit::SetFils(TCRubrique* F)
{
    // The field is borrowed. A null one only unbinds the editor, leaving its geometry and font as
    // they were.
    FFils = F;
    if (!F)
        return;
    setGeometry(F->BoundsRect().adjusted(-TCCase::Marge, -TCCase::Marge, TCCase::Marge, TCCase::Marge));
    setFont(F->Font());
    // A size of 0 or less means no limit of the field's own; 32767 is QLineEdit's default.
    setMaxLength(F->TailleChamp() > 0 ? F->TailleChamp() : 32767);
    if (F->EstListeChoix())
        setToolTip(QStringLiteral("Pour accéder à la liste des choix possible appuyer sur la barre d'espacement"));
}

TCEdit::TGenre TCEdit::Genre() const
{
    // The type is tested before the mask, so an alphanumeric field is plain text whatever its
    // mask. What is neither a choice nor a date counts as a number.
    if (!FFils || FFils->TypeChamp() == tcAlphaNum)
        return geTexte;
    if (FFils->EstListeChoix())
        return geChoix;
    return EstDate(*FFils) ? geDate : geNombre;
}

void TCEdit::Detacher()
{
    // Set before hiding: hiding a focused editor can make it lose the focus, and the Quitter that
    // follows must return at once.
    FDetache = true;
    hide();
    if (FBulle)
        FBulle->hide();
}

// ---- Entering and leaving --------------------------------------------------------------------

void TCEdit::Entrer()
{
    // A second call during the same entry does nothing, so AncienneValeur stays the value from
    // before the edit.
    if (FEntre || !FFils)
        return;
    FEntre = true;
    FTexteBulle = SurHint ? SurHint(*FFils) : QString();
    if (!FTexteBulle.isEmpty()) {
        if (!FBulle) {
            FBulle = new QLabel(parentWidget());
            FBulle->setWordWrap(true);
            FBulle->setStyleSheet(QStringLiteral("QLabel { background: #FFFFE1; color: black; "
                                                 "border: 1px solid #767676; padding: 2px; }"));
        }
        FBulle->setText(FTexteBulle);
        FBulle->setMaximumWidth(800);
        FBulle->adjustSize();
        // Placed 6 pixels above the editor, or at the parent's top edge when there is not enough
        // room.
        FBulle->move(x(), std::max(0, y() - 6 - FBulle->height()));
        FBulle->show();
        FBulle->raise();
    }
    // The raw value is the one remembered, even for a date shown formatted, because Quitter
    // compares raw values.
    AncienneValeur = FFils->EnChaine();
    setText(EstDate(*FFils) ? FFils->EnChaineFormatee() : FFils->EnChaine());
    selectAll();
}

void TCEdit::Quitter()
{
    if (!FEntre || FDetache || !FFils)
        return;
    // Cleared before the messages and host calls below, so that a loss of focus they cause cannot
    // start this a second time.
    FEntre = false;
    if (FBulle)
        FBulle->hide();
    TCRubrique& f = *FFils;
    if (FModeCalc) {
        FModeCalc = false;
        // Convertir has stored the formula as typed. "12*3" is evaluated here and the field then
        // holds 36, rounded as an amount.
        if (EstNumerique(f.TypeChamp()) && !f.EnChaine().trimmed().isEmpty()) {
            try {
                TEvaluateur calculateur;
                calculateur.SetFormule(f.EnChaine());
                f.SetEnChaine(CurrToStr(QELFormater::ArrondiMonnetaire(calculateur.Calculer())));
            } catch (const std::exception& e) {
                // The formula typed stays the field's value; nothing is
                // propagated from it.
                QelMessageDlg::Afficher(QStringLiteral("Calcul impossible (%1) : %2").arg(f.EnChaine(), MessageDe(e)),
                                        mtError, mbOK);
                return;
            }
        }
    }
    if (f.EnChaine() == AncienneValeur)
        return;
    // The host is called before the value is spread; the steps after it read the field again and
    // so work with what it holds by then.
    if (SurValider)
        SurValider(f, AncienneValeur);
    PropagerValeur();
    // A text field changes no total, so the calculations and charts are left alone.
    if (f.TypeChamp() != tcAlphaNum)
        RecalculerCalculs();
    FFeuille.Canevas()->update();
}

void TCEdit::focusOutEvent(QFocusEvent* E)
{
    QLineEdit::focusOutEvent(E);
    // Another window taking the focus (a message, the choice list) is no
    // leaving.
    if (E->reason() == Qt::ActiveWindowFocusReason || E->reason() == Qt::PopupFocusReason)
        return;
    if (isVisible())
        hide();
    TCModification::Proteger([this] { Quitter(); });
}

// ---- Keys ---------------------------------------------------------------------------------

bool TCEdit::FiltrerCaractere(QChar& C)
{
    // Returns true when the caller is to insert C, which may have been changed here. False means
    // that it was refused or already dealt with.
    const char16_t u = C.unicode();
    switch (Genre()) {
    case geTexte: return u != u'\r';
    case geChoix:
        if (u == u'\b' || u == 0x1B)
            return true;
        // Nothing is typed into a choice field: the character opens the list and is handed to it.
        if (u != u'\r')
            ChoixPossibles(C);
        return false;
    case geDate:
    case geNombre: break;
    }
    const bool date = Genre() == geDate;
    const QChar decimal = FormatSettings().DecimalSeparator;
    if (u == u'\b')
        return true;
    // Operators are for the calculator mode. The slash is among them, so outside that mode a date
    // gets its slashes from the digit case below.
    if (QStringLiteral("()*+/").contains(C))
        return FModeCalc;
    // Kept out of the operators above so that a negative number can be typed without the
    // calculator.
    if (u == u'-')
        return !date;
    if (u == u'.') {
        if (date)
            return false;
        // The point is replaced by the decimal separator in force, so either key works for a
        // number.
        C = decimal;
        return true;
    }
    if (C.isDigit() && u < 0x80) {
        // The length once the selection is replaced. Typing 1203 in a date: "1", then "12/" (n =
        // 1), "12/0", then "12/03/" (n = 4). The digit is inserted here with its slash, hence the
        // false.
        const qsizetype n = text().size() - selectedText().size();
        if (date && (n == 1 || n == 4)) {
            // Dates are typed as digits only.
            insert(QString(C) + u'/');
            return false;
        }
        return true;
    }
    return C == decimal;
}

bool TCEdit::event(QEvent* E)
{
    // Tab commits and moves on instead of leaving through the focus chain.
    if (E->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(E);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(E);
}

void TCEdit::keyPressEvent(QKeyEvent* E)
{
    TCModification::Proteger([this, E] { ToucheClavier(E); });
}

void TCEdit::ToucheClavier(QKeyEvent* E)
{
    const int cle = E->key();
    // Clears the editor alone; the field keeps its value until Valider.
    if ((cle == Qt::Key_Backspace || cle == Qt::Key_Delete) && Genre() == geChoix) {
        // A choice is erased as a whole.
        clear();
        return;
    }
    switch (cle) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down: Valider(cle, E->modifiers()); return;
    case Qt::Key_Escape: Abandonner(); return;
    default: break;
    }
    const QString texte = E->text();
    // Shortcuts, editing keys and characters that do not print go to QLineEdit unfiltered, which
    // includes a paste. Convertir checks the whole text at the commit.
    if (E->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier) || texte.isEmpty()
        || cle == Qt::Key_Backspace || cle == Qt::Key_Delete || !texte.at(0).isPrint()) {
        QLineEdit::keyPressEvent(E);
        return;
    }
    // One event may carry several characters. Each is copied, as the filter can change it before
    // it is inserted.
    for (QChar c : texte)
        if (FiltrerCaractere(c))
            insert(QString(c));
}

// ---- Commit --------------------------------------------------------------------------------

void TCEdit::Convertir()
{
    TCRubrique& f = *FFils;
    const QString t = text();
    try {
        switch (f.TypeChamp()) {
        case tcAlphaNum: f.SetEnChaine(t); break;
        case tcPersonnalise:
            // A custom mask that is not a date, a choice list included, stores the text as it
            // stands.
            if (EstDate(f))
                f.SetEnDecimal(t.isEmpty() ? 0 : StrToDate(t));
            else
                f.SetEnChaine(t);
            break;
        case tcDate1:
        case tcDate2: f.SetEnDecimal(t.isEmpty() ? 0 : StrToDate(t)); break;
        default: {
            const QString valeur = t.isEmpty() ? QStringLiteral("0") : t;
            // Called for its exception alone: the text itself is stored, not the number. A formula
            // such as "12*3" would fail here, so in calculator mode the check is left to Quitter.
            if (!FModeCalc)
                (void)StrToFloat(valeur);
            f.SetEnChaine(valeur);
            break;
        }
        }
    } catch (const std::exception&) {
        QelMessageDlg::Afficher(QStringLiteral("Erreur de conversion (%1) !").arg(t), mtError, mbOK);
        // Puts the remembered value back, so that Quitter finds no change and spreads nothing.
        f.SetEnChaine(AncienneValeur);
    }
}

void TCEdit::Valider(int Cle, Qt::KeyboardModifiers Modificateurs)
{
    if (!FFils || FDetache)
        return;
    TCRubrique& f = *FFils;
    Convertir();
    // Unchanged or not, the page counts as modified.
    f.SetModifie(true);
    if (f.BandeMere())
        f.BandeMere()->SetModifie(true);
    // If the editor has the focus, this runs focusOutEvent and thus Quitter at once, which is why
    // Convertir comes first. The call to Quitter below then returns immediately; it does the work
    // when the editor did not have the focus.
    FFeuille.setFocus(Qt::OtherFocusReason);
    hide();
    Quitter();
    // Messages and host calls made while leaving may have detached the editor, and then the focus
    // must not be moved from here.
    if (FDetache)
        return;
    switch (Cle) {
    // Up and Down are passed to the page, Tab goes to the next field, or the previous one with
    // Shift, and Return commits without moving on.
    case Qt::Key_Up:
    case Qt::Key_Down: FFeuille.Touche(Cle); break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        FFeuille.FocaliserAvecTabulation(&f, FFeuille.ListeRubriques(), ntModif,
                                         Cle == Qt::Key_Backtab || Modificateurs.testFlag(Qt::ShiftModifier));
        break;
    default: break;
    }
}

void TCEdit::Abandonner()
{
    // The text typed is dropped: the field's value did not change, and
    // leaving has nothing to do.
    FModeCalc = false;
    // Must come before setFocus, whose focus loss calls Quitter: with the flag still set, that
    // call would treat the entry as a normal leave.
    FEntre = false;
    if (FBulle)
        FBulle->hide();
    FFeuille.setFocus(Qt::OtherFocusReason);
    hide();
}

// ---- After a change ------------------------------------------------------------------------

void TCEdit::PropagerValeur()
{
    TCRubrique& f = *FFils;
    const TListeBandes& bandes = FFeuille.FondDePage();
    // The lists count from 1. Fields with exactly the same code, in any band of the page, take the
    // new value; the edited one is skipped.
    for (int i = 1; i <= bandes.NbComposants(); ++i) {
        const TListeComposants& l = bandes.LComposant(i)->ComposantsEnfants();
        for (int j = 1; j <= l.NbComposants(); ++j)
            if (auto* r = dynamic_cast<TCRubrique*>(l.LComposant(j)); r && r != &f && r->Code() == f.Code())
                r->SetEnChaine(f.EnChaine());
    }
}

void TCEdit::RecalculerCalculs()
{
    TCRubrique& f = *FFils;
    const QString nouvelle = f.EnChaine();
    // Gives what the calculation yields from the fields as they stand, without its accumulated
    // total. The result is in whole ten-thousandths, so that the subtraction and addition below
    // are exact.
    const auto evaluerDepuisZero = [](TCCalcul& C) {
        C.SetEnDecimal(0);
        C.InvaliderResultat();
        C.Calculer(false);
        return std::llround(C.EnDecimal() * 10000.0);
    };
    const TListeBandes& bandes = FFeuille.FondDePage();
    for (int i = 1; i <= bandes.NbComposants(); ++i) {
        TCBande* bande = bandes.LComposant(i);
        const TListeComposants& l = bande->ComposantsEnfants();
        // A separate pass before any calculation, so that none in this band is worked out with a
        // result kept from before the change.
        for (int j = 1; j <= l.NbComposants(); ++j)
            if (auto* c = dynamic_cast<TCCalcul*>(l.LComposant(j)))
                c->InvaliderResultat();
        for (int j = 1; j <= l.NbComposants(); ++j) {
            TCComposant* c = l.LComposant(j);
            if (auto* graphique = dynamic_cast<TCChart*>(c)) {
                graphique->MAJSeries();
                continue;
            }
            auto* calcul = dynamic_cast<TCCalcul*>(c);
            if (!calcul)
                continue;
            // A calculation that accumulates nothing is simply redone, and only in the edited
            // field's band.
            if (calcul->TypeCalcul() == tcAucun) {
                if (calcul->BandeMere() == f.BandeMere())
                    calcul->Calculer(false);
                continue;
            }
            // An accumulating total is corrected for the change alone.
            try {
                // The total may stand in another band, so it is pointed at the components of the
                // band that holds the edited field.
                if (f.BandeMere())
                    calcul->SetListeComposants(&f.BandeMere()->ComposantsEnfants());
                // With a total of 150 and a field changed from 20 to 30, a plain sum gives p = 20
                // and q = 30 (times 10000), hence 150 - 20 + 30 = 160. What other records added to
                // the total is kept.
                const qint64 t = calcul->EnChaine().isEmpty() ? 0 : std::llround(calcul->EnDecimal() * 10000.0);
                // The old value is put back just long enough to compute p. The new one must be in
                // place again before q, and is what the next calculation expects to find.
                f.SetEnChaine(AncienneValeur);
                const qint64 p = evaluerDepuisZero(*calcul);
                f.SetEnChaine(nouvelle);
                const qint64 q = evaluerDepuisZero(*calcul);
                calcul->SetEnDecimal(static_cast<double>(t - p + q) / 10000.0);
            } catch (const std::exception&) {
                // The failure may have come while the old value was in the field, so the new one
                // is restored before the total is marked.
                f.SetEnChaine(nouvelle);
                calcul->SetEnChaine(QStringLiteral("#CALCUL"));
            }
        }
    }
}

// ---- The choice list --------------------------------------------------------------------------

void TCEdit::ChoixPossibles(QChar Premier)
{
    TCRubrique& f = *FFils;
    const TListeChoix liste = LireMasqueChoix(f.FormatPerso());
    const auto refuser = [&](const QString& Nom) {
        QelMessageDlg::Afficher(
            QStringLiteral("La liste de choix du champ %1 nomme un élément inconnu de la base : \"%2\".")
                .arg(f.Code(), Nom),
            mtError, mbOK);
    };
    // An empty or unknown base name ends in the same message, and the editor keeps its text.
    TQELDataBase* base = liste.Base.isEmpty() ? nullptr : TrouverBaseParNom(liste.Base);
    if (!base) {
        refuser(liste.Base);
        return;
    }
    try {
        // Both names must be the base's own before any statement holds them.
        QStringList tables;
        base->GetTableNames(tables, false);
        const QString table = NomConnu(tables, liste.Table);
        if (table.isEmpty()) {
            refuser(liste.Table);
            return;
        }
        TQELQuery colonnes;
        colonnes.SetDataBase(base);
        // The condition matches no row: the query is opened just to learn the table's column
        // names.
        colonnes.SetSQL(QStringLiteral("SELECT * FROM ") + QELBdd::NomSQL(base->Moteur(), table)
                        + QStringLiteral(" WHERE 1 = 0"));
        colonnes.Open();
        const QString champ = NomConnu(colonnes.FieldNames(), liste.Champ);
        colonnes.Close();
        if (champ.isEmpty()) {
            refuser(liste.Champ);
            return;
        }
        // Declared before the source and the dialog, which use it, so it is destroyed after them.
        std::unique_ptr<TQELQuery> requete = QELBdd::CreerRequete(
            base,
            QStringLiteral("SELECT %1 FROM %2")
                .arg(QELBdd::NomSQL(base->Moteur(), champ, true), QELBdd::NomSQL(base->Moteur(), table)),
            true);
        if (TField* colonne = requete->FindField(champ))
            colonne->SetDisplayWidth(84);
        TDataSource source;
        source.SetDataSet(requete.get());
        TChoixEnreg choix;
        choix.Titre = QStringLiteral("Choix possibles");
        choix.TitreGrille = false;
        choix.ChampRech = champ;
        choix.PremierCar = Premier;
        choix.SetDataSource(&source);
        // A cancelled choice commits nothing and leaves the text and the field as they were.
        if (!choix.Executer())
            return;
        // The dialog works on this same query through the source, so the value is read from the
        // row it was left on.
        setText(requete->FieldByName(champ)->AsString());
        selectAll();
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
        return;
    }
    // A choice is committed at once, as if Return had been pressed. The refusals, the cancel and
    // the errors above have all returned before this point.
    Valider(Qt::Key_Return);
}
