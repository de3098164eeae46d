#include "dsn/bridge/proxies/EntitesDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"
#include "dsn/bridge/tests/ComposantDsnEssai.h"
#include "dsn/tables/TablesProxies.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <cmath>
#include <map>

using namespace NetQelDsn;

namespace {

// The value a property receives in the loop: each one different, so that a
// write landing on another property shows.
struct TValeursEssai
{
    int Rang = 0;

    // Cycles through five patterns and appends Rang to keep repeats apart: 1 gives the clef text
    // followed by 1, and 6 the same text followed by 6. The empty pattern, met at 2, 7, 12 and so
    // on, stays empty so that an empty string makes the trip too.
    QString Texte()
    {
        static const QString modeles[] = {
            QStringLiteral("Élodie Çaçaï – n° 1"),    QStringLiteral("𝄞 clé de sol 😀"), QString(),
            QStringLiteral("O'Brien \"cité\"; DROP"), QStringLiteral("  espaces  "),
        };
        const QString m = modeles[Rang % 5];
        return m.isEmpty() ? m : m + QString::number(Rang);
    }
    // Starts from 2^33 so that a value cut to 32 bits would come back different: Rang 1 gives
    // 8589934592 - 1000003 = 8588934589.
    qint64 Int64() { return (Q_INT64_C(1) << 33) + Rang * Q_INT64_C(1000003) * (Rang % 2 ? -1 : 1); }
    // Multiples of 3 sit next to the lowest 32-bit value (3 gives -2147483644); the others are
    // small positives (1 gives 100001).
    qint32 Int32() { return Rang % 3 == 0 ? -2147483647 + Rang : 100000 + Rang; }
    // Odd ranks give negatives with four decimals (1 gives -1235.5678), even ones large values
    // with a fraction (2 gives 2000000000.1), which a passage through a float would alter.
    double Double() { return Rang % 2 ? -1234.5678 - Rang : 0.1 + Rang * 1e9; }
    bool Booleen() { return Rang % 2 == 0; }

    template <class T>
    T Suivante()
    {
        // Advances before choosing, so the first value has Rang 1. The last branch takes any type
        // not listed, so a new writable type needs its own branch here or it would receive a bool.
        ++Rang;
        if constexpr (std::is_same_v<T, QString>)
            return Texte();
        else if constexpr (std::is_same_v<T, qint64>)
            return Int64();
        else if constexpr (std::is_same_v<T, qint32>)
            return Int32();
        else if constexpr (std::is_same_v<T, double>)
            return Double();
        else
            return Booleen();
    }
};

// Visits every member of a proxy class with its row of the table: writes a
// value to each writable property, then reads every one back.
struct TEssaiAllerRetour
{
    TValeursEssai Valeurs;
    // Written values by .NET name. Relire looks them up with at(), which throws on a missing key,
    // so the writing pass must be complete before the reading pass starts.
    std::map<QString, QVariant> Ecrits;
    // Lus counts every property visited by Relire, while Ecrites counts just the writable ones;
    // the difference is the number of read-only properties.
    int Lus = 0;
    int Ecrites = 0;

    template <class T, TAccesCT A>
    void Ecrire(const TProprieteCT<T, A>& P, const char16_t* NomNet)
    {
        // The name is checked for read-only properties too; the constexpr test below then keeps
        // Set from being instantiated for them.
        EXPECT_EQ(P.Nom(), QStringView(NomNet));
        if constexpr (A == TAccesCT::LectureEcriture) {
            // Suivante is called even when the text is replaced below, because the new text is
            // built from the advanced Rang: 3 gives "3,25" and 4 gives "4.5", so both decimal
            // separators are exercised.
            T v = Valeurs.Suivante<T>();
            // An entered amount is a number's text (its derived twin reads it).
            if constexpr (std::is_same_v<T, QString>)
                if (QStringView(NomNet).endsWith(u"Saisi"))
                    v = QString::number(Valeurs.Rang) + (Valeurs.Rang % 2 ? u",25" : u".5");
            P.Set(v);
            Ecrits[QString::fromUtf16(NomNet)] = QVariant::fromValue(v);
            ++Ecrites;
        }
    }

