#pragma once
// A document printed from a band-report template and a rich-text model
// whose "[CODE]" fields are answered from a merge table: one record per
// code (CODE unique), its text (TEXTE) or its amount (MONTANT). The
// template's host fields and the model's fields both read that table: a
// code with a text shows the text, one with an amount shows the amount in
// the field's format, a code the table lacks prints as the model writes it.
//
// TEditionVEQ<P> keeps the document's parameters (owned or borrowed) and
// makes the merge table before the derived document fills it; the table is
// also the engine's data, so a template's detail band lists the codes.

#include "foundation/runtime/SysUtils.h"
#include "reports/editions/Edition.h"

#include <QString>

#include <memory>

class TQELMemTable;
class TCChampDynamique;

// The merge table of a document: codes appended once each, the first kept.
class TTableFusion
{
public:
    static constexpr int TailleCode = 50;

    TTableFusion();
    ~TTableFusion();
    TTableFusion(const TTableFusion&) = delete;
    TTableFusion& operator=(const TTableFusion&) = delete;

    // False when the code was already there (its first value stays).
    bool AjouterCodeTexte(const QString& Code, const QString& Texte);
    bool AjouterCodeMontant(const QString& Code, Currency Montant);

    bool Contient(const QString& Code) const;
    // The code's text; empty when it has none or is absent.
    QString Texte(const QString& Code) const;
    // The code's amount; 0 when it has none or is absent.
    double Montant(const QString& Code) const;
    // Writes the code's value into a host field; false when absent.
    bool Evaluer(TCChampDynamique& Champ) const;
    int NbCodes() const;

    // Handed to the engine as the document's data (the table stays usable
    // through this object).
    std::unique_ptr<TQELMemTable> Detacher();
    TQELMemTable& Table() const { return *FTable; }

private:
    bool Positionner(const QString& Code) const;
    std::unique_ptr<TQELMemTable> FPropre;
    TQELMemTable* FTable = nullptr;
};

template <class P>
class TEditionVEQ : public TEdition
{
public:
    // The template and the model come from the parameters; with DoitLibere
    // the document owns them.
    TEditionVEQ(const QString& Nom, P* Param, bool DoitLibere)
        : TEdition(Nom, Param->FFichierVEQ), FParam(Param), FDoitLibere(DoitLibere)
    {
        if (DoitLibere)
            FParamPropre.reset(Param);
        SetFichierCMT(Param->FFichierCMT);
        SetSurEvaluerDynas([this](TCChampDynamique& Champ) { FFusion.Evaluer(Champ); });
        SetDonnees(std::unique_ptr<TDataSet>(FFusion.Detacher().release()));
    }

    P& Param() const { return *FParam; }
    bool DoitLibere() const { return FDoitLibere; }
    const TTableFusion& Fusion() const { return FFusion; }

protected:
    TTableFusion& FusionModifiable() { return FFusion; }
    void AjouterCodeTexte(const QString& Code, const QString& Texte) { FFusion.AjouterCodeTexte(Code, Texte); }
    void AjouterCodeMontant(const QString& Code, Currency Montant) { FFusion.AjouterCodeMontant(Code, Montant); }

private:
    P* FParam = nullptr;
    std::unique_ptr<P> FParamPropre;
    bool FDoitLibere = false;
    TTableFusion FFusion;
};
