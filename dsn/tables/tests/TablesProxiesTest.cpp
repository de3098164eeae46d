/*
 * Checks the proxy table of the DSN entities as data: how many classes and properties there are,
 * their order and naming, the grouping of amounts in threes, and the names that differ from the
 * entity's. The tests read the flat property list for the totals and the class records for
 * everything tied to one class, so they also check that the flat list was cut into classes without
 * loss. The figures are literal and must follow a deliberate change of the rows.
 */
#include "dsn/tables/TablesProxies.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>

namespace {

// Counts over the flat list, so the result does not depend on how rows were assigned to classes.
int Compter(auto Predicat)
{
    int n = 0;
    for (const TProprieteProxyDsn& p : TablesProxiesDsn::Proprietes())
        n += Predicat(p) ? 1 : 0;
    return n;
}

} // namespace

TEST(TablesProxiesTest, ClassesEtProprietesParType)
{
    EXPECT_EQ(TablesProxiesDsn::Classes().size(), 67u);
    EXPECT_EQ(TablesProxiesDsn::Proprietes().size(), 853u);
    // Rows of one class that were not contiguous would be missing from its span, and the sum would
    // fall below the flat list's size.
    std::size_t somme = 0;
    for (const TClasseProxyDsn& c : TablesProxiesDsn::Classes())
        somme += c.Proprietes.size();
    EXPECT_EQ(somme, 853u) << "every row belongs to the run of its class";

    // The totals add up to 853, so no row has a type left out here. The read-only ones add up to
    // 35: 27 computed amounts and the whole of FormatCtp, UsageDsn and Objet.
    const struct
    {
        TTypePontDsn Type;
        int Total;
        int LectureSeule;
    } attendus[] = {
        {TTypePontDsn::String, 516, 0},  {TTypePontDsn::Int64, 155, 0},  {TTypePontDsn::Int32, 42, 0},
        {TTypePontDsn::Double, 107, 27}, {TTypePontDsn::Boolean, 25, 0}, {TTypePontDsn::FormatCtp, 1, 1},
        {TTypePontDsn::UsageDsn, 5, 5},  {TTypePontDsn::Objet, 2, 2},
    };
    for (const auto& a : attendus) {
        SCOPED_TRACE(TablesProxiesDsn::NomType(a.Type).toStdString());
        EXPECT_EQ(Compter([&](const TProprieteProxyDsn& p) { return p.Type == a.Type; }), a.Total);
        EXPECT_EQ(Compter([&](const TProprieteProxyDsn& p) { return p.Type == a.Type && p.LectureSeule(); }),
                  a.LectureSeule);
    }
}

TEST(TablesProxiesTest, NomsEtOrdreDesClasses)
{
    QSet<QString> types;
    QString precedente;
    for (const TClasseProxyDsn& c : TablesProxiesDsn::Classes()) {
        SCOPED_TRACE(c.Nom);
        const QString nom = QString::fromLatin1(c.Nom);
        // The empty starting text sorts before the first name. The strict comparison also refuses
        // two names that differ only in letter case. The storage rule depends on this order, as
        // the earlier class keeps a disputed prefix.
        EXPECT_LT(precedente.compare(nom, Qt::CaseInsensitive), 0);
        precedente = nom;
        // Two classes belong to Perso, three to Standard, and the other 62 to Dossier.
        const QString espace = nom == u"Cabinet" || nom == u"Collaborateur"         ? QStringLiteral("Perso")
            : nom == u"CodeTypePers" || nom == u"DsnControle" || nom == u"ListeDsn" ? QStringLiteral("Standard")
                                                                                    : QStringLiteral("Dossier");
        EXPECT_EQ(QString::fromLatin1(c.NomTypeNet), u"QelDsn.Entites." + espace + u'.' + nom);
        types.insert(QString::fromLatin1(c.NomTypeNet));
        // Compares addresses: the lookup returns the first match, so a type name borne by two
        // classes would fail on the second.
        EXPECT_EQ(TablesProxiesDsn::TrouverTypeNet(QString::fromLatin1(c.NomTypeNet)), &c);

        // Declared in alphabetical order, letter case ignored, each once;
        // every class but the contract change history has its Id.
        QString avant;
        // The comparison starts afresh with each class, so the same property name may appear in
        // several of them.
        for (const TProprieteProxyDsn& p : c.Proprietes) {
            EXPECT_LT(avant.compare(p.Nom(), Qt::CaseInsensitive), 0) << p.Nom().toStdString();
            avant = p.Nom();
        }
        const TProprieteProxyDsn* id = c.Trouver(u"Id");
        if (nom == u"ListeDeclarationModifContrat") {
            EXPECT_EQ(id, nullptr);
        } else {
            // Must stop the test, as id is dereferenced next.
            ASSERT_NE(id, nullptr);
            EXPECT_EQ(id->Type, TTypePontDsn::Int64);
            EXPECT_FALSE(id->LectureSeule());
        }
    }
    EXPECT_EQ(types.size(), 67);
}

