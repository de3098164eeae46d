/*
 * Builds the payslip documents of one establishment or one contract chain for a period, shows them
 * in a preview window and can file them as PDFs in the document store. Generer fixes the order the
 * rest relies on: the constructor reads the common labels, Charger fills the memory tables,
 * ConstruireBulletins turns payslips into groups of documents. The current records of those tables
 * are shared state: PositionnerBulletin moves them together, and the field getters read wherever
 * they stand. A payslip's lines are loaded only when it prints, through a callback on its
 * document. Filing takes two steps, PDFs printed first and then sent, so that the sending can be
 * deferred or resumed.
 */
#include "payroll/payslips/edition/GestionEditionBulletin.h"

#include "clientbridge/proxies/Connexion.h"
#include "console/gestion/ChainesContrats.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/paie/variables/QelModuleInfosVariables.h"
#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "console/serveur/VerrouRestauration.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelAttente.h"
#include "foundation/runtime/QELException.h"
#include "payroll/payslips/apercu/FormPrevisuBulletin.h"
#include "payroll/payslips/contrats/EditionVEQ.h"
#include "payroll/payslips/edition/DocumentsSortie.h"
#include "payroll/payslips/modeles/ParamDocument.h"
#include "payroll/payslips/modeles/GestionVEQBulletin.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/modeles/ServicesModelesDocuments.h"
#include "reports/output/ServicesGedEdition.h"
#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>

namespace {

const QString ClasseSource = QStringLiteral("TGestionEditionBulletin.%1()");

// Gives the origin text passed to the exceptions: Source("GenererBulletins") yields
// "TGestionEditionBulletin.GenererBulletins()".
QString Source(const char* Methode)
{
    return ClasseSource.arg(QLatin1String(Methode));
}

// Turns "20240315" into "15032024". There are no separators, as the result goes into group labels,
// which are reused in file names.
QString Chiffres(const QString& AAAAMMJJ)
{
    return AAAAMMJJ.mid(6, 2) + AAAAMMJJ.mid(4, 2) + AAAAMMJJ.left(4);
}

// Reads a field of the current record; a column the table lacks gives an empty text instead of an
// exception, so a typo in Champ goes unnoticed.
QString Texte(TDataSet& T, const char* Champ)
{
    TField* f = T.FindField(QLatin1String(Champ));
    return f ? f->AsString() : QString();
}

// Same tolerance as Texte: a missing column reads as 0, which callers cannot tell from a stored 0.
int Entier(TDataSet& T, const char* Champ)
{
    TField* f = T.FindField(QLatin1String(Champ));
    return f ? f->AsInteger() : 0;
}

// Payslip documents carry a page table: one row per page drives the
// template's pages.
std::unique_ptr<TQELMemTable> CreerTablePagesBulletin()
{
    // The table starts empty. SurAvantImprimerBulletin writes its rows, since the page count is
    // known only once the payslip's lines are loaded.
    auto t = std::make_unique<TQELMemTable>();
    t->AjouterChamp(ftInteger, QStringLiteral("TB_CODE"));
    t->AddIndex(QStringLiteral("PRIMARY"), QStringLiteral("TB_CODE"), ixPrimary | ixUnique);
    t->Open();
    return t;
}

} // namespace

// FFenetre copies the pointer held by FPrevisualisationBulletin, so it must stay declared after it
// in the class: members are initialised in declaration order. It keeps the window reachable after
// LibererPrevisualisation has given up ownership. FEvaluation receives a reference to an object
// still being built, and so must not call back into it from its constructor.
TGestionEditionBulletin::TGestionEditionBulletin(int IdAdresse, const QString& CodeDossier)
    : FPrevisualisationBulletin(std::make_unique<TFormPrevisuBulletin>(nullptr, CodeDossier)),
      FFenetre(FPrevisualisationBulletin.get()), FIdAdresse(IdAdresse), FCodeDossier(CodeDossier), FEvaluation(*this)
{
    // The button keeps calling this object even after the window has been handed over, so the
    // object has to live as long as the window can be clicked.
    FPrevisualisationBulletin->Frame().SurClickBoutonValider = [this] { SurValiderBulletinAffiche(); };
    // The map is searched at each call, so it may be filled after this assignment. A rubric absent
    // from it is not bold.
    FEvaluation.Gras = [this](int Rubrique) {
        const auto it = FRubriques.find(Rubrique);
        return it != FRubriques.end() && it->second.Gras;
    };
    // Without the common database the object is still usable: the maps stay empty, labels come
    // back blank and no rubric has print settings.
    TQELPaieDatabase* commune = ObtenirServeurQELPaie().BaseCPaieQEL();
    if (!commune)
        return;
    const auto rubriques =
        commune->CreerQuery(QStringLiteral("SELECT RUB_ID, RUB_B_IMPRIMER, RUB_B_IMPRIMER_GRAS FROM RUBRIQUE"));
    for (rubriques->First(); !rubriques->Eof(); rubriques->Next())
        FRubriques[rubriques->FieldByName(QStringLiteral("RUB_ID"))->AsInteger()] =
            TImpressionRubrique{rubriques->FieldByName(QStringLiteral("RUB_B_IMPRIMER"))->AsInteger() != 0,
                                rubriques->FieldByName(QStringLiteral("RUB_B_IMPRIMER_GRAS"))->AsInteger() != 0};
    // The label is stored ready to print, as "code - title", under the bare code that Convention
    // looks up.
    const auto conventions = commune->CreerQuery(QStringLiteral("SELECT CC_CODE, CC_MEMO_INTITULE FROM CONV_COL"));
    for (conventions->First(); !conventions->Eof(); conventions->Next())
        FConventions[Texte(*conventions, "CC_CODE")] =
            Texte(*conventions, "CC_CODE") + QStringLiteral(" - ") + Texte(*conventions, "CC_MEMO_INTITULE");
    // The key is the pair PC_CODE and QUAL_CODE, the same two values Qualification receives; the
    // second one alone would mix up rows that share it under different PC_CODE values.
    const auto qualifs = commune->CreerQuery(QStringLiteral("SELECT PC_CODE, QUAL_CODE, QUAL_LIB FROM QUALIFICATION"));
    for (qualifs->First(); !qualifs->Eof(); qualifs->Next())
        FQualifications[{Texte(*qualifs, "PC_CODE"), Texte(*qualifs, "QUAL_CODE")}] = Texte(*qualifs, "QUAL_LIB");
    const auto categories = commune->CreerQuery(QStringLiteral("SELECT CE_CODE, CE_LIBELLE FROM CATEG_EMPLOI"));
    for (categories->First(); !categories->Eof(); categories->Next())
        FCategoriesEmploi[Texte(*categories, "CE_CODE")] = Texte(*categories, "CE_LIBELLE");
}

// While this object still owns the window, the unique pointer destroys it. Once handed over, the
// window must not outlive this object, because its documents' callbacks capture it.
TGestionEditionBulletin::~TGestionEditionBulletin()
{
    // A window handed over frees itself once closed; still open, it goes
    // with the documents it shows.
    if (!FPrevisualisationBulletin && FFenetre) {
        FFenetre->hide();
        FFenetre->deleteLater();
    }
}

// The caller becomes the owner of the window. FFenetre still points to it, so validation and PDF
// printing go on working, but ConstruireBulletins and PreparerBulletins use the owning pointer and
// must not run after this call.
TFormPrevisuBulletin* TGestionEditionBulletin::LibererPrevisualisation()
{
    return FPrevisualisationBulletin.release();
}

// Gives an empty name when the window no longer exists.
QString TGestionEditionBulletin::ImprimerUnPDF()
{
    return FFenetre ? FFenetre->ImprimerUnPDF() : QString();
}

// Prints the payslips alone, leaving out certificates, receipts and letters. The cast is
// unchecked, so every edition placed in the window has to be a TEditionDocContrat.
QString TGestionEditionBulletin::ImprimerUnPDFBulletins()
{
    return FFenetre
        ? FFenetre->ImprimerUnPDF([](TEdition& E) { return static_cast<TEditionDocContrat&>(E).EstBulletin(); })
        : QString();
}

