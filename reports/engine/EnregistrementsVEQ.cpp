/*
 * Reads and writes the fields of template records directly in their bytes, at fixed offsets.
 * TTamponVEQ gives access to bytes, integers, texts, rectangles and fonts; TEnregVEQ adds the
 * record type, which fixes the size. The setters replace bytes by as many bytes, so a record keeps
 * its length and the later offsets stay right. Callers must give offsets that leave the whole
 * field inside the record, as the asserts require.
 */
#include "reports/engine/EnregistrementsVEQ.h"

#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELChaine.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QtEndian>

#include <cassert>

namespace {

// Record sizes of the current layout, by type.
constexpr int TaillesEnreg[TypeEnregMax + 1] = {0,    322, 31,  274,  325, 90,  487, 221, 999,
                                                4382, 486, 131, 1064, 486, 586, 31,  338, 275};

} // namespace

quint8 TTamponVEQ::Octet(int Offset) const
{
    return static_cast<quint8>(FOctets.at(Offset));
}

void TTamponVEQ::SetOctet(int Offset, quint8 Valeur)
{
    FOctets[Offset] = static_cast<char>(Valeur);
}

// Stored little-endian, whatever the machine's own order; the offset need not be aligned.
qint32 TTamponVEQ::Entier(int Offset) const
{
    assert(Offset + 4 <= FOctets.size());
    return qFromLittleEndian<qint32>(FOctets.constData() + Offset);
}

void TTamponVEQ::SetEntier(int Offset, qint32 Valeur)
{
    assert(Offset + 4 <= FOctets.size());
    qToLittleEndian<qint32>(Valeur, FOctets.data() + Offset);
}

quint16 TTamponVEQ::Mot(int Offset) const
{
    assert(Offset + 2 <= FOctets.size());
    return qFromLittleEndian<quint16>(FOctets.constData() + Offset);
}

void TTamponVEQ::SetMot(int Offset, quint16 Valeur)
{
    assert(Offset + 2 <= FOctets.size());
    qToLittleEndian<quint16>(Valeur, FOctets.data() + Offset);
}

TRectVEQ TTamponVEQ::Rect(int Offset) const
{
    return {Entier(Offset), Entier(Offset + 4), Entier(Offset + 8), Entier(Offset + 12)};
}

void TTamponVEQ::SetRect(int Offset, const TRectVEQ& R)
{
    SetEntier(Offset, R.Left);
    SetEntier(Offset + 4, R.Top);
    SetEntier(Offset + 8, R.Right);
    SetEntier(Offset + 12, R.Bottom);
}

// A length byte, then Capacite bytes of ANSI text. A length above the capacity is cut, so 200 in a
// field of 32 reads 32 characters and never the next field.
QString TTamponVEQ::Chaine(int Offset, int Capacite) const
{
    assert(Offset + 1 + Capacite <= FOctets.size());
    const int longueur = qMin<int>(Octet(Offset), Capacite);
    return AnsiDecoder(FOctets.mid(Offset + 1, longueur));
}

void TTamponVEQ::SetChaine(int Offset, int Capacite, const QString& Texte)
{
    assert(Offset + 1 + Capacite <= FOctets.size());
    // Refuses more than 255 characters; a smaller field takes what fits.
    QByteArray court = QELChaine::ConvertirEnShortString(Texte);
    // The converted text begins with its own length byte, hence the -1. Bytes of the field past
    // the new length keep their former content, which Chaine does not read.
    const int longueur = qMin<int>(static_cast<int>(court.size()) - 1, Capacite);
    FOctets[Offset] = static_cast<char>(longueur);
    FOctets.replace(Offset + 1, longueur, court.constData() + 1, longueur);
}

// A font takes 42 bytes: the style at 0, the name's length and 32 characters from 1, the size at
// 34 and the colour at 38. SetFonte must keep the same offsets.
TEnregFonte TTamponVEQ::Fonte(int Offset) const
{
    TEnregFonte f;
    f.Style = Octet(Offset);
    f.Name = Chaine(Offset + 1, 32);
    f.Size = Entier(Offset + 34);
    f.Color = Entier(Offset + 38);
    return f;
}

void TTamponVEQ::SetFonte(int Offset, const TEnregFonte& F)
{
    SetOctet(Offset, F.Style);
    SetChaine(Offset + 1, 32, F.Name);
    SetEntier(Offset + 34, F.Size);
    SetEntier(Offset + 38, F.Color);
}

void TTamponVEQ::SetBloc(int Offset, const QByteArray& Octets)
{
    assert(Offset + Octets.size() <= FOctets.size());
    FOctets.replace(Offset, Octets.size(), Octets);
}

TEnregVEQ::TEnregVEQ(TTypeEnreg Type) : TTamponVEQ(TailleEnreg(Type)), FType(Type)
{ }

TEnregVEQ::TEnregVEQ(TTypeEnreg Type, QByteArray Octets) : TTamponVEQ(std::move(Octets)), FType(Type)
{
    // The bytes must already have the size of the current layout for this type.
    assert(Taille() == TailleEnreg(Type));
}

int TEnregVEQ::TailleEnreg(TTypeEnreg Type)
{
    // 0 for type 0 and for types past the table, which is thus never read beyond its end.
    return Type <= TypeEnregMax ? TaillesEnreg[Type] : 0;
}

QString TEnregChampDyna::Formule() const
{
    const QByteArray octets = Bloc(487, LongueurFormule);
    // A formula that fills the field has no ending zero, so the whole field is then the text.
    const qsizetype fin = octets.indexOf('\0');
    // One byte per character, read through the ANSI code page.
    return AnsiDecoder(fin < 0 ? octets : octets.left(fin));
}

void TEnregChampDyna::SetFormule(const QString& Formule)
{
    if (Formule.size() > LongueurFormule)
        throw EMoteurImpression(ceAutreErreur, QStringLiteral("Formule mathématique trop longue [%1]").arg(Code()));
    // Starting from zeros clears what a longer former formula left.
    QByteArray octets(LongueurFormule, '\0');
    for (qsizetype i = 0; i < Formule.size(); ++i) {
        char16_t c = Formule.at(i).unicode();
        // Only the plain letters a to z become capitals; accented ones stay as they are.
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        octets[i] = static_cast<char>(c & 0xFF);
    }
    SetBloc(487, octets);
}

QString TEnregChart::Series() const
{
    const QByteArray octets = Bloc(286, TailleSeries);
    const qsizetype fin = octets.indexOf('\0');
    return AnsiDecoder(fin < 0 ? octets : octets.left(fin));
}

void TEnregChart::SetSeries(const QString& S)
{
    QByteArray octets = AnsiEncoder(S);
    // Measured after encoding, in bytes. A list of exactly TailleSeries bytes is accepted and has
    // no ending zero, which Series allows for.
    if (octets.size() > TailleSeries)
        throw EMoteurImpression(ceAutreErreur, QStringLiteral("Liste des séries trop longue"));
    octets.append(QByteArray(TailleSeries - octets.size(), '\0'));
    SetBloc(286, octets);
}
