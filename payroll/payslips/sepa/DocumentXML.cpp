/*
 * Builds an element tree and writes it out recursively as indented XML, testing each node for
 * emptiness just before writing it. Attributes do not count as content, so an element that has
 * nothing else is dropped along with its attributes.
 */
#include "payroll/payslips/sepa/DocumentXML.h"

#include <QXmlStreamWriter>

TNoeudXML& TNoeudXML::Ajouter(const QString& NomEnfant, const QString& TexteEnfant)
{
    TNoeudXML& n = Enfants.emplace_back();
    n.Nom = NomEnfant;
    n.Texte = TexteEnfant;
    return n;
}

TNoeudXML& TNoeudXML::AjouterChemin(const QString& Chemin, const QString& TexteFeuille)
{
    // Each step creates a new element even if one of that name exists: "A/B" added twice gives two
    // A elements. The reference returned is the last one's.
    TNoeudXML* n = this;
    const QStringList noms = Chemin.split(u'/');
    for (qsizetype i = 0; i < noms.size(); ++i)
        n = &n->Ajouter(noms[i], i + 1 == noms.size() ? TexteFeuille : QString());
    return *n;
}

bool TNoeudXML::Vide() const
{
    if (!Texte.isEmpty())
        return false;
    for (const TNoeudXML& e : Enfants)
        if (!e.Vide())
            return false;
    return true;
}

namespace {

void Ecrire(QXmlStreamWriter& W, const TNoeudXML& N)
{
    if (N.Vide())
        return;
    W.writeStartElement(N.Nom);
    for (const auto& [nom, valeur] : N.Attributs)
        W.writeAttribute(nom, valeur);
    // Text is written for leaves only; a node with children has its own text left out.
    if (N.Enfants.empty())
        W.writeCharacters(N.Texte);
    for (const TNoeudXML& e : N.Enfants)
        Ecrire(W, e);
    W.writeEndElement();
}

} // namespace

QByteArray SerialiserXML(const TNoeudXML& Racine, bool Standalone)
{
    QByteArray octets;
    QXmlStreamWriter w(&octets);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    if (Standalone)
        w.writeStartDocument(QStringLiteral("1.0"), false);
    else
        w.writeStartDocument(QStringLiteral("1.0"));
    Ecrire(w, Racine);
    w.writeEndDocument();
    return octets;
}
