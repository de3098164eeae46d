// The pieces of the stand-in's DSN files that need no base: the checks of
// one value, the file layout against the rubrics the screens bind, and the
// reader's blocks.
#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/fichier/BlocLuDsn.h"
#include "dsn/bridge/standin/fichier/ControleurFichierDsn.h"
#include "dsn/bridge/standin/fichier/StructureFichierDsn.h"
#include "dsn/bridge/standin/regles/ReglesDsn.h"
#include "dsn/model/entites/Descripteurs.h"
#include "dsn/model/familles/Familles.h"
#include "foundation/platform/QELRegistre.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList Lignes(std::initializer_list<const char*> L)
{
    QStringList l;
    for (const char* s : L)
        l.append(QString::fromUtf8(s));
    return l;
}

// "code[rubrics](children)" of a tree.
QString Forme(const TBlocLuDsn& B)
{
    QString f = B.Bloc().mid(4) + u'[' + QString::number(B.Rubriques().size()) + u']';
    if (!B.Enfants().empty()) {
        QStringList enfants;
        for (const auto& e : B.Enfants())
            enfants.append(Forme(*e));
        f += u'(' + enfants.join(u' ') + u')';
    }
    return f;
}

} // namespace

TEST(FichierDsnTest, ReglesDUneValeur)
{
    using TRegle = QString (*)(const QString&);
    const struct
    {
        const char* Nom;
        TRegle Regle;
        const char* Valeur;
        const char* Erreur; // empty: accepted
    } cas[] = {
        {"SIREN juste", ReglesDsn::ErreurSiren, "732829320", ""},
        {"SIREN clé", ReglesDsn::ErreurSiren, "732829321", "la clé du SIREN « 732829321 » est fausse"},
        {"SIREN court", ReglesDsn::ErreurSiren, "73282932", "n'a pas neuf chiffres"},
        {"SIREN lettre", ReglesDsn::ErreurSiren, "73282932A", "n'a pas neuf chiffres"},
        {"SIRET juste", ReglesDsn::ErreurSiret, "73282932010008", ""},
        {"SIRET clé", ReglesDsn::ErreurSiret, "73282932010009", "la clé du SIRET"},
        {"SIRET de La Poste", ReglesDsn::ErreurSiret, "35600000000001", ""},
        {"SIRET long", ReglesDsn::ErreurSiret, "732829320100080", "n'a pas quatorze chiffres"},
        {"NIR sans clé", ReglesDsn::ErreurNir, "1840375123456", ""},
        {"NIR et clé", ReglesDsn::ErreurNir, "184037512345690", ""},
        {"NIR clé fausse", ReglesDsn::ErreurNir, "184037512345601", "la clé du NIR"},
        {"NIR corse", ReglesDsn::ErreurNir, "184032A123456", ""},
        {"NIR corse et clé", ReglesDsn::ErreurNir, "184032A12345650", ""},
        {"NIR sexe 5", ReglesDsn::ErreurNir, "5840375123456", "n'a pas la forme"},
        {"NIR de 14", ReglesDsn::ErreurNir, "18403751234569", "n'a pas la forme"},
        {"date bissextile", ReglesDsn::ErreurDate, "29022024", ""},
        {"date absente", ReglesDsn::ErreurDate, "29022023", "« 29022023 » n'est pas une date JJMMAAAA"},
        {"date ISO", ReglesDsn::ErreurDate, "20240229", "n'est pas une date"},
        {"mois", ReglesDsn::ErreurMois, "01032024", ""},
        {"mois au 15", ReglesDsn::ErreurMois, "15032024", "n'est pas un mois 01MMAAAA"},
        {"montant", ReglesDsn::ErreurMontant, "-1234.05", ""},
        {"montant à virgule", ReglesDsn::ErreurMontant, "12,50", "n'est pas un montant"},
        {"montant à une décimale", ReglesDsn::ErreurMontant, "12.5", "n'est pas un montant"},
        {"entier", ReglesDsn::ErreurEntier, "-12", ""},
        {"entier vide", ReglesDsn::ErreurEntier, "", "n'est pas un nombre entier"},
        {"entier décimal", ReglesDsn::ErreurEntier, "1.0", "n'est pas un nombre entier"},
        {"oui", ReglesDsn::ErreurOuiNon, "01", ""},
        {"ni oui ni non", ReglesDsn::ErreurOuiNon, "1", "n'est ni 01 (oui) ni 02 (non)"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString erreur = c.Regle(QString::fromLatin1(c.Valeur));
        if (!*c.Erreur)
            EXPECT_EQ(erreur, QString());
        else
            EXPECT_TRUE(erreur.contains(QString::fromUtf8(c.Erreur))) << erreur.toStdString();
    }
}

// Each rubric written from a row's own property is the rubric the screens
// bind that property to, where they bind one; the rubrics of a block rise;
// every block written stands under a block written before it.
TEST(FichierDsnTest, LaStructureSuitLesRubriquesDesEcrans)
{
    QStringList ecrits;
    int comparees = 0;
    for (const TBlocFichierDsn& b : StructureFichierDsn::Blocs()) {
        SCOPED_TRACE(b.Code.toStdString());
        if (b.Code != u"S10.G00.00") {
            bool sousUnParent = false;
            for (const QString& p : ecrits)
                sousUnParent = sousUnParent || StructureFichierDsn::EstBlocEnfant(p, b.Code);
            EXPECT_TRUE(sousUnParent);
        }
        ecrits.append(b.Code);
        EXPECT_EQ(StructureFichierDsn::Bloc(b.Code)->Code, b.Code);
        QString precedente;
        for (const TRubriqueFichierDsn& r : b.Rubriques) {
            EXPECT_EQ(StructureFichierDsn::Rubrique(r.Code), &r);
            EXPECT_LT(precedente, r.Code) << "les rubriques d'un bloc s'écrivent en ordre croissant";
            precedente = r.Code;
            if (!r.Propriete || !r.Classe.isEmpty())
                continue;
            const TClasseProxyDsn& classe = *TablesProxiesDsn::TrouverClasse(b.Classe);
            QString nom = QString::fromLatin1(r.Propriete->ProprieteEntite);
            if (nom.isEmpty())
                nom = r.Propriete->Nom();
            for (const TDescripteurClasse* d : DescripteursEntites()) {
                if (QLatin1StringView(d->Nom) != QLatin1StringView(classe.Entite))
                    continue;
                // A value the component derives may have no namesake there.
                const TDescripteurPropriete* p = d->Propriete(nom);
                EXPECT_TRUE(p || !*r.Propriete->ProprieteEntite) << nom.toStdString();
                if (p && *p->Rubrique) {
                    ++comparees;
                    EXPECT_TRUE(QLatin1StringView(p->Rubrique).contains(r.Code))
                        << r.Code.toStdString() << " / " << p->Rubrique;
                }
            }
        }
    }
    EXPECT_GT(comparees, 150);
}

// The reader takes a repeated rubric as the next block of the same code,
// a block under the one it nests in, and stops at a line that fits nowhere.
TEST(FichierDsnTest, LeLecteurFaitLesBlocs)
{
    const struct
    {
        const char* Nom;
        QStringList Lignes;
        const char* Forme;
        int Fin;
    } cas[] = {
        {"une ligne", Lignes({"S10.G00.00.001,'a'"}), "G00.00[1]", 1},
        {"deux salariés",
         Lignes({"S21.G00.11.001,'1'", "S21.G00.30.001,'a'", "S21.G00.30.002,'b'", "S21.G00.30.001,'c'",
                 "S21.G00.40.001,'d'"}),
         "G00.11[1](G00.30[2] G00.30[1](G00.40[1]))", 5},
        {"rubriques entrelacées",
         Lignes({"S21.G00.30.001,'a'", "S21.G00.40.001,'b'", "S21.G00.71.001,'c'", "S21.G00.40.002,'d'"}),
         "G00.30[1](G00.40[1](G00.71[1]) G00.40[1])", 4},
        // Wrongful affiliations and beneficiaries are read under a
        // provident affiliation only; under a complementary-pension one
        // they end the contract.
        {"sous une prévoyance",
         Lignes({"S21.G00.40.001,'a'", "S21.G00.70.004,'b'", "S21.G00.72.001,'c'", "S21.G00.73.001,'d'"}),
         "G00.40[1](G00.70[1](G00.72[1] G00.73[1]))", 4},
        {"sous une retraite complémentaire",
         Lignes({"S21.G00.40.001,'a'", "S21.G00.71.002,'b'", "S21.G00.72.001,'c'", "S21.G00.40.002,'d'"}),
         "G00.40[1](G00.71[1])", 2},
        {"ligne vide", Lignes({"S10.G00.00.001,'a'", "", "S10.G00.01.001,'b'"}), "G00.00[1]", 1},
        {"bloc hors place", Lignes({"S10.G00.00.001,'a'", "S21.G00.30.001,'b'"}), "G00.00[1]", 1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const std::unique_ptr<TBlocLuDsn> racine = TBlocLuDsn::Lire(c.Lignes);
        ASSERT_NE(racine, nullptr);
        EXPECT_EQ(Forme(*racine), QString::fromLatin1(c.Forme));
        EXPECT_EQ(racine->LnFin(), c.Fin);
    }
    // The raw value loses its first apostrophe only.
    const std::unique_ptr<TBlocLuDsn> b = TBlocLuDsn::Lire(Lignes({"S21.G00.30.008,'rue de l'Église,2'"}));
    EXPECT_EQ(b->Rubriques().front().Brute, QStringLiteral("rue de l'Église,2'"));
    EXPECT_EQ(b->Rubriques().front().Nom, QStringLiteral("S21.G00.30.008"));
    EXPECT_EQ(b->Enfants().size(), 0u);
}

namespace {

// The settings moved to a scratch folder for the test.
class ReglagesControleEssai
{
public:
    ReglagesControleEssai() { QELRegistre::DefinirRepertoire(FDossier.path()); }
    ~ReglagesControleEssai() { QELRegistre::DefinirRepertoire(QString()); }
    void Regler(const QString& Nom, const QString& Valeur)
    {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, TLimitesControleFichierDsn::CleReglages, Nom, Valeur);
    }
    QString Ecrire(const QString& Nom, const QByteArray& Octets)
    {
        QFile f(FDossier.filePath(Nom));
        if (!f.open(QIODevice::WriteOnly) || f.write(Octets) != Octets.size())
            ADD_FAILURE() << "écriture de " << Nom.toStdString();
        return f.fileName();
    }

private:
    QTemporaryDir FDossier;
};

// The message of the control of a file, empty when it passes.
QString MessageControle(const QString& Fichier)
{
    try {
        TControleurFichierDsn::Controler(Fichier);
    } catch (const EExceptionNet& e) {
        return e.Message();
    }
    return {};
}

} // namespace

// Hostile files: errors on every line, a block of thousands of rubrics, a
// line of megabytes. Each is read in time and memory linear in its size,
// keeps only the errors its cap allows and says how many it left out.
TEST(FichierDsnTest, UnFichierHostileEstControleEnTempsBorne)
{
    const auto lignes = [](int N, const auto& Ligne) {
        QByteArray o;
        for (int i = 0; i < N; ++i)
            o += QByteArray(Ligne(i)) + "\r\n";
        return o;
    };
    const struct
    {
        const char* Nom;
        QByteArray Octets;
        qsizetype ErreursMin;
    } cas[] = {
        {"une erreur par ligne", lignes(200000, [](int) { return QByteArray("pas une rubrique"); }), 200000},
        // One block whose rubrics are all different names: each line's name
        // was looked for among all those before it.
        {"un bloc de 200 000 rubriques",
         "S10.G00.00.001,'a'\r\n"
             + lignes(200000, [](int I) -> QByteArray { return "S10.G00.00.001" + QByteArray::number(I) + ",'b'"; }),
         200000},
        {"une ligne de 16 Mo", "S10.G00.00.001,'a'\r\nS10.G00.00.005,'" + QByteArray(16 << 20, 'x') + "'\r\n", 3},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        QElapsedTimer chrono;
        chrono.start();
        const TErreursBornees erreurs = TControleurFichierDsn::Erreurs(c.Octets, {}, 50);
        EXPECT_LT(chrono.elapsed(), 20000);
        EXPECT_GE(erreurs.Total(), c.ErreursMin);
        EXPECT_EQ(erreurs.Gardees().size(), std::min<qsizetype>(erreurs.Total(), 50));
        for (const QString& e : erreurs.Gardees())
            EXPECT_LE(e.size(), TErreursBornees::LongueurMax + 1);
    }
}

// The caps are settings: past the errors kept, the message counts the
// others; past the size, the file is refused before it is read.
TEST(FichierDsnTest, LeControleSuitSesLimitesReglees)
{
    ReglagesControleEssai reglages;
    QByteArray fautes;
    for (int i = 0; i < 5000; ++i)
        fautes += "pas une rubrique\r\n";
    const QString fichier = reglages.Ecrire(QStringLiteral("fautes.dsn"), fautes);

    reglages.Regler(QStringLiteral("ErreursMax"), QStringLiteral("20"));
    QString message = MessageControle(fichier);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Le fichier DSN « fautes.dsn » n'est pas conforme (")))
        << message.toStdString();
    const QStringList lignes = message.split(u'\n');
    // The title, the 20 errors kept, the count of the others.
    ASSERT_EQ(lignes.size(), 22) << message.toStdString();
    const qsizetype total = lignes[0].section(u'(', 1).section(u' ', 0, 0).toLongLong();
    EXPECT_GE(total, 5000);
    EXPECT_EQ(lignes.last(), QStringLiteral("… et %1 autres erreurs.").arg(total - 20));

    // By default, a hundred are listed.
    reglages.Regler(QStringLiteral("ErreursMax"), QString());
    EXPECT_EQ(MessageControle(fichier).count(u'\n'), TControleurFichierDsn::ErreursCitees + 1);

    reglages.Regler(QStringLiteral("TailleMaxMo"), QStringLiteral("1"));
    const QString gros = reglages.Ecrire(QStringLiteral("gros.dsn"), QByteArray((1 << 20) + 1, 'S'));
    message = MessageControle(gros);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Le fichier DSN « %1 » ne peut être lu : ").arg(gros)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("dépasse 1048576 octets"))) << message.toStdString();
    // Under the limit, it is read and controlled.
    EXPECT_TRUE(MessageControle(reglages.Ecrire(QStringLiteral("petit.dsn"), QByteArray(1000, 'S')))
                    .contains(QStringLiteral("n'est pas conforme")));
}
