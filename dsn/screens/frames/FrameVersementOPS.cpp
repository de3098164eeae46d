/*
 * Shows a declaration's payments to social protection bodies in one grid and, for a payment whose
 * organism is of type 9, its components in a second. ChargerFrame must run first: it sets the
 * cache and the declaration that the other methods read. Both grids work on filtered views of the
 * cache, owned by their adapters and also reached through raw pointers. Posting a row saves it
 * through the service and adds a new one to the cache, while posting, scrolling or refreshing the
 * payments goes through AfterScrollRefreshVersement, which updates the buttons and the component
 * list.
 */
#include "dsn/screens/frames/FrameVersementOPS.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleImage.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// For this type the amount shown is the sum of the components, so the payment's own amount and
// dates cannot be edited, and the component group appears.
constexpr int TypeComplementaire = 9;
// A new payment of this type receives an Entite instead of dates, and its payment date stays
// closed to editing.
constexpr int TypeDgfip = 10;

const QString TexteAide = QStringLiteral(
    "Nous vous rappelons que dans le cadre de la DSN, la norme autorise deux façons d'effectuer les versements "
    "trimestriels : \r\n - Soit dans les déclarations tous les mois comme pour les versements mensuels, avec un "
    "déclenchement à l'échéance du paiement.\r\n - Soit dans la déclaration du dernier mois du trimestre avec les "
    "trois versements (selon la préconisation URSSAF), le programme fonctionnant en automatique sur ce dernier");

// The last day of the month that starts at Debut.
TDateTime FinDeMois(TDateTime Debut)
{
    int a = 0, m = 0, j = 0;
    DecodeDate(Debut, a, m, j);
    // Going one month ahead and one day back copes with months of any length: 1 February of a leap
    // year gives 1 March, then 29 February. Debut has to be the first of a month, since 15 March
    // would give 14 April.
    const QDate fin = QDate(a, m, j).addMonths(1).addDays(-1);
    return EncodeDate(fin.year(), fin.month(), fin.day());
}

} // namespace

