// The payment frame's "Base Assujettie" tab: the subject bases of the
// payment and, under the current one, its components and its individual
// contributions. A base names its complementary organism through the
// contract's affiliation, or leaves the organism to each contribution; a
// row is stored only once complete, and every stored, excluded or deleted
// base or contribution asks for the payments of the organisms it weighs on
// again when the frame may recompute them.
#include "dsn/screens/frames/FrameVersementDsn.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/valeurs/QelDates.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Values compared with TypeCaisse(). The complementary type selects the organisms offered on a
// base; the AGIRC-ARRCO type limits which organisms are recalculated when a base without
// affiliation is saved.
constexpr int TypeAgircArrco = 1;
constexpr int TypeComplementaire = 9;

// Both values are rounded before being compared, so 1.2341 and 1.2344 are equal (1234) while
// 1.2344 and 1.2346 differ (1234 and 1235). What counts is the rounded thousandth, not the
// distance between the values.
bool Differe(double A, double B)
{
    // To the thousandth: rates and contribution amounts show three decimals.
    return std::llround(A * 1000) != std::llround(B * 1000);
}

// An id of 0 or less means no link and gives null without a search. The callers follow chains of
// ids with it and test each result before going on. The pointer belongs to the list and must not
// be kept once the list changes.
template <class T>
T* ParId(TQelListe<T>& Liste, qint64 Id)
{
    return Id > 0 ? Liste.Trouver([Id](const T& E) { return E.Id() == Id; }) : nullptr;
}

} // namespace

