// The DSN facade and the payslip services as the console reaches them
// before their modules register: what each headless answer is, that the
// screens and payslip changes only say so in a box, that every call is
// traced, and that a registered implementation takes over.

#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/ServicesBulletin.h"
#include "console/tests/services/GestionDsnComEssai.h"
#include "testsupport/MessagesCaptures.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

namespace {

// The trace lines that begin with Prefixe written since the last mark.
void MarquerTrace()
{
    // Call it before the calls whose traces are to be counted: TracesDe discards everything up to
    // the latest of these lines, including what earlier tests wrote.
    QELLog::Ecrire(QStringLiteral("InterfacesDsnBulletinTest.Marque"));
}

// Asks for at most 1000 lines from the end of the trace. If the mark is not among them nothing is
// cut, and older lines are counted too.
QStringList TracesDe(const QString& Prefixe)
{
    QStringList lignes;
    QELLog::RetournerFinTracer(lignes, 1000);
    for (qsizetype i = lignes.size() - 1; i >= 0; --i)
        if (lignes[i].contains(QStringLiteral("InterfacesDsnBulletinTest.Marque"))) {
            lignes = lignes.mid(i + 1);
            break;
        }
    // The filter accepts Prefixe anywhere in a line, so text in front of it does not matter.
    return lignes.filter(Prefixe);
}

// Records two of the calls and gives the others non-zero or non-null answers, which cannot be
// mistaken for the headless facade's zeros and nulls.
class TGestionDsnComDouble : public qeltest::TGestionDsnComEssai
{
public:
    void AfficherDsn(const QString&, const QString& CodeDossier, const QString&, qint64, qint64,
                     const std::function<void()>&) override
    {
        Appels << "AfficherDsn " + CodeDossier;
    }
    void SupprimerDsn(const QString&, const QString&, const QString&, qint64, qint64 DsnId) override
    {
        Appels << "SupprimerDsn " + QString::number(DsnId);
    }
    std::unique_ptr<IDeclarationContratDsn> RecupDeclarationContratParIndex(const QString&, const QString&,
                                                                            const QString&, qint64, qint64,
                                                                            qint64) override
    {
        return std::make_unique<IDeclarationContratDsn>();
    }
    void ObtenirResultCtrl(const QString&, const QString&, const QString&, qint64, qint64, qint64& E,
                           qint64& A) override
    {
        E = 3;
        A = 4;
    }
    bool CompterDsnAt(const QString&, const QString&, const QString&, int& N, int& A, qint64) override
    {
        N = 1;
        A = 2;
        return true;
    }
    QStringList Appels;
};

} // namespace

