/*
 * Runs a grid of declaration rows on top of a list adapter: cell locking, display, saving, adding,
 * deleting or excluding, and restoring calculated amounts. The constructor plugs the grid's and
 * the adapter's events into the methods here, so a post reaches SauverEntite, leaving a row passes
 * through Controler, and arriving on one refreshes the buttons through Mouvement. Rows with Id 0
 * are not stored yet, and rows flagged OrigineProd are excluded instead of deleted. The optional
 * Sur... callbacks let the owner replace or extend single steps, while FOperations carries out the
 * writes.
 */
#include "dsn/screens/frames/ListeVersementDsn.h"

#include "dsn/model/valeurs/DoubleNullable.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/Couleur.h"
#include "ui/theme/DataModuleImage.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTabWidget>

#include <algorithm>

namespace {

// Reads a property by name through its typed accessor. An unknown name, or a property that is not
// a plain double, gives 0 instead of an error.
double LireReel(const TEntiteBase& E, const QString& Nom)
{
    const TDescripteurPropriete* p = TAdaptateurListeEntites::TrouverPropriete(E.DescripteurClasse(), Nom);
    const auto* a = p ? std::get_if<TAccesseur<double>>(&p->Accesseurs) : nullptr;
    return a && a->Lire ? a->Lire(E) : 0;
}

// Tells an entered amount from none at all: MontantSaisi holding 0 counts as entered, while an
// empty one, or a class without that property, does not.
bool SaisieRenseignee(const TEntiteBase& E)
{
    const TDescripteurPropriete* p =
        TAdaptateurListeEntites::TrouverPropriete(E.DescripteurClasse(), QStringLiteral("MontantSaisi"));
    const auto* a = p ? std::get_if<TAccesseur<TDoubleNullable>>(&p->Accesseurs) : nullptr;
    return a && a->Lire && a->Lire(E).ContientValeur();
}

// Keys a grid leaves alone while its test holds.
class TFiltreTouches : public QObject
{
public:
    TFiltreTouches(QObject* Parent, std::function<bool()> Ignorer) : QObject(Parent), FIgnorer(std::move(Ignorer)) { }

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override
    {
        // The test is evaluated at each key press, so the filter stops acting as soon as its
        // condition no longer holds, without being removed.
        if (Evenement->type() != QEvent::KeyPress || !FIgnorer())
            return QObject::eventFilter(Objet, Evenement);
        const auto* touche = static_cast<QKeyEvent*>(Evenement);
        const int cle = touche->key();
        // The user at the keyboard is never caught in the grid, and its menu
        // (Add) stays at hand.
        if (cle == Qt::Key_Tab || cle == Qt::Key_Backtab || cle == Qt::Key_Menu
            || (cle == Qt::Key_F10 && touche->modifiers() == Qt::ShiftModifier))
            return QObject::eventFilter(Objet, Evenement);
        // Ignored, the key goes on to the frame and the window.
        Evenement->ignore();
        return true;
    }

private:
    std::function<bool()> FIgnorer;
};

} // namespace