// Builds the tab as one master list, the bases, with two detail lists under it, the components and
// the contributions. The columns come first, then the rules for complete rows, the defaults, the
// chain of saves and reloads, and last the storage calls. The lambdas rely on one another's
// checks, so change them together.
void TFrameVersementDsn::CreerBasesAssujetties()
{
    using O = TListeVersementDsn::TOptions;
    QWidget* boutons = nullptr;
    QWidget* onglet = CreerOnglet(QStringLiteral("TabSheetBaseAssujettie"), QStringLiteral("Base Assujettie"), boutons);
    // After "Revenu Net", as the payment's lists are listed.
    FOnglets->tabBar()->moveTab(FOnglets->indexOf(onglet),
                                FOnglets->indexOf(Onglet(QStringLiteral("TabSheetRevenuNet"))) + 1);
    FBases = CreerListe(onglet, boutons, QStringLiteral("BA"), TBaseAssujettie::Descripteur(),
                        O{onglet, QStringLiteral("Code"), QStringLiteral("Le type doit être renseigné !"),
                          QStringLiteral("Êtes-vous sûr de vouloir %1 la base assujettie ?"), 6, 5, 6, true, true});
    // The help states in words the rule that SurComplete and SurCelluleVerrouillee apply to
    // contributions further down; a change to one calls for a change to the other.
    QAction* aide =
        CreerAction(QStringLiteral("XPBitBtnAideCaisse"), QStringLiteral("Aide"), QStringLiteral("Aide"), 39, [this] {
            QelMessageDlg::Afficher(QStringLiteral("Pour les informations à destination d'un organisme "
                                                   "complémentaire, l'organisme doit être renseigné au niveau de "
                                                   "la base assujettie. \nPour les autres, l'organisme doit être "
                                                   "renseigné au niveau de la cotisation individuelle."),
                                    mtInformation, mbOK, 0, 0, this);
        });
    // Inserting at count minus one puts the button before the row's last item: with four items it
    // goes to index 3. The cast needs the row's layout to be a QHBoxLayout.
    auto* rangee = static_cast<QHBoxLayout*>(boutons->layout());
    rangee->insertWidget(rangee->count() - 1, CreerBouton(nullptr, QStringLiteral("XPBitBtnAideCaisse"), aide));
    TAdaptateurListeEntites& b = FBases->Adaptateur();
    b.AjouterColonne(QStringLiteral("Code"), QStringLiteral("Type"), 250);
    b.AjouterColonne(QStringLiteral("AffiliationPrevId"), QStringLiteral("Organisme"), 250);
    b.AjouterColonne(QStringLiteral("DateDebRatt"), QStringLiteral("Date de début"), 90);
    b.AjouterColonne(QStringLiteral("DateFinRatt"), QStringLiteral("Date de fin"), 90);
    b.AjouterColonne(QStringLiteral("IdCrmReg"), QStringLiteral("ID CRM"), 90);
    b.AjouterColonne(QStringLiteral("Montant"), QString(), 110, Qt::AlignRight | Qt::AlignVCenter);
    b.AjouterColonne(QStringLiteral("MontantCalc"), QStringLiteral(" "), 22);
    // These last two columns, 7 and 8, exist in the adapter only; the grid declares its own for 0
    // to 6.
    b.AjouterColonne(QStringLiteral("OrigineProd"), QStringLiteral("OrigineProd"), -2);
    b.AjouterColonne(QStringLiteral("Exclure"), QStringLiteral("Exclure"), -2);
    TQELLiveGrid& gb = FBases->Grille();
    gb.AjouterColonne(0, ncChoix);
    gb.AjouterColonne(1, ncChoix);
    gb.AjouterColonne(2, ncDate);
    gb.AjouterColonne(3, ncDate);
    gb.AjouterColonne(4, ncChaine);
    gb.AjouterColonne(5, ncMontant);
    gb.AjouterColonne(6, ncImage);
    gb.Colonnes()[0].CelluleVideAutorisee = false;
    // The organism cell holds an affiliation's id, which means nothing to the user, so only its
    // text is shown. An id of 0 is a base without affiliation and appears as an empty cell.
    gb.Colonnes()[1].AfficherCode = false;
    gb.Colonnes()[1].ZeroVide = true;
    LierGrilleAdaptateur(gb, b);
    FBases->TexteExclue = true;
    FBases->MessageIncomplet = MessageBaseIncomplete;

    QWidget* boutonsCplt = nullptr;
    // Kept in a member, like the contributions' panel, because the loading methods hide it when
    // there is no base or the base is excluded.
    FPanelCplts = CreerPanneau(onglet, QStringLiteral("PanelCpltBA"), QStringLiteral("Composants de base assujettie"),
                               boutonsCplt);
    FCplts = CreerListe(FPanelCplts, boutonsCplt, QStringLiteral("CpltBA"), TCpltBaseAssujettie::Descripteur(),
                        O{onglet, QStringLiteral("TypeCba"), QStringLiteral("Le type doit être renseigné !"),
                          QStringLiteral("Êtes-vous sûr de vouloir %1 la ligne de composant de base assujettie ?"), 3,
                          1, 3, true, true});
    TAdaptateurListeEntites& c = FCplts->Adaptateur();
    c.AjouterColonne(QStringLiteral("TypeCba"), QStringLiteral("Type"), 250);
    c.AjouterColonne(QStringLiteral("IdCrmReg"), QStringLiteral("ID CRM"), 90);
    c.AjouterColonne(QStringLiteral("Montant"), QString(), 110, Qt::AlignRight | Qt::AlignVCenter);
    c.AjouterColonne(QStringLiteral("MontantCalc"), QStringLiteral(" "), 22);
    c.AjouterColonne(QStringLiteral("OrigineProd"), QStringLiteral("OrigineProd"), -2);
    c.AjouterColonne(QStringLiteral("Exclure"), QStringLiteral("Exclure"), -2);
    TQELLiveGrid& gc = FCplts->Grille();
    gc.AjouterColonne(0, ncChoix);
    gc.AjouterColonne(1, ncChaine);
    gc.AjouterColonne(2, ncMontant);
    gc.AjouterColonne(3, ncImage);
    LierGrilleAdaptateur(gc, c);
    FCplts->TexteExclue = true;
    FCplts->MessageIncomplet = MessageComposantIncomplet;

    QWidget* boutonsCot = nullptr;
    FPanelCotisations =
        CreerPanneau(onglet, QStringLiteral("PanelCotPro"), QStringLiteral("Cotisations individuelles"), boutonsCot);
    FCotisations = CreerListe(
        FPanelCotisations, boutonsCot, QStringLiteral("CotPro"), TCotisationProportionnelle::Descripteur(),
        O{onglet, QStringLiteral("Code"), QStringLiteral("Le code doit être renseigné !"),
          QStringLiteral("Êtes-vous sûr de vouloir %1 la ligne de cotisation individuelle ?"), 7, 2, 7, true, true});
    TAdaptateurListeEntites& k = FCotisations->Adaptateur();
    k.AjouterColonne(QStringLiteral("Code"), QString(), 250);
    k.AjouterColonne(QStringLiteral("DeclarationContratCaisseId"), QStringLiteral("Organisme"), 200);
    k.AjouterColonne(QStringLiteral("Insee"), QStringLiteral("Code INSEE"), 80);
    k.AjouterColonne(QStringLiteral("IdCrmReg"), QStringLiteral("ID CRM"), 80);
    k.AjouterColonne(QStringLiteral("TxCot"), QStringLiteral("Tx cotisation"), 95, Qt::AlignRight | Qt::AlignVCenter);
    k.AjouterColonne(QStringLiteral("AssMontant"), QStringLiteral("Mtt assiette"), 110,
                     Qt::AlignRight | Qt::AlignVCenter);
    k.AjouterColonne(QStringLiteral("CotMontant"), QStringLiteral("Mtt cotisation"), 110,
                     Qt::AlignRight | Qt::AlignVCenter);
    k.AjouterColonne(QStringLiteral("AssMontantCalc"), QStringLiteral(" "), 22);
    // Adapter columns 8 to 11, again without a counterpart in the grid, which stops at 7. The loop
    // variable is a column name and has nothing to do with the data cache.
    for (const char* cache : {"CotMontantCalc", "TxCotCalc", "OrigineProd", "Exclure"})
        k.AjouterColonne(QString::fromLatin1(cache), QString(), -2);
    TQELLiveGrid& gk = FCotisations->Grille();
    gk.AjouterColonne(0, ncChoix);
    gk.AjouterColonne(1, ncChoix);
    gk.AjouterColonne(2, ncChaine);
    gk.AjouterColonne(3, ncChaine);
    for (int col = 4; col <= 6; ++col)
        gk.AjouterColonne(col, ncMontant);
    gk.AjouterColonne(7, ncImage);
    gk.Colonnes()[1].AfficherCode = false;
    gk.Colonnes()[1].ZeroVide = true;
    LierGrilleAdaptateur(gk, k);
    // The rate (4) and the contribution amount (6) show three decimals, in line with the precision
    // used by Differe; the base amount (5) is not among them.
    FCotisations->ColonnesMilliers3 = {4, 6};
    FCotisations->TexteExclue = true;
    FCotisations->MessageIncomplet = MessageCotisationIncomplete;
    // The three lists share the tab's height.
    auto* mise = static_cast<QVBoxLayout*>(onglet->layout());
    // Equal factors give each part a third of the spare height. A hidden panel takes no room, so
    // the bases have the whole tab when both panels are hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{&gb, FPanelCplts, FPanelCotisations})
        mise->setStretchFactor(w, 1);

    // Asks the adapter again at each call instead of keeping a pointer, because the current row
    // changes as the user moves, adds and deletes. It gives null when there is no current base.
    const auto baseCourante = [this] { return FBases->Adaptateur().CourantDe<TBaseAssujettie>(); };
    // Complete rows only reach the base.
    FBases->SurComplete = [](const TEntiteBase& E) {
        // The amount and the organism are not required, so a base at zero or without affiliation
        // is still complete. A type made of spaces counts as empty.
        const auto& base = static_cast<const TBaseAssujettie&>(E);
        return !base.Code().trimmed().isEmpty() && base.DateDebRatt() != 0 && base.DateFinRatt() != 0;
    };
    // The base's id must be known, which is why a new component first has its base stored, through
    // SurAvantAjout below.
    FCplts->SurComplete = [](const TEntiteBase& E) {
        const auto& cplt = static_cast<const TCpltBaseAssujettie&>(E);
        return cplt.BaseAssujettieId() != 0 && !cplt.TypeCba().trimmed().isEmpty();
    };
    FCotisations->SurComplete = [this](const TEntiteBase& E) {
        const auto& cot = static_cast<const TCotisationProportionnelle&>(E);
        // The base is looked up by the contribution's own id and not taken from the current row.
        // With affiliation 12 on the base, a contribution without organism is complete; with 0 on
        // the base, it is complete only if it names an organism itself.
        const TBaseAssujettie* base = ParId(Cache()->GetBasesAssujetties(FDsnId), cot.BaseAssujettieId());
        return cot.BaseAssujettieId() != 0 && !cot.Code().trimmed().isEmpty()
            && ((base && base->AffiliationPrevId() != 0) || cot.DeclarationContratCaisseId() != 0);
    };
    // Under a base with an affiliation, the organism is the base's.
    FCotisations->SurCelluleVerrouillee = [baseCourante](int ACol, const TEntiteBase&) {
        // Column 1 is the organism. It stays open when the base has no affiliation, since
        // SurComplete then requires the contribution to fill it.
        const TBaseAssujettie* base = baseCourante();
        return ACol == 1 && base && base->AffiliationPrevId() != 0;
    };

    // The payment's id makes the base part of this payment on the next load. The dates default to
    // the first and last day of the declaration's month, which already meets the date part of
    // SurComplete.
    FBases->SurDefauts = [this](TEntiteBase& E) {
        auto& base = static_cast<TBaseAssujettie&>(E);
        const TDateTime mois = Dsn()->DateMois();
        base.SetVersementId(FVersement->Id());
        base.SetDateDebRatt(PremierJourDuMois(mois));
        base.SetDateFinRatt(DernierJourDuMois(mois));
    };
    FBases->SurAvantAjout = [this] {
        // The details are validated while their base is still the current one, then the bases
        // themselves. The answer is a constant true, so a refusal can stop the addition only by
        // throwing.
        ValiderCpltsBasesAssujetties();
        ValiderCotisationsProportionnelles();
        ValiderBasesAssujetties();
        return true;
    };
    // Leaving a base: its children stored first, their refusal shown.
    FBases->SurControleSuite = [this] {
        // An EAbort goes on as it is, without a message. Another refusal is shown to the user and
        // then turned into an EAbort, so the caller receives the same signal in both cases. The
        // EAbort clause must stay first, or the general one could catch it and display it.
        try {
            ValiderCotisationsProportionnelles();
            ValiderCpltsBasesAssujetties();
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& e) {
            QelMessageDlg::Afficher(e.Message(), mtError, mbOK, 0, 0, this);
            throw EAbort();
        }
    };
    // Both details follow the current base, so each move replaces their lists and shows or hides
    // their panels.
    FBases->SurApresMouvement = [this] {
        ChargerCpltBaseAssujettie();
        ChargerCotisationProportionnelle();
    };
    FBases->SurApresSauver = [this](TEntiteBase& E, bool) { DoCalculer(static_cast<TBaseAssujettie&>(E)); };
    // Passing true widens the recalculation for a base without affiliation: excluding it touches
    // the sums of each organism its contributions name, not just the AGIRC-ARRCO ones.
    FBases->SurApresExclusion = [this](TEntiteBase& E) { DoCalculer(static_cast<TBaseAssujettie&>(E), true); };
    // A deleted base's components and contributions went with it.
    FBases->SurApresSuppression = [this](const TEntiteBase& E) {
        const auto& base = static_cast<const TBaseAssujettie&>(E);
        // Must run before the contributions are extracted below. For a base without affiliation,
        // DoCalculer finds the organisms through those very contributions, and afterwards it would
        // find none.
        DoCalculer(base, true);
        const qint64 id = base.Id();
        auto& cplts = Cache()->GetCpltsBasesAssujetties(FDsnId);
        // Each turn removes the row it has just found, so the loop ends when no component refers
        // to the deleted base. The contributions are treated in the same way.
        while (const auto* c = cplts.Trouver([id](const TCpltBaseAssujettie& C) { return C.BaseAssujettieId() == id; }))
            cplts.Extract(c);
        auto& cots = Cache()->GetCotisationsProportionnelles(FDsnId);
        while (const auto* c =
                   cots.Trouver([id](const TCotisationProportionnelle& C) { return C.BaseAssujettieId() == id; }))
            cots.Extract(c);
        // The displayed copies may still hold the rows just extracted, so both are rebuilt from
        // the cache for the base that is now current.
        ChargerCpltBaseAssujettie();
        ChargerCotisationProportionnelle();
    };
    // Saving and deleting a contribution lead to the same recalculation, which needs only the
    // organism the row depends on.
    FCotisations->SurApresSauver = [this](TEntiteBase& E, bool) {
        DoCalculerCotisation(static_cast<TCotisationProportionnelle&>(E));
    };
    FCotisations->SurApresSuppression = [this](const TEntiteBase& E) {
        DoCalculerCotisation(static_cast<const TCotisationProportionnelle&>(E));
    };

    // Pending entries of the base are applied first, and the current base is read only afterwards,
    // so that an id given by this very save counts. A base still at 0 makes the answer false, as
    // its details would have no id to refer to.
    const auto sousBaseStockee = [this, baseCourante] {
        FBases->Adaptateur().ApplyUpdates();
        const TBaseAssujettie* base = baseCourante();
        return base && base->Id() != 0;
    };
    // An excluded base accepts no new details. A base not yet stored passes this test, because
    // storing it is left to sousBaseStockee at the moment of the addition.
    const auto basePresente = [baseCourante] {
        const TBaseAssujettie* base = baseCourante();
        return base && !base->Exclure();
    };
    FCplts->SurAjoutPermis = basePresente;
    FCotisations->SurAjoutPermis = basePresente;
    FCplts->SurAvantAjout = sousBaseStockee;
    FCotisations->SurAvantAjout = [this, sousBaseStockee] {
        // The base is stored before the contributions are validated, since SurComplete looks it up
        // in the cache. The answer reports only on the base; a refused contribution has to show
        // itself by throwing.
        const bool stockee = sousBaseStockee();
        ValiderCotisationsProportionnelles();
        return stockee;
    };
    // The current base is used without a test: SurAjoutPermis has required one and SurAvantAjout
    // has made sure it has an id. Without those two checks this would follow a null pointer or
    // attach the row to base 0.
    FCplts->SurDefauts = [baseCourante](TEntiteBase& E) {
        static_cast<TCpltBaseAssujettie&>(E).SetBaseAssujettieId(baseCourante()->Id());
    };
    FCotisations->SurDefauts = [baseCourante](TEntiteBase& E) {
        static_cast<TCotisationProportionnelle&>(E).SetBaseAssujettieId(baseCourante()->Id());
    };

    // A contribution's three calculated values.
    FCotisations->SurDiffereProduction = [](const TEntiteBase& E) {
        // One value out of three is enough to mark the row. A rate of 3.4504 against 3.45 is no
        // difference, as both round to 3450 thousandths, but 3.455 is one.
        const auto& c = static_cast<const TCotisationProportionnelle&>(E);
        return Differe(c.TxCot(), c.TxCotCalc()) || Differe(c.AssMontant(), c.AssMontantCalc())
            || Differe(c.CotMontant(), c.CotMontantCalc());
    };
    // The three texts go through a single call to arg, which replaces the three markers in one
    // pass.
    FCotisations->SurTexteValeursCalculees = [](const TEntiteBase& E) {
        const auto& c = static_cast<const TCotisationProportionnelle&>(E);
        return QStringLiteral("Taux de cotisation: %1\nMontant Assiette: %2\nMontant Cotisation: %3")
            .arg(FormatFloat(QStringLiteral("0.00"), c.TxCotCalc()),
                 FormatFloat(QStringLiteral("0.00"), c.AssMontantCalc()),
                 FormatFloat(QStringLiteral("0.00"), c.CotMontantCalc()));
    };
    // The three values are put back together, so SurDiffereProduction answers false for the row
    // afterwards.
    FCotisations->SurRestaurer = [](TEntiteBase& E) {
        auto& c = static_cast<TCotisationProportionnelle&>(E);
        c.SetTxCot(c.TxCotCalc());
        c.SetAssMontant(c.AssMontantCalc());
        c.SetCotMontant(c.CotMontantCalc());
    };

    using S = TServiceQelPaieAbstrait;
    // As each list works on the cache and on its displayed copy, the getter and the member given
    // here must be those used by its loading method.
    FBases->SetOperations(TListeVersementDsn::Operations<TBaseAssujettie>(
        FCacheListes, FDsnId, &S::SauverBaseAssujettie, &S::AjouterBaseAssujettie, &S::SupprimerBaseAssujettie,
        &TCacheQelPaie::GetBasesAssujetties, FCopieBases));
    FCplts->SetOperations(TListeVersementDsn::Operations<TCpltBaseAssujettie>(
        FCacheListes, FDsnId, &S::SauverCpltBaseAssujettie, &S::AjouterCpltBaseAssujettie,
        &S::SupprimerCpltBaseAssujettie, &TCacheQelPaie::GetCpltsBasesAssujetties, FCopieCplts));
    FCotisations->SetOperations(TListeVersementDsn::Operations<TCotisationProportionnelle>(
        FCacheListes, FDsnId, &S::SauverCotisationProportionnelle, &S::AjouterCotisationProportionnelle,
        &S::SupprimerCotisationProportionnelle, &TCacheQelPaie::GetCotisationsProportionnelles, FCopieCotisations));
}