// True when the establishment is flagged as the company's, at least one payment record has
// IP_I_REMONTEE_DSN at 1, and the total stored for the period differs from the number of
// establishments less one. With 4 establishments, a stored total of 3 gives false and 2 gives
// true. Throws when the client file or the supervising database is not available.
bool TGestionEditionBulletin::BloquerDSNEtab(const QString& CodeDossier, const QString& Periode, int AdrId, int EtabId)
{
    TQELPaieDossier* dossier = ObtenirServeurQELPaie().GetDossier(CodeDossier);
    TCZovivivazud* superviseur = ObtenirServeurQELPaie().BaseCZovivivazud();
    if (!dossier || !superviseur)
        throw EQELException(Source("BloquerDSNEtab"),
                            QStringLiteral("Le dossier %1 n'est pas ouvert.").arg(CodeDossier));
    const auto entreprise =
        dossier->CreerQuery(QStringLiteral("SELECT ETAB_B_ENTREPRISE FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB"),
                            {{QStringLiteral("ETAB"), EtabId}});
    // An unknown establishment is treated like one without the flag: nothing is blocked.
    if (entreprise->IsEmpty() || entreprise->FieldByName(QStringLiteral("ETAB_B_ENTREPRISE"))->AsInteger() == 0)
        return false;
    const auto remontees = dossier->CreerQuery(
        QStringLiteral("SELECT COUNT(*) AS NB_IP_REMONTEE FROM INFO_PAIEMENT WHERE IP_I_REMONTEE_DSN = 1"));
    if (remontees->FieldByName(QStringLiteral("NB_IP_REMONTEE"))->AsInteger() <= 0)
        return false;
    const auto etabs = dossier->CreerQuery(QStringLiteral("SELECT COUNT(*) AS NB_DSN_TOTAL FROM ETABLISSEMENT"));
    const auto avancement = superviseur->CreerQuery(
        QStringLiteral("SELECT AD_NB_DSN_TOTAL FROM AVANCEMENT_DOSSIER WHERE ADR_ID = :ADR AND AD_PERIODE = :PERIODE"),
        {{QStringLiteral("ADR"), AdrId}, {QStringLiteral("PERIODE"), Periode}});
    // No progress row counts as 0, so a client file with several establishments is blocked, while
    // one with a single establishment is not (1 - 1 = 0).
    const int comptees =
        avancement->IsEmpty() ? 0 : avancement->FieldByName(QStringLiteral("AD_NB_DSN_TOTAL"))->AsInteger();
    // The test is an inequality, so a stored total that is too high blocks as well.
    return etabs->FieldByName(QStringLiteral("NB_DSN_TOTAL"))->AsInteger() - 1 != comptees;
}

// Gives 0 for clarified payslips only, 1 for detailed only, 2 for both, as ConstruireBulletins
// reads it. The client file's setting wins; empty or "-1" defers to the firm's.
int TGestionEditionBulletin::TypeEditionBulletin(const QString& CodeDossier)
{
    IServicesModelesDocuments& services = TServicesModelesDocuments::Services();
    QString type = services.ParametresDossier(CodeDossier)->TypeEditionBulletin();
    if (type.isEmpty() || type == u"-1")
        type = services.ParametresCabinet()->TypeEditionBulletin();
    bool ok = false;
    const int t = type.toInt(&ok);
    // Unreadable or out-of-range text becomes 0. A client file holding "3" therefore gets 0, not
    // the firm's setting, because the fallback above has already been passed.
    return ok && t >= 0 && t <= 2 ? t : 0;
}

// ---- Loading ------------------------------------------------------------------------------------------

QString TGestionEditionBulletin::Portee(const QString& Alias) const
{
    // Builds the WHERE condition common to the loading queries: the establishment, or the contract
    // chain when there is one. For alias "C" and two contracts it gives "(C.CTT_ID IN (:CTT0,
    // :CTT1))". The marker names must stay those that Table binds.
    const QString prefixe = Alias.isEmpty() ? QString() : Alias + u'.';
    if (FContrats.isEmpty())
        return u'(' + prefixe + QStringLiteral("ETAB_ID = :ETAB)");
    QStringList marques;
    for (qsizetype i = 0; i < FContrats.size(); ++i)
        marques << QStringLiteral(":CTT%1").arg(i);
    return u'(' + prefixe + QStringLiteral("CTT_ID IN (") + marques.join(QStringLiteral(", ")) + QStringLiteral("))");
}

// Runs a query on the client file and copies its result into a memory table indexed on Champs.
// FDossier, FPeriode, FIdEtablissement and FContrats must be set beforehand, as they supply the
// parameters.
std::unique_ptr<TQELMemTable> TGestionEditionBulletin::Table(const QString& Requete, const QString& Index,
                                                             const QString& Champs, bool Unique) const
{
    // DEBUT is a LIKE pattern: period "202403" gives "202403%", which matches every day of that
    // month.
    TParametresSQL params = {{QStringLiteral("ETAB"), QVariant(FIdEtablissement)},
                             {QStringLiteral("PERIODE"), QVariant(FPeriode)},
                             {QStringLiteral("DEBUT"), QVariant(QString(FPeriode + u'%'))}};
    for (qsizetype i = 0; i < FContrats.size(); ++i)
        params.append({QStringLiteral("CTT%1").arg(i), FContrats.at(i).toInt()});
    // Only the names the statement holds are bound.
    TParametresSQL utiles;
    // The lookahead rejects a longer name that merely starts the same way: without it, ":CTT1"
    // would be found inside ":CTT10".
    for (const auto& p : params)
        if (Requete.contains(QRegularExpression(u':' + p.first + QStringLiteral("(?![A-Za-z0-9_])"))))
            utiles.append(p);
    const std::unique_ptr<TQELQuery> q = FDossier->CreerQuery(Requete, utiles);
    auto t = std::make_unique<TQELMemTable>();
    t->LoadFromDataSet(q.get(), mtcpoStructure);
    // Pass Unique only for a real key; tables with several rows per contract need the plain index.
    t->AddIndex(Index, Champs, Unique ? ixPrimary | ixUnique : 0);
    // The index is made current because FindKey is later called with nothing but the key's value.
    t->SetIndexName(Index);
    if (!t->Active())
        t->Open();
    return t;
}

