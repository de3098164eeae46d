#pragma once
// Picking one entry of a list of codes or of "code=label" lines, with a
// search box that narrows the list word by word (every word must occur,
// without regard to case, somewhere in the row, the hidden code included);
// and the compound control that holds such a choice.

#include <QDialog>
#include <QSortFilterProxyModel>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;
class TTexteCellules;
class TXPBitBtn;

// Rows whose whole text holds every word.
class TFiltreMots : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Blanks separate the words; a word is literal text.
    void SetMots(const QString& Texte);
    static bool Correspond(const QString& TexteLigne, const QStringList& Mots);

protected:
    bool filterAcceptsRow(int Ligne, const QModelIndex& Parent) const override;

private:
    QStringList FMots;
};

class TFormChoixListe : public QDialog
{
    Q_OBJECT

public:
    explicit TFormChoixListe(QWidget* Parent = nullptr);

    // Shows the list modally; an empty list shows "La liste est vide !" and
    // returns 0.
    int AfficherFeuille(const QStringList& Liste, bool MasquerValeur);
    // Val: the code chosen; true on OK.
    static bool AfficherFeuille(const QStringList& Liste, QString& Val, const QString& Titre, bool MasquerValeur);
    // The code of the selected row.
    QString Valeur() const;

    QLineEdit* EditRecherche() const { return FEditRecherche; }
    QTableView* Grille() const { return FGrille; }
    QPushButton* ButtonOk() const { return FButtonOk; }
    // Fills the grid without showing the form.
    void Remplir(const QStringList& Liste, bool MasquerValeur);
    void EditRechercheChange();

private:
    TTexteCellules* FCellules;
    TFiltreMots* FFiltre;
    QTableView* FGrille;
    QLineEdit* FEditRecherche;
    QPushButton* FButtonOk;
    QPushButton* FButtonAnnuler;
};

class TQELEditChoixListe : public QWidget
{
    Q_OBJECT

public:
    explicit TQELEditChoixListe(QWidget* Parent = nullptr);

    const QString& Code() const { return FCode; }
    void SetCode(const QString& Code);
    const QStringList& Liste() const { return FListe; }
    void SetListe(const QStringList& Liste);
    bool AfficherCode() const { return FAfficherCode; }
    void SetAfficherCode(bool Afficher);
    QString NomFenetre() const { return FNomFenetre; }
    void SetNomFenetre(const QString& Nom) { FNomFenetre = Nom; }
    bool AfficherBouttonEffacer() const;
    void SetAfficherBouttonEffacer(bool Afficher);
    bool ReadOnly() const;
    void SetReadOnly(bool LectureSeule);
    QString Text() const;
    QString Libelle() const;

    virtual void RechercherCode();
    virtual void EffacerCode();

    std::function<void(TQELEditChoixListe&)> OnCodeChanged;

    QLineEdit* Edit() const { return FEdit; }
    TXPBitBtn* ButtonRecherche() const { return FButtonRecherche; }
    TXPBitBtn* ButtonEfface() const { return FButtonEfface; }

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    void Afficher();

    QLineEdit* FEdit;
    TXPBitBtn* FButtonRecherche;
    TXPBitBtn* FButtonEfface;
    QString FCode;
    QStringList FListe;
    QString FNomFenetre = QStringLiteral("Sélection");
    bool FAfficherCode = true;
};
