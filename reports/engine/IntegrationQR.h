#pragma once
// How a fixed-layout report becomes a state of the report engine: its
// registration object produces the report's pages, which the engine copies
// into its page list at load and prints to any destination. A state source
// "*TClasse|param" names the registration's class and the parameter text
// handed to it.
//
// The engine finds a registration first in the process-wide list (which
// owns what it holds, from start-up to the end of the run), then among the
// classes registered by name, of which it makes an instance of its own.
// Nothing registers itself: main (or a test) fills both at start-up. Class
// names compare upper-cased (a to z), as the state sources write them in
// any case.

#include "foundation/runtime/Exception.h"
#include "reports/quickrep/PageQR.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TQELCreerFiches;
class TQuickRep;

// A class asked for by name that nobody registered.
class EClassNotFound : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EClassNotFound"); }
};

// The registration of one fixed-layout report.
class TIntegrationQR
{
public:
    explicit TIntegrationQR(const QString& Lib);
    virtual ~TIntegrationQR();
    TIntegrationQR(const TIntegrationQR&) = delete;
    TIntegrationQR& operator=(const TIntegrationQR&) = delete;

    // The name the state sources use for this class.
    virtual QString ClassName() const = 0;
    // The report to produce (none before Preparer).
    virtual TQuickRep* QuickRep() = 0;
    // Gets the report's data ready, reading Param().
    virtual void Preparer() = 0;
    // Frees the windows the report made.
    virtual void Liberer();
    // Prepares the report, which produces its pages.
    void Executer();

    const QString& Libelle() const { return FLibelle; }
    void SetLibelle(const QString& Lib) { FLibelle = Lib; }
    const QString& Param() const { return FParam; }
    void SetParam(const QString& P) { FParam = P; }
    TQELCreerFiches& CreerFiches() { return *FCreerFiches; }

private:
    QString FLibelle;
    QString FParam;
    std::unique_ptr<TQELCreerFiches> FCreerFiches;
};

// The process-wide list of registrations, made and freed by main.
class TListeIntegrationQR
{
public:
    static void Initialiser();
    static void Finaliser();
    // EMoteurImpression when the list was not made.
    static TListeIntegrationQR& Instance();
    // The list, or none outside Initialiser..Finaliser.
    static TListeIntegrationQR* Existante();

    // The list takes the registration; the same object is returned.
    TIntegrationQR* Ajouter(std::unique_ptr<TIntegrationQR> IntegrationQR);
    int Count() const { return static_cast<int>(FListe.size()); }
    // From 0; EListError out of range.
    TIntegrationQR* LIQR(int Index) const;
    // The first registration of that class name (upper-cased), or none.
    TIntegrationQR* TrouverIQR(const QString& NomClasse) const;
    // Its label, or empty.
    QString LibelleIQR(const QString& NomClasse) const;
    bool Contient(const TIntegrationQR* IntegrationQR) const;
    // Frees the registrations after the first Index (those a run added),
    // the last added first.
    void LibererDepuis(int Index);

private:
    std::vector<std::unique_ptr<TIntegrationQR>> FListe;
};

using TCreateurIQR = std::function<std::unique_ptr<TIntegrationQR>(const QString& Lib)>;

// The registration classes known by name.
class TClassesIQR
{
public:
    TClassesIQR() = delete;

    // Replaces a class of the same name (upper-cased); an empty creator
    // withdraws it.
    static void Enregistrer(const QString& NomClasse, TCreateurIQR Createur);
    template <class T>
    static void Enregistrer(const QString& NomClasse)
    {
        Enregistrer(NomClasse,
                    [](const QString& Lib) -> std::unique_ptr<TIntegrationQR> { return std::make_unique<T>(Lib); });
    }
    static void Retirer(const QString& NomClasse) { Enregistrer(NomClasse, {}); }
    // A new registration of that class, or none when it is unknown.
    static std::unique_ptr<TIntegrationQR> Creer(const QString& NomClasse, const QString& Lib);
};

// The pages of a fixed-layout report as the engine keeps them, with the
// report's title.
class TQRPageListVEQ
{
public:
    const QString& ReportTitle() const { return FReportTitle; }
    void SetReportTitle(const QString& T) { FReportTitle = T; }
    void Ajouter(const TPageQR& Page) { FPages.push_back(Page); }
    void Effacer() { FPages.clear(); }
    int Count() const { return static_cast<int>(FPages.size()); }
    // From 1.
    const TPageQR& Page(int Numero) const { return FPages.at(static_cast<size_t>(Numero - 1)); }

private:
    QString FReportTitle;
    std::vector<TPageQR> FPages;
};
