/*
 * Turns what the user does on the employees grid into payroll commands. The constructor builds the
 * menu and wires the grid's signals and keys, and each gesture ends in a command method that reads
 * the grid's current row, so clicks and the context menu make their row current before a command
 * runs. Commands that change payslips copy that row, ask or check first where needed, call the
 * payslip services and then reload the view's grids. An establishment row and a contract row share
 * the same commands and branch on Etablissement to the call for the whole establishment or for one
 * contract.
 */
#include "console/fenetres/MenuSalaries.h"

#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/fenetres/MoteurEdition.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "console/fenetres/PanneauDSN.h"
#include "console/fenetres/Proteger.h"
#include "console/fenetres/RubanDossier.h"
#include "console/gestion/BasesGestion.h"
#include "console/gestion/GestionDSD.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/GestionRestauration.h"
#include "console/gestion/GrilleSalaries.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"
#include "ui/dialogs/PageWeb.h"
#include "ui/fiches/ChoixEnreg.h"
#include "ui/menus/LettresMenu.h"
#include "ui/wait/Attente.h"

#include <QAction>
#include <QDate>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QUrl>

namespace {

using M = TModeleGrilleSalaries;
using R = TReglesMenuSalaries;

// One picker for the whole program. Being local to the function, it is built on first use, so it
// can be registered at any moment of the start-up. It stays empty until then, and
// ActionValiderEtablissement tests for that.
TMenuSalaries::TChoixEtablissement& choixEtablissement()
{
    static TMenuSalaries::TChoixEtablissement c;
    return c;
}

// The first day of "YYYYMM" as a day count from 30/12/1899.
double DatePeriode(const QString& Periode)
{
    // "202403" is read as 2024 and 03, hence 1 March 2024, which gives 45352.0. Text too short or
    // not numeric turns into zeros, the date is then invalid and the result is 0.0.
    const QDate d(Periode.left(4).toInt(), Periode.mid(4, 2).toInt(), 1);
    return d.isValid() ? static_cast<double>(QDate(1899, 12, 30).daysTo(d)) : 0.0;
}

// Blanks and control characters off both ends.
QString Nettoyer(const QString& Texte)
{
    // For a text of blanks only, the first loop brings debut up to fin, the second does not run
    // and the result is empty. NomLigne relies on this to recognise a blank name cell.
    qsizetype debut = 0;
    qsizetype fin = Texte.size();
    while (debut < fin && Texte.at(debut).unicode() <= 32)
        ++debut;
    while (fin > debut && Texte.at(fin - 1).unicode() <= 32)
        --fin;
    return Texte.mid(debut, fin - debut);
}

// The record picker over the file's establishments; the chosen one's id.
int ChoisirEtablissementParDefaut(const QString& CodeDossier)
{
    // Declared before the source and the picker, so it is destroyed after them: both still refer
    // to the query while they are taken down.
    auto requete = qelgestion::BaseDossier(CodeDossier)
                       .CreerQuery(QStringLiteral("select ETAB_ID, ETAB_MATRICULE as Code, ETAB_LIBELLE as Libelle "
                                                  "from etablissement"));
    // Hidden from the picker's columns but still fetched, because the id is read from this field
    // once the picker has closed.
    requete->FieldByName(QStringLiteral("ETAB_ID"))->SetVisible(false);
    TDataSource source;
    source.SetDataSet(requete.get());
    TChoixEnreg choix;
    choix.setObjectName(QStringLiteral("ChoixEnregEtab"));
    choix.SetDataSource(&source);
    // Both a cancelled picker and an establishment table without rows give 0, which the caller
    // takes as no choice. Without the second test the id would be read from a query that has no
    // record.
    if (!choix.Executer() || requete->IsEmpty())
        return 0;
    return requete->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();
}

} // namespace

void TMenuSalaries::EnregistrerChoixEtablissement(TChoixEtablissement Choix)
{
    // Replaces the picker registered before. Registering an empty function brings the record
    // picker back.
    choixEtablissement() = std::move(Choix);
}

