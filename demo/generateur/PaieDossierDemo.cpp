/*
 * Builds a file's whole payroll in memory, from employees to progress counters, without touching a
 * database. Random values come from a sequence derived from the seed and the file's index, so the
 * same options give the same file; adding, removing or moving a draw changes what follows it. The
 * steps depend on each other: contracts must be complete before memberships, payslips need both,
 * and the counters are taken last from the finished tracking rows. Dates are "YYYYMMDD" texts and
 * periods "YYYYMM", which makes plain text comparison a date comparison. The file of index 0 gets
 * fixed cases in place of some draws.
 */
#include "demo/generateur/PaieDossierDemo.h"

#include "demo/generateur/TextesDemo.h"
#include "foundation/checks/CleBancaire.h"
#include "foundation/checks/NumeroSecu.h"
#include "foundation/runtime/SysUtils.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Jour("202403", 5) gives "20240305". The day is not checked against the month, which is why
// callers use 28 for a month's end: it exists in February too.
QString Jour(const QString& Periode, int J)
{
    return Periode + QStringLiteral("%1").arg(J, 2, 10, QChar(u'0'));
}

// January borrows from the year: "202401" gives month 0, which becomes 12 of 2023, so "202312".
QString PeriodePrecedente(const QString& P)
{
    int a = P.left(4).toInt(), m = P.mid(4, 2).toInt() - 1;
    if (m == 0) {
        m = 12;
        --a;
    }
    return QStringLiteral("%1%2").arg(a, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0'));
}

// Present in the period: entered by its last day, not left before its first.
bool Present(const TContratDemo& C, const QString& P)
{
    // 31 serves as an upper bound for comparison even in shorter months. A contract left on
    // 20240310 is present in 202403 and absent in 202404; an empty exit means still employed, and
    // an empty entry is never present.
    return !C.Entree.isEmpty() && C.Entree <= P + QStringLiteral("31")
        && (C.Sortie.isEmpty() || C.Sortie >= P + QStringLiteral("01"));
}

// The employees' banks: French bank code and BIC.
const struct
{
    const char* Banque;
    const char* Bic;
} BanquesSalaries[] = {{"30004", "BNPAFRPPXXX"}, {"30003", "SOGEFRPPXXX"}, {"30002", "CRLYFRPPXXX"},
                       {"10278", "CMCIFR2AXXX"}, {"20041", "PSSTFRPPXXX"}, {"11306", "AGRIFRPP813"}};

TSalarieDemo Salarie(TAleaDemo& A, int Id, int AnneeRef)
{
    TSalarieDemo s;
    s.Id = Id;
    const bool femme = A.Chance(1, 2);
    s.Matricule = QStringLiteral("%1").arg(Id, 5, 10, QChar(u'0'));
    s.Nom = TextesDemo::Nom(A);
    s.Prenom = TextesDemo::Prenom(A, femme);
    s.Civilite = femme ? QStringLiteral("Mme") : QStringLiteral("M.");
    // The age is reckoned on the reference year alone. Days stop at 28 so that any month drawn
    // gives a real date.
    const int annee = AnneeRef - A.Entier(18, 60);
    const int mois = A.Entier(1, 12);
    s.DateNaissance =
        QStringLiteral("%1%2%3").arg(annee).arg(mois, 2, 10, QChar(u'0')).arg(A.Entier(1, 28), 2, 10, QChar(u'0'));
    // Thirteen digits: sex, two for the year, two for the month, two for the department, three for
    // the commune and three for the order number. Year and month are those of the birth date
    // above, so a woman born in April 1985 starts with 28504. The two-digit key is computed from
    // these digits and appended after.
    const QString nir = QStringLiteral("%1%2%3%4%5%6")
                            .arg(femme ? 2 : 1)
                            .arg(annee % 100, 2, 10, QChar(u'0'))
                            .arg(mois, 2, 10, QChar(u'0'))
                            .arg(A.Entier(1, 95), 2, 10, QChar(u'0'))
                            .arg(A.Entier(1, 999), 3, 10, QChar(u'0'))
                            .arg(A.Entier(1, 999), 3, 10, QChar(u'0'));
    s.Nir = nir + QStringLiteral("%1").arg(TNumeroSecu::CalculCleSecu(nir), 2, 10, QChar(u'0'));
    const QString guichet = A.Chiffres(5), compte = A.Chiffres(11);
    TextesDemo::Adresse(A, false, s.Adresse, s.CodePostal, s.Ville);
    // Paid by transfer, a few by cheque or in cash; the banks drawn from the
    // salary's own sequence, so that the draws above stay as they were.
    TAleaDemo r = A.Derive(0x5E6);
    // The bounds 0 to 5 match the six rows of the table; adding or removing a bank means changing
    // them too.
    const auto& b = BanquesSalaries[r.Entier(0, 5)];
    const QString banque = QString::fromLatin1(b.Banque);
    s.Iban = FrenchIban(banque, guichet, compte, RibKey(banque, guichet, compte));
    s.Bic = QString::fromLatin1(b.Bic);
    // Out of twelve values, 1 to 10 give "01", 11 gives "02" and 12 gives "03".
    const int mode = r.Entier(1, 12);
    s.Reglement = mode == 12 ? QStringLiteral("03") : mode == 11 ? QStringLiteral("02") : QStringLiteral("01");
    s.NomUsage = NomUsageDemo(Id);
    return s;
}

} // namespace

