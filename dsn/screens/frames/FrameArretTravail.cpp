/*
 * Edits one work stoppage of a declaration: its reasons and dates, its subrogation and its
 * therapeutic part-time lines. ChargerFrame takes the stoppage and fills the combos and banks,
 * then ChargerArretTravail copies the values into the widgets; the cancel action calls that method
 * again. The stoppage's own fields change when Valider has accepted the input, which then goes to
 * the service and, for a draft, into the cache. FChargement is set while widgets are filled, so
 * the handlers can tell loading from user input. The part-time lines are stored after the
 * stoppage, whose id they carry.
 */
#include "dsn/screens/frames/FrameArretTravail.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/valeurs/QelDates.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/controls/EditDate.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* Libelle(QWidget* Parent, const QString& Nom, const QString& Texte)
{
    auto* l = new QLabel(Texte, Parent);
    l->setObjectName(Nom);
    return l;
}

TEditDate* EditDate(QWidget* Parent, const QString& Nom)
{
    auto* e = new TEditDate(Parent);
    e->setObjectName(Nom);
    e->setMaxLength(10);
    e->setFixedWidth(90);
    return e;
}

QComboBox* Combo(QWidget* Parent, const QString& Nom)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(Nom);
    c->setMinimumWidth(320);
    return c;
}

// These reasons open the accident date field; another code, or none, closes it, and a change by
// the user then empties it.
bool EstMotifAccident(const QString& Code)
{
    return Code == QLatin1String("04") || Code == QLatin1String("05") || Code == QLatin1String("06");
}

// Clearing on failure also removes what an earlier load, or a fill that stopped halfway, left in
// the combo.
void ChargerCombo(TCacheQelPaie& Cache, const QString& Rubrique, QComboBox& Combo, qint32 Phase)
{
    try {
        ChargerComboBox(Cache, Rubrique, Combo, Phase, false);
    } catch (const Exception&) {
        // A reference without the rubric's values: the combo stays empty.
        Combo.clear();
    }
}

} // namespace

