#pragma once
// Reading and writing band-report template files: the 5-byte prefix (the
// short string "VEQ" and the version byte), the header, then one type byte
// and one record per component up to the end of the file.
//
// Files of versions 4 to 12 are read in their older layouts and turned into
// current records; every file is written as version 13. An input/output
// failure (a file that cannot be opened, a file ending inside its header)
// is EInOutError; a wrong prefix is EMoteurImpression ceMauvaisFormat and a
// record that cannot be read ceFichierEndommage.

#include "reports/engine/EnregistrementsVEQ.h"

#include <QIODevice>

#include <vector>

inline constexpr int VersionVEQ = 13;
inline constexpr int TaillePrefixeVEQ = 5;

// -1 when the device holds fewer than 5 bytes or does not begin with the
// bytes 3, 'V', 'E', 'Q'; otherwise the version byte.
int LireVersionVEQ(QIODevice& F);
// The prefix with version 13, then the header.
void EcrireEnteteVEQ(QIODevice& F, const TEnregHeader& Header);
// The header after the prefix, converted for versions up to 4.
void LireEnteteVEQ(int Version, QIODevice& F, TEnregHeader& Header);
// The 1523-byte header of versions up to 4 as a current one: filler zero,
// portrait, the grid step from the old Integer (ERangeError beyond 16 bits).
void ConvertirAncienEnteteVEQ(QIODevice& F, TEnregHeader& Header);

// Whether a record of that type is stored in an older layout in a file of
// that version, and the size read for it.
bool AncienneDispositionVEQ(TTypeEnreg Type, int Version);
int TailleEnregVEQ(TTypeEnreg Type, int Version);
// An older record (of TailleEnregVEQ bytes) as a current one.
TEnregVEQ ConvertirFormatVEQ(TTypeEnreg Type, int Version, const QByteArray& Ancien);
// A display format of a dynamic field of that version in the current
// numbering; ceMauvaisFormat for a format above 9 before version 9.
quint8 ConvertirTypeChampVEQ(int Version, quint8 Format);
// The data conversions of a record read from a file of that version.
void ConvertirDonneesVEQ(int Version, TEnregVEQ& Enreg);

// One record after its type byte: the layout of the version, converted.
// Any failure (version outside 4 to 13, end of file, bad format) raises
// ceFichierEndommage without text.
TEnregVEQ LireEnregVEQ(int Version, QIODevice& F, TTypeEnreg Type);
// The type byte and the record.
void EcrireEnregVEQ(QIODevice& F, const TEnregVEQ& Enreg);

// A whole template.
struct TContenuVEQ
{
    int Version = VersionVEQ;
    TEnregHeader Header;
    std::vector<TEnregVEQ> Enregs;
    // Offset in the file of each record's type byte.
    std::vector<qint64> Positions;
};
TContenuVEQ LireFichierVEQ(const QString& Fichier);
// Written as version 13 under a temporary name, renamed when complete.
void EcrireFichierVEQ(const QString& Fichier, const TEnregHeader& Header, const std::vector<TEnregVEQ>& Enregs);
