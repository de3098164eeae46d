/*
 * Ties names to windows. A registration through Nommer makes two entries under one name: an opener
 * in the AssistantsEdition registry, which makes the window on demand, and a getter in Fiches,
 * which gives the window or null and makes nothing. Each window class has one static pointer, so a
 * designer only borrows its window: Preter makes it the designer's child and RendreFenetres takes
 * it back. Enregistrer has to run before a designer looks for a wizard or a hook.
 */
#include "reports/designer/AssistantsConcepteur.h"

#include "reports/designer/AssistantsChamps.h"
#include "reports/designer/AssistantsEdition.h"
#include "reports/designer/AssistantsFormes.h"
#include "reports/designer/AssistantsModele.h"
#include "reports/designer/AssistantsSelection.h"
#include "reports/designer/AssistantsTextes.h"
#include "reports/designer/FormEdition.h"
#include "reports/designer/OutilsEdition.h"
#include "reports/designer/OutilsFlottants.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CBouton.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CChart.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/CShape.h"
#include "reports/engine/CXLabel.h"
#include "ui/forms/CreerFiches.h"

#include <QHash>

#include <functional>
#include <type_traits>

namespace {

// The process-wide window of each class, made on first use.
template <class TFiche>
TFiche*& Instance()
{
    // Returned by reference so that the factory can fill the pointer; it stays null until then,
    // which Fiche and the hide commands rely on.
    static TFiche* fiche = nullptr;
    return fiche;
}

template <class TFiche>
TFiche& Obtenir()
{
    ObtenirCreateurFiches()->CreerFiche(Instance<TFiche>());
    return *Instance<TFiche>();
}

QHash<QString, std::function<QWidget*()>>& Fiches()
{
    static QHash<QString, std::function<QWidget*()>> f;
    return f;
}

// A window shown beside a designer (a tool, a non-modal wizard) is lent to
// it: as its child it shares its modality (a modal designer, as the console
// opens it, blocks every window without a parent) and stays above it. It
// goes back to the process before the designer goes (Rendre).
void Preter(QWidget& Fenetre, TFormEdition& F)
{
    // A window already lent to F is left alone, since setParent would hide it while the user has
    // it open.
    if (Fenetre.parentWidget() == &F)
        return;
    const Qt::WindowFlags drapeaux = Fenetre.windowFlags();
    const QPoint position = Fenetre.pos();
    // The flags are passed again because setParent without them would turn the window into a plain
    // child drawn inside the designer. Changing parent also hides it, so callers show it
    // afterwards.
    Fenetre.setParent(&F, drapeaux);
    Fenetre.move(position);
}

// Detaches the window from its designer. Qt deletes children with their parent, so a window left
// attached would be destroyed too and leave a dangling pointer in Instance.
void Rendre(QWidget& Fenetre)
{
    const Qt::WindowFlags drapeaux = Fenetre.windowFlags();
    Fenetre.hide();
    Fenetre.setParent(nullptr, drapeaux);
}

template <class TFiche>
void Nommer(const char* Nom, TOuvreurAssistant Ouvreur)
{
    const QString n = QLatin1String(Nom);
    // Reads the pointer when called, not when registered, so a window made later is found and
    // asking never creates one.
    Fiches().insert(n, [] { return static_cast<QWidget*>(Instance<TFiche>()); });
    AssistantsEdition::Enregistrer(n, std::move(Ouvreur));
}

// A modal wizard on a component of class TClasse (void: on the template).
template <class TFiche, class TClasse>
void Modal(const char* Nom)
{
    Nommer<TFiche>(Nom, [](TFormEdition& F, TCComposant* C) {
        // With void the test is compiled out, so the wizard also runs without a component. With a
        // class, a null or unrelated component makes the opener return false before it asks for
        // the window.
        if constexpr (!std::is_void_v<TClasse>) {
            if (!dynamic_cast<TClasse*>(C))
                return false;
        }
        return Obtenir<TFiche>().Executer(F, C);
    });
}

template <class TFiche, class TClasse>
void NonModal(const char* Nom)
{
    Nommer<TFiche>(Nom, [](TFormEdition& F, TCComposant* C) {
        if (!dynamic_cast<TClasse*>(C))
            return false;
        TFiche& f = Obtenir<TFiche>();
        Preter(f, F);
        // Comes after Preter, which hides the window. The opener returns true once it is shown,
        // without waiting for the user.
        f.Afficher(F, C);
        return true;
    });
}

template <class TFiche>
void Outil(const char* Nom, const char* Masquer)
{
    Nommer<TFiche>(Nom, [](TFormEdition& F, TCComposant*) {
        TFiche& f = Obtenir<TFiche>();
        Preter(f, F);
        f.show();
        f.raise();
        return true;
    });
    AssistantsEdition::Enregistrer(QLatin1String(Masquer), [](TFormEdition&, TCComposant*) {
        // Reads Instance rather than calling Obtenir, so hiding a tool before its first opening
        // makes no window.
        if (TFiche* f = Instance<TFiche>())
            f->hide();
        return true;
    });
}

const char* const NomsMasquer[] = {"TFormBoiteOutils.Masquer", "TFormAlignement.Masquer"};

} // namespace

