/*
 * Finds an answer to each message and returns it as a modal result. Calls are traced first; then a
 * worker thread gets a computed answer, while the main thread goes to the registered
 * implementation or to the windowless one, which logs the message along with its answer.
 * ReponseSansFenetre picks the answer in both windowless cases, and the Boutons table supplies
 * captions and results.
 */
#include "foundation/log/QelMessageDlg.h"

#include "foundation/runtime/Exception.h"
#include "foundation/log/QELLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <array>
#include <atomic>

namespace {

void Tracer(const QString& Methode, const QString& Chaine)
{
    // Showing the message matters more than tracing it.
    try {
        QELLog::Ecrire(Methode, Chaine);
    } catch (const std::exception&) { }
}

// A failed log write must not cost the caller its answer, so this uses the variant that does not
// raise.
void Signaler(const QString& Texte)
{
    QELLog::SignalerSansEchec(Texte);
}

bool EstThreadPrincipal()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

struct TBouton
{
    TMsgDlgBtn Bouton;
    const char16_t* Texte;
    int Resultat;
};

// Indexed directly by TMsgDlgBtn, so the rows must keep the order of the enum, from mbYes at 0 to
// mbClose at 11. A row out of place would give a button another one's caption and result.
constexpr std::array<TBouton, 12> Boutons = {{
    {mbYes, u"&Oui", mrYes},
    {mbNo, u"&Non", mrNo},
    {mbOK, u"OK", mrOk},
    {mbCancel, u"Annuler", mrCancel},
    {mbAbort, u"A&bandonner", mrAbort},
    {mbRetry, u"&Réessayer", mrRetry},
    {mbIgnore, u"&Ignorer", mrIgnore},
    {mbAll, u"&Tous", mrAll},
    {mbNoToAll, u"Non &pour tout", mrNoToAll},
    {mbYesToAll, u"O&ui pour tout", mrYesToAll},
    {mbHelp, u"&Aide", mrNone},
    {mbClose, u"Fer&mer", mrClose},
}};

QString TexteResultat(int Resultat)
{
    // mrNone is kept out of the match because the help row carries it: 0 gives "0", not "Aide". 6
    // gives "Oui" once the & is removed, and an unknown 99 gives "99".
    for (const TBouton& b : Boutons)
        if (b.Resultat == Resultat && Resultat != mrNone)
            return QString::fromUtf16(b.Texte).remove(u'&');
    return QString::number(Resultat);
}

// Without a window: the message goes to the log with the answer given.
class TMessageDlgSansFenetre : public IQelMessageDlg
{
public:
    int Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int, quint16 Defaut,
                 QObject*) override
    {
        const int reponse = QelMessageDlg::ReponseSansFenetre(AButtons, Defaut);
        Signaler(QelMessageDlg::Titre(ADialogType) + QStringLiteral(" : ") + AMessage
                 + QStringLiteral(" (réponse sans fenêtre : ") + TexteResultat(reponse) + u')');
        return reponse;
    }
};

TMessageDlgSansFenetre SansFenetre;
std::atomic<IQelMessageDlg*> Enregistree{nullptr};

} // namespace

int QelMessageDlg::Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int HelpCtx,
                            quint16 Defaut, QObject* FormAppel)
{
    if (!EstThreadPrincipal()) {
        // Nobody can answer on this thread: the answer that agrees to
        // nothing (No to a question), never OK to everything.
        Tracer(QStringLiteral("_MessageDlg"), AMessage);
        return ReponseSansFenetre(AButtons, Defaut);
    }
    Tracer(QStringLiteral("QelMessageDlg.Afficher"), AMessage);
    return Implementation()->Afficher(AMessage, ADialogType, AButtons, HelpCtx, Defaut, FormAppel);
}

int QelMessageDlg::AfficherBoutonPersonnalise(const QString& AMessage, TMsgDlgType ADialogType,
                                              const TBoutonPersonnalise& Bouton)
{
    if (!EstThreadPrincipal()) {
        Tracer(QStringLiteral("_MessageDlg"), AMessage);
        // The single button converts to a set of one, so mbOK yields mrOk; mbHelp yields mrNone,
        // as it is not in the order searched.
        return ReponseSansFenetre(Bouton.Bouton, 0);
    }
    Tracer(QStringLiteral("QelMessageDlg.Afficher"), AMessage);
    return Implementation()->AfficherBoutonPersonnalise(AMessage, ADialogType, Bouton);
}

int QelMessageDlg::AfficherFMT(const QString& AMessage, const TVarRecs& Args, TMsgDlgType ADialogType,
                               TMsgDlgButtons AButtons, int HelpCtx, quint16 Defaut, QObject* FormAppel)
{
    // Formatting comes first, so the trace holds the finished text.
    return Afficher(Format(AMessage, Args), ADialogType, AButtons, HelpCtx, Defaut, FormAppel);
}

void QelMessageDlg::EnregistrerImplementation(IQelMessageDlg* Implementation)
{
    Enregistree.store(Implementation);
}

IQelMessageDlg* QelMessageDlg::Implementation()
{
    IQelMessageDlg* impl = Enregistree.load();
    return impl != nullptr ? impl : &SansFenetre;
}

int QelMessageDlg::ReponseSansFenetre(TMsgDlgButtons AButtons, quint16 Defaut)
{
    // Returned as given, without a look at which buttons are in the set.
    if (Defaut != 0)
        return Defaut;
    // The first entry present in the set wins, however the caller combined the buttons.
    // mbYesNoCancel gives mrCancel (2), mbYesNo gives mrNo (7) and mbAbortRetryIgnore gives
    // mrAbort (3). mbHelp is not listed, so a set of help alone falls through to mrNone.
    static constexpr TMsgDlgBtn ordre[] = {mbCancel, mbNo,  mbNoToAll,  mbAbort, mbClose, mbOK,
                                           mbIgnore, mbYes, mbYesToAll, mbAll,   mbRetry};
    for (const TMsgDlgBtn b : ordre)
        if (AButtons.Contient(b))
            return ResultatBouton(b);
    return mrNone;
}

QString QelMessageDlg::Titre(TMsgDlgType ADialogType)
{
    switch (ADialogType) {
    case mtWarning: return QStringLiteral("Avertissement");
    case mtError: return QStringLiteral("Erreur");
    case mtInformation: return QStringLiteral("Informations");
    case mtConfirmation: return QStringLiteral("Confirmer");
    case mtCustom: break;
    }
    return QCoreApplication::applicationName();
}

QString QelMessageDlg::TexteBouton(TMsgDlgBtn Bouton)
{
    // The & stays in the text, unlike in TexteResultat. A value beyond the table makes at throw
    // std::out_of_range.
    return QString::fromUtf16(Boutons.at(Bouton).Texte);
}

int QelMessageDlg::ResultatBouton(TMsgDlgBtn Bouton)
{
    return Boutons.at(Bouton).Resultat;
}

quint16 AfficherMessageDlg(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int HelpCtx,
                           quint16 Defaut, QObject* FormAppel)
{
    const int r = QelMessageDlg::Afficher(AMessage, ADialogType, AButtons, HelpCtx, Defaut, FormAppel);
    // Checked before narrowing, as the cast would wrap silently: 65536 would become 0, which is
    // mrNone, and -1 would become 65535.
    if (r < 0 || r > 65535)
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    return static_cast<quint16>(r);
}
