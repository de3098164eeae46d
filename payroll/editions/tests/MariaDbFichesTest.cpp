// The individual and fiscal sheets on the demo firm's DOS001 over 2024:
// every contract paid in the year against the mariadb client's sums, the
// rows' styles on the laid-out pages, the two sheets' years, their CSV
// files read back by Python and the PDF by pdftotext.
#include "payroll/editions/tests/EditionsDemoMariaDb.h"

#include "payroll/editions/fiches/CalculFiscIndiv.h"
#include "payroll/editions/fiches/FicheFiscale.h"
#include "payroll/editions/fiches/FicheIndividuelle.h"
#include "payroll/editions/fiches/MiseEnPageFiche.h"
#include "reports/quickrep/QuickRep.h"
#include "testsupport/OutilsProcessus.h"

#include <QFileInfo>
#include <QPainter>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

class MariaDbFiches : public qeltest::EditionsDemoMariaDb
{
protected:
    std::unique_ptr<TParamsEdition> Annee2024() { return Params(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 1)); }

    // The rows of a sheet table, by block key then CODE.
    struct TLigneLue
    {
        QString Libelle;
        std::array<Currency, 12> Mois{};
        Currency Total;
    };
    static std::map<int, std::map<int, TLigneLue>> Lire(TQELMemTable& Table, const char* Cle)
    {
        std::map<int, std::map<int, TLigneLue>> blocs;
        for (Table.First(); !Table.Eof(); Table.Next()) {
            TLigneLue l;
            l.Libelle = Table.FieldByName(u"LIBELLE"_s)->AsString();
            for (int m = 1; m <= 12; ++m)
                l.Mois[size_t(m - 1)] = Table.FieldByName(u"P%1"_s.arg(m))->AsCurrency();
            l.Total = Table.FieldByName(u"TOTAL"_s)->AsCurrency();
            blocs[Table.FieldByName(QLatin1String(Cle))->AsInteger()][Table.FieldByName(u"CODE"_s)->AsInteger()] = l;
        }
        return blocs;
    }

    // Per key, the month's sum of a column over a rubric range (mariadb).
    static std::map<int, Currency> SommeMois(const char* Cle, const char* Colonne, int Bas, int Haut, const char* Mois)
    {
        std::map<int, Currency> sommes;
        for (const QString& l : SqlDossier(
                 u"SELECT C.%1, SUM(LB.%2) FROM LIGNE_BULLETIN LB JOIN BULLETIN B ON B.BUL_ID = LB.BUL_ID JOIN "
                 "CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE LB.RUB_ID BETWEEN %3 AND %4 AND B.BUL_DATE_DEB LIKE '%5%' "
                 "AND B.BUL_DATE_DEB >= '20240101' AND B.BUL_DATE_FIN <= '20241231' GROUP BY C.%1"_s
                     .arg(QLatin1String(Cle), QLatin1String(Colonne))
                     .arg(Bas)
                     .arg(Haut)
                     .arg(QLatin1String(Mois)))) {
            const QStringList c = l.split(u'|');
            sommes[c[0].toInt()] = Montant(c[1]);
        }
        return sommes;
    }
};

TEST_F(MariaDbFiches, EveryContractPaidInTheYearHasItsLinesAgainstTheClient)
{
    const auto p = Annee2024();
    TGenererEditionFicheIndividuelle g;
    g.Charger(p.get(), {}, nullptr);
    TFormFicheIndividuelle& f = g.IQRCharge()->Fiche();
    EXPECT_EQ(f.Annee(), 2024);
    const auto blocs = Lire(f.KbmMemTable(), "CTT_ID");

    std::set<int> payes;
    for (const QString& l : SqlDossier(u"SELECT DISTINCT B.CTT_ID FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON LB.BUL_ID "
                                       "= B.BUL_ID WHERE B.BUL_DATE_DEB >= '20240101' AND B.BUL_DATE_FIN <= "
                                       "'20241231'"_s))
        payes.insert(l.toInt());
    ASSERT_GE(payes.size(), 4u);
    std::set<int> lus;
    for (const auto& [ctt, lignes] : blocs)
        lus.insert(ctt);
    EXPECT_EQ(lus, payes);

    const std::map<int, Currency> net = SommeMois("CTT_ID", "LB_R_MT_7", 9950, 9950, "202403");
    const std::map<int, Currency> brut = SommeMois("CTT_ID", "LB_R_MT_3", 2000, 2009, "202403");
    std::map<int, int> nombres;
    for (const QString& l : SqlDossier(u"SELECT CTT_ID, COUNT(*) FROM BULLETIN WHERE BUL_DATE_DEB >= '20240301' AND "
                                       "BUL_DATE_FIN <= '20240331' GROUP BY CTT_ID"_s))
        nombres[l.section(u'|', 0, 0).toInt()] = l.section(u'|', 1, 1).toInt();
    Currency netTotal;
    for (const auto& [ctt, lignes] : blocs) {
        SCOPED_TRACE(ctt);
        ASSERT_EQ(lignes.size(), size_t(TCalculFiscIndiv::NbLignes));
        for (const auto& [code, l] : lignes) {
            EXPECT_EQ(l.Libelle, QString::fromUtf8(TCalculFiscIndiv::TypesCalcul()[size_t(code)].Libelle));
            Currency somme;
            for (const Currency m : l.Mois)
                somme = somme + m;
            EXPECT_EQ(l.Total, somme) << code;
        }
        const auto valeur = [](const std::map<int, Currency>& m, int k) {
            const auto i = m.find(k);
            return i == m.end() ? Currency{} : i->second;
        };
        EXPECT_EQ(lignes.at(35).Mois[2], valeur(net, ctt));
        EXPECT_EQ(lignes.at(7).Mois[2], valeur(brut, ctt));
        EXPECT_EQ(lignes.at(0).Mois[2], Currency::FromInt(nombres.count(ctt) ? nombres.at(ctt) : 0));
        netTotal = netTotal + lignes.at(35).Mois[2];
    }
    // Real amounts reached the sheets.
    EXPECT_GT(netTotal, Currency::FromInt(1000));
}

