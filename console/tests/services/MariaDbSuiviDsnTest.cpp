// DSN tracking rows on the private server: code tables, creation of
// monthly, end-of-contract and cancellation rows, requests, the
// controller's result and the payments synthesis, the controls and the
// deletions. The rows are written and read with the mariadb client; boxes
// are answered through the message-dialog interface; the DSN facade is a
// double that records its calls.

#include "console/gestion/EntDSD.h"
#include "console/gestion/GestionDSD.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/ServicesBulletin.h"
#include "console/serveur/VerrouRestauration.h"
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "console/tests/services/GestionDsnComEssai.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"

using qeltest::BasesConsoleMariaDb;

namespace {

// Matches the ADR_ID spelled out as 9009 in SetUp's INSERT and in the expected facade calls, so
// changing it here means changing those literals too.
constexpr int Adr = 9009;
// The client helpers below spell the same name in lower case, as in "paie_dos009" and
// "dsn_dos009"; the two forms have to change together.
const QString Dos = QStringLiteral("DOS009");

// Each box recorded with its type and buttons, answered with Reponse.
class TBoites : public IQelMessageDlg
{
public:
    // The dialog service keeps a pointer to this object, so a test holds one as a local variable
    // and its destructor clears the registration. Two alive at once would not nest: the first one
    // destroyed would unregister the other.
    TBoites() { QelMessageDlg::EnregistrerImplementation(this); }
    ~TBoites() override { QelMessageDlg::EnregistrerImplementation(nullptr); }
    // A copy's destructor would clear the registration while the registered object is still in
    // use.
    TBoites(const TBoites&) = delete;
    TBoites& operator=(const TBoites&) = delete;
    int Afficher(const QString& AMessage, TMsgDlgType Type, TMsgDlgButtons Boutons, int, quint16, QObject*) override
    {
        Messages << AMessage;
        Types << Type;
        Jeux << Boutons;
        // Reponse only counts for boxes offering a Yes button. An OK-only box gets mrOk, so a
        // false result after such a box comes from the tested code and not from the answer given
        // here.
        return Boutons.Contient(mbYes) ? Reponse : mrOk;
    }
    int Reponse = mrYes;
    // The three lists grow together: the same index in each describes the same box. A test that
    // reads by index must clear the lists it reads between cases.
    QStringList Messages;
    QList<TMsgDlgType> Types;
    QList<TMsgDlgButtons> Jeux;
};

// The DSN facade's double: its calls in order; it may refuse a deletion
// or find a declaration.
class TFacadeDsn : public qeltest::TGestionDsnComEssai
{
public:
    TFacadeDsn()
    {
        DsnAtCorrecte = true;
        DsnAtComptees = false;
        // Registered for as long as the object lives; services called by the test then reach this
        // double through TGestionDsnCom.
        TGestionDsnCom::Enregistrer(this);
    }
    ~TFacadeDsn() override { TGestionDsnCom::Enregistrer(nullptr); }
    TFacadeDsn(const TFacadeDsn&) = delete;
    TFacadeDsn& operator=(const TFacadeDsn&) = delete;

    void SupprimerDsn(const QString& Schema, const QString&, const QString& Periode, qint64 AdrId,
                      qint64 DsnId) override
    {
        // Recorded before the possible throw, so a refused deletion appears in Appels as well.
        // Only the last two parts of the schema name are kept, in lower case: whatever prefix
        // comes before "_dsn_dos009", the text recorded is "dsn_dos009".
        Appels << QStringLiteral("SupprimerDsn %1 %2 %3 %4")
                      .arg(Schema.section(u'_', -2).toLower())
                      .arg(Periode)
                      .arg(AdrId)
                      .arg(DsnId);
        // Throws the base Exception type, which lets a test check that the caller passes the
        // facade's failure on and stops there.
        if (DsnId == DsnEnEchec)
            throw Exception(QStringLiteral("Ce dossier n'a pas été correctement initialisé."));
    }
    std::unique_ptr<IDeclarationContratDsn> RecupDeclarationContratParIndex(const QString&, const QString&,
                                                                            const QString&, qint64 ContratId, qint64,
                                                                            qint64 DsnId) override
    {
        Appels << QStringLiteral("Recup %1 %2").arg(ContratId).arg(DsnId);
        // A null pointer stands for "no declaration found"; an empty declaration object is enough
        // to say that one exists.
        return DsnDeclarant == DsnId ? std::make_unique<IDeclarationContratDsn>() : nullptr;
    }

    QStringList Appels;
    // -1 matches none of the DSN ids used in the tests, so by default no deletion fails and no
    // declaration is found.
    qint64 DsnEnEchec = -1;
    qint64 DsnDeclarant = -1;
};

// Fixture with one dossier, its payroll and DSN bases and two periods, 202403 being the one in
// progress. Tests prepare rows with the client helpers, call the services, then read the tables
// back with the same helpers, so that what is checked is the stored data and not the services' own
// view of it.
class MariaDbSuiviDsn : public BasesConsoleMariaDb
{
protected:
    void SetUp() override
    {
        BasesConsoleMariaDb::SetUp();
        // A fatal assertion inside the base SetUp only leaves that function; without this test the
        // installation would go on after a failed start.
        if (HasFatalFailure())
            return;
        InstallerBases({Dos});
        // The DSN base needs its own installation call, on the same connection, structure folder
        // and prefix; the Dsn helper and GetDossierDsn depend on it.
        TInstallationBases::InstallerBaseDsn(Cnx, DossierStructures(), Dos, Prefixe);
        // The services under test reach the bases through this server object, so its check has to
        // succeed before the test body runs.
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
        // Only 202403 carries the in-progress flag, stored as -1. The second period lets tests
        // show that a request marks one line and leaves the other alone.
        Sup("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (9009, '202403', -1), "
            "(9009, '202402', 0)");
    }
    // These four helpers differ only by the base they address. Each result row comes back as one
    // string with its columns joined by "|", hence expectations such as "202402|0".
    QStringList Paie(const QString& Requete) { return Client(Nom("paie_dos009"), Requete); }
    QStringList Sup(const QString& Requete) { return Client(Nom("c_zovivivazud_paie"), Requete); }
    QStringList Commune(const QString& Requete) { return Client(Nom("c_paieqel"), Requete); }
    QStringList Dsn(const QString& Requete) { return Client(Nom("dsn_dos009"), Requete); }
    // Rows: DSD_ID, ETAB_ID, CTT_ID, DSN_ID, state, nature, scope, type, deposit, linked DSN, blocked.
    QStringList Lignes()
    {
        // Sorting by DSD_ID gives a fixed order to compare lists against. The comment and the
        // visualised flag are not among the columns; a test that needs them has to read them
        // separately.
        return Paie("SELECT DSD_ID, ETAB_ID, CTT_ID, DSN_ID, DSD_I_ETAT, DSD_NATURE, DSD_CHAMP, DSD_TYPE, DSD_DEPOT, "
                    "DSN_LIEE_ID, DSD_B_BLOQUER_CALCUL FROM donnees_zovivivazud_dsn ORDER BY DSD_ID");
    }
    // Inserts a tracking row directly, bypassing the services, so a test can start from a state of
    // its choice. The deposit is fixed at '01', and columns not named take the table's defaults.
    // Texts are pasted between quotes without escaping, so pass plain codes only.
    void Ligne(int Id, int Etab, int Ctt, int DsnId, int Etat, const char* Nature, const char* Champ = "01",
               const char* Type = "01", int Liee = 0, const char* Periode = "202403", int Evt = 0)
    {
        // Each arg() fills the lowest marker still present, so the calls must follow the
        // numbering. The call with three texts fills %6, %7 and %8 in one go, leaving %9 to %11
        // for the linked DSN, the period and the event.
        Paie(QStringLiteral("INSERT INTO donnees_zovivivazud_dsn (DSD_ID, ETAB_ID, CTT_ID, DSN_ID, DSD_I_ETAT, "
                            "DSD_NATURE, DSD_CHAMP, DSD_TYPE, DSN_LIEE_ID, DSD_PERIODE, EVTS_ID, DSD_DEPOT) VALUES "
                            "(%1, %2, %3, %4, %5, '%6', '%7', '%8', %9, '%10', %11, '01')")
                 .arg(Id)
                 .arg(Etab)
                 .arg(Ctt)
                 .arg(DsnId)
                 .arg(Etat)
                 .arg(Nature, Champ, Type)
                 .arg(Liee)
                 .arg(Periode)
                 .arg(Evt));
    }
};

} // namespace