// Gives the choices for the organism of a base: one pair for each usable affiliation of the
// current contract, and an empty list without a contract. Each affiliation leads to a link between
// contract and organism, and that link to the organism.
std::vector<std::pair<qint64, QString>> TFrameVersementDsn::ObtenirListeOrgsComp() const
{
    std::vector<std::pair<qint64, QString>> liste;
    if (!FDeclContrat)
        return liste;
    TCacheQelPaie& cache = *Cache();
    auto& organismes = cache.GetDeclarationsCaisses(FDsnId);
    auto& liens = cache.GetDeclarationsContratsCaisses(FDsnId);
    const qint64 contrat = FDeclContrat->Id();
    for (const auto& a : cache.GetAffiliationsPrevs(FDsnId)) {
        if (a->DeclarationContratId() != contrat)
            continue;
        const TDeclarationContratCaisse* lien = ParId(liens, a->DeclarationContratCaisseId());
        // A missing link or organism drops the affiliation from the choices, as does an organism
        // of another type.
        const TDeclarationCaisse* organisme = lien ? ParId(organismes, lien->DeclarationCaisseId()) : nullptr;
        if (!organisme || organisme->TypeCaisse() != TypeComplementaire)
            continue;
        // The key is the affiliation's id, because that is what a base stores. The reference is
        // added only when there is one: label "Prévoyance" and reference "A12" give "Prévoyance -
        // A12".
        liste.emplace_back(a->Id(),
                           lien->Reference().isEmpty()
                               ? organisme->Libelle()
                               : organisme->Libelle() + QStringLiteral(" - ") + lien->Reference());
    }
    return liste;
}

