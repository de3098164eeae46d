/*
 * Keeps a grid of one employee's stoppages in step with a single detail frame. The adapter's hooks
 * carry the control: leaving a row validates the detail, arriving on one refreshes, and the
 * refresh loads the detail and sets the buttons. FValidationSuspendue and FSansRechargement switch
 * off the first and the last of these while the code itself changes the list or the position.
 * FArretTravails is a subset of the cache's list that shares its rows, so a deletion has to take
 * the row out of both.
 */
#include "dsn/screens/frames/FrameGestionArretTravails.h"

#include "dsn/model/cache/ValeursDsn.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/frames/FrameArretTravail.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/controls/EditDate.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TFrameGestionArretTravails::TFrameGestionArretTravails(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameGestionArretTravails"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    FPanelBoutons = new QWidget(this);
    FPanelBoutons->setObjectName(QStringLiteral("PanelBtns"));
    auto* boutons = new QHBoxLayout(FPanelBoutons);
    boutons->setContentsMargins(0, 0, 0, 0);
    FActionAjout = CreerAction(QStringLiteral("ActionAjouterAT"), QStringLiteral("Ajouter"), QStringLiteral("Ajouter"),
                               44, [this] { AjouterAccident(); });
    FActionSupprimer = CreerAction(QStringLiteral("ActionSupprAT"), QStringLiteral("Supprimer"),
                                   QStringLiteral("Supprimer"), 31, [this] { SupprimerArret(); });
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnAjouterAT"), FActionAjout);
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnSuppr"), FActionSupprimer);
    boutons->addStretch();
    mise->addWidget(FPanelBoutons);

    auto* panelGrille = new QWidget(this);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    // Zero editable columns: entry happens in the detail frame and comes back to the grid through
    // TraitementApresModif.
    FGrille = CreerGrille(panelGrille, QStringLiteral("QELLiveGridArretTravails"),
                          QStringLiteral("AdapterBindSourceArretTravails"), TDeclarationArretTravail::Descripteur(),
                          FAdaptateur, 0);
    FGrille->setMinimumHeight(90);
    FGrille->setMaximumHeight(150);
    mise->addWidget(panelGrille);
    FAdaptateur->AjouterColonne(QStringLiteral("MotifDeb"), QStringLiteral("Motif"), 260);
    FAdaptateur->AjouterColonne(QStringLiteral("DateDjtp"), QStringLiteral("Dernier jour travaillé"), 200);
    LierGrilleAdaptateur(*FGrille, *FAdaptateur);
    // Replaces the reason's code by its label in column 0; the date column keeps its own text. The
    // grid can paint before the first load, hence the test on Cache().
    FGrille->SurGetTexteAffichage = [this](TQELCustomStringGrid&, int ACol, int ARow, QString& Texte) {
        const int ligne = ARow - FGrille->FixedRows();
        if (ACol != 0 || !Cache() || ligne < 0 || ligne >= FAdaptateur->Count())
            return;
        const auto* a = static_cast<const TDeclarationArretTravail*>(FAdaptateur->Element(ligne));
        Texte = LibelleDsnSegment(*Cache(), TFrameArretTravail::RubriqueMotifDebut, a->MotifDeb(), Dsn()->Phase());
    };
    // An EAbort from ValiderDetail passes through this hook, and that is what stops the move.
    FAdaptateur->SurAvantDefilement = [this](TAdaptateurListeEntites&) {
        if (!FValidationSuspendue)
            ValiderDetail();
    };
    // Refreshing, rather than loading the detail here, leaves one path to the detail and the
    // buttons: the hook below.
    FAdaptateur->SurApresDefilement = [this](TAdaptateurListeEntites& A) { A.Refresh(); };
    FAdaptateur->SurApresRafraichir = [this](TAdaptateurListeEntites&) {
        if (!FSansRechargement)
            AfficherDetail();
        MajBoutons();
    };

    // The frame starts hidden, and hidden stands for "no current stoppage": ValiderDetail then has
    // nothing to check.
    FFrameArretTravail = new TFrameArretTravail(this);
    FFrameArretTravail->setObjectName(QStringLiteral("FFrameArrettravail"));
    FFrameArretTravail->hide();
    FFrameArretTravail->FTraitementApresModif = [this](TFrameArretTravail& Frame) { TraitementApresModif(Frame); };
    mise->addWidget(FFrameArretTravail, 1);
}

