// The SEPA conversion of bank files, held against outside references: the
// ISO 20022 schemas (xmllint), Python's xml.etree and decimal for the
// counts and sums, python3-stdnum for the IBANs, BICs and the creditor
// identifier. The bank files are made here zone by zone from the record
// layouts' positions, or by the bank-file writer of the transfers.
#include "clientbridge/records/TypeIDossier.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/Exception.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"
#include "payroll/payslips/sepa/SEPA.h"
#include "payroll/payslips/virements/ETEBAC.h"
#include "testsupport/OutilsProcessus.h"

#include <gtest/gtest.h>

// The cases name only the fields they set; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

using qeltest::ExecuterCommande;

// Runs TSEPA::GenerationFichierSEPA on small bank files and checks the XML it writes, or the
// message it fails with. A test builds records with Ligne or FichierVirements, EcrireFichier puts
// them in the fixture's temporary folder, and the conversion reads them along with the fixture's
// FParametres and FInteractions. The result is then judged by xmllint in ErreurSchema, by a Python
// script in ErreurControle, and element by element through Valeurs. This fixed instant replaces
// the clock through FInteractions, so that message ids, payment ids and the choice of a year can
// be predicted.
const QDateTime Maintenant(QDate(2026, 12, 17), QTime(10, 30, 0));

// The system's interpreter is preferred to whichever comes first in the PATH. The control script
// imports stdnum, so the module must be installed for the one chosen here.
QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// QEL_TESTS_ORACLES must be a string literal, as it is joined to the path at compile time.
QString Schema(const QString& Nom)
{
    return QStringLiteral(QEL_TESTS_ORACLES "/iso20022/") + Nom + QStringLiteral(".xsd");
}