// The view is passed as the Qt parent, so it owns this object; the reference kept in FVue is never
// reseated.
TMenuSalaries::TMenuSalaries(TFrameZovivivazudDossier& Vue) : QObject(&Vue), FVue(Vue)
{
    setObjectName(QStringLiteral("MenuSalaries"));
    CreerMenu();
    QTableView* grille = FVue.GrilleSalaries();
    // Without this policy Qt does not emit customContextMenuRequested, and the menu would never
    // open.
    grille->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees the key presses before the grid handles them itself, which lets Alt+V and
    // Alt+D take precedence.
    grille->installEventFilter(this);
    connect(grille, &QWidget::customContextMenuRequested, this, [this, grille](const QPoint& Position) {
        // The position comes in viewport coordinates, as indexAt expects, and is mapped to the
        // screen through the viewport too; mapping it through the grid would shift the menu by the
        // size of the headers.
        const QModelIndex i = grille->indexAt(Position);
        Proteger([&] { AfficherMenu(i.isValid() ? i.row() : -1, grille->viewport()->mapToGlobal(Position)); });
    });
    // Qt also sends clicked during a double click, so CliquerCellule has already run on the cell
    // when DoubleCliquerCellule is called.
    connect(grille, &QTableView::clicked, this,
            [this](const QModelIndex& Index) { Proteger([&] { CliquerCellule(Index.row(), Index.column()); }); });
    connect(grille, &QTableView::doubleClicked, this,
            [this](const QModelIndex& Index) { Proteger([&] { DoubleCliquerCellule(Index.row(), Index.column()); }); });
}

TMenuSalaries::~TMenuSalaries() = default;

// The order of the additions is the order on screen, while the commands are found again by element
// through FActions. AfficherMenu dereferences each entry up to NbElements, so an element added to
// the enumeration needs its action here as well.
void TMenuSalaries::CreerMenu()
{
    PopupMenuSalaries = new QMenu(&FVue);
    PopupMenuSalaries->setObjectName(QStringLiteral("PopupMenuSalaries"));
    LettresMenu::AttribuerAChaqueOuverture(PopupMenuSalaries);
    const struct
    {
        // Serves twice: as the key of the caption and as the index in FActions.
        R::TElement Element;
        const char* Nom;
        std::function<void()> Commande;
    } elements[] = {
        {R::FicheEtablissement, "MenuItemFicheEtablissement", [this] { OuvrirFicheEtablissement(); }},
        {R::FicheContrat, "MenuItemFicheContrat", [this] { OuvrirFicheContrat(); }},
        {R::FicheSalarie, "MenuItemFicheSalarie", [this] { OuvrirFicheSalarie(); }},
        {R::VariablesContrat, "MenuItemVariablesContrat", [this] { OuvrirVariablesContrat(); }},
        {R::ContratDeTravailSal, "MenuItemContratDeTravailSal", [this] { ImprimerContrat(); }},
        {R::SuppContratSal, "MenuItemSuppContratSal", [this] { SupprimerContrat(); }},
        {R::VisualiserBulletin, "MenuItemVisualiserBulletin",
         [this] {
             // AfficherBulletins does not reload the grids itself when it returns, so the command
             // does it here, as the single click on the image does.
             AfficherBulletins();
             FVue.ChargerGrilles();
         }},
        {R::BulletinVu, "MenuItemBulletinVu", [this] { MarquerVu(true); }},
        {R::BulletinNonVu, "MenuItemBulletinNonVu", [this] { MarquerVu(false); }},
        {R::RecalculerBulletin, "MenuItemRecalculerBulletin", [this] { RecalculerBulletin(); }},
        {R::Validation, "MenuItemValidation", [this] { ValiderBulletin(); }},
        {R::DevaliderBulletin, "MenuItemDevaliderBulletin", [this] { DevaliderBulletin(); }},
        {R::RouvrirSaisie, "MenuItemRouvrirSaisie", [this] { RouvrirSaisie(); }},
        {R::CalculerDSN, "MenuItemCalculerDSN", [this] { CalculerDSN(); }},
        {R::CalculerFCT, "MenuItemCalculerFCT", [this] { CalculerFCT(); }},
        {R::VirementSalaires, "MenuItemVirementSalaires", [this] { GenererVirements(0); }},
        {R::VirementAcomptes, "MenuItemVirementAcomptes", [this] { GenererVirements(1); }},
    };
    for (const auto& e : elements) {
        // The contract row's wording is only a starting caption; AfficherMenu sets the one that
        // suits the row at each opening.
        QAction* a = PopupMenuSalaries->addAction(R::Libelle(e.Element, true));
        a->setObjectName(QLatin1String(e.Nom));
        // The lambda needs its own copy: the elements array is local and is gone by the time an
        // action is triggered.
        const std::function<void()> commande = e.Commande;
        connect(a, &QAction::triggered, this, [commande] { Proteger(commande); });
        FActions[e.Element] = a;
    }
    // Captioned "Recalculer le bulletin " until a row sets it.
    FActions[R::RecalculerBulletin]->setText(QStringLiteral("Recalculer le bulletin "));

    FMenuContrats = PopupMenuSalaries->addMenu(R::Libelle(R::ContratTravailGroup, false));
    FMenuContrats->setObjectName(QStringLiteral("MenuItemContratTravailGroup"));
    // The submenu is stored through its own action, so that AfficherMenu shows, hides and captions
    // it like a plain item.
    FActions[R::ContratTravailGroup] = FMenuContrats->menuAction();
    // The types are walked by number, so the enumeration must run without gaps from 0 to
    // NbTypesContrat - 1. These entries are not in FActions and show or hide with their submenu.
    for (int t = 0; t < R::NbTypesContrat; ++t) {
        const auto type = static_cast<R::TTypeContrat>(t);
        QAction* a = FMenuContrats->addAction(R::LibelleType(type));
        connect(a, &QAction::triggered, this, [this, type] { Proteger([&] { ImprimerContratsDuType(type); }); });
    }
    // The separator is an element too, so that the rules can hide it along with its neighbours.
    FActions[R::SeparateurEditions] = PopupMenuSalaries->addSeparator();
    FMenuEditions = PopupMenuSalaries->addMenu(R::Libelle(R::EditionsEtablissement, false));
    FMenuEditions->setObjectName(QStringLiteral("MenuItemEditionsEtablissement"));
    FActions[R::EditionsEtablissement] = FMenuEditions->menuAction();
}

