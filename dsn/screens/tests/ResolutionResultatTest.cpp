// What a control result is about: the block table of the resolution on a
// small declaration held in memory (every block kind with its parents, ids
// above 32 bits), the same through the shared index, the index kept in step
// with the cache's lists; then which results each kind of tree node lists
// and counts (the resolutions a window keeps from one node change to the
// next included), and the first two columns of the result grid.
#include "dsn/screens/resultats/FiltreResultatsCtrl.h"
#include "dsn/screens/resultats/IndexEntitesDsn.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// These stand for an employee and a contract as the declaration's rows refer to them. They are not
// the rows' own ids: Ct points to Sal through SalarieId 500, while Titre points to the same Sal
// through Sal.Id(). Mixing the two kinds breaks the parent chains that the tables below expect.
constexpr qint64 SalarieId = 500;
constexpr qint64 ContratId = 700;
constexpr qint64 AutreSalarieId = 501;

// The records are members so that a test can name any of them by its id after SetUp has stored it.
// The tests below change a cache or the store, not these members, apart from a record of their
// own.
class ResolutionResultat : public ::testing::Test
{
protected:
    // Parents are stored before their children, because a child's link is set from the parent's
    // Id() and that id is there only once Semer has run. Moving a Semer below the line that reads
    // its record's id would leave the child without its parent.
    void SetUp() override
    {
        Dsn.SetNature(QStringLiteral("01"));
        Dsn.SetEtat(10);
        Dsn.SetPhase(3);
        Etab.SetRs(QStringLiteral("Boulangerie Martin"));
        Etab.SetCode(QStringLiteral("E01"));
        Service.Semer(Etab);
        Service.Semer(Lieu);
        // The declaration carries the establishment's id itself. Block 82 relies on it: a target
        // that is not found there still resolves to Etab.
        Dsn.SetEtablissementId(Etab.Id());
        Service.Semer(Dsn);
        const qint64 d = Dsn.Id();
        Entreprise.SetEtablissementId(Etab.Id());
        Service.Semer(Entreprise);

        Sal.SetDsnId(d);
        Sal.SetSalarieId(SalarieId);
        Sal.SetCode(QStringLiteral("0042"));
        Sal.SetNomFam(QStringLiteral("Martin"));
        Sal.SetPrenom(QStringLiteral("Anne"));
        Service.Semer(Sal);
        // This second employee has no contract, title or stoppage. It lets the node tests check
        // that messages about one employee do not show under the other, and it is where two change
        // cases move a record.
        AutreSal.SetDsnId(d);
        AutreSal.SetSalarieId(AutreSalarieId);
        AutreSal.SetCode(QStringLiteral("0043"));
        Service.Semer(AutreSal);
        // The contract finds its employee by declaration and SalarieId, not by the employee row's
        // id. The payment below does the same with ContratId, so a payment leads to Ct, then from
        // Ct to Sal.
        Ct.SetDsnId(d);
        Ct.SetSalarieId(SalarieId);
        Ct.SetContratId(ContratId);
        Ct.SetEtablissementId(Etab.Id());
        Ct.SetLieuTravailId(Lieu.Id());
        Service.Semer(Ct);
        Vers.SetDsnId(d);
        Vers.SetContratId(ContratId);
        Service.Semer(Vers);
        // The links go one step at a time: Act knows Rem, Rem knows Vers, Vers knows the contract.
        // A message on Act therefore has to climb three levels before it reaches the contract, and
        // a fourth for the employee.
        Rem.SetVersementId(Vers.Id());
        Service.Semer(Rem);
        Act.SetRemunerationId(Rem.Id());
        Service.Semer(Act);
        Prime.SetVersementId(Vers.Id());
        Service.Semer(Prime);
        RB.SetVersementId(Vers.Id());
        Service.Semer(RB);
        Reg.SetVersementId(Vers.Id());
        Service.Semer(Reg);
        BA.SetVersementId(Vers.Id());
        Service.Semer(BA);
        // CBA and CotPro both hang from the base and not from the payment, so they reach Vers only
        // through BA. That is why their expected results contain BA as well.
        CBA.SetBaseAssujettieId(BA.Id());
        Service.Semer(CBA);
        CotPro.SetBaseAssujettieId(BA.Id());
        Service.Semer(CotPro);

        // The body side forms its own tree, with no employee in it: CA under Bdx under Dcc under
        // Caisse, CotEtab under Dcc, and CompVers under VersOps under Caisse.
        Caisse.SetDsnId(d);
        Caisse.SetLibelle(QStringLiteral("URSSAF Île-de-France"));
        Caisse.SetTypeCaisseStr(QStringLiteral("14"));
        Service.Semer(Caisse);
        Dcc.SetDeclarationCaisseId(Caisse.Id());
        // Joined to the Libelle of Caisse, this gives the code column "URSSAF Île-de-France -
        // REF-7" checked in the last test.
        Dcc.SetReference(QStringLiteral("REF-7"));
        Service.Semer(Dcc);
        Bdx.SetDeclarationContratCaisseId(Dcc.Id());
        Service.Semer(Bdx);
        CA.SetBordereauCotisationId(Bdx.Id());
        Service.Semer(CA);
        CotEtab.SetDeclarationContratCaisseId(Dcc.Id());
        Service.Semer(CotEtab);
        VersOps.SetDeclarationCaisseId(Caisse.Id());
        Service.Semer(VersOps);
        CompVers.SetVersementOpsId(VersOps.Id());
        Service.Semer(CompVers);

        // The stoppage is tied to the employee and names no contract, so blocks 60 and 66 resolve
        // to Sal without CT or Etab.
        AT.SetDsnId(d);
        AT.SetSalarieId(SalarieId);
        Service.Semer(AT);
        TPT.SetDeclarationArretId(AT.Id());
        Service.Semer(TPT);
        // Preavis and ST use the declaration with ContratId, whereas Aff, Pen, Anc and Ligne below
        // use the row id Ct.Id(). Both routes must end at the same contract.
        Preavis.SetDsnId(d);
        Preavis.SetContratId(ContratId);
        Service.Semer(Preavis);
        ST.SetDsnId(d);
        ST.SetContratId(ContratId);
        Service.Semer(ST);
        Aff.SetDeclarationContratId(Ct.Id());
        Service.Semer(Aff);
        Pen.SetDeclarationContratId(Ct.Id());
        Service.Semer(Pen);
        Anc.SetDeclarationContratId(Ct.Id());
        Service.Semer(Anc);
        Ligne.SetDeclarationContratId(Ct.Id());
        Service.Semer(Ligne);
        // Modif reaches the employee by SalarieId and Titre by Sal.Id(), so both kinds of employee
        // link are exercised.
        Modif.SetDsnId(d);
        Modif.SetSalarieId(SalarieId);
        Service.Semer(Modif);
        Titre.SetDeclarationSalarieId(Sal.Id());
        Service.Semer(Titre);
        // Contact, Benef, Coords and Oeth belong to the declaration directly. Their expected
        // results hold a single name, since there is no parent to fill in.
        Contact.SetDsnId(d);
        Contact.SetNom(QStringLiteral("Paul Durand"));
        Service.Semer(Contact);
        Benef.SetDsnId(d);
        Benef.SetNom(QStringLiteral("Roux"));
        Service.Semer(Benef);
        Coords.SetDsnId(d);
        Service.Semer(Coords);
        Oeth.SetDsnId(d);
        Service.Semer(Oeth);
    }

