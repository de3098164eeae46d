#pragma once
// The persisted-geometry base form: a centred dialog that keeps its own
// size, position and window state per window class in the registry (key
// "Software\Telmaro\Global\Fenetres", section = class name), with the sizes
// of chosen controls ("name:Width", "name:Height") and the states of chosen
// check boxes. F1 opens the help of the window's name; some controls are
// disabled at each show and enabled by Ctrl + the window hot key (F2, or F12
// in a remote session). It never follows the application zoom.
//
// TGestionClavier, a helper a window can carry, moves through the records
// of a data source or the nodes of a tree with F7/F8 (Shift: first/last)
// and makes Enter act as Tab.

#include "data/datasets/DataSource.h"
#include "ui/forms/QELFormAbstraite.h"

#include <QCheckBox>
#include <QList>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRect>
#include <QTreeView>

#include <functional>

class TFicheQel : public TQELFormAbstraite
{
    Q_OBJECT
public:
    static inline const QString CleFenetres = QStringLiteral("Software\\Telmaro\\Global\\Fenetres");

    explicit TFicheQel(QWidget* Parent = nullptr);

    static double ZoomDeClasse() { return 0; }
    double ObtenirZoomEnCours() const override { return ZoomDeClasse(); }

    // Run once after the next show, then forgotten.
    std::function<void(TFicheQel&)> FTraitementApresAffichage;
    // Geometry saved and restored.
    bool SauverComposant() const { return FSauverComposant; }
    void SetSauverComposant(bool Valeur) { FSauverComposant = Valeur; }
    // The control given the focus at each show (by default the one that had
    // it at the first show).
    void SetActiveControlInitial(QWidget* Controle) { FActiveControlInitial = Controle; }

    // Filled by descendants.
    QList<QPointer<QWidget>> ListeComposantSavDim;
    QList<QPointer<QCheckBox>> ListeComposantSavChecked;
    QList<QPointer<QWidget>> FListeComposantCtlrF2;

    // The window hot key: F12 in a remote session, else F2; fixed at the
    // first call.
    static Qt::Key ToucheActivation();
    // A session whose environment carries SSH_CONNECTION or XRDP_SESSION.
    static bool EstSessionDistante(const QProcessEnvironment& Environnement);
    // The rectangle lies on at least one of the screens' work areas.
    static bool EstSurEcran(const QRect& Rectangle, const QList<QRect>& ZonesTravail);

    // The registry section of the window.
    QString Section() const;
    void RestaurerGeometrie();
    void SauverGeometrie();

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;

private:
    bool Redimensionnable() const { return minimumSize() != maximumSize(); }

    bool FSauverComposant = true;
    bool FPremierAffichage = true;
    QPointer<QWidget> FActiveControlInitial;
};

enum TTypeDeplacement
{
    tdFirst,
    tdPrior,
    tdNext,
    tdLast
};
using TDeplacementEnreg = std::function<void(QObject* Sender, TTypeDeplacement Deplacement)>;

class TGestionClavier : public QObject
{
    Q_OBJECT
public:
    // Owner: the window whose keys it sees first.
    explicit TGestionClavier(QWidget* AOwner);

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Source) { FDataSource = Source; }
    QTreeView* TreeView() const { return FTreeView; }
    void SetTreeView(QTreeView* Arbre) { FTreeView = Arbre; }
    // Enter acts as Tab.
    bool Entree() const { return FEntree; }
    void SetEntree(bool Valeur) { FEntree = Valeur; }

    TDeplacementEnreg SurAvantDeplacementEnreg;
    TDeplacementEnreg SurApresDeplacementEnreg;

protected:
    bool eventFilter(QObject* Objet, QEvent* Event) override;

private:
    void Deplacer(TTypeDeplacement Deplacement);
    void DeplacerNoeud(bool Suivant, bool Extremite);
    // The node before or after Noeud in the tree's order (folded branches
    // included); invalid at either end.
    static QModelIndex NoeudVoisin(const QAbstractItemModel& Modele, const QModelIndex& Noeud, bool Suivant);

    QPointer<QWidget> FOwner;
    QPointer<TDataSource> FDataSource;
    QPointer<QTreeView> FTreeView;
    bool FEntree = false;
};
