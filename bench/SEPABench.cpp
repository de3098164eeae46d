// The SEPA conversion of a bank transfer file of 1,000 beneficiaries, in
// each of the five transfer variants, beside a plain loop over vectors that
// reads the same zones of the same file, cleans their texts by a table and
// writes the elements of FR_001.001.03's document with QXmlStreamWriter,
// indented, to a file written under a temporary name as well: the bytes
// that variant writes (no check, no settings); rounds alternating, each
// going first in turn. The bank file is the program's own (TETEBAC), one
// establishment, accented names, every beneficiary with a BIC. Goal: each
// variant at most 2 times the loop.
//   build/bench/SEPABench
#include "bench/BancUnique.h"
#include "clientbridge/records/TypeIDossier.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/checks/CleBancaire.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"
#include "payroll/payslips/sepa/SEPA.h"
#include "payroll/payslips/virements/ETEBAC.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <array>
#include <vector>

namespace {

// One bank file is built once by TBancSEPA's constructor and then shared, through Banc, by the
// benchmarks. The five variant functions go through Convertir, which sets up the conversion
// outside the timed loop and then converts the same file again and again; BM_BouclePlate rereads
// that file and writes its own Base.xml. The two sides are comparable because the clock, the file
// code and the execution date are fixed, and the loop repeats them as literal text. Registration
// happens while Enregistres is initialised, before main hands over to ExecuterBancs.
constexpr int NombreBeneficiaires = 1000;
// A fixed clock keeps the output the same from run to run. The loop's literals "271001" and
// "011027" are this date written in two orders, so they must change with it.
const QDateTime Maintenant(QDate(2027, 10, 1), QTime(9, 0));

// Work shared by the benchmarks: the input file, the directory that holds it and the outputs, and
// the reason for a failed set-up. It has to live as long as the benchmarks run, since
// QTemporaryDir deletes its directory when destroyed.
struct TBancSEPA
{
    // Stays empty when the set-up succeeded; otherwise Fichier is not usable.
    QString Erreur;
    QTemporaryDir Dossier;
    QString Fichier;