// Fills the organism choices of the contributions with the links of the whole declaration,
// whatever their contract or type. The key is the link's id, which a contribution stores, and not
// the organism's.
void TFrameVersementDsn::ChargerOrganismesCotisations()
{
    TCacheQelPaie& cache = *Cache();
    auto& organismes = cache.GetDeclarationsCaisses(FDsnId);
    QStringList lignes;
    for (const auto& l : cache.GetDeclarationsContratsCaisses(FDsnId)) {
        // A link whose organism is missing shows its reference.
        const TDeclarationCaisse* organisme = ParId(organismes, l->DeclarationCaisseId());
        // The id is inserted first and the text last, so a percent sign in a label is not taken
        // for a marker.
        lignes << QStringLiteral("%1=%2").arg(l->Id()).arg(organisme ? organisme->Libelle() : l->Reference());
    }
    FCotisations->Grille().Colonnes()[1].ListeValeurs = lignes;
}

// Loads the tab for the current payment, which must be set. The organism choices are prepared
// before the rows that use them, and the details come last because they depend on the current
// base.
void TFrameVersementDsn::ChargerBasesAssujetties(bool Visible)
{
    AfficherOnglet(QStringLiteral("TabSheetBaseAssujettie"), Visible);
    FListeOrgsComp = Visible ? ObtenirListeOrgsComp() : std::vector<std::pair<qint64, QString>>();
    QStringList orgs;
    for (const auto& [id, texte] : FListeOrgsComp)
        orgs << QStringLiteral("%1=%2").arg(id).arg(texte);
    // Set even when the tab is hidden, in which case the choices are emptied.
    FBases->Grille().Colonnes()[1].ListeValeurs = orgs;
    const qint64 id = FVersement->Id();
    std::shared_ptr<TQelListe<TBaseAssujettie>> bases = Visible
        ? Enfants(Cache()->GetBasesAssujetties(FDsnId), &CleVersement<TBaseAssujettie>, id)
        : std::make_shared<TQelListe<TBaseAssujettie>>(false);
    // Sorted by type code, ignoring case, before the adapter receives the list, so the grid never
    // sees the unsorted order.
    bases->Sort([](const TBaseAssujettie& A, const TBaseAssujettie& B) {
        return A.Code().compare(B.Code(), Qt::CaseInsensitive);
    });
    // The pointer is handed over before the move, for the adapter must leave the old list before
    // the member may release it.
    FBases->Adaptateur().SetListe(bases.get());
    FCopieBases = std::move(bases);
    if (Visible)
        ChargerOrganismesCotisations();
    ChargerCpltBaseAssujettie();
    ChargerCotisationProportionnelle();
}

