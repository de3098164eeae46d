/*
 * Defines the payment entities from their table, words a payment's label and resets a remuneration
 * line to its produced values.
 */
#include "dsn/model/familles/Versements.h"

#include "dsn/model/familles/Libelles.h"

QEL_ENTITES_VERSEMENTS(QEL_DEFINIR_ENTITE)

QString TVersement::LibAffichage() const
{
    QString libelle = QStringLiteral("Versement du ") % DateLibelle(Date(), false);
    if (Numero() != 0)
        libelle += QStringLiteral(" (") % QString::number(Numero()) % u')';
    return libelle;
}

void TRemuneration::RestaurerValsProd()
{
    // A triple is reset only if listed here, so a new one needs its own call.
    SetHSupp(HSuppCalc());
    SetMontant(MontantCalc());
    SetFpTxRemPosStatut(FpTxRemPosStatutCalc());
    SetTxCondCentNucl(TxCondCentNuclCalc());
    SetTxMajResid(TxMajResidCalc());
    SetTxRemCot(TxRemCotCalc());
}
