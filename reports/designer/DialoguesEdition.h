#pragma once
// The standard dialogs the designer asks its questions through: file
// names, an input box, the colour and font dialogs, and where a pop-up menu
// opens. The default shows Qt's dialogs; the tests and veqtool give their
// own answers in their place.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <optional>

class QMenu;
class QPoint;
class QWidget;

// Each question shows Qt's own dialog unless a descendant answers it.
class IDialoguesEdition
{
public:
    virtual ~IDialoguesEdition() = default;
    // Empty when cancelled.
    virtual QString FichierOuvrir(QWidget* Parent, const QString& Dossier, const QString& Filtre);
    // The save dialog never asks before overwriting: the designer does.
    virtual QString FichierEnregistrer(QWidget* Parent, const QString& Nom, const QString& Filtre,
                                       const QString& Extension);
    virtual std::optional<QString> Saisie(QWidget* Parent, const QString& Titre, const QString& Invite,
                                          const QString& Valeur, bool MotDePasse);
    // Perso: the custom colours, shown and changed by the dialog.
    virtual std::optional<QColor> Couleur(QWidget* Parent, const QColor& Initiale, QList<QColor>& Perso);
    virtual std::optional<QFont> Fonte(QWidget* Parent, const QFont& Initiale);
    virtual void MenuContextuel(QMenu& Menu, const QPoint& Global);
    // The printer set-up before a test print; false when cancelled.
    virtual bool ConfigurerImprimante(QWidget* Parent);
};

// Answers given in advance, in order (a question without an answer left
// is cancelled), for veqtool and the tests; what was asked is kept.
class TDialoguesEditionReponses : public IDialoguesEdition
{
public:
    QString FichierOuvrir(QWidget* Parent, const QString& Dossier, const QString& Filtre) override;
    QString FichierEnregistrer(QWidget* Parent, const QString& Nom, const QString& Filtre,
                               const QString& Extension) override;
    std::optional<QString> Saisie(QWidget* Parent, const QString& Titre, const QString& Invite, const QString& Valeur,
                                  bool MotDePasse) override;
    std::optional<QColor> Couleur(QWidget* Parent, const QColor& Initiale, QList<QColor>& Perso) override;
    std::optional<QFont> Fonte(QWidget* Parent, const QFont& Initiale) override;
    void MenuContextuel(QMenu& Menu, const QPoint& Global) override;
    bool ConfigurerImprimante(QWidget* Parent) override;

    QStringList Fichiers;
    QList<std::optional<QString>> Saisies;
    // A colour chosen, with the custom colours the dialog then holds.
    QList<std::optional<QColor>> Couleurs;
    QList<QColor> PersoChoisies;
    QList<std::optional<QFont>> Fontes;
    bool Imprimante = true;

    // What was asked: "ouvrir <folder>", "enregistrer <name>", "saisie
    // <prompt>", "couleur <initial #rrggbb>", "fonte", "menu <name>",
    // "imprimante".
    QStringList Questions;
    // The custom colours each colour dialog was shown.
    QList<QList<QColor>> PersoMontrees;
};
