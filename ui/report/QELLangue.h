#pragma once
// Translation of short interface texts (report label captions) through a
// dictionary keyed by a context and the text itself. Language 0 is the one
// the texts are written in and is never looked up. The dictionary is read
// once, at the first translation that needs it, from the source the host
// hands in.

#include <QString>

#include <memory>

class TDataSet;

// What yields the dictionary: field 0 the context, field 1 the text,
// further fields one language each. Consumed by the load.
class ISourceDictionnaire
{
public:
    virtual ~ISourceDictionnaire() = default;
    virtual TDataSet* DataSet() = 0;
};

class QELLangue
{
public:
    QELLangue() = delete;

    // Chaine in language Langue; Chaine itself when the dictionary has no
    // entry or an empty one. Without a source, raises Exception.
    static QString Traduire(const QString& Contexte, const QString& Chaine, quint8 Langue);

    static void DefinirSourceDictionnaire(std::unique_ptr<ISourceDictionnaire> Source);
    // The end of the process (and of a test).
    static void Liberer();
    // The stored form of a text: A to Z in lower case, control characters
    // and blanks trimmed at both ends, every CR LF removed.
    static QString Normaliser(const QString& Texte);
};
