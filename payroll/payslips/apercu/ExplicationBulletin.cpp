/*
 * Turns the stored lines of one payslip into the rows and cells of three grids. Charger reads the
 * contract and payslip states, then the lines once, and passes those lines to three fillers: pay
 * rows with the net block, totals, and paid-leave counters. The contract must be read before the
 * rows are filled, since its TaxeSalVisible flag decides whether some of them appear. Lines are
 * found by rubric number, and a missing one leaves its cells empty instead of failing. The text
 * methods then format the stored amounts for display.
 */
#include "payroll/payslips/apercu/ExplicationBulletin.h"

#include "console/serveur/QELPaieDatabase.h"
#include "data/tables/QELQuery.h"

#include <QSet>

#include <cstdlib>

#include <map>

namespace {

// One stored line of the payslip.
struct TLigne
{
    int RubId = 0;
    QString Libelle;
    QString Explication;
    QString Excedent;
    bool Forfait = false;
    bool Crds = false;
    std::array<Currency, 10> Mt{};
};

// N is the number in the column name, from 1 to 10: Mt(l, 1) is LB_R_MT_1, held at index 0. The
// index is not checked, so 0 or 11 would read outside the array.
Currency Mt(const TLigne& Ligne, int N)
{
    return Ligne.Mt[size_t(N - 1)];
}

// The sort by rubric, then line id, sets the order of the printed rows and makes Trouver return
// the lowest line id when a rubric occurs several times.
std::vector<TLigne> LireLignes(const TQELPaieDatabase& Dossier, int BulId)
{
    // The columns the grids show, not the whole line.
    const auto q = Dossier.CreerQuery(
        QStringLiteral("SELECT RUB_ID, LB_LIBELLE, LB_MEMO_EXPL, LB_EXCEDENT, LB_B_FORF_SOC, LB_B_CRDS, LB_R_MT_1, "
                       "LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, LB_R_MT_9, "
                       "LB_R_MT_10 FROM LIGNE_BULLETIN WHERE BUL_ID = :BUL ORDER BY RUB_ID, LB_ID"),
        {{QStringLiteral("BUL"), BulId}});
    // The fields are looked up by name once, before the loop, rather than for each row; they
    // belong to the query and must not be used after it is gone.
    std::array<TField*, 10> mt{};
    for (int i = 0; i < 10; ++i)
        mt[size_t(i)] = q->FieldByName(QStringLiteral("LB_R_MT_") + QString::number(i + 1));
    TField* rub = q->FieldByName(QStringLiteral("RUB_ID"));
    TField* lib = q->FieldByName(QStringLiteral("LB_LIBELLE"));
    TField* expl = q->FieldByName(QStringLiteral("LB_MEMO_EXPL"));
    TField* exc = q->FieldByName(QStringLiteral("LB_EXCEDENT"));
    TField* forf = q->FieldByName(QStringLiteral("LB_B_FORF_SOC"));
    TField* crds = q->FieldByName(QStringLiteral("LB_B_CRDS"));
    std::vector<TLigne> lignes;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigne l;
        l.RubId = rub->AsInteger();
        l.Libelle = lib->AsString();
        l.Explication = expl->AsString();
        l.Excedent = exc->AsString();
        l.Forfait = forf->AsBoolean();
        l.Crds = crds->AsBoolean();
        for (size_t i = 0; i < 10; ++i)
            l.Mt[i] = mt[i]->AsCurrency();
        lignes.push_back(std::move(l));
    }
    return lignes;
}

using TRubriques = TExplicationBulletin::TRubriquesImprimees;

// Printed and bold flags of the rubrics of the common base (absent: neither);
// Condition narrows them.
TRubriques LireImpressions(const TQELPaieDatabase& Commun, const QString& Condition)
{
    TRubriques rubriques;
    const auto q = Commun.CreerQuery(
        QStringLiteral("SELECT RUB_ID, RUB_B_IMPRIMER, RUB_B_IMPRIMER_GRAS FROM RUBRIQUE") + Condition);
    for (q->First(); !q->Eof(); q->Next())
        rubriques[q->FieldByName(QStringLiteral("RUB_ID"))->AsInteger()] = {
            q->FieldByName(QStringLiteral("RUB_B_IMPRIMER"))->AsBoolean(),
            q->FieldByName(QStringLiteral("RUB_B_IMPRIMER_GRAS"))->AsBoolean()};
    return rubriques;
}