TFrameGestionArretTravails::~TFrameGestionArretTravails()
{
    // The child widgets outlive this class's members, as the base destructor deletes them. The
    // callback is therefore cut and the adapter emptied before FArretTravails goes, and the list
    // is silenced so that its end is not reported as lost stoppages.
    FFrameArretTravail->FTraitementApresModif = nullptr;
    FAdaptateur->Vider();
    if (FArretTravails)
        FArretTravails->SurNotification = nullptr;
}

void TFrameGestionArretTravails::ChargerFrame(TCacheQelPaie& Cache, TDeclarationSalarie& Salarie, TDsnDossier& Dsn,
                                              TNotificationArret SurAjoutSupprArret)
{
    // Tested before anything changes, so a refused load leaves the frame on what it showed.
    if (Salarie.DsnId() != Dsn.Id())
        throw Exception(TFrameArretTravail::MessageDsnIncoherente);
    Charger(Cache, Dsn);
    FDeclSalarie = &Salarie;
    const qint64 salarie = Salarie.SalarieId();
    // The old list goes once the adapter shows the new one.
    std::unique_ptr<TQelListe<TDeclarationArretTravail>> ancienne = std::move(FArretTravails);
    // Replacing the list is not a deletion: the previous observer must not hear of it.
    if (ancienne)
        ancienne->SurNotification = nullptr;
    FArretTravails = Cache.GetDeclarationsArrets(Dsn.Id()).SousEnsemble(
        [salarie](const TDeclarationArretTravail& A) { return A.SalarieId() == salarie; });
    {
        // The detail frame still holds a stoppage of the previous list. Without the two flags,
        // changing the list could validate that one or load the detail too early.
        QScopedValueRollback suspendue(FValidationSuspendue, true);
        QScopedValueRollback sansRechargement(FSansRechargement, true);
        FAdaptateur->SetListe(FArretTravails.get());
        FAdaptateur->First();
    }
    // Attached after the subset is filled, so the observer hears of later changes and not of the
    // initial rows.
    FArretTravails->SurNotification = std::move(SurAjoutSupprArret);

    const QString nature = Dsn.Nature();
    // With nature 04 or 05 the detail frame stands alone, without grid or buttons.
    const bool grille = nature != QLatin1String("04") && nature != QLatin1String("05");
    FGrille->setVisible(grille);
    FPanelBoutons->setVisible(grille && !LectureSeule());
    FAdaptateur->Refresh();
    // Carries out an add requested while the frame was hidden or not loaded. If it is still
    // hidden, AjouterAccident simply raises the flag again.
    if (FAjoutAccidentSurCharger)
        Executer([this] { AjouterAccident(); });
}

void TFrameGestionArretTravails::AfficherDetail()
{
    const int index = FAdaptateur->ItemIndex();
    if (!Cache() || !FArretTravails || index < 0 || index >= FArretTravails->Count()) {
        FFrameArretTravail->hide();
        return;
    }
    FFrameArretTravail->show();
    FFrameArretTravail->ChargerFrame(*Cache(), FArretTravails->Partage(index), *Dsn());
}

void TFrameGestionArretTravails::RafraichirSansDetail()
{
    QScopedValueRollback sansRechargement(FSansRechargement, true);
    FAdaptateur->Refresh();
}

