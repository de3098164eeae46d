// Filing of generated editions through the console's services (a stand-in
// here): the node of the plan code read from the supervisor base, manual
// filing with "-1" without one, the month of an eight-digit period, one
// message per filed document.
#include "reports/output/AppelGedEdition.h"
#include "reports/tests/BasesPlanClassement.h"
#include "reports/tests/ServicesGedEssai.h"
#include "testsupport/MessagesCaptures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The rows set up here cover the answers a plan code can get: JNL has node 1234, RED has -1, ZERO
// has 0, and any other code has no row.
class MariaDbAppelGedEdition : public qeltest::BasesPlanClassement
{
protected:
    void SetUp() override
    {
        BasesPlanClassement::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so it must be checked
        // before the database connections are used.
        if (HasFatalFailure())
            return;
        Ligne(NomSuperviseur, u"JNL"_s, QString(), QString(), 1234, u"Plan/Paie/Journaux"_s);
        Ligne(NomSuperviseur, u"RED"_s, QString(), u"Réduction"_s, -1, QString());
        Ligne(NomSuperviseur, u"ZERO"_s, QString(), QString(), 0, QString());
        // Plain pointers: the base fixture keeps ownership of both connections.
        Services.Superviseur = Superviseur.get();
        Services.Communs = Communs.get();
    }

    struct TNom : INomDocumentEdition
    {
        // The title an edition supplies for itself; tests that pass no such object give the title
        // in the call.
        QString NomDocument() const override { return u"Journal de mars"_s; }
    } Nom;
    qeltest::ServicesGedEssai Services;
};

} // namespace

TEST_F(MariaDbAppelGedEdition, LeNoeudDuPlanOuLeClassementManuel)
{
    // Reponse is what the services answer and what the call must hand back, Appel the one call
    // they must record, Messages the number of messages shown.
    struct TCas
    {
        const char* Nom;
        QString Plan;
        QString Periode;
        QString Reponse;
        QString Appel;
        int Messages;
    };
    // The period is cut to its first six characters: "20250315" is filed as 202503. A node of 0, a
    // node of -1 and a missing row all end in manual filing with -1. An answer of "0" or an empty
    // one still records the call but shows no message.
    const TCas cas[] = {
        {"noeud 1234", u"JNL"_s, u"20250315"_s, u"501"_s,
         u"auto|DOS001|/tmp/j.pdf|1234|Journal|PAIE|202503|TYPEDOC=J"_s, 1},
        {"aucune ligne", u"ABSENT"_s, u"202503"_s, u"502"_s,
         u"manuel|DOS001|/tmp/j.pdf|-1|Journal|PAIE|202503|TYPEDOC=J"_s, 1},
        {"noeud -1", u"RED"_s, u"202503"_s, u"503"_s, u"manuel|DOS001|/tmp/j.pdf|-1|Journal|PAIE|202503|TYPEDOC=J"_s,
         1},
        {"noeud 0", u"ZERO"_s, u"202503"_s, u"504"_s, u"manuel|DOS001|/tmp/j.pdf|-1|Journal|PAIE|202503|TYPEDOC=J"_s,
         1},
        {"rien de classé", u"JNL"_s, u"202503"_s, u"0"_s,
         u"auto|DOS001|/tmp/j.pdf|1234|Journal|PAIE|202503|TYPEDOC=J"_s, 0},
        {"pas de GED", u"JNL"_s, u"202503"_s, QString(), u"auto|DOS001|/tmp/j.pdf|1234|Journal|PAIE|202503|TYPEDOC=J"_s,
         0},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Services lives for the whole test, so the calls of the case before must go.
        Services.Appels.clear();
        Services.Reponse = c.Reponse;
        qeltest::MessagesCaptures messages;
        TAppelGedEdition appel(nullptr, u"DOS001"_s, c.Plan, c.Periode, u"TYPEDOC=J"_s);
        // "AUTRE" is passed here, yet the recorded calls carry PAIE: the argument does not reach
        // the services.
        EXPECT_EQ(appel.AjouterDocumentManuelTest(u"DOS001"_s, u"/tmp/j.pdf"_s, c.Plan, u"Journal"_s, u"AUTRE"_s,
                                                  c.Periode, u"TYPEDOC=J"_s),
                  c.Reponse);
        EXPECT_EQ(Services.Appels, QStringList({c.Appel}));
        EXPECT_EQ(messages.Messages, QStringList(c.Messages, TAppelGedEdition::MessageEnvoi));
    }
}