// Builds both groups and connects their handlers without loading data; the grids stay empty until
// ChargerFrame.
TFrameVersementOPS::TFrameVersementOPS(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameVersementOPS"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);
    const QLabel* entete = AjouterEntete(mise, QStringLiteral("Versements OPS"));
    auto* info = new QLabel(QStringLiteral("Actuellement aucun lissage n’est effectué dans les déclarations sur le "
                                           "montant des versements aux différents organismes."),
                            this);
    info->setObjectName(QStringLiteral("LabelInfo"));
    info->setFont(entete->font());
    info->setStyleSheet(QStringLiteral("color: red;"));
    info->setWordWrap(true);
    mise->addWidget(info);

    // The payments.
    FGroupBoxVersements = new QGroupBox(QStringLiteral("Versement organisme de protection sociale"), this);
    FGroupBoxVersements->setObjectName(QStringLiteral("GroupBoxVersementOPS"));
    auto* miseV = new QVBoxLayout(FGroupBoxVersements);
    FPanelVersements = PanelBoutons(FGroupBoxVersements, QStringLiteral("PanelBoutonsVersementOPS"));
    FActionAjoutVersement = CreerAction(QStringLiteral("MenuItemAjouterVersementOPS"), QStringLiteral("Ajouter"),
                                        QStringLiteral("Ajouter"), 44, [this] { AjouterVersement(); });
    FActionSupprVersement = CreerAction(QStringLiteral("MenuItemSupprimerVersementOPS"), QStringLiteral("Supprimer"),
                                        QStringLiteral("Supprimer"), 31, [this] { SupprimerVersement(); });
    // Nothing is selected yet; MajBoutons enables it once there is a current payment.
    FActionSupprVersement->setEnabled(false);
    FActionAide = CreerAction(QStringLiteral("ActionAideVersementOPS"), QStringLiteral("Aide"), QStringLiteral("Aide"),
                              39, [this] { QelMessageDlg::Afficher(TexteAide, mtInformation, mbOK, 0, 0, this); });
    CreerBouton(FPanelVersements, QStringLiteral("XPBitBtnAjouterVersementOPS"), FActionAjoutVersement);
    CreerBouton(FPanelVersements, QStringLiteral("XPBitBtnSupprimerVersementOPS"), FActionSupprVersement);
    // The stretch sits between the two editing buttons and the help button, which it pushes to the
    // far end. The cast counts on PanelBoutons having given the panel a horizontal layout.
    static_cast<QHBoxLayout*>(FPanelVersements->layout())->addStretch();
    CreerBouton(FPanelVersements, QStringLiteral("XPBitBtnAide"), FActionAide);
    miseV->addWidget(FPanelVersements);
    auto* panelV = new QWidget(FGroupBoxVersements);
    panelV->setLayout(new QVBoxLayout);
    panelV->layout()->setContentsMargins(0, 0, 0, 0);
    // This call supplies FAdaptateurVersements, dereferenced just below, so it has to come before
    // the columns are declared.
    FGrilleVersements =
        CreerGrille(panelV, QStringLiteral("QELLiveGridVersementOPS"), QStringLiteral("AdapterBindSourceVersementOPS"),
                    TVersementOps::Descripteur(), FAdaptateurVersements, ColMontantCalc);
    miseV->addWidget(panelV, 1);
    mise->addWidget(FGroupBoxVersements, 2);
    TAdaptateurListeEntites& v = *FAdaptateurVersements;
    const Qt::Alignment centre = Qt::AlignCenter;
    // The Col constants address these columns by position, so the order here must match them. The
    // last four, from MontantCalc on, must stay at the end: CelluleVersementModifiable closes
    // everything from ColMontantCalc onwards.
    v.AjouterColonne(QStringLiteral("DeclarationCaisseId"), QStringLiteral("Caisse"), 250);
    v.AjouterColonne(QStringLiteral("DateDeb"), QStringLiteral("Date début"), 110, centre);
    v.AjouterColonne(QStringLiteral("DateFin"), QStringLiteral("Date fin"), 110, centre);
    v.AjouterColonne(QStringLiteral("BanqueId"), QStringLiteral("Banque"), 400);
    v.AjouterColonne(QStringLiteral("ModePaiment"), QStringLiteral("Mode de paiement"), 150);
    v.AjouterColonne(QStringLiteral("Montant"), QString(), 100, Qt::AlignRight | Qt::AlignVCenter);
    v.AjouterColonne(QStringLiteral("DatePaiment"), QStringLiteral("Date de paiement"), 110, centre);
    v.AjouterColonne(QStringLiteral("SiretPayeur"), QStringLiteral("Siret payeur"), 110);
    v.AjouterColonne(QStringLiteral("IdCrmReg"), QStringLiteral("ID CRM"), 80);
    v.AjouterColonne(QStringLiteral("MontantCalc"), QStringLiteral(" "), 20);
    v.AjouterColonne(QStringLiteral("Id"), QStringLiteral(" "), 20);
    v.AjouterColonne(QStringLiteral("OrigineProd"), QString(), 0);
    v.AjouterColonne(QStringLiteral("Exclure"), QString(), 0);
    for (int col : {int(ColDateDeb), int(ColDateFin), int(ColDatePaiement)})
        FGrilleVersements->AjouterColonne(col, ncDate);
    // The choices are filled by ChargerFrame as "id=label" entries taken from the active banks.
    TQELCustomStringGridColonne& banque = FGrilleVersements->AjouterColonne(ColBanque, ncChoix);
    banque.AfficherCode = false;
    banque.ZeroVide = true;
    FGrilleVersements->AjouterColonne(ColModePaiement, ncChoix);
    FGrilleVersements->AjouterColonne(ColMontant, ncMontant);
    FGrilleVersements->AjouterColonne(ColMontantCalc, ncImage);
    FGrilleVersements->AjouterColonne(ColId, ncImage);
    LierGrilleAdaptateur(*FGrilleVersements, v);
    // The grid counts its header rows and the adapter does not: with one fixed row, grid row 1 is
    // element 0. The same subtraction recurs in the handlers below.
    FGrilleVersements->SurGetLectureSeule = [this](TQELCustomStringGrid& Grille, int ACol, int ARow,
                                                   bool& LectureSeule) {
        LectureSeule = !CelluleVersementModifiable(ACol, ARow - Grille.FixedRows());
    };
    // Changes the text on display and leaves the stored value as it is. Header rows keep their
    // titles.
    FGrilleVersements->SurGetTexteAffichage = [this](TQELCustomStringGrid& Grille, int ACol, int ARow, QString& Texte) {
        if (ARow < Grille.FixedRows())
            return;
        const auto* versement =
            dynamic_cast<const TVersementOps*>(FAdaptateurVersements->Element(ARow - Grille.FixedRows()));
        if (!versement)
            return;
        switch (ACol) {
        case ColCaisse:
            // An organism that cannot be found leaves the cell with the text it already had.
            if (const TDeclarationCaisse* c = Caisse(versement->DeclarationCaisseId()))
                Texte = c->Libelle();
            break;
        case ColDateDeb:
        case ColDateFin:
        case ColDatePaiement:
            // This is how a date of value 0 is written, day zero of the TDateTime calendar. The
            // cell is shown blank instead.
            if (Texte == QLatin1String("30/12/1899"))
                Texte.clear();
            break;
        // The payment's own Montant is not what a type 9 organism shows, so the text is worked out
        // again from the components.
        case ColMontant: Texte = TexteMontant(*versement); break;
        // These two columns carry icons, so the bound number must not be drawn beneath them.
        case ColMontantCalc:
        case ColId: Texte.clear(); break;
        default: break;
        }
    };
    // An excluded production payment reads white on red.
    FGrilleVersements->SurGetCouleursCellule = [this](TQELCustomStringGrid& Grille, int, int ARow, TColor& Fond,
                                                      TColor& Texte) {
        const auto* versement = ARow >= Grille.FixedRows()
            ? dynamic_cast<const TVersementOps*>(FAdaptateurVersements->Element(ARow - Grille.FixedRows()))
            : nullptr;
        if (versement && versement->OrigineProd() && versement->Exclure()) {
            Fond = clRed;
            Texte = clWhite;
        }
    };
    // Draws at most one icon per cell: in the calculated amount column when the keyed amount
    // differs, and in the Id column when a type 9 payment has at least one component.
    FGrilleVersements->SurCellDrawImage = [this](TQELCustomStringGrid& Grille, QPainter& Canvas, int ACol, int ARow,
                                                 const QRect& R) {
        const int ligne = ARow - Grille.FixedRows();
        const auto* versement = dynamic_cast<const TVersementOps*>(FAdaptateurVersements->Element(ligne));
        if (!versement)
            return;
        // Stays at -1 when no condition holds, and then nothing is drawn.
        int image = -1;
        const TDeclarationCaisse* caisse = Caisse(versement->DeclarationCaisseId());
        const bool complementaire = caisse && caisse->TypeCaisse() == TypeComplementaire;
        if (ACol == ColMontantCalc && MarqueSaisie(ligne))
            image = 34;
        else if (ACol == ColId && complementaire
                 && Cache()->GetComposantsVersements(Dsn()->Id()).Any([&](const TComposantVersement& C) {
                        return C.VersementOpsId() == versement->Id();
                    }))
            image = 50;
        if (image < 0)
            return;
        const QPixmap pixmap = ImageListGlob().Icone(image).pixmap(16, 16);
        // Centres the 16-pixel icon: in a cell 20 pixels wide it starts 2 pixels from the left
        // edge.
        Canvas.drawPixmap(R.x() + (R.width() - 16) / 2, R.y() + (R.height() - 16) / 2, pixmap);
    };
    // A click counts whether or not the icon is drawn, so ReprendreMontantCalcule makes its own
    // checks before it changes anything.
    FGrilleVersements->SurCellClicImage = [this](TQELCustomStringGrid& Grille, int ACol, int ARow) {
        if (ACol == ColMontantCalc)
            Executer([this, &Grille, ARow] { ReprendreMontantCalcule(ARow - Grille.FixedRows()); });
    };
    // The save comes before the refresh because the component list is filtered on the payment's
    // Id, which a new payment does not have until it is stored.
    v.SurApresPost = [this](TAdaptateurListeEntites&) {
        SauverVersement();
        AfterScrollRefreshVersement();
    };
    // Moving to another payment and reloading the list can both change the current row, so both
    // rebuild what depends on it.
    v.SurApresDefilement = [this](TAdaptateurListeEntites&) { AfterScrollRefreshVersement(); };
    v.SurApresRafraichir = [this](TAdaptateurListeEntites&) { AfterScrollRefreshVersement(); };
    MenuGrille(this, FGrilleVersements, QStringLiteral("PopupMenuVersementOPS"),
               {FActionAjoutVersement, FActionSupprVersement});

    // The components of a complementary organism's payment.
    FGroupBoxComposants = new QGroupBox(QStringLiteral("Composants de versement"), this);
    FGroupBoxComposants->setObjectName(QStringLiteral("GroupBoxComposantsVersement"));
    auto* miseC = new QVBoxLayout(FGroupBoxComposants);
    FPanelComposants = PanelBoutons(FGroupBoxComposants, QStringLiteral("PanelBoutonsComposantsVersement"));
    FActionAjoutComposant = CreerAction(QStringLiteral("MenuItemAjouterComposant"), QStringLiteral("Ajouter"),
                                        QStringLiteral("Ajouter"), 44, [this] { AjouterComposant(); });
    FActionSupprComposant = CreerAction(QStringLiteral("MenuItemSupprimerComposant"), QStringLiteral("Supprimer"),
                                        QStringLiteral("Supprimer"), 31, [this] { SupprimerComposant(); });
    CreerBouton(FPanelComposants, QStringLiteral("XPBitBtnAjouterComposant"), FActionAjoutComposant);
    CreerBouton(FPanelComposants, QStringLiteral("XPBitBtnSupprimerComposant"), FActionSupprComposant);
    static_cast<QHBoxLayout*>(FPanelComposants->layout())->addStretch();
    miseC->addWidget(FPanelComposants);
    auto* panelC = new QWidget(FGroupBoxComposants);
    panelC->setLayout(new QVBoxLayout);
    panelC->layout()->setContentsMargins(0, 0, 0, 0);
    // Same arrangement as for the payments: the adapter comes from this call, and the columns are
    // declared on it afterwards.
    FGrilleComposants = CreerGrille(panelC, QStringLiteral("QELLiveGridComposantsVersement"),
                                    QStringLiteral("AdapterBindSourceComposantsVersement"),
                                    TComposantVersement::Descripteur(), FAdaptateurComposants, ColMontantCalcComposant);
    miseC->addWidget(panelC, 1);
    mise->addWidget(FGroupBoxComposants, 1);
    TAdaptateurListeEntites& c = *FAdaptateurComposants;
    c.AjouterColonne(QStringLiteral("TypePop"), QStringLiteral("Type pop."), 200);
    c.AjouterColonne(QStringLiteral("CodeAff"), QStringLiteral("Code affectation"), 200);
    c.AjouterColonne(QStringLiteral("PerAffectation"), QStringLiteral("Période"), 100);
    c.AjouterColonne(QStringLiteral("IdCrmReg"), QStringLiteral("ID CRM"), 80);
    c.AjouterColonne(QStringLiteral("Montant"), QStringLiteral("Montant"), 100, Qt::AlignRight | Qt::AlignVCenter);
    c.AjouterColonne(QStringLiteral("MontantCalc"), QStringLiteral(" "), 20);
    FGrilleComposants->AjouterColonne(ColMontantComposant, ncMontant);
    LierGrilleAdaptateur(*FGrilleComposants, c);
    // Formats the amount to two decimals like the payments grid, and empties the calculated
    // column.
    FGrilleComposants->SurGetTexteAffichage = [this](TQELCustomStringGrid& Grille, int ACol, int ARow, QString& Texte) {
        if (ARow < Grille.FixedRows())
            return;
        const auto* composant =
            dynamic_cast<const TComposantVersement*>(FAdaptateurComposants->Element(ARow - Grille.FixedRows()));
        if (ACol == ColMontantCalcComposant)
            Texte.clear();
        else if (ACol == ColMontantComposant && composant)
            Texte = CurrToStrF(Currency::FromDouble(composant->Montant()).Arrondi(2), TFloatFormat::ffNumber, 2);
    };
    // Scrolling among components affects the buttons alone, whereas a post also has to save the
    // row and repaint the payment's total.
    c.SurApresPost = [this](TAdaptateurListeEntites&) { SauverComposant(); };
    c.SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    c.SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    MenuGrille(this, FGrilleComposants, QStringLiteral("PopupMenuComposantsVersement"),
               {FActionAjoutComposant, FActionSupprComposant});
}