// Empty when the file passes its schema, else what xmllint says.
std::string ErreurSchema(const QString& Fichier, const QString& NomSchema)
{
    // Tested first, so that a missing schema gives its own message and isn't mistaken for an
    // invalid document.
    if (!QFile::exists(Schema(NomSchema)))
        return "schema missing: " + Schema(NomSchema).toStdString();
    try {
        // --nonet keeps xmllint off the network, so whatever the schema needs must be found
        // locally. A failed run arrives here as an exception, whose text becomes the result.
        ExecuterCommande(QStringLiteral("xmllint"),
                         {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                          Schema(NomSchema), Fichier});
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The counts, sums, character set, IBANs and BICs of a document, by Python.
const char* ScriptControle = R"(
import sys, re, decimal
import xml.etree.ElementTree as ET
from stdnum import iban, bic
f, n, cents = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
els = list(ET.parse(f).getroot().iter())
local = lambda e: e.tag.split('}')[-1]
nb = [e.text for e in els if local(e) == 'NbOfTxs']
assert nb and all(int(x) == n for x in nb), ('NbOfTxs', nb, n)
total = decimal.Decimal(cents) / 100
ctrl = [decimal.Decimal(e.text) for e in els if local(e) == 'CtrlSum']
assert ctrl and all(c == total for c in ctrl), ('CtrlSum', ctrl, total)
amts = [decimal.Decimal(e.text) for e in els if local(e) == 'InstdAmt']
assert len(amts) == n and sum(amts) == total, ('InstdAmt', amts, total)
sepa = re.compile(r"^[A-Za-z0-9/\-?:().,'+ ]*$")
for e in els:
    t = (e.text or '').strip()
    assert t or len(e), ('empty element', local(e))
    assert sepa.match(t), ('outside the SEPA set', local(e), t)
    if local(e) == 'IBAN':
        assert iban.is_valid(t), ('IBAN', t)
    if local(e) == 'BIC':
        assert bic.is_valid(t), ('BIC', t)
print('OK')
)";

// Returns an empty string when the document passes. The total travels as whole cents and is
// divided by 100 in decimal arithmetic, so no binary rounding enters the comparison: 421506
// becomes 4215.06.
std::string ErreurControle(const QString& Fichier, int Nombre, qint64 Centimes)
{
    try {
        const QByteArray sortie = ExecuterCommande(Python(),
                                                   {QStringLiteral("-c"), QString::fromUtf8(ScriptControle), Fichier,
                                                    QString::number(Nombre), QString::number(Centimes)});
        // The script prints OK after its last check, so any other output counts as a failure and
        // is returned as it is.
        return sortie.trimmed() == "OK" ? std::string() : sortie.toStdString();
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The texts of the elements whose path (local names from the message
// element down) ends with Chemin.
QStringList Valeurs(const QString& Fichier, const QString& Chemin)
{
    QFile f(Fichier);
    // A marker is returned instead of an empty list: a test that expects an element to be absent
    // would otherwise pass on a missing file.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file>")};
    QXmlStreamReader r(&f);
    // Holds the names of the open elements, from the root down to the current one.
    QStringList pile;
    QStringList valeurs;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            pile << r.name().toString();
            // The slash added on both sides makes the first name match whole: "Cdtr/Nm" finds
            // /Cdtr/Nm but not /UltmtCdtr/Nm.
            if (QString(u'/' + pile.join(u'/')).endsWith(QString(u'/' + Chemin))) {
                const QString texte = r.readElementText(QXmlStreamReader::IncludeChildElements);
                valeurs << texte.trimmed();
                // readElementText has already consumed the closing tag, so the branch below won't
                // see it. Without this line the stack would keep the name, and every later path
                // would be wrong.
                pile.removeLast();
            }
        } else if (r.isEndElement()) {
            pile.removeLast();
        }
    }
    return valeurs;
}

// A record: zones placed at their 1-based positions, blanks elsewhere.
QString Enregistrement(int Longueur, std::initializer_list<std::tuple<int, int, QString>> Zones)
{
    QString l(Longueur, u' ');
    // Each value is cut and padded to exactly its width, so the replacement keeps the record's
    // length and the later zones in place. A zone at 31 of width 24 fills indexes 30 to 53. Zones
    // must fit within Longueur.
    for (const auto& [debut, largeur, valeur] : Zones)
        l.replace(debut - 1, largeur, valeur.left(largeur).leftJustified(largeur, u' '));
    return l;
}

// The header record of a bank file, with defaults that convert without error; a test changes just
// the zones it is about. The address, the creditor identifier and the separate bank, branch and
// account zones start blank.
struct TEnteteTest
{
    QString Code = QStringLiteral("0302");
    QString Emetteur = QStringLiteral("123456");
    // Day, month and last digit of the year: 15 January of a year ending in 7.
    QString Date = QStringLiteral("15017");
    // The accents, the apostrophe and the ampersand must all be replaced on the way to the XML.
    QString Nom = QStringLiteral("SOCIÉTÉ D'ÉTUDES & Cie");
    // "E" stands for euros; with a blank here the tests expect amounts in FRF.
    QString Monnaie = QStringLiteral("E");
    QString Iban = QStringLiteral("FR7630006000011234567890189");
    QString Bic = QStringLiteral("BNPAFRPPXXX");
    QString Siret = QStringLiteral("12345678900011");
    QString Ics;
    QString Voie;
    QString Cp;
    QString Ville;
    QString Pays;
    // These three zones serve when the IBAN zone is blank: the IBAN is then worked out from them.
    QString Banque;
    QString Guichet;
    QString Compte;
};

// The length, 447, is where the last zone ends: the country starts at 446 and takes two
// characters.
QString Ligne(const TEnteteTest& E)
{
    return Enregistrement(447,
                          {{1, 4, E.Code},
                           {13, 6, E.Emetteur},
                           {26, 5, E.Date},
                           {31, 24, E.Nom},
                           {81, 1, E.Monnaie},
                           {87, 5, E.Guichet},
                           {92, 11, E.Compte},
                           {150, 5, E.Banque},
                           {161, 50, E.Iban},
                           {211, 16, E.Bic},
                           {227, 14, E.Siret},
                           {241, 35, E.Ics},
                           {325, 70, E.Voie},
                           {395, 16, E.Cp},
                           {411, 35, E.Ville},
                           {446, 2, E.Pays}});
}

// A beneficiary or debtor record. Fields left out become blank zones, which is how the tests
// express a missing BIC, address or mandate.
struct TDetailTest
{
    QString Nom;
    QString Montant; // the 16-digit zone
    QString Libelle;
    QString Iban;
    QString Bic;
    QString Code = QStringLiteral("0602");
    // Sequence type of a direct debit, FRST or RCUR; it is left blank for transfers.
    QString Type;
    QString Rum;
    QString DateRum;
    QString Voie;
    QString Cp;
    QString Ville;
    QString Pays;
};

// The emitter number is fixed and equals the header's default. The length, 412, again follows from
// the last zone, two characters from 411.
QString Ligne(const TDetailTest& D)
{
    return Enregistrement(412,
                          {{1, 4, D.Code},
                           {13, 6, QStringLiteral("123456")},
                           {19, 12, QStringLiteral("REF")},
                           {31, 24, D.Nom},
                           {103, 16, D.Montant},
                           {119, 31, D.Libelle},
                           {161, 50, D.Iban},
                           {211, 16, D.Bic},
                           {241, 35, D.Rum},
                           {276, 10, D.DateRum},
                           {286, 4, D.Type},
                           {290, 70, D.Voie},
                           {360, 16, D.Cp},
                           {376, 35, D.Ville},
                           {411, 2, D.Pays}});
}

// Pads with zeros to the full width of the amount zone: 1500 cents, or 15.00, gives
// 0000000000001500.
QString Centimes(qint64 Cents)
{
    return QString::number(Cents).rightJustified(16, u'0');
}

// The last record ends with CR LF too, so an empty list still produces a file holding one blank
// line. The assertion leaves only this function: a caller goes on after a failed open.
void EcrireFichier(const QString& Fichier, const QStringList& Lignes)
{
    QFile f(Fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AnsiEncoder(Lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Three beneficiaries: one with a BIC, one French without, one German
// without (its BIC is asked); accents, "ñ", "!", ";", "*", apostrophes and
// a label longer than the zone.
QStringList FichierVirements(bool TousAvecBic)
{
    const QString entete = TETEBAC::EnregistrementEmetteur(
        QStringLiteral("123456"), QStringLiteral("15017"), QStringLiteral("SOCIÉTÉ D'ÉTUDES & Cie"),
        QStringLiteral("12345678900011"),
        TypeBanque{.IBAN = QStringLiteral("FR7630006000011234567890189"), .BIC = QStringLiteral("BNPAFRPPXXX")});
    // At 37 characters, this label is longer than the 31 of its zone, and it contains characters
    // that the conversion must replace.
    const QString libelle = QStringLiteral("Salaire décembre: n°12; *net* ! l'été");
    return {entete,
            TETEBAC::EnregistrementDestinataire(QStringLiteral("123456"), QStringLiteral("   1    12 01"),
                                                QStringLiteral("DUPONT Jérôme"), Currency::FromRaw(12345600), libelle,
                                                QStringLiteral("FR1420041010050500013M02606"),
                                                QStringLiteral("PSSTFRPPPAR")),
            TETEBAC::EnregistrementDestinataire(QStringLiteral("123456"), QStringLiteral("   1    13 01"),
                                                QStringLiteral("NUÑEZ María-José"), Currency::FromRaw(9800000), libelle,
                                                QStringLiteral("FR7630001007941234567890185"),
                                                TousAvecBic ? QStringLiteral("AGRIFRPP882") : QString()),
            TETEBAC::EnregistrementDestinataire(QStringLiteral("123456"), QStringLiteral("   1    14 01"),
                                                QStringLiteral("O'BRIEN Seán"), Currency::FromRaw(20005000), libelle,
                                                QStringLiteral("DE89370400440532013000"),
                                                TousAvecBic ? QStringLiteral("DEUTDEFFXXX") : QString()),
            TETEBAC::EnregistrementTotal(QStringLiteral("123456"), Currency::FromRaw(12345600 + 9800000 + 20005000))};
}
// The same three amounts as in the records, in cents: the raw values count ten-thousandths, so
// 12345600 is 123456 cents. The total is 421506 cents.
constexpr qint64 CentimesVirements = 123456 + 98000 + 200050;

// Gives each test its own folder, settings and scripted answers in place of the dialogs. Several
// conversions within one test share FParametres and the folder, so a setting or an output stays
// there for the next one unless the test clears it.
class SEPATest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDossier.isValid());
        // Stands for a settings dialog closed with OK; a test sets it to false to play a
        // cancellation.
        FParametres.FResultTraitement = true;
        FInteractions.Maintenant = [] { return Maintenant; };
        // Records whose BIC was asked, then answers with FReponseBic. An empty answer returns
        // false, which means the question was cancelled.
        FInteractions.DemanderBic = [this](const QString& Nom, QString& Bic) {
            FDemandes << Nom;
            Bic = FReponseBic;
            return !FReponseBic.isEmpty();
        };
        // Counts how many times the settings dialog is opened, so a test can also show that it
        // never was.
        FInteractions.AfficherParametres = [this](TParametresSEPA& P) {
            ++FAffichages;
            return P.FResultTraitement;
        };
    }

    QString Chemin(const QString& Nom) const { return FDossier.filePath(Nom); }

    // Writes the records under a fixed name, replacing those of an earlier call, and converts them
    // to Virement1.SEPA unless the options name another output. The variant stays in FParametres
    // afterwards; an empty one asks for the default format.
    QStringList Convertir(const QStringList& Lignes, const QString& Variante, TOptionsSEPA Options = {})
    {
        EcrireFichier(Chemin(QStringLiteral("Virement1.ETEBAC")), Lignes);
        FParametres.FFormatSepa = Variante;
        if (Options.FichierSEPA.isEmpty())
            Options.FichierSEPA = Chemin(QStringLiteral("Virement1.SEPA"));
        return TSEPA::GenerationFichierSEPA(Chemin(QStringLiteral("Virement1.ETEBAC")), Options, FParametres,
                                            FInteractions);
    }

    // The conversion's message, or "<none>".
    QString Echec(const std::function<void()>& Action)
    {
        // Only ESEPA is turned into text. Any other exception leaves the function and fails the
        // test, so an unexpected type of error can't pass for the expected message.
        try {
            Action();
        } catch (const ESEPA& e) {
            return e.Details();
        }
        return QStringLiteral("<none>");
    }

    // The names are sorted so that the whole content of the folder can be compared at once, which
    // reveals both leftovers and missing files. Subfolders aren't listed.
    QStringList Fichiers() const { return QDir(FDossier.path()).entryList(QDir::Files, QDir::Name); }

    // Deleted with its content when the fixture is destroyed, at the end of each test.
    QTemporaryDir FDossier;
    TParametresSEPA FParametres;
    TInteractionsSEPA FInteractions;
    QString FReponseBic = QStringLiteral("DEUTDEFFXXX");
    QStringList FDemandes;
    int FAffichages = 0;
};

// Each variant: the schema, the counts and sums, the texts, the BIC
// question, and the document as a whole against its reference file.
struct TCasVariante
{
    const char* Code;
    const char* Schema;
    // When false, the French and German beneficiaries without a BIC are left as such in the bank
    // file.
    bool TousAvecBic;
    // Whether the German beneficiary's BIC must be asked. FR_001.001.03 leaves it out of the
    // document instead, so its row expects no question although the BIC is missing.
    bool BicDemande;
    const char* Reference;
};

class SEPAVariantes : public SEPATest, public ::testing::WithParamInterface<TCasVariante>
{ };

// Converts the same three payments for each variant, checks the XML with the outside tools, then
// compares its full text with a stored reference. The outside checks find an invalid document; the
// comparison finds a change that is still valid.
TEST_P(SEPAVariantes, DocumentValideEtConformeALaReference)
{
    const TCasVariante c = GetParam();
    // The FP variant takes the paying account, its bank and the codique from the settings, not
    // from the bank file.
    if (QString::fromLatin1(c.Code).startsWith(u"FP")) {
        FParametres.FRefClient = QStringLiteral("TGDFT049-DFT-SCT-26351-001");
        FParametres.FIbanTG_RF = QStringLiteral("FR7630001007941234567890185");
        FParametres.FBicTG_RF = QStringLiteral("BDFEFRPPCCT");
        FParametres.FLibBqe = QStringLiteral("TRESOR PUBLIC DE PARIS");
        FParametres.FCodique = QStringLiteral("1D0750000");
    }
    const QStringList ecrits = Convertir(FichierVirements(c.TousAvecBic), QString::fromLatin1(c.Code),
                                         {.CodeDossier = QStringLiteral("DOS001"), .SupETEBAC = true});
    ASSERT_EQ(ecrits, QStringList{Chemin(QStringLiteral("Virement1.SEPA"))});
    const QString xml = ecrits.first();
    EXPECT_EQ(ErreurSchema(xml, QString::fromLatin1(c.Schema)), "");
    EXPECT_EQ(ErreurControle(xml, 3, CentimesVirements), "");
    // The question shows the name already cleaned, "O'BRIEN Seán" becoming "O BRIEN Sean". The
    // French beneficiary without a BIC isn't asked about.
    EXPECT_EQ(FDemandes, c.BicDemande ? QStringList{QStringLiteral("O BRIEN Sean")} : QStringList{});
    // The bank file is gone once the XML is written.
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("Virement1.SEPA")});

    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString texte = QString::fromUtf8(f.readAll());
    // The creation time and the message id are emptied before the comparison, so the stored
    // references hold these two elements empty as well.
    texte.replace(QRegularExpression(QStringLiteral("<CreDtTm>[^<]*</CreDtTm>")), QStringLiteral("<CreDtTm/>"));
    texte.replace(QRegularExpression(QStringLiteral("<MsgId>[^<]*</MsgId>")), QStringLiteral("<MsgId/>"));
    const QString reference = QStringLiteral(QEL_TESTS_SOURCES "/sepa/") + QString::fromLatin1(c.Reference);
    QFile r(reference);
    // With no reference to compare with, the document is saved in the working folder under the
    // reference's name and the test still fails, so a new variant can't pass unnoticed.
    if (!r.open(QIODevice::ReadOnly)) {
        QFile sortie(QFileInfo(reference).fileName());
        if (sortie.open(QIODevice::WriteOnly))
            sortie.write(texte.toUtf8());
        FAIL() << "no reference " << reference.toStdString() << "; this run's document is in the working folder";
    }
    EXPECT_EQ(texte.toStdString(), QString::fromUtf8(r.readAll()).toStdString());
}

