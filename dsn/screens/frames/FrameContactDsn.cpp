/*
 * Edits a declaration's contacts in a grid bound to the cache's list for that declaration. The
 * constructor builds the buttons, grid and menu once; ChargerFrame then supplies the cache and the
 * declaration, and must run before the actions, whose handlers use both. A post in the adapter
 * leads to SauverContact, which writes the row through the service. Valider posts again the rows
 * still to be saved, with FEstChangerFrame raised so that a nameless contact ends it by an
 * exception. The two ways of adding a contact go through Valider first.
 */
#include "dsn/screens/frames/FrameContactDsn.h"

#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

TFrameContactDsn::TFrameContactDsn(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameContactDsn"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    AjouterEntete(mise, QStringLiteral("Contacts chez le déclaré"));

    FPanelBoutons = new QWidget(this);
    FPanelBoutons->setObjectName(QStringLiteral("PanelBoutonsContact"));
    auto* boutons = new QHBoxLayout(FPanelBoutons);
    boutons->setContentsMargins(0, 0, 0, 0);
    FActionAjout = CreerAction(QStringLiteral("MenuItemAjouterContact"), QStringLiteral("Nouveau contact"),
                               QStringLiteral("Nouveau contact"), 44, [this] { AjouterContact(); });
    FActionAjoutExistant =
        CreerAction(QStringLiteral("MenuItemAjoutExistant"), QStringLiteral("Inclure un contact existant..."),
                    QStringLiteral("Inclure un contact existant"), 33, [this] { AjouterContactExistant(); });
    FActionSupprimer = CreerAction(QStringLiteral("MenuItemSupprContact"), QStringLiteral("Supprimer"),
                                   QStringLiteral("Supprimer"), 31, [this] { SupprimerContact(); });
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnAjout"), FActionAjout);
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnAjoutExistant"), FActionAjoutExistant);
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnSupprContact"), FActionSupprimer);
    boutons->addStretch();
    mise->addWidget(FPanelBoutons);

    auto* panelGrille = new QWidget(this);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    FGrille = CreerGrille(panelGrille, QStringLiteral("QELLiveGridContact"), QStringLiteral("AdapterBindSourceContact"),
                          TContactDsn::Descripteur(), FAdaptateur, 4);
    mise->addWidget(panelGrille, 1);
    FAdaptateur->AjouterColonne(QStringLiteral("Nom"), QStringLiteral("Nom et prénom"), 200);
    FAdaptateur->AjouterColonne(QStringLiteral("Tel"), QStringLiteral("Téléphone"), 100);
    FAdaptateur->AjouterColonne(QStringLiteral("Mail"), QStringLiteral("Mail"), 200);
    FAdaptateur->AjouterColonne(QStringLiteral("TypeContact"), QStringLiteral("Type"), 900);
    // Column 3 is TypeContact, counted from 0 in the order of the AjouterColonne calls above.
    // ChargerFrame fills the same index, so a moved column must be changed in both places.
    FGrille->AjouterColonne(3, ncChoix);
    LierGrilleAdaptateur(*FGrille, *FAdaptateur);
    // Saving hangs on the adapter's post: a typed row, a copied contact and the pass of
    // ValiderContact are written by the same method.
    FAdaptateur->SurApresPost = [this](TAdaptateurListeEntites&) { SauverContact(); };
    FAdaptateur->SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FAdaptateur->SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FGrille->installEventFilter(this);

    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("PopupMenuContact"));
    FMenu->addAction(FActionAjout);
    FMenu->addAction(FActionAjoutExistant);
    FMenu->addAction(FActionSupprimer);
    FGrille->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, hence the mapping through
    // viewport() and not through the grid.
    connect(FGrille, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Position) { FMenu->popup(FGrille->viewport()->mapToGlobal(Position)); });
}

void TFrameContactDsn::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    Charger(Cache, Dsn);
    FPanelBoutons->setEnabled(!LectureSeule());
    // The adapter receives the address of the cache's own list, which must therefore outlive its
    // display here.
    FAdaptateur->SetListe(&Cache.GetContactsDsn(Dsn.Id()));
    try {
        TListeValeurDSN::ChargerListeLiveGrid(*FGrille, 3, Cache, RubriqueType, Dsn.Phase());
    } catch (const Exception&) {
        // A reference without the rubric's values: the codes show as they are.
    }
    MajBoutons();
}

void TFrameContactDsn::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    FActionAjout->setEnabled(modifiable);
    FActionAjoutExistant->setEnabled(modifiable);
    FActionSupprimer->setEnabled(modifiable && FAdaptateur->Courant() != nullptr);
}

void TFrameContactDsn::SauverContact()
{
    TContactDsn* contact = FAdaptateur->CourantDe<TContactDsn>();
    if (!contact)
        return;
    SauverLigne<TContactDsn>(*contact, &TServiceQelPaieAbstrait::SauverContactDsn,
                             &TServiceQelPaieAbstrait::AjouterContactDsn, Cache()->Service());
    MajBoutons();
    // Leaves through the adapter's Post and then through ValiderContact. The row has already gone
    // to SauverLigne: the name decides whether the frame may be left, not whether the row is
    // saved.
    if (FEstChangerFrame && contact->Nom().trimmed().isEmpty())
        throw Exception(MessageNomVide);
}