TFrameArretTravail::TFrameArretTravail(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameArretTravail"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    auto* entete = new QWidget(this);
    entete->setObjectName(QStringLiteral("PanelEntete"));
    auto* miseEntete = new QHBoxLayout(entete);
    miseEntete->setContentsMargins(0, 0, 0, 0);
    FLabelEntete = Libelle(entete, QStringLiteral("LabelEntete"), QStringLiteral("Arrêt de travail"));
    QFont police = FLabelEntete->font();
    police.setBold(true);
    FLabelEntete->setFont(police);
    miseEntete->addWidget(FLabelEntete, 1);
    // Cancelling refills the widgets from FArretTravail, which still has its old values because
    // Valider is what writes them.
    FActionAnnuler = CreerAction(QStringLiteral("ActionAnnulerSaisie"), QStringLiteral("Annuler la saisie"), QString(),
                                 34, [this] { ChargerArretTravail(); });
    CreerBouton(entete, QStringLiteral("XPBitBtnAnnulerSaisie"), FActionAnnuler);
    mise->addWidget(entete);

    // The stoppage itself.
    auto* groupeArret = new QGroupBox(QStringLiteral("Arrêt de travail"), this);
    groupeArret->setObjectName(QStringLiteral("PanelArretTravail"));
    FPanelArret = groupeArret;
    auto* g = new QGridLayout(groupeArret);
    FComboMotifDebut = Combo(groupeArret, QStringLiteral("ComboBoxMotifDebut"));
    FEditDjtp = EditDate(groupeArret, QStringLiteral("EditDateDjtp"));
    FEditFinPrev = EditDate(groupeArret, QStringLiteral("EditDateFinPrev"));
    FEditReprise = EditDate(groupeArret, QStringLiteral("EditDateReprise"));
    FComboMotifReprise = Combo(groupeArret, QStringLiteral("ComboBoxMotifReprise"));
    FEditAccident = EditDate(groupeArret, QStringLiteral("EditDateAccident"));
    FLabelMotifReprise =
        Libelle(groupeArret, QStringLiteral("LabelMotifReprise"), QStringLiteral("Code motif reprise"));
    FLabelAccident = Libelle(groupeArret, QStringLiteral("LabelAccident"), QStringLiteral("Date de l'accident"));
    g->addWidget(Libelle(groupeArret, QStringLiteral("LabelMotifDebut"), QStringLiteral("Code motif début")), 0, 0);
    g->addWidget(FComboMotifDebut, 0, 1, 1, 3);
    g->addWidget(
        Libelle(groupeArret, QStringLiteral("LabelDateDjtp"), QStringLiteral("Date du dernier jour travaillé")), 1, 0);
    g->addWidget(FEditDjtp, 1, 1);
    g->addWidget(Libelle(groupeArret, QStringLiteral("LabelDateFinPrev"), QStringLiteral("Date de fin prévisionnelle")),
                 1, 2);
    g->addWidget(FEditFinPrev, 1, 3);
    g->addWidget(Libelle(groupeArret, QStringLiteral("LabelDateReprise"), QStringLiteral("Date de reprise")), 2, 0);
    g->addWidget(FEditReprise, 2, 1);
    g->addWidget(FLabelAccident, 2, 2);
    g->addWidget(FEditAccident, 2, 3);
    g->addWidget(FLabelMotifReprise, 3, 0);
    g->addWidget(FComboMotifReprise, 3, 1, 1, 3);
    g->setColumnStretch(4, 1);
    mise->addWidget(groupeArret);

    // The subrogation.
    FGroupeSubro = new QGroupBox(QStringLiteral("Subrogation"), this);
    FGroupeSubro->setObjectName(QStringLiteral("GroupBoxSubrogation"));
    auto* s = new QGridLayout(FGroupeSubro);
    FCheckSubro = new QCheckBox(QStringLiteral("Subrogation"), FGroupeSubro);
    FCheckSubro->setObjectName(QStringLiteral("CheckBoxSubro"));
    FLabelDebutSubro = Libelle(FGroupeSubro, QStringLiteral("LabelDateDebutSubro"), QStringLiteral("Date de début"));
    FEditDebutSubro = EditDate(FGroupeSubro, QStringLiteral("EditDateDebutSubro"));
    FLabelFinSubro = Libelle(FGroupeSubro, QStringLiteral("LabelDateFinSubro"), QStringLiteral("Date de fin"));
    FEditFinSubro = EditDate(FGroupeSubro, QStringLiteral("EditDateFinSubro"));
    FLabelBanque = Libelle(FGroupeSubro, QStringLiteral("LabelBanque"), QStringLiteral("Banque"));
    FBanquePicker = new TQELEditChoixListe(FGroupeSubro);
    FBanquePicker->setObjectName(QStringLiteral("QELEditChoixListeBanque"));
    FBanquePicker->SetAfficherCode(false);
    FBanquePicker->setMinimumWidth(320);
    FLabelSiret = Libelle(FGroupeSubro, QStringLiteral("LabelSiretCent"), QStringLiteral("SIRET Centralisateur"));
    FEditSiret = new QLineEdit(FGroupeSubro);
    FEditSiret->setObjectName(QStringLiteral("EditSiretCent"));
    FEditSiret->setMaxLength(14);
    FEditSiret->setFixedWidth(140);
    s->addWidget(FCheckSubro, 0, 0, 1, 4);
    s->addWidget(FLabelDebutSubro, 1, 0);
    s->addWidget(FEditDebutSubro, 1, 1);
    s->addWidget(FLabelFinSubro, 1, 2);
    s->addWidget(FEditFinSubro, 1, 3);
    s->addWidget(FLabelBanque, 2, 0);
    s->addWidget(FBanquePicker, 2, 1, 1, 3);
    s->addWidget(FLabelSiret, 3, 0);
    s->addWidget(FEditSiret, 3, 1, 1, 2);
    s->setColumnStretch(4, 1);
    mise->addWidget(FGroupeSubro);

    // The part-time therapeutic lines.
    FPanelTempsPartiel = new QWidget(this);
    FPanelTempsPartiel->setObjectName(QStringLiteral("PanelTpsPartielTherapeutique"));
    auto* miseTp = new QVBoxLayout(FPanelTempsPartiel);
    miseTp->setContentsMargins(0, 0, 0, 0);
    FGroupeTempsPartiel = new QGroupBox(QStringLiteral("Temps partiel thérapeutique"), FPanelTempsPartiel);
    FGroupeTempsPartiel->setObjectName(QStringLiteral("GroupBoxTpsPartielTherapeutique"));
    miseTp->addWidget(FGroupeTempsPartiel);
    auto* miseGroupe = new QVBoxLayout(FGroupeTempsPartiel);
    auto* boutons = new QWidget(FGroupeTempsPartiel);
    boutons->setLayout(new QHBoxLayout);
    boutons->layout()->setContentsMargins(0, 0, 0, 0);
    FActionAjout = CreerAction(QStringLiteral("ActionAjoutTpsPartielTherapeutique"), QStringLiteral("Ajouter"),
                               QStringLiteral("Ajouter"), 44, [this] { AjouterTempsPartiel(); });
    FActionSupprimer = CreerAction(QStringLiteral("ActionSupprTpsPartielTherapeutique"), QStringLiteral("Supprimer"),
                                   QStringLiteral("Supprimer"), 31, [this] { SupprimerTempsPartiel(); });
    CreerBouton(boutons, QStringLiteral("XPBitBtnAjoutTpsPartielTherapeutique"), FActionAjout);
    CreerBouton(boutons, QStringLiteral("XPBitBtnSupprTpsPartielTherapeutique"), FActionSupprimer);
    static_cast<QHBoxLayout*>(boutons->layout())->addStretch();
    miseGroupe->addWidget(boutons);
    auto* panelGrille = new QWidget(FGroupeTempsPartiel);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    FGrille = CreerGrille(panelGrille, QStringLiteral("QELLiveGridTpsPartielTherapeutique"),
                          QStringLiteral("AdapterBindSourceTpsPartielTherapeutique"), TTempsPartielThera::Descripteur(),
                          FAdaptateur, ColMontantCalc);
    FGrille->setMinimumHeight(110);
    miseGroupe->addWidget(panelGrille, 1);
    // The Col constants used below and in the cell callbacks are positions in this order, so a
    // column inserted among the first four means changing them too.
    FAdaptateur->AjouterColonne(QStringLiteral("DateDeb"), QStringLiteral("Date de début"), 120, Qt::AlignCenter);
    FAdaptateur->AjouterColonne(QStringLiteral("DateFin"), QStringLiteral("Date de fin"), 120, Qt::AlignCenter);
    FAdaptateur->AjouterColonne(QStringLiteral("Montant"), QStringLiteral("Montant"), 280,
                                Qt::AlignRight | Qt::AlignVCenter);
    FAdaptateur->AjouterColonne(QStringLiteral("MontantCalc"), QStringLiteral(" "), 20);
    FAdaptateur->AjouterColonne(QStringLiteral("MontantSaisi"), QStringLiteral("MontantSaisi"), -1);
    FAdaptateur->AjouterColonne(QStringLiteral("OrigineProd"), QStringLiteral("OrigineProd"), -2);
    FAdaptateur->AjouterColonne(QStringLiteral("Exclure"), QStringLiteral("Exclure"), -2);
    FGrille->AjouterColonne(ColDateDeb, ncDate);
    FGrille->AjouterColonne(ColDateFin, ncDate);
    FGrille->AjouterColonne(ColMontant, ncMontant);
    FGrille->AjouterColonne(ColMontantCalc, ncImage);
    LierGrilleAdaptateur(*FGrille, *FAdaptateur);
    FGrille->SurGetLectureSeule = [this](TQELCustomStringGrid&, int ACol, int ARow, bool& LectureSeuleCellule) {
        LectureSeuleCellule = CelluleLectureSeule(ACol, ARow);
    };
    // The picture column shows no text. On an excluded production line the first cell carries a
    // whole sentence, built from both date cells: from 01/03 to 31/03 it says that the part-time
    // period between those days is excluded.
    FGrille->SurGetTexteAffichage = [this](TQELCustomStringGrid& Grille, int ACol, int ARow, QString& Texte) {
        if (ACol == ColMontantCalc) {
            Texte.clear();
            return;
        }
        const TTempsPartielThera* l = LigneTempsPartiel(ARow);
        if (ACol == ColDateDeb && l && l->OrigineProd() && l->Exclure())
            Texte = QStringLiteral("Temps partiel du %1 au %2 exclu !")
                        .arg(Grille.Cells(ColDateDeb, ARow), Grille.Cells(ColDateFin, ARow));
    };
    FGrille->SurCellDrawImage = [this](TQELCustomStringGrid&, QPainter& Canvas, int ACol, int ARow, const QRect& R) {
        const TTempsPartielThera* l = LigneTempsPartiel(ARow);
        if (ACol != ColMontantCalc || !l || !MarqueMontant(*l))
            return;
        // Centres the 16 by 16 picture in the cell: a cell 20 wide and 24 high puts it 2 to the
        // right and 4 down.
        const QPixmap image = ImageListGlob().Icone(34).pixmap(16, 16);
        Canvas.drawPixmap(R.x() + (R.width() - 16) / 2, R.y() + (R.height() - 16) / 2, image);
    };
    FAdaptateur->SurApresPost = [this](TAdaptateurListeEntites&) { MajBoutonTempsPartiel(); };
    FAdaptateur->SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutonTempsPartiel(); };
    FAdaptateur->SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutonTempsPartiel(); };
    mise->addWidget(FPanelTempsPartiel, 1);

    connect(FComboMotifDebut, &QComboBox::currentIndexChanged, this,
            [this] { Executer([this] { ComboBoxMotifDebutChange(); }); });
    connect(FEditDjtp, &QLineEdit::textChanged, this, [this] { Executer([this] { EditDateChange(); }); });
    connect(FEditReprise, &QLineEdit::textChanged, this, [this] { Executer([this] { EditDateRepriseChange(); }); });
    // Qt does not emit clicked for setChecked, so this runs for the user's clicks; loading calls
    // CheckBoxSubroClick itself.
    connect(FCheckSubro, &QCheckBox::clicked, this, [this] { CheckBoxSubroClick(); });
}

