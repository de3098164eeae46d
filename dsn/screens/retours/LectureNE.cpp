/*
 * Loads an XML report into a document model, has the concrete reader interpret it, and answers
 * questions on report natures from a fixed table. Construire drives the load: path check, bytes,
 * parse, then InterpreterXML, and a failure at one of these steps becomes an EQELException with
 * its own message. The static helpers walk the elements by local name and pass null elements
 * along, so an interpreter can read an optional branch without testing each step.
 */
#include "dsn/screens/retours/LectureNE.h"

#include "foundation/files/LectureSure.h"
#include "foundation/files/QELFichier.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

#include <QDomNode>

using namespace Qt::StringLiterals;

namespace {

using enum TTypeCR;

// Searched from the top by exact key. An entry with tcrAucun is a known nature without a report
// type: "30" has a label but gives tcrAucun, while "43" gives tcrPDF.
const QList<TNatureDeclaration> TableNatures = {
    {u"10"_s, {}, u"Accusé d'enregistrement / Avis de rejet"_s, tcrDSN},
    {u"11"_s, {}, u"Certificat de conformité / Bilan d'anomalies"_s, tcrDSN},
    {u"20"_s, {}, u"Bilan d'identification des salariés"_s, tcrDSN},
    {u"21"_s, {}, u"Contrôles inter-déclarations / signalement FCT/AT/RT"_s, tcrDSN},
    {u"22"_s, {}, u"Contrôles A6M (arrêt de plus de 6 mois) sur DSN mensuelle"_s, tcrDSN},
    {u"23"_s, {}, u"Contrôles temps partiel thérapeutique"_s, tcrDSN},
    {u"30"_s, u"CNAM ou MSA"_s, u"Accusé de réception"_s, tcrAucun},
    {u"31"_s, u"CNAM ou MSA"_s, u"CR métier AT/RT et bilan de traitement des AT du RA"_s, tcrDSN},
    {u"32"_s, u"CNAM"_s, u"Accusé de réception A6M"_s, tcrAucun},
    {u"33"_s, u"CNAM"_s, u"Compte-rendu métier A6M"_s, tcrDSN},
    {u"34"_s, u"CNAM"_s, u"Compte-rendu métier AT"_s, tcrDSN},
    {u"35"_s, u"CNAM"_s, u"Accusé de réception TPT CNAM"_s, tcrAucun},
    {u"36"_s, u"CNAM"_s, u"Compte-rendu métier TPT CNAM"_s, tcrDSN},
    {u"37"_s, u"MSA"_s, u"Accusé de réception TPT MSA"_s, tcrAucun},
    {u"38"_s, u"MSA"_s, u"Compte-rendu métier TPT MSA"_s, tcrDSN},
    {u"40"_s, u"Pôle Emploi"_s, u"Accusé de réception"_s, tcrAucun},
    {u"41"_s, u"Pôle Emploi"_s, u"AER ou compte-rendu métier"_s, tcrDSN},
    {u"42"_s, u"Pôle Emploi"_s, u"Compte-rendu métier CDDU-D"_s, tcrDSN},
    {u"43"_s, u"Pôle Emploi"_s, u"AERs CDDU-D"_s, tcrPDF},
    {u"44"_s, u"Pôle Emploi"_s, u"Compte-rendu métier FCTU"_s, tcrDSN},
    {u"45"_s, u"Pôle Emploi"_s, u"Compte-rendu métier \"cinéma, spectacle, expatriés\""_s, tcrDSN},
    {u"46"_s, u"Pôle Emploi"_s, u"AERs \"cinéma, spectacle, expatriés\""_s, tcrPDF},
    {u"50"_s, u"OC"_s, u"CR de distribution"_s, tcrAucun},
    {u"51"_s, u"OC"_s, u"CR métier"_s, tcrOC},
    {u"60"_s, u"URSSAF"_s, u"Accusé de réception"_s, tcrAucun},
    {u"61"_s, u"URSSAF"_s, u"Compte-rendu métier - Données agrégées"_s, tcrDSN},
    {u"62"_s, u"URSSAF"_s, u"Compte-rendu métier - Données nominatives"_s, tcrDSN},
    {u"70"_s, u"AGIRC-ARRCO"_s, u"Accusé de réception"_s, tcrAucun},
    {u"71"_s, u"AGIRC-ARRCO"_s, u"Compte-rendu métier"_s, tcrAA},
    {u"72"_s, u"CAMIEG"_s, u"Accusé de réception"_s, tcrAucun},
    {u"73"_s, u"CAMIEG"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"74"_s, u"CNIEG"_s, u"Accusé de réception"_s, tcrAucun},
    {u"76"_s, u"CRPCEN"_s, u"Accusé de réception"_s, tcrAucun},
    {u"77"_s, u"CRPCEN"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"78"_s, u"CPF"_s, u"Accusé de réception"_s, tcrAucun},
    {u"79"_s, u"CPF"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"80"_s, u"MSA"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"82"_s, u"IRCANTEC"_s, u"Accusé de réception"_s, tcrAucun},
    {u"83"_s, u"IRCANTEC"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"84"_s, u"CPRP SNCF"_s, u"Accusé de réception"_s, tcrAucun},
    {u"86"_s, u"CRPNPAC"_s, u"Accusé de réception"_s, tcrAucun},
    {u"87"_s, u"CRPNPAC"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"90"_s, u"OC / URSSAF"_s, u"Compte-rendu mandat à acquitter"_s, tcrAucun},
    {u"92"_s, u"OC / URSSAF"_s, u"Accusé de réception"_s, tcrAucun},
    {u"93"_s, u"OC / URSSAF"_s, u"CR métier DGFIP données agrégées"_s, tcrDSN},
    {u"94"_s, u"OC / URSSAF"_s, u"CR métier DGFIP données nominatives (taux du PAS)"_s, tcrDSN},
    {u"100"_s, u"RAFP"_s, u"Accusé de réception"_s, tcrAucun},
    {u"101"_s, u"RAFP"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"102"_s, u"FSPOEIE"_s, u"Accusé de réception"_s, tcrAucun},
    {u"104"_s, u"CNRACL"_s, u"Accusé de réception"_s, tcrAucun},
    {u"105"_s, u"CNRACL"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"106"_s, u"ENIM"_s, u"Accusé de réception"_s, tcrAucun},
    {u"107"_s, u"ENIM"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"110"_s, u"CNBF"_s, u"Accusé de réception"_s, tcrAucun},
    {u"111"_s, u"CNBF"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"114"_s, u"SI DSN"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"115"_s, u"CIBTP"_s, u"Accusé de réception"_s, tcrAucun},
    {u"116"_s, u"CIBTP"_s, u"Compte-rendu métier"_s, tcrDSN},
    {u"117"_s, u"ACOSS / MSA"_s, u"Compte-rendu métier BM taux contribution chômage"_s, tcrDSN},
};

const TNatureDeclaration* TrouverNature(const QString& Nature)
{
    for (const TNatureDeclaration& n : TableNatures)
        if (n.Cle == Nature)
            return &n;
    return nullptr;
}

// Collects the pieces depth first, in document order: for <a>x<b>y</b>z</a> it gives x, y, z.
// Comments and processing instructions are left out.
void AjouterTextes(const QDomNode& Noeud, QStringList& Morceaux)
{
    for (QDomNode n = Noeud.firstChild(); !n.isNull(); n = n.nextSibling()) {
        // nodeValue: toCharacterData() gives nothing for a CDATA section.
        if (n.isText() || n.isCDATASection())
            Morceaux << n.nodeValue();
        else if (n.isElement())
            AjouterTextes(n, Morceaux);
    }
}

// A matching element is listed and then searched too, so matches nested in one another all come
// out, the outer one first. The starting element itself is not tested.
void AjouterDescendants(const QDomElement& Element, const QString& Nom, QList<QDomElement>& Liste)
{
    for (QDomElement e = Element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (TLectureNE::NomLocal(e) == Nom)
            Liste << e;
        AjouterDescendants(e, Nom, Liste);
    }
}

} // namespace

