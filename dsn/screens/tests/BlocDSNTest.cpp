// The DSN file's block tree: the norm's nesting (every block in its place),
// the start of a sibling at a repeated rubric, the values between their
// apostrophes, the three line ends and the three encodings, and the lines
// that fail the file with their number.
#include "dsn/screens/import/BlocDSN.h"
#include "dsn/screens/import/ErreursImportDSN.h"
#include "foundation/files/LectureSure.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the callable and hands back the text of the Exception it throws, so a test can compare the
// whole message. Another exception type is not caught here and goes on to gtest.
QString Message(const std::function<void()>& Lecture)
{
    try {
        Lecture();
    } catch (const Exception& e) {
        return e.Message();
    }
    // Reached when nothing was thrown. The text matches no expected message, so a file wrongly
    // accepted shows up as a failed comparison.
    return u"(rien levé)"_s;
}

// The caller owns the returned root, and the tests reach the other blocks through it, so the
// pointer must outlive any reference taken into the tree.
std::unique_ptr<TBlocDSN> Lire(const QByteArray& Octets)
{
    return TBlocDSN::DepuisOctets(Octets);
}

// Each block in the order a file writes it, with the block it must hang
// under: the norm's tree, written out by hand.
const struct
{
    const char* Bloc;
    // Empty for the root. The row order matters as much as the pair: S21.G00.72 is listed twice,
    // once after S21.G00.70 and once after S21.G00.71, and its place in the sequence decides which
    // parent it gets.
    const char* Parent;
} Ordre[] = {
    {"S10.G00.00", ""},           {"S10.G00.01", "S10.G00.00"}, {"S10.G00.02", "S10.G00.00"},
    {"S10.G00.03", "S10.G00.00"}, {"S20.G00.05", "S10.G00.00"}, {"S20.G00.07", "S20.G00.05"},
    {"S20.G00.08", "S20.G00.05"}, {"S21.G00.06", "S20.G00.05"}, {"S21.G00.11", "S21.G00.06"},
    {"S21.G00.12", "S21.G00.11"}, {"S21.G00.15", "S21.G00.11"}, {"S21.G00.16", "S21.G00.15"},
    {"S21.G00.20", "S21.G00.11"}, {"S21.G00.55", "S21.G00.20"}, {"S21.G00.22", "S21.G00.11"},
    {"S21.G00.23", "S21.G00.22"}, {"S21.G00.30", "S21.G00.11"}, {"S21.G00.31", "S21.G00.30"},
    {"S21.G00.34", "S21.G00.30"}, {"S21.G00.40", "S21.G00.30"}, {"S21.G00.41", "S21.G00.40"},
    {"S21.G00.45", "S21.G00.40"}, {"S21.G00.60", "S21.G00.40"}, {"S21.G00.66", "S21.G00.60"},
    {"S21.G00.62", "S21.G00.40"}, {"S21.G00.63", "S21.G00.62"}, {"S21.G00.65", "S21.G00.40"},
    {"S21.G00.70", "S21.G00.40"}, {"S21.G00.72", "S21.G00.70"}, {"S21.G00.73", "S21.G00.70"},
    {"S21.G00.71", "S21.G00.40"}, {"S21.G00.72", "S21.G00.71"}, {"S21.G00.50", "S21.G00.30"},
    {"S21.G00.51", "S21.G00.50"}, {"S21.G00.53", "S21.G00.51"}, {"S21.G00.52", "S21.G00.50"},
    {"S21.G00.54", "S21.G00.50"}, {"S21.G00.56", "S21.G00.50"}, {"S21.G00.58", "S21.G00.50"},
    {"S21.G00.78", "S21.G00.50"}, {"S21.G00.79", "S21.G00.78"}, {"S21.G00.81", "S21.G00.78"},
    {"S21.G00.83", "S21.G00.50"}, {"S21.G00.84", "S21.G00.83"}, {"S21.G00.95", "S21.G00.50"},
    {"S21.G00.86", "S21.G00.30"}, {"S21.G00.98", "S21.G00.30"}, {"S21.G00.42", "S21.G00.11"},
    {"S21.G00.44", "S21.G00.11"}, {"S21.G00.82", "S21.G00.11"}, {"S21.G00.13", "S21.G00.06"},
    {"S21.G00.85", "S20.G00.05"}, {"S89.G00.32", "S20.G00.05"}, {"S89.G00.33", "S89.G00.32"},
    {"S89.G00.35", "S89.G00.32"}, {"S89.G00.43", "S89.G00.32"}, {"S89.G00.67", "S20.G00.05"},
    {"S89.G00.87", "S20.G00.05"}, {"S89.G00.88", "S20.G00.05"}, {"S89.G00.89", "S20.G00.05"},
    {"S89.G00.91", "S20.G00.05"}, {"S89.G00.92", "S89.G00.91"}, {"S89.G00.93", "S89.G00.92"},
    {"S89.G00.94", "S89.G00.92"}, {"S90.G00.90", "S10.G00.00"},
};

