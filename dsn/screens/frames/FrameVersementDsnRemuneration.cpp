// The payment frame's "Rémunération" tab: the remuneration lines of the
// payment, for the contract or one of its service lines, and under a line
// of type "002" its activity times.
#include "dsn/screens/frames/FrameVersementDsn.h"

#include "dsn/model/cache/Dsn.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QCursor>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Compared with TypeRem() in three places that must agree: posting the line as soon as the type is
// picked, permitting an activity line to be added, and showing the activity panel.
const QString TypeActivite = QStringLiteral("002");

// Two values as the grid shows them, to the cent.
bool Different(double A, double B)
{
    // Rounding to whole cents keeps floating-point noise from counting as a change: 12.341 and
    // 12.344 both become 1234 and are equal, while 12.344 and 12.346 become 1234 and 1235 and
    // differ.
    return std::llround(A * 100) != std::llround(B * 100);
}

} // namespace

// One differing pair out of the six is enough. TxExApp takes no part, as it has no calculated
// counterpart among the columns.
bool TFrameVersementDsn::RemunerationDiffereProduction(const TRemuneration& R)
{
    return Different(R.HSupp(), R.HSuppCalc()) || Different(R.Montant(), R.MontantCalc())
        || Different(R.FpTxRemPosStatut(), R.FpTxRemPosStatutCalc())
        || Different(R.TxCondCentNucl(), R.TxCondCentNuclCalc()) || Different(R.TxMajResid(), R.TxMajResidCalc())
        || Different(R.TxRemCot(), R.TxRemCotCalc());
}

