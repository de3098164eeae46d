#include "dsn/bridge/standin/donnees/ConstructeurDeclarationDsn.h"

#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/tables/BaseDsn.h"
#include "foundation/checks/CleLuhn.h"
#include "foundation/checks/NumeroSecu.h"

#include <QDate>
#include <QHash>
#include <QRandomGenerator>

#include <array>
#include <memory>
#include <stdexcept>

namespace {

// A block kind and where it hangs: once for the file (parent empty), once
// per DSN ("Dsn"), once per employee of a DSN ("Salarie"), or under each row
// of another block; Nombre rows each time, for one parent in UnSur.
struct TBloc
{
    const char* Classe;
    const char* Parent;
    int Nombre;
    int UnSur;
};

// The rows of the file that every DSN names: reference rows first.
const TBloc BlocsDossier[] = {
    {"Etablissement", "", 1, 1},
    {"Entreprise", "", 1, 1},
    {"LieuTravail", "", 2, 1},
    {"Caisse", "", 4, 1},
    {"Banque", "", 2, 1},
    {"ContratCaisse", "", 4, 1},
    {"ParametrageOps", "", 2, 1},
    {"EtablissementPeriode", "", 1, 1},
    {"EtablissementAdresse", "", 1, 1},
    {"EntrepriseMillesime", "", 1, 1},
    {"EtablissementMillesime", "", 1, 1},
    // The common base's value lists, rubric definitions and person types.
    {"ListeDsn", "", 6, 1},
    {"DsnControle", "", 4, 1},
    {"CodeTypePers", "", 5, 1},
};

// For each employee of the file: the master rows.
const TBloc BlocsSalarie[] = {
    {"Salarie", "", 1, 1},
    {"Contrat", "Salarie", 1, 1},
    {"ArretTravail", "Salarie", 1, 20},
    {"SuspensionTravail", "Contrat", 1, 25},
};

// In each DSN, parents before children.
const TBloc BlocsDsn[] = {
    {"DeclarationCaisse", "Dsn", 4, 1},
    {"VersementOps", "DeclarationCaisse", 1, 1},
    {"ComposantVersement", "VersementOps", 2, 1},
    {"DeclarationContratCaisse", "DeclarationCaisse", 1, 1},
    {"BordereauCotisation", "DeclarationContratCaisse", 1, 1},
    {"CotisationAgregee", "BordereauCotisation", 2, 1},
    {"CotisationEtablissement", "DeclarationContratCaisse", 1, 1},
    {"ContactDsn", "Dsn", 1, 1},
    {"DeclarationDestinataire", "Dsn", 1, 1},
    {"AssujettissementFiscal", "Dsn", 1, 1},
    {"AffectationFiscale", "Dsn", 1, 1},
    {"BeneficiaireHonoraire", "Dsn", 2, 1},
    {"Honoraire", "BeneficiaireHonoraire", 2, 1},
    {"CoordsBancairesSpec", "Dsn", 1, 1},
    {"CpltOeth", "Dsn", 1, 1},
    {"ResultatCtrl", "Dsn", 3, 1},
    {"DeclarationSalarie", "Salarie", 1, 1},
    {"Titre", "DeclarationSalarie", 1, 10},
    {"DeclarationModifSalarie", "Salarie", 1, 10},
    {"DeclarationContrat", "Salarie", 1, 1},
    {"Anciennete", "DeclarationContrat", 1, 1},
    {"Penibilite", "DeclarationContrat", 1, 5},
    {"DonneesPreceDecl", "DeclarationContrat", 1, 5},
    {"ListeDeclarationModifContrat", "DeclarationContrat", 1, 10},
    {"LigneService", "DeclarationContrat", 1, 1},
    {"AffiliationPrev", "DeclarationContrat", 1, 1},
    {"AffilRetraiteATort", "AffiliationPrev", 1, 50},
    {"Preavis", "Salarie", 1, 20},
    {"DeclarationArretTravail", "Salarie", 1, 20},
    {"TempsPartielThera", "DeclarationArretTravail", 1, 1},
    {"DeclarationSuspensionTravail", "Salarie", 1, 25},
    {"Versement", "Salarie", 1, 1},
    {"Remuneration", "Versement", 2, 1},
    {"Activite", "Remuneration", 1, 1},
    {"Prime", "Versement", 1, 1},
    {"RevenuBrut", "Versement", 1, 1},
    {"EltRevenuNet", "Versement", 1, 1},
    {"RegularisationPas", "Versement", 1, 10},
    {"BaseAssujettie", "Versement", 3, 1},
    {"CpltBaseAssujettie", "BaseAssujettie", 1, 3},
    {"CotisationProportionnelle", "BaseAssujettie", 1, 1},
    {"PerAffilRetraiteATort", "Versement", 1, 50},
    {"BaseAssujRetraiteATort", "PerAffilRetraiteATort", 1, 1},
    {"BaseAssujRegVieillATort", "Versement", 1, 50},
};

const QString SirenEssai = QStringLiteral("732829320");
const QString NicEssai = QStringLiteral("00074");

const QString FormatsCtp[] = {QStringLiteral("DED"), QStringLiteral("EXO"), QStringLiteral("000"),
                              QStringLiteral("MDA"), QStringLiteral("CLO")};

class TConstruction
{
public:
    TConstruction(TAccesDonneesDsn& Acces, const TOptionsDeclarationDsn& Options)
        : FAcces(Acces), FOptions(Options), FHasard(Options.Graine)
    {
        // The parent a reference column names: the table of the same base
        // whose id it is (the two bases reuse some prefixes).
        for (const TTableDsn& t : TablesBaseDsn::Tables())
            FClasseDeLId.insert(Cle(t, t.Id()), QString::fromLatin1(t.Classe->Nom));
    }

