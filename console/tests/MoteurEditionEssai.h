/*
 * Stands in for the report engine so that a console test can check what was asked for without a
 * report being produced. Building the object registers it, and calls made through
 * IMoteurEdition::Moteur() land here until it is destroyed. Editions that take a period go through
 * the private Edition, which keeps both database addresses and adds a line to Appels; the other
 * recorded operations write their own line. A test sets ReponseParams, PendantParams and
 * PersonnalisationDisponible beforehand and reads the lists afterwards. The stored pointers are
 * borrowed, so follow them only while the caller's objects are alive.
 */
#pragma once
// An edition engine for the console's tests: registered while it lives, it
// records each call as one line of text (the operation, the file's code,
// the period and the establishment, as the engine would receive them),
// answers the parameters dialog with ReponseParams, and keeps the last
// parameters it was handed. Nothing is printed.
//
//   qeltest::TMoteurEditionEssai moteur;
//   ... click ...
//   EXPECT_EQ(moteur.Appels, QStringList{"AppelEditionTabChargesGlobal DOS001 202403 0"});

#include "console/fenetres/MoteurEdition.h"
#include "console/serveur/QELPaieDatabase.h"
#include "foundation/runtime/QELException.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace qeltest {

// The lists only grow: a test that looks at a second action must clear them first or expect the
// lines of both. Access is not synchronised, so calls and checks belong on the same thread.
class TMoteurEditionEssai : public IMoteurEdition
{
public:
    // Registration happens before the test touches any window, so the object has to be declared
    // ahead of the code that asks for the engine.
    TMoteurEditionEssai() { IMoteurEdition::Enregistrer(this); }
    // Hands over nullptr, not the engine that was there before, so instances should not be nested:
    // the end of an inner one would not bring the outer one back.
    ~TMoteurEditionEssai() override { IMoteurEdition::Enregistrer(nullptr); }
    // A copy would unregister the engine when it died, while the original was still expected to
    // answer.
    TMoteurEditionEssai(const TMoteurEditionEssai&) = delete;
    TMoteurEditionEssai& operator=(const TMoteurEditionEssai&) = delete;

    // "Operation Code Periode Etab [Adresse]" per call, in order.
    QStringList Appels;
    // The databases each edition was handed (same order as Appels, editions only).
    QList<const TQELPaieDatabase*> BasesDossier;
    // Filled together with BasesDossier, so one index gives both databases of an edition. That
    // index is not the one in Appels: after RecupererParamsPourEtab and then one edition, Appels
    // holds two lines and this list one entry.
    QList<const TQELPaieDatabase*> BasesCPaie;
    // What the parameters dialog answers; Pendant runs inside it (a test can
    // look at the calling window while the dialog is "up").
    bool ReponseParams = true;
    // May stay empty; it is tested before being called, since calling an empty std::function
    // throws.
    std::function<void()> PendantParams;
    // Sets handed to the parameters dialog and to AppelerEditions.
    QList<TMoteurEditions::TEditions> EditionsParams;
    // Only AppelerEditions adds here, so a window that stops when the dialog is refused leaves
    // this list empty while EditionsParams has its entry.
    QList<TMoteurEditions::TEditions> EditionsLancees;
    // The parameters the last dialog and run were handed.
    const TParamsEditionConsole* DerniersParams = nullptr;
    // True by default, the opposite of what the default engine answers, so the answer alone tells
    // which of the two is in place.
    bool PersonnalisationDisponible = true;

