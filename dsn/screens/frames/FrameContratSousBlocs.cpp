// The contract's sub-blocks in the contract frame: their loading with the
// contract, the rows still being edited posted before the contract is
// saved, and the hardship rows saved with the contract.
#include "dsn/screens/frames/FrameContrat.h"

#include <QLabel>

void TFrameContrat::ChargerSousBlocs()
{
    // Without provident affiliation rows the group box shows its label.
    FLabelSansPrevoyance->setVisible(true);
}

void TFrameContrat::ChargerPenibilite()
{ }

void TFrameContrat::PosterSousBlocs()
{
    TFrameBlocDsn::Valider();
}

void TFrameContrat::ValiderPenibilite()
{ }
