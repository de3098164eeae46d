#pragma once
// A JSON text read once into a flat list of nodes that point into the text:
// the service's answer to a read is looked at member by member and value by
// value, and building Qt's document of it (a container per object, array
// and value) cost more than the rest of the answer's handling. A text is
// made only when asked for.
//
// What the text is stays Qt's reader's to judge: a text this reader does
// not take (malformed, a number a double does not hold, nesting deeper than
// Qt's limit, a byte order mark, bytes that are not UTF-8) is handed to
// Qt's reader, whose error is the one given; a text Qt's reader takes is
// then read from Qt's own writing of it. So the tree holds what Qt's
// document would hold, with the same types and values (a number read as a
// double, as QJsonValue's toDouble gives it).
#include <QByteArrayView>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include <vector>

namespace QELJSON {

class TArbreJSON;

// A node of a tree; an absent member or element is an undefined node.
// Valid while its tree lives and is not read again.
class TNoeudJSON
{
public:
    TNoeudJSON() = default;

    QJsonValue::Type Type() const;
    bool EstIndefini() const { return !FArbre; }
    bool EstNul() const { return Type() == QJsonValue::Null; }

    // An object's member of that name (the last one when the text repeats
    // it, as Qt keeps it); undefined on anything else.
    TNoeudJSON Membre(QStringView Nom) const;
    // The elements of an array or the members of an object, as the text
    // writes them (a repeated name counts each time).
    qsizetype Taille() const;
    TNoeudJSON Premier() const;
    // An array's first element; undefined for any other node, an object
    // included.
    TNoeudJSON PremierElement() const { return Type() == QJsonValue::Array ? Premier() : TNoeudJSON(); }
    // The next element of the same container: undefined after the last.
    TNoeudJSON Suivant() const;

    // As QJsonValue's toString, toDouble, toInt and toBool: the value when
    // the node is of that type, the default otherwise.
    QString Texte() const;
    double Nombre(double Defaut = 0) const;
    int Entier(int Defaut = 0) const;
    bool Booleen(bool Defaut = false) const;

private:
    friend class TArbreJSON;
    TNoeudJSON(const TArbreJSON* Arbre, qsizetype Indice, qsizetype FinParent, bool DansObjet)
        : FArbre(Arbre), FIndice(Indice), FFinParent(FinParent), FDansObjet(DansObjet)
    { }

    const TArbreJSON* FArbre = nullptr;
    qsizetype FIndice = 0;
    // Where the container holding the node ends, and whether it is an
    // object (its members' names sit before their values).
    qsizetype FFinParent = 0;
    bool FDansObjet = false;
};

class TArbreJSON
{
public:
    // False, with Qt's reader's error, when the text is not a JSON object
    // or array; the tree is then empty.
    bool Lire(const QString& Texte, QJsonParseError* Erreur = nullptr);
    // The same of a UTF-8 text; bytes that are not UTF-8 are Qt's reader's
    // to judge.
    bool LireUtf8(QByteArrayView Texte, QJsonParseError* Erreur = nullptr);
    // The document's object or array; undefined when nothing was read.
    TNoeudJSON Racine() const;

private:
    friend class TNoeudJSON;
    friend class TLecteurArbre;

    struct TNoeud
    {
        QJsonValue::Type Type;
        // A string with escapes is decoded when asked for.
        bool Echappee = false;
        // Strings and numbers: their characters in the text (without the
        // quotes); containers: their number of elements.
        qsizetype Debut = 0;
        qsizetype Longueur = 0;
        // One past the node's last descendant: where its next sibling is.
        qsizetype Fin = 0;
    };

    bool LireTexte(const QString& Texte);
    // After this reader refused the text: Qt's reader's judgement.
    bool LireParQt(const QByteArray& Utf8, QJsonParseError* Erreur);
    QStringView Vue(const TNoeud& N) const { return QStringView(FTexte).mid(N.Debut, N.Longueur); }

    QString FTexte;
    // In the text's order: a container, then its elements; an object's
    // member is its name's string node followed by its value.
    std::vector<TNoeud> FNoeuds;
};

} // namespace QELJSON
