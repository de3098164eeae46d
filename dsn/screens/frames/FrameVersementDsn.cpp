/*
 * Edits one individual payment: a header of date, amounts and withholding tax above tabs that hold
 * the payment's child lists. The constructor builds the widgets, the lists, their row defaults and
 * their save operations once; ChargerFrame then fills them for a payment and can be called again
 * for another. It takes the payment's child rows from the cache into copies held by the frame, and
 * the adapters show those copies. Typed rows are posted on a tab change and again in Valider,
 * which first copies the header into the payment and saves it, then checks the lists. Changes to
 * the payment or to its tax corrections also trigger a recalculation of the fund payments.
 */
#include "dsn/screens/frames/FrameVersementDsn.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/valeurs/QelDates.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/controls/EditDate.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The header's amount rows: the edit's name, the calculated value's edit
// (empty: none), the labels of a production payment and of one entered by
// hand.
struct TLigneMontant
{
    // The names are plain ASCII and are read with fromLatin1. The labels carry accents and must go
    // through fromUtf8, or they would show garbled.
    const char* Nom;
    const char* NomCalc;
    const char* LibelleCalc;
    const char* LibelleProd;
    const char* LibelleSaisi;
};

// The order counts twice: the constructor puts the first two entries above the withholding tax and
// the others below it, and ChargerEntete pairs entry i with its own value table by index. A new
// amount must be added at the same place in both tables.
const TLigneMontant LignesMontants[] = {
    {"EditMonnaieFiscal", "EditMonnaieFiscalCalc", "Rémunération nette fiscale calculée",
     "Rémunération nette fiscale saisie", "Rémunération nette fiscale"},
    {"EditMonnaieVerse", "EditMonnaieVerseCalc", "Rémunération nette versée calculée",
     "Rémunération nette versée saisie", "Rémunération nette versée"},
    {"EditMonnaieMttNonImposable", "EditMonnaieMttNonImposableCalc", "Montant de la part non imposable calculé",
     "Montant de la part non imposable saisi", "Montant de la part non imposable"},
    {"EditMonnaieMttAbattFiscal", "EditMonnaieMttAbattFiscalCalc", "Montant abattement sur base fiscale calculé",
     "Montant abattement sur base fiscale saisi", "Montant abattement sur base fiscale"},
    {"EditMonnaieMttSoumisPas", "EditMonnaieMttSoumisPasCalc", "Montant soumis au PAS calculé",
     "Montant soumis au PAS saisi", "Montant soumis au PAS"},
};

// "EditMonnaieFiscal" is labelled by "LabelFiscal": the names the
// navigation from a control result looks for.
QString NomLibelle(const char* Edit)
{
    // Cuts the 11 characters of "EditMonnaie" and puts "Label" in front, so
    // "EditMonnaieFiscalCalc" gives "LabelFiscalCalc". The constructor names the labels with it
    // and ChargerEntete finds them with it.
    return QStringLiteral("Label") + QString::fromLatin1(Edit).mid(int(std::strlen("EditMonnaie")));
}

Currency VersCurrency(double Valeur)
{
    return Currency::FromDouble(Valeur);
}

void AfficherSaisie(TEditMonnaie& Edit, const TDoubleNullable& Valeur)
{
    // An amount that was not entered shows as an empty field, not as 0, so that LireSaisie can
    // tell the two apart when the payment is validated.
    Edit.SetMontant(Valeur.ContientValeur() ? VersCurrency(Valeur.EnDouble()) : TEditMonnaie::MontantVide);
}

// An entered amount from its text: empty is no value.
TDoubleNullable LireSaisie(const TEditMonnaie& Edit)
{
    return TDoubleNullable::DepuisTexte(Edit.text());
}

// An amount whose empty text counts as 0.
double LireMontant(const TEditMonnaie& Edit)
{
    return LireSaisie(Edit).EnDouble();
}

void ChargerCodesGrille(TQELLiveGrid& Grille, int Colonne, TCacheQelPaie& Cache, const QString& Rubrique, qint32 Phase)
{
    // A reference without the rubric's values: the codes show as they are.
    TListeValeurDSN::EssayerChargerListeLiveGrid(Grille, Colonne, Cache, Rubrique, Phase);
}

void ChargerCodesPicker(TQELEditChoixListe& Picker, TCacheQelPaie& Cache, const QString& Rubrique, qint32 Phase)
{
    // The list is emptied on failure; otherwise the picker would go on offering the values loaded
    // for an earlier declaration.
    if (!TListeValeurDSN::EssayerChargerListeEditChoixListe(Picker, Cache, Rubrique, Phase))
        Picker.SetListe({});
}

} // namespace

