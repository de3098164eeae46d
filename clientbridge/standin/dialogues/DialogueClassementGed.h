#pragma once
// The component's filing window: the classification plan of a client
// file's firm as a tree, the proposed node selected when there is one.
// "OK" (enabled once a node is chosen) files there; "Annuler" files
// nothing. When the document may go to another client file, a list of the
// files the collaborator may open comes first and the tree follows it.

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QComboBox;
class QPushButton;
class QTreeWidget;

struct TNoeudClassement
{
    qint64 Id = 0;
    qint64 Parent = 0;
    QString Libelle;
};

class TDialogueClassementGed : public QDialog
{
    Q_OBJECT

public:
    static inline const QString Titre = QStringLiteral("Classement dans la GED");

    // The plan of a client file's firm.
    using TChargement = std::function<QList<TNoeudClassement>(const QString& Dossier)>;

    // Dossiers: (code, name) of the files offered, the first one chosen
    // unless Dossier names another; one file hides the list.
    TDialogueClassementGed(const QString& NomDocument, const QList<std::pair<QString, QString>>& Dossiers,
                           const QString& Dossier, TChargement Charger, qint64 NoeudPropose, QWidget* Parent = nullptr);

    // The chosen node; 0 when none.
    qint64 Noeud() const;
    QString Dossier() const;

private:
    void Remplir(qint64 NoeudPropose);

    TChargement FCharger;
    QComboBox* FDossiers;
    QTreeWidget* FArbre;
    QPushButton* FOk;
};