bool TMenuSalaries::eventFilter(QObject* Objet, QEvent* Evenement)
{
    // The type is tested before the cast, which is valid for key events only. Returning true stops
    // the event there; the other keys go on to the grid.
    if (Objet == FVue.GrilleSalaries() && Evenement->type() == QEvent::KeyPress
        && ToucheGrille(static_cast<QKeyEvent*>(Evenement)))
        return true;
    return QObject::eventFilter(Objet, Evenement);
}

// The row -------------------------------------------------------------------------

int TMenuSalaries::LigneCourante() const
{
    // An invalid index has row -1, so having no current cell shows as a negative row.
    return FVue.GrilleSalaries()->currentIndex().row();
}

// Callers use the result without testing it, since the throw ends the command before it does
// anything. The reference points into the model; commands that reload the grids therefore copy the
// row.
const TLigneGrilleSalaries& TMenuSalaries::Courante() const
{
    const int ligne = LigneCourante();
    if (ligne < 0 || ligne >= FVue.ModeleSalaries()->rowCount())
        throw EAbort();
    return FVue.ModeleSalaries()->Ligne(ligne);
}

QString TMenuSalaries::NomLigne(int Ligne) const
{
    const TModeleGrilleSalaries& m = *FVue.ModeleSalaries();
    // An establishment row's name cell is merged into its label: the label
    // names it, so that its validation is confirmed with the name.
    const QString nom = Nettoyer(m.Texte(Ligne, M::ColSALARIE));
    // The label stands in only on an establishment row; a contract row with a blank name returns
    // an empty text.
    return nom.isEmpty() && m.Ligne(Ligne).Etablissement ? Nettoyer(m.Texte(Ligne, M::ColMATRICULE)) : nom;
}

// Stops at the first contract row of the establishment without a validation date: with two dated
// rows and one blank, the answer is false. An establishment with no contract row counts as fully
// validated, as nothing contradicts it.
bool TMenuSalaries::ToutValide(int IdEtab) const
{
    const TModeleGrilleSalaries& m = *FVue.ModeleSalaries();
    for (int r = 0; r < m.rowCount(); ++r) {
        const TLigneGrilleSalaries& l = m.Ligne(r);
        if (!l.Etablissement && l.EtabId == IdEtab && l.DateValidation.isEmpty())
            return false;
    }
    return true;
}

TFaitsMenuSalaries TMenuSalaries::Faits(int Ligne) const
{
    const TModeleGrilleSalaries& m = *FVue.ModeleSalaries();
    const TLigneGrilleSalaries& l = m.Ligne(Ligne);
    const QString code = FVue.Code();
    TFaitsMenuSalaries f;
    f.Contrat = !l.Etablissement;
    // A negative image number means that the cell has no image; the same test decides whether a
    // click on the cell acts.
    f.ImagePrevisualisation = m.Image(Ligne, M::ColVOIR_BUL) >= 0;
    f.ImageValidation = m.Image(Ligne, M::ColVALID_BUL) >= 0;
    f.ImageVirement = m.Image(Ligne, M::ColGENER_VIR) >= 0;
    f.Vu = l.BulVu;
    // Read from the text of the validation cell, whereas ToutValide looks at the row's
    // DateValidation.
    f.Valide = !m.Texte(Ligne, M::ColVALID_BUL).isEmpty();
    f.Noeud = m.EstNoeud(Ligne);
    f.DateSortie = m.Texte(Ligne, M::ColDATE_SORTIE);
    f.Rappele = l.Rappele;
    // The period on display and the file's current period are kept apart, since the user may be
    // looking at another month than the one in progress.
    f.Periode = FVue.PeriodeAfficheeZovivivazud();
    f.PeriodeEnCours = TGestionAD::PeriodeEnCoursDossier(FVue.AdresseId());
    IServicesBulletin& s = IServicesBulletin::Instance();
    // Looked up for establishment rows only. On a contract row these three facts keep the defaults
    // of TFaitsMenuSalaries, so a rule must not rely on them there.
    if (!f.Contrat) {
        f.UnValide = R::UnBulletinValide(code, f.Periode, l.EtabId);
        TQELPaieDossier& base = qelgestion::BaseDossier(code);
        f.PresenceBulletins = s.VerifierPresenceBulletins(base, DatePeriode(f.Periode));
        f.PresenceAcomptes = s.VerifierPresenceAcomptes(base, DatePeriode(f.Periode));
    }
    // Asked for both kinds of row, about the period after the displayed one and not after the
    // current one.
    f.BulletinsPeriodeSuivante =
        s.VerifierPresenceBulletinPeriodeSuivante(FVue.AdresseId(), TGestionPeriode::PeriodeSuivante(f.Periode));
    return f;
}