// Distinguishes three cases. Without a base, or with an excluded one, the panel is hidden and the
// adapter emptied. A base not yet stored shows the panel with no rows. A stored base, say with id
// 8, shows the components whose base id is 8.
void TFrameVersementDsn::ChargerCpltBaseAssujettie()
{
    if (!Cache() || !FVersement)
        return;
    const auto* base = FBases->Adaptateur().CourantDe<TBaseAssujettie>();
    const bool visible = base && !base->Exclure();
    const qint64 id = base ? base->Id() : 0;
    std::shared_ptr<TQelListe<TCpltBaseAssujettie>> copie = visible && id != 0
        ? Enfants(Cache()->GetCpltsBasesAssujetties(FDsnId), &CleBaseAssujettie<TCpltBaseAssujettie>, id)
        : std::make_shared<TQelListe<TCpltBaseAssujettie>>(false);
    // The adapter is moved off the old copy in both branches before FCopieCplts is replaced, so it
    // is not left pointing to a list that may have been freed.
    if (visible)
        FCplts->Adaptateur().SetListe(copie.get());
    else
        FCplts->Adaptateur().Vider();
    FCopieCplts = std::move(copie);
    FPanelCplts->setVisible(visible);
    FCplts->MajBoutons();
}

// Follows the same three cases as the components. The contributions of an excluded base are only
// kept off the screen; their cache rows are not touched here.
void TFrameVersementDsn::ChargerCotisationProportionnelle()
{
    if (!Cache() || !FVersement)
        return;
    const auto* base = FBases->Adaptateur().CourantDe<TBaseAssujettie>();
    const bool visible = base && !base->Exclure();
    const qint64 id = base ? base->Id() : 0;
    std::shared_ptr<TQelListe<TCotisationProportionnelle>> copie = visible && id != 0
        ? Enfants(Cache()->GetCotisationsProportionnelles(FDsnId), &CleBaseAssujettie<TCotisationProportionnelle>, id)
        : std::make_shared<TQelListe<TCotisationProportionnelle>>(false);
    // An empty list and an emptied adapter are not the same thing here: the first still belongs to
    // a visible panel that can receive rows, the second goes with a hidden one.
    if (visible)
        FCotisations->Adaptateur().SetListe(copie.get());
    else
        FCotisations->Adaptateur().Vider();
    FCopieCotisations = std::move(copie);
    FPanelCotisations->setVisible(visible);
    FCotisations->MajBoutons();
}