TLectureNE::TLectureNE() = default;
TLectureNE::~TLectureNE() = default;

const QList<TNatureDeclaration>& TLectureNE::Natures()
{
    return TableNatures;
}

TEtatEnvoiDeclaration TLectureNE::RecupererEtatEnvoi(const QString& Cle)
{
    return TEcransDsn::EtatEnvoi(Cle);
}

QString TLectureNE::RecupererLibelleNature(const QString& Nature)
{
    const TNatureDeclaration* n = TrouverNature(Nature);
    return n ? n->Libelle : NatureInconnue;
}

// Three cases differ: "30" gives its body, "10" gives an empty text because it has none, and an
// unlisted key gives the unknown text, here without the full stop of NatureInconnue.
QString TLectureNE::RecupererLibOPSSelonNature(const QString& Nature)
{
    const TNatureDeclaration* n = TrouverNature(Nature);
    return n ? n->LibOPS : u"Nature inconnue"_s;
}

// An unlisted nature gives the same tcrAucun as a listed one without a report type; the label
// tells them apart.
TTypeCR TLectureNE::RecupererTypeCRNature(const QString& Nature)
{
    const TNatureDeclaration* n = TrouverNature(Nature);
    return n ? n->TypeCR : tcrAucun;
}

// The length test makes the six cuts full: "20240131093000" becomes 2024, 1, 31, 9, 30 and 0. A
// well-formed but impossible date such as "20240230093000" fails in TryEncodeDate and gives an
// empty text.
QString TLectureNE::FormatterDateDSN(const QString& DateStr)
{
    if (DateStr.size() != 14)
        return QString();
    int parties[6];
    const int positions[6][2] = {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}};
    for (int i = 0; i < 6; ++i)
        if (!TryStrToInt(DateStr.mid(positions[i][0], positions[i][1]), parties[i]))
            return QString();
    TDateTime date = 0, heure = 0;
    if (!TryEncodeDate(parties[0], parties[1], parties[2], date)
        || !TryEncodeTime(parties[3], parties[4], parties[5], 0, heure))
        return QString();
    return DateTimeToStr(date + heure);
}