// The last row has an empty code and shares the reference of FR_001.001.02, which proves that this
// is the default format.
INSTANTIATE_TEST_SUITE_P(
    Variantes, SEPAVariantes,
    ::testing::Values(TCasVariante{"FR_001.001.02", "pain.001.001.02", false, true, "FR_001.001.02.xml"},
                      TCasVariante{"FR_001.001.03", "pain.001.001.03", false, false, "FR_001.001.03.xml"},
                      TCasVariante{"DE_001.002.03", "pain.001.002.03", true, false, "DE_001.002.03.xml"},
                      TCasVariante{"GB_001.001.02", "pain.001.001.02", false, true, "GB_001.001.02.xml"},
                      TCasVariante{"FP_001.001.03", "pain.001.001.03", false, true, "FP_001.001.03.xml"},
                      TCasVariante{"", "pain.001.001.02", false, true, "FR_001.001.02.xml"}),
    [](const auto& Info) {
        // GoogleTest accepts only letters, digits and underscores in these names and refuses an
        // empty one, hence the replaced dots and the name given to the empty code.
        return Info.param.Code[0] ? QString::fromLatin1(Info.param.Code).replace(u'.', u'_').toStdString()
                                  : std::string("Defaut");
    });

// The settings each variant reads, element by element; every document
// still passes its schema.
struct TCasReglage
{
    const char* Code;
    const char* Schema;
    // In the FR and DE rows, 0 writes no BtchBookg, 1 writes true and 2 writes false. A
    // confidential FR_001.001.03 file turns 2 into true, while a confidential DE_001.002.03 keeps
    // false.
    int Mode;
    bool Confidentiel;
    QString RefClient;
    const char* Chemin;
    // An empty list means that the element must not appear at all.
    QStringList Attendu;
};

class SEPAReglages : public SEPATest, public ::testing::WithParamInterface<TCasReglage>
{ };

// Applies one combination of settings and reads a single element back. The payments all carry a
// BIC, so no question interferes, and the schema check shows that the element also sits where the
// schema allows it.
TEST_P(SEPAReglages, ElementAttendu)
{
    const TCasReglage c = GetParam();
    FParametres.FModeDareze = c.Mode;
    FParametres.FRefClient = c.RefClient;
    const QStringList ecrits =
        Convertir(FichierVirements(true), QString::fromLatin1(c.Code), {.SEPAConfidentiel = c.Confidentiel});
    ASSERT_EQ(ecrits.size(), 1);
    EXPECT_EQ(Valeurs(ecrits.first(), QString::fromLatin1(c.Chemin)), c.Attendu);
    EXPECT_EQ(ErreurSchema(ecrits.first(), QString::fromLatin1(c.Schema)), "");
}

// What Valeurs returns for a readable document without the element.
const QStringList Aucun;

