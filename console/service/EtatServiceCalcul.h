#pragma once
// What the firm window makes of a check of the calculation service: its
// state (the status bar's last panel), the text of the pop-up and of the
// panel's hint, and whether the pop-up shows (only on entering failure, not
// while it lasts). Pure, so that the window only applies it.

#include "console/service/ServiceCalculQELPaie.h"

#include <QList>
#include <QSize>

enum class TEtatService
{
    esKO,
    esKOK,
    esOK
};

struct TEvaluationEtatService
{
    TEtatService Etat = TEtatService::esOK;
    QString InfosServiceCalcul;
    bool AfficherPopup = false;
};

TEvaluationEtatService EvaluerEtatService(const TResultatMaj& Resultat, TEtatService Precedent);

// The pop-up's client size for a message whose lines measure LargeursLignes
// pixels, with the padding and margins around its text and the height of
// "W"; widths kept within 100 to 500 pixels, height at most 500.
QSize TaillePopupEtatService(const QList<int>& LargeursLignes, int ExtraHorizontal, int ExtraVertical,
                             int HauteurLigne);