    TDeclarationDsnConstruite Construire()
    {
        FMois = QDate(FOptions.Annee, FOptions.Mois, 1);
        for (const TBloc& b : BlocsDossier)
            for (int i = 0; i < b.Nombre; ++i)
                Creer(b.Classe, i);
        FResultat.EtablissementId = FDossier.value(QStringLiteral("Etablissement")).value(0);

        QList<QHash<QString, qint64>> salaries;
        for (int s = 0; s < FOptions.NombreSalaries; ++s) {
            FCourants.clear();
            FCompteurs.clear();
            CreerSous(BlocsSalarie, QString(), s);
            salaries.append(FCourants);
        }

        for (int d = 0; d < FOptions.NombreDsn; ++d) {
            FCourants.clear();
            FCompteurs.clear();
            const qint64 dsn = Creer(QStringLiteral("Dsn"), d);
            FResultat.DsnIds.append(dsn);
            CreerSous(BlocsDsn, QStringLiteral("Dsn"), 0);
            for (int s = 0; s < salaries.size(); ++s) {
                // The employee's master rows, then the DSN's blocks under them.
                const QHash<QString, qint64> dsnCourants = FCourants;
                for (auto it = salaries[s].cbegin(); it != salaries[s].cend(); ++it)
                    FCourants.insert(it.key(), it.value());
                CreerSous(BlocsDsn, QStringLiteral("Salarie"), s);
                FCourants = dsnCourants;
            }
            SolderBordereaux(dsn);
            SolderVersementsOps(dsn);
            FMois = FMois.addMonths(1);
        }
        return FResultat;
    }

private:
    // Each OPS payment of the DSN is the sum of its components, as the
    // control wants it, with no amount entered over it.
    void SolderVersementsOps(qint64 DsnId)
    {
        const TTableDsn& versements = *TablesBaseDsn::Table(u"VersementOps");
        const TTableDsn& composants = *TablesBaseDsn::Table(u"ComposantVersement");
        QHash<qint64, qint64> centimes;
        for (const TAccesDonneesDsn::TEntite& c : FAcces.LireParDsn(composants, DsnId))
            centimes[c->Valeur(u"VersementOpsId").value<qint64>()] += qRound64(c->Valeur(u"Montant").toDouble() * 100);
        for (const TAccesDonneesDsn::TEntite& v : FAcces.LireParDsn(versements, DsnId)) {
            v->Definir(u"MontantCalc", centimes.value(v->Valeur(u"Id").value<qint64>()) / 100.0);
            v->Definir(u"MontantSaisi", QString());
            FAcces.Sauver(versements, *v);
        }
    }