    TBancSEPA()
    {
        // A standard exception thrown while building the file ends up in Erreur as text instead of
        // leaving the constructor.
        try {
            auto t = TETEBAC::NouvelleTable();
            for (int i = 1; i <= NombreBeneficiaires; ++i) {
                // The modulo holds the branch code to five characters whatever the count: 1 gives
                // "00001", 1000 gives "01000".
                const QString guichet = QStringLiteral("%1").arg(i % 100000, 5, 10, QChar(u'0'));
                // The multiplier spreads the account numbers, still one per beneficiary: 1 gives
                // "00000007919", 1000 gives "00007919000". The product is taken in 64 bits so that
                // a larger count does not overflow.
                const QString compte = QStringLiteral("%1").arg(qint64(i) * 7919, 11, 10, QChar(u'0'));
                t->Append();
                t->FieldByName(QStringLiteral("sal_id"))->SetAsInteger(i);
                t->FieldByName(QStringLiteral("bul_id"))->SetAsInteger(i);
                t->FieldByName(QStringLiteral("etab_id"))->SetAsInteger(1);
                t->FieldByName(QStringLiteral("sal_nom"))->SetAsString(QStringLiteral("LÉGER %1").arg(i));
                t->FieldByName(QStringLiteral("sal_prenom"))->SetAsString(QStringLiteral("Hélène"));
                // Amounts differ from row to row, from raw 15001234 for the first to 16234000 for
                // the last, so a row read twice or missed changes the total.
                t->FieldByName(QStringLiteral("montant"))
                    ->SetAsCurrency(Currency::FromRaw(15000000 + qint64(i) * 1234));
                t->FieldByName(QStringLiteral("etab_libelle"))->SetAsString(QStringLiteral("BOULANGERIE DU PONT"));
                t->FieldByName(QStringLiteral("etab_siret"))->SetAsString(QStringLiteral("12345678900011"));
                // The key is computed from the same bank, branch and account as the IBAN, so the
                // three must be passed alike to both calls.
                t->FieldByName(QStringLiteral("sal_iban"))
                    ->SetAsString(FrenchIban(QStringLiteral("30002"), guichet, compte,
                                             RibKey(QStringLiteral("30002"), guichet, compte)));
                t->FieldByName(QStringLiteral("sal_bic"))->SetAsString(QStringLiteral("CRLYFRPPXXX"));
                t->Post();
            }
            TypeBanque banque;
            banque.IBAN = QStringLiteral("FR7630002005500000157845Z02");
            banque.BIC = QStringLiteral("CRLYFRPPXXX");
            banque.RUM = QStringLiteral("470001");
            const QList<TFichierETEBAC> f =
                TETEBAC::GenererFichierETEBAC(Dossier.filePath(QStringLiteral("Virement")), *t, QStringLiteral("05107"),
                                              QStringLiteral("SALAIRES"), banque);
            // All rows carry etab_id 1, hence one file. None or several is an error, because both
            // sides of the comparison read a single path.
            if (f.size() != 1)
                Erreur = QStringLiteral("un fichier bancaire attendu");
            else
                Fichier = f[0].Fichier;
        } catch (const std::exception& e) {
            Erreur = QString::fromUtf8(e.what());
        }
    }
};
using Banc = TBancUnique<TBancSEPA>;

// Common body of the five variants: FFormatSepa is the one setting that differs, so a gap between
// their times comes from the format.
void Convertir(benchmark::State& Etat, const QString& Variante)
{
    // Leaves before b is used when the shared set-up is not ready.
    if (!Banc::Pret(Etat))
        return;
    TBancSEPA& b = Banc::Obtenir();
    TParametresSEPA p;
    p.FFormatSepa = Variante;
    p.FResultTraitement = true;
    p.FRefClient = QStringLiteral("TGDFT049-DFT-SCT-26351-001");
    p.FIbanTG_RF = QStringLiteral("FR7630001007941234567890185");
    p.FBicTG_RF = QStringLiteral("BDFEFRPPCCT");
    p.FLibBqe = QStringLiteral("TRESOR PUBLIC DE PARIS");
    p.FCodique = QStringLiteral("1D0750000");
    TInteractionsSEPA i;
    // The callbacks answer at once in place of a user: the settings are accepted as filled in
    // above, and no BIC is supplied, which costs nothing here since the beneficiaries already have
    // one.
    i.AfficherParametres = [](TParametresSEPA&) { return true; };
    i.DemanderBic = [](const QString&, QString&) { return false; };
    i.Maintenant = [] { return Maintenant; };
    TOptionsSEPA o;
    // The loop's MsgId literal ends in DOS001/VIREMENT1, the file code and this name without its
    // extension. Renaming either here makes the two outputs differ.
    o.FichierSEPA = b.Dossier.filePath(QStringLiteral("Virement1.SEPA"));
    o.CodeDossier = QStringLiteral("DOS001");
    for (auto _ : Etat) {
        // One input file must give one output. Any other count stops the run before the counters
        // are set, so a refused conversion reports no size or rate.
        if (TSEPA::GenerationFichierSEPA(b.Fichier, o, p, i).size() != 1) {
            Etat.SkipWithError("conversion refusée");
            return;
        }
    }
    // Size of the file left by the last iteration, to be set against the loop's own figure: equal
    // sizes are expected for FR_001.001.03.
    Etat.counters["octets"] = double(QFileInfo(o.FichierSEPA).size());
    // Counts beneficiaries rather than files, so the rate reads as transfers per second.
    Etat.SetItemsProcessed(Etat.iterations() * NombreBeneficiaires);
}

// Registration takes functions whose one argument is the state, so each variant's name is bound in
// a small function of its own.
void BM_SEPA_FR_001_001_02(benchmark::State& E)
{
    Convertir(E, QStringLiteral("FR_001.001.02"));
}
void BM_SEPA_FR_001_001_03(benchmark::State& E)
{
    Convertir(E, QStringLiteral("FR_001.001.03"));
}
void BM_SEPA_DE_001_002_03(benchmark::State& E)
{
    Convertir(E, QStringLiteral("DE_001.002.03"));
}
void BM_SEPA_GB_001_001_02(benchmark::State& E)
{
    Convertir(E, QStringLiteral("GB_001.001.02"));
}
void BM_SEPA_FP_001_001_03(benchmark::State& E)
{
    Convertir(E, QStringLiteral("FP_001.001.03"));
}

// The zones a transfer needs, read into vectors.
struct TLigneBase
{
    QString Nom, Iban, Bic, Libelle;
    // Whole centimes, so that the control sum is an exact integer addition with no binary
    // rounding.
    qint64 Centimes = 0;
};

// The shortest decimal text, as the schemas' amounts are written.
QString Decimal(qint64 Centimes)
{
    // Takes a non-negative amount. The whole part stands alone when there are no centimes: 150000
    // gives "1500".
    QString texte = QString::number(Centimes / 100);
    // A trailing zero is dropped but a leading one is kept: 150050 gives "1500.5", 150005 gives
    // "1500.05" and 150012 gives "1500.12".
    if (const qint64 c = Centimes % 100; c != 0)
        texte += u'.' + (c % 10 == 0 ? QString::number(c / 10) : QString::number(c).rightJustified(2, u'0'));
    return texte;
}

// A zone's text inside the SEPA set, one table lookup a character: the
// conversion's cleaning of a CP1252 file, worked out once.
QString Propre(QStringView Zone)
{
    // Filled on the first call, then reused. It keeps the first character GestionCaractere returns
    // for each code, so a replacement is one character for one and the text keeps its length.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (char16_t u = 0; u < 256; ++u)
            t[u] = TSEPA::GestionCaractere(QString(QChar(u))).at(0).unicode();
        return t;
    }();
    QString r = Zone.toString();
    // CP1252 also decodes to characters beyond 255, such as the euro sign (U+20AC); they have no
    // table entry and become a space.
    for (QChar& c : r)
        c = c.unicode() < 256 ? QChar(table[c.unicode()]) : QChar(u' ');
    return r;
}