TFrameArretTravail::~TFrameArretTravail()
{
    // The adapter lets go of the lines before they go.
    FAdaptateur->Vider();
}

void TFrameArretTravail::ChargerFrame(TCacheQelPaie& Cache, std::shared_ptr<TDeclarationArretTravail> ArretTravail,
                                      TDsnDossier& Dsn)
{
    // A missing stoppage or one of another declaration is refused before anything is changed, so
    // the frame keeps what it showed.
    if (!ArretTravail || ArretTravail->DsnId() != Dsn.Id())
        throw Exception(MessageDsnIncoherente);
    // Comes first because the calls below reach the cache and the declaration through Cache() and
    // Dsn().
    Charger(Cache, Dsn);
    FArretTravail = std::move(ArretTravail);
    const bool modifiable = !LectureSeule();
    FPanelArret->setEnabled(modifiable);
    FGroupeSubro->setEnabled(modifiable);
    FGroupeTempsPartiel->setEnabled(modifiable);
    FActionAnnuler->setEnabled(modifiable);
    {
        // Filling a combo can change its index and fire ComboBoxMotifDebutChange; without the flag
        // that would count as the user's change and could empty the accident date. The rollback
        // restores the flag even if something throws.
        QScopedValueRollback chargement(FChargement, true);
        ChargerCombo(Cache, RubriqueMotifDebut, *FComboMotifDebut, Dsn.Phase());
        ChargerCombo(Cache, RubriqueMotifReprise, *FComboMotifReprise, Dsn.Phase());
    }
    // The part-time panel is shown from phase 3 on; Valider tests whether it is hidden to decide
    // if the lines are stored.
    FPanelTempsPartiel->setVisible(Dsn.Phase() > 2);
    // Must precede ChargerArretTravail, which may add an inactive bank to this list.
    SetListeBanque();
    ChargerArretTravail();
}