TEST(EntDSD, TablesDeCodesDansLesDeuxSens)
{
    // Natures 1 to 8 map to "01" to "08", for example 7 to "07". Nature 0 has no code, and that
    // absence of code reads back as 0.
    for (int n = 0; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const QString code = TEntDSD::CodeNature(static_cast<TDsdNature>(n));
        EXPECT_EQ(code, n == 0 ? QString() : QStringLiteral("0%1").arg(n));
        EXPECT_EQ(TEntDSD::GetNatureDepuisCode(code), n);
    }
    // Types and events are checked as round trips only: whatever code a value gives has to lead
    // back to the same value, 0 included.
    for (int t = 0; t <= 5; ++t)
        EXPECT_EQ(TEntDSD::GetTypeDepuisCode(TEntDSD::CodeType(static_cast<TEntDSD::TDsdType>(t))), t);
    for (int e = 0; e <= 7; ++e)
        EXPECT_EQ(TEntDSD::GetEvtDeclDepuisCode(TEntDSD::CodeEvt(static_cast<TEntDSD::TDsdEvtDecl>(e))), e);
    // Unlike nature 0, the undefined event does have a code. It is the "00" found in
    // DSD_EVT_DECLENCHEUR for rows created without a triggering event.
    EXPECT_EQ(TEntDSD::CodeEvt(TEntDSD::dsdevNonDefini), "00");
    EXPECT_EQ(TEntDSD::CodeChamp(TEntDSD::dsdcPartielleGene), "03");
    EXPECT_EQ(TEntDSD::CodeDepot(TEntDSD::dsdpdMSA), "02");
    EXPECT_EQ(TEntDSD::GetChampDepuisCode("02"), TEntDSD::dsdcPartielleAgri);
    // Codes are matched exactly: "1" without its zero and " 01" with a space are not repaired, and
    // "00" is no code in these four tables. Unknown codes give 0, the undefined value, without an
    // exception.
    const struct
    {
        const char* Code;
    } Inconnus[] = {{"09"}, {"1"}, {" 01"}, {"xx"}, {"00"}};
    for (const auto& c : Inconnus) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(TEntDSD::GetNatureDepuisCode(c.Code), 0);
        EXPECT_EQ(TEntDSD::GetTypeDepuisCode(c.Code), 0);
        EXPECT_EQ(TEntDSD::GetChampDepuisCode(c.Code), 0);
        EXPECT_EQ(TEntDSD::GetPointDepotDepuisCode(c.Code), 0);
    }
    // "08" is a nature code but lies outside the event table, so the same text gives 8 in one
    // lookup and 0 in the other.
    EXPECT_EQ(TEntDSD::GetEvtDeclDepuisCode("08"), 0);
    EXPECT_EQ(TEntDSD::GetNomNature(dsdnAmorcage), QString::fromUtf8("amorçage"));
    // A nature may have a code and still no name; the caller then gets an empty text, not an
    // exception.
    EXPECT_EQ(TEntDSD::GetNomNature(dsdn03), "");
    EXPECT_EQ(TEntDSD::GetNomType(TEntDSD::dsdtAnnuleEtRemplace), "annule et remplace");
    // A null record is refused with the application's own exception, not read as an empty row.
    EXPECT_THROW(TEntDSD().ChargerPropsDepuisEnreg(nullptr), EQELException);
}

TEST(GestionDSD, FinDeContratAutomatique)
{
    // The rule as the cases pin it: the modality must be "02", the motive filled in and the
    // exclusion empty, and natures 29 and 93 never qualify. Nature 03 is refused only together
    // with motive 032: "03" with "031" gives true, "03" with "032" gives false.
    const struct
    {
        const char* Nom;
        const char* Modalite;
        const char* Nature;
        const char* Motif;
        const char* Exclusion;
        bool Attendu;
    } Cas[] = {
        {"ordinaire", "02", "01", "031", "", true},
        {"nature 03 motif 032", "02", "03", "032", "", false},
        {"nature 03 autre motif", "02", "03", "031", "", true},
        {"nature 29", "02", "29", "031", "", false},
        {"nature 93", "02", "93", "031", "", false},
        {"motif vide", "02", "01", "", "", false},
        {"modalité 01", "01", "01", "031", "", false},
        {"exclusion", "02", "01", "031", "01", false},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(TGestionDSD::VerifierFCTUEnAuto(c.Modalite, c.Nature, c.Motif, c.Exclusion), c.Attendu);
    }
}

