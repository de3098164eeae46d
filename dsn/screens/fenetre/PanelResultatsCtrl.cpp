/*
 * Shows the control messages of the selected tree node in a grid, filtered by the severity boxes
 * and the box that hides messages already seen. Initialiser gives it the cache and declaration and
 * SetNoeud records the node, but neither reloads: ChargerResultatCtrl does, after running the
 * controls if asked. That load replaces the adapter's list and the counters and sets the panel's
 * visibility. The grid's callbacks look up the target of a row for its label and picture, and a
 * double click marks the message seen and hands it to SurNaviguer.
 */
#include "dsn/screens/fenetre/PanelResultatsCtrl.h"

#include "dsn/model/widgets/AdaptateurListeEntites.h"
#include "dsn/model/widgets/CahierTechnique.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/Couleur.h"
#include "ui/theme/CouleursKit.h"
#include "ui/theme/DataModuleImage.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Errors red, warnings orange, information blue; in the dark theme the
// light ones of the theme's table, which read on the dark cells and panels
// (the grid's readable-text rule would invert the orange into a blue).
TColor CouleurType(int TypeMsg)
{
    const bool sombre = QELUtilsTheme::ThemeSombreActif();
    // A type other than 0 and 1 counts as information.
    switch (TypeMsg) {
    case 0: return sombre ? TCouleursKit::MontantNegatif(true) : clRed;
    case 1: return TCouleursKit::Avertissement(sombre);
    default: return sombre ? TCouleursKit::MontantPositif(true) : clBlue;
    }
}

QLabel* Compteur(QWidget* Parent, const QString& Nom, int TypeMsg)
{
    auto* label = new QLabel(Parent);
    label->setObjectName(Nom);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, VersQColor(CouleurType(TypeMsg)));
    label->setPalette(p);
    return label;
}

} // namespace

TPanelResultatsCtrl::TPanelResultatsCtrl(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("PanelResultat"));
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(0, 0, 0, 0);

    auto* titre = new QLabel(QStringLiteral("Résultat(s) de la validation"), this);
    titre->setObjectName(QStringLiteral("LabelResultat"));
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    mise->addWidget(titre);

    auto* filtres = new QHBoxLayout;
    auto* groupe = new QGroupBox(QStringLiteral("Type de message"), this);
    groupe->setObjectName(QStringLiteral("GroupBoxTypeMessage"));
    auto* types = new QHBoxLayout(groupe);
    // Case and Label are references to the members, so the lambda itself fills FErreurs,
    // FLabelErreurs and their like. The box is checked before its signal is connected, so building
    // the panel triggers no load.
    auto severite = [&](QCheckBox*& Case, const QString& NomCase, QLabel*& Label, const QString& NomLabel,
                        int TypeMsg) {
        Case = new QCheckBox(groupe);
        Case->setObjectName(NomCase);
        Case->setChecked(true);
        Label = Compteur(groupe, NomLabel, TypeMsg);
        Label->setBuddy(Case);
        types->addWidget(Case);
        types->addWidget(Label);
        types->addSpacing(12);
        connect(Case, &QCheckBox::toggled, this, [this] { ChargerResultatCtrl(false); });
    };
    severite(FErreurs, QStringLiteral("CheckBoxErreurs"), FLabelErreurs, QStringLiteral("LabelErreurs"), 0);
    severite(FAvertis, QStringLiteral("CheckBoxAvertis"), FLabelAvertissements, QStringLiteral("LabelAvertissements"),
             1);
    severite(FInfos, QStringLiteral("CheckBoxInfos"), FLabelInformations, QStringLiteral("LabelInformations"), 2);
    filtres->addWidget(groupe);
    FImprimer = new QToolButton(this);
    FImprimer->setObjectName(QStringLiteral("XPBitBtnImpErreurs"));
    FImprimer->setToolTip(QStringLiteral("Imprimer les messages"));
    FImprimer->setIcon(ImageListGlob().Icone(30));
    FImprimer->setIconSize(QSize(20, 20));
    FImprimer->setAutoRaise(true);
    connect(FImprimer, &QToolButton::clicked, this, [this] {
        try {
            Imprimer();
        } catch (const Exception& e) {
            QelMessageDlg::Afficher(e.Message(), mtError, mbOK, 0, 0, this);
        }
    });
    filtres->addWidget(FImprimer);
    // Takes effect at the next load, as the other filters' changes of node.
    FMasquer = new QCheckBox(this);
    FMasquer->setObjectName(QStringLiteral("CheckBoxMasquer"));
    filtres->addWidget(FMasquer);
    filtres->addStretch();
    mise->addLayout(filtres);

    FGrille = new TQELLiveGrid(this);
    FGrille->setObjectName(QStringLiteral("QELLiveGridResulat"));
    FGrille->SetEditable(false);
    FAdaptateur = new TAdaptateurListeEntites(TResultatCtrl::Descripteur(), this);
    FAdaptateur->setObjectName(QStringLiteral("AdapterBindSourceResultat"));
    // The grid's picture columns 0 and 3 are positions in this order, and the callbacks below test
    // 1 and 3 too, so a column added or moved here means changing those numbers.
    FAdaptateur->AjouterColonne(QString(), QString(), 20);
    FAdaptateur->AjouterColonne(QStringLiteral("SegmentCdc"), QStringLiteral("Code"), 150);
    FAdaptateur->AjouterColonne(QStringLiteral("Msg"), QStringLiteral("Message"), 1200);
    FAdaptateur->AjouterColonne(QStringLiteral("TypeMsgInt"), QStringLiteral(" "), 20);
    FAdaptateur->AjouterColonne(QStringLiteral("CibleId"), QStringLiteral("CibleId"), 0);
    FGrille->AjouterColonne(0, ncImage);
    FGrille->AjouterColonne(3, ncImage);
    LierGrilleAdaptateur(*FGrille, *FAdaptateur);
    FGrille->verticalHeader()->setDefaultSectionSize(60);
    FGrille->horizontalHeader()->setFixedHeight(20);
    FGrille->setWordWrap(true);
    // Column 1 replaces the raw segment code with a label of the target. Column 3 is bound to the
    // message type but shows a picture, so its text is emptied.
    FGrille->SurGetTexteAffichage = [this](TQELCustomStringGrid&, int ACol, int ARow, QString& Texte) {
        if (ARow < FGrille->FixedRows())
            return;
        if (ACol == 1)
            Texte = TexteCode(FGrille->Cellules()->LigneModele(ARow));
        else if (ACol == 3)
            Texte.clear();
    };
    // LigneModele turns the grid's row into the adapter's. A message without a segment gets no
    // picture; on the other rows column 3 repeats one picture, while column 0 depends on the
    // target found.
    FGrille->SurCellDrawImage = [this](TQELCustomStringGrid&, QPainter& Canvas, int ACol, int ARow, const QRect& R) {
        const int ligne = FGrille->Cellules()->LigneModele(ARow);
        const TResultatCtrl* r = Resultat(ARow);
        if (!r || r->SegmentCdc().trimmed().isEmpty())
            return;
        ImageListGlob().Dessiner(Canvas, R, ACol == 0 ? ImageLigne(ligne) : 10);
    };
    FGrille->SurGetCouleurTexte = [this](TQELCustomStringGrid&, int, int ARow, TColor& Couleur) {
        if (const TResultatCtrl* r = Resultat(ARow); r && !r->Msg().isEmpty())
            Couleur = CouleurType(r->TypeMsgInt());
    };
    FGrille->SurCellClicImage = [this](TQELCustomStringGrid&, int ACol, int ARow) {
        const TResultatCtrl* r = Resultat(ARow);
        if (ACol == 3 && r && FCache && FDsn)
            AfficherCdcDsn(*FCache, r->SegmentCdc(), FDsn->Phase());
    };
    connect(FGrille, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (Index.isValid())
            OuvrirResultat(Index.row());
    });
    mise->addWidget(FGrille, 1);
}