void TFrameContactDsn::AjouterContact()
{
    // If a row has no name this throws, and no further row is appended.
    Valider();
    if (!FAdaptateur->Append())
        return;
    // The row is not posted here. While its Id is 0, ValiderContact picks it up even if it is not
    // marked as modified.
    FAdaptateur->CourantDe<TContactDsn>()->SetDsnId(Dsn()->Id());
    FGrille->setFocus();
}

void TFrameContactDsn::AjouterContactExistant()
{
    Valider();
    // Read once and kept for the life of the frame. The flag is set even when the service returns
    // null or an empty list, so such an answer is not asked for again.
    if (!FListeRechercheLue) {
        FListeRecherche = Cache()->Service().RecupListeRechercheContactDsn();
        FNomsRecherche.clear();
        if (FListeRecherche)
            for (const auto& c : *FListeRecherche)
                FNomsRecherche << c->LibAffichage();
        FListeRechercheLue = true;
    }
    if (FNomsRecherche.isEmpty()) {
        QelMessageDlg::Afficher(QStringLiteral("Aucun contact existant à ajouter"), mtInformation, mbOK, 0, 0, this);
        return;
    }
    TFormChoixListe choix(this);
    choix.setWindowTitle(QStringLiteral("Sélectionner"));
    if (choix.AfficherFeuille(FNomsRecherche, false) != 1)
        return;
    // The form gives back a text, so the contact is found by position: FNomsRecherche is filled in
    // the order of FListeRecherche, and the two must stay aligned. Among equal labels the first is
    // taken.
    const int index = FNomsRecherche.indexOf(choix.Valeur());
    if (index < 0)
        return;
    const TContactDsn& modele = *FListeRecherche->Items(index);
    if (!FAdaptateur->Append())
        return;
    TContactDsn& contact = *FAdaptateur->CourantDe<TContactDsn>();
    contact.SetDsnId(Dsn()->Id());
    // Copied field by field without the id: the copy is a contact of its own, and the model is
    // left as it was.
    contact.SetNom(modele.Nom());
    contact.SetTel(modele.Tel());
    contact.SetMail(modele.Mail());
    contact.SetTypeContact(modele.TypeContact());
    // Unlike AjouterContact, the new row is posted at once, after its fields are set, so
    // SauverContact sees it complete.
    FAdaptateur->Post();
    FAdaptateur->Refresh();
    FGrille->setFocus();
}

void TFrameContactDsn::SupprimerContact()
{
    TContactDsn* contact = FAdaptateur->CourantDe<TContactDsn>();
    if (!contact) {
        QelMessageDlg::Afficher(QStringLiteral("Aucun contact à supprimer."), mtInformation, mbOK, 0, 0, this);
    } else if (QelMessageDlg::Afficher(QStringLiteral("Voulez vous supprimer ce contact ?"), mtConfirmation, mbYesNo, 0,
                                       0, this)
               == mrYes) {
        // A row with Id 0 has nothing stored to delete and only leaves the list. For a stored one
        // the service comes first: if it throws, the row stays in the grid.
        if (contact->Id() != 0)
            Cache()->Service().SupprimerContactDsn(*contact);
        FAdaptateur->Delete();
    }
    FAdaptateur->Refresh();
}

void TFrameContactDsn::ValiderContact()
{
    FEstChangerFrame = true;
    // Post may throw out of the loop. Were the flag left raised, ordinary saves would then refuse
    // nameless rows too.
    const auto garde = qScopeGuard([this] { FEstChangerFrame = false; });
    const int courant = FAdaptateur->ItemIndex();
    for (int i = 0; i < FAdaptateur->Count(); ++i) {
        const TContactDsn* c = static_cast<const TContactDsn*>(FAdaptateur->Element(i));
        // Unchanged stored rows are skipped. With ids 5, 0 and 9 and only the last modified, the
        // second and third rows are posted.
        if (!c->EstModifie() && c->Id() != 0)
            continue;
        FAdaptateur->SetItemIndex(i);
        FAdaptateur->Edit();
        FAdaptateur->Post();
    }
    // The loop moved the current row, so it is put back. Posting it once more while the flag is up
    // checks its name even if the loop skipped it as unchanged.
    if (FAdaptateur->Count() > 0) {
        FAdaptateur->SetItemIndex(courant);
        FAdaptateur->Edit();
        FAdaptateur->Post();
    }
}

void TFrameContactDsn::Valider()
{
    // Comes before the walk, which judges the rows by EstModifie.
    FAdaptateur->PosChanging();
    ValiderContact();
}

bool TFrameContactDsn::eventFilter(QObject* Objet, QEvent* Evenement)
{
    // An empty grid takes no key (no row to type into).
    if (Objet == FGrille && Evenement->type() == QEvent::KeyPress && FAdaptateur->Count() == 0)
        return true;
    return TFrameBlocDsn::eventFilter(Objet, Evenement);
}
