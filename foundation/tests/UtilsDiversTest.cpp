/*
 * Exercises small general routines and containers: number recognition, counted replacement, record
 * search, lists, key and value lines, folder and file checks, and the opening of a PDF. Routines
 * with many edge cases run from a table, and Enregistrements() builds the record lists for the
 * search and container tests. The file tests work in a temporary folder of their own. The last
 * test also changes PATH for the whole process and has to put it back.
 */
#include "foundation/procedural/CleValeur.h"
#include "foundation/procedural/ListeEntier.h"
#include "foundation/procedural/ListeEnregistrement.h"
#include "foundation/procedural/UtilsDivers.h"
#include "foundation/runtime/Exception.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(UtilsDivers, EstNumerique)
{
    // The comma is the decimal mark, a point is refused, and several commas pass. A minus may only
    // come first and needs a digit after it; a plus is refused. Blanks around the text are
    // accepted without the flag, blanks inside only with it.
    const struct
    {
        const char* Texte;
        bool AvecEspaces;
        bool Attendu;
    } cas[] = {
        {"-12,5", false, true}, {"1 234", true, true}, {"1 234", false, false}, {"-", false, false},
        {"12a", false, false},  {"", false, false},    {"   ", true, false},    {"1,2,3", false, true},
        {" 42 ", false, true},  {"4-2", false, false}, {"12.5", false, false},  {"- 1", true, true},
        {" -", true, false},    {"+3", false, false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(EstNumerique(QString::fromUtf8(c.Texte), c.AvecEspaces), c.Attendu)
            << '"' << c.Texte << "\" " << c.AvecEspaces;
    // A blank text passes here though EstNumerique() refuses it; blanks between digits are still
    // refused.
    EXPECT_TRUE(EstNumeriqueOuVide(QStringLiteral("  ")));
    EXPECT_TRUE(EstNumeriqueOuVide(QStringLiteral("3")));
    EXPECT_FALSE(EstNumeriqueOuVide(QStringLiteral("1 2")));
}

TEST(UtilsDivers, RemplacerEtCompter)
{
    // Nombre counts the occurrences found, not those replaced: "a-b-c" gives 2 even when only the
    // first dash changes. Matches do not overlap, so "aaaa" holds "aa" twice.
    const struct
    {
        const char *Chaine, *Ancien, *Nouveau;
        bool Tout;
        const char* Resultat;
        int Nombre;
    } cas[] = {
        {"a-b-c", "-", "+", false, "a+b-c", 2}, {"a-b-c", "-", "+", true, "a+b+c", 2},
        {"abc", "-", "+", true, "abc", 0},      {"aaaa", "aa", "b", true, "bb", 2},
        {"x--y", "-", "", true, "xy", 2},       {"", "-", "+", true, "", 0},
    };
    for (const auto& c : cas) {
        // The routine changes its argument in place, so the count and the changed text are checked
        // separately.
        QString chaine = QString::fromUtf8(c.Chaine);
        EXPECT_EQ(RemplacerEtCompter(chaine, QString::fromUtf8(c.Ancien), QString::fromUtf8(c.Nouveau), c.Tout),
                  c.Nombre)
            << c.Chaine;
        EXPECT_EQ(chaine, QString::fromUtf8(c.Resultat)) << c.Chaine;
    }
}

// Ajouter() returns the index of the new record, and LElements() at that index gives the record to
// fill.
TListeEnregistrement Enregistrements(const QList<QStringList>& Lignes)
{
    TListeEnregistrement liste;
    for (const QStringList& l : Lignes)
        liste.LElements(liste.Ajouter()) = l;
    return liste;
}

TEST(UtilsDivers, RechercherEnregistrement)
{
    // Among equal values the first index is expected, also in the sorted search, where a halving
    // search could land on a later one. Numerique changes the order: 2 comes before 10 as numbers
    // but after it as texts. Sorted texts follow character codes, capitals before small letters.
    const struct
    {
        const char* Nom;
        QStringList Colonne;
        const char* Valeur;
        bool Numerique, Trie;
        int Attendu;
    } cas[] = {
        {"first of equal sorted numbers", {"1", "3", "3", "5"}, "3", true, true, 1},
        {"all equal", {"3", "3", "3", "3", "3"}, "3", true, true, 0},
        {"last", {"1", "3", "3", "5"}, "5", true, true, 3},
        {"first", {"1", "3", "3", "5"}, "1", true, true, 0},
        {"absent inside", {"1", "3", "3", "5"}, "4", true, true, -1},
        {"absent above", {"1", "3", "3", "5"}, "9", true, true, -1},
        {"numbers are not texts", {"2", "10", "10", "30"}, "10", true, true, 1},
        {"texts in ordinal order", {"Abel", "Zoé", "abel", "zoé"}, "abel", false, true, 2},
        {"one record", {"7"}, "7", true, true, 0},
        {"two records, second", {"1", "2"}, "2", true, true, 1},
        {"empty list", {}, "1", true, true, -1},
        {"unsorted, first equal", {"5", "3", "1", "3"}, "3", false, false, 1},
        {"unsorted, exact case", {"Abel", "abel"}, "abel", false, false, 1},
        {"unsorted, absent", {"5", "3"}, "4", false, false, -1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        QList<QStringList> lignes;
        // Column 0 holds the same word in each record, so a search that ignored the column number
        // would fail.
        for (const QString& v : c.Colonne)
            lignes.append({QStringLiteral("autre"), v});
        EXPECT_EQ(
            RechercherEnregistrement(Enregistrements(lignes), 1, QString::fromUtf8(c.Valeur), c.Numerique, c.Trie),
            c.Attendu);
    }
    // With numeric comparison, a record that is not a number raises an error instead of counting
    // as different.
    EXPECT_THROW(RechercherEnregistrement(Enregistrements({{"1"}, {"x"}, {"3"}}), 0, QStringLiteral("3"), true, true),
                 EConvertError);
}

TEST(UtilsDivers, Containers)
{
    TListeEntier entiers;
    EXPECT_EQ(entiers.EnChaine(u';'), QString());
    for (int i : {1, 2, 3, 2})
        entiers.Ajouter(i);
    EXPECT_EQ(entiers.EnChaine(u';'), QStringLiteral("1;2;3;2"));
    EXPECT_EQ(entiers.Trouver(2), 1);
    EXPECT_EQ(entiers.Trouver(9), -1);
    // Overwrites the element at index 0; the count stays at four, as the copy below shows.
    entiers.EElements(0, -7);
    TListeEntier copie;
    // An element put in beforehand proves that Copier() replaces what the target held rather than
    // adding to it.
    copie.Ajouter(99);
    entiers.Copier(copie);
    EXPECT_EQ(copie.EnChaine(u','), QStringLiteral("-7,2,3,2"));
    entiers.ToutSupprimer();
    EXPECT_EQ(entiers.Count(), 0);

    TListeEnregistrement liste = Enregistrements({{"a"}, {"b"}, {"c"}});
    // Later records move down by one: "c" goes from index 2 to index 1.
    liste.Supprimer(1);
    // Stops the test on a wrong count, since the next line reads index 1.
    ASSERT_EQ(liste.Count(), 2);
    EXPECT_EQ(liste.LElements(1), QStringList{QStringLiteral("c")});
    liste.ToutSupprimer();
    EXPECT_EQ(liste.Count(), 0);

    TCleValeur valeurs;
    EXPECT_EQ(valeurs.ValeurCleCurrency(QStringLiteral("absent")).Valeur, 0);
    // The amount is stored as text with a decimal comma, "1234,5", and must convert back to the
    // same amount.
    valeurs.Ajouter(QStringLiteral("Brut"), Currency::FromDouble(1234.5));
    // The value contains the sign that separates key from value in a line; it must come back
    // whole.
    valeurs.Ajouter(QStringLiteral("Nom"), QStringLiteral("a=b"));
    valeurs.Ajouter(QStringLiteral("Vide"), QString());
    valeurs.Ajouter(QStringLiteral("Texte"), QStringLiteral("12a"));
    EXPECT_EQ(valeurs.ValeurCle(QStringLiteral("BRUT")), QStringLiteral("1234,5"));
    EXPECT_EQ(valeurs.ValeurCleCurrency(QStringLiteral("brut")), Currency::FromDouble(1234.5));
    // An empty value and a text that is not a number both give 0 without raising, like an absent
    // key.
    EXPECT_EQ(valeurs.ValeurCleCurrency(QStringLiteral("Vide")).Valeur, 0);
    EXPECT_EQ(valeurs.ValeurCleCurrency(QStringLiteral("Texte")).Valeur, 0);
    EXPECT_EQ(valeurs.ValeurCle(QStringLiteral("nom")), QStringLiteral("a=b"));
    // The changed line takes the spelling given here and goes to the end of the list. The count
    // stays at 4, so the old "Brut" line is gone.
    valeurs.Modifier(QStringLiteral("BRUT"), QStringLiteral("10"));
    EXPECT_EQ(valeurs.Lignes().last(), QStringLiteral("BRUT=10"));
    EXPECT_EQ(valeurs.Lignes().size(), 4);
    valeurs.Supprimer(QStringLiteral("Nom"));
    EXPECT_FALSE(valeurs.CleExiste(QStringLiteral("NOM")));
    EXPECT_TRUE(valeurs.CleExiste(QStringLiteral("vide")));
    valeurs.SupprimerTout();
    EXPECT_TRUE(valeurs.Lignes().isEmpty());
}

TEST(UtilsDivers, SmallRoutines)
{
    EXPECT_EQ(ChaineOuGuillemets(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(ChaineOuGuillemets(QStringLiteral("x")), QStringLiteral("x"));
    const QStringList liste{QStringLiteral("Paie"), QStringLiteral("DSN"), QStringLiteral("dsn")};
    // Ignoring case, "DSN" at 1 is the first match; with exact case only "dsn" at 2 is.
    EXPECT_EQ(IndexDansListe(QStringLiteral("dsn"), liste, false), 1);
    EXPECT_EQ(IndexDansListe(QStringLiteral("dsn"), liste, true), 2);
    EXPECT_EQ(IndexDansListe(QStringLiteral("x"), liste, false), -1);

    QTemporaryDir dossier;
    EXPECT_TRUE(RepertoireExiste(dossier.path(), false));
    EXPECT_FALSE(RepertoireExiste(dossier.filePath(QStringLiteral("absent")), true));
    // The current folder exists in both calls; the second argument decides whether "." is accepted
    // as a name.
    EXPECT_FALSE(RepertoireExiste(QStringLiteral("."), false));
    EXPECT_TRUE(RepertoireExiste(QStringLiteral("."), true));

    QFile f(dossier.filePath(QStringLiteral("f.bin")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1234, 'x'));
    // Closing flushes the buffered bytes; before that the size on disk could be short of 1234.
    f.close();
    EXPECT_EQ(TailleFichier(f.fileName()), 1234);
    EXPECT_THROW(TailleFichier(dossier.filePath(QStringLiteral("absent"))), Exception);
    EXPECT_EQ(ChaineVersEntier(QStringLiteral("42")), 42);
    EXPECT_THROW(ChaineVersEntier(QStringLiteral("4x")), EConvertError);
    EXPECT_EQ(NbJoursDuMois(2, 2024), 29);
}

// The usual program is the desktop's opener; a stand-in on PATH records
// what it was given.
TEST(UtilsDivers, OuvrirPDFHandsTheFileToTheDesktopOpener)
{
    QTemporaryDir dossier;
    const QString trace = dossier.filePath(QStringLiteral("ouvert.txt"));
    QFile script(dossier.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes each argument followed by a bar. The text goes to a temporary name and is then
    // renamed, so the waiting loop cannot see a half-written trace.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(trace).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A document with the execute bit is opened, not run.
    const QString pdf = dossier.filePath(QStringLiteral("bulletin 01.pdf"));
    QFile document(pdf);
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    // If the document were run, it would create the file "execute", which is looked for at the
    // end.
    document.write("#!/bin/sh\ntouch '" + dossier.filePath(QStringLiteral("execute")).toUtf8() + "'\n");
    document.close();
    document.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QByteArray path = qgetenv("PATH");
    // Put first, the temporary folder wins over a real xdg-open installed on the machine.
    qputenv("PATH", QFile::encodeName(dossier.path()) + ':' + path);
    OuvrirPDF(pdf, QStringLiteral("page=2"));
    // Restored before any check that can leave the test early, so later tests find the usual PATH.
    qputenv("PATH", path);
    // The opener runs in a process of its own, so its trace may come after the call has returned;
    // ten seconds is the limit.
    QDeadlineTimer limite(10000);
    while (!QFile::exists(trace) && !limite.hasExpired())
        QThread::msleep(10);
    QFile lu(trace);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    // One bar means one argument: the blank in "bulletin 01.pdf" did not split the name, and
    // "page=2" was not handed to the opener.
    EXPECT_EQ(QString::fromUtf8(lu.readAll()), pdf + u'|');
    EXPECT_FALSE(QFile::exists(dossier.filePath(QStringLiteral("execute"))));
}

} // namespace
