#pragma once
// Reference data of the DSN norm, the same for every client file (rubric
// definitions, value-list entries, personnel type codes), and the firm and
// collaborator the data service is given. Fields and accessors come from the
// rows of dsn/model/tables/Reference.def.

#include "dsn/model/entites/EntitesQelPaie.h"
#include "dsn/model/tables/Reference.def"

// One value of a value list of the DSN norm.
class TListeDsn : public TEntiteQelPaie
{
    QEL_ENTITE(TListeDsn)
    // Valeur - Lib: "01 - Oui".
    QString LibAffichage() const override;
};

// The definition of one rubric of the DSN norm for one phase. Its nature ("A"
// free text, "D" date, "E" value from the rubric's list, "N" number) is held
// as a one-character text; reading a text of another length raises.
class TDsnControle : public TEntiteQelPaie
{
    QEL_ENTITE(TDsnControle)
    static QChar StringToNature(const QString& Texte) { return TexteVersNature(Texte); }
    static QString NatureToString(QChar Nature) { return NatureVersTexte(Nature); }
};

// A personnel type code, its label and what it declares.
class TCodeTypePers : public TEntiteQelPaie
{
public:
    // The component carries the format as its text code.
    enum class TFormatCtp : quint8
    {
        Reduction = 0,           // "DED"
        Exoneration = 1,         // "EXO"
        Cotisation = 2,          // "000"
        MontantDansAssiette = 3, // "MDA"
        Cloture = 4              // "CLO"
    };

    QEL_ENTITE(TCodeTypePers)
    // Code - Libelle.
    QString LibAffichage() const override;

    // Upper-cased (a to z), then one of the five codes, untrimmed; another
    // text raises Exception "\"%s\" n'est pas un format de code type
    // personnel correct".
    static TFormatCtp StringToFormatCtp(const QString& Texte);
    // "000" for Cotisation and for any ordinal outside the five.
    static QString FormatCtpToString(TFormatCtp Format);
};

// The accounting firm.
class TCabinet : public TEntiteQelPaie
{
    QEL_ENTITE(TCabinet)
    // Code - Rs.
    QString LibAffichage() const override;
};

// A collaborator of the firm, the person working in the program. The
// password is held in clear for the component and shown nowhere.
class TCollaborateur : public TEntiteQelPaie
{
    QEL_ENTITE(TCollaborateur)
    // Code - NomPrenom.
    QString LibAffichage() const override;
};
