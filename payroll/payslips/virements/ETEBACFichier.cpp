// The bank files themselves: records built in memory for every
// establishment first, then written together under temporary names and
// renamed, so that a refusal or a failing folder leaves no file behind.

#include "payroll/payslips/virements/ETEBAC.h"

#include "clientbridge/records/TypeIDossier.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/QELException.h"
#include "foundation/text/QELFormater.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

namespace {

QString Source()
{
    return QStringLiteral("TETEBAC.GenererFichierETEBAC()");
}

// A zone of the record: left-aligned, padded with blanks, cut to its width.
QString Zone(const QString& Texte, int Largeur)
{
    // The cut comes first because leftJustified leaves a longer text whole, which would shift the
    // zones after it.
    return Texte.left(Largeur).leftJustified(Largeur, u' ');
}

QString Blancs(int Largeur)
{
    return QString(Largeur, u' ');
}

// One establishment's file while it is still in memory: its full text, and the path and payslip
// ids handed to the caller once the writing has succeeded.
struct TFichierEnCours
{
    QString Enregistrements;
    TFichierETEBAC Resultat;
};

// Every file gets written, or none is left.
void Ecrire(const std::vector<TFichierEnCours>& Fichiers)
{
    // Two phases: everything is written to temporary files first, and only then does commit give
    // them their final names. sorties[i] belongs to Fichiers[i], which the removal below relies
    // on.
    std::vector<std::unique_ptr<QSaveFile>> sorties;
    for (const TFichierEnCours& f : Fichiers) {
        auto s = std::make_unique<QSaveFile>(f.Resultat.Fichier);
        const QByteArray octets = AnsiEncoder(f.Enregistrements);
        // Compared in encoded bytes, so a partial write counts as a failure too.
        if (!s->open(QIODevice::WriteOnly) || s->write(octets) != octets.size()) {
            const QString dossier = QFileInfo(f.Resultat.Fichier).absolutePath();
            for (auto& e : sorties)
                e->cancelWriting();
            // The failing file is not yet in the list, so it is cancelled on its own.
            s->cancelWriting();
            throw EQELException(Source(),
                                QStringLiteral("Écriture du fichier de virement impossible dans le dossier %1 : %2")
                                    .arg(dossier, s->errorString()));
        }
        sorties.push_back(std::move(s));
    }
    for (size_t i = 0; i < sorties.size(); ++i) {
        if (sorties[i]->commit())
            continue;
        const QString erreur = sorties[i]->errorString();
        // Those after the failure are still temporary and are cancelled; those before it already
        // have their final names and must be deleted. If the second of three fails, the third is
        // cancelled and the first removed.
        for (size_t j = i + 1; j < sorties.size(); ++j)
            sorties[j]->cancelWriting();
        for (size_t j = 0; j < i; ++j)
            QFile::remove(Fichiers[j].Resultat.Fichier);
        throw EQELException(Source(),
                            QStringLiteral("Écriture du fichier de virement impossible dans le dossier %1 : %2")
                                .arg(QFileInfo(Fichiers[i].Resultat.Fichier).absolutePath(), erreur));
    }
}

} // namespace

Currency TETEBAC::MontantVire(Currency Montant)
{
    // Rounding an amount already rounded changes nothing, so the generator and the formatter can
    // both call this on the same value.
    return Montant.Arrondi(2);
}

QString TETEBAC::FormaterMontantETEBAC(Currency Montant)
{
    // Whole cents, as digits: no display format comes near a bank file.
    const qint64 centimes = MontantVire(Montant).Valeur / 100;
    return QString::number(centimes).rightJustified(16, u'0');
}

QString TETEBAC::Reference(int EtabId, int SalId, const QString& DateVirETEBAC)
{
    // Establishment 3, employee 42 and date "15034" give "   3    4203", the month being the third
    // and fourth characters of the date.
    const QString r = QString::number(EtabId).rightJustified(4, u' ') + QString::number(SalId).rightJustified(6, u' ')
        + DateVirETEBAC.mid(2, 2).rightJustified(2, u' ');
    // Padding does not shorten a longer id; the cut keeps the reference to its 12 characters.
    return r.left(12);
}

QString TETEBAC::EnregistrementEmetteur(const QString& Emetteur, const QString& DateVirETEBAC, const QString& Libelle,
                                        const QString& Siret, const TypeBanque& Banque)
{
    // The widths add up to LongueurEmetteur: the IBAN starts right after the first 160 characters,
    // followed by the BIC and the SIRET. Changing one width moves the zones after it.
    return QStringLiteral("0302") + Blancs(8) + Zone(Emetteur, 6) + Blancs(7) + Zone(DateVirETEBAC, 5)
        + Zone(Libelle, 24) + Blancs(26) + u'E' + Blancs(79) + Zone(Banque.IBAN, 50) + Zone(Banque.BIC, 16)
        + Zone(Siret, 14);
}

