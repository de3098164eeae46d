#pragma once
// A window spread over the monitor the user works on: the monitor of the
// active window, else of the main window, else the primary one.

#include <QWidget>

// The monitor chosen: 0 desktop, 1 primary, 2 main window's, 3 active window's.
enum TDefaultMonitor
{
    dmDesktop = 0,
    dmPrimary = 1,
    dmMainForm = 2,
    dmActiveForm = 3
};

struct TFormMultiEcrans
{
    bool Valorise = false;
    TDefaultMonitor DefaultMonitor = dmDesktop;
    int Left = 0;
    int Height = 0;
    int Top = 0;
    int Width = 0;
};

class TQelMultiEcrans
{
public:
    TQelMultiEcrans() = delete;

    // Places Form over the whole monitor less the taskbar and tells where;
    // a null Form gives an unset placement.
    static TFormMultiEcrans GererAffichageMultiEcrans(QWidget* Form);
    // The application's main window: the first visible top-level
    // QMainWindow, else none.
    static QWidget* FenetrePrincipale();
};