// A refusal may come out of this as an exception, which SurControleSuite turns into a message when
// the user leaves the base.
void TFrameVersementDsn::ValiderCotisationsProportionnelles()
{
    FCotisations->ValiderLignes();
}

void TFrameVersementDsn::ValiderBasesAssujetties()
{
    FBases->ValiderLignes();
}

void TFrameVersementDsn::ValiderCpltsBasesAssujetties()
{
    FCplts->ValiderLignes();
}

// Asks the service for a new calculation of each organism, then invalidates the cached payments
// once at the end, so that the next reading takes in the whole set. An empty list leaves the cache
// as it is. The pointers are followed without a test, so callers must filter out nulls.
void TFrameVersementDsn::Recalculer(const std::vector<const TDeclarationCaisse*>& Organismes)
{
    if (Organismes.empty())
        return;
    for (const TDeclarationCaisse* o : Organismes)
        Cache()->Service().CalculerVersementsOpsDeclarationCaisse(*o);
    Cache()->InvaliderVersementsOps(FDsnId);
}

// Finds the organisms a base weighs on and has their payments recalculated. A base with an
// affiliation weighs on that affiliation's organism alone; otherwise its contributions name the
// organisms. Nothing happens when the frame is not allowed to recalculate.
void TFrameVersementDsn::DoCalculer(const TBaseAssujettie& Base, bool Retiree)
{
    if (!FAutoriserCalculCaisse)
        return;
    TCacheQelPaie& cache = *Cache();
    auto& organismes = cache.GetDeclarationsCaisses(FDsnId);
    auto& liens = cache.GetDeclarationsContratsCaisses(FDsnId);
    if (Base.AffiliationPrevId() > 0) {
        // Each step of the chain may fail, and null is carried to the end. The list is then empty
        // and Recalculer does nothing.
        const TAffiliationPrev* a = ParId(cache.GetAffiliationsPrevs(FDsnId), Base.AffiliationPrevId());
        const TDeclarationContratCaisse* lien = a ? ParId(liens, a->DeclarationContratCaisseId()) : nullptr;
        const TDeclarationCaisse* organisme = lien ? ParId(organismes, lien->DeclarationCaisseId()) : nullptr;
        Recalculer(organisme ? std::vector<const TDeclarationCaisse*>{organisme}
                             : std::vector<const TDeclarationCaisse*>{});
        // With an affiliation, neither the contributions nor Retiree play a part.
        return;
    }
    // Without affiliation: the AGIRC-ARRCO organisms its contributions name,
    // all of them when the contributions leave or join the sums.
    std::vector<qint64> liensCotises;
    // Collects the links named by the base's contributions in the cache. Repeats do no harm, as
    // the list is only searched: links 3, 3 and 8 that both lead to organism 5 still give one
    // recalculation, because the last loop goes through the organisms themselves.
    for (const auto& c : cache.GetCotisationsProportionnelles(FDsnId))
        if (c->BaseAssujettieId() == Base.Id() && c->DeclarationContratCaisseId() != 0)
            liensCotises.push_back(c->DeclarationContratCaisseId());
    std::vector<qint64> organismesCotises;
    for (const auto& l : liens)
        if (std::find(liensCotises.begin(), liensCotises.end(), l->Id()) != liensCotises.end())
            organismesCotises.push_back(l->DeclarationCaisseId());
    std::vector<const TDeclarationCaisse*> aRecalculer;
    // On a plain save only AGIRC-ARRCO organisms pass; with Retiree set the type no longer
    // matters. In both cases the organism must be named by one of the contributions.
    for (const auto& o : organismes)
        if ((Retiree || o->TypeCaisse() == TypeAgircArrco)
            && std::find(organismesCotises.begin(), organismesCotises.end(), o->Id()) != organismesCotises.end())
            aRecalculer.push_back(o.get());
    Recalculer(aRecalculer);
}