// Covers the calls that must stay silent on screen: each gives a neutral answer and leaves one
// trace, with no box.
TEST(GestionDsnComSansModule, RepondSansRienTrouverNiSupprimer)
{
    qeltest::MessagesCaptures messages;
    MarquerTrace();
    TGestionDsnCom& dsn = TGestionDsnCom::GetInstance();

    dsn.SupprimerDsn("dsn_dos001", "DOS001", "202403", 1000, 12);
    EXPECT_EQ(dsn.RecupDeclarationContratParIndex("dsn_dos001", "DOS001", "202403", 5, 1000, 12), nullptr);
    // Starts from 7 and 8 so that the zeros checked below can only have been written by the call.
    qint64 erreurs = 7, averts = 8;
    dsn.ObtenirResultCtrl("dsn_dos001", "DOS001", "202403", 1000, 12, erreurs, averts);
    EXPECT_EQ(erreurs, 0);
    EXPECT_EQ(averts, 0);
    // The headless facade answers true, even with a null data set, whereas TGestionDsnComEssai
    // answers false by default; tests must not assume the two agree.
    EXPECT_TRUE(dsn.VerifierSiDsnAtCorrect(nullptr, 1000, 12, "dsn_dos001", "DOS001", "202403"));
    int nbAt = 5, nbAtAcc = 6;
    // False says that nothing could be counted, yet both counts are reset: 5 and 6 become 0.
    // TGestionDsnComEssai leaves them alone when it answers false.
    EXPECT_FALSE(dsn.CompterDsnAt("dsn_dos001", "DOS001", "202403", nbAt, nbAtAcc, 1000));
    EXPECT_EQ(nbAt, 0);
    EXPECT_EQ(nbAtAcc, 0);
    dsn.FermerDossier(1000);
    EXPECT_TRUE(messages.Messages.isEmpty());

    const QStringList traces = TracesDe("TGestionDsnCom.");
    // Listed in the order of the calls above, because traces are compared by index; a call added
    // there needs its name at the same place here.
    const QStringList attendues = {"SupprimerDsn",      "RecupDeclarationContratParIndex",
                                   "ObtenirResultCtrl", "VerifierSiDsnAtCorrect",
                                   "CompterDsnAt",      "FermerDossier"};
    // An ASSERT, since the loop below indexes traces by the length of attendues and would run past
    // the end of a shorter list.
    ASSERT_EQ(traces.size(), attendues.size()) << traces.join('\n').toStdString();
    for (int i = 0; i < attendues.size(); ++i) {
        SCOPED_TRACE(attendues[i].toStdString());
        // The arrow after the name keeps a longer method name with the same beginning from
        // matching.
        EXPECT_TRUE(traces[i].contains("TGestionDsnCom." + attendues[i] + " -> ")) << traces[i].toStdString();
    }
    EXPECT_TRUE(traces[0].contains("DOS001")) << traces[0].toStdString();
}

TEST(GestionDsnComSansModule, LesEcransDisentQueLeModuleManque)
{
    qeltest::MessagesCaptures messages;
    TGestionDsnCom& dsn = TGestionDsnCom::GetInstance();
    bool ferme = false;
    // The callback must not run: no window opens, so there is no closing to report.
    dsn.AfficherDsn("dsn_dos001", "DOS001", "202403", 1000, 12, [&] { ferme = true; });
    dsn.AfficherActivitePartielle({TLigneActivitePartielle{}}, "/tmp/ap.xml", "paie_dos001", "DOS001", "202403", 1000);
    dsn.AfficherRemunerationAnnuelle("paie_dos001", "DOS001", "202403", 1000, 2024);
    EXPECT_FALSE(ferme);
    // Three copies of the same text, one for each screen call above.
    EXPECT_EQ(messages.Messages, QStringList(3, "Le module DSN n'est pas encore disponible."));
}

TEST(GestionDsnComSansModule, EtatsDeDsnAcceptes)
{
    // 25 is refused although it lies between the accepted 20 and 30, so the states form a list and
    // not a range.
    const struct
    {
        int Etat;
        bool Accepte;
    } Cas[] = {{10, true},  {15, true},  {20, true},  {30, true},   {40, true},  {0, false},
               {25, false}, {50, false}, {60, false}, {-10, false}, {120, false}};
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Etat);
        if (c.Accepte) {
            EXPECT_NO_THROW(TGestionDsnCom::GetInstance().MajEtatDsn("s", "DOS001", "202403", 1, 2, c.Etat));
            continue;
        }
        // Caught by hand rather than with EXPECT_THROW in order to check the text, which starts
        // with the refused value: 25 gives "25 n'est pas un état de DSN correct."
        try {
            TGestionDsnCom::GetInstance().MajEtatDsn("s", "DOS001", "202403", 1, 2, c.Etat);
            ADD_FAILURE() << "pas d'exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::number(c.Etat) + QString::fromUtf8(" n'est pas un état de DSN correct."));
        }
    }
}