    template <class T, TAccesCT A>
    void Relire(const TProprieteCT<T, A>& P, const char16_t* NomNet)
    {
        SCOPED_TRACE(QString::fromUtf16(NomNet).toStdString());
        ++Lus;
        // Four cases: a writable property must equal what was written, a read-only object must be
        // a period, a read-only double must follow its entered twin, and the rest, such as the
        // enumerations, are simply read so that their names are recorded.
        if constexpr (A == TAccesCT::LectureEcriture) {
            const QVariant attendu = Ecrits.at(QString::fromUtf16(NomNet));
            EXPECT_EQ(P(), attendu.value<T>());
        } else if constexpr (std::is_pointer_v<T>) {
            const auto objet = P();
            ASSERT_NE(objet, nullptr);
            EXPECT_EQ(objet->ToString(), TPeriodeNet::NomType);
        } else if constexpr (std::is_same_v<T, double>) {
            // The derived amount reads its entered twin, written above.
            const QString saisi = Ecrits.at(QString::fromUtf16(NomNet) + u"Saisi").toString();
            EXPECT_DOUBLE_EQ(P(), QString(saisi).replace(u',', u'.').toDouble());
        } else {
            (void)P();
        }
    }
};

template <class Proxy, class Membres>
void EssayerClasse(Membres Visiter, int& Classes, int& Proprietes, int& Ecrites)
{
    SCOPED_TRACE(Proxy::NomTypeNet().toStdString());
    const TClasseProxyDsn* ligne = TablesProxiesDsn::TrouverTypeNet(Proxy::NomTypeNet());
    // A failed assertion returns from this function alone. The class is then not counted, so the
    // totals in the calling test fail as well.
    ASSERT_NE(ligne, nullptr);

    // The names that travel, in order, against the table's.
    QStringList routes;
    // Only property reads are kept, so the writing pass leaves no trace and routes holds the names
    // in the order Relire visits them. The lambda refers to the local list, hence its removal
    // before the function ends.
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) {
        if (A.Genre == TRight::TGenreAppel::LecturePropriete)
            routes << A.Membre;
    });
    Proxy proxy;
    EXPECT_EQ(proxy.TypeNetClasse(), Proxy::NomTypeNet());
    TEssaiAllerRetour essai;
    // Two full passes rather than a write and a read per property: a write that lands on a
    // neighbour is seen only if the neighbour is read after all the writes.
    Visiter(proxy, [&](const auto& P, const char16_t* N) { essai.Ecrire(P, N); });
    Visiter(proxy, [&](const auto& P, const char16_t* N) { essai.Relire(P, N); });
    TRight::DefinirObservateur({});

    QStringList attendus;
    for (const TProprieteProxyDsn& p : ligne->Proprietes)
        attendus << p.Nom();
    // Compares order as well as names, so a member missing, repeated or moved between the macro
    // list and the table fails here.
    EXPECT_EQ(routes, attendus);
    ++Classes;
    Proprietes += essai.Lus;
    Ecrites += essai.Ecrites;
}

// P and V are the parameters of the lambda in the next macro, so this one works only inside it.
// Joining u"" to the plain literal makes the whole name a char16_t literal.
#define QEL_VISITER_MEMBRE(Classe, Membre, NomNet, Type, Acces, Entite, Conversion) V(P.Membre, u"" NomNet);
// Pastes the class name to reach that class's own member list, and counts into the locals classes,
// proprietes and ecrites, which the calling test must declare under these names.
#define QEL_ESSAYER_CLASSE(Classe, NomType, Entite)                                                                    \
    EssayerClasse<Classe>([](Classe& P, auto V) { QEL_PROXY_DSN_##Classe(QEL_VISITER_MEMBRE) }, classes, proprietes,   \
                          ecrites);

} // namespace

