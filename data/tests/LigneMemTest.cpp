// The packed row of the in-memory table: every value comes back as the
// variant it went in as, shared texts outlive the rows and handles that
// held them, and resizing keeps the values.
#include "data/datasets/LigneMem.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct TCas
{
    const char* Nom;
    QVariant Valeur;
};

const std::vector<TCas>& Cas()
{
    static const std::vector<TCas> cas = {
        {"null", QVariant()},
        {"texte null", QVariant(QString())},
        {"texte vide", QVariant(QStringLiteral(""))},
        {"texte", QVariant(QStringLiteral("Prénom 😀"))},
        {"texte très long", QVariant(QString(1'000'000, u'é'))},
        {"entier nul", QVariant(0)},
        {"entier min", QVariant(std::numeric_limits<int>::min())},
        {"entier max", QVariant(std::numeric_limits<int>::max())},
        {"grand entier", QVariant(std::numeric_limits<qlonglong>::min())},
        {"grand entier petit", QVariant(qlonglong(5))},
        {"vrai", QVariant(true)},
        {"faux", QVariant(false)},
        {"réel", QVariant(-1.25)},
        {"zéro négatif", QVariant(-0.0)},
        {"réel non numérique", QVariant(std::numeric_limits<double>::quiet_NaN())},
        {"octets vides", QVariant(QByteArray())},
        {"octets avec nuls", QVariant(QByteArray("a\0b\0", 4))},
        // Values no field stores, written by a descendant or a copy.
        {"date Qt", QVariant(QDateTime(QDate(2024, 2, 29), QTime(8, 30), Qt::UTC))},
        {"non signé", QVariant(7u)},
        {"entier typé nul", QVariant(QMetaType::fromType<int>(), nullptr)},
    };
    return cas;
}

void ExpectMeme(const QVariant& Lu, const QVariant& Attendu)
{
    EXPECT_EQ(Lu.isValid(), Attendu.isValid());
    EXPECT_EQ(Lu.typeId(), Attendu.typeId());
    EXPECT_EQ(Lu.isNull(), Attendu.isNull());
    if (Attendu.typeId() == QMetaType::Double) {
        // Bit for bit: -0.0 and NaN included.
        const double a = Lu.toDouble(), b = Attendu.toDouble();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    } else {
        EXPECT_EQ(Lu, Attendu);
    }
}

TEST(LigneMem, EveryValueComesBackAsItWentIn)
{
    for (const TCas& c : Cas()) {
        SCOPED_TRACE(c.Nom);
        // Between two values, so that a write spilling over shows.
        TLigneMem ligne(3);
        ligne.Ecrire(0, QVariant(11));
        ligne.Ecrire(2, QVariant(QStringLiteral("fin")));
        ligne.Ecrire(1, c.Valeur);
        ExpectMeme(ligne[1], c.Valeur);
        EXPECT_EQ(ligne.EstNull(1), c.Valeur.isNull());
        EXPECT_EQ(ligne[0], QVariant(11));
        EXPECT_EQ(ligne[2], QVariant(QStringLiteral("fin")));

        const TLigneMem copie = ligne;
        ExpectMeme(copie[1], c.Valeur);
        ExpectMeme(TLigneMem(ligne.EnVecteur())[1], c.Valeur);

        // Overwritten by a value of another kind, then by null.
        ligne.Ecrire(1, QVariant(2.5));
        EXPECT_EQ(ligne[1], QVariant(2.5));
        ExpectMeme(copie[1], c.Valeur);
        ligne.Ecrire(1, QVariant());
        EXPECT_TRUE(ligne.EstNull(1));
        EXPECT_FALSE(ligne[1].isValid());
    }
}

TEST(LigneMem, ASharedTextOutlivesItsHandleAndTheRowsThatHeldIt)
{
    std::vector<TLigneMem> lignes;
    {
        TValeurPartagee texte(QVariant(QStringLiteral("Libellé de la rubrique")));
        TValeurPartagee vide(QVariant(QStringLiteral("")));
        for (int i = 0; i < 1500; ++i) {
            TLigneMem l(2);
            l.Ecrire(0, texte);
            l.Ecrire(1, vide);
            lignes.push_back(std::move(l));
        }
        // A row sharing the text with itself.
        lignes[0].Ecrire(0, texte);
    }
    std::vector<TLigneMem> copies(lignes.begin(), lignes.begin() + 10);
    for (size_t i = 0; i < lignes.size(); i += 2)
        lignes[i].Ecrire(0, QVariant(static_cast<int>(i)));
    lignes.resize(1000);
    for (size_t i = 0; i < lignes.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0)
            ASSERT_EQ(lignes[i][0], QVariant(static_cast<int>(i)));
        else
            ASSERT_EQ(lignes[i][0], QVariant(QStringLiteral("Libellé de la rubrique")));
        // Empty, not null.
        ASSERT_FALSE(lignes[i].EstNull(1));
        ASSERT_EQ(lignes[i][1], QVariant(QStringLiteral("")));
    }
    lignes.clear();
    for (const TLigneMem& c : copies)
        EXPECT_EQ(c[0], QVariant(QStringLiteral("Libellé de la rubrique")));

    // An empty handle writes null.
    TLigneMem l(1);
    l.Ecrire(0, QVariant(3));
    l.Ecrire(0, TValeurPartagee());
    EXPECT_TRUE(l.EstNull(0));
}