// The adapter has one slot for each of these events, and the grid likewise, so assigning another
// handler later would disconnect the behaviour set up here. The handlers capture this object,
// which must therefore outlive the grid's and adapter's use of them.
TListeVersementDsn::TListeVersementDsn(TFrameBlocDsn& Frame, TQELLiveGrid& Grille, TAdaptateurListeEntites& Adaptateur,
                                       QAction& Ajout, QAction& Suppression, TOptions Options)
    : FFrame(Frame), FGrille(Grille), FAdaptateur(Adaptateur), FAjout(Ajout), FSuppression(Suppression),
      FOptions(std::move(Options))
{
    FGrille.SurGetLectureSeule = [this](TQELCustomStringGrid&, int ACol, int ARow, bool& LectureSeule) {
        LectureSeule = CelluleLectureSeule(ACol, ARow);
    };
    // Changes what is painted, not what is stored. The mark column shows no text, leaving room for
    // its image. ACol == 0 carries the exclusion notice when TexteExclue is set, and that takes
    // precedence over number formatting. Grid rows include the fixed ones: with one fixed row,
    // grid row 3 is adapter row 2.
    FGrille.SurGetTexteAffichage = [this](TQELCustomStringGrid&, int ACol, int ARow, QString& Texte) {
        if (ACol == FOptions.ColMarque)
            Texte.clear();
        else if (ACol == 0 && TexteExclue && Exclue(ARow - FGrille.FixedRows()))
            Texte = QStringLiteral("La ligne ") + Texte + QStringLiteral(" est exclue !");
        else if (!Texte.isEmpty()) {
            // The stored value, not the grid's text already cut to two
            // decimals.
            const auto dans = [ACol](const std::vector<int>& Colonnes) {
                return std::find(Colonnes.begin(), Colonnes.end(), ACol) != Colonnes.end();
            };
            // A column listed in both sets gets three decimals, as that list is tested first.
            const bool trois = dans(ColonnesMilliers3);
            if (trois || dans(ColonnesMilliers))
                Texte = Format(trois ? QStringLiteral("%.3n") : QStringLiteral("%.2n"),
                               {TDoubleNullable::DepuisTexte(FGrille.Cells(ACol, ARow)).EnDouble()});
        }
    };
    // An excluded row stands out whatever the theme.
    FGrille.SurGetCouleursCellule = [this](TQELCustomStringGrid&, int, int ARow, TColor& Fond, TColor& Texte) {
        if (Exclue(ARow - FGrille.FixedRows())) {
            Fond = clRed;
            Texte = clWhite;
        }
    };
    if (FOptions.ColMarque >= 0) {
        FGrille.SurCellDrawImage = [this](TQELCustomStringGrid& G, QPainter& Canvas, int ACol, int ARow,
                                          const QRect& R) {
            if (ACol != FOptions.ColMarque || !Marque(ARow - G.FixedRows()))
                return;
            const QPixmap image = ImageListGlob().Icone(34).pixmap(16, 16);
            // Centres the 16 pixel image: in a cell 40 wide, it starts (40 - 16) / 2 = 12 pixels
            // from the left edge.
            Canvas.drawPixmap(R.x() + (R.width() - 16) / 2, R.y() + (R.height() - 16) / 2, image);
        };
        FGrille.SurCellClicImage = [this](TQELCustomStringGrid&, int ACol, int) {
            if (ACol != FOptions.ColMarque)
                return;
            // Nothing crosses the grid's event.
            try {
                // An EAbort ends the click silently, because a refusal such as Controler's has
                // already shown its message; other exceptions are displayed here.
                RestaurerMontant();
            } catch (const EAbort&) {
            } catch (const Exception& e) {
                QelMessageDlg::Afficher(e.Message(), mtError, mbOK, 0, 0, &FFrame);
            }
        };
    }
    FAdaptateur.SurApresPost = [this](TAdaptateurListeEntites&) { Sauver(); };
    FAdaptateur.SurAvantDefilement = [this](TAdaptateurListeEntites&) { Controler(); };
    FAdaptateur.SurApresDefilement = [this](TAdaptateurListeEntites&) { Mouvement(); };
    FAdaptateur.SurApresRafraichir = [this](TAdaptateurListeEntites&) { Mouvement(); };
}

QString TListeVersementDsn::Texte(const TEntiteBase& E, const QString& Propriete) const
{
    const TDescripteurPropriete* p = TAdaptateurListeEntites::TrouverPropriete(E.DescripteurClasse(), Propriete);
    return p ? TAdaptateurListeEntites::LireTexte(E, *p).toString().trimmed() : QString();
}

// Accepts row numbers outside the list and answers false, which the painting handlers rely on: a
// fixed row becomes negative once FixedRows is subtracted, and an empty grid still has cells to
// draw.
bool TListeVersementDsn::Exclue(int Ligne) const
{
    return Ligne >= 0 && Ligne < FAdaptateur.Count()
        && TFrameBlocDsn::LireBooleen(*FAdaptateur.Element(Ligne), "Exclure");
}

void TListeVersementDsn::Mouvement()
{
    MajBoutons();
    if (SurApresMouvement)
        SurApresMouvement();
}

void TListeVersementDsn::Sauver()
{
    if (TEntiteBase* e = FAdaptateur.Courant())
        SauverEntite(*e);
}

