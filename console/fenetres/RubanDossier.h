#pragma once
// The ribbon page "    Accueil    " of a client file's view and the commands
// behind it: the file in the web payroll product, "Fermer", and the menus
// "Éditions", "Paramètres", the refresh interval, "Exportation" and
// "Importation"; also the establishment editions and the transfers the
// employees grid's menu offers.
//
// Before one of the five menus opens, the file's restore lock is read: "1"
// says so and leaves the button without its menu. Every edition goes to
// the registered edition engine with the file's payroll base, the common
// payroll base, the period shown and an establishment (0: the whole file,
// else the employees grid's current row's). Each command's error is shown
// in a box, never let through the event loop.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class IMoteurEdition;
class TFormRestaure;
class TFormSauvegarde;
class TFrameZovivivazudDossier;
class TQELMenuBouton;
class TQELMenuConteneurHorizontal;
class TQELPaieDatabase;
class TQELPaieDossier;

class TRubanDossier : public QObject
{
    Q_OBJECT
public:
    static inline const QString MessageRestaurationEnCours =
        QStringLiteral("Action impossible, une restauration sur ce dossier est en cours !");
    static inline const QString MessageUrlAbsente =
        QStringLiteral("L'url Tovela n'est pas renseignée dans la base gestion, la renseigner dans le menu suivant : "
                       "Administration / Outils Tovela Oriel / Configuration / Paramètres");

    // An edition of the engine that takes an establishment.
    using TEdition = void (IMoteurEdition::*)(TQELPaieDossier&, TQELPaieDatabase&, const QString&, int);
    // The restore dialog for the file's address id as text; its result
    // (Accepted after a restore). Empty: the restore form itself.
    using TRestauration = std::function<int(QWidget* Parent, const QString& AdresseId)>;
    static void EnregistrerRestauration(TRestauration Restauration);

    // Fills Groupe (the view's ribbon page) in the ribbon's order.
    TRubanDossier(TFrameZovivivazudDossier& Vue, TQELMenuConteneurHorizontal* Groupe);
    ~TRubanDossier() override;

    // The firm window's refresh-interval menu, behind the refresh button.
    void DefinirMenuRafraichissement(QMenu* Menu);
    // The submenu "Editions sur l'établissement" of the employees grid's
    // menu: the same editions for the current row's establishment.
    void RemplirMenuEditionsEtablissement(QMenu* Menu);

    // The commands, for the menus, the grid's menu and the tests.
    void ActionOuvrirVeronde();
    void LancerEdition(TEdition Edition, int IdEtab);
    void LancerEditionCp(void (IMoteurEdition::*Edition)(TQELPaieDossier&, TQELPaieDatabase&, const QString&, int,
                                                         int));
    void EditionGroupee();
    void RemunerationAnnuelle();
    // Mode 0: salaries, 1: advances; for the current row's establishment.
    // The one command behind the grid menu's two transfer items and the
    // establishment row's transfer image; raises EAbort without a row.
    void GenererVirements(int ModeGeneration);
    void ParametrageDocuments();
    void SauvegardeDossier();
    void ImportSignaletiqueDsn();
    void RestaurationDossier();
    // "Documents Quenby...": the establishments' outside documents.
    void DocumentsQuenby();
    // A click on one of the five menu buttons: the lock read, then the
    // button given its menu (which it then opens) or left without one.
    void ClicBoutonMenu(TQELMenuBouton* Bouton, QMenu* Menu);

    // The employees grid's current row's establishment, 0 without a row.
    int EtabIdCourant() const;

    QAction* ActionFermer() const { return FActionFermer; }
    QAction* ActionVeronde() const { return FActionVeronde; }
    TQELMenuBouton* BoutonVoirDossier() const { return FBoutonVoirDossier; }
    TQELMenuBouton* BoutonEditions() const { return FBoutonEditions; }
    TQELMenuBouton* BoutonParametres() const { return FBoutonParametres; }
    TQELMenuBouton* BoutonRafraichir() const { return FBoutonRafraichir; }
    TQELMenuBouton* BoutonExportation() const { return FBoutonExportation; }
    TQELMenuBouton* BoutonImportation() const { return FBoutonImportation; }
    QMenu* MenuEditions() const { return FMenuEditions; }
    QMenu* MenuParam() const { return FMenuParam; }
    QMenu* MenuRafraichissement() const { return FMenuRafraichissement; }
    QMenu* MenuExportation() const { return FMenuExportation; }
    QMenu* MenuImportation() const { return FMenuImportation; }

private:
    TQELMenuBouton* AjouterBoutonMenu(TQELMenuConteneurHorizontal* Groupe, const QString& Texte, const QString& Bulle,
                                      const QString& Image, const char* Nom, QMenu*& Menu, const char* NomMenu);
    QAction* AjouterEdition(QMenu* Menu, const QString& Texte, TEdition Edition, bool EtabCourant);
    void CreerMenuEditions();
    void CreerMenuParam();
    void CreerMenuExportation();
    void CreerMenuImportation();
    TQELPaieDossier& Dossier() const;
    TQELPaieDatabase& BaseCPaie() const;
    QString Periode() const;

    TFrameZovivivazudDossier& FVue;
    QAction* FActionFermer = nullptr;
    QAction* FActionVeronde = nullptr;
    TQELMenuBouton* FBoutonVoirDossier = nullptr;
    TQELMenuBouton* FBoutonEditions = nullptr;
    TQELMenuBouton* FBoutonParametres = nullptr;
    TQELMenuBouton* FBoutonRafraichir = nullptr;
    TQELMenuBouton* FBoutonExportation = nullptr;
    TQELMenuBouton* FBoutonImportation = nullptr;
    QMenu* FMenuEditions = nullptr;
    QMenu* FMenuParam = nullptr;
    QMenu* FMenuRafraichissement = nullptr;
    QMenu* FMenuExportation = nullptr;
    QMenu* FMenuImportation = nullptr;
    QAction* FActionParametrageDocuments = nullptr;
    QAction* FActionImportSignaletique = nullptr;
    std::unique_ptr<TFormSauvegarde> FFormSauvegarde;
    std::unique_ptr<TFormRestaure> FFormRestaure;
};