// Fills the working tables for the period. The steps depend on each other: FContrats decides what
// Portee writes, and FDossier is needed by every call to Table. A missing contract, an empty
// establishment, a closed client file or an invalid period ends in an exception.
void TGestionEditionBulletin::Charger(int IdEtablissement, const QString& Periode, int IdContrat)
{
    FIdEtablissement = IdEtablissement;
    FPeriode = Periode;
    QString messageVide;
    // An id of 0 means the whole establishment; any other value widens to all the contracts
    // chained to it.
    if (IdContrat != 0) {
        FContrats = ListeContratsChaines(FCodeDossier, IdContrat);
        messageVide = QStringLiteral("Le contrat \"%1\" n'existe pas!").arg(IdContrat);
        if (FContrats.isEmpty())
            throw EQELException(Source("GenererBulletins"), messageVide);
    } else {
        messageVide = QStringLiteral("L'établissement \"%1\" ne contient aucun contrat").arg(IdEtablissement);
    }
    FDossier = ObtenirServeurQELPaie().GetDossier(FCodeDossier);
    if (!FDossier)
        throw EQELException(Source("GenererBulletins"),
                            QStringLiteral("Le dossier %1 n'est pas ouvert.").arg(FCodeDossier));
    const QString scope = Portee(QString());
    // This first query also proves that there is something to print, hence the message prepared
    // above for either case.
    FKbmMemTableContrat = Table(QStringLiteral("SELECT * FROM CONTRAT WHERE ") + scope, QStringLiteral("PRIMARY"),
                                QStringLiteral("CTT_ID"), true);
    if (FKbmMemTableContrat->IsEmpty())
        throw EQELException(Source("GenererBulletins"), messageVide);
    // With a chain, the establishments are those of its contracts.
    FKbmMemTableEtab =
        Table(FContrats.isEmpty() ? QStringLiteral("SELECT * FROM ETABLISSEMENT WHERE ETAB_ID = :ETAB")
                                  : QStringLiteral("SELECT * FROM ETABLISSEMENT WHERE ETAB_ID IN (SELECT ETAB_ID FROM "
                                                   "CONTRAT WHERE ")
                      + scope + u')',
              QStringLiteral("PRIMARY"), QStringLiteral("ETAB_ID"), true);
    if (FKbmMemTableEtab->IsEmpty())
        throw EQELException(Source("GenererBulletins"),
                            QStringLiteral("Etablissement %1 introuvable dans le dossier.").arg(IdEtablissement));
    // The latest date of type '07' is added to the employee's columns as ANC_DATE, so Valeur can
    // find it like any field of the table. The subquery avoids a join that would repeat an
    // employee and break the unique key.
    FKbmMemTableSalarie = Table(
        QStringLiteral("SELECT S.*, (SELECT MAX(A.ANC_DATE) FROM ANCIENNETE A WHERE A.SAL_ID = S.SAL_ID AND "
                       "A.ANC_TYPE = '07') AS ANC_DATE FROM SALARIE S WHERE S.SAL_ID IN (SELECT SAL_ID FROM CONTRAT "
                       "WHERE ")
            + scope + u')',
        QStringLiteral("PRIMARY"), QStringLiteral("SAL_ID"), true);
    // Parsing the first day checks the "YYYYMM" period. "202402" then gives "20240201" and
    // "20240229" as bounds and "02/2024" for the filing criteria.
    const QDate debut = QDate::fromString(Periode + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (!debut.isValid())
        throw EQELException(Source("GenererBulletins"), QStringLiteral("Période invalide : %1").arg(Periode));
    FDateDebutPeriode = debut.toString(QStringLiteral("yyyyMMdd"));
    // The day count needs no padding, since a month has 28 to 31 days.
    FDateFinPeriode = Periode + QString::number(debut.daysInMonth());
    FPeriodeGED = Periode.mid(4, 2) + u'/' + Periode.left(4);
    // The index is not unique, as a contract may have several payslips in the period.
    // ConstruireBulletins searches this table by BUL_ID with Locate instead.
    FKbmMemTableDSB =
        Table(QStringLiteral(
                  "SELECT BUL_ID, CTT_ID, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_DIFFUSION FROM "
                  "DONNEES_ZOVIVIVAZUD_BULLETIN WHERE BUL_ID <> 0 AND DSB_PERIODE = :PERIODE ORDER BY CTT_ID, DSB_ID"),
              QStringLiteral("CTT_ID"), QStringLiteral("CTT_ID"), false);
    FKbmMemTablePiedBul =
        Table(QStringLiteral("SELECT * FROM PIED_BULLETIN WHERE PB_DATE_PERIODE LIKE :DEBUT AND CTT_ID IN (SELECT "
                             "CTT_ID FROM CONTRAT WHERE ")
                  + scope + u')',
              QStringLiteral("CTT_ID"), QStringLiteral("CTT_ID"), false);
    // Payslips are chosen by their start date. The condition needs the alias because BULLETIN and
    // CONTRAT both have CTT_ID, and an unqualified name would be ambiguous. SAL_MATRICULE is
    // joined in for the sort by employee number.
    FKbmMemTableBulletin =
        Table(QStringLiteral("SELECT B.*, S.SAL_MATRICULE FROM BULLETIN B INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID "
                             "INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID WHERE B.BUL_DATE_DEB LIKE :DEBUT AND ")
                  + Portee(QStringLiteral("C")),
              QStringLiteral("PRIMARY"), QStringLiteral("BUL_ID"), true);
}

// ---- Moving together -----------------------------------------------------------------------------------

void TGestionEditionBulletin::PositionnerBulletin(int BulId)
{
    // Moves the four tables to one payslip, in the order the keys are found: payslip, then its
    // contract, then that contract's establishment and employee. A table already on the right
    // record is not searched again. FindKey needs the PRIMARY index to be current on the payslips,
    // which is why ConstruireBulletins restores it after sorting.
    if (Entier(*FKbmMemTableBulletin, "BUL_ID") != BulId && !FKbmMemTableBulletin->FindKey({BulId}))
        throw EQELException(Source("SurAvantImprimerBulletin"),
                            QStringLiteral("Bulletin %1 inexistant !\"").arg(BulId));
    const int contrat = Entier(*FKbmMemTableBulletin, "CTT_ID");
    if (Entier(*FKbmMemTableContrat, "CTT_ID") != contrat && !FKbmMemTableContrat->FindKey({contrat}))
        throw EQELException(Source("PositionnerBulletin"),
                            QStringLiteral("Impossible de trouver le contrat (ID: %1)").arg(contrat));
    const int etab = Entier(*FKbmMemTableContrat, "ETAB_ID");
    if (Entier(*FKbmMemTableEtab, "ETAB_ID") != etab && !FKbmMemTableEtab->FindKey({etab}))
        throw EQELException(Source("PositionnerBulletin"),
                            QStringLiteral("Impossible de trouver l'établissement \"%1\"").arg(etab));
    const int salarie = Entier(*FKbmMemTableContrat, "SAL_ID");
    if (Entier(*FKbmMemTableSalarie, "SAL_ID") != salarie && !FKbmMemTableSalarie->FindKey({salarie}))
        throw EQELException(Source("PositionnerBulletin"),
                            QStringLiteral("Impossible de trouver le salarié (ID: %1)").arg(salarie));
}

// ---- The payslip loop ----------------------------------------------------------------------------------

void TGestionEditionBulletin::SurValiderBulletinAffiche()
{
    TOptionsAttente attente;
    attente.Texte = TexteValidation;
    QelAttente::Executer(attente, [this](IProgressionAttente&) { ValiderBulletinAffiche(); });
}

// Validates the contract of the displayed group for the period. Only the contract table is moved;
// the others stay put, which is harmless to PositionnerBulletin since it compares each table's own
// key before relying on it.
void TGestionEditionBulletin::ValiderBulletinAffiche()
{
    // The contract of the group shown, not of whichever payslip printed last.
    TFormPrevisuBulletin* fenetre = FFenetre;
    // The window may be gone, or show no group (negative index); the click then does nothing.
    if (!fenetre || fenetre->GroupeCourant() < 0)
        return;
    const int contrat = fenetre->Groupe(fenetre->GroupeCourant()).ContratId();
    if (!FKbmMemTableContrat->FindKey({contrat}))
        throw EQELException(Source("ValiderBulletinAffiche"),
                            QStringLiteral("Impossible de trouver le contrat (ID: %1)").arg(contrat));
    const int etab = Entier(*FKbmMemTableContrat, "ETAB_ID");
    IServicesBulletin& services = IServicesBulletin::Instance();
    // Computed before ValiderContrat, which receives the answer as its last argument.
    const bool bloquer = services.BloquerDSNEtab(FCodeDossier, FPeriode, FIdAdresse, etab);
    services.ValiderContrat(FCodeDossier, FIdAdresse, etab, contrat, FPeriode, bloquer);
    // Runs only after a validation that did not throw, and the callback is optional.
    if (FSurValidation)
        FSurValidation();
}

// Turns the loaded payslips into groups and documents, in the chosen order, then files them if
// asked. Charger must have run and the window must still be owned here. No payslip line is read at
// this stage, except the few rubrics needed as filing criteria.
void TGestionEditionBulletin::ConstruireBulletins(const TOptionsGenerationBulletins& Options)
{
    FSurValidation = Options.SurValidation;
    TFormPrevisuBulletin& fenetre = *FPrevisualisationBulletin;
    fenetre.SetMasquerFiligranes(true);
    FListeBulletins.clear();
    FTypeEdition = TypeEditionBulletin(FCodeDossier);
    FCriteresGED = TListeCriteresBulletin();
    TQELMemTable& b = *FKbmMemTableBulletin;
    // Type 0 sorts by employee number, any other value by name; the end date settles the order
    // within an employee.
    b.SortOn(Options.TypeDeTri == 0 ? QStringLiteral("SAL_MATRICULE;BUL_DATE_FIN")
                                    : QStringLiteral("BUL_NOM_PRENOM_SAL;BUL_DATE_FIN"));
    // The order is saved as a list of ids because the loop below repositions the table, which
    // would disturb a walk through it.
    std::vector<int> ordre;
    for (b.First(); !b.Eof(); b.Next())
        ordre.push_back(Entier(b, "BUL_ID"));
    // Back to the key index: PositionnerBulletin finds payslips by BUL_ID.
    b.SetIndexName(QStringLiteral("PRIMARY"));
    std::map<QString, int> libelles;
    TGroupeBulletin* groupe = nullptr;
    int contratPrecedent = 0;
    for (int bulId : ordre) {
        PositionnerBulletin(bulId);
        const int contrat = Entier(b, "CTT_ID");
        // Filing takes the payslips not yet diffused.
        if (Options.EnvoieGED && FKbmMemTableDSB->Locate(QStringLiteral("BUL_ID"), bulId)
            && !Texte(*FKbmMemTableDSB, "DSB_DATE_BUL_DIFFUSION").isEmpty())
            continue;
        // The name in use is preferred; the birth name stands in when it is empty.
        QString nom = Texte(*FKbmMemTableSalarie, "SAL_NOM_USAGE");
        if (nom.isEmpty())
            nom = Texte(*FKbmMemTableSalarie, "SAL_NOM_NAISSANCE");
        // Establishment number, employee number, name and dates, ending for instance in
        // "(01032024-31032024)". The end date first goes through DateBulletinDansPeriode with the
        // period's last day.
        QString libelle = Texte(*FKbmMemTableEtab, "ETAB_MATRICULE") + QStringLiteral(" - ")
            + Texte(*FKbmMemTableSalarie, "SAL_MATRICULE") + QStringLiteral(" - ") + nom + u' '
            + Texte(*FKbmMemTableSalarie, "SAL_PRENOM") + QStringLiteral(" (") + Chiffres(Texte(b, "BUL_DATE_DEB"))
            + u'-' + Chiffres(DateBulletinDansPeriode(Texte(b, "BUL_DATE_FIN"), FDateFinPeriode)) + u')';
        // The first occurrence of a label keeps it as is, the second gets "_2", the third "_3".
        // Every payslip kept is counted, even when it joins an existing group and its label is not
        // used.
        if (const int n = ++libelles[libelle]; n > 1)
            libelle += QStringLiteral("_%1").arg(n);
        // Consecutive payslips of a contract share a group, which bears the label of the first.
        // Only the previous contract is compared, so the sequence 7, 7, 9, 7 makes three groups.
        if (!groupe || contrat != contratPrecedent)
            groupe = &fenetre.Ajouter(libelle, contrat);
        contratPrecedent = contrat;
        const QString regul = Texte(b, "BUL_PERIODE_REGUL");
        // A regularisation period "202401" gives the title "Bulletin de régularisation du
        // 01/2024".
        const QString base = regul.isEmpty()
            ? QStringLiteral("Bulletin")
            : QStringLiteral("Bulletin de régularisation du %1/%2").arg(regul.mid(4, 2), regul.left(4));
        const QString fichier =
            TGestionVEQBulletin::GetFichierVEQ(FCodeDossier, Entier(*FKbmMemTableContrat, "ETAB_ID"), contrat, bulId);
        // Clarified comes before detailed. Type 0 drops the detailed copy, type 1 the clarified
        // one, and type 2 keeps both.
        for (const bool clarifie : {true, false}) {
            if ((clarifie && FTypeEdition == 1) || (!clarifie && FTypeEdition == 0))
                continue;
            // One entry per document, not per payslip: with both kinds, the id appears twice in a
            // row. DeposerPrepares uses the rank of a PDF to index this list and the criteria, so
            // the three must keep the same order.
            FListeBulletins << bulId;
            if (Options.EnvoieGED)
                AjouterCriteres(bulId, clarifie);
            const QString titre = base + (clarifie ? QStringLiteral(" clarifié") : QStringLiteral(" détaillé"));
            TEditionBulletin& doc = groupe->Ajouter(titre, fichier, bulId, clarifie, FPeriode);
            doc.SetDonnees(CreerTablePagesBulletin());
            // The kind is captured by value, as the loop variable is gone by the time fields are
            // evaluated.
            doc.SetSurEvaluerDynas([this, clarifie](TCChampDynamique& Champ) { FEvaluation.Evaluer(Champ, clarifie); });
            // Lines and pages are prepared just before each print, so the shared tables and
            // FEvaluation always match the payslip being printed.
            doc.SurAvantImprimer = [this](TEditionDocContrat& Document) { SurAvantImprimerBulletin(Document); };
        }
        // A regularisation payslip brings no exit document and no letter.
        if (regul.isEmpty()) {
            AjouterDocumentsSortie(*groupe, bulId);
            AjouterCourrierReprise(*groupe, bulId);
        }
    }
    // Filing waits until all groups exist, since the PDFs are printed in a single pass. When
    // deferred, the caller has to run DeposerPrepares itself.
    if (Options.EnvoieGED) {
        PreparerBulletins();
        if (!FDepotDiffere)
            DeposerPrepares();
    }
}

// Copies the values from the current records, so PositionnerBulletin must have been called for the
// right payslip. The copy stays valid when the tables move on.
TFicheSortie TGestionEditionBulletin::FicheSortie() const
{
    TFicheSortie f;
    TQELMemTable& s = *FKbmMemTableSalarie;
    TQELMemTable& e = *FKbmMemTableEtab;
    TQELMemTable& c = *FKbmMemTableContrat;
    f.EtabId = Entier(e, "ETAB_ID");
    f.SalPrenom = Texte(s, "SAL_PRENOM");
    f.SalNomNaissance = Texte(s, "SAL_NOM_NAISSANCE");
    f.SalAdresse = Texte(s, "SAL_NUM_LIB_VOIE");
    f.SalVille = Texte(s, "SAL_VILLE");
    f.SalCodePostal = Texte(s, "SAL_CODE_POSTAL");
    f.SalTitre = Texte(s, "SAL_TITRE");
    f.EtabLibelle = Texte(e, "ETAB_LIBELLE");
    f.EtabAdresse = Texte(e, "ETAB_NUM_LIB_VOIE");
    f.EtabCodePostal = Texte(e, "ETAB_CODE_POSTAL");
    f.EtabVille = Texte(e, "ETAB_VILLE");
    f.EtabSiren = Texte(e, "ETAB_SIREN");
    f.EtabNic = Texte(e, "ETAB_NIC");
    f.EtabApe = Texte(e, "ETAB_APE");
    f.LibelleEmploi = Texte(c, "CTT_LIBELLE_EMPLOI");
    f.DateEntree = Texte(c, "CTT_DATE_ENTREE");
    f.DateSortie = Texte(c, "CTT_DATE_SORTIE");
    f.ConvCol = Texte(c, "CTT_CONV_COL");
    return f;
}

// Ties a merge table to its document. The document takes the data set, while this object keeps the
// TTableFusion that answers for the fields.
TEditionCMT& TGestionEditionBulletin::AjouterCMT(TEditionCMT& Document, TTMonCMT Type,
                                                 std::unique_ptr<TTableFusion> Fusion)
{
    // The raw pointer is taken before the move below. It stays valid because FFusions holds the
    // object, so that list must not be emptied while documents can still print.
    TTableFusion* f = Fusion.get();
    Document.SetTypeDeCMT(Type);
    Document.SetDonnees(std::unique_ptr<TDataSet>(Fusion->Detacher().release()));
    Document.SetSurEvaluerDynas([f](TCChampDynamique& Champ) { f->Evaluer(Champ); });
    // The contract is read now, from the current record, and not when the document is saved.
    Document.AvantSauvegarde = TParamDocument::SurAvantSauvegarde(FCodeDossier, Entier(*FKbmMemTableContrat, "CTT_ID"));
    FFusions.push_back(std::move(Fusion));
    return Document;
}

// Adds the work certificate and the final pay receipt, but only to a payslip that ends in the
// month the contract ends. An exit on "20240315" matches a payslip ending "20240331", both
// "202403"; earlier payslips get nothing.
void TGestionEditionBulletin::AjouterDocumentsSortie(TGroupeBulletin& Groupe, int BulId)
{
    TQELMemTable& c = *FKbmMemTableContrat;
    const QString sortie = Texte(c, "CTT_DATE_SORTIE");
    if (Texte(c, "CTT_MOTIF_FIN").isEmpty() || sortie.isEmpty()
        || sortie.left(6) != Texte(*FKbmMemTableBulletin, "BUL_DATE_FIN").left(6))
        return;
    const int contrat = Entier(c, "CTT_ID");
    const QString repEtat = TServicesModelesDocuments::Services().RepEtat();
    const TFicheSortie fiche = FicheSortie();
    const TTMonCMT type = TDocumentsSortie::TypeCertificatTravail(*FDossier, Texte(c, "CTT_MOTIF_FIN"), BulId);
    const QString certificat =
        TParamDocument::RecupererDocumentCertificat(FCodeDossier, TDocumentsSortie::NumeroCertificat(type), contrat);
    // Without a certificate document only the certificate is left out; the receipt below is added
    // all the same.
    if (!certificat.isEmpty()) {
        auto fusion = std::make_unique<TTableFusion>();
        TDocumentsSortie::RemplirCertificatTravail(*fusion, *FDossier, fiche);
        AjouterCMT(Groupe.AjouterDocumentsSorties(QStringLiteral("Certificat de travail"),
                                                  QDir(repEtat).filePath(TDocumentsSortie::FichierCertificat),
                                                  certificat, FPeriode.left(6)),
                   type, std::move(fusion));
    }
    // Created at first need and shared with TauxExonere. It stays null without the common
    // database, and the receipt is then filled with an empty rubric list.
    if (!FModuleInfosVariables)
        if (TQELPaieDatabase* commune = ObtenirServeurQELPaie().BaseCPaieQEL())
            FModuleInfosVariables = std::make_unique<TQelModuleInfosVariables>(commune->Base());
    const QString rubriques = FModuleInfosVariables
        ? FModuleInfosVariables->ListeRubriquesFamilles(TDocumentsSortie::FamilleSolde, QString(), true)
        : QString();
    auto fusion = std::make_unique<TTableFusion>();
    TDocumentsSortie::RemplirSoldeToutCompte(*fusion, *FDossier, fiche, BulId, rubriques);
    AjouterCMT(Groupe.AjouterDocumentsSorties(
                   QStringLiteral("Solde de tout compte"), QDir(repEtat).filePath(TDocumentsSortie::FichierSolde),
                   TParamDocument::RecupererDocumentSolde(FCodeDossier, contrat), FPeriode.left(6)),
               TTMonCMT::SoldeToutCompte, std::move(fusion));
}

// Tells whether an event calls for a letter, by taking the first setting found from the most
// specific to the most general.
bool TGestionEditionBulletin::DeclencheCourrier(const QString& CodeEvenement, int Etab) const
{
    // The client file's trigger for the establishment, then for every
    // establishment (0), then the common one.
    for (const int e : {Etab, 0}) {
        const auto q = FDossier->CreerQuery(
            QStringLiteral("SELECT MEC_B_DECLENCHE_COURRIER FROM MOTIF_EVT_COURRIER WHERE ET_CODE = :CODE AND ETAB_ID "
                           "= :ETAB ORDER BY MEC_ID"),
            {{QStringLiteral("CODE"), CodeEvenement}, {QStringLiteral("ETAB"), e}});
        // A row decides even when its flag is 0, so an establishment can switch off a letter that
        // the common table would trigger. When several rows exist, the one with the lowest MEC_ID
        // counts.
        if (!q->IsEmpty())
            return q->FieldByName(QStringLiteral("MEC_B_DECLENCHE_COURRIER"))->AsInteger() != 0;
    }
    TQELPaieDatabase* commune = ObtenirServeurQELPaie().BaseCPaieQEL();
    if (!commune)
        return false;
    const auto q = commune->CreerQuery(QStringLiteral("SELECT MEC_B_DECLENCHE_COURRIER FROM MOTIF_EVT_COURRIER WHERE "
                                                      "ET_CODE = :CODE ORDER BY MEC_ID"),
                                       {{QStringLiteral("CODE"), CodeEvenement}});
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("MEC_B_DECLENCHE_COURRIER"))->AsInteger() != 0;
}