TFrameVersementDsn::TFrameVersementDsn(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameVersementDsn"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    FEntete = new QGroupBox(QStringLiteral("Versement individu"), this);
    FEntete->setObjectName(QStringLiteral("GroupBoxVersement"));
    auto* g = new QGridLayout(FEntete);
    g->setVerticalSpacing(2);
    auto libelle = [this](const QString& Nom, const QString& Texte) {
        auto* l = new QLabel(Texte, FEntete);
        l->setObjectName(Nom);
        return l;
    };
    // Row 1: date, number, FCTU month.
    FEditDate = new TEditDate(FEntete);
    FEditDate->setObjectName(QStringLiteral("EditDateVersement"));
    FEditDate->setFixedWidth(90);
    FLabelNumero = libelle(QStringLiteral("LabelNumero"), QStringLiteral("Numéro du versement"));
    FEditNumero = new QLineEdit(FEntete);
    FEditNumero->setObjectName(QStringLiteral("EditNumero"));
    // The number is shown but cannot be typed. Valider still reads it back from this text, so the
    // field must hold the payment's own number.
    FEditNumero->setEnabled(false);
    FEditNumero->setFixedWidth(100);
    FMoisFctu = new TQELEditChoixListe(FEntete);
    FMoisFctu->setObjectName(QStringLiteral("QELEditChoixListeMoisRattacheFCTU"));
    FMoisFctu->SetAfficherBouttonEffacer(true);
    FMoisFctu->SetNomFenetre(QStringLiteral(
        "Sélection du type de mois de la DSN mensuelle de rattachement des éléments déclarés dans le FCTU"));
    g->addWidget(libelle(QStringLiteral("LabelDateVersement"), QStringLiteral("Date de versement")), 0, 0);
    g->addWidget(FEditDate, 0, 1);
    g->addWidget(FLabelNumero, 0, 2);
    // The number and the month picker share one grid cell. ChargerEntete narrows the number from
    // 100 to 20 when the picker is shown beside it.
    auto* numero = new QWidget(FEntete);
    auto* miseNumero = new QHBoxLayout(numero);
    miseNumero->setContentsMargins(0, 0, 0, 0);
    miseNumero->addWidget(FEditNumero);
    miseNumero->addWidget(FMoisFctu, 1);
    g->addWidget(numero, 0, 3);

    // Rows 2, 3 and 7 to 9: a calculated amount and the entered one.
    int ligne = 1;
    // Grid rows count from 0. The first two amounts take rows 1 and 2; on reaching 3 the counter
    // jumps to 6, which leaves 3 to 5 for the withholding tax, and the last three amounts take 6,
    // 7 and 8.
    for (const TLigneMontant& l : LignesMontants) {
        if (ligne == 3)
            ligne = 6;
        g->addWidget(libelle(NomLibelle(l.NomCalc), QString::fromUtf8(l.LibelleCalc)), ligne, 0);
        // The calculated edit is created here and found again by name on the next line, which
        // works because FEntete is already a child of the frame. It stays disabled; only the
        // entered amount beside it is created with empty values allowed.
        Montant(FEntete, QString::fromLatin1(l.NomCalc), false)->setEnabled(false);
        g->addWidget(EditMonnaie(QString::fromLatin1(l.NomCalc)), ligne, 1);
        g->addWidget(libelle(NomLibelle(l.Nom), QString::fromUtf8(l.LibelleSaisi)), ligne, 2);
        g->addWidget(Montant(FEntete, QString::fromLatin1(l.Nom), true), ligne, 3, Qt::AlignLeft);
        ++ligne;
    }
    // Rows 4 to 6: the withholding tax.
    g->addWidget(libelle(QStringLiteral("LabelTauxPas"), QStringLiteral("Taux de prélèvement à la source")), 3, 0);
    // The rate and the tax amount have no "not entered" state, unlike the entered amounts above:
    // they are created with Vide false, and Valider reads an empty text as 0.
    g->addWidget(Montant(FEntete, QStringLiteral("EditMonnaieTauxPas"), false), 3, 1);
    g->addWidget(libelle(QStringLiteral("LabelMttPas"), QStringLiteral("Montant de prélèvement à la source")), 4, 0);
    g->addWidget(Montant(FEntete, QStringLiteral("EditMonnaieMttPas"), false), 4, 1);
    g->addWidget(
        libelle(QStringLiteral("LabelIdTauxPas"), QStringLiteral("Identifiant du taux de prélèv. à la source")), 4, 2);
    FEditIdTauxPas = new QLineEdit(FEntete);
    FEditIdTauxPas->setObjectName(QStringLiteral("EditIdTauxPas"));
    g->addWidget(FEditIdTauxPas, 4, 3);
    g->addWidget(libelle(QStringLiteral("LabelTypeTauxPas"), QStringLiteral("Type du taux de prélèvement à la source")),
                 5, 0);
    FTypeTauxPas = new TQELEditChoixListe(FEntete);
    FTypeTauxPas->setObjectName(QStringLiteral("QELEditChoixListeTypeTauxPas"));
    FTypeTauxPas->SetAfficherBouttonEffacer(true);
    FTypeTauxPas->SetNomFenetre(QStringLiteral("Sélection du type de taux de prélèvement à la source"));
    g->addWidget(FTypeTauxPas, 5, 1, 1, 3);
    g->setColumnStretch(4, 1);
    mise->addWidget(FEntete);

    FOnglets = new QTabWidget(this);
    FOnglets->setObjectName(QStringLiteral("PageControlVersement"));
    mise->addWidget(FOnglets, 1);
    // Connected before a tab exists, so adding the first one already runs this handler. Listes()
    // then skips the lists not made yet.
    connect(FOnglets, &QTabWidget::currentChanged, this, [this] {
        // What was typed on the tab left is posted.
        Executer([this] {
            for (TListeVersementDsn* l : Listes())
                l->Adaptateur().ApplyUpdates();
        });
        // Comes after the posting, since it disables the grids of the tab just left.
        ActiverOngletCourant();
    });
    CreerRemunerations();

    using O = TListeVersementDsn::TOptions;
    // CreerOnglet sets this variable to the button panel of the new tab, and CreerListe uses it at
    // once. That is why one variable serves tab after tab, and why the two calls must stay paired.
    QWidget* boutons = nullptr;
    QWidget* onglet = CreerOnglet(QStringLiteral("TabSheetPrime"), QStringLiteral("Prime"), boutons);
    // A bonus has three date columns where an income has two, so its three numbers are one higher:
    // 5, 4, 5 against 4, 3, 4. Montant lands in column 4 and MontantCalc in column 5, against 3
    // and 4.
    FPrimes = CreerListe(onglet, boutons, QStringLiteral("Prime"), TPrime::Descripteur(),
                         O{onglet, QStringLiteral("TypePrime"), QStringLiteral("Le type de prime doit être renseigné."),
                           QStringLiteral("Êtes-vous sûr de vouloir %1 la prime ?"), 5, 4, 5, false, true});
    FPrimes->Adaptateur().AjouterColonne(QStringLiteral("TypePrime"), QStringLiteral("Type"), 300);
    FPrimes->Adaptateur().AjouterColonne(QStringLiteral("DateDebRatt"), QStringLiteral("Date de début"), 90);
    FPrimes->Adaptateur().AjouterColonne(QStringLiteral("DateFinRatt"), QStringLiteral("Date de fin"), 90);
    FPrimes->Adaptateur().AjouterColonne(QStringLiteral("DateVersOrigine"), QStringLiteral("Date de versement"), 110);

    onglet = CreerOnglet(QStringLiteral("TabSheetRevenuBrut"), QStringLiteral("Revenu Brut"), boutons);
    FRevenusBruts =
        CreerListe(onglet, boutons, QStringLiteral("Revenu"), TRevenuBrut::Descripteur(),
                   O{onglet, QStringLiteral("TypeRevenu"), QStringLiteral("Le type doit être renseigné."),
                     QStringLiteral("Êtes-vous sûr de vouloir %1 la ligne de revenu brut ?"), 4, 3, 4, true, true});
    FRevenusBruts->Adaptateur().AjouterColonne(QStringLiteral("TypeRevenu"), QStringLiteral("Type"), 300);
    FRevenusBruts->Adaptateur().AjouterColonne(QStringLiteral("DateDebRatt"), QStringLiteral("Date de début"), 90);
    FRevenusBruts->Adaptateur().AjouterColonne(QStringLiteral("DateFinRatt"), QStringLiteral("Date de fin"), 90);

    onglet = CreerOnglet(QStringLiteral("TabSheetRevenuNet"), QStringLiteral("Revenu Net"), boutons);
    FRevenusNets = CreerListe(onglet, boutons, QStringLiteral("EltRevenuNet"), TRevenuNet::Descripteur(),
                              O{onglet, QStringLiteral("TypeRevenu"), QStringLiteral("Le type doit être renseigné."),
                                QStringLiteral("Êtes-vous sûr de vouloir %1 la ligne de l'élément de revenu net ?"), 4,
                                3, 4, false, true});
    FRevenusNets->Adaptateur().AjouterColonne(QStringLiteral("TypeRevenu"), QStringLiteral("Type"), 300);
    FRevenusNets->Adaptateur().AjouterColonne(QStringLiteral("DateDeb"), QStringLiteral("Date de début"), 90);
    FRevenusNets->Adaptateur().AjouterColonne(QStringLiteral("DateFin"), QStringLiteral("Date de fin"), 90);

    for (TListeVersementDsn* l : {FPrimes.get(), FRevenusBruts.get(), FRevenusNets.get()}) {
        TAdaptateurListeEntites& a = l->Adaptateur();
        // Taken before the shared columns are added, so it is the index Montant will get. For
        // bonuses it is 4: columns 1 to 3 are dates, 4 the amount, 5 the image. For incomes it is
        // 3: dates in 1 and 2, amount in 3, image in 4.
        const int dates = a.Colonnes().size();
        a.AjouterColonne(QStringLiteral("Montant"), QStringLiteral("Montant"), 110, Qt::AlignRight | Qt::AlignVCenter);
        a.AjouterColonne(QStringLiteral("MontantCalc"), QStringLiteral(" "), 22);
        a.AjouterColonne(QStringLiteral("OrigineProd"), QStringLiteral("OrigineProd"), -2);
        a.AjouterColonne(QStringLiteral("Exclure"), QStringLiteral("Exclure"), -2);
        TQELLiveGrid& grille = l->Grille();
        grille.AjouterColonne(0, ncChoix);
        for (int c = 1; c < dates; ++c)
            grille.AjouterColonne(c, ncDate);
        grille.AjouterColonne(dates, ncMontant);
        grille.AjouterColonne(dates + 1, ncImage);
        LierGrilleAdaptateur(grille, a);
    }

    onglet = CreerOnglet(QStringLiteral("TabSheetRegularisationPas"), QStringLiteral("Régularisation PAS"), boutons);
    FRegularisations =
        CreerListe(onglet, boutons, QStringLiteral("RegPas"), TRegularisationPas::Descripteur(),
                   O{onglet, QString(), QString(), QStringLiteral("Voulez-vous supprimer cette régularisation ?"), 11,
                     0, -1, false, false});
    {
        TAdaptateurListeEntites& a = FRegularisations->Adaptateur();
        a.AjouterColonne(QStringLiteral("DateMois"), QStringLiteral("Mois de l'erreur"), 100);
        a.AjouterColonne(QStringLiteral("TypeRegPas"), QStringLiteral("Type d'erreur"), 200);
        // Nine members follow the month and the type, so they fill columns 2 to 10, the range the
        // loop below marks as amounts. A tenth member needs that bound raised, and the 11 passed
        // to CreerListe as well.
        const std::pair<const char*, const char*> montants[] = {{"NetFiscalEcart", "Régul. rém. nette fiscale"},
                                                                {"NetFiscalErreur", "Rém. nette fiscale déclarée"},
                                                                {"TauxEcart", "Régul. taux"},
                                                                {"TauxErreur", "Taux déclaré"},
                                                                {"Mtt", "Régul. montant"},
                                                                {"MttNonImposable", "Régul. mtt. part non imp."},
                                                                {"MttAbattementFiscal", "Régul. abatt. / base fiscale"},
                                                                {"MttSoumisPas", "Régul. mtt. soumis au PAS"},
                                                                {"MttSoumisPasErr", "Mtt. soumis au PAS decl."}};
        for (const auto& [membre, titre] : montants)
            a.AjouterColonne(QString::fromLatin1(membre), QString::fromUtf8(titre), 110,
                             Qt::AlignRight | Qt::AlignVCenter);
        a.AjouterColonne(QStringLiteral("Id"), QStringLiteral("Id"), -2);
        TQELLiveGrid& grille = FRegularisations->Grille();
        grille.AjouterColonne(0, ncDateSansJour);
        grille.AjouterColonne(1, ncChoix);
        for (int c = 2; c <= 10; ++c)
            grille.AjouterColonne(c, ncMontant);
        LierGrilleAdaptateur(grille, a);
        ElargirColonnesAuxTitres(grille, a);
    }

    // The lists used directly below, FActivites and FBases among them, must exist once these two
    // calls return: from here on they are dereferenced without a test.
    CreerATort();
    CreerBasesAssujetties();
    // Grids and their lists named otherwise than their buttons: the
    // navigation from a control result finds them by these names.
    FActivites->Grille().setObjectName(QStringLiteral("QELLiveGridActivite"));
    FActivites->Adaptateur().setObjectName(QStringLiteral("AdapterBindSourceActivite"));
    // This list was made with the suffix "EltRevenuNet", which its buttons and actions keep; only
    // the grid takes the shorter name.
    FRevenusNets->Grille().setObjectName(QStringLiteral("QELLiveGridRevenuNet"));
    FRegularisations->Grille().setObjectName(QStringLiteral("QELLiveGridRegularisationPas"));
    FRegularisations->Adaptateur().setObjectName(QStringLiteral("AdapterBindSourceRegularisationPas"));
    FBases->Grille().setObjectName(QStringLiteral("QELLiveGridBaseAssujettie"));
    FBases->Adaptateur().setObjectName(QStringLiteral("AdapterBindSourceBaseAssujettie"));

    // These grids leave a key alone while their list has no current row:
    // no key acts on a row that is not there.
    for (TListeVersementDsn* l : {FRemunerations.get(), FActivites.get(), FRevenusNets.get(), FPrimes.get(),
                                  FRevenusBruts.get(), FBases.get(), FCplts.get(), FCotisations.get()})
        l->IgnorerTouchesSansLigne();

    // The typed operations of each list.
    using S = TServiceQelPaieAbstrait;
    // The operations are given once, before a payment is known. FCacheListes and FDsnId get their
    // values in ChargerFrame, and the copies theirs in ChargerListes.
    FPrimes->SetOperations(TListeVersementDsn::Operations<TPrime>(FCacheListes, FDsnId, &S::SauverPrime,
                                                                  &S::AjouterPrime, &S::SupprimerPrime,
                                                                  &TCacheQelPaie::GetPrimes, FCopiePrimes));
    FRevenusBruts->SetOperations(TListeVersementDsn::Operations<TRevenuBrut>(
        FCacheListes, FDsnId, &S::SauverRevenuBrut, &S::AjouterRevenuBrut, &S::SupprimerRevenuBrut,
        &TCacheQelPaie::GetRevenusBruts, FCopieRevenusBruts));
    FRevenusNets->SetOperations(TListeVersementDsn::Operations<TRevenuNet>(
        FCacheListes, FDsnId, &S::SauverRevenuNet, &S::AjouterRevenuNet, &S::SupprimerRevenuNet,
        &TCacheQelPaie::GetRevenusNets, FCopieRevenusNets));
    FRegularisations->SetOperations(TListeVersementDsn::Operations<TRegularisationPas>(
        FCacheListes, FDsnId, &S::SauverRegularisationPas, &S::AjouterRegularisationPas, &S::SupprimerRegularisationPas,
        &TCacheQelPaie::GetRegularisationPass, FCopieRegularisations));

    // Defaults of new rows: the payment, the DSN's month.
    const auto mois = [this] {
        const TDateTime m = Dsn()->DateMois();
        return std::pair{PremierJourDuMois(m), DernierJourDuMois(m)};
    };
    // The payment id is what ChargerListes selects the rows by, so a default that left it out
    // would make the new row vanish at the next load. The original payment date comes from the
    // stored payment, not from what is being typed in the header.
    FPrimes->SurDefauts = [this, mois](TEntiteBase& E) {
        auto& p = static_cast<TPrime&>(E);
        p.SetVersementId(FVersement->Id());
        p.SetDateDebRatt(mois().first);
        p.SetDateFinRatt(mois().second);
        p.SetDateVersOrigine(FVersement->Date());
    };
    FRevenusBruts->SurDefauts = [this, mois](TEntiteBase& E) {
        auto& r = static_cast<TRevenuBrut&>(E);
        r.SetVersementId(FVersement->Id());
        r.SetDateDebRatt(mois().first);
        r.SetDateFinRatt(mois().second);
    };
    FRevenusNets->SurDefauts = [this, mois](TEntiteBase& E) {
        auto& r = static_cast<TRevenuNet&>(E);
        r.SetVersementId(FVersement->Id());
        r.SetDateDeb(mois().first);
        r.SetDateFin(mois().second);
    };
    // A correction gets its payment only: the month of the error has no default and is left to the
    // user.
    FRegularisations->SurDefauts = [this](TEntiteBase& E) {
        static_cast<TRegularisationPas&>(E).SetVersementId(FVersement->Id());
    };
    // Every stored or deleted correction changes what the tax office is
    // owed, a new one included.
    FRegularisations->SurApresSauver = [this](TEntiteBase&, bool) { MettreAJourVersementOPSDGFiP(); };
    FRegularisations->SurApresSuppression = [this](const TEntiteBase&) { MettreAJourVersementOPSDGFiP(); };
}

