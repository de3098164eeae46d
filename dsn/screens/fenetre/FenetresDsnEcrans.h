#pragma once
// The DSN screens' windows as the facade opens them: the declaration window
// shown modally, named for the client file and the declaration, released
// once closed. The short-time-work window is not among them yet: its call
// is traced as the headless default does.

#include "dsn/bridge/facade/FenetresDsn.h"

class TFenetresDsnEcrans : public IFenetresDsn
{
public:
    void AfficherDetailDsn(const QString& Nom, TCacheQelPaie& Cache, TDsnDossier& Dsn) override;
    void AfficherSaisieActivitePartielle(TCacheQelPaie& Cache, TListeLigneActivitePartielle& Lignes,
                                         const QString& NomFichier) override;
};
