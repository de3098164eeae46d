/*
 * Shows the recipients of one declaration in a read-only grid and lets the user add or remove
 * them. The constructor builds the actions, the grid and its adapter; ChargerFrame must run next,
 * as it ties the adapter to the cached list of the declaration that the other methods work on.
 * Additions and removals go to the service first, then to that list, and a refresh brings the grid
 * and the buttons back in step.
 */
#include "dsn/screens/frames/FrameDeclDestinataire.h"

#include "dsn/model/cache/ValeursDsn.h"
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

TFrameDeclDestinataire::TFrameDeclDestinataire(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameDeclDestinataire"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);

    auto* entete = new QLabel(QStringLiteral("Destinataire Néant"), this);
    entete->setObjectName(QStringLiteral("PanelEntete"));
    QFont police = entete->font();
    police.setBold(true);
    entete->setFont(police);
    mise->addWidget(entete);

    auto* panelBoutons = new QWidget(this);
    panelBoutons->setObjectName(QStringLiteral("PanelBtnsDestinataire"));
    auto* boutons = new QHBoxLayout(panelBoutons);
    boutons->setContentsMargins(0, 0, 0, 0);
    FActionAjout = CreerAction(QStringLiteral("ActionAjoutDeclDestinataire"), QStringLiteral("Ajouter"),
                               QStringLiteral("Ajouter"), 44, [this] { AjouterDestinataire(); });
    FActionSupprimer = CreerAction(QStringLiteral("ActionSupprDeclDestinataire"), QStringLiteral("Supprimer"),
                                   QStringLiteral("Supprimer"), 31, [this] { SupprimerDestinataire(); });
    // No list is bound yet, so there is no row to remove; MajBoutons decides from the first load
    // on.
    FActionSupprimer->setEnabled(false);
    CreerBouton(panelBoutons, QStringLiteral("XPBitBtnAjoutDeclDestinataire"), FActionAjout);
    CreerBouton(panelBoutons, QStringLiteral("XPBitBtnSupprDeclDestinataire"), FActionSupprimer);
    boutons->addStretch();
    mise->addWidget(panelBoutons);

    auto* panelGrille = new QWidget(this);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    // Recipients are only added and removed: no cell is editable.
    FGrille = CreerGrille(panelGrille, QStringLiteral("QELLiveGridDeclarationDestinataire"),
                          QStringLiteral("AdapterBindSourceDeclDestinataire"), TDeclarationDestinataire::Descripteur(),
                          FAdaptateur, 0);
    mise->addWidget(panelGrille, 1);
    FAdaptateur->AjouterColonne(QStringLiteral("Code"), QStringLiteral("Organisme destinataire"), 500);
    FGrille->AjouterColonne(0, ncChoix);
    FGrille->setSelectionBehavior(QAbstractItemView::SelectRows);
    LierGrilleAdaptateur(*FGrille, *FAdaptateur);
    // Moving to another row or refreshing the list can change whether a row is current, which the
    // delete action depends on.
    FAdaptateur->SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FAdaptateur->SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };
}

void TFrameDeclDestinataire::ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    Charger(Cache, Dsn);
    FAdaptateur->SetListe(&Cache.GetDeclarationsDestinataires(Dsn.Id()));
    try {
        TListeValeurDSN::ChargerListeLiveGrid(*FGrille, 0, Cache, Rubrique, Dsn.Phase());
    } catch (const Exception&) {
        // A reference without the rubric's values: the codes show as they are.
    }
    MajBoutons();
}

void TFrameDeclDestinataire::MajBoutons()
{
    const bool modifiable = !LectureSeule();
    FActionAjout->setEnabled(modifiable);
    FActionSupprimer->setEnabled(modifiable && FAdaptateur->Courant() != nullptr);
}

QStringList TFrameDeclDestinataire::ValeursProposees() const
{
    QSet<QString> utilises;
    for (int i = 0; i < FAdaptateur->Count(); ++i)
        utilises.insert(static_cast<const TDeclarationDestinataire*>(FAdaptateur->Element(i))->Code());
    QStringList r;
    // A null list yields no lines. With the values A, B and C and a recipient holding B, the
    // result is the lines for A and C, in that order.
    const auto valeurs = ListeValeurDSN(*Cache(), Rubrique, Dsn()->Phase());
    if (valeurs)
        for (const auto& v : *valeurs)
            if (!utilises.contains(v->Valeur()))
                r << v->Valeur() + u'=' + v->Lib();
    return r;
}

void TFrameDeclDestinataire::AjouterDestinataire()
{
    Valider();
    // An empty list: the dialog says so itself and answers no choice.
    TFormChoixListe choix(this);
    if (choix.AfficherFeuille(ValeursProposees(), false) != 1 || choix.Valeur().isEmpty())
        return;
    auto destinataire = std::make_shared<TDeclarationDestinataire>();
    destinataire->SetCode(choix.Valeur());
    destinataire->SetDsnId(Dsn()->Id());
    // The service call precedes the insertion into the cache: if it throws, the list does not gain
    // a recipient that was never stored. EstModifie is then cleared because nothing is left to
    // save.
    Cache()->Service().AjouterDeclarationDestinataire(*destinataire);
    destinataire->SetEstModifie(false);
    Cache()->GetDeclarationsDestinataires(Dsn()->Id()).Add(destinataire);
    FAdaptateur->Refresh();
    // The code is enough to find the new row again, since ValeursProposees leaves out the codes
    // already in use.
    FAdaptateur->Locate(QStringLiteral("Code"), destinataire->Code());
}

void TFrameDeclDestinataire::SupprimerDestinataire()
{
    auto* destinataire = FAdaptateur->CourantDe<TDeclarationDestinataire>();
    if (!destinataire)
        return;
    if (QelMessageDlg::Afficher(QuestionSuppression, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    // An Id of 0 marks a row with no stored counterpart: it just leaves the list.
    if (destinataire->Id() != 0)
        Cache()->Service().SupprimerDeclarationDestinataire(*destinataire);
    FAdaptateur->Delete();
    FAdaptateur->Refresh();
}
