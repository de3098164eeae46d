// The payment frame's corrections of earlier affiliations: the periods of a
// wrong affiliation to a complementary pension scheme with, under the
// current one, the bases wrongly declared to it ("Affiliation à tort"), and
// the bases wrongly declared to a basic sickness or old-age scheme
// ("Maladie/Vieillesse à tort"). Always entered by hand: a removal deletes.
#include "dsn/screens/frames/FrameVersementDsn.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/valeurs/QelDates.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QTabWidget>

namespace {

// Shared by the two lists of bases; the list of periods has no code column and passes empty texts
// in the places of the column name and message.
const QString MessageCodeATort = QStringLiteral("Le code doit être renseigné !");
const QString QuestionBaseATort = QStringLiteral("Voulez-vous supprimer la base assujettie déclarée à tort ?");

// Code, dates, amount and contract number: the two base grids' columns.
void ColonnesBase(TAdaptateurListeEntites& A, TQELLiveGrid& G, const QString& TitreCode)
{
    // Both sides are declared in the same order because the grid's columns are given by index: 0
    // is the code, 1 and 2 the dates, 3 the amount and 4 the contract number. Moving a column on
    // one side alone would put, for example, the amount under a date format.
    A.AjouterColonne(QStringLiteral("Code"), TitreCode, 250);
    A.AjouterColonne(QStringLiteral("DateDebRatt"), QStringLiteral("Date de début"), 90);
    A.AjouterColonne(QStringLiteral("DateFinRatt"), QStringLiteral("Date de fin"), 90);
    A.AjouterColonne(QStringLiteral("Montant"), QStringLiteral("Montant"), 110, Qt::AlignRight | Qt::AlignVCenter);
    A.AjouterColonne(QStringLiteral("NumeroContratRatt"), QStringLiteral("Numéro contrat ratt."), 150);
    G.AjouterColonne(0, ncChoix);
    G.AjouterColonne(1, ncDate);
    G.AjouterColonne(2, ncDate);
    G.AjouterColonne(3, ncMontant);
    G.AjouterColonne(4, ncChaine);
    LierGrilleAdaptateur(G, A);
}

} // namespace

