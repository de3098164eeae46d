/*
 * Keeps one process-wide pointer to the registered document model services and answers with a
 * built-in object while that pointer is null. That object gives empty answers to reads, hands out
 * settings objects that ignore writes, and raises an exception when asked to store or delete a
 * model. Callers therefore never have to test for a missing service.
 */
#include "reports/modeles/ServicesModelesDocuments.h"

#include "foundation/runtime/QELException.h"

namespace {

class TParametresAbsents : public IParametresDocuments
{
public:
    int Type(TTypeModele) override { return 0; }
    void SetType(TTypeModele, int) override { }
    QString ModeleBulletin() override { return QString(); }
    void SetModeleBulletin(const QString&) override { }
    QString TypeEditionBulletin() override { return QString(); }
    void SetTypeEditionBulletin(const QString&) override { }
};

class TServicesSansConsole : public IServicesModelesDocuments
{
public:
    QString RepTemp() override { return QString(); }
    QString RepEtat() override { return QString(); }
    QString CodeCabinetEnCours() override { return QString(); }
    QStringList ListeVEQRepEtat() override { return {}; }
    std::optional<TDossierLie> RecupererDossierCabinet(const QString&) override { return std::nullopt; }
    // Each call hands the caller a new object and never a null pointer, so settings can be read
    // without a test.
    std::unique_ptr<IParametresDocuments> ParametresCabinet() override
    {
        return std::make_unique<TParametresAbsents>();
    }
    std::unique_ptr<IParametresDocuments> ParametresDossier(const QString&) override
    {
        return std::make_unique<TParametresAbsents>();
    }
    TQELDocument RecupererModeleDossier(const QString&, const QString&) override { return {}; }
    TQELDocument RecupererModeleCabinet(int, const QString&) override { return {}; }
    void SauverModeleDossier(const QString&, const QString&, const QString&) override { Indisponible(); }
    void SauverModeleCabinet(int, const QString&, const QString&) override { Indisponible(); }
    QString RecupererFichierGED(const TQELDocument&, const QString&) override { return QString(); }
    void SupprimerDocumentGed(int, const QString&) override { Indisponible(); }

private:
    // Raising instead of returning quietly keeps a caller from believing that its model was stored
    // or deleted.
    [[noreturn]] static void Indisponible()
    {
        throw EQELException(QStringLiteral("TServicesModelesDocuments.Services()"),
                            QStringLiteral("La gestion électronique des documents n'est pas disponible."));
    }
};

TServicesSansConsole sansConsole;
IServicesModelesDocuments* enregistres = nullptr;

} // namespace

void TServicesModelesDocuments::Enregistrer(IServicesModelesDocuments* Services)
{
    enregistres = Services;
}

bool TServicesModelesDocuments::Enregistres()
{
    return enregistres != nullptr;
}

// The choice is made at each call: a reference kept across Enregistrer still designates the former
// object, which has to stay alive as long as it is used.
IServicesModelesDocuments& TServicesModelesDocuments::Services()
{
    return enregistres ? *enregistres : sansConsole;
}
