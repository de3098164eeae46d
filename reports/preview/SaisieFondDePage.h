#pragma once
// Filling in a page-background state: the state is run once to page files
// (its destination then set back to the preview), one page is loaded into
// the entry page, and the page files are deleted whatever happens. A state
// without a destination file of its own writes them under a name of the
// private temporary folder.

#include <functional>

class TFormModificationFDP;
class TImpressionVEQ;
class TModificationFDP;

class TSaisieFondDePage
{
public:
    TSaisieFondDePage() = delete;

    // Page (from 1) of the state loaded into the entry page; Preparer sees
    // the page once loaded, Montrer shows it (modally, or typed into).
    // Failures pass through, the page files gone.
    static void Executer(TImpressionVEQ& Moteur, TModificationFDP& Fenetre, int Page,
                         const std::function<void(TFormModificationFDP&)>& Preparer,
                         const std::function<void(TFormModificationFDP&)>& Montrer);
};