TEST_F(MariaDbSuiviDsn, LibellesDeLaBaseCommune)
{
    // A label is found in two steps: DSN_CONTROLE ties a segment to a datatype for a phase, then
    // LISTE_DSN gives the label of a value for that datatype and phase. Both tables need a row for
    // the lookup to succeed.
    Commune("INSERT INTO DSN_CONTROLE (DC_DATATYPE, DC_I_PHASE, DC_SEGMENT) VALUES ('NAT', 3, 'S20.G00.05.001'), "
            "('TYP', 3, 'S20.G00.05.002')");
    Commune("INSERT INTO LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) VALUES ('NAT', 3, '01', "
            "'DSN mensuelle'), ('TYP', 3, '03', 'Annule et remplace')");
    // Called without a phase, the lookups find the phase 3 rows. The result joins code and label:
    // "01" and "DSN mensuelle" give "01 - DSN mensuelle".
    EXPECT_EQ(TEntDSD::ObtenirLibelleNatureDepuisCode("01"), "01 - DSN mensuelle");
    EXPECT_EQ(TEntDSD::ObtenirLibelleTypeDepuisCode("03"), "03 - Annule et remplace");
    // Three ways to miss: a phase with no rows, a value made of quotes and a backslash that must
    // reach the message unchanged, and a field whose segment has no entry in DSN_CONTROLE.
    const struct
    {
        const char* Nom;
        std::function<QString()> Appel;
        const char* Message;
    } Cas[] = {
        {"nature", [] { return TEntDSD::ObtenirLibelleNatureDepuisCode("01", 2); },
         "La valeur 01 pour la nature de la déclaration DSN est introuvable."},
        {"type", [] { return TEntDSD::ObtenirLibelleTypeDepuisCode("\"'\\"); },
         "La valeur \"'\\ pour le type de la déclaration DSN est introuvable."},
        {"champ", [] { return TEntDSD::ObtenirLibelleChampDepuisCode("01"); },
         "La valeur 01 pour le champ de la déclaration DSN est introuvable."},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        // Caught by hand because the message is compared, which EXPECT_THROW would not do.
        // ADD_FAILURE throws nothing, so it cannot end up in the catch block.
        try {
            c.Appel();
            ADD_FAILURE() << "pas d'exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
}

// The monthly creation chooses scope and deposit from the contracts' regime and from the
// memberships. One regime gives a single total row, scope 01; two give two partial rows, the
// general one (scope 03, deposit 01) before the agricultural one (scope 02, deposit 02).
TEST_F(MariaDbSuiviDsn, CreationDesDsnMensuelles)
{
    // Establishments: 1 all "300", 2 mixed, 3 memberships of a type 12 body
    // (in the common base only) and of a type 14 body, 4 nothing, 5 general.
    Paie("INSERT INTO CONTRAT (CTT_ID, ETAB_ID, CTT_RISQUE_REGIME_MAL) VALUES (1, 1, '300'), (2, 1, '300'), "
         "(3, 2, '300'), (4, 2, '200'), (5, 5, '')");
    // Establishment 3 has no contract, so its result rests on the memberships alone. Body 72 is
    // described in the payroll base and body 71 only in the common base; both partial rows are
    // expected, so both bases have to be searched.
    Paie("INSERT INTO ADHESION (ADH_ID, ORG_ID) VALUES (1, 71), (2, 72)");
    Paie("INSERT INTO ADHESION_ETAB (ADH_ID, ETAB_ID) VALUES (1, 3), (2, 3)");
    Paie("INSERT INTO ORGANISME (ORG_ID, ORG_TYPE) VALUES (72, '14')");
    Commune("INSERT INTO ORGANISME (ORG_ID, ORG_TYPE) VALUES (71, '12')");
    // Neant turns the type from 01 into 02; Bloquer writes -1 in the blocking column and shows one
    // warning. Created rows start at state 10. Establishment 4 has neither contract nor
    // membership: the call returns false and writes no row.
    const struct
    {
        const char* Nom;
        int Etab;
        bool Bloquer;
        bool Neant;
        bool Resultat;
        QStringList Lignes; // scope|deposit|type|state|blocked
        int Boites;
    } Cas[] = {
        {"tout en 300", 1, false, false, true, {"01|02|01|10|0"}, 0},
        {"mixte", 2, false, true, true, {"03|01|02|10|0", "02|02|02|10|0"}, 0},
        {"adhésions seules", 3, false, false, true, {"03|01|01|10|0", "02|02|01|10|0"}, 0},
        {"rien", 4, false, false, false, {}, 0},
        {"siège bloqué", 5, true, false, false, {"01|01|01|10|-1"}, 1},
    };
    TBoites boites;
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        // The flag is lowered before each case so that a raised one can only come from the call
        // being tested. Rows need no cleaning, since each case uses its own establishment.
        Sup("UPDATE AVANCEMENT_DOSSIER SET AD_DSN_A_CALCULER = 0");
        boites.Messages.clear();
        EXPECT_EQ(TGestionDSD::CreerDSNMensuelle(Dos, c.Etab, "202403", Adr, c.Bloquer, c.Neant), c.Resultat);
        EXPECT_EQ(Paie(QStringLiteral("SELECT DSD_CHAMP, DSD_DEPOT, DSD_TYPE, DSD_I_ETAT, DSD_B_BLOQUER_CALCUL FROM "
                                      "donnees_zovivivazud_dsn WHERE ETAB_ID = %1 AND DSD_NATURE = '01' AND CTT_ID = 0 "
                                      "AND DSD_EVT_DECLENCHEUR = '00' ORDER BY DSD_ID")
                           .arg(c.Etab)),
                  c.Lignes);
        // The calculation request is raised only if a row was created. Comparing with 0 in SQL
        // keeps the test independent of the value stored for true.
        EXPECT_EQ(Sup("SELECT AD_DSN_A_CALCULER <> 0 FROM AVANCEMENT_DOSSIER WHERE AD_PERIODE = '202403'"),
                  QStringList{c.Resultat ? "1" : "0"});
        EXPECT_EQ(boites.Messages.size(), c.Boites);
    }
    // Reads the box left by the last case, the only one that shows any. Moving the blocked case up
    // the table would empty Messages before this point.
    EXPECT_EQ(boites.Messages.value(0),
              QString::fromUtf8("L'ensemble des établissements doivent être calculés pour calculer l'établissement "
                                "siège"));
    EXPECT_EQ(boites.Types.value(0), mtWarning);
}

TEST_F(MariaDbSuiviDsn, RecalculDUneDsnAccepteeEtLignesDerivees)
{
    Ligne(40, 1, 0, 500, 120, "01");
    // Accepted monthly row with a DSN: a new "03" row linked to it.
    auto e = TGestionDSD::AjouterOuMettreAJourEnreg(Dos, "202403", 1, 0, 0, dsdnMensuelle, TEntDSD::dsdcTotale,
                                                    TEntDSD::dsdtNormale, TEntDSD::dsdpdURSSAF, false,
                                                    TEntDSD::dsdevNonDefini, "");
    ASSERT_TRUE(e);
    // A new id shows that the accepted row was not reused; the full comparison that follows shows
    // it was not modified either.
    EXPECT_GT(e->Id, 40);
    // The caller asked for a normal declaration, yet the new row carries type 03 and linked DSN
    // 500: both come from the accepted row found for the same keys. Its own DSN_ID stays 0 until a
    // DSN has been calculated.
    EXPECT_EQ(
        Lignes(),
        QStringList({"40|1|0|500|120|01|01|01|01|0|0", QStringLiteral("%1|1|0|0|10|01|01|03|01|500|0").arg(e->Id)}));
    // Asked again before it was calculated: the same row, state 10.
    auto encore = TGestionDSD::AjouterOuMettreAJourEnreg(Dos, "202403", 1, 0, 0, dsdnMensuelle, TEntDSD::dsdcTotale,
                                                         TEntDSD::dsdtNormale, TEntDSD::dsdpdURSSAF, true,
                                                         TEntDSD::dsdevNonDefini, "");
    // The pending row is found again although its type is now 03 while the request says normal.
    // Without that, repeated requests would pile up replacements of the same DSN.
    EXPECT_EQ(encore->Id, e->Id);
    EXPECT_EQ(Lignes().size(), 2);
    // Gives the replacement its own DSN, so the chain is now 500 followed by 501, held together by
    // DSN_LIEE_ID.
    Paie(QStringLiteral("UPDATE donnees_zovivivazud_dsn SET DSN_ID = 501 WHERE DSD_ID = %1").arg(e->Id));
    TEntDSD chaine;
    // The entity serves as input and output: its DSN id says where the chain starts, and the call
    // fills the entity with the last row of the chain.
    chaine.IdDsn = 500;
    // The answer is whether some row is linked to the given DSN: the new row points to 500, and
    // nothing points to 501.
    EXPECT_TRUE(TGestionDSD::GetDerniereIdDsnLiee(Dos, 500));
    EXPECT_FALSE(TGestionDSD::GetDerniereIdDsnLiee(Dos, 501));
    EXPECT_TRUE(TGestionDSD::GetEntDerniereDSNLiee(Dos, chaine));
    EXPECT_EQ(chaine.Id, e->Id);
    // Searching by keys gives the replacement, not row 40, although both share establishment,
    // contract, period, nature and scope.
    EXPECT_EQ(TGestionDSD::GetEntDerniereDSN(Dos, 1, 0, 0, "202403", dsdnMensuelle, TEntDSD::dsdcTotale)->Id, e->Id);

    // End of contract: nature 07 on the contract, calculation asked.
    Paie("DELETE FROM donnees_zovivivazud_dsn");
    // Contract 77 has no row in CONTRAT; the creation relies only on the id it receives. Type 03
    // comes from the argument here, as no accepted row remains to derive it from.
    TGestionDSD::CreerDSNFinContrat(Dos, 1, 77, "202403", Adr, TEntDSD::dsdtAnnuleEtRemplace);
    EXPECT_EQ(Paie("SELECT CTT_ID, DSD_NATURE, DSD_CHAMP, DSD_DEPOT, DSD_TYPE, DSD_I_ETAT, DSD_EVT_DECLENCHEUR FROM "
                   "donnees_zovivivazud_dsn"),
              QStringList{"77|07|01|01|03|10|00"});

    // Cancelling a bootstrap row: type 04 linked to its DSN, asked only
    // when the bootstrap row has an id.
    TEntDSD amorcage(3, 0, 0, "202403", dsdnAmorcage, TEntDSD::dsdcTotale, TEntDSD::dsdtNormale, TEntDSD::dsdpdMSA,
                     TEntDSD::dsdevMutation, "12345678900011", 0);
    // This DSN id becomes DSN_LIEE_ID in the cancellation row. Deposit, event and SIRET are
    // carried over from the bootstrap entity.
    amorcage.IdDsn = 800;
    TGestionDSD::CreerDSNAmorcageAnnule(Dos, Adr, amorcage);
    amorcage.Id = 5;
    TGestionDSD::CreerDSNAmorcageAnnule(Dos, Adr, amorcage);
    EXPECT_EQ(Paie("SELECT DSD_NATURE, DSD_TYPE, DSN_LIEE_ID, DSD_I_ETAT, DSD_DEPOT, DSD_EVT_DECLENCHEUR, "
                   "DSD_DERNIER_SIRET_CONNU FROM donnees_zovivivazud_dsn WHERE DSD_NATURE = '08' ORDER BY DSD_ID"),
              QStringList({"08|04|800|0|02|02|12345678900011", "08|04|800|10|02|02|12345678900011"}));
}

TEST_F(MariaDbSuiviDsn, ResultatDuControleurEtCommentaire)
{
    // From states 30, 40 and 50 the state is worked out again: errors give 40, warnings alone 50,
    // neither 30. State 60 stays, though its comment is still written. Lines left by an earlier
    // control or synthesis are removed, the new ones go on top and other text is kept: "note" ends
    // up under the warning line. A lone \n or \r inside that text is preserved as it is.
    const struct
    {
        const char* Nom;
        int Etat;
        int Erreurs;
        int Averts;
        const char* Commentaire;
        int EtatAttendu;
        const char* CommentaireAttendu;
    } Cas[] = {
        {"calculée, erreurs et avertissements", 30, 2, 3, "", 40,
         "Le contrôleur DSN a remonté 2 erreur(s)\r\nLe contrôleur DSN a remonté 3 avertissement(s) non bloquant(s)"},
        {"calculée, avertissements", 30, 0, 1, "note", 50,
         "Le contrôleur DSN a remonté 1 avertissement(s) non bloquant(s)\r\nnote"},
        {"avertie, rien", 50, 0, 0, "Le contrôleur DSN a remonté 1 erreur(s)\r\nSynthèse des versements OPS :", 30, ""},
        {"en erreur, avertissements", 40, 0, 4, "", 50,
         "Le contrôleur DSN a remonté 4 avertissement(s) non bloquant(s)"},
        {"validée, inchangée", 60, 5, 0, "", 60, "Le contrôleur DSN a remonté 5 erreur(s)"},
        {"fins de ligne seules gardées", 30, 1, 0, "a\nb\rc\r\n", 40,
         "Le contrôleur DSN a remonté 1 erreur(s)\r\na\nb\rc\r\n"},
        {"fins de ligne seules, rien", 30, 0, 0, "a\nb\r", 30, "a\nb\r"},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        Paie("DELETE FROM donnees_zovivivazud_dsn");
        Ligne(1, 1, 0, 500, c.Etat, "01");
        // Line breaks are sent as \r and \n escapes, which the server turns back into characters,
        // so the statement stays on one line. The blocking flag is set to -1 to show that the call
        // brings it back to 0, for a validated row as well.
        Paie(QStringLiteral("UPDATE donnees_zovivivazud_dsn SET DSD_MEMO_COMMENTAIRE = '%1', DSD_B_BLOQUER_CALCUL = -1")
                 .arg(QString::fromUtf8(c.Commentaire).replace("\r", "\\r").replace("\n", "\\n")));
        TGestionDSD::MettreAJourResultatCtrl(Dos, 1, c.Erreurs, c.Averts);
        EXPECT_EQ(Paie("SELECT DSD_I_ETAT, DSD_B_BLOQUER_CALCUL FROM donnees_zovivivazud_dsn"),
                  QStringList{QStringLiteral("%1|0").arg(c.EtatAttendu)});
        // Hexadecimal keeps line breaks and accents from being altered on the way through the
        // client. toUpper is needed because HEX() answers in capitals while toHex() gives lower
        // case.
        EXPECT_EQ(Paie("SELECT HEX(DSD_MEMO_COMMENTAIRE) FROM donnees_zovivivazud_dsn").value(0),
                  QString::fromLatin1(QByteArray(c.CommentaireAttendu).toHex().toUpper()));
    }
    // A row id that does not exist is an error, not a silent update of nothing.
    EXPECT_THROW(TGestionDSD::MettreAJourResultatCtrl(Dos, 99, 1, 1), EQELException);

    // A comment with quotes, a backslash and a line break, byte for byte.
    Paie("DELETE FROM donnees_zovivivazud_dsn");
    Ligne(1, 1, 0, 500, 30, "01");
    const QString piege = QString::fromUtf8("a \"b\" 'c' \\d\\\" é\r\nfin\\");
    // UNHEX stores the exact bytes without quoting, so the starting value does not depend on the
    // escaping being tested.
    Paie(QStringLiteral("UPDATE donnees_zovivivazud_dsn SET DSD_MEMO_COMMENTAIRE = UNHEX('%1')")
             .arg(QString::fromLatin1(piege.toUtf8().toHex())));
    // With no errors and no warnings there is nothing to add or remove: the comment has to come
    // back identical after being read and rewritten.
    TGestionDSD::MettreAJourResultatCtrl(Dos, 1, 0, 0);
    EXPECT_EQ(Paie("SELECT HEX(DSD_MEMO_COMMENTAIRE) FROM donnees_zovivivazud_dsn").value(0),
              QString::fromLatin1(piege.toUtf8().toHex().toUpper()));
    // The same through a new row's insertion.
    TEntDSD amorcage(1, 0, 0, QStringLiteral("\\'\""), dsdnAmorcage, TEntDSD::dsdcTotale, TEntDSD::dsdtNormale,
                     TEntDSD::dsdpdMSA, TEntDSD::dsdevNonDefini, piege, 9);
    // The difficult text is passed as the last known SIRET, and the period is made of a backslash
    // and two quotes, so two text columns of the INSERT are tested at once.
    TGestionDSD::CreerDSNAmorcageAnnule(Dos, Adr, amorcage);
    EXPECT_EQ(Paie("SELECT HEX(DSD_DERNIER_SIRET_CONNU), HEX(DSD_PERIODE) FROM donnees_zovivivazud_dsn WHERE "
                   "DSD_NATURE = '08'"),
              QStringList{
                  QString::fromLatin1(piege.toUtf8().toHex().toUpper() + "|" + QByteArray("\\'\"").toHex().toUpper())});
}

// The synthesis takes its payments from the DSN base for the row's own period, not the open one,
// and writes one total per body into the row's comment.
TEST_F(MariaDbSuiviDsn, SyntheseDesVersementsDeLaPeriodeDeLaLigne)
{
    Dsn("INSERT INTO DECLARATION_CAISSE (DC_ID, DC_LIBELLE) VALUES (1, 'URSSAF'), (2, 'Retraite'), (3, 'Vide')");
    // Body 1: both February lines count and the entered amount goes before the calculated one, so
    // 100.5 + 20 = 120.50; the March line of 999 stays out. Body 2 has no period dates, but its
    // payment date falls in February, and with 0 entered the calculated 1234.25 is used. Body 3
    // totals 0.
    Dsn("INSERT INTO VERSEMENT_OPS (DC_ID, VO_DATE_DEB, VO_DATE_FIN, VO_DATE_PAIMENT, VO_R_MONTANT_SAISI, "
        "VO_R_MONTANT_CALC) VALUES (1, '20240201', '20240229', '20240305', 100.5, 90), "
        "(1, '20240201', '20240229', '', 20, 0), (2, '', '', '20240215', 0, 1234.25), (3, '20240201', '20240229', '', "
        "0, "
        "0), (1, '20240301', '20240331', '', 999, 0)");
    // The open period is 202403; the row is a DSN of 202402.
    Ligne(1, 1, 0, 500, 30, "01", "01", "01", 0, "202402");
    // Text already present, to show that the synthesis is added after it.
    Paie("UPDATE donnees_zovivivazud_dsn SET DSD_MEMO_COMMENTAIRE = 'avant'");
    // Run twice on purpose: the second run has to replace the first synthesis, not add another
    // below it.
    TGestionDSD::AjouterSyntheseVersementsOPS(Dos, 1);
    TGestionDSD::AjouterSyntheseVersementsOPS(Dos, 1);
    // Amounts are written the French way, with a decimal comma and grouped thousands. "Vide" has
    // no line because its total is zero.
    const QString attendu = QString::fromUtf8("avant\r\nSynthèse des versements OPS :\r\nURSSAF : 120,50 €\r\n"
                                              "Retraite : 1 234,25 €");
    EXPECT_EQ(Paie("SELECT HEX(DSD_MEMO_COMMENTAIRE) FROM donnees_zovivivazud_dsn").value(0),
              QString::fromLatin1(attendu.toUtf8().toHex().toUpper()));
    EXPECT_THROW(TGestionDSD::AjouterSyntheseVersementsOPS(Dos, 2), EQELException);
}

TEST_F(MariaDbSuiviDsn, DemandesEtVisualisation)
{
    Ligne(1, 1, 0, 0, 30, "01");
    // Validating takes the row from 30 to 60 and asks for the generation on the line of 202403
    // only.
    TGestionDSD::Valider(Dos, Adr, 1);
    EXPECT_EQ(Paie("SELECT DSD_I_ETAT FROM donnees_zovivivazud_dsn"), QStringList{"60"});
    EXPECT_EQ(Sup("SELECT AD_PERIODE, AD_DSN_A_GENERER <> 0 FROM AVANCEMENT_DOSSIER ORDER BY 1"),
              QStringList({"202402|0", "202403|1"}));
    // The second call meets a row already back at 30 and must leave it there without an exception.
    TGestionDSD::AnnulerValidation(Dos, 1);
    TGestionDSD::AnnulerValidation(Dos, 1);
    EXPECT_EQ(Paie("SELECT DSD_I_ETAT FROM donnees_zovivivazud_dsn"), QStringList{"30"});
    EXPECT_THROW(TGestionDSD::AnnulerValidation(Dos, 2), EQELException);
    // Row 1 is the only one present. Unlike the cancelled validation just before, a calculation
    // request with 2 must return without throwing.
    TGestionDSD::DemanderCalcul(Dos, Adr, 2);
    EXPECT_FALSE(TGestionDSD::EstVisualisee(Dos, 1));
    TGestionDSD::MarquerVisualisee(Dos, 1);
    EXPECT_FALSE(TGestionDSD::EstVisualisee(Dos, 1)); // no DSN yet
    // The mark made earlier was kept: once the row has a DSN, it counts as seen without being
    // marked again.
    Paie("UPDATE donnees_zovivivazud_dsn SET DSN_ID = 3");
    EXPECT_TRUE(TGestionDSD::EstVisualisee(Dos, 1));
    // The search goes by DSN_ID, not by row id: DSN 3 leads to row 1, and an unknown DSN gives a
    // null pointer, not an exception.
    EXPECT_EQ(TGestionDSD::GetEnregDepuisDSN(Dos, 4), nullptr);
    EXPECT_EQ(TGestionDSD::GetEnregDepuisDSN(Dos, 3)->FieldByName("DSD_ID")->AsInteger(), 1);
    TGestionDSD::SupprimerEnregDossier(Dos, 1);
    EXPECT_TRUE(Lignes().isEmpty());
}

TEST_F(MariaDbSuiviDsn, ControleAvantCalcul)
{
    // The state of the last DSN decides. 0 and 90 stop with an OK box; 80 announces a deletion and
    // 120 a replacement, each followed by a Yes/No question. With no row, only the question is
    // asked.
    const struct
    {
        const char* Nom;
        // A function, since the cases insert no row, one row or two.
        std::function<void()> Lignes;
        const char* Message;
        bool OuiNon;
        bool Resultat;
    } Cas[] = {
        {"aucune ligne", [] {}, "Confirmez-vous le calcul de la DSN mensuelle ?", true, true},
        {"état 0", [this] { Ligne(1, 1, 0, 0, 0, "01"); },
         "La DSN mensuelle est en cours de calcul.\r\nImpossible de poursuivre l'opération pour le moment.", false,
         false},
        {"état 90", [this] { Ligne(1, 1, 0, 5, 90, "01"); },
         "La DSN mensuelle est en cours de traitement.\r\nImpossible de poursuivre l'opération pour le moment.", false,
         false},
        {"état 80", [this] { Ligne(1, 1, 0, 5, 80, "01"); },
         "La DSN mensuelle présente sera préalablement supprimée.\r\nConfirmez-vous le calcul de la DSN mensuelle ?",
         true, true},
        {"acceptée seule", [this] { Ligne(1, 1, 0, 5, 120, "01"); },
         "La DSN mensuelle étant acceptée, une annule et remplace va être créée\r\nConfirmez-vous le calcul de la DSN "
         "mensuelle ?",
         true, true},
        {"acceptée, dernière de la chaîne acceptée",
         [this] {
             // Row 2 is linked to DSN 5, the DSN of row 1, which makes it the end of the chain.
             // The message then speaks of the replacement and no longer of the first declaration.
             Ligne(1, 1, 0, 5, 120, "01");
             Ligne(2, 1, 0, 6, 120, "01", "01", "03", 5);
         },
         "La DSN mensuelle annule et remplace étant acceptée, une annule et remplace va être créée\r\nConfirmez-vous "
         "le calcul de la DSN mensuelle ?",
         true, true},
        {"acceptée, dernière de la chaîne refusée",
         [this] {
             // Row 1 is accepted, but the end of the chain is at 110, and that is the state that
             // counts: the calculation is refused without a question.
             Ligne(1, 1, 0, 5, 120, "01");
             Ligne(2, 1, 0, 6, 110, "01", "01", "03", 5);
         },
         "La DSN mensuelle annule et remplace n'est pas acceptée.\r\nImpossible de poursuivre l'opération pour le "
         "moment.",
         false, false},
    };
    TBoites boites;
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        Paie("DELETE FROM donnees_zovivivazud_dsn");
        c.Lignes();
        boites.Messages.clear();
        boites.Jeux.clear();
        boites.Types.clear();
        // Set back for each case, because the No check further down leaves mrNo behind.
        boites.Reponse = mrYes;
        EXPECT_EQ(TGestionDSD::ControlerDerniereDSNPourCalcul(Dos, "202403", 1, 0, 0, dsdnMensuelle), c.Resultat);
        EXPECT_EQ(boites.Messages, QStringList{QString::fromUtf8(c.Message)});
        EXPECT_EQ(boites.Jeux.value(0), c.OuiNon ? mbYesNo : TMsgDlgButtons(mbOK));
        EXPECT_EQ(boites.Types.value(0), mtInformation);
        // A No answer can only be tried where a question is asked; the OK-only cases already
        // return false.
        if (c.OuiNon) {
            boites.Reponse = mrNo;
            EXPECT_FALSE(TGestionDSD::ControlerDerniereDSNPourCalcul(Dos, "202403", 1, 0, 0, dsdnMensuelle));
        }
        // The expected value is read from the case's name: names starting with "acceptée" expect
        // true. Renaming a case therefore changes what is tested. It is also true when the end of
        // the chain is at 110, so this call does not answer the same question as the control
        // above.
        EXPECT_EQ(TGestionDSD::VerifierDerniereDSNAccepte(Dos, "202403", 1, 0, 0, dsdnMensuelle),
                  QString(c.Nom).startsWith("acceptée"));
    }
}

