/*
 * Lets the user list, add, change and delete work places in one dialog that switches between two
 * sets of widgets. Preparer has to bind the cache's list before the commands are used, since
 * Editer and EstUtilise read the cache and declaration pointers it stores. Buttons, double click
 * and closing go through Executer, which turns exceptions into message boxes. Ajouter and Modifier
 * lead through Editer to the embedded frame; Ok or Annuler then settles the row and ModeListe
 * brings the grid back.
 */
#include "dsn/screens/fenetre/FormGestionLieuxTravail.h"

#include "dsn/model/widgets/AdaptateurListeEntites.h"
#include "dsn/screens/frames/FrameLieuTravail.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleImage.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFormGestionLieuxTravail::TFormGestionLieuxTravail(QWidget* Parent) : TFicheQel(Parent)
{
    setObjectName(QStringLiteral("FormGestionLieuxTravail"));
    setWindowTitle(QStringLiteral("Lieux de travail"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(530, 415);
    auto* mise = new QVBoxLayout(this);

    FPanelAjoutModif = new QWidget(this);
    FPanelAjoutModif->setObjectName(QStringLiteral("PanelAjoutModif"));
    auto* boutons = new QHBoxLayout(FPanelAjoutModif);
    boutons->setContentsMargins(0, 0, 0, 0);
    // The handler is captured by copy in the connected lambda, because the reference parameter is
    // gone by the time the action fires. The button takes its name from the action's:
    // "ActionAjouter" without its first 6 characters gives "XPBitBtnAjouter".
    const auto action = [this, boutons](const QString& Nom, const QString& Texte, int Image,
                                        const std::function<void()>& Traitement) {
        auto* a = new QAction(ImageListGlob().Icone(Image), Texte, this);
        a->setObjectName(Nom);
        connect(a, &QAction::triggered, this, [this, Traitement] { Executer(Traitement); });
        auto* b = new QToolButton(FPanelAjoutModif);
        b->setObjectName(QStringLiteral("XPBitBtn") + Nom.mid(6));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        boutons->addWidget(b);
        return a;
    };
    TDataModuleImage::ObtenirInstance();
    FActionAjouter = action(QStringLiteral("ActionAjouter"), QStringLiteral("Ajouter"), 44, [this] { Ajouter(); });
    FActionModifier = action(QStringLiteral("ActionModifier"), QStringLiteral("Modifier"), 49, [this] { Modifier(); });
    FActionSupprimer =
        action(QStringLiteral("ActionSupprimer"), QStringLiteral("Supprimer"), 31, [this] { Supprimer(); });
    boutons->addStretch();
    mise->addWidget(FPanelAjoutModif);

    FGrille = new TQELLiveGrid(this);
    FGrille->setObjectName(QStringLiteral("QELLiveGridLieuxTvl"));
    FAdaptateur = new TAdaptateurListeEntites(TLieuTravail::Descripteur(), this);
    // The display label is no property: an unbound column shows it.
    FAdaptateur->AjouterColonne(QString(), QStringLiteral("Lieu de travail"), 480);
    LierGrilleAdaptateur(*FGrille, *FAdaptateur);
    // Grid rows count the header, adapter rows do not: with one fixed row, grid row 3 is element
    // 2. Header rows take the null branch and keep their text.
    FGrille->SurGetTexteAffichage = [this](TQELCustomStringGrid& Grille, int, int ARow, QString& Texte) {
        if (const TEntiteBase* l =
                ARow >= Grille.FixedRows() ? FAdaptateur->Element(ARow - Grille.FixedRows()) : nullptr)
            Texte = l->LibAffichage();
    };
    FGrille->SurGetLectureSeule = [](TQELCustomStringGrid&, int, int, bool& LectureSeule) { LectureSeule = true; };
    FAdaptateur->SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FAdaptateur->SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    connect(FGrille, &QAbstractItemView::doubleClicked, this, [this] {
        if (FAdaptateur->Courant())
            Executer([this] { Modifier(); });
    });
    mise->addWidget(FGrille, 1);

    FFrame = new TFrameLieuTravail(this);
    mise->addWidget(FFrame, 1);

    FPanelBas = new QWidget(this);
    FPanelBas->setObjectName(QStringLiteral("PanelBas"));
    auto* bas = new QHBoxLayout(FPanelBas);
    bas->setContentsMargins(0, 0, 0, 0);
    bas->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), FPanelBas);
    ok->setObjectName(QStringLiteral("XPBitBtnOk"));
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), FPanelBas);
    annuler->setObjectName(QStringLiteral("XPBitBtnAnnuler"));
    bas->addWidget(ok);
    bas->addWidget(annuler);
    connect(ok, &QPushButton::clicked, this, [this] { Executer([this] { Ok(); }); });
    connect(annuler, &QPushButton::clicked, this, [this] { Executer([this] { Annuler(); }); });
    mise->addWidget(FPanelBas);
    // Comes last: it hides and shows the panels, the grid and the frame, which must all exist by
    // now.
    ModeListe();
}

// Keeps plain pointers to both arguments, so they have to outlive the dialog's use of them.
void TFormGestionLieuxTravail::Preparer(TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    FCache = &Cache;
    FDsn = &Dsn;
    FAdaptateur->SetListe(&Cache.LieuxTravail());
    MajBoutons();
}

