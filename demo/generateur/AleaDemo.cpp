/*
 * Draws numbers, digits and list items from one 64-bit state that each call to Suivant advances,
 * so the order of calls decides every later value.
 */
#include "demo/generateur/AleaDemo.h"

std::uint64_t TAleaDemo::Suivant()
{
    std::uint64_t z = (FEtat += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int TAleaDemo::Entier(int Min, int Max)
{
    const std::uint64_t etendue = static_cast<std::uint64_t>(static_cast<std::int64_t>(Max) - Min + 1);
    return Min + static_cast<int>(Suivant() % etendue);
}

bool TAleaDemo::Chance(int Pour, int Sur)
{
    return Entier(1, Sur) <= Pour;
}

// Liste must not be empty: Entier(0, -1) would have a range of zero and divide by it.
const QString& TAleaDemo::Choisir(const QStringList& Liste)
{
    return Liste.at(Entier(0, static_cast<int>(Liste.size()) - 1));
}

QString TAleaDemo::Chiffres(int N)
{
    QString s;
    for (int i = 0; i < N; ++i)
        s += QChar(u'0' + Entier(0, 9));
    return s;
}

TAleaDemo TAleaDemo::Derive(std::uint64_t Sel) const
{
    TAleaDemo a(FEtat ^ (Sel * 0xD6E8FEB86659FD93ULL));
    a.Suivant();
    return TAleaDemo(a.Suivant());
}