// Recalculates the single organism a contribution weighs on, after a save or a deletion. It works
// from the ids in the row it is given, so the row itself need no longer be in the cache.
void TFrameVersementDsn::DoCalculerCotisation(const TCotisationProportionnelle& Cotisation)
{
    if (!FAutoriserCalculCaisse)
        return;
    TCacheQelPaie& cache = *Cache();
    auto& liens = cache.GetDeclarationsContratsCaisses(FDsnId);
    const TDeclarationContratCaisse* lien = nullptr;
    // A contribution at 0 takes its organism from the base's affiliation, the counterpart of the
    // locked cell in the grid. Its own link is used otherwise, without looking at the base.
    if (Cotisation.DeclarationContratCaisseId() == 0) {
        const TBaseAssujettie* base = ParId(cache.GetBasesAssujetties(FDsnId), Cotisation.BaseAssujettieId());
        const TAffiliationPrev* a =
            base ? ParId(cache.GetAffiliationsPrevs(FDsnId), base->AffiliationPrevId()) : nullptr;
        lien = a ? ParId(liens, a->DeclarationContratCaisseId()) : nullptr;
    } else {
        lien = ParId(liens, Cotisation.DeclarationContratCaisseId());
    }
    const TDeclarationCaisse* organisme =
        lien ? ParId(cache.GetDeclarationsCaisses(FDsnId), lien->DeclarationCaisseId()) : nullptr;
    // A chain broken at some step gives an empty list, which Recalculer ignores without touching
    // the cache.
    Recalculer(organisme ? std::vector<const TDeclarationCaisse*>{organisme}
                         : std::vector<const TDeclarationCaisse*>{});
}
