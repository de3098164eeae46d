/*
 * Edits the dated former values of one declared contract, rubric by rubric. Loading collects the
 * contract's histories from the declaration's cached list, fills the list of rubrics and selects
 * the first; a selection then hands that history's dictionary of values to the one grid adapter,
 * so edits land directly in the shared cached objects. Saving and cancelling both pass histories
 * to the data service and then load the contract again from the cache. Two loading flags keep the
 * signal handlers quiet while the code itself fills the controls. ChargerFrame has to come first,
 * since it sets the cache, declaration and contract the other steps work on.
 */
#include "dsn/screens/frames/FrameModifContratDSN.h"

#include "dsn/model/widgets/ListeValeurDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/controls/EditDate.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The rubrics the block offers but the frame does not: the change date
// itself and the recalculation depth's own rubric.
bool RubriqueOfferte(const QString& Segment)
{
    // The prefix takes in the whole block, then two exact matches leave it again: S21.G00.41.012
    // passes, S21.G00.41.028 does not, and a segment of block S21.G00.40 already fails on the
    // prefix.
    return Segment.startsWith(u"S21.G00.41") && Segment != u"S21.G00.41.001" && Segment != u"S21.G00.41.028";
}

// The rubrics whose change has no recalculation depth.
bool SansProfondeur(const QString& Rubrique)
{
    return Rubrique == u"S21.G00.41.012" || Rubrique == u"S21.G00.41.014" || Rubrique == u"S21.G00.41.021"
        || Rubrique == u"S21.G00.41.054";
}

} // namespace