// The adapters were given plain pointers to copies held by the frame's members. Those members
// still exist while this body runs, so the adapters are emptied here and not later.
TFrameVersementDsn::~TFrameVersementDsn()
{
    // The adapters let go of the copies before they go, no list following
    // another meanwhile.
    for (TListeVersementDsn* l : Listes())
        l->SurApresMouvement = nullptr;
    for (TListeVersementDsn* l : Listes())
        l->Adaptateur().Vider();
}

// Vide decides what an empty field means: true lets it stand for no value, as for the entered
// amounts, while false is used for the calculated ones and the withholding tax. Parent owns the
// edit, which is found later by its name.
TEditMonnaie* TFrameVersementDsn::Montant(QWidget* Parent, const QString& Nom, bool Vide)
{
    auto* e = new TEditMonnaie(Parent);
    e->setObjectName(Nom);
    e->setMaxLength(15);
    e->setToolTip(TEditMonnaie::AideCalculatrice);
    e->setFixedWidth(120);
    e->SetGestionVide(Vide);
    return e;
}

// Searches the whole frame and gives null for an unknown name. The callers dereference the result
// directly, so a renamed edit must be renamed in LignesMontants, ChargerEntete and Valider
// together.
TEditMonnaie* TFrameVersementDsn::EditMonnaie(const QString& Nom) const
{
    return findChild<TEditMonnaie*>(Nom);
}