    // The references a resolution found, by name, in the table's order.
    static QString Trouves(const TInfosResultatCtrl& I)
    {
        QStringList n;
        // The pointers are compared with null only, so void pointers let records of unrelated
        // types share one table. The order here decides the order of the expected strings: block
        // 23 reads "Bdx CA Dcc Caisse" although Dcc and Caisse are the parents. Moving an entry
        // changes those strings.
        const std::pair<const char*, const void*> refs[] = {{"Etab", I.Etab()},
                                                            {"VersOPS", I.VersOPS()},
                                                            {"Bdx", I.Bdx()},
                                                            {"CA", I.CA()},
                                                            {"Sal", I.Sal()},
                                                            {"ModifSal", I.ModifSal()},
                                                            {"CT", I.CT()},
                                                            {"Vers", I.Vers()},
                                                            {"Rem", I.Rem()},
                                                            {"Prime", I.Prime()},
                                                            {"Act", I.Act()},
                                                            {"RB", I.RB()},
                                                            {"Preavis", I.Preavis()},
                                                            {"Contact", I.Contact()},
                                                            {"Titre", I.Titre()},
                                                            {"Benef", I.BeneficiaireHonoraire()},
                                                            {"Coords", I.CoordsBancairesSpec()},
                                                            {"ST", I.ST()},
                                                            {"BA", I.BA()},
                                                            {"CBA", I.CBA()},
                                                            {"CotPro", I.CotPro()},
                                                            {"Lieu", I.Lieu()},
                                                            {"AffCaisse", I.AffCaisse()},
                                                            {"Pen", I.Pen()},
                                                            {"Anc", I.Anc()},
                                                            {"TPT", I.TPT()},
                                                            {"DeclAT", I.DeclAT()},
                                                            {"CotEtab", I.CotEtab()},
                                                            {"CompVers", I.CompVers()},
                                                            {"Dcc", I.DeclarationContratCaisse()},
                                                            {"Caisse", I.DeclarationCaisse()},
                                                            {"Reg", I.RegularisationPas()},
                                                            {"Ligne", I.LigneService()},
                                                            {"Oeth", I.CpltOeth()}};
        // A reference left null adds no name, so a resolution that finds nothing gives an empty
        // string.
        for (const auto& [nom, p] : refs)
            if (p)
                n << QString::fromLatin1(nom);
        return n.join(u' ');
    }

    TServiceQelPaieMemoire Service;
    TDsnDossier Dsn;
    TEtablissement Etab;
    TLieuTravail Lieu;
    TEntreprise Entreprise;
    TDeclarationSalarie Sal, AutreSal;
    TDeclarationContrat Ct;
    TVersement Vers;
    TRemuneration Rem;
    TActivite Act;
    TPrime Prime;
    TRevenuBrut RB;
    TRegularisationPas Reg;
    TBaseAssujettie BA;
    TCpltBaseAssujettie CBA;
    TCotisationProportionnelle CotPro;
    TDeclarationCaisse Caisse;
    TDeclarationContratCaisse Dcc;
    TBordereauCotisation Bdx;
    TCotisationAgregee CA;
    TCotisationEtablissement CotEtab;
    TVersementOps VersOps;
    TComposantVersement CompVers;
    TDeclarationArretTravail AT;
    TTempsPartielThera TPT;
    TPreavis Preavis;
    TDeclarationSuspensionTravail ST;
    TAffiliationPrev Aff;
    TPenibilite Pen;
    TAnciennete Anc;
    TLigneService Ligne;
    TDeclarationModifSalarie Modif;
    TTitre Titre;
    TContactDsn Contact;
    TBeneficiaireHonoraire Benef;
    TCoordsBancairesSpec Coords;
    TCpltOeth Oeth;
};