// Menu, clicks and keys -------------------------------------------------------

void TMenuSalaries::AfficherMenu(int Ligne, const QPoint& Position)
{
    // Tested before the row, so the message also appears for a right click outside the rows.
    if (TGestionRestauration::RecupValeurAccesRestau(FVue.Code()) == QLatin1String("1")) {
        QelMessageDlg::Afficher(MessageRestauration, mtInformation, mbOK);
        return;
    }
    if (Ligne < 0 || Ligne >= FVue.ModeleSalaries()->rowCount())
        return;
    // The commands take no row and read the current one, so it has to be set before the menu
    // opens.
    FVue.GrilleSalaries()->setCurrentIndex(FVue.ModeleSalaries()->index(Ligne, M::ColMATRICULE));
    const TFaitsMenuSalaries f = Faits(Ligne);
    const R::TVisibles visibles = R::Visibles(f);
    for (int e = 0; e < R::NbElements; ++e) {
        const auto element = static_cast<R::TElement>(e);
        FActions[e]->setVisible(visibles[static_cast<size_t>(e)]);
        // The caption depends on the kind of row. An empty one means there is nothing to set, and
        // the action keeps the text it has.
        const QString libelle = R::Libelle(element, f.Contrat);
        if (!libelle.isEmpty())
            FActions[e]->setText(libelle);
    }
    // popup returns at once; the chosen command runs later, from the action's signal, and reads
    // the current row at that moment.
    PopupMenuSalaries->popup(Position);
}

void TMenuSalaries::CliquerCellule(int Ligne, int Colonne)
{
    const TModeleGrilleSalaries& m = *FVue.ModeleSalaries();
    if (Ligne < 0 || Ligne >= m.rowCount())
        return;
    // This reference is not read again once a command has reloaded the grids; the establishment's
    // id is passed on by value.
    const TLigneGrilleSalaries& l = m.Ligne(Ligne);
    const bool image = m.Image(Ligne, Colonne) >= 0;
    // Only the view image reacts to a single click on both kinds of row. The transfer and
    // validation images react on establishment rows alone, and the comment cell needs a text
    // instead of an image.
    if (Colonne == M::ColVOIR_BUL && image) {
        FVue.GrilleSalaries()->setCurrentIndex(m.index(Ligne, M::ColMATRICULE));
        AfficherBulletins();
        FVue.ChargerGrilles();
    } else if (l.Etablissement && image && (Colonne == M::ColGENER_VIR || Colonne == M::ColVALID_BUL)) {
        // The establishment's own payslips decide (see the notes of the
        // view): all validated, its images act on a double click only.
        if (ToutValide(l.EtabId))
            return;
        // Must come before the transfer command, which works from the current row and receives
        // only the mode.
        FVue.GrilleSalaries()->setCurrentIndex(m.index(Ligne, M::ColMATRICULE));
        if (Colonne == M::ColGENER_VIR)
            GenererVirements(0);
        else
            ValiderEtablissement(l.EtabId, NomLigne(Ligne));
    } else if (Colonne == M::ColINFOS && !m.Texte(Ligne, M::ColINFOS).isEmpty())
        FVue.AdvColumnGridSalariesButtonClick(Ligne);
}