QLabel* TFrameVersementDsn::Libelle(const QString& Nom) const
{
    return findChild<QLabel*>(Nom);
}

QWidget* TFrameVersementDsn::Onglet(const QString& Nom) const
{
    // The search has to be recursive, as it is by default: Qt puts the pages in a stack inside the
    // tab widget, so they are not its direct children.
    return FOnglets->findChild<QWidget*>(Nom);
}

// The order of this array is the order in which the lists are posted and checked in Valider, where
// the first failure stops the rest. The pointers are borrowed: the frame's members own the lists.
std::vector<TListeVersementDsn*> TFrameVersementDsn::Listes() const
{
    std::vector<TListeVersementDsn*> listes;
    // Those made so far (the tab strip speaks while the frame is built).
    for (const auto* l :
         {&FRemunerations, &FPrimes, &FCotisations, &FPeriodesATort, &FRevenusBruts, &FCplts, &FActivites, &FBases,
          &FBasesRetraiteATort, &FBasesRegVieillATort, &FRegularisations, &FRevenusNets})
        if (*l)
            listes.push_back(l->get());
    return listes;
}

// Makes a titled box inside a tab, for a tab that holds several lists. Parent must already have a
// layout. Boutons is an output, the empty panel that CreerListe then names and fills.
QWidget* TFrameVersementDsn::CreerPanneau(QWidget* Parent, const QString& Nom, const QString& Titre, QWidget*& Boutons)
{
    auto* panneau = new QGroupBox(Titre, Parent);
    panneau->setObjectName(Nom);
    auto* mise = new QVBoxLayout(panneau);
    mise->setContentsMargins(2, 2, 2, 2);
    Boutons = new QWidget(panneau);
    Boutons->setLayout(new QHBoxLayout);
    Boutons->layout()->setContentsMargins(0, 0, 0, 0);
    mise->addWidget(Boutons);
    Parent->layout()->addWidget(panneau);
    return panneau;
}

