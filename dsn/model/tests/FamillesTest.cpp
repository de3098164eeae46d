/*
 * Checks the model's families of classes against fixed expectations: table sizes, the form of the
 * rubrics, the codes of the funds, the labels and the amount rule of the therapeutic part-time
 * line. The first test reads the descriptors, without creating entities; the others set a few
 * properties and look at the label, the stored text or the modified flag. Their setup uses the
 * initialising mode or clears the flag when a later check depends on it.
 */
#include "dsn/model/familles/Caisses.h"
#include "dsn/model/familles/Contrat.h"
#include "dsn/model/familles/DeclarationContrat.h"
#include "dsn/model/familles/DeclarationsIndividu.h"
#include "dsn/model/familles/DetailsEmploi.h"
#include "dsn/model/familles/Entreprise.h"
#include "dsn/model/familles/Familles.h"
#include "dsn/model/familles/Salarie.h"

#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Finds a descriptor by exact name, case included, and returns null when there is none, which the
// caller must test.
const TDescripteurClasse* Classe(const char* Nom)
{
    for (const TDescripteurClasse* classe : DescripteursEntites())
        if (qstrcmp(classe->Nom, Nom) == 0)
            return classe;
    return nullptr;
}

} // namespace

// The property counts of the largest classes, and every rubric written as a
// DSN rubric path (a typo in a table would bind a screen to nothing).
TEST(FamillesTest, ComptesEtRubriques)
{
    // Each count has to be updated with its table, so a property lost or added by accident shows
    // here.
    const struct
    {
        const char* Nom;
        size_t Proprietes;
    } cas[] = {
        {"TSalarie", 27},          {"TContrat", 98},      {"TDeclarationContrat", 100},    {"TDeclarationSalarie", 28},
        {"TTempsPartielThera", 8}, {"TArretTravail", 12}, {"TDeclarationArretTravail", 14}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TDescripteurClasse* classe = Classe(c.Nom);
        // Stops before the null pointer would be used, for instance after a class is renamed.
        ASSERT_NE(classe, nullptr);
        EXPECT_EQ(classe->Proprietes.size(), c.Proprietes);
    }

    // Accepts one rubric or several separated by a comma and one blank, such as S21.G00.30.001,
    // with 20, 21 or 89 as the first number. The anchors refuse extra text at either end.
    const QRegularExpression rubrique(
        u"^S(20|21|89)\\.G00\\.\\d\\d\\.\\d\\d\\d(, S(20|21|89)\\.G00\\.\\d\\d\\.\\d\\d\\d)*$"_s);
    for (const TDescripteurClasse* classe : DescripteursEntites())
        for (const TDescripteurPropriete& p : classe->Proprietes) {
            SCOPED_TRACE(std::string(classe->Nom) + "." + p.Nom);
            const QString texte = QString::fromLatin1(p.Rubrique);
            // An empty rubric is allowed: a property need not correspond to one.
            EXPECT_TRUE(texte.isEmpty() || rubrique.match(texte).hasMatch()) << texte.toStdString();
        }
}

TEST(FamillesTest, TypesDeCaisse)
{
    // Indexed by code, so the order matters: entry 9 is "Organisme complémentaire" and entry 14
    // "URSSAF". Codes 0 and 22, at the two ends, have an empty label. The two CAMIEG literals join
    // into a single entry.
    const char16_t* libelles[] = {u"",
                                  u"AGIRC-ARRCO",
                                  u"Caisses de congés payés (CIBTP, Transport & Manutention portuaire)",
                                  u"CAMIEG (pour régularisation des périodes antérieures à 2020 pour le régime "
                                  u"général et antérieures à 2021 pour le régime agricole)",
                                  u"CCVRP",
                                  u"CNIEG",
                                  u"Congé spectacle (AUDIENS)",
                                  u"CRPCEN",
                                  u"CRPNPAC",
                                  u"Organisme complémentaire",
                                  u"DGFiP",
                                  u"IRCANTEC",
                                  u"MSA",
                                  u"Pôle-Emploi",
                                  u"URSSAF",
                                  u"CPF",
                                  u"CNRACL",
                                  u"FSPOEIE",
                                  u"RAEP",
                                  u"SRE",
                                  u"RAFP",
                                  u"CNBF",
                                  u""};
    // The bound follows the array of 23 entries. Code 22 has no label, yet still converts to "22"
    // and back.
    for (int code = 0; code <= 22; ++code) {
        SCOPED_TRACE(code);
        const auto type = static_cast<TTypeCaisse>(code);
        // Codes are written on two digits, so 9 becomes "09".
        const QString texte = QString::number(code).rightJustified(2, u'0');
        EXPECT_EQ(TCaisse::TypeCaisseToLibelle(type), QString::fromUtf16(libelles[code]));
        EXPECT_EQ(TCaisse::TypeCaisseToString(type), texte);
        EXPECT_EQ(TCaisse::TypeCaisseToCleValeur(type), texte + u'=' + QString::fromUtf16(libelles[code]));
        EXPECT_EQ(TCaisse::StringToTypeCaisse(texte), type);
    }
    EXPECT_EQ(TCaisse::TypeCaisseToCleValeur(9), u"09=Organisme complémentaire"_s);
    // Blanks around the number are ignored and an empty text counts as 0; a text with a letter in
    // it is refused whole.
    EXPECT_EQ(TCaisse::StringToTypeCaisse(u" 14 "_s), 14);
    EXPECT_EQ(TCaisse::StringToTypeCaisse(u""_s), 0);
    try {
        TCaisse::StringToTypeCaisse(u"1A"_s);
        ADD_FAILURE() << "1A lu comme un type";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"\"1A\" n'est pas un type de caisse valide."_s);
    }

    // The code is a view of the text: the same two digits mark nothing.
    TCaisse caisse;
    // Loads the text as if it came from storage, without marking, so that the flag read below
    // concerns SetTypeCaisse alone.
    caisse.Initialiser(true);
    caisse.SetTypeCaisseStr(u"09"_s);
    caisse.Initialiser(false);
    caisse.SetTypeCaisse(9);
    EXPECT_FALSE(caisse.EstModifie());
    caisse.Initialiser(true);
    // "9" and "09" are the same code but not the same text. The setter writes two digits and
    // compares texts, so the entity is marked.
    caisse.SetTypeCaisseStr(u"9"_s);
    caisse.Initialiser(false);
    caisse.SetTypeCaisse(9);
    EXPECT_EQ(caisse.TypeCaisseStr(), u"09"_s);
    EXPECT_TRUE(caisse.EstModifie());

    TDeclarationCaisse declaree;
    // The text setter takes a value that is no code; the error comes when the code is read.
    declaree.SetTypeCaisseStr(u"x"_s);
    EXPECT_THROW(declaree.TypeCaisse(), Exception);
    // Writing a code replaces the unreadable text without failing, so the setter does not first
    // read the old code.
    declaree.SetTypeCaisse(14);
    EXPECT_EQ(declaree.TypeCaisseStr(), u"14"_s);
}

