#pragma once
// The lines of the payslip being printed, as text records in the order of
// ColonnesLigneBulletin, and what the detailed payslip prints of them: the
// printed entries in order (a rubric number for a line, "+i_rubric" for
// the continuation line i of its long label) and the value of each line
// field of the template.
//
// A page of the template shows LignesParPage entries; the line field
// numbered n (from 1) of page p shows entry n + (p - 1) x LignesParPage
// (entries counted from 1), so that every entry prints once and in order.
//
// Amounts in the records are the foundation's fixed French text of a
// Currency (CurrToStr), whatever the system's locale.

#include "foundation/procedural/ListeEnregistrement.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

class TCChampDynamique;

// Positions of a line record.
enum TColonneLigne : int
{
    clRubId,
    clLibelle,
    clMt1,
    clMt2,
    clMt3,
    clMt4,
    clMt5,
    clMt6,
    clMt7,
    clMemoExpl,
    clMemoLib,
    clMt9,
    clMt8,
    clMt10,
    clNbColonnes
};

inline const QString ColonnesLigneBulletin =
    QStringLiteral("RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, "
                   "LB_MEMO_EXPL, LB_MEMO_LIB, LB_R_MT_9, LB_R_MT_8, LB_R_MT_10");

// The text of an amount in a record, and back; an empty text is 0.
QString TexteMontant(Currency Montant);
Currency MontantTexte(const QString& Texte);
// A field of the template: numeric unless its type is text; emptied, a
// numeric field holds 0 and a text field nothing.
bool EstChampNumerique(const TCChampDynamique& Champ);
void ViderChamp(TCChampDynamique& Champ);
// Column LB_R_MT_k (k from 1 to 10) of a record.
int ColonneMontant(int K);

// A long label cut into pieces of about 60 characters, each starting with
// a blank: a line break ("\r\n", "\r" or "\n") always ends a piece, and
// words go into a piece while it is not longer than 60 characters (the
// last word may pass it).
QStringList DecouperLibelle(const QString& Texte);

// The payslip's records with a rubric lookup: the index of the record of a
// rubric, -1 when the payslip has none.
int IndexRubrique(const TListeEnregistrement& Lignes, int Rubrique);

// How the common rubric table says a rubric prints: nullopt for a rubric
// it does not hold.
struct TImpressionRubrique
{
    bool Imprimer = true;
    bool Gras = false;
};
using TReglesRubrique = std::function<std::optional<TImpressionRubrique>(int Rubrique)>;

class TLignesDetail
{
public:
    // The printed entries of the records, in rubric order. The record of
    // rubric 2000 gets a base of 0; a line whose label is a single blank
    // takes the first piece of its long label as its label ("+" in front)
    // and keeps the rest as its long label. TaxeSalVisible: the contract
    // shows the salary tax lines 4982 to 4985.
    void Selectionner(TListeEnregistrement& Lignes, const TReglesRubrique& Regles, bool TaxeSalVisible);

    const QStringList& Entrees() const { return FEntrees; }
    // The continuation text of an entry "+i_rubric" (two blanks in front
    // are the field's business).
    QString TexteComplement(const QString& Entree) const;

    // Whether the rubric's line prints, from its amounts and label alone.
    static bool LigneImprimee(const QStringList& Ligne);

private:
    QStringList FEntrees;
    std::map<int, QStringList> FComplements;
};

// The kinds of detailed line fields, as a template names them ("LIB_L12").
enum class TTypeChampLigne
{
    Rub,
    Lib,
    Base,
    Taux,
    Gains,
    Retenues,
    TxPat,
    MtPat,
    MtSal
};

struct TChampLigne
{
    TTypeChampLigne Type;
    int Numero = 0;
};
// The kind and number of a detailed line field; nullopt for any other code.
std::optional<TChampLigne> AnalyserChampLigne(const QString& Code);

// The highest number of the template's LIB_L fields (Codes: every dynamic
// field's code); 0 when it has none.
int LignesParPageModele(const QStringList& Codes);
// Pages of a list of Entrees entries at LignesParPage each (0 entries: 0).
int NombrePages(int Entrees, int LignesParPage);
// The entry (from 1) that field number Numero shows on page Page.
int IndexEntree(int Numero, int Page, int LignesParPage);

// Fills a detailed line field of page Page; Gras answers whether a rubric
// prints in bold.
void RemplirChampLigneDetail(TCChampDynamique& Champ, const TChampLigne& Ligne, int Page, int LignesParPage,
                             const TLignesDetail& Detail, const TListeEnregistrement& Lignes,
                             const std::function<bool(int)>& Gras);