// Builds the rubric list on the left of a splitter and the depth, buttons and grid on the right.
// The signals of the list, the check box and the depth edit are connected at the end, once the
// controls their handlers use exist.
TFrameModifContratDSN::TFrameModifContratDSN(QWidget* Parent) : TFrameBlocDsn(Parent)
{
    setObjectName(QStringLiteral("FrameModifContratDSN"));
    auto* mise = new QHBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);
    auto* separateur = new QSplitter(Qt::Horizontal, this);
    mise->addWidget(separateur);

    auto* gauche = new QWidget(separateur);
    auto* miseGauche = new QVBoxLayout(gauche);
    miseGauche->setContentsMargins(0, 0, 0, 0);
    FListe = new QListWidget(gauche);
    FListe->setObjectName(QStringLiteral("ListBoxRubriques"));
    miseGauche->addWidget(FListe, 1);
    auto* bas = new QWidget(gauche);
    bas->setObjectName(QStringLiteral("PanelBas"));
    auto* miseBas = new QVBoxLayout(bas);
    miseBas->setContentsMargins(0, 0, 0, 0);
    FCheckBoxAffichage =
        new QCheckBox(QStringLiteral("Afficher uniquement les modalités faisant l'objet de modifications"), bas);
    FCheckBoxAffichage->setObjectName(QStringLiteral("CheckBoxAffichage"));
    miseBas->addWidget(FCheckBoxAffichage);
    miseGauche->addWidget(bas);
    separateur->addWidget(gauche);

    auto* client = new QWidget(separateur);
    client->setObjectName(QStringLiteral("PanelClient"));
    auto* miseClient = new QVBoxLayout(client);
    miseClient->setContentsMargins(0, 0, 0, 0);
    FLabelPasDeDetail = new QLabel(MessagePasDeDetail, client);
    FLabelPasDeDetail->setObjectName(QStringLiteral("LabelPasDeDetail"));
    miseClient->addWidget(FLabelPasDeDetail);
    FPanelProfondeur = new QWidget(client);
    FPanelProfondeur->setObjectName(QStringLiteral("PanelProfondeur"));
    auto* miseProfondeur = new QHBoxLayout(FPanelProfondeur);
    miseProfondeur->setContentsMargins(0, 0, 0, 0);
    auto* labelProfondeur = new QLabel(QStringLiteral("Date de profondeur de recalcul de la paie"), FPanelProfondeur);
    labelProfondeur->setObjectName(QStringLiteral("LabelProfondeur"));
    FEditProfondeur = new TEditDate(FPanelProfondeur);
    FEditProfondeur->setObjectName(QStringLiteral("EditDateProfondeur"));
    FEditProfondeur->setMaximumWidth(110);
    miseProfondeur->addWidget(labelProfondeur);
    miseProfondeur->addWidget(FEditProfondeur);
    miseProfondeur->addStretch();
    miseClient->addWidget(FPanelProfondeur);

    FPanelBoutons = new QWidget(client);
    FPanelBoutons->setObjectName(QStringLiteral("PanelBoutons"));
    auto* boutons = new QHBoxLayout(FPanelBoutons);
    boutons->setContentsMargins(0, 0, 0, 0);
    FActionAjouter = CreerAction(QStringLiteral("ActionAjouterValeur"), QStringLiteral("Ajouter"),
                                 QStringLiteral("Ajouter"), 44, [this] { AjouterValeur(); });
    FActionSupprimer = CreerAction(QStringLiteral("ActionSupprimerValeur"), QStringLiteral("Supprimer"),
                                   QStringLiteral("Supprimer"), 31, [this] { SupprimerValeur(); });
    FActionLieux = CreerAction(QStringLiteral("ActionLieuxTravail"), QStringLiteral("Gestion des lieux de travail ..."),
                               QStringLiteral("Gestion des lieux de travail ..."), 49, [this] { GererLieuxTravail(); });
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnAjouterValeur"), FActionAjouter);
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnSupprimerValeur"), FActionSupprimer);
    CreerBouton(FPanelBoutons, QStringLiteral("XPBitBtnLieuxTravail"), FActionLieux)
        ->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    boutons->addStretch();
    miseClient->addWidget(FPanelBoutons);

    auto* panelGrille = new QWidget(client);
    panelGrille->setLayout(new QVBoxLayout);
    panelGrille->layout()->setContentsMargins(0, 0, 0, 0);
    // FAdaptateur is null until this call, which supplies it; the columns and handlers set up
    // below need it.
    FGrille = CreerGrille(panelGrille, QStringLiteral("QELLiveGridValeurs"), QStringLiteral("AdapterBindSourceValeurs"),
                          TDateValeur::Descripteur(), FAdaptateur, 2);
    miseClient->addWidget(panelGrille, 1);
    FAdaptateur->AjouterColonne(QStringLiteral("Date"), QStringLiteral("Date de modification"), 130, Qt::AlignCenter);
    FAdaptateur->AjouterColonne(QStringLiteral("Valeur"), QStringLiteral("Valeur"), 300);
    FGrille->AjouterColonne(ColDate, ncDate);
    // Text is just the starting type of this column: ConfigurerColonneValeur defines it anew for
    // each rubric chosen.
    FGrille->AjouterColonne(ColValeur, ncChaine);
    LierGrilleAdaptateur(*FGrille, *FAdaptateur);
    // Called before the adapter leaves a row: a missing date or value raises EAbort here, which
    // interrupts the move so that the row can be completed.
    FAdaptateur->SurAvantDefilement = [this](TAdaptateurListeEntites&) { ControlerDateValeur(); };
    FAdaptateur->SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FAdaptateur->SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    separateur->addWidget(client);
    separateur->setStretchFactor(1, 1);

    // Clearing and filling the list also changes its current row. The flag mutes those signals,
    // and ChargerListBox calls RubriqueChoisie itself once the list is complete.
    connect(FListe, &QListWidget::currentRowChanged, this, [this] {
        if (!FChargementListe)
            Executer([this] { RubriqueChoisie(); });
    });
    // The box can be toggled before a contract is loaded, and ChargerListBox dereferences the
    // contract, hence the test.
    connect(FCheckBoxAffichage, &QCheckBox::toggled, this, [this] {
        if (FDeclarationContrat)
            Executer([this] { ChargerListBox(); });
    });
    // The edit's date is 0 for an unfinished entry as well as for an emptied one, so the text
    // tells them apart: equal to DateVide, it stores 0 and clears the depth; with other text a
    // date of 0 is ignored. The loading flag keeps the date RubriqueChoisie displays from being
    // written back as if the user had typed it.
    connect(FEditProfondeur, &QLineEdit::textChanged, this, [this] {
        TListeDeclarationModifContrat* h = HistoriqueCourant();
        // A date half typed changes nothing yet.
        if (FChargementProfondeur || !h
            || (FEditProfondeur->Date() == 0 && FEditProfondeur->Text() != TEditDate::DateVide))
            return;
        h->SetDateProfondeurRecalcul(FEditProfondeur->Date());
    });
}

