// Stored passwords: PBKDF2-HMAC-SHA256 checked against Python's hashlib, a
// random salt per password, and refusals.
#include "clientbridge/standin/securite/EmpreinteMotDePasse.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Compares the stored hash with one that a python3 process computes from the same password, salt
// and iteration count. A process that does not end within a minute gives an empty string in place
// of a hash. The other test needs no process: it compares two results for one password, then tries
// close but wrong inputs.
QString HachagePython(const QString& MotDePasse, const QString& SelHexa, int Iterations)
{
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import hashlib,sys;print(hashlib.pbkdf2_hmac('sha256',sys.argv[1].encode('utf-8'),"
                  "bytes.fromhex(sys.argv[2]),int(sys.argv[3])).hex())"_s,
                  MotDePasse, SelHexa, QString::number(Iterations)});
    if (!python.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(EmpreinteMotDePasse, LeHachageEstCeluiDeHashlib)
{
    // "é" takes two bytes in UTF-8 and "€" three, so hashing another encoding would show; the last
    // case is the empty password.
    for (const QString& mdp : {u"demo"_s, u"Mot de passe accentué é€"_s, QString()}) {
        SCOPED_TRACE(mdp.toStdString());
        const TEmpreinteMotDePasse e = TEmpreinteMotDePasse::Calculer(mdp, 10000);
        // The salt is in hex, two digits per byte.
        EXPECT_EQ(e.Sel.size(), 2 * TEmpreinteMotDePasse::TailleSel);
        EXPECT_EQ(e.Iterations, 10000);
        EXPECT_EQ(e.Hachage, HachagePython(mdp, e.Sel, 10000));
        EXPECT_TRUE(e.Verifier(mdp));
    }
}

TEST(EmpreinteMotDePasse, SelAleatoireEtRefus)
{
    const TEmpreinteMotDePasse a = TEmpreinteMotDePasse::Calculer(u"secret"_s, 10000);
    const TEmpreinteMotDePasse b = TEmpreinteMotDePasse::Calculer(u"secret"_s, 10000);
    EXPECT_NE(a.Sel, b.Sel);
    EXPECT_NE(a.Hachage, b.Hachage);
    EXPECT_FALSE(a.Verifier(u"Secret"_s));
    EXPECT_FALSE(a.Verifier(u"secret "_s));

    TEmpreinteMotDePasse tronquee = a;
    // One byte less: comparing just the common prefix would wrongly accept it.
    tronquee.Hachage.chop(2);
    EXPECT_FALSE(tronquee.Verifier(u"secret"_s));
    // Nothing stored must not match an empty password.
    TEmpreinteMotDePasse vide;
    EXPECT_FALSE(vide.Verifier(QString()));
}