// The demo's contracts spread over categories and services: each filter
// selects the contracts paid in the year that it names, some but not all;
// the sheet labels the category, the service or team and the usage name.
TEST_F(MariaDbFiches, CategoryAndServiceFiltersSelectTheDemosContracts)
{
    const QString payes = u"SELECT DISTINCT B.CTT_ID FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON LB.BUL_ID = B.BUL_ID "
                          "JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE B.BUL_DATE_DEB >= '20240101' AND "
                          "B.BUL_DATE_FIN <= '20241231'"_s;
    const struct
    {
        const char* Nom;
        QStringList Categories, Services;
        QString Condition;
    } cas[] = {
        {"les cadres", {u"04"_s}, {}, u"C.CTT_CATEGORIE_QUALIF = '04'"_s},
        {"employés et ouvriers", {u"01"_s, u"02"_s}, {}, u"C.CTT_CATEGORIE_QUALIF IN ('01', '02')"_s},
        {"une équipe choisit tout son service",
         {},
         {u"2"_s},
         u"C.SER_ID IN (SELECT SER_ID FROM SERVICE WHERE SER_CODE_SERV = 'Production')"_s},
        {"un service sans équipe", {}, {u"5"_s}, u"C.SER_ID = 5"_s},
        {"catégorie et service", {u"04"_s}, {u"3"_s}, u"C.CTT_CATEGORIE_QUALIF = '04' AND C.SER_ID IN (1, 2, 3)"_s},
    };
    const qsizetype tous = SqlDossier(payes).size();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        std::set<int> attendus;
        for (const QString& l : SqlDossier(payes + u" AND "_s + c.Condition))
            attendus.insert(l.toInt());
        ASSERT_FALSE(attendus.empty());
        EXPECT_LT(qsizetype(attendus.size()), tous);
        const auto p = Annee2024();
        p->Categories().IdsSel = c.Categories;
        p->ServicesEquipes().IdsSel = c.Services;
        TGenererEditionFicheIndividuelle g;
        g.Charger(p.get(), {}, nullptr);
        std::set<int> lus;
        for (const auto& [ctt, lignes] : Lire(g.IQRCharge()->Fiche().KbmMemTable(), "CTT_ID"))
            lus.insert(ctt);
        EXPECT_EQ(lus, attendus);
    }

    // Labels by contract, as the client reads them.
    std::map<int, QString> libelles;
    for (const QString& l : SqlDossier(
             u"SELECT C.CTT_ID, CE.CE_LIBELLE, IF(S.SER_CODE_EQUIPE = '', S.SER_CODE_SERV, CONCAT(S.SER_CODE_SERV, "
             "' - ', S.SER_CODE_EQUIPE)), IF(SA.SAL_NOM_USAGE <> '', SA.SAL_NOM_USAGE, SA.SAL_NOM_NAISSANCE) FROM "
             "CONTRAT C JOIN SERVICE S ON S.SER_ID = C.SER_ID JOIN SALARIE SA ON SA.SAL_ID = C.SAL_ID JOIN "
             "`%1`.CATEG_EMPLOI "
             "CE ON CE.CE_CODE = C.CTT_CATEGORIE_QUALIF"_s.arg(BaseCommune)))
        libelles[l.section(u'|', 0, 0).toInt()] = l.section(u'|', 1);
    ASSERT_FALSE(SqlDossier(u"SELECT 1 FROM SALARIE WHERE SAL_NOM_USAGE <> ''"_s).isEmpty());
    const auto p = Annee2024();
    TGenererEditionFicheIndividuelle g;
    g.Charger(p.get(), {}, nullptr);
    TQELMemTable& t = g.IQRCharge()->Fiche().KbmMemTable();
    std::set<QString> categories;
    for (t.First(); !t.Eof(); t.Next()) {
        const int ctt = t.FieldByName(u"CTT_ID"_s)->AsInteger();
        SCOPED_TRACE(ctt);
        ASSERT_EQ(libelles.count(ctt), 1u);
        EXPECT_EQ(t.FieldByName(u"CTT_CATEG"_s)->AsString() + u'|' + t.FieldByName(u"CTT_SERVICE"_s)->AsString() + u'|'
                      + t.FieldByName(u"SAL_NOM"_s)->AsString(),
                  libelles.at(ctt));
        categories.insert(t.FieldByName(u"CTT_CATEG"_s)->AsString());
    }
    EXPECT_GE(categories.size(), 3u);
}