// Each read-only Double P has its two read-write twins PCalc (Double) and
// PSaisi (String), and no other property ends in Calc or Saisi.
TEST(TablesProxiesTest, TriplesProduitSaisi)
{
    int triples = 0;
    for (const TClasseProxyDsn& c : TablesProxiesDsn::Classes()) {
        for (const TProprieteProxyDsn& p : c.Proprietes) {
            // Only computed amounts start a triple; the kinds with other read-only types are
            // passed over.
            if (p.Type != TTypePontDsn::Double || !p.LectureSeule())
                continue;
            SCOPED_TRACE(std::string(c.Nom) + "." + p.Membre);
            ++triples;
            // The sum is turned into a QString first, because with Qt's string builder it may be
            // an expression that does not convert to the view Trouver takes. In VersementOps,
            // Montant leads to MontantCalc and MontantSaisi.
            const TProprieteProxyDsn* calc = c.Trouver(QString(p.Nom() + u"Calc"));
            const TProprieteProxyDsn* saisi = c.Trouver(QString(p.Nom() + u"Saisi"));
            ASSERT_NE(calc, nullptr);
            ASSERT_NE(saisi, nullptr);
            EXPECT_EQ(calc->Type, TTypePontDsn::Double);
            EXPECT_EQ(saisi->Type, TTypePontDsn::String);
            EXPECT_FALSE(calc->LectureSeule());
            EXPECT_FALSE(saisi->LectureSeule());
            // This conversion is what makes the storage rule keep the text as a nullable DOUBLE.
            EXPECT_EQ(saisi->Conversion, TConversionDsn::Saisi);
        }
    }
    // The same 27 as the read-only Doubles of the first test.
    EXPECT_EQ(triples, 27);
    // Twice 27: with two twins found for each triple, a stray name ending in Calc or Saisi would
    // raise this count.
    EXPECT_EQ(
        Compter([](const TProprieteProxyDsn& p) { return p.Nom().endsWith(u"Calc") || p.Nom().endsWith(u"Saisi"); }),
        54);
}

// The names that do not follow the entity's, exactly as they travel.
TEST(TablesProxiesTest, NomsParticuliers)
{
    // Each case gives the class, the name on the bridge, the C++ member and the entity's property.
    // An empty last text means the converters carry no counterpart, as for LibNaissance.
    const struct
    {
        const char* Classe;
        const char16_t* NomNet;
        const char* Membre;
        const char* Entite;
    } cas[] = {
        {"DsnControle", u"UsageAmorçage", "UsageAmorcage", ""},
        {"Dsn", u"DateheureConst", "DateheureConst", "DateHeureConst"},
        {"Contrat", u"IIegCoeffHierarchique", "IIegCoeffHierarchique", "IegCoeffHierarchique"},
        {"DeclarationContrat", u"NbMoisPreavis", "NbMoisPreavis", "NbMoisPreavisPap"},
        {"Versement", u"MoisRattacheFctu", "MoisRattacheFctu", "MoisRattacheFCTU"},
        {"EltRevenuNet", u"TypeEltRevenuNet", "TypeEltRevenuNet", "TypeRevenu"},
        {"DeclarationContratCaisse", u"Oldlibelle", "Oldlibelle", "Libelle"},
        {"DeclarationContratCaisse", u"PeriodicitePaiement", "PeriodicitePaiement", "PeriodicitePaiment"},
        {"TempsPartielThera", u"DeclarationArretTravailId", "DeclarationArretTravailId", "DeclarationArretId"},
        {"DeclarationSuspensionTravail", u"SuspensionTravailId", "SuspensionTravailId", "SuspensionId"},
        {"Titre", u"TypeTitre", "TypeTitre", "TypeTitreStr"},
        {"Salarie", u"LibNaissance", "LibNaissance", ""},
    };
    for (const auto& c : cas) {
        const QString nomNet = QString::fromUtf16(c.NomNet);
        SCOPED_TRACE(std::string(c.Classe) + "." + nomNet.toStdString());
        const TClasseProxyDsn* classe = TablesProxiesDsn::TrouverClasse(QString::fromLatin1(c.Classe));
        ASSERT_NE(classe, nullptr);
        const TProprieteProxyDsn* p = classe->Trouver(nomNet);
        ASSERT_NE(p, nullptr);
        // Compares the characters, since these are plain C strings held at different places.
        EXPECT_STREQ(p->Membre, c.Membre);
        EXPECT_STREQ(p->ProprieteEntite, c.Entite);
    }
    // The entity's spelling must not work on the bridge: only DateheureConst, with a small h, is
    // found.
    EXPECT_EQ(TablesProxiesDsn::TrouverClasse(u"Dsn")->Trouver(u"DateHeureConst"), nullptr);
    // The entity's class cannot be derived from the proxy's name: Dsn maps to TDsnDossier,
    // EltRevenuNet to TRevenuNet, and ChangementAdhesion to none.
    EXPECT_STREQ(TablesProxiesDsn::TrouverClasse(u"Dsn")->Entite, "TDsnDossier");
    EXPECT_STREQ(TablesProxiesDsn::TrouverClasse(u"EltRevenuNet")->Entite, "TRevenuNet");
    EXPECT_STREQ(TablesProxiesDsn::TrouverClasse(u"ChangementAdhesion")->Entite, "");
}
