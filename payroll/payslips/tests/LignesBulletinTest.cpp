// What the payslip documents print of a payslip's lines: the detailed
// payslip's selection, its long labels cut into continuation lines, its
// line fields page after page; the clarified payslip's merged, signed and
// headed records and their fields.
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "payroll/payslips/edition/BulletinClarifie.h"
#include "payroll/payslips/edition/ChampsBulletin.h"
#include "payroll/payslips/edition/LignesBulletin.h"
#include "reports/engine/CChampDynamique.h"

#include <gtest/gtest.h>

#include <QColor>

#include <map>
#include <optional>

namespace {

// Input and expected amounts both pass through this conversion, so comparisons are made between
// Currency values and not between doubles.
Currency Eur(double V)
{
    return Currency::FromDouble(V);
}

// A line record: rubric, label and amounts LB_R_MT_1 to LB_R_MT_6 (euros).
QStringList Ligne(int Rub, const QString& Libelle, std::initializer_list<double> Montants = {},
                  const QString& LibelleLong = QString())
{
    // The order of the columns has to match the indexes such as clLibelle and clMt1: number,
    // label, seven amounts, an empty column, the long label, then three zeros. Amounts not given
    // are zero, so {} makes a line without any amount.
    QStringList l;
    l << QString::number(Rub) << Libelle;
    std::vector<double> m(Montants);
    m.resize(7, 0);
    for (double v : m)
        l << TexteMontant(Eur(v));
    l << QString() << LibelleLong << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0");
    return l;
}

// Ajouter returns the index of the new record and LElements gives access to it by reference, so
// the assignment fills it in place.
TListeEnregistrement Liste(const std::vector<QStringList>& Lignes)
{
    TListeEnregistrement l;
    for (const QStringList& x : Lignes)
        l.LElements(l.Ajouter()) = x;
    return l;
}

// A source with no payslip data except the end of the period, so that what a field prints in these
// tests comes from the lines alone.
class SourceVide : public ISourceChampsBulletin
{
public:
    QString Valeur(const QString&) const override { return QString(); }
    QString Qualification(const QString&, const QString&) const override { return QString(); }
    QString CategorieEmploi(const QString&) const override { return QString(); }
    QString Convention(const QString&) const override { return QString(); }
    QStringList AdresseDossier() const override { return {}; }
    QString DateEntreeChaine() const override { return QString(); }
    QString DateSortieChaine() const override { return QString(); }
    QString FinPeriode() const override { return QStringLiteral("20250331"); }
    Currency TauxExonere(int, int) const override { return Currency{}; }
    Currency CumulExonere(int, int, Currency) const override { return Currency{}; }
};

// The rubric table of the tests: 4982 and 3999 known, 3999 not printed.
std::optional<TImpressionRubrique> Regles(int Rub)
{
    // Three kinds of answer are possible: known and printable, known but not printable, and no
    // value for a rubric the table does not have. No value does not hide a line: rubric 100 has
    // none and still prints.
    if (Rub == 4982 || Rub == 7030 || Rub == 2000)
        return TImpressionRubrique{true, Rub == 2000};
    if (Rub == 3999)
        return TImpressionRubrique{false, false};
    return std::nullopt;
}

TEST(LignesBulletin, LibelleLongCoupeEnMorceauxDeSoixanteCaracteres)
{
    QString texte;
    for (int i = 0; texte.size() < 150; ++i)
        texte += QStringLiteral("mot%1 ").arg(i);
    texte = texte.trimmed();
    // At least 149 characters remain after trimming, so the text cannot fit in two pieces.
    const QStringList pieces = DecouperLibelle(texte);
    ASSERT_EQ(pieces.size(), 3);
    QStringList mots;
    for (const QString& p : pieces) {
        SCOPED_TRACE(p.toStdString());
        // The leading blank belongs to the piece and sets the continuation off from ordinary
        // labels; callers that want the bare text trim it.
        EXPECT_TRUE(p.startsWith(u' '));
        // A piece stops at the first word that takes it past 60.
        EXPECT_LE(p.size() - p.split(u' ').last().size() - 1, 60);
        // Collects the words of all the pieces, so that the comparison after the loop shows that
        // no word was cut, lost or moved.
        mots += p.trimmed().split(u' ');
    }
    EXPECT_EQ(mots.join(u' '), texte);
    // A line break ends a piece, whatever its form.
    EXPECT_EQ(DecouperLibelle(QStringLiteral("un\r\ndeux\rtrois\nquatre")),
              QStringList({QStringLiteral(" un"), QStringLiteral(" deux"), QStringLiteral(" trois"),
                           QStringLiteral(" quatre")}));
    EXPECT_TRUE(DecouperLibelle(QString()).isEmpty());
}

TEST(LignesBulletin, SelectionDesLignesImprimees)
{
    struct Cas
    {
        const char* Nom;
        QStringList Ligne;
        bool TaxeVisible;
        bool Imprimee;
    };
    // A contribution with nothing but a rate is left out; with a base and an amount it prints.
    // Income tax at a zero rate is left out even with a base of 1500. A "#" label may print
    // without amounts, as 6990 does, but not on contribution 3000. Rubric 7030 stays out although
    // Regles calls it printable, and 4982 follows TaxeVisible.
    const Cas cas[] = {
        {"salaire de base", Ligne(100, "Salaire de base", {151.67, 11.65, 1766.96}), false, true},
        {"ligne nulle", Ligne(100, "Prime", {}), false, false},
        {"brut", Ligne(2000, "Salaire brut", {1766.96, 0, 1766.96}), false, true},
        {"cotisation au seul taux", Ligne(2100, "Vieillesse", {0, 0.4}), false, false},
        {"cotisation au taux patronal seul", Ligne(2100, "Vieillesse", {0, 0, 0, 0, 1.9}), false, false},
        {"cotisation avec base", Ligne(2100, "Vieillesse", {1766.96, 0.4, 7.07}), false, true},
        {"impôt au taux nul", Ligne(5105, "Impôt", {1500, 0, 0, 0, 0, 1}), false, false},
        {"impôt au taux non nul", Ligne(5105, "Impôt", {1500, 2.5, 37.5}), false, true},
        {"évolution", Ligne(7030, "Evolution", {1, 1, 1}), false, false},
        {"repos", Ligne(9040, "Boni", {0, 0, 90}), false, false},
        {"net à payer", Ligne(9950, "Net", {1, 1, 1}), false, false},
        {"libellé # sans montant", Ligne(6990, "#Absences", {}), false, true},
        {"libellé # de cotisation", Ligne(3000, "#Note", {}), false, false},
        {"taxe sur salaires cachée", Ligne(4982, "Taxe", {100, 4.25, 0, 0, 0, 4.25}), false, false},
        {"taxe sur salaires visible", Ligne(4982, "Taxe", {100, 4.25, 0, 0, 0, 4.25}), true, true},
        {"rubrique non imprimable", Ligne(3999, "Interne", {100, 1, 1}), false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Not const, because the selection also changes the lines it is given.
        TListeEnregistrement lignes = Liste({c.Ligne});
        TLignesDetail d;
        d.Selectionner(lignes, Regles, c.TaxeVisible);
        // An entry is the rubric number as text; a line that is left out adds nothing to the list.
        EXPECT_EQ(d.Entrees(), c.Imprimee ? QStringList{c.Ligne[0]} : QStringList{});
    }
    // The gross prints without its base.
    TListeEnregistrement brut = Liste({Ligne(2000, "Salaire brut", {1766.96, 0, 1766.96})});
    TLignesDetail d;
    d.Selectionner(brut, Regles, false);
    // The base of 1766.96 was cleared in the caller's own list, so code that still needs the base
    // has to read it before the selection.
    EXPECT_EQ(MontantTexte(brut.LElements(0)[clMt1]), Currency{});
}

TEST(LignesBulletin, LibelleBlancDevientLePremierMorceauSuiviDesSuites)
{
    QString texte;
    for (int i = 0; texte.size() < 150; ++i)
        texte += QStringLiteral("terme%1 ").arg(i);
    texte = texte.trimmed();
    const QStringList pieces = DecouperLibelle(texte);
    // The label is a single blank and the real text is in the long label column. The line after it
    // checks that the continuations come before the next rubric.
    TListeEnregistrement lignes = Liste({Ligne(6995, " ", {151.67}, texte), Ligne(7000, "Suivante", {1})});
    TLignesDetail d;
    d.Selectionner(lignes, Regles, false);
    QStringList attendues = {QStringLiteral("6995")};
    // The first piece is printed by the line itself, so the continuations are numbered from 0:
    // piece 1 is "+0_6995" and piece 2 is "+1_6995".
    for (int i = 1; i < pieces.size(); ++i)
        attendues << QStringLiteral("+%1_6995").arg(i - 1);
    attendues << QStringLiteral("7000");
    EXPECT_EQ(d.Entrees(), attendues);
    // The first piece is written into the line's label with a "+" in front and without its leading
    // blank, whereas TexteComplement returns the later pieces with theirs.
    EXPECT_EQ(lignes.LElements(0)[clLibelle], u'+' + pieces[0].trimmed());
    for (int i = 1; i < pieces.size(); ++i)
        EXPECT_EQ(d.TexteComplement(QStringLiteral("+%1_6995").arg(i - 1)), pieces[i]);
}

// The labels the LIB_L fields of every page print, white ones left out.
QStringList LibellesImprimes(TEvaluationBulletin& E, int Pages, int ParPage)
{
    QStringList imprimes;
    for (int p = 1; p <= Pages; ++p)
        for (int n = 1; n <= ParPage; ++n) {
            // A new field for each position, so that the white of an empty one cannot carry over
            // to the next.
            TCDyna champ;
            champ.SetTypeChamp(tcAlphaNum);
            champ.SetCode(QStringLiteral("LIB_L%1").arg(n));
            champ.SetNumeroDePageLocal(p);
            E.Evaluer(champ, false);
            // A position after the last entry is painted white and not removed, so the colour is
            // what tells it from a printed line.
            if (champ.FontColor() != QColor(Qt::white))
                imprimes << champ.EnChaine();
        }
    return imprimes;
}

TEST(LignesBulletin, ChaqueEntreeImprimeeUneFoisEtDansLOrdre)
{
    for (const int parPage : {35, 20})
        for (const int nombre : {0, 1, 35, 36, 71}) {
            SCOPED_TRACE(QStringLiteral("%1 entrées, %2 par page").arg(nombre).arg(parPage).toStdString());
            SourceVide source;
            TEvaluationBulletin e(source);
            QStringList attendus;
            for (int i = 0; i < nombre; ++i) {
                // Three digits make the labels distinct and easy to put in order, so a line that
                // is skipped, repeated or moved shows in the comparison.
                const QString libelle = QStringLiteral("Ligne %1").arg(i + 1, 3, 10, QLatin1Char('0'));
                e.Lignes().LElements(e.Lignes().Ajouter()) = Ligne(100 + i, libelle, {1});
                attendus << libelle;
            }
            e.Detail().Selectionner(e.Lignes(), Regles, false);
            // Set before any field is evaluated: the entry that LIB_L1 shows on page 2 depends on
            // how many lines page 1 holds, the 36th with 35 per page and the 21st with 20.
            e.SetLignesParPage(parPage);
            const int pages = NombrePages(int(e.Detail().Entrees().size()), parPage);
            e.SetNombrePages(pages);
            // Division rounded up: 71 entries need (71 + 34) / 35 = 3 pages, or (71 + 19) / 20 = 4
            // pages of 20, and no entry gives no page.
            EXPECT_EQ(pages, (nombre + parPage - 1) / parPage);
            EXPECT_EQ(LibellesImprimes(e, pages, parPage), attendus);
        }
}

TEST(LignesBulletin, ChampsDeLigneDetaillee)
{
    SourceVide source;
    TEvaluationBulletin e(source);
    // The evaluation asks this function whether a rubric is bold, so bold in the cases below comes
    // from here.
    e.Gras = [](int Rub) { return Rub == 2000; };
    e.Lignes().LElements(e.Lignes().Ajouter()) = Ligne(1500, "Retenue", {0, 0, -50});
    e.Lignes().LElements(e.Lignes().Ajouter()) = Ligne(1600, "Prime", {0, 0, 50});
    e.Lignes().LElements(e.Lignes().Ajouter()) = Ligne(2000, "#Salaire brut", {1800, 0, 1800});
    e.Lignes().LElements(e.Lignes().Ajouter()) = Ligne(2100, "Vieillesse", {1800, 0.4, 7.2, 0, 1.9, 34.2});
    e.Detail().Selectionner(e.Lignes(), Regles, false);
    ASSERT_EQ(e.Detail().Entrees().size(), 4);
    struct Cas
    {
        const char* Code;
        TTypeChamp Type;
        QString Valeur;
        bool Blanc;
        bool Gras;
    };
    const Cas cas[] = {
        {"RUB_L1", tcAlphaNum, QStringLiteral("1500"), false, false},
        {"GAINS_L1", tcMonnetaire, TexteMontant(Currency{}), true, false},
        {"RETENUES_L1", tcMonnetaire, TexteMontant(Eur(-50)), false, false},
        {"GAINS_L2", tcMonnetaire, TexteMontant(Eur(50)), false, false},
        {"RETENUES_L2", tcMonnetaire, TexteMontant(Currency{}), true, false},
        {"LIB_L3", tcAlphaNum, QStringLiteral("Salaire brut"), false, true},
        {"BASE_L3", tcMonnetaire, TexteMontant(Currency{}), true, true},
        {"GAINS_L3", tcMonnetaire, TexteMontant(Eur(1800)), false, true},
        {"RETENUES_L4", tcMonnetaire, TexteMontant(Eur(7.2)), false, false},
        {"TXPAT_L4", tcMonnetaire, TexteMontant(Eur(1.9)), false, false},
        {"MTPAT_L4", tcMonnetaire, TexteMontant(Eur(34.2)), false, false},
        {"MTSAL_L4", tcMonnetaire, TexteMontant(Eur(7.2)), false, false},
        {"LIB_L5", tcAlphaNum, QString(), true, false},
        {"BASE_L5", tcMonnetaire, QStringLiteral("0"), true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Code);
        TCDyna champ;
        champ.SetCode(QLatin1String(c.Code));
        champ.SetTypeChamp(c.Type);
        champ.SetNumeroDePageLocal(1);
        e.Evaluer(champ, false);
        // Amounts are read back and formatted again on both sides, so a plain "0" and a formatted
        // zero compare equal.
        EXPECT_EQ(c.Type == tcAlphaNum ? champ.EnChaine() : TexteMontant(MontantTexte(champ.EnChaine())),
                  c.Type == tcAlphaNum ? c.Valeur : TexteMontant(MontantTexte(c.Valeur)));
        EXPECT_EQ(champ.FontColor() == QColor(Qt::white), c.Blanc);
        EXPECT_EQ(champ.Font().bold(), c.Gras);
    }
}

// ---- Clarified payslip ----------------------------------------------------------------------------------

struct LigneClarifiee
{
    // A payslip line as stored, before any grouping. Categorie decides the heading, the printed
    // label and what the line may be merged with; Rub and Libelle matter when the category is
    // unknown.
    int Rub;
    const char* Libelle;
    int Categorie;
    double Base, TauxSal, MontantSal, TauxPat, MontantPat;
    const char* LibelleLong = "";
};

// Builds the table that Charger reads. The fields are declared before Open, and their names have
// to match those TBulletinClarifie looks for.
std::unique_ptr<TQELMemTable> Table(const std::vector<LigneClarifiee>& Lignes)
{
    auto t = std::make_unique<TQELMemTable>();
    t->AjouterChamp(ftInteger, QStringLiteral("RUB_ID"));
    t->AjouterChamp(ftString, QStringLiteral("LB_LIBELLE"), 255);
    for (int k = 1; k <= 9; ++k)
        t->AjouterChamp(ftCurrency, QStringLiteral("LB_R_MT_%1").arg(k));
    t->AjouterChamp(ftString, QStringLiteral("LB_MEMO_EXPL"), 255);
    t->AjouterChamp(ftString, QStringLiteral("LB_MEMO_LIB"), 255);
    t->AjouterChamp(ftInteger, QStringLiteral("LB_I_CODE_CLARIFIE"));
    t->Open();
    for (const LigneClarifiee& l : Lignes) {
        t->Append();
        t->FieldByName(QStringLiteral("RUB_ID"))->SetAsInteger(l.Rub);
        t->FieldByName(QStringLiteral("LB_LIBELLE"))->SetAsString(QString::fromUtf8(l.Libelle));
        // The array follows LB_R_MT_1 to LB_R_MT_9: base, employee rate, employee amount, an
        // unused fourth, employer rate, employer amount, then three unused. A value moved here
        // would land in another column of the payslip.
        const double m[] = {l.Base, l.TauxSal, l.MontantSal, 0, l.TauxPat, l.MontantPat, 0, 0, 0};
        for (int k = 1; k <= 9; ++k)
            t->FieldByName(QStringLiteral("LB_R_MT_%1").arg(k))->SetAsCurrency(Eur(m[k - 1]));
        t->FieldByName(QStringLiteral("LB_MEMO_LIB"))->SetAsString(QString::fromUtf8(l.LibelleLong));
        t->FieldByName(QStringLiteral("LB_I_CODE_CLARIFIE"))->SetAsInteger(l.Categorie);
        t->Post();
    }
    return t;
}

// What the clarified payslip prints: one "label | base | employee amount |
// employer amount" text per record.
QStringList Imprime(const TBulletinClarifie& B, const TListeEnregistrement& L)
{
    QStringList r;
    for (int i = 0; i < L.Count(); ++i) {
        const QStringList& l = L.LElements(i);
        // The rates are left out of the text, so a fault in a rate would not show here; the fields
        // test reads one through TAUX_L2.
        r << B.LibelleLigneClarifiee(l) + QStringLiteral(" | ") + TexteMontant(MontantTexte(l[ccBase]))
                + QStringLiteral(" | ") + TexteMontant(MontantTexte(l[ccMontantSal])) + QStringLiteral(" | ")
                + TexteMontant(MontantTexte(l[ccMontantPat]));
    }
    return r;
}

// Builds the expected text in the format of Imprime: a change to the separators or the columns has
// to be made in both.
QString T(const char* Libelle, double Base, double Sal, double Pat)
{
    return QString::fromUtf8(Libelle) + QStringLiteral(" | ") + TexteMontant(Eur(Base)) + QStringLiteral(" | ")
        + TexteMontant(Eur(Sal)) + QStringLiteral(" | ") + TexteMontant(Eur(Pat));
}

TEST(BulletinClarifie, RegroupeSigneEtTitre)
{
    struct Cas
    {
        const char* Nom;
        std::vector<LigneClarifiee> Lignes;
        // One text per printed record, headings and continuation lines included. Those appear as
        // records whose amounts are all zero.
        QStringList Attendu;
    };
    // Category 253 becomes one record even when the lines differ: 11 + 12.24 = 23.24, with the
    // base kept when it is common (2000) and set to zero when 2000 meets 1800. In category 121
    // different bases stay apart, and the second record repeats no label. Same base and same rates
    // are added in category 151: 63 + 63 = 126. CSG is stored positive and printed negative, 68.42
    // becoming -68.42. An unknown category keeps the line's own label.
    const Cas cas[] = {
        {"deux contributions patronales de taux et bases différents",
         {{4910, "Formation", 253, 2000, 0, 0, 0.55, 11}, {4920, "Apprentissage", 253, 1800, 0, 0, 0.68, 12.24}},
         {T("AUTRES CONTRIBUTIONS DUES PAR L'EMPLOYEUR", 0, 0, 23.24)}},
        {"deux contributions patronales de même base",
         {{4910, "Formation", 253, 2000, 0, 0, 0.55, 11}, {4920, "Apprentissage", 253, 2000, 0, 0, 0.68, 13.6}},
         {T("AUTRES CONTRIBUTIONS DUES PAR L'EMPLOYEUR", 2000, 0, 24.6)}},
        {"deux bases plafonnées",
         {{2200, "Vieillesse plafonnée", 121, 3925, 6.9, 270.83, 8.55, 335.59},
          {2210, "Vieillesse plafonnée bis", 121, 1000, 0, 0, 1.9, 19}},
         {T("RETRAITE", 0, 0, 0), T("     Sécurité Sociale plafonnée", 3925, 270.83, 335.59), T("", 1000, 0, 19)}},
        {"santé titrée une fois",
         {{2050, "Maladie", 60, 2000, 0, 0, 7, 140}, {2060, "Maladie bis", 60, 1000, 0, 0, 6, 60}},
         {T("SANTÉ", 0, 0, 0), T("     Sécurité sociale - Maladie Maternité Invalidité Décès", 2000, 0, 140),
          T("", 1000, 0, 60)}},
        {"CSG déductible négative",
         {{5080, "CSG", 263, 1000, 6.842, 68.42, 0, 0}},
         {T("CSG déductible de l'impôt sur le revenu", 1000, -68.42, 0)}},
        {"brut sans base, libellé long en deux lignes",
         {{100, "Salaire de base", 30, 151.67, 0, 1800, 0, 0, "Première ligne\nSeconde ligne"},
          {2000, "Salaire brut", 30, 1800, 0, 1800, 0, 0}},
         {T("Salaire de base", 151.67, 1800, 0), T("   Première ligne", 0, 0, 0), T("   Seconde ligne", 0, 0, 0),
          T("Salaire brut", 0, 1800, 0)}},
        {"catégorie inconnue", {{6000, "Transport", 999, 0, 0, 45, 0, 0}}, {T("Transport", 0, 45, 0)}},
        {"CSG en dernier",
         {{100, "Salaire", 30, 0, 0, 1800, 0, 0}, {5200, "CSG/CRDS", 273, 1000, 2.9, 29, 0, 0}},
         {T("Salaire", 0, 1800, 0), T("CSG/CRDS non déductible de l'impôt sur le revenu", 1000, -29, 0)}},
        {"même base même taux additionnés",
         {{3100, "Retraite T1", 151, 2000, 3.15, 63, 4.72, 94.4}, {4200, "CEG T1", 151, 2000, 3.15, 63, 4.72, 94.4}},
         {T("RETRAITE", 0, 0, 0), T("     Complémentaire Tranche 1", 2000, 126, 188.8)}},
    };
    // One object serves all the cases in turn, so Charger must keep nothing from the payslip
    // before, neither amounts nor headings already given.
    TBulletinClarifie b;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto t = Table(c.Lignes);
        TListeEnregistrement l;
        // The number is the payslip's id, which the refusal message quotes; l receives the records
        // to print.
        b.Charger(*t, 1, l);
        EXPECT_EQ(Imprime(b, l), c.Attendu);
    }
}

TEST(BulletinClarifie, SansLigneCategoriseeRefuse)
{
    TBulletinClarifie b;
    // The table is open and has all its fields but no record, so the refusal is about the lines
    // and not about the structure.
    const auto t = Table({});
    TListeEnregistrement l;
    try {
        b.Charger(*t, 42, l);
        FAIL() << "aucune ligne acceptée";
    } catch (const std::exception& e) {
        // The id in the message is the 42 given to Charger, as the empty table has no line to take
        // it from.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
            QStringLiteral("Impossible d'éditer un bulletin qui ne contient aucune ligne (ID : 42).")))
            << e.what();
    }
}

