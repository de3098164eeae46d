/*
 * Builds the bands the paid-leave reports share and keeps the state of one printing.
 * CommencerImpression has to run before the pages, since it resets what MarquerEntetePage compares
 * and sets the title and month line. The header texts read those members as they print, so bands
 * built once by ConstruireRapport serve later printings in another mode.
 */
#include "payroll/editions/conges/RapportCP.h"

#include "data/datasets/Field.h"
#include "payroll/editions/communs/ControlesEdition.h"
#include "reports/quickrep/QRBande.h"
#include "reports/quickrep/QuickRep.h"
#include "ui/theme/Couleur.h"

#include <memory>

using namespace Qt::StringLiterals;

QColor TFormRapportCP::CouleurGroupe()
{
    return VersQColor(16643053);
}

QColor TFormRapportCP::CouleurTotal()
{
    return VersQColor(11302944);
}

QString TFormRapportCP::Texte(const QString& Champ)
{
    return KbmMemTable().FieldByName(Champ)->AsString();
}

Currency TFormRapportCP::Montant(const QString& Champ)
{
    return KbmMemTable().FieldByName(Champ)->AsCurrency();
}

int TFormRapportCP::Entier(const QString& Champ)
{
    return KbmMemTable().FieldByName(Champ)->AsInteger();
}

QString TFormRapportCP::Nombre(Currency Valeur, TQELTypeChamp Format)
{
    // The raw integer counts ten-thousandths: 125000 is formatted as 12.5.
    return QELFormater::Nombre(double(Valeur.Valeur) / 10000, Format);
}

void TFormRapportCP::CommencerImpression(const QString& TitreSolde, const QString& TitreDetail, const QString& TitreNM1)
{
    // Without this reset, a second printing opening on the establishment that closed the last one
    // would be marked as a continuation.
    FIdEtab.clear();
    FSuite = false;
    // The mode is taken first because EnDetail and EnNM1 below read it.
    FPeriodeCp = TParamsEditionCp::TPeriodeCp(Params()->PeriodeCp());
    FTitre = EnDetail() ? TitreDetail : EnNM1() ? TitreNM1 : TitreSolde;
    TQELMemTable& t = KbmMemTable();
    t.First();
    FMillesime = u"Mois de "_s + (t.IsEmpty() ? QString() : Texte(EnNM1() ? u"PeriodeNM1"_s : u"PeriodeEnCours"_s));
}

void TFormRapportCP::MarquerEntetePage()
{
    if (KbmMemTable().IsEmpty())
        return;
    const QString etab = Texte(u"EtabId"_s);
    // Compare before storing: successive headers on establishments 3, 3 and 5 give false, true,
    // false.
    FSuite = etab == FIdEtab;
    FIdEtab = etab;
}

void TFormRapportCP::AjouterHautEntete(TQRBande& Entete, qreal Largeur)
{
    using EditionsPaie::AjouterTexte;
    AjouterTexte(
        Entete, QRectF(0, 0, Largeur, 14),
        [this](TQuickRep&) -> QString {
            const TInfosEdition& i = ParamsGen()->Infos();
            return i.Dossier.Code + u" - "_s + i.Dossier.RaisonSociale;
        },
        8);
    AjouterTexte(
        Entete, QRectF(0, 16, Largeur, 22), [this](TQuickRep&) -> QString { return FTitre; }, 14, true,
        Qt::AlignHCenter)
        .SetNom(u"QRLabelTitre"_s);
    AjouterTexte(
        Entete, QRectF(0, 40, Largeur, 16), [this](TQuickRep&) -> QString { return FMillesime; }, 10, true,
        Qt::AlignHCenter)
        .SetNom(u"QRLabelMillesime"_s);
}

void TFormRapportCP::AjouterPied(qreal Largeur)
{
    EditionsPaie::AjouterPiedPage(Rapport(), Largeur, [this] { return ParamsGen()->Infos().Cabinet.RaisonSociale; });
}

void TFormRapportCP::RendreLignesVariables(TQRBande& Bande, std::vector<TLigneAnnee> Lignes)
{
    // The controls of a hidden line are moved too, but y does not advance, so the next visible
    // line takes the same top. With three lines and the second hidden, the tops are 0, 14 and 14
    // and the band is 28 high.
    Bande.BeforePrint = [&Bande, lignes = std::move(Lignes)](TQRBande&, bool& Imprimer) {
        qreal y = 0;
        for (const TLigneAnnee& l : lignes) {
            const bool visible = l.Visible();
            for (TQRTexteControle* c : l.Controles) {
                c->SetVisible(visible);
                QRectF zone = c->Zone();
                zone.moveTop(y);
                c->SetZone(zone);
            }
            if (visible)
                y += HauteurLigne;
        }
        Bande.SetHauteur(y);
        Imprimer = y > 0;
    };
}

void TFormRapportCP::ConstruireRapport(QPageLayout::Orientation Orientation)
{
    TQuickRep& r = Rapport();
    // Existing groups are the sign that the bands are built, so the derived builders must add at
    // least one; a later call's orientation is ignored.
    if (!r.Groupes().empty())
        return;
    r.SetPapier(QPageSize::A4, Orientation);
    const qreal largeur = r.Corps().width();
    ConstruireEntete(largeur);
    ConstruireContrat(largeur);
    AjouterPied(largeur);
}

void TFormRapportCP::MarquerTotaux(const std::vector<TQRTexteControle*>& Textes) const
{
    // Both branches set weight and colour, as the controls keep the look of the previous printing.
    for (TQRTexteControle* t : Textes) {
        t->Police.setBold(EnDetail());
        t->Couleur = EnDetail() ? CouleurTotal() : QColor(Qt::black);
    }
}
