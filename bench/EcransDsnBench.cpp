// The declaration window and its frames on a declaration of 2,000 employees
// with 5,000 control results (the stand-in's builder, seed 1), each measure
// beside its baseline in the same run, alternating:
// - the window opened to its first node with that node's results, from a new
//   session cache, beside the statements the cache sent replayed over one
//   mariadb client connection plus a loop building the tree's texts from
//   vectors; a change between two employee nodes (warm cache) beside a loop
//   filtering the results for the employee through hash maps;
// - storing one user establishment contribution with its body's payments
//   computed again, beside its statements replayed;
// - moving between two contract nodes (the frame validated, then loaded)
//   beside a loop doing the same filtering over vectors and setting the same
//   values into as many Qt edits, combos and check boxes;
// - saving one individual contribution with its organism's payments
//   computed again, beside its statements replayed;
// - selecting a payment node (the frame validated, then loaded) beside a
//   loop filtering the same twelve cache lists into vectors and formatting
//   their cells.
// - going from a control result to a contribution of the last employee
//   (its payment node selected, the base's and the contribution's rows
//   made current, the grid focused on its column) beside the same node
//   change made through the tree and the two rows found by a plain loop
//   over the frame's lists.
// The moves are also measured through the window's tree, where the results
// panel filters the 5,000 results again. Server from QEL_MARIADB_ENV:
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=$PWD/build/mariadb/server.env build/bench/EcransDsnBench
#include "bench/BancUnique.h"
#include "bench/DsnBanc.h"
#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/familles/Libelles.h"
#include "dsn/screens/fenetre/FormDetailDsn.h"
#include "dsn/screens/fenetre/PanelResultatsCtrl.h"
#include "dsn/screens/frames/FrameContrat.h"
#include "dsn/screens/frames/FrameEtablissement.h"
#include "dsn/screens/frames/FrameVersementDsn.h"
#include "dsn/screens/frames/ListeVersementDsn.h"
#include "dsn/model/widgets/AdaptateurListeEntites.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/MessagesCaptures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Sizes the generated declaration through TBancDsn's constructor and is also the row limit of the
// first results block. The limits of the five blocks add up to 5,000: 2,000 + 1,000 + 1,000 + 500
// + 500.
constexpr int NombreSalaries = 2000;
// The blocks the results are about, with the table and id of their target
// and how many: one on each employee, then 3,000 on contracts, payments and
// their lines.
struct TBlocResultat
{
    // The path of the field a result is about. FiltrerPourSalarie reads the block number at
    // positions 8 and 9, so "S21.G00.51.011" gives 51. A path of another shape would not be
    // attributed to its employee.
    const char* Rubrique;
    const char* Table;
    const char* Id;
    // A WHERE condition over the alias t, with %1 for the declaration's id. Tables that are tied
    // to a payment rather than directly to the declaration go through a sub-query on VERSEMENT.
    const char* Jointure;
    // An upper bound, used as the LIMIT of the insert: a table with fewer matching rows yields
    // fewer results.
    int Nombre;
};
const TBlocResultat BlocsResultats[] = {
    {"S21.G00.30.001", "DECLARATION_SALARIE", "t.DS_ID", "t.DSN_ID = %1", NombreSalaries},
    {"S21.G00.40.007", "DECLARATION_CONTRAT", "t.DECO_ID", "t.DSN_ID = %1", 1000},
    {"S21.G00.50.001", "VERSEMENT", "t.VER_ID", "t.DSN_ID = %1", 1000},
    {"S21.G00.51.011", "REMUNERATION", "t.REM_ID", "t.VER_ID IN (SELECT VER_ID FROM VERSEMENT WHERE DSN_ID = %1)", 500},
    {"S21.G00.78.001", "BASE_ASSUJETTIE", "t.BA_ID", "t.VER_ID IN (SELECT VER_ID FROM VERSEMENT WHERE DSN_ID = %1)",
     500},
};

QString Texte(double Montant)
{
    // Two decimals for the amounts of the plain loops, so that the baselines pay for number
    // formatting as well as for filtering.
    return FormatFloat(QStringLiteral("0.00"), Montant);
}
QString Jour(double Date)
{
    // Zero stands for "no date" and gives an empty text; formatting it would show a real calendar
    // day instead.
    return Date == 0 ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date);
}

// A contract field as the contract frame shows it, read once.
struct TValeurContrat
{
    // Sorte decides which of the three values below is filled and which kind of widget receives
    // it. A LieuTravail holds an integer id but fills Texte, because its combo is searched by
    // text.
    TFrameContrat::TSorte Sorte;
    QString Texte;
    double Nombre = 0;
    bool Coche = false;
};

// The sub-block rows the contract frame filters, as plain rows.
struct TLigneSousBloc
{
    // The meaning of the two keys depends on the list holding the row. Proprietaire is a
    // contract's id for suspensions, a contract declaration's id for seniorities, an organism's id
    // for links, and the organism's type for the organisms themselves. Autre is a second key, left
    // at 0 where the filter needs none.
    qint64 Id;
    qint64 Proprietaire;
    qint64 Autre;
};

// Adds to the DSN bench the prepared data, one warm session (Cache, Fenetre and the frames) and
// one cold session. Monter and Demonter create and destroy the warm one, OuvrirFroid and
// FermerFroid the cold one. Windows and frames work on a cache, and a cache on Service, so
// destruction goes in that order.
struct Banc : TBancDsn
{
    // Any box shown during a measure makes it fail: the figure would
    // measure a refusal.
    qeltest::MessagesCaptures Messages;
    qint64 DsnId = 0;
    // Read once in the constructor and kept when Demonter or Fermer drop the caches and the
    // service, so each later window opens on this same record.
    std::unique_ptr<TDsnDossier> Dsn;
    std::unique_ptr<TCacheQelPaie> Cache;
    std::unique_ptr<TFormDetailDsn> Fenetre;
    std::unique_ptr<TFrameEtablissement> FrameEtab;
    std::unique_ptr<TFrameContrat> FrameCt;
    std::unique_ptr<TFrameVersementDsn> FrameVers;
    std::unique_ptr<TFrameVersementDsn> FrameCotPro;

    // The establishment contribution stored again and its amount.
    qint64 CotisationEtabId = 0;
    // Starts at the amount inserted by Preparer. StockerCotisationEtab switches it before storing,
    // so the first store writes 51.5 and the second 50 again.
    double MontantEtab = 50;
    // The payment, base and individual contribution saved again.
    qint64 VerCotPro = 0;
    qint64 BaseCotPro = 0;
    qint64 CotProId = 0;
    double MontantCotPro = 10;

    // Two employee, contract and payment nodes apart in the tree.
    TNoeudDsn* NoeudsSalaries[2] = {};
    TNoeudDsn* NoeudsContrats[2] = {};
    TNoeudDsn* NoeudsVersements[2] = {};
    // Incremented before use and taken modulo 2, it alternates between the two nodes of each pair:
    // 1 picks the second, 2 the first, 3 the second. The measures share it, so its parity carries
    // over from one to the next.
    int Tour = 0;
    // A contribution of the last employee of the tree: its payment node,
    // its base and itself (the last of that base, so that no row is found
    // first by chance).
    TNoeudDsn* NoeudVersementDernier = nullptr;
    qint64 BaseDernier = 0;
    qint64 CotisationDernier = 0;

    // Statements kept from the captures for the replayed baselines. Ouverture being empty is the
    // sign that the opening has yet to be captured.
    QList<TInstructionRejeu> Ouverture, StockageEtab, StockageCotPro;

    Banc() : TBancDsn(NombreSalaries)
    {
        // The base constructor reports a failure through Erreur instead of throwing, so this test
        // is what keeps the preparation from running without a server or a service.
        if (!Erreur.isEmpty())
            return;
        // A second try is needed because the base constructor's handlers cover its own body alone.
        // An exception leaving here would escape the bench instead of becoming its reason for not
        // running.
        try {
            // With an empty list value(0) gives 0 instead of reading out of range.
            DsnId = Declaration.DsnIds.value(0);
            Preparer();
            // Read after Preparer, so that the record reflects the rows as the bench changed them.
            Dsn = Service->RecupDsnDossier(DsnId);
        } catch (const Exception& e) {
            Erreur = e.Message();
        } catch (const std::exception& e) {
            Erreur = QString::fromUtf8(e.what());
        }
    }
    // Takes the windows and frames down and runs their deferred deletes before the base destructor
    // drops the service and the two databases. The application must still exist at that point.
    ~Banc() { Demonter(); }

