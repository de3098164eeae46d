#pragma once
// What only the Access bases need of the procedural interface: their
// connection, the DAO engine and their compaction. An Access base is kept in
// an SQLite file; compacting it rebuilds the file without its free pages, on
// a copy, and puts the copy in place only once it is complete.

#include <QString>

#include <memory>

class TMoteurDAO;
class TQELDataBase;

class QELBddJet
{
public:
    QELBddJet() = delete;

    // A database on the Access file SrcConnexion; structure file
    // NomFicStruct, else "DB_" + the file name without extension + ".STRUCT".
    static std::unique_ptr<TQELDataBase> CreerConnexion(const QString& SrcConnexion, const QString& MdpConnexion,
                                                        const QString& RepBase, const QString& NomFicStruct,
                                                        bool Connecter);

    // The DAO engine; EDatabaseError "DAO non accessible !" when the Access
    // engine is not available.
    static std::unique_ptr<TMoteurDAO> CreerMoteur();
    // Lets go of the engine (nothing holds the file afterwards).
    static void LibererMoteur(std::unique_ptr<TMoteurDAO>& Moteur);
    // The size of the text field Champ of Table in the Access file CheminBase.
    static int RecupererLongueurChamp(const QString& CheminBase, const QString& Table, const QString& Champ);

    // Compacts the file NomFichierBase. Beside it, ".AOK" is the working
    // copy and ".AER" keeps a copy that could not be compacted; the work is
    // done in a folder of the user's temporary folder. Raises
    // EDatabaseError with a French message; the base is never left half
    // written.
    static void CompacterBase(const QString& NomFichierBase, const QString& MotDePasse);
    // The same for a database object on an Access file: it is disconnected
    // for the time of the work, its version table is reduced to the row of
    // the highest version (CorrigerTableVersion), and it is reconnected
    // afterwards when it was connected (also after a failure).
    static void CompacterBase(TQELDataBase* Base, const QString& MotDePasse);
    // CompacterBase of the database object behind the wait window; a
    // failure is written to the log and gives False.
    static bool CompacterBaseAvecAttente(TQELDataBase* Base, const QString& MotDePasse);
    // Leaves one row in the version table, holding its highest VER_NUM, in
    // one transaction; the object is closed afterwards. Failures are written
    // to the log and absorbed.
    static void CorrigerTableVersion(TQELDataBase* Base, const QString& MotDePasse);
    // The Access file of a database object.
    static QString CheminBaseJet(TQELDataBase* Base);
};