TEST_F(MariaDbFiches, TheNetToPayRowIsBoldBlueOnLightBlue)
{
    const auto p = Annee2024();
    TGenererEditionFicheIndividuelle g;
    g.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    r.Preparer();
    ASSERT_GE(r.NbPages(), 4);
    const TPageQR& page = r.Page(0);
    const auto y = [&page](const QString& Texte) {
        for (const TTexteQR& t : page.Textes)
            if (t.Texte == Texte)
                return t.Y;
        return -1.0;
    };
    const double yNet = y(u"NET A PAYER"_s);
    const double yHeures = y(u"   Heures"_s);
    ASSERT_GT(yNet, 0);
    ASSERT_GT(yHeures, 0);
    int montantsNet = 0;
    int montantsHeures = 0;
    for (const TTraceQR& trace : page.Traces) {
        const auto* t = std::get_if<TTraceTexteQR>(&trace);
        if (!t || t->Zone.left() < r.Corps().left() + 150)
            continue;
        if (std::abs(t->Zone.top() - yNet) < 3) {
            EXPECT_TRUE(t->Police.bold()) << qPrintable(t->Texte);
            EXPECT_EQ(t->Couleur, MiseEnPageFiche::BleuTexte) << qPrintable(t->Texte);
            ++montantsNet;
        } else if (std::abs(t->Zone.top() - yHeures) < 3) {
            EXPECT_FALSE(t->Police.bold());
            EXPECT_EQ(t->Couleur, MiseEnPageFiche::ArdoiseTexte);
            ++montantsHeures;
        }
    }
    EXPECT_GE(montantsNet, 2);
    EXPECT_GE(montantsHeures, 2);
    // The band's colour, beside the caption.
    QImage image(r.Feuille().size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter peintre(&image);
        page.Dessiner(peintre);
    }
    const int x = int(r.Corps().left() + 146);
    EXPECT_EQ(image.pixelColor(x, int(yNet) + 6), MiseEnPageFiche::BleuFond);
    EXPECT_EQ(image.pixelColor(x, int(yHeures) + 6), QColor(Qt::white));
}

TEST_F(MariaDbFiches, TheFiscalSheetFollowsTheEstablishmentsGiven)
{
    const QStringList etabs = SqlDossier(u"SELECT DISTINCT C.ETAB_ID FROM CONTRAT C JOIN BULLETIN B ON B.CTT_ID = "
                                         "C.CTT_ID WHERE B.BUL_DATE_DEB LIKE '2024%' ORDER BY C.ETAB_ID"_s);
    ASSERT_GE(etabs.size(), 2);
    TQELMemTable table;
    TFormQRBaseEdition::ChargerStructure(table, TFormFicheFiscale::DefTable());
    {
        TCalculFiscIndiv c(table, 2024, Commune.get(), BaseDuDossier());
        c.RenseignerKbmEditionPourFicheFiscale({etabs.last(), etabs.first()});
    }
    ASSERT_EQ(table.RecordCount(), 2 * TCalculFiscIndiv::NbLignes);
    table.First();
    EXPECT_EQ(table.FieldByName(u"ETAB_ID"_s)->AsString(), etabs.last());
    table.Last();
    EXPECT_EQ(table.FieldByName(u"ETAB_ID"_s)->AsString(), etabs.first());
    const auto blocs = Lire(table, "ETAB_ID");
    const std::map<int, Currency> net = SommeMois("ETAB_ID", "LB_R_MT_7", 9950, 9950, "202403");
    for (const auto& [etab, lignes] : blocs) {
        SCOPED_TRACE(etab);
        EXPECT_EQ(lignes.at(35).Mois[2], net.at(etab));
        EXPECT_GT(lignes.at(35).Total, Currency{});
    }
}