TPanelResultatsCtrl::~TPanelResultatsCtrl() = default;

void TPanelResultatsCtrl::Initialiser(TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    FCache = &Cache;
    FDsn = &Dsn;
    // What was resolved for the previous declaration must not serve for the new one.
    FResolus.Oublier();
}

// Only records the node; the list changes at the next ChargerResultatCtrl. Donnee is kept as a
// plain pointer, so it must still exist when a later load, including one started by a severity
// box, passes it on.
void TPanelResultatsCtrl::SetNoeud(int Genre, const TEntiteBase* Donnee)
{
    FGenre = Genre;
    FDonnee = Donnee;
}

TResultatCtrl* TPanelResultatsCtrl::Resultat(int LigneGrille) const
{
    return static_cast<TResultatCtrl*>(FAdaptateur->Element(FGrille->Cellules()->LigneModele(LigneGrille)));
}

// Falls back step by step: no element gives an empty text; a blank segment, a panel not
// initialised or a lookup that throws an Exception gives the code as stored.
QString TPanelResultatsCtrl::TexteCode(int Ligne) const
{
    const auto* r = static_cast<const TResultatCtrl*>(FAdaptateur->Element(Ligne));
    if (!r || r->SegmentCdc().trimmed().isEmpty() || !FCache || !FDsn)
        return r ? r->SegmentCdc() : QString();
    TInfosResultatCtrl infos(*FCache, const_cast<TIndexEntitesDsn*>(&FIndex));
    try {
        infos.TrouverEntiteSegment(r->Segment(), r->CibleId(), *FDsn);
    } catch (const Exception&) {
        return r->SegmentCdc();
    }
    return LibelleCibleResultat(*FCache, infos, r->SegmentCdc());
}