    // Each slip adds up what its employees pay: where individual
    // contributions name its contract link, its first aggregated
    // contribution takes what the others leave of their sum, so that the
    // slip's total (theirs) is that of its aggregated contributions.
    void SolderBordereaux(qint64 DsnId)
    {
        const auto centimes = [](const TAccesDonneesDsn::TEntite& E) {
            return qRound64(E->Valeur(u"CotMontant").toDouble() * 100);
        };
        const auto id = [](const TAccesDonneesDsn::TEntite& E, QStringView Propriete) {
            return E->Valeur(Propriete).value<qint64>();
        };
        QHash<qint64, qint64> individuelles;
        for (const TAccesDonneesDsn::TEntite& c :
             FAcces.LireParDsn(*TablesBaseDsn::Table(u"CotisationProportionnelle"), DsnId))
            if (const qint64 lien = id(c, u"DeclarationContratCaisseId"))
                individuelles[lien] += centimes(c);
        QHash<qint64, std::vector<TAccesDonneesDsn::TEntite>> agregees;
        const TTableDsn& tableAgregees = *TablesBaseDsn::Table(u"CotisationAgregee");
        for (const TAccesDonneesDsn::TEntite& a : FAcces.LireParDsn(tableAgregees, DsnId))
            agregees[id(a, u"BordereauCotisationId")].push_back(a);
        for (const TAccesDonneesDsn::TEntite& b :
             FAcces.LireParDsn(*TablesBaseDsn::Table(u"BordereauCotisation"), DsnId)) {
            const auto somme = individuelles.constFind(id(b, u"DeclarationContratCaisseId"));
            std::vector<TAccesDonneesDsn::TEntite>& siennes = agregees[id(b, u"Id")];
            if (somme == individuelles.cend() || siennes.empty())
                continue;
            qint64 reste = *somme;
            for (std::size_t i = 1; i < siennes.size(); ++i)
                reste -= centimes(siennes[i]);
            siennes.front()->Definir(u"CotMontantCalc", reste / 100.0);
            siennes.front()->Definir(u"CotMontantSaisi", QString());
            FAcces.Sauver(tableAgregees, *siennes.front());
        }
    }

    // The identifiers the norm checks, with their keys: the company's
    // SIREN and its establishment's NIC, the other SIRETs of that company
    // (work places, payers, subrogating centres), the employees' NIRs.
    static QString Identifiant(const QString& Classe, const QString& Nom, int Rang)
    {
        if (Nom == u"Siren" && (Classe == u"Entreprise" || Classe == u"BeneficiaireHonoraire"))
            return SirenEssai;
        if (Classe == u"Etablissement" && Nom == u"Nic")
            return NicEssai;
        if ((Classe == u"LieuTravail" && Nom == u"Code") || Nom == u"SiretCent" || Nom == u"SiretPayeur")
            return TCleLuhn::AvecCle(SirenEssai + QStringLiteral("%1").arg(Rang + 1, 4, 10, QLatin1Char('0')));
        if (Nom == u"Nir" && (Classe == u"DeclarationSalarie" || Classe == u"DeclarationModifSalarie")) {
            // Men born in May 1985 in Paris, one order number each.
            const QString nir = QStringLiteral("1850575056%1").arg(Rang % 1000, 3, 10, QLatin1Char('0'));
            return nir + QStringLiteral("%1").arg(TNumeroSecu::CalculCleSecu(nir), 2, 10, QLatin1Char('0'));
        }
        return {};
    }