// Gives a name to employees 2, 6, 10 and so on, and an empty text to the rest. The generator is
// its own, seeded by the id, so the same id gives the same name wherever it is asked and the
// file's sequence is not advanced.
QString NomUsageDemo(int SalId)
{
    if (SalId % 4 != 2)
        return QString();
    TAleaDemo a = TAleaDemo(0x05A6E).Derive(static_cast<std::uint64_t>(SalId));
    return TextesDemo::Nom(a);
}

// Multiples of three are "04". For the others the second modulo brings a remainder of 3 back to
// index 0: contract 5 gives 1 and "02", contract 7 gives 3, then 0, and "01".
QString CategorieDemo(int CttId)
{
    static const char* const autres[] = {"01", "02", "03"};
    return QString::fromLatin1(CttId % 3 == 0 ? "04" : autres[CttId % 4 % 3]);
}

// Results run from 2 to 5: contract 1 gets 3 and contract 4 gets 2. ServicesDemo has to keep those
// ids; its service 1 is never assigned here.
int ServiceDemo(int CttId)
{
    return 2 + CttId % 4;
}

const std::vector<TServiceDemo>& ServicesDemo()
{
    static const std::vector<TServiceDemo> s = {{1, "Production", ""},
                                                {2, "Production", "Atelier"},
                                                {3, "Production", "Expédition"},
                                                {4, "Administration", ""},
                                                {5, "Commercial", ""}};
    return s;
}

// Must hold the four codes that CategorieDemo can return.
const std::vector<std::pair<const char*, const char*>>& CategoriesDemo()
{
    static const std::vector<std::pair<const char*, const char*>> c = {
        {"01", "Employé"}, {"02", "Ouvrier"}, {"03", "Agent de maîtrise"}, {"04", "Cadre"}};
    return c;
}

std::vector<std::pair<qint64, int>> BanquesSalariesDemo(const std::vector<TSalarieDemo>& Salaries)
{
    std::vector<std::pair<qint64, int>> r;
    for (const TSalarieDemo& s : Salaries) {
        if (s.Reglement != u"01" || s.Iban.isEmpty())
            continue;
        // Read before the first insertion, since the list is no longer empty after it. The first
        // employee paid by transfer thus gets two accounts: for employee 12 they are 1000121 and
        // 1000122.
        const bool deux = r.empty();
        r.emplace_back(1000000 + qint64(s.Id) * 10 + 1, s.Id);
        if (deux)
            r.emplace_back(1000000 + qint64(s.Id) * 10 + 2, s.Id);
    }
    return r;
}

// Ranks repeat by four: 0 gives 5, 1 gives 4, 2 gives 3, 3 gives 0, and 4 starts again at 5. Four
// contracts in the open month are enough to show all these states.
int EtatOuvertDemo(int Rang)
{
    static const int etats[] = {5, 4, 3, 0};
    return etats[Rang % 4];
}

// The sign is turned, so a line that takes money off the pay yields a positive advance. Zero tells
// the caller that there is none.
qint64 AcompteDemo(const std::vector<TLigneDemo>& Lignes)
{
    qint64 acompte = 0;
    for (const TLigneDemo& l : Lignes)
        if (l.RubId == 6900)
            acompte -= l.Mt[2];
    return acompte;
}