// Returns -1 when there is nothing to look up and 9 when the lookup throws, so a message whose
// target cannot be found still gets a picture.
int TPanelResultatsCtrl::ImageLigne(int Ligne) const
{
    const auto* r = static_cast<const TResultatCtrl*>(FAdaptateur->Element(Ligne));
    if (!r || !FCache || !FDsn)
        return -1;
    TInfosResultatCtrl infos(*FCache, const_cast<TIndexEntitesDsn*>(&FIndex));
    try {
        infos.TrouverEntiteSegment(r->Segment(), r->CibleId(), *FDsn);
    } catch (const Exception&) {
        return 9;
    }
    return ImageBlocResultat(infos);
}

// A service failure is swallowed and leaves "Inconnue" in the text, so the hint can be built even
// without the service's answer.
QString TPanelResultatsCtrl::TexteVersionControleur() const
{
    QString version = QStringLiteral("Inconnue");
    if (FCache && FDsn) {
        try {
            version = QString::number(FCache->Service().VersionControleurDsn(FDsn->Phase()));
        } catch (const Exception&) { }
    }
    return QStringLiteral("Contrôler la déclaration\nVersion de l'outil de contrôle : %1.").arg(version);
}

void TPanelResultatsCtrl::ChargerResultatCtrl(bool Controler, bool Ouverture)
{
    if (!FCache || !FDsn)
        return;
    // This return comes before the control run and the filtering, so the list and counters stay as
    // they were.
    if (Ouverture && FDsn->Etat() != 10) {
        setVisible(false);
        if (SurVisibilite)
            SurVisibilite(false);
        return;
    }
    if (Controler) {
        // If SurValiderFrames throws an Exception, the controls do not run; the warning is shown
        // and the method still goes on to SurApresControle and the reload. Invalidating the cached
        // results after the run lets the filter below work on the new ones.
        try {
            if (SurValiderFrames)
                SurValiderFrames();
            FCache->Service().ControlerDsn(*FDsn);
            FCache->InvaliderResultatsCtrl(FDsn->Id());
        } catch (const Exception& e) {
            QelMessageDlg::Afficher(e.Message(), mtWarning, mbOK, 0, 0, this);
        }
        if (SurApresControle)
            SurApresControle();
    }
    TOptionsFiltreResultats options;
    options.Erreurs = FErreurs->isChecked();
    options.Avertissements = FAvertis->isChecked();
    options.Informations = FInfos->isChecked();
    options.MasquerVus = FMasquer->isChecked();
    // The raw pointer is taken before the move, which hands the list to the adapter. It stays
    // valid until the next load replaces that list.
    auto liste = FResolus.Filtrer(*FCache, *FDsn, FGenre, FDonnee, options, FCompteurs);
    FListe = liste.get();
    FAdaptateur->SetListe(std::move(liste));
    // Visibility follows the counters, not the number of rows listed.
    const bool visible = FCompteurs.Total() > 0;
    setVisible(visible);
    if (SurVisibilite)
        SurVisibilite(visible);
    FLabelErreurs->setText(QStringLiteral("Erreurs (%1)").arg(FCompteurs.CptErr));
    FLabelInformations->setText(QStringLiteral("Informations (%1)").arg(FCompteurs.CptInfo));
    FLabelAvertissements->setText(QStringLiteral("Avertissements (%1)").arg(FCompteurs.CptAvert));
    FMasquer->setText(QStringLiteral("Masquer les erreurs déjà visualisées (%1)").arg(FCompteurs.CptCorrig));
    FLabelErreurs->setProperty("Tag", FCompteurs.CptErr);
    FLabelInformations->setProperty("Tag", FCompteurs.CptInfo);
    FLabelAvertissements->setProperty("Tag", FCompteurs.CptAvert);
    FMasquer->setProperty("Tag", FCompteurs.CptCorrig);
    FGrille->horizontalHeader()->setFixedHeight(20);
}

void TPanelResultatsCtrl::Imprimer()
{
    if (!FCache || !FDsn || !FListe || FAdaptateur->Count() == 0) {
        QelMessageDlg::Afficher(MessageRienAImprimer, mtInformation, mbOK, 0, 0, this);
        return;
    }
    // The print's filter is built from the list on show, so it follows the node and the boxes of
    // the last load. The service returns the file that AfficherEdition then receives.
    const QString fichier = FCache->Service().CreerEditionErreursDsn(FDsn->Id(), TexteFiltreEdition(*FListe));
    FCache->Service().AfficherEdition(QStringLiteral("Erreurs de la DSN"), fichier, QString(), 0);
}

void TPanelResultatsCtrl::OuvrirResultat(int Ligne)
{
    auto* r = static_cast<TResultatCtrl*>(FAdaptateur->Element(Ligne));
    // A message with no target id or no segment has nowhere to lead, so it is not marked seen
    // either.
    if (!r || r->CibleId() == 0 || r->SegmentCdc().trimmed().isEmpty())
        return;
    // The mark is set before the callback: navigating may reload the panel and so replace the list
    // that owns this message, which is why r is not used after that call.
    if (r->Tag() == 0)
        r->SetTag(1);
    if (SurNaviguer)
        SurNaviguer(*r);
    FAdaptateur->Refresh();
}