// Builds the two tabs, then wires the callbacks and the storage. The first tab is a master and
// detail pair: the current row of the periods decides which bases are shown, what a new base
// starts with and whether one may be added. The second tab holds a single list, tied straight to
// the payment.
void TFrameVersementDsn::CreerATort()
{
    using O = TListeVersementDsn::TOptions;
    QWidget* boutons = nullptr;
    QWidget* onglet =
        CreerOnglet(QStringLiteral("TabSheetAffiliationATort"), QStringLiteral("Affiliation à tort"), boutons);
    // The tab's own button row stays empty: each list has its box.
    boutons->hide();
    QWidget* boutonsPer = nullptr;
    QWidget* periodes =
        CreerPanneau(onglet, QStringLiteral("PanelPerAffilRetraiteATort"),
                     QStringLiteral("Période d'affiliation à tort à un régime de retraite complémentaire"), boutonsPer);
    // A new period gets both dates from SurDefauts below, so the list asks for no code and names
    // no required column.
    FPeriodesATort = CreerListe(
        periodes, boutonsPer, QStringLiteral("PerAffilRetraiteATort"), TPerAffilRetraiteATort::Descripteur(),
        O{onglet, QString(), QString(), QStringLiteral("Voulez-vous supprimer la période d'affiliation à tort ?"), 2, 0,
          -1, false, false});
    TAdaptateurListeEntites& p = FPeriodesATort->Adaptateur();
    p.AjouterColonne(QStringLiteral("DateDeb"), QStringLiteral("Date de début"), 90);
    p.AjouterColonne(QStringLiteral("DateFin"), QStringLiteral("Date de fin"), 90);
    FPeriodesATort->Grille().AjouterColonne(0, ncDate);
    FPeriodesATort->Grille().AjouterColonne(1, ncDate);
    LierGrilleAdaptateur(FPeriodesATort->Grille(), p);

    QWidget* boutonsBase = nullptr;
    QWidget* bases = CreerPanneau(
        onglet, QStringLiteral("PanelBaseAssujRetraiteATort"),
        QStringLiteral("Base assujettie déclarée à tort pour un régime de retraite complémentaire"), boutonsBase);
    FBasesRetraiteATort =
        CreerListe(bases, boutonsBase, QStringLiteral("BaseAssujRetraiteATort"), TBaseAssujRetraiteATort::Descripteur(),
                   O{onglet, QStringLiteral("Code"), MessageCodeATort, QuestionBaseATort, 5, 0, -1, false, true});
    ColonnesBase(FBasesRetraiteATort->Adaptateur(), FBasesRetraiteATort->Grille(), QStringLiteral("Code"));

    // From here onglet and boutons stand for the second tab. Its list uses the tab's own button
    // row, which is therefore not hidden as the first tab's is.
    onglet =
        CreerOnglet(QStringLiteral("TabSheetRegVieillATort"), QStringLiteral("Maladie/Vieillesse à tort"), boutons);
    FBasesRegVieillATort =
        CreerListe(onglet, boutons, QStringLiteral("BaseAssujRegVieillATort"), TBaseAssujRegVieillATort::Descripteur(),
                   O{onglet, QStringLiteral("Code"), MessageCodeATort, QuestionBaseATort, 5, 0, -1, false, true});
    ColonnesBase(FBasesRegVieillATort->Adaptateur(), FBasesRegVieillATort->Grille(), QString());

    // The payment's id is what ChargerATort filters on, so a period without it would not come back
    // on the next load. The dates cover the whole month of the declaration: for February 2024 they
    // run from the 1st to the 29th.
    FPeriodesATort->SurDefauts = [this](TEntiteBase& E) {
        auto& per = static_cast<TPerAffilRetraiteATort&>(E);
        const TDateTime mois = Dsn()->DateMois();
        per.SetVersementId(FVersement->Id());
        per.SetDateDeb(PremierJourDuMois(mois));
        per.SetDateFin(DernierJourDuMois(mois));
    };
    // The bases shown are always those of the current period.
    FPeriodesATort->SurApresMouvement = [this] { ChargerBaseAssujRetraiteCompATort(); };
    // The period's bases are taken out of the cache by hand after it. Trouver gives one match at a
    // time and Extract removes it, which is what ends the loop: with three bases, the fourth
    // search finds nothing. The reload then replaces the displayed copy, which may still list the
    // rows just taken out.
    FPeriodesATort->SurApresSuppression = [this](const TEntiteBase& E) {
        const qint64 Id = static_cast<const TEntiteId&>(E).Id();
        auto& bases = Cache()->GetBaseAssujRetraitesATort(FDsnId);
        while (const auto* b =
                   bases.Trouver([Id](const TBaseAssujRetraiteATort& B) { return B.PerAffilRetraiteATortId() == Id; }))
            bases.Extract(b);
        ChargerBaseAssujRetraiteCompATort();
    };
    // A period counts only once it has an id. A base refers to its period by that id, so under a
    // new period still at 0 there would be nothing to attach it to.
    const auto periode = [this] {
        const auto* per = FPeriodesATort->Adaptateur().CourantDe<TPerAffilRetraiteATort>();
        return per && per->Id() != 0 ? per : nullptr;
    };
    FBasesRetraiteATort->SurAjoutPermis = [periode] { return periode() != nullptr; };
    // The period is used without a test here because SurAjoutPermis refuses an addition while
    // periode() gives null; keep the two together. A new base takes over the period's own dates,
    // so one under a period from 1 to 31 March starts with those two days.
    FBasesRetraiteATort->SurDefauts = [periode](TEntiteBase& E) {
        auto& b = static_cast<TBaseAssujRetraiteATort&>(E);
        const TPerAffilRetraiteATort* per = periode();
        b.SetPerAffilRetraiteATortId(per->Id());
        b.SetDateDebRatt(per->DateDeb());
        b.SetDateFinRatt(per->DateFin());
    };
    // These bases hang from the payment and not from a period, so only the payment's id is filled
    // in and the dates are left to the user.
    FBasesRegVieillATort->SurDefauts = [this](TEntiteBase& E) {
        static_cast<TBaseAssujRegVieillATort&>(E).SetVersementId(FVersement->Id());
    };

    using S = TServiceQelPaieAbstrait;
    // Each list receives its save, add and delete calls of the service, the getter of its cache
    // list and the member holding the rows on display. The three sets must stay matched by type.
    FPeriodesATort->SetOperations(TListeVersementDsn::Operations<TPerAffilRetraiteATort>(
        FCacheListes, FDsnId, &S::SauverPerAffilRetraiteATort, &S::AjouterPerAffilRetraiteATort,
        &S::SupprimerPerAffilRetraiteATort, &TCacheQelPaie::GetPerAffilRetraitesATort, FCopiePeriodesATort));
    FBasesRetraiteATort->SetOperations(TListeVersementDsn::Operations<TBaseAssujRetraiteATort>(
        FCacheListes, FDsnId, &S::SauverBaseAssujRetraiteATort, &S::AjouterBaseAssujRetraiteATort,
        &S::SupprimerBaseAssujRetraiteATort, &TCacheQelPaie::GetBaseAssujRetraitesATort, FCopieBasesRetraiteATort));
    FBasesRegVieillATort->SetOperations(TListeVersementDsn::Operations<TBaseAssujRegVieillATort>(
        FCacheListes, FDsnId, &S::SauverBaseAssujRegVieillATort, &S::AjouterBaseAssujRegVieillATort,
        &S::SupprimerBaseAssujRegVieillATort, &TCacheQelPaie::GetBaseAssujRegVieillsATort, FCopieBasesRegVieillATort));
}

