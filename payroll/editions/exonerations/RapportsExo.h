#pragma once
// The ten reduction and exemption reports, A4 landscape over their loader's
// table: for the general reduction, the home help, the overseas and the
// zone exemptions, then ACRE, a global report over the edition period (one
// line per contract under its establishment, rows shaded alternately, the
// count of rows and the exemptions' totals at the end) and a detailed
// report over the year of the period's end (a page per contract, one line
// per amount with its twelve months and total).
//
// The printed title may differ from the edition's name; the zone reports
// title themselves after the zone type of the file's first zone contract
// (by contract id) active in the year of the period's end.

#include "payroll/editions/communs/FormEditionPaie.h"
#include "payroll/editions/exonerations/EditionEtatExoAcre.h"
#include "payroll/editions/exonerations/EditionExo.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

#include <QColor>

#include <memory>
#include <vector>

class TFormRapportExo : public TFormEditionPaie
{
public:
    // The global reports' column: a heading over a field of the table.
    struct TColonne
    {
        QString Entete;
        QString Champ;
    };

    static QColor CouleurGroupeGlobal() { return QColor(238, 243, 253); }
    static QColor CouleurGroupeDetaille() { return QColor(237, 243, 253); }
    static QColor CouleurLignePaire() { return QColor(235, 242, 250); }

    // "ZRR" (19, 52), "ZFU" (27), "ZRD" (54) after the first zone contract
    // active in the year of the period's end; empty when none.
    static QString TypeExo(const TParamsEdition& Params);

    // The title, filter and period (or year) labels of this printing.
    const QString& Titre() const { return FTitre; }
    const QString& LibFiltreEtTri() const { return FLibFiltreEtTri; }
    const QString& LibPeriode() const { return FLibPeriode; }
    // Detail rows printed so far; the summary shows it.
    int NumLigne() const { return FNumLigne; }

    void Charger() override;
    void QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer) override;

protected:
    virtual bool Globale() const = 0;
    virtual QString TitreImprime() const = 0;
    virtual void ChargerDonnees() = 0;
    virtual QString ObtenirLibFiltreEtTri() const = 0;
    // The global layout's columns after matricule, name and first name, and
    // the fields the summary totals.
    virtual std::vector<TColonne> ColonnesChiffres() const { return {}; }
    virtual QStringList ChampsTotaux() const { return {}; }

private:
    void ConstruireRapport();
    void ConstruireEntetes(qreal Largeur);
    void ConstruireGlobal(qreal Largeur);
    void ConstruireDetaille(qreal Largeur);
    void AjouterPied(qreal Largeur);
    QString Affiche(const QString& Nom);

    QString FTitre;
    QString FLibFiltreEtTri;
    QString FLibPeriode;
    int FNumLigne = 0;
    std::vector<Currency> FTotaux;
};

// A report with its loader C, created with the form as its parent.
template <class C>
class TFormRapportExoAvec : public TFormRapportExo
{
public:
    TFormRapportExoAvec() : FCalculEdition(std::make_unique<C>(this)) { }

protected:
    void ChargerDonnees() override { FCalculEdition->Charger(); }
    QString ObtenirLibFiltreEtTri() const override { return FCalculEdition->ObtenirLibFiltreEtTri(); }

    std::unique_ptr<C> FCalculEdition;
};

// The four families' global reports print the same columns.
template <class C>
class TFormReducGlobale : public TFormRapportExoAvec<C>
{
protected:
    bool Globale() const override { return true; }
    std::vector<TFormRapportExo::TColonne> ColonnesChiffres() const override;
    QStringList ChampsTotaux() const override { return {QStringLiteral("Reduction")}; }
    virtual QString ChampCoefficient() const { return QStringLiteral("Coefficient"); }
};

template <class C>
class TFormReducDetaillee : public TFormRapportExoAvec<C>
{
protected:
    bool Globale() const override { return false; }
};

