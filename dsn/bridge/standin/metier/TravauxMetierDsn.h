#pragma once
// The members of MetierDSNCT that hand one DSN work to the component's own
// tools: the generation of a DSN file (fichier/GenerateurFichierDsn), the
// control of a DSN file (fichier/ControleurFichierDsn) and of a stored DSN
// (controle/ControleurDsn), the control tool's version
// (controle/ReglesControleDsn) and the OPS payments of a declared body
// (versements/CalculVersementsOps). What each decides is said there.
//
// The control tool never updates itself: aAutoriseMajControleur and the
// temporary folder change nothing. An entity argument must be an object of
// the member's class (System.ArgumentNullException for none,
// System.ArgumentException for another class).

#include "dsn/bridge/standin/metier/ServiceMetierDsn.h"

class TTravauxMetierDsn
{
public:
    TTravauxMetierDsn() = delete;

    // Answers the written file's full path.
    static QString GenererDsn(TServiceMetierDsn& Service, const std::shared_ptr<TEntiteNet>& Dsn,
                              const QString& RepertoireSortie, bool EnvoiReel);
    static void ControlerFichier(TServiceMetierDsn& Service, const QString& Fichier, bool AutoriseMajControleur);
    // The results are stored as the DSN's ResultatCtrl records.
    static void ControlerDsn(TServiceMetierDsn& Service, qint64 DsnId, const QString& RepTemporaire,
                             bool AutoriseMajControleur);
    static qint32 VersionControleur(TServiceMetierDsn& Service, qint32 Phase);
    // From the stored declaration whose Id the object carries.
    static void CalculerVersementsOpsDeclarationCaisse(TServiceMetierDsn& Service,
                                                       const std::shared_ptr<TEntiteNet>& DeclCaisse);
};