// Does for a whole tab what CreerPanneau does for a box. The page and its layout are ready before
// addTab, which may signal a change of tab at once.
QWidget* TFrameVersementDsn::CreerOnglet(const QString& Nom, const QString& Titre, QWidget*& Boutons)
{
    auto* onglet = new QWidget(FOnglets);
    onglet->setObjectName(Nom);
    auto* mise = new QVBoxLayout(onglet);
    mise->setContentsMargins(2, 2, 2, 2);
    Boutons = new QWidget(onglet);
    Boutons->setLayout(new QHBoxLayout);
    Boutons->layout()->setContentsMargins(0, 0, 0, 0);
    mise->addWidget(Boutons);
    FOnglets->addTab(onglet, Titre);
    return onglet;
}

// Builds the grid, the two actions and the list object that ties them together. Object names come
// from the suffix: "Prime" gives "PanelBtnsPrime", "QELLiveGridPrime" and "MenuItemAjoutPrime".
// The caller must keep the returned list, because the frame's actions work on it.
std::unique_ptr<TListeVersementDsn> TFrameVersementDsn::CreerListe(QWidget* Onglet, QWidget* Boutons,
                                                                   const QString& Suffixe,
                                                                   const TDescripteurClasse& Classe,
                                                                   TListeVersementDsn::TOptions Options,
                                                                   std::function<void()> Ajout)
{
    Boutons->setObjectName(QStringLiteral("PanelBtns") + Suffixe);
    TAdaptateurListeEntites* adaptateur = nullptr;
    TQELLiveGrid* grille =
        CreerGrille(Onglet, QStringLiteral("QELLiveGrid") + Suffixe, QStringLiteral("AdapterBindSource") + Suffixe,
                    Classe, adaptateur, Options.NbEditables);
    // The actions reach the list once it exists.
    auto liste = std::make_shared<TListeVersementDsn*>(nullptr);
    // A list that works with drafts does not post a row on adding it, the others do. The flag is
    // copied because the action outlives the Options argument.
    const bool posterAjout = !Options.Brouillon;
    // A caller may pass its own way of adding a row; deletion has no such choice and goes through
    // the list.
    if (!Ajout)
        Ajout = [liste, posterAjout] {
            if (*liste)
                (*liste)->Ajouter(posterAjout);
        };
    QAction* ajout = CreerAction(QStringLiteral("MenuItemAjout") + Suffixe, QStringLiteral("Ajouter"),
                                 QStringLiteral("Ajouter"), 44, Ajout);
    QAction* suppr = CreerAction(QStringLiteral("MenuItemSuppr") + Suffixe, QStringLiteral("Supprimer"),
                                 QStringLiteral("Supprimer"), 31, [liste] {
                                     if (*liste)
                                         (*liste)->Supprimer();
                                 });
    CreerBouton(Boutons, QStringLiteral("XPBitBtnAjout") + Suffixe, ajout);
    CreerBouton(Boutons, QStringLiteral("XPBitBtnSuppr") + Suffixe, suppr);
    // The cast relies on the panel having been made by CreerOnglet or CreerPanneau, which both
    // give it a horizontal layout.
    static_cast<QHBoxLayout*>(Boutons->layout())->addStretch();
    // The context menu uses the same two actions as the buttons, so disabling an action takes
    // effect in both places.
    grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    grille->addAction(ajout);
    grille->addAction(suppr);
    auto resultat = std::make_unique<TListeVersementDsn>(*this, *grille, *adaptateur, *ajout, *suppr, Options);
    resultat->Boutons = Boutons;
    *liste = resultat.get();
    // Returning the pointer does not move the list itself, so the address just put in the holder
    // stays right.
    return resultat;
}

