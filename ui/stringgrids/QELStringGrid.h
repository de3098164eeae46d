#pragma once
// The text grid for lists the user sorts, searches and groups: a click on a
// title sorts by that column (again for the other direction), a search
// hides the rows that do not match (kept aside with their cells and put
// back when the search is cleared), and grouping on a column inserts a
// title row per value, "A (2)", which folds and unfolds its rows.
//
// A search text is literal: its blanks mean "anything in between", every
// other character stands for itself ("(" or "." typed by a user neither
// fails nor widens the search).

#include "ui/stringgrids/QELCustomStringGrid.h"

#include <QHeaderView>
#include <QRegularExpression>

struct TQELStringGridLigneInvisible
{
    int NumLigne = 0;
    QStringList ContenuLigne;
    std::vector<int> ValeursMax; // progress maxima of the row, by column
};

struct TQELStringGridNoeud
{
    QString NomNoeud;
    int NbrElement = 0;
    bool Derouler = true;
    std::vector<TQELStringGridLigneInvisible> Lignes; // the rows while folded
    QString Titre() const
    {
        return NbrElement > 0 ? NomNoeud + QStringLiteral(" (") + QString::number(NbrElement) + u')' : NomNoeud;
    }
};

class TQELStringGrid : public TQELCustomStringGrid
{
    Q_OBJECT

public:
    explicit TQELStringGrid(QWidget* Parent = nullptr);

    bool TriActif() const { return FTriActif; }
    void SetTriActif(bool Actif) { FTriActif = Actif; }
    void TrierGrille(int ACol, const QString& Ordre = QString());
    int RecupererColonneTrier() const { return FColonneTrier; }
    QString RecupererSensTri() const { return FSensTri; }
    // The order two cells of a column of that nature take: negative,
    // 0 (equal, which includes pairs that cannot be compared) or positive.
    static int Comparer(TNatureColonne Nature, bool AvecColonne, const QString& A, const QString& B);

    void InsererLigne(int NumLigne);
    void SupprimerLigne(int NumLigne);

    // The expression a search text becomes.
    static QRegularExpression ExpressionRecherche(const QString& Texte);
    void RechercherLigne(const QString& Texte, int ColonneRechercher);
    void RechercherLigne(const QStringList& Textes, const QList<int>& ColonneRecherchers);
    void EffacerFiltre();
    int NombreLignesInvisibles() const { return static_cast<int>(FLignesInvisible.size()); }

    void Regrouper(int Colonne, bool DejaTrier = false);
    void Degrouper();
    bool EstRegroupe() const { return FColonneRegrouper >= 0; }
    bool EstNoeud(int ARow, int& Index) const;
    int GetParentNoeud(int ARow) const;
    int GetLigneNoeud(int Index) const;
    int GetPositionNoeud(int ARow) const;
    void DeroulerReduireTout(bool Reduire);
    void DeroulerReduireNoeud(int Index, bool Reduire);
    const std::vector<TQELStringGridNoeud>& Noeuds() const { return FNoeuds; }
    int ColonneNomNoeud() const { return FColonneNomNoeud; }

protected:
    void mousePressEvent(QMouseEvent* Evenement) override;

private:
    void CliquerTitre(int Section);
    int ColonneRechercheParDefaut() const;
    void ReduireNoeud(int Index, int LigneTitre);
    void DeroulerNoeud(int Index, int LigneTitre);
    std::vector<int> MaximaLigne(int ARow) const;
    void PoserMaxima(int ARow, const std::vector<int>& Maxima);

    bool FTriActif = false;
    int FColonneTrier = -1;
    QString FSensTri;
    std::vector<TQELStringGridLigneInvisible> FLignesInvisible;
    std::vector<TQELStringGridNoeud> FNoeuds;
    int FColonneRegrouper = -1;
    int FColonneNomNoeud = -1;
    int FColonneTailleInit = -1;
};

// Titles: the sorted column shows the icon of its direction while sorting
// by a click is on.
class TQELStringGridEntete : public QHeaderView
{
    Q_OBJECT

public:
    explicit TQELStringGridEntete(TQELStringGrid* Grille);

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int Section) const override;

private:
    TQELStringGrid* FGrille;
};

// Group rows: a band with a fold box and the title.
class TQELStringGridDelegueGroupes : public TQELStringGridDelegue
{
    Q_OBJECT

public:
    explicit TQELStringGridDelegueGroupes(TQELStringGrid* Grille);
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
    TQELStringGrid* FGrille;
};