TFrameModifContratDSN::~TFrameModifContratDSN()
{
    // The adapter lets the dated values go before their histories do.
    FAdaptateur->Vider();
}

// Takes the contract's histories as shared pointers, so the frame and the cache work on the same
// objects. The backup copies are made last: they then include the empty histories ChargerListBox
// has just added, which AnnulerModifications sends back empty to clear what those rubrics gained.
void TFrameModifContratDSN::ChargerFrame(TCacheQelPaie& Cache, TDeclarationContrat& Dc, TDsnDossier& Dsn)
{
    // Checked before anything is touched, so a contract of another declaration leaves the frame on
    // what it showed before.
    if (Dc.DsnId() != Dsn.Id())
        throw Exception(MessageDsnIncoherente);
    // The adapter must let go of the previous values before FHistoriques is cleared: after
    // Recharger has invalidated the cache, those shared pointers may be the last to keep the
    // histories alive.
    FAdaptateur->Vider();
    Charger(Cache, Dsn);
    FDeclarationContrat = &Dc;
    FHistoriques.clear();
    auto& liste = Cache.GetListeDeclarationModifContrats(Dc.DsnId());
    for (int i = 0; i < liste.Count(); ++i)
        if (liste[i]->DeclarationContratId() == Dc.Id())
            FHistoriques.push_back(liste.Partage(i));
    // Valider compares with this list: its size tells how many rubrics held values at loading, and
    // its content which emptied rubrics still have to be sent.
    FRubriquesAvecValeurs.clear();
    for (const auto& h : FHistoriques)
        if (!h->DateValeurs().isEmpty())
            FRubriquesAvecValeurs << h->Rubrique();
    ChargerListBox();
    FEditProfondeur->setEnabled(!LectureSeule());
    FPanelBoutons->setEnabled(!LectureSeule());
    FSauvegardeInitiale.clear();
    for (const auto& h : FHistoriques) {
        // A copy kept to cancel with: made while initialising, it is no
        // write to the declaration's histories.
        auto copie = std::make_unique<TListeDeclarationModifContrat>();
        copie->Initialiser(true);
        copie->Assigner(h.get());
        FSauvegardeInitiale.push_back(std::move(copie));
    }
}

// Rebuilds the rubric list from the definitions of the declaration's phase, in their order, and
// pairs each one with the contract's history. The entry shows the label and the number of values,
// such as "Label [2]", and keeps the segment in UserRole, by which HistoriqueCourant finds the
// history again.
void TFrameModifContratDSN::ChargerListBox()
{
    {
        FChargementListe = true;
        // Resets the flag even when a cache call throws; otherwise later selections by the user
        // would be ignored.
        const auto garde = qScopeGuard([this] { FChargementListe = false; });
        FAdaptateur->Vider();
        FListe->clear();
        const qint32 phase = Dsn()->Phase();
        auto& liste = Cache()->GetListeDeclarationModifContrats(FDeclarationContrat->DsnId());
        for (const auto& d : Cache()->DsnControles()) {
            if (d->Phase() != phase || !RubriqueOfferte(d->Segment()))
                continue;
            std::shared_ptr<TListeDeclarationModifContrat> historique;
            for (const auto& h : FHistoriques)
                if (h->Rubrique() == d->Segment()) {
                    historique = h;
                    break;
                }
            // Tested before a missing history is created, so a filtered list adds no empty
            // histories to the cache.
            if (FCheckBoxAffichage->isChecked() && (!historique || historique->DateValeurs().isEmpty()))
                continue;
            if (!historique) {
                // An empty history, shown to be filled: not a write until
                // the user enters a value.
                historique = std::make_shared<TListeDeclarationModifContrat>();
                historique->Initialiser(true);
                historique->SetDeclarationContratId(FDeclarationContrat->Id());
                historique->SetRubrique(d->Segment());
                historique->Initialiser(false);
                // Entered in the cached list and in FHistoriques alike, so the next rebuild, for
                // instance after the check box is toggled, finds this history instead of creating
                // a second one for the rubric.
                liste.Add(historique);
                FHistoriques.push_back(historique);
            }
            auto* entree = new QListWidgetItem(
                QStringLiteral("%1 [%2]").arg(d->Lib()).arg(historique->DictionnaireDateValeurs().Count()), FListe);
            entree->setData(Qt::UserRole, d->Segment());
        }
        // With no entry, row -1 leaves no current item, and RubriqueChoisie then shows the message
        // label in place of the grid.
        FListe->setCurrentRow(FListe->count() > 0 ? 0 : -1);
    }
    RubriqueChoisie();
}