// The payment, the cache and the declaration id are set first, because the header, the lists and
// the codes loaded afterwards read them from the members.
void TFrameVersementDsn::ChargerFrame(TCacheQelPaie& Cache, TVersement& Versement, TDsnDossier& Dsn,
                                      bool AutoriserCalculCaisse)
{
    Charger(Cache, Dsn);
    FVersement = &Versement;
    FAutoriserCalculCaisse = AutoriserCalculCaisse;
    // Must come before FCacheListes is replaced, since it compares the old cache with the new one.
    // The index is kept from one payment to the next of the same cache and made anew for another
    // cache.
    if (!FIndex || FCacheListes != &Cache)
        FIndex = std::make_unique<TIndexEntitesDsn>();
    FCacheListes = &Cache;
    FDsnId = Dsn.Id();
    FDeclContrat = FIndex->Trouver(
        Cache.GetDeclarationsContrats(FDsnId), +[](const TDeclarationContrat& D) -> qint64 { return D.ContratId(); },
        Versement.ContratId());
    // The contract may have no declaration, in which case FDeclContrat is null. The service lines
    // are then looked up with -1 in place of an id.
    const qint64 declContrat = FDeclContrat ? FDeclContrat->Id() : -1;
    FLigneService = Enfants(
        Cache.GetLigneServices(FDsnId), +[](const TLigneService& L) -> qint64 { return L.DeclarationContratId(); },
        declContrat);
    ChargerEntete();
    ChargerListes();
    ChargerCodes();
    FOnglets->setCurrentWidget(Onglet(QStringLiteral("TabSheetRemuneration")));
    // Already current, the tab strip said nothing.
    ActiverOngletCourant();
}

// Enables the grids and buttons that lie in the current tab and disables the others. The test goes
// through ancestors, so a grid nested in a box counts too, and a tab with several lists gets all
// of them enabled. With no current tab everything is disabled.
void TFrameVersementDsn::ActiverOngletCourant()
{
    const QWidget* courant = FOnglets->currentWidget();
    for (TListeVersementDsn* l : Listes()) {
        const bool actif = courant && courant->isAncestorOf(&l->Grille());
        l->Grille().setEnabled(actif);
        if (l->Boutons)
            l->Boutons->setEnabled(actif);
    }
}

