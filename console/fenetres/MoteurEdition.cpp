/*
 * Supplies the fallback engine for the time when none is registered, and the static slot that
 * chooses between the two. Moteur() returns the registered engine or the file-local sansModule, so
 * callers go through one interface and need no null test. In the fallback, an edition call reduces
 * its arguments to short texts and hands them to Indisponible, which traces the request and then
 * tells the user. Building a parameters object and working out a month's period need no engine, so
 * these are done for real. The slot is a plain pointer, neither locked nor owned, so an engine
 * must be taken out of it before it is destroyed.
 */
#include "console/fenetres/MoteurEdition.h"

#include "console/serveur/QELPaieDatabase.h"
#include "foundation/dates/UtilsDate.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"

#include <QRegularExpression>

namespace {

// Turns ids and enum numbers into text so that they can stand beside QStrings in one braced
// argument list; an int widens to qint64 without loss.
QString N(qint64 Valeur)
{
    return QString::number(Valeur);
}

// Operation is glued to the interface name, giving a log source such as
// "IMoteurEdition.AppelEditionContrat". A single space separates the arguments, so an empty one
// shows up as two spaces in a row.
void Tracer(const char* Operation, const QStringList& Arguments)
{
    QELLog::Ecrire(QStringLiteral("IMoteurEdition.") + QLatin1String(Operation), Arguments.join(u' '));
}

// An edition asked before the report engine is there: traced and said.
void Indisponible(const char* Operation, const QStringList& Arguments)
{
    // Traced first, so the log holds the request whatever becomes of the box.
    Tracer(Operation, Arguments);
    QelMessageDlg::Afficher(IMoteurEdition::MessageIndisponible, mtInformation, mbOK);
}

// Keeps no data of its own, so one shared instance serves all callers. The payroll base parameter
// is left unnamed wherever it is not read.
class TMoteurEditionSansModule : public IMoteurEdition
{
public:
    void AppelEditionTabChargesDetaille(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                        int IdEtab) override
    {
        // The period is cut to its year and month for the trace: "20240315" and establishment 12
        // are logged after the file's code as "202403 12". left(6) gives back a shorter text whole
        // and nothing is checked, so a malformed period is traced as it came, whereas
        // ObtenirPeriode raises on it.
        Indisponible("AppelEditionTabChargesDetaille", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionTabChargesGlobal(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                      int IdEtab) override
    {
        Indisponible("AppelEditionTabChargesGlobal", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionTabChargesBordereau(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                         int IdEtab) override
    {
        Indisponible("AppelEditionTabChargesBordereau", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionReducGeneDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                        int IdEtab) override
    {
        Indisponible("AppelEditionReducGeneDetaillee", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionReducGeneGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                      int IdEtab) override
    {
        Indisponible("AppelEditionReducGeneGlobale", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionRegistreUniquePer(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                       int IdEtab) override
    {
        Indisponible("AppelEditionRegistreUniquePer", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionFicheIndividuelle(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                       int IdEtab) override
    {
        Indisponible("AppelEditionFicheIndividuelle", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionEtatPaiements(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                   int IdEtab) override
    {
        Indisponible("AppelEditionEtatPaiements", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionCoutMoyenMainOeuvre(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                         int IdEtab) override
    {
        Indisponible("AppelEditionCoutMoyenMainOeuvre", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionFicheFiscale(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                  int IdEtab) override
    {
        Indisponible("AppelEditionFicheFiscale", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionJournalSalaire(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                    int IdEtab) override
    {
        Indisponible("AppelEditionJournalSalaire", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionExoADFDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                     int IdEtab) override
    {
        Indisponible("AppelEditionExoADFDetaillee", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionExoADFGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                   int IdEtab) override
    {
        Indisponible("AppelEditionExoADFGlobale", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionEtatExoAcreDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                          int IdEtab) override
    {
        Indisponible("AppelEditionEtatExoAcreDetaillee", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionEtatExoAcreGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                        int IdEtab) override
    {
        Indisponible("AppelEditionEtatExoAcreGlobale", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionExoLODEOMDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                        int IdEtab) override
    {
        Indisponible("AppelEditionExoLODEOMDetaillee", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionExoLODEOMGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                      int IdEtab) override
    {
        Indisponible("AppelEditionExoLODEOMGlobale", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionExoZrrZrdZfuDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                           int IdEtab) override
    {
        Indisponible("AppelEditionExoZrrZrdZfuDetaillee", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionExoZrrZrdZfuGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                         int IdEtab) override
    {
        Indisponible("AppelEditionExoZrrZrdZfuGlobale", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab)});
    }
    void AppelEditionJoursDeCp(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante, int IdEtab,
                               int AdresseId) override
    {
        // The address id comes last, after the three values traced for the other period editions.
        Indisponible("AppelEditionJoursDeCp", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab), N(AdresseId)});
    }
    void AppelEditionValorisationCp(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                    int IdEtab, int AdresseId) override
    {
        Indisponible("AppelEditionValorisationCp", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab), N(AdresseId)});
    }
    void AppelEditionProvisionCp(TQELPaieDossier& Dossier, TQELPaieDatabase&, const QString& PeriodeCourante,
                                 int IdEtab, int AdresseId) override
    {
        Indisponible("AppelEditionProvisionCp", {Dossier.Code(), PeriodeCourante.left(6), N(IdEtab), N(AdresseId)});
    }

    void AppelEditionContrat(TQELPaieDossier& Dossier, const QStringList& IdListCtt, TQELPaieDatabase&) override
    {
        // Commas keep the contract ids together as one argument, since Tracer puts spaces between
        // arguments: ids 7 and 9 appear as "7,9".
        Indisponible("AppelEditionContrat", {Dossier.Code(), IdListCtt.join(u',')});
    }

    void AppelerEditions(const TMoteurEditions::TEditions& Editions, TParamsEditionConsole& Params) override
    {
        QStringList editions;
        for (TMoteurEditions::TEdition e : Editions)
            editions << N(static_cast<int>(e));
        // The editions are logged as their enum numbers, so reordering TEdition changes what a
        // trace line means. Only IdEtab is read from Params; its Dossier pointer may be null here.
        Indisponible("AppelerEditions", {editions.join(u','), N(Params.IdEtab)});
    }

    // The result borrows the file and the payroll base by address, so both must outlive it. It is
    // a plain TParamsEditionConsole without engine parameters: TMoteurEditionRapports refuses such
    // an object in ParamsMoteur, so parameters must be obtained again once that engine has been
    // registered.
    std::unique_ptr<TParamsEditionConsole> RecupererParamsPourEtab(TQELPaieDossier& Dossier,
                                                                   TQELPaieDatabase& BaseCPaie, int IdEtab,
                                                                   const TPeriode& Periode) override
    {
        auto params = std::make_unique<TParamsEditionConsole>();
        params->Dossier = &Dossier;
        params->BaseCPaie = &BaseCPaie;
        params->IdEtab = IdEtab;
        params->Periode = Periode;
        return params;
    }

    // Nothing can be printed: the user is told why instead of seeing the
    // command do nothing.
    bool AfficherParamsEdition(TParamsEditionConsole* Params, const TMoteurEditions::TEditions&, QWidget*) override
    {
        // Checked before IdEtab is read through the pointer. Missing parameters raise, because
        // False would look like a dialog the user had cancelled.
        if (!Params)
            throw EQELException(QStringLiteral("TFormParamsEdition.AfficherFeuille()"), MessageParamsAbsents);
        Indisponible("AfficherParamsEdition", {N(Params->IdEtab)});
        // Anything but True means that the dialog was not confirmed, so a caller that tests the
        // answer does not go on to run the set.
        return false;
    }

    // Keeps the menu entry disabled; the method below still answers with the box if it is called
    // all the same.
    bool PersonnalisationDocumentsDisponible() const override { return false; }
    void AfficherPersonnalisationDocumentsDossier(const QString& CodeDossier) override
    {
        Indisponible("AfficherPersonnalisationDocumentsDossier", {CodeDossier});
    }
};

// The fallback lives as long as the program, so the reference Moteur() gives to it does not dangle
// while the program runs.
TMoteurEditionSansModule sansModule;
IMoteurEdition* enregistre = nullptr;

} // namespace

// Takes the year from the first four characters and the month from the next two: "202402" gives
// month 2 of 2024. The pattern is anchored only at the start, so "20240215" is accepted and gives
// the same month.
TPeriode IMoteurEdition::ObtenirPeriode(const QString& Periode)
{
    // Static, so the pattern is built on the first call and reused afterwards.
    static const QRegularExpression forme(QStringLiteral("^[0-9]{6}"));
    const int mois = Periode.mid(4, 2).toInt();
    // Both tests are needed. "202413" has six digits but fails on the month, while "20A403" yields
    // month 3 and is stopped only by the pattern. A month that toInt cannot read becomes 0 and
    // fails the range as well.
    if (!forme.match(Periode).hasMatch() || mois < 1 || mois > 12)
        throw EQELException(QStringLiteral("TAppelMoteurEdition.ObtenirPeriode()"),
                            QStringLiteral("La période \"%1\" n'est pas un mois (AAAAMM).").arg(Periode));
    return UtilsDate::DatePeriode(mois, Periode.left(4).toInt());
}

// Replaces the previous engine without deleting it. Its owner must call this with nullptr before
// destroying the engine, or Moteur() would go on dereferencing a dead pointer.
void IMoteurEdition::Enregistrer(IMoteurEdition* Moteur)
{
    enregistre = Moteur;
}

IMoteurEdition& IMoteurEdition::Moteur()
{
    // The choice is made on each call, so a reference kept from before Enregistrer still leads to
    // the former engine.
    return enregistre ? *enregistre : sansModule;
}