// Goes through the rubric stored in the entry, not through the row number, because FHistoriques
// need not follow the order of the list and may hold rubrics the filter hides. The pointer stays
// owned by FHistoriques and must not be kept across a reload.
TListeDeclarationModifContrat* TFrameModifContratDSN::HistoriqueCourant() const
{
    const QListWidgetItem* entree = FListe->currentItem();
    if (!entree)
        return nullptr;
    const QString rubrique = entree->data(Qt::UserRole).toString();
    for (const auto& h : FHistoriques)
        if (h->Rubrique() == rubrique)
            return h.get();
    return nullptr;
}

// Switches the right side to the selected history, or to the message label when there is none. The
// adapter is emptied before it takes the new dictionary, and the buttons are updated last because
// they depend on its current row.
void TFrameModifContratDSN::RubriqueChoisie()
{
    TListeDeclarationModifContrat* h = HistoriqueCourant();
    FLabelPasDeDetail->setVisible(!h);
    FGrille->setVisible(h);
    FPanelBoutons->setVisible(h);
    FPanelProfondeur->setVisible(h && !SansProfondeur(h->Rubrique()));
    if (!h) {
        FAdaptateur->Vider();
        MajBoutons();
        return;
    }
    ConfigurerColonneValeur(h->Rubrique());
    FAdaptateur->Vider();
    FAdaptateur->SetListe(&h->DictionnaireDateValeurs());
    FActionLieux->setVisible(h->Rubrique() == RubriqueLieuTravail);
    {
        // Without this flag, choosing a rubric without depth would write the displayed 0 into its
        // history through the textChanged handler.
        FChargementProfondeur = true;
        const auto garde = qScopeGuard([this] { FChargementProfondeur = false; });
        // isHidden reports the explicit hiding done above. isVisible would also be false while the
        // frame itself is not on screen, and a stored depth would then be displayed as 0.
        FEditProfondeur->SetDate(FPanelProfondeur->isHidden() ? 0 : h->DateProfondeurRecalcul());
    }
    MajBoutons();
}

// Adapts the value column to the rubric: the nature comes from the first definition of that
// segment and stays 'A', plain text, when none is found. The work place rubric is tested before
// the nature, as its values are chosen from the client's own work places and not from the
// reference lists.
void TFrameModifContratDSN::ConfigurerColonneValeur(const QString& Rubrique)
{
    QChar nature = u'A';
    for (const auto& d : Cache()->DsnControles())
        if (d->Segment() == Rubrique) {
            nature = d->Nature();
            break;
        }
    if (Rubrique == RubriqueLieuTravail) {
        QStringList lieux;
        // The choices read "id=code - street": work place 12 with code A1 in RUE HAUTE gives
        // "12=A1 - RUE HAUTE". The part before the equals sign is the internal id, so AfficherCode
        // is off here, whereas coded rubrics turn it on.
        for (const auto& l : Cache()->LieuxTravail())
            lieux << QString::number(l->Id()) + u'=' + l->Code() + u" - " + l->LibVoie();
        TQELCustomStringGridColonne& c = FGrille->AjouterColonne(ColValeur, ncChoix);
        c.AfficherCode = false;
        c.ListeValeurs = lieux;
    } else if (nature == u'A') {
        FGrille->AjouterColonne(ColValeur, ncChaine);
    } else if (nature == u'D') {
        FGrille->AjouterColonne(ColValeur, ncDate);
    } else if (nature == u'N') {
        FGrille->AjouterColonne(ColValeur, ncMontant);
    } else if (nature == u'E') {
        TQELCustomStringGridColonne& c = FGrille->AjouterColonne(ColValeur, ncChoix);
        c.AfficherCode = true;
        // A rubric without values in the reference: codes show as they are.
        if (!TListeValeurDSN::EssayerChargerListeLiveGrid(*FGrille, ColValeur, *Cache(), Rubrique, Dsn()->Phase()))
            c.ListeValeurs.clear();
    }
    // GererLieuxTravail comes here without giving the adapter a new list, so the cells already on
    // screen need this repaint to follow the new column settings.
    FGrille->viewport()->update();
}

