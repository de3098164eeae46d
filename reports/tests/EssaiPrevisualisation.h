#pragma once
// What the preview's tests share: the base "ETATS" with tables A (20 rows,
// 3 pages) and B (12 rows, 2 pages), a band state over each (its header
// prints "PageG"/"PageL" and their numbers, one row of 100 pixels a line),
// and a preview component made over a list of states.

#include "reports/engine/IQRDemo.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/preview/Previsualisation.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "reports/tests/GabaritVEQ.h"

#include <QFileInfo>

#include <memory>

namespace qeltest {

class EssaiPrevisualisation : public EssaiMoteurVEQ
{
protected:
    void SetUp() override
    {
        EssaiMoteurVEQ::SetUp();
        TClassesIQR::Enregistrer<TIQRDemo>(TIQRDemo::NomClasse);
        // Tables A (20 rows: 3 pages) and B (12 rows: 2 pages).
        QByteArray sql;
        for (const char* table : {"A", "B"}) {
            sql += QStringLiteral("CREATE TABLE %1 (CODE VARCHAR(10) PRIMARY KEY);\n").arg(table).toUtf8();
            for (int i = 1; i <= (table[0] == 'A' ? 20 : 12); ++i)
                sql += QStringLiteral("INSERT INTO %1 VALUES ('%1%2');\n")
                           .arg(table)
                           .arg(i, 2, 10, QLatin1Char('0'))
                           .toUtf8();
        }
        CreerBase(sql,
                  "#STRUCTURE - VERSION:1\nA;CODE;VARCHAR;10;N;O;\nB;CODE;VARCHAR;10;N;O;\n#INDEX\n"
                  "A;PrimaryKey;P;CODE;A\nB;PrimaryKey;P;CODE;A\n");
        EtatA = EcrireEtat(QStringLiteral("A"), QStringLiteral("etat_a.veq"));
        EtatB = EcrireEtat(QStringLiteral("B"), QStringLiteral("etat_b.veq"));
    }
    void TearDown() override
    {
        Prev.reset();
        TClassesIQR::Retirer(TIQRDemo::NomClasse);
        EssaiMoteurVEQ::TearDown();
    }

    // A header with "PageG" and "PageL" followed by their numbers, a detail
    // band of 100 pixels a row (9 rows a page), a footer.
    QString EcrireEtat(const QString& Table, const QString& Nom)
    {
        qeltest::GabaritVEQ g;
        g.Header.SetAlias(QStringLiteral("ETATS"));
        g.Header.SetTable(Table);
        TCBande& entete = g.Bande(tbHautDePage, 40);
        g.Texte(entete, 10, 10, QStringLiteral("PageG"));
        g.Systeme(entete, 200, 10, QStringLiteral("PAGE(G)"));
        g.Texte(entete, 400, 10, QStringLiteral("PageL"));
        g.Systeme(entete, 600, 10, QStringLiteral("PAGE(L)"));
        TCBande& detail = g.Bande(tbDetail, 100);
        g.Rubrique(detail, 10, 0, QStringLiteral("CODE"));
        g.Bande(tbBasDePage, 40);
        g.Ecrire(Chemin(Nom));
        return Chemin(Nom);
    }

    TPrevisualisationGenerique& Nouvelle(const QStringList& Etats)
    {
        Prev = std::make_unique<TPrevisualisationGenerique>();
        Prev->SetAfficherProgression(false);
        for (const QString& e : Etats)
            Prev->AjouterEtat(QFileInfo(e.section(u';', 0, 0)).fileName(), e);
        return *Prev;
    }
    TFormPrev& F() const { return Prev->Moniteur(); }

    QString EtatA;
    QString EtatB;
    std::unique_ptr<TPrevisualisationGenerique> Prev;
};

} // namespace qeltest