// The same setting lands in different places: BtchBookg belongs to the group header in
// FR_001.001.02 and to the payment block in FR_001.001.03. Likewise SALA is direct text of
// CtgyPurp in the older schema and sits under Cd in pain.001.001.03, while the German variant
// leaves it out. Rows that expect nothing guard against an element written in the wrong place.
INSTANTIATE_TEST_SUITE_P(
    Reglages, SEPAReglages,
    ::testing::Values(
        TCasReglage{"FR_001.001.02", "pain.001.001.02", 0, false, {}, "GrpHdr/BtchBookg", Aucun},
        TCasReglage{"FR_001.001.02", "pain.001.001.02", 1, false, {}, "GrpHdr/BtchBookg", {QStringLiteral("true")}},
        TCasReglage{"FR_001.001.02", "pain.001.001.02", 2, false, {}, "GrpHdr/BtchBookg", {QStringLiteral("false")}},
        TCasReglage{"FR_001.001.02", "pain.001.001.02", 1, false, {}, "PmtInf/BtchBookg", Aucun},
        TCasReglage{"FR_001.001.03", "pain.001.001.03", 0, false, {}, "PmtInf/BtchBookg", Aucun},
        TCasReglage{"FR_001.001.03", "pain.001.001.03", 2, false, {}, "PmtInf/BtchBookg", {QStringLiteral("false")}},
        TCasReglage{"FR_001.001.03", "pain.001.001.03", 2, true, {}, "PmtInf/BtchBookg", {QStringLiteral("true")}},
        TCasReglage{"DE_001.002.03", "pain.001.002.03", 1, false, {}, "PmtInf/BtchBookg", {QStringLiteral("true")}},
        TCasReglage{"DE_001.002.03", "pain.001.002.03", 2, true, {}, "PmtInf/BtchBookg", {QStringLiteral("false")}},
        TCasReglage{"GB_001.001.02", "pain.001.001.02", 1, false, {}, "GrpHdr/BtchBookg", Aucun},
        TCasReglage{"FR_001.001.02", "pain.001.001.02", 0, true, {}, "PmtTpInf/CtgyPurp", {QStringLiteral("SALA")}},
        TCasReglage{"FR_001.001.03", "pain.001.001.03", 0, true, {}, "PmtTpInf/CtgyPurp/Cd", {QStringLiteral("SALA")}},
        TCasReglage{"GB_001.001.02", "pain.001.001.02", 0, true, {}, "PmtTpInf/CtgyPurp", {QStringLiteral("SALA")}},
        TCasReglage{"DE_001.002.03", "pain.001.002.03", 0, true, {}, "PmtTpInf/CtgyPurp", Aucun},
        TCasReglage{"FR_001.001.03", "pain.001.001.03", 0, false, {}, "PmtTpInf/CtgyPurp", Aucun},
        TCasReglage{"GB_001.001.02",
                    "pain.001.001.02",
                    0,
                    false,
                    QStringLiteral("12345678900011"),
                    "InitgPty/Id/OrgId/PrtryId/Id",
                    {QStringLiteral("12345678900011")}},
        TCasReglage{"GB_001.001.02", "pain.001.001.02", 0, false, {}, "InitgPty/Id", Aucun},
        TCasReglage{"FR_001.001.03",
                    "pain.001.001.03",
                    0,
                    false,
                    {},
                    "CdtrAgt/FinInstnId/BIC",
                    {QStringLiteral("PSSTFRPPPAR"), QStringLiteral("AGRIFRPP882"), QStringLiteral("DEUTDEFFXXX")}}));

// In this variant the Treasury is the debtor, with its account and bank from the settings, and the
// header's company moves to the ultimate debtor of each payment.
TEST_F(SEPATest, FonctionPubliqueReprendLesDonneesDuTresor)
{
    FParametres.FRefClient = QStringLiteral("TGDFT049-DFT-SCT-26351-001");
    FParametres.FIbanTG_RF = QStringLiteral("FR7630001007941234567890185");
    FParametres.FBicTG_RF = QStringLiteral("BDFEFRPPCCT");
    // Longer than the 35 characters kept for a name, so the expected text stops at "FINANCES PU".
    FParametres.FLibBqe = QStringLiteral("DIRECTION REGIONALE DES FINANCES PUBLIQUES DE PARIS");
    FParametres.FCodique = QStringLiteral("1D0750000");
    // value(0) gives an empty path if nothing was written; Valeurs then returns its marker and the
    // checks fail without an index out of range.
    const QString xml = Convertir(FichierVirements(true), QStringLiteral("FP_001.001.03")).value(0);
    EXPECT_EQ(Valeurs(xml, QStringLiteral("GrpHdr/MsgId")), QStringList{QStringLiteral("TGDFT049-DFT-SCT-26351-001")});
    EXPECT_EQ(Valeurs(xml, QStringLiteral("PmtInf/Dbtr/Nm")),
              QStringList{QStringLiteral("DIRECTION REGIONALE DES FINANCES PU")});
    EXPECT_EQ(Valeurs(xml, QStringLiteral("DbtrAcct/Id/IBAN")),
              QStringList{QStringLiteral("FR7630001007941234567890185")});
    EXPECT_EQ(Valeurs(xml, QStringLiteral("DbtrAgt/FinInstnId/BIC")), QStringList{QStringLiteral("BDFEFRPPCCT")});
    // The codique, then the label's first 26 characters.
    EXPECT_EQ(Valeurs(xml, QStringLiteral("PmtId/EndToEndId")).value(0),
              QStringLiteral("1D0750000Salaire decembre: n 12   n"));
    // The apostrophe and the ampersand each become a blank, which with the two around the
    // ampersand makes three in a row.
    EXPECT_EQ(Valeurs(xml, QStringLiteral("UltmtDbtr/Nm")).value(0), QStringLiteral("SOCIETE D ETUDES   Cie"));
    // Index 2 is the third payment: the company's own IBAN is repeated under each one, since the
    // debtor account now holds the Treasury's.
    EXPECT_EQ(Valeurs(xml, QStringLiteral("UltmtDbtr/Id/OrgId/Othr/Id")).value(2),
              QStringLiteral("FR7630006000011234567890189"));
    EXPECT_EQ(ErreurSchema(xml, QStringLiteral("pain.001.001.03")), "");
}

// A missing BIC is treated by role: the ordering bank is written as NOTPROVIDED, while the
// beneficiary's bank is left out. The older format has no such way out for the ordering bank and
// must refuse the file.
TEST_F(SEPATest, SansBicDuDonneurFR03EcritNotProvided)
{
    TEnteteTest e;
    e.Bic.clear();
    const QStringList lignes{Ligne(e),
                             Ligne(TDetailTest{.Nom = QStringLiteral("DUPONT"),
                                               .Montant = Centimes(1500),
                                               .Libelle = QStringLiteral("PAIE"),
                                               .Iban = QStringLiteral("FR7630006000011234567890189")})};
    const QString xml = Convertir(lignes, QStringLiteral("FR_001.001.03")).value(0);
    EXPECT_EQ(Valeurs(xml, QStringLiteral("DbtrAgt/FinInstnId/Othr/Id")), QStringList{QStringLiteral("NOTPROVIDED")});
    EXPECT_EQ(Valeurs(xml, QStringLiteral("CdtrAgt")), Aucun);
    EXPECT_EQ(ErreurSchema(xml, QStringLiteral("pain.001.001.03")), "");
    // The older schema needs the ordering bank's BIC: refused, nothing written.
    FParametres.FFormatSepa.clear();
    // The first output must go before the second attempt, or the folder check at the end couldn't
    // tell whether the refused conversion wrote anything.
    QFile::remove(xml);
    EXPECT_EQ(Echec([&] { Convertir(lignes, QStringLiteral("FR_001.001.02")); }),
              QStringLiteral("Erreur lors de la transformation du fichier virement au format SEPA : \"le BIC du "
                             "compte donneur d'ordre est absent\" !"));
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("Virement1.ETEBAC")});
}