// Shared by the post hook and by ValiderLignes. A row is written when it is modified and complete;
// SurComplete, if given, replaces the default test entirely. An incomplete draft is normally left
// waiting without a message, but during ValiderLignes it raises an error.
void TListeVersementDsn::SauverEntite(TEntiteBase& E)
{
    if (FFrame.LectureSeule())
        return;
    auto& entite = static_cast<TEntiteId&>(E);
    // Read before the insert, which gives the row its id; afterwards Id() could no longer tell
    // SurApresSauver whether the row was new.
    const bool nouveau = entite.Id() == 0;
    // A draft reaches the base with its code only.
    const bool complete = SurComplete
        ? SurComplete(E)
        : !(nouveau && FOptions.Brouillon && !FOptions.ProprieteCode.isEmpty() && Code(E).isEmpty());
    if (E.EstModifie() && complete) {
        if (nouveau) {
            FOperations.Ajouter(E);
            FOperations.AjouterAuCache(E);
        } else {
            FOperations.Sauver(E);
        }
        // Cleared after the write has succeeded: if the operation throws, the row stays modified
        // and can be saved again.
        E.SetEstModifie(false);
        Mouvement();
        if (SurApresSauver)
            SurApresSauver(E, nouveau);
    }
    // Tested after the attempt to save, so a draft that has just been inserted passes, and one
    // still at Id 0 stops the validation.
    if (FErreurSiIdAZero && entite.Id() == 0)
        throw Exception(MessageIncomplet);
}

// Final pass before the frame is left: saves each modified row and insists that none remains a
// draft.
void TListeVersementDsn::ValiderLignes()
{
    if (FFrame.LectureSeule() || !FAdaptateur.Actif() || FAdaptateur.Count() == 0)
        return;
    // Done before the flag is set, so a save triggered by this call does not raise
    // MessageIncomplet; the loop below then judges every row by the strict rule.
    FAdaptateur.ApplyUpdates();
    FErreurSiIdAZero = true;
    // Resets the flag even when SauverEntite throws. Otherwise ordinary posts would go on raising
    // errors for drafts the user is still filling in.
    const auto garde = qScopeGuard([this] { FErreurSiIdAZero = false; });
    for (int i = 0; i < FAdaptateur.Count(); ++i) {
        TEntiteBase& e = *FAdaptateur.Element(i);
        if (e.EstModifie() || static_cast<TEntiteId&>(e).Id() == 0)
            SauverEntite(e);
    }
}

// Refuses to leave the current row while a required value is missing. The code is tested first and
// sends the cursor to column 0; then Controles are tried in order and the first empty one wins.
// With two missing values, the user is told of the first, corrects it, and meets the second on the
// next attempt. SurControleSuite runs once all of these pass, and may add checks of its own.
void TListeVersementDsn::Controler()
{
    const TEntiteBase* e = FAdaptateur.Courant();
    if (!e || FFrame.LectureSeule())
        return;
    QString message;
    int colonne = 0;
    if (!FOptions.MessageCode.isEmpty() && Code(*e).isEmpty())
        message = FOptions.MessageCode;
    for (auto c = Controles.begin(); message.isEmpty() && c != Controles.end(); ++c)
        if (Texte(*e, c->Propriete).isEmpty()) {
            message = c->Message;
            colonne = c->Colonne;
        }
    if (message.isEmpty()) {
        if (SurControleSuite)
            SurControleSuite();
        return;
    }
    // A QTabWidget keeps its pages inside an internal stacked widget, hence the two parent steps
    // from the page to the tabs. The page is brought forward before the cell is selected and
    // focused.
    if (FOptions.Onglet)
        if (auto* onglets = qobject_cast<QTabWidget*>(FOptions.Onglet->parentWidget()->parentWidget()))
            onglets->setCurrentWidget(FOptions.Onglet);
    QelMessageDlg::Afficher(message, mtWarning, mbOK, 0, 0, &FFrame);
    FGrille.SetCelluleCourante(colonne, FAdaptateur.ItemIndex() + FGrille.FixedRows());
    FGrille.setFocus();
    throw EAbort();
}

void TListeVersementDsn::IgnorerTouchesSansLigne()
{
    // The grid is the filter's parent and destroys it, so nothing else has to hold it. Calling
    // this twice would install two filters.
    FGrille.installEventFilter(new TFiltreTouches(&FGrille, [this] { return FAdaptateur.Courant() == nullptr; }));
}