TEST_F(ResolutionResultat, EveryBlockFindsItsRecordAndItsParents)
{
    struct Cas
    {
        const char* Segment;
        qint64 Cible;
        // The block is the third group of the path read as a number: S21.G00.40.007 gives 40, and
        // a blank path gives 0. It does not identify a record kind alone, as S21.G93.40.001 also
        // gives 40 but finds Ligne.
        int Bloc;
        const char* Trouves;
    };
    const QString contrat = QStringLiteral("CT Sal Etab");
    // A chain can be read off each row. For S21.G00.53.001 the target is Act, which leads to Rem,
    // Vers, CT and Sal, hence "Etab Sal CT Vers Rem Act". Some blocks accept more than one kind of
    // target: 79 takes the id of CBA, or of BA when no CBA has it, and then CBA stays null.
    const Cas cas[] = {
        {"S21.G00.11.001", Etab.Id(), 11, "Etab"},
        {"S21.G00.15.001", Dcc.Id(), 15, "Dcc Caisse"},
        {"S21.G00.20.005", VersOps.Id(), 20, "VersOPS Caisse"},
        {"S21.G00.22.001", Bdx.Id(), 22, "Bdx Dcc Caisse"},
        {"S21.G00.23.001", CA.Id(), 23, "Bdx CA Dcc Caisse"},
        {"S21.G00.30.001", Sal.Id(), 30, "Sal"},
        {"S21.G00.31.001", Modif.Id(), 31, "Sal ModifSal"},
        {"S21.G00.34.001", Pen.Id(), 34, "Etab Sal CT Pen"},
        {"S21.G00.40.007", Ct.Id(), 40, "Etab Sal CT"},
        {"S21.G00.62.001", Ct.Id(), 62, "Etab Sal CT"},
        {"S21.G00.50.001", Vers.Id(), 50, "Etab Sal CT Vers"},
        {"S21.G00.51.001", Rem.Id(), 51, "Etab Sal CT Vers Rem"},
        {"S21.G00.52.001", Prime.Id(), 52, "Etab Sal CT Vers Prime"},
        {"S21.G00.53.001", Act.Id(), 53, "Etab Sal CT Vers Rem Act"},
        {"S21.G00.54.001", RB.Id(), 54, "Etab Sal CT Vers RB"},
        {"S21.G00.55.001", CompVers.Id(), 55, "VersOPS CompVers Caisse"},
        {"S21.G00.56.001", Reg.Id(), 56, "Etab Sal CT Vers Reg"},
        {"S21.G00.60.001", AT.Id(), 60, "Sal DeclAT"},
        {"S21.G00.63.001", Preavis.Id(), 63, "Etab Sal CT Preavis"},
        {"S21.G00.65.001", ST.Id(), 65, "Etab Sal CT ST"},
        {"S21.G00.66.001", TPT.Id(), 66, "Sal TPT DeclAT"},
        {"S21.G00.70.001", Aff.Id(), 70, "Etab Sal CT AffCaisse"},
        // The adhesion's id is a body contract's; another rubric of 71 an
        // affiliation's.
        {"S21.G00.71.003", Dcc.Id(), 71, "Dcc Caisse"},
        {"S21.G00.71.002", Aff.Id(), 71, "Etab Sal CT AffCaisse"},
        {"S21.G00.78.004", BA.Id(), 78, "Etab Sal CT Vers BA"},
        // No base with that id: it is a contract's.
        {"S21.G00.78.001", Ct.Id(), 78, "Etab Sal CT"},
        {"S21.G00.79.001", CBA.Id(), 79, "Etab Sal CT Vers BA CBA"},
        {"S21.G00.79.001", BA.Id(), 79, "Etab Sal CT Vers BA"},
        {"S21.G00.81.001", CotPro.Id(), 81, "Etab Sal CT Vers BA CotPro"},
        {"S21.G00.82.001", CotEtab.Id(), 82, "Etab CotEtab Dcc Caisse"},
        // An unknown id still gives the declaration's establishment.
        {"S21.G00.82.001", 987654321987LL, 82, "Etab"},
        {"S21.G00.85.001", Lieu.Id(), 85, "Etab Sal CT Lieu"},
        {"S21.G00.86.001", Anc.Id(), 86, "Etab Sal CT Anc"},
        {"S20.G00.07.001", Contact.Id(), 7, "Contact"},
        {"S89.G00.87.001", Titre.Id(), 87, "Sal Titre"},
        {"S89.G00.32.001", Benef.Id(), 32, "Benef"},
        {"S21.G93.40.001", Ligne.Id(), 40, "Etab Sal CT Ligne"},
        {"S21.G00.12.001", Coords.Id(), 12, "Coords"},
        {"S21.G00.13.001", Oeth.Id(), 13, "Oeth"},
        // A record deleted since the control: nothing, no parent.
        {"S21.G00.40.007", Ct.Id() + 1000, 40, ""},
        // The same id cut to 32 bits is another record.
        {"S21.G00.30.001", static_cast<qint32>(Sal.Id()), 30, ""},
        {"S21.G00.06.001", Etab.Id(), 6, ""},
        {"S10.G00.01.001", 0, 1, ""},
        {"  ", Sal.Id(), 0, ""},
        {"", Sal.Id(), 0, ""},
    };
    // The same table runs first without an index, then with one. Both passes share the expected
    // values, so the index may change how a record is found but not which one.
    for (bool avecIndex : {false, true}) {
        TCacheQelPaie cache(&Service, false);
        TIndexEntitesDsn index;
        // One object serves the whole table, so each call must also clear what the previous one
        // found. The row for the deleted contract checks this: it follows the Oeth row and still
        // expects no reference at all.
        TInfosResultatCtrl infos(cache, avecIndex ? &index : nullptr);
        for (const Cas& c : cas) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.Segment).arg(c.Cible).arg(avecIndex).toStdString());
            infos.TrouverEntiteSegment(QString::fromLatin1(c.Segment), c.Cible, Dsn);
            // The block is checked even where no record is found: the deleted contract still gives
            // 40.
            EXPECT_EQ(infos.BlocInt(), c.Bloc);
            EXPECT_EQ(Trouves(infos), QString::fromLatin1(c.Trouves));
        }
        if (avecIndex) {
            // Without this the second pass could succeed while ignoring the index, and the
            // comparison of both ways would prove nothing.
            EXPECT_GT(index.Constructions(), 0);
        }
    }
}