// Labels (the process's date settings are French, fixed).
TEST(FamillesTest, Libelles)
{
    const TDateTime mars1 = EncodeDate(2024, 3, 1);
    const TDateTime aout31 = EncodeDate(2024, 8, 31);
    // The name rows fix three rules. The name in use replaces the family name when present.
    // Capitals apply to unaccented letters only, so "Hélène" gives "HéLèNE". Separators stay when
    // a part is missing, as in "L1 - " for a place with neither street nor town.
    const struct
    {
        const char* Nom;
        // A function, so that the entity is built when its row runs, under the row's trace.
        std::function<QString()> Libelle;
        // Compared exactly, blanks included. The date rows show a difference between classes: for
        // date 0, TContrat prints day zero, 30/12/1899, while TDeclarationContrat prints
        // 00/00/0000. The end is added when there is one; an end of -1 on TArretTravail is left
        // out.
        QString Attendu;
    } cas[] = {
        {"entreprise", [] { return TEntreprise().LibAffichage(); }, u"Entreprise"_s},
        {"adresse en cours", [] { return TEtablissementAdresse().LibAffichage(); }, u"Adresse en cours"_s},
        {"adresse datée",
         [] {
             TEtablissementAdresse a;
             a.SetDateDeb(EncodeDate(2024, 3, 5) + EncodeTime(10, 0, 0, 0));
             return a.LibAffichage();
         },
         u"Adresse depuis le 05/03/2024"_s},
        {"établissement",
         [] {
             TEtablissement e;
             e.SetCode(u"E1"_s);
             e.SetRs(u"Dupont SA"_s);
             return e.LibAffichage();
         },
         u"E1 - Dupont SA"_s},
        {"lieu sans voie ni ville",
         [] {
             TLieuTravail l;
             l.SetCode(u"L1"_s);
             return l.LibAffichage();
         },
         u"L1 - "_s},
        {"lieu sans voie",
         [] {
             TLieuTravail l;
             l.SetCode(u"L1"_s);
             l.SetLocalite(u"Lyon"_s);
             return l.LibAffichage();
         },
         u"L1 - Lyon"_s},
        {"banque active",
         [] {
             TBanque b;
             b.SetLib(u"Compte"_s);
             b.SetIban(u"FR76"_s);
             b.SetBic(u"BIC"_s);
             b.SetActive(true);
             return b.LibAffichage();
         },
         u"Compte - FR76 BIC"_s},
        {"banque inactive",
         [] {
             TBanque b;
             b.SetLib(u"Compte"_s);
             b.SetIban(u"FR76"_s);
             b.SetBic(u"BIC"_s);
             return b.LibAffichage();
         },
         u"(Obsolète) Compte - FR76 BIC"_s},
        {"organisme",
         [] {
             TCaisse c;
             c.SetLibelle(u"URSSAF Rhône"_s);
             return c.LibAffichage();
         },
         u"URSSAF Rhône"_s},
        {"salarié, nom de famille",
         [] {
             TSalarie s;
             s.SetCode(u"0042"_s);
             s.SetNomFam(u"Martin"_s);
             s.SetPrenom(u"Anne"_s);
             return s.LibAffichage();
         },
         u"0042 - MARTIN Anne"_s},
        {"salarié, nom d'usage accentué",
         [] {
             TSalarie s;
             s.SetCode(u"7"_s);
             s.SetNomFam(u"Martin"_s);
             s.SetNomUsage(u"Hélène"_s);
             s.SetPrenom(u"Zoé"_s);
             return s.LibAffichage();
         },
         u"7 - HéLèNE Zoé"_s},
        {"salarié sans code",
         [] {
             TDeclarationSalarie s;
             s.SetNomFam(u"élan"_s);
             return s.LibAffichage();
         },
         u" - éLAN "_s},
        {"contrat",
         [mars1, aout31] {
             TContrat c;
             c.SetDateDeb(mars1);
             c.SetDateFin(aout31);
             return c.LibAffichage();
         },
         u"Contrat du 01/03/2024 au 31/08/2024"_s},
        {"contrat ouvert",
         [mars1] {
             TContrat c;
             c.SetDateDeb(mars1);
             return c.LibAffichage();
         },
         u"Contrat du 01/03/2024"_s},
        {"contrat daté 0", [] { return TContrat().LibAffichage(); }, u"Contrat du 30/12/1899"_s},
        {"contrat déclaré daté 0", [] { return TDeclarationContrat().LibAffichage(); }, u"Contrat du 00/00/0000"_s},
        {"contrat déclaré, fin seule",
         [aout31] {
             TDeclarationContrat c;
             c.SetDateFin(aout31);
             return c.LibAffichage();
         },
         u"Contrat du 00/00/0000 au 31/08/2024"_s},
        {"contrat déclaré",
         [mars1, aout31] {
             TDeclarationContrat c;
             c.SetDateDeb(mars1);
             c.SetDateFin(aout31);
             return c.LibAffichage();
         },
         u"Contrat du 01/03/2024 au 31/08/2024"_s},
        {"arrêt",
         [] {
             TDeclarationArretTravail a;
             a.SetDateDjtp(EncodeDate(2025, 2, 3));
             a.SetDateFin(EncodeDate(2025, 2, 10));
             return a.LibAffichage();
         },
         u"Arrêt du 03/02/2025 au 10/02/2025"_s},
        {"arrêt fini avant le jour 0",
         [] {
             TArretTravail a;
             a.SetDateDjtp(EncodeDate(2025, 2, 3));
             a.SetDateFin(-1);
             return a.LibAffichage();
         },
         u"Arrêt du 03/02/2025"_s},
        {"autre classe", [] { return TPreavis().LibAffichage(); }, u"TPreavis(Id: 0)"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(c.Libelle(), c.Attendu);
    }
}

// The visible amount of a therapeutic part-time line over its produced and
// entered amounts.
TEST(FamillesTest, MontantProduitEtSaisi)
{
    TTempsPartielThera t;
    // Sets the produced amount without marking; with nothing entered, the line counts as coming
    // from production.
    t.Initialiser(true);
    t.SetMontantCalc(100);
    t.Initialiser(false);
    EXPECT_TRUE(t.OrigineProd());

    // Equal to the produced amount, so no entry is created and nothing is marked.
    t.SetMontant(100);
    EXPECT_FALSE(t.MontantSaisi().ContientValeur());
    EXPECT_FALSE(t.EstModifie());

    // 120 differs from the produced 100, so it is held as an entry, which then takes precedence in
    // Montant.
    t.SetMontant(120);
    EXPECT_EQ(t.MontantSaisi(), TDoubleNullable(120.0));
    EXPECT_EQ(t.Montant(), 120);
    EXPECT_TRUE(t.EstModifie());

    // Cleared first, so that the check shows that repeating the entry does not mark again.
    t.SetEstModifie(false);
    t.SetMontant(120);
    EXPECT_FALSE(t.EstModifie()) << "la même valeur saisie ne change rien";

    // Going back to the produced amount removes the entry instead of storing 100 in it. The entry
    // passes from 120 to absent, so the entity is marked, and the produced amount is untouched.
    t.SetMontant(100);
    EXPECT_FALSE(t.MontantSaisi().ContientValeur());
    EXPECT_EQ(t.Montant(), 100);
    EXPECT_EQ(t.MontantCalc(), 100);
    EXPECT_TRUE(t.EstModifie());

    // A present 0 differs from no value.
    TTempsPartielThera zero;
    // An entered 0 is an entry: the line no longer counts as produced, although the visible amount
    // is 0 either way.
    zero.SetMontantSaisi(TDoubleNullable(0.0));
    EXPECT_TRUE(zero.EstModifie());
    EXPECT_TRUE(zero.MontantSaisi().ContientValeur());
    EXPECT_FALSE(zero.OrigineProd());
    EXPECT_EQ(zero.Montant(), 0);
    zero.SetEstModifie(false);
    // The produced amount of a new line is 0, so writing 0 removes the entry. The visible amount
    // does not move, yet the entity is marked because the entry has gone.
    zero.SetMontant(0);
    EXPECT_FALSE(zero.MontantSaisi().ContientValeur()) << "le produit (0) efface la saisie";
    EXPECT_TRUE(zero.EstModifie());
}