// Shows or hides both tabs and loads their lists for the current payment. When hidden, the lists
// are replaced by empty ones so that no rows of a previous payment remain behind. The cache and
// FVersement are used without a test, so both must be set before the call.
void TFrameVersementDsn::ChargerATort(bool Visible)
{
    AfficherOnglet(QStringLiteral("TabSheetAffiliationATort"), Visible);
    AfficherOnglet(QStringLiteral("TabSheetRegVieillATort"), Visible);
    const qint64 id = FVersement->Id();
    TCacheQelPaie& cache = *Cache();
    std::shared_ptr<TQelListe<TPerAffilRetraiteATort>> periodes = Visible
        ? Enfants(cache.GetPerAffilRetraitesATort(FDsnId), &CleVersement<TPerAffilRetraiteATort>, id)
        : std::make_shared<TQelListe<TPerAffilRetraiteATort>>(false);
    // The adapter receives the raw pointer before the member takes the list over. After the move,
    // periodes would be null, and replacing the member first could free the old list while the
    // adapter still points to it.
    FPeriodesATort->Adaptateur().SetListe(periodes.get());
    FCopiePeriodesATort = std::move(periodes);
    std::shared_ptr<TQelListe<TBaseAssujRegVieillATort>> bases = Visible
        ? Enfants(cache.GetBaseAssujRegVieillsATort(FDsnId), &CleVersement<TBaseAssujRegVieillATort>, id)
        : std::make_shared<TQelListe<TBaseAssujRegVieillATort>>(false);
    FBasesRegVieillATort->Adaptateur().SetListe(bases.get());
    FCopieBasesRegVieillATort = std::move(bases);
    // Comes after the periods are in place, since it reads their current row to choose the bases.
    ChargerBaseAssujRetraiteCompATort();
}

// Reloads the bases of the current period, on a full load, when the user moves to another row and
// after a deletion. It can be reached from those callbacks, hence the early return without a cache
// or a payment.
void TFrameVersementDsn::ChargerBaseAssujRetraiteCompATort()
{
    if (!Cache() || !FVersement)
        return;
    // No current period and a period not yet stored both give 0, and 0 leads to an empty list
    // without searching the cache.
    const auto* per = FPeriodesATort->Adaptateur().CourantDe<TPerAffilRetraiteATort>();
    const qint64 id = per ? per->Id() : 0;
    // The unary plus turns the lambda into a plain function pointer, the same form as the
    // CleVersement functions given to Enfants elsewhere.
    std::shared_ptr<TQelListe<TBaseAssujRetraiteATort>> bases = id != 0
        ? Enfants(
            Cache()->GetBaseAssujRetraitesATort(FDsnId),
            +[](const TBaseAssujRetraiteATort& B) -> qint64 { return B.PerAffilRetraiteATortId(); }, id)
        : std::make_shared<TQelListe<TBaseAssujRetraiteATort>>(false);
    FBasesRetraiteATort->Adaptateur().SetListe(bases.get());
    FCopieBasesRetraiteATort = std::move(bases);
    // Whether a base may be added depends on the current period, so the buttons are brought up to
    // date even when the list is empty.
    FBasesRetraiteATort->MajBoutons();
}