TValeurRefDemo ValeurAcompteDemo(const QString& Periode, int CttId, int SalId, qint64 Acompte)
{
    TValeurRefDemo v;
    v.RefId = RefAcompteDemo;
    v.Periode = Periode;
    v.CttId = CttId;
    v.SalId = SalId;
    // Rounds the ten-thousandths to cents, then counts in cents: 1505000 gives 15050, written
    // "150.50" with a point. Splitting whole cents avoids any floating-point error, and expects an
    // amount that is not negative.
    const qint64 centimes = Currency{Acompte}.Arrondi(2).Valeur / 100;
    v.Valeur = QStringLiteral("%1.%2").arg(centimes / 100).arg(centimes % 100, 2, 10, QChar(u'0'));
    v.Libelle = QStringLiteral("Acompte");
    v.DateDeb = Jour(Periode, 1);
    return v;
}

// An unknown bank code falls back on the first bank's BIC, so the result is never empty.
QString BicDemo(const QString& CodeBanque)
{
    for (const auto& b : BanquesSalaries)
        if (CodeBanque == QLatin1String(b.Banque))
            return QString::fromLatin1(b.Bic);
    return QString::fromLatin1(BanquesSalaries[0].Bic);
}

QString IbanDemoValide(const QString& Iban, int Id)
{
    const QString texte = Iban.trimmed().remove(u' ').toUpper();
    // A French account is written again from its parts: both its keys hold
    // after, and a valid one comes back as it was.
    static const QRegularExpression francais(QStringLiteral("^FR\\d{2}(\\d{5})(\\d{5})([0-9A-Z]{11})\\d{2}$"));
    if (const QRegularExpressionMatch m = francais.match(texte); m.hasMatch())
        return FrenchIban(m.captured(1), m.captured(2), m.captured(3),
                          RibKey(m.captured(1), m.captured(2), m.captured(3)));
    // The IBAN check: the country letters go behind the account with "00" in place of the key, and
    // the key computed from that must equal characters 3 and 4. Foreign accounts that pass are
    // returned without their spaces and in capitals.
    try {
        if (texte.size() > 4 && texte.mid(2, 2) == IbanKey(texte.mid(4) + texte.left(2) + QStringLiteral("00")))
            return texte;
    } catch (const std::exception&) {
        // A character no IBAN holds: an account is drawn below.
    }
    // The replacement depends on the id alone, so repeated runs agree. Id 3 gives bank 10278,
    // branch 00003 and account 00000023757, which is 3 times 7919. The product is made in 64 bits
    // to keep large ids from overflowing.
    const QString banque =
        QString::fromLatin1(BanquesSalaries[static_cast<std::size_t>(Id) % std::size(BanquesSalaries)].Banque);
    const QString guichet = QStringLiteral("%1").arg(Id % 100000, 5, 10, QChar(u'0'));
    const QString compte = QStringLiteral("%1").arg(qint64(Id) * 7919 % 100000000000LL, 11, 10, QChar(u'0'));
    return FrenchIban(banque, guichet, compte, RibKey(banque, guichet, compte));
}