TEST_F(SEPATest, AdressesSelonLeSchemaDeLaVariante)
{
    TEnteteTest e;
    e.Voie = QStringLiteral("12 rue de la Paix");
    e.Cp = QStringLiteral("75002");
    e.Ville = QStringLiteral("PARIS");
    e.Pays = QStringLiteral("FR");
    const QStringList lignes{Ligne(e),
                             Ligne(TDetailTest{.Nom = QStringLiteral("SCHMIDT"),
                                               .Montant = Centimes(250075),
                                               .Libelle = QStringLiteral("PAIE"),
                                               .Iban = QStringLiteral("DE89370400440532013000"),
                                               .Bic = QStringLiteral("DEUTDEFFXXX"),
                                               .Voie = QStringLiteral("Hauptstraße 5"),
                                               .Cp = QStringLiteral("10115"),
                                               .Ville = QStringLiteral("BERLIN"),
                                               .Pays = QStringLiteral("DE")})};
    // These three variants write the postal address; FR_001.001.02, checked after the loop, leaves
    // it out although the records hold the same data.
    for (const auto& [code, schema] :
         {std::pair{"FR_001.001.03", "pain.001.001.03"}, std::pair{"DE_001.002.03", "pain.001.002.03"},
          std::pair{"GB_001.001.02", "pain.001.001.02"}}) {
        SCOPED_TRACE(code);
        const QString xml = Convertir(lignes, QString::fromLatin1(code)).value(0);
        EXPECT_EQ(ErreurSchema(xml, QString::fromLatin1(schema)), "");
        // Street, postcode and town are joined by blanks into a single line; the country has its
        // own element.
        EXPECT_EQ(Valeurs(xml, QStringLiteral("Dbtr/PstlAdr/AdrLine")),
                  QStringList{QStringLiteral("12 rue de la Paix 75002 PARIS")});
        EXPECT_EQ(Valeurs(xml, QStringLiteral("Cdtr/PstlAdr/Ctry")), QStringList{QStringLiteral("DE")});
        // "ß" has no plain equivalent in the conversion and becomes a blank, which splits the
        // street name.
        EXPECT_EQ(Valeurs(xml, QStringLiteral("Cdtr/PstlAdr/AdrLine")),
                  QStringList{QStringLiteral("Hauptstra e 5 10115 BERLIN")});
    }
    const QString fr02 = Convertir(lignes, QStringLiteral("FR_001.001.02")).value(0);
    EXPECT_EQ(Valeurs(fr02, QStringLiteral("PstlAdr")), Aucun);
}

// The message id: "QEL/", the day, the client file's code when there is
// one, the output's name up to its first "." in capitals.
TEST_F(SEPATest, IdentifiantDuMessage)
{
    // 261217 is 17 December 2026, the fixture's clock, written year first.
    EXPECT_EQ(Valeurs(Convertir(FichierVirements(true), QString()).value(0), QStringLiteral("GrpHdr/MsgId")),
              QStringList{QStringLiteral("QEL/261217/VIREMENT1")});
    // The underscore of the client file's code isn't in the character set of the message and
    // becomes a blank.
    EXPECT_EQ(Valeurs(Convertir(FichierVirements(true), QString(), {.CodeDossier = QStringLiteral("DOS_001")}).value(0),
                      QStringLiteral("GrpHdr/MsgId")),
              QStringList{QStringLiteral("QEL/261217/DOS 001/VIREMENT1")});
}

// The German variant checks each record and refuses the whole file at the first one it can't
// accept. The message gives the record's place, with the header as 1, then the cleaned name and
// the value at fault.
TEST_F(SEPATest, AllemandRefuseAvantDEcrire)
{
    TEnteteTest e;
    TDetailTest d{.Nom = QStringLiteral("SCHMIDT"),
                  .Montant = Centimes(1500),
                  .Libelle = QStringLiteral("PAIE"),
                  .Iban = QStringLiteral("DE89370400440532013000"),
                  .Bic = QStringLiteral("DEUTDEFFXXX")};
    // The sound record d always comes second and the one under test third, so "ligne 3" in a
    // message proves that the second was accepted. In the currency case the header is at fault,
    // and record 2 is already refused.
    const auto echec = [&](const TEnteteTest& E, const TDetailTest& D) {
        return Echec([&] { Convertir({Ligne(E), Ligne(d), Ligne(D)}, QStringLiteral("DE_001.002.03")); });
    };
    const QString debut = QStringLiteral("Erreur lors de la transformation du fichier virement au format SEPA : \"");
    TEnteteTest francs = e;
    // A blank currency zone is read as FRF.
    francs.Monnaie = QStringLiteral(" ");
    EXPECT_EQ(
        echec(francs, d),
        debut + QStringLiteral("ligne 2 (SCHMIDT) : le format allemand n'accepte que des montants en euros (FRF)\" !"));
    TDetailTest zero = d;
    zero.Nom = QStringLiteral("MULLER");
    zero.Montant = Centimes(0);
    EXPECT_EQ(echec(e, zero),
              debut
                  + QStringLiteral("ligne 3 (MULLER) : le format allemand accepte des montants de 0.01 à "
                                   "999999999.99 (0)\" !"));
    TDetailTest sansBic = d;
    sansBic.Bic.clear();
    // A French IBAN doesn't excuse the missing BIC here, unlike in FR_001.001.03, which accepts
    // such a record.
    sansBic.Iban = QStringLiteral("FR7630006000011234567890189");
    EXPECT_EQ(echec(e, sansBic), debut + QStringLiteral("ligne 3 (SCHMIDT) : le BIC du bénéficiaire est absent\" !"));
    TDetailTest sansIban = d;
    sansIban.Iban = QStringLiteral("12345");
    EXPECT_EQ(echec(e, sansIban),
              debut + QStringLiteral("ligne 3 (SCHMIDT) : l'IBAN du bénéficiaire est absent ou invalide (12345)\" !"));
    // The five files refused share one name, so a single bank file and no XML must remain.
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("Virement1.ETEBAC")});
}

// Plays the two bad outcomes of the BIC question: no answer, where the payment goes out without
// its bank, and an answer that isn't a BIC, where the conversion stops.
TEST_F(SEPATest, QuestionDuBicAnnuleeOuRefusee)
{
    // Cancelled: the older schema lets the creditor's bank out.
    FReponseBic.clear();
    const QString xml = Convertir(FichierVirements(false), QStringLiteral("GB_001.001.02")).value(0);
    EXPECT_EQ(FDemandes, QStringList{QStringLiteral("O BRIEN Sean")});
    // One BIC for three payments: neither the French beneficiary nor the German one has a bank
    // element.
    EXPECT_EQ(Valeurs(xml, QStringLiteral("CdtrAgt/FinInstnId/BIC")), QStringList{QStringLiteral("PSSTFRPPPAR")});
    EXPECT_EQ(ErreurSchema(xml, QStringLiteral("pain.001.001.02")), "");
    // A typed BIC the schema refuses names the record.
    QFile::remove(xml);
    // The message quotes the answer in capitals, so the text was converted before it was checked.
    // O'BRIEN is record 4: the header and two payments come before.
    FReponseBic = QStringLiteral("pas un bic");
    EXPECT_EQ(Echec([&] { Convertir(FichierVirements(false), QStringLiteral("GB_001.001.02")); }),
              QStringLiteral("Erreur lors de la transformation du fichier virement au format SEPA : \"ligne 4 (O BRIEN "
                             "Sean) : le BIC du bénéficiaire est invalide (PAS UN BIC)\" !"));
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("Virement1.ETEBAC")});
}

// Cancelling isn't an error: the conversion returns an empty list, writes nothing and keeps the
// bank file even though its deletion was requested.
TEST_F(SEPATest, ParametresAnnulesRienEcritFichierBancaireGarde)
{
    FParametres.FResultTraitement = false;
    const QStringList ecrits =
        Convertir(FichierVirements(true), QString(), {.SupETEBAC = true, .AfficherFormParamSEPA = true});
    EXPECT_TRUE(ecrits.isEmpty());
    EXPECT_EQ(FAffichages, 1);
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("Virement1.ETEBAC")});
    // The dialog was handed the account and the SIRET of the file.
    EXPECT_EQ(FParametres.FIbanSwift, QStringLiteral("FR7630006000011234567890189 - BNPAFRPPXXX"));
    EXPECT_EQ(FParametres.FSiretDossier, QStringLiteral("12345678900011"));
}

