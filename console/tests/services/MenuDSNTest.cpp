// The DSN grid's context menu: which commands show and which may run, for
// the facts of a tracking row.
#include "console/gestion/MenuDSN.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each command as "VA" (visible, enabled), "V-" (visible, disabled) or
// "--" (hidden), in menu order.
QString Rendu(const TMenuDSN::TEtats& E)
{
    QStringList r;
    for (const TMenuDSN::TEtatCommande& c : E)
        r << (!c.Visible ? QStringLiteral("--") : c.Actif ? QStringLiteral("VA") : QStringLiteral("V-"));
    return r.join(u' ');
}

} // namespace

TEST(MenuDSN, CommandesSelonLaLigne)
{
    // Ouvrir, Valider, Annuler la validation, Modifier l'état, Lecture des
    // CRM, Enregistrer, Supprimer, Annuler la Déclaration.
    const struct
    {
        const char* Nom;
        TFaitsMenuDSN Faits;
        const char* Attendu;
    } cas[] = {
        {"waiting for calculation", {10, 0, false, 1, true, false, false}, "V- -- -- -- V- -- VA --"},
        {"calculated without DSN", {30, 0, false, 1, true, false, false}, "V- -- -- V- V- V- VA --"},
        {"calculated, not seen", {30, 5, false, 1, true, false, false}, "VA VA -- V- V- V- VA --"},
        {"errors, not seen", {40, 5, false, 1, true, false, false}, "VA V- -- V- V- V- VA --"},
        {"errors, seen", {40, 5, true, 1, true, false, false}, "VA VA -- V- V- V- VA --"},
        {"warnings, not seen", {50, 5, false, 1, true, false, false}, "VA VA -- V- V- V- VA --"},
        {"data seeding with warnings", {50, 5, false, 8, true, false, false}, "VA VA -- V- V- V- VA V-"},
        {"validated", {60, 5, true, 1, true, false, false}, "VA -- VA V- V- V- VA --"},
        {"data seeding validated", {60, 5, true, 8, true, false, false}, "VA -- VA V- V- V- VA VA"},
        {"generating", {70, 5, true, 1, true, false, false}, "VA -- -- V- V- V- VA --"},
        {"generated, current period", {90, 5, true, 1, true, false, false}, "VA -- -- VA VA VA VA --"},
        {"generated, earlier period", {90, 5, true, 1, false, false, false}, "VA -- -- V- VA VA VA --"},
        {"accepted, tele-declaration", {120, 5, true, 1, true, true, false}, "VA -- -- V- VA VA VA --"},
        {"refused, later DSN linked", {110, 5, true, 1, true, false, true}, "VA -- -- V- VA VA VA --"},
        {"state 80", {80, 5, true, 1, true, false, false}, "VA -- -- VA V- V- VA --"},
        {"calculation error, data seeding", {20, 5, true, 8, true, false, false}, "V- -- -- -- V- -- VA --"},
        {"past the last state", {130, 5, true, 8, true, false, false}, "V- -- -- V- VA VA VA V-"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(Rendu(TMenuDSN::Etats(c.Faits)), QString::fromLatin1(c.Attendu));
    }
}
