/*
 * Loads the routine symbols of a linker map into a list sorted by address, then answers address
 * lookups by binary search. Charger must run before SymboleProche, because it fills both the list
 * and the load base that turns a run-time address into a link-time one. A failed open throws
 * before the old list is cleared, so earlier symbols survive.
 */
#include "foundation/log/FichierMap.h"

#include "foundation/runtime/Exception.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <link.h>

std::uintptr_t TFichierMap::BaseChargement()
{
    std::uintptr_t base = 0;
    // The first object that dl_iterate_phdr reports is the executable itself.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            *static_cast<std::uintptr_t*>(data) = static_cast<std::uintptr_t>(info->dlpi_addr);
            // A nonzero result ends the iteration, so later shared objects cannot overwrite the
            // base.
            return 1;
        },
        &base);
    return base;
}

void TFichierMap::Charger(const QString& NomFichier)
{
    QFile f(NomFichier);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EInOutError(QStringLiteral("Impossible de lire le fichier map %1").arg(NomFichier));

    // An output section starts in column 0 (".text   0x... 0x..."); symbols
    // of input sections are indented lines "  0x<address>   <name>".
    static const QRegularExpression sectionSortie(QStringLiteral("^(\\.\\S+)"));
    static const QRegularExpression symbole(QStringLiteral("^\\s{8,}0x([0-9a-fA-F]+)\\s+(\\S.*)$"));
    FSymboles.clear();
    bool dansCode = false;
    while (!f.atEnd()) {
        QString ligne = QString::fromUtf8(f.readLine());
        while (ligne.endsWith(u'\n') || ligne.endsWith(u'\r'))
            ligne.chop(1);
        if (ligne.isEmpty())
            continue;
        if (!ligne.at(0).isSpace()) {
            const auto m = sectionSortie.match(ligne);
            // Any unindented line resets the state: ".text" turns collection on, ".data" turns it
            // off.
            dansCode = m.hasMatch() && m.captured(1).startsWith(QStringLiteral(".text"));
            continue;
        }
        if (!dansCode)
            continue;
        const auto m = symbole.match(ligne);
        if (!m.hasMatch())
            continue;
        const QString nom = m.captured(2).trimmed();
        // Linker-script assignments are not routines.
        if (nom.contains(QStringLiteral(" = ")) || nom.startsWith(QStringLiteral("PROVIDE")))
            continue;
        bool ok = false;
        const std::uintptr_t adresse = static_cast<std::uintptr_t>(m.captured(1).toULongLong(&ok, 16));
        if (ok && adresse != 0)
            FSymboles.push_back({adresse, nom});
    }
    // Symbols sharing an address keep their file order, and the lookup returns the last of them.
    std::stable_sort(FSymboles.begin(), FSymboles.end(),
                     [](const Symbole& a, const Symbole& b) { return a.Adresse < b.Adresse; });
    FBase = BaseChargement();
}

QString TFichierMap::SymboleProche(std::uintptr_t Adresse, std::uintptr_t& Deplacement) const
{
    Deplacement = 0;
    // Without this test the unsigned subtraction would wrap to a huge offset and match the last
    // symbol.
    if (Adresse < FBase)
        return QString();
    const std::uintptr_t relative = Adresse - FBase;
    // With symbols at 0x1000 and 0x1200, offset 0x1234 steps back to 0x1200, displacement 0x34;
    // offset 0xFFF finds none.
    auto it = std::upper_bound(FSymboles.begin(), FSymboles.end(), relative,
                               [](std::uintptr_t a, const Symbole& s) { return a < s.Adresse; });
    if (it == FSymboles.begin())
        return QString();
    --it;
    Deplacement = relative - it->Adresse;
    return it->Nom;
}

int TFichierMap::LigneProche(std::uintptr_t Adresse, std::uintptr_t& Deplacement) const
{
    (void)Adresse;
    Deplacement = 0;
    return -1;
}
