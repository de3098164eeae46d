#pragma once
// The layout of the DSN files the stand-in component writes and controls:
// which blocks nest under which (the nesting the program's own file reader
// walks, so that every block written is read back in its place), and for
// each block the rubrics written, in rising order, with where each value
// comes from and the form it takes in the file.
//
// A rubric's value comes from a property of the block's row, from a property
// of a row the block hangs under or names (the establishment of the DSN, the
// organism a payment names...), from a constant, or from the writing itself
// (the real/test flag, the line count). Its form follows the property: a
// DSN date text gives DDMMYYYY, a month 01MMYYYY, a Double an amount with a
// point and two decimals, an Int32 a whole number, a Boolean 01 (yes) or 02
// (no), any other text the text itself.

#include "dsn/tables/TablesProxies.h"

#include <QString>
#include <QVariant>
#include <QStringView>

#include <span>
#include <vector>

enum class TFormatRubriqueDsn : quint8
{
    Texte,
    Date,
    Mois,
    Montant,
    Entier,
    OuiNon,
    // A whole number on two digits (the fraction of a declaration).
    DeuxChiffres
};

enum class TSourceRubriqueDsn : quint8
{
    // A property of the block's row, or of the row of class Classe that the
    // block hangs under or names.
    Propriete,
    Constante,
    // "01" for a test, "02" for a real sending.
    EnvoiReel,
    // The date the file was made: the DSN's own, else the day of writing.
    DateConstitution,
    // The file's lines, S90 included.
    NombreLignes,
    // The declarations of the file.
    NombreDeclarations,
    // An amount the writing makes from the blocks under it (a slip's total).
    Calcule
};

struct TRubriqueFichierDsn
{
    // "S21.G00.30.001".
    QString Code;
    TSourceRubriqueDsn Source = TSourceRubriqueDsn::Propriete;
    // The class whose row holds the value; empty for the block's own row.
    QString Classe;
    const TProprieteProxyDsn* Propriete = nullptr;
    // Its index in its class's properties.
    std::size_t Indice = 0;
    QString Constante;
    TFormatRubriqueDsn Format = TFormatRubriqueDsn::Texte;
};

struct TBlocFichierDsn
{
    // "S21.G00.30".
    QString Code;
    // The class of the block's rows; empty when the block has none of its own.
    QString Classe;
    std::vector<TRubriqueFichierDsn> Rubriques;
};

namespace StructureFichierDsn {

// Every block written, in the order of the file's sections.
std::span<const TBlocFichierDsn> Blocs();
// By its code ("S21.G00.30"); null when the component writes no such block.
const TBlocFichierDsn* Bloc(QStringView Code);
// The rubric of that code, or null.
const TRubriqueFichierDsn* Rubrique(QStringView Code);
// Whether a block of code Enfant is read under a block of code Parent
// (exact codes, letter case kept).
bool EstBlocEnfant(QStringView Parent, QStringView Enfant);
// A value in the rubric's form in the file; empty for none. Raises
// EExceptionNet (System.InvalidOperationException) for a date that is none.
QString Forme(const TRubriqueFichierDsn& Rubrique, const QVariant& Valeur);

} // namespace StructureFichierDsn