    // This edition and those below that end with an establishment share one pattern: no work is
    // done, and the arguments go to Edition with the establishment as the only extra field. With
    // file DOS001, period 202403 and establishment 7 the line is "AppelEditionTabChargesDetaille
    // DOS001 202403 7".
    void AppelEditionTabChargesDetaille(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                        const QString& PeriodeCourante, int IdEtab) override
    {
        // The operation is plain text that the compiler does not tie to the method, so renaming
        // one means changing the other and the lines the tests expect.
        Edition("AppelEditionTabChargesDetaille", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionTabChargesGlobal(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                      const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionTabChargesGlobal", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionTabChargesBordereau(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                         const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionTabChargesBordereau", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    // Detailed and global variants receive the same arguments; the recorded name is the only thing
    // that shows which one a window chose.
    void AppelEditionReducGeneDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                        const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionReducGeneDetaillee", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionReducGeneGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                      const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionReducGeneGlobale", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionRegistreUniquePer(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                       const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionRegistreUniquePer", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionFicheIndividuelle(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                       const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionFicheIndividuelle", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionEtatPaiements(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                   const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionEtatPaiements", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionCoutMoyenMainOeuvre(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                         const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionCoutMoyenMainOeuvre", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionFicheFiscale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie, const QString& PeriodeCourante,
                                  int IdEtab) override
    {
        Edition("AppelEditionFicheFiscale", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionJournalSalaire(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                    const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionJournalSalaire", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionExoADFDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                     const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionExoADFDetaillee", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionExoADFGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                   const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionExoADFGlobale", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionEtatExoAcreDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                          const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionEtatExoAcreDetaillee", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionEtatExoAcreGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                        const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionEtatExoAcreGlobale", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionExoLODEOMDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                        const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionExoLODEOMDetaillee", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionExoLODEOMGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                      const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionExoLODEOMGlobale", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionExoZrrZrdZfuDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                           const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionExoZrrZrdZfuDetaillee", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    void AppelEditionExoZrrZrdZfuGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                         const QString& PeriodeCourante, int IdEtab) override
    {
        Edition("AppelEditionExoZrrZrdZfuGlobale", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab)});
    }
    // Here an address identifier follows the establishment, giving a fifth field: establishment 0
    // and address 1001 end the line with "0 1001". The next two editions do the same.
    void AppelEditionJoursDeCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie, const QString& PeriodeCourante,
                               int IdEtab, int AdresseId) override
    {
        Edition("AppelEditionJoursDeCp", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab), N(AdresseId)});
    }
    void AppelEditionValorisationCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                    const QString& PeriodeCourante, int IdEtab, int AdresseId) override
    {
        Edition("AppelEditionValorisationCp", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab), N(AdresseId)});
    }
    void AppelEditionProvisionCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie, const QString& PeriodeCourante,
                                 int IdEtab, int AdresseId) override
    {
        Edition("AppelEditionProvisionCp", Dossier, BaseCPaie, PeriodeCourante, {N(IdEtab), N(AdresseId)});
    }

    // Does not go through Edition: there is no period to record, the common database is ignored,
    // and neither database list gets an entry.
    void AppelEditionContrat(TQELPaieDossier& Dossier, const QStringList& IdListCtt, TQELPaieDatabase&) override
    {
        // Both values go into a single arg call, which replaces the markers in one pass, so a
        // percent sign in the file's code cannot be taken for a marker. Contracts 11 and 12 of
        // DOS001 give "AppelEditionContrat DOS001 11,12"; their order is kept as received.
        Appels << QStringLiteral("AppelEditionContrat %1 %2").arg(Dossier.Code(), IdListCtt.join(u','));
    }

    // The line holds only the set; to check the file, establishment or period of a run, read them
    // through DerniersParams while the caller's parameters still exist.
    void AppelerEditions(const TMoteurEditions::TEditions& Editions, TParamsEditionConsole& Params) override
    {
        EditionsLancees << Editions;
        // Overwrites what the dialog stored, so after a dialog and a run the pointer tells about
        // the run. Comparing it with the dialog's object shows whether the same parameters were
        // passed on.
        DerniersParams = &Params;
        Appels << QStringLiteral("AppelerEditions %1").arg(Liste(Editions));
    }

    // Builds a real parameters object, since the calling window goes on to use it. The caller owns
    // the result, but the file and the database inside are only pointed to and must outlive it.
    std::unique_ptr<TParamsEditionConsole> RecupererParamsPourEtab(TQELPaieDossier& Dossier,
                                                                   TQELPaieDatabase& BaseCPaie, int IdEtab,
                                                                   const TPeriode& Periode) override
    {
        // The period is left out of this line; it can be checked in the returned object.
        // DerniersParams does not change here.
        Appels << QStringLiteral("RecupererParamsPourEtab %1 %2").arg(Dossier.Code(), N(IdEtab));
        auto params = std::make_unique<TParamsEditionConsole>();
        params->Dossier = &Dossier;
        params->BaseCPaie = &BaseCPaie;
        params->IdEtab = IdEtab;
        params->Periode = Periode;
        return params;
    }

    // Mimics a modal dialog: it records the request, runs the test's callback, then answers at
    // once. The parent window is ignored.
    bool AfficherParamsEdition(TParamsEditionConsole* Params, const TMoteurEditions::TEditions& Editions,
                               QWidget*) override
    {
        // Refused before anything is recorded, so after this exception Appels, EditionsParams and
        // DerniersParams are as they were.
        if (!Params)
            throw EQELException(QStringLiteral("TFormParamsEdition.AfficherFeuille()"), MessageParamsAbsents);
        EditionsParams << Editions;
        DerniersParams = Params;
        Appels << QStringLiteral("AfficherParamsEdition %1").arg(Liste(Editions));
        // Runs after the recording, so the callback already finds this call in Appels and its
        // parameters in DerniersParams.
        if (PendantParams)
            PendantParams();
        // Read after the callback, which can therefore still change the answer for the dialog in
        // progress.
        return ReponseParams;
    }

    // Leaves no line in Appels, so a window may ask as often as it likes without upsetting the
    // expected calls.
    bool PersonnalisationDocumentsDisponible() const override { return PersonnalisationDisponible; }
    void AfficherPersonnalisationDocumentsDossier(const QString& CodeDossier) override
    {
        Appels << QStringLiteral("AfficherPersonnalisationDocumentsDossier %1").arg(CodeDossier);
    }

    // The set as the enumeration's numbers, in order: "0,1,2".
    static QString Liste(const TMoteurEditions::TEditions& Editions)
    {
        // The order comes from iterating the set, not from the way the caller wrote it:
        // eReducGeneraleGlobale (4) followed by eTabChargesDetaille (0) gives "0,4". An empty set
        // gives an empty string.
        QStringList l;
        for (TMoteurEditions::TEdition e : Editions)
            l << N(static_cast<int>(e));
        return l.join(u',');
    }

private:
    // Takes a qint64 so that plain int identifiers and enumeration values both fit without loss.
    static QString N(qint64 Valeur) { return QString::number(Valeur); }

    // Common end of the editions that take a period. Suite holds what follows the period, already
    // turned into text: the establishment, then the address if there is one.
    void Edition(const char* Operation, TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                 const QString& PeriodeCourante, const QStringList& Suite)
    {
        // Only the address is kept, enough to check that the window passed the right open database
        // and not merely one with the same code.
        BasesDossier << &Dossier;
        BasesCPaie << &BaseCPaie;
        // The period is written exactly as received, with no check or shortening, so "20240315"
        // stays whole here whereas the default engine traces 202403. Empty fields are kept by join
        // and show up as two spaces in a row.
        Appels << (QStringList{QLatin1String(Operation), Dossier.Code(), PeriodeCourante} + Suite).join(u' ');
    }
};

} // namespace qeltest
