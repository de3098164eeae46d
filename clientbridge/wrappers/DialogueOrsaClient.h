#pragma once
// The base of the wrappers over the client-management proxies: one error
// interface (the component's short and full message), the component's trace
// file bound to the private temporary folder while tracing is on, and the
// component's errors shown in the error window.
//
// A base constructor cannot reach the derived ActiverLog, so the trace is
// bound by LierTrace, which a wrapper calls from its own constructor once its
// proxy exists. Only the connection, connection-string and support wrappers
// bind it; the others create their proxy only.

#include "foundation/runtime/QELException.h"

#include <QString>

#include <functional>
#include <memory>

class TDialogueOrsaClient
{
public:
    static inline const QString NomFichierTrace = QStringLiteral("QELOrsaClientCOM.rpt");
    static inline const QString TexteEchecTrace =
        QStringLiteral("Echec d'affectation du fichier de traces auprès de la librairie");

    TDialogueOrsaClient() = default;
    TDialogueOrsaClient(const TDialogueOrsaClient&) = delete;
    TDialogueOrsaClient& operator=(const TDialogueOrsaClient&) = delete;
    virtual ~TDialogueOrsaClient() = default;

    virtual QString MessageErreur() const { return QString(); }
    virtual QString MessageErreurComplet() const { return QString(); }
    // Asks the component to write its trace to Fichier (from scratch when
    // Reinitialiser); false when it refuses.
    virtual bool ActiverLog(const QString& Fichier, bool Reinitialiser) = 0;
    // The name the wrapper's failures are reported under.
    virtual QString NomClasse() const = 0;

    // While tracing is on: binds the trace file, the first wrapper of the run
    // starting it afresh and the next ones appending; raises EQELException
    // when the component refuses. Nothing while tracing is off.
    void LierTrace();

    // Shows this wrapper's last error under the heading LibErreurBase.
    void AfficherErreurAvance(const QString& LibErreurBase) const;

    // The window that shows a component's error; without one (no desktop
    // yet, tools, tests) the error goes to the log.
    using TFenetreErreur =
        std::function<void(const QString& MessageBase, const QString& Message, const QString& MessageComplet)>;
    static void EnregistrerFenetreErreur(TFenetreErreur Fenetre);

    // Builds a wrapper of class T through its constructor (which binds the
    // trace or not, as its class does), named T::Classe in the trace and the
    // log. A failure whose message holds "(sandbox)" is raised again; any
    // other is logged with its cause and gives no wrapper, with the
    // configuration message also logged when Silencieux.
    template <class T>
    static std::unique_ptr<T> CreerObjetDialogue(bool EstOrsaClient, bool Silencieux)
    {
        std::unique_ptr<T> objet;
        Creer(T::Classe, EstOrsaClient, Silencieux, [&objet] { objet = std::make_unique<T>(); });
        return objet;
    }

    // The trace-started flag of the run (tests only).
    static void OublierTraceDemarree();

private:
    static void Creer(const QString& NomClasse, bool EstOrsaClient, bool Silencieux,
                      const std::function<void()>& Construire);
};
