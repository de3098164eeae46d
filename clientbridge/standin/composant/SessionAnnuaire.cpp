/*
 * Holds one collaborator's login to the directory: the open base, the code and password, and the
 * firms he is attached to. Connecter and ConnecterAvecIHM check the password against the stored
 * hash and then load the firms through Ouvrir, while Partager copies a login already made by
 * another session. Client files are then looked up through a filter built from those firms, so the
 * list loaded at login decides what can be seen. Failures of login and of choosing a client file
 * are kept as a short and a full error text for the caller to read.
 */
#include "clientbridge/standin/composant/SessionAnnuaire.h"

#include "clientbridge/standin/dialogues/DialogueConnexionAnnuaire.h"
#include "clientbridge/standin/securite/EmpreinteMotDePasse.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "foundation/runtime/Exception.h"

#include <QApplication>
#include <QDateTime>
#include <QTextStream>

// The full text is the message, a CRLF, then the detail; without a detail both texts are the same.
void TSessionAnnuaire::Echec(const QString& Message, const QString& Detail)
{
    FErreur = Message;
    FErreurComplete = Detail.isEmpty() ? Message : Message + QStringLiteral("\r\n") + Detail;
}

void TSessionAnnuaire::EffacerErreur()
{
    FErreur.clear();
    FErreurComplete.clear();
}

// Keeps the open base when server and name are the same once trimmed, and for the name lowercased:
// with "annuaire" open, " ANNUAIRE " on the same server opens nothing new. A failure drops FBase,
// so a later call tries again.
bool TSessionAnnuaire::OuvrirBase(const QString& Serveur, const QString& Base)
{
    try {
        if (!FBase || FBase->Serveur() != Serveur.trimmed() || FBase->Base() != Base.trimmed().toLower())
            FBase = TBaseAnnuaire::Ouvrir(Serveur, Base);
        return true;
    } catch (const std::exception& e) {
        FBase.reset();
        Echec(QStringLiteral("Connexion à l'annuaire impossible."), MessageDe(e));
        return false;
    }
}

// Needs FBase open. Only compares the password and leaves the login state alone; a read failure
// comes out as an exception, which callers must keep apart from a refusal.
bool TSessionAnnuaire::VerifierMotDePasse(const QString& Collaborateur, const QString& MotDePasse)
{
    const TLigneAnnuaire ligne =
        FBase->Ligne(QStringLiteral("SELECT MDP_SEL, MDP_ITERATIONS, MDP_HACHAGE FROM COLLABORATEUR WHERE Code = %1")
                         .arg(FBase->Litteral(Collaborateur)));
    TEmpreinteMotDePasse empreinte;
    empreinte.Sel = ligne.Texte(QStringLiteral("MDP_SEL"));
    empreinte.Iterations = ligne.Entier(QStringLiteral("MDP_ITERATIONS"));
    empreinte.Hachage = ligne.Texte(QStringLiteral("MDP_HACHAGE"));
    if (ligne.EstVide()) {
        // An unknown code costs the same time as a wrong password.
        TEmpreinteMotDePasse::Calculer(MotDePasse, QByteArray(TEmpreinteMotDePasse::TailleSel, '\0'),
                                       ReglagesAnnuaire::Iterations());
        return false;
    }
    return empreinte.Verifier(MotDePasse);
}

// To be called only after VerifierMotDePasse has accepted the password, as nothing is checked
// again here. The code is read back so that the session keeps the directory's spelling, not the
// typed one.
void TSessionAnnuaire::Ouvrir(const QString& Collaborateur, const QString& MotDePasse)
{
    const TLigneAnnuaire ligne = FBase->Ligne(
        QStringLiteral("SELECT Code FROM COLLABORATEUR WHERE Code = %1").arg(FBase->Litteral(Collaborateur)));
    FCollaborateur = ligne.Texte(QStringLiteral("Code"));
    FMotDePasse = MotDePasse;
    FCabinets.clear();
    FLignesCabinets.clear();
    const QList<TLigneAnnuaire> cabinets =
        FBase->Lignes(QStringLiteral("SELECT s.* FROM SOCIETE s JOIN COLLAB_CABINET c ON c.SOC_CODE = s.code "
                                     "WHERE c.COL_CODE = %1 ORDER BY s.code")
                          .arg(FBase->Litteral(FCollaborateur)));
    for (const TLigneAnnuaire& cabinet : cabinets) {
        const QString code = cabinet.Texte(QStringLiteral("code"));
        FCabinets << code;
        // Keyed in upper case, so lookups must upper-case the firm code too; FCabinets keeps the
        // code as stored.
        FLignesCabinets.insert(code.toUpper(), cabinet);
    }
    EffacerErreur();
}

bool TSessionAnnuaire::Connecter(const QString& Collaborateur, const QString& MotDePasse, const QString& Serveur,
                                 const QString& Base)
{
    // The former login ends before anything can fail, so a refused password does not leave the
    // previous collaborator connected.
    Deconnecter();
    if (!OuvrirBase(Serveur, Base))
        return false;
    try {
        if (!VerifierMotDePasse(Collaborateur.trimmed(), MotDePasse)) {
            Echec(TexteRefus);
            return false;
        }
        Ouvrir(Collaborateur.trimmed(), MotDePasse);
        return true;
    } catch (const std::exception& e) {
        Echec(QStringLiteral("Connexion à l'annuaire impossible."), MessageDe(e));
        return false;
    }
}

