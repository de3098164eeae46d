#pragma once
// The modal dialog "Editions DSN" of the declaration window: the user ticks
// the reports wanted in four groups and a period of months, and the data
// service writes each as a PDF file while the wait dialog runs; the reports
// are then previewed together or attached to one e-mail with a covering
// text that the user's mail client opens.
//
// One dialog serves the whole program: made at first use through the form
// factory and reset at each opening for the declaration given. The build
// works on a copy of the choice taken on the GUI thread; no widget is read
// from the worker. A report that fails is left out, and one warning names
// every missing report after the build.

#include "dsn/screens/editions/EditionsSyntheseDsn.h"
#include "ui/forms/FicheQel.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class TCacheQelPaie;
class TDsnDossier;

class TFormEditionSyntheseDsn : public TFicheQel
{
    Q_OBJECT

public:
    static inline const QString MessageDsnAbsente = QStringLiteral("Impossible d'éditer la DSN");
    static inline const QString MessageEnvoiEchoue =
        QStringLiteral("La messagerie n'a pas pu être ouverte : les éditions n'ont pas été envoyées.");
    // %1 the reports built, %2 what the mail client takes.
    static inline const QString MessageTropDePieces =
        QStringLiteral("Le choix donne %1 éditions, or un message ne peut en joindre que %2.\n"
                       "Choisissez moins d'éditions pour les envoyer par mail.");

    explicit TFormEditionSyntheseDsn(QWidget* Parent = nullptr);

    // Prepares the dialog for Dsn (nil raises "Impossible d'éditer la
    // DSN"), then shows it modally until it is closed.
    int AfficherFeuille(TCacheQelPaie& Cache, const TDsnDossier* Dsn, const QString& DestinaireMail, bool TriParNom);
    // The same without showing: the choice reset, the month lists filled.
    void Preparer(TCacheQelPaie& Cache, const TDsnDossier* Dsn, const QString& DestinaireMail, bool TriParNom);

    // The declaration window's synthesis button opens the program's one
    // dialog (made on first need); empty goes back to its default.
    static void EnregistrerDansFenetreDsn();
    static void RetirerDeFenetreDsn();

    // The choice as the build reads it.
    TChoixEditionsSynthese Choix() const;
    // Checks the choice and builds the reports; an error raises.
    void CreerLesEditions();
    // The two buttons; their errors show in the message box.
    void Imprimer();
    void EnvoyerMail();

    const QList<TParamEdition>& ListeEditionsPeriode() const { return FListeEditionsPeriode; }
    const QList<TParamEdition>& ListeEditionsMensuelles() const { return FListeEditionsMensuelles; }

    // Controls by their names.
    QCheckBox* Case(const QString& Nom) const;
    QComboBox* ComboBoxDebut() const { return FDebut; }
    QComboBox* ComboBoxFin() const { return FFin; }
    QPushButton* BoutonImprimer() const { return FImprimer; }
    QPushButton* BoutonEnvoiMail() const { return FEnvoiMail; }

private:
    struct TGroupe
    {
        QCheckBox* Entete = nullptr;
        std::vector<QCheckBox*> Cases;
    };

    QCheckBox* NouvelleCase(QWidget* Parent, const QString& Nom, const QString& Texte);
    QGroupBox* NouveauGroupe(const QString& Nom, TGroupe& Groupe, const QString& Entete);
    void CocherGroupe(const TGroupe& Groupe);
    void CaseCliquee();
    void Executer(const std::function<void()>& Action);

    TCacheQelPaie* FCache = nullptr;
    TChoixEditionsSynthese FDsn;
    QString FDestinaireMail;
    QList<TParamEdition> FListeEditionsPeriode;
    QList<TParamEdition> FListeEditionsMensuelles;

    TGroupe FTotalisation;
    TGroupe FDetail;
    TGroupe FVersementOPS;
    TGroupe FSynthese;
    QComboBox* FDebut;
    QComboBox* FFin;
    QPushButton* FImprimer;
    QPushButton* FEnvoiMail;
};