// The bank file written by the transfer files' writer, converted as the
// transfer dialog converts it.
TEST_F(SEPATest, FichierDuGenerateurDeVirements)
{
    // Builds the transfer table by hand, with no database, in the shape that GenererFichierETEBAC
    // reads.
    auto table = TETEBAC::NouvelleTable();
    const auto ajouter = [&](int Sal, const QString& Nom, qint64 Montant, const QString& Iban, const QString& Bic) {
        table->Append();
        table->FieldByName(QStringLiteral("sal_id"))->SetAsInteger(Sal);
        table->FieldByName(QStringLiteral("bul_id"))->SetAsInteger(Sal * 10);
        table->FieldByName(QStringLiteral("sal_nom"))->SetAsString(Nom);
        table->FieldByName(QStringLiteral("sal_prenom"))->SetAsString(QStringLiteral("Zoé"));
        // The same establishment for all the rows, which is why a single bank file is expected.
        table->FieldByName(QStringLiteral("etab_id"))->SetAsInteger(1);
        table->FieldByName(QStringLiteral("montant"))->SetAsCurrency(Currency::FromRaw(Montant));
        table->FieldByName(QStringLiteral("etab_libelle"))->SetAsString(QStringLiteral("Boulangerie Lefèvre"));
        table->FieldByName(QStringLiteral("etab_siret"))->SetAsString(QStringLiteral("12345678900011"));
        table->FieldByName(QStringLiteral("sal_iban"))->SetAsString(Iban);
        table->FieldByName(QStringLiteral("sal_bic"))->SetAsString(Bic);
        table->Post();
    };
    ajouter(1, QStringLiteral("DURAND"), 15000000, QStringLiteral("FR7630006000011234567890189"),
            QStringLiteral("BNPAFRPPXXX"));
    ajouter(2, QStringLiteral("LEFÈVRE"), 20005000, QStringLiteral("FR1420041010050500013M02606"), QString());
    // The raw amount 9800049 is 980.0049; the bank file holds whole cents, so the last two digits
    // are dropped and don't round anything up.
    ajouter(3, QStringLiteral("MARTIN"), 9800049, QStringLiteral("FR7630001007941234567890185"),
            QStringLiteral("AGRIFRPP882"));
    const TypeBanque banque{.IBAN = QStringLiteral("FR7630006000011234567890189"),
                            .BIC = QStringLiteral("BNPAFRPPXXX"),
                            .RUM = QStringLiteral("123456")};
    const auto fichiers = TETEBAC::GenererFichierETEBAC(Chemin(QStringLiteral("Virement")), *table,
                                                        QStringLiteral("31126"), QStringLiteral("SALAIRE"), banque);
    ASSERT_EQ(fichiers.size(), 1);
    FParametres.FFormatSepa = QStringLiteral("FR_001.001.03");
    // Only the extension changes, so the XML lands beside the bank file under the same base name.
    const QString sortie = QString(fichiers[0].Fichier).replace(TETEBAC::Extension, QStringLiteral(".SEPA"));
    const QStringList ecrits = TSEPA::GenerationFichierSEPA(
        fichiers[0].Fichier, {.FichierSEPA = sortie, .SupETEBAC = true, .AfficherFormParamSEPA = true}, FParametres,
        FInteractions);
    ASSERT_EQ(ecrits, QStringList{sortie});
    EXPECT_EQ(ErreurSchema(sortie, QStringLiteral("pain.001.001.03")), "");
    // 980.0049 is paid as 980.00.
    EXPECT_EQ(ErreurControle(sortie, 3, 150000 + 200050 + 98000), "");
    // "31126", given to the writer as the transfer date, reads as day 31, month 12 and a year
    // ending in 6.
    EXPECT_EQ(Valeurs(sortie, QStringLiteral("ReqdExctnDt")), QStringList{QStringLiteral("2026-12-31")});
    EXPECT_EQ(Valeurs(sortie, QStringLiteral("Cdtr/Nm")),
              (QStringList{QStringLiteral("DURAND Zoe"), QStringLiteral("LEFEVRE Zoe"), QStringLiteral("MARTIN Zoe")}));
    // The bank file was deleted after the conversion, as requested, so the folder holds the XML
    // alone.
    EXPECT_EQ(Fichiers(), QStringList{QFileInfo(sortie).fileName()});
}

// Direct debits: one file per sequence type, first debits then recurrent.
class SEPAPrelevements : public SEPATest
{
protected:
    // Two first debits, then one whose sequence type the caller chooses. The closing record's
    // total, 13549 cents, is the sum of 1000, 2550 and 9999.
    QStringList FichierPrelevements(const TEnteteTest& E, const QString& TroisiemeType = QStringLiteral("RCUR"))
    {
        // Only names starting with A get a BIC, so ADAM and ALBERT have one and BRUN doesn't: one
        // file can then show both ways of writing the debtor's bank.
        const auto detail = [](const QString& Nom, qint64 Cents, const QString& Type, const QString& Rum) {
            return Ligne(TDetailTest{.Nom = Nom,
                                     .Montant = Centimes(Cents),
                                     .Libelle = QStringLiteral("Cotisation 2027"),
                                     .Iban = QStringLiteral("FR7630006000011234567890189"),
                                     .Bic = Nom.startsWith(u'A') ? QStringLiteral("BNPAFRPPXXX") : QString(),
                                     .Code = QStringLiteral("0608"),
                                     .Type = Type,
                                     .Rum = Rum,
                                     .DateRum = QStringLiteral("15/03/2019")});
        };
        return {Ligne(E), detail(QStringLiteral("ADAM"), 1000, QStringLiteral("FRST"), QStringLiteral("RUM-1")),
                detail(QStringLiteral("BRUN"), 2550, QStringLiteral("FRST"), QStringLiteral("RUM-2")),
                detail(QStringLiteral("ALBERT"), 9999, TroisiemeType, QStringLiteral("RUM-3")),
                Enregistrement(160, {{1, 4, QStringLiteral("0808")}, {103, 16, Centimes(13549)}})};
    }

    // The record code 0308 is what marks the file as direct debits; the rest of the header is the
    // same as for transfers.
    TEnteteTest FEntete = [] {
        TEnteteTest e;
        e.Code = QStringLiteral("0308");
        return e;
    }();
};

// The sequence type is added to the output name before its extension, and each file carries only
// its own debits, counts and sums.
TEST_F(SEPAPrelevements, UnFichierParSequence)
{
    EcrireFichier(Chemin(QStringLiteral("Prel.ETEBAC")), FichierPrelevements(FEntete));
    const QStringList ecrits =
        TSEPA::GenerationFichierSEPA(Chemin(QStringLiteral("Prel.ETEBAC")),
                                     {.FichierSEPA = Chemin(QStringLiteral("Prel.xml"))}, FParametres, FInteractions);
    ASSERT_EQ(ecrits, (QStringList{Chemin(QStringLiteral("PrelFRST.xml")), Chemin(QStringLiteral("PrelRCUR.xml"))}));
    EXPECT_EQ(FAffichages, 0);
    const QString frst = ecrits[0];
    const QString rcur = ecrits[1];
    for (const QString& f : ecrits)
        EXPECT_EQ(ErreurSchema(f, QStringLiteral("pain.008.001.02")), "") << f.toStdString();
    // ADAM's 1000 cents and BRUN's 2550.
    EXPECT_EQ(ErreurControle(frst, 2, 3550), "");
    EXPECT_EQ(ErreurControle(rcur, 1, 9999), "");
    EXPECT_EQ(Valeurs(frst, QStringLiteral("PmtInf/PmtInfId")),
              QStringList{QStringLiteral("Prel 2026-12-17T10:30:00 - 1")});
    // The expected suffixes, 1 and 3, equal the places of ADAM and ALBERT among the debits of the
    // bank file.
    EXPECT_EQ(Valeurs(rcur, QStringLiteral("PmtInf/PmtInfId")),
              QStringList{QStringLiteral("Prel 2026-12-17T10:30:00 - 3")});
    EXPECT_EQ(Valeurs(frst, QStringLiteral("PmtTpInf/SeqTp")), QStringList{QStringLiteral("FRST")});
    // The output's name already ends with the sequence type, which is then added once more; the
    // two files of one run thus have different message ids.
    EXPECT_EQ(Valeurs(rcur, QStringLiteral("GrpHdr/MsgId")), QStringList{QStringLiteral("QEL/261217/PRELRCURRCUR")});
    // The creditor identifier zone is blank, so the identifier is worked out from the emitter
    // number 123456.
    EXPECT_EQ(Valeurs(frst, QStringLiteral("CdtrSchmeId/Id/PrvtId/Othr/Id")),
              QStringList{QStringLiteral("FR72ZZZ123456")});
    EXPECT_EQ(Valeurs(frst, QStringLiteral("MndtRltdInf/DtOfSgntr")).value(0), QStringLiteral("2019-03-15"));
    // BRUN is the one first debit without a BIC, hence a single value.
    EXPECT_EQ(Valeurs(frst, QStringLiteral("DbtrAgt/FinInstnId/Othr/Id")), QStringList{QStringLiteral("NOTPROVIDED")});
    EXPECT_EQ(Valeurs(frst, QStringLiteral("AmdmntInd")), Aucun);
    // The creditor identifier also passes python3-stdnum's own check.
    EXPECT_EQ(ExecuterCommande(Python(),
                               {QStringLiteral("-c"),
                                QStringLiteral("from stdnum.iso7064 import mod_97_10\n"
                                               "print(mod_97_10.is_valid('123456FR72'))")})
                  .trimmed(),
              "True");
    // Kept: the caller did not ask for it to be deleted.
    EXPECT_TRUE(QFile::exists(Chemin(QStringLiteral("Prel.ETEBAC"))));
}

