/*
 * Builds one set of salary lines and gives it two forms, so that two ways of drawing the same
 * journal work on equal data. JournalBanc calls Lignes once, keeps the result in Donnees and
 * writes the same rows to an SQLite file through Lancer, which also runs the script that makes the
 * state. JournalDirect paints such a vector straight on a QPainter, breaking on establishment,
 * employee and page. It relies on the order Lignes gives, where the lines of one establishment,
 * and within it of one employee, follow one another.
 */
#pragma once
// The salary journal of the report engine's benchmarks: the state written by
// the template fixture script (header with its title and "PAGE(G)", column
// titles, establishment and employee breaks with their sums, detail lines of
// code, label, base, rate and amount, a derived line, a footer with the
// page's sum) over an SQLite table made by sqlite3 for about 200 pages; and
// the same pages drawn by hand, the baseline of the engine's figures.

#include "bench/MoteurEtatsBanc.h"
#include "data/database/QELDataBase.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "reports/quickrep/QRControles.h"
#include "testsupport/RepertoireSource.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qelbench {

// 25 × 30 × 13 gives 9,750 lines. In JournalDirect an employee takes 22 + 13 × 16 + 22 = 252
// units, an establishment 24 + 30 × 252 + 26 = 7,610, the whole 190,250; at 948 units between
// header and footer, that is a little over 200 pages.
constexpr int NbEtab = 25;
constexpr int SalParEtab = 30;
constexpr int LignesParSal = 13;

struct Ligne
{
    QString Etab, Sal, Nom, Code, Libelle;
    double Base = 0, Taux = 0, Montant = 0;
};

std::vector<Ligne> Lignes()
{
    std::vector<Ligne> l;
    int n = 0;
    for (int e = 1; e <= NbEtab; ++e)
        for (int s = 1; s <= SalParEtab; ++s)
            for (int k = 1; k <= LignesParSal; ++k) {
                // n runs over the whole journal, so the figures vary from line to line yet come
                // out the same at every run. The first line has base 1037, rate 1.3 and amount
                // 1037 × 1.3 / 100 = 13.481.
                ++n;
                Ligne r;
                r.Etab = QStringLiteral("ETAB%1").arg(e, 3, 10, QLatin1Char('0'));
                // The establishment is part of the number (S001001, then S002001 in the second),
                // so no number comes back elsewhere; Dessiner needs this, and it holds while
                // SalParEtab stays below 1000.
                r.Sal = QStringLiteral("S%1").arg(e * 1000 + s, 6, 10, QLatin1Char('0'));
                r.Nom = QStringLiteral("Salarié %1").arg(e * 1000 + s);
                r.Code = QStringLiteral("R%1").arg(k * 10, 4, 10, QLatin1Char('0'));
                r.Libelle = QStringLiteral("Rubrique de paie n° %1").arg(k);
                r.Base = 1000 + (n * 37) % 3000;
                r.Taux = ((n * 13) % 100) / 10.0;
                r.Montant = r.Base * r.Taux / 100.0;
                l.push_back(r);
            }
    return l;
}

// Runs a program to its end with Entree as its standard input. A failed start, a run of over five
// minutes or a non-zero exit code throws, the last two with the program's error output as message.
void Lancer(const QString& Programme, const QStringList& Arguments, const QByteArray& Entree = {})
{
    QProcess p;
    p.start(Programme, Arguments);
    if (!p.waitForStarted(10000))
        throw std::runtime_error("lancement impossible");
    p.write(Entree);
    // Without the end of input, sqlite3 would wait for more statements until the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        throw std::runtime_error(p.readAllStandardError().toStdString());
}