// Adds at most one letter to the group: that of the contract's event with the latest end date in
// the period, among those that trigger one. Dates are "YYYYMMDD" texts, whose alphabetical order
// is also the order of time.
void TGestionEditionBulletin::AjouterCourrierReprise(TGroupeBulletin& Groupe, int BulId)
{
    const int contrat = Entier(*FKbmMemTableContrat, "CTT_ID");
    const int etab = Entier(*FKbmMemTableContrat, "ETAB_ID");
    const auto evenements = FDossier->CreerQuery(
        QStringLiteral("SELECT ET_CODE, EVTS_DATE_FIN FROM EVENEMENTS WHERE CTT_ID = :CTT AND EVTS_DATE_FIN >= :DEBUT "
                       "AND EVTS_DATE_FIN <= :FIN ORDER BY EVTS_DATE_FIN DESC, EVTS_ID DESC"),
        {{QStringLiteral("CTT"), contrat},
         {QStringLiteral("DEBUT"), FDateDebutPeriode},
         {QStringLiteral("FIN"), FDateFinPeriode}});
    for (evenements->First(); !evenements->Eof(); evenements->Next()) {
        if (!DeclencheCourrier(evenements->FieldByName(QStringLiteral("ET_CODE"))->AsString(), etab))
            continue;
        auto fusion = std::make_unique<TTableFusion>();
        TDocumentsSortie::RemplirCourrierReprise(*fusion, *FDossier, FicheSortie(), BulId, FDateFinPeriode,
                                                 evenements->FieldByName(QStringLiteral("EVTS_DATE_FIN"))->AsString());
        const QString titre = QStringLiteral("Courrier de reprise du ") + FDateFinPeriode.mid(6, 2)
            + FDateFinPeriode.mid(4, 2) + FDateFinPeriode.left(4);
        TEditionCMT& doc = AjouterCMT(
            Groupe.AjouterCourrierReprise(
                titre,
                QDir(TServicesModelesDocuments::Services().RepEtat()).filePath(TDocumentsSortie::FichierCourrier),
                TParamDocument::RecupererDocumentReprise(FCodeDossier, contrat), FPeriode.left(6)),
            TTMonCMT::CourrierReprise, std::move(fusion));
        // Remembered for PreparerBulletins, which chooses and stores the file name when it prints
        // the letter. The pointer refers to a document held by the group, so the group must still
        // exist then.
        FCourriers.push_back({static_cast<TCourrierReprise*>(&doc), Groupe.Libelle(), QString()});
        // Stops at the first event that triggers; older ones in the period are not used.
        return;
    }
}