// A blank path is accepted and gives block 0, as the table above shows, but text that is neither
// blank nor shaped like a rubric raises. The two cases differ in the leading letter and in the
// separators.
TEST_F(ResolutionResultat, PathsThatAreNoRubricRaise)
{
    TCacheQelPaie cache(&Service, false);
    TInfosResultatCtrl infos(cache);
    EXPECT_THROW(infos.TrouverEntiteSegment(QStringLiteral("Z21.G00.40"), 1, Dsn), EArgumentException);
    EXPECT_THROW(infos.TrouverEntiteSegment(QStringLiteral("S21-G00-40"), 1, Dsn), EArgumentException);
}

TEST_F(ResolutionResultat, TheIndexFollowsTheCacheList)
{
    TCacheQelPaie cache(&Service, false);
    TIndexEntitesDsn index;
    // A reference and not a copy: the additions and removals below act on the list held by the
    // cache, which is also the one handed to the index.
    auto& contacts = cache.GetContactsDsn(Dsn.Id());
    EXPECT_NE(index.Trouver(contacts, Contact.Id()), nullptr);
    // The count is kept after the first look-up, which had to build. An equal count after the
    // second look-up shows that the answer came from what was already built.
    const int construit = index.Constructions();
    // Found again without building.
    EXPECT_NE(index.Trouver(contacts, Contact.Id()), nullptr);
    EXPECT_EQ(index.Constructions(), construit);

    // A row appended unstored, then given its id by the store.
    auto nouveau = std::make_shared<TContactDsn>();
    nouveau->SetDsnId(Dsn.Id());
    // The row enters the list before AjouterContactDsn gives it an id, and the id is then written
    // into the object in place. The look-up that follows must work with the id as it stands at
    // that moment.
    contacts.Add(nouveau);
    Service.AjouterContactDsn(*nouveau);
    EXPECT_EQ(index.Trouver(contacts, nouveau->Id()), nouveau.get());
    // Removed from the list: no longer found, though still alive here.
    contacts.Extract(nouveau.get());
    EXPECT_EQ(index.Trouver(contacts, nouveau->Id()), nullptr);
    // SetUp stores one contact, so once the new row is extracted, position 0 is Contact. The index
    // has to notice a removal by position as well as one by pointer.
    contacts.Delete(0);
    EXPECT_EQ(index.Trouver(contacts, Contact.Id()), nullptr);

    // A list read again after a drop is indexed afresh.
    auto& resultats = cache.GetResultatsCtrl(Dsn.Id());
    // The base fixture stores no control result, so this look-up runs on an empty list and must
    // give null. It also lets the index see the list before it is dropped.
    EXPECT_EQ(index.Trouver(resultats, 1), nullptr);
    TResultatCtrl r;
    r.SetDsnId(Dsn.Id());
    Service.Semer(r);
    cache.InvaliderResultatsCtrl(Dsn.Id());
    // The list is asked of the cache again instead of going through the earlier reference, so the
    // look-up runs on what was read after the drop, which includes r.
    EXPECT_NE(index.Trouver(cache.GetResultatsCtrl(Dsn.Id()), r.Id()), nullptr);
}

// The rows of one parent through the index: after each change of the list,
// the same rows in the same order as a scan gives.
TEST(IndexEntitesDsnGroupes, EachParentsRowsAsAScanAfterEveryChange)
{
    TQelListe<TPrime> primes;
    // Holds the rows in creation order whatever happens to primes, so lignes[2] is the row with id
    // 3 even after rows were inserted, extracted or deleted.
    std::vector<std::shared_ptr<TPrime>> lignes;
    const auto prime = [&](qint64 Versement) {
        auto p = std::make_shared<TPrime>();
        // The id is computed before the row is pushed, so ids start at 1 and the row with id n is
        // lignes[n - 1].
        p->SetId(qint64(lignes.size()) + 1);
        p->SetVersementId(Versement);
        lignes.push_back(p);
        return p;
    };
    // Gives ids 1 to 5 on payments 1, 2, 1, 3, 1. Payment 1 thus starts with rows "1 3 5", which
    // are not neighbours in the list, so order within a group is tested too.
    for (const qint64 v : {1, 2, 1, 3, 1})
        primes.Add(prime(v));
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer, so
    // the same key function is passed at each call.
    const auto cle = +[](const TPrime& P) -> qint64 { return P.VersementId(); };
    // The ids are joined in list order, so two groups with the same rows in a different order do
    // not compare equal.
    const auto ids = [](const TQelListe<TPrime>& L) {
        QStringList r;
        for (const auto& p : L)
            r << QString::number(p->Id());
        return r.join(u' ');
    };

    TIndexEntitesDsn index;
    struct Etape
    {
        const char* Nom;
        std::function<void()> Changer;
    };
    // The steps build on each other. After the insertion the ids are 7 1 2 3 4 5 6. Extracting
    // lignes[2] removes 3, and deleting position 0 removes 7, leaving 1 2 4 5 6. When row 5 then
    // moves to payment 4, payment 1 keeps row 1 alone. Reordering the steps changes these states.
    const Etape etapes[] = {
        {"as read", [] {}},
        {"a row added", [&] { primes.Add(prime(2)); }},
        {"a row put first", [&] { primes.Insert(0, prime(3)); }},
        {"a row extracted", [&] { primes.Extract(lignes[2].get()); }},
        {"a row deleted", [&] { primes.Delete(0); }},
        // Behind the index's back: the row is seen leaving its payment.
        {"a payment changed in place", [&] { lignes[4]->SetVersementId(4); }},
        {"a row without payment", [&] { primes.Add(prime(0)); }},
        {"cleared", [&] { primes.Clear(); }},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.Nom);
        e.Changer();
        // Payment 9 is never used and payment 0 has no row until the last but one step, so empty
        // groups are asked for as well.
        for (const qint64 v : {0, 1, 2, 3, 9}) {
            SCOPED_TRACE(v);
            // Both results are dereferenced at once, so an empty group has to be an empty list and
            // not a null pointer. The scan is made afresh on the list as it stands now and serves
            // as the reference.
            EXPECT_EQ(ids(*index.SousEnsemble(primes, cle, v)),
                      ids(*primes.SousEnsemble([v](const TPrime& P) { return P.VersementId() == v; })));
        }
    }
    // The view shares the list's rows: they stay alive after the list lets
    // them go.
    primes.Add(prime(5));
    // The last step cleared the list, so the row just added is its sole row and the view must hold
    // exactly that one.
    auto vue = index.SousEnsemble(primes, cle, 5);
    primes.Clear();
    // Stops the test before Items(0) is read from an empty view.
    ASSERT_EQ(vue->Count(), 1);
    EXPECT_EQ(vue->Items(0), lignes.back().get());
}