TEST(BulletinClarifie, ChampsDeLigneClarifiee)
{
    TBulletinClarifie b;
    // The gross gives a record bold in all its columns, the CSG one where only the label is bold.
    // The CSG amount changes sign while its rate of 6.8 stays positive.
    const auto t = Table({{2000, "Salaire brut", 30, 1800, 0, 1800, 0, 0}, {5080, "CSG", 263, 1000, 6.8, 68, 0, 0}});
    TListeEnregistrement l;
    b.Charger(*t, 1, l);
    struct Cas
    {
        const char* Code;
        TTypeChamp Type;
        QString Valeur;
        bool Blanc, Gras;
    };
    const Cas cas[] = {
        {"LIB_L1", tcAlphaNum, QStringLiteral("Salaire brut"), false, true},
        {"BASE_L1", tcMonnetaire, TexteMontant(Currency{}), true, true},
        {"MTSAL_L1", tcMonnetaire, TexteMontant(Eur(1800)), false, true},
        {"LIB_L2", tcAlphaNum, QStringLiteral("CSG déductible de l'impôt sur le revenu"), false, true},
        {"MTSAL_L2", tcMonnetaire, TexteMontant(Eur(-68)), false, false},
        {"TAUX_L2", tcMonnetaire, TexteMontant(Eur(6.8)), false, false},
        {"LIB_L3", tcAlphaNum, QString(), true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Code);
        TCDyna champ;
        champ.SetCode(QLatin1String(c.Code));
        champ.SetTypeChamp(c.Type);
        // The arguments after the field are the page and the lines per page. True means that the
        // code belongs to this payslip, not that a record was found: LIB_L3 has none and still
        // returns true, with an empty white text.
        ASSERT_TRUE(b.RemplirChamp(champ, 1, 35, l));
        EXPECT_EQ(champ.EnChaine(), c.Valeur);
        EXPECT_EQ(champ.FontColor() == QColor(Qt::white), c.Blanc);
        EXPECT_EQ(champ.Font().bold(), c.Gras);
    }
    // The detailed payslip's own columns are not the clarified one's.
    for (const char* code : {"RUB_L1", "GAINS_L1", "RETENUES_L1"}) {
        TCDyna champ;
        champ.SetCode(QLatin1String(code));
        EXPECT_FALSE(b.RemplirChamp(champ, 1, 35, l)) << code;
    }
}

} // namespace