QString TETEBAC::EnregistrementDestinataire(const QString& Emetteur, const QString& Reference, const QString& NomPrenom,
                                            Currency Montant, const QString& LibVirement, const QString& Iban,
                                            const QString& Bic)
{
    // The amount fills characters 103 to 118, as in the total record, and the IBAN again follows
    // the first 160. The whole makes LongueurDestinataire.
    return QStringLiteral("0602") + Blancs(8) + Zone(Emetteur, 6) + Zone(Reference, 12) + Zone(NomPrenom, 24)
        + Blancs(48) + FormaterMontantETEBAC(Montant) + Zone(LibVirement, 31) + Blancs(11) + Zone(Iban, 50)
        + Zone(Bic, 16);
}

QString TETEBAC::EnregistrementTotal(const QString& Emetteur, Currency Total)
{
    return QStringLiteral("0802") + Blancs(8) + Zone(Emetteur, 6) + Blancs(84) + FormaterMontantETEBAC(Total)
        + Blancs(42);
}

QList<TFichierETEBAC> TETEBAC::GenererFichierETEBAC(const QString& CheminFichier, TQELMemTable& KbmETEBAC,
                                                    const QString& DateVirETEBAC, const QString& LibVirement,
                                                    const TypeBanque& Banque)
{
    // The fields found once by name rather than for every row.
    const auto champ = [&KbmETEBAC](const char* Nom) { return KbmETEBAC.FieldByName(QLatin1String(Nom)); };
    TField* const nom = champ("sal_nom");
    TField* const prenom = champ("sal_prenom");
    TField* const montantVire = champ("montant");
    TField* const etabId = champ("etab_id");
    TField* const salId = champ("sal_id");
    TField* const bulId = champ("bul_id");
    TField* const libelle = champ("etab_libelle");
    TField* const siret = champ("etab_siret");
    TField* const iban = champ("sal_iban");
    TField* const bic = champ("sal_bic");
    // Reads the row the table stands on when it is called, so it serves both passes below.
    const auto nomPrenom = [&]() -> QString { return nom->AsString() + u' ' + prenom->AsString(); };
    // The record has no sign: a negative amount would be paid as positive.
    for (KbmETEBAC.First(); !KbmETEBAC.Eof(); KbmETEBAC.Next()) {
        // A full pass of its own, before any record is built, so that one refused amount stops all
        // the establishments. Zero is accepted.
        const Currency m = montantVire->AsCurrency();
        if (m < Currency{})
            throw EQELException(Source(),
                                QStringLiteral("Virement impossible : le montant à virer pour %1 est négatif (%2).")
                                    .arg(nomPrenom(), QELFormater::Nombre(m.ToDouble(), atcMonnetaire)));
    }

    const QString emetteur = Banque.RUM;
    std::vector<TFichierEnCours> fichiers;
    const QString finLigne = QStringLiteral("\r\n");
    int etabCourant = 0;
    Currency total;
    // Works on the last file and the current total, so it has to run before a new file is added
    // and before the total is reset.
    const auto terminer = [&] { fichiers.back().Enregistrements += EnregistrementTotal(emetteur, total) + finLigne; };
    for (KbmETEBAC.First(); !KbmETEBAC.Eof(); KbmETEBAC.Next()) {
        const int etab = etabId->AsInteger();
        // The test for an empty list opens the first file even if its establishment id equals the
        // initial 0. Rows for establishments 3, 3 and 7 give two files, numbered 1 and 2.
        if (fichiers.empty() || etab != etabCourant) {
            if (!fichiers.empty())
                terminer();
            TFichierEnCours f;
            f.Resultat.Fichier = CheminFichier + QString::number(fichiers.size() + 1) + Extension;
            f.Enregistrements =
                EnregistrementEmetteur(emetteur, DateVirETEBAC, libelle->AsString(), siret->AsString(), Banque)
                + finLigne;
            fichiers.push_back(std::move(f));
            etabCourant = etab;
            total = Currency{};
        }
        // Rounded before being added: two amounts of 10.125 are written as 10.13 each and total
        // 20.26, where rounding their sum would give 20.25.
        const Currency montant = MontantVire(montantVire->AsCurrency());
        total = total + montant;
        fichiers.back().Enregistrements +=
            EnregistrementDestinataire(emetteur, Reference(etab, salId->AsInteger(), DateVirETEBAC), nomPrenom(),
                                       montant, LibVirement, iban->AsString(), bic->AsString())
            + finLigne;
        if (const int bul = bulId->AsInteger(); bul != 0)
            fichiers.back().Resultat.Bulletins << bul;
    }
    // Without a row there is no last file for terminer to close.
    if (fichiers.empty())
        return {};
    // The loop closes a file only when the next one starts, so the last is closed here.
    terminer();
    // If writing fails, the exception leaves before any result is returned, so the caller gets no
    // payslip ids to stamp.
    Ecrire(fichiers);
    QList<TFichierETEBAC> resultat;
    for (const TFichierEnCours& f : fichiers)
        resultat << f.Resultat;
    return resultat;
}
