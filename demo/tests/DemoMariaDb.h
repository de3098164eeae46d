#pragma once
// Demos made on the private server by the benchmarks' demo bench (each under
// a prefix of its own, dropped after the test), with the reads the demo
// tests check them by: rows of a query, and mariadb-dump of a base through
// the real client.

#include "bench/DemoBanc.h"
#include "testsupport/ClientMariaDb.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace qeltest {

// The keys that python-stdnum refuses, one "kind value" per line (IBAN,
// BIC, NIR, SIREN or SIRET).
inline QStringList ClesRefusees(const QStringList& Cles)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\n"
                            "from stdnum import bic, iban\n"
                            "from stdnum.fr import nir, siren, siret\n"
                            "for l in sys.stdin.read().split('\\n'):\n"
                            "    if not l: continue\n"
                            "    t, v = l.split(' ', 1)\n"
                            "    m = {'IBAN': iban, 'BIC': bic, 'NIR': nir, 'SIREN': siren, 'SIRET': siret}[t]\n"
                            "    if not m.is_valid(v): print(l)\n")});
    p.write(Cles.join(u'\n').toUtf8() + '\n');
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class DemoMariaDb : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Banc.Erreur.isEmpty()) << Banc.Erreur.toStdString(); }

    // Three files, the first two with a payroll base, eight employees,
    // three periods: the payroll part, then Autres in their order, under a
    // new prefix, which is returned.
    QString Generer(std::uint64_t Graine, std::vector<std::unique_ptr<TPartieDemo>> Autres = {},
                    int NbDossiersDsn = 0)
    {
        TOptionsDemo o;
        o.Graine = Graine;
        o.NbDossiers = 3;
        o.NbDossiersPaie = 2;
        o.NbSalaries = 8;
        o.NbPeriodes = 3;
        o.NbDossiersDsn = NbDossiersDsn;
        return Banc.Generer(o, u'd', std::move(Autres));
    }

    QByteArray Dump(const QString& Base)
    {
        const TResultatClient r = ExecuterClientMariaDb(
            Banc.Serveur, QStringLiteral("mariadb-dump"),
            {QStringLiteral("--skip-dump-date"), QStringLiteral("--skip-comments"), Base});
        EXPECT_EQ(r.Code, 0) << r.Erreurs.toStdString();
        return r.Sortie;
    }

    // The columns of every row, joined by "|" per row.
    QStringList Lignes(const QString& Requete)
    {
        QStringList r;
        for (const QStringList& l : Banc.Cnx.Lignes(Requete))
            r << l.join(u'|');
        return r;
    }
    QString Valeur(const QString& Requete)
    {
        const QList<QStringList> l = Banc.Cnx.Lignes(Requete);
        return l.isEmpty() ? QString() : l[0].value(0);
    }

    TDemoBanc Banc{"qel_demo_tests", false};
};

} // namespace qeltest
