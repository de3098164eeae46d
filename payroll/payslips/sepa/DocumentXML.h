#pragma once
// A small XML tree built whole before anything is written: the SEPA
// documents are checked first, then serialised in one go. An element
// without text and without non-empty children is left out when written,
// so an optional value the file lacks never gives an empty element.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <list>

struct TNoeudXML
{
    QString Nom;
    QString Texte;
    QList<QPair<QString, QString>> Attributs;
    // A list: references to children stay valid, and a leaf allocates
    // nothing for the children it never has.
    std::list<TNoeudXML> Enfants;

    // The new child, for chaining.
    TNoeudXML& Ajouter(const QString& NomEnfant, const QString& TexteEnfant = {});
    // The path of elements "A/B/C", each created, the last with that text.
    TNoeudXML& AjouterChemin(const QString& Chemin, const QString& TexteFeuille = {});
    bool Vide() const;
};

// The document, indented, in UTF-8, with the declaration asked for
// (Standalone: standalone="no" in it).
QByteArray SerialiserXML(const TNoeudXML& Racine, bool Standalone);
