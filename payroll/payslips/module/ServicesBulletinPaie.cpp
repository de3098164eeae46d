/*
 * Carries the console's payslip requests to the classes that do the work: presence checks go to
 * TETEBAC, generation to TGestionEditionBulletin, and the life cycle to TGestionBulletin. The life
 * cycle calls are plain forwards that at most turn contract numbers into the text those classes
 * take. Two requests hold logic of their own: payslip generation, which decides on the wait window
 * and the preview, and the transfer dialog, which is assembled from banks, edition parameters and
 * callbacks before it runs. The SEPA settings member is handed to each transfer dialog, so it is
 * the state shared from one to the next.
 */
#include "payroll/payslips/module/ServicesBulletinPaie.h"

#include "clientbridge/classement/ClassementGed.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "foundation/log/QelAttente.h"
#include "foundation/log/QelMessageDlg.h"
#include "payroll/payslips/apercu/FormPrevisuBulletin.h"
#include "payroll/payslips/cycle/GestionBulletin.h"
#include "payroll/payslips/edition/GestionEditionBulletin.h"
#include "payroll/payslips/generation/FormGenerationVirements.h"
#include "payroll/payslips/virements/ETEBAC.h"
#include "reports/editions/AppelMoteurEdition.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/output/AppelGedEdition.h"

#include "foundation/dates/UtilsDate.h"

#include <QApplication>
#include <QLineEdit>

#include <QDate>

#include <cmath>

QString TServicesBulletinPaie::Periode(double DatePeriode)
{
    // The count starts at 30/12/1899, and floor drops any time of day: 45292.75 becomes 45292,
    // which is 1 January 2024 and gives "202401".
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(DatePeriode)));
    return d.toString(QStringLiteral("yyyyMM"));
}

bool TServicesBulletinPaie::VerifierPresenceBulletins(TQELPaieDossier& BaseDossier, double DatePeriode)
{
    // TETEBAC looks payslips up by period text, so the day within the month has no influence on
    // the answer.
    return TETEBAC::VerifierPresenceBulletins(BaseDossier, Periode(DatePeriode));
}

bool TServicesBulletinPaie::VerifierPresenceAcomptes(TQELPaieDossier& BaseDossier, double DatePeriode)
{
    return TETEBAC::VerifierPresenceAcomptes(BaseDossier, Periode(DatePeriode));
}

namespace {

// The client file's context for its editions, as the console reads it.
TContexteEdition ContexteVirements(TQELPaieDossier& Dossier)
{
    TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    // Without a facade no record is read, and the context falls back on the client file's code
    // further down.
    const std::unique_ptr<::Dossier> fiche = facade ? facade->RecupererDossierComplet(Dossier.Code()) : nullptr;
    TConfigZovivivazud& config = ObtenirConfigZovivivazud();
    TCZovivivazud* superviseur = ObtenirServeurQELPaie().BaseCZovivivazud();
    TContexteEdition contexte;
    contexte.BaseDossier = Dossier.Base();
    // The supervisor base may be absent; the context then carries a null pointer for it.
    contexte.BaseZovivivazud = superviseur ? superviseur->Base() : nullptr;
    contexte.Infos.Reps = {TConfigZovivivazud::RepertoireTempQELPaie(), config.RepCommun(), config.RepCommunBase()};
    if (fiche) {
        const std::unique_ptr<Societe> societe = fiche->societe();
        // A client file whose record has no firm still gets a context, with an empty firm code and
        // name.
        contexte.Infos.Cabinet = {societe ? societe->code() : QString(), societe ? societe->nom() : QString()};
        contexte.Infos.Dossier = {fiche->code(), fiche->nom()};
    } else {
        // With no record at hand the code stands in for the name too, and the firm is left as the
        // context was built.
        contexte.Infos.Dossier = {Dossier.Code(), Dossier.Code()};
    }
    contexte.RepEtat = config.RepEtat();
    return contexte;
}

} // namespace

