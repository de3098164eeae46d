#pragma once
// The DSN screens' windows as the facade opens them: the declaration window
// shown modally, named for the client file and the declaration, and the
// short-time-work window over the file's lines; each released once closed.

#include "dsn/bridge/facade/FenetresDsn.h"

class TFenetresDsnEcrans : public IFenetresDsn
{
public:
    void AfficherDetailDsn(const QString& Nom, TCacheQelPaie& Cache, TDsnDossier& Dsn) override;
    void AfficherSaisieActivitePartielle(TCacheQelPaie& Cache, TListeLigneActivitePartielle& Lignes,
                                         const QString& NomFichier) override;
};