TEST_F(MariaDbAppelGedEdition, LeChoixDeLaPrevisualisation)
{
    TAppelGedEdition appel(&Nom, u"DOS001"_s, u"JNL"_s, u"20250331"_s, u"TYPEDOC=J"_s);
    qeltest::MessagesCaptures messages;
    // One call per choice: automatic filing uses node 1234, manual filing passes -1 although JNL
    // has a node, and the PDF choice files nothing. The recorded title comes from Nom.
    appel.SurAppelGEDEdition(u"/tmp/GED.PDF"_s, {cuiGEDAuto}, false, true);
    appel.SurAppelGEDEdition(u"/tmp/GED.PDF"_s, {cuiGEDManuelle}, false, true);
    appel.SurAppelGEDEdition(u"/tmp/GED.PDF"_s, {cuiPDF}, false, true);
    EXPECT_EQ(Services.Appels,
              QStringList({u"auto|DOS001|/tmp/GED.PDF|1234|Journal de mars|PAIE|202503|TYPEDOC=J"_s,
                           u"manuel|DOS001|/tmp/GED.PDF|-1|Journal de mars|PAIE|202503|TYPEDOC=J"_s}));
    // Once per filed document, manual filing included.
    EXPECT_EQ(messages.Messages, QStringList(2, TAppelGedEdition::MessageEnvoi));
}

TEST(AppelGedEdition, ClasserFichierDansGEDSansNoeudNeClasseRien)
{
    // No database is needed because the node is given directly. "-1" returns an empty string
    // without reaching the services; "88" is filed and returns 77, the answer the services give
    // when Reponse is not set. The values 1, 45000 and true leave no trace in the recorded call.
    qeltest::ServicesGedEssai services;
    TClassementGEDEdition classement;
    EXPECT_EQ(classement.ClasserFichierDansGED(u"DOS001"_s, u"/tmp/c.pdf"_s, u"-1"_s, u"Contrat"_s, u"PAIE"_s,
                                               u"20250301"_s, QString(), 0, 0, false),
              QString());
    EXPECT_TRUE(services.Appels.isEmpty());
    EXPECT_EQ(classement.ClasserFichierDansGED(u"DOS001"_s, u"/tmp/c.pdf"_s, u"88"_s, u"Contrat"_s, u"PAIE"_s,
                                               u"20250301"_s, u"CTT=4"_s, 1, 45000, true),
              u"77"_s);
    EXPECT_EQ(services.Appels, QStringList({u"auto|DOS001|/tmp/c.pdf|88|Contrat|PAIE|202503|CTT=4"_s}));
}

TEST(AppelGedEdition, SansConsoleRienNestClasse)
{
    // No services registered: no base, nothing filed, no message.
    qeltest::MessagesCaptures messages;
    // With no services object alive, filing answers "0" rather than an empty string, as when
    // nothing could be filed.
    TAppelGedEdition appel(nullptr, u"DOS001"_s, u"JNL"_s, u"202503"_s, QString());
    EXPECT_EQ(
        appel.ClasserDocumentAuto(u"DOS001"_s, u"/tmp/j.pdf"_s, u"JNL"_s, u"J"_s, u"PAIE"_s, u"202503"_s, QString()),
        u"0"_s);
    EXPECT_TRUE(messages.Messages.isEmpty());
}