// Walks the tree depth first, a block before its children, and adds one "block<parent" entry per
// block; the root gives "S10.G00.00<". With children kept in file order, the entries come out in
// the order of the lines.
void Parcourir(const TBlocDSN& Bloc, QStringList& Vus)
{
    Vus << Bloc.Bloc() + u'<' + (Bloc.BlocParent() ? Bloc.BlocParent()->Bloc() : QString());
    for (const auto& enfant : Bloc.BlocEnfants()) {
        // The entries compare codes alone. Comparing addresses also catches a child whose back
        // pointer leads to another block with the same code.
        EXPECT_EQ(enfant->BlocParent(), &Bloc);
        Parcourir(*enfant, Vus);
    }
}

TEST(BlocDSN, ChaqueBlocDeLaNormeSousSonParent)
{
    QByteArray fichier;
    QStringList attendus;
    for (const auto& o : Ordre) {
        // One rubric per block, as in S10.G00.00.001,'x', so each line must open a new block and
        // the file has as many blocks as the table has rows.
        fichier += QByteArray(o.Bloc) + ".001,'x'\r\n";
        attendus << QString::fromLatin1(o.Bloc) + u'<' + QString::fromLatin1(o.Parent);
    }
    QStringList vus;
    // The temporary tree lives until the end of this full expression, long enough for the walk;
    // the list keeps strings, not references into the tree.
    Parcourir(*Lire(fichier), vus);
    EXPECT_EQ(vus, attendus);
}

// Eleven lines, with two S21.G00.30 blocks under one S21.G00.11 and a contract under the first.
// The tests below rely on these positions: adding or moving a line changes the expected indexes
// and line numbers.
const QByteArray Declaration = "S10.G00.00.001,'Logiciel'\r\n"
                               "S10.G00.00.002,'Editeur'\r\n"
                               "S20.G00.05.001,'01'\r\n"
                               "S21.G00.06.001,'123456789'\r\n"
                               "S21.G00.11.001,'00011'\r\n"
                               "S21.G00.30.001,'1800175123456'\r\n"
                               "S21.G00.30.002,'DUPONT'\r\n"
                               "S21.G00.40.001,'01012020'\r\n"
                               "S21.G00.30.001,'2900175123456'\r\n"
                               "S21.G00.30.002,'MARTIN'\r\n"
                               "S90.G00.90.001,'11'\r\n";

