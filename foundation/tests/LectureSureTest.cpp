// A file placed by someone else is read once, from the descriptor that was
// checked: links, FIFOs, devices, folders, files too large or open to
// others are refused at once (never a hang), and a one-use file is gone
// afterwards whatever the answer.
#include "foundation/files/LectureSure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The mode is set by chmod after writing because the one a new file gets on creation is filtered
// by the umask: 0664 would often come out as 0644. A failed ASSERT here returns from this helper
// only, so the calling test goes on.
void Ecrire(const QString& Chemin, const QByteArray& Octets, mode_t Mode)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(Octets), Octets.size());
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(Chemin).constData(), Mode), 0);
}

TEST(LectureSure, FichiersRefusesOuLus)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(u"f"_s);
    // The rows share one path. Each holds a function that builds its file when the loop reaches
    // it, not when the table is made, so the rows can't disturb each other.
    const struct
    {
        const char* Nom;
        std::function<void()> Preparer;
        TOptionsLectureSure Options;
        bool Lu;
        // A fragment looked for in the refusal message; it is not used when Lu is true.
        const char* Raison;
    } cas[] = {
        {"fichier ordinaire", [&] { Ecrire(chemin, "abc", 0644); }, {}, true, ""},
        {"fichier vide", [&] { Ecrire(chemin, "", 0600); }, {}, true, ""},
        {"lien vers un fichier lisible",
         [&] {
             Ecrire(dossier.filePath(u"cible"_s), "secret", 0600);
             QFile::link(dossier.filePath(u"cible"_s), chemin);
         },
         {},
         false,
         "lien symbolique"},
        {"FIFO",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(chemin).constData(), 0600), 0); },
         {},
         false,
         "pas un fichier ordinaire"},
        {"lien vers /dev/zero", [&] { QFile::link(u"/dev/zero"_s, chemin); }, {}, false, "lien symbolique"},
        {"dossier", [&] { QDir().mkdir(chemin); }, {}, false, "pas un fichier ordinaire"},
        {"trop grand", [&] { Ecrire(chemin, QByteArray(11, 'x'), 0600); }, {10}, false, "dépasse 10 octets"},
        {"taille limite juste", [&] { Ecrire(chemin, QByteArray(10, 'x'), 0600); }, {10}, true, ""},
        {"modifiable par le groupe",
         [&] { Ecrire(chemin, "m", 0664); },
         {.Proprietaire = true},
         false,
         "modifiable par d'autres"},
        {"lisible par les autres pour un secret",
         [&] { Ecrire(chemin, "m", 0644); },
         {.Prive = true},
         false,
         "accessible à d'autres"},
        {"secret privé", [&] { Ecrire(chemin, "m", 0600); }, {.Prive = true}, true, ""},
        {"absent", [] {}, {}, false, "illisible"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // removeRecursively deals with the folder row, and remove with files, FIFOs and links.
        // Removing a link leaves its target, hence the separate removal of "cible". A leftover
        // would make the next mkfifo or link creation fail.
        QDir(chemin).removeRecursively();
        QFile::remove(chemin);
        QFile::remove(dossier.filePath(u"cible"_s));
        c.Preparer();
        try {
            // The {10} rows set a limit of 10 bytes: 11 are refused and exactly 10 are read.
            const QByteArray octets = LectureSure::Lire(chemin, c.Options);
            EXPECT_TRUE(c.Lu);
            QFile f(chemin);
            // Reading the file again also shows that Lire leaves it in place when Supprimer is not
            // set.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(octets, f.readAll());
        } catch (const ELectureSure& e) {
            EXPECT_FALSE(c.Lu) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Raison))) << e.Message().toStdString();
        }
    }
}

TEST(LectureSure, FichierAUsageUniqueSupprime)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString chemin = dossier.filePath(u"mdp"_s);
    const struct
    {
        const char* Nom;
        mode_t Mode;
        bool Lu;
    } cas[] = {{"privé", 0600, true}, {"ouvert aux autres", 0644, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecrire(chemin, "mot de passe", c.Mode);
        // Becomes true only if Lire returns, so a refusal leaves it false and the comparison below
        // covers both rows.
        bool lu = false;
        try {
            EXPECT_EQ(LectureSure::Lire(chemin, {.Prive = true, .Supprimer = true}), "mot de passe");
            lu = true;
        } catch (const ELectureSure&) { }
        EXPECT_EQ(lu, c.Lu);
        // Holds for the 0644 row too: the refused file must be deleted as well.
        EXPECT_FALSE(QFile::exists(chemin));
    }
}

} // namespace
