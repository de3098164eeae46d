// The employees grid's context menu as a table: the facts of a row and its
// period give the items shown, in menu order, under their captions; the
// web pages' addresses; the exit date read against the period.
#include "console/gestion/ReglesMenuSalaries.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using R = TReglesMenuSalaries;

// The captions of the visible items are joined with a bar, the separator written as a dash, so one
// string comparison checks presence, order and wording together. F.Contrat goes to Libelle because
// the same item reads differently on the two kinds of row, such as "Recalculer bulletin" and
// "Recalculer bulletins".
QString Rendu(const TFaitsMenuSalaries& F)
{
    const R::TVisibles v = R::Visibles(F);
    QStringList items;
    // The enum's numeric order is the menu order, so moving an element in the enum changes the
    // expected strings below.
    for (int e = 0; e < R::NbElements; ++e)
        if (v[static_cast<size_t>(e)])
            items << (e == R::SeparateurEditions ? u"-"_s : R::Libelle(static_cast<R::TElement>(e), F.Contrat));
    return items.join(u'|');
}

// Starting facts for a contract row: the period shown is the current one and the other facts keep
// their defaults, so a case states just what it changes.
TFaitsMenuSalaries Contrat()
{
    TFaitsMenuSalaries f;
    f.Contrat = true;
    f.Periode = u"202403"_s;
    f.PeriodeEnCours = u"202403"_s;
    return f;
}

// Built on Contrat() so that both kinds of row share the same periods.
TFaitsMenuSalaries Etablissement()
{
    TFaitsMenuSalaries f = Contrat();
    f.Contrat = false;
    f.Noeud = true;
    return f;
}

// These items are expected for a contract in whatever state the cases put it.
const QString FichesContrat = u"Fiche contrat|Fiche salarié|Variables contrat|Contrats de travail|Supprimer contrat"_s;
const QString FinEtab = u"Contrats de travail|-|Editions sur l'établissement"_s;

} // namespace