// localName() is empty for an element built without namespace processing, so the tag name stands
// in. With it, a tag "n:a" answers to "a".
QString TLectureNE::NomLocal(const QDomElement& Element)
{
    const QString local = Element.localName();
    return local.isEmpty() ? Element.tagName() : local;
}

QString TLectureNE::LireAttribut(const QDomElement& Element, const QString& Nom)
{
    return Element.attribute(Nom);
}

QDomElement TLectureNE::Enfant(const QDomElement& Element, const QString& Nom)
{
    for (QDomElement e = Element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (NomLocal(e) == Nom)
            return e;
    return QDomElement();
}

QList<QDomElement> TLectureNE::Enfants(const QDomElement& Element, const QString& Nom)
{
    QList<QDomElement> liste;
    for (QDomElement e = Element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (NomLocal(e) == Nom)
            liste << e;
    return liste;
}

// Takes the first match at each step and does not go back: for "a/b", a b found under the second a
// alone is missed. Once a step fails, the null element is carried to the end.
QDomElement TLectureNE::Chemin(const QDomElement& Element, const QString& Chemin)
{
    QDomElement e = Element;
    for (const QString& nom : Chemin.split(u'/'))
        e = e.isNull() ? e : Enfant(e, nom);
    return e;
}

QString TLectureNE::Texte(const QDomElement& Element, const QString& Chemin)
{
    return Texte(TLectureNE::Chemin(Element, Chemin));
}

// The blank goes between any two pieces, even inside a word: "ab" followed by a CDATA section "cd"
// reads as "ab cd". Pieces are not trimmed, and a null element gives an empty text.
QString TLectureNE::Texte(const QDomElement& Element)
{
    QStringList morceaux;
    if (!Element.isNull())
        AjouterTextes(Element, morceaux);
    return morceaux.join(u' ');
}

QList<QDomElement> TLectureNE::Descendants(const QDomElement& Element, const QString& Nom)
{
    QList<QDomElement> liste;
    if (!Element.isNull())
        AjouterDescendants(Element, Nom, liste);
    return liste;
}

// Must run from the concrete constructor, not from the base one, because ClassName and
// InterpreterXML are pure virtual and do not dispatch to the reader while the base is being built.
// The path in the message is cut to 128 characters.
void TLectureNE::Construire(const QString& Source)
{
    const QString source = ClassName() + u".Create()"_s;
    if (!CheminExiste(Source))
        throw EQELException(source, Format(MessageCheminIncorrect, {Source.left(128)}));
    if (!ChargerXML(Source))
        throw EQELException(source, MessageXmlIllisible);
    InterpreterOuEchouer();
}

bool TLectureNE::CheminExiste(const QString& Chemin) const
{
    return QELFichier::Existe(Chemin);
}

// A refused read, such as a file above the size limit, returns false and so gets the same message
// as malformed XML. Exceptions other than ELectureSure pass through.
bool TLectureNE::ChargerXML(const QString& Source)
{
    try {
        TOptionsLectureSure options;
        options.TailleMax = TailleMaxFichier;
        return ChargerOctets(LectureSure::Lire(Source, options));
    } catch (const ELectureSure&) {
        return false;
    }
}

// The model is emptied first because empty input skips setContent, and the previous document would
// otherwise remain. The true argument turns on namespace processing, which lets NomLocal drop the
// prefixes.
bool TLectureNE::ChargerOctets(const QByteArray& Octets)
{
    FModeleXML = QDomDocument();
    return !Octets.isEmpty() && FModeleXML.setContent(Octets, true) && !FModeleXML.documentElement().isNull();
}

// Whatever std::exception the interpreter throws is replaced by one fixed message, so its own text
// does not reach the caller.
void TLectureNE::InterpreterOuEchouer()
{
    try {
        InterpreterXML();
    } catch (const std::exception&) {
        throw EQELException(ClassName() + u".InterpreterXML()"_s, MessageErreurLecture);
    }
}