// ---- The results listed under each node ------------------------------------------

class FiltreResultats : public ResolutionResultat
{
protected:
    // The message text serves as the name of the result: the tests compare lists by joining these
    // texts. The path goes into both Segment and SegmentCdc.
    void AjouterResultat(const QString& Segment, qint64 Cible, TResultatCtrl::TType Type, const QString& Msg)
    {
        TResultatCtrl r;
        r.SetDsnId(Dsn.Id());
        r.SetSegment(Segment);
        r.SetSegmentCdc(Segment);
        r.SetCibleId(Cible);
        r.SetTypeMsg(Type);
        r.SetMsg(Msg);
        Service.Semer(r);
    }

    void SetUp() override
    {
        // The base set-up must come first, because the targets below are ids that exist only once
        // the records are stored.
        ResolutionResultat::SetUp();
        using T = TResultatCtrl::TType;
        // This message appears in no expected list, not even under the nodes that list the most.
        // There are 17 results stored, 9 of them errors, but the full list has 16 with 8 errors.
        AjouterResultat("S10.G00.01.001", 0, T::Erreur, "emetteur");
        AjouterResultat("S21.G00.11.001", Etab.Id(), T::Erreur, "etab");
        AjouterResultat("S21.G00.82.001", CotEtab.Id(), T::Avertissement, "cotetab");
        AjouterResultat("S21.G00.30.001", Sal.Id(), T::Erreur, "sal");
        AjouterResultat("S21.G00.30.001", AutreSal.Id(), T::Erreur, "autresal");
        AjouterResultat("S21.G00.40.007", Ct.Id(), T::Avertissement, "contrat");
        AjouterResultat("S21.G00.50.001", Vers.Id(), T::Information, "versement");
        AjouterResultat("S21.G00.78.004", BA.Id(), T::Information, "base");
        AjouterResultat("S21.G00.22.001", Bdx.Id(), T::Erreur, "bordereau");
        AjouterResultat("S21.G00.60.001", AT.Id(), T::Erreur, "arret");
        AjouterResultat("S21.G00.66.001", TPT.Id(), T::Avertissement, "tpt");
        AjouterResultat("S20.G00.07.001", Contact.Id(), T::Information, "contact");
        AjouterResultat("S89.G00.87.001", Titre.Id(), T::Information, "titre");
        AjouterResultat("S89.G00.32.001", Benef.Id(), T::Information, "honoraire");
        AjouterResultat("S21.G00.15.001", Dcc.Id(), T::Erreur, "organisme");
        AjouterResultat("S21.G00.55.001", CompVers.Id(), T::Erreur, "ops");
        // The path is no rubric, yet the filter must neither raise nor lose the message: it is
        // listed and counted as an error under the nodes that show the full list, and under no
        // narrower one.
        AjouterResultat("XX", 1, T::Erreur, "chemin faux");
    }

    // Cache and index are made anew at each call, so one node's result cannot depend on the node
    // asked before. The counts come back through Compteurs.
    QString Listes(int Genre, const TEntiteBase* Donnee, const TOptionsFiltreResultats& Options,
                   TCompteursResultats& Compteurs)
    {
        TCacheQelPaie cache(&Service, false);
        TIndexEntitesDsn index;
        // The returned pointer is kept in a local for the length of the loop. Dereferencing the
        // call directly in the loop header could release the list before its rows are read.
        const auto liste = FiltrerResultatsCtrl(cache, &index, Dsn, Genre, Donnee, Options, Compteurs);
        QStringList msgs;
        for (const auto& r : *liste)
            msgs << r->Msg();
        return msgs.join(u' ');
    }
};