void TFrameArretTravail::SetListeBanque()
{
    // An active bank becomes "id=label", so bank 12 gives "12=" followed by its label; the id is
    // the code that Valider later reads back from the picker.
    QStringList liste;
    for (const auto& b : Cache()->Banques())
        if (b->Active())
            liste << QStringLiteral("%1=%2").arg(b->Id()).arg(b->LibAffichage());
    FBanquePicker->SetListe(liste);
    if (liste.isEmpty())
        QelMessageDlg::Afficher(MessageAucuneBanque, mtInformation, mbOK, 0, 0, this);
}

void TFrameArretTravail::ChargerArretTravail()
{
    if (!FArretTravail)
        return;
    const TDeclarationArretTravail& a = *FArretTravail;
    QScopedValueRollback chargement(FChargement, true);
    FComboMotifDebut->setCurrentIndex(IndexValeurComboBox(a.MotifDeb(), *FComboMotifDebut));
    FEditDjtp->SetDate(a.DateDjtp());
    FEditFinPrev->SetDate(a.DateFinPrev());
    FEditReprise->SetDate(a.DateFin());
    // Has to come between the return date and its reason: it reads the first and may empty the
    // second. The next line then puts the stored reason back, which a read-only declaration needs
    // in order to show it.
    MajMotifReprise();
    FComboMotifReprise->setCurrentIndex(a.DateFin() != 0 ? IndexValeurComboBox(a.MotifFin(), *FComboMotifReprise) : -1);
    FEditAccident->SetDate(a.DateAccident());
    // The stored accident date shows as it is; only the user's change of
    // reason empties it.
    const bool accident = EstMotifAccident(ValeurComboBox(*FComboMotifDebut)) && !LectureSeule();
    FLabelAccident->setEnabled(accident);
    FEditAccident->setEnabled(accident);

    FCheckSubro->setChecked(a.Subrogation());
    // Called for the enabled states. It also writes proposed or empty values, which is why the
    // stored dates, SIRET and bank are loaded after it.
    CheckBoxSubroClick();
    // The stored values, not the proposals of the click.
    FEditDebutSubro->SetDate(a.DateDebSub());
    FEditFinSubro->SetDate(a.DateFinSub());
    FEditSiret->setText(a.SiretCent());
    // A bank id of 0 stands for no bank: FBanque stays null and the picker gets an empty code.
    // Inactive banks are searched too.
    FBanque = nullptr;
    for (const auto& b : Cache()->Banques())
        if (b->Id() == a.BanqueId() && a.BanqueId() != 0)
            FBanque = b.get();
    if (FBanque && !FBanque->Active()) {
        // A bank no longer in use is only offered to the stoppage naming it,
        // so that its label shows.
        QStringList liste = FBanquePicker->Liste();
        liste << QStringLiteral("%1=%2").arg(FBanque->Id()).arg(FBanque->LibAffichage());
        FBanquePicker->SetListe(liste);
    }
    FBanquePicker->SetCode(FBanque ? QString::number(FBanque->Id()) : QString());
    // A long label shows from its start.
    FBanquePicker->Edit()->setCursorPosition(0);

    // A draft still has id 0 and gets an empty list; without the test for 0 it would pick up lines
    // of the declaration that carry 0 as well.
    const qint64 id = a.Id();
    // The frame keeps the stoppage's lines: a new one goes to the cache
    // once stored.
    auto lignes = Cache()->GetTempsPartielsTheras(Dsn()->Id()).SousEnsemble([id](const TTempsPartielThera& T) {
        return id != 0 && T.DeclarationArretId() == id;
    });
    // The adapter moves to the new list first: the assignment that follows lets go of the old one,
    // which the adapter would otherwise still be using.
    FAdaptateur->SetListe(lignes.get());
    FTempsPartiels = std::move(lignes);
    FAdaptateur->First();
    EditDateChange();
    MajBoutonTempsPartiel();
}