// Those of the rubrics the lines use.
TRubriques LireRubriques(const TQELPaieDatabase& Commun, const std::vector<TLigne>& Lignes)
{
    // The set keeps one id per rubric, as several lines can share the same one.
    QSet<int> ids;
    for (const TLigne& l : Lignes)
        ids.insert(l.RubId);
    // A payslip without lines stops here, because an empty "IN ()" list is not valid SQL.
    if (ids.isEmpty())
        return {};
    QStringList liste;
    for (int id : ids)
        liste << QString::number(id);
    // Whole numbers read from the base: nothing of the user's goes in.
    return LireImpressions(Commun, QStringLiteral(" WHERE RUB_ID IN (%1)").arg(liste.join(u',')));
}

// Returns the first line of the rubric, or null when the payslip has none. The pointer refers into
// the vector, so it holds only while the vector is left unchanged.
const TLigne* Trouver(const std::vector<TLigne>& Lignes, int RubId)
{
    for (const TLigne& l : Lignes)
        if (l.RubId == RubId)
            return &l;
    return nullptr;
}

// A net row is bold and carries its amount in the employee amount column; the other amount columns
// stay unset and therefore print blank.
TRangeeRubrique RangeeNet(const QString& Libelle, int RubId, Currency Montant)
{
    TRangeeRubrique r;
    r.RubId = RubId;
    r.Libelle = Libelle;
    r.Gras = true;
    r.Montants[cmMontantSalarial] = Montant;
    return r;
}

void RemplirRubriques(TExplicationBulletin& E, const std::vector<TLigne>& Lignes, const TRubriques& Rubriques)
{
    for (const TLigne& l : Lignes) {
        // The withholding tax and the rubrics from RubriqueNet upwards are kept out of the
        // ordinary rows: the net block below, the totals and the leave counters look up the ones
        // they need themselves.
        if (l.RubId >= TExplicationBulletin::RubriqueNet || l.RubId == TExplicationBulletin::RubriquePas)
            continue;
        const auto it = Rubriques.find(l.RubId);
        if (it == Rubriques.end() || !it->second.Imprimer)
            continue;
        // Base, employee amount and employer amount must all be zero for the line to be dropped; a
        // rate alone does not keep it.
        if (Mt(l, 1).Valeur == 0 && Mt(l, 3).Valeur == 0 && Mt(l, 6).Valeur == 0)
            continue;
        // These four rubrics show only when the contract's TaxeSalVisible flag is set, which is
        // why Charger reads the contract first.
        if (l.RubId >= 4982 && l.RubId <= 4985 && !E.TaxeSalVisible)
            continue;
        TRangeeRubrique r;
        r.RubId = l.RubId;
        r.Libelle = l.Libelle;
        r.Forfait = l.Forfait;
        r.Csg = l.Crds;
        r.Excedent = l.Excedent;
        // The gross row gets a zero base, which Texte then shows as blank.
        r.Montants[cmBase] = l.RubId == TExplicationBulletin::RubriqueBrut ? Currency{} : Mt(l, 1);
        r.Montants[cmTauxSalarial] = Mt(l, 2);
        r.Montants[cmMontantSalarial] = Mt(l, 3);
        r.Montants[cmTauxPatronal] = Mt(l, 5);
        r.Montants[cmMontantPatronal] = Mt(l, 6);
        r.Explication = l.Explication;
        r.Gras = it->second.Gras;
        E.Rubriques.push_back(std::move(r));
    }
    // Fixed places after the last line row L: L+1 the net before the tax,
    // L+2 the tax when it has a rate, then the net after the tax and the
    // net social amount; a place whose rubric is absent stays empty.
    const size_t fin = E.Rubriques.size();
    // All four places are added whether used or not, so the row count is always the number of pay
    // rows plus RangeesNet. Unused places keep rubric 0 and unset amounts.
    E.Rubriques.resize(fin + TExplicationBulletin::RangeesNet);
    const TLigne* net = Trouver(Lignes, TExplicationBulletin::RubriqueNet);
    const TLigne* pas = Trouver(Lignes, TExplicationBulletin::RubriquePas);
    const bool avecPas = pas && Mt(*pas, 2).Valeur != 0;
    // With 12 pay rows and a tax rate, row 12 is the net before tax, 13 the tax, 14 the net after
    // tax and 15 the net social. Without a rate the last two move up to 13 and 14, and 15 stays
    // empty.
    const size_t apres = fin + (avecPas ? 2 : 1);
    if (net) {
        E.Rubriques[fin] =
            RangeeNet(TExplicationBulletin::LibelleNetAvantPas, TExplicationBulletin::RubriqueNet, Mt(*net, 8));
        E.Rubriques[apres] =
            RangeeNet(TExplicationBulletin::LibelleNetApresPas, TExplicationBulletin::RubriqueNet, Mt(*net, 7));
    }
    if (avecPas) {
        TRangeeRubrique& r = E.Rubriques[fin + 1];
        r.RubId = pas->RubId;
        r.Libelle = pas->Libelle;
        r.Explication = pas->Explication;
        r.Montants[cmBase] = Mt(*pas, 1);
        r.Montants[cmTauxSalarial] = Mt(*pas, 2);
        // The tax is shown without its sign, whichever way it is stored.
        r.Montants[cmMontantSalarial] = Currency{std::abs(Mt(*pas, 3).Valeur)};
    }
    if (const TLigne* social = Trouver(Lignes, TExplicationBulletin::RubriqueNetSocial))
        E.Rubriques[apres + 1] =
            RangeeNet(TExplicationBulletin::LibelleNetSocial, TExplicationBulletin::RubriqueNetSocial, Mt(*social, 6));
    // Looks for the first net row that follows neither the tax nor another net row, which is the
    // net before tax. When the payslip has no net line nothing matches and RangeeFiletNet keeps
    // -1.
    for (size_t i = 0; i < E.Rubriques.size(); ++i) {
        const int precedente = i > 0 ? E.Rubriques[i - 1].RubId : 0;
        if (E.Rubriques[i].RubId == TExplicationBulletin::RubriqueNet && precedente != TExplicationBulletin::RubriquePas
            && precedente != TExplicationBulletin::RubriqueNet) {
            E.RangeeFiletNet = int(i);
            break;
        }
    }
}

