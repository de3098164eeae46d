#pragma once
// The stand-in for the external document-management program: one exchange
// per run, by files. Switches (one argument each):
//   -USER=code -PASS=@file -SERVEUR=host[:port] -BASE=name
//   -DEMANDE=request.xml -REPONSE=folder
// The password is read from the file named after "@" (the caller's one-use
// file); a password given in clear is refused. The collaborator is checked
// in the directory base, the plans of his firms are shown, and the choice
// is written to "PLAN_CLASS_1.xml" of the answer folder, in ISO-8859-1,
// with RETOUR "OK" and the node, or "ANNULE".
//
// For tests, the environment value ZOVOZIVU_NOEUD chooses without a window:
// a node's identifier, taken in the first of the collaborator's firms whose
// plan holds it (a node of no such plan cancels), or any other text to
// cancel. The request must ask for the plan ("PLAN_CLASS");
// the plans are always shown from their top.

#include "standins/zovozivu/PlansClassement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TProgrammeZovozIvu
{
public:
    static inline const char* const VariableNoeud = "ZOVOZIVU_NOEUD";
    static inline const QString NomReponse = QStringLiteral("PLAN_CLASS_1.xml");

    // The node chosen without a window, when the environment asks for it.
    static std::optional<qint64> NoeudImpose();
    using TChoix = std::function<TRefNoeud(const TPlansClassement&)>;

    // Runs the exchange of Arguments (without the program name). Choisir
    // picks the node among the plans (none: cancelled). Returns the exit code:
    // 0 when the user chose or cancelled, 1 on a failure, which Erreur
    // describes (and the answer too, when its folder is known).
    static int Executer(const QStringList& Arguments, const TChoix& Choisir, QString& Erreur);

    // The answer file's bytes; Noeud 0 answers "ANNULE" with Message.
    static QByteArray TexteReponse(qint64 Noeud, const QStringList& Chemin, const QString& Message = {});

private:
    // The switches' values, as given.
    struct TDemande
    {
        QString Utilisateur;
        QString Pass;
        QString Serveur;
        QString Base;
        QString Demande;
        QString Reponse;
    };
    static TDemande LireSwitches(const QStringList& Arguments);
    static void VerifierDemande(const QString& Chemin);
    static void Ecrire(const QString& DossierReponse, const QByteArray& Octets);
};
