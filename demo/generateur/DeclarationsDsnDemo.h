#pragma once
// The declarations in a client file's DSN base, made through the stand-in's
// builder (dsn/bridge/standin/donnees/ConstructeurDossierDsn.h) from what the
// file's payroll base holds when it runs: its establishments, employees,
// contracts, payslips and events.
//
// Every tracking row that names a DSN id not in the DSN base yet gets the
// header of that id, of the row's nature, month and type, linked to the
// header the row names, in the state the console gives a declaration
// opened from that row (tracking state 60 gives 15, 90 gives 20, 110 gives
// 30, 120 gives 40, any other 10). Declarations of a month before the
// demo's first period are of phase 2, the others of phase 3. The monthly
// declarations still open in the open period carry control results of
// the three kinds and entered values over produced ones; a declaration
// whose tracking row reports the controller's errors (state 40) or warning
// (state 50) holds those results, so that the console's count when the
// declaration closes finds what the row says.
//
// The common base gets the reference lists of phases 2 and 3: a definition
// of every rubric the entity tables bind, the value lists of the codes the
// demo declares, and the personnel type codes of its slips.
//
// The builder reaches the server through a temporary account of its own,
// dropped at the end: account statements end any transaction, so this runs
// between a part's transactions.

#include "demo/generateur/GenerateurDemo.h"
#include "dsn/bridge/standin/donnees/ConstructeurDossierDsn.h"

#include <map>
#include <vector>

class TQELConnexionMySQL;

class TDeclarationsDsnDemo
{
public:
    TDeclarationsDsnDemo() = delete;

    // Ops: the OPS payments of the declaration of each DSN id.
    static TDossierDsnConstruit Construire(TContexteDemo& Contexte, const TDossierDemo& Dossier,
                                           const std::map<qint64, std::vector<TVersementOpsPaieDsn>>& Ops = {});

    // The organisms every monthly declaration names, the funds of the OPS
    // payments first, in this order.
    static const std::vector<TOrganismePaieDsn>& Organismes();
    // What an earlier demo's DSN bases get back of the current one: the
    // bodies' OPS identifiers (an older builder wrote "OPS<rank>"), no
    // contract link with the tax office (its block would start empty), and
    // in the common base the rubrics bound to a reference typed as texts.
    // Returns the number of rows mended.
    static int MettreAJour(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options);
    // The header state of a tracking state.
    static int EtatDsn(int EtatSuivi);
    // The payroll event code of the demo's work stoppages, which the
    // builder declares as sickness (motive "01"): the console compares a
    // declared stoppage with its event by that code and both dates.
    static QString CodeEvenementArret();
};