    // The blocks under Parent, each row followed by its own children.
    template <std::size_t N>
    void CreerSous(const TBloc (&Blocs)[N], const QString& Parent, int Rang)
    {
        for (const TBloc& b : Blocs) {
            if (QLatin1StringView(b.Parent) != Parent)
                continue;
            const QString classe = QString::fromLatin1(b.Classe);
            const int tour = FCompteurs[classe]++;
            if (tour % b.UnSur != 0)
                continue;
            for (int i = 0; i < b.Nombre; ++i) {
                Creer(classe, Rang + i);
                CreerSous(Blocs, classe, i);
            }
        }
    }

    qint64 Creer(const QString& Classe, int Rang)
    {
        const TTableDsn* table = TablesBaseDsn::Table(Classe);
        if (!table)
            throw std::logic_error("bloc sans table : " + Classe.toStdString());
        const auto e = std::make_shared<TEntiteNet>(*table->Classe);
        for (const TColonneDsn& c : table->Colonnes)
            if (!c.Cle && c.Propriete)
                e->Definir(Indice(*table, c), Valeur(*table, c, Rang));
        // The common base's value lists are keyed on rubric, phase and value:
        // a second client file built on the same base uses the rows there.
        TAccesDonneesDsn::TEntite stocke;
        if (Classe == u"ListeDsn") {
            TAccesDonneesDsn::TCles cles;
            for (const char16_t* p : {u"Datatype", u"Phase", u"Valeur"}) {
                const TColonneDsn* c = table->Colonne(p);
                cles.push_back({c, e->Valeur(Indice(*table, *c))});
            }
            stocke = FAcces.RecupPar(*table, cles);
        }
        if (!stocke)
            stocke = FAcces.Sauver(*table, *e);
        // A class without Id (the contract change lists) is never a parent.
        const qint64 id = table->Id().Propriete ? stocke->Valeur(Indice(*table, table->Id())).value<qint64>() : 0;
        ++FResultat.Lignes[table->Nom];
        FCourants.insert(Classe, id);
        if (FCourants.value(QStringLiteral("Dsn")) == 0)
            FDossier[Classe].append(id);
        return id;
    }

    static QString Cle(const TTableDsn& Table, const TColonneDsn& C)
    {
        return QString::number(int(Table.Base)) + u'.' + C.Nom;
    }

    static std::size_t Indice(const TTableDsn& Table, const TColonneDsn& C)
    {
        return static_cast<std::size_t>(C.Propriete - Table.Classe->Proprietes.data());
    }

    QString Date(int Jour) const { return FMois.addDays(Jour % 28).toString(QStringLiteral("yyyyMMdd")); }

