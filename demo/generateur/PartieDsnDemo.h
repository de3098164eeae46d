#pragma once
// The DSN side of the demo, run after the payroll part: DOS001 gets a DSN
// base (and the next --dsn-dossiers files with a payroll base too; the
// others keep none) with a declaration for every tracking row that names a
// DSN (TDeclarationsDsnDemo), the first monthly one of the open period and
// of the one before paying the file's funds. DOS001 also gets an
// establishment without contracts whose memberships name a body of type 14
// (in the file's base) and one of type 12 (in the common base only), an
// establishment whose contracts are all of the agricultural scheme ("300")
// with their monthly DSN (refused and replaced the month before the open
// one, and one of the previous phase of the norm before the first period),
// a work stoppage with its events and rows, and a bootstrap (nature 08)
// row. The rows of the other parts stay as they are; DOS001's progress
// counters are counted again the way the console counts them.

#include "demo/generateur/GenerateurDemo.h"
#include "dsn/bridge/standin/donnees/ConstructeurDossierDsn.h"

#include <map>
#include <vector>

class TPartieDsnDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("dsn"); }
    void Generer(TContexteDemo& Contexte) override;

    // The two establishments DOS001 gets here, the first with id PremierId
    // (the one after the payroll part's).
    static std::vector<TEtablissementDemo> Etablissements(int PremierId);

    // The OPS payments of the first monthly DSN of a period, to the
    // organisms of TDeclarationsDsnDemo::Organismes(). Rang 0: the open
    // period, 1: the one before.
    static std::vector<TVersementOpsPaieDsn> Versements(int Rang);
    // Those payments by DSN id, from the file's tracking rows.
    static std::map<qint64, std::vector<TVersementOpsPaieDsn>> Paiements(TQELConnexionMySQL& Cnx, const QString& Paie,
                                                                       const std::vector<QString>& Periodes);
    // The counters of a file's progress rows, as the console counts them
    // (lower-case base names).
    static void Recompter(TQELConnexionMySQL& Cnx, const QString& Superviseur, const QString& Paie, int AdrId);
};