void TFrameVersementDsn::CreerRemunerations()
{
    using O = TListeVersementDsn::TOptions;
    QWidget* boutons = nullptr;
    QWidget* onglet = CreerOnglet(QStringLiteral("TabSheetRemuneration"), QStringLiteral("Rémunération"), boutons);
    O options{onglet,
              QStringLiteral("TypeRem"),
              QStringLiteral("Le type doit être renseigné."),
              QStringLiteral("Êtes-vous sûr de vouloir %1 la rémunération ?"),
              10,
              3,
              11,
              false,
              true};
    FRemunerations = CreerListe(onglet, boutons, QStringLiteral("Rem"), TRemuneration::Descripteur(), options,
                                [this] { AjouterRemuneration(); });
    FRemunerations->TexteExclue = true;
    // Positions of the seven numeric columns, HSupp to TxExApp, in the order they are added below.
    // A column inserted before them shifts these numbers.
    FRemunerations->ColonnesMilliers = {3, 4, 5, 6, 7, 8, 9};
    // The last member of each entry is the column of the date concerned. SurDefauts sets both
    // dates to 0 on a new line, so these messages are what asks the user for them.
    FRemunerations->Controles = {
        {QStringLiteral("DateDeb"), QStringLiteral("Veuillez renseigner la date de début."), 1},
        {QStringLiteral("DateFin"), QStringLiteral("Veuillez renseigner la date de fin."), 2}};
    // The order of these calls fixes the column numbers used elsewhere: 0 the type, 1 and 2 the
    // dates, 3 to 9 the values, 10 the service line, 11 to 16 the calculated values, 17
    // OrigineProd and 18 Exclure. The grid columns below and setColumnHidden(10) in
    // ChargerRemuneration count on it.
    TAdaptateurListeEntites& a = FRemunerations->Adaptateur();
    a.AjouterColonne(QStringLiteral("TypeRem"), QStringLiteral("Type"), 250);
    a.AjouterColonne(QStringLiteral("DateDeb"), QStringLiteral("Date de début"), 90);
    a.AjouterColonne(QStringLiteral("DateFin"), QStringLiteral("Date de fin"), 90);
    const std::pair<const char*, const char*> valeurs[] = {{"HSupp", "Nb d'heures"},
                                                           {"Montant", "Montant"},
                                                           {"FpTxRemPosStatut", "Tx rem. pos. statut."},
                                                           {"TxCondCentNucl", "Tx cond. cent. nucl."},
                                                           {"TxMajResid", "Tx majo."},
                                                           {"TxRemCot", "Tx rem. cot."},
                                                           {"TxExApp", "Tx maj ex-app"}};
    for (const auto& [membre, titre] : valeurs)
        a.AjouterColonne(QString::fromLatin1(membre), QString::fromUtf8(titre), 125, Qt::AlignRight | Qt::AlignVCenter);
    // No member is named, so the text comes from SurTexteNonLie. It is the one unbound column,
    // which is why that handler can ignore its column argument.
    a.AjouterColonne(QString(), QStringLiteral("Ligne de service"), 200);
    a.AjouterColonne(QStringLiteral("HSuppCalc"), QStringLiteral(" "), 22);
    for (const char* calc :
         {"MontantCalc", "FpTxRemPosStatutCalc", "TxCondCentNuclCalc", "TxMajResidCalc", "TxRemCotCalc"})
        a.AjouterColonne(QString::fromLatin1(calc), QString(), -2);
    a.AjouterColonne(QStringLiteral("OrigineProd"), QStringLiteral("OrigineProd"), -2);
    a.AjouterColonne(QStringLiteral("Exclure"), QStringLiteral("Exclure"), -2);
    a.SurTexteNonLie = [this](const TEntiteBase& E, int) {
        return LibelleLigneService(static_cast<const TRemuneration&>(E).LigneServiceId());
    };
    TQELLiveGrid& g = FRemunerations->Grille();
    g.AjouterColonne(0, ncChoix);
    g.AjouterColonne(1, ncDate);
    g.AjouterColonne(2, ncDate);
    for (int c = 3; c <= 9; ++c)
        g.AjouterColonne(c, ncMontant);
    g.AjouterColonne(10, ncChaine);
    for (int c = 11; c <= 16; ++c)
        g.AjouterColonne(c, ncImage);
    LierGrilleAdaptateur(g, a);

    // Links a new line to the current payment and to the service line chosen just before by
    // AjouterLigneRemuneration, where 0 stands for the contract itself.
    FRemunerations->SurDefauts = [this](TEntiteBase& E) {
        auto& r = static_cast<TRemuneration&>(E);
        r.SetVersementId(FVersement->Id());
        r.SetLigneServiceId(FLigneServiceAjout);
        // Both dates must be typed.
        r.SetDateDeb(0);
        r.SetDateFin(0);
    };
    FRemunerations->SurDiffereProduction = [](const TEntiteBase& E) {
        return RemunerationDiffereProduction(static_cast<const TRemuneration&>(E));
    };
    // The arguments are matched to the placeholders by position, so a value added to the text must
    // be added at the same rank in the list.
    FRemunerations->SurTexteValeursCalculees = [](const TEntiteBase& E) {
        const auto& r = static_cast<const TRemuneration&>(E);
        return Format(QStringLiteral("Nombre d'heures : %.2n\nMontant : %.2n\n[FP] Taux rémun. position statutaire : "
                                     "%.2n\nTaux de conduite centrale nucléaire : %.2n\nTaux de majoration "
                                     "résidentielle : %.2n\nTaux de rémunération cotisée : %.2n"),
                      {r.HSuppCalc(), r.MontantCalc(), r.FpTxRemPosStatutCalc(), r.TxCondCentNuclCalc(),
                       r.TxMajResidCalc(), r.TxRemCotCalc()});
    };
    FRemunerations->SurRestaurer = [](TEntiteBase& E) { static_cast<TRemuneration&>(E).RestaurerValsProd(); };
    // The activity list depends on the current remuneration, so it is rebuilt after each move in
    // the grid.
    FRemunerations->SurApresMouvement = [this] { ChargerActivites(); };
    // The activity lines of a deleted remuneration went with it.
    FRemunerations->SurApresSuppression = [this](const TEntiteBase& E) {
        const qint64 Id = static_cast<const TEntiteId&>(E).Id();
        auto& activites = Cache()->GetActivites(FDsnId);
        // Searches again after each removal, so the list is not changed while it is being walked.
        // Three activity lines take three removals, and the fourth search returns null and ends
        // the loop.
        while (const TActivite* act = activites.Trouver([Id](const TActivite& A) { return A.RemunerationId() == Id; }))
            activites.Extract(act);
    };
    // Type "002" has activity times: the line is posted at once so that
    // they can be entered under it.
    connect(&a, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& Debut, const QModelIndex& Fin) {
        // Reacts to a change that starts in the type column and stays on one row. Changes to other
        // cells or over several rows leave the activity panel alone.
        if (Debut.column() != 0 || Debut.row() != Fin.row())
            return;
        const auto* r = FRemunerations->Adaptateur().CourantDe<TRemuneration>();
        Executer([this, r] {
            // An activity line points to its remuneration by Id, so a new line has to be stored
            // before it can have any. For another type, or in read-only mode, nothing is posted
            // and the panel is just brought up to date.
            if (r && r->TypeRem() == TypeActivite && !LectureSeule())
                FRemunerations->Adaptateur().ApplyUpdates();
            else
                ChargerActivites();
        });
    });

    FAjoutRemContrat = CreerAction(QStringLiteral("MenuItemAjoutRemContrat"), QStringLiteral("Pour le contrat"),
                                   QStringLiteral("Pour le contrat"), 44, [this] { AjouterLigneRemuneration(0); });
    FAjoutRemLigneService =
        CreerAction(QStringLiteral("MenuItemAjoutRemLigneService"), QStringLiteral("Pour une ligne de service..."),
                    QStringLiteral("Pour une ligne de service..."), 44, [this] { AjouterRemunerationLigneService(); });

    // The activity times of the current line.
    QWidget* boutonsAct = nullptr;
    FPanelActivite =
        CreerPanneau(onglet, QStringLiteral("PanelActivite"), QStringLiteral("Temps d'activité"), boutonsAct);
    FActivites = CreerListe(FPanelActivite, boutonsAct, QStringLiteral("Act"), TActivite::Descripteur(),
                            O{onglet, QStringLiteral("TypeAct"), QStringLiteral("Le type doit être renseigné."),
                              QStringLiteral("Êtes-vous sûr de vouloir %1 la ligne de détail de la rémunération ?"), 3,
                              2, -1, false, true});
    FActivites->TexteExclue = true;
    FActivites->ColonnesMilliers = {2};
    TAdaptateurListeEntites& act = FActivites->Adaptateur();
    act.AjouterColonne(QStringLiteral("TypeAct"), QStringLiteral("Type"), 250);
    act.AjouterColonne(QStringLiteral("Unite"), QStringLiteral("Unité"), 150);
    act.AjouterColonne(QStringLiteral("Mesure"), QStringLiteral("Mesure"), 100, Qt::AlignRight | Qt::AlignVCenter);
    act.AjouterColonne(QStringLiteral("MesureCalc"), QString(), -2);
    act.AjouterColonne(QStringLiteral("OrigineProd"), QStringLiteral("OrigineProd"), -2);
    act.AjouterColonne(QStringLiteral("Exclure"), QStringLiteral("Exclure"), -2);
    TQELLiveGrid& ga = FActivites->Grille();
    ga.AjouterColonne(0, ncChoix);
    ga.AjouterColonne(1, ncChoix);
    ga.AjouterColonne(2, ncMontant);
    LierGrilleAdaptateur(ga, act);
    // Same condition as the panel's visibility in ChargerActivites; the two must change together.
    FActivites->SurAjoutPermis = [this] {
        const auto* r = FRemunerations->Adaptateur().CourantDe<TRemuneration>();
        return r && !r->Exclure() && r->TypeRem() == TypeActivite;
    };
    // Under a stored remuneration only.
    FActivites->SurAvantAjout = [this] {
        // Posting comes first so that a new remuneration can get its Id. The current line is then
        // read again, and an Id still at 0 refuses the addition, as the activity line would have
        // no parent.
        FRemunerations->Adaptateur().ApplyUpdates();
        const auto* r = FRemunerations->Adaptateur().CourantDe<TRemuneration>();
        return r && r->Id() != 0;
    };
    FActivites->SurDefauts = [this](TEntiteBase& E) {
        const auto* r = FRemunerations->Adaptateur().CourantDe<TRemuneration>();
        static_cast<TActivite&>(E).SetRemunerationId(r ? r->Id() : 0);
    };

    using S = TServiceQelPaieAbstrait;
    // Ties each list to its save, add and delete service calls and to the cache list its rows are
    // copied from. The displayed copy is a separate list, so additions and deletions concern both.
    FRemunerations->SetOperations(TListeVersementDsn::Operations<TRemuneration>(
        FCacheListes, FDsnId, &S::SauverRemuneration, &S::AjouterRemuneration, &S::SupprimerRemuneration,
        &TCacheQelPaie::GetRemunerations, FCopieRemunerations));
    FActivites->SetOperations(TListeVersementDsn::Operations<TActivite>(FCacheListes, FDsnId, &S::SauverActivite,
                                                                        &S::AjouterActivite, &S::SupprimerActivite,
                                                                        &TCacheQelPaie::GetActivites, FCopieActivites));
}

