#pragma once
// The window "Activité partielle" of a client file: the short-time-work
// lines the console proposes, checked and corrected in a grid (a marker
// shows each line's problems), lines added or removed, then written as the
// portal's XML file, whose report the DSN component makes and the preview
// shows.
//
// The lines are the window's own copy, made at opening from the facade's
// list, which is filled again at each opening. Closing with Ok runs the
// export and closes only once it succeeded; closing any other way asks
// before the edits are lost.

#include "dsn/screens/activite/LigneSalarie.h"
#include "ui/forms/FicheQel.h"

class QLineEdit;
class QPushButton;
class TCacheQelPaie;
class TModeleLignesSalarie;
class TQELLiveGrid;

class TFormSaisieActivitePartielle : public TFicheQel
{
    Q_OBJECT

public:
    static inline const QString MessageFichierVide = QStringLiteral("Un nom de fichier doit être renseigné.");
    static inline const QString MessageRepertoire =
        QStringLiteral("Le répertoire indiqué n'existe pas ou ne peut pas être atteint.");
    static inline const QString MessageExtension =
        QStringLiteral("Le fichier exporté doit avoir l'extension xml, conformément à ce qui est attendu sur le "
                       "portail déclaratif.");
    // %1 the path.
    static inline const QString QuestionFichierExiste =
        QStringLiteral("Le fichier \"%1\" existe déjà.\r\nVoulez-vous le supprimer ?");
    static inline const QString QuestionErreurs =
        QStringLiteral("Attention, une ou plusieurs lignes contiennent des erreurs.\r\nVoulez-vous continuer ?");
    static inline const QString QuestionAnnuler =
        QStringLiteral("Attention, si des modifications ont été apportées, elle seront perdues.\r\nVoulez-vous "
                       "continuer ?");
    static inline const QString QuestionSupprimer = QStringLiteral("Voulez-vous supprimer la ligne sélectionnée ?");

    explicit TFormSaisieActivitePartielle(QWidget* Parent = nullptr);
    ~TFormSaisieActivitePartielle() override;

    // Prepares the window (Preparer), then shows it: modally when Modale,
    // the result then returned; else without waiting (0).
    int AfficherFeuille(TCacheQelPaie& Cache, const TListeLigneActivitePartielle& Liste,
                        const QString& FichierParDefaut, bool Modale);
    // The lines copied from Liste, the default file in its field.
    void Preparer(TCacheQelPaie& Cache, const TListeLigneActivitePartielle& Liste, const QString& FichierParDefaut);

    // The buttons.
    void Ajouter();
    void Supprimer();
    void Parcourir();
    // Writes the file and shows its report; false when a check or the
    // user stopped it, or it failed (the reason shown).
    bool ExporterActivitePartielle();

    // The path a save dialog's choice gives the field: a name whose
    // extension is not ".xml" (whatever its case) gets ".xml" in its place.
    static QString CheminXml(const QString& Choisi);

    const TLignesSalarie& Lignes() const { return FLignes; }
    TModeleLignesSalarie* Modele() const { return FModele; }
    TQELLiveGrid* Grille() const { return FGrille; }
    QLineEdit* EditFichier() const { return FEditFichier; }
    QPushButton* BoutonOk() const { return FOk; }

protected:
    // Every close passes here: Ok exports, the others ask.
    void done(int Resultat) override;

private:
    void MajEdition();
    void Executer(const std::function<void()>& Action);

    TCacheQelPaie* FCache = nullptr;
    TLignesSalarie FLignes;
    TModeleLignesSalarie* FModele;
    TQELLiveGrid* FGrille;
    QLineEdit* FEditFichier;
    QPushButton* FOk;
};