TEST_F(FiltreResultats, EachNodeKindListsItsMessages)
{
    using namespace GenreNoeudDsn;
    // The stored messages in the order SetUp stores them, without "emetteur". Adding a result to
    // SetUp means revising this string and the counts 8, 3 and 5.
    const QString tout = QStringLiteral(
        "etab cotetab sal autresal contrat versement base bordereau arret tpt contact titre honoraire organisme ops "
        "chemin faux");
    struct Cas
    {
        const char* Nom;
        int Genre;
        const TEntiteBase* Donnee;
        QString Liste;
        // Errors, warnings, information.
        int Err, Avert, Info;
    };
    // GenreNoeudDsn::Entreprise is written in full because the fixture has a member called
    // Entreprise, which hides the name brought in by the using directive. A node without a record
    // can list a whole kind (organismes) or nothing (salarié). A contract lists its own block and
    // leaves "versement" to the payment node, while "base" reaches the payment through BA.
    const Cas cas[] = {
        {"aucun noeud", Aucun, nullptr, tout, 8, 3, 5},
        {"entreprise", GenreNoeudDsn::Entreprise, nullptr, tout, 8, 3, 5},
        {"contacts", Contacts, &Dsn, tout, 8, 3, 5},
        {"établissement", Etablissement, &Etab, "etab cotetab", 1, 1, 0},
        {"salarié", Salarie, &Sal, "sal titre", 1, 0, 1},
        {"salarié sans donnée", Salarie, nullptr, "", 0, 0, 0},
        {"contrat", Contrat, &Ct, "contrat", 0, 1, 0},
        {"contrat exclu", ContratExclu, &Ct, "contrat", 0, 1, 0},
        {"versement", Versement, &Vers, "versement base", 0, 0, 2},
        {"bordereau URSSAF", BordereauUrssaf, &Dcc, "bordereau", 1, 0, 0},
        {"organismes", OrganismesProtection, nullptr, "organisme", 1, 0, 0},
        {"versements OPS", VersementsOps, nullptr, "ops", 1, 0, 0},
        {"honoraires", Honoraires, nullptr, "honoraire", 0, 0, 1},
        {"destinataires", Destinataires, nullptr, "", 0, 0, 0},
        {"liste d'arrêts du salarié", ArretsTravail, &Sal, "arret tpt", 1, 1, 0},
        {"liste d'arrêts d'un autre", ArretsTravail, &AutreSal, "", 0, 0, 0},
        {"arrêt", ArretTravail, &AT, "arret tpt", 1, 1, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCompteursResultats n;
        // The empty braces give the default options, which show the three severities: "versement
        // base", for instance, is made of information messages.
        EXPECT_EQ(Listes(c.Genre, c.Donnee, {}, n), c.Liste);
        EXPECT_EQ(n.CptErr, c.Err);
        EXPECT_EQ(n.CptAvert, c.Avert);
        EXPECT_EQ(n.CptInfo, c.Info);
        // No message carries the seen mark here, so this count stays at zero.
        EXPECT_EQ(n.CptCorrig, 0);
    }
}

// A node looks up the records of the messages on its own blocks only: the
// employee node reads the employees' list, never the payments' or the
// contracts' (thousands of messages would otherwise each walk their chain).
TEST_F(FiltreResultats, ANodeLooksUpOnlyTheRecordsOfItsBlocks)
{
    struct Cas
    {
        const char* Nom;
        int Genre;
        const TEntiteBase* Donnee;
        // The lists indexed.
        int Index;
    };
    // The expected numbers are how many lists get indexed, not how many messages are read. For the
    // employee node, "sal" and "autresal" share the employees' list and "titre" needs the titles'
    // list, hence 2. For the statement node, the chain Bdx, Dcc, Caisse gives 3. Adding a result
    // on another block can change the 18.
    const Cas cas[] = {
        {"salarié", GenreNoeudDsn::Salarie, &Sal, 2},
        {"bordereau URSSAF", GenreNoeudDsn::BordereauUrssaf, &Dcc, 3},
        // A payment lists the messages of any block that resolves to it.
        {"versement", GenreNoeudDsn::Versement, &Vers, 18},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCacheQelPaie cache(&Service, false);
        TIndexEntitesDsn index;
        TCompteursResultats n;
        // The list and the counts are not looked at; the call is made for the work it causes in
        // the index.
        FiltrerResultatsCtrl(cache, &index, Dsn, c.Genre, c.Donnee, {}, n);
        EXPECT_EQ(index.Constructions(), c.Index);
    }
}

TEST_F(FiltreResultats, SeverityBoxesAndSeenMessages)
{
    TCacheQelPaie cache(&Service, false);
    // Marks live on the cached objects: mark "sal" and "contrat" seen.
    for (const auto& r : cache.GetResultatsCtrl(Dsn.Id()))
        if (r->Msg() == u"sal" || r->Msg() == u"contrat")
            r->SetTag(1);
    struct Cas
    {
        const char* Nom;
        TOptionsFiltreResultats Options;
        const char* Liste;
    };
    // The flags are errors, warnings, information, then hiding of seen messages. With the first
    // three set and the fourth too, "sal" and "contrat" drop out because they were marked above,
    // which leaves "etab cotetab".
    const Cas cas[] = {
        {"tout", {true, true, true, false}, "etab cotetab sal contrat"},
        {"erreurs seules", {true, false, false, false}, "etab sal"},
        {"avertissements seuls", {false, true, false, false}, "cotetab contrat"},
        {"rien de coché", {false, false, false, false}, ""},
        {"vus masqués", {true, true, true, true}, "etab cotetab"},
    };
    // Under the establishment and its employee's nodes together: the
    // company node lists everything, so take a node list that is short.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCompteursResultats n;
        TIndexEntitesDsn index;
        QStringList msgs;
        // The nodes are visited in this order and their messages appended, so the expected strings
        // read establishment, employee, contract.
        for (auto [genre, donnee] :
             std::vector<std::pair<int, const TEntiteBase*>>{{GenreNoeudDsn::Etablissement, &Etab},
                                                             {GenreNoeudDsn::Salarie, &Sal},
                                                             {GenreNoeudDsn::Contrat, &Ct}}) {
            TCompteursResultats un;
            const auto liste = FiltrerResultatsCtrl(cache, &index, Dsn, genre, donnee, c.Options, un);
            // "titre" is also listed under the employee node. It is left out so that the expected
            // strings show errors and warnings only.
            for (const auto& r : *liste)
                if (r->Msg() != u"titre")
                    msgs << r->Msg();
            n.CptErr += un.CptErr;
            n.CptAvert += un.CptAvert;
            n.CptCorrig += un.CptCorrig;
        }
        EXPECT_EQ(msgs.join(u' '), QString::fromLatin1(c.Liste));
        // The counts do not follow the boxes: a seen error is both.
        EXPECT_EQ(n.CptErr, 2);
        // The two errors are "etab" and "sal", the two warnings "cotetab" and "contrat", and the
        // seen ones "sal" and "contrat". These totals hold even for the case where no box is
        // ticked and the list is empty.
        EXPECT_EQ(n.CptAvert, 2);
        EXPECT_EQ(n.CptCorrig, 2);
    }
}