// The parameters hide the Cache() and Dsn() accessors inside this method. Charger comes first
// because the handlers called further on go through those accessors.
void TFrameVersementOPS::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    Charger(Cache, Dsn);
    // Hidden until AfterScrollRefreshVersement, at the end, has looked at the current payment.
    FGroupBoxComposants->hide();
    const bool modifiable = !LectureSeule();
    FPanelVersements->setEnabled(modifiable);
    FPanelComposants->setEnabled(modifiable);
    auto& caisses = Cache.GetDeclarationsCaisses(Dsn.Id());
    // Leaves out payments whose organism is not among those of this declaration. They remain in
    // the cache and are just not shown.
    auto vue = FiltrerListeEntites<TVersementOps>(Cache.GetVersementsOps(Dsn.Id()), [&](const TVersementOps& V) {
        return caisses.Trouver(V.DeclarationCaisseId()) != nullptr;
    });
    // The raw pointer is taken before the move, which leaves vue empty. The adapter then owns the
    // view, so the pointer is good until the next SetListe.
    FVueVersements = vue.get();
    FAdaptateurVersements->SetListe(std::unique_ptr<TQelListe<TVersementOps>>(std::move(vue)));
    try {
        TListeValeurDSN::ChargerListeLiveGrid(*FGrilleVersements, ColModePaiement, Cache, RubriqueModePaiement,
                                              Dsn.Phase());
    } catch (const Exception&) {
        // A reference without the rubric's values: the codes show as they are.
    }
    // Inactive banks are not offered.
    QStringList banques;
    for (const auto& b : Cache.Banques())
        if (b->Active())
            banques << QStringLiteral("%1=%2").arg(b->Id()).arg(b->LibAffichage());
    if (banques.isEmpty()) {
        // No active bank: the column offers none rather than another
        // declaration's list.
        FGrilleVersements->Colonnes()[ColBanque].ListeValeurs.clear();
        QelMessageDlg::Afficher(MessageAucuneBanque, mtInformation, mbOK, 0, 0, this);
    } else {
        FGrilleVersements->Colonnes()[ColBanque].ListeValeurs = banques;
    }
    // Brings the buttons and the component group into line with the payment that is current after
    // loading.
    AfterScrollRefreshVersement();
}

