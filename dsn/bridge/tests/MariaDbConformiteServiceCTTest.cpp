// The data-service contract's conformance suite on the bridge data service,
// over the stand-in component and its MariaDB bases: the same suite the
// in-memory service passes, with a factory of its own.
#include "dsn/bridge/service/ComposantCT.h"
#include "testsupport/dsn/ServiceCTEssai.h"
#include "testsupport/dsn/ConformiteServiceQelPaie.h"

namespace {

QString& BaseDsnPartagee()
{
    static QString base;
    return base;
}

// One common base and one DSN base for the whole suite (made once: the DSN
// base has some sixty tables); every service starts on emptied tables.
std::unique_ptr<TBasesServiceCT>& BasesSuite()
{
    static std::unique_ptr<TBasesServiceCT> bases;
    return bases;
}

TBasesServiceCT& BasesPartagees()
{
    static const bool pretes = [] {
        BasesSuite() = std::make_unique<TBasesServiceCT>();
        if (!BasesSuite()->Preparer())
            return false;
        BaseDsnPartagee() = BasesSuite()->NouvelleBaseDsn();
        return true;
    }();
    if (!pretes || !BasesSuite())
        throw Exception(QStringLiteral("serveur MariaDB privé absent (QEL_MARIADB_ENV)"));
    return *BasesSuite();
}

// Every row of both bases but the parameters (the DSN base's version, the
// order-number counter); the DSN base is made by the first service.
void Vider(TBasesServiceCT& Bases)
{
    for (const QString& base : {BaseDsnPartagee(), Bases.Commune}) {
        const QStringList tables = Bases.Sql(Bases.Commune,
                                             QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                                            "table_schema = '%1' AND table_name <> 'parametre'")
                                                 .arg(base));
        QStringList sql;
        for (const QString& t : tables)
            sql << QStringLiteral("DELETE FROM `%1`.`%2`").arg(base, t);
        if (!sql.isEmpty())
            Bases.Sql(Bases.Commune, sql.join(QStringLiteral("; ")));
    }
}

// The data access the factory stores rows through that the contract cannot
// add, connected to the bases of the current service.
std::unique_ptr<NetQelDsn::MetierPaieAccesDonneesCT>& AccesSemis()
{
    static std::unique_ptr<NetQelDsn::MetierPaieAccesDonneesCT> acces;
    return acces;
}

// The component objects and the bases go at the end of the tests, while
// the bridge and the application still live: freed by the static
// destructors, after them, they ended the process on a fault.
class TLiberationCT : public ::testing::Environment
{
public:
    void TearDown() override
    {
        AccesSemis().reset();
        BasesSuite().reset();
    }
};
[[maybe_unused]] ::testing::Environment* const LiberationCT =
    ::testing::AddGlobalTestEnvironment(new TLiberationCT);

struct TFabriqueCT
{
    static std::unique_ptr<TServiceQelPaieAbstrait> Creer()
    {
        AccesSemis().reset();
        // Another suite of this program may have made the bridge forget the
        // component.
        if (!TMiddle::TrouverType(NetQelDsn::MetierPaieAccesDonneesCT::NomTypeNet()))
            TBasesServiceCT::EnregistrerComposant();
        TBasesServiceCT& bases = BasesPartagees();
        Vider(bases);
        return bases.Creer(BaseDsnPartagee());
    }

    template <class C>
    static void Semer(TServiceQelPaieAbstrait&, C& E)
    {
        TBasesServiceCT& bases = BasesPartagees();
        if constexpr (std::is_same_v<C, TCodeTypePers>) {
            // The component keeps these codes read-only: the common base's
            // rows are the firm's own.
            const QStringList id = bases.Sql(
                bases.Commune,
                QStringLiteral("INSERT INTO CODE_TYPE_PERS (CTP_CODE, CTP_FORMAT, CTP_LIBELLE) VALUES (%1, %2, "
                               "%3); SELECT LAST_INSERT_ID()")
                    .arg(Guillemets(E.Code()),
                         Guillemets(
                             TCodeTypePers::FormatCtpToString(static_cast<TCodeTypePers::TFormatCtp>(E.Format()))),
                         Guillemets(E.Libelle())));
            ASSERT_EQ(id.size(), 1);
            E.SetId(id.first().toLongLong());
            E.SetEstModifie(false);
        } else {
            // A value list's rows are keyed on rubric, phase and value: the
            // suite's rows, alike but for their Id, get values of their own.
            if constexpr (std::is_same_v<C, TListeDsn>) {
                static int rang = 0;
                E.SetValeur(E.Valeur() + QStringLiteral(" %1").arg(++rang));
            }
            auto& acces = AccesSemis();
            if (!acces) {
                acces = std::make_unique<NetQelDsn::MetierPaieAccesDonneesCT>();
                acces->CreerConnexionMySqlCommunStd(bases.Adresse(), bases.Commune, bases.Serveur.User,
                                                    bases.Serveur.Password);
                acces->CreerConnexionMySqlDossier(bases.Adresse(), BaseDsnPartagee(), bases.Serveur.User,
                                                  bases.Serveur.Password, bases.Ini.fileName(),
                                                  TBasesServiceCT::FichierBase("DSN.STRUCT"));
            }
            using K = TComposantCT<C>;
            const auto objet = K::Vers(E);
            const auto stocke = K::Sauver(*acces, objet.get());
            ASSERT_NE(stocke, nullptr);
            E.Assigner(K::Depuis(stocke.get()).get());
        }
    }

    static QString Guillemets(const QString& Texte)
    {
        return u'\'' + QString(Texte).replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''"))
            + u'\'';
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(MariaDb, ConformiteGrille, TTypesConformiteGrille<TFabriqueCT>, TNomsConformiteGrille);
INSTANTIATE_TYPED_TEST_SUITE_P(MariaDb, ConformiteService, ::testing::Types<TFabriqueCT>);
