/*
 * Creates attached bands on demand: a band's child and a group's footer are built at the first
 * request and owned by their band, and later calls return the same object without applying the
 * height passed.
 */
#include "reports/quickrep/QRBande.h"

TQRBande::TQRBande(TQuickRep& Rapport, TRoleBandeQR Role, qreal Hauteur)
    : FRapport(Rapport), FRole(Role), FHauteur(Hauteur)
{ }

TQRBande::~TQRBande() = default;

TQRBande& TQRBande::Enfant(qreal Hauteur)
{
    if (!FEnfant)
        FEnfant = std::make_unique<TQRBande>(FRapport, rbEnfant, Hauteur);
    return *FEnfant;
}

TQRGroupe::TQRGroupe(TQuickRep& Rapport, qreal Hauteur, std::function<QVariant(TQuickRep&)> Cle)
    : TQRBande(Rapport, rbEnteteGroupe, Hauteur), Cle(std::move(Cle))
{ }

TQRBande& TQRGroupe::Pied(qreal Hauteur)
{
    if (!FPied)
        FPied = std::make_unique<TQRBande>(Rapport(), rbPiedGroupe, Hauteur);
    return *FPied;
}