bool TSessionAnnuaire::ConnecterAvecIHM(const QString& Collaborateur, const QString& Serveur, const QString& Base,
                                        const QString& Titre)
{
    Deconnecter();
    // The dialog is a widget and needs a QApplication; under a plain QCoreApplication, or with no
    // application at all, the cast gives null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Echec(QStringLiteral("Fenêtre de connexion impossible : aucune interface graphique."));
        return false;
    }
    if (!OuvrirBase(Serveur, Base))
        return false;
    QString motDePasse;
    QString erreurBase;
    // The dialog calls this to check what was typed. A read failure can only be answered as a
    // refusal, so its text is set aside in erreurBase for the report made if the dialog is not
    // accepted.
    TDialogueConnexionAnnuaire dialogue(Titre, Collaborateur, [&](const QString& Code, const QString& MotDePasse) {
        try {
            if (!VerifierMotDePasse(Code, MotDePasse))
                return false;
        } catch (const std::exception& e) {
            erreurBase = MessageDe(e);
            return false;
        }
        motDePasse = MotDePasse;
        return true;
    });
    if (dialogue.exec() != QDialog::Accepted) {
        Echec(erreurBase.isEmpty() ? QStringLiteral("Connexion abandonnée.")
                                   : QStringLiteral("Connexion à l'annuaire impossible."),
              erreurBase);
        return false;
    }
    try {
        Ouvrir(dialogue.Collaborateur(), motDePasse);
        return true;
    } catch (const std::exception& e) {
        Echec(QStringLiteral("Connexion à l'annuaire impossible."), MessageDe(e));
        return false;
    }
}

// Takes over the other session's login without checking the password again. The values are copied,
// so a later Deconnecter on either session leaves the other's login in place.
bool TSessionAnnuaire::Partager(const TSessionAnnuaire& Autre)
{
    Deconnecter();
    if (!Autre.EstConnecte()) {
        Echec(TexteNonConnecte);
        return false;
    }
    if (!OuvrirBase(Autre.FBase->Serveur(), Autre.FBase->Base()))
        return false;
    FCollaborateur = Autre.FCollaborateur;
    FMotDePasse = Autre.FMotDePasse;
    FCabinets = Autre.FCabinets;
    FLignesCabinets = Autre.FLignesCabinets;
    EffacerErreur();
    return true;
}

// Forgets the login and the cursors but keeps FBase, which lets OuvrirBase reuse it at the next
// login, and keeps the last error.
void TSessionAnnuaire::Deconnecter()
{
    FCollaborateur.clear();
    FMotDePasse.clear();
    FCabinets.clear();
    FLignesCabinets.clear();
    CurseurDossiers.clear();
    CurseurSocietes.clear();
}

// Wraps LigneDossierVisible with an error report. An unknown code and one belonging to another
// firm get the same message.
TLigneAnnuaire TSessionAnnuaire::ChoisirDossier(const QString& Code)
{
    if (!EstConnecte()) {
        Echec(TexteNonConnecte);
        return TLigneAnnuaire();
    }
    TLigneAnnuaire dossier = LigneDossierVisible(Code);
    if (dossier.EstVide())
        Echec(QStringLiteral("Dossier inconnu ou non autorisé : %1").arg(Code));
    else
        EffacerErreur();
    return dossier;
}

// Leaves the last error untouched; an empty row stands for not connected, blank code, unknown code
// or a firm outside the collaborator's.
TLigneAnnuaire TSessionAnnuaire::LigneDossierVisible(const QString& Code)
{
    if (!EstConnecte() || Code.trimmed().isEmpty())
        return TLigneAnnuaire();
    return FBase->Ligne(QStringLiteral("SELECT * FROM DOSSIER WHERE code = %1 AND SOC_CODE %2")
                            .arg(FBase->Litteral(Code.trimmed()), FiltreCabinets()));
}

QString TSessionAnnuaire::FiltreCabinets()
{
    QStringList litteraux;
    for (const QString& code : FCabinets)
        litteraux << FBase->Litteral(code);
    // MySQL rejects "IN ()", so a collaborator without firms gets a list of one empty literal.
    // Firms A1 and B2 give IN ('A1','B2').
    if (litteraux.isEmpty())
        litteraux << QStringLiteral("''");
    return QStringLiteral("IN (") + litteraux.join(u',') + u')';
}

bool TSessionAnnuaire::DefinirTrace(const QString& Fichier, bool Reinitialiser)
{
    QFile fichier(Fichier);
    // Opening the file here proves it can be written, and creates or empties it as asked. On
    // failure the former trace file stays in use.
    if (!fichier.open(QIODevice::WriteOnly | (Reinitialiser ? QIODevice::Truncate : QIODevice::Append)))
        return false;
    fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    FFichierTrace = Fichier;
    return true;
}

// Writes the arguments as given, so callers must pass Masque in place of a password. A file that
// cannot be opened is ignored, so that tracing does not fail the traced call.
void TSessionAnnuaire::Tracer(const QString& Membre, const QStringList& Arguments)
{
    if (FFichierTrace.isEmpty())
        return;
    QFile fichier(FFichierTrace);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The temporary stream flushes at the end of this statement, before fichier closes.
    QTextStream(&fichier) << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz")) << ' '
                          << Membre << '(' << Arguments.join(QStringLiteral(", ")) << ")\n";
}