// Adding needs a selected rubric, deleting a current value as well. The adapter calls this after
// moves and refreshes, so the actions follow the grid.
void TFrameModifContratDSN::MajBoutons()
{
    const bool modifiable = !LectureSeule() && HistoriqueCourant() != nullptr;
    FActionAjouter->setEnabled(modifiable);
    FActionSupprimer->setEnabled(modifiable && FAdaptateur->Courant() != nullptr);
}

// Replaces just the count in the entry's text: "Label [2]" is cut before the bracket and becomes
// "Label [3]". Rebuilding the list instead would move the selection back to the first rubric.
void TFrameModifContratDSN::MajLibelleRubrique()
{
    QListWidgetItem* entree = FListe->currentItem();
    TListeDeclarationModifContrat* h = HistoriqueCourant();
    if (!entree || !h)
        return;
    const QString texte = entree->text();
    const qsizetype crochet = texte.indexOf(u'[');
    entree->setText((crochet < 0 ? texte + u' ' : texte.left(crochet)) + u'['
                    + QString::number(h->DictionnaireDateValeurs().Count()) + u']');
}

// Reports one problem at a time, the date before the value; having no current row counts as valid.
// The exception carries no text because the user has already seen the message.
void TFrameModifContratDSN::ControlerDateValeur()
{
    const auto* v = FAdaptateur->CourantDe<TDateValeur>();
    if (!v)
        return;
    QString message;
    if (v->Date() == 0)
        message = MessageDateVide;
    else if (v->Valeur().isEmpty())
        message = MessageValeurVide;
    if (message.isEmpty())
        return;
    QelMessageDlg::Afficher(message, mtWarning, mbOK, 0, 0, this);
    throw EAbort(QString());
}

void TFrameModifContratDSN::AjouterValeur()
{
    // Without a rubric, or when the adapter refuses the new row, the caption and buttons stay as
    // they are.
    if (!HistoriqueCourant() || !FAdaptateur->Append())
        return;
    MajLibelleRubrique();
    MajBoutons();
    FGrille->setFocus();
    // Puts the user on the date cell of the new row, the first of the two entries
    // ControlerDateValeur asks for.
    FGrille->setCurrentIndex(FGrille->model()->index(FAdaptateur->ItemIndex(), ColDate));
}