    void Sql(const QString& Requete) { Cnx.Executer(Requete); }
    // First column of the first row; an empty result gives an empty text, since both value(0)
    // calls fall back to a default.
    QString Valeur(const QString& Requete) { return Cnx.Lignes(Requete).value(0).value(0); }

    // The value lists the frames need, the 5,000 results, a type-14 body
    // with a user contribution and the individual contributions linked to
    // the AGIRC-ARRCO body.
    void Preparer()
    {
        const QString b = BaseDsn;
        // Each combo rubric of the contract frame and the establishment's
        // with ten values in phases 2 and 3: a combo without its values
        // refuses the frame.
        QStringList rubriques = {QStringLiteral("S21.G00.06.012"), QStringLiteral("S21.G00.11.009"),
                                 QStringLiteral("S21.G00.11.017"), QStringLiteral("S21.G00.11.024")};
        // The duplicate test matters because a rubric can already be in the list. The loop below
        // clears DSN_CONTROLE for each rubric but not LISTE_DSN, so a rubric taken twice would
        // have its ten values inserted twice.
        for (const TFrameContrat::TLiaison& l : TFrameContrat::Liaisons())
            if (l.Sorte == TFrameContrat::TSorte::Combo && !rubriques.contains(QLatin1String(l.Rubrique)))
                rubriques << QLatin1String(l.Rubrique);
        for (const QString& r : rubriques) {
            // A data type of its own for each rubric, "DSN_Banc_S21G0011009" for S21.G00.11.009.
            // It links the DSN_CONTROLE row to the LISTE_DSN values and keeps the values of
            // different rubrics apart.
            const QString type = QStringLiteral("DSN_Banc_") + QString(r).remove(u'.');
            // Removes the rows already describing the rubric, so that the bench's data type is the
            // one found for it in both phases.
            Sql(QStringLiteral("DELETE FROM `%1`.DSN_CONTROLE WHERE DC_SEGMENT = '%2'").arg(Commune, r));
            for (int phase : {2, 3}) {
                // The three-text arg fills %1 to %3 in one pass, then the single arg takes the
                // lowest marker left, %4. The rubric serves as both segment and label.
                Sql(QStringLiteral("INSERT INTO `%1`.DSN_CONTROLE (DC_SEGMENT, DC_DATATYPE, DC_I_PHASE, DC_LIB, "
                                   "DC_NATURE, DC_I_LG_MAX) VALUES ('%2', '%3', %4, '%2', 'X', 80)")
                        .arg(Commune, r, type)
                        .arg(phase));
                QStringList valeurs;
                // The codes are padded to two digits, "01" to "10". ContratsPlats fills its own
                // combos with the same codes.
                for (int v = 1; v <= 10; ++v)
                    valeurs << QStringLiteral("('%1', %2, '%3', 'Libellé %3')")
                                   .arg(type)
                                   .arg(phase)
                                   .arg(v, 2, 10, QLatin1Char('0'));
                Sql(QStringLiteral("INSERT INTO `%1`.LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) VALUES %2")
                        .arg(Commune, valeurs.join(u',')));
            }
        }
        // The contracts run through the month, included, so that each
        // opens on its tabs.
        Sql(QStringLiteral("UPDATE `%1`.DECLARATION_CONTRAT SET DECO_DATE_FIN = '', DECO_B_INCLURE = -1 WHERE DSN_ID = "
                           "%2")
                .arg(b)
                .arg(DsnId));

        // The targets' sub-queries name the DSN base's tables alone.
        Sql(QStringLiteral("USE `%1`").arg(b));
        // Clears the results already there for the declaration, so that the total comes from
        // BlocsResultats alone.
        Sql(QStringLiteral("DELETE FROM `%1`.RESULTAT_CTRL WHERE DSN_ID = %2").arg(b).arg(DsnId));
        // Each row of the target table yields one result aimed at its id, and the id modulo 3
        // spreads the message types over 0, 1 and 2. The fixed seed of RAND makes the choice
        // repeatable. Jointure receives its id before being passed in: its own %1, if left, would
        // be the lowest marker remaining and would take the count meant for %7.
        for (const TBlocResultat& r : BlocsResultats)
            Sql(QStringLiteral("INSERT INTO `%1`.RESULTAT_CTRL (RC_CIBLE_ID, DSN_ID, RC_MSG, RC_SEGMENT, "
                               "RC_SEGMENT_CDC, RC_I_TYPE_MSG) SELECT %3, %2, CONCAT('Message de contrôle sur ', %3), "
                               "'%4', '%4', %3 MOD 3 FROM `%1`.%5 t WHERE %6 ORDER BY RAND(1) LIMIT %7")
                    .arg(b)
                    .arg(DsnId)
                    .arg(QLatin1String(r.Id), QLatin1String(r.Rubrique), QLatin1String(r.Table),
                         QString::fromLatin1(r.Jointure).arg(DsnId))
                    .arg(r.Nombre));

        // The first body carries establishment contributions (URSSAF), the
        // second is AGIRC-ARRCO.
        const QList<QStringList> caisses =
            Cnx.Lignes(QStringLiteral("SELECT DC_ID FROM `%1`.DECLARATION_CAISSE WHERE DSN_ID = %2 ORDER BY DC_ID")
                           .arg(b)
                           .arg(DsnId));
        // Both organisms are needed below: one for the establishment contribution, the other for
        // the individual ones. Stopping here gives a clear reason instead of updates on an empty
        // id.
        if (caisses.size() < 2)
            throw std::runtime_error("la déclaration n'a pas deux organismes");
        const QString urssaf = caisses[0].value(0);
        const QString agirc = caisses[1].value(0);
        Sql(QStringLiteral("UPDATE `%1`.DECLARATION_CAISSE SET DC_TYPE_CAISSE = '14' WHERE DC_ID = %2").arg(b, urssaf));
        Sql(QStringLiteral("UPDATE `%1`.DECLARATION_CAISSE SET DC_TYPE_CAISSE = '01' WHERE DC_ID = %2").arg(b, agirc));
        // A contribution is attached to a link between a contract and an organism, not to the
        // organism itself. Taking the smallest id makes the choice the same at each run over the
        // same data.
        const QString lienUrssaf = Valeur(
            QStringLiteral("SELECT MIN(DCC_ID) FROM `%1`.DECLARATION_CONTRAT_CAISSE WHERE DC_ID = %2").arg(b, urssaf));
        const QString lienAgirc = Valeur(
            QStringLiteral("SELECT MIN(DCC_ID) FROM `%1`.DECLARATION_CONTRAT_CAISSE WHERE DC_ID = %2").arg(b, agirc));
        Sql(QStringLiteral("INSERT INTO `%1`.COTISATION_ETABLISSEMENT (DCC_ID, CE_CODE, CE_DATE_DEB_RATT, "
                           "CE_DATE_FIN_RATT, CE_R_MONTANT_CALC, CE_R_MONTANT_SAISI, CE_B_EXCLURE) VALUES (%2, '002', "
                           "'20240301', '20240331', 0, 50, 0)")
                .arg(b, lienUrssaf));
        // LAST_INSERT_ID belongs to the connection, so it must be read on the one that did the
        // insert, before another insert runs on it.
        CotisationEtabId = Valeur(QStringLiteral("SELECT LAST_INSERT_ID()")).toLongLong();
        // Every individual contribution of the declaration names the
        // AGIRC-ARRCO link: its payment sums them all.
        Sql(QStringLiteral("UPDATE `%1`.COTISATION_PROPORTIONNELLE c JOIN `%1`.BASE_ASSUJETTIE a ON a.BA_ID = c.BA_ID "
                           "JOIN `%1`.VERSEMENT v ON v.VER_ID = a.VER_ID SET c.DCC_ID = %2, c.CP_B_EXCLURE = 0 WHERE "
                           "v.DSN_ID = %3")
                .arg(b, lienAgirc)
                .arg(DsnId));
        // Takes the first contribution, by id, of the payment with the highest id. One row
        // supplies the payment, the base and the contribution together, so the three ids are sure
        // to belong to each other.
        const QStringList cot =
            Cnx.Lignes(QStringLiteral("SELECT v.VER_ID, a.BA_ID, c.CP_ID FROM `%1`.COTISATION_PROPORTIONNELLE c JOIN "
                                      "`%1`.BASE_ASSUJETTIE a ON a.BA_ID = c.BA_ID JOIN `%1`.VERSEMENT v ON v.VER_ID = "
                                      "a.VER_ID WHERE v.DSN_ID = %2 ORDER BY v.VER_ID DESC, c.CP_ID LIMIT 1")
                           .arg(b)
                           .arg(DsnId))
                .value(0);
        // Without a matching row, value(0) gives an empty list; the size test catches it before
        // the columns are read.
        if (cot.size() != 3)
            throw std::runtime_error("aucune cotisation individuelle");
        VerCotPro = cot[0].toLongLong();
        BaseCotPro = cot[1].toLongLong();
        CotProId = cot[2].toLongLong();
        Sql(QStringLiteral("UPDATE `%1`.BASE_ASSUJETTIE SET BA_B_EXCLURE = 0 WHERE BA_ID = %2").arg(b).arg(BaseCotPro));
    }

