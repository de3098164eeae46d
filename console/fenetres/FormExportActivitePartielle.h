#pragma once
// The partial-activity export of one establishment of a client file for one
// month: the window chooses both, the lines are computed behind the wait
// window (console/gestion/ActivitePartielle.h) and handed to the DSN
// facade, which writes the file and shows it. The same unit holds the
// read-only tree viewer the client-file tab uses for the download report of
// the outside document service.

#include "ui/forms/QELFormAbstraite.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QPushButton;
class QTreeWidget;
class TQELDataBase;

class TFormExportActivitePartielle : public TQELForm
{
    Q_OBJECT
public:
    static inline const QString MessageAucunEtablissement = QStringLiteral("Aucun établissement dans le dossier.");
    static inline const QString MessageAucunMois = QStringLiteral("Veuillez choisir un mois.");
    static inline const QString QuestionAucunAmenagement = QStringLiteral(
        "La forme d'aménagement de l'activité partielle n'est renseignée sur aucun bulletin.\r\nAucune information ne "
        "sera calculée automatiquement.\r\nVoulez-vous continuer ? ");
    static inline const QString QuestionAucunBulletin = QStringLiteral(
        "Aucun bulletin sur la période.\r\nAucune information ne sera calculée automatiquement.\r\nVoulez-vous "
        "continuer ? ");

    explicit TFormExportActivitePartielle(QWidget* Parent = nullptr);

    // The file's bases and DSN schema taken from the server.
    int AfficherFeuille(const QString& CodeDossier, const QString& Periode, int AdrId, int MillesimeEnCours);
    // The same on bases given (borrowed).
    int AfficherFeuille(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, const QString& SchemaDsn,
                        const QString& CodeDossier, const QString& Periode, int AdrId, int MillesimeEnCours);
    void BitBtnOKClick();

    // The user's desktop folder (tests replace it).
    static inline std::function<QString()> Bureau;
    // Called instead of the modal wait once the form is filled (tests).
    static inline std::function<void(TFormExportActivitePartielle&)> SurAffichage;

    QComboBox* ComboBoxEtab = nullptr;
    QComboBox* ComboBoxPeriode = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnFermer = nullptr;
    const QString& NomFichier() const { return FNomFichier; }
    bool AuMoins1Bulletin() const { return FAuMoins1Bulletin; }

private:
    TQELDataBase* FBaseDossier = nullptr;
    TQELDataBase* FBaseCPaie = nullptr;
    QString FSchemaDsn;
    QString FCodeDossier;
    QString FPeriode;
    int FAdrId = 0;
    int FMillesimeEnCours = 0;
    QString FNomFichier;
    bool FAuMoins1Bulletin = false;
};

// One node of the tree viewer: its text, its image's index in the image
// list (-1: none) and its children.
struct TNoeudArborescence
{
    QString Texte;
    int Image = -1;
    QList<TNoeudArborescence> Enfants;
};

class TFormArborescence : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormArborescence(QWidget* Parent = nullptr);

    // A viewer made for the call, titled, its read-only tree filled with the
    // nodes and their images, shown modally with a single "&Ok".
    static int AfficherFeuille(const QList<TNoeudArborescence>& Arborescence, const QList<QIcon>& Images,
                               const QString& Titre, QWidget* Parent = nullptr);
    void Remplir(const QList<TNoeudArborescence>& Arborescence, const QList<QIcon>& Images);

    QTreeWidget* TreeView = nullptr;
    QPushButton* BitBtnOk = nullptr;
};