// Removing the last value leaves the history itself in FHistoriques, where Valider finds it empty
// and can still send it.
void TFrameModifContratDSN::SupprimerValeur()
{
    if (!FAdaptateur->Courant())
        return;
    if (QelMessageDlg::Afficher(QuestionSuppression, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    FAdaptateur->Delete();
    MajLibelleRubrique();
    MajBoutons();
}

void TFrameModifContratDSN::GererLieuxTravail()
{
    OuvrirGestionLieuxTravail();
    // New work places are offered at once.
    if (TListeDeclarationModifContrat* h = HistoriqueCourant())
        ConfigurerColonneValeur(h->Rubrique());
}

void TFrameModifContratDSN::Recharger()
{
    // The contract's state at its loading stays what a cancel brings back,
    // however many saves came in between.
    auto sauvegarde = std::move(FSauvegardeInitiale);
    // Has to precede ChargerFrame, which would otherwise pick up the same cached histories with
    // the edits still in them.
    Cache()->InvaliderListeDeclarationModifContrats(FDeclarationContrat->DsnId());
    ChargerFrame(*Cache(), *FDeclarationContrat, *Dsn());
    // ChargerFrame has just made a backup of the reloaded state; the one set aside above takes its
    // place again.
    FSauvegardeInitiale = std::move(sauvegarde);
}

void TFrameModifContratDSN::Valider()
{
    if (!FDeclarationContrat || LectureSeule())
        return;
    FAdaptateur->PosChanging();
    TQelListe<TListeDeclarationModifContrat> envoi(false);
    int retenus = 0;
    bool modifie = false;
    // Sorts the histories for the decision below: retenus counts those holding values, while envoi
    // also takes the emptied ones. EstModifie is looked at for filled histories only, so an
    // emptied rubric has to show up in the counts.
    for (const auto& h : FHistoriques) {
        const bool valeurs = !h->DateValeurs().isEmpty();
        // A rubric emptied since loading is sent empty: the service then
        // removes it.
        if (valeurs || FRubriquesAvecValeurs.contains(h->Rubrique()))
            envoi.Add(h);
        retenus += valeurs ? 1 : 0;
        modifie = modifie || (valeurs && h->EstModifie());
    }
    const int avant = FRubriquesAvecValeurs.size();
    // No values at loading and none now: neither a service call nor a reload is needed.
    if (retenus == 0 && avant == 0)
        return;
    // Skips the send when nothing changed. Two rubrics loaded and left alone give retenus 2, avant
    // 2 and envoi 2, so it returns. If one of them is emptied, retenus is 1 against avant 2, and
    // the send goes ahead although the other is unmodified.
    if (retenus > 0 && !modifie && retenus >= avant && envoi.Count() == retenus)
        return;
    // Whatever happens, the frame shows what is stored afterwards.
    const auto recharger = qScopeGuard([this] { Recharger(); });
    // Here avant is above zero, so values held at loading are to be removed: one deletion for the
    // contract replaces a list of empty histories.
    if (retenus == 0)
        Cache()->Service().SupprimerListeDeclarationModifContrat(*FDeclarationContrat);
    else
        Cache()->Service().SauverListeDeclarationModifContrats(envoi);
}

// Writes the backup through the service instead of just dropping the edits, because Valider may
// already have stored some of them. A read-only frame sends nothing and merely reloads.
void TFrameModifContratDSN::AnnulerModifications()
{
    if (!FDeclarationContrat)
        return;
    const int index = FListe->currentRow();
    TQelListe<TListeDeclarationModifContrat> envoi(false);
    QStringList rubriques;
    for (const auto& copie : FSauvegardeInitiale) {
        // Clones are sent so that the backup itself stays untouched and can serve another cancel
        // after the reload.
        envoi.Add(std::shared_ptr<TListeDeclarationModifContrat>(copie->Cloner()));
        rubriques << copie->Rubrique();
    }
    // Finds rubrics unknown to the backup. With the filter box checked at loading, a rubric
    // without a history gets none and so no copy; if the user then unchecks the box and fills it
    // in, its emptied clone is sent here to take the values away again.
    for (const auto& h : FHistoriques)
        if (!rubriques.contains(h->Rubrique()) && !h->DateValeurs().isEmpty()) {
            auto vide = std::shared_ptr<TListeDeclarationModifContrat>(h->Cloner());
            vide->SetDateValeurs(QString());
            envoi.Add(vide);
        }
    // Histories empty at loading are sent empty too: whatever they gained
    // since is taken away.
    if (!LectureSeule() && envoi.Count() > 0)
        Cache()->Service().SauverListeDeclarationModifContrats(envoi);
    Recharger();
    // The reload selects the first rubric, so the row noted at the start is restored, provided the
    // rebuilt list still has that many entries.
    if (index >= 0 && index < FListe->count())
        FListe->setCurrentRow(index);
}
