#pragma once
// "Éditeur de texte formaté": edits one rich-text file in place (a comment
// file, a document model). Fields, codes between square brackets, are
// ordinary text here: they are saved and printed as typed.
//
// The modification test compares the RTF our writer makes of the text with
// the RTF taken when the window was shown (TexteOrigine): any difference
// counts. Closing asks whether to save a modified text; a text over the
// size the program stores (a million RTF characters) is never saved, and
// closing then asks whether to close without saving. The file changes only
// through "Enregistrer..." or that question, written to a temporary name
// and renamed.
//
// Printing and the print preview leave the bookmark texts out and never
// touch the text being edited, so the caret and the display stay as they
// were. The dialogs are made once through the form factory.

#include "ui/fiches/FicheBDD.h"

#include <QPointer>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QStatusBar;
class QToolBar;
class TRichTextEdit;

class TFormEditeurRTFEtendu : public TFicheBDD
{
    Q_OBJECT
public:
    static inline const QString Titre = QStringLiteral("Editeur de texte formaté ");
    static inline const QString MessageTaille =
        QStringLiteral("Le texte saisi dépasse la taille maximale autorisée !\r\nImpossible d'enregistrer les données."
                       "\r\n\r\nVoulez-vous fermer la fenêtre sans enregistrer ?");
    static inline const QString MessageEnregistrer = QStringLiteral("Voulez-vous enregistrer les modifications ?");
    static inline const QString MessageImprimer = QStringLiteral("Etes-vous sûr de vouloir imprimer ?");

    explicit TFormEditeurRTFEtendu(QWidget* Parent = nullptr);
    ~TFormEditeurRTFEtendu() override;

    // ---- Properties ----------------------------------------------------------------
    const QString& Document() const { return FDocument; }
    // Stores the path and loads the file (OuvrirFichier); a file that cannot
    // be read raises its error.
    void SetDocument(const QString& Chemin);
    // True when the text had changed and the user chose to save it.
    bool DocModifie() const { return FDocModifie; }
    bool SupprimerMenuOutils() const { return FSupprimerMenuOutils; }
    void SetSupprimerMenuOutils(bool Valeur) { FSupprimerMenuOutils = Valeur; }
    const QString& TexteOrigine() const { return FTexteOrigine; }

    // The file loaded (an empty path asks for one), bookmark display as it
    // is, the caption naming the file, the caret at the start.
    void OuvrirFichier(const QString& Chemin);

    TRichTextEdit* RichText() const { return WPRichText; }

    // Every way of closing comes here (the close box and Esc through
    // reject()): FormCloseQuery, then FormClose.
    void done(int Resultat) override;

    // ---- Commands ------------------------------------------------------------------
    // "Enregistrer...": into the current file, else a file asked for.
    void MenuItemEnregistrerClick();
    void MenuItemImprimerClick();
    void MenuItemApercuClick();
    void MenuItemCreerSignetClick();
    void MenuItemGestionSignetsClick();
    void MenuItemAfficherSignetsClick();
    void MenuItemLargeurColonneClick();
    void MenuItemHauteurLigneClick();
    void MenuItemInsererTableauClick();
    void MenuItemFractionnerTableauClick();
    void MenuItemAProposClick();
    // The enabled state of the table and bookmark entries from the caret.
    void PopupMenuPopup();
    // The status bar's zoom; a zoom above 1000 % goes back to 100 %.
    void WPRichTextChangeZooming();

    // The entries by their object names (tests, macros).
    QAction* Action(const QString& Nom) const;
    QLabel* PanneauZoom() const { return FPanneauZoom; }


protected:
    void showEvent(QShowEvent* Event) override;
    // The print dialog on the program's printer; false when cancelled.
    virtual bool DialogueImpression(QPrinter& Imprimante);
    // The file to save into when the text has none yet; empty: cancelled.
    virtual QString DemanderFichierEnregistrement();

private:
    void CreerActions();
    // The icons of the theme in use (light or dark).
    void ChargerIcones();
    void CreerMenus();
    void CreerBarres();
    void CreerMenuContextuel();
    QAction* NouvelleAction(const QString& Nom, const QString& Texte, const QString& Icone = {});
    bool FormCloseQuery();
    void FormClose();
    void Enregistrer();
    void MajTitre(const QString& Fichier);
    void MajFormatsBarre();

    // Editing commands.
    void ChoisirPolice();
    void ChoisirParagraphe();
    void ChoisirPuces();
    void ChoisirTabulations();
    void ChoisirBordures();
    void InsererSautDePage();
    void InsererImage();
    void InsererChamp(const QString& Instruction);
    void InsererCaracteres();
    void InsererColonne();
    void InsererLigne();
    void SupprimerTableau();
    void SupprimerColonne();
    void SupprimerLigne();
    void SelectionnerTableau();
    void SelectionnerColonne();
    void SelectionnerLigne();
    void FusionnerCellules();
    void FractionnerCellules();

    TRichTextEdit* WPRichText = nullptr;
    QMenuBar* FMenu = nullptr;
    QMenu* FMenuContextuel = nullptr;
    QToolBar* WPToolbar1 = nullptr;
    QToolBar* WPToolbar2 = nullptr;
    QStatusBar* FBarreEtat = nullptr;
    QLabel* FPanneauZoom = nullptr;
    QComboBox* FComboZoom = nullptr;
    QFontComboBox* FComboPolice = nullptr;
    QComboBox* FComboTaille = nullptr;

    QString FDocument;
    // Where the text was read from or last saved.
    QString FFichierCourant;
    QString FTexteOrigine;
    bool FDocModifie = false;
    bool FSupprimerMenuOutils = true;
};