// The second S21.G00.30.001 repeats a rubric the open block already has, so it must close that
// block, contract included, and open a sibling under the same S21.G00.11.
TEST(BlocDSN, UneRubriqueRepeteeCommenceUnBlocFrere)
{
    const auto racine = Lire(Declaration);
    // The root's children are S20.G00.05 and S90.G00.90. ASSERT stops the test here, before the
    // indexing below could go out of range.
    ASSERT_EQ(racine->BlocEnfants().size(), 2u);
    const TBlocDSN& decl = *racine->BlocEnfants()[0];
    // Goes down from S20.G00.05 through S21.G00.06 to S21.G00.11, the parent of both S21.G00.30
    // blocks.
    const TBlocDSN& etab = *decl.BlocEnfants().at(0)->BlocEnfants().at(0);
    ASSERT_EQ(etab.BlocEnfants().size(), 2u);
    const TBlocDSN& premier = *etab.BlocEnfants()[0];
    const TBlocDSN& second = *etab.BlocEnfants()[1];
    EXPECT_EQ(premier.Valeur(u"S21.G00.30.002"), u"DUPONT"_s);
    EXPECT_EQ(premier.BlocEnfants().size(), 1u);
    EXPECT_EQ(second.Valeur(u"S21.G00.30.002"), u"MARTIN"_s);
    EXPECT_EQ(second.ValeurSegment(u"001"), u"2900175123456"_s);
    // A rubric the block lacks reads as an empty string and does not throw. QString equality
    // treats null and empty alike, so this does not tell them apart.
    EXPECT_EQ(second.Valeur(u"S21.G00.30.003"), QString());
    EXPECT_EQ(second.NumeroLigne(), 9);
    // Indexes among the lines: the first employee holds its contract.
    EXPECT_EQ(premier.LnDeb(), 5);
    // The end is exclusive: indexes 5, 6 and 7 belong to the first block, and 8 is where its
    // sibling starts. Likewise the root ends at 11, one past the last index.
    EXPECT_EQ(premier.LnFin(), 8);
    EXPECT_EQ(racine->LnFin(), 11);
    EXPECT_EQ(racine->BlocEnfants()[1]->Bloc(), u"S90.G00.90"_s);
}