// Does not ask ToutValide, so it still acts on an establishment whose payslips are all validated,
// where the single click stops. A cell without an image does nothing, comment cells included.
void TMenuSalaries::DoubleCliquerCellule(int Ligne, int Colonne)
{
    const TModeleGrilleSalaries& m = *FVue.ModeleSalaries();
    if (Ligne < 0 || Ligne >= m.rowCount() || m.Image(Ligne, Colonne) < 0)
        return;
    const TLigneGrilleSalaries& l = m.Ligne(Ligne);
    FVue.GrilleSalaries()->setCurrentIndex(m.index(Ligne, M::ColMATRICULE));
    if (Colonne == M::ColVOIR_BUL)
        AfficherBulletins();
    else if (l.Etablissement && Colonne == M::ColGENER_VIR)
        GenererVirements(0);
    else if (l.Etablissement && Colonne == M::ColVALID_BUL)
        ValiderEtablissement(l.EtabId, NomLigne(Ligne));
}

bool TMenuSalaries::ToucheGrille(QKeyEvent* Event)
{
    // Alt must be down and Ctrl up. This leaves out AltGr, which Windows reports as Ctrl+Alt, and
    // so does not take characters typed with it. Shift is not looked at: Alt+Shift+V also
    // validates.
    if ((Event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier)
        return false;
    if (Event->key() == Qt::Key_V)
        Proteger([this] { ValiderBulletin(); });
    else if (Event->key() == Qt::Key_D)
        Proteger([this] { DevaliderBulletin(); });
    else
        return false;
    Event->accept();
    return true;
}

void TMenuSalaries::ToucheAppuyee(QKeyEvent* Event)
{
    // Here Shift is part of the mask, so Ctrl+Alt+Shift+F3 is not taken, unlike Shift in
    // ToucheGrille.
    if (Event->key() == Qt::Key_F3
        && (Event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier))
            == (Qt::AltModifier | Qt::ControlModifier)) {
        Event->accept();
        Proteger([this] { ActionValiderEtablissement(); });
    }
}

// Payslips --------------------------------------------------------------------

void TMenuSalaries::AfficherBulletins()
{
    const int ligne = LigneCourante();
    // A copy, since the SurValidation callback below may reload the grids whenever it is called.
    const TLigneGrilleSalaries l = Courante();
    if (FVue.ModeleSalaries()->Image(ligne, M::ColVOIR_BUL) < 0)
        return;
    const QString code = FVue.Code();
    const QString p = FVue.PeriodeAfficheeZovivivazud();
    const int adr = FVue.AdresseId();
    TOptionsGenerationBulletins options;
    options.EnvoieGED = false;
    options.AfficherDocuments = true;
    // 0 when the grid is sorted on ColMATRICULE, 1 for a sort on whichever other column.
    options.TypeDeTri = FVue.ColonneTri() == M::ColMATRICULE ? 0 : 1;
    // The callback may be called after this method has returned, so it holds a guarded pointer and
    // not this: once the view is destroyed the pointer is null and nothing is reloaded.
    options.SurValidation = [vue = QPointer<TFrameZovivivazudDossier>(&FVue)] {
        if (vue)
            vue->ChargerGrilles();
    };
    IServicesBulletin& s = IServicesBulletin::Instance();
    // The single contract path needs a contract row with BulEtat of 4 or more, or at least one
    // payslip. Otherwise the generation runs for the establishment, with 0 in place of the
    // contract's id.
    if (!l.Etablissement && (l.BulEtat > 3 || l.NbBul > 0)) {
        TAttente attente(this);
        attente.setObjectName(QStringLiteral("AttenteEditionBul"));
        attente.SurTraitement = [&](TAttente*) {
            std::unique_ptr<IEditionBulletins> edition =
                s.GenererBulletins(code, adr, l.EtabId, p, static_cast<int>(l.CttId), options);
            // Kept in FListeEdition so that the edition outlives this command; a null result is
            // not stored.
            if (edition)
                FListeEdition.push_back(std::move(edition));
        };
        // The size tells whether this run added an edition: from 2 to 3 the payslip is marked as
        // seen, still at 2 it is left as it was. This counts on Executer having finished the work
        // when it returns.
        const size_t avant = FListeEdition.size();
        attente.Executer();
        if (FListeEdition.size() > avant && FListeEdition.back())
            s.BulletinVu(code, p, static_cast<int>(l.CttId));
    } else {
        std::unique_ptr<IEditionBulletins> edition = s.GenererBulletins(code, adr, l.EtabId, p, 0, options);
        if (edition) {
            FListeEdition.push_back(std::move(edition));
            // Marked as seen only when an edition was produced, as for a single contract.
            s.BulletinEtabVu(code, p, l.EtabId);
        }
    }
}

