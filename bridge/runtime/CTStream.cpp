/*
 * Writes and reads the tagged bytes that carry values across the bridge. A writer appends a type
 * code, then a payload; numbers and Booleans sit in the bytes, while texts and objects go into
 * side lists and leave only an index there. A reader points at the writer and moves a position
 * forward only, so values must be read in the order they were written. A wrong code, a short
 * payload or a bad index throws ECTRightException.
 */
#include "bridge/runtime/CTStream.h"

#include "bridge/runtime/Right.h"

#include <QtEndian>

#include <charconv>
#include <iterator>
#include <limits>
#include <system_error>

namespace {

template <class T>
QByteArray TexteInvariant(T Valeur)
{
    char tampon[64];
    const std::to_chars_result r = std::to_chars(tampon, tampon + sizeof tampon, Valeur);
    // std::to_chars adds no terminating zero, so the length comes from r.ptr: 1.5 gives three
    // bytes.
    return QByteArray(tampon, r.ptr - tampon);
}

template <class T>
T LireInvariant(const QByteArray& Texte)
{
    T valeur{};
    const char* fin = Texte.constData() + Texte.size();
    const std::from_chars_result r = std::from_chars(Texte.constData(), fin, valeur);
    // Requiring r.ptr to reach the end refuses partly numeric text: 1,5 stops at the comma after
    // reading 1, and throws.
    if (r.ec != std::errc() || r.ptr != fin)
        throw ECTRightException(QStringLiteral("Nombre illisible sur le pont : \"%1\"").arg(QString::fromLatin1(Texte)),
                                TStatutCT::TypeDonnee);
    return valeur;
}

template <class T>
void EcrireEntier(TOctetsCT& Donnees, T Valeur)
{
    char octets[sizeof(T)];
    qToLittleEndian(Valeur, octets);
    Donnees.append(octets, sizeof(T));
}

} // namespace

void TCTStreamWriter::EcrireCode(TCodeTypeCT Code)
{
    FDonnees.append(static_cast<char>(Code));
}

void TCTStreamWriter::EcrireTexte(TCodeTypeCT Code, const QByteArray& Utf8)
{
    // Room for code, length and text together, so the appends below need no further growth: 1.5
    // takes 1 + 4 + 3 = 8 bytes.
    FDonnees.reserve(FDonnees.size() + 1 + qsizetype(sizeof(qint32)) + Utf8.size());
    EcrireCode(Code);
    EcrireEntier<qint32>(FDonnees, static_cast<qint32>(Utf8.size()));
    FDonnees.append(Utf8.constData(), Utf8.size());
}

void TCTStreamWriter::Write(const QString& Valeur)
{
    // The text itself goes beside the bytes, shared and not copied: most of
    // what crosses is texts the other side keeps as they are.
    EcrireCode(TCodeTypeCT::Chaine);
    // The size before the append is the index of the text about to be added, 0 for the first;
    // appending first would make it one too high.
    EcrireEntier<qint32>(FDonnees, static_cast<qint32>(FTextes.size()));
    FTextes.append(Valeur);
}

void TCTStreamWriter::Write(qint32 Valeur)
{
    EcrireCode(TCodeTypeCT::Int32);
    EcrireEntier(FDonnees, Valeur);
}

void TCTStreamWriter::Write(qint64 Valeur)
{
    EcrireCode(TCodeTypeCT::Int64);
    EcrireEntier(FDonnees, Valeur);
}

void TCTStreamWriter::Write(bool Valeur)
{
    EcrireCode(TCodeTypeCT::Booleen);
    FDonnees.append(Valeur ? '\1' : '\0');
}

void TCTStreamWriter::Write(double Valeur)
{
    EcrireTexte(TCodeTypeCT::Double, TexteInvariant(Valeur));
}

void TCTStreamWriter::Write(long double Valeur)
{
    EcrireTexte(TCodeTypeCT::Decimal, TexteInvariant(Valeur));
}

void TCTStreamWriter::Write(const TCTBaseObject* Objet)
{
    WriteObjetNet(Objet ? TRight::ObjetNetLie(*Objet) : nullptr);
}

void TCTStreamWriter::WriteObjetNet(std::shared_ptr<TObjetNet> Objet)
{
    // A null adds no list entry and no index, so nothing may be read after Vide for this value.
    if (!Objet) {
        WriteNull();
        return;
    }
    EcrireCode(TCodeTypeCT::Objet);
    EcrireEntier<qint32>(FDonnees, static_cast<qint32>(FObjets.size()));
    FObjets.push_back(std::move(Objet));
}

void TCTStreamWriter::WriteNull()
{
    EcrireCode(TCodeTypeCT::Vide);
}