// Every writable property of every class set through its proxy and read back
// equal; every property read under its exact .NET name.
TEST_F(ComposantDsnTest, ChaqueProprieteAllerRetour)
{
    int classes = 0;
    int proprietes = 0;
    int ecrites = 0;
    QEL_PROXIES_ENTITES_DSN(QEL_ESSAYER_CLASSE)
    EXPECT_EQ(classes, 67);
    // Fixed totals catch a class or property dropped from the macro lists and the table together,
    // which comparing the two would miss.
    EXPECT_EQ(proprietes, 853);
    // That leaves 818 writable properties; 27 is also the number of derived amounts found in
    // MontantsDerivesDeLeursJumeaux.
    EXPECT_EQ(ecrites, 853 - 27 - 6 - 2);
}

TEST_F(ComposantDsnTest, ValeursParDefaut)
{
    Contrat c;
    EXPECT_EQ(c.Intitule(), QString());
    EXPECT_EQ(c.Id(), 0);
    EXPECT_EQ(c.CatClassementFinale(), 0);
    EXPECT_EQ(c.AtTaux(), 0.0);
    EXPECT_FALSE(c.Transaction());
    Versement v;
    // NetVerse is derived, so this also shows that with neither twin set the amount is 0 and not
    // an error.
    EXPECT_EQ(v.NetVerse(), 0.0);
}

// The read-only amounts come from their twins.
TEST_F(ComposantDsnTest, MontantsDerivesDeLeursJumeaux)
{
    // Entered text wins over the computed amount unless it is empty or blank. An entered "0" still
    // wins: with Calc at 7.0 the result is 0.0. Where the text wins, Calc differs from the
    // expected value so that a wrong choice shows.
    const struct
    {
        const char* Nom;
        QString Saisi;
        double Calc;
        double Attendu;
    } cas[] = {
        {"rien de saisi", QString(), 12.5, 12.5},      {"virgule", QStringLiteral("3,25"), 9.0, 3.25},
        {"point", QStringLiteral("3.25"), 9.0, 3.25},  {"négatif", QStringLiteral("-0,5"), 1.0, -0.5},
        {"zéro saisi", QStringLiteral("0"), 7.0, 0.0}, {"blancs", QStringLiteral("  "), 4.0, 4.0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        TempsPartielThera t;
        t.MontantSaisi.Set(c.Saisi);
        t.MontantCalc.Set(c.Calc);
        EXPECT_DOUBLE_EQ(t.Montant(), c.Attendu);
    }
    // Each of the 27 triples of the table, by name.
    int triples = 0;
    for (const TClasseProxyDsn& classe : TablesProxiesDsn::Classes()) {
        for (const TProprieteProxyDsn& p : classe.Proprietes) {
            // A read-only double marks a derived amount in the table; its twins are then found by
            // adding Calc and Saisi to its name.
            if (p.Type != TTypePontDsn::Double || !p.LectureSeule())
                continue;
            SCOPED_TRACE(std::string(classe.Nom) + "." + p.Membre);
            TProxyParNom e(QString::fromLatin1(classe.NomTypeNet));
            // The order matters: with no text entered yet the amount must be 8, and the text then
            // has to override a computed value that is still there.
            e.Ecrire<double>(p.Nom() + u"Calc", 8.0);
            EXPECT_EQ(e.Lire(p.Nom())->Results().ReadDouble(), 8.0);
            e.Ecrire<QString>(p.Nom() + u"Saisi", QStringLiteral("1,5"));
            EXPECT_EQ(e.Lire(p.Nom())->Results().ReadDouble(), 1.5);
            ++triples;
        }
    }
    // Without this count, a filter that matched no row would let the loop pass without testing
    // anything.
    EXPECT_EQ(triples, 27);

    TempsPartielThera t;
    // The setter accepts any text; the conversion, and so the failure, comes when the amount is
    // read.
    t.MontantSaisi.Set(QStringLiteral("douze"));
    try {
        (void)t.Montant();
        FAIL() << "an entered text that is not a number must raise";
    } catch (const ECTRightException& e) {
        EXPECT_EQ(e.ClasseNet(), u"System.FormatException");
    }
}

TEST_F(ComposantDsnTest, EnumerationsDuComposant)
{
    // Each letter gives the usage at its position, in the order of the fields below: in "ONICF"
    // the third letter, I, makes FinContrat UdInterdit. A single letter applies to all five, in
    // either case. With several letters, positions past the end are UdNonPresent, as the last
    // three are for "OC"; an empty text gives UdNonPresent throughout.
    const struct
    {
        QString Usage;
        UsageDsn Mensuelle, Arret, FinContrat, Reprise, Amorcage;
    } cas[] = {
        {QStringLiteral("ONICF"), UsageDsn::UdObligatoire, UsageDsn::UdNonPresent, UsageDsn::UdInterdit,
         UsageDsn::UdConditionnel, UsageDsn::UdFacultatif},
        {QStringLiteral("f"), UsageDsn::UdFacultatif, UsageDsn::UdFacultatif, UsageDsn::UdFacultatif,
         UsageDsn::UdFacultatif, UsageDsn::UdFacultatif},
        {QStringLiteral("OC"), UsageDsn::UdObligatoire, UsageDsn::UdConditionnel, UsageDsn::UdNonPresent,
         UsageDsn::UdNonPresent, UsageDsn::UdNonPresent},
        {QString(), UsageDsn::UdNonPresent, UsageDsn::UdNonPresent, UsageDsn::UdNonPresent, UsageDsn::UdNonPresent,
         UsageDsn::UdNonPresent},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Usage.toStdString());
        DsnControle d;
        d.Usage.Set(c.Usage);
        EXPECT_EQ(d.UsageMensuelle(), c.Mensuelle);
        EXPECT_EQ(d.UsageArretTravail(), c.Arret);
        EXPECT_EQ(d.UsageFinContratUnique(), c.FinContrat);
        EXPECT_EQ(d.UsageRepriseTravail(), c.Reprise);
        EXPECT_EQ(d.UsageAmorcage(), c.Amorcage);
    }
    // Case is ignored, and an unknown code such as "XYZ" falls back to Cotisation instead of
    // raising.
    const std::pair<QString, FormatCtp> formats[] = {
        {QStringLiteral("DED"), FormatCtp::Redution},   {QStringLiteral("exo"), FormatCtp::Exoneration},
        {QStringLiteral("000"), FormatCtp::Cotisation}, {QStringLiteral("MDA"), FormatCtp::MontantDansAssiette},
        {QStringLiteral("Clo"), FormatCtp::Cloture},    {QStringLiteral("XYZ"), FormatCtp::Cotisation},
    };
    for (const auto& [texte, format] : formats) {
        SCOPED_TRACE(texte.toStdString());
        CodeTypePers c;
        c.Format.Set(texte);
        EXPECT_EQ(c.FormatEnum(), format);
    }
}

