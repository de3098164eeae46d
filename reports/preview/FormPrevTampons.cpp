// The preview window's watermarks: put on a state at the places of their
// row, taken off, and the commands of the "Filigranes" button.
#include "reports/preview/FormPrev.h"

#include "reports/engine/CXLabel.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/preview/FormChoixTampon.h"
#include "reports/preview/FormParamTampon.h"
#include "reports/preview/Tampon.h"

#include <QCheckBox>
#include <QToolButton>

#include <memory>

void TFormPrev::SetAutoriserFiligrane(bool Valeur)
{
    FAutoriserFiligrane = Valeur;
    MettreAJourFiligranes();
}

void TFormPrev::SetBaseTampons(TQELDataBase* Base)
{
    FBaseTampons = Base;
    MettreAJourFiligranes();
}

void TFormPrev::MettreAJourFiligranes()
{
    // Without the table there is nothing to choose from.
    const bool disponible = FAutoriserFiligrane && FBaseTampons != nullptr;
    FFormChoixEtats->SetFiligraneAutorise(disponible);
    // Having the table is not enough to enable the button: MettreAJourBoutonsEtat is called for
    // the state shown. The index test covers a window that has no state yet.
    if (!disponible)
        FToolButtonTampon->setEnabled(false);
    else if (FNumeroEtat < NbEtats())
        MettreAJourBoutonsEtat(Moteur(FNumeroEtat));
}

void TFormPrev::DeposerTampon(int Idx, const QString& TamCode, bool Temporaire)
{
    if (FBaseTampons == nullptr)
        return;
    // An unknown code leaves the state as it was, without an error.
    const std::optional<TTampon> ligne = QELTampons::Lire(*FBaseTampons, TamCode);
    if (!ligne)
        return;
    TImpressionVEQ& moteur = Moteur(Idx);
    const QSize page(moteur.LargeurPageOrg(), moteur.HauteurPageOrg());
    // The index in Places is cast to TPlaceTampon, so both must keep the same order. Each place
    // marked gets a component of its own: two places make two watermarks.
    for (size_t place = 0; place < ligne->Places.size(); ++place) {
        if (!ligne->Places[place])
            continue;
        auto tampon = std::make_unique<TCTampon>();
        tampon->SetTemporaire(Temporaire);
        tampon->SetAngle(ligne->Angle);
        tampon->SetFont(ligne->Police());
        tampon->SetFontColor(VersQColor(ligne->Couleur));
        tampon->SetRelief(ligne->Relief);
        tampon->SetCaption(ligne->Libelle);
        tampon->SetTransparent(true);
        // The box is measured after the angle, font and caption are set, so that the position is
        // worked out from the final text.
        const QSize boite = tampon->Boite();
        const QPoint coin = QELTampons::Position(static_cast<TPlaceTampon>(place), page, boite);
        tampon->SetBounds(coin.x(), coin.y(), boite.width(), boite.height());
        // release() hands the component over to the engine, and RetirerTampons later takes it out
        // through that same engine.
        moteur.AffilierTampon(tampon.release(), ligne->ArrierePlan);
    }
}

bool TFormPrev::RetirerTampons(int Idx, bool Temporaires)
{
    TImpressionVEQ& moteur = Moteur(Idx);
    TListeComposants& composants = moteur.Composants();
    bool retire = false;
    // Going down from the last component keeps the remaining indexes valid: removing number 3 of 5
    // shifts 4 and 5, already visited, and leaves 2 and 1 in place.
    for (int i = composants.NbComposants(); i >= 1; --i) {
        auto* tampon = dynamic_cast<TCTampon*>(composants.LComposant(i));
        // Temporary watermarks belong to an output run and the others to the user's command; each
        // call removes one kind and leaves the other.
        if (tampon && tampon->Temporaire() == Temporaires) {
            moteur.RetirerComposant(tampon);
            retire = true;
        }
    }
    return retire;
}

namespace {

// The handler sees the watermark and the state's "Imprimer" tick and may
// change the tick, which the box takes back.
void SignalerTampon(const TPrevSelectionTamponEvnt& Evenement, const QString& Code, QCheckBox* Case)
{
    if (!Evenement)
        return;
    bool selection = Case->isChecked();
    Evenement(Code, selection);
    Case->setChecked(selection);
}

} // namespace

void TFormPrev::ChoisirFiligrane()
{
    // The button's state is tested here too, so the command has no effect while
    // MettreAJourFiligranes keeps it disabled, however it is called.
    if (FBaseTampons == nullptr || NbEtats() == 0 || !FToolButtonTampon->isEnabled())
        return;
    QString code;
    if (!ChoisirTampon(*FBaseTampons, code, this))
        return;
    SignalerTampon(SurSelectionTampon, code, FCheckBoxConserver);
    // Placed as not temporary, so the clean-up at the end of an output leaves it on the state.
    DeposerTampon(FNumeroEtat, code, false);
    RafraichirApercu();
}

void TFormPrev::RetirerFiligranes()
{
    if (NbEtats() == 0 || !FToolButtonTampon->isEnabled())
        return;
    // An empty code tells the handler that the watermark is being removed.
    SignalerTampon(SurSelectionTampon, QString(), FCheckBoxConserver);
    RetirerTampons(FNumeroEtat, false);
    RafraichirApercu();
}

void TFormPrev::ParametrerFiligranes()
{
    // Setting up watermarks needs only the table, not a displayed state.
    if (FBaseTampons != nullptr)
        ParametrerTampons(*FBaseTampons, this);
}