    // ---- Set-up of the warm measures -----------------------------------------------

    bool Monte() const { return Cache != nullptr; }

    // The service, a session cache, the window open on the declaration and
    // the frames measured alone, each on its record.
    void Monter()
    {
        // Does nothing when a warm session exists, so consecutive warm measures share the same
        // window, frames and cache.
        if (Monte())
            return;
        // Fermer drops the service and Demonter keeps it, so it has to be reopened here only after
        // a Fermer.
        if (!Service)
            Ouvrir();
        // The cache receives a plain pointer to the service, which must therefore outlive it.
        Cache = std::make_unique<TCacheQelPaie>(Service.get(), false);
        Fenetre = std::make_unique<TFormDetailDsn>();
        Fenetre->setObjectName(QStringLiteral("FenetreDsn_1_%1").arg(DsnId));
        Fenetre->AfficherFeuille(*Cache, Dsn.get(), false);
        // Must follow AfficherFeuille, which fills the tree, and precede the contract and payment
        // frames, which take their records from the nodes found here.
        TrouverNoeuds();

        FrameEtab = std::make_unique<TFrameEtablissement>();
        FrameEtab->ChargerFrame(*Cache, Dsn.get(), Cache->Etablissements().Trouver(Dsn->EtablissementId()), false,
                                true);
        FrameEtab->show();
        // Makes the contribution inserted by Preparer the current row. StockerCotisationEtab edits
        // the current row without searching, so a failed search has to stop the bench here.
        if (!FrameEtab->AdaptateurCotisations()->Locate(QStringLiteral("Id"), CotisationEtabId))
            throw std::runtime_error("cotisation d'établissement absente du cadre");

        FrameCt = std::make_unique<TFrameContrat>();
        FrameCt->ChargerFrame(*Cache, Dsn.get(), ContratDe(0), {});
        FrameCt->show();
        FrameVers = std::make_unique<TFrameVersementDsn>();
        FrameVers->ChargerFrame(*Cache, *VersementDe(0), *Dsn, true);
        FrameVers->show();

        FrameCotPro = std::make_unique<TFrameVersementDsn>();
        // The payment that owns the chosen contribution usually is not one of the two nodes found
        // in the tree, so it is looked up by id in the cache's list.
        TVersement* v =
            Cache->GetVersements(DsnId).Trouver([this](const TVersement& V) { return V.Id() == VerCotPro; });
        if (!v)
            throw std::runtime_error("versement de la cotisation absent");
        FrameCotPro->ChargerFrame(*Cache, *v, *Dsn, true);
        FrameCotPro->show();
        // The order counts: the contributions listed are those of the current base, so the base
        // must be made current before one of them is searched. The || keeps that order and skips
        // the second search when the first fails.
        if (!FrameCotPro->BasesAssujetties().Adaptateur().Locate(QStringLiteral("Id"), BaseCotPro)
            || !FrameCotPro->CotisationsProportionnelles().Adaptateur().Locate(QStringLiteral("Id"), CotProId))
            throw std::runtime_error("cotisation individuelle absente du cadre");
        // A message box raised while the frames were loading is reported as a set-up error, and
        // not charged to the first measure.
        Verifier();
    }

