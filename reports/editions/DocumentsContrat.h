#pragma once
// What the contract documents need of the payslips-and-contracts module:
// the comment document of a contract and the group preview of the contract
// editions, which that module makes. The module registers its
// implementation from main (the caller stays the owner). Until then the
// headless default is not available: asking for contract documents says
// "Les documents des contrats ne sont pas encore disponibles." and prints
// nothing.

#include <QString>

#include <vector>

class TQELDataBase;

// One contract to edit with one document model.
struct TRecContrat
{
    int ContratId = 0;
    QString FichierCMT;
};

// One contract of a contract preview: its group label, its document and the
// model it started from.
struct TContratAEditer
{
    QString Libelle;
    int ContratId = 0;
    QString FichierCMT;
    QString FichierCMTOrigine;
};

// Everything a contract preview is made from.
struct TDemandeEditionsContrat
{
    TQELDataBase* BaseDossier = nullptr;
    TQELDataBase* BaseCPaie = nullptr;
    TQELDataBase* BaseZovivivazud = nullptr;
    QString CodeDossier;
    QString FichierVEQ;
    QString RepTemp;
    QString ModeleContrat;
    QString CodeCabinet;
    std::vector<TContratAEditer> Contrats;
};

class IDocumentsContrat
{
public:
    virtual ~IDocumentsContrat() = default;

    virtual bool Disponible() const = 0;
    // The comment document of a contract: with IgnorerNiveauContrat only the
    // firm's, default or file's model, else the contract's own first.
    // ModeleContrat receives the model-type key.
    virtual QString RecupererDocumentContrat(TQELDataBase& BaseDossier, const QString& CodeDossier,
                                             QString& ModeleContrat, int IdContrat, bool IgnorerNiveauContrat) = 0;
    // Shows the group preview of the contracts (it frees itself when closed).
    virtual void PrevisualiserContrats(const TDemandeEditionsContrat& Demande) = 0;

    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(IDocumentsContrat* Documents);
    static IDocumentsContrat& Documents();

    static inline const QString MessageIndisponible =
        QStringLiteral("Les documents des contrats ne sont pas encore disponibles.");
};