// Mandates signed under another identifier must say so. The first conversion infers the change
// from the header alone; the second is given the former identifier in the options.
TEST_F(SEPAPrelevements, AncienIdentifiantEtChangementDEmetteur)
{
    // A creditor identifier of another emitter: the first debits carry the
    // former emitter number.
    TEnteteTest e = FEntete;
    // This identifier ends in 654321 while the header's emitter is 123456: the mismatch is what
    // tells the conversion that the emitter changed.
    e.Ics = QStringLiteral("FR11ZZZ654321");
    EcrireFichier(Chemin(QStringLiteral("Prel.ETEBAC")), FichierPrelevements(e));
    QStringList ecrits =
        TSEPA::GenerationFichierSEPA(Chemin(QStringLiteral("Prel.ETEBAC")), {}, FParametres, FInteractions);
    ASSERT_EQ(ecrits.size(), 2);
    // One value for each of the two first debits. The recurrent file gets no amendment in this
    // case.
    EXPECT_EQ(Valeurs(ecrits[0], QStringLiteral("OrgnlCdtrSchmeId/Id/PrvtId/Othr/Id")),
              (QStringList{QStringLiteral("123456"), QStringLiteral("123456")}));
    EXPECT_EQ(Valeurs(ecrits[0], QStringLiteral("OrgnlCdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry")), Aucun);
    EXPECT_EQ(Valeurs(ecrits[1], QStringLiteral("AmdmntInd")), Aucun);
    for (const QString& f : ecrits)
        EXPECT_EQ(ErreurSchema(f, QStringLiteral("pain.008.001.02")), "");
    // A former identifier given: on every debit, with its scheme.
    ecrits = TSEPA::GenerationFichierSEPA(Chemin(QStringLiteral("Prel.ETEBAC")),
                                          {.AncienICS = QStringLiteral("FR44ZZZ999999")}, FParametres, FInteractions);
    ASSERT_EQ(ecrits.size(), 2);
    EXPECT_EQ(Valeurs(ecrits[1], QStringLiteral("AmdmntInfDtls/OrgnlCdtrSchmeId/Id/PrvtId/Othr/Id")),
              QStringList{QStringLiteral("FR44ZZZ999999")});
    // The short path matches twice: once for the creditor's own identifier and once for the former
    // one.
    EXPECT_EQ(Valeurs(ecrits[1], QStringLiteral("Othr/SchmeNm/Prtry")),
              (QStringList{QStringLiteral("SEPA"), QStringLiteral("SEPA")}));
    EXPECT_EQ(Valeurs(ecrits[1], QStringLiteral("AmdmntInd")), QStringList{QStringLiteral("true")});
    for (const QString& f : ecrits)
        EXPECT_EQ(ErreurSchema(f, QStringLiteral("pain.008.001.02")), "");
}

// One debit of an unsupported type refuses the whole file. The two valid first debits before it
// leave no output, and the bank file is kept despite the request to delete it.
TEST_F(SEPAPrelevements, AutreSequenceRefusee)
{
    EcrireFichier(Chemin(QStringLiteral("Prel.ETEBAC")), FichierPrelevements(FEntete, QStringLiteral("OOFF")));
    EXPECT_EQ(Echec([&] {
                  TSEPA::GenerationFichierSEPA(Chemin(QStringLiteral("Prel.ETEBAC")), {.SupETEBAC = true}, FParametres,
                                               FInteractions);
              }),
              QStringLiteral("Type de prélèvement non géré (FRST ou RCUR attendu) !"));
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("Prel.ETEBAC")});
}

// The zone gives one digit for the year, so the nearest year ending in it is taken. From 2026, a 7
// means 2027 and an 8 means 2028; from 2019, an 8 means 2018. Years are compared, not days: from
// December 2026 a 1 is five years away on both sides, and the earlier, 2021, wins. An impossible
// date such as 29 February 2027, a letter or a short zone gives a null date.
TEST(SEPALecture, DateDExecutionAnneeLaPlusProche)
{
    struct TCas
    {
        const char* Zone;
        QDate Jour;
        QDate Attendu;
    };
    for (const TCas& c :
         {TCas{"05107", QDate(2026, 12, 17), QDate(2027, 10, 5)},
          TCas{"05108", QDate(2026, 12, 17), QDate(2028, 10, 5)}, TCas{"05108", QDate(2019, 6, 1), QDate(2018, 10, 5)},
          TCas{"31126", QDate(2026, 12, 17), QDate(2026, 12, 31)},
          TCas{"01011", QDate(2026, 12, 17), QDate(2021, 1, 1)}, TCas{"01010", QDate(2029, 12, 31), QDate(2030, 1, 1)},
          TCas{"29027", QDate(2026, 12, 17), QDate()}, TCas{"3112X", QDate(2026, 12, 17), QDate()},
          TCas{"3112", QDate(2026, 12, 17), QDate()}}) {
        EXPECT_EQ(TSEPA::DateExecution(QString::fromLatin1(c.Zone), c.Jour), c.Attendu) << c.Zone;
    }
}

