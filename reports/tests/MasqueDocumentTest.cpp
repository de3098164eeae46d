/*
 * Checks how a mask with bracketed codes becomes a document title. The first tests need no base:
 * they develop masks from the edition parameters, add values by hand and build ranges. The MariaDB
 * test then looks the mask up by plan code, first among the firm's overrides and then in the
 * common base, and falls back on a default name. The last test takes the same path through the
 * veqtool command line with a small SQLite file. Params gives the parameters their period and
 * client code; the establishment lists are filled by the tests that need them.
 */
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/MasqueDocument.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/tests/BasesPlanClassement.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/RepertoireSource.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// March to May 2025 (the parameters stretch the period to whole months).
TParamsEditionGen Params(TQELDataBase* BaseCPaie = nullptr, TQELDataBase* BaseZovivivazud = nullptr)
{
    // The client code fills [CODE_DOSSIER]. Without base arguments the pointers stay null, which
    // is enough for developing a mask but leaves no plan to search.
    TInfosEdition infos;
    infos.Dossier.Code = u"DOS001"_s;
    return TParamsEditionGen(nullptr, BaseCPaie, BaseZovivivazud, infos,
                             TPeriode{EncodeDate(2025, 3, 14), EncodeDate(2025, 5, 2)});
}

// Shared by several tests: it mixes both dates, written as month/year without a leading zero
// (3/2025), with an establishment range that may turn out empty.
const QString Journal = u"Journal [DATE_DEB] - [DATE_FIN] [ETAB_FOURCHETTE]"_s;

} // namespace

TEST(MasqueDocument, TitresDesMasques)
{
    struct TCas
    {
        const char* Nom;
        QString Masque;
        QStringList Etabs;
        QStringList Sel;
        QString Attendu;
    };
    // Elements are "id=code": selections name the id, titles show the code.
    const QStringList etabs = {u"1=0001"_s, u"4=0004"_s, u"7=0007"_s};
    // With nothing selected the range spans the whole list, 0001 to 0007. Bounds follow the order
    // of the selection, not its values: {4, 1} gives 0004/0001. A known code without value becomes
    // empty and the spaces around it stay, hence the trailing space. An unknown code, or one in
    // lower case, is left in the title as written.
    const TCas cas[] = {
        {"deux établissements choisis", Journal, etabs, {u"1"_s, u"7"_s}, u"Journal 3/2025 - 5/2025 0001 à 0007"_s},
        {"un établissement choisi", Journal, etabs, {u"4"_s}, u"Journal 3/2025 - 5/2025 0004"_s},
        {"aucun choisi : la liste entière", Journal, etabs, {}, u"Journal 3/2025 - 5/2025 0001 à 0007"_s},
        {"aucun établissement", Journal, {}, {}, u"Journal 3/2025 - 5/2025 "_s},
        {"bornes seules", u"[ETAB_DEB]/[ETAB_FIN]"_s, etabs, {u"4"_s, u"1"_s}, u"0004/0001"_s},
        {"code du dossier, deux fois", u"[CODE_DOSSIER]-[CODE_DOSSIER]"_s, {}, {}, u"DOS001-DOS001"_s},
        {"code que rien ne remplit", u"Bulletin [SAL_NOM] [DATE_DEB]"_s, {}, {}, u"Bulletin [SAL_NOM] 3/2025"_s},
        {"casse du code respectée", u"[date_deb] [CATEGORIE_FOURCHETTE]"_s, {}, {}, u"[date_deb] "_s},
        {"titre par défaut", u"[TITRE] ([DATE_FIN])"_s, {}, {}, u"Défaut (5/2025)"_s},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TParamsEditionGen params = Params();
        params.Etabs().Elems = c.Etabs;
        params.Etabs().IdsSel = c.Sel;
        // A new mask object for each case, built once the lists are in place.
        TMasqueDocument masque(params);
        EXPECT_EQ(masque.DevelopperMasque(c.Masque, u"Défaut"_s), c.Attendu);
    }
}