// Rows posted during a load share the texts the loader hands again; every
// value still reads back as it went in, and a text changed after it was
// shared is a new text for the rows that follow.
TEST(LigneMem, RowsPostedDuringALoadShareRepeatedTextsAndKeepEveryValue)
{
    TReserveLignes reserve;
    TPartageTextes partage;
    std::vector<TLigneMem> lignes;
    std::vector<QVariant> tampon;
    for (const TCas& c : Cas())
        tampon.push_back(c.Valeur);
    // Each value twice: handed again as the loader does, then alone.
    for (int fois = 0; fois < 2; ++fois) {
        lignes.push_back(partage.Ligne(tampon, &reserve));
        lignes.push_back(partage.Ligne(std::vector<QVariant>(tampon), nullptr));
    }
    QString libelle = QStringLiteral("Salaire de base").repeated(2);
    const QString copie = libelle; // the loader's cache holds it too
    lignes.push_back(partage.Ligne({QVariant(libelle)}, &reserve));
    libelle[0] = u'X'; // detaches: another text
    lignes.push_back(partage.Ligne({QVariant(libelle)}, &reserve));
    lignes.push_back(partage.Ligne({QVariant(copie)}, &reserve));
    partage.Vider();

    for (size_t l = 0; l < 4; ++l)
        for (size_t i = 0; i < Cas().size(); ++i) {
            SCOPED_TRACE(std::string(Cas()[i].Nom) + " ligne " + std::to_string(l));
            ExpectMeme(lignes[l][i], Cas()[i].Valeur);
            EXPECT_EQ(lignes[l].EstNull(i), Cas()[i].Valeur.isNull());
        }
    EXPECT_EQ(lignes[4][0], QVariant(QStringLiteral("Salaire de base").repeated(2)));
    EXPECT_EQ(lignes[5][0], QVariant(QStringLiteral("Xalaire de baseSalaire de base")));
    EXPECT_EQ(lignes[6][0], lignes[4][0]);
    // Rewriting one row leaves the others that shared its text.
    lignes[4].Ecrire(0, QVariant(QStringLiteral("autre")));
    EXPECT_EQ(lignes[6][0], QVariant(QStringLiteral("Salaire de base").repeated(2)));
    lignes.clear();
}

TEST(LigneMem, ResizingKeepsTheLeadingValues)
{
    TLigneMem ligne(3);
    ligne.Ecrire(0, QVariant(QStringLiteral("a")));
    ligne.Ecrire(1, QVariant(qlonglong(1) << 40));
    ligne.Ecrire(2, QVariant(QByteArray("xyz")));
    ligne.Redimensionner(5);
    ASSERT_EQ(ligne.size(), 5u);
    EXPECT_EQ(ligne[0], QVariant(QStringLiteral("a")));
    EXPECT_EQ(ligne[1], QVariant(qlonglong(1) << 40));
    EXPECT_EQ(ligne[2], QVariant(QByteArray("xyz")));
    EXPECT_TRUE(ligne.EstNull(3));
    EXPECT_TRUE(ligne.EstNull(4));
    ligne.Redimensionner(1);
    ASSERT_EQ(ligne.size(), 1u);
    EXPECT_EQ(ligne[0], QVariant(QStringLiteral("a")));
    ligne.Redimensionner(0);
    EXPECT_EQ(ligne.size(), 0u);
    EXPECT_TRUE(TLigneMem().EnVecteur().empty());
}

// A row larger than a zone goes to the general allocator; the others of
// the same reserve are unaffected.
TEST(LigneMem, ARowLargerThanAZoneStillWorks)
{
    TReserveLignes reserve;
    {
        TLigneMem petite(2, &reserve);
        TLigneMem grande(300'000, &reserve);
        grande.Ecrire(299'999, QVariant(QStringLiteral("dernière")));
        petite.Ecrire(1, QVariant(7));
        EXPECT_EQ(grande[299'999], QVariant(QStringLiteral("dernière")));
        EXPECT_TRUE(grande.EstNull(0));
        EXPECT_EQ(petite[1], QVariant(7));
        // A copy of a row of the zones is the caller's own.
        TLigneMem copie = petite;
        petite = TLigneMem();
        reserve.Vider();
        EXPECT_EQ(copie[1], QVariant(7));
        EXPECT_EQ(grande[299'999], QVariant(QStringLiteral("dernière")));
    }
}

} // namespace