// The components go first: posting a payment runs AfterScrollRefreshVersement, which can replace
// the component list.
void TFrameVersementOPS::Valider()
{
    FAdaptateurComposants->PosChanging();
    FAdaptateurVersements->PosChanging();
}

// Gives null before a declaration is loaded as well as for an unknown id, so callers have to test
// the result.
const TDeclarationCaisse* TFrameVersementOPS::Caisse(qint64 Id) const
{
    return Cache() && Dsn() ? Cache()->GetDeclarationsCaisses(Dsn()->Id()).Trouver(Id) : nullptr;
}

// Tells whether a cell is closed because of the organism's type. A payment with no organism (id 0)
// is open, and one whose organism cannot be found is closed. With {1, 6, 10, 14}, type 6 is closed
// and type 2 is open.
bool TFrameVersementOPS::FermeParType(const TVersementOps& Versement, std::initializer_list<int> Types) const
{
    if (Versement.DeclarationCaisseId() == 0)
        return false;
    const TDeclarationCaisse* caisse = Caisse(Versement.DeclarationCaisseId());
    if (!caisse)
        return true;
    const int type = caisse->TypeCaisse();
    return std::find(Types.begin(), Types.end(), type) != Types.end();
}

// General refusals come first: read-only mode, an empty list, the organism column, the columns
// from ColMontantCalc on, and an excluded production payment. What remains depends on the column
// and the type of organism.
bool TFrameVersementOPS::CelluleVersementModifiable(int ACol, int Ligne) const
{
    if (LectureSeule() || FAdaptateurVersements->Count() == 0 || ACol == ColCaisse || ACol >= ColMontantCalc)
        return false;
    const auto* v = dynamic_cast<const TVersementOps*>(FAdaptateurVersements->Element(Ligne));
    if (!v)
        return false;
    if (v->OrigineProd() && v->Exclure())
        return false;
    switch (ACol) {
    case ColDateDeb:
    // Period dates that come from production are fixed whatever the organism; those of other
    // payments are closed for type 9 alone.
    case ColDateFin: return !v->OrigineProd() && !FermeParType(*v, {TypeComplementaire});
    case ColMontant: return !FermeParType(*v, {TypeComplementaire});
    case ColDatePaiement: return !FermeParType(*v, {1, 6, TypeDgfip, 14});
    case ColSiretPayeur: return !FermeParType(*v, {4, 11, 14});
    // Reached by the bank, the payment mode and the CRM id, which do not depend on the type of
    // organism.
    default: return true;
    }
}

