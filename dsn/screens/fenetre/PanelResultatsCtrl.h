#pragma once
// The control results under the block frame of the declaration window: the
// messages of the DSN control tool that concern the selected tree node,
// filtered by severity, with their counts, the messages seen already
// hidden on demand, a print of the list, and from a message to its field.
//
// The panel only shows: the window tells it which node is selected and how
// to validate its frames before a control run; running the controls and
// printing go through the cache's data service.

#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/screens/resultats/FiltreResultatsCtrl.h"
#include "dsn/screens/resultats/IndexEntitesDsn.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QToolButton;
class TAdaptateurListeEntites;
class TQELLiveGrid;

class TPanelResultatsCtrl : public QWidget
{
    Q_OBJECT

public:
    static inline const QString MessageRienAImprimer = QStringLiteral("Aucun message à imprimer.");

    explicit TPanelResultatsCtrl(QWidget* Parent = nullptr);
    ~TPanelResultatsCtrl() override;

    void Initialiser(TCacheQelPaie& Cache, TDsnDossier& Dsn);

    // The node whose messages are listed (kind -1 for none).
    void SetNoeud(int Genre, const TEntiteBase* Donnee);

    // Runs the controls when asked (after validating the frames), then
    // reloads, filters and counts. Opening a read-only declaration loads
    // nothing and hides the panel.
    void ChargerResultatCtrl(bool Controler, bool Ouverture = false);
    // The control button's hint with the tool's version.
    QString TexteVersionControleur() const;

    // Validates the window's frames before a control run.
    std::function<void()> SurValiderFrames;
    // Leads from a message to its field (seen mark set already).
    std::function<void(const TResultatCtrl&)> SurNaviguer;
    // After a control run (the window shows the tool's version again).
    std::function<void()> SurApresControle;
    // The panel was shown or hidden by a load (the splitter follows).
    std::function<void(bool)> SurVisibilite;

    // Prints the messages listed.
    void Imprimer();
    // A double click on a row: marks it seen and navigates.
    void OuvrirResultat(int Ligne);

    const TCompteursResultats& Compteurs() const { return FCompteurs; }
    TAdaptateurListeEntites* Adaptateur() const { return FAdaptateur; }
    TQELLiveGrid* Grille() const { return FGrille; }
    QCheckBox* CheckBoxErreurs() const { return FErreurs; }
    QCheckBox* CheckBoxAvertis() const { return FAvertis; }
    QCheckBox* CheckBoxInfos() const { return FInfos; }
    QCheckBox* CheckBoxMasquer() const { return FMasquer; }
    TIndexEntitesDsn& Index() { return FIndex; }

private:
    QString TexteCode(int Ligne) const;
    int ImageLigne(int Ligne) const;
    TResultatCtrl* Resultat(int LigneGrille) const;

    TCacheQelPaie* FCache = nullptr;
    TDsnDossier* FDsn = nullptr;
    int FGenre = GenreNoeudDsn::Aucun;
    const TEntiteBase* FDonnee = nullptr;
    TCompteursResultats FCompteurs;
    TIndexEntitesDsn FIndex;
    // The messages resolved once for every node change (after the index,
    // which it watches).
    TResultatsResolus FResolus{&FIndex};
    // The list the grid shows (the adapter owns it).
    TQelListe<TResultatCtrl>* FListe = nullptr;

    TQELLiveGrid* FGrille;
    TAdaptateurListeEntites* FAdaptateur;
    QCheckBox* FErreurs;
    QCheckBox* FAvertis;
    QCheckBox* FInfos;
    QCheckBox* FMasquer;
    QLabel* FLabelErreurs;
    QLabel* FLabelAvertissements;
    QLabel* FLabelInformations;
    QToolButton* FImprimer;
};