TEST_F(MariaDbFiches, IndividualSheetsOnTheEndYearFiscalSheetsOnTheStartYear)
{
    const auto p = Params(EncodeDate(2023, 3, 1), EncodeDate(2024, 2, 1));
    TGenererEditionFicheIndividuelle i;
    i.Charger(p.get(), {}, nullptr);
    EXPECT_EQ(i.IQRCharge()->Fiche().Annee(), 2024);
    TGenererEditionFicheFiscale f;
    f.Charger(p.get(), {}, nullptr);
    EXPECT_EQ(f.IQRCharge()->Fiche().Annee(), 2023);
    // Only 2023's payslips in the fiscal sheet: November and December.
    TQELMemTable& t = f.IQRCharge()->Fiche().KbmMemTable();
    ASSERT_TRUE(t.Locate(u"CODE"_s, 35));
    EXPECT_EQ(t.FieldByName(u"P3"_s)->AsCurrency(), Currency{});
    EXPECT_GT(t.FieldByName(u"P11"_s)->AsCurrency(), Currency{});

    const auto vide = Params(EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 1));
    TGenererEditionFicheIndividuelle rien;
    EXPECT_THROW(rien.Charger(vide.get(), {}, nullptr), ERienAImprimerException);
    TGenererEditionFicheFiscale rienNonPlus;
    EXPECT_THROW(rienNonPlus.Charger(vide.get(), {}, nullptr), ERienAImprimerException);
}

TEST_F(MariaDbFiches, CsvFilesOfBothSheets)
{
    const auto p = Annee2024();
    p->SetFormat(TParamsEditionGen::fExportCSV);
    TGenererEditionFicheIndividuelle i;
    i.Charger(p.get(), {}, nullptr);
    const QString individuelle = i.ExporterCSV();
    EXPECT_EQ(QFileInfo(individuelle).fileName(), u"Fiche individuelle (D001 01-12.2024 - 2024).csv"_s);
    const QList<QStringList> lignes = qeltest::LireCSVAvecPython(individuelle);
    ASSERT_GE(lignes.size(), 1 + TCalculFiscIndiv::NbLignes);
    EXPECT_EQ(lignes[0].size(), 30);
    EXPECT_EQ(lignes[0].mid(0, 3), QStringList({u"Code"_s, u"Id étab."_s, u"Matricule étab."_s}));
    EXPECT_EQ(lignes[0].last(), u"Pér. 12"_s);
    EXPECT_EQ((lignes.size() - 1) % TCalculFiscIndiv::NbLignes, 0);
    // A heading row has empty amounts.
    for (const QStringList& l : lignes) {
        if (l.value(16) == u"BRUT "_s) {
            EXPECT_EQ(l.mid(17), QStringList(13, QString()));
        }
    }

    TGenererEditionFicheFiscale f;
    f.Charger(p.get(), {}, nullptr);
    const QString fiscale = f.ExporterCSV();
    EXPECT_EQ(QFileInfo(fiscale).fileName(), u"Fiche fiscale (D001 01-12.2024).csv"_s);
    const QList<QStringList> fl = qeltest::LireCSVAvecPython(fiscale);
    ASSERT_FALSE(fl.isEmpty());
    QStringList entete{u"Id étab."_s, u"Id étab."_s, u"Libellé"_s, u"TOTAL"_s};
    for (int m = 1; m <= 12; ++m)
        entete << u"P%1"_s.arg(m);
    EXPECT_EQ(fl[0], entete);
}

TEST_F(MariaDbFiches, PdfAndCaptures)
{
    const auto p = Annee2024();
    TGenererEditionFicheIndividuelle i;
    i.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *i.IQRCharge()->QuickRep();
    const QString pdf = Dossier("export") + u"/fiche.pdf"_s;
    r.ExporterPDF(pdf);
    const QString texte = TextePdf(pdf);
    if (!texte.isEmpty()) {
        for (const QString& attendu :
             {u"Fiche Individuelle"_s, u"Année 2024"_s, u"D001 - Dossier Un"_s, u"Date de naissance"_s, u"01/2024"_s,
              u"12/2024"_s, u"NET A PAYER"_s, u"Nbrs. Bulletins"_s, u"Cabinet Un"_s})
            EXPECT_TRUE(texte.contains(attendu)) << qPrintable(attendu);
    }
    Capturer(r, u"fiche-individuelle"_s);

    TGenererEditionFicheFiscale f;
    f.Charger(p.get(), {}, nullptr);
    TQuickRep& rf = *f.IQRCharge()->QuickRep();
    rf.Preparer();
    bool etablissement = false;
    for (const TTexteQR& t : rf.Page(0).Textes)
        etablissement = etablissement || (t.Texte.startsWith(u"Etablissement E"_s));
    EXPECT_TRUE(etablissement);
    Capturer(rf, u"fiche-fiscale"_s);
}

} // namespace
