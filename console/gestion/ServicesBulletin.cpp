/*
 * Keeps the console's payslip calls working whether or not a payslip module is registered.
 * Instance() returns the registered object, or the built-in one while the shared pointer is null,
 * and Enregistrer() changes that pointer. The built-in object turns its arguments into text for
 * the trace, then gives a fixed answer, reads a base, or shows the refusal box through
 * Indisponible(). A module must be registered before the calls it is meant to receive.
 */
#include "console/gestion/ServicesBulletin.h"

#include "console/gestion/BasesGestion.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"

#include <QStringList>

namespace {

// The arguments are joined by one space, so an empty one shows only as two spaces in a row.
// Operation is read as Latin-1 and nothing checks it against the calling method, so it has to be
// changed along with the method's name.
void Tracer(const char* Operation, const QStringList& Arguments)
{
    QELLog::Ecrire(QStringLiteral("IServicesBulletin.") + QLatin1String(Operation), Arguments.join(u' '));
}

// Plain decimal digits without grouping, whatever the locale: 1234567 gives "1234567". The qint64
// parameter lets int arguments widen without loss.
QString N(qint64 Valeur)
{
    return QString::number(Valeur);
}

// Order and duplicates are kept: 12 and 15 give "12,15", and an empty list gives an empty string.
QString Liste(const QList<int>& Ids)
{
    QStringList l;
    for (int id : Ids)
        l << N(id);
    return l.join(u',');
}

// An operation that would change payslips: refused, nothing changed.
void Indisponible(const char* Operation, const QStringList& Arguments)
{
    // Traced before the box opens, so the refused call is logged without waiting for the user's
    // answer.
    Tracer(Operation, Arguments);
    QelMessageDlg::Afficher(IServicesBulletin::MessageIndisponible, mtInformation, mbOK);
}

// Until the payslip module registers its own.
class TServicesBulletinSansModule : public IServicesBulletin
{
public:
    // The null result means that no payslip was made, so callers must test it. The options are
    // ignored, and SurValidation is therefore not called from here.
    std::unique_ptr<IEditionBulletins> GenererBulletins(const QString& CodeDossier, int IdAdresse, int IdEtablissement,
                                                        const QString& Periode, int IdContrat,
                                                        const TOptionsGenerationBulletins&) override
    {
        Tracer("GenererBulletins", {CodeDossier, N(IdAdresse), N(IdEtablissement), Periode, N(IdContrat)});
        return nullptr;
    }
    bool BloquerDSNEtab(const QString& CodeDossier, const QString& Periode, int AdrId, int EtabId) override
    {
        Tracer("BloquerDSNEtab", {CodeDossier, Periode, N(AdrId), N(EtabId)});
        return false;
    }
    // The bool has no name and does not appear in the trace. The arguments are traced in the order
    // of the signature, which varies between methods: Periode comes last here but second in
    // ValiderEtab.
    void ValiderContrat(const QString& CodeDossier, int IdAdresse, int IdEtablissement, int IdContrat,
                        const QString& Periode, bool) override
    {
        Indisponible("ValiderContrat", {CodeDossier, N(IdAdresse), N(IdEtablissement), N(IdContrat), Periode});
    }
    void ValiderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int IdAdresse,
                     bool) override
    {
        Indisponible("ValiderEtab", {CodeDossier, Periode, N(IdEtablissement), N(IdAdresse)});
    }
    void DevaliderContrat(const QString& CodeDossier, const QString& Periode, int IdContrat) override
    {
        Indisponible("DevaliderContrat", {CodeDossier, Periode, N(IdContrat)});
    }
    void DevaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        Indisponible("DevaliderEtab", {CodeDossier, Periode, N(IdEtablissement)});
    }
    // Liste() turns the ids into a single argument, so the commas keep them together among the
    // space-separated values of the trace.
    void RecalculContrat(const QString& CodeDossier, const QString& Periode, const QList<int>& ListeIdContrat,
                         int AdresseId) override
    {
        Indisponible("RecalculContrat", {CodeDossier, Periode, Liste(ListeIdContrat), N(AdresseId)});
    }
    void RecalculerEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int AdresseId) override
    {
        Indisponible("RecalculerEtab", {CodeDossier, Periode, N(IdEtablissement), N(AdresseId)});
    }
    void InvaliderContrat(const QString& CodeDossier, const QString& Periode, const QList<int>& ListeIdContrat) override
    {
        Indisponible("InvaliderContrat", {CodeDossier, Periode, Liste(ListeIdContrat)});
    }
    void InvaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        Indisponible("InvaliderEtab", {CodeDossier, Periode, N(IdEtablissement)});
    }
    void BulletinVu(const QString& CodeDossier, const QString& Periode, int IdContrat) override
    {
        Indisponible("BulletinVu", {CodeDossier, Periode, N(IdContrat)});
    }
    void BulletinNonVu(const QString& CodeDossier, const QString& Periode, const QString& ListeIdContrat) override
    {
        Indisponible("BulletinNonVu", {CodeDossier, Periode, ListeIdContrat});
    }
    void BulletinEtabVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        Indisponible("BulletinEtabVu", {CodeDossier, Periode, N(IdEtablissement)});
    }
    void BulletinEtabNonVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        Indisponible("BulletinEtabNonVu", {CodeDossier, Periode, N(IdEtablissement)});
    }

    // An unknown contract counts as not valid: the empty result is tested first, and the state is
    // read only when there is a row.
    bool EstContratValide(const QString& CodeDossier, int IdContrat) override
    {
        Tracer("EstContratValide", {CodeDossier, N(IdContrat)});
        auto q = qelgestion::BaseDossier(CodeDossier)
                     .CreerQuery(QStringLiteral("select CTT_I_ETAT from contrat where CTT_ID = :CTT_ID"),
                                 {{QStringLiteral("CTT_ID"), IdContrat}});
        return !q->IsEmpty() && q->FieldByName(QStringLiteral("CTT_I_ETAT"))->AsInteger() != 0;
    }
    // Counts progress rows, not payslips: rows holding 5, 3 and 0 payslips give 2. Periode is used
    // as received, so the caller must pass the following period itself.
    int VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString& Periode) override
    {
        Tracer("VerifierPresenceBulletinPeriodeSuivante", {N(IdAdresse), Periode});
        auto q = qelgestion::Superviseur().CreerQuery(
            QStringLiteral("SELECT COUNT(*) as NB_LIGNE FROM AVANCEMENT_DOSSIER WHERE (ADR_ID = :ADR_ID) AND "
                           "(AD_NB_BUL_CALCULER > 0) AND (AD_PERIODE = :AD_PERIODE)"),
            {{QStringLiteral("ADR_ID"), IdAdresse}, {QStringLiteral("AD_PERIODE"), Periode}});
        return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("NB_LIGNE"))->AsInteger();
    }
    bool VerifierPresenceBulletins(TQELPaieDossier&, double DatePeriode) override
    {
        // QString::number keeps six significant digits by default: 45352 is traced as "45352", but
        // 45352.75 as "45352.8".
        Tracer("VerifierPresenceBulletins", {QString::number(DatePeriode)});
        return false;
    }
    bool VerifierPresenceAcomptes(TQELPaieDossier&, double DatePeriode) override
    {
        Tracer("VerifierPresenceAcomptes", {QString::number(DatePeriode)});
        return false;
    }
    void AfficherGenerationVirements(int ModeGeneration, TQELPaieDossier&, int Periode, int Millesime,
                                     const QString& EtabNIC, int IdEtab) override
    {
        Indisponible("AfficherGenerationVirements", {N(ModeGeneration), N(Periode), N(Millesime), EtabNIC, N(IdEtab)});
    }
};

TServicesBulletinSansModule sansModule;
// Not owned, so nothing here deletes it. It is null before any constructor of a global object
// runs, so even an early registration is kept.
IServicesBulletin* enregistres = nullptr;

} // namespace

// The choice is made at each call. A reference kept from before a registration still leads to the
// earlier object, so ask again for each use.
IServicesBulletin& IServicesBulletin::Instance()
{
    return enregistres ? *enregistres : sansModule;
}

// A second registration replaces the first. The owner must pass nullptr before destroying its
// object, or Instance() would return a reference to a destroyed one.
void IServicesBulletin::Enregistrer(IServicesBulletin* Services)
{
    enregistres = Services;
}
