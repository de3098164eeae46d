#pragma once
// The shared message dialog: every message, warning and question of the
// program goes through QelMessageDlg. The lower layers call it without
// knowing the window system; the desktop UI kit registers the implementation
// that shows real dialogs (and lets a running macro answer) at start-up.
// Until then, and in tools and tests, the headless implementation writes the
// message to the log and answers without waiting (see ReponseSansFenetre).

#include "foundation/runtime/SysUtils.h"

#include <QString>

#include <cstdint>

class QObject;

// The dialog types, numbered as the stored values and macro files know them.
enum TMsgDlgType : quint8
{
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4
};

// The buttons; a set of them holds bit n for button n.
enum TMsgDlgBtn : quint8
{
    mbYes = 0,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(TMsgDlgBtn Bouton) : FBits(static_cast<quint16>(1u << Bouton)) { }
    static constexpr TMsgDlgButtons FromBits(quint16 Bits)
    {
        TMsgDlgButtons b;
        b.FBits = Bits;
        return b;
    }

    constexpr quint16 Bits() const { return FBits; }
    constexpr bool Contient(TMsgDlgBtn Bouton) const { return (FBits >> Bouton) & 1u; }
    constexpr bool EstVide() const { return FBits == 0; }

    friend constexpr TMsgDlgButtons operator|(TMsgDlgButtons a, TMsgDlgButtons b)
    {
        return FromBits(static_cast<quint16>(a.FBits | b.FBits));
    }
    friend constexpr bool operator==(TMsgDlgButtons a, TMsgDlgButtons b) { return a.FBits == b.FBits; }

private:
    quint16 FBits = 0;
};

constexpr TMsgDlgButtons operator|(TMsgDlgBtn a, TMsgDlgBtn b)
{
    return TMsgDlgButtons(a) | TMsgDlgButtons(b);
}

// The usual sets.
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel = mbYes | mbYesToAll | mbNo | mbNoToAll | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;
inline constexpr TMsgDlgButtons mbAbortIgnore = mbAbort | mbIgnore;

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

// The single button of a box that has its own caption and width (the
// last-resort box that ends the application); it answers as Bouton would.
struct TBoutonPersonnalise
{
    TMsgDlgBtn Bouton = mbOK;
    QString Legende;
    int Largeur = 0; // pixels; 0: the usual width
};

// What shows a message on the main thread. QelMessageDlg::Afficher has
// already answered worker threads and written the trace line; an
// implementation plays the macro answer, if any, then shows the dialog.
class IQelMessageDlg
{
public:
    virtual ~IQelMessageDlg() = default;
    virtual int Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int HelpCtx,
                         quint16 Defaut, QObject* FormAppel) = 0;
    // A box whose single button has its own caption and width; without an
    // override, the usual box with that button.
    virtual int AfficherBoutonPersonnalise(const QString& AMessage, TMsgDlgType ADialogType,
                                           const TBoutonPersonnalise& Bouton)
    {
        return Afficher(AMessage, ADialogType, TMsgDlgButtons(Bouton.Bouton), 0, 0, nullptr);
    }
};

class QelMessageDlg
{
public:
    QelMessageDlg() = delete;

    // On a worker thread: traced "_MessageDlg" and answered at once with
    // ReponseSansFenetre, no window.
    // Otherwise traced, then handed to the registered implementation.
    static int Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int HelpCtx = 0,
                        quint16 Defaut = 0, QObject* FormAppel = nullptr);
    // The same for a box with a single button of its own caption and width.
    static int AfficherBoutonPersonnalise(const QString& AMessage, TMsgDlgType ADialogType,
                                          const TBoutonPersonnalise& Bouton);
    // Afficher of Format(AMessage, Args).
    static int AfficherFMT(const QString& AMessage, const TVarRecs& Args, TMsgDlgType ADialogType,
                           TMsgDlgButtons AButtons, int HelpCtx = 0, quint16 Defaut = 0, QObject* FormAppel = nullptr);

    // The UI kit registers its implementation at start-up and removes it
    // (nullptr) at shutdown; it stays the owner. Without one, messages go
    // to the headless implementation.
    static void EnregistrerImplementation(IQelMessageDlg* Implementation);
    static IQelMessageDlg* Implementation();

    // The headless answer, which never agrees to anything on the user's
    // behalf: Defaut when the caller gave one; else the first refusal
    // offered (Cancel, No, No to all, Abort, Close); else the first of OK,
    // Ignore, Yes, Yes to all, All, Retry; none (0) with no such button.
    static int ReponseSansFenetre(TMsgDlgButtons AButtons, quint16 Defaut);

    // The caption of a dialog type ("Avertissement", "Erreur"...); the
    // application name for a custom dialog.
    static QString Titre(TMsgDlgType ADialogType);
    // The French text of a button ("&Oui", "Annuler"...) and its modal result.
    static QString TexteBouton(TMsgDlgBtn Bouton);
    static int ResultatBouton(TMsgDlgBtn Bouton);
};

// Afficher's result in the argument order of the platform's message box. A
// result above 65535 raises ERangeError.
quint16 AfficherMessageDlg(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int HelpCtx = 0,
                           quint16 Defaut = 0, QObject* FormAppel = nullptr);