// Reads the cache and not the component view, because it is called for each displayed payment
// while the view holds the components of one. Without components the sum is zero.
Currency TFrameVersementOPS::SommeComposants(qint64 VersementId) const
{
    Currency somme;
    for (const auto& c : Cache()->GetComposantsVersements(Dsn()->Id()))
        if (c->VersementOpsId() == VersementId)
            somme = somme + Currency::FromDouble(c->Montant());
    return somme;
}

// For type 9 the text is the sum of the components, never below zero: 50 and -80 add up to -30 and
// show as zero. Other organisms, and one that cannot be found, show the payment's own amount.
QString TFrameVersementOPS::TexteMontant(const TVersementOps& Versement) const
{
    const TDeclarationCaisse* caisse = Caisse(Versement.DeclarationCaisseId());
    Currency montant = Currency::FromDouble(Versement.Montant());
    if (caisse && caisse->TypeCaisse() == TypeComplementaire) {
        montant = SommeComposants(Versement.Id());
        if (montant < Currency())
            montant = Currency();
    }
    return CurrToStrF(montant.Arrondi(2), TFloatFormat::ffNumber, 2);
}

// Decides whether a row carries the mark of a keyed amount that differs from the calculated one.
// It concerns editable production payments that are not excluded; type 9 is left out because its
// amount comes from the components.
bool TFrameVersementOPS::MarqueSaisie(int Ligne) const
{
    const auto* v = dynamic_cast<const TVersementOps*>(FAdaptateurVersements->Element(Ligne));
    if (!v || LectureSeule() || !v->OrigineProd() || v->Exclure())
        return false;
    const TDeclarationCaisse* caisse = Caisse(v->DeclarationCaisseId());
    if (caisse && caisse->TypeCaisse() == TypeComplementaire)
        return false;
    return ValeurSaisieDifferente(*v, QStringLiteral("Montant"));
}