// The window keeps its messages resolved from one node change to the next:
// going round every kind of node twice with the same kept resolutions lists
// and counts what a filter of its own lists and counts.
TEST_F(FiltreResultats, KeptResolutionsListWhatAFreshFilterLists)
{
    using namespace GenreNoeudDsn;
    // Nodes of the same kind with different records, and nodes with and without a record, are
    // mixed on purpose: a kept resolution must not carry the previous node's selection into the
    // next one.
    const std::pair<int, const TEntiteBase*> noeuds[] = {
        {Salarie, &Sal},          {Aucun, nullptr},
        {Etablissement, &Etab},   {Salarie, &AutreSal},
        {Contrat, &Ct},           {ContratExclu, &Ct},
        {Versement, &Vers},       {BordereauUrssaf, &Dcc},
        {Contacts, &Dsn},         {OrganismesProtection, nullptr},
        {VersementsOps, nullptr}, {Honoraires, nullptr},
        {ArretsTravail, &Sal},    {ArretsTravail, &AutreSal},
        {ArretTravail, &AT},      {Salarie, nullptr},
    };
    TCacheQelPaie cache(&Service, false);
    TIndexEntitesDsn index;
    // It is given a pointer to the index, so the index is declared before it and outlives it.
    TResultatsResolus resolus(&index);
    // Warnings are hidden but still counted, so a list and its counts can differ. The
    // establishment gives "etab | 1 1 0 0": one message shown, one warning counted.
    const TOptionsFiltreResultats options{true, false, true, false};
    // The return type is spelled out because, depending on Qt's build settings, adding strings can
    // yield a temporary builder expression instead of a QString.
    const auto texte = [](const TQelListe<TResultatCtrl>& L, const TCompteursResultats& N) -> QString {
        QStringList msgs;
        for (const auto& r : L)
            msgs << r->Msg();
        return msgs.join(u' ')
            + QStringLiteral(" | %1 %2 %3 %4").arg(N.CptErr).arg(N.CptAvert).arg(N.CptInfo).arg(N.CptCorrig);
    };
    // The first round fills the kept resolutions, and the second asks for nodes whose messages are
    // already resolved.
    for (int tour = 0; tour < 2; ++tour) {
        for (const auto& [genre, donnee] : noeuds) {
            SCOPED_TRACE(::testing::Message() << "tour " << tour << ", genre " << genre);
            TCompteursResultats attendu, obtenu;
            // The fresh filter has an index of its own, so it borrows nothing from the kept one.
            // Both read the same cache, so a difference can only come from what was kept.
            TIndexEntitesDsn propre;
            const auto frais = FiltrerResultatsCtrl(cache, &propre, Dsn, genre, donnee, options, attendu);
            const auto garde = resolus.Filtrer(cache, Dsn, genre, donnee, options, obtenu);
            EXPECT_EQ(texte(*garde, obtenu), texte(*frais, attendu));
        }
    }
}

// A node change with nothing changed resolves no message again; each
// message is resolved once, when a node first lists its block.
TEST_F(FiltreResultats, ANodeChangeResolvesNothingAgainWhenNothingChanged)
{
    TCacheQelPaie cache(&Service, false);
    TIndexEntitesDsn index;
    TResultatsResolus resolus(&index);
    TCompteursResultats n;
    resolus.Filtrer(cache, Dsn, GenreNoeudDsn::Salarie, &Sal, {}, n);
    // "sal", "autresal" and "titre": the employee node's blocks only.
    EXPECT_EQ(resolus.Resolutions(), 3);
    // Another employee but the same blocks: the messages were resolved at the first call,
    // whichever employee they concern, so only the selection is done again and the count stays at
    // 3.
    const auto liste = resolus.Filtrer(cache, Dsn, GenreNoeudDsn::Salarie, &AutreSal, {}, n);
    EXPECT_EQ(resolus.Resolutions(), 3);
    ASSERT_EQ(liste->Count(), 1);
    EXPECT_EQ(liste->Items(0)->Msg(), u"autresal");
    // The seen mark is no change: it is read again at every filter.
    liste->Items(0)->SetTag(1);
    // With the fourth flag set the marked message is hidden, yet it is still counted as seen.
    resolus.Filtrer(cache, Dsn, GenreNoeudDsn::Salarie, &AutreSal, {true, true, true, true}, n);
    EXPECT_EQ(n.CptCorrig, 1);
    EXPECT_EQ(resolus.Resolutions(), 3);
    // The establishment's two messages, then nothing more.
    resolus.Filtrer(cache, Dsn, GenreNoeudDsn::Etablissement, &Etab, {}, n);
    resolus.Filtrer(cache, Dsn, GenreNoeudDsn::Salarie, &Sal, {}, n);
    // 3 for the employee node plus "etab" and "cotetab" makes 5. Going back to Sal adds none.
    EXPECT_EQ(resolus.Resolutions(), 5);
}