// Gathers the criteria filed with one document. It runs once per document, so a payslip in both
// kinds adds two records that differ by BullDetaille, in step with FListeBulletins.
void TGestionEditionBulletin::AjouterCriteres(int BulId, bool Clarifie)
{
    const auto q = FDossier->CreerQuery(
        QStringLiteral("SELECT RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_7 FROM "
                       "LIGNE_BULLETIN WHERE BUL_ID = :BUL AND RUB_ID IN (9950, 9964, 9965, 9973, 6180, 6181, 6185, "
                       "9060)"),
        {{QStringLiteral("BUL"), BulId}});
    TCriteresBulletin::TDonnees d;
    d.BullDetaille = !Clarifie;
    d.SalCode = Texte(*FKbmMemTableSalarie, "SAL_MATRICULE");
    d.SalNom = Texte(*FKbmMemTableSalarie, "SAL_NOM_USAGE");
    if (d.SalNom.isEmpty())
        d.SalNom = Texte(*FKbmMemTableSalarie, "SAL_NOM_NAISSANCE");
    d.SalPrenom = Texte(*FKbmMemTableSalarie, "SAL_PRENOM");
    d.SalNumSecu = Texte(*FKbmMemTableSalarie, "SAL_NIR");
    d.IdEtablissement = Entier(*FKbmMemTableContrat, "ETAB_ID");
    d.IdContrat = Entier(*FKbmMemTableContrat, "CTT_ID");
    d.Periode = FPeriodeGED;
    d.DateRegl = Texte(*FKbmMemTableBulletin, "BUL_DATE_REGL");
    Currency repas;
    // The named cases assign, so if a rubric has several lines the last one read wins; the default
    // case adds up.
    for (q->First(); !q->Eof(); q->Next()) {
        const auto mt = [&q](int K) { return q->FieldByName(QStringLiteral("LB_R_MT_%1").arg(K))->AsCurrency(); };
        switch (q->FieldByName(QStringLiteral("RUB_ID"))->AsInteger()) {
        case 9950: d.MontantNet = mt(7); break;
        case 9964:
            d.NombreRTT = mt(3);
            d.SoldeRTT = mt(4);
            break;
        case 9965:
            d.NombreRCH = mt(3);
            d.SoldeRCH = mt(4);
            break;
        case 9973:
            d.NombreConges = mt(2);
            d.SoldeConges = mt(5);
            break;
        case 9060: d.NbJrsMaladie = mt(7); break;
        // Reached by 6180, 6181 and 6185, the other rubrics of the query. A rubric added to the IN
        // list without its own case would be counted among the meals.
        default: repas = repas + mt(1); break;
        }
    }
    // The conversion drops any fraction: a Valeur of 215000 gives 21.
    d.NombreRepas = int(repas.Valeur / 10000);
    FCriteresGED.Ajouter(TCriteresBulletin(d));
}