void TFrameVersementDsn::ChargerEntete()
{
    const TVersement& v = *FVersement;
    const bool modifiable = !LectureSeule();
    const bool production = v.OrigineProd();
    const bool fctu = Dsn()->Nature() == QLatin1String("07");
    FEditDate->SetDate(v.Date());
    FEditNumero->setText(QString::number(v.Numero()));
    FEditNumero->setFixedWidth(fctu ? 20 : 100);
    FLabelNumero->setText(fctu ? QStringLiteral("Numéro du versement / Mensuelle de rattach.")
                               : QStringLiteral("Numéro du versement"));
    ChargerCodesPicker(*FMoisFctu, *Cache(), RubriqueMoisFctu, Dsn()->Phase());
    // For nature 07 a payment without a month code is shown with "01". Valider copies the picker's
    // code back, so that default is stored even when the user leaves it alone. A code already
    // stored is shown as it is.
    FMoisFctu->SetCode(fctu && v.MoisRattacheFCTU().isEmpty() ? QStringLiteral("01") : v.MoisRattacheFCTU());
    FMoisFctu->setVisible(fctu);
    FMoisFctu->SetReadOnly(!(modifiable && fctu));
    ChargerCodesPicker(*FTypeTauxPas, *Cache(), RubriqueTypeTauxPas, Dsn()->Phase());
    FTypeTauxPas->SetCode(v.TypeTauxPas());
    FTypeTauxPas->SetReadOnly(!modifiable);
    FEditIdTauxPas->setText(v.IdTauxPas());
    EditMonnaie(QStringLiteral("EditMonnaieTauxPas"))->SetMontant(VersCurrency(v.TauxPas()));
    EditMonnaie(QStringLiteral("EditMonnaieMttPas"))->SetMontant(VersCurrency(v.MttPas()));

    // Pairs of entered and calculated values in the order of LignesMontants: index 2, for example,
    // is the non-taxable share in both tables.
    const std::pair<TDoubleNullable, double> valeurs[] = {{v.NetFiscalSaisi(), v.NetFiscalCalc()},
                                                          {v.NetVerseSaisi(), v.NetVerseCalc()},
                                                          {v.MttNonImposableSaisi(), v.MttNonImposableCalc()},
                                                          {v.MttAbattementFiscalSaisi(), v.MttAbattementFiscalCalc()},
                                                          {v.MttSoumisPasSaisi(), v.MttSoumisPasCalc()}};
    for (std::size_t i = 0; i < std::size(LignesMontants); ++i) {
        const TLigneMontant& l = LignesMontants[i];
        AfficherSaisie(*EditMonnaie(QString::fromLatin1(l.Nom)), valeurs[i].first);
        TEditMonnaie* calc = EditMonnaie(QString::fromLatin1(l.NomCalc));
        calc->SetMontant(VersCurrency(valeurs[i].second));
        // The calculated amount is filled in either case but shown only for a production payment.
        // Both kinds can pass through the same frame, so visibility and labels are set again at
        // each load.
        calc->setVisible(production);
        Libelle(NomLibelle(l.NomCalc))->setVisible(production);
        QLabel* libelle = Libelle(NomLibelle(l.Nom));
        libelle->setText(QString::fromUtf8(production ? l.LibelleProd : l.LibelleSaisi));
        // Without the calculated amount the entered one starts its row.
        TEditMonnaie* saisie = EditMonnaie(QString::fromLatin1(l.Nom));
        auto* g = static_cast<QGridLayout*>(FEntete->layout());
        int ligne = 0, colonne = 0, hauteur = 0, largeur = 0;
        // The row is read from the layout because the rows are not consecutive. This must happen
        // before the widgets are taken out, when their position would be lost.
        g->getItemPosition(g->indexOf(libelle), &ligne, &colonne, &hauteur, &largeur);
        // A production payment has its entered amount in columns 2 and 3, beside the calculated
        // one. For a payment entered by hand it moves to 0 and 1, the cells of the hidden
        // calculated pair. Loading the same kind twice moves nothing.
        const int voulue = production ? 2 : 0;
        if (colonne != voulue) {
            g->removeWidget(libelle);
            g->removeWidget(saisie);
            g->addWidget(libelle, ligne, voulue);
            g->addWidget(saisie, ligne, voulue + 1, Qt::AlignLeft);
        }
    }
    FEntete->setEnabled(modifiable);
}

void TFrameVersementDsn::AfficherOnglet(const QString& Nom, bool Visible)
{
    // Hides the tab without removing it, so the page and its lists still exist and must still be
    // given a list, if only an empty one.
    FOnglets->setTabVisible(FOnglets->indexOf(Onglet(Nom)), Visible);
}

// Gives each tab the rows of the current payment. Which tabs apply depends on the declaration's
// nature, and a list that does not apply gets an empty copy, so that rows of the payment shown
// before do not stay in it.
void TFrameVersementDsn::ChargerListes()
{
    TCacheQelPaie& cache = *Cache();
    const qint64 dsn = Dsn()->Id();
    const qint64 id = FVersement->Id();
    const QString nature = Dsn()->Nature();
    const auto insensible = [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive); };

    ChargerRemuneration();
    FCopiePrimes = Enfants(cache.GetPrimes(dsn), &CleVersement<TPrime>, id);
    FPrimes->Adaptateur().SetListe(FCopiePrimes.get());

    FCopieRevenusBruts = Enfants(cache.GetRevenusBruts(dsn), &CleVersement<TRevenuBrut>, id);
    FCopieRevenusBruts->Sort([insensible](const TRevenuBrut& A, const TRevenuBrut& B) {
        // The start dates are compared as whole days, so a time of day plays no part. Day numbers
        // 45292 and 45323 give -31, which puts the first before the second. Rows starting the same
        // day are ordered by type, ignoring case.
        const int jours = int(A.DateDebRatt()) - int(B.DateDebRatt());
        return jours != 0 ? jours : insensible(A.TypeRevenu(), B.TypeRevenu());
    });
    FRevenusBruts->Adaptateur().SetListe(FCopieRevenusBruts.get());

    // Net income is offered for natures other than 07, whereas the corrections below are for
    // nature 01 alone.
    const bool net = nature != QLatin1String("07");
    AfficherOnglet(QStringLiteral("TabSheetRevenuNet"), net);
    FCopieRevenusNets = net ? Enfants(cache.GetRevenusNets(dsn), &CleVersement<TRevenuNet>, id)
                            : std::make_shared<TQelListe<TRevenuNet>>(false);
    FCopieRevenusNets->Sort([insensible](const TRevenuNet& A, const TRevenuNet& B) {
        const int jours = int(A.DateDeb()) - int(B.DateDeb());
        return jours != 0 ? jours : insensible(A.TypeRevenu(), B.TypeRevenu());
    });
    FRevenusNets->Adaptateur().SetListe(FCopieRevenusNets.get());

    const bool mensuelle = nature == QLatin1String("01");
    AfficherOnglet(QStringLiteral("TabSheetRegularisationPas"), mensuelle);
    FCopieRegularisations = mensuelle ? Enfants(cache.GetRegularisationPass(dsn), &CleVersement<TRegularisationPas>, id)
                                      : std::make_shared<TQelListe<TRegularisationPas>>(false);
    FRegularisations->Adaptateur().SetListe(FCopieRegularisations.get());
    ChargerATort(mensuelle);
    // The subject bases are kept for natures 01 and 07; the flag passed to the call above covers
    // 01 alone.
    ChargerBasesAssujetties(mensuelle || nature == QLatin1String("07"));

    // Done last, once the lists have received their rows, since one list's buttons may depend on
    // what was loaded above.
    for (TListeVersementDsn* l : Listes())
        l->MajBoutons();
}

