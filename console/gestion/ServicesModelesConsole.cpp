/*
 * Connects the document model settings to the console's folders, settings stores and
 * client-management facade. Settings are reached through TParametresConsole, one class that serves
 * both the firm's store and a client file's store. Custom models go through Facade(), which asks
 * for the client-management object under the calling method's name. The linked client file found
 * by RecupererDossierCabinet() supplies the address id that the firm's model methods take.
 */
#include "console/gestion/ServicesModelesConsole.h"

#include "clientbridge/proxies/Connexion.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/ParamCabinet.h"
#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>

namespace {

// The settings of the firm or of a client file, through their store's
// properties.
class TParametresConsole : public IParametresDocuments
{
public:
    // Keeps a reference, not a copy: each setter acts on the store itself, and the store must
    // outlive this object.
    explicit TParametresConsole(TParamStockage& Stockage) : FStockage(Stockage) { }

    // Lire is a pointer to a member function, called on FStockage. The parentheses are needed
    // because a call binds tighter than the .* operator.
    int Type(TTypeModele Type) override { return (FStockage.*Proprietes(Type).Lire)(); }
    void SetType(TTypeModele Type, int Valeur) override { (FStockage.*Proprietes(Type).Ecrire)(Valeur); }
    // The text settings are called directly, since the table below holds only int properties.
    QString ModeleBulletin() override { return FStockage.ModeleBulletin(); }
    void SetModeleBulletin(const QString& Valeur) override { FStockage.SetModeleBulletin(Valeur); }
    QString TypeEditionBulletin() override { return FStockage.TypeEditionBulletin(); }
    void SetTypeEditionBulletin(const QString& Valeur) override { FStockage.SetTypeEditionBulletin(Valeur); }

private:
    // The getter and the setter of a property share one row, so a type is read from and written to
    // the same setting.
    struct TPropriete
    {
        int (TParamStockage::*Lire)();
        void (TParamStockage::*Ecrire)(int);
    };
    static const TPropriete& Proprietes(TTypeModele Type)
    {
        // The rows must follow the order of TTypeModele, whose value is the index: 0 gives
        // TypeSoldeToutCompte and 9 gives TypeCourrierReprise. If NombreTypesModele grows without
        // a new row, the code still compiles, but the last entry holds null pointers and calling
        // through it is undefined.
        static const TPropriete proprietes[NombreTypesModele] = {
            {&TParamStockage::TypeSoldeToutCompte, &TParamStockage::SetTypeSoldeToutCompte},
            {&TParamStockage::TypeCertificatSansPorta, &TParamStockage::SetTypeCertificatSansPorta},
            {&TParamStockage::TypeCertificatMutuPrevo, &TParamStockage::SetTypeCertificatMutuPrevo},
            {&TParamStockage::TypeCertificatMutu, &TParamStockage::SetTypeCertificatMutu},
            {&TParamStockage::TypeCertificatPrevo, &TParamStockage::SetTypeCertificatPrevo},
            {&TParamStockage::TypeContratCdiTempsPlein, &TParamStockage::SetTypeContratCdiTempsPlein},
            {&TParamStockage::TypeContratCdiTempsPartiel, &TParamStockage::SetTypeContratCdiTempsPartiel},
            {&TParamStockage::TypeContratCddTempsPlein, &TParamStockage::SetTypeContratCddTempsPlein},
            {&TParamStockage::TypeContratCddTempsPartiel, &TParamStockage::SetTypeContratCddTempsPartiel},
            {&TParamStockage::TypeCourrierReprise, &TParamStockage::SetTypeCourrierReprise},
        };
        // The index is not checked, so Type must lie between 0 and NombreTypesModele - 1.
        return proprietes[int(Type)];
    }

    TParamStockage& FStockage;
};

// Builds the full name from the short one: "SauverModeleDossier" becomes
// "TServicesModelesConsole.SauverModeleDossier()".
TOrsaClientZovivivazud& Facade(const char* Methode)
{
    return ObtenirOrsaClientCharge(QStringLiteral("TServicesModelesConsole.") + QString::fromLatin1(Methode)
                                   + QStringLiteral("()"));
}

} // namespace