// The caller gives the state wanted and the row's kind selects the service. The contract's id goes
// as a number to mark it seen, but as text to mark it unseen.
void TMenuSalaries::MarquerVu(bool Vu)
{
    const TLigneGrilleSalaries l = Courante();
    const QString code = FVue.Code();
    const QString p = FVue.PeriodeAfficheeZovivivazud();
    IServicesBulletin& s = IServicesBulletin::Instance();
    if (l.Etablissement) {
        if (Vu)
            s.BulletinEtabVu(code, p, l.EtabId);
        else
            s.BulletinEtabNonVu(code, p, l.EtabId);
    } else if (Vu)
        s.BulletinVu(code, p, static_cast<int>(l.CttId));
    else
        s.BulletinNonVu(code, p, QString::number(l.CttId));
    FVue.ChargerGrilles();
}

void TMenuSalaries::RecalculerBulletin()
{
    // The row is copied before the question, so the answer applies to the row that was current
    // when the command started.
    const TLigneGrilleSalaries l = Courante();
    if (QelMessageDlg::Afficher(QStringLiteral("Êtes-vous sûr de vouloir recalculer ?"), mtConfirmation, mbYesNo)
        != mrYes)
        return;
    const QString code = FVue.Code();
    const QString p = FVue.PeriodeAfficheeZovivivazud();
    IServicesBulletin& s = IServicesBulletin::Instance();
    // One call covers the whole establishment; for a contract the service takes a list, here of a
    // single id.
    if (l.Etablissement)
        s.RecalculerEtab(code, p, l.EtabId, FVue.AdresseId());
    else
        s.RecalculContrat(code, p, {static_cast<int>(l.CttId)}, FVue.AdresseId());
    FVue.ChargerGrilles();
}

void TMenuSalaries::RouvrirSaisie()
{
    const TLigneGrilleSalaries l = Courante();
    if (QelMessageDlg::Afficher(QStringLiteral("Êtes-vous sûr de vouloir rouvrir la saisie ?"), mtConfirmation,
                                mbYesNo)
        != mrYes)
        return;
    const QString code = FVue.Code();
    const QString p = FVue.PeriodeAfficheeZovivivazud();
    IServicesBulletin& s = IServicesBulletin::Instance();
    // Reopening the entry goes through the Invalider calls: unlike DevaliderBulletin, it neither
    // checks the DSNs nor deletes them.
    if (l.Etablissement)
        s.InvaliderEtab(code, p, l.EtabId);
    else
        s.InvaliderContrat(code, p, {static_cast<int>(l.CttId)});
    FVue.ChargerGrilles();
}

void TMenuSalaries::ValiderBulletin()
{
    const int ligne = LigneCourante();
    const TLigneGrilleSalaries l = Courante();
    // Leaves before the state test and the question below: the establishment command asks its own.
    if (l.Etablissement) {
        ValiderEtablissement(l.EtabId, NomLigne(ligne));
        return;
    }
    // A BulEtat of 3 is still refused with the request to calculate, 4 goes on to the
    // confirmation.
    if (l.BulEtat <= 3) {
        QelMessageDlg::Afficher(MessageCalculer, mtWarning, mbOK);
        return;
    }
    if (QelMessageDlg::Afficher(
            QStringLiteral("Voulez-vous valider le bulletin du salarié ") + NomLigne(ligne) + QStringLiteral(" ?"),
            mtConfirmation, mbOKCancel)
        != mrOk)
        return;
    const QString code = FVue.Code();
    const QString p = FVue.PeriodeAfficheeZovivivazud();
    const int adr = FVue.AdresseId();
    TAttente attente(this);
    attente.setObjectName(QStringLiteral("AttenteValidation"));
    attente.SurTraitement = [&](TAttente*) {
        IServicesBulletin& s = IServicesBulletin::Instance();
        // The DSN blocking is worked out before the validation, which takes it as a parameter.
        const bool bloquer = s.BloquerDSNEtab(code, p, adr, l.EtabId);
        s.ValiderContrat(code, adr, l.EtabId, static_cast<int>(l.CttId), p, bloquer);
    };
    attente.Executer();
    FVue.ChargerGrilles();
}