// The odd names travel exactly; a near miss, a value of another type and a
// write to a read-only property are refused with a .NET class name.
TEST_F(ComposantDsnTest, NomsExactsEtRefus)
{
    QStringList routes;
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) {
        if (A.Genre == TRight::TGenreAppel::EcriturePropriete || A.Genre == TRight::TGenreAppel::LecturePropriete)
            routes << A.Membre;
    });
    // Three writes and one read, each expected as one route. UsageAmorcage has no cedilla as a C++
    // member but travels as UsageAmorçage.
    Dsn d;
    d.DateheureConst.Set(QStringLiteral("20250131235959"));
    Contrat c;
    c.IIegCoeffHierarchique.Set(QStringLiteral("3"));
    DsnControle ctl;
    (void)ctl.UsageAmorcage();
    Versement v;
    v.MoisRattacheFctu.Set(QStringLiteral("202501"));
    TRight::DefinirObservateur({});
    EXPECT_EQ(routes,
              QStringList({QStringLiteral("DateheureConst"), QStringLiteral("IIegCoeffHierarchique"),
                           QStringLiteral("UsageAmorçage"), QStringLiteral("MoisRattacheFctu")}));
    EXPECT_EQ(d.DateheureConst(), u"20250131235959");

    // DateHeureConst differs from the real DateheureConst by one capital, so names are
    // case-sensitive. Types must match exactly too: even an Int32 that would fit in an Int64 is
    // refused.
    const struct
    {
        const char* Nom;
        std::function<void(TProxyParNom&)> Acces;
        QString Classe;
    } refus[] = {
        {"DateHeureConst écrit", [](TProxyParNom& E) { E.Ecrire<QString>(QStringLiteral("DateHeureConst"), {}); },
         QStringLiteral("System.MissingMemberException")},
        {"DateHeureConst lu", [](TProxyParNom& E) { (void)E.Lire(QStringLiteral("DateHeureConst")); },
         QStringLiteral("System.MissingMemberException")},
        {"texte dans un Int64", [](TProxyParNom& E) { E.Ecrire<QString>(QStringLiteral("Id"), QStringLiteral("1")); },
         QStringLiteral("System.ArgumentException")},
        {"Int32 dans un Int64", [](TProxyParNom& E) { E.Ecrire<qint32>(QStringLiteral("DsnLieeId"), 1); },
         QStringLiteral("System.ArgumentException")},
        {"Double dans un Boolean", [](TProxyParNom& E) { E.Ecrire<double>(QStringLiteral("Anticipee"), 1.0); },
         QStringLiteral("System.ArgumentException")},
    };
    for (const auto& r : refus) {
        SCOPED_TRACE(r.Nom);
        // A new object for each case, so that one refusal cannot influence the next.
        TProxyParNom e(Dsn::NomTypeNet());
        try {
            r.Acces(e);
            ADD_FAILURE() << "not refused";
        } catch (const ECTRightException& ex) {
            EXPECT_EQ(ex.ClasseNet(), r.Classe);
            EXPECT_FALSE(ex.Message().isEmpty());
        }
    }
    TProxyParNom t(TempsPartielThera::NomTypeNet());
    try {
        t.Ecrire<double>(QStringLiteral("Montant"), 1.0);
        ADD_FAILURE() << "a read-only property was written";
    } catch (const ECTRightException& ex) {
        EXPECT_EQ(ex.ClasseNet(), u"System.ArgumentException");
    }
    EXPECT_EQ(t.Lire(QStringLiteral("Montant"))->Results().ReadDouble(), 0.0) << "a refused write changes nothing";
}