// Gathers the banks, then the edition parameters, then builds the dialog and plugs in its filing
// and printing callbacks before running it. Everything sits in one try block, so a standard
// exception from any of these steps ends as a warning instead of reaching the console.
void TServicesBulletinPaie::AfficherGenerationVirements(int ModeGeneration, TQELPaieDossier& Dossier, int Periode,
                                                        int Millesime, const QString& EtabNIC, int IdEtab)
{
    try {
        TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
        const TArrayOfQelTypeBanque banques =
            facade ? facade->GetBanquesDossier(Dossier.Code()) : TArrayOfQelTypeBanque{};
        // An unavailable facade gives an empty list as well, so that case ends with the same
        // message as a client file without bank.
        if (banques.isEmpty()) {
            QelMessageDlg::Afficher(TGenerationVirements::MessageAucuneBanque, mtInformation, mbOK);
            return;
        }
        TQELPaieDatabase* cpaie = ObtenirServeurQELPaie().BaseCPaieQEL();
        std::unique_ptr<TParamsEdition> params;
        // Without the payroll base the parameters stay null. The dialog still opens, and only the
        // printing of the list does nothing.
        if (cpaie)
            params = TAppelMoteurEdition::RecupererParamsPourEtab(ContexteVirements(Dossier), *cpaie->Base(),
                                                                  UtilsDate::DatePeriode(Periode, Millesime), IdEtab);
        // Only 1 selects the advances; any other value means salaries.
        const auto mode = ModeGeneration == 1 ? tmgvAcomptes : tmgvSalaires;
        // The form receives a raw pointer to the parameters. They are declared before it, so they
        // are destroyed after it; keep that order.
        TFormGenerationVirements form(mode, Dossier, Millesime, Periode, EtabNIC, banques, FParametresSEPA,
                                      params.get(), QApplication::activeWindow());
        TGenerationVirements& g = form.Generation();
        g.DossierTemporaire = TConfigZovivivazud::RepertoireTempQELPaie();
        const QString code = Dossier.Code();
        // The code is captured by value, so the callback does not depend on the client file
        // object. A new filing object is made for each file to store.
        g.Classer = [code](const QString& Fichier, const QString& Libelle) {
            TAppelGedEdition ged(nullptr, code, TGenerationVirements::PlanClassement, QString(), QString());
            return ged.AjouterDocumentManuelTest(code, Fichier, TGenerationVirements::PlanClassement, Libelle,
                                                 QString(), QString(), QString());
        };
        TParamsEdition* p = params.get();
        // The form is captured by reference because its date is wanted as it stands at printing
        // time, not as it was when the callback was set.
        g.ImprimerListe = [p, &form](TQELMemTable& Virements) {
            if (!p)
                return;
            p->SetDateExec(form.EditDate()->text());
            TAppelMoteurEdition::AppelEditionVirements(Virements, *p);
        };
        // Blocks until the dialog is closed, so the callbacks have to be in place before this
        // line.
        form.exec();
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(TFormGenerationVirements::MessageErreur + QString::fromUtf8(e.what()), mtWarning, mbOK);
    }
}

// The options decide the outcome. When documents are shown and not sent to document management, an
// empty result is announced and null returned, otherwise the preview opens. In the other cases the
// generated edition goes back as it is, with no check for emptiness here.
std::unique_ptr<IEditionBulletins> TServicesBulletinPaie::GenererBulletins(const QString& CodeDossier, int IdAdresse,
                                                                           int IdEtablissement, const QString& Periode,
                                                                           int IdContrat,
                                                                           const TOptionsGenerationBulletins& Options)
{
    std::unique_ptr<TGestionEditionBulletin> edition;
    // Both paths below share this call, and it leaves its result in the local pointer because the
    // wait window's callback returns nothing.
    const auto generer = [&] {
        edition = TGestionEditionBulletin::GenererBulletins(CodeDossier, IdAdresse, IdEtablissement, Periode, IdContrat,
                                                            Options);
    };
    // The console asks for a contract's payslips behind its own wait
    // window; an establishment's may take long too.
    if (IdContrat == 0 && Options.AfficherDocuments && !Options.EnvoieGED) {
        TOptionsAttente attente;
        attente.Texte = TGestionEditionBulletin::TexteAttente;
        // The pointer is read right after this call, so the work must be finished when Executer
        // returns.
        QelAttente::Executer(attente, [&](IProgressionAttente&) { generer(); });
    } else {
        generer();
    }
    // Null from the generation goes to the caller without a message from here.
    if (!edition)
        return nullptr;
    if (Options.AfficherDocuments && !Options.EnvoieGED) {
        if (edition->Previsualisation().NbGroupes() == 0) {
            QelMessageDlg::Afficher(TApercuBulletins::MessageAucun, mtInformation, mbOK);
            // Returning null also destroys the empty edition, which the local pointer owns.
            return nullptr;
        }
        // The caller still receives the edition after this, but its preview has been released from
        // it.
        edition->LibererPrevisualisation()->Previsualiser(true);
    }
    return edition;
}

