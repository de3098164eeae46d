/*
 * Routes the console's payslip calls into a list of text lines that a test can compare. The
 * constructor puts the object behind IServicesBulletin, so code under test that goes through the
 * interface lands in these overrides; they format their arguments with N and Liste and hand them
 * to Noter, which appends to Appels. Answers come from public fields, which the test sets before
 * the call. Questions about validity and presence, unlike BloquerDSNEtab, leave no line in Appels.
 */
#pragma once
// A payslip services double for the console's tests: each call recorded as
// one line "Name arg1 arg2 ...", the presence questions answered from
// fields the test sets; registered while it lives.

#include "console/gestion/ServicesBulletin.h"

#include <QStringList>

namespace qeltest {

class TServicesBulletinEssai : public IServicesBulletin
{
public:
    class TEdition : public IEditionBulletins
    { };

    TServicesBulletinEssai() { IServicesBulletin::Enregistrer(this); }
    // Doubles do not nest: the destructor registers null, not whatever was registered before, so
    // an inner one that ends first would leave the outer one unregistered.
    ~TServicesBulletinEssai() override { IServicesBulletin::Enregistrer(nullptr); }
    // What is registered is this object's address. A copy would not be registered, yet its
    // destructor would unregister the original.
    TServicesBulletinEssai(const TServicesBulletinEssai&) = delete;
    TServicesBulletinEssai& operator=(const TServicesBulletinEssai&) = delete;

