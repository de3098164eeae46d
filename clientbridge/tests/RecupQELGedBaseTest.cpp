// The document-store wrapper against a fake component: what a filing hands
// the component (criteria cut from their text, the creation date without
// seconds), the last filed node (64-bit), and the plan's 64-bit node ids
// cut to 32 bits.
#include "bridge/runtime/DeclarationTypeNet.h"
#include "bridge/runtime/TypesSysteme.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "clientbridge/wrappers/RecupQELGedBase.h"
#include "foundation/runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Runs the wrapper against a fake component of three types: the store, the document being filed
// and the search filter. Composant declares them, and the store's constructor puts the new object
// into the fixture's Ged pointer, so test and wrapper share it. A test sets the answer on Ged,
// calls the wrapper, then reads the document or the deletions that Ged kept. The two static text
// conversions are tested without a component.
const QString TypeGed = u"QELOrsaClientCOM.Ged.QELGed"_s;
const QString TypeStockage = u"QELOrsaClientCOM.Ged.QELDocumentStockage"_s;
const QString TypeFiltre = u"QELOrsaClientCOM.Ged.QELFiltreCritere"_s;

class TFiltreNet : public TObjetNet
{
public:
    QString NomTypeNet() const override { return TypeFiltre; }
};

class TStockageNet : public TObjetNet
{
public:
    QString NomTypeNet() const override { return TypeStockage; }
    // Property values by name, the numeric one included, stored as text.
    QHash<QString, QString> Champs;
    QStringList Criteres;
    // Stays empty unless the wrapper calls ajouteDateHeureCreation, which is how a test sees that
    // no date was given.
    QString Date;
};

class TGedNet : public TObjetNet
{
public:
    QString NomTypeNet() const override { return TypeGed; }
    QString Reponse;
    // Null until a first filing; afterwards it keeps the document alive for the test, even once
    // the wrapper has released its own proxy.
    std::shared_ptr<TStockageNet> Dernier;
    // What the search answers (none when unset), and the deletions asked.
    std::optional<QStringList> Trouves;
    QList<QStringList> Suppressions;
};

// Ged is captured by reference and written at each creation of a store, so the caller's pointer
// must live as long as the component can create objects.
std::shared_ptr<TComposantNet> Composant(std::shared_ptr<TGedNet>& Ged)
{
    auto c = std::make_shared<TComposantNet>(u"Test.Ged"_s);
    using G = TGedNet;
    using S = std::shared_ptr<TStockageNet>;
    TDeclarationTypeNet<G>(c->AjouterType(TypeGed))
        .Constructeur([&Ged] { return Ged = std::make_shared<G>(); })
        .Fonction<QString(S)>(u"ajouteDocumentAuto"_s,
                              [](G& O, const S& D) {
                                  O.Dernier = D;
                                  return O.Reponse;
                              })
        .Fonction<std::shared_ptr<TTableauInt64Net>()>(
            u"RecupererPlanDeClassementDossier"_s,
            [](G&) {
                // The second id is 4294967301, or 2^32 + 5, and the third is 2^31, one more than a
                // signed 32-bit number can hold.
                return std::make_shared<TTableauInt64Net>(QList<qint64>{12, (qint64(1) << 32) + 5, 2147483648LL});
            })
        .Fonction<std::shared_ptr<TTableauChainesNet>(std::shared_ptr<TFiltreNet>, QString)>(
            u"GetDocumentsAvecFiltreCritere"_s,
            [](G& O, const std::shared_ptr<TFiltreNet>&, const QString&) {
                // A null array, not an empty one, when no search result was set: the wrapper has
                // to cope with the absence of the array itself.
                return O.Trouves ? std::make_shared<TTableauChainesNet>(*O.Trouves)
                                 : std::shared_ptr<TTableauChainesNet>();
            })
        .Fonction<qint32(std::shared_ptr<TTableauChainesNet>)>(
            u"SupprimerDocuments"_s,
            [](G& O, const std::shared_ptr<TTableauChainesNet>& Ids) {
                // Each call adds an entry, even for a null array, so an empty Suppressions proves
                // that the member was not called at all.
                O.Suppressions << (Ids ? Ids->Valeurs() : QStringList());
                return qint32(O.Suppressions.last().size());
            })
        .Fonction<void()>(u"Deconnect"_s, [](G&) {})
        .Fonction<void()>(u"SupprimerConnexionsEnAttente"_s, [](G&) {});
    TDeclarationTypeNet<TFiltreNet>(c->AjouterType(TypeFiltre)).Constructeur([] {
        return std::make_shared<TFiltreNet>();
    });
    TDeclarationTypeNet<TStockageNet> stockage(c->AjouterType(TypeStockage));
    stockage.Constructeur([] { return std::make_shared<TStockageNet>(); });
    // The name is captured by value in both accessors, which run long after this loop has ended.
    for (const QString& nom : {u"Fichier"_s, u"KemogedId"_s, u"DocNom"_s, u"Origine"_s, u"ExoCode"_s})
        stockage.Propriete<QString>(
            nom, [nom](TStockageNet& O) { return O.Champs.value(nom); },
            [nom](TStockageNet& O, const QString& V) { O.Champs.insert(nom, V); });
    stockage
        .Propriete<qint32>(
            u"iTypeSignature"_s, [](TStockageNet& O) { return O.Champs.value(u"iTypeSignature"_s).toInt(); },
            [](TStockageNet& O, qint32 V) { O.Champs.insert(u"iTypeSignature"_s, QString::number(V)); })
        .Fonction<void(QString, QString)>(
            u"ajouteCritere"_s,
            [](TStockageNet& O, const QString& Code, const QString& Valeur) { O.Criteres << Code + u'|' + Valeur; })
        .Fonction<bool(QString)>(u"ajouteDateHeureCreation"_s, [](TStockageNet& O, const QString& Date) {
            O.Date = Date;
            return true;
        });
    return c;
}

class RecupQELGedBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ChargerComposant(Composant(Ged), Dossier);
        // The component must be loaded first. Tests write to Ged right after this line, so they
        // count on the wrapper's constructor to create the store object.
        Wrapper = std::make_unique<TRecupQELGedBase>();
    }
    void TearDown() override
    {
        // The wrapper goes while the component is still loaded, because its proxies are bound to
        // the component's objects.
        Wrapper.reset();
        TMiddle::Reinitialiser();
    }
    QString Classer(const QString& Criteres, double Date = 0)
    {
        return Wrapper->AjouterDocumentAuto(u"/tmp/b.pdf"_s, u"4000000123"_s, u"Bulletin"_s, u"PAIE"_s, u"2024"_s,
                                            Criteres, 0, Date, false);
    }

    QTemporaryDir Dossier;
    std::shared_ptr<TGedNet> Ged;
    std::unique_ptr<TRecupQELGedBase> Wrapper;
};

} // namespace

TEST(RecupQELGedBase, TexteDesCriteres)
{
    using P = QList<std::pair<QString, QString>>;
    const struct
    {
        QString Texte;
        P Attendu;
    } cas[] = {
        {u" TYPEDOC = BULLETIN ;; PERIODE=01/2025"_s, P{{u"TYPEDOC"_s, u"BULLETIN"_s}, {u"PERIODE"_s, u"01/2025"_s}}},
        {u"=SANSCODE;A=1"_s, P{{u"A"_s, u"1"_s}}},
        {u"SEUL"_s, P{{u"SEUL"_s, QString()}}},
        {u"X=a=b;"_s, P{{u"X"_s, u"a=b"_s}}},
        {QString(), P{}},
        {u" ; ; "_s, P{}},
    };
    // Criteria are cut at semicolons, then at the first equals sign, and trimmed: "X=a=b;" gives X
    // with "a=b". A piece without a code is dropped, as "=SANSCODE" is, while a code alone such as
    // "SEUL" is kept with an empty value.
    for (const auto& c : cas)
        EXPECT_EQ(TRecupQELGedBase::LireCriteres(c.Texte), c.Attendu) << c.Texte.toStdString();
}

TEST(RecupQELGedBase, DateDeCreationSansSecondes)
{
    // The seconds are cut, not rounded: 09:05:59 gives 0905 and not 0906.
    EXPECT_EQ(TRecupQELGedBase::TexteDateCreation(EncodeDate(2024, 12, 31) + EncodeTime(9, 5, 59, 0)),
              u"202412310905"_s);
    EXPECT_EQ(TRecupQELGedBase::TexteDateCreation(EncodeDate(2025, 1, 2)), u"202501020000"_s);
}