    // Goes from users to used: the cold session, the frames, the window, then the cache. It can be
    // called with nothing set up, since resetting empty pointers and clearing null nodes has no
    // effect.
    void Demonter()
    {
        FermerFroid();
        FrameCotPro.reset();
        FrameVers.reset();
        FrameCt.reset();
        FrameEtab.reset();
        Fenetre.reset();
        // The nodes belonged to the tree of the window just destroyed. Besides dangling, a
        // contract node left here would end the search in TrouverNoeuds at once, because its loop
        // stops as soon as the slot is filled.
        std::fill(std::begin(NoeudsSalaries), std::end(NoeudsSalaries), nullptr);
        std::fill(std::begin(NoeudsContrats), std::end(NoeudsContrats), nullptr);
        std::fill(std::begin(NoeudsVersements), std::end(NoeudsVersements), nullptr);
        NoeudVersementDernier = nullptr;
        Cache.reset();
        // No event loop is running at this point, so the objects waiting for deletion are
        // destroyed explicitly. Left pending, they would be deleted during a later measure.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Fermer()
    {
        Demonter();
        // The service goes last because the caches dropped by Demonter point to it. Monter, or a
        // call to Ouvrir, brings it back.
        Service.reset();
    }

    // Employees a third and two thirds down the tree, their first contract
    // and its first payment.
    void TrouverNoeuds()
    {
        std::vector<TNoeudDsn*> salaries;
        // The iterator visits parents before children in display order, so the vector holds the
        // employees in the order shown.
        for (QTreeWidgetItemIterator it(Fenetre->TreeViewDecl()); *it; ++it) {
            auto* n = static_cast<TNoeudDsn*>(*it);
            if (n->Genre() == GenreNoeudDsn::Salarie)
                salaries.push_back(n);
        }
        // From three employees on, the two positions computed below and their places in the tree
        // are distinct; with a single employee both would be 0.
        if (salaries.size() < 3)
            throw std::runtime_error("l'arbre n'a pas ses salariés");
        for (int i = 0; i < 2; ++i) {
            // Multiplying before dividing keeps the fraction: 2,000 employees give positions 666
            // and 1333, where dividing by 3 last truncates once.
            TNoeudDsn* s = salaries[salaries.size() * std::size_t(i + 1) / 3];
            NoeudsSalaries[i] = s;
            for (int c = 0; c < s->childCount() && !NoeudsContrats[i]; ++c) {
                auto* ct = static_cast<TNoeudDsn*>(s->child(c));
                // A contract without children is passed over, so child(0) exists on the next
                // lines. The loop condition stops at the first contract that qualifies.
                if (ct->Genre() == GenreNoeudDsn::Contrat && ct->childCount() > 0) {
                    NoeudsContrats[i] = ct;
                    NoeudsVersements[i] = static_cast<TNoeudDsn*>(ct->child(0));
                }
            }
            if (!NoeudsContrats[i])
                throw std::runtime_error("salarié sans contrat ni versement");
        }
        TrouverCotisationDernier(*salaries.back());
    }
    // The last base of the employee's payments that carries contributions.
    void TrouverCotisationDernier(QTreeWidgetItem& Salarie)
    {
        // Tells whether an item is the employee or lies below it, by climbing the parents. The
        // tree iterator does not stop at the end of a branch, so without this test the walk would
        // go on into whatever follows the employee.
        const auto dans = [&Salarie](QTreeWidgetItem* N) {
            for (; N; N = N->parent())
                if (N == &Salarie)
                    return true;
            return false;
        };
        for (QTreeWidgetItemIterator it(&Salarie); *it && dans(*it); ++it) {
            auto* n = static_cast<TNoeudDsn*>(*it);
            if (n->Genre() != GenreNoeudDsn::Versement)
                continue;
            const qint64 versement = n->IdDonnee();
            // There is no break in these loops: each later match overwrites the three values,
            // which leaves the last contribution of the last base that has one. The full scan of
            // the lists is affordable as it runs during set-up, outside the timings.
            for (const auto& base : Cache->GetBasesAssujetties(DsnId)) {
                if (base->VersementId() != versement)
                    continue;
                for (const auto& cot : Cache->GetCotisationsProportionnelles(DsnId))
                    if (cot->BaseAssujettieId() == base->Id()) {
                        NoeudVersementDernier = n;
                        BaseDernier = base->Id();
                        CotisationDernier = cot->Id();
                    }
            }
        }
        if (!NoeudVersementDernier)
            throw std::runtime_error("le dernier salarié n'a pas de cotisation individuelle");
    }
    TDeclarationContrat* ContratDe(int I) const
    {
        // Valid once TrouverNoeuds has filled the nodes; after Demonter the node is null and the
        // call must not be made.
        return static_cast<TDeclarationContrat*>(NoeudsContrats[I]->Donnee());
    }
    TVersement* VersementDe(int I) const { return static_cast<TVersement*>(NoeudsVersements[I]->Donnee()); }

    // A box shown means the measure ran into a refusal.
    void Verifier()
    {
        // The messages are erased before throwing, so that one box fails the measure in which it
        // appeared and not those that follow.
        if (!Messages.Messages.isEmpty()) {
            const QString m = Messages.Messages.join(QStringLiteral(" | "));
            Messages.Effacer();
            throw std::runtime_error("message affiché : " + m.toStdString());
        }
    }

    // ---- The measured actions ---------------------------------------------------

    // A new session cache and the window shown on its first node; Fermer
    // closes them (not timed).
    std::unique_ptr<TCacheQelPaie> CacheFroid;
    // Declared after CacheFroid, so that it would also be destroyed before the cache it displays
    // if the members were left to their own destruction.
    std::unique_ptr<TFormDetailDsn> FenetreFroide;
    void OuvrirFroid()
    {
        // Each opening gets a new cache, which has to ask the service for its data again. Service
        // must be open; OuvertureFenetre sees to that before its loop.
        CacheFroid = std::make_unique<TCacheQelPaie>(Service.get(), false);
        FenetreFroide = std::make_unique<TFormDetailDsn>();
        FenetreFroide->setObjectName(QStringLiteral("FenetreDsn_1_%1").arg(DsnId));
        FenetreFroide->AfficherFeuille(*CacheFroid, Dsn.get(), false);
    }
    void FermerFroid()
    {
        // The window goes before its cache, and its deferred deletes are run at once so that they
        // do not spill over into the next opening.
        FenetreFroide.reset();
        CacheFroid.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void StockerCotisationEtab()
    {
        TAdaptateurListeEntites& a = *FrameEtab->AdaptateurCotisations();
        // Switches between 50 and 51.5 so that each store carries an amount different from the one
        // before, and Post has a real change to write.
        MontantEtab = MontantEtab == 50 ? 51.5 : 50;
        a.Edit();
        a.CourantDe<TCotisationEtablissement>()->SetMontant(MontantEtab);
        a.Post();
    }

    // Works on the row that Monter made current in FrameCotPro. The amount switches between 10 and
    // 12.5 for the same reason as in StockerCotisationEtab: the first call stores 12.5, the next
    // one 10.
    void StockerCotPro()
    {
        TAdaptateurListeEntites& a = FrameCotPro->CotisationsProportionnelles().Adaptateur();
        MontantCotPro = MontantCotPro == 10 ? 12.5 : 10;
        a.Edit();
        a.CourantDe<TCotisationProportionnelle>()->SetCotMontant(MontantCotPro);
        a.Post();
    }

    // ---- Captures ---------------------------------------------------------------

    void CapturerOuverture()
    {
        // The opening statements are captured once and reused by later rounds, which avoids
        // closing and reopening everything each time.
        if (!Ouverture.isEmpty())
            return;
        // Three steps are passed in order: close everything, reopen the service alone, then the
        // action of interest. Opening the service has its own step, so it is kept apart from the
        // opening of the window.
        Ouverture = Rejeu.Capturer([this] { Fermer(); }, [this] { Ouvrir(); },
                                   [this] {
                                       OuvrirFroid();
                                       FermerFroid();
                                   });
    }
    // A store is captured after a first one, as in every timed round.
    QList<TInstructionRejeu> CapturerStockage(void (Banc::*Stocker)())
    {
        // Stocker selects the store to capture. The first step destroys the window, the frames and
        // the nodes, so pointers to them obtained before this call must not be used after it.
        return Rejeu.Capturer([this] { Fermer(); },
                              [this, Stocker] {
                                  Monter();
                                  (this->*Stocker)();
                              },
                              [this, Stocker] { (this->*Stocker)(); });
    }
};

using LeBanc = TBancUnique<Banc>;

// The bench with its window and frames (Chaud) or with no session cache
// alive (cold); false, the state skipped, when it cannot run.
bool Pret(benchmark::State& Etat, bool Chaud)
{
    if (!LeBanc::Pret(Etat))
        return false;
    Banc& b = LeBanc::Obtenir();
    // Building the windows can throw from the data layer or from the checks in Monter; both kinds
    // of exception become a skipped state carrying their text.
    try {
        if (Chaud)
            b.Monter();
        else
            b.Demonter();
        return true;
    } catch (const Exception& e) {
        Etat.SkipWithError(e.Message().toStdString().c_str());
    } catch (const std::exception& e) {
        Etat.SkipWithError(e.what());
    }
    return false;
}

// What the event loop does between two clicks (repaints, deferred
// deletes), outside the timing: left to pile up, it slows the next move.
void EntreDeuxClics(benchmark::State& Etat)
{
    Etat.PauseTiming();
    // Two calls are needed: processEvents handles the repaints but does not run deferred deletes
    // posted outside an event loop, which the next line sends explicitly.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Etat.ResumeTiming();
}

// Runs a measure's body; an error or a box skips the state.
template <class F>
void Mesurer(benchmark::State& Etat, F&& Corps)
{
    Banc& b = LeBanc::Obtenir();
    try {
        Corps();
        // Checked after the body, and so after its timed loop: the check costs the measure
        // nothing, and a box shown in any round discards the whole figure.
        b.Verifier();
    } catch (const Exception& e) {
        Etat.SkipWithError(e.Message().toStdString().c_str());
    } catch (const std::exception& e) {
        Etat.SkipWithError(e.what());
    }
}

// ---- Opening and the change of employee -------------------------------------------

// The tree's rows as plain vectors.
struct TSalarieArbre
{
    qint64 SalarieId;
    QString Code, NomUsage, NomFam, Prenom;
};
struct TContratArbre
{
    qint64 SalarieId, ContratId;
    double DateDeb, DateFin;
};
struct TVersementArbre
{
    qint64 ContratId;
    double Date;
    int Numero;
};
struct TArbre
{
    std::vector<TSalarieArbre> Salaries;
    std::vector<TContratArbre> Contrats;
    std::vector<TVersementArbre> Versements;
};

// Filled at the first call, which needs a warm cache. The rows are copies, so the tree stays
// usable after Demonter has dropped that cache.
TArbre& Arbre()
{
    static TArbre arbre;
    if (arbre.Salaries.empty()) {
        Banc& b = LeBanc::Obtenir();
        for (const auto& s : b.Cache->GetDeclarationsSalaries(b.DsnId))
            arbre.Salaries.push_back({s->SalarieId(), s->Code(), s->NomUsage(), s->NomFam(), s->Prenom()});
        for (const auto& c : b.Cache->GetDeclarationsContrats(b.DsnId))
            arbre.Contrats.push_back({c->SalarieId(), c->ContratId(), c->DateDeb(), c->DateFin()});
        for (const auto& v : b.Cache->GetVersements(b.DsnId))
            arbre.Versements.push_back({v->ContratId(), v->Date(), v->Numero()});
    }
    return arbre;
}

// The tree's texts: employees by code, their contracts by start, each
// contract's payments.
std::size_t TextesArbre(const TArbre& A)
{
    std::vector<const TSalarieArbre*> salaries;
    salaries.reserve(A.Salaries.size());
    for (const auto& s : A.Salaries)
        salaries.push_back(&s);
    // Pointers are sorted rather than rows, which leaves the source in place. The stable sort
    // keeps employees with equal codes in the cache's order.
    std::stable_sort(salaries.begin(), salaries.end(),
                     [](const auto* X, const auto* Y) { return X->Code.compare(Y->Code) < 0; });
    std::unordered_map<qint64, std::vector<const TContratArbre*>> contrats;
    for (const auto& c : A.Contrats)
        contrats[c.SalarieId].push_back(&c);
    std::unordered_map<qint64, std::vector<const TVersementArbre*>> versements;
    for (const auto& v : A.Versements)
        versements[v.ContratId].push_back(&v);
    std::vector<QString> textes;
    textes.reserve(A.Salaries.size() + A.Contrats.size() + A.Versements.size());
    for (const auto* s : salaries) {
        textes.push_back(LibelleIndividu(s->Code, s->NomUsage, s->NomFam, s->Prenom));
        // A copy, so that sorting leaves the map's list as it was. An employee without a contract
        // gets an empty list from operator[].
        auto liste = contrats[s->SalarieId];
        std::stable_sort(liste.begin(), liste.end(),
                         [](const auto* X, const auto* Y) { return X->DateDeb < Y->DateDeb; });
        for (const auto* c : liste) {
            // An end date of 0 means the contract is still open, and the text stops after the
            // start date.
            QString t = QStringLiteral("Contrat du ") + DateLibelle(c->DateDeb, true);
            if (c->DateFin != 0)
                t += QStringLiteral(" au ") + DateLibelle(c->DateFin, true);
            textes.push_back(std::move(t));
            for (const auto* v : versements[c->ContratId]) {
                QString tv = QStringLiteral("Versement du ") + DateLibelle(v->Date, false);
                // The number is appended when it is not 0: a payment numbered 2 ends in " (2)",
                // one numbered 0 shows its date alone.
                if (v->Numero != 0)
                    tv += QStringLiteral(" (") + QString::number(v->Numero) + u')';
                textes.push_back(std::move(tv));
            }
        }
    }
    return textes.size();
}

void OuvertureFenetre(benchmark::State& Etat)
{
    if (!Pret(Etat, false))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        // The service may have been closed by an earlier capture. Reopening it here, before the
        // loop, keeps that cost out of the first opening.
        if (!b.Service)
            b.Ouvrir();
        int resultats = 0;
        for (auto _ : Etat) {
            b.OuvrirFroid();
            // Reading the total and closing the window are left out of the timing, so the figure
            // covers the new cache and the opening alone.
            Etat.PauseTiming();
            resultats = b.FenetreFroide->PanelResultat()->Compteurs().Total();
            b.FermerFroid();
            Etat.ResumeTiming();
        }
        Etat.counters["resultats"] = resultats;
    });
}

