#pragma once
// The console's connection singleton: it owns the facade over the
// client-management component, logs the collaborator in through it, opens
// the supervisor and common payroll bases after checking their structure
// versions, and hands out one payroll base (and one DSN base) per client
// file, opened on first request.
//
// The wait dialog's worker uses the per-file lists as well as the GUI
// thread, so they are guarded by a lock; a file's bases stay open until
// OublierDossier drops them (the restore reopens them afterwards).
//
// Every base name may carry a prefix (tests put several sets of bases on
// one server); the program uses none.

#include "console/serveur/OrsaClientServeur.h"
#include "console/serveur/QELPaieDatabase.h"
#include "data/database/QelTableVersionBase.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

class TServeurQELPaie
{
public:
    enum TEtatConnexion
    {
        ecSucces,
        ecEchec,
        ecErrVerBase
    };

    static constexpr int PortParDefaut = 3306;

    TServeurQELPaie();
    ~TServeurQELPaie();
    TServeurQELPaie(const TServeurQELPaie&) = delete;
    TServeurQELPaie& operator=(const TServeurQELPaie&) = delete;

    // The singleton, made on first call; Liberer frees it (program end).
    static TServeurQELPaie& GetInstance();
    static void Liberer();

    IOrsaClientServeur* DllOrsa() const { return FDLLOrsa.get(); }
    // Start-up gives the facade (tests their own).
    void SetDllOrsa(std::unique_ptr<IOrsaClientServeur> DllOrsa);
    const QString& PrefixeBases() const { return FPrefixeBases; }
    void SetPrefixeBases(const QString& Prefixe) { FPrefixeBases = Prefixe; }

    // Silent login; a refusal shows its warning and answers ecEchec.
    TEtatConnexion Connecter(const QString& UserName, const QString& Password, const QString& Adresse,
                             const QString& NomBaseOrsa);
    TEtatConnexion ConnecterAvecIHM(const QString& UserName, const QString& Adresse, const QString& NomBaseOrsa);
    // The shared bases opened after their version check; a mismatch shows
    // the update warning and answers ecErrVerBase.
    TEtatConnexion ControlerBaseApresConnexion();
    // The three checks in order, the shared bases opened as they pass;
    // false with the failing base's name at the first mismatch. Any other
    // failure raises "Erreur lors de la connexion aux bases : ...".
    bool ConnecterBasesCommunes(QString& NomBaseEnEchec);

    TCZovivivazud* BaseCZovivivazud() const { return FBaseCZovivivazud.get(); }
    TQELPaieDatabase* BaseCPaieQEL() const { return FBaseCPaieQEL.get(); }
    const QString& StructDossier() const { return FStructDossier; }

    // The file's base, opened on first request (codes compared without
    // regard to case); owned by the singleton. A base that cannot be opened
    // raises and is not listed, so the next request tries again.
    TQELPaieDossier* GetDossier(const QString& CodeDossier);
    TQELPaieDossierDSN* GetDossierDsn(const QString& CodeDossier);
    QString GetSchemaDossier(const QString& CodeDossier);
    QString GetSchemaDsn(const QString& CodeDossier);
    // The file's payroll and DSN bases closed and forgotten; the next
    // request opens them again. Pointers obtained before are no longer valid.
    void OublierDossier(const QString& CodeDossier);

private:
    TQELBddConnexion ConnexionServeur(const QString& Adresse) const;
    bool ControlerVersionStruct(TQelTableVersionBase& Versions, const QString& Fichier, TypeBdd Type) const;
    template <class T>
    T* OuvrirListe(std::map<QString, std::unique_ptr<T>>& Liste, const QString& CodeDossier,
                   const QString& FichierStruct);

    QString FStructDossier;
    std::unique_ptr<TCZovivivazud> FBaseCZovivivazud;
    std::unique_ptr<TQELPaieDatabase> FBaseCPaieQEL;
    std::unique_ptr<IOrsaClientServeur> FDLLOrsa;
    std::mutex FVerrouDossiers;
    // Keyed by the code in lower case.
    std::map<QString, std::unique_ptr<TQELPaieDossier>> FListeDossier;
    std::map<QString, std::unique_ptr<TQELPaieDossierDSN>> FListeDossierDSN;
    QString FPrefixeBases;
};

inline TServeurQELPaie& ObtenirServeurQELPaie()
{
    return TServeurQELPaie::GetInstance();
}