// Row 0 takes amounts 1 to 6 of the net line and row 1 those of the cumulative line. A missing
// line leaves its row unset, which differs from zero.
void RemplirCumuls(TExplicationBulletin& E, const std::vector<TLigne>& Lignes)
{
    const int rubriques[] = {TExplicationBulletin::RubriqueNet, TExplicationBulletin::RubriqueCumul};
    for (size_t r = 0; r < 2; ++r)
        if (const TLigne* l = Trouver(Lignes, rubriques[r]))
            for (int c = 0; c < TExplicationBulletin::ColonnesCumul; ++c)
                E.Cumuls[r][size_t(c)] = Mt(*l, c + 1);
}

void RemplirCP(TExplicationBulletin& E, const std::vector<TLigne>& Lignes)
{
    enum
    {
        EnCours,
        N,
        NM1
    };
    // Legal and agreement columns alternate, so adding an offset of 1 to a legal column gives its
    // agreement counterpart: Pris is 2 and PrisCCN is 3.
    enum
    {
        Acquis,
        AcquisCCN,
        Pris,
        PrisCCN,
        Solde,
        SoldeCCN
    };
    const auto ecrire = [&E](int Rangee, int Colonne, Currency Valeur) {
        E.CP[size_t(Rangee)][size_t(Colonne)] = TExplicationBulletin::TexteJours(Valeur);
    };
    // The three counters of a year: acquired, taken and their balance.
    const auto annee = [&](const TLigne& l, int Rangee, int Decalage) {
        ecrire(Rangee, Acquis + Decalage, Mt(l, 1));
        ecrire(Rangee, Pris + Decalage, Mt(l, 2));
        ecrire(Rangee, Solde + Decalage, Mt(l, 1) - Mt(l, 2));
    };
    // The counted days share one cell in the first row, and the two line breaks push the figure
    // down to its third line.
    const auto decomptes = [&E](const TLigne& l) {
        E.CP[0][TExplicationBulletin::ColonneDecomptes] =
            QStringLiteral("\n\n") + TExplicationBulletin::TexteJours(Mt(l, 5));
    };
    // The same order for the legal counters, then those of the agreement.
    for (const int decalage : {0, 1}) {
        const bool ccn = decalage == 1;
        if (const TLigne* l = Trouver(Lignes, ccn ? 9986 : 9983))
            decomptes(*l);
        if (const TLigne* l = Trouver(Lignes, ccn ? 9976 : 9973)) {
            ecrire(EnCours, Acquis + decalage, Mt(*l, 1));
            ecrire(EnCours, Pris + decalage, Mt(*l, 2));
        }
        if (const TLigne* l = Trouver(Lignes, ccn ? 9971 : 9963))
            annee(*l, NM1, decalage);
        // This line feeds two rows: its third amount is the balance of the current row, whose
        // other two counters come from the line read above, and its first two amounts make the
        // whole N row.
        if (const TLigne* l = Trouver(Lignes, ccn ? 9972 : 9953)) {
            ecrire(EnCours, Solde + decalage, Mt(*l, 3));
            annee(*l, N, decalage);
        }
    }
}

} // namespace