void TFrameVersementOPS::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    const TVersementOps* v = FAdaptateurVersements->CourantDe<TVersementOps>();
    FActionAjoutVersement->setEnabled(modifiable);
    int image = 31;
    // TexteSuppression gives the caption and may change the icon number, as the same button
    // excludes or restores a production payment and deletes another one.
    const QString texte = TexteSuppression(v, &image);
    FActionSupprVersement->setText(texte);
    // The tooltip is more than decoration: SupprimerVersement puts it, in lower case, into its
    // confirmation question.
    FActionSupprVersement->setToolTip(texte);
    ChangerImage(*FActionSupprVersement, image);
    FActionSupprVersement->setEnabled(modifiable && v);
    // Enabled for any current payment, whatever its organism; it is the hidden group that keeps
    // components away from the other types.
    FActionAjoutComposant->setEnabled(modifiable && v);
    FActionSupprComposant->setEnabled(modifiable && FAdaptateurComposants->Courant());
}

void TFrameVersementOPS::AfterScrollRefreshVersement()
{
    MajBoutons();
    const TVersementOps* v = FAdaptateurVersements->CourantDe<TVersementOps>();
    bool visible = false;
    // An excluded production payment does not show its components, even for a type 9 organism.
    if (v && !(v->OrigineProd() && v->Exclure())) {
        const TDeclarationCaisse* caisse = Caisse(v->DeclarationCaisseId());
        visible = caisse && caisse->TypeCaisse() == TypeComplementaire;
    }
    FGroupBoxComposants->setVisible(visible);
    if (!visible)
        return;
    const qint64 id = v->Id();
    // The filter keeps a copy of the id and not the payment pointer, so it does not depend on the
    // payment staying alive.
    auto vue = FiltrerListeEntites<TComposantVersement>(
        Cache()->GetComposantsVersements(Dsn()->Id()),
        [id](const TComposantVersement& C) { return C.VersementOpsId() == id; });
    // Taken before ownership passes to the adapter, as for the payments view.
    FVueComposants = vue.get();
    FAdaptateurComposants->SetListe(std::unique_ptr<TQelListe<TComposantVersement>>(std::move(vue)));
    // The first call ran before the list was replaced; the delete button depends on the component
    // that is current now.
    MajBoutons();
}