TEST_F(MariaDbSuiviDsn, ControlesAvantDevalidation)
{
    TFacadeDsn facade;
    TBoites boites;
    // The texts below end the messages. Those finishing with this question may return true,
    // depending on the answer; the "impossible" ending asks nothing and goes with false.
    const QString confirmer = QString::fromUtf8("Êtes-vous sûr de vouloir dévalider ?");
    const QString supprimees = QString::fromUtf8("\r\nLes DSNs calculées seront supprimées.\r\n") + confirmer;
    const QString annuleEtRemplace =
        QString::fromUtf8("\r\nLes modifications apportées aux bulletins devront être portées dans une DSN annule et "
                          "remplace au plus tard la veille de l’échéance.\r\n")
        + confirmer;
    const QString impossible = QString::fromUtf8(
        "\r\nLa dévalidation des bulletins est impossible en l’absence du statut Acceptée ou Refusée de cette DSN.");
    const auto t = [](const char* Texte) { return QString::fromUtf8(Texte); };
    // The monthly row (contract 0) counts among the contract's rows too.
    const struct
    {
        const char* Nom;
        // As 0 means "no row", this table cannot describe a row that really is in state 0.
        int EtatContrat;   // 0: no contract row
        int EtatMensuelle; // 0: no monthly row
        bool Declaration;
        QString Contrat;
        bool ResultatContrat;
        QString Etab;
        bool ResultatEtab;
        // Facade lookups expected from the contract's control, one per row it examines: 2 when
        // contract 7 and the monthly row both exist, 0 when there are none.
        int Recherches;
    } Cas[] = {
        {"aucune DSN", 0, 0, false, confirmer, true, confirmer, true, 0},
        {"contrat refusé", 110, 0, false, t("Au moins une DSN est refusée pour le salarié.") + supprimees, true,
         t("Au moins une DSN événementielle est refusée.") + supprimees, true, 1},
        {"contrat en calcul, mensuelle présente", 10, 30, false,
         t("Au moins une DSN est en cours de calcul pour le salarié.") + impossible, false,
         t("Au moins une DSN événementielle est en cours de calcul et une DSN mensuelle est présente pour cet "
           "établissement.")
             + impossible,
         false, 2},
        {"déclaration trouvée", 10, 0, true, t("Au moins une DSN est présente pour le salarié.") + supprimees, true,
         t("Au moins une DSN événementielle est en cours de calcul.") + impossible, false, 1},
        {"mensuelle acceptée", 0, 120, false, t("Au moins une DSN est acceptée pour le salarié.") + annuleEtRemplace,
         true, t("Au moins une DSN événementielle est acceptée et La DSN a été acceptée.") + annuleEtRemplace, true, 1},
        {"mensuelle générée", 0, 90, false,
         t("Au moins une DSN est en cours de traitement pour le salarié.") + impossible, false,
         t("Au moins une DSN événementielle est en cours de traitement et La DSN a été générée pour cet "
           "établissement.")
             + impossible,
         false, 1},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        Paie("DELETE FROM donnees_zovivivazud_dsn");
        if (c.EtatContrat)
            Ligne(1, 1, 7, 70, c.EtatContrat, "02");
        if (c.EtatMensuelle)
            Ligne(2, 1, 0, 71, c.EtatMensuelle, "01");
        // 70 is the DSN of the contract's row. When the facade finds a declaration for it, state
        // 10 no longer blocks the contract's control, which offers the deletion instead. The
        // establishment's control looks at the state alone and still refuses.
        facade.DsnDeclarant = c.Declaration ? 70 : -1;
        facade.Appels.clear();
        boites.Messages.clear();
        EXPECT_EQ(TGestionDSD::ControlerDSNsContratPourDevalid(Dos, "202403", "X", 1, 7, Adr), c.ResultatContrat);
        // The establishment's control never asks the facade.
        EXPECT_EQ(facade.Appels.size(), c.Recherches) << facade.Appels.join(',').toStdString();
        EXPECT_EQ(TGestionDSD::ControlerDSNsEtabPourDevalid(Dos, "202403", "E", 1), c.ResultatEtab);
        EXPECT_EQ(facade.Appels.size(), c.Recherches);
        // One box per control, in call order. Reponse is still Yes here, so the false results in
        // the table are the controls' own decision.
        EXPECT_EQ(boites.Messages, QStringList({c.Contrat, c.Etab}));
    }
    // An accepted monthly DSN answered no: refused.
    Paie("DELETE FROM donnees_zovivivazud_dsn");
    Ligne(2, 1, 0, 71, 120, "01");
    boites.Reponse = mrNo;
    EXPECT_FALSE(TGestionDSD::ControlerDSNsEtabPourDevalid(Dos, "202403", "E", 1));
    // 0 is the contract number carried by monthly rows, so it cannot designate a contract and is
    // refused with an exception.
    EXPECT_THROW(TGestionDSD::ControlerDSNsContratPourDevalid(Dos, "202403", "X", 1, 0, Adr), EQELException);
    EXPECT_THROW(TGestionDSD::ControlerDSNPourSuppression(Dos, 99), EQELException);
}