QString TServicesModelesConsole::RepTemp()
{
    return TConfigZovivivazud::RepertoireTempQELPaie();
}

QString TServicesModelesConsole::RepEtat()
{
    return ObtenirConfigZovivivazud().RepEtat();
}

// Empty when there is no facade, which callers must take as no current firm.
QString TServicesModelesConsole::CodeCabinetEnCours()
{
    const TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    return facade ? facade->CodeCabinetEnCours() : QString();
}

// Returns file names without their folder. QDir filters ignore case by default, so
// "Bulletin_A.VEQ" is listed too, and a folder that does not exist gives an empty list.
QStringList TServicesModelesConsole::ListeVEQRepEtat()
{
    QStringList liste = QDir(RepEtat()).entryList({QStringLiteral("*bulletin*.veq")}, QDir::Files,
                                                  QDir::Name | QDir::IgnoreCase);
    liste.sort(Qt::CaseInsensitive);
    return liste;
}

// Empty in two cases: there is no facade, or the facade finds no client file for this firm. The
// address id is converted from text, "1042" becoming 1042.
std::optional<TDossierLie> TServicesModelesConsole::RecupererDossierCabinet(const QString& CodeCabinet)
{
    TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    if (!facade)
        return std::nullopt;
    const std::unique_ptr<Dossier> dossier = facade->RecupererDossierCabinet(CodeCabinet);
    if (!dossier)
        return std::nullopt;
    return TDossierLie{dossier->code(), StrToInt(dossier->adrid())};
}

// Raises when the supervisor base is not open, so a returned pointer is never null. The object
// refers to that base's store and must not be used after the base is gone.
std::unique_ptr<IParametresDocuments> TServicesModelesConsole::ParametresCabinet()
{
    TCZovivivazud* base = ObtenirServeurQELPaie().BaseCZovivivazud();
    if (!base)
        throw EQELException(QStringLiteral("TServicesModelesConsole.ParametresCabinet()"),
                            QStringLiteral("La base du superviseur n'est pas ouverte."));
    return std::make_unique<TParametresConsole>(base->ParamCabinet());
}

// The same wrapper over the client file's own store, so callers handle both levels through one
// interface. It must not outlive that store.
std::unique_ptr<IParametresDocuments> TServicesModelesConsole::ParametresDossier(const QString& CodeDossier)
{
    return std::make_unique<TParametresConsole>(ObtenirServeurQELPaie().GetDossier(CodeDossier)->ParamDossier());
}

TQELDocument TServicesModelesConsole::RecupererModeleDossier(const QString& CodeDossier,
                                                              const QString& IdentifiantModele)
{
    return Facade("RecupererModeleDossier").RecupererModeleDossier(CodeDossier, IdentifiantModele);
}

// A firm's model is looked up by the address id of the linked client file, whereas
// RecupererModeleDossier() takes a client file code.
TQELDocument TServicesModelesConsole::RecupererModeleCabinet(int AdrIdDossierLie, const QString& IdentifiantModele)
{
    return Facade("RecupererModeleCabinet").RecupererModeleCabinet(AdrIdDossierLie, IdentifiantModele);
}

void TServicesModelesConsole::SauverModeleDossier(const QString& CodeDossier, const QString& IdentifiantModele,
                                                  const QString& Fichier)
{
    Facade("SauverModeleDossier").SauverModeleDossier(CodeDossier, IdentifiantModele, Fichier);
}

void TServicesModelesConsole::SauverModeleCabinet(int AdrIdDossierLie, const QString& IdentifiantModele,
                                                  const QString& Fichier)
{
    Facade("SauverModeleCabinet").SauverModeleCabinet(AdrIdDossierLie, IdentifiantModele, Fichier);
}

QString TServicesModelesConsole::RecupererFichierGED(const TQELDocument& Document, const QString& CodeDossier)
{
    return Facade("RecupererFichierGED").RecupererFichierGED(Document, CodeDossier);
}

void TServicesModelesConsole::SupprimerDocumentGed(int DaaId, const QString& CodeDossier)
{
    Facade("SupprimerDocumentGed").SupprimerDocumentGed(DaaId, CodeDossier);
}
