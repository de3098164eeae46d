#include "payroll/editions/fiches/FicheIndividuelle.h"

#include "data/datasets/Field.h"
#include "payroll/editions/communs/ControlesEdition.h"
#include "payroll/editions/fiches/CalculFiscIndiv.h"
#include "payroll/editions/fiches/MiseEnPageFiche.h"
#include "reports/quickrep/QRControles.h"

#include <cmath>

using namespace Qt::StringLiterals;
using EditionsPaie::AjouterLibelle;
using EditionsPaie::AjouterTexte;

namespace {

const char* const LibellesStyles[] = {"Nbrs. Bulletins", "BRUT ", "BASES ", "RETENUES ", "NET A PAYER", "NET IMP."};
constexpr int PosNombre = 0;
constexpr int PosNetAPayer = 4;
constexpr qreal HauteurDetail = 15;

} // namespace

TFormFicheIndividuelle::TFormFicheIndividuelle() = default;
TFormFicheIndividuelle::~TFormFicheIndividuelle() = default;

const std::vector<TFormQRBaseEdition::TDefChamp>& TFormFicheIndividuelle::DefTable()
{
    static const std::vector<TDefChamp> def = [] {
        std::vector<TDefChamp> d{
            {u"CODE"_s, ftInteger, 0, false, u"Code"_s, {}, false},
            {u"ETAB_ID"_s, ftInteger, 0, false, u"Id étab."_s, {}, true},
            {u"ETAB_MATRICULE"_s, ftString, 10, false, u"Matricule étab."_s, {}, false},
            {u"ETAB_LIBELLE"_s, ftString, 50, false, u"Libellé étab."_s, {}, false},
            {u"SAL_ID"_s, ftInteger, 0, false, u"Id salarié"_s, {}, true},
            {u"SAL_MATRICULE"_s, ftString, 30, false, u"Matricule salarié"_s, {}, false},
            {u"SAL_NOM"_s, ftString, 80, false, u"Nom salarié"_s, {}, false},
            {u"SAL_PRENOM"_s, ftString, 80, false, u"Prénom salarié"_s, {}, false},
            {u"SAL_DATE_NAISSANCE"_s, ftString, 10, false, u"Date naissance salarié"_s, {}, false},
            {u"SAL_NIR"_s, ftString, 15, false, u"NIR salarié"_s, {}, false},
            {u"CTT_ID"_s, ftInteger, 0, false, u"Id contrat"_s, {}, true},
            {u"CTT_DATE_ENTREE"_s, ftString, 10, false, u"Date entrée"_s, {}, false},
            {u"CTT_DATE_SORTIE"_s, ftString, 10, false, u"Date sortie"_s, {}, false},
            {u"CTT_QUALIFICATION"_s, ftString, 20, false, u"Qualification"_s, {}, false},
            {u"CTT_CATEG"_s, ftString, 100, false, u"Catégorie"_s, {}, true},
            {u"CTT_SERVICE"_s, ftString, 33, false, u"Service / équipe"_s, {}, true},
            {u"LIBELLE"_s, ftString, 30, false, u"Libellé"_s, {}, false},
            {u"TOTAL"_s, ftFloat, 0, false, u"Total"_s, {}, false},
        };
        for (int m = 1; m <= 12; ++m)
            d.push_back({u"P%1"_s.arg(m), ftFloat, 0, false, u"Pér. %1"_s.arg(m), {}, false});
        return d;
    }();
    return def;
}

int TFormFicheIndividuelle::PositionLibelle(const QString& Libelle)
{
    for (int i = 0; i < int(std::size(LibellesStyles)); ++i)
        if (Libelle == QString::fromUtf8(LibellesStyles[i]))
            return i;
    return -1;
}

QString TFormFicheIndividuelle::TexteMontant(const QString& Libelle, bool Total, double Valeur)
{
    // Rounded as the sheets always have: halves to even.
    if (std::nearbyint(Valeur) == 0)
        return QString();
    const int position = PositionLibelle(Libelle);
    if (position == PosNombre)
        return FormatFloat(u"0"_s, Valeur);
    if (Total && position >= 1 && position <= PosNetAPayer)
        return FormatFloat(FormatNumParDefaut, Valeur);
    return FormatFloat(u"0.00"_s, Valeur);
}

void TFormFicheIndividuelle::Charger()
{
    const TParamsEdition& p = *Params();
    ChargerStructure(DefTable());
    KbmMemTable().AddIndex(u"PrimaryKey"_s, u"ETAB_ID;SAL_ID;CTT_ID;CODE"_s, ixPrimary);
    KbmMemTable().AddIndex(u"SecondKey"_s, u"ETAB_ID;SAL_ID;CODE"_s, 0);
    int jour = 0, mois = 0, anneeDebut = 0;
    DecodeDate(p.PeriodeDeb(), anneeDebut, mois, jour);
    {
        TCalculFiscIndiv calcul(KbmMemTable(), anneeDebut, p.BaseCPaie(), p.BaseDossier());
        calcul.RenseignerKbmEditionPourFicheIndividuelle(p, ttContrat);
        FAnnee = calcul.Annee();
    }
    if (KbmMemTable().IsEmpty())
        throw ERienAImprimerException();
    FLibelleDossier = p.Infos().Dossier.Code + u" - "_s + p.Infos().Dossier.RaisonSociale + u' ';
    ConstruireRapport();
}

