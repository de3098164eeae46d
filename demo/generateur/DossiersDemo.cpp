/*
 * Draws the demo's client files, with their establishments and banks, from the seed in the
 * options, and lists the months the demo covers. DossiersDemo derives separate sequences for each
 * file from one root, so the number of files asked for does not alter the earlier ones. The small
 * functions turn ids and IBANs into the related values the bank rows need.
 */
#include "demo/generateur/DossiersDemo.h"

#include "demo/generateur/AleaDemo.h"
#include "demo/generateur/TextesDemo.h"
#include "foundation/checks/CleBancaire.h"
#include "foundation/checks/CleLuhn.h"

#include <QRegularExpression>

int AdrIdEtablissement(const TDossierDemo& D, bool Siege)
{
    return Siege ? D.AdrId : 0;
}

qint64 RelationBanqueDemo(int BqId)
{
    return 100000 + BqId;
}

QString EmetteurBanqueDemo(int BqId)
{
    // Stays within 470000 to 499999: bank 3 gives "470003", and the numbers repeat after 30000
    // banks.
    return QString::number(470000 + BqId % 30000);
}

QString IbanAvecLettresDemo(const QString& Iban)
{
    // Captures bank, branch and account of a French IBAN; any other text is returned unchanged.
    static const QRegularExpression francais(QStringLiteral("^FR\\d{2}(\\d{5})(\\d{5})([0-9A-Z]{11})\\d{2}$"));
    const QRegularExpressionMatch m = francais.match(Iban);
    if (!m.hasMatch())
        return Iban;
    QString compte = m.captured(3);
    // Digits 0 to 9 become A to J, so an account starting "05" starts "AF". The letters count
    // differently in the RIB key, hence the new key below.
    for (int i = 0; i < 2; ++i)
        if (compte[i].isDigit())
            compte[i] = QChar(u'A' + compte[i].digitValue());
    return FrenchIban(m.captured(1), m.captured(2), compte, RibKey(m.captured(1), m.captured(2), compte));
}

std::vector<QString> PeriodesDemo(const TOptionsDemo& Options)
{
    int annee = Options.PeriodeOuverte.left(4).toInt();
    int mois = Options.PeriodeOuverte.mid(4, 2).toInt();
    std::vector<QString> periodes(static_cast<size_t>(Options.NbPeriodes));
    // Fills from the open period backwards, leaving the oldest first: "202402" with three periods
    // gives "202312", "202401", "202402".
    for (int i = Options.NbPeriodes - 1; i >= 0; --i) {
        periodes[static_cast<size_t>(i)] =
            QStringLiteral("%1%2").arg(annee, 4, 10, QChar(u'0')).arg(mois, 2, 10, QChar(u'0'));
        if (--mois == 0) {
            mois = 12;
            --annee;
        }
    }
    return periodes;
}

std::vector<TDossierDemo> DossiersDemo(const TOptionsDemo& Options)
{
    const TAleaDemo racine(Options.Graine);
    std::vector<TDossierDemo> dossiers;
    int idBanque = 0;
    for (int i = 0; i < Options.NbDossiers; ++i) {
        TAleaDemo a = racine.Derive(0x10000 + static_cast<std::uint64_t>(i));
        TDossierDemo d;
        d.Index = i;
        d.Code = QStringLiteral("DOS%1").arg(i + 1, 3, 10, QChar(u'0'));
        d.AdrId = 1000 + i;
        // A negative count gives every file a payroll.
        d.AvecPaie = Options.NbDossiersPaie < 0 || i < Options.NbDossiersPaie;
        d.RaisonSociale = TextesDemo::RaisonSociale(a, i);
        // Nine digits drawn and the last made the Luhn key, so that the
        // draws after it stay those of the same seed.
        d.Siren = TCleLuhn::AvecCle(a.Chiffres(9).left(8));
        const int nbEtab = i == 0 ? 2 : i == 1 ? 1 : a.Entier(1, 2);
        for (int e = 0; e < nbEtab; ++e) {
            TEtablissementDemo etab;
            etab.Id = e + 1;
            etab.Siege = e == 0;
            etab.Nom = e == 0 ? d.RaisonSociale : d.RaisonSociale + QStringLiteral(" - agence");
            // Its last digit the key of the SIRET it makes with the SIREN.
            const QString nic = QStringLiteral("%1").arg(10 * (e + 1) + a.Entier(1, 9), 5, 10, QChar(u'0'));
            etab.Nic = TCleLuhn::AvecCle(d.Siren + nic.left(4)).right(5);
            TextesDemo::Adresse(a, i == 0 && e == 1, etab.Adresse, etab.CodePostal, etab.Ville);
            d.Etablissements.push_back(etab);
        }
        // Drawn from a sequence of their own, so that they shift nothing above.
        TAleaDemo b = racine.Derive(0x18000 + static_cast<std::uint64_t>(i));
        // The first file has two banks and the third none, whatever the seed.
        const int nbBanques = i == 2 ? 0 : i == 0 ? 2 : b.Entier(1, 2);
        for (int n = 0; n < nbBanques; ++n) {
            // The first bank of a file is a Crédit Lyonnais account, the second a Société Générale one.
            const QString banque = n == 0 ? QStringLiteral("30002") : QStringLiteral("30003");
            // Separate declarators fix the order of the two draws, which function arguments would
            // not.
            const QString guichet = b.Chiffres(5), compte = b.Chiffres(11);
            TBanqueDemo bq;
            // Numbered across all files, not within each one.
            bq.Id = ++idBanque;
            bq.Ordre = n + 1;
            bq.Iban = FrenchIban(banque, guichet, compte, RibKey(banque, guichet, compte));
            bq.Bic = n == 0 ? QStringLiteral("CRLYFRPPXXX") : QStringLiteral("SOGEFRPPXXX");
            bq.RelationId = i == 0 && n == 0 ? RelationPremiereBanqueDemo : RelationBanqueDemo(bq.Id);
            bq.Rum = EmetteurBanqueDemo(bq.Id);
            if (i == 0 && n == 0)
                bq.Iban = IbanAvecLettresDemo(bq.Iban);
            d.Banques.push_back(std::move(bq));
        }
        dossiers.push_back(std::move(d));
    }
    return dossiers;
}