TEST_F(RecupQELGedBaseTest, ClassementTransmis)
{
    Ged->Reponse = u"77"_s;
    EXPECT_EQ(Classer(u"TYPEDOC = BULLETIN;=X;PERIODE=01/2025"_s, EncodeDate(2024, 12, 31) + EncodeTime(9, 5, 59, 0)),
              u"77"_s);
    ASSERT_TRUE(Ged->Dernier);
    // The middle piece "=X" has no code, so two criteria reach the component out of three pieces.
    EXPECT_EQ(Ged->Dernier->Criteres, (QStringList{u"TYPEDOC|BULLETIN"_s, u"PERIODE|01/2025"_s}));
    EXPECT_EQ(Ged->Dernier->Date, u"202412310905"_s);
    EXPECT_EQ(Ged->Dernier->Champs.value(u"Fichier"_s), u"/tmp/b.pdf"_s);
    // A zero date adds no creation timestamp.
    Classer(QString());
    // This also shows that each filing uses a new document object: a reused one would still carry
    // 202412310905.
    EXPECT_TRUE(Ged->Dernier->Date.isEmpty());
    // An answer that is not a number raises the conversion error.
    Ged->Reponse = u"erreur"_s;
    // An empty answer does not raise this error; it counts as a failed filing, as the cases of the
    // next test show.
    EXPECT_THROW(Classer(QString()), EConvertError);
}

TEST_F(RecupQELGedBaseTest, DernierNoeudClasse)
{
    const struct
    {
        const char* Nom;
        QString Reponse;
        QString Noeud;
        // Kept in 64 bits: cut to 32, 4000000123 would come out as -294967173.
        qint64 Attendu;
    } cas[] = {
        {"noeud sur 32 bits", u"78"_s, u"123"_s, 123},
        // Node ids are BIGINT: one above 2^31 keeps its whole value.
        {"noeud au-delà de 2^31", u"77"_s, u"4000000123"_s, 4000000123LL},
        {"noeud 2^31", u"77"_s, u"2147483648"_s, 2147483648LL},
        {"échec 0", u"0"_s, u"123"_s, 0},
        {"échec vide", QString(), u"123"_s, 0},
        {"noeud illisible", u"79"_s, u"abc"_s, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Each case follows a success, so that a reset shows.
        Ged->Reponse = u"1"_s;
        Wrapper->AjouterDocumentAuto(u"/tmp/c.pdf"_s, u"55"_s, QString(), QString(), QString(), QString(), 0, 0, false);
        // Confirms the starting value 55, so that the 0 expected by the failing cases can only
        // come from a reset and not from a node never set.
        ASSERT_EQ(Wrapper->DernierKemoGedId(), 55);
        Ged->Reponse = c.Reponse;
        // The component's answer is returned unchanged as text, for failures too; only the
        // remembered node tells them apart.
        EXPECT_EQ(Wrapper->AjouterDocumentAuto(u"/tmp/c.pdf"_s, c.Noeud, u"Bulletin"_s, u"PAIE"_s, u"2024"_s, QString(),
                                               0, 0, false),
                  c.Reponse);
        EXPECT_EQ(Wrapper->DernierKemoGedId(), c.Attendu);
    }
}

TEST_F(RecupQELGedBaseTest, IdentifiantsDeNoeudsSur32Bits)
{
    // Only the low 32 bits remain: 4294967301 becomes 5, and 2147483648 becomes the lowest
    // negative number, -2147483648.
    EXPECT_EQ(Wrapper->RecupererPlanDeClassementDossier(), (QList<qint32>{12, 5, qint32(0x80000000u)}));
}

TEST_F(RecupQELGedBaseTest, SuppressionParFiltre)
{
    QELFiltreCritere filtre;
    // No array from the search: nothing is deleted.
    EXPECT_EQ(Wrapper->SupprimerDocumentsAvecFiltreCritere(filtre), 0);
    // The search gave no array, so the deletion member must not be reached, not even with an empty
    // list.
    EXPECT_TRUE(Ged->Suppressions.isEmpty());
    Ged->Trouves = QStringList{u"4"_s, u"9"_s};
    EXPECT_EQ(Wrapper->SupprimerDocumentsAvecFiltreCritere(filtre), 2);
    // A single id goes through the same component member, as an array of one text.
    EXPECT_EQ(Wrapper->SupprimerDocument(12), 1);
    EXPECT_EQ(Ged->Suppressions, (QList<QStringList>{{u"4"_s, u"9"_s}, {u"12"_s}}));
}