// The detail may show a stoppage that is no longer current; its typing is then ignored. Just the
// two values the grid displays are copied, and the detail is not reloaded, as that would disturb
// the entry under way.
void TFrameGestionArretTravails::TraitementApresModif(TFrameArretTravail& Frame)
{
    auto* a = FAdaptateur->CourantDe<TDeclarationArretTravail>();
    if (!a || a != Frame.ArretTravail())
        return;
    a->SetDateDjtp(Frame.EditDateDjtp()->Date());
    a->SetMotifDeb(ValeurComboBox(*Frame.ComboBoxMotifDebut()));
    RafraichirSansDetail();
}

void TFrameGestionArretTravails::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    FActionAjout->setEnabled(modifiable);
    FActionSupprimer->setEnabled(modifiable && FAdaptateur->Courant() != nullptr);
}

void TFrameGestionArretTravails::Valider()
{
    FAdaptateur->PosChanging();
    ValiderDetail();
}

void TFrameGestionArretTravails::ValiderDetail()
{
    if (FFrameArretTravail->isHidden())
        return;
    // EAbort is caught first and passed on without a message. Another refusal is shown once and
    // turned into EAbort, and the detail keeps the typed values so that they can be corrected.
    try {
        FFrameArretTravail->Valider();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        QelMessageDlg::Afficher(e.Message(), mtWarning, mbOK, 0, 0, this);
        RafraichirSansDetail();
        throw EAbort();
    }
}

void TFrameGestionArretTravails::AjouterAccident()
{
    if (isHidden() || !Dsn() || !FArretTravails) {
        FAjoutAccidentSurCharger = true;
        return;
    }
    // Lowered before the validation, so an add refused there does not come back at the next load.
    FAjoutAccidentSurCharger = false;
    // The current stoppage first: a refusal adds nothing.
    Valider();
    auto arret = std::make_shared<TDeclarationArretTravail>();
    arret->SetSalarieId(FDeclSalarie->SalarieId());
    arret->SetDsnId(Dsn()->Id());
    // The draft joins the subset alone; this method neither calls the service nor touches the
    // cache's list.
    FArretTravails->Add(arret);
    {
        // The stoppage being left was validated above, so these moves run without a second check.
        QScopedValueRollback suspendue(FValidationSuspendue, true);
        QScopedValueRollback sansRechargement(FSansRechargement, true);
        FAdaptateur->Refresh();
        FAdaptateur->Last();
    }
    // The detail frame shows the new one.
    FAdaptateur->Refresh();
}

void TFrameGestionArretTravails::SupprimerArret()
{
    auto* a = FAdaptateur->CourantDe<TDeclarationArretTravail>();
    if (!a || LectureSeule())
        return;
    if (QelMessageDlg::Afficher(QuestionSuppression, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    {
        // Validating the stoppage about to be deleted could refuse its own removal.
        QScopedValueRollback suspendue(FValidationSuspendue, true);
        // Holds the object while the adapter drops it from the subset; the cache's list still
        // needs its address further down.
        const std::shared_ptr<TDeclarationArretTravail> tenu = FArretTravails->Partage(FAdaptateur->ItemIndex());
        if (a->Id() != 0) {
            Cache()->Service().SupprimerDeclarationArret(*a);
            // The service deleted its part-time lines with it.
            const qint64 id = a->Id();
            // Each pass finds and extracts one line until none is left: two matching lines take
            // three searches, the last one returning null.
            auto& lignes = Cache()->GetTempsPartielsTheras(Dsn()->Id());
            while (TTempsPartielThera* l =
                       lignes.Trouver([id](const TTempsPartielThera& T) { return T.DeclarationArretId() == id; }))
                lignes.Extract(l);
        }
        {
            QScopedValueRollback sansRechargement(FSansRechargement, true);
            FAdaptateur->Delete();
        }
        Cache()->GetDeclarationsArrets(Dsn()->Id()).Extract(tenu.get());
        // Loads the next stoppage into the detail, or hides it when the list is empty, with
        // validation still suspended.
        FAdaptateur->Refresh();
    }
    // Comes last, once the flags are restored, because the handler may change what the window
    // shows.
    if (FArretTravails->Count() == 0 && SurDernierArretSupprime)
        SurDernierArretSupprime();
}
