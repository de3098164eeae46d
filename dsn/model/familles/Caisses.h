#pragma once
// The social protection organisms of a client file and the contracts that
// bind its establishments to them, and the copies of both that one DSN
// declares. Fields and accessors come from the rows of
// dsn/model/tables/Caisses.def.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/Caisses.def"

// An organism type code: 1 to 21 have a label; any other byte is kept.
using TTypeCaisse = quint8;

class TCaisse : public TEntiteQelPaie
{
public:
    using TTypeCaisse = ::TTypeCaisse;
    using TTypeCaisses = QSet<TTypeCaisse>;

    QEL_ENTITE(TCaisse)
    // Libelle.
    QString LibAffichage() const override;

    // The text read as an integer, blanks and no-break spaces removed (empty
    // gives 0), kept whatever its value; a text that is no number raises
    // Exception "\"%s\" n'est pas un type de caisse valide.".
    static TTypeCaisse StringToTypeCaisse(const QString& Chaine);
    // Two digits: 1 gives "01".
    static QString TypeCaisseToString(TTypeCaisse Type);
    // The label of codes 1 to 21; empty for any other.
    static QString TypeCaisseToLibelle(TTypeCaisse Type);
    // "14=URSSAF", a key=value line for pickers.
    static QString TypeCaisseToCleValeur(TTypeCaisse Type);
};

class TContratCaisse : public TEntiteQelPaie
{
    QEL_ENTITE(TContratCaisse)
};

class TDeclarationCaisse : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationCaisse)
    // Libelle.
    QString LibAffichage() const override;
};

class TDeclarationContratCaisse : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationContratCaisse)
};