void TMenuSalaries::ValiderEtablissement(int IdEtab, const QString& Nom)
{
    // An empty name skips the question. ActionValiderEtablissement uses this, its user having just
    // picked the establishment; callers that need a confirmation must pass a name.
    if (!Nom.isEmpty()
        && QelMessageDlg::Afficher(
               QStringLiteral("Voulez-vous valider les bulletins de l'établissement %1 ?\r\nLes bulletins vont être "
                              "générés dans la GED et la DSN va se calculer.\r\nCette opération peut prendre quelques "
                              "minutes.")
                   .arg(Nom),
               mtConfirmation, mbOKCancel)
            != mrOk)
        return;
    const QString code = FVue.Code();
    const QString p = FVue.PeriodeAfficheeZovivivazud();
    const int adr = FVue.AdresseId();
    {
        // The inner block destroys the wait window before the grids are reloaded.
        TAttente attente(&FVue);
        attente.setObjectName(QStringLiteral("AttenteValidationEtablissement"));
        attente.SetTitre(QStringLiteral("Validation"));
        attente.SetTexte(QStringLiteral("Validation des bulletins en cours..."));
        // The establishment travels with the wait object as a property, and the treatment reads it
        // back from there.
        attente.setProperty("Tag", IdEtab);
        attente.SurTraitement = [&](TAttente* A) {
            const int etab = A->property("Tag").toInt();
            IServicesBulletin& s = IServicesBulletin::Instance();
            const bool bloquer = s.BloquerDSNEtab(code, p, adr, etab);
            s.ValiderEtab(code, p, etab, adr, bloquer);
        };
        attente.Executer();
    }
    FVue.ChargerGrilles();
}

void TMenuSalaries::ActionValiderEtablissement()
{
    const QString code = FVue.Code();
    const int id = choixEtablissement() ? choixEtablissement()(code) : ChoisirEtablissementParDefaut(code);
    // 0 stands for a cancelled choice, and nothing is then validated.
    if (id > 0)
        ValiderEtablissement(id, QString());
}

// The name comes from the current row and the ids from L, so L must be that same row. A false
// result makes DevaliderBulletin stop before it changes anything.
bool TMenuSalaries::ControlerDevalidation(const TLigneGrilleSalaries& L)
{
    const QString code = FVue.Code();
    const QString p = FVue.PeriodeAfficheeZovivivazud();
    const QString nom = NomLigne(LigneCourante());
    if (L.Etablissement)
        return TGestionDSD::ControlerDSNsEtabPourDevalid(code, p, nom, L.EtabId);
    return TGestionDSD::ControlerDSNsContratPourDevalid(code, p, nom, L.EtabId, static_cast<int>(L.CttId),
                                                        FVue.AdresseId());
}

void TMenuSalaries::DevaliderBulletin()
{
    const TLigneGrilleSalaries l = Courante();
    if (!ControlerDevalidation(l))
        return;
    const QString code = FVue.Code();
    const QString p = FVue.PeriodeAfficheeZovivivazud();
    IServicesBulletin& s = IServicesBulletin::Instance();
    // The payslips are devalidated first, then the latest DSNs are removed over the same scope.
    // The establishment call passes -1 where the contract call passes the contract's id.
    if (l.Etablissement) {
        s.DevaliderEtab(code, p, l.EtabId);
        TGestionDSD::SupprimerDernieresDSNs(code, p, FVue.AdresseId(), l.EtabId, -1, -1, dsdnNonDefini);
    } else {
        s.DevaliderContrat(code, p, static_cast<int>(l.CttId));
        TGestionDSD::SupprimerDernieresDSNs(code, p, FVue.AdresseId(), l.EtabId, static_cast<int>(l.CttId), -1,
                                            dsdnNonDefini);
    }
    FVue.ChargerGrilles();
}

void TMenuSalaries::GenererVirements(int Mode)
{
    // Only the mode is handed over, so a caller acting for a given row has to make it current
    // beforehand.
    FVue.RubanDossier()->GenererVirements(Mode);
}

// DSN ---------------------------------------------------------------------------

void TMenuSalaries::CalculerDSN()
{
    const int ligne = LigneCourante();
    const TLigneGrilleSalaries l = Courante();
    // The second argument is true when the row is not a node of the grid.
    FVue.PanneauDSN()->ActionCalculerDSN(l.EtabId, !FVue.ModeleSalaries()->EstNoeud(ligne));
}

void TMenuSalaries::CalculerFCT()
{
    const int ligne = LigneCourante();
    const TLigneGrilleSalaries l = Courante();
    // The leaving date is passed as the text shown in the cell, not as a date.
    FVue.PanneauDSN()->ActionCalculerFCT(l.EtabId, static_cast<int>(l.CttId),
                                         FVue.ModeleSalaries()->Texte(ligne, M::ColDATE_SORTIE));
}

// Web pages and contract documents ------------------------------------------------

void TMenuSalaries::OuvrirUrl(const QString& Url)
{
    // Tolerant mode lets Qt repair common mistakes in a configured address, such as a stray
    // percent sign.
    PageWeb::Ouvrir(QUrl(Url, QUrl::TolerantMode));
}

namespace {

// Stops on a blank address before the parameters are added, so the user gets a clear message and
// not a broken page. The address itself is returned untrimmed.
QString Base(const QString& Url)
{
    if (Url.trimmed().isEmpty())
        throw Exception(QStringLiteral("L'adresse de cette page n'est pas renseignée dans la base gestion."));
    return Url;
}

} // namespace