// Appends a row in a fixed order: permission, control of the row being left, the owner's last word
// through SurAvantAjout, then posting and appending. With Poster the new row is posted at once and
// goes through Sauver; without it, the row waits for the user's input.
void TListeVersementDsn::Ajouter(bool Poster)
{
    if (FFrame.LectureSeule() || (SurAjoutPermis && !SurAjoutPermis()))
        return;
    Controler();
    if (SurAvantAjout && !SurAvantAjout())
        return;
    FAdaptateur.PosChanging();
    if (!FAdaptateur.Append())
        return;
    TEntiteBase& e = *FAdaptateur.Courant();
    if (SurDefauts)
        SurDefauts(e);
    // The defaults were written straight into the entity, so the adapter has to be told before the
    // grid can show them.
    FAdaptateur.LigneChangee();
    if (Poster)
        FAdaptateur.Post();
    Mouvement();
    FGrille.SetCelluleCourante(0, FAdaptateur.ItemIndex() + FGrille.FixedRows());
}

// Has two outcomes after the same confirmation: a production row has its exclusion toggled,
// another row is really removed. A question containing %1 receives the button's current tooltip in
// lower case, which MajBoutons keeps in step with the row.
void TListeVersementDsn::Supprimer()
{
    TEntiteBase* e = FAdaptateur.Courant();
    if (!e || FFrame.LectureSeule())
        return;
    const QString question = FOptions.QuestionSuppression.contains(QLatin1String("%1"))
        ? FOptions.QuestionSuppression.arg(FSuppression.toolTip().toLower())
        : FOptions.QuestionSuppression;
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, &FFrame) != mrYes)
        return;
    auto& entite = static_cast<TEntiteId&>(*e);
    if (TFrameBlocDsn::LireBooleen(*e, "OrigineProd")) {
        // A production row is excluded or included, never deleted.
        const TDescripteurPropriete* p =
            TAdaptateurListeEntites::TrouverPropriete(e->DescripteurClasse(), QStringLiteral("Exclure"));
        // Toggles, so the same command brings an excluded row back: Exclure false becomes true,
        // and true becomes false the next time. The row is stored as an ordinary update and stays
        // in the list.
        std::get<TAccesseur<bool>>(p->Accesseurs).Ecrire(*e, !TFrameBlocDsn::LireBooleen(*e, "Exclure"));
        FOperations.Sauver(*e);
        e->SetEstModifie(false);
        FAdaptateur.Refresh();
        // SurApresExclusion takes the place of SurApresSauver here; the two are not both called.
        if (SurApresExclusion)
            SurApresExclusion(*e);
        else if (SurApresSauver)
            SurApresSauver(*e, false);
        return;
    }
    // Noted before the removal. A draft has nothing to delete in the base, and its disappearance
    // does not trigger SurApresSuppression.
    const bool stockee = entite.Id() != 0;
    if (stockee)
        FOperations.Supprimer(*e);
    // Held until the adapter lets it go.
    const std::shared_ptr<void> tenue = FOperations.RetirerDuCache(*e);
    FAdaptateur.Delete();
    FAdaptateur.Refresh();
    Mouvement();
    if (stockee && SurApresSuppression)
        SurApresSuppression(*e);
}

// The locks add up. Columns from NbEditables on are closed, an excluded row is closed entirely,
// and a production row also closes its first columns. With NbEditables at 5 and NbVerrouilleesProd
// at 2, an ordinary row opens columns 0 to 4 and a production row columns 2 to 4, unless
// SurCelluleVerrouillee closes more.
bool TListeVersementDsn::CelluleLectureSeule(int ACol, int ARow) const
{
    if (FFrame.LectureSeule() || FAdaptateur.Count() == 0 || ACol >= FOptions.NbEditables)
        return true;
    const int ligne = ARow - FGrille.FixedRows();
    if (ligne < 0 || ligne >= FAdaptateur.Count())
        return true;
    const TEntiteBase& e = *FAdaptateur.Element(ligne);
    if (TFrameBlocDsn::LireBooleen(e, "Exclure") || (SurCelluleVerrouillee && SurCelluleVerrouillee(ACol, e)))
        return true;
    return TFrameBlocDsn::LireBooleen(e, "OrigineProd") && ACol < FOptions.NbVerrouilleesProd;
}