    std::unique_ptr<IEditionBulletins> GenererBulletins(const QString& CodeDossier, int IdAdresse, int IdEtablissement,
                                                        const QString& Periode, int IdContrat,
                                                        const TOptionsGenerationBulletins& Options) override
    {
        Noter("GenererBulletins",
              {CodeDossier, N(IdAdresse), N(IdEtablissement), Periode, N(IdContrat), N(Options.EnvoieGED),
               N(Options.AfficherDocuments), N(Options.TypeDeTri)});
        // Kept so that the test can run the validation callback itself, later. Each generation
        // overwrites it, even with an empty function, and calling an empty std::function throws.
        SurValidation = Options.SurValidation;
        // The call is already recorded when AvecEdition is false; the caller then gets null, which
        // is also what the headless services return.
        return AvecEdition ? std::make_unique<TEdition>() : nullptr;
    }
    bool BloquerDSNEtab(const QString& CodeDossier, const QString& Periode, int AdrId, int EtabId) override
    {
        Noter("BloquerDSNEtab", {CodeDossier, Periode, N(AdrId), N(EtabId)});
        return Bloquer;
    }
    void ValiderContrat(const QString& CodeDossier, int IdAdresse, int IdEtablissement, int IdContrat,
                        const QString& Periode, bool DsdBloquer) override
    {
        Noter("ValiderContrat", {CodeDossier, N(IdAdresse), N(IdEtablissement), N(IdContrat), Periode, N(DsdBloquer)});
    }
    void ValiderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int IdAdresse,
                     bool DsdBloquer) override
    {
        // Arguments follow the method's own parameter order, which differs between methods: here
        // the establishment comes before the address, in BloquerDSNEtab after it.
        // ValiderEtab("DOS001", "202403", 1, 1000, true) gives "ValiderEtab DOS001 202403 1 1000
        // 1".
        Noter("ValiderEtab", {CodeDossier, Periode, N(IdEtablissement), N(IdAdresse), N(DsdBloquer)});
    }
    void DevaliderContrat(const QString& CodeDossier, const QString& Periode, int IdContrat) override
    {
        Noter("DevaliderContrat", {CodeDossier, Periode, N(IdContrat)});
    }
    void DevaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        Noter("DevaliderEtab", {CodeDossier, Periode, N(IdEtablissement)});
    }
    void RecalculContrat(const QString& CodeDossier, const QString& Periode, const QList<int>& ListeIdContrat,
                         int AdresseId) override
    {
        // The contract list stays one word because Liste joins with commas: {2, 3} for address
        // 1000 gives "RecalculContrat DOS001 202403 2,3 1000".
        Noter("RecalculContrat", {CodeDossier, Periode, Liste(ListeIdContrat), N(AdresseId)});
    }
    void RecalculerEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement, int AdresseId) override
    {
        Noter("RecalculerEtab", {CodeDossier, Periode, N(IdEtablissement), N(AdresseId)});
    }
    void InvaliderContrat(const QString& CodeDossier, const QString& Periode, const QList<int>& ListeIdContrat) override
    {
        Noter("InvaliderContrat", {CodeDossier, Periode, Liste(ListeIdContrat)});
    }
    void InvaliderEtab(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        Noter("InvaliderEtab", {CodeDossier, Periode, N(IdEtablissement)});
    }
    void BulletinVu(const QString& CodeDossier, const QString& Periode, int IdContrat) override
    {
        Noter("BulletinVu", {CodeDossier, Periode, N(IdContrat)});
    }
    void BulletinNonVu(const QString& CodeDossier, const QString& Periode, const QString& ListeIdContrat) override
    {
        // The list arrives here as text and is recorded untouched, whatever separator the caller
        // used.
        Noter("BulletinNonVu", {CodeDossier, Periode, ListeIdContrat});
    }
    void BulletinEtabVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        Noter("BulletinEtabVu", {CodeDossier, Periode, N(IdEtablissement)});
    }
    void BulletinEtabNonVu(const QString& CodeDossier, const QString& Periode, int IdEtablissement) override
    {
        Noter("BulletinEtabNonVu", {CodeDossier, Periode, N(IdEtablissement)});
    }
    // No field drives this answer; a test that needs an invalid contract has to override it.
    bool EstContratValide(const QString&, int) override { return true; }
    int VerifierPresenceBulletinPeriodeSuivante(int IdAdresse, const QString& Periode) override
    {
        // Only the period is looked up, as an exact string; the address plays no part, and the
        // answer is 1 at most, not a number of payslips.
        return PeriodesSuivantesCalculees.contains(Periode) ? 1 : 0;
    }
    bool VerifierPresenceBulletins(TQELPaieDossier&, double) override { return PresenceBulletins; }
    bool VerifierPresenceAcomptes(TQELPaieDossier&, double) override { return PresenceAcomptes; }
    void AfficherGenerationVirements(int ModeGeneration, TQELPaieDossier&, int Periode, int Millesime,
                                     const QString& EtabNIC, int IdEtab) override
    {
        // The payroll file object is left out of the line, so a test cannot tell from Appels which
        // one was passed.
        Noter("AfficherGenerationVirements", {N(ModeGeneration), N(Periode), N(Millesime), EtabNIC, N(IdEtab)});
    }

    // The calls that change or show payslips, in order.
    QStringList Appels;
    bool AvecEdition = true;
    // Blocking succeeds by default, whereas the headless services answer false.
    bool Bloquer = true;
    bool PresenceBulletins = false;
    bool PresenceAcomptes = false;
    // Periods "YYYYMM" whose payslips are calculated.
    QStringList PeriodesSuivantesCalculees;
    std::function<void()> SurValidation;

private:
    // Takes a qint64 so that int and bool arguments both fit; true is written "1" and false "0".
    static QString N(qint64 V) { return QString::number(V); }
    static QString Liste(const QList<int>& L)
    {
        QStringList t;
        for (int v : L)
            t << QString::number(v);
        return t.join(u',');
    }
    void Noter(const char* Nom, const QStringList& Arguments)
    {
        // An empty text argument still takes its place, leaving two spaces in a row (or one at the
        // end); expected lines must contain them.
        Appels << (QString::fromLatin1(Nom) + u' ' + Arguments.join(u' '));
    }
};

} // namespace qeltest