void TMenuSalaries::OuvrirFicheEtablissement()
{
    // Works from both kinds of row: a contract row opens the page of the establishment it belongs
    // to.
    const TLigneGrilleSalaries l = Courante();
    OuvrirUrl(R::UrlEtablissement(Base(ObtenirOrsaClientCabinet().GetURLEtablissement(FVue.Code(), l.EtabId)),
                                  l.EtabId));
}

void TMenuSalaries::OuvrirFicheSalarie()
{
    const TLigneGrilleSalaries l = Courante();
    // An establishment row has no employee to open, so the command ends without a message.
    if (l.Etablissement)
        return;
    const int sal = static_cast<int>(l.SalId);
    OuvrirUrl(R::UrlSalarie(Base(ObtenirOrsaClientCabinet().GetURLSalarie(FVue.Code(), sal)), sal));
}

void TMenuSalaries::OuvrirFicheContrat()
{
    const TLigneGrilleSalaries l = Courante();
    if (l.Etablissement)
        return;
    const int ctt = static_cast<int>(l.CttId);
    OuvrirUrl(R::UrlContrat(Base(ObtenirOrsaClientCabinet().GetURLContrat(FVue.Code(), ctt)),
                            static_cast<int>(l.SalId), ctt));
}

void TMenuSalaries::OuvrirVariablesContrat()
{
    const int ligne = LigneCourante();
    // Tests the row itself instead of calling Courante, so that with no current row the command
    // simply returns and raises no EAbort.
    if (ligne < 0 || ligne >= FVue.ModeleSalaries()->rowCount())
        return;
    const TLigneGrilleSalaries& l = FVue.ModeleSalaries()->Ligne(ligne);
    // An establishment row has no contract variables.
    if (l.Etablissement)
        return;
    const int ctt = static_cast<int>(l.CttId);
    OuvrirUrl(R::UrlVariablesContrat(Base(ObtenirOrsaClientCabinet().GetUrlVariablesContrat(FVue.Code(), ctt)), ctt));
}

void TMenuSalaries::ImprimerContrats(const QStringList& Ids)
{
    TQELPaieDatabase* commune = ObtenirServeurQELPaie().BaseCPaieQEL();
    // The engine takes the common database by reference, so a null pointer has to be refused
    // before the call.
    if (!commune)
        throw EQELException(QStringLiteral("TMenuSalaries.ImprimerContrats"),
                            QStringLiteral("Les bases communes ne sont pas ouvertes."));
    IMoteurEdition::Moteur().AppelEditionContrat(qelgestion::BaseDossier(FVue.Code()), Ids, *commune);
}

void TMenuSalaries::ImprimerContrat()
{
    const TLigneGrilleSalaries l = Courante();
    if (l.Etablissement)
        return;
    ImprimerContrats({QString::number(l.CttId)});
}

void TMenuSalaries::ImprimerContratsDuType(R::TTypeContrat Type)
{
    // Only the establishment's id is used, so a contract row would give the same list as its
    // establishment's row.
    const TLigneGrilleSalaries l = Courante();
    QStringList ids;
    for (int id : R::ContratsDuType(FVue.Code(), l.EtabId, Type))
        ids << QString::number(id);
    // The engine is not called with an empty list; the user is told instead.
    if (ids.isEmpty()) {
        QelMessageDlg::Afficher(QStringLiteral("Aucun contrat de ce type dans l'établissement."), mtInformation, mbOK);
        return;
    }
    ImprimerContrats(ids);
}

// Deletes the contract's documents of the "CONTRAT" kind from the document store; the contract
// itself is not touched here.
void TMenuSalaries::SupprimerContrat()
{
    const TLigneGrilleSalaries l = Courante();
    if (l.Etablissement)
        return;
    IOrsaClientCabinet& facade = ObtenirOrsaClientCabinet();
    const QStringList ids =
        facade.RecupererDocumentDaaIdAvecCritereCTTQELPAIE(FVue.Code(), QStringLiteral("CONTRAT"), static_cast<int>(l.CttId));
    // Looked up before the question, so that nobody is asked to confirm a deletion that has
    // nothing to delete.
    if (ids.isEmpty()) {
        QelMessageDlg::Afficher(MessageAucunContrat, mtInformation, mbOK);
        return;
    }
    if (QelMessageDlg::Afficher(QStringLiteral("Confirmez-vous la suppression ?"), mtWarning, mbYesNo) != mrYes)
        return;
    // The ids arrive as text and are trimmed before the conversion, then each document is deleted
    // by its own call.
    for (const QString& id : ids)
        facade.SupprimerDocumentGed(id.trimmed().toInt(), FVue.Code());
    FVue.ActionRafraichir();
}
