// The per-DSN cache and the session cache over the in-memory data service,
// with every list read counted: each list read once until dropped, each drop
// reloading exactly its lists, the shared reference lists and the service's
// ownership.
#include "dsn/model/cache/BindableDeclCtCaisse.h"
#include "dsn/model/cache/CacheQelPaie.h"
#include "testsupport/dsn/ConformiteServiceQelPaie.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"

#include <QScopeGuard>

#include <map>
#include <set>

// Only the suite's helpers are used here; its suites run with the services.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConformiteGrille);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConformiteService);

namespace {

#define QEL_COMPTEUR_ParId(...)
#define QEL_COMPTEUR_Sauver(...)
#define QEL_COMPTEUR_Ajouter(...)
#define QEL_COMPTEUR_Supprimer(...)
#define QEL_COMPTEUR_Fichier(C, ParId, Fichier, ...)                                                                   \
    std::unique_ptr<TListeEntiteQelPaie<C>> Fichier() override                                                         \
    {                                                                                                                  \
        Compter(#Fichier);                                                                                             \
        return TServiceQelPaieMemoire::Fichier();                                                                      \
    }
#define QEL_COMPTEUR_ParDsn(C, ParId, Fichier, ParDsn, ...)                                                            \
    std::unique_ptr<TListeEntiteQelPaie<C>> ParDsn(qint64 DsnId) override                                              \
    {                                                                                                                  \
        Compter(#ParDsn, DsnId);                                                                                       \
        return TServiceQelPaieMemoire::ParDsn(DsnId);                                                                  \
    }
#define QEL_COMPTEUR_G(C, Colonne) QEL_GRILLE_##C(QEL_COMPTEUR_##Colonne)
#define QEL_COMPTEUR_M(...)

// The in-memory service with every list read counted by operation name
// (and by DSN for the lists of one DSN); an operation named in Echec
// raises instead.
class TServiceCompteur : public TServiceQelPaieMemoire
{
public:
    explicit TServiceCompteur(int* Detruits = nullptr) : FDetruits(Detruits) { }
    ~TServiceCompteur() override
    {
        if (FDetruits)
            ++*FDetruits;
    }

    QEL_OPERATIONS_SERVICE(QEL_COMPTEUR_G, QEL_COMPTEUR_M)

    std::unique_ptr<TEntreprise> RecupEntreprise() override
    {
        Compter("RecupEntreprise");
        return TServiceQelPaieMemoire::RecupEntreprise();
    }
    std::unique_ptr<TQelListe<TListeDeclarationModifContrat>> RecupListeDeclarationModifContratsParDsnId(
        qint64 DsnId) override
    {
        Compter("RecupListeDeclarationModifContratsParDsnId", DsnId);
        return TServiceQelPaieMemoire::RecupListeDeclarationModifContratsParDsnId(DsnId);
    }

    void SauverDeclarationCaisse(const TDeclarationCaisse& E) override
    {
        Compter("SauverDeclarationCaisse");
        TServiceQelPaieMemoire::SauverDeclarationCaisse(E);
    }
    void SauverDeclarationContratCaisse(const TDeclarationContratCaisse& E) override
    {
        Compter("SauverDeclarationContratCaisse");
        TServiceQelPaieMemoire::SauverDeclarationContratCaisse(E);
    }

    std::map<QString, int> Appels;
    std::map<std::pair<QString, qint64>, int> AppelsDsn;
    QString Echec;

private:
    void Compter(const char* Operation, qint64 DsnId = 0)
    {
        const QString nom = QString::fromLatin1(Operation);
        ++Appels[nom];
        ++AppelsDsn[{nom, DsnId}];
        if (nom == Echec)
            throw Exception(QStringLiteral("Lecture impossible"));
    }

    int* FDetruits;
};

// One row of a kind attached to the DSN, put straight into the store.
#define QEL_ESSAI_SEMER(Propriete, Classe, Operation)                                                                  \
    if constexpr (std::is_base_of_v<TEntiteId, Classe>) {                                                              \
        Classe e;                                                                                                      \
        conformite::Attacher(S, e, DsnId);                                                                             \
        S.Semer(e);                                                                                                    \
    }

void SemerUneLigneDeChaque(TServiceQelPaieMemoire& S, qint64 DsnId)
{
    QEL_LISTES_CACHE_DSN(QEL_ESSAI_SEMER)
}

// The number of items of a per-DSN list, by property name.
#define QEL_ESSAI_COMPTER(Propriete, Classe, Operation)                                                                \
    if (Nom == #Propriete)                                                                                             \
        return C.Propriete().Count();

int NombreDans(TCacheDsnDossier& C, const QString& Nom)
{
    QEL_LISTES_CACHE_DSN(QEL_ESSAI_COMPTER)
    return -1;
}

// The number of rows of that kind the store files under the DSN (parents
// made for other kinds' rows included).
template <class C>
int Stockees(const TServiceQelPaieMemoire& S, qint64 DsnId)
{
    if constexpr (std::is_base_of_v<TEntiteId, C>) {
        int n = 0;
        for (const auto& e : S.Lignes<C>())
            n += S.DsnDe(*e) == DsnId ? 1 : 0;
        return n;
    } else
        return -1;
}
#define QEL_ESSAI_STOCKEES(Propriete, Classe, Operation)                                                               \
    if (Nom == #Propriete)                                                                                             \
        return Stockees<Classe>(S, DsnId);

int NombreStockees(const TServiceQelPaieMemoire& S, qint64 DsnId, const QString& Nom)
{
    QEL_LISTES_CACHE_DSN(QEL_ESSAI_STOCKEES)
    return -1;
}

QString Nom(const char* Texte)
{
    return QString::fromLatin1(Texte);
}

class CachesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DsnA = conformite::NouvelleDsn(Service);
        DsnB = conformite::NouvelleDsn(Service);
    }

    TServiceCompteur Service;
    qint64 DsnA = 0;
    qint64 DsnB = 0;
};

// Every one of the 44 lists: its own operation once, with the DSN's Id,
// the rows of that DSN only, the same object on the second read; reading one
// list loads no other.
TEST_F(CachesTest, ChaqueListeDsnLueUneFois)
{
    SemerUneLigneDeChaque(Service, DsnA);
    SemerUneLigneDeChaque(Service, DsnB);
    ASSERT_EQ(TCacheDsnDossier::Listes().size(), 44u);
    TCacheDsnDossier cache(Service);
    cache.SetId(DsnA);
    std::set<QString> operations;
    for (const TListeCacheDsn& l : TCacheDsnDossier::Listes()) {
        SCOPED_TRACE(l.Propriete);
        operations.insert(Nom(l.Operation));
        const std::map<QString, int> avant = Service.Appels;
        EXPECT_EQ(l.Tenue(cache), nullptr);
        l.Lire(cache);
        const void* premiere = l.Tenue(cache);
        ASSERT_NE(premiere, nullptr);
        l.Lire(cache);
        EXPECT_EQ(l.Tenue(cache), premiere);
        std::map<QString, int> attendu = avant;
        ++attendu[Nom(l.Operation)];
        EXPECT_EQ(Service.Appels, attendu);
        EXPECT_EQ((Service.AppelsDsn[{Nom(l.Operation), DsnA}]), 1);
        if (Nom(l.Classe) != u"TListeDeclarationModifContrat") {
            EXPECT_GE(NombreDans(cache, Nom(l.Propriete)), 1);
            EXPECT_EQ(NombreDans(cache, Nom(l.Propriete)), NombreStockees(Service, DsnA, Nom(l.Propriete)));
        }
    }
    EXPECT_EQ(operations.size(), 44u);
}

// Each drop empties exactly its lists, and the next read of those (only)
// goes back to the service.
TEST_F(CachesTest, InvalidationsDuCacheDsn)
{
    struct Cas
    {
        const char* Nom;
        void (TCacheDsnDossier::*Invalider)();
        std::set<QString> Rechargees;
    };
    const std::vector<Cas> cas{
        {"ResultatsCtrl", &TCacheDsnDossier::InvaliderResultatsCtrl, {"ResultatsCtrl"}},
        {"VersementsOps", &TCacheDsnDossier::InvaliderVersementsOps, {"VersementsOps", "ComposantsVersements"}},
        {"ListeDeclarationModifContrats",
         &TCacheDsnDossier::InvaliderListeDeclarationModifContrats,
         {"ListeDeclarationModifContrats"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCacheDsnDossier cache(Service);
        cache.SetId(DsnA);
        // Dropping lists never read does nothing.
        (cache.*c.Invalider)();
        std::map<QString, const void*> tenues;
        for (const TListeCacheDsn& l : TCacheDsnDossier::Listes()) {
            l.Lire(cache);
            tenues[Nom(l.Propriete)] = l.Tenue(cache);
        }
        (cache.*c.Invalider)();
        for (const TListeCacheDsn& l : TCacheDsnDossier::Listes()) {
            SCOPED_TRACE(l.Propriete);
            const bool rechargee = c.Rechargees.count(Nom(l.Propriete)) > 0;
            EXPECT_EQ(l.Tenue(cache) == nullptr, rechargee);
            const int avant = Service.Appels[Nom(l.Operation)];
            l.Lire(cache);
            EXPECT_EQ(Service.Appels[Nom(l.Operation)], avant + (rechargee ? 1 : 0));
            if (!rechargee) {
                EXPECT_EQ(l.Tenue(cache), tenues[Nom(l.Propriete)]);
            }
        }
    }
}

// A failing read leaves the list empty and the next read asks again.
TEST_F(CachesTest, LectureEnEchecRetenteeEnsuite)
{
    TCacheQelPaie cache(&Service, false);
    Service.Echec = QStringLiteral("RecupVersementsParDsnId");
    EXPECT_THROW(cache.GetVersements(DsnA), Exception);
    Service.Echec = QStringLiteral("RecupContrats");
    EXPECT_THROW(cache.Contrats(), Exception);
    Service.Echec.clear();
    EXPECT_EQ(cache.GetVersements(DsnA).Count(), 0);
    EXPECT_EQ(cache.Contrats().Count(), 0);
    EXPECT_EQ(Service.Appels[QStringLiteral("RecupVersementsParDsnId")], 2);
    EXPECT_EQ(Service.Appels[QStringLiteral("RecupContrats")], 2);
    // No company stored: the service's message reaches the reader.
    try {
        cache.Entreprise();
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        EXPECT_FALSE(E.Message().isEmpty());
    }
}

// The client-file lists: one read each however often read; the level's drop
// reloads each of them and every per-DSN list, and leaves the shared
// reference lists.
TEST_F(CachesTest, NiveauDossier)
{
    TEntreprise entreprise;
    Service.Semer(entreprise);
    TContrat contrat;
    Service.Semer(contrat);
    TCacheQelPaie cache(&Service, false);
    struct Lecture
    {
        const char* Operation;
        std::function<const void*()> Lire;
    };
    const std::vector<Lecture> lectures{
#define QEL_ESSAI_LECTURE(Propriete, Classe, Operation)                                                                \
    {#Operation, [&cache] { return (const void*)&cache.Propriete(); }},
        QEL_LISTES_CACHE_DOSSIER(QEL_ESSAI_LECTURE)};
    ASSERT_EQ(lectures.size(), 14u);
    std::vector<const void*> premiers;
    for (const Lecture& l : lectures)
        premiers.push_back(l.Lire());
    for (std::size_t i = 0; i < lectures.size(); ++i) {
        SCOPED_TRACE(lectures[i].Operation);
        EXPECT_EQ(lectures[i].Lire(), premiers[i]);
        EXPECT_EQ(Service.Appels[Nom(lectures[i].Operation)], 1);
    }
    EXPECT_EQ(cache.Contrats().Count(), 1);
    const auto* controles = &cache.DsnControles();
    TCacheDsnDossier* cacheA = &cache.TrouverCacheDsn(DsnA);
    cache.GetVersements(DsnA);

    cache.InvaliderCache(TNiveauCache::tncDossier);
    EXPECT_EQ(cache.CachesDsn(), nullptr);
    for (const Lecture& l : lectures) {
        SCOPED_TRACE(l.Operation);
        l.Lire();
        EXPECT_EQ(Service.Appels[Nom(l.Operation)], 2);
    }
    cache.GetVersements(DsnA);
    EXPECT_EQ(Service.Appels[QStringLiteral("RecupVersementsParDsnId")], 2);
    EXPECT_EQ(&cache.DsnControles(), controles);
    EXPECT_EQ(Service.Appels[QStringLiteral("RecupDsnControles")], 1);
    (void)cacheA;
}

// Per-DSN caches: found by Id on all 64 bits, made once, in the order of
// their making; a drop for a DSN never read makes its empty cache.
TEST_F(CachesTest, CachesDsnTrouvesParId)
{
    TCacheQelPaie cache(&Service, false);
    EXPECT_EQ(cache.CachesDsn(), nullptr);
    auto& versementsA = cache.GetVersements(DsnA);
    auto& versementsB = cache.GetVersements(DsnB);
    EXPECT_NE(&versementsA, &versementsB);
    EXPECT_EQ(&cache.GetVersements(DsnA), &versementsA);
    // Two Ids equal in their low 32 bits are two DSNs.
    const qint64 autre = DsnA + (qint64(1) << 33);
    cache.InvaliderResultatsCtrl(autre);
    ASSERT_NE(cache.CachesDsn(), nullptr);
    std::vector<qint64> ids;
    for (const auto& c : *cache.CachesDsn())
        ids.push_back(c->Id());
    EXPECT_EQ(ids, (std::vector<qint64>{DsnA, DsnB, autre}));
    EXPECT_FALSE(cache.TrouverCacheDsn(autre).EstModifie());
    EXPECT_EQ(Service.Appels[QStringLiteral("RecupResultatCtrlsParDsnId")], 0);
    EXPECT_EQ((Service.AppelsDsn[{QStringLiteral("RecupVersementsParDsnId"), DsnA}]), 1);
}

// The session cache's drops for one DSN reach that DSN's lists only; the
// control results of every DSN go together.
TEST_F(CachesTest, InvalidationsParDsn)
{
    TCacheQelPaie cache(&Service, false);
    const void* ctrlA = &cache.GetResultatsCtrl(DsnA);
    const void* ctrlB = &cache.GetResultatsCtrl(DsnB);
    const void* opsA = &cache.GetVersementsOps(DsnA);
    const void* opsB = &cache.GetVersementsOps(DsnB);
    cache.GetListeDeclarationModifContrats(DsnA);
    cache.InvaliderVersementsOps(DsnA);
    EXPECT_EQ(&cache.GetVersementsOps(DsnB), opsB);
    EXPECT_EQ(&cache.GetResultatsCtrl(DsnA), ctrlA);
    cache.GetVersementsOps(DsnA);
    EXPECT_EQ((Service.AppelsDsn[{QStringLiteral("RecupVersementOpssParDsnId"), DsnA}]), 2);
    cache.InvaliderListeDeclarationModifContrats(DsnA);
    cache.GetListeDeclarationModifContrats(DsnA);
    EXPECT_EQ((Service.AppelsDsn[{QStringLiteral("RecupListeDeclarationModifContratsParDsnId"), DsnA}]), 2);
    cache.InvaliderEnsembleResultatsCtrls();
    cache.GetResultatsCtrl(DsnA);
    cache.GetResultatsCtrl(DsnB);
    EXPECT_EQ((Service.AppelsDsn[{QStringLiteral("RecupResultatCtrlsParDsnId"), DsnA}]), 2);
    EXPECT_EQ((Service.AppelsDsn[{QStringLiteral("RecupResultatCtrlsParDsnId"), DsnB}]), 2);
    (void)ctrlB;
    (void)opsA;
}

// Results stored behind the cache (as a control run does) show only after
// the drop.
TEST_F(CachesTest, ResultatsApresControle)
{
    TCacheQelPaie cache(&Service, false);
    EXPECT_EQ(cache.GetResultatsCtrl(DsnA).Count(), 0);
    TResultatCtrl resultat;
    resultat.SetDsnId(DsnA);
    Service.Semer(resultat);
    EXPECT_EQ(cache.GetResultatsCtrl(DsnA).Count(), 0);
    cache.InvaliderResultatsCtrl(DsnA);
    EXPECT_EQ(cache.GetResultatsCtrl(DsnA).Count(), 1);
}

// The shared reference lists: two caches give the same objects, read once;
// one cache dying leaves the other's lists (and a row held elsewhere) alive;
// the reference level's drop reaches every cache; after the last cache, a
// new one reads afresh.
TEST_F(CachesTest, ListesCommunesPartagees)
{
    TDsnControle controle;
    controle.SetSegment(QStringLiteral("S21.G00.40.001"));
    Service.Semer(controle);
    std::shared_ptr<TDsnControle> tenue;
    {
        auto premier = std::make_unique<TCacheQelPaie>(&Service, false);
        TCacheQelPaie second(&Service, false);
        EXPECT_EQ(&premier->DsnControles(), &second.DsnControles());
        EXPECT_EQ(&premier->ListeDsns(), &second.ListeDsns());
        EXPECT_EQ(&premier->CodesTypePers(), &second.CodesTypePers());
        EXPECT_EQ(Service.Appels[QStringLiteral("RecupDsnControles")], 1);
        tenue = second.DsnControles().Partage(0);
        const void* liste = &second.DsnControles();
        premier.reset();
        EXPECT_EQ(&second.DsnControles(), liste);
        EXPECT_EQ(Service.Appels[QStringLiteral("RecupDsnControles")], 1);

        TCacheQelPaie troisieme(&Service, false);
        EXPECT_EQ(&troisieme.DsnControles(), liste);
        second.InvaliderCache(TNiveauCache::tncCommunStd);
        EXPECT_EQ(tenue->Segment(), QStringLiteral("S21.G00.40.001"));
        troisieme.DsnControles();
        EXPECT_EQ(Service.Appels[QStringLiteral("RecupDsnControles")], 2);
        EXPECT_EQ(&second.DsnControles(), &troisieme.DsnControles());
    }
    TCacheQelPaie apres(&Service, false);
    apres.DsnControles();
    EXPECT_EQ(Service.Appels[QStringLiteral("RecupDsnControles")], 3);
    EXPECT_EQ(tenue->Segment(), QStringLiteral("S21.G00.40.001"));
}

// A declared organism with one declared contract in DSN A, and a row on
// them through the cache.
class BindableDeclCtCaisseTest : public CachesTest
{
protected:
    void SetUp() override
    {
        CachesTest::SetUp();
        TDeclarationCaisse dc;
        dc.SetDsnId(DsnA);
        dc.SetLibelle(QStringLiteral("Caisse A"));
        dc.SetTypeCaisseStr(QStringLiteral("09"));
        Service.AjouterDeclarationCaisse(dc);
        TDeclarationContratCaisse dcc;
        dcc.SetDeclarationCaisseId(dc.Id());
        dcc.SetReference(QStringLiteral("REF1"));
        Service.AjouterDeclarationContratCaisse(dcc);
        Cache = std::make_unique<TCacheQelPaie>(&Service, false);
        Ligne = std::make_unique<TBindableDeclCtCaisse>(*Cache, Cache->GetDeclarationsContratsCaisses(DsnA).Partage(0),
                                                        DsnA);
    }
    int Sauvees(const char* Operation) { return Service.Appels[QString::fromLatin1(Operation)]; }

    std::unique_ptr<TCacheQelPaie> Cache;
    std::unique_ptr<TBindableDeclCtCaisse> Ligne;
};

TEST_F(BindableDeclCtCaisseTest, EcrituresSauveesAussitot)
{
    EXPECT_EQ(&Ligne->DeclCaisse(), Cache->GetDeclarationsCaisses(DsnA).Items(0));
    Ligne->SetLibelle(QStringLiteral("Caisse B"));
    EXPECT_EQ(Sauvees("SauverDeclarationCaisse"), 1);
    EXPECT_EQ(Sauvees("SauverDeclarationContratCaisse"), 0);
    EXPECT_FALSE(Ligne->DeclCaisse().EstModifie());
    EXPECT_FALSE(Ligne->DeclCtCaisse().EstModifie());
    EXPECT_EQ(Service.RecupDeclarationCaissesParDsnId(DsnA)->Items(0)->Libelle(), QStringLiteral("Caisse B"));
    // The same value again saves nothing.
    Ligne->SetReference(QStringLiteral("REF1"));
    EXPECT_EQ(Sauvees("SauverDeclarationContratCaisse"), 0);
    EXPECT_TRUE(Ligne->Ecrire(QStringLiteral("Reference"), QStringLiteral("REF2")));
    EXPECT_EQ(Sauvees("SauverDeclarationContratCaisse"), 1);
    EXPECT_EQ(Service.RecupDeclarationContratCaissesParDsnId(DsnA)->Items(0)->Reference(), QStringLiteral("REF2"));
    EXPECT_FALSE(Ligne->Ecrire(QStringLiteral("DeclCtCaisseId"), QStringLiteral("1")));
    EXPECT_FALSE(Ligne->Ecrire(QStringLiteral("Inconnue"), QStringLiteral("1")));
    Ligne->SetTypeCaisseStr(QStringLiteral("02"));
    EXPECT_EQ(Ligne->GetTypeCaisse(), 2);
}

// A failing save keeps the value and the flag, and passes the error on; the
// next write saves it.
TEST_F(BindableDeclCtCaisseTest, SauvegardeEnEchec)
{
    Service.Echec = QStringLiteral("SauverDeclarationCaisse");
    EXPECT_THROW(Ligne->SetOpsId(QStringLiteral("OPS1")), Exception);
    EXPECT_EQ(Ligne->OpsId(), QStringLiteral("OPS1"));
    EXPECT_TRUE(Ligne->DeclCaisse().EstModifie());
    Service.Echec.clear();
    Ligne->SetPersonnelCouvert(QStringLiteral("01"));
    EXPECT_EQ(Sauvees("SauverDeclarationCaisse"), 2);
    EXPECT_FALSE(Ligne->DeclCaisse().EstModifie());
    EXPECT_EQ(Service.RecupDeclarationCaissesParDsnId(DsnA)->Items(0)->OpsId(), QStringLiteral("OPS1"));
}

// The contract's Id follows its add; an organism missing from the DSN is
// refused.
TEST_F(BindableDeclCtCaisseTest, IdEtOrganismeAbsent)
{
    auto nouveau = std::make_shared<TDeclarationContratCaisse>();
    nouveau->SetDeclarationCaisseId(Ligne->DeclCaisse().Id());
    TBindableDeclCtCaisse ligne(*Cache, nouveau, DsnA);
    EXPECT_EQ(ligne.DeclCtCaisseId(), 0);
    Service.AjouterDeclarationContratCaisse(*nouveau);
    EXPECT_EQ(ligne.DeclCtCaisseId(), nouveau->Id());
    EXPECT_NE(nouveau->Id(), 0);
    auto orphelin = std::make_shared<TDeclarationContratCaisse>();
    orphelin->SetDeclarationCaisseId(Ligne->DeclCaisse().Id());
    EXPECT_THROW(TBindableDeclCtCaisse(*Cache, orphelin, DsnB), Exception);
}

// Dropping the client-file level (or destroying the cache) leaves the row's
// entities alive; the grid model reads and writes by property name.
TEST_F(BindableDeclCtCaisseTest, SurvitAuxListesAbandonneesEtModele)
{
    TModeleBindableDeclCtCaisse modele;
    std::vector<std::unique_ptr<TBindableDeclCtCaisse>> lignes;
    lignes.push_back(std::move(Ligne));
    modele.Remplir(std::move(lignes));
    const int colReference = TBindableDeclCtCaisse::Proprietes().indexOf(QStringLiteral("Reference"));
    EXPECT_TRUE(modele.setData(modele.index(0, colReference), QStringLiteral("REF9")));
    EXPECT_EQ(Sauvees("SauverDeclarationContratCaisse"), 1);
    EXPECT_FALSE(modele.setData(modele.index(0, modele.columnCount() - 1), QStringLiteral("7")));
    Cache->InvaliderCache(TNiveauCache::tncDossier);
    Cache.reset();
    EXPECT_EQ(modele.headerData(colReference, Qt::Horizontal).toString(), QStringLiteral("Reference"));
    EXPECT_EQ(modele.data(modele.index(0, colReference)).toString(), QStringLiteral("REF9"));
    EXPECT_EQ(modele.data(modele.index(0, 0)).toString(), QStringLiteral("Caisse A"));
    EXPECT_FALSE(modele.flags(modele.index(0, modele.columnCount() - 1)) & Qt::ItemIsEditable);
}

// The headless preview, counting its own destruction.
class TPrevisualisationComptee : public TPrevisualisationDsnEnregistreuse
{
public:
    explicit TPrevisualisationComptee(int& Detruites) : FDetruites(Detruites) { }
    ~TPrevisualisationComptee() override { ++FDetruites; }

private:
    int& FDetruites;
};

// A cache owning its service frees it, and with it the preview the service
// made for a report; one not owning it leaves both.
TEST(CachesServiceTest, ProprieteDuService)
{
    int previsualisationsDetruites = 0;
    EnregistrerPrevisualisationDsn(
        [&] { return std::make_unique<TPrevisualisationComptee>(previsualisationsDetruites); });
    const auto fin = qScopeGuard([] { EnregistrerPrevisualisationDsn({}); });
    for (const bool possede : {false, true}) {
        SCOPED_TRACE(possede);
        int detruits = 0;
        previsualisationsDetruites = 0;
        auto* service = new TServiceCompteur(&detruits);
        {
            TCacheQelPaie cache(service, possede);
            EXPECT_EQ(&cache.Service(), service);
            EXPECT_EQ(cache.OwnsService(), possede);
            cache.GetVersements(1);
            cache.Contrats();
            cache.Service().AfficherEdition(QStringLiteral("Bordereau"), QStringLiteral("absent.pdf"), QString(), 0);
        }
        EXPECT_EQ(detruits, possede ? 1 : 0);
        EXPECT_EQ(previsualisationsDetruites, possede ? 1 : 0);
        if (!possede)
            delete service;
        EXPECT_EQ(detruits, 1);
        EXPECT_EQ(previsualisationsDetruites, 1);
    }
}

} // namespace
