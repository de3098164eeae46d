#pragma once
// One connection of the stand-in component: who is logged in, on which
// directory base, the firms he may see, the last error, the cursor lists
// and the trace file. A collaborator sees only the firms he is attached to,
// and the client files of those firms; lists come ordered by code.
//
// The trace (setLog) names each member called; passwords, the pass phrase
// and account secrets are written "****".

#include "clientbridge/standin/annuaire/BaseAnnuaire.h"
#include "foundation/runtime/Exception.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TSessionAnnuaire
{
public:
    static inline const QString Masque = QStringLiteral("****");
    static inline const QString TexteRefus = QStringLiteral("Identifiant ou mot de passe incorrect.");
    static inline const QString TexteNonConnecte = QStringLiteral("Aucun collaborateur n'est connecté.");

    bool Connecter(const QString& Collaborateur, const QString& MotDePasse, const QString& Serveur,
                   const QString& Base);
    // The login window; false without a desktop.
    bool ConnecterAvecIHM(const QString& Collaborateur, const QString& Serveur, const QString& Base,
                          const QString& Titre);
    void Deconnecter();
    // The login of another connection, on a directory connection of its own.
    bool Partager(const TSessionAnnuaire& Autre);
    bool EstConnecte() const { return !FCollaborateur.isEmpty(); }

    const QString& Erreur() const { return FErreur; }
    const QString& ErreurComplete() const { return FErreurComplete; }
    // Records a failure for errmsg and errmsgcomplet.
    void Echec(const QString& Message, const QString& Detail = QString());
    void EffacerErreur();

    const QString& Collaborateur() const { return FCollaborateur; }
    // The password typed at this connection's login, for MotpasseCrypte.
    const QString& MotDePasse() const { return FMotDePasse; }
    std::shared_ptr<TBaseAnnuaire> Base() const { return FBase; }
    // The codes of the collaborator's firms, ordered.
    const QStringList& Cabinets() const { return FCabinets; }
    bool VoitCabinet(const QString& Code) const { return FCabinets.contains(Code, Qt::CaseInsensitive); }
    // The row of a client file of the visible firms; empty when there is
    // none (unknown, or of another firm).
    TLigneAnnuaire LigneDossierVisible(const QString& Code);
    // The same row for a member that selects a file: when nobody is logged
    // in or the file is not visible, an empty row and the failure recorded.
    TLigneAnnuaire ChoisirDossier(const QString& Code);
    // "IN (...)" of the visible firms as literals ("IN ('')" when none).
    QString FiltreCabinets();

    // The firms' rows by code (read once after login).
    TLigneAnnuaire LigneCabinet(const QString& Code) const
    {
        // Codes mostly come as stored: no upper-casing then.
        const auto it = FLignesCabinets.constFind(Code);
        return it != FLignesCabinets.cend() ? it.value() : FLignesCabinets.value(Code.toUpper());
    }

    // Cursors: a counting member fills one, an index member reads it.
    QList<TLigneAnnuaire> CurseurDossiers;
    QList<TLigneAnnuaire> CurseurSocietes;

    // The trace file; false when it cannot be opened.
    bool DefinirTrace(const QString& Fichier, bool Reinitialiser);
    void Tracer(const QString& Membre, const QStringList& Arguments = {});

    // A member that needs a logged-in collaborator: traced; without one,
    // Defaut and the error; a base failure gives Defaut and its detail.
    template <class R, class F>
    R Connecte(const QString& Membre, const QStringList& Arguments, R Defaut, F Corps)
    {
        Tracer(Membre, Arguments);
        if (!EstConnecte()) {
            Echec(TexteNonConnecte);
            return Defaut;
        }
        try {
            EffacerErreur();
            return Corps(*FBase);
        } catch (const Exception& e) {
            Echec(QStringLiteral("Lecture de l'annuaire impossible."), e.Message());
            return Defaut;
        }
    }

private:
    bool OuvrirBase(const QString& Serveur, const QString& Base);
    bool VerifierMotDePasse(const QString& Collaborateur, const QString& MotDePasse);
    void Ouvrir(const QString& Collaborateur, const QString& MotDePasse);

    std::shared_ptr<TBaseAnnuaire> FBase;
    QString FCollaborateur;
    QString FMotDePasse;
    QStringList FCabinets;
    QHash<QString, TLigneAnnuaire> FLignesCabinets;
    QString FErreur;
    QString FErreurComplete;
    QString FFichierTrace;
};
