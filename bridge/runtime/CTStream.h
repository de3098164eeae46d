#pragma once
// Argument and result streams of the bridge: every value is written as its
// type code followed by its payload, so that a reader asking for another
// type fails with the bridge's type-mismatch error instead of misreading.
//
// Payloads: Boolean one byte; Int32 and Int64 little-endian; strings as an
// index into the stream's own list of texts (in-process, a text is shared,
// never encoded); Double and Decimal as invariant text ("."
// decimal, shortest text that reads back to the same value), never in the
// process's number format, so both sides read one value whatever their
// locale; objects as an index into the stream's own list of .NET objects.
// A .NET null is the code Vide alone: it reads as "" for a string and as no
// object for an object.

#include "bridge/flux/CodeTypeCT.h"

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <memory>

class TCTBaseObject;
class TObjetNet;

// A stream's bytes, texts and objects, kept inline up to the size most calls
// carry (a few values, one object): a call then allocates nothing for its
// streams.
using TOctetsCT = QVarLengthArray<char, 32>;
using TTextesCT = QVarLengthArray<QString, 2>;
using TObjetsCT = QVarLengthArray<std::shared_ptr<TObjetNet>, 1>;

class TCTStreamWriter
{
public:
    TCTStreamWriter() = default;
    TCTStreamWriter(const TCTStreamWriter&) = delete;
    TCTStreamWriter& operator=(const TCTStreamWriter&) = delete;
    TCTStreamWriter(TCTStreamWriter&&) = default;
    TCTStreamWriter& operator=(TCTStreamWriter&&) = default;

    void Write(const QString& Valeur);
    void Write(qint32 Valeur);
    void Write(qint64 Valeur);
    void Write(bool Valeur);
    void Write(double Valeur);
    // Decimal.
    void Write(long double Valeur);
    // A text literal would otherwise be taken for a Boolean.
    void Write(const char*) = delete;
    // A proxy: the reference of the .NET object it stands for; no object
    // passes a .NET null.
    void Write(const TCTBaseObject* Objet);
    // Component side: a .NET object, or null.
    void WriteObjetNet(std::shared_ptr<TObjetNet> Objet);
    void WriteNull();

    QByteArray Donnees() const { return QByteArray(FDonnees.constData(), FDonnees.size()); }

private:
    friend class TCTStreamReader;
    void EcrireCode(TCodeTypeCT Code);
    void EcrireTexte(TCodeTypeCT Code, const QByteArray& Utf8);

    TOctetsCT FDonnees;
    TObjetsCT FObjets;
    TTextesCT FTextes;
};

class TCTStreamReader
{
public:
    // Reads what Source wrote, in place: Source outlives the reader and is
    // not written while read. A temporary would not outlive it.
    explicit TCTStreamReader(const TCTStreamWriter& Source) : FSource(&Source) { }
    TCTStreamReader(TCTStreamWriter&&) = delete;
    TCTStreamReader(const TCTStreamReader&) = delete;
    TCTStreamReader& operator=(const TCTStreamReader&) = delete;

    bool ReadBoolean();
    qint32 ReadInt32();
    qint64 ReadInt64();
    double ReadDouble();
    long double ReadDecimal();
    QString ReadString();
    // A new proxy of class T linked to the .NET object read, owned by the
    // caller (freeing it releases its link); no object for a .NET null.
    template <class T>
    std::unique_ptr<T> ReadObject()
    {
        std::shared_ptr<TObjetNet> net = ReadObjetNet();
        if (!net)
            return nullptr;
        auto proxy = std::make_unique<T>(TCTLienProxy());
        Lier(*proxy, std::move(net));
        return proxy;
    }
    // The same, the object's .NET type checked: an object of another type
    // raises ECTRightException (System.InvalidCastException) and links
    // nothing.
    template <class T>
    std::unique_ptr<T> ReadObjectDeType(const QString& NomType)
    {
        std::shared_ptr<TObjetNet> net = ReadObjetNetDeType(NomType);
        if (!net)
            return nullptr;
        auto proxy = std::make_unique<T>(TCTLienProxy());
        Lier(*proxy, std::move(net));
        return proxy;
    }
    // Component side: the .NET object read, or null.
    std::shared_ptr<TObjetNet> ReadObjetNet();
    std::shared_ptr<TObjetNet> ReadObjetNetDeType(const QString& NomType);

    bool EstFini() const { return FPosition >= FSource->FDonnees.size(); }

    // The tag of the proxy constructor that links instead of creating.
    struct TCTLienProxy
    { };

private:
    // Reads the next code; raises the type mismatch unless it is Attendu (or
    // Vide when NullPermis). Answers false for a null.
    bool LireCode(TCodeTypeCT Attendu, bool NullPermis = false);
    QByteArray LireOctets(qsizetype Nombre);
    QByteArray LireTexte();
    // The entry of one of the stream's lists (texts or objects) whose index
    // comes next; Genre names the list in the message of a bad index.
    template <class TListe>
    const typename TListe::value_type& LireElement(const TListe& Liste, const QString& Genre);
    static void Lier(TCTBaseObject& Proxy, std::shared_ptr<TObjetNet> Net);

    const TCTStreamWriter* FSource;
    qsizetype FPosition = 0;
};

using TCTLien = TCTStreamReader::TCTLienProxy;