TEST_F(MariaDbSuiviDsn, SuppressionsDesDernieresDsn)
{
    TFacadeDsn facade;
    // Event 5 starts at state 4, which makes a return to 2 visible.
    Paie("INSERT INTO EVENEMENTS (EVTS_ID, EVTS_I_ETAT) VALUES (5, 4)");
    // The five rows share nature 04 and event 5 and differ by one trait each: establishment row,
    // refused contract row, row without a DSN, accepted row, and row of another period.
    Ligne(1, 1, 0, 100, 30, "04", "01", "01", 0, "202403", 5);
    Ligne(2, 1, 7, 101, 110, "04", "01", "01", 0, "202403", 5);
    Ligne(3, 1, 8, 0, 10, "04", "01", "01", 0, "202403", 5);
    Ligne(4, 1, 9, 103, 120, "04", "01", "01", 0, "202403", 5);
    Ligne(5, 1, 7, 104, 30, "04", "01", "01", 0, "202402", 5);
    // -1 as the contract covers the contracts of establishment 1 together with its own row, whose
    // contract is 0.
    TGestionDSD::SupprimerDernieresDSNs(Dos, "202403", Adr, 1, -1, 5, dsdnArretTravail);
    // Contract rows (highest contract first), then the establishment row; a
    // row without DSN reaches no facade; the accepted row stays.
    EXPECT_EQ(facade.Appels,
              QStringList({"SupprimerDsn dsn_dos009 202403 9009 101", "SupprimerDsn dsn_dos009 202403 9009 100"}));
    // Row 4 stays because it is accepted, row 5 because it belongs to 202402. Row 3 had no DSN,
    // yet its tracking row is gone.
    EXPECT_EQ(Paie("SELECT DSD_ID FROM donnees_zovivivazud_dsn ORDER BY 1"), QStringList({"4", "5"}));
    // This deletion leaves the event's state alone, unlike SupprimerDsn below.
    EXPECT_EQ(Paie("SELECT EVTS_I_ETAT FROM EVENEMENTS"), QStringList{"4"});

    // One row: the event back to 2; a facade that fails leaves its row.
    TGestionDSD::SupprimerDsn(Dos, "202402", Adr, 5, 104, 5);
    // The event goes back to 2 even though row 4 still refers to it.
    EXPECT_EQ(Paie("SELECT EVTS_I_ETAT FROM EVENEMENTS"), QStringList{"2"});
    facade.DsnEnEchec = 103;
    // Back to 4, otherwise a wrong reset by the failing call could not be told from the earlier
    // one.
    Paie("UPDATE EVENEMENTS SET EVTS_I_ETAT = 4");
    // The DSN is deleted through the facade before the tracking data is touched. In the reverse
    // order, a failure would leave a DSN that no row refers to any more.
    EXPECT_THROW(TGestionDSD::SupprimerDsn(Dos, "202403", Adr, 4, 103, 5), Exception);
    EXPECT_EQ(Paie("SELECT DSD_ID FROM donnees_zovivivazud_dsn"), QStringList{"4"});
    EXPECT_EQ(Paie("SELECT EVTS_I_ETAT FROM EVENEMENTS"), QStringList{"4"});
}

