#pragma once
// What the rich-text reader leaves on a document beyond Qt's own formats,
// and the writer reads back: the page, a field's instruction, a picture Qt
// cannot draw. Lengths of the page are twips (1/1440 inch); lengths inside
// the document are pixels at 96 per inch (15 twips each).

#include <QTextFormat>

class QTextDocument;

namespace FormatRTF {

inline constexpr double TwipsParPixel = 15.0;

// A field's instruction, kept on each character of its result.
inline constexpr int ProprieteInstructionChamp = QTextFormat::UserProperty + 1;
// A picture kept as a frame: its RTF kind ("wmetafile8", "emfblip"...) and
// its bytes, written back as they came.
inline constexpr int ProprieteTypeImage = QTextFormat::UserProperty + 2;
inline constexpr int ProprieteDonneesImage = QTextFormat::UserProperty + 3;
// The picture's own bytes (PNG or JPEG), kept so that writing it again
// gives the same bytes.
inline constexpr int ProprieteOctetsImage = QTextFormat::UserProperty + 4;

// Page size and margins in twips; 0 = not given by the text.
struct TPageRTF
{
    int Largeur = 0;
    int Hauteur = 0;
    int MargeGauche = 0;
    int MargeDroite = 0;
    int MargeHaut = 0;
    int MargeBas = 0;

    bool operator==(const TPageRTF&) const = default;
};

TPageRTF Page(const QTextDocument& Document);
void SetPage(QTextDocument& Document, const TPageRTF& Page);

} // namespace FormatRTF