// Decides whether the row shows the restore image: a production row, not excluded, whose values
// differ from the calculated ones. SurDiffereProduction replaces the comparison on Montant for
// rows with several values.
bool TListeVersementDsn::Marque(int Ligne) const
{
    if (FFrame.LectureSeule() || Ligne < 0 || Ligne >= FAdaptateur.Count())
        return false;
    const TEntiteBase& e = *FAdaptateur.Element(Ligne);
    if (!TFrameBlocDsn::LireBooleen(e, "OrigineProd") || TFrameBlocDsn::LireBooleen(e, "Exclure"))
        return false;
    return SurDiffereProduction ? SurDiffereProduction(e)
                                : TFrameBlocDsn::ValeurSaisieDifferente(e, QStringLiteral("Montant"));
}

void TListeVersementDsn::RestaurerMontant()
{
    // Posts the pending input first, so that the comparison and the question below work on what
    // the user has just typed. The current row is read afterwards for the same reason.
    FAdaptateur.PosChanging();
    TEntiteBase* e = FAdaptateur.Courant();
    if (!e || FFrame.LectureSeule())
        return;
    // Without the RestaurerSaisies option, rows that do not come from production have no
    // restoration.
    if (!FOptions.RestaurerSaisies && !TFrameBlocDsn::LireBooleen(*e, "OrigineProd"))
        return;
    // A row of several values asks when one differs; one of a single
    // amount when its entered amount is set.
    if (SurDiffereProduction ? !SurDiffereProduction(*e) : !SaisieRenseignee(*e))
        return;
    const QString valeurs = SurTexteValeursCalculees
        ? SurTexteValeursCalculees(*e)
        : QStringLiteral("Montant : %1")
              .arg(FormatFloat(QStringLiteral("0.00"), LireReel(*e, QStringLiteral("MontantCalc"))));
    const QString question = QStringLiteral("Voulez-vous reprendre les valeurs calculées ?\n") + valeurs;
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, &FFrame) != mrYes)
        return;
    // SurRestaurer puts back whatever the owner manages; otherwise Montant is written from
    // MontantCalc, so a row calculated at 120.00 and entered as 100.00 shows 120.00 again.
    if (SurRestaurer) {
        SurRestaurer(*e);
    } else {
        const TDescripteurPropriete* p =
            TAdaptateurListeEntites::TrouverPropriete(e->DescripteurClasse(), QStringLiteral("Montant"));
        std::get<TAccesseur<double>>(p->Accesseurs).Ecrire(*e, LireReel(*e, QStringLiteral("MontantCalc")));
    }
    // Saved directly instead of through SauverEntite, so SurApresSauver is not called. Clearing
    // the flag keeps ValiderLignes from writing the row a second time.
    FOperations.Sauver(*e);
    e->SetEstModifie(false);
    FAdaptateur.Refresh();
}

// Called after every move and save, so the two actions follow the current row. Adding also depends
// on SurAjoutPermis, and deleting needs a row.
void TListeVersementDsn::MajBoutons()
{
    const bool modifiable = !FFrame.LectureSeule();
    const TEntiteBase* e = FAdaptateur.Courant();
    FAjout.setEnabled(modifiable && (!SurAjoutPermis || SurAjoutPermis()));
    FSuppression.setEnabled(modifiable && e);
    // Default image, which TexteSuppression may replace through the pointer while it chooses the
    // wording for the row.
    int image = 31;
    const QString texte = TFrameBlocDsn::TexteSuppression(e, &image);
    FSuppression.setToolTip(texte);
    FSuppression.setText(texte);
    // A row change mostly keeps the image: setting the same icon again
    // would still repaint every button and menu item of the action.
    const QVariant avant = FSuppression.property("ImageIndex");
    // The last image number is kept as a property on the action itself. It is invalid on the first
    // call, which makes sure the icon gets set once.
    if (!avant.isValid() || avant.toInt() != image) {
        FSuppression.setProperty("ImageIndex", image);
        FSuppression.setIcon(ImageListGlob().Icone(image));
    }
}
