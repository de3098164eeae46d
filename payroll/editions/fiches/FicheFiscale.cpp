#include "payroll/editions/fiches/FicheFiscale.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/text/QELFormater.h"
#include "payroll/editions/communs/ControlesEdition.h"
#include "payroll/editions/fiches/CalculFiscIndiv.h"
#include "payroll/editions/fiches/MiseEnPageFiche.h"
#include "reports/quickrep/QRControles.h"

using namespace Qt::StringLiterals;
using EditionsPaie::AjouterLibelle;
using EditionsPaie::AjouterTexte;

namespace {

constexpr qreal HauteurDetail = 15;
const QString NbBulletins = u"Nbrs. Bulletins"_s;
const QString NetAPayer = u"NET A PAYER"_s;

bool EstTitre(const QString& Libelle)
{
    return Libelle == u"BRUT "_s || Libelle == u"BASES "_s || Libelle == u"RETENUES "_s || Libelle == u"NET IMP."_s;
}

} // namespace

TFormFicheFiscale::TFormFicheFiscale() = default;
TFormFicheFiscale::~TFormFicheFiscale() = default;

const std::vector<TFormQRBaseEdition::TDefChamp>& TFormFicheFiscale::DefTable()
{
    static const std::vector<TDefChamp> def = [] {
        std::vector<TDefChamp> d{
            {u"CODE"_s, ftInteger, 0, false, u"Id étab."_s, {}, true},
            {u"ETAB_ID"_s, ftString, 10, false, u"Id étab."_s, {}, false},
            {u"LIBELLE"_s, ftString, 30, false, u"Libellé"_s, {}, false},
            {u"TOTAL"_s, ftCurrency, 0, false, u"TOTAL"_s, {}, false},
        };
        for (int m = 1; m <= 12; ++m)
            d.push_back({u"P%1"_s.arg(m), ftCurrency, 0, false, u"P%1"_s.arg(m), {}, false});
        return d;
    }();
    return def;
}

QString TFormFicheFiscale::TexteMontant(const QString& Libelle, double Valeur)
{
    return QELFormater::Nombre(Valeur, Libelle == NbBulletins ? atcMonnetaireSansZeroEtCts : atcMonnetaireSansZero);
}

void TFormFicheFiscale::Charger()
{
    const TParamsEdition& p = *Params();
    ChargerStructure(DefTable());
    int jour = 0, mois = 0;
    DecodeDate(p.PeriodeDeb(), FAnnee, mois, jour);
    {
        TCalculFiscIndiv calcul(KbmMemTable(), FAnnee, p.BaseCPaie(), p.BaseDossier());
        calcul.RenseignerKbmEditionPourFicheFiscale(p.Etabs().IdsSel);
    }
    if (KbmMemTable().IsEmpty())
        throw ERienAImprimerException();
    FLibelleDossier = p.Infos().Dossier.Code + u" - "_s + p.Infos().Dossier.RaisonSociale + u' ';
    ConstruireRapport();
}

QString TFormFicheFiscale::Etablissement()
{
    // Read for the row the page starts with: a page header prints before
    // the group header of the establishment that opens the page.
    const int id = StrToIntDef(Champ("ETAB_ID"), 0);
    auto e = FEtablissements.find(id);
    if (e == FEtablissements.end()) {
        const std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
            Params()->BaseDossier(),
            u"SELECT ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB_ID"_s, false);
        q->ParamByName(u"ETAB_ID"_s).SetAsInteger(id);
        q->Open();
        e = FEtablissements
                .emplace(id,
                         q->FieldByName(u"ETAB_MATRICULE"_s)->AsString() + u' '
                             + q->FieldByName(u"ETAB_LIBELLE"_s)->AsString())
                .first;
    }
    return e->second;
}

void TFormFicheFiscale::ConstruireRapport()
{
    const qreal largeur = PreparerPaysage();
    if (largeur == 0)
        return;
    TQuickRep& r = Rapport();
    ConstruireEntetePage(largeur);
    TQRGroupe& groupe = r.AjouterGroupe(0, [this](TQuickRep&) -> QVariant { return QVariant(Champ("ETAB_ID")); });
    groupe.NouvellePage = true;
    groupe.Pied(4).Ajouter<TQRForme>(QRectF(0, 1, largeur, 2), fqLigneHorizontale);
    ConstruireDetail(largeur);
    AjouterPiedPage(largeur);
}

void TFormFicheFiscale::ConstruireEntetePage(qreal Largeur)
{
    TQRBande& entete = AjouterEntetePage(
        Largeur, 92, [] { return u"Fiche fiscale"_s; }, [this] { return u"Année %1"_s.arg(FAnnee); },
        [this] { return FLibelleDossier; });
    AjouterTexte(
        entete, QRectF(0, 50, Largeur, 16),
        [this](TQuickRep&) -> QString { return u"Etablissement "_s + Etablissement(); }, 10, true);
    MiseEnPageFiche::AjouterEntetes(entete, 70, MiseEnPageFiche::TColonnes(Largeur), [this] { return FAnnee; });
    entete.Ajouter<TQRForme>(QRectF(0, 88, Largeur, 2), fqLigneHorizontale);
}

void TFormFicheFiscale::ConstruireDetail(qreal Largeur)
{
    using namespace MiseEnPageFiche;
    TQRBande& detail = Rapport().AjouterBande(rbDetail, HauteurDetail);
    auto& ligne = detail.Ajouter<TQRForme>(QRectF(0, 0, Largeur, 1), fqLigneHorizontale);
    ligne.SetVisible(false);
    auto& libelle = AjouterTexte(
        detail, QRectF(2, 1, TColonnes(Largeur).LargeurLibelle - 4, HauteurDetail - 2),
        [this](TQuickRep&) -> QString { return Champ("LIBELLE"); }, 8, true);
    libelle.SetNom(u"QRDBTextLIBELLE"_s);
    const std::vector<TQRTexteDonnee*> montants =
        AjouterMontants(detail, HauteurDetail, TColonnes(Largeur), [this](const QString& Nom) -> QString {
            TField* f = KbmMemTable().FieldByName(Nom);
            return f->IsNull() ? QString() : TexteMontant(Champ("LIBELLE"), f->AsCurrency().ToDouble());
        });
    detail.Couleur = QColor(Qt::white);
    detail.BeforePrint = [this, &ligne, &libelle, montants](TQRBande& Bande, bool&) {
        const QString texte = Champ("LIBELLE");
        const bool net = texte == NetAPayer;
        const bool titre = EstTitre(texte);
        libelle.Couleur = net || titre ? BleuTexte : QColor(Qt::black);
        for (TQRTexteDonnee* m : montants)
            m->Alignement = texte == NbBulletins ? Qt::AlignHCenter : Qt::AlignRight;
        // The four other headings keep the amounts' style of the row before.
        if (titre)
            return;
        ligne.SetVisible(net);
        Bande.Couleur = net ? BleuFond : QColor(Qt::white);
        for (TQRTexteDonnee* m : montants) {
            m->Police = PoliceArial(8, net);
            m->Couleur = net ? BleuTexte : QColor(Qt::black);
        }
    };
}