QByteArray TCTStreamReader::LireOctets(qsizetype Nombre)
{
    const TOctetsCT& donnees = FSource->FDonnees;
    // With 10 bytes and FPosition at 7, a request for 4 throws and leaves the position unmoved. A
    // negative Nombre can come from the length LireTexte reads.
    if (Nombre < 0 || Nombre > donnees.size() - FPosition)
        throw ECTRightException(QStringLiteral("Flux du pont incomplet : valeur tronquée"), TStatutCT::TypeDonnee);
    // A view on the stream's own bytes, no copy: every caller reads it at
    // once, and the stream's bytes never change once read.
    const QByteArray octets = QByteArray::fromRawData(donnees.constData() + FPosition, Nombre);
    FPosition += Nombre;
    return octets;
}

bool TCTStreamReader::LireCode(TCodeTypeCT Attendu, bool NullPermis)
{
    if (EstFini())
        throw ECTRightException(QStringLiteral("Flux du pont incomplet : aucune valeur à lire"), TStatutCT::TypeDonnee);
    const auto code = static_cast<TCodeTypeCT>(static_cast<quint8>(FSource->FDonnees.at(FPosition)));
    // The code is consumed only when accepted; on a mismatch FPosition still points at it. After a
    // false answer no payload follows, so callers return at once.
    if (code == Attendu || (NullPermis && code == TCodeTypeCT::Vide)) {
        ++FPosition;
        return code != TCodeTypeCT::Vide;
    }
    throw ECTRightException::TypeDonnee(static_cast<int>(Attendu), static_cast<int>(code));
}

// Answers a reference into the writer's own list, valid only while that list lives unchanged;
// ReadString and ReadObjetNet return by value, so their results outlast the stream.
template <class TListe>
const typename TListe::value_type& TCTStreamReader::LireElement(const TListe& Liste, const QString& Genre)
{
    const qint32 indice = qFromLittleEndian<qint32>(LireOctets(sizeof(qint32)).constData());
    if (indice < 0 || indice >= std::ssize(Liste))
        throw ECTRightException(QStringLiteral("Flux du pont incohérent : %1 %2 absent").arg(Genre).arg(indice),
                                TStatutCT::TypeDonnee);
    return *(std::begin(Liste) + indice);
}

QByteArray TCTStreamReader::LireTexte()
{
    const qint32 taille = qFromLittleEndian<qint32>(LireOctets(sizeof(qint32)).constData());
    return LireOctets(taille);
}

bool TCTStreamReader::ReadBoolean()
{
    LireCode(TCodeTypeCT::Booleen);
    return LireOctets(1).at(0) != 0;
}

qint32 TCTStreamReader::ReadInt32()
{
    LireCode(TCodeTypeCT::Int32);
    return qFromLittleEndian<qint32>(LireOctets(sizeof(qint32)).constData());
}

qint64 TCTStreamReader::ReadInt64()
{
    LireCode(TCodeTypeCT::Int64);
    return qFromLittleEndian<qint64>(LireOctets(sizeof(qint64)).constData());
}

double TCTStreamReader::ReadDouble()
{
    LireCode(TCodeTypeCT::Double);
    return LireInvariant<double>(LireTexte());
}

long double TCTStreamReader::ReadDecimal()
{
    LireCode(TCodeTypeCT::Decimal);
    return LireInvariant<long double>(LireTexte());
}

QString TCTStreamReader::ReadString()
{
    if (!LireCode(TCodeTypeCT::Chaine, true))
        return QStringLiteral("");
    // A null text reads as an empty one, as a .NET string does.
    const QString& texte = LireElement(FSource->FTextes, QStringLiteral("texte"));
    return texte.isNull() ? QStringLiteral("") : texte;
}

std::shared_ptr<TObjetNet> TCTStreamReader::ReadObjetNet()
{
    if (!LireCode(TCodeTypeCT::Objet, true))
        return nullptr;
    return LireElement(FSource->FObjets, QStringLiteral("objet"));
}

std::shared_ptr<TObjetNet> TCTStreamReader::ReadObjetNetDeType(const QString& NomType)
{
    std::shared_ptr<TObjetNet> net = ReadObjetNet();
    // Names must match exactly, so an object of a derived .NET type is refused too. A null passes
    // unchecked, and the value is already consumed when this throws.
    if (net && net->NomTypeNet() != NomType)
        throw ECTRightException(
            QStringLiteral("Unable to cast object of type '%1' to type '%2'.").arg(net->NomTypeNet(), NomType),
            TStatutCT::TypeDonnee, QStringLiteral("System.InvalidCastException"));
    return net;
}

// Goes through TRight, the friend class that can set the proxy's private FNet.
void TCTStreamReader::Lier(TCTBaseObject& Proxy, std::shared_ptr<TObjetNet> Net)
{
    TRight::Lier(Proxy, std::move(Net));
}