void TFrameVersementOPS::SauverVersement()
{
    TVersementOps* v = FAdaptateurVersements->CourantDe<TVersementOps>();
    // A post without changes makes no service call.
    if (!v || !v->EstModifie())
        return;
    if (v->Id() != 0) {
        Cache()->Service().SauverVersementOps(*v);
    } else {
        Cache()->Service().AjouterVersementOps(*v);
        // The cache receives a share of the same object that the view holds, not a copy, so later
        // edits in the grid are seen by both.
        Cache()->GetVersementsOps(Dsn()->Id()).Add(FVueVersements->Partage(FVueVersements->IndexOf(v)));
    }
    // Cleared once the service call has returned; an exception before that leaves the payment
    // marked as modified.
    v->SetEstModifie(false);
}

// Stores the current component in the same way as SauverVersement: Id 0 means an addition, which
// the cache then shares with the view.
void TFrameVersementOPS::SauverComposant()
{
    TComposantVersement* c = FAdaptateurComposants->CourantDe<TComposantVersement>();
    if (c && c->EstModifie()) {
        if (c->Id() != 0) {
            Cache()->Service().SauverComposantVersement(*c);
        } else {
            Cache()->Service().AjouterComposantVersement(*c);
            Cache()->GetComposantsVersements(Dsn()->Id()).Add(FVueComposants->Partage(FVueComposants->IndexOf(c)));
        }
        c->SetEstModifie(false);
    }
    // The payments grid displays the sum of the components, so it is repainted although none of
    // its own data changed.
    FGrilleVersements->viewport()->update();
    MajBoutons();
}

// Asks for the organism first, because the new payment's dates or Entite depend on its type, then
// adds and stores the row.
void TFrameVersementOPS::AjouterVersement()
{
    QStringList lignes;
    for (const auto& c : Cache()->GetDeclarationsCaisses(Dsn()->Id()))
        lignes << QStringLiteral("%1=%2").arg(c->Id()).arg(c->Libelle());
    TFormChoixListe choix(this);
    choix.setWindowTitle(QStringLiteral("Sélectionner"));
    if (choix.AfficherFeuille(lignes, true) != QDialog::Accepted)
        return;
    const TDeclarationCaisse* caisse = Caisse(choix.Valeur().toLongLong());
    // The row is appended after the organism has been found, so a choice that leads nowhere leaves
    // no empty line behind.
    if (!caisse || !FAdaptateurVersements->Append())
        return;
    TVersementOps& v = *FAdaptateurVersements->CourantDe<TVersementOps>();
    v.SetDeclarationCaisseId(caisse->Id());
    switch (caisse->TypeCaisse()) {
    // Both dates get the same fixed day. The user cannot change them afterwards, since
    // CelluleVersementModifiable closes them for this type.
    case TypeComplementaire:
        v.SetDateDeb(EncodeDate(2000, 1, 1));
        v.SetDateFin(v.DateDeb());
        break;
    // No dates are set here; their cells stay open for the user to fill in.
    case TypeDgfip: v.SetEntite(EntiteDgfip); break;
    // Other organisms cover the declaration's whole month: a DateMois of 1 April gives 1 April to
    // 30 April.
    default:
        v.SetDateDeb(Dsn()->DateMois());
        v.SetDateFin(FinDeMois(Dsn()->DateMois()));
        break;
    }
    // Posting saves the row through SurApresPost, so the organism and the dates have to be in
    // place before it.
    FAdaptateurVersements->Post();
    FAdaptateurVersements->Refresh();
}