    QVariant Valeur(const TTableDsn& Table, const TColonneDsn& C, int Rang)
    {
        const TProprieteProxyDsn& p = *C.Propriete;
        const QString nom = p.Nom();
        if (C.Reference) {
            const QString parent = FClasseDeLId.value(Cle(Table, C));
            // The row being built under (this DSN's, this employee's), else
            // one of the file's rows in turn.
            if (const qint64 id = FCourants.value(parent))
                return QVariant::fromValue(id);
            const QList<qint64> ids = FDossier.value(parent);
            return QVariant::fromValue(ids.isEmpty() ? qint64(0) : ids[Rang % ids.size()]);
        }
        const QString classe = QString::fromLatin1(Table.Classe->Nom);
        if (classe == u"Dsn" && nom == u"DateMois")
            return Date(0);
        // Nothing left out of the declaration: the tests that need it leave
        // rows out themselves.
        if (nom == u"Exclure")
            return false;
        if (nom == u"Inclure")
            return true;
        if (const QString id = Identifiant(classe, nom, Rang); !id.isEmpty())
            return id;
        if (classe == u"DeclarationContrat" && nom == u"Nature")
            return QStringLiteral("01");
        // Benefits in kind, allowances, remunerations in turn.
        if (classe == u"Honoraire" && nom == u"TypeHonoraire")
            return QString::number(std::array{33, 35, 43}[Rang % 3]);
        switch (p.Conversion) {
        case TConversionDsn::Date: return Date(FHasard.bounded(28));
        case TConversionDsn::DateHeure: return QString(Date(FHasard.bounded(28)) + QStringLiteral("101500"));
        case TConversionDsn::Mois: return FMois.toString(QStringLiteral("yyyyMM"));
        case TConversionDsn::Saisi:
            // One row in three carries an amount the user entered.
            return FHasard.bounded(3) == 0
                ? QStringLiteral("%1,%2").arg(FHasard.bounded(5000)).arg(FHasard.bounded(10, 99))
                : QString();
        case TConversionDsn::Code:
            if (classe == u"CodeTypePers")
                return FormatsCtp[Rang % 5];
            if (classe == u"DsnControle")
                return Rang % 2 ? QStringLiteral("N") : QStringLiteral("X");
            return QStringLiteral("%1").arg(Rang % 4 + 1, 2, 10, QLatin1Char('0'));
        case TConversionDsn::Ordinal: return QVariant::fromValue(qint32(Rang % 3));
        default: break;
        }
        switch (p.Type) {
        case TTypePontDsn::Int64: return QVariant::fromValue(qint64(FHasard.bounded(1, 1000)));
        case TTypePontDsn::Int32:
            if (classe == u"Dsn" && nom == u"Etat")
                return QVariant::fromValue(qint32(10));
            if (nom == u"Phase")
                return QVariant::fromValue(qint32(3));
            return QVariant::fromValue(qint32(FHasard.bounded(1, 10)));
        case TTypePontDsn::Double: return FHasard.bounded(100000) / 100.0;
        case TTypePontDsn::Boolean: return FHasard.bounded(2) == 1;
        default: break;
        }
        // Texts: the codes the screens read as codes, else a word and a number.
        if (classe == u"Dsn" && nom == u"Nature")
            return QStringLiteral("01");
        if (nom == u"TypeCaisse")
            return QStringLiteral("%1").arg(Rang % 4 + 1, 2, 10, QLatin1Char('0'));
        if (nom == u"TypeTitre")
            return QStringLiteral("88");
        if (classe == u"ListeDsn" && nom == u"Datatype")
            return QStringLiteral("S21.G00.40.%1").arg(7 + Rang % 3, 3, 10, QLatin1Char('0'));
        if (classe == u"ListeDsn" && nom == u"Valeur")
            return QStringLiteral("%1").arg(Rang + 1, 2, 10, QLatin1Char('0'));
        if (classe == u"Salarie" && nom == u"Code")
            return QStringLiteral("S%1").arg(Rang + 1, 5, 10, QLatin1Char('0'));
        const quint32 tirage = FHasard.bounded(1000);
        // An employee keeps his names from one month to the next, as he
        // keeps his NIR: they follow his rank (the draw is still made, so
        // that the values after it stay those of the same seed).
        if (classe == u"DeclarationSalarie")
            return QStringLiteral("%1 %2").arg(nom).arg(Rang + 1);
        return QStringLiteral("%1 %2").arg(nom).arg(tirage);
    }

    TAccesDonneesDsn& FAcces;
    const TOptionsDeclarationDsn FOptions;
    QRandomGenerator FHasard;
    QHash<QString, QString> FClasseDeLId;
    QDate FMois;
    // The rows of the file by class, in order.
    QHash<QString, QList<qint64>> FDossier;
    // The rows being built under, by class.
    QHash<QString, qint64> FCourants;
    // How many times each block came up under its parents.
    QHash<QString, int> FCompteurs;
    TDeclarationDsnConstruite FResultat;
};

} // namespace

TDeclarationDsnConstruite TConstructeurDeclarationDsn::Construire(TAccesDonneesDsn& Acces,
                                                                  const TOptionsDeclarationDsn& Options)
{
    return TConstruction(Acces, Options).Construire();
}