// The process-wide objects, the state and its base, made once.
struct JournalBanc
{
    explicit JournalBanc(const char* Programme)
    {
        App = qelbench::DemarrerMoteurEtats(Programme);
        TQELMoteurSQLite::EnregistrerClasse();

        Donnees = Lignes();
        Etat = Dossier.filePath(QStringLiteral("journal.veq"));
        Lancer(QStringLiteral("python3"),
               {QDir(qeltest::RepertoireSource()).filePath(QStringLiteral("reports/tests/veq/fixtures_veq.py")),
                QStringLiteral("--journal"), Etat, QStringLiteral("ETATS"), QStringLiteral("JOURNAL")});
        // One transaction holds all the inserts, which spares SQLite a commit per row. The texts
        // go between quotes unescaped, so Lignes must not make one with an apostrophe.
        QByteArray sql = "CREATE TABLE JOURNAL (NUM INTEGER PRIMARY KEY, ETAB VARCHAR(10), SAL VARCHAR(10), "
                         "NOM VARCHAR(40), CODE VARCHAR(10), LIBELLE VARCHAR(60), BASE REAL, TAUX REAL, "
                         "MONTANT REAL);\nBEGIN;\n";
        int n = 0;
        for (const Ligne& l : Donnees)
            sql += QStringLiteral("INSERT INTO JOURNAL VALUES (%1, '%2', '%3', '%4', '%5', '%6', %7, %8, %9);\n")
                       .arg(++n)
                       .arg(l.Etab, l.Sal, l.Nom, l.Code, l.Libelle)
                       .arg(l.Base, 0, 'f', 2)
                       .arg(l.Taux, 0, 'f', 2)
                       .arg(l.Montant, 0, 'f', 4)
                       .toUtf8();
        sql += "COMMIT;\n";
        Fichier = Dossier.filePath(QStringLiteral("journal.db"));
        Lancer(QStringLiteral("sqlite3"), {Fichier}, sql);
        Base = std::make_unique<TQELDataBase>();
        Base->SetDatabaseName(QStringLiteral("ETATS"));
        Base->SetRepertoireStructure(Dossier.path());
        Base->CreerMoteur(ChoisirClasseMoteur(Fichier), Fichier);
        Base->Open();
    }
    // The base and the engine's objects go while the application exists.
    ~JournalBanc()
    {
        Base.reset();
        ArreterMoteurEtats();
    }
    JournalBanc(const JournalBanc&) = delete;
    JournalBanc& operator=(const JournalBanc&) = delete;

    std::unique_ptr<QApplication> App;
    QTemporaryDir Dossier;
    QString Etat;
    QString Fichier; // the SQLite base
    std::vector<Ligne> Donnees;
    std::unique_ptr<TQELDataBase> Base;
};

// The journal's pages drawn by hand with the engine's places (page body of
// 748 × 1078 at 96 dpi, 0.6 cm margin).
class JournalDirect
{
public:
    // NouvellePage ends the page drawn and readies the painter for the next.
    JournalDirect(QPainter& P, std::function<void()> NouvellePage) : FP(P), FNouvellePage(std::move(NouvellePage)) { }