TEST(MasqueDocument, LaBorneOuverteNeParaitPasDansLeTitre)
{
    TParamsEditionGen params = Params();
    TMasqueDocument masque(params);
    // The code is trimmed, put in upper case and bracketed before it is stored, so it is found
    // below as [ETAB_FIN]. Its value zzzz counts as an open bound whatever its case, and becomes
    // empty.
    masque.AjouterCodeValeur(u" etab_fin "_s, u"zzzz"_s);
    EXPECT_EQ(masque.Valeur(u"[ETAB_FIN]"_s), QString());
    // Given with its brackets, the code is stored under the same key but is not matched as an open
    // bound, so the value is kept.
    masque.AjouterCodeValeur(u"[ETAB_FIN]"_s, u"ZZZZ"_s);
    EXPECT_EQ(masque.Valeur(u"[ETAB_FIN]"_s), u"ZZZZ"_s);
    // A later value replaces the earlier one, trimmed.
    masque.AjouterCodeValeur(u"sal_nom"_s, u"  DUPONT "_s);
    masque.AjouterCodeValeur(u"SAL_NOM"_s, u"MARTIN"_s);
    EXPECT_EQ(masque.DevelopperMasque(u"[SAL_NOM]"_s, QString()), u"MARTIN"_s);
    // The value that means "open" depends on the code, so each pair is checked with its own.
    for (const auto& [code, valeur] :
         {std::pair{"CPT_DEB", "c"}, {"TVA_FIN", "ZZZZZZZZZZZZZZZZ"}, {"REG_FIN", "9999"}}) {
        masque.AjouterCodeValeur(QLatin1String(code), QLatin1String(valeur));
        EXPECT_EQ(masque.Valeur(u'[' + QLatin1String(code) + u']'), QString()) << code;
    }
    // Only the listed pairs are open bounds.
    masque.AjouterCodeValeur(u"ETAB_DEB"_s, u"ZZZZ"_s);
    // The same ZZZZ is an ordinary value for the lower bound.
    EXPECT_EQ(masque.Valeur(u"[ETAB_DEB]"_s), u"ZZZZ"_s);
}

// Equal ends collapse to one, and a missing end leaves the other alone, so a title never shows an
// "à" with one side empty.
TEST(MasqueDocument, Fourchettes)
{
    EXPECT_EQ(TMasqueDocument::Fourchette(QString(), QString()), QString());
    EXPECT_EQ(TMasqueDocument::Fourchette(u"A"_s, u"A"_s), u"A"_s);
    EXPECT_EQ(TMasqueDocument::Fourchette(u"A"_s, QString()), u"A"_s);
    EXPECT_EQ(TMasqueDocument::Fourchette(QString(), u"B"_s), u"B"_s);
    EXPECT_EQ(TMasqueDocument::Fourchette(u"A"_s, u"B"_s), u"A à B"_s);
}

TEST(MasqueDocument, SansBaseLeNomParDefaut)
{
    TParamsEditionGen params = Params();
    TMasqueDocument masque(params);
    // The parameters hold no base here, so the default name is returned even for a filled plan
    // code.
    EXPECT_EQ(masque.AppliquerMasque(u"JNL"_s, u"Journal de paie"_s, true), u"Journal de paie"_s);
    EXPECT_EQ(masque.AppliquerMasque(QString(), u"Journal de paie"_s, false), u"Journal de paie"_s);
}

using MariaDbMasqueDocument = qeltest::BasesPlanClassement;

TEST_F(MariaDbMasqueDocument, LeMasqueDuCabinetPuisCeluiDeReference)
{
    Ligne(NomCommuns, u"JNL"_s, u"Journal"_s, Journal);
    Ligne(NomCommuns, u"RED"_s, u"Réduction"_s, u"Réduction [DATE_DEB]"_s);
    Ligne(NomCommuns, u"BLANC"_s, u"Blanc"_s, u"   "_s);
    // Holds characters that correction removes: the slash and the colon go, the space stays, and
    // "A/B: C" becomes "AB C".
    Ligne(NomCommuns, u"INTERDIT"_s, u"Interdit"_s, u"A/B: C"_s);
    // This mask is not blank, but the parameters have no establishment, so it develops to a blank
    // title. The default name must therefore be chosen after development as well as before it.
    Ligne(NomCommuns, u"VIDE"_s, u"Vide"_s, u"[ETAB_FOURCHETTE] "_s);
    // The code contains a double quote, so the lookup has to pass it intact to the database.
    Ligne(NomCommuns, u"J\"1"_s, u"Guillemet"_s, u"G [DATE_FIN]"_s);
    // The firm's overrides: one mask, one row with an empty mask (its node
    // only).
    Ligne(NomSuperviseur, u"JNL"_s, QString(), u"Cabinet [CODE_DOSSIER]"_s, 12, u"Paie/Journaux"_s);
    Ligne(NomSuperviseur, u"RED"_s, QString(), QString(), 13, u"Paie/Réductions"_s);

    struct TCas
    {
        const char* Nom;
        QString Code;
        bool Corriger;
        QString Attendu;
    };
    // An override wins only if it holds a mask: JNL takes the firm's, while RED has an empty one
    // and falls back on the common base.
    const TCas cas[] = {
        {"l'override l'emporte", u"JNL"_s, false, u"Cabinet DOS001"_s},
        {"un override vide ne compte pas", u"RED"_s, false, u"Réduction 3/2025"_s},
        {"un masque blanc : le nom par défaut", u"BLANC"_s, false, u"Défaut"_s},
        {"code absent des deux bases", u"ABSENT"_s, false, u"Défaut"_s},
        {"corrigé", u"INTERDIT"_s, true, u"AB C"_s},
        {"non corrigé", u"INTERDIT"_s, false, u"A/B: C"_s},
        {"titre vide : le nom par défaut", u"VIDE"_s, false, u"Défaut"_s},
        {"un code qui porte un guillemet", u"J\"1"_s, false, u"G 5/2025"_s},
    };
    TParamsEditionGen params = Params(Communs.get(), Superviseur.get());
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Built anew for each case so that no value from one title reaches the next; the
        // parameters are shared.
        TMasqueDocument masque(params);
        EXPECT_EQ(masque.AppliquerMasque(c.Code, u"Défaut"_s, c.Corriger), c.Attendu);
    }
}

