#pragma once
// The exchange with the external document-management program: the program
// is started with the collaborator's credentials and a request file, the
// user picks a node of the client file's classification plan in it, and
// its answer file names the node.
//
// The files live in the user's private temporary folder (mode 0700), so no
// other user can read the request or plant an answer. The program is started
// from an argument list, never through a shell, and its password switch
// carries "@" and the path of a one-use file of mode 0600 holding the
// password, deleted after the run whatever its outcome: the password never
// appears on a command line.

#include <QString>

#include <utility>

class TZovozIvu
{
public:
    TZovozIvu() = delete;

    // The machine-wide setting that holds the program's installation folder.
    static inline const QString CleInstallation = QStringLiteral("SOFTWARE\\WOW6432Node\\Brevane\\VUDEZOVIDADIDE");
    static inline const QString ValeurInstallation = QStringLiteral("REPINST");
    static inline const QString NomProgramme = QStringLiteral("ZOVOZIVU.EXE");
    static inline const QString NomDemande = QStringLiteral("Demande.xml");
    static inline const QString NomDossierReponse = QStringLiteral("Reponse");
    static inline const QString NomReponse = QStringLiteral("PLAN_CLASS_1.xml");
    // The largest answer read; a larger one, or one that is no regular file
    // of this user, gives no answer.
    static constexpr qint64 TailleMaxReponse = 1024 * 1024;

    // The node chosen by the user: (identifier, path with "/" between its
    // levels); both empty when none was chosen or the program gave no
    // answer. A missing setting or program raises before any file is
    // written.
    static std::pair<QString, QString> DemanderPlanDeClassement(const QString& CodeCollab, const QString& MotDePasse,
                                                                const QString& AdresseOrsa, const QString& BaseOrsa);

    // The request's bytes: ten lines in the ANSI code page, CR LF ended.
    static QByteArray TexteDemande();
};