void OuvertureRejeuEtTextes(benchmark::State& Etat)
{
    if (!Pret(Etat, false))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        // Comes before Monter because the capture closes everything, the warm session included.
        b.CapturerOuverture();
        // The tree's rows, read once from a warm cache that then goes.
        b.Monter();
        TArbre& arbre = Arbre();
        // The rows in arbre are copies and remain valid. Dropping the warm session leaves the
        // replay with no window or cache alive, as in OuvertureFenetre.
        b.Demonter();
        // The batch is prepared before the loop, so building its text is not counted with the
        // replay.
        const QByteArray lot = TRejeuBanc::Lot(b.Ouverture);
        TClientRejeu client(b.Rejeu);
        std::size_t textes = 0;
        for (auto _ : Etat) {
            client.Executer(lot);
            textes = TextesArbre(arbre);
        }
        Etat.counters["instructions"] = double(b.Ouverture.size());
        Etat.counters["textes"] = double(textes);
    });
}

void ChangementSalarie(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        for (auto _ : Etat) {
            // Selecting the item in the tree makes the window do its whole change of node,
            // including the results panel's filter.
            b.Fenetre->TreeViewDecl()->setCurrentItem(b.NoeudsSalaries[++b.Tour % 2]);
            EntreDeuxClics(Etat);
        }
        Etat.counters["resultats"] = double(b.Fenetre->PanelResultat()->Compteurs().Total());
    });
}

// The results as plain rows, and the targets' parents by id.
struct TResultatsPlats
{
    struct TLigne
    {
        QString Segment;
        qint64 Cible;
        int Type;
    };
    std::vector<TLigne> Lignes;
    // These maps form a chain from a result's target up to its employee: remuneration or base to
    // payment, payment to contract, contract to employee. The "contract" in them is the contract
    // declaration's id, since that is what block 40 results aim at.
    std::unordered_map<qint64, qint64> SalarieParDs, SalarieParContrat, ContratParVersement, VersementParRem,
        VersementParBase;
};

TResultatsPlats& ResultatsPlats()
{
    static TResultatsPlats r;
    if (r.Lignes.empty()) {
        Banc& b = LeBanc::Obtenir();
        TCacheQelPaie& c = *b.Cache;
        for (const auto& x : c.GetResultatsCtrl(b.DsnId))
            r.Lignes.push_back({x->Segment(), x->CibleId(), int(x->TypeMsg())});
        for (const auto& s : c.GetDeclarationsSalaries(b.DsnId))
            r.SalarieParDs[s->Id()] = s->SalarieId();
        for (const auto& d : c.GetDeclarationsContrats(b.DsnId))
            r.SalarieParContrat[d->Id()] = d->SalarieId();
        // Payments name the contract, while results and SalarieParContrat use the id of the
        // contract's declaration. This map translates one into the other so that the chain can go
        // on; a payment whose contract is not declared gets 0.
        std::unordered_map<qint64, qint64> declParContrat;
        for (const auto& d : c.GetDeclarationsContrats(b.DsnId))
            declParContrat[d->ContratId()] = d->Id();
        for (const auto& v : c.GetVersements(b.DsnId))
            r.ContratParVersement[v->Id()] = declParContrat[v->ContratId()];
        for (const auto& m : c.GetRemunerations(b.DsnId))
            r.VersementParRem[m->Id()] = m->VersementId();
        for (const auto& a : c.GetBasesAssujetties(b.DsnId))
            r.VersementParBase[a->Id()] = a->VersementId();
    }
    return r;
}

// The results of one employee: each result's block read from its path and
// its target followed up to its employee.
std::size_t FiltrerPourSalarie(const TResultatsPlats& R, qint64 Salarie, int Compteurs[3])
{
    // An unknown id gives 0, which the steps below treat as "nothing to follow".
    const auto valeur = [](const std::unordered_map<qint64, qint64>& M, qint64 Cle) {
        const auto it = M.find(Cle);
        return it == M.end() ? 0 : it->second;
    };
    std::vector<const TResultatsPlats::TLigne*> retenus;
    for (const auto& l : R.Lignes) {
        if (l.Segment.contains(QLatin1String("S10")))
            continue;
        // For "S21.G00.78.001" this reads "78". Text that is not a number gives 0 and falls into
        // the default case, which finds no employee.
        const int bloc = QStringView(l.Segment).mid(8, 2).toInt();
        qint64 versement = 0, contrat = 0, salarie = 0;
        switch (bloc) {
        case 30: salarie = valeur(R.SalarieParDs, l.Cible); break;
        case 40: contrat = l.Cible; break;
        case 50: versement = l.Cible; break;
        case 51: versement = valeur(R.VersementParRem, l.Cible); break;
        case 78: versement = valeur(R.VersementParBase, l.Cible); break;
        default: break;
        }
        // Each block enters the chain at its own level and goes up from there. A block 51 result
        // on a remuneration first finds its payment, then the contract here, then the employee on
        // the next test; a block 40 result skips straight to the employee.
        if (versement)
            contrat = valeur(R.ContratParVersement, versement);
        if (contrat)
            salarie = valeur(R.SalarieParContrat, contrat);
        // Belonging to the employee is not enough: the block must also be one shown on an employee
        // node. Among the blocks created by Preparer this keeps 30, while results on contracts and
        // payments are followed to their employee and then dropped.
        if (salarie != Salarie || !(bloc == 30 || bloc == 31 || bloc == 87 || bloc == 88 || bloc == 89))
            continue;
        // The clamp keeps the index inside the three counters whatever type a result carries. The
        // counters are added to, so the caller must zero them for each round.
        ++Compteurs[std::clamp(l.Type, 0, 2)];
        retenus.push_back(&l);
    }
    return retenus.size();
}

void FiltreResultatsTablesHachage(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        // The employees' ids are read from the nodes before the loop, leaving the timed part with
        // the filter and, in the first round, the maps.
        const qint64 salaries[2] = {static_cast<TDeclarationSalarie*>(b.NoeudsSalaries[0]->Donnee())->SalarieId(),
                                    static_cast<TDeclarationSalarie*>(b.NoeudsSalaries[1]->Donnee())->SalarieId()};
        std::size_t retenus = 0;
        for (auto _ : Etat) {
            // The maps are built at the first change and kept, as the
            // window resolves its messages at the first change and keeps
            // them: both first rounds pay for that one-time work.
            const TResultatsPlats& r = ResultatsPlats();
            int compteurs[3] = {};
            retenus = FiltrerPourSalarie(r, salaries[++b.Tour % 2], compteurs);
        }
        Etat.counters["retenus"] = double(retenus);
    });
}