// Each writing call must check the restore lock before its first effect, whether that is in the
// payroll base, in the period's flags or through the facade.
TEST_F(MariaDbSuiviDsn, VerrouDeRestaurationRefuseChaqueEcriture)
{
    TFacadeDsn facade;
    Paie("INSERT INTO EVENEMENTS (EVTS_ID, EVTS_I_ETAT) VALUES (5, 4)");
    Ligne(1, 1, 0, 100, 30, "04", "01", "01", 0, "202403", 5);
    Ligne(2, 1, 0, 0, 10, "01");
    Paie("INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('BLOQUE_ACCES_RESTAU', '1') "
         "ON DUPLICATE KEY UPDATE PD_VALEUR = '1'");
    // Adds to Lignes() what it leaves out: comment, visualised flag and event state. Without them,
    // several of the refused writes below could go through unnoticed.
    const auto etat = [this] {
        return Lignes()
            + Paie("SELECT DSD_ID, HEX(DSD_MEMO_COMMENTAIRE), DSD_B_VISUALISEE FROM "
                   "donnees_zovivivazud_dsn ORDER BY 1")
            + Paie("SELECT EVTS_I_ETAT FROM EVENEMENTS");
    };
    // Taken once the lock is set. The client reads the tables directly, so the lock does not get
    // in the way of the snapshot.
    const QStringList avant = etat();
    const struct
    {
        const char* Nom;
        std::function<void()> Ecrire;
    } Cas[] = {
        {"nouvelle ligne",
         [] {
             // Establishment 2 has no row, so this would be an insertion.
             TGestionDSD::AjouterOuMettreAJourEnreg(Dos, "202403", 2, 0, 0, dsdnMensuelle, TEntDSD::dsdcTotale,
                                                    TEntDSD::dsdtNormale, TEntDSD::dsdpdURSSAF, false,
                                                    TEntDSD::dsdevNonDefini, QString());
         }},
        {"ligne redemandée",
         [] {
             // Establishment 1 already has row 2 pending at state 10, so this would update an
             // existing row: the other branch of the same method.
             TGestionDSD::AjouterOuMettreAJourEnreg(Dos, "202403", 1, 0, 0, dsdnMensuelle, TEntDSD::dsdcTotale,
                                                    TEntDSD::dsdtNormale, TEntDSD::dsdpdURSSAF, false,
                                                    TEntDSD::dsdevNonDefini, QString());
         }},
        {"état", [] { TGestionDSD::SetEtatDSN(Dos, 2, 20); }},
        {"demande de calcul", [] { TGestionDSD::DemanderCalcul(Dos, Adr, 2); }},
        {"visualisée", [] { TGestionDSD::MarquerVisualisee(Dos, 1); }},
        {"résultat du contrôleur", [] { TGestionDSD::MettreAJourResultatCtrl(Dos, 1, 2, 0); }},
        {"ligne supprimée", [] { TGestionDSD::SupprimerEnregDossier(Dos, 2); }},
        {"DSN supprimée", [] { TGestionDSD::SupprimerDsn(Dos, "202403", Adr, 1, 100, 5); }},
        {"dernières DSN", [] { TGestionDSD::SupprimerDernieresDSNs(Dos, "202403", Adr, 1, -1, 5, dsdnArretTravail); }},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        try {
            c.Ecrire();
            ADD_FAILURE() << "écriture acceptée";
        } catch (const ERestaurationEnCours& e) {
            EXPECT_EQ(e.Details(), "Action impossible, une restauration sur ce dossier est en cours !");
        }
        // Compared after each case, so a write that slipped through before the exception is
        // reported under the right name.
        EXPECT_EQ(etat(), avant);
        // The DSN itself was not deleted either.
        EXPECT_EQ(facade.Appels, QStringList());
        // These flags live in another base and are not part of the snapshot, yet a calculation
        // request would raise one of them.
        EXPECT_EQ(Sup("SELECT AD_DSN_A_CALCULER FROM AVANCEMENT_DOSSIER ORDER BY AD_PERIODE"), QStringList({"0", "0"}));
    }

    // The restore over, the same deletion goes through.
    Paie("UPDATE PARAM_DOSSIER SET PD_VALEUR = '0' WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'");
    // Same arguments as the refused "DSN supprimée" case, which shows that the lock alone had
    // stopped it.
    TGestionDSD::SupprimerDsn(Dos, "202403", Adr, 1, 100, 5);
    EXPECT_EQ(facade.Appels, QStringList{"SupprimerDsn dsn_dos009 202403 9009 100"});
    EXPECT_EQ(Paie("SELECT DSD_ID FROM donnees_zovivivazud_dsn"), QStringList{"2"});
    EXPECT_EQ(Paie("SELECT EVTS_I_ETAT FROM EVENEMENTS"), QStringList{"2"});
}