// Gives -1 both when the supervising database is missing and when the plan code is unknown;
// PreparerBulletins turns either into an exception.
int TGestionEditionBulletin::RecupKemogedIdDocuments(const QString& PlanClassement)
{
    TCZovivivazud* superviseur = ObtenirServeurQELPaie().BaseCZovivivazud();
    if (!superviseur)
        return -1;
    const auto q = superviseur->CreerQuery(
        QStringLiteral("SELECT KEMOGED_ID FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"),
        {{QStringLiteral("CODE"), PlanClassement}});
    return q->IsEmpty() ? -1 : q->FieldByName(QStringLiteral("KEMOGED_ID"))->AsInteger();
}

// Records the store's id on the payslip and, for its last document, the date of diffusion. It
// works from its arguments alone, so the client file is looked up again here.
void TGestionEditionBulletin::EnregistrerDepot(const QString& CodeDossier, int BulId, const QString& IdDocument,
                                               bool Clarifie, bool Dernier)
{
    TQELPaieDossier* dossier = ObtenirServeurQELPaie().GetDossier(CodeDossier);
    if (!dossier)
        throw EQELException(Source("DeposerBulletinGED"),
                            QStringLiteral("Le dossier %1 n'est pas ouvert.").arg(CodeDossier));
    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // The id and the date are written in one transaction, so a payslip is not dated without its
    // document's id. The restoration lock is checked before the first write.
    dossier->Base()->BlocTransactionnel([&] {
        TVerrouRestauration::Verifier(dossier->Base());
        dossier->ExecuterSQLParametre(
            Clarifie ? QStringLiteral("UPDATE BULLETIN SET DAA_ID = :DOC WHERE BUL_ID = :BUL")
                     : QStringLiteral("UPDATE BULLETIN SET BUL_DAA_ID_BUL_CLARIFIE = :DOC WHERE BUL_ID = :BUL"),
            {{QStringLiteral("DOC"), Clarifie ? QVariant(IdDocument.toInt()) : QVariant(IdDocument)},
             {QStringLiteral("BUL"), BulId}});
        // This return leaves the lambda alone: the transaction ends normally and the store is
        // still notified below. Dating the payslip already would make ConstruireBulletins skip it
        // on the next run, with a document still to file.
        if (!Dernier)
            return;
        // A diffusion date already present is kept.
        dossier->ExecuterSQLParametre(
            QStringLiteral("UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_DIFFUSION = :JOUR WHERE BUL_ID = "
                           ":BUL AND (DSB_DATE_BUL_DIFFUSION = '' OR DSB_DATE_BUL_DIFFUSION IS NULL)"),
            {{QStringLiteral("JOUR"), aujourdhui}, {QStringLiteral("BUL"), BulId}});
    });
    // The store's side: the document is diffusable from now on.
    if (TOrsaClientZovivivazud* orsa = ObtenirOrsaClient(); orsa && orsa->EstConnecte())
        orsa->ModifierDiffusibiliteDocument(CodeDossier, IdDocument, true);
}

// Prints everything to be filed into a temporary folder, without sending anything. It needs the
// window, while DeposerPrepares needs only the files.
void TGestionEditionBulletin::PreparerBulletins()
{
    FNoeudDepot = RecupKemogedIdDocuments(TEditionBulletin::PlanClassCode);
    // Checked before printing, so a missing classification plan costs no PDF work.
    if (FNoeudDepot == -1)
        throw EQELException(Source("DeposerBulletinGED"), MessageSansPlan);
    // The folder name is appended directly to this path, hence the slash added to tempPath();
    // RepertoireTemporaire() has to end with its own separator.
    const QString racine = RepertoireTemporaire().isEmpty() ? QDir::tempPath() + u'/' : RepertoireTemporaire();
    // Private to this run, removed with the object.
    FDossierDepot = std::make_unique<QTemporaryDir>(racine + QStringLiteral("ExportPDF-XXXXXX"));
    if (!FDossierDepot->isValid())
        throw EQELException(Source("DeposerBulletinGED"),
                            QStringLiteral("Dossier temporaire impossible à créer : %1").arg(racine));
    // The files are expected in the order the documents were added, since they are matched to
    // payslips and criteria by rank.
    FFichiersDepot = FPrevisualisationBulletin->ImprimerPDFBulletins(FDossierDepot->path());
    FDeposes = 0;
    // Every letter of the run, each under its own group's label.
    if (!FCourriers.empty()) {
        FNoeudCourrier = RecupKemogedIdDocuments(TCourrierReprise::PlanClassCode);
        if (FNoeudCourrier == -1)
            throw EQELException(Source("DeposerCourrierRepriseGED"), MessageSansPlanCourrier);
    }
    // The group's label in the name keeps the letters of different employees apart; characters
    // forbidden in file names are removed.
    for (TCourrier& c : FCourriers) {
        c.Fichier = QDir(FDossierDepot->path())
                        .filePath(QELFichier::SupprimerCaracteresInterdit(c.LibelleGroupe + u' ' + c.Document->Libelle()
                                                                          + QStringLiteral(".pdf")));
        FPrevisualisationBulletin->ImprimerPDF(*c.Document, c.Fichier);
    }
}