namespace AssistantsConcepteur {

void Enregistrer()
{
    Modal<TFormAssistantCalculDyna, TCCalculDyna>("TFormAssistantCalculDyna");
    Modal<TFormAssistantCalcul, TCCalcul>("TFormAssistantCalcul");
    Modal<TFormAssistantChamps, TCRubrique>("TFormAssistantChamps");
    Modal<TFormAssistantSysteme, TCSysteme>("TFormAssistantSysteme");
    Modal<TFormAssistantDyna, TCChampDynamique>("TFormAssistantDyna");
    NonModal<TFormAssistantXLabel, TCXLabel>("TFormAssistantXLabel");
    NonModal<TFormAssistantLabel, TCLabel>("TFormAssistantLabel");
    Modal<TFormAssistantShape, TCShape>("TFormAssistantShape");
    Modal<TFormAssistantGraph, TCChart>("TFormAssistantGraph");
    Modal<TFormAssistantBouton, TCBouton>("TFormAssistantBouton");
    Modal<TFormAssistantRupture, TCRupture>("TFormAssistantRupture");
    Modal<TFormAssistantComposant, TCComposant>("TFormAssistantComposant");
    Modal<TFormAssistantMiseEnForme, TCLabel>("TFormAssistantMiseEnForme");
    Modal<TFormAssistantTypeDeDonnees, TCChampDynamique>("TFormAssistantTypeDeDonnees");
    Modal<TFormAssistantEtat, void>("TFormAssistantEtat");
    Modal<TFormAssistantCommentaires, void>("TFormAssistantCommentaires");
    Modal<TFormAssistantTabulations, void>("TFormAssistantTabulations");
    Modal<TFormAssistantGrille, void>("TFormAssistantGrille");
    Modal<TFormOptions, void>("TFormOptions");
    Modal<TFormAssistantRemplacer, void>("TFormRechercherRemplacer");
    Modal<TFormAssistantSelection, void>("TFormSelectionType");
    Modal<TFormAssistantStyle, TCComposant>("TFormStyle");
    Outil<TFormBoiteAOutils>("TFormBoiteOutils", NomsMasquer[0]);
    Outil<TFormAssistantAlignement>("TFormAlignement", NomsMasquer[1]);
    // Has a getter but no opener, because the Orientation hook runs it directly.
    Fiches().insert(QStringLiteral("TFormOrientation"),
                    [] { return static_cast<QWidget*>(Instance<TFormOrientation>()); });
    CrochetsEdition().CreerOutils = [](TFormEdition& F) {
        Obtenir<TFormOptions>();
        Preter(Obtenir<TFormAssistantAlignement>(), F);
        Preter(Obtenir<TFormBoiteAOutils>(), F);
    };
    CrochetsEdition().RendreFenetres = [](TFormEdition& F) {
        for (const auto& fiche : Fiches())
            if (QWidget* w = fiche(); w && w->parentWidget() == &F)
                Rendre(*w);
    };
    CrochetsEdition().Orientation = [](TFormEdition& F) {
        TFormOrientation& o = Obtenir<TFormOrientation>();
        return o.Executer(F, nullptr) ? o.GetOrientation() : -1;
    };
}

void Retirer()
{
    // An empty opener removes the entry. Fiches keeps its own entries, so Fiche can still reach
    // the windows.
    for (const QString& n : Fiches().keys())
        AssistantsEdition::Enregistrer(n, {});
    for (const char* n : NomsMasquer)
        AssistantsEdition::Enregistrer(QLatin1String(n), {});
    CrochetsEdition().Orientation = {};
    CrochetsEdition().CreerOutils = {};
    CrochetsEdition().RendreFenetres = {};
}

QStringList Noms()
{
    QStringList n = Fiches().keys();
    n.sort();
    return n;
}

QWidget* Fiche(const QString& Nom)
{
    const auto it = Fiches().constFind(Nom);
    return it == Fiches().constEnd() ? nullptr : it.value()();
}

} // namespace AssistantsConcepteur