// ---- Life cycle ---------------------------------------------------------------------------------------------

namespace {

QString ListeIds(const QList<int>& Ids)
{
    // Gives the numbers separated by commas without blanks: 12 and 45 become "12,45". An empty
    // list gives an empty text, which is passed on as it is.
    QStringList l;
    for (int id : Ids)
        l << QString::number(id);
    return l.join(u',');
}

} // namespace

bool TServicesBulletinPaie::BloquerDSNEtab(const QString& CodeDossier, const QString& Periode, int AdrId, int EtabId)
{
    return TGestionEditionBulletin::BloquerDSNEtab(CodeDossier, Periode, AdrId, EtabId);
}

void TServicesBulletinPaie::ValiderContrat(const QString& CodeDossier, int IdAdresse, int IdEtablissement,
                                           int IdContrat, const QString& Periode, bool DsdBloquer)
{
    TGestionBulletin::ValiderContrat(CodeDossier, IdAdresse, IdEtablissement, IdContrat, Periode, DsdBloquer);
}

void TServicesBulletinPaie::ValiderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                                        int IdAdresse, bool DsdBloquer)
{
    // The establishment comes before the address here, while ValiderContrat takes the address
    // first. Both are plain integers, so the compiler does not notice a swap.
    TGestionBulletin::ValiderEtab(CodeDossier, Periode, IdEtablissement, IdAdresse, DsdBloquer);
}

void TServicesBulletinPaie::DevaliderContrat(const QString& CodeDossier, const QString& Periode, int IdContrat)
{
    // The life cycle class takes contracts as text here, so the single number is converted; the
    // methods that receive several go through ListeIds.
    TGestionBulletin::DevaliderContrat(CodeDossier, Periode, QString::number(IdContrat));
}

void TServicesBulletinPaie::DevaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    TGestionBulletin::DevaliderEtab(CodeDossier, Periode, IdEtablissement);
}

void TServicesBulletinPaie::RecalculContrat(const QString& CodeDossier, const QString& Periode,
                                            const QList<int>& ListeIdContrat, int AdresseId)
{
    TGestionBulletin::RecalculContrat(CodeDossier, Periode, ListeIds(ListeIdContrat), AdresseId);
}

void TServicesBulletinPaie::RecalculerEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement,
                                           int AdresseId)
{
    TGestionBulletin::RecalculerEtab(CodeDossier, Periode, IdEtablissement, AdresseId);
}

void TServicesBulletinPaie::InvaliderContrat(const QString& CodeDossier, const QString& Periode,
                                             const QList<int>& ListeIdContrat)
{
    TGestionBulletin::InvaliderContrat(CodeDossier, Periode, ListeIds(ListeIdContrat));
}

void TServicesBulletinPaie::InvaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    TGestionBulletin::InvaliderEtab(CodeDossier, Periode, IdEtablissement);
}

void TServicesBulletinPaie::BulletinVu(const QString& CodeDossier, const QString& Periode, int IdContrat)
{
    TGestionBulletin::BulletinVu(CodeDossier, Periode, IdContrat);
}

void TServicesBulletinPaie::BulletinNonVu(const QString& CodeDossier, const QString& Periode,
                                          const QString& ListeIdContrat)
{
    // The list arrives already written as text and is passed on unchanged, unlike in BulletinVu,
    // which takes one contract number.
    TGestionBulletin::BulletinNonVu(CodeDossier, Periode, ListeIdContrat);
}

void TServicesBulletinPaie::BulletinEtabVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    TGestionBulletin::BulletinEtabVu(CodeDossier, Periode, IdEtablissement);
}

void TServicesBulletinPaie::BulletinEtabNonVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement)
{
    TGestionBulletin::BulletinEtabNonVu(CodeDossier, Periode, IdEtablissement);
}

bool TServicesBulletinPaie::EstContratValide(const QString& CodeDossier, int IdContrat)
{
    return TGestionBulletin::EstContratValide(CodeDossier, IdContrat);
}

int TServicesBulletinPaie::VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString& Periode)
{
    // The only life cycle call here that takes no client file code: the address and the period are
    // all it passes on.
    return TGestionBulletin::VerifierPresenceBulletinPeriodeSuivante(IdAdresse, Periode);
}
