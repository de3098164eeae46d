/*
 * Connects the service's public member names to the static functions that do their work. Each
 * declaration pairs a name with its signature, and the call is then handed to the function with
 * the service as its first argument; nothing is computed here.
 */
#include "dsn/bridge/standin/metier/MembresMetierDsn.h"

#include "dsn/bridge/standin/metier/PointDepotDsn.h"
#include "dsn/bridge/standin/metier/TravauxMetierDsn.h"
#include "dsn/bridge/standin/metier/ValidationFichierDsn.h"
#include "dsn/bridge/standin/objets/MembresService.h"

void MembresMetierDsn::Declarer(TTypeNet& Type)
{
    // The type name must stay the one the program asks for.
    TMembresService<TServiceMetierDsn> M(Type, "MetierDSNCT");
    M.Membre<QString(std::shared_ptr<TEntiteNet>, QString, bool)>("GenererDsn", &TTravauxMetierDsn::GenererDsn);
    M.Membre<void(QString, bool)>("ControlerFichier", &TTravauxMetierDsn::ControlerFichier);
    M.Membre<void(qint64, QString, bool)>("ControlerDsn", &TTravauxMetierDsn::ControlerDsn);
    M.Membre<qint32(qint32)>("VersionControleur", &TTravauxMetierDsn::VersionControleur);
    M.Membre<void(std::shared_ptr<TEntiteNet>)>("CalculerVersementsOpsDeclarationCaisse",
                                                &TTravauxMetierDsn::CalculerVersementsOpsDeclarationCaisse);
    M.Membre<QString(qint64, QString)>("PointDepotParDefaut", &TPointDepotDsn::ParDefaut);
    // These three members work as a group: ValiderFichierDsn fills the result set kept in the
    // service, and the next two only read its size and its elements.
    M.Membre<void(QString, bool)>("ValiderFichierDsn", &TValidationFichierDsn::Valider);
    M.Membre<qint32()>("CompterValiderFichierDsn", &TValidationFichierDsn::Compter);
    M.Membre<std::shared_ptr<TEntiteNet>(qint32)>("RecupValiderFichierDsnParIndex", &TValidationFichierDsn::Element);
}