// Gives an empty text for a contract line (Id 0), before a cache is set, and for an id that
// matches no service line.
QString TFrameVersementDsn::LibelleLigneService(qint64 Id) const
{
    if (Id == 0 || !Cache())
        return QString();
    // Asked for every painted cell of the column.
    auto& lignes = Cache()->GetLigneServices(FDsnId);
    // The index, when there is one, spares a walk through the whole list for each cell; the linear
    // search gives the same line without it.
    const TLigneService* l =
        FIndex ? FIndex->Trouver(lignes, Id) : lignes.Trouver([Id](const TLigneService& L) { return L.Id() == Id; });
    return l ? l->LibAffichage() : QString();
}

// Expects the cache and the payment to be set, as it uses both without a test. Fills the grid with
// the payment's own remunerations, sorted by type without regard to case, then finishes with the
// activities of the line that is now current.
void TFrameVersementDsn::ChargerRemuneration()
{
    TCacheQelPaie& cache = *Cache();
    const qint64 id = FVersement->Id();
    std::shared_ptr<TQelListe<TRemuneration>> copie =
        Enfants(cache.GetRemunerations(FDsnId), &CleVersement<TRemuneration>, id);
    copie->Sort([](const TRemuneration& A, const TRemuneration& B) {
        return A.TypeRem().compare(B.TypeRem(), Qt::CaseInsensitive);
    });
    FRemunerations->Adaptateur().SetListe(copie.get());
    // Assigned after SetListe: this releases the previous copy, which the adapter was still
    // reading until it received the new list.
    FCopieRemunerations = std::move(copie);
    // Without service lines everything is for the contract.
    FRemunerations->Grille().setColumnHidden(10, FLigneService->Count() == 0);
    FAjoutRemContrat->setEnabled(!LectureSeule());
    FAjoutRemLigneService->setEnabled(!LectureSeule() && FLigneService->Count() != 0);
    ChargerActivites();
}