// ---- Stores with the payments computed again ------------------------------------------

void StockageCotisationEtab(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        // Each round stores a changed amount on the same row, and the payments are computed again
        // as a consequence of the store.
        for (auto _ : Etat)
            b.StockerCotisationEtab();
    });
}

void StockageCotisationEtabRejeu(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    // The statements stay in the bench's StockageEtab, while the lambda supplies the capture. The
    // reference to the bench survives that capture, which matters because its window and frames do
    // not.
    MesurerRejeu(Etat, b.Rejeu, b.StockageEtab, [&] { return b.CapturerStockage(&Banc::StockerCotisationEtab); });
}

void SauvegardeCotisationIndividuelle(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        for (auto _ : Etat)
            b.StockerCotPro();
    });
}

void SauvegardeCotisationIndividuelleRejeu(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    MesurerRejeu(Etat, b.Rejeu, b.StockageCotPro, [&] { return b.CapturerStockage(&Banc::StockerCotPro); });
}

// ---- Contract nodes --------------------------------------------------------------

void ChangementContrat(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        for (auto _ : Etat) {
            // Validation comes first, as it concerns the contract being left; loading then
            // replaces it with the other one.
            b.FrameCt->Valider();
            b.FrameCt->ChargerFrame(*b.Cache, b.Dsn.get(), b.ContratDe(++b.Tour % 2), {});

            EntreDeuxClics(Etat);
        }
    });
}

void ChangementContratArbre(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        for (auto _ : Etat) {
            b.Fenetre->TreeViewDecl()->setCurrentItem(b.NoeudsContrats[++b.Tour % 2]);
            EntreDeuxClics(Etat);
        }
    });
}

// What the contract frame shows, as plain rows and values: the fields of
// each contract, the sub-block rows, as many edits, combos and boxes.
struct TContratsPlats
{
    // One vector per contract, filled in the same order with the same fields, so that position n
    // means the same field in both.
    std::vector<TValeurContrat> Valeurs[2];
    // Two ids per contract: suspensions and notices are filtered by the contract's own id, the
    // other sub-blocks by the id of its declaration.
    qint64 DeclContrat[2] = {};
    qint64 Contrat[2] = {};
    std::vector<TLigneSousBloc> Suspensions, Preavis, Anciennetes, Penibilites, LignesService, Affiliations,
        AffiliationsATort, Historiques, Liens, Caisses;
    // Parent of the widgets below, which it deletes with itself; the vectors are plain views on
    // them.
    QWidget Hote;
    std::vector<QLineEdit*> Edits;
    std::vector<QComboBox*> Combos;
    std::vector<QCheckBox*> Cases;
};

template <class V>
V LireContrat(const TDescripteurPropriete& P, const TDeclarationContrat& D)
{
    // The property's accessor is held in a variant. When it is not of type V, get_if gives null
    // and the default value of V is returned instead of an error.
    if (const auto* a = std::get_if<TAccesseur<V>>(&P.Accesseurs))
        return a->Lire(D);
    return V();
}

// Its widgets go before the application does (main).
std::unique_ptr<TContratsPlats> ContratsPlatsBanc;

TContratsPlats& ContratsPlats()
{
    std::unique_ptr<TContratsPlats>& p = ContratsPlatsBanc;
    // Built once, from a warm cache. The values and ids are copies, so they remain usable after
    // the frames and cache have been rebuilt.
    if (p)
        return *p;
    p = std::make_unique<TContratsPlats>();
    Banc& b = LeBanc::Obtenir();
    TCacheQelPaie& c = *b.Cache;
    using S = TFrameContrat::TSorte;
    auto* mise = new QVBoxLayout(&p->Hote);
    for (int i = 0; i < 2; ++i) {
        const TDeclarationContrat& d = *b.ContratDe(i);
        p->DeclContrat[i] = d.Id();
        p->Contrat[i] = d.ContratId();
        for (const TFrameContrat::TLiaison& l : TFrameContrat::Liaisons()) {
            // A link whose property is not described is skipped for both contracts alike, which
            // keeps their two vectors aligned.
            const TDescripteurPropriete* pr = TDeclarationContrat::Descripteur().Propriete(QLatin1String(l.Propriete));
            if (!pr)
                continue;
            TValeurContrat v;
            v.Sorte = l.Sorte;
            // Brings the property types down to a text, a number or a flag. The type asked for
            // must match the property's own, or LireContrat returns a default value.
            switch (l.Sorte) {
            case S::Texte:
            case S::Choix:
            case S::Combo: v.Texte = LireContrat<QString>(*pr, d); break;
            case S::Date:
            case S::Montant:
            case S::MontantQuatreDecimales: v.Nombre = LireContrat<double>(*pr, d); break;
            case S::Entier:
            case S::EntierSansCentimes: v.Nombre = LireContrat<qint32>(*pr, d); break;
            case S::MontantNullable: v.Nombre = LireContrat<TDoubleNullable>(*pr, d).EnDouble(); break;
            case S::CaseACocher: v.Coche = LireContrat<bool>(*pr, d); break;
            case S::LieuTravail: v.Texte = QString::number(LireContrat<qint64>(*pr, d)); break;
            }
            p->Valeurs[i].push_back(v);
        }
    }
    // The widgets are created from the first contract's values and serve both, which works because
    // the two vectors have the same kinds in the same order.
    for (const TValeurContrat& v : p->Valeurs[0]) {
        if (v.Sorte == S::Combo || v.Sorte == S::LieuTravail) {
            auto* combo = new QComboBox(&p->Hote);
            combo->addItem(QString());
            // Each item shows "03 - Libellé 03" and carries "03" as its data. With the empty item
            // in front, code "03" sits at index 3.
            for (int i = 1; i <= 10; ++i) {
                const QString code = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
                combo->addItem(QStringLiteral("%1 - Libellé %1").arg(code), code);
            }
            mise->addWidget(combo);
            p->Combos.push_back(combo);
        } else if (v.Sorte == S::CaseACocher) {
            p->Cases.push_back(new QCheckBox(&p->Hote));
            mise->addWidget(p->Cases.back());
        } else {
            p->Edits.push_back(new QLineEdit(&p->Hote));
            mise->addWidget(p->Edits.back());
        }
    }
    // Shown like the measured frame, so that changing a value also costs the update of a visible
    // widget.
    p->Hote.show();
    const qint64 dsn = b.DsnId;
    for (const auto& x : c.GetDeclarationsSuspensions(dsn))
        p->Suspensions.push_back({x->Id(), x->ContratId(), 0});
    // The declaration's id is kept as a second key because AfficherContratPlat tests it for
    // notices, besides the contract.
    for (const auto& x : c.GetPreavis(dsn))
        p->Preavis.push_back({x->Id(), x->ContratId(), x->DsnId()});
    for (const auto& x : c.GetAnciennetes(dsn))
        p->Anciennetes.push_back({x->Id(), x->DeclarationContratId(), 0});
    for (const auto& x : c.GetPenibilites(dsn))
        p->Penibilites.push_back({x->Id(), x->DeclarationContratId(), 0});
    for (const auto& x : c.GetLigneServices(dsn))
        p->LignesService.push_back({x->Id(), x->DeclarationContratId(), 0});
    for (const auto& x : c.GetAffiliationsPrevs(dsn))
        p->Affiliations.push_back({x->Id(), x->DeclarationContratId(), x->DeclarationContratCaisseId()});
    for (const auto& x : c.GetAffilRetraitesATort(dsn))
        p->AffiliationsATort.push_back({x->Id(), x->AffiliationPrevId(), 0});
    // The filter looks at the owner alone for these rows, so no id is kept.
    for (const auto& x : c.GetListeDeclarationModifContrats(dsn))
        p->Historiques.push_back({0, x->DeclarationContratId(), 0});
    for (const auto& x : c.GetDeclarationsContratsCaisses(dsn))
        p->Liens.push_back({x->Id(), x->DeclarationCaisseId(), 0});
    // The owner's place holds the organism's type here, which decides whether it counts as
    // complementary or pension.
    for (const auto& x : c.GetDeclarationsCaisses(dsn))
        p->Caisses.push_back({x->Id(), x->TypeCaisse(), 0});
    return *p;
}