// Sends the prepared PDFs, then the letters. FDeposes is a member and advances only once a file is
// both sent and recorded, so a call made after an exception resumes at the document that failed.
void TGestionEditionBulletin::DeposerPrepares()
{
    IServicesGedEdition& ged = TServicesGedEdition::Services();
    for (; FDeposes < FFichiersDepot.size(); ++FDeposes) {
        const TFichierPDFBulletin& f = FFichiersDepot[FDeposes];
        const QString id = ged.FichierDansGED(FCodeDossier, FDossierDepot->filePath(f.Nom),
                                              QString::number(FNoeudDepot), f.Nom, QStringLiteral("PAIE"),
                                              FPeriode.left(6), FCriteresGED.GetCriteres(int(FDeposes)).EnString());
        // An empty id or "0" is treated as a refusal by the store, and nothing is recorded for
        // that document.
        if (id.isEmpty() || id == u"0")
            throw EQELException(Source("DeposerBulletinGED"),
                                QStringLiteral("Le bulletin \"%1\" n'a pas pu être classé en GED.").arg(f.Nom));
        // A payslip filed in both kinds is diffused with its second
        // document: one whose filing stopped half-way is taken again.
        const int bulId = FListeBulletins.at(qsizetype(FDeposes));
        // The last document of a payslip is the one whose successor belongs to another. For ids
        // 12, 12, 15 the results are false, true, true.
        const bool dernier =
            FDeposes + 1 >= FFichiersDepot.size() || FListeBulletins.value(qsizetype(FDeposes + 1)) != bulId;
        EnregistrerDepot(FCodeDossier, bulId, id, f.Clarifie, dernier);
    }
    for (TCourrier& c : FCourriers) {
        // An empty name marks a letter already sent, so a resumed call does not send it twice.
        if (c.Fichier.isEmpty())
            continue;
        const QString nom = QFileInfo(c.Fichier).fileName();
        TServicesGedEdition::Services().FichierDansGED(FCodeDossier, c.Fichier, QString::number(FNoeudCourrier), nom,
                                                       QStringLiteral("PAIE"), FPeriode.left(6), QString());
        c.Fichier.clear();
    }
    // Every one filed: the private folder goes now.
    FDossierDepot.reset();
    // Emptied together with the counter, so that NbDepotsEnAttente comes back to 0 and another
    // call finds nothing to send.
    FFichiersDepot.clear();
    FDeposes = 0;
}

// Payslip PDFs still to send: 5 prepared with 2 filed gives 3. Letters are not counted.
int TGestionEditionBulletin::NbDepotsEnAttente() const
{
    return int(FFichiersDepot.size() - FDeposes);
}

// Builds the documents and prints the PDFs but leaves them unsent. The caller must keep the
// returned object until DeposerPrepares has finished, as it owns the temporary folder.
std::unique_ptr<TGestionEditionBulletin> TGestionEditionBulletin::PreparerDepot(const QString& CodeDossier,
                                                                                int IdAdresse, int IdEtablissement,
                                                                                const QString& Periode, int IdContrat)
{
    TOptionsGenerationBulletins options;
    options.EnvoieGED = true;
    options.AfficherDocuments = true;
    return Generer(CodeDossier, IdAdresse, IdEtablissement, Periode, IdContrat, options, true);
}

// Derives the page size from the codes of the model's dynamic fields. Loading a model is costly,
// so the result is kept per file for the object's life; a model changed meanwhile is not read
// again.
int TGestionEditionBulletin::LignesParPage(const QString& FichierVEQ)
{
    if (const auto it = FLignesParPage.find(FichierVEQ); it != FLignesParPage.end())
        return it->second;
    TImpressionVEQ modele;
    modele.SetFichierSource(FichierVEQ);
    modele.Charger();
    QStringList codes;
    // Components are numbered from 1 to NbComposants() inclusive.
    for (int i = 1; i <= modele.ComposantsVivants().NbComposants(); ++i)
        if (auto* c = dynamic_cast<TCChampDynamique*>(modele.ComposantsVivants().LComposant(i)))
            codes << c->Code();
    const int n = LignesParPageModele(codes);
    FLignesParPage[FichierVEQ] = n;
    return n;
}

// Prepares the evaluation state for one payslip: records, lines, page size, then page table. It
// must run before each payslip prints, because FEvaluation is shared by all of them and holds one
// at a time.
void TGestionEditionBulletin::SurAvantImprimerBulletin(TEditionDocContrat& Document)
{
    // Other documents have their own merge table; this test is also what makes the cast below
    // valid.
    if (!Document.EstBulletin())
        return;
    auto& bulletin = static_cast<TEditionBulletin&>(Document);
    PositionnerBulletin(bulletin.BulId());
    FEvaluation.NouveauDocument();
    TListeEnregistrement& lignes = FEvaluation.Lignes();
    lignes.ToutSupprimer();
    const auto q = FDossier->CreerQuery(
        QStringLiteral("SELECT ") + ColonnesLigneBulletin
            + QStringLiteral(", LB_ID FROM LIGNE_BULLETIN WHERE BUL_ID = :BUL ORDER BY RUB_ID, LB_ID"),
        {{QStringLiteral("BUL"), bulletin.BulId()}});
    // Each line becomes a list read by position: rubric at 0, label at 1, amounts 1 to 7 at 2 to
    // 8, the two memos at 9 and 10, then amounts 9, 8 and 10 at 11, 12 and 13. Changing this order
    // shifts every later position.
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList& l = lignes.LElements(lignes.Ajouter());
        l << Texte(*q, "RUB_ID") << Texte(*q, "LB_LIBELLE");
        for (int k : {1, 2, 3, 4, 5, 6, 7})
            l << TexteMontant(q->FieldByName(QStringLiteral("LB_R_MT_%1").arg(k))->AsCurrency());
        l << Texte(*q, "LB_MEMO_EXPL") << Texte(*q, "LB_MEMO_LIB");
        for (int k : {9, 8, 10})
            l << TexteMontant(q->FieldByName(QStringLiteral("LB_R_MT_%1").arg(k))->AsCurrency());
    }
    if (lignes.Count() == 0)
        throw EQELException(Source("ChargerLignesBulletin"),
                            QStringLiteral("Impossible d'éditer un bulletin qui ne contient aucune ligne (ID : %1).")
                                .arg(bulletin.BulId()));
    // At least one line per page, even for a model where no line field is recognised.
    const int parPage = std::max(1, LignesParPage(Document.Fichier()));
    FEvaluation.SetLignesParPage(parPage);
    int entrees = 0;
    // The clarified copy has its own line set, and its page count comes from that set.
    if (bulletin.Clarifie()) {
        const auto c =
            FDossier->CreerQuery(TBulletinClarifie::SelectionLignes, {{QStringLiteral("BUL"), bulletin.BulId()}});
        FEvaluation.Clarifie().Charger(*c, bulletin.BulId(), FEvaluation.LignesClarifie());
        entrees = FEvaluation.LignesClarifie().Count();
    }
    const bool taxeVisible = Entier(*FKbmMemTableContrat, "CTT_B_TAXE_SAL_VISIBLE_BUL") != 0;
    // The selection runs for both kinds; only the detailed copy takes its page count from it. A
    // rubric unknown to the common table is passed as nullopt, which differs from one set not to
    // print.
    FEvaluation.Detail().Selectionner(
        lignes,
        [this](int Rubrique) -> std::optional<TImpressionRubrique> {
            const auto it = FRubriques.find(Rubrique);
            return it == FRubriques.end() ? std::nullopt : std::optional(it->second);
        },
        taxeVisible);
    if (!bulletin.Clarifie())
        entrees = int(FEvaluation.Detail().Entrees().size());
    const int pages = NombrePages(entrees, parPage);
    FEvaluation.SetNombrePages(pages);
    auto* table = static_cast<TQELMemTable*>(Document.Donnees());
    // A document can print more than once. Without this, the pages 1 to n added again would
    // collide with the unique key on TB_CODE. The cast relies on the table given by
    // ConstruireBulletins.
    table->EmptyTable();
    for (int p = 1; p <= pages; ++p) {
        table->Append();
        table->FieldByName(QStringLiteral("TB_CODE"))->SetAsInteger(p);
        table->Post();
    }
}

