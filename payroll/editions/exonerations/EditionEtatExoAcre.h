#pragma once
// The data of the ACRE exemption reports (business founders and
// takers-over): the contracts whose exemption type is "17", loaded as the
// other reduction reports are (see EditionExo.h) with their own global
// columns and eight lines, two of which add a second amount column or
// apply a multiplier (the ceiling's 75 %, per month, to four decimals).

#include "payroll/editions/exonerations/EditionExo.h"

class TEditionEtatExoAcre
{
public:
    using TTypeEdition = ::TTypeEdition;

    enum TChampEdGlob
    {
        cegEtabId,
        cegEtabMatricule,
        cegEtabLibelle,
        cegEtabAdresse,
        cegEtabCpltAdresse,
        cegEtabCodePostal,
        cegEtabVille,
        cegEtabSIRET,
        cegSalId,
        cegSalMatricule,
        cegSalNom,
        cegSalPrenom,
        cegCttId,
        cegCttCateg,
        cegCttService,
        cegBrut,
        cegBrutAbattu,
        cegSalaireVerse,
        cegPlafond,
        ceg75PPlafond,
        cegExoPat,
        cegExoSal,
        cegExoTotale
    };

    struct TPropsLigne
    {
        QString Libelle;
        TChampEdGlob Champ = cegEtabId;
        QString PlagesRubs;
        int Element = 1;
        TTypeEdition TypeEd = teIndeterminee;
        bool ZeroEstNull = false;
        bool ValNegative = false;
        bool TotalSansObjet = false;
        double Multiplicateur = 0;
        int SecondElement = 0;
    };
    using TProprietesLignes = std::array<TPropsLigne, 8>;

    explicit TEditionEtatExoAcre(TFormQRBase* Parent);

    QString ClassName() const { return QStringLiteral("TEditionEtatExoAcre"); }

    static const std::vector<TFormQRBaseEdition::TDefChamp>& DefTableGlobale();
    static const std::vector<TFormQRBaseEdition::TDefChamp>& DefTableDetaillee();
    static const TProprietesLignes& ProprietesLignes();
    static QString ObtenirFiltreRubriques(int Ligne);

    void Charger();
    QString ObtenirLibFiltreEtTri() const;

private:
    TTypeEdition ObtenirTypeEdition() const;

    TFormQRBase* FParent;
};