    // Returns the number of pages. Only the innermost loop moves i on, and each outer loop enters
    // it with at least one matching line. FY, FPages and the painter's translation are not reset
    // on entry, so each drawing needs a new object. An empty vector draws a footer alone and
    // returns 1.
    int Dessiner(const std::vector<Ligne>& Donnees)
    {
        FP.translate(22.68, 22.68);
        double totalPage = 0;
        // Called before each band is drawn, with its height. FY at 0 means that no page is begun;
        // otherwise 40 units are kept for the footer. A 16-unit line at FY 1022 still fits (1022 +
        // 16 + 40 = 1078), while at 1038 it opens a new page. The footer comes first, as Entete
        // puts FY back to 90.
        const auto bande = [&](int H) {
            if (FY == 0 || FY + H + 40 > 1078) {
                if (FY > 0) {
                    Pied(totalPage);
                    totalPage = 0;
                    FNouvellePage();
                    FP.resetTransform();
                    // translate adds to the current transform, so without the reset above the
                    // margin could grow at each page.
                    FP.translate(22.68, 22.68);
                    ++FPages;
                }
                Entete();
            }
        };
        for (size_t i = 0; i < Donnees.size();) {
            const Ligne& e = Donnees[i];
            bande(24);
            FP.fillRect(QRect(0, FY, 748, 24), QColor(0xD0, 0xE0, 0xF0));
            Texte(10, FY + 4, 120, QStringLiteral("Etablissement"), true);
            Texte(140, FY + 4, 200, e.Etab);
            FY += 24;
            double totalEtab = 0;
            while (i < Donnees.size() && Donnees[i].Etab == e.Etab) {
                const Ligne& s = Donnees[i];
                bande(22);
                Texte(20, FY + 4, 80, QStringLiteral("Salarié"), true);
                Texte(100, FY + 4, 80, s.Sal);
                Texte(190, FY + 4, 250, s.Nom);
                FY += 22;
                double totalSal = 0;
                // The test is on the employee alone. The amount is added after bande, so that it
                // counts in the page where its line stands.
                for (; i < Donnees.size() && Donnees[i].Sal == s.Sal; ++i) {
                    const Ligne& l = Donnees[i];
                    bande(16);
                    Texte(10, FY + 1, 60, l.Code);
                    Texte(80, FY + 1, 290, l.Libelle);
                    Texte(380, FY + 1, 110, QString::number(l.Base, 'f', 2), false, Qt::AlignRight);
                    Texte(500, FY + 1, 100, QString::number(l.Taux, 'f', 2), false, Qt::AlignRight);
                    Texte(620, FY + 1, 120, QString::number(l.Montant, 'f', 2), false, Qt::AlignRight);
                    FY += 16;
                    totalSal += l.Montant;
                    totalEtab += l.Montant;
                    totalPage += l.Montant;
                }
                bande(22);
                Texte(380, FY + 3, 200, QStringLiteral("Total salarié"), true);
                Texte(620, FY + 3, 120, QString::number(totalSal, 'f', 2), false, Qt::AlignRight);
                FY += 22;
            }
            bande(26);
            Texte(380, FY + 5, 200, QStringLiteral("Total établissement"), true);
            Texte(620, FY + 5, 120, QString::number(totalEtab, 'f', 2), false, Qt::AlignRight);
            FY += 26;
        }
        Pied(totalPage);
        return FPages;
    }

private:
    // The font set only when it changes, as the engine's painter does.
    void Texte(int X, int Y, int L, const QString& T, bool Gras = false, int Alignement = Qt::AlignLeft)
    {
        if (FGras != static_cast<int>(Gras)) {
            FP.setFont(PoliceArial(9, Gras));
            FGras = Gras;
        }
        FP.drawText(QRect(X, Y, L, 14), Alignement, T);
    }
    void Entete()
    {
        FP.setFont(PoliceArial(14, true));
        // Entete sets the 14-point font without going through Texte; -1 matches neither weight and
        // makes the next Texte set the 9-point one again.
        FGras = -1;
        FP.drawText(QRect(10, 10, 400, 24), Qt::AlignLeft, QStringLiteral("Journal des salaires"));
        Texte(560, 14, 60, QStringLiteral("Page"));
        Texte(620, 14, 60, QString::number(FPages));
        static const std::pair<int, const char*> titres[] = {
            {10, "Code"}, {80, "Libellé"}, {380, "Base"}, {500, "Taux"}, {620, "Montant"}};
        for (const auto& t : titres)
            Texte(t.first, 66, 100, QString::fromUtf8(t.second), true);
        FY = 90;
    }
    void Pied(double Total)
    {
        // The rule follows the last band, while the sum stays at a fixed height, 1050, inside the
        // 40 units bande keeps.
        FP.drawLine(0, FY, 748, FY);
        Texte(380, 1078 - 40 + 12, 200, QStringLiteral("Total page"), true);
        Texte(620, 1078 - 40 + 12, 120, QString::number(Total, 'f', 2), false, Qt::AlignRight);
    }

    QPainter& FP;
    std::function<void()> FNouvellePage;
    int FY = 0;
    int FPages = 1;
    int FGras = -1;
};

} // namespace qelbench