TEST(VeqtoolMasque, TitreEnLigneDeCommande)
{
    const QString veqtool = QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
    QTemporaryDir dossier;
    const QString base = dossier.filePath(u"superviseur.db"_s);
    // Needs the sqlite3 command on the machine. The tool reads this file as its plan base, so no
    // server is involved.
    const qeltest::Sortie creation = qeltest::Lancer(
        u"sqlite3"_s, {base},
        "CREATE TABLE PLAN_CLASSEMENT (PLANC_CODE VARCHAR(100) PRIMARY KEY, KEMOGED_CH VARCHAR(255), "
        "KEMOGED_ID INTEGER, PLANC_LIBELLE VARCHAR(255), PLANC_MASQUE VARCHAR(255));"
        "INSERT INTO PLAN_CLASSEMENT VALUES ('JNL', '', -1, '', 'Journal/[DATE_DEB]: [ETAB_FOURCHETTE]');");
    ASSERT_EQ(creation.Code, 0) << creation.Texte.toStdString();
    struct TCas
    {
        const char* Nom;
        QStringList Arguments;
        int Code;
        QString Sortie;
    };
    // Correction comes after development: "Journal/[DATE_DEB]: [ETAB_FOURCHETTE]" first becomes
    // "Journal/12/2024: 0001", then loses its slashes and colon and ends as "Journal122024 0001".
    // An unknown plan prints the title given as first argument. A malformed period, or a plan
    // without a base, ends with code 1.
    const TCas cas[] = {
        {"le masque donné",
         {Journal, u"--periode"_s, u"202503-202505"_s, u"--etabs"_s, u"1=0001,4=0004,7=0007"_s, u"--sel"_s, u"1,7"_s},
         0,
         u"Journal 3/2025 - 5/2025 0001 à 0007\n"_s},
        {"le masque du plan, corrigé",
         {u"Défaut"_s, u"--periode"_s, u"202412-202501"_s, u"--etabs"_s, u"1=0001"_s, u"--plan"_s, u"JNL"_s,
          u"--base"_s, base, u"--corriger"_s},
         0,
         u"Journal122024 0001\n"_s},
        {"un plan inconnu",
         {u"Défaut"_s, u"--periode"_s, u"202412-202501"_s, u"--plan"_s, u"AUTRE"_s, u"--base"_s, base},
         0,
         u"Défaut\n"_s},
        {"une période invalide", {Journal, u"--periode"_s, u"2025-03"_s}, 1, QString()},
        {"un plan sans base", {Journal, u"--periode"_s, u"202503-202505"_s, u"--plan"_s, u"JNL"_s}, 1, QString()},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const qeltest::Sortie s = qeltest::Lancer(veqtool, QStringList{u"masque"_s} + c.Arguments);
        EXPECT_EQ(s.Code, c.Code) << s.Texte.toStdString();
        // The title is the last line (the platform may warn before it).
        if (c.Code == 0) {
            const QStringList lignes = QString::fromUtf8(s.Texte).split(u'\n', Qt::SkipEmptyParts);
            // value() gives an empty string when there is no line at all, so a silent run fails
            // the comparison instead of reading out of range. The line break lost in the split is
            // put back.
            EXPECT_EQ(lignes.value(lignes.size() - 1) + u'\n', c.Sortie) << s.Texte.toStdString();
        }
    }
}