// A production payment is never deleted here: its Exclure flag is switched, so a second use
// restores it. Another payment is removed from the database, the cache and the view.
void TFrameVersementOPS::SupprimerVersement()
{
    TVersementOps* v = FAdaptateurVersements->CourantDe<TVersementOps>();
    if (!v)
        return;
    const QString question =
        QStringLiteral("Voulez-vous %1 le versement ?").arg(FActionSupprVersement->toolTip().toLower());
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    if (v->OrigineProd()) {
        v->SetExclure(!v->Exclure());
        Cache()->Service().SauverVersementOps(*v);
        // The payment has just been saved, so a later post must not store it again.
        v->SetEstModifie(false);
    } else {
        // Holds a share of the payment until the end of the block, since taking it out of the
        // cache and the view could otherwise destroy it while v is still in use.
        std::shared_ptr<TVersementOps> garde = FVueVersements->Partage(FVueVersements->IndexOf(v));
        // A payment with Id 0 was never stored and is not in the cache, so it has to leave the
        // view alone.
        if (v->Id() != 0) {
            Cache()->Service().SupprimerVersementOps(*v);
            // The service took the payment's components with it: the cache
            // forgets them too.
            auto& composants = Cache()->GetComposantsVersements(Dsn()->Id());
            // Goes backwards so that a removal does not shift the items still to be visited:
            // deleting item 2 moves item 3 into a place already passed.
            for (int i = composants.Count() - 1; i >= 0; --i)
                if (composants.Items(i)->VersementOpsId() == v->Id())
                    composants.Delete(i);
            Cache()->GetVersementsOps(Dsn()->Id()).Extract(v);
        }
        FAdaptateurVersements->Delete();
    }
    FAdaptateurVersements->Refresh();
}

void TFrameVersementOPS::AjouterComposant()
{
    const TVersementOps* v = FAdaptateurVersements->CourantDe<TVersementOps>();
    if (!v || !FAdaptateurComposants->Append())
        return;
    // Set before Post, which stores the component through SauverComposant. Without this link
    // neither the sum nor the filtered view would find it.
    FAdaptateurComposants->CourantDe<TComposantVersement>()->SetVersementOpsId(v->Id());
    FAdaptateurComposants->Post();
    FGrilleComposants->setFocus();
    // The new component makes its payment's total and icon out of date on screen.
    FGrilleVersements->viewport()->update();
}

void TFrameVersementOPS::SupprimerComposant()
{
    TComposantVersement* c = FAdaptateurComposants->CourantDe<TComposantVersement>();
    if (!c)
        return;
    if (QelMessageDlg::Afficher(QuestionSuppressionComposant, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    // Keeps the component alive while the cache and then the view give it up, as in
    // SupprimerVersement.
    std::shared_ptr<TComposantVersement> garde = FVueComposants->Partage(FVueComposants->IndexOf(c));
    if (c->Id() != 0) {
        Cache()->Service().SupprimerComposantVersement(*c);
        Cache()->GetComposantsVersements(Dsn()->Id()).Extract(c);
    }
    FAdaptateurComposants->Delete();
    // Both the total and the icon of the payment may change, the latter when its last component
    // goes.
    FGrilleVersements->viewport()->update();
    MajBoutons();
}

// Puts the calculated amount back in place of the keyed one, after confirmation. The clicked row
// must be the current one and hold a keyed value; otherwise the click does nothing.
void TFrameVersementOPS::ReprendreMontantCalcule(int Ligne)
{
    auto* v = dynamic_cast<TVersementOps*>(FAdaptateurVersements->Element(Ligne));
    if (!v || Ligne != FAdaptateurVersements->ItemIndex() || !v->MontantSaisi().ContientValeur() || LectureSeule())
        return;
    const QString question = QStringLiteral("Voulez-vous reprendre les valeurs calculées ?\r\nMontant : %1")
                                 .arg(Format(QStringLiteral("%2.2f"), {v->MontantCalc()}));
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    v->SetMontant(v->MontantCalc());
    // Saved directly, without waiting for the grid to post the row.
    Cache()->Service().SauverVersementOps(*v);
    FAdaptateurVersements->Refresh();
    v->SetEstModifie(false);
}