TEST_F(MariaDbSuiviDsn, ReponsesSansModuleDepuisLesBases)
{
    // Contract 1 at state 0 is not valid, contract 2 at state 10 is; contract 3 does not exist and
    // has to answer false, not throw.
    Paie("INSERT INTO CONTRAT (CTT_ID, CTT_I_ETAT) VALUES (1, 0), (2, 10)");
    IServicesBulletin& s = IServicesBulletin::Instance();
    EXPECT_FALSE(s.EstContratValide(Dos, 1));
    EXPECT_TRUE(s.EstContratValide(Dos, 2));
    EXPECT_FALSE(s.EstContratValide(Dos, 3));
    // Only the line of 202403 gets payslips to calculate; the answer below is 1, not the 2 stored
    // here.
    Sup("UPDATE AVANCEMENT_DOSSIER SET AD_NB_BUL_CALCULER = 2 WHERE AD_PERIODE = '202403'");
    EXPECT_EQ(s.VerifierPresenceBulletinPeriodeSuivante(Adr, "202403"), 1);
    // The period passed is the one looked up: 202402 gives 0 although the following month has
    // payslips waiting.
    EXPECT_EQ(s.VerifierPresenceBulletinPeriodeSuivante(Adr, "202402"), 0);
    // The whole text must be taken as one period value, which no line has. Pasted into the SQL,
    // its OR would match lines and the answer would not be 0.
    EXPECT_EQ(s.VerifierPresenceBulletinPeriodeSuivante(Adr, "202403' OR '1'='1"), 0);
    TQELPaieDossier& base = *ObtenirServeurQELPaie().GetDossier(Dos);
    // No payslip and no advance was inserted, so both answers are false.
    EXPECT_FALSE(s.VerifierPresenceBulletins(base, 45000));
    EXPECT_FALSE(s.VerifierPresenceAcomptes(base, 45000));

    // The DSN base opens on its own structure file.
    Dsn("INSERT INTO VERSEMENT_OPS (DC_ID, VO_R_MONTANT_SAISI) VALUES (4, 12.5)");
    // Written by the client and read back through the server object, which shows that both address
    // the same DSN base.
    auto q =
        ObtenirServeurQELPaie().GetDossierDsn(Dos)->CreerQuery("SELECT DC_ID, VO_R_MONTANT_SAISI FROM VERSEMENT_OPS");
    // Fatal, because the field reads that follow need a current row.
    ASSERT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->FieldByName("DC_ID")->AsInteger(), 4);
    EXPECT_DOUBLE_EQ(q->FieldByName("VO_R_MONTANT_SAISI")->AsFloat(), 12.5);
}