// Rebuilds the activity list for the current remuneration. The panel shows for a line of type
// "002" that is not excluded; a line without an Id shows it empty, as no stored activity can refer
// to it yet.
void TFrameVersementDsn::ChargerActivites()
{
    if (!Cache() || !FVersement)
        return;
    const auto* r = FRemunerations->Adaptateur().CourantDe<TRemuneration>();
    const bool visible = r && !r->Exclure() && r->TypeRem() == TypeActivite;
    const qint64 id = r ? r->Id() : 0;
    // The unary plus turns the lambda into a plain function pointer, the form of key function also
    // passed in ChargerRemuneration.
    std::shared_ptr<TQelListe<TActivite>> copie = visible && id != 0
        ? Enfants(
            Cache()->GetActivites(FDsnId), +[](const TActivite& A) -> qint64 { return A.RemunerationId(); }, id)
        : std::make_shared<TQelListe<TActivite>>(false);
    FActivites->Adaptateur().SetListe(copie.get());
    // The old copy is let go once the adapter no longer uses it, as for the remunerations.
    FCopieActivites = std::move(copie);
    FPanelActivite->setVisible(visible);
    FActivites->MajBoutons();
}

void TFrameVersementDsn::AjouterLigneRemuneration(qint64 LigneServiceId)
{
    // Must be set before Ajouter, because SurDefauts reads it while the new line is being created.
    FLigneServiceAjout = LigneServiceId;
    FRemunerations->Ajouter(false);
    FRemunerations->Grille().setFocus();
}

void TFrameVersementDsn::AjouterRemuneration()
{
    if (LectureSeule())
        return;
    if (FLigneService->Count() == 0) {
        AjouterLigneRemuneration(0);
        return;
    }
    // The menu lives for this call alone and exec waits for the choice. The two actions are not
    // owned by the menu, so they outlive it, and the chosen one starts the addition through its
    // own handler.
    QMenu menu(this);
    menu.addAction(FAjoutRemContrat);
    menu.addAction(FAjoutRemLigneService);
    menu.exec(QCursor::pos());
}

void TFrameVersementDsn::AjouterRemunerationLigneService()
{
    if (LectureSeule() || FLigneService->Count() == 0)
        return;
    // With a single service line there is nothing to choose, so the list is not shown.
    if (FLigneService->Count() == 1) {
        AjouterLigneRemuneration(FLigneService->Items(0)->Id());
        return;
    }
    QStringList lignes;
    for (const auto& l : *FLigneService)
        lignes << QStringLiteral("%1=%2 (%3-%4)")
                      .arg(l->Id())
                      .arg(l->Numero(), FormatDateTime(QStringLiteral("dd/mm/yyyy"), l->DateDebut()),
                           FormatDateTime(QStringLiteral("dd/mm/yyyy"), l->DateFin()));
    QString choix;
    // Giving up the choice adds nothing.
    if (TFormChoixListe::AfficherFeuille(lignes, choix, QStringLiteral("Choix d'une ligne de service"), true))
        AjouterLigneRemuneration(choix.toLongLong());
}
