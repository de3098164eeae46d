// The runs of the edition engine: registries, generators in the catalogue's
// order, the shared preview, its title and its filing object.
#include "reports/editions/MoteurEditions.h"

#include "clientbridge/classement/UtilitaireGed.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/GenererEditionGen.h"
#include "reports/editions/MasqueDocument.h"
#include "reports/editions/ParamsEditionCp.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/preview/Previsualisation.h"

#include <QScopeGuard>
#include <QToolButton>

#include <array>

namespace {

// One slot per edition, indexed by its ordinal and shared by the whole process. A slot is an empty
// function until Enregistrer fills it.
std::array<TMoteurEditions::TFabriqueGenerateur, TMoteurEditions::NbEditions> Registre;
std::array<TMoteurEditions::TFabriqueGenerateur, TMoteurEditions::NbEditionsCp> RegistreCp;

// The preview's document dialog as the filing object reads it.
class TNomDocumentPrevisu : public INomDocumentEdition
{
public:
    // Keeps only a reference to the dialog, which belongs to the preview, so this object must go
    // before the preview does. The name is read at each call and follows what the dialog holds at
    // that moment.
    explicit TNomDocumentPrevisu(const TFormChoixEtats& Dialogue) : FDialogue(Dialogue) { }
    QString NomDocument() const override { return FDialogue.NomDocument(); }

private:
    const TFormChoixEtats& FDialogue;
};

// The preview of a run: no watermark button; the watermarks a caller puts
// on its states are read, like every preview of the client file, from the
// file's payroll base.
std::unique_ptr<TPrevisualisationGenerique> CreerPrevisualisation(TQELDataBase* BaseDossier)
{
    auto prev = std::make_unique<TPrevisualisationGenerique>();
    prev->Moniteur().SetBaseTampons(BaseDossier);
    prev->SetAutoriserFiligrane(false);
    // findChild returns null when no button has that name, hence the test before hiding it.
    if (auto* bouton = prev->Moniteur().findChild<QToolButton*>(QStringLiteral("ToolButtonTampon")))
        bouton->hide();
    return prev;
}

QString PeriodeAAAAMM(TDateTime Date)
{
    return FormatDateTime(QStringLiteral("yyyymm"), Date);
}

} // namespace

TMoteurEditions::TFabriqueGenerateur& TMoteurEditions::Fabrique(TEdition Edition)
{
    // at() raises std::out_of_range for a value outside the enumeration, so such a value never
    // reaches the message about a missing class.
    return Registre.at(size_t(Edition));
}

TMoteurEditions::TFabriqueGenerateur& TMoteurEditions::Fabrique(TEditionCp Edition)
{
    return RegistreCp.at(size_t(Edition));
}

void TMoteurEditions::Enregistrer(TEdition Edition, TFabriqueGenerateur FabriqueGenerateur)
{
    Fabrique(Edition) = std::move(FabriqueGenerateur);
}

void TMoteurEditions::Enregistrer(TEditionCp Edition, TFabriqueGenerateur FabriqueGenerateur)
{
    Fabrique(Edition) = std::move(FabriqueGenerateur);
}

void TMoteurEditions::ViderRegistres()
{
    // Assigning an empty function to each slot also destroys what the former factories had
    // captured.
    Registre.fill({});
    RegistreCp.fill({});
}

std::unique_ptr<TGenererEditionGen> TMoteurEditions::GetClassEdition(TEdition Edition)
{
    const TFabriqueGenerateur& f = Fabrique(Edition);
    // An empty function would raise std::bad_function_call when called; the test gives an error
    // that names the edition instead.
    if (!f)
        throw EQELException(QStringLiteral("TMoteurEditions.GetClassEdition()"), MessageSansClasse.arg(Nom(Edition)));
    return f();
}

std::unique_ptr<TGenererEditionGen> TMoteurEditions::GetClassEdition(TEditionCp Edition)
{
    const TFabriqueGenerateur& f = Fabrique(Edition);
    if (!f)
        throw EQELException(QStringLiteral("TMoteurEditions.GetClassEdition()"), MessageSansClasse.arg(Nom(Edition)));
    return f();
}

void TMoteurEditions::GenererEditions(const TEditions& Editions, TParamsEdition& Params,
                                      const TClasseUtilitaireGed& ClasseGed, const std::vector<TBanqueEdition>& Banques,
                                      TQELMemTable* KbmMemTable)
{
    // Each entry holds only the edition, copied by value, and looks up its factory when Generer
    // calls it. A missing factory is therefore reported at that edition's turn, after the earlier
    // ones have run.
    std::vector<std::function<std::unique_ptr<TGenererEditionGen>()>> generateurs;
    for (TEdition e : Editions)
        generateurs.emplace_back([e] { return GetClassEdition(e); });
    Generer(generateurs, Params, ClasseGed, Banques, KbmMemTable);
}