// Periodes must not be empty and must run from oldest to newest, as front and back are taken for
// the first and the open period. The file also needs at least one establishment, because employees
// are shared out by a modulo on their number.
TPaieDossierDemo GenererPaieDossier(const TDossierDemo& D, const std::vector<QString>& Periodes,
                                    const TOptionsDemo& Options)
{
    TAleaDemo A = TAleaDemo(Options.Graine).Derive(0x20000 + static_cast<std::uint64_t>(D.Index));
    TPaieDossierDemo R;
    const QString& ouverte = Periodes.back();
    const QString& premiere = Periodes.front();
    const int anneeRef = premiere.left(4).toInt();
    const bool vitrine = D.Index == 0; // DOS001 shows every case
    const int nbEtab = static_cast<int>(D.Etablissements.size());

    // ---- Employees and contracts
    int IdCtt = 0;
    // The reference points into R.Contrats and may dangle after the next call, which can move the
    // vector; anything needed later must be copied first. Employees go round the establishments in
    // turn: with two of them, employees 1, 3 and 5 are in the first.
    auto nouveauContrat = [&](int SalId, const QString& Entree) -> TContratDemo& {
        TContratDemo c;
        c.Id = ++IdCtt;
        c.SalId = SalId;
        c.EtabId = 1 + (SalId - 1) % nbEtab;
        c.Entree = Entree;
        c.Nature = QStringLiteral("01");
        c.Emploi = TextesDemo::Emploi(A);
        c.TauxHoraire = A.Entier(1200, 3500);
        c.Profil = QStringLiteral("N1");
        c.RegimeComplementaire = QStringLiteral("01");
        c.Categorie = CategorieDemo(c.Id);
        c.SerId = ServiceDemo(c.Id);
        R.Contrats.push_back(c);
        return R.Contrats.back();
    };
    // The year is one to eight before the first period's, so a contract entered this way is
    // already running when the periods start.
    auto entreeAuHasard = [&] {
        return QStringLiteral("%1%2%3")
            .arg(anneeRef - A.Entier(1, 8))
            .arg(A.Entier(1, 12), 2, 10, QChar(u'0'))
            .arg(A.Entier(1, 28), 2, 10, QChar(u'0'));
    };
    for (int s = 1; s <= Options.NbSalaries; ++s) {
        R.Salaries.push_back(Salarie(A, s, anneeRef));
        // One employee of the file has no bank account and is paid by cheque.
        if (s == std::min(Options.NbSalaries, 6)) {
            // With fewer than six employees the last one is taken. The fields are cleared after
            // Salarie has made its draws, so the employees that follow do not change.
            R.Salaries.back().Iban.clear();
            R.Salaries.back().Bic.clear();
            R.Salaries.back().Reglement = QStringLiteral("02");
        }
        if (vitrine && s == SalarieIbanLettresDemo) {
            R.Salaries.back().Iban = IbanAvecLettresDemo(R.Salaries.back().Iban);
            // Set again because Salarie may have drawn cheque or cash, and the account would then
            // not be used for a transfer.
            R.Salaries.back().Reglement = QStringLiteral("01");
        }
        if (vitrine && s == SalarieSansBicDemo) {
            R.Salaries.back().Bic.clear();
            R.Salaries.back().Reglement = QStringLiteral("01");
        }
        if (vitrine && s == 1) {
            // Three contracts, each continuing the one before.
            TContratDemo& c1 = nouveauContrat(s, QString::number(anneeRef - 6) + QStringLiteral("0107"));
            c1.Sortie = QString::number(anneeRef - 4) + QStringLiteral("0630");
            c1.Nature = QStringLiteral("02");
            // Copied before nouveauContrat is called again, since c1 may no longer be valid after
            // it; id2 is kept for the same reason. With a first period of 202401 the contracts run
            // from 20180107 to 20200630, from 20200701 to 20231228, and from 20240101 on.
            const int id1 = c1.Id;
            TContratDemo& c2 = nouveauContrat(s, QString::number(anneeRef - 4) + QStringLiteral("0701"));
            c2.Sortie = Jour(PeriodePrecedente(premiere), 28);
            c2.ActPrec = id1;
            c2.Nature = QStringLiteral("02");
            const int id2 = c2.Id;
            nouveauContrat(s, Jour(premiere, 1)).ActPrec = id2;
            continue;
        }
        if (vitrine && s == 4) {
            // Hired on the 15th of the open month.
            nouveauContrat(s, Jour(ouverte, 15));
            continue;
        }
        TContratDemo& c = nouveauContrat(s, entreeAuHasard());
        if (vitrine && s == 2)
            c.Rappele = true;
        if (vitrine && s == 3) {
            c.DispositifPublic = QStringLiteral("64");
            c.Nature = QStringLiteral("02");
            c.Emploi = QStringLiteral("Apprenti boulanger");
            c.Profil = QStringLiteral("A1");
        }
        // The draw happens only for employees from the third on in files other than DOS001.
        // Evaluating it elsewhere would shift the sequence.
        const bool partant = vitrine ? s == 5 : (s > 2 && A.Chance(1, 7));
        if (partant) {
            // DOS001's leaver goes in the month before the open one, which leaves room for the new
            // contract below. With a single period the month is drawn, and can only be that one.
            const QString p = vitrine && Periodes.size() >= 2
                ? Periodes[Periodes.size() - 2]
                : Periodes[static_cast<size_t>(A.Entier(0, static_cast<int>(Periodes.size()) - 1))];
            c.Sortie = Jour(p, A.Entier(10, 28));
            c.MotifFin = QStringLiteral("059");
        }
    }

    // The leaver of DOS001 hired again in the open month, in the same
    // establishment: two contracts in one year (unless the open month is
    // January). Numbered after every other contract, so that none moves.
    if (vitrine) {
        // Requires an exit before the open month, so a demo with a single period has no rehiring.
        const auto parti = std::find_if(R.Contrats.begin(), R.Contrats.end(), [&](const TContratDemo& c) {
            return c.SalId == 5 && !c.Sortie.isEmpty() && c.Sortie < Jour(ouverte, 1);
        });
        if (parti != R.Contrats.end()) {
            // Taken by value because push_back may move the vector and leave parti pointing
            // nowhere. Category and service are set again, as both follow from the contract's id.
            TContratDemo c = *parti; // same job and rate, drawing nothing
            c.Id = ++IdCtt;
            c.Entree = Jour(ouverte, 1);
            c.Sortie.clear();
            c.MotifFin.clear();
            c.Categorie = CategorieDemo(c.Id);
            c.SerId = ServiceDemo(c.Id);
            R.Contrats.push_back(c);
        }
    }

    // ---- Memberships and the establishments' banks
    {
        std::vector<std::pair<int, QString>> etabs;
        for (const TEtablissementDemo& e : D.Etablissements)
            etabs.emplace_back(e.Id, e.CodePostal);
        // Reads the contract list, so it has to come after the last contract is added.
        R.Adhesions = AdhesionsDemo(etabs, R.Contrats);
        // The first bank pays the first establishment, the second (or the
        // only one) every establishment.
        for (const TBanqueDemo& b : D.Banques)
            for (const TEtablissementDemo& e : D.Etablissements)
                if (b.Ordre > 1 || D.Banques.size() == 1 || e.Id == D.Etablissements.front().Id)
                    R.BanquesEtablissements.emplace_back(b.RelationId, e.Id);
        R.BanquesSalaries = BanquesSalariesDemo(R.Salaries);
    }

    // ---- Tracking rows and payslips, period by period
    std::map<int, TCumulsDemo> cumuls;
    // Like the running totals, affiliations are kept by contract and outlive the period loop. An
    // employee hired again therefore starts with a new entry, and a contract without one gets an
    // empty entry on first access.
    std::map<int, TAffiliationsDemo> affiliations = R.Adhesions.ParContrat();
    int idSuivi = 0, idBul = 0, idLigne = 0;
    for (const QString& p : Periodes) {
        const bool ouvert = p == ouverte;
        int rang = 0;
        for (TContratDemo& c : R.Contrats) {
            if (!Present(c, p))
                continue;
            // The rank advances only in the open month and only for contracts present, so the
            // states are dealt out without gaps. In closed months the state is 5.
            const int etat = ouvert ? EtatOuvertDemo(rang++) : 5;
            TSuiviDemo s;
            s.Id = ++idSuivi;
            s.Periode = p;
            s.CttId = c.Id;
            s.Etat = etat;
            // State 5 means validated. Transfer and distribution dates are added in closed months
            // only, so the open month has validated payslips that are not yet paid.
            if (etat == 5) {
                s.DateValidation = Jour(p, 28);
                if (!ouvert) {
                    s.DateVirement = Jour(p, 28);
                    s.DateDiffusion = Jour(p, 28);
                }
            }
            // The contract's own scale: 5 becomes 100, 4 becomes 40, 3 becomes 30 and 0 stays 0.
            if (ouvert)
                c.Etat = etat == 5 ? 100 : etat * 10;
            // Below 3 a tracking row is still written, but it has no payslip to point to.
            if (etat >= 3) {
                TBulletinDemo b;
                b.Id = ++idBul;
                b.CttId = c.Id;
                b.Periode = p;
                // The payslip covers the part of the month worked: someone hired on 20240315
                // starts on that date instead of 20240301, and someone who left on 20240310 ends
                // there instead of on the 28th.
                b.DateDeb = std::max(c.Entree, Jour(p, 1));
                b.DateFin = c.Sortie.isEmpty() ? Jour(p, 28) : std::min(c.Sortie, Jour(p, 28));
                b.Etat = etat;
                b.Lignes = LignesBulletinDemo(c, p, cumuls[c.Id], affiliations[c.Id]);
                for (TLigneDemo& l : b.Lignes)
                    l.Id = ++idLigne;
                // The transfers pay an advance from its reference value.
                if (const qint64 acompte = AcompteDemo(b.Lignes); acompte != 0)
                    R.ValeursRef.push_back(ValeurAcompteDemo(p, c.Id, c.SalId, acompte));
                // The id is read before the payslip is moved into the list on the next line.
                s.BulId = b.Id;
                R.Bulletins.push_back(std::move(b));
            }
            R.Suivis.push_back(s);
        }
    }
    if (vitrine) {
        // Pointers into R.Salaries stay valid because no employee is added after this point.
        std::map<int, const TSalarieDemo*> salaries;
        for (const TSalarieDemo& x : R.Salaries)
            salaries[x.Id] = &x;
        // Contracts that already have an advance from their payslip are set aside, so that none
        // gets a second one for the same month.
        std::set<int> avecAcompte;
        for (const TValeurRefDemo& v : R.ValeursRef)
            if (v.RefId == RefAcompteDemo && v.Periode == ouverte)
                avecAcompte.insert(v.CttId);
        int n = 0;
        for (const TContratDemo& c : R.Contrats) {
            const TSalarieDemo& x = *salaries[c.SalId];
            // An advance goes to contracts present in the open month whose employee is paid by
            // transfer and has both IBAN and BIC. The count stops the additions once the wanted
            // number is reached.
            if (n == NbAcomptesOuvertsDemo || !Present(c, ouverte) || avecAcompte.count(c.Id) || x.Reglement != u"01"
                || x.Iban.isEmpty() || x.Bic.isEmpty())
                continue;
            R.ValeursRef.push_back(ValeurAcompteDemo(ouverte, c.Id, c.SalId, AcompteOuvertDemo));
            ++n;
        }
    }
    // Contracts gone before the open period are back to 0, as after the
    // closing of their last period.
    for (TContratDemo& c : R.Contrats)
        if (!Present(c, ouverte))
            c.Etat = 0;

    // A cancelled payslip: the leaver's, in its last month.
    for (const TContratDemo& c : R.Contrats)
        if (!c.Sortie.isEmpty() && c.Sortie >= Jour(premiere, 1) && (vitrine || R.BulletinsAnnules.empty())) {
            // DOS001 gets one for each contract ended since the first period, the other files one
            // at most. Earlier exits are left out because they have no payslip in these periods.
            R.BulletinsAnnules.emplace_back(c.Id, c.Sortie.left(6));
            if (!vitrine)
                break;
        }

    // ---- DSN tracking rows
    int IdDsd = 0, IdDsn = 0;
    // Returns a reference to the last row, which the next call may invalidate; callers that go on
    // adding rows take a copy.
    auto dsn = [&](const QString& P, int Etab, int Ctt, const QString& Nature, int Etat) -> TDsnDemo& {
        TDsnDemo x;
        x.Id = ++IdDsd;
        x.Periode = P;
        x.EtabId = Etab;
        x.CttId = Ctt;
        x.Nature = Nature;
        x.Champ = QStringLiteral("01");
        x.Type = QStringLiteral("01");
        x.Depot = QStringLiteral("01");
        x.Etat = Etat;
        // A DSN number is given from state 30 on, and 0 stands for a DSN not yet produced. States
        // 0, 10 and 20 thus use up no number.
        x.DsnId = Etat >= 30 ? ++IdDsn : 0;
        x.Visualisee = Etat >= 30 && Etat != 60;
        if (Etat == 40)
            x.Commentaire = QStringLiteral("Le contrôleur DSN a remonté 2 erreur(s)");
        else if (Etat == 50)
            x.Commentaire = QStringLiteral("Le contrôleur DSN a remonté 1 avertissement(s) non bloquant(s)");
        R.Dsn.push_back(x);
        return R.Dsn.back();
    };
    // A DSN replaced by a new one of type "annule et remplace".
    auto remplacer = [&](const TDsnDemo& Ancienne) {
        // Ancienne must not be an element of R.Dsn, as this call can move that vector before
        // DsnLieeId is read from it. The calls below pass local copies.
        TDsnDemo& n = dsn(Ancienne.Periode, Ancienne.EtabId, Ancienne.CttId, Ancienne.Nature, 120);
        n.Type = QStringLiteral("03");
        n.DsnLieeId = Ancienne.DsnId;
        return n;
    };
    // The month before the open one, where deposited DSN wait for the
    // portal's answer (the open one when the demo has a single period).
    const QString& precedente = Periodes.size() >= 2 ? Periodes[Periodes.size() - 2] : ouverte;
    for (const QString& p : Periodes) {
        const bool ouvert = p == ouverte;
        for (const TEtablissementDemo& e : D.Etablissements) {
            static const int etatsMensuels[] = {10, 30, 60};
            int etat = 120;
            if (ouvert)
                etat = vitrine ? (e.Id == 1 ? 10 : 30) : etatsMensuels[A.Entier(0, 2)];
            else if (vitrine && p == precedente && e.Id == 2)
                etat = 90;
            // Closed months are at 120, except DOS001's second establishment, at 90 in the month
            // before the open one. In the open month DOS001 has 10 for the first establishment and
            // 30 for the others, while other files draw theirs.
            const TDsnDemo mensuelle = dsn(p, e.Id, 0, QStringLiteral("01"), etat);
            if (!ouvert && p == premiere && e.Id == 1) {
                // Each replacement points to the DSN just before it, so DOS001 shows a chain of
                // three. A demo with a single period has none, since its first month is the open
                // one.
                const TDsnDemo seconde = remplacer(mensuelle);
                if (vitrine)
                    remplacer(seconde);
            }
        }
    }
    // The other states, on work-stoppage DSN, shared out among the files
    // that have a payroll base and put where a firm meets them: before the
    // deposit in the open month, waiting for the answer in the month before.
    // Together with the monthly ones above, every state is somewhere.
    {
        const struct
        {
            int Etat;
            bool Ouvert;
        } autres[] = {{0, true},  {20, true},  {40, true},   {50, true},  {60, true},
                      {70, true}, {80, false}, {100, false}, {110, false}};
        // A negative number of payroll files means that all of them have one.
        const int nbFichiers =
            Options.NbDossiersPaie < 0 ? Options.NbDossiers : std::min(Options.NbDossiersPaie, Options.NbDossiers);
        int k = 0;
        for (const auto& autre : autres) {
            // The counter advances for skipped states too, which deals them out in turn. With four
            // files, file 0 takes positions 0, 4 and 8, that is states 0, 60 and 110. The max
            // avoids a division by zero.
            if (k++ % std::max(1, nbFichiers) != D.Index)
                continue;
            const QString& p = autre.Ouvert ? ouverte : precedente;
            std::vector<const TContratDemo*> presents;
            for (const TContratDemo& c : R.Contrats)
                if (Present(c, p))
                    presents.push_back(&c);
            if (presents.empty())
                continue;
            // Since the counter differs from one state to the next, a file that has several tends
            // to spread them over its contracts.
            const TContratDemo* c = presents[static_cast<size_t>(k) % presents.size()];
            // The event's id is its position plus one, and the DSN stores it in EvtsId to find the
            // event again.
            TEvenementDemo ev{static_cast<int>(R.Evenements.size()) + 1, c->Id, Jour(p, 20), Jour(p, 1)};
            R.Evenements.push_back(ev);
            dsn(p, c->EtabId, c->Id, QStringLiteral("04"), autre.Etat).EvtsId = ev.Id;
        }
    }
    for (const TContratDemo& c : R.Contrats)
        if (!c.Sortie.isEmpty() && c.Sortie >= Jour(premiere, 1))
            dsn(c.Sortie.left(6), c.EtabId, c.Id, QStringLiteral("07"), c.Sortie.left(6) == ouverte ? 30 : 120);

    // ---- Maintained reference values: every third contract, each month it is present
    for (const TContratDemo& c : R.Contrats) {
        // These are also the contracts that CategorieDemo puts in "04".
        if (c.Id % 3 != 0)
            continue;
        for (const QString& p : Periodes)
            if (Present(c, p))
                R.ValeursRef.push_back({1, p, c.Id, c.SalId, QStringLiteral("35"),
                                        QStringLiteral("Horaire hebdomadaire"), c.Entree, QString(), true});
    }

    // ---- Headcounts
    std::map<QString, int> parAnnee; // "YYYY|etab" -> count in the year's last period
    for (const QString& p : Periodes) {
        // Slot 0 counts the whole file and the others the establishment of that number, which is
        // why there is one more than nbEtab.
        std::vector<int> nb(static_cast<size_t>(nbEtab) + 1, 0);
        for (const TContratDemo& c : R.Contrats)
            if (Present(c, p)) {
                ++nb[static_cast<size_t>(c.EtabId)];
                ++nb[0];
            }
        for (int e = 1; e <= nbEtab; ++e)
            R.EffectifsMensuels.push_back({e, p, nb[static_cast<size_t>(e)]});
        // Later periods overwrite earlier ones of the same year, which relies on the periods being
        // in order. "2024|0" holds the file's total and "2024|1" the first establishment's.
        for (int e = 0; e <= nbEtab; ++e)
            parAnnee[p.left(4) + u'|' + QString::number(e)] = nb[static_cast<size_t>(e)];
    }
    for (const auto& [Cle, Nb] : parAnnee)
        R.EffectifsAnnuels.push_back({Cle.section(u'|', 1).toInt(), Cle.section(u'|', 0, 0), Nb});

    // ---- Progress counters, counted the way the console counts them
    QSet<int> liees;
    // Collects the numbers of replaced DSN, so that they are not counted as accepted below.
    for (const TDsnDemo& x : R.Dsn)
        liees.insert(x.DsnLieeId);
    for (const QString& p : Periodes) {
        TAvancementDemo av;
        av.Periode = p;
        av.EnCours = p == ouverte;
        for (const TSuiviDemo& s : R.Suivis) {
            if (s.Periode != p)
                continue;
            // Counts tracking rows, hence contracts: an employee with two contracts in the month
            // counts twice.
            ++av.NbSal;
            ++av.NbBulTotal;
            av.NbBulCalc += s.Etat >= 4;
            av.NbBulValid += !s.DateValidation.isEmpty();
            av.NbBulVir += !s.DateVirement.isEmpty();
        }
        for (const TDsnDemo& x : R.Dsn) {
            if (x.Periode != p)
                continue;
            // Replacements are left out of the total, and a replaced DSN out of the accepted ones.
            // A chain of three thus counts as one DSN, accepted through its last link.
            av.NbDsnTotal += x.Type != u"03";
            av.NbDsnAccepter += x.Etat == 120 && !liees.contains(x.DsnId);
        }
        R.Avancement.push_back(av);
    }
    return R;
}