// Two decimals with grouped thousands. Texte recognises a zero by the exact text "0,00", so a
// change of format here must be carried over there.
QString TExplicationBulletin::TexteMontant(Currency Valeur)
{
    return Format(QStringLiteral("%n"), {Valeur.ToDouble()});
}

QString TExplicationBulletin::TexteTaux(Currency Valeur)
{
    return Format(QStringLiteral("%.4n"), {Valeur.ToDouble()});
}

// Unlike the amounts, day counts have no thousands separator.
QString TExplicationBulletin::TexteJours(Currency Valeur)
{
    return Format(QStringLiteral("%.2f"), {Valeur.ToDouble()});
}

// The zero test is made on the formatted text, so an amount that rounds to "0,00" is blank too. An
// unset amount is blank on every row, including the tax and net rows, where a real zero stays
// visible.
QString TRangeeRubrique::Texte(TColonneMontant Colonne) const
{
    const std::optional<Currency>& v = Montants[size_t(Colonne)];
    if (!v)
        return QString();
    const bool taux = Colonne == cmTauxSalarial || Colonne == cmTauxPatronal;
    const QString texte = taux ? TExplicationBulletin::TexteTaux(*v) : TExplicationBulletin::TexteMontant(*v);
    const bool zeroVisible = RubId == TExplicationBulletin::RubriquePas || RubId == TExplicationBulletin::RubriqueNet;
    if (!zeroVisible && (texte == QStringLiteral("0,00") || texte == QStringLiteral("0,0000")))
        return QString();
    return texte;
}

// Tests the stored value rather than its text; an unset amount is not negative.
bool TRangeeRubrique::EstNegatif(TColonneMontant Colonne) const
{
    const std::optional<Currency>& v = Montants[size_t(Colonne)];
    return v && v->Valeur < 0;
}

TExplicationBulletin::TRubriquesImprimees TExplicationBulletin::LireRubriques(const TQELPaieDatabase& Commun)
{
    return LireImpressions(Commun, QString());
}

// A payslip whose contract is not found keeps the defaults: contract 0, state 0 and TaxeSalVisible
// false, so ValiderVisible is false. Rubriques is only read during the call, and when it is given
// the common base is not queried.
TExplicationBulletin TExplicationBulletin::Charger(const TQELPaieDatabase& Dossier, const TQELPaieDatabase& Commun,
                                                   int BulId, const TRubriquesImprimees* Rubriques)
{
    TExplicationBulletin e;
    e.BulId = BulId;
    {
        const auto q = Dossier.CreerQuery(
            QStringLiteral("SELECT C.CTT_ID, C.CTT_I_ETAT, C.CTT_B_TAXE_SAL_VISIBLE_BUL FROM CONTRAT C "
                           "INNER JOIN BULLETIN B ON B.CTT_ID = C.CTT_ID WHERE B.BUL_ID = :BUL"),
            {{QStringLiteral("BUL"), BulId}});
        if (!q->IsEmpty()) {
            e.ContratId = q->FieldByName(QStringLiteral("CTT_ID"))->AsInteger();
            e.EtatContrat = q->FieldByName(QStringLiteral("CTT_I_ETAT"))->AsInteger();
            e.TaxeSalVisible = q->FieldByName(QStringLiteral("CTT_B_TAXE_SAL_VISIBLE_BUL"))->AsBoolean();
        }
    }
    {
        const auto q = Dossier.CreerQuery(
            QStringLiteral("SELECT DSB_I_BUL_ETAT FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE BUL_ID = :BUL"),
            {{QStringLiteral("BUL"), BulId}});
        // No row for the payslip counts as state 0, which leaves ValiderActif true.
        e.EtatBulletin = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("DSB_I_BUL_ETAT"))->AsInteger();
    }
    const std::vector<TLigne> lignes = LireLignes(Dossier, BulId);
    if (Rubriques)
        RemplirRubriques(e, lignes, *Rubriques);
    else
        RemplirRubriques(e, lignes, ::LireRubriques(Commun, lignes));
    RemplirCumuls(e, lignes);
    RemplirCP(e, lignes);
    return e;
}