// The delimiters are the first apostrophe after the comma and the last one on the line; whatever
// lies between is kept as it is. Thus ''' gives a single apostrophe and '' gives an empty value.
TEST(BlocDSN, ValeursEntreLeursApostrophes)
{
    const struct
    {
        const char* Nom;
        QByteArray Ligne;
        QString Valeur;
    } cas[] = {
        {"simple", "'DUPONT'", u"DUPONT"_s},
        {"apostrophe dedans", "'L'ESCALE'", u"L'ESCALE"_s},
        {"virgules dedans", "'3, rue des Lilas, bât. B'", u"3, rue des Lilas, bât. B"_s},
        {"vide", "''", QString()},
        {"une apostrophe seule dedans", "'''", u"'"_s},
        {"blancs gardés", "' A '", u" A "_s},
        {"huit caractères", "'12345678'", u"12345678"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The second rubric proves that an odd value does not spill over into the next line.
        const auto racine = Lire("S10.G00.00.001," + c.Ligne + "\r\nS10.G00.00.002,'fin'\r\n");
        EXPECT_EQ(racine->Valeur(u"S10.G00.00.001"), c.Valeur);
        EXPECT_EQ(racine->Valeur(u"S10.G00.00.002"), u"fin"_s);
    }
}

TEST(BlocDSN, FinsDeLigneEtCodages)
{
    const struct
    {
        const char* Nom;
        // In these literals a hex escape takes in every hex digit that follows, so a letter from a
        // to f right after one would change the byte. The letters used here, such as the u after
        // \x9C, end it.
        QByteArray Octets;
        QString Nom2;
    } cas[] = {
        {"CR LF, é en Windows-1252", "S10.G00.00.001,'x'\r\nS10.G00.00.002,'Ren\xE9'\r\n", u"René"_s},
        {"LF seul", "S10.G00.00.001,'x'\nS10.G00.00.002,'Ren\xE9'\n", u"René"_s},
        {"CR seul, sans fin à la dernière", "S10.G00.00.001,'x'\rS10.G00.00.002,'Ren\xE9'", u"René"_s},
        {"UTF-8 avec sa marque", "\xEF\xBB\xBFS10.G00.00.001,'x'\r\nS10.G00.00.002,'Ren\xC3\xA9'\r\n", u"René"_s},
        {"UTF-8 sans marque", "S10.G00.00.001,'x'\r\nS10.G00.00.002,'C\xC5\x93ur'\r\n", u"Cœur"_s},
        {"œ en Windows-1252", "S10.G00.00.001,'x'\r\nS10.G00.00.002,'C\x9Cur \x80'\r\n", u"Cœur €"_s},
        {"lignes blanches sautées", "\r\nS10.G00.00.001,'x'\r\n   \r\n\r\nS10.G00.00.002,'Ren\xE9'\r\n\r\n", u"René"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto racine = Lire(c.Octets);
        // Exactly two rubrics: CR LF must count as one line end, blank lines must add nothing, and
        // the UTF-8 mark must not stick to the first code.
        EXPECT_EQ(racine->Rubriques().size(), 2u);
        EXPECT_EQ(racine->Valeur(u"S10.G00.00.001"), u"x"_s);
        // A lone E9 byte is not valid UTF-8, so those files must be read as Windows-1252, while C3
        // A9 is a valid pair. Bytes 9C and 80 give œ and € in Windows-1252 but control characters
        // in Latin-1.
        EXPECT_EQ(racine->Valeur(u"S10.G00.00.002"), c.Nom2);
    }
}

TEST(BlocDSN, LignesQuiFontEchouerLeFichier)
{
    const QByteArray tete = "S10.G00.00.001,'x'\r\nS20.G00.05.001,'01'\r\n";
    const struct
    {
        const char* Nom;
        QByteArray Octets;
        QString Message;
    } cas[] = {
        {"bloc hors de sa place, ligne comptée après une blanche", tete + "\r\nS21.G00.40.001,'01012020'\r\n",
         u"Ligne 4 : bloc S21.G00.40 inattendu."_s},
        {"contrat repris après un bloc d'un autre parent",
         tete
             + "S21.G00.06.001,'1'\r\nS21.G00.11.001,'2'\r\nS21.G00.30.001,'3'\r\nS21.G00.40.001,'4'\r\n"
               "S21.G00.71.001,'5'\r\nS21.G00.51.001,'6'\r\n",
         u"Ligne 8 : bloc S21.G00.51 inattendu."_s},
        {"après la fin de l'envoi", tete + "S90.G00.90.001,'3'\r\nS21.G00.06.001,'1'\r\n",
         u"Ligne 4 : bloc S21.G00.06 inattendu."_s},
        {"première ligne hors de l'envoi", "S20.G00.05.001,'01'\r\n", u"Ligne 1 : bloc S20.G00.05 inattendu."_s},
        {"bloc inconnu", tete + "S21.G00.99.001,'x'\r\n", u"Ligne 3 : bloc S21.G00.99 inattendu."_s},
        {"valeur sans apostrophes", tete + "S21.G00.06.001,123456789\r\n",
         u"Ligne 3 : la ligne n'a pas la forme d'une rubrique (code,'valeur')."_s},
        {"apostrophe seule", tete + "S21.G00.06.001,'\r\n",
         u"Ligne 3 : la ligne n'a pas la forme d'une rubrique (code,'valeur')."_s},
        {"code en minuscules", tete + "s21.g00.06.001,'1'\r\n",
         u"Ligne 3 : la ligne n'a pas la forme d'une rubrique (code,'valeur')."_s},
        {"rubrique sans numéro", tete + "S21.G00.06,'1'\r\n",
         u"Ligne 3 : la ligne n'a pas la forme d'une rubrique (code,'valeur')."_s},
        {"fichier vide", "\r\n\r\n", u"Le fichier ne contient aucune rubrique DSN."_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The message is compared in full, so rewording it in the reader breaks these cases. The
        // tree that Lire returns is dropped at once.
        EXPECT_EQ(Message([&] { Lire(c.Octets); }), c.Message);
    }
}

TEST(BlocDSN, LeFichierLuParSonNom)
{
    // Removes the directory and its content when destroyed. It is declared before the QFile, so it
    // goes after it.
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"declaration.dsn"_s);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Declaration);
    // QFile buffers its writes; closing puts the bytes on disk before the file is read back by
    // name.
    f.close();
    EXPECT_EQ(TBlocDSN(chemin).BlocEnfants().size(), 2u);
    // Not a regular file, not there: refused with the reader's French reason.
    EXPECT_THROW(TBlocDSN{dossier.path()}, ELectureSure);
    EXPECT_THROW(TBlocDSN{dossier.filePath(u"absent.dsn"_s)}, ELectureSure);
}

} // namespace