// Makes up plausible counters for a file without payroll rows. It has a sequence apart from the
// one GenererPaieDossier uses, so neither affects the other's draws, and an empty list of periods
// gives an empty result.
std::vector<TAvancementDemo> AvancementSansPaie(const TDossierDemo& D, const std::vector<QString>& Periodes,
                                                const TOptionsDemo& Options)
{
    TAleaDemo a = TAleaDemo(Options.Graine).Derive(0x30000 + static_cast<std::uint64_t>(D.Index));
    std::vector<TAvancementDemo> r;
    const int nbEtab = static_cast<int>(D.Etablissements.size());
    for (const QString& p : Periodes) {
        TAvancementDemo av;
        av.Periode = p;
        av.EnCours = p == Periodes.back();
        av.NbSal = av.NbBulTotal = a.Entier(1, Options.NbSalaries);
        // In the open month half are computed, a quarter validated and none paid, rounded down: 7
        // employees give 3, 1 and 0. Closed months are complete, so the stages never exceed the
        // total.
        av.NbBulCalc = av.EnCours ? av.NbSal / 2 : av.NbSal;
        av.NbBulValid = av.EnCours ? av.NbSal / 4 : av.NbSal;
        av.NbBulVir = av.EnCours ? 0 : av.NbSal;
        av.NbDsnTotal = nbEtab;
        av.NbDsnAccepter = av.EnCours ? 0 : nbEtab;
        r.push_back(av);
    }
    return r;
}