void TMoteurEditions::GenererEditionsCp(const TEditionsCp& EditionsCp, TParamsEditionCp& Params,
                                        const TClasseUtilitaireGed& ClasseGed,
                                        const std::vector<TBanqueEdition>& Banques, TQELMemTable* KbmMemTable)
{
    std::vector<std::function<std::unique_ptr<TGenererEditionGen>()>> generateurs;
    for (TEditionCp e : EditionsCp)
        generateurs.emplace_back([e] { return GetClassEdition(e); });
    Generer(generateurs, Params, ClasseGed, Banques, KbmMemTable);
}

void TMoteurEditions::GenererEdition(TEdition Edition, TParamsEdition& Params, const TClasseUtilitaireGed& ClasseGed,
                                     const std::vector<TBanqueEdition>& Banques)
{
    // The braces build a set of one, so a single edition follows the same path as a group, without
    // a memory table.
    GenererEditions({Edition}, Params, ClasseGed, Banques, nullptr);
}

void TMoteurEditions::GenererEditionCp(TEditionCp Edition, TParamsEditionCp& Params,
                                       const TClasseUtilitaireGed& ClasseGed,
                                       const std::vector<TBanqueEdition>& Banques)
{
    GenererEditionsCp({Edition}, Params, ClasseGed, Banques, nullptr);
}

// Runs the generators one after the other, then shows the preview if the format asks for one. In
// CSV format the preview object is still created but not shown.
void TMoteurEditions::Generer(const std::vector<std::function<std::unique_ptr<TGenererEditionGen>()>>& Generateurs,
                              TParamsEditionGen& Params, const TClasseUtilitaireGed& ClasseGed,
                              const std::vector<TBanqueEdition>& Banques, TQELMemTable* KbmMemTable)
{
    TListeIntegrationQR& liste = TListeIntegrationQR::Instance();
    // Registrations present before the run are counted so that only those added after this point
    // are freed.
    const int avant = liste.Count();
    std::unique_ptr<TPrevisualisationGenerique> prev = CreerPrevisualisation(Params.BaseDossier());
    // Whatever happens, the run's states and registrations (with their
    // report forms) go with the preview.
    const auto liberer = qScopeGuard([&] {
        // The preview's states are emptied before the registrations are freed, and the preview
        // itself goes last. The guard also runs when an exception leaves the function.
        prev->ViderListeEtats();
        liste.LibererDepuis(avant);
        prev.reset();
    });
    const bool apercu = Params.Format() == TParamsEditionGen::fApercuPourImpression;
    bool produit = false;
    bool rien = false;
    QString planClassCode;
    for (const auto& creer : Generateurs) {
        try {
            // The generator is destroyed at the end of each turn, so what it leaves for the
            // preview must not depend on it.
            std::unique_ptr<TGenererEditionGen> generateur = creer();
            generateur->Charger(&Params, Banques, KbmMemTable);
            if (apercu) {
                generateur->AjouterEditionDansPrevisu(*prev);
                // Reached only if the edition was added without raising, so the title and plan
                // code come from the first edition that produced something. If the first of three
                // has nothing to print, the second gives them.
                if (!produit) {
                    planClassCode = generateur->GetPlanClassCode();
                    TMasqueDocument masque(Params);
                    // The title is shown and not used here as a file name, so the forbidden
                    // characters are left in, such as the "/" of 3/2025.
                    prev->SetTitreEtat(masque.AppliquerMasque(planClassCode, generateur->GetNom(), false));
                }
            } else {
                generateur->ExporterCSV();
            }
            produit = true;
        } catch (const ERienAImprimerException&) {
            // Only this exception lets the run go on; a failure of another kind leaves the loop
            // and ends the run.
            rien = true;
        }
    }
    // One edition that produced something is enough to stay silent about the others. An empty set
    // sets neither flag and raises nothing.
    if (!produit && rien)
        throw ERienAImprimerException();

    // Declared after the guard, this object and the filing object are destroyed before the guard
    // frees the preview whose dialog they use.
    const TNomDocumentPrevisu nomDocument(prev->Moniteur().FormChoixEtats());
    std::unique_ptr<TUtilitaireGed> ged;
    if (ClasseGed) {
        // In CSV format no title is computed, so the plan code passed here is empty.
        ged = ClasseGed(&nomDocument, Params.Infos().Dossier.Code, planClassCode, PeriodeAAAAMM(Params.PeriodeDeb()),
                        QString());
        // The handler captures a plain pointer because the filing object stays owned by this
        // function.
        TUtilitaireGed* g = ged.get();
        prev->SetSurAppelGED([g](const QString& Fichier, TChoixUtilImpressions Choix, bool Certifie, bool Message) {
            g->SurAppelGEDEdition(Fichier, Choix, Certifie, Message);
        });
    }
    if (apercu) {
        prev->SetZoom(120);
        // The hook gets the preview with its states and title in place and must not keep it, since
        // it is freed when this function returns.
        if (SurPrevisualiser)
            SurPrevisualiser(*prev);
        else
            prev->Previsualiser();
    }
    // The preview's handler points at the filing object: it goes first.
    prev->SetSurAppelGED({});
}