// Proxies made, read, written and freed in every order, failing accesses
// included: nothing stays linked and every component object dies with its
// last proxy (the memcheck entry runs this executable).
TEST_F(ComposantDsnTest, LiberationDansToutOrdre)
{
    // Weak pointers watch the component's objects without keeping them alive; a shared one would
    // make the final check fail.
    std::vector<std::weak_ptr<TObjetNet>> objets;
    {
        auto contrat = std::make_unique<Contrat>();
        auto dsn = std::make_unique<Dsn>();
        auto versement = std::make_unique<Versement>();
        objets.push_back(TRight::ObjetNetLie(*contrat));
        objets.push_back(TRight::ObjetNetLie(*dsn));
        objets.push_back(TRight::ObjetNetLie(*versement));

        contrat->Intitule.Set(QStringLiteral("Intitulé"));
        auto periode = contrat->Periode();
        ASSERT_NE(periode, nullptr);
        objets.push_back(TRight::ObjetNetLie(*periode));
        // Freed out of creation order while the others are in use; contrat goes later, before the
        // period obtained from it.
        dsn.reset();
        versement->NetVerseSaisi.Set(QStringLiteral("pas un nombre"));
        EXPECT_THROW((void)versement->NetVerse(), ECTRightException);
        contrat.reset();
        EXPECT_EQ(periode->ToString(), TPeriodeNet::NomType) << "the period outlives its contract's proxy";
        TProxyParNom parNom(Versement::NomTypeNet());
        EXPECT_THROW(parNom.Ecrire<QString>(QStringLiteral("NetVerse"), QString()), ECTRightException);
        EXPECT_THROW(parNom.Ecrire<qint32>(QStringLiteral("Id"), 1), ECTRightException);
        EXPECT_THROW((void)parNom.Lire(QStringLiteral("Inconnue")), ECTRightException);
        auto type = versement->GetType();
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->FullName(), Versement::NomTypeNet());
        // The type obtained from versement is still held here. At the closing brace type, parNom
        // and periode go in that order, the reverse of their declaration.
        versement.reset();
    }
    for (const std::weak_ptr<TObjetNet>& o : objets)
        EXPECT_TRUE(o.expired());
}
