// The preview window: the queue loaded into engines, and the loop that
// runs a counted job under the progress sheet.
#include "reports/preview/FormPrev.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/ChargerVEQ.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/preview/FormChoixEtats.h"

#include <QFileInfo>

#include <exception>
#include <memory>

// Turns each queued string into a loaded engine. ChargerLesEtats frees the old engines, has
// Boucler call ChargerEtat once per queue entry, drops empty states if asked, then fills the
// document dialog and raises SurApresChargement. ChargerEtat takes its entry from the number of
// engines already present, so queue, captions and engines must keep the same positions. Boucler
// hands a step's failure on as an exception and returns true only for a cancel; its text stays in
// TexteOrgProgression for the engines run later.
bool TFormPrev::Boucler(int Maximum, const QString& Texte, bool AvecProgression, const std::function<void(int)>& Etape)
{
    TexteOrgProgression = Texte;
    if (!AvecProgression) {
        for (int n = 1; n <= Maximum; ++n)
            Etape(n);
        return false;
    }
    // The sheet shows a step's failure and swallows it; the caller gets it
    // instead, once the sheet is closed.
    std::exception_ptr echec;
    FFeuilleProgression.SetTexte(Texte);
    FFeuilleProgression.SetValeurMaxi(Maximum);
    FFeuilleProgression.SurIncrementationValeur = [&](TFeuilleProgression* Feuille) {
        try {
            Etape(Feuille->Valeur());
        } catch (...) {
            echec = std::current_exception();
            throw EAbort();
        }
    };
    FFeuilleProgression.Executer();
    // The handler captures this call's locals by reference, so it must not outlive the call.
    FFeuilleProgression.SurIncrementationValeur = nullptr;
    if (echec)
        std::rethrow_exception(echec);
    return FFeuilleProgression.Annule();
}

void TFormPrev::ViderListeEtats()
{
    FListeImpressionVEQ.ToutSupprimer(true);
    FNomEtats.clear();
    FListeEtats.clear();
    FNumeroEtat = 0;
    FPaginationEffectuee = false;
}

bool TFormPrev::ChargerLesEtats()
{
    FListeImpressionVEQ.ToutSupprimer(true);
    FNumeroEtat = 0;
    FPaginationEffectuee = false;
    // If the counts differ, every caption is replaced by its raw queue string: two captions for
    // three states are both dropped.
    if (FNomEtats.size() != FListeEtats.size())
        FNomEtats = FListeEtats;
    const bool annule = Boucler(FListeEtats.size(), QStringLiteral("Chargement des états..."), FAfficherProgression,
                                [this](int) { ChargerEtat(); });
    if (annule)
        return false;
    // Going backwards keeps the positions still to visit valid, and each removal hits all three
    // lists so that they stay aligned.
    if (FRetirerIQRVide)
        for (int i = NbEtats() - 1; i >= 0; --i) {
            const TImpressionVEQ& m = Moteur(i);
            if (m.FormatEtat() == feQuickRep && m.EtatVide()) {
                FNomEtats.removeAt(i);
                FListeEtats.removeAt(i);
                FListeImpressionVEQ.Supprimer(i, true);
            }
        }
    if (NbEtats() == 0)
        return false;
    FFormChoixEtats->RemplirCheckListBox(FNomEtats);
    if (SurApresChargement)
        SurApresChargement(*this);
    return true;
}

void TFormPrev::ChargerEtat()
{
    const int numero = NbEtats();
    auto possede = std::make_unique<TImpressionVEQ>();
    TImpressionVEQ& moteur = *possede;
    // The list takes ownership here; the reference taken before release() stays usable.
    FListeImpressionVEQ.Ajouter(possede.release(), true, true);
    // The loading events receive only the window, so NumeroEtat tells them which state is loading;
    // it returns to 0 at the end.
    FNumeroEtat = numero;
    moteur.SetDestImp(diPrevu);
    moteur.SetGestionSpool(false);

    const QString etat = FListeEtats.at(numero);
    // "a.x;base;u;v" gives the source "a.x" and the access "base;u;v", passed on below as "base"
    // and "u;v".
    const qsizetype pointVirgule = etat.indexOf(u';');
    const QString source = pointVirgule < 0 ? etat : etat.left(pointVirgule);
    const QString acces = pointVirgule < 0 ? QString() : etat.mid(pointVirgule + 1);
    moteur.SetFichierSource(source);
    if (!FFichierStyleGlobal.isEmpty())
        moteur.SetFichierStyle(FFichierStyleGlobal);
    const QString nom = QFileInfo(source).fileName();
    // The position keeps apart two states from one source: "d/facture.v2.x" at position 2 gives
    // "2-facture".
    moteur.SetFichierDestination(RepertoireTemporaire() + QString::number(numero) + u'-' + nom.section(u'.', 0, 0));

    moteur.SurEvaluerDynas = [this](TCChampDynamique& Composant) {
        if (SurEvaluerDynas)
            SurEvaluerDynas(*this, Composant);
    };
    moteur.SurEvaluerCommentaires = moteur.SurEvaluerDynas;
    moteur.SurRefsNonTrouvees = [this](const QString& Valeur) {
        return SurRefsNonTrouvees ? SurRefsNonTrouvees(Valeur) : 0.0;
    };

    if (SurAvantChargementEtat)
        SurAvantChargementEtat(*this);
    moteur.Charger();
    if (pointVirgule >= 0) {
        const qsizetype p = acces.indexOf(u';');
        moteur.ModifierAccesBDD(p < 0 ? acces : acces.left(p), p < 0 ? QString() : acces.mid(p + 1));
    }
    if (SurApresChargementEtat)
        SurApresChargementEtat(*this);
    moteur.InitialiserSourceDeDonnees();
    FNumeroEtat = 0;
}
