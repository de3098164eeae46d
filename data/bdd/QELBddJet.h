#pragma once
// What only the Access bases need of the procedural interface: their
// connection and their compaction. An Access base is kept in an SQLite file;
// compacting it rebuilds the file without its free pages, on a copy, and
// puts the copy in place only once it is complete.

#include <QString>

#include <memory>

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

    // Compacts the file NomFichierBase. Beside it, ".AOK" is the working
    // copy and ".AER" keeps a copy that could not be compacted; the work is
    // done in a folder of the user's temporary folder. Raises
    // EDatabaseError with a French message; the base is never left half
    // written.
    static void CompacterBase(const QString& NomFichierBase, const QString& MotDePasse);
    // The same for a database object on an Access file: it is disconnected
    // for the time of the work and reconnected afterwards when it was
    // connected (also after a failure).
    static void CompacterBase(TQELDataBase* Base, const QString& MotDePasse);
    // The Access file of a database object.
    static QString CheminBaseJet(TQELDataBase* Base);
};