// The sub-block rows of one contract, then its values in the controls.
std::size_t AfficherContratPlat(TContratsPlats& P, int I)
{
    const qint64 decl = P.DeclContrat[I];
    const qint64 contrat = P.Contrat[I];
    const qint64 dsn = LeBanc::Obtenir().DsnId;
    std::vector<const TLigneSousBloc*> lignes;
    // Scans the whole list at each call and appends the matching rows to the common vector, so
    // rows already found stay in front.
    const auto filtrer = [&lignes](const std::vector<TLigneSousBloc>& L, auto&& Garder) {
        for (const auto& l : L)
            if (Garder(l))
                lignes.push_back(&l);
    };
    filtrer(P.Suspensions, [&](const TLigneSousBloc& L) { return L.Proprietaire == contrat; });
    filtrer(P.Preavis, [&](const TLigneSousBloc& L) { return L.Proprietaire == contrat && L.Autre == dsn; });
    filtrer(P.Anciennetes, [&](const TLigneSousBloc& L) { return L.Proprietaire == decl; });
    filtrer(P.Penibilites, [&](const TLigneSousBloc& L) { return L.Proprietaire == decl; });
    filtrer(P.LignesService, [&](const TLigneSousBloc& L) { return L.Proprietaire == decl; });
    filtrer(P.Historiques, [&](const TLigneSousBloc& L) { return L.Proprietaire == decl; });
    // Affiliations to complementary organisms, then to pension ones, and
    // the wrongful affiliations of the first.
    // The pension organism types the frame lists.
    static const std::unordered_set<qint64> TypesRetraite = {1, 7, 8, 11, 12, 21};
    // Each pass goes through three levels: the organisms of the wanted types, the links to those
    // organisms, then the contract's affiliations naming one of those links. The first pass takes
    // type 9, the second the types in TypesRetraite.
    for (const bool retraite : {false, true}) {
        std::unordered_set<qint64> caisses, liens;
        for (const auto& c : P.Caisses)
            if (retraite ? TypesRetraite.count(c.Proprietaire) > 0 : c.Proprietaire == 9)
                caisses.insert(c.Id);
        for (const auto& l : P.Liens)
            if (caisses.count(l.Proprietaire))
                liens.insert(l.Id);
        // Marks where this pass starts in the common vector. Without it the "first" affiliation
        // would be whatever sub-block row was found earliest.
        const std::size_t debut = lignes.size();
        filtrer(P.Affiliations,
                [&](const TLigneSousBloc& L) { return L.Proprietaire == decl && liens.count(L.Autre) > 0; });
        if (retraite && lignes.size() > debut) {
            const qint64 premiere = lignes[debut]->Id;
            filtrer(P.AffiliationsATort, [&](const TLigneSousBloc& L) { return L.Proprietaire == premiere; });
        }
    }
    using S = TFrameContrat::TSorte;
    // One cursor per kind of widget, each moving on when its kind is met. The grouping in this
    // switch must match the one used to create the widgets in ContratsPlats: a kind treated as a
    // combo in one and as an edit in the other would push a cursor past its vector.
    std::size_t e = 0, c = 0, k = 0;
    for (const TValeurContrat& v : P.Valeurs[I]) {
        switch (v.Sorte) {
        case S::Combo:
        case S::LieuTravail: {
            QComboBox* combo = P.Combos[c++];
            // A code that is not among the items gives -1, which leaves the combo without a
            // selection.
            combo->setCurrentIndex(combo->findData(v.Texte));
            break;
        }
        case S::CaseACocher: P.Cases[k++]->setChecked(v.Coche); break;
        case S::Date: P.Edits[e++]->setText(Jour(v.Nombre)); break;
        case S::Texte:
        case S::Choix: P.Edits[e++]->setText(v.Texte); break;
        case S::MontantQuatreDecimales: P.Edits[e++]->setText(FormatFloat(QStringLiteral("0.0000"), v.Nombre)); break;
        default: P.Edits[e++]->setText(Texte(v.Nombre)); break;
        }
    }
    // The count depends on all the work above and is passed to DoNotOptimize by the caller, which
    // keeps the loops from being discarded.
    return lignes.size() + e + c + k;
}

void ContratBouclePlate(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        // Called before the loop so that creating the widgets and copying the rows is not timed.
        TContratsPlats& p = ContratsPlats();
        std::size_t n = 0;
        for (auto _ : Etat)
            n = AfficherContratPlat(p, ++b.Tour % 2);
        Etat.counters["controles"] = double(p.Edits.size() + p.Combos.size() + p.Cases.size());
        benchmark::DoNotOptimize(n);
    });
}

// ---- Payment nodes ------------------------------------------------------------------

void ChangementVersement(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        for (auto _ : Etat) {
            b.FrameVers->Valider();
            b.FrameVers->ChargerFrame(*b.Cache, *b.VersementDe(++b.Tour % 2), *b.Dsn, true);

            EntreDeuxClics(Etat);
        }
    });
}

void ChangementVersementArbre(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        for (auto _ : Etat) {
            b.Fenetre->TreeViewDecl()->setCurrentItem(b.NoeudsVersements[++b.Tour % 2]);
            EntreDeuxClics(Etat);
        }
    });
}

// ---- From a control result to its field --------------------------------------------

// Each round leaves from the first payment node (not timed), as a user
// back from the field would.
void PartirDuPremierVersement(benchmark::State& Etat, Banc& B)
{
    Etat.PauseTiming();
    // Starting from a fixed node ensures a real change of payment in each round. Otherwise every
    // round after the first would start on the target node.
    B.Fenetre->TreeViewDecl()->setCurrentItem(B.NoeudsVersements[0]);
    // Handles the events caused by going back while the clock is stopped, so they are not charged
    // to the navigation that follows.
    QCoreApplication::processEvents();
    Etat.ResumeTiming();
}

void NavigationResultat(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        for (auto _ : Etat) {
            PartirDuPremierVersement(Etat, b);
            b.Fenetre->AllerAuResultat(QStringLiteral("S21.G00.81.004"), b.CotisationDernier);
            EntreDeuxClics(Etat);
        }
        // Checked once after the loop, where it costs nothing. A navigation that ended elsewhere
        // throws, and Mesurer then skips the state.
        if (b.Fenetre->NoeudCourant() != b.NoeudVersementDernier)
            throw std::runtime_error("la navigation n'a pas atteint le versement");
    });
}

// The row of that id made current by a loop over the list.
bool PositionnerParBoucle(TAdaptateurListeEntites& Liste, qint64 Id)
{
    // A plain linear search, as the baseline calls for. The elements are read as TEntiteId, so the
    // list must hold entities with an id; an id not found gives false and leaves the current row
    // alone.
    for (int i = 0; i < Liste.Count(); ++i)
        if (static_cast<const TEntiteId*>(Liste.Element(i))->Id() == Id)
            return Liste.SetItemIndex(i);
    return false;
}

void NavigationDirecte(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        // This is the payment frame inside the window, not FrameVers, which stands alone and does
        // not follow the tree. It is searched once, before the loop.
        auto* frame = b.Fenetre->findChild<TFrameVersementDsn*>();
        if (!frame)
            throw std::runtime_error("cadre du versement absent");
        for (auto _ : Etat) {
            PartirDuPremierVersement(Etat, b);
            b.Fenetre->TreeViewDecl()->setCurrentItem(b.NoeudVersementDernier);
            // The base first, then the contribution, because the second list shows the
            // contributions of the current base.
            if (!PositionnerParBoucle(frame->BasesAssujetties().Adaptateur(), b.BaseDernier)
                || !PositionnerParBoucle(frame->CotisationsProportionnelles().Adaptateur(), b.CotisationDernier))
                throw std::runtime_error("cotisation absente du cadre");
            EntreDeuxClics(Etat);
        }
    });
}

