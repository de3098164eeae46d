// The parameter string on arbitrary command lines (one argument a line):
// every operation ends normally or with one of the program's exceptions;
// and a password given as MDP= never shows in the masked string, whatever
// characters it holds.
#include "foundation/runtime/Exception.h"
#include "foundation/log/QELLog.h"
#include "foundation/process/QELParametre.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    QStringList arguments = texte.split(u'\n');
    const QString secret = arguments.first();
    arguments.replace(0, QStringLiteral("MDP=") + secret);
    arguments.prepend(QStringLiteral("/usr/bin/qelconsole"));
    try {
        QELParametre::Initialiser(arguments);
        const QString chaine = QELParametre::ObtenirChaineComplete();
        const QString masquee = QELLog::MasquerSecrets(chaine);
        // The secret as the string holds it (blanks written "ÿ"); a short
        // one may occur elsewhere by chance.
        const QString code = QELParametre::Encoder(secret);
        if (code.size() >= 6 && chaine.count(code) == 1 && masquee.contains(code)) {
            std::fprintf(stderr, "secret visible : %s\n", qPrintable(masquee));
            std::abort();
        }
        for (const QString& a : arguments.mid(1, 4)) {
            const QString cle = a.section(u'=', 0, 0);
            QELParametre::Existe(cle);
            QELParametre::Lire(cle);
            QELParametre::Remplacer(cle, a.section(u'=', 1));
            QELParametre::AjouterOuRemplacer(a, cle);
            QELParametre::Supprimer(cle);
        }
    } catch (const Exception&) { }
    QELParametre::Finaliser();
    return 0;
}