void TFormFicheIndividuelle::QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer)
{
    TFormQRBase::QuickRepBeforePrint(Rapport, Imprimer);
}

void TFormFicheIndividuelle::ConstruireRapport()
{
    const qreal largeur = PreparerPaysage();
    if (largeur == 0)
        return;
    TQuickRep& r = Rapport();
    ConstruireEntetePage(largeur);
    // One page run per establishment and contract.
    TQRGroupe& groupe = r.AjouterGroupe(
        0, [this](TQuickRep&) -> QVariant { return QVariant(Champ("ETAB_ID") + u"APPNAME"_s + Champ("CTT_ID")); });
    groupe.NouvellePage = true;
    groupe.Pied(4).Ajouter<TQRForme>(QRectF(0, 1, largeur, 2), fqLigneHorizontale);
    ConstruireDetail(largeur);
    AjouterPiedPage(largeur);
}

void TFormFicheIndividuelle::ConstruireEntetePage(qreal Largeur)
{
    TQRBande& entete = AjouterEntetePage(
        Largeur, 132, [] { return u"Fiche Individuelle"_s; }, [this] { return u"Année %1"_s.arg(FAnnee); },
        [this] { return FLibelleDossier; });
    AjouterTexte(
        entete, QRectF(0, 50, Largeur, 16),
        [this](TQuickRep&) -> QString {
            return u"Etablissement "_s + Champ("ETAB_MATRICULE") + u' ' + Champ("ETAB_LIBELLE");
        },
        10, true);
    // The contract's identity: heads over values.
    const struct
    {
        const char* Entete;
        const char* Champ;
        qreal Largeur;
    } identite[] = {
        {"Matricule", "SAL_MATRICULE", 0.09},
        {"Nom", "SAL_NOM", 0.15},
        {"Prénom", "SAL_PRENOM", 0.12},
        {"Date de naissance", "SAL_DATE_NAISSANCE", 0.11},
        {"Date Entrée ", "CTT_DATE_ENTREE", 0.09},
        {"Date Sortie ", "CTT_DATE_SORTIE", 0.09},
        {"Numéro S.S. ", "SAL_NIR", 0.13},
        {"Qualification ", "CTT_QUALIFICATION", 0.22},
    };
    qreal x = 0;
    for (const auto& i : identite) {
        const qreal l = Largeur * i.Largeur;
        AjouterLibelle(entete, QRectF(x, 70, l - 4, 14), QString::fromUtf8(i.Entete), 8, true);
        const char* champ = i.Champ;
        AjouterTexte(
            entete, QRectF(x, 86, l - 4, 14), [this, champ](TQuickRep&) -> QString { return Champ(champ); }, 8);
        x += l;
    }
    entete.Ajouter<TQRForme>(QRectF(0, 106, Largeur, 1), fqLigneHorizontale);
    MiseEnPageFiche::AjouterEntetes(entete, 110, MiseEnPageFiche::TColonnes(Largeur), [this] { return FAnnee; });
    entete.Ajouter<TQRForme>(QRectF(0, 128, Largeur, 2), fqLigneHorizontale);
}

void TFormFicheIndividuelle::ConstruireDetail(qreal Largeur)
{
    using namespace MiseEnPageFiche;
    TQRBande& detail = Rapport().AjouterBande(rbDetail, HauteurDetail);
    auto& ligne = detail.Ajouter<TQRForme>(QRectF(0, 0, Largeur, 1), fqLigneHorizontale);
    auto& libelle = AjouterTexte(
        detail, QRectF(2, 1, TColonnes(Largeur).LargeurLibelle - 4, HauteurDetail - 2),
        [this](TQuickRep&) -> QString { return Champ("LIBELLE"); }, 8);
    libelle.SetNom(u"QRDBTextLIBELLE"_s);
    const std::vector<TQRTexteDonnee*> montants =
        AjouterMontants(detail, HauteurDetail, TColonnes(Largeur), [this](const QString& Nom) -> QString {
            TField* f = KbmMemTable().FieldByName(Nom);
            return f->IsNull() ? QString() : TexteMontant(Champ("LIBELLE"), Nom == u"TOTAL"_s, f->AsFloat());
        });
    detail.BeforePrint = [this, &ligne, &libelle, montants](TQRBande& Bande, bool&) {
        const int position = PositionLibelle(Champ("LIBELLE"));
        const bool net = position == PosNetAPayer;
        ligne.SetVisible(net);
        Bande.Couleur = net ? BleuFond : QColor(Qt::white);
        libelle.Couleur = position >= 1 ? BleuTexte : ArdoiseTexte;
        for (TQRTexteDonnee* m : montants) {
            m->Police = PoliceArial(8, net);
            m->Couleur = net ? BleuTexte : ArdoiseTexte;
            m->Alignement = position == PosNombre ? Qt::AlignHCenter : Qt::AlignRight;
        }
    };
}

QString TGenererEditionFicheIndividuelle::ObtenirSuffixePeriode() const
{
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(ParamsCharges("ObtenirSuffixePeriode").PeriodeFin(), annee, mois, jour);
    return TGenererEditionQRBase<TFormFicheIndividuelle, TIQRFicheIndividuelle>::ObtenirSuffixePeriode() + u" - "_s
        + QString::number(annee);
}