// The title grows with the dates: the bare words without a last day worked, even if a return date
// is set; "du" and that day when it stands alone; "du" and "au" with both.
void TFrameArretTravail::EditDateChange()
{
    QString texte = QStringLiteral("Arrêt de travail");
    const TDateTime djtp = FEditDjtp->Date();
    const TDateTime reprise = FEditReprise->Date();
    if (djtp != 0) {
        texte += QStringLiteral(" du ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), djtp);
        if (reprise != 0)
            texte += QStringLiteral(" au ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), reprise);
    }
    FLabelEntete->setText(texte);
    // Calls back only outside loading, and only while the last day worked differs from the stored
    // one, so a change of the return date alone does not trigger it.
    if (!FChargement && FTraitementApresModif && FArretTravail && djtp != FArretTravail->DateDjtp())
        FTraitementApresModif(*this);
}

void TFrameArretTravail::EditDateRepriseChange()
{
    MajMotifReprise();
    EditDateChange();
}

// The reason belongs to a return date, so without one the combo is disabled and emptied. A
// read-only declaration is treated alike here.
void TFrameArretTravail::MajMotifReprise()
{
    const bool actif = FEditReprise->Date() != 0 && !LectureSeule();
    FLabelMotifReprise->setEnabled(actif);
    FComboMotifReprise->setEnabled(actif);
    if (!actif)
        FComboMotifReprise->setCurrentIndex(-1);
}

void TFrameArretTravail::ComboBoxMotifDebutChange()
{
    // While loading, ChargerArretTravail sets the accident field from the stored values, and it
    // must not be emptied here.
    if (FChargement)
        return;
    const QString code = ValeurComboBox(*FComboMotifDebut);
    const bool accident = EstMotifAccident(code) && !LectureSeule();
    FLabelAccident->setEnabled(accident);
    FEditAccident->setEnabled(accident);
    if (!accident)
        FEditAccident->SetDate(0);
    if (FTraitementApresModif && FArretTravail && code != FArretTravail->MotifDeb())
        FTraitementApresModif(*this);
}

void TFrameArretTravail::CheckBoxSubroClick()
{
    const bool coche = FCheckSubro->isChecked();
    const bool actif = coche && !LectureSeule();
    for (QWidget* w : std::initializer_list<QWidget*>{FLabelDebutSubro, FEditDebutSubro, FLabelFinSubro, FEditFinSubro,
                                                      FLabelBanque, FBanquePicker})
        w->setEnabled(actif);
    // These two follow the check box alone; in a read-only declaration the disabled group box
    // still locks them, as Qt disables the children of a disabled widget.
    FLabelSiret->setEnabled(coche);
    FEditSiret->setEnabled(coche);
    if (coche) {
        // Proposes the period from the stoppage: a last day worked of 10/03 gives a start on
        // 11/03, and a return on 20/03 gives an end on 19/03. Without a return date the forecast
        // end is taken, and without a last day worked the start stays empty.
        const TDateTime djtp = FEditDjtp->Date();
        const TDateTime reprise = FEditReprise->Date();
        FEditDebutSubro->SetDate(djtp != 0 ? djtp + 1 : 0);
        FEditSiret->setText(FArretTravail ? FArretTravail->SiretCent() : QString());
        FEditFinSubro->SetDate(reprise != 0 ? reprise - 1 : FEditFinPrev->Date());
    } else {
        // Unticking empties the dates, the bank and the SIRET, so Valider then writes empty dates,
        // no bank and no SIRET.
        FEditDebutSubro->SetDate(0);
        FEditFinSubro->SetDate(0);
        FBanque = nullptr;
        FBanquePicker->SetCode(QString());
        FEditSiret->clear();
    }
}

// Stops at the first failed test and throws its message, so the order of the tests decides which
// message the user sees. Both end dates may equal the last day worked; the return date may also be
// missing, which is a date of 0.
void TFrameArretTravail::ControlerSaisie()
{
    const TDateTime djtp = FEditDjtp->Date();
    const TDateTime finPrev = FEditFinPrev->Date();
    const TDateTime reprise = FEditReprise->Date();
    if (ValeurComboBox(*FComboMotifDebut).isEmpty())
        throw Exception(MessageMotifDebut);
    if (djtp == 0)
        throw Exception(MessageDjtp);
    if (finPrev == 0)
        throw Exception(MessageFinPrev);
    if (finPrev < djtp)
        throw Exception(MessageFinPrevAvantDjtp);
    if (reprise != 0 && reprise < djtp)
        throw Exception(MessageRepriseAvantDjtp);
}

void TFrameArretTravail::Valider()
{
    // A read-only declaration shows the stored values: nothing to check
    // and nothing to write.
    if (!FArretTravail || LectureSeule())
        return;
    // The checks come before the first setter, so refused input leaves the stoppage as it was.
    ControlerSaisie();
    FAdaptateur->PosChanging();

    TDeclarationArretTravail& a = *FArretTravail;
    a.SetDateDjtp(FEditDjtp->Date());
    a.SetDateFinPrev(FEditFinPrev->Date());
    a.SetDateDebSub(FEditDebutSubro->Date());
    a.SetDateFinSub(FEditFinSubro->Date());
    a.SetDateFin(FEditReprise->Date());
    a.SetMotifFin(ValeurComboBox(*FComboMotifReprise));
    a.SetSubrogation(FCheckSubro->isChecked());
    a.SetDateAccident(FEditAccident->Date());
    a.SetMotifDeb(ValeurComboBox(*FComboMotifDebut));
    a.SetSiretCent(FEditSiret->text().trimmed());
    // An empty code converts to 0, the value that stands for no bank.
    a.SetBanqueId(FBanquePicker->Code().toLongLong());

    TServiceQelPaieAbstrait& service = Cache()->Service();
    if (a.Id() == 0) {
        // A draft is stored once its input passes.
        service.AjouterDeclarationArret(a);
        // Reached only if the service has not thrown, so a draft that could not be stored does not
        // enter the cache's list.
        Cache()->GetDeclarationsArrets(Dsn()->Id()).Add(FArretTravail);
    } else if (a.EstModifie()) {
        service.SauverDeclarationArret(a);
    }
    // Cleared after the service call: if that throws, the mark is left as it is.
    a.SetEstModifie(false);

    // isHidden tells whether the panel itself was hidden, as ChargerFrame does for the early
    // phases. isVisible would not do here, as it is also false while a parent is not shown.
    if (!FPanelTempsPartiel->isHidden())
        SauverTempsPartiels();
}

void TFrameArretTravail::SauverTempsPartiels()
{
    FAdaptateur->ApplyUpdates();
    TServiceQelPaieAbstrait& service = Cache()->Service();
    for (int i = 0; i < FAdaptateur->Count(); ++i) {
        auto* l = static_cast<TTempsPartielThera*>(FAdaptateur->Element(i));
        // A line added to a draft takes the stoppage's new id.
        if (l->DeclarationArretId() == 0)
            l->SetDeclarationArretId(FArretTravail->Id());
        if (l->Id() != 0) {
            service.SauverTempsPartielThera(*l);
        } else {
            service.AjouterTempsPartielThera(*l);
            // Partage hands the cache a share in the same line, so the frame's list and the
            // cache's hold one object and not two copies. This follows the service call, so a line
            // that could not be added stays out of the cache.
            Cache()->GetTempsPartielsTheras(Dsn()->Id()).Add(FTempsPartiels->Partage(FTempsPartiels->IndexOf(l)));
        }
        l->SetEstModifie(false);
    }
}

TTempsPartielThera* TFrameArretTravail::LigneTempsPartiel(int ARow) const
{
    const int ligne = ARow - FGrille->FixedRows();
    if (ligne < 0 || ligne >= FAdaptateur->Count())
        return nullptr;
    return static_cast<TTempsPartielThera*>(FAdaptateur->Element(ligne));
}

// Locks whole rows for a read-only declaration and for excluded lines, and locks the columns past
// the amount. On a production line the dates are locked too, which leaves the amount alone open;
// on other lines both dates and the amount can be edited.
bool TFrameArretTravail::CelluleLectureSeule(int ACol, int ARow) const
{
    if (LectureSeule() || FAdaptateur->Count() == 0 || ACol > ColMontant)
        return true;
    const TTempsPartielThera* l = LigneTempsPartiel(ARow);
    if (!l || l->Exclure())
        return true;
    return l->OrigineProd() && (ACol == ColDateDeb || ACol == ColDateFin);
}

// Marks a production line whose amount no longer equals the calculated one: 120 against 100 is
// marked, 100 against 100 is not. Excluded lines and read-only declarations get no mark.
bool TFrameArretTravail::MarqueMontant(const TTempsPartielThera& Ligne) const
{
    return !LectureSeule() && Ligne.OrigineProd() && !Ligne.Exclure() && Ligne.Montant() != Ligne.MontantCalc();
}

void TFrameArretTravail::MajBoutonTempsPartiel()
{
    const TTempsPartielThera* l = FAdaptateur->CourantDe<TTempsPartielThera>();
    FActionAjout->setEnabled(!LectureSeule());
    FActionSupprimer->setEnabled(l && !LectureSeule());
    if (!l)
        return;
    // This is the picture the action was created with; TexteSuppression is given its address and
    // can choose another for the line.
    int image = 31;
    const QString texte = TexteSuppression(l, &image);
    FActionSupprimer->setToolTip(texte);
    FActionSupprimer->setText(texte);
    ChangerImage(*FActionSupprimer, image);
}

void TFrameArretTravail::AjouterTempsPartiel()
{
    if (!FArretTravail || LectureSeule())
        return;
    const TDeclarationArretTravail& a = *FArretTravail;
    // Without a stored date the declaration's period gives the bound.
    TPeriode periode;
    if (a.DateDjtp() == 0 || a.DateFin() == 0)
        periode = PeriodeDeclaration(*Cache(), *Dsn());
    if (!FAdaptateur->Append())
        return;
    auto* l = FAdaptateur->CourantDe<TTempsPartielThera>();
    // This is 0 while the stoppage is a draft; SauverTempsPartiels puts in the real id once there
    // is one.
    l->SetDeclarationArretId(a.Id());
    // Covers whole months around the stoppage: a last day worked of 15/03 gives 01/03, and a
    // return on 10/04 gives 30/04. A missing date falls back on the matching end of the
    // declaration's period.
    l->SetDateDeb(a.DateDjtp() != 0 ? PremierJourDuMois(a.DateDjtp()) : periode.Deb);
    l->SetDateFin(a.DateFin() != 0 ? DernierJourDuMois(a.DateFin()) : periode.Fin);
    l->SetMontantSaisi(TDoubleNullable(0.0));
    // The setters above change the line directly, so the adapter has to be told.
    FAdaptateur->LigneChangee();
    MajBoutonTempsPartiel();
    FGrille->setFocus();
}

void TFrameArretTravail::SupprimerTempsPartiel()
{
    TTempsPartielThera* l = FAdaptateur->CourantDe<TTempsPartielThera>();
    if (!l) {
        QelMessageDlg::Afficher(MessageAucunTempsPartiel, mtInformation, mbOK, 0, 0, this);
        return;
    }
    // The verb is read from the button's tooltip, which MajBoutonTempsPartiel sets for the current
    // line: "Supprimer" gives "Voulez vous supprimer ce temps partiel thérapeutique ?".
    const QString question =
        QStringLiteral("Voulez vous %1 ce temps partiel thérapeutique ?").arg(FActionSupprimer->toolTip().toLower());
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, this) == mrYes) {
        // A production line stays in the list, and using the command again reverses the exclusion.
        // Other lines are really removed.
        if (l->OrigineProd()) {
            // A production line is excluded or included, at once.
            l->SetExclure(!l->Exclure());
            Cache()->Service().SauverTempsPartielThera(*l);
            l->SetEstModifie(false);
        } else {
            if (l->Id() != 0)
                Cache()->Service().SupprimerTempsPartielThera(*l);
            const TTempsPartielThera* retiree = l;
            // A stored line sits in the frame's list and in the cache's, and has to leave both, or
            // it would come back at the next load.
            FAdaptateur->Delete();
            Cache()->GetTempsPartielsTheras(Dsn()->Id()).Extract(retiree);
        }
    }
    FAdaptateur->Refresh();
}
