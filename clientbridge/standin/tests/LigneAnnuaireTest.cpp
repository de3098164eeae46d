// A row of the directory base finds each column by name, whatever the rows
// read before it, the names looked up before, and what became of them.
#include "clientbridge/standin/annuaire/BaseAnnuaire.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The rows of one read: its columns in the given order, each row's values.
std::vector<TLigneAnnuaire> Lecture(const QStringList& Colonnes, const QList<QStringList>& Valeurs)
{
    auto index = std::make_shared<TLigneAnnuaire::TIndexColonnes>();
    for (qsizetype i = 0; i < Colonnes.size(); ++i)
        TLigneAnnuaire::IndexerColonne(*index, Colonnes.at(i), i);
    const std::shared_ptr<const TLigneAnnuaire::TIndexColonnes> partage = std::move(index);
    std::vector<TLigneAnnuaire> lignes;
    for (const QStringList& v : Valeurs)
        lignes.emplace_back(partage, v);
    return lignes;
}

TEST(LigneAnnuaire, ReadsWithColumnsInAnotherOrderFindTheirOwnPlace)
{
    const QString nom = u"NOM"_s, code = u"code"_s;
    const auto a = Lecture({u"NOM"_s, u"code"_s}, {{u"Dupont"_s, u"D1"_s}});
    const auto b = Lecture({u"code"_s, u"NOM"_s, u"ville"_s}, {{u"M2"_s, u"Martin"_s, u"Lyon"_s}});
    // In turn, with the same name objects: each row its own index's place.
    for (int tour = 0; tour < 3; ++tour) {
        EXPECT_EQ(a.at(0).Texte(nom), u"Dupont"_s);
        EXPECT_EQ(b.at(0).Texte(nom), u"Martin"_s);
        EXPECT_EQ(a.at(0).Texte(code), u"D1"_s);
        EXPECT_EQ(b.at(0).Texte(code), u"M2"_s);
    }
    // Another case, and a column the row lacks.
    EXPECT_EQ(b.at(0).Texte(u"Ville"_s), u"Lyon"_s);
    EXPECT_EQ(a.at(0).Texte(u"ville"_s), QString());
    EXPECT_FALSE(a.at(0).Contient(u"ville"_s));
}

TEST(LigneAnnuaire, ANameOverABufferTheCallerReusesIsLookedUpAgain)
{
    const auto l = Lecture({u"a"_s, u"b"_s}, {{u"1"_s, u"2"_s}});
    // A name that does not own its text: the caller writes another name in
    // the same place.
    char16_t tampon[] = u"a";
    const auto nom = [&] { return QString::fromRawData(reinterpret_cast<const QChar*>(tampon), 1); };
    EXPECT_EQ(l.at(0).Texte(nom()), u"1"_s);
    tampon[0] = u'b';
    EXPECT_EQ(l.at(0).Texte(nom()), u"2"_s);
    tampon[0] = u'a';
    EXPECT_EQ(l.at(0).Texte(nom()), u"1"_s);
}

TEST(LigneAnnuaire, AReadFreedThenAnotherMadeFindsTheNewOrder)
{
    const QString nom = u"nom"_s;
    for (int tour = 0; tour < 20; ++tour) {
        // The next read's index may be made where the last one was freed.
        const bool inverse = tour % 2 != 0;
        const auto l = Lecture(inverse ? QStringList{u"ville"_s, u"nom"_s} : QStringList{u"nom"_s, u"ville"_s},
                               {inverse ? QStringList{u"Lyon"_s, u"Durand"_s} : QStringList{u"Petit"_s, u"Nice"_s}});
        EXPECT_EQ(l.at(0).Texte(nom), inverse ? u"Durand"_s : u"Petit"_s) << tour;
    }
}

TEST(LigneAnnuaire, AColumnSetOnOneRowLeavesTheOthersOfItsRead)
{
    auto l = Lecture({u"nom"_s}, {{u"Petit"_s}, {u"Grand"_s}});
    const QString regime = u"regimeTva"_s;
    EXPECT_EQ(l.at(0).Texte(regime), QString());
    l.at(0).Definir(regime, u"réel"_s);
    EXPECT_EQ(l.at(0).Texte(regime), u"réel"_s);
    EXPECT_EQ(l.at(1).Texte(regime), QString());
    EXPECT_EQ(l.at(1).Texte(u"nom"_s), u"Grand"_s);
    EXPECT_EQ(l.at(0).Texte(u"nom"_s), u"Petit"_s);
}

} // namespace