TEST(ReglesMenuSalaries, ElementsEtLibellesSelonLaLigne)
{
    struct Cas
    {
        const char* Nom;
        // Applied to a fresh starting row, after Contrat() or Etablissement() has filled it.
        std::function<void(TFaitsMenuSalaries&)> Faits;
        bool SurContrat;
        QString Attendu;
    };
    // The return type is spelled out so that the lambda gives a real QString even where Qt's
    // string builder makes + return a proxy holding references.
    const auto contrat = [](const QString& Suite) -> QString { return FichesContrat + u'|' + Suite; };
    // The second bar is added only when Milieu has items; otherwise two bars in a row would read
    // as an item without a caption.
    const auto etab = [](const QString& Milieu) -> QString {
        return u"Fiche établissement|"_s + Milieu + (Milieu.isEmpty() ? u""_s : u"|"_s) + FinEtab;
    };
    const QString aValider = u"Recalculer bulletin|Valider bulletin|Rouvrir la saisie"_s;
    const QList<Cas> cas{
        {"contrat non calculé", [](auto&) {}, true, contrat(aValider)},
        {"contrat calculé non vu",
         [](auto& f) { f.ImagePrevisualisation = true; },
         true,
         contrat(u"Visualiser bulletin|Bulletin vu|"_s + aValider)},
        {"contrat calculé vu",
         [](auto& f) {
             f.ImagePrevisualisation = true;
             f.Vu = true;
         },
         true,
         contrat(u"Visualiser bulletin|Bulletin non vu|"_s + aValider)},
        {"contrat validé",
         [](auto& f) {
             f.ImagePrevisualisation = true;
             f.Vu = true;
             f.Valide = true;
         },
         true,
         contrat(u"Visualiser bulletin|Bulletin non vu|Dévalider bulletin"_s)},
        {"contrat validé, période passée dont la suivante est calculée",
         [](auto& f) {
             // A validated contract would offer "Dévalider bulletin", but 202402 is before 202403
             // and the next period has 2 payslips, so the item goes. FichesContrat is used bare
             // because contrat() would leave a trailing bar.
             f.Valide = true;
             f.Periode = u"202402"_s;
             f.BulletinsPeriodeSuivante = 2;
         },
         true, FichesContrat},
        {"période suivante calculée mais période affichée courante",
         [](auto& f) { f.BulletinsPeriodeSuivante = 2; }, true, contrat(aValider)},
        {"sortie dans la période",
         [](auto& f) { f.DateSortie = u"10/03/2024"_s; },
         true,
         contrat(aValider + u"|Calculer la DSN fin de contrat unique"_s)},
        {"sortie un autre mois", [](auto& f) { f.DateSortie = u"10/02/2024"_s; }, true, contrat(aValider)},
        {"sortie un autre mois, contrat rappelé",
         [](auto& f) {
             // February is outside 202403, so Rappele is what brings the DSN item back. Rappele
             // without an exit date does not, as the next case shows.
             f.DateSortie = u"10/02/2024"_s;
             f.Rappele = true;
         },
         true,
         contrat(aValider + u"|Calculer la DSN fin de contrat unique"_s)},
        {"rappelé sans sortie", [](auto& f) { f.Rappele = true; }, true, contrat(aValider)},
        {"établissement noeud sans rien", [](auto&) {}, false, etab(QString())},
        {"établissement à valider",
         [](auto& f) {
             f.ImagePrevisualisation = true;
             f.ImageValidation = true;
         },
         false,
         etab(u"Visualiser bulletin|Recalculer bulletins|Valider bulletins|Rouvrir la saisie"_s)},
        {"établissement tout validé",
         [](auto& f) {
             // With UnValide set and ImageValidation left unset, the items for validating give way
             // to "Dévalider bulletins".
             f.ImagePrevisualisation = true;
             f.ImageVirement = true;
             f.UnValide = true;
         },
         false,
         etab(u"Visualiser bulletin|Dévalider bulletins|Calculer la DSN"_s)},
        {"établissement sans contrat", [](auto& f) { f.Noeud = false; }, false, etab(u"Calculer la DSN"_s)},
        {"établissement avec bulletins et acomptes",
         [](auto& f) {
             f.PresenceBulletins = true;
             f.PresenceAcomptes = true;
         },
         false,
         etab(u"Virement de salaires|Virement des acomptes"_s)},
        {"établissement, période passée dont la suivante est calculée",
         [](auto& f) {
             // Both validation facts are set, yet only "Valider bulletins" remains: recalculating,
             // unvalidating and reopening are withdrawn once a past period's successor is
             // calculated.
             f.ImageValidation = true;
             f.UnValide = true;
             f.Periode = u"202401"_s;
             f.BulletinsPeriodeSuivante = 1;
         },
         false,
         etab(u"Valider bulletins"_s)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TFaitsMenuSalaries f = c.SurContrat ? Contrat() : Etablissement();
        c.Faits(f);
        EXPECT_EQ(Rendu(f), c.Attendu);
    }
}

TEST(ReglesMenuSalaries, SortieDansLaPeriode)
{
    // The date is day/month/year and the period year then month, so 31/03/2024 falls in 202403.
    EXPECT_TRUE(R::SortieDansPeriode(u"31/03/2024"_s, u"202403"_s));
    EXPECT_FALSE(R::SortieDansPeriode(u"31/03/2023"_s, u"202403"_s));
    // This is 3 December: read month first, it would wrongly match March.
    EXPECT_FALSE(R::SortieDansPeriode(u"03/12/2024"_s, u"202403"_s));
    EXPECT_FALSE(R::SortieDansPeriode(QString(), u"202403"_s));
}

TEST(ReglesMenuSalaries, AdressesDesPages)
{
    // The base already has a query, so the parameters are appended with an ampersand. Their order
    // counts, as whole strings are compared.
    const QString base = u"https://paie.essai/dossier?CODE=DOS001"_s;
    EXPECT_EQ(R::UrlEtablissement(base, 2), base + u"&IDETABLISSEMENT=2&NIVEAU=FICHE-ETAB"_s);
    EXPECT_EQ(R::UrlSalarie(base, 7), base + u"&IDSALARIE=7&NIVEAU=FICHE-SALARIE"_s);
    EXPECT_EQ(R::UrlContrat(base, 7, 13), base + u"&IDSALARIE=7&IDCONTRAT=13&NIVEAU=FICHE-CONTRAT"_s);
    EXPECT_EQ(R::UrlVariablesContrat(base, 13), base + u"&IDCONTRAT=13&NIVEAU=VAR-CTT"_s);
}