// Loads the choices of the code columns for the declaration's phase, hence at each load and not
// once in the constructor. The number is the position of the code column in its grid: 0 in most,
// but 1 for the corrections, whose first column is the month, and both 0 and 1 for the activities.
void TFrameVersementDsn::ChargerCodes()
{
    TCacheQelPaie& cache = *Cache();
    const qint32 phase = Dsn()->Phase();
    ChargerCodesGrille(FPrimes->Grille(), 0, cache, QStringLiteral("S21.G00.52.001"), phase);
    ChargerCodesGrille(FRevenusBruts->Grille(), 0, cache, QStringLiteral("S21.G00.54.001"), phase);
    ChargerCodesGrille(FRevenusNets->Grille(), 0, cache, QStringLiteral("S21.G00.58.003"), phase);
    ChargerCodesGrille(FRegularisations->Grille(), 1, cache, QStringLiteral("S21.G00.56.002"), phase);
    ChargerCodesGrille(FRemunerations->Grille(), 0, cache, QStringLiteral("S21.G00.51.011"), phase);
    ChargerCodesGrille(FActivites->Grille(), 0, cache, QStringLiteral("S21.G00.53.001"), phase);
    ChargerCodesGrille(FActivites->Grille(), 1, cache, QStringLiteral("S21.G00.53.003"), phase);
    ChargerCodesGrille(FBasesRetraiteATort->Grille(), 0, cache, QStringLiteral("S21.G00.84.001"), phase);
    ChargerCodesGrille(FBasesRegVieillATort->Grille(), 0, cache, QStringLiteral("S21.G00.95.001"), phase);
    ChargerCodesGrille(FBases->Grille(), 0, cache, QStringLiteral("S21.G00.78.001"), phase);
    ChargerCodesGrille(FCplts->Grille(), 0, cache, QStringLiteral("S21.G00.79.001"), phase);
    ChargerCodesGrille(FCotisations->Grille(), 0, cache, QStringLiteral("S21.G00.81.001"), phase);
}

// Copies the header into the payment, saves it if it changed, then posts and checks the lists. A
// read-only declaration, or a frame with no payment loaded, is left untouched.
void TFrameVersementDsn::Valider()
{
    if (!FVersement || LectureSeule())
        return;
    // Tested before the first setter, so a missing date throws with the payment still unchanged.
    if (FEditDate->Date() == 0)
        throw Exception(MessageDate);
    TVersement& v = *FVersement;
    v.SetDate(FEditDate->Date());
    // The entered amounts keep "no value" when their field is empty. The rate and the tax amount
    // below go through LireMontant, where empty becomes 0.
    v.SetNetFiscalSaisi(LireSaisie(*EditMonnaie(QStringLiteral("EditMonnaieFiscal"))));
    v.SetNetVerseSaisi(LireSaisie(*EditMonnaie(QStringLiteral("EditMonnaieVerse"))));
    v.SetNumero(FEditNumero->text().toInt());
    v.SetTauxPas(LireMontant(*EditMonnaie(QStringLiteral("EditMonnaieTauxPas"))));
    v.SetTypeTauxPas(FTypeTauxPas->Code());
    v.SetIdTauxPas(FEditIdTauxPas->text());
    v.SetMttPas(LireMontant(*EditMonnaie(QStringLiteral("EditMonnaieMttPas"))));
    v.SetMttNonImposableSaisi(LireSaisie(*EditMonnaie(QStringLiteral("EditMonnaieMttNonImposable"))));
    v.SetMttAbattementFiscalSaisi(LireSaisie(*EditMonnaie(QStringLiteral("EditMonnaieMttAbattFiscal"))));
    v.SetMttSoumisPasSaisi(LireSaisie(*EditMonnaie(QStringLiteral("EditMonnaieMttSoumisPas"))));
    v.SetMoisRattacheFCTU(FMoisFctu->Code());
    // The payment is saved only when it is marked as changed, and the recalculation follows the
    // save so that it works from the stored values.
    if (v.EstModifie()) {
        Cache()->Service().SauverVersement(v);
        MettreAJourVersementOPSDGFiP();
    }
    // Cleared after the save: if saving throws, the mark remains and the next call tries again.
    v.SetEstModifie(false);
    // The payment is already saved when the lists are checked, so a failing check here does not
    // undo the header. The three lists of the subject-base tab are posted like the others and only
    // skip the separate check.
    for (TListeVersementDsn* l : Listes()) {
        l->Adaptateur().ApplyUpdates();
        // The subject-base tab is checked as a whole below.
        if (l != FBases.get() && l != FCplts.get() && l != FCotisations.get())
            l->Controler();
    }
    // The three checks concern the same tab, so a failure in one of them brings that tab to the
    // front. The exception is then thrown on, so the caller still learns that validation failed.
    try {
        ValiderCotisationsProportionnelles();
        ValiderBasesAssujetties();
        ValiderCpltsBasesAssujetties();
    } catch (...) {
        FOnglets->setCurrentWidget(Onglet(QStringLiteral("TabSheetBaseAssujettie")));
        throw;
    }
}

// Recalculates the payments of the declaration's funds of type 10. Valider calls it after saving a
// changed payment, and the corrections list after a row is stored or deleted.
void TFrameVersementDsn::MettreAJourVersementOPSDGFiP()
{
    TCacheQelPaie& cache = *Cache();
    const qint64 dsn = Dsn()->Id();
    for (const auto& c : cache.GetDeclarationsCaisses(dsn))
        if (c->TypeCaisse() == 10)
            cache.Service().CalculerVersementsOpsDeclarationCaisse(*c);
    // Dropped after the loop, so that the next read fetches the recalculated payments instead of
    // those cached before.
    cache.InvaliderVersementsOps(dsn);
}