TEST(SEPALecture, MontantsTextesEtIdentifiants)
{
    // Raw amounts count ten-thousandths. Trailing zeros are dropped, and the point with them when
    // no cents remain: 12345000 gives 1234.5 and 12340000 gives 1234.
    EXPECT_EQ(TSEPA::MontantXML(Currency::FromRaw(12345000)), QStringLiteral("1234.5"));
    EXPECT_EQ(TSEPA::MontantXML(Currency::FromRaw(12340000)), QStringLiteral("1234"));
    EXPECT_EQ(TSEPA::MontantXML(Currency::FromRaw(100)), QStringLiteral("0.01"));
    EXPECT_EQ(TSEPA::MontantXML(Currency::FromRaw(0)), QStringLiteral("0"));
    EXPECT_EQ(TSEPA::MontantXML(Currency::FromRaw(99999999999999900LL)), QStringLiteral("9999999999999.99"));

    // Leading, trailing and doubled slashes disappear, while a single one between two characters
    // stays. Blanks at both ends are trimmed as well.
    EXPECT_EQ(TSEPA::GestionCaractereSlash(QStringLiteral("/AB//XY/")), QStringLiteral("ABXY"));
    EXPECT_EQ(TSEPA::GestionCaractereSlash(QStringLiteral("///")), QString());
    EXPECT_EQ(TSEPA::GestionCaractereSlash(QStringLiteral("  A/B  ")), QStringLiteral("A/B"));

    // One character for one, whatever it becomes.
    const QString brut = QStringLiteral("Élève ñ! l'œuf; *€5* «ß» 100% <ok> Ωx");
    const QString propre = TSEPA::GestionCaractere(brut);
    // Accented letters lose their accent; what has no plain form, such as "œ", "ß" or "€", becomes
    // a blank.
    EXPECT_EQ(propre, QStringLiteral("Eleve n  l  uf   e5      100   ok   x"));
    EXPECT_EQ(propre.size(), brut.size());

    // The key follows the mod 97-10 rule: 123456FR00, with F as 15 and R as 27, is 123456152700,
    // whose remainder by 97 is 26, and 98 minus 26 gives 72. ZZZ takes no part in it.
    EXPECT_EQ(TSEPA::CleIdentifiantCreancierSEPA(QStringLiteral("123456")), QStringLiteral("FR72ZZZ123456"));
    EXPECT_EQ(TSEPA::CleIdentifiantCreancierSEPA(QString()), QString());
    // The extension is added to the full name and doesn't replace the one there, unless the name
    // already ends in .xml in either case.
    EXPECT_EQ(TSEPA::NomFichierSEPA(QStringLiteral("/t/V1.ETEBAC")), QStringLiteral("/t/V1.ETEBAC.xml"));
    EXPECT_EQ(TSEPA::NomFichierSEPA(QStringLiteral("/t/V1.XML")), QStringLiteral("/t/V1.XML"));
}

// The header's zones: the currency, the French IBAN of an account without
// IBAN zone, a line too short.
TEST_F(SEPATest, LectureDeLEntete)
{
    TEnteteTest e;
    // With the IBAN zone blank, the IBAN must come from the three account zones. They don't
    // include the national key, so its final 89 has to be computed along with the 76 after FR.
    e.Iban.clear();
    e.Banque = QStringLiteral("30006");
    e.Guichet = QStringLiteral("00001");
    e.Compte = QStringLiteral("12345678901");
    e.Monnaie = QStringLiteral(" ");
    // The last record has just its four-character code, which must not be taken for a format
    // error.
    const QStringList lignes{Ligne(e),
                             Ligne(TDetailTest{.Nom = QStringLiteral("DUPONT"),
                                               .Montant = Centimes(1234500),
                                               .Libelle = QStringLiteral("PAIE"),
                                               .Iban = QStringLiteral("FR7630006000011234567890189"),
                                               .Bic = QStringLiteral("BNPAFRPPXXX")}),
                             QStringLiteral("0802")};
    const QString xml = Convertir(lignes, QStringLiteral("FR_001.001.03")).value(0);
    EXPECT_EQ(Valeurs(xml, QStringLiteral("DbtrAcct/Id/IBAN")),
              QStringList{QStringLiteral("FR7630006000011234567890189")});
    // 1234500 cents is 12345.00, written without decimals.
    EXPECT_EQ(Valeurs(xml, QStringLiteral("InstdAmt")), QStringList{QStringLiteral("12345")});
    EXPECT_EQ(ErreurControle(xml, 1, 1234500), "");
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Valeurs returns texts without attributes, so the currency is looked for in the raw bytes.
    EXPECT_TRUE(f.readAll().contains("<InstdAmt Ccy=\"FRF\">12345</InstdAmt>"));
}

// Every failure: the message, the process alive, no output, the bank file kept.
TEST_F(SEPATest, EchecsDeLecture)
{
    const QString format = QStringLiteral("Erreur de format au niveau du fichier !");
    TEnteteTest dateFausse;
    // Day 32 doesn't exist, so the execution date can't be read.
    dateFausse.Date = QStringLiteral("32127");
    const QString detail = Ligne(TDetailTest{.Nom = QStringLiteral("DUPONT"),
                                             .Montant = Centimes(1500),
                                             .Libelle = QStringLiteral("PAIE"),
                                             .Iban = QStringLiteral("FR7630006000011234567890189"),
                                             .Bic = QStringLiteral("BNPAFRPPXXX")});
    QString montantFaux = detail;
    // Index 110 falls inside the amount zone, which takes positions 103 to 118, so the amount is
    // no longer a number.
    montantFaux.replace(110, 1, u'X');
    struct TCas
    {
        const char* Nom;
        QStringList Lignes;
        QString Message;
    };
    // The empty case still has a file on disk, with one blank line in it. In the RIB case the dash
    // in the account number prevents an IBAN from being worked out.
    for (const TCas& c : {TCas{"sans en-tête", {detail}, QStringLiteral("Le fichier n'est pas au format AFB160 !")},
                          TCas{"vide", {}, QStringLiteral("Le fichier n'est pas au format AFB160 !")},
                          TCas{"date", {Ligne(dateFausse), detail}, format},
                          TCas{"montant", {Ligne(TEnteteTest{}), montantFaux}, format},
                          TCas{"RIB",
                               {Ligne(TEnteteTest{.Iban = {},
                               .Banque = QStringLiteral("30006"),
                               .Guichet = QStringLiteral("00001"),
                               .Compte = QStringLiteral("123-456")}),
                                detail},
                               format}}) {
        SCOPED_TRACE(c.Nom);
        // Deletion is requested in each case, so the folder check that follows shows that a
        // failure cancels it.
        EXPECT_EQ(Echec([&] { Convertir(c.Lignes, QString(), {.SupETEBAC = true}); }), c.Message);
        EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("Virement1.ETEBAC")});
    }
    // Same path, but with the file gone: the message then differs from the one for a wrong format.
    QFile::remove(Chemin(QStringLiteral("Virement1.ETEBAC")));
    EXPECT_EQ(Echec([&] {
                  TSEPA::GenerationFichierSEPA(Chemin(QStringLiteral("Virement1.ETEBAC")), {}, FParametres,
                                               FInteractions);
              }),
              QStringLiteral("Le fichier n'existe pas !"));
    // A folder is not a bank file.
    EXPECT_TRUE(Echec([&] {
                    // Only the start of the message is compared for a folder; the rest is left
                    // open.
                    TSEPA::GenerationFichierSEPA(FDossier.path(), {}, FParametres, FInteractions);
                }).startsWith(QStringLiteral("Le fichier ")));
}

TEST_F(SEPATest, SortieImpossibleAEcrire)
{
    EcrireFichier(Chemin(QStringLiteral("Virement1.ETEBAC")), FichierVirements(true));
    // The subfolder is never created, so the output can't be opened although the bank file itself
    // is valid.
    const QString absent = Chemin(QStringLiteral("absent/Virement1.xml"));
    const QString message = Echec([&] {
        TSEPA::GenerationFichierSEPA(Chemin(QStringLiteral("Virement1.ETEBAC")),
                                     {.FichierSEPA = absent, .SupETEBAC = true}, FParametres, FInteractions);
    });
    // The message must name the output path; what follows it isn't compared.
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Erreur lors de la transformation du fichier virement au format SEPA : \"") + absent))
        << message.toStdString();
    // The bank file may be deleted only once the XML is written. If it went first, a failed write
    // would lose the payments.
    EXPECT_EQ(Fichiers(), QStringList{QStringLiteral("Virement1.ETEBAC")});
}

} // namespace