// Writes a text under nested elements named by a path. "DbtrAcct/Id/IBAN" opens DbtrAcct and Id,
// writes IBAN with its value, then closes two elements.
void Texte(QXmlStreamWriter& W, const QString& Chemin, const QString& Valeur)
{
    const QStringList noms = Chemin.split(u'/');
    for (const QString& n : noms.first(noms.size() - 1))
        W.writeStartElement(n);
    // writeTextElement closes the last name itself, which is why the closing loop starts at 1; a
    // path of one name opens and closes nothing more.
    W.writeTextElement(noms.last(), Valeur);
    for (qsizetype i = 1; i < noms.size(); ++i)
        W.writeEndElement();
}

// The least a conversion can do: the same file read, the same zones taken
// and cleaned, FR_001.001.03's elements written, the same bytes.
void BM_BouclePlate(benchmark::State& Etat)
{
    if (!Banc::Pret(Etat))
        return;
    TBancSEPA& b = Banc::Obtenir();
    const QString sortie = b.Dossier.filePath(QStringLiteral("Base.xml"));
    for (auto _ : Etat) {
        // The file is opened and read in each iteration, so the loop pays for its input as the
        // conversion does.
        QFile f(b.Fichier);
        if (!f.open(QIODevice::ReadOnly)) {
            Etat.SkipWithError("fichier illisible");
            return;
        }
        // CP1252 has one byte per character, so the record's byte positions are still valid as
        // character positions after decoding.
        QStringDecoder cp1252("Windows-1252");
        const QString texte = cp1252.decode(f.readAll());
        std::vector<TLigneBase> lignes;
        lignes.reserve(NombreBeneficiaires);
        QString nomEmetteur, ibanEmetteur, bicEmetteur, date;
        qint64 total = 0;
        // The lines are views into texte, which must outlive them. Skipping empty parts drops the
        // one after the final line break.
        for (const QStringView l : QStringView(texte).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            // Lines starting with 0302 give the issuer and those starting with 0602 a beneficiary;
            // others are passed over. Both kinds hold name, IBAN and BIC at the same positions.
            if (l.startsWith(u"0302")) {
                date = l.mid(25, 5).toString();
                nomEmetteur = Propre(l.mid(30, 24).trimmed());
                ibanEmetteur = l.mid(160, 50).trimmed().toString();
                bicEmetteur = l.mid(210, 16).trimmed().toString();
            } else if (l.startsWith(u"0602")) {
                // The values follow TLigneBase's field order, not the order of the line. Zones are
                // zero-based and some touch: the amount at 102 runs 16 characters up to the label
                // at 118, and the IBAN at 160 runs 50 up to the BIC at 210.
                TLigneBase d{Propre(l.mid(30, 24).trimmed()), l.mid(160, 50).trimmed().toString(),
                             l.mid(210, 16).trimmed().toString(), Propre(l.mid(118, 31).trimmed()),
                             l.mid(102, 16).toLongLong()};
                total += d.Centimes;
                lignes.push_back(std::move(d));
            }
        }
        // The count and the sum stand in both headers, ahead of the transfers, so the whole file
        // has to be read before writing starts. That is what the vector is for.
        const QString nombre = QString::number(lignes.size());
        const QString controle = Decimal(total);
        // The "05107" given when the bank file was made, written out: day 05, month 10, year
        // ending in 7.
        const QString execution = QStringLiteral("2027-10-05");
        // Writes to a temporary file that replaces Base.xml at commit; leaving without a commit
        // discards it.
        QSaveFile x(sortie);
        x.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&x);
        // Indentation counts in the bytes compared, so it has to match the conversion's.
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        w.writeStartDocument(QStringLiteral("1.0"), false);
        w.writeStartElement(QStringLiteral("Document"));
        w.writeAttribute(QStringLiteral("xmlns"), QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"));
        w.writeStartElement(QStringLiteral("CstmrCdtTrfInitn"));
        w.writeStartElement(QStringLiteral("GrpHdr"));
        w.writeTextElement(QStringLiteral("MsgId"), QStringLiteral("QEL/271001/DOS001/VIREMENT1"));
        w.writeTextElement(QStringLiteral("CreDtTm"), Maintenant.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
        w.writeTextElement(QStringLiteral("NbOfTxs"), nombre);
        w.writeTextElement(QStringLiteral("CtrlSum"), controle);
        Texte(w, QStringLiteral("InitgPty/Nm"), nomEmetteur);
        w.writeEndElement();
        // This element stays open around all the transfers; writeEndDocument closes it.
        w.writeStartElement(QStringLiteral("PmtInf"));
        w.writeTextElement(QStringLiteral("PmtInfId"), QStringLiteral("Virement emis le 011027"));
        w.writeTextElement(QStringLiteral("PmtMtd"), QStringLiteral("TRF"));
        w.writeTextElement(QStringLiteral("NbOfTxs"), nombre);
        w.writeTextElement(QStringLiteral("CtrlSum"), controle);
        Texte(w, QStringLiteral("PmtTpInf/SvcLvl/Cd"), QStringLiteral("SEPA"));
        w.writeTextElement(QStringLiteral("ReqdExctnDt"), execution);
        Texte(w, QStringLiteral("Dbtr/Nm"), nomEmetteur);
        Texte(w, QStringLiteral("DbtrAcct/Id/IBAN"), ibanEmetteur);
        Texte(w, QStringLiteral("DbtrAgt/FinInstnId/BIC"), bicEmetteur);
        w.writeTextElement(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
        int compteur = 0;
        for (const TLigneBase& d : lignes) {
            w.writeStartElement(QStringLiteral("CdtTrfTxInf"));
            w.writeStartElement(QStringLiteral("PmtId"));
            w.writeTextElement(QStringLiteral("InstrId"), d.Nom);
            // Numbered from 1 and cut to 35 characters. For the thousandth transfer the prefix
            // "05/10/2027-1000 " takes 16, leaving 19 for a label that can have 31.
            w.writeTextElement(
                QStringLiteral("EndToEndId"),
                QString(QStringLiteral("05/10/2027-") + QString::number(++compteur) + u' ' + d.Libelle).left(35));
            w.writeEndElement();
            w.writeStartElement(QStringLiteral("Amt"));
            w.writeStartElement(QStringLiteral("InstdAmt"));
            // The attribute must come straight after the start tag, before any text, so this
            // element cannot go through Texte.
            w.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
            w.writeCharacters(Decimal(d.Centimes));
            w.writeEndElement();
            w.writeEndElement();
            Texte(w, QStringLiteral("CdtrAgt/FinInstnId/BIC"), d.Bic);
            Texte(w, QStringLiteral("Cdtr/Nm"), d.Nom);
            Texte(w, QStringLiteral("CdtrAcct/Id/IBAN"), d.Iban);
            w.writeEndElement();
        }
        // Closes what is still open: PmtInf, CstmrCdtTrfInitn and Document.
        w.writeEndDocument();
        // commit also fails when an earlier write did, so this one test covers the whole document.
        if (!x.commit()) {
            Etat.SkipWithError("écriture impossible");
            return;
        }
    }
    Etat.counters["octets"] = double(QFileInfo(sortie).size());
    Etat.SetItemsProcessed(Etat.iterations() * NombreBeneficiaires);
}

// The constant exists for its initialiser, which registers the functions before main starts.
const bool Enregistres = [] {
    EnregistrerEnTours({{"SEPA/FR_001.001.02", BM_SEPA_FR_001_001_02},
                        {"SEPA/FR_001.001.03", BM_SEPA_FR_001_001_03},
                        {"SEPA/DE_001.002.03", BM_SEPA_DE_001_002_03},
                        {"SEPA/GB_001.001.02", BM_SEPA_GB_001_001_02},
                        {"SEPA/FP_001.001.03", BM_SEPA_FP_001_001_03},
                        {"SEPA/BouclePlate", BM_BouclePlate}},
                       20);
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs<TBancSEPA>(argc, argv);
}