// The twelve lists of one payment filtered from the cache's lists into
// vectors, sorted as the frame shows them, and their cells formatted.
std::size_t ListesVersementPlates(TCacheQelPaie& C, qint64 Dsn, qint64 Id)
{
    std::vector<QString> cellules;
    cellules.reserve(256);
    const auto code = [&cellules](const QString& T) { cellules.push_back(T); };
    const auto date = [&cellules](double D) { cellules.push_back(Jour(D)); };
    const auto montant = [&cellules](double M) { cellules.push_back(Texte(M)); };
    const auto insensible = [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; };
    // Returns plain pointers into the cache's list, in its order, for the elements whose key is
    // the payment's id. The call inside decltype is not evaluated, so an empty list is no problem.
    const auto filtrer = [Id](auto& Liste, auto Cle) {
        std::vector<std::remove_reference_t<decltype(*Liste.Items(0))>*> v;
        for (const auto& e : Liste)
            if (Cle(*e) == Id)
                v.push_back(e.get());
        return v;
    };
    (void)Dsn;

    auto rems = filtrer(C.GetRemunerations(Dsn), [](const TRemuneration& R) { return R.VersementId(); });
    std::stable_sort(rems.begin(), rems.end(),
                     [&](const auto* A, const auto* B) { return insensible(A->TypeRem(), B->TypeRem()); });
    for (const auto* r : rems) {
        code(r->TypeRem());
        date(r->DateDeb());
        date(r->DateFin());
        for (double m : {r->HSupp(), r->Montant(), r->FpTxRemPosStatut(), r->TxCondCentNucl(), r->TxMajResid(),
                         r->TxRemCot(), r->TxExApp()})
            montant(m);
    }
    // Only the first remuneration's activities are listed, as for a frame whose first row is
    // current. That first row is known after the sort, so this block has to stay below it.
    if (!rems.empty()) {
        const qint64 rem = rems.front()->Id();
        for (const auto& a : C.GetActivites(Dsn))
            if (a->RemunerationId() == rem) {
                code(a->TypeAct());
                code(a->Unite());
                montant(a->Mesure());
            }
    }
    for (const auto* p : filtrer(C.GetPrimes(Dsn), [](const TPrime& P) { return P.VersementId(); })) {
        code(p->TypePrime());
        date(p->DateDebRatt());
        date(p->DateFinRatt());
        date(p->DateVersOrigine());
        montant(p->Montant());
    }
    auto bruts = filtrer(C.GetRevenusBruts(Dsn), [](const TRevenuBrut& R) { return R.VersementId(); });
    std::stable_sort(bruts.begin(), bruts.end(),
                     [](const auto* A, const auto* B) { return A->DateDebRatt() < B->DateDebRatt(); });
    for (const auto* r : bruts) {
        code(r->TypeRevenu());
        date(r->DateDebRatt());
        date(r->DateFinRatt());
        montant(r->Montant());
    }
    auto nets = filtrer(C.GetRevenusNets(Dsn), [](const TRevenuNet& R) { return R.VersementId(); });
    std::stable_sort(nets.begin(), nets.end(),
                     [](const auto* A, const auto* B) { return A->DateDeb() < B->DateDeb(); });
    for (const auto* r : nets) {
        code(r->TypeRevenu());
        date(r->DateDeb());
        date(r->DateFin());
        montant(r->Montant());
    }
    for (const auto* r :
         filtrer(C.GetRegularisationPass(Dsn), [](const TRegularisationPas& R) { return R.VersementId(); })) {
        date(r->DateMois());
        code(r->TypeRegPas());
        for (double m : {r->NetFiscalEcart(), r->NetFiscalErreur(), r->TauxEcart(), r->TauxErreur(), r->Mtt(),
                         r->MttNonImposable(), r->MttAbattementFiscal(), r->MttSoumisPas(), r->MttSoumisPasErr()})
            montant(m);
    }
    // Kept in a variable because the first period found also selects the retirement bases further
    // down.
    auto periodes =
        filtrer(C.GetPerAffilRetraitesATort(Dsn), [](const TPerAffilRetraiteATort& P) { return P.VersementId(); });
    for (const auto* p : periodes) {
        date(p->DateDeb());
        date(p->DateFin());
    }
    for (const auto* r : filtrer(C.GetBaseAssujRegVieillsATort(Dsn),
                                 [](const TBaseAssujRegVieillATort& B) { return B.VersementId(); })) {
        code(r->Code());
        date(r->DateDebRatt());
        date(r->DateFinRatt());
        montant(r->Montant());
        code(r->NumeroContratRatt());
    }
    if (!periodes.empty()) {
        const qint64 per = periodes.front()->Id();
        for (const auto& r : C.GetBaseAssujRetraitesATort(Dsn))
            if (r->PerAffilRetraiteATortId() == per) {
                code(r->Code());
                date(r->DateDebRatt());
                date(r->DateFinRatt());
                montant(r->Montant());
                code(r->NumeroContratRatt());
            }
    }
    // The sort by code, ignoring case, decides which base comes first, and so whose supplements
    // and contributions are formatted below.
    auto bases = filtrer(C.GetBasesAssujetties(Dsn), [](const TBaseAssujettie& B) { return B.VersementId(); });
    std::stable_sort(bases.begin(), bases.end(),
                     [&](const auto* A, const auto* B) { return insensible(A->Code(), B->Code()); });
    for (const auto* r : bases) {
        code(r->Code());
        code(QString::number(r->AffiliationPrevId()));
        date(r->DateDebRatt());
        date(r->DateFinRatt());
        code(r->IdCrmReg());
        montant(r->Montant());
    }
    if (!bases.empty()) {
        const qint64 base = bases.front()->Id();
        for (const auto& r : C.GetCpltsBasesAssujetties(Dsn))
            if (r->BaseAssujettieId() == base) {
                code(r->TypeCba());
                code(r->IdCrmReg());
                montant(r->Montant());
            }
        for (const auto& r : C.GetCotisationsProportionnelles(Dsn))
            if (r->BaseAssujettieId() == base) {
                code(r->Code());
                code(QString::number(r->DeclarationContratCaisseId()));
                code(r->Insee());
                code(r->IdCrmReg());
                montant(r->TxCot());
                montant(r->AssMontant());
                montant(r->CotMontant());
            }
    }
    return cellules.size();
}

void VersementBouclePlate(benchmark::State& Etat)
{
    if (!Pret(Etat, true))
        return;
    Banc& b = LeBanc::Obtenir();
    Mesurer(Etat, [&] {
        std::size_t cellules = 0;
        // Filters and formats the lists again in each round for the other payment; nothing is kept
        // between rounds except the number of cells.
        for (auto _ : Etat)
            cellules = ListesVersementPlates(*b.Cache, b.DsnId, b.VersementDe(++b.Tour % 2)->Id());
        Etat.counters["cellules"] = double(cellules);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The widgets need an application; no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to the count and uses the argument array for its whole life,
    // so both need storage that outlives it. The program's real arguments are left whole for the
    // benchmark run.
    static int argcQt = 1;
    static char nom[] = "EcransDsnBench";
    static char* argvQt[] = {nom, nullptr};
    // Must exist before the first widget is created and is destroyed when main returns, after the
    // clean-up below.
    QApplication app(argcQt, argvQt);
    // Cold first: no session cache is alive while the window opens.
    EnregistrerEnTours({{"OuvertureFenetre", OuvertureFenetre}, {"OuvertureRejeuEtTextes", OuvertureRejeuEtTextes}}, 5);
    EnregistrerEnTours(
        {{"ChangementSalarie", ChangementSalarie}, {"FiltreResultatsTablesHachage", FiltreResultatsTablesHachage}}, 20,
        3);
    EnregistrerEnTours({{"StockageCotisationEtab", StockageCotisationEtab},
                        {"StockageCotisationEtabRejeu", StockageCotisationEtabRejeu, benchmark::kMillisecond, true}},
                       20);
    EnregistrerEnTours({{"ChangementContrat", ChangementContrat}, {"ContratBouclePlate", ContratBouclePlate}}, 50);
    EnregistrerEnTours({{"ChangementContratArbre", ChangementContratArbre}}, 20, 3);
    EnregistrerEnTours({{"SauvegardeCotisationIndividuelle", SauvegardeCotisationIndividuelle},
                        {"SauvegardeCotisationIndividuelleRejeu", SauvegardeCotisationIndividuelleRejeu,
                         benchmark::kMillisecond, true}},
                       20);
    EnregistrerEnTours({{"ChangementVersement", ChangementVersement}, {"VersementBouclePlate", VersementBouclePlate}},
                       50);
    EnregistrerEnTours({{"ChangementVersementArbre", ChangementVersementArbre}}, 20, 3);
    EnregistrerEnTours({{"NavigationResultat", NavigationResultat}, {"NavigationDirecte", NavigationDirecte}}, 20);
    const int r = ExecuterBancs<Banc>(argc, argv);
    // Left to static destruction, these widgets would be destroyed after main, when the
    // application no longer exists.
    ContratsPlatsBanc.reset();
    TMiddle::Reinitialiser();
    return r;
}