TEST(GestionDsnComSansModule, UneFacadeEnregistreePrendLaMain)
{
    TGestionDsnComDouble facade;
    TGestionDsnCom::Enregistrer(&facade);
    qint64 e = 0, a = 0;
    TGestionDsnCom::GetInstance().ObtenirResultCtrl("s", "DOS001", "202403", 1, 2, e, a);
    TGestionDsnCom::GetInstance().SupprimerDsn("s", "DOS001", "202403", 1, 9);
    // Unregistered before the results are checked, as the facade is a local object that the
    // singleton must not outlast.
    TGestionDsnCom::Enregistrer(nullptr);
    EXPECT_EQ(e, 3);
    EXPECT_EQ(a, 4);
    // Only the deletion is listed: the double answers ObtenirResultCtrl through e and a without
    // recording it.
    EXPECT_EQ(facade.Appels, QStringList({"SupprimerDsn 9"}));
    // The double would have returned an object here, so null proves that the headless facade is
    // back.
    EXPECT_EQ(TGestionDsnCom::GetInstance().RecupDeclarationContratParIndex("s", "DOS001", "202403", 1, 1, 1), nullptr);
}

// Runs each changing call through a table, expecting one box and one trace from each, then checks
// the two calls that answer without a box.
TEST(ServicesBulletinSansModule, ChaqueChangementDeBulletinEstRefuse)
{
    qeltest::MessagesCaptures messages;
    MarquerTrace();
    IServicesBulletin& s = IServicesBulletin::Instance();
    const struct
    {
        const char* Nom;
        std::function<void()> Appel;
    } Cas[] = {
        {"ValiderContrat", [&] { s.ValiderContrat("DOS001", 1000, 1, 2, "202403", false); }},
        {"ValiderEtab", [&] { s.ValiderEtab("DOS001", "202403", 1, 1000, true); }},
        {"DevaliderContrat", [&] { s.DevaliderContrat("DOS001", "202403", 2); }},
        {"DevaliderEtab", [&] { s.DevaliderEtab("DOS001", "202403", 1); }},
        {"RecalculContrat",
         [&] {
             s.RecalculContrat("DOS001", "202403", {2, 3}, 1000);
         }},
        {"RecalculerEtab", [&] { s.RecalculerEtab("DOS001", "202403", 1, 1000); }},
        {"InvaliderContrat", [&] { s.InvaliderContrat("DOS001", "202403", {2}); }},
        {"InvaliderEtab", [&] { s.InvaliderEtab("DOS001", "202403", 1); }},
        {"BulletinVu", [&] { s.BulletinVu("DOS001", "202403", 2); }},
        {"BulletinNonVu", [&] { s.BulletinNonVu("DOS001", "202403", "2,3"); }},
        {"BulletinEtabVu", [&] { s.BulletinEtabVu("DOS001", "202403", 1); }},
        {"BulletinEtabNonVu", [&] { s.BulletinEtabNonVu("DOS001", "202403", 1); }},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        // Emptied on each round so that the single message expected belongs to this call alone.
        messages.Messages.clear();
        c.Appel();
        EXPECT_EQ(messages.Messages, QStringList{"Le module des bulletins n'est pas encore disponible."});
        // The mark is set once, before the table, so traces pile up over the rounds. The count
        // stays at 1 because each name appears in one row; a second row with the same name would
        // make it 2.
        EXPECT_EQ(TracesDe(QStringLiteral("IServicesBulletin.") + c.Nom + " -> ").size(), 1);
    }
    // Drops the last row's message, without which the final check for no box would fail.
    messages.Messages.clear();
    EXPECT_FALSE(s.BloquerDSNEtab("DOS001", "202403", 1000, 1));
    TOptionsGenerationBulletins options;
    bool valide = false;
    // With nothing generated there is nothing to validate, so this callback must stay uncalled.
    options.SurValidation = [&] { valide = true; };
    EXPECT_EQ(s.GenererBulletins("DOS001", 1000, 1, "202403", 0, options), nullptr);
    EXPECT_FALSE(valide);
    EXPECT_TRUE(messages.Messages.isEmpty());
    // The search text includes the arguments, which pins their order in the trace: file code,
    // period, address, establishment.
    EXPECT_EQ(TracesDe("IServicesBulletin.BloquerDSNEtab -> DOS001 202403 1000 1").size(), 1);
}
