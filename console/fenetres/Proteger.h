#pragma once
// Every command a user starts from a window goes through Proteger: its
// error is shown in a message box, never let through the event loop (where
// it would end the program); an abort is silent.

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"

#include <exception>

template <class F>
void Proteger(F Action)
{
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        QelMessageDlg::Afficher(e.Message(), mtError, mbOK);
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(QString::fromUtf8(e.what()), mtError, mbOK);
    }
}