// Whatever a kept resolution came from changes between two node changes:
// the next one lists what the lists say now.
TEST_F(FiltreResultats, KeptResolutionsFollowEveryChangeOfTheirSources)
{
    const qint64 d = Dsn.Id();
    // Adds the row to the cached list and not to the store, so the change is gone with that case's
    // cache and the next case does not see "ajout".
    const auto ajouter = [d](TQelListe<TResultatCtrl>& L, qint64 Cible, const char* Msg) {
        auto r = std::make_shared<TResultatCtrl>();
        r->SetDsnId(d);
        r->SetSegment(QStringLiteral("S21.G00.30.001"));
        r->SetCibleId(Cible);
        r->SetMsg(QString::fromLatin1(Msg));
        L.Add(r);
    };
    struct Cas
    {
        const char* Nom;
        int Genre;
        const TEntiteBase* Donnee;
        QString Avant, Apres;
        // The changes are of different kinds: a row leaves or joins a list, a field changes inside
        // a row while its list stays the same, or the store changes and the cache is dropped. A
        // kept resolution that watched the lists' contents alone would miss the second kind.
        std::function<void(TCacheQelPaie&)> Changer;
    };
    // A new cache per case; the last two change the store, so they come last.
    const Cas cas[] = {
        {"salarié retiré de la liste", GenreNoeudDsn::Salarie, &Sal, "sal titre", "",
         [&](TCacheQelPaie& C) {
             auto& l = C.GetDeclarationsSalaries(d);
             // The removed employee is the target of "sal" and the parent of "titre", so both
             // messages leave the node even though the title row itself is untouched.
             l.Delete(l.TrouverIndex(Sal.Id()));
         }},
        {"titre rattaché à l'autre salarié", GenreNoeudDsn::Salarie, &Sal, "sal titre", "sal",
         [&](TCacheQelPaie& C) { C.GetTitres(d).Trouver(Titre.Id())->SetDeclarationSalarieId(AutreSal.Id()); }},
        {"contrat exclu", GenreNoeudDsn::Contrat, &Ct, "contrat", "",
         [&](TCacheQelPaie& C) {
             auto& l = C.GetDeclarationsContrats(d);
             l.Extract(l.Trouver(Ct.Id()));
         }},
        {"arrêt rendu à l'autre salarié", GenreNoeudDsn::ArretsTravail, &Sal, "arret tpt", "",
         [&](TCacheQelPaie& C) { C.GetDeclarationsArrets(d).Trouver(AT.Id())->SetSalarieId(AutreSalarieId); }},
        {"résultat ajouté", GenreNoeudDsn::Salarie, &AutreSal, "autresal", "autresal ajout",
         [&](TCacheQelPaie& C) { ajouter(C.GetResultatsCtrl(d), AutreSal.Id(), "ajout"); }},
        {"résultats relus après un contrôle", GenreNoeudDsn::Salarie, &AutreSal, "autresal", "autresal relu",
         [&](TCacheQelPaie& C) {
             // Here the result goes to the store, where the cached list does not show it until
             // InvaliderResultatsCtrl makes the cache read again. Without that call the expected
             // "relu" would not be listed.
             TResultatCtrl r;
             r.SetDsnId(d);
             r.SetSegment(QStringLiteral("S21.G00.30.001"));
             r.SetCibleId(AutreSal.Id());
             r.SetMsg(QStringLiteral("relu"));
             Service.Semer(r);
             C.InvaliderResultatsCtrl(d);
         }},
        {"dossier relu sans le salarié", GenreNoeudDsn::Salarie, &Sal, "sal titre", "",
         [&](TCacheQelPaie& C) {
             // The row is deleted in the store first and the cache dropped after, so that the next
             // read finds the employee gone. The node still passes the fixture's Sal, whose id no
             // longer matches a row.
             auto& lignes = Service.Lignes<TDeclarationSalarie>();
             lignes.Delete(lignes.TrouverIndex(Sal.Id()));
             C.InvaliderCache(TNiveauCache::tncDossier);
         }},
    };
    const auto messages = [this](TResultatsResolus& R, TCacheQelPaie& C, int Genre, const TEntiteBase* Donnee) {
        TCompteursResultats n;
        QStringList msgs;
        const auto liste = R.Filtrer(C, Dsn, Genre, Donnee, {}, n);
        for (const auto& r : *liste)
            msgs << r->Msg();
        return msgs.join(u' ');
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCacheQelPaie cache(&Service, false);
        TIndexEntitesDsn index;
        TResultatsResolus resolus(&index);
        // This first call is what fills the kept resolutions. Without it, the check after the
        // change would run on nothing kept and could not show a stale answer.
        EXPECT_EQ(messages(resolus, cache, c.Genre, c.Donnee), c.Avant);
        // Another node between: its messages are resolved and kept too.
        messages(resolus, cache, GenreNoeudDsn::Versement, &Vers);
        c.Changer(cache);
        EXPECT_EQ(messages(resolus, cache, c.Genre, c.Donnee), c.Apres);
    }
}

TEST_F(FiltreResultats, CodeColumnAndBlockPicture)
{
    TCacheQelPaie cache(&Service, false);
    TInfosResultatCtrl infos(cache);
    struct Cas
    {
        const char* Segment;
        qint64 Cible;
        // A QString and not a plain text as in the other tables, because several labels come from
        // Sal.LibAffichage() at run time.
        QString Code;
        int Image;
    };
    // The label follows the record found: records tied to an employee show the employee, and those
    // of a body show its name and reference. The picture depends on more than the block number,
    // since 71 gives 7 for Dcc but 4 for Aff. In the last row nothing is found, so the path itself
    // is the label while the block still gives picture 4.
    const Cas cas[] = {
        {"S21.G00.06.001", 0, "Boulangerie Martin", 0},
        {"S20.G00.07.001", Contact.Id(), "Paul Durand", 9},
        {"S21.G00.11.001", Etab.Id(), "E01 - Boulangerie Martin", 1},
        {"S21.G00.15.001", Dcc.Id(), "URSSAF Île-de-France - REF-7", 8},
        {"S21.G00.30.001", Sal.Id(), Sal.LibAffichage(), 2},
        {"S21.G00.40.007", Ct.Id(), Sal.LibAffichage(), 4},
        {"S21.G00.60.001", AT.Id(), Sal.LibAffichage(), 5},
        {"S21.G00.71.003", Dcc.Id(), "URSSAF Île-de-France - REF-7", 7},
        {"S21.G00.71.002", Aff.Id(), Sal.LibAffichage(), 4},
        {"S89.G00.87.001", Titre.Id(), Sal.LibAffichage(), 20},
        {"S21.G00.40.007", 1, "S21.G00.40.007", 4},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Segment);
        // Must run before the two checks, as both the label and the picture are read from what
        // this call leaves in infos.
        infos.TrouverEntiteSegment(QString::fromLatin1(c.Segment), c.Cible, Dsn);
        EXPECT_EQ(LibelleCibleResultat(cache, infos, QString::fromLatin1(c.Segment)), c.Code);
        EXPECT_EQ(ImageBlocResultat(infos), c.Image);
    }
}

} // namespace
