#pragma once
// The preview for reports that may be filed in the firm's document
// management: each queued state carries an edition type and a criteria
// text, and three callbacks of the caller say whether filing is allowed,
// give the document-management node of an edition type, and store a file
// there. The document dialog offers filing as the callbacks allow it, and
// remembers its boxes under CleRegistre. Filing is one document (the PDF
// the output pipeline wrote) or state by state (each selected state's own
// PDF); a node of 0 or less files nothing. Filing problems never raise:
// they are gathered and shown in the check-list window. Mail goes through
// the mail client.
//
// The callbacks given to the six-argument Executer live for that run only;
// those stored on the component serve the one-argument Executer.

#include "reports/preview/Previsualisation.h"

#include <QList>
#include <QStringList>

#include <functional>

// The two permissions start false.
using TSurAutoriserGed = std::function<void(bool& Automatique, bool& Manuel)>;
// The node of an edition type, as decimal text, into NoeudId.
using TSurRecupKemoGedId = std::function<void(int TypeEdition, bool Automatique, QString& NoeudId)>;
// A non-empty Erreur is reported.
using TSurArchivageGED = std::function<void(const QString& NoeudId, const QString& Fichier, const QString& Libelle,
                                            bool Certifie, const QString& Criteres, QString& Erreur)>;

// What the document dialog offers: "Classer le document dans la GED",
// "Automatique", "Manuel". A choice not offered is unticked.
struct TChoixGedPermis
{
    bool Ged = false;
    bool Automatique = false;
    bool Manuel = false;
    bool operator==(const TChoixGedPermis&) const = default;
};

class TQelPrevisualisation : public TPrevisualisationGenerique
{
    Q_OBJECT
public:
    static inline const QString ErreurImpressionPDF = QStringLiteral("Erreur lors de l'impression pdf");
    static inline const QString ErreurArborescence = QStringLiteral("Arborescence GED invalide");
    static inline const QString SujetMail = QStringLiteral("Transfert d'une édition par e-mail");
    static inline const QString TexteMail = QStringLiteral("Edition générée le %s à %s.");
    static inline const QString TitreErreurs = QStringLiteral("Classement dans la GED");

    explicit TQelPrevisualisation(QObject* AOwner = nullptr);
    ~TQelPrevisualisation() override;

    const QString& CleRegistre() const { return FCleRegistre; }
    void SetCleRegistre(const QString& Valeur) { FCleRegistre = Valeur; }
    const QString& RepTemporaire() const { return FRepTemporaire; }
    void SetRepTemporaire(const QString& Valeur) { FRepTemporaire = Valeur; }

    TSurArchivageGED SurArchivageGED;
    TSurRecupKemoGedId SurRecupKemoGedId;
    TSurAutoriserGed SurAutoriserGed;

    void AjouterEtat(const QString& Libelle, const QString& Etat, int TypeEdition, const QString& Criteres);
    void ViderListeEtats();
    const QStringList& ListeCriteres() const { return FListeCriteres; }
    const QList<int>& ListeTypeEdition() const { return FListeTypeEdition; }

    bool Executer(bool Afficher) override;
    bool Executer(bool Afficher, bool EclaterDansGed, TSurArchivageGED Archivage, TSurRecupKemoGedId RecupKemoGedId,
                  TSurAutoriserGed AutoriserGed);

    // What the document dialog offers once initialised: nothing without
    // the three callbacks. The dialog applies it at the end of each
    // initialisation.
    TChoixGedPermis ActiverChoixGed() const;

    // The document-management handler of the output pipeline, after it
    // wrote Fichier.
    void ArchiverDansGed(const QString& Fichier, TChoixUtilImpressions Choix, bool Certifie, bool AfficherMessage);
    // The file through the mail client, with the edition's date and time.
    void EnvoyerEditionParMail(const QString& Destinataire, const QString& Fichier);

    // The document name typed in the document dialog, empty when none
    // (the window's dialog unless a caller sets another).
    std::function<QString()> NomDocumentDialogue;

protected:
    // One PDF per selected state, without dialog: Fichiers holds each
    // loaded state's file (empty for the states left out); false on
    // failure. The states are not loaded again, so that the selection
    // made in the dialog holds.
    virtual bool ImprimerPDFParEtat(QStringList& Fichiers) { return Moniteur().ExporterPDFParEtat(Fichiers); }
    // Seals a state's own file as the run sealed its document; false when
    // the seal failed (logged).
    virtual bool ScellerEtat(const QString& Fichier);

private:
    bool CallbacksPresents() const { return SurArchivageGED && SurRecupKemoGedId && SurAutoriserGed; }
    // The node of a type as text; the caller reads it.
    QString Noeud(int TypeEdition, bool Automatique) const;
    void AppliquerChoixGed();
    void ArchiverParEtat(TChoixUtilImpressions Choix, bool Certifie, QStringList& Erreurs);
    void ArchiverDocument(const QString& Fichier, TChoixUtilImpressions Choix, bool Certifie, QStringList& Erreurs);

    QString FCleRegistre;
    QString FRepTemporaire;
    QStringList FListeCriteres;
    QList<int> FListeTypeEdition;
};