int TFormGestionLieuxTravail::AfficherFeuille(TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    Preparer(Cache, Dsn);
    FGrille->setFocus();
    return exec();
}

// An EAbort ends the action without a message; an Exception or std::exception is shown over the
// dialog and goes no further. The public commands called directly bypass this, so their exceptions
// reach the caller.
void TFormGestionLieuxTravail::Executer(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        QelMessageDlg::Afficher(e.Message(), mtError, mbOK, 0, 0, this);
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(QString::fromUtf8(e.what()), mtError, mbOK, 0, 0, this);
    }
}

void TFormGestionLieuxTravail::MajBoutons()
{
    const bool courant = FAdaptateur->Courant() != nullptr;
    FActionModifier->setEnabled(courant);
    FActionSupprimer->setEnabled(courant);
}

void TFormGestionLieuxTravail::ModeListe()
{
    FModeEdition = false;
    FFrame->hide();
    FPanelBas->hide();
    FPanelAjoutModif->show();
    FGrille->show();
    if (FAdaptateur->Actif())
        FAdaptateur->Refresh();
    MajBoutons();
}

// The frame is loaded before anything is switched: if that throws, the list stays on view and
// FModeEdition stays false.
void TFormGestionLieuxTravail::Editer(TLieuTravail& LieuTravail)
{
    FFrame->ChargerFrame(*FCache, LieuTravail, *FDsn);
    FModeEdition = true;
    FPanelAjoutModif->hide();
    FGrille->hide();
    FFrame->show();
    FPanelBas->show();
}

void TFormGestionLieuxTravail::Ajouter()
{
    if (!FAdaptateur->Insert())
        return;
    Editer(*FAdaptateur->CourantDe<TLieuTravail>());
}

void TFormGestionLieuxTravail::Modifier()
{
    if (auto* l = FAdaptateur->CourantDe<TLieuTravail>())
        Editer(*l);
}

void TFormGestionLieuxTravail::Ok()
{
    // If Valider throws, Post and ModeListe are skipped and the dialog stays in edit mode with its
    // input.
    FFrame->Valider();
    // The inserted row is stored now: it stays in the list.
    if (FAdaptateur->Etat() == TAdaptateurListeEntites::TEtat::Insertion)
        FAdaptateur->Post();
    ModeListe();
}

void TFormGestionLieuxTravail::Annuler()
{
    const auto* l = FAdaptateur->CourantDe<TLieuTravail>();
    // An id of 0 marks a work place never stored, which has to leave the list again: through
    // Cancel while the insertion is open, through Delete once the adapter has left that state. A
    // stored one stays, and Valider is not called on this path.
    if (l && l->Id() == 0) {
        if (FAdaptateur->Etat() == TAdaptateurListeEntites::TEtat::Insertion)
            FAdaptateur->Cancel();
        else
            FAdaptateur->Delete();
    }
    ModeListe();
}

bool TFormGestionLieuxTravail::EstUtilise(qint64 Id)
{
    // What follows the first "=" of an entry is compared as text: for id 12, "d1=7;d2=12" matches
    // on its second entry and "d1=120" does not.
    const QString texte = QString::number(Id);
    const qint64 dsn = FDsn->Id();
    for (const auto& h : FCache->GetListeDeclarationModifContrats(dsn)) {
        if (h->Rubrique() != u"S21.G00.41.013")
            continue;
        // "date=value" entries joined by ";".
        for (const QString& entree : h->DateValeurs().split(u';', Qt::SkipEmptyParts))
            if (entree.section(u'=', 1).trimmed() == texte)
                return true;
    }
    // The id may be a contract's place of work or its user establishment; either use blocks the
    // deletion.
    for (const auto& c : FCache->GetDeclarationsContrats(dsn))
        if (c->LieuTravailId() == Id || c->EtablissementUtilId() == Id)
            return true;
    for (const auto& c : FCache->Contrats())
        if (c->LieuTravailId() == Id || c->EtablissementUtilId() == Id)
            return true;
    return false;
}

void TFormGestionLieuxTravail::Supprimer()
{
    auto* l = FAdaptateur->CourantDe<TLieuTravail>();
    if (!l)
        return;
    // A work place with id 0 was never stored, so neither the use check nor the service's deletion
    // applies to it.
    if (l->Id() != 0 && EstUtilise(l->Id())) {
        QelMessageDlg::Afficher(MessageUtilise, mtInformation, mbOK, 0, 0, this);
        return;
    }
    if (QelMessageDlg::Afficher(QuestionSuppression, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    // The service goes first: if it refuses by throwing, the row is still in the list.
    if (l->Id() != 0)
        FCache->Service().SupprimerLieuTravail(*l);
    FAdaptateur->Delete();
    FAdaptateur->Refresh();
}

void TFormGestionLieuxTravail::closeEvent(QCloseEvent* Event)
{
    // Goes through Executer so that an exception from Ok is shown instead of escaping from a Qt
    // event handler.
    if (FModeEdition)
        Executer([this] { Ok(); });
    TFicheQel::closeEvent(Event);
}
