#pragma once
// What the Access helpers ask of the DAO engine: compaction into a new file,
// repair, and the size of a text field. The Access bases of this program are
// SQLite files: compaction writes a clean copy (VACUUM INTO), a repair can
// only check the file, and the size of a field is the one its column
// declares. The engine exists only where the Access engine is registered.

#include <QString>

class TMoteurDAO
{
public:
    // Writes a compacted copy of Source to Cible, which must not exist.
    // Raises the engine's error (e.g. a file that is no base).
    void CompactDataBase(const QString& Source, const QString& Cible);
    // Nothing here can mend a damaged file: it is checked, and a damaged
    // file raises EDatabaseError.
    void RepairDataBase(const QString& Fichier);
    // The size of the text field Champ of Table in the Access file
    // CheminBase (0 for a field of another type).
    int LongueurChamp(const QString& CheminBase, const QString& Table, const QString& Champ);
};