#define QEL_FORME_EXO(Classe, Base, Nom, Titre)                                                                        \
    class Classe : public Base                                                                                         \
    {                                                                                                                  \
    public:                                                                                                            \
        static QString GetNom() { return QStringLiteral(Nom); }                                                        \
        QString ClassName() const override { return QStringLiteral(#Classe); }                                         \
                                                                                                                       \
    protected:                                                                                                         \
        QString TitreImprime() const override { return Titre; }                                                        \
    }

QEL_FORME_EXO(TFormReducGeneGlobale, TFormReducGlobale<TEditionReducGene>, "Réduction générale globale",
              QStringLiteral("Etat réduction générale globale"));
QEL_FORME_EXO(TFormReducGeneDetaillee, TFormReducDetaillee<TEditionReducGene>, "Réduction générale détaillée",
              QStringLiteral("Etat réduction générale détaillée"));
QEL_FORME_EXO(TFormExoADFGlobale, TFormReducGlobale<TEditionReducADF>, "Exonération aide à domicile globale",
              QStringLiteral("Exonération aide à domicile"));
QEL_FORME_EXO(TFormExoADFDetaillee, TFormReducDetaillee<TEditionReducADF>, "Exonération aide à domicile détaillé",
              QStringLiteral("Exonération aide à domicile"));

// The overseas global report prints the four-decimal coefficient.
template <class C>
class TFormReducGlobale4Dec : public TFormReducGlobale<C>
{
protected:
    QString ChampCoefficient() const override { return QStringLiteral("Coefficient4Dec"); }
};
QEL_FORME_EXO(TFormExoLODEOMGlobale, TFormReducGlobale4Dec<TEditionReducLODEOM>, "Exonération Outre-mer globale",
              QStringLiteral("Exonération Outre-mer globale"));
QEL_FORME_EXO(TFormExoLODEOMDetaillee, TFormReducDetaillee<TEditionReducLODEOM>, "Exonération Outre-mer détaillée",
              QStringLiteral("Exonération Outre-mer détaillée"));

// The zone reports title themselves after the zone type, read at loading.
template <class B>
class TFormExoZones : public B
{
public:
    const QString& Zone() const { return FZone; }

protected:
    void ChargerDonnees() override
    {
        B::ChargerDonnees();
        FZone = TFormRapportExo::TypeExo(*this->Params());
    }

private:
    QString FZone;
};
QEL_FORME_EXO(TFormExoZrrZrdZfuGlobale, TFormExoZones<TFormReducGlobale<TEditionReducZrrZrdZfu>>,
              "Exonération ZRR-ZRD-ZFU globale", QStringLiteral("Exonération ") + Zone() + QStringLiteral(" globale"));
QEL_FORME_EXO(TFormExoZrrZrdZfuDetaillee, TFormExoZones<TFormReducDetaillee<TEditionReducZrrZrdZfu>>,
              "Exonération ZRR-ZRD-ZFU détaillée",
              QStringLiteral("Exonération ") + Zone() + QStringLiteral(" détaillée"));

class TFormEtatExoAcreGlobaleBase : public TFormRapportExoAvec<TEditionEtatExoAcre>
{
protected:
    bool Globale() const override { return true; }
    std::vector<TColonne> ColonnesChiffres() const override;
    QStringList ChampsTotaux() const override;
};
QEL_FORME_EXO(TFormEtatExoAcreGlobale, TFormEtatExoAcreGlobaleBase, "Etat exonération ACRE globale",
              QStringLiteral("Etat exonération ACRE globale"));
QEL_FORME_EXO(TFormEtatExoAcreDetaillee, TFormReducDetaillee<TEditionEtatExoAcre>, "Etat exonération ACRE détaillée",
              QStringLiteral("Etat exonération ACRE détaillée"));

#undef QEL_FORME_EXO

// Each report's registration and generator, which gives its plan code.
#define QEL_GENERATEUR_EXO(Nom, Plan)                                                                                  \
    class TIQR##Nom : public TIntegQRBase<TForm##Nom>                                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        QString ClassName() const override { return QStringLiteral("TIQR" #Nom); }                                     \
    };                                                                                                                 \
    class TGenererEdition##Nom : public TGenererEditionQRBase<TForm##Nom, TIQR##Nom>                                   \
    {                                                                                                                  \
    public:                                                                                                            \
        QString GetPlanClassCode() const override { return QStringLiteral(Plan); }                                     \
    }

QEL_GENERATEUR_EXO(ReducGeneGlobale, "PERG");
QEL_GENERATEUR_EXO(ReducGeneDetaillee, "PERD");
QEL_GENERATEUR_EXO(ExoADFGlobale, "PERG");
QEL_GENERATEUR_EXO(ExoADFDetaillee, "PERD");
QEL_GENERATEUR_EXO(ExoLODEOMGlobale, "PERG");
QEL_GENERATEUR_EXO(ExoLODEOMDetaillee, "PERD");
QEL_GENERATEUR_EXO(ExoZrrZrdZfuGlobale, "PERG");
QEL_GENERATEUR_EXO(ExoZrrZrdZfuDetaillee, "PERD");
QEL_GENERATEUR_EXO(EtatExoAcreGlobale, "PEAG");
QEL_GENERATEUR_EXO(EtatExoAcreDetaillee, "PEAD");

#undef QEL_GENERATEUR_EXO

template <class C>
std::vector<TFormRapportExo::TColonne> TFormReducGlobale<C>::ColonnesChiffres() const
{
    return {{QStringLiteral("Brut"), QStringLiteral("Brut")},
            {QStringLiteral("Salaire versé"), QStringLiteral("SalaireVerse")},
            {QStringLiteral("Salaire Habituel"), QStringLiteral("SalaireHabituel")},
            {QStringLiteral("SMIC pour Coefficient"), QStringLiteral("SMICPourCoeff")},
            {QStringLiteral("Coefficient"), ChampCoefficient()},
            {QStringLiteral("Réduction"), QStringLiteral("Reduction")}};
}