// ---- Values of the fields -------------------------------------------------------------------------------

QString TGestionEditionBulletin::Valeur(const QString& Champ) const
{
    // Searches payslip, contract, establishment, then employee. The first table that has the
    // column answers, even with an empty value, so for a name held by two tables this order
    // decides which one prints.
    for (TQELMemTable* t :
         {FKbmMemTableBulletin.get(), FKbmMemTableContrat.get(), FKbmMemTableEtab.get(), FKbmMemTableSalarie.get()})
        if (t && !t->IsEmpty())
            if (TField* f = t->FindField(Champ))
                return f->AsString();
    // The comment comes from the footer table, found by the current contract; it is reached only
    // when none of the four tables has that column.
    if (Champ == u"PB_MEMO_COMMENTAIRE" && FKbmMemTablePiedBul
        && FKbmMemTablePiedBul->FindKey({Entier(*FKbmMemTableContrat, "CTT_ID")}))
        return Texte(*FKbmMemTablePiedBul, "PB_MEMO_COMMENTAIRE");
    return QString();
}

// An unknown pair gives an empty text, so the field prints blank instead of stopping the edition.
QString TGestionEditionBulletin::Qualification(const QString& PcCode, const QString& Qualification) const
{
    const auto it = FQualifications.find({PcCode, Qualification});
    return it == FQualifications.end() ? QString() : it->second;
}

QString TGestionEditionBulletin::CategorieEmploi(const QString& Code) const
{
    const auto it = FCategoriesEmploi.find(Code);
    return it == FCategoriesEmploi.end() ? QString() : it->second;
}

QString TGestionEditionBulletin::Convention(const QString& Code) const
{
    const auto it = FConventions.find(Code);
    return it == FConventions.end() ? QString() : it->second;
}

// Asks the remote service once, at first use. The list has five entries (three address lines,
// postcode, town) or none at all, so its size must be checked before indexing.
QStringList TGestionEditionBulletin::AdresseDossier() const
{
    if (!FAdresseLue) {
        auto* self = const_cast<TGestionEditionBulletin*>(this);
        // Set before the call, so that a failed or empty answer is not requested again for every
        // field of every page.
        self->FAdresseLue = true;
        if (TOrsaClientZovivivazud* orsa = ObtenirOrsaClient())
            if (const std::unique_ptr<Dossier> d = orsa->RecupererDossierComplet(FCodeDossier))
                self->FAdresseDossier = {d->adresse1(), d->adresse2(), d->adresse3(), d->codePostal(), d->ville()};
    }
    return FAdresseDossier;
}

const TDatesChaine& TGestionEditionBulletin::DatesChaine() const
{
    // Several fields of every page ask them: the chain is read once per
    // contract, for both dates.
    const int contrat = Entier(*FKbmMemTableContrat, "CTT_ID");
    auto it = FDatesChaine.find(contrat);
    // A miss reads the chain and stores it under the current contract; the caller must have
    // positioned the tables first.
    if (it == FDatesChaine.end())
        it = FDatesChaine.emplace(contrat, DatesChaineContrats(FCodeDossier, contrat)).first;
    return it->second;
}

QString TGestionEditionBulletin::DateEntreeChaine() const
{
    return DatesChaine().Entree;
}

QString TGestionEditionBulletin::DateSortieChaine() const
{
    return DatesChaine().Sortie;
}

// Without the common database the rate is zero, and CumulExonere then deducts nothing.
Currency TGestionEditionBulletin::TauxExonere(int Annee, int Mois) const
{
    if (!FModuleInfosVariables) {
        TQELPaieDatabase* commune = ObtenirServeurQELPaie().BaseCPaieQEL();
        if (!commune)
            return Currency{};
        const_cast<TGestionEditionBulletin*>(this)->FModuleInfosVariables =
            std::make_unique<TQelModuleInfosVariables>(commune->Base());
    }
    return FModuleInfosVariables->InfosVariableGenerale(5080, Annee, Mois, false).Montants[2];
}

// Subtracts from the total of rubric 5194 the given percentage of the total of rubric 5231. With
// 500, 2000 and a rate of 7, the result is 500 - 140 = 360. In the query, amounts of 5231 whose
// whole part is 0, such as 0.75, are ignored. The upper bound ends in "99" to cover any last day:
// for March 2024, "20240399" takes in "20240331" but not "20240401".
Currency TGestionEditionBulletin::CumulExonere(int Annee, int Mois, Currency Taux) const
{
    // One sum over the employee's payslips of the calendar year up to the
    // month, whatever their contract.
    const auto q = FDossier->CreerQuery(
        QStringLiteral(
            "SELECT SUM(CASE WHEN LB.RUB_ID = 5194 THEN LB.LB_R_MT_3 ELSE 0 END) AS M5194, "
            "SUM(CASE WHEN LB.RUB_ID = 5231 AND TRUNCATE(LB.LB_R_MT_1, 0) <> 0 THEN LB.LB_R_MT_1 ELSE 0 END) "
            "AS M5231 FROM LIGNE_BULLETIN LB INNER JOIN BULLETIN BU ON BU.BUL_ID = LB.BUL_ID INNER JOIN "
            "CONTRAT CO ON CO.CTT_ID = BU.CTT_ID WHERE CO.SAL_ID = :SAL AND LB.RUB_ID IN (5194, 5231) AND "
            "BU.BUL_DATE_FIN >= :DEBUT AND BU.BUL_DATE_FIN <= :FIN"),
        {{QStringLiteral("SAL"), Entier(*FKbmMemTableContrat, "SAL_ID")},
         {QStringLiteral("DEBUT"), QString(QString::number(Annee) + QStringLiteral("0101"))},
         {QStringLiteral("FIN"),
          QString(QString::number(Annee) + QStringLiteral("%1").arg(Mois, 2, 10, QLatin1Char('0'))
                  + QStringLiteral("99"))}});
    q->First();
    const Currency m5194 = q->FieldByName(QStringLiteral("M5194"))->AsCurrency();
    const Currency m5231 = q->FieldByName(QStringLiteral("M5231"))->AsCurrency();
    return m5194 - m5231 * Taux / Currency::FromInt(100);
}

// ---- Entry point ------------------------------------------------------------------------------------------

std::unique_ptr<TGestionEditionBulletin> TGestionEditionBulletin::GenererBulletins(
    const QString& CodeDossier, int IdAdresse, int IdEtablissement, const QString& Periode, int IdContrat,
    const TOptionsGenerationBulletins& Options)
{
    // Files at once when Options.EnvoieGED is set, unlike PreparerDepot.
    return Generer(CodeDossier, IdAdresse, IdEtablissement, Periode, IdContrat, Options, false);
}

// Common path of GenererBulletins and PreparerDepot. The caller owns the result and must keep it
// while the window is in use. On failure the half-built object is destroyed with its window and
// temporary folder, and the error is thrown again under a single heading.
std::unique_ptr<TGestionEditionBulletin> TGestionEditionBulletin::Generer(const QString& CodeDossier, int IdAdresse,
                                                                          int IdEtablissement, const QString& Periode,
                                                                          int IdContrat,
                                                                          const TOptionsGenerationBulletins& Options,
                                                                          bool DepotDiffere)
{
    try {
        auto g = std::make_unique<TGestionEditionBulletin>(IdAdresse, CodeDossier);
        // Set before ConstruireBulletins, which reads it to decide whether to send the files.
        g->FDepotDiffere = DepotDiffere;
        g->Charger(IdEtablissement, Periode, IdContrat);
        g->ConstruireBulletins(Options);
        return g;
    } catch (const EQELException& e) {
        // Caught separately so that the details of the program's own exceptions are kept in the
        // new message.
        throw EQELException(Source("GenererBulletins"), MessageErreur.arg(QStringLiteral("\n"), e.Details()));
    } catch (const std::exception& e) {
        throw EQELException(Source("GenererBulletins"), MessageErreur.arg(QStringLiteral("\n"), MessageDe(e)));
    }
}
