#pragma once
// What every return-report reader shares: the load of one XML report into a
// document model handed to the format's interpreter, the table of the
// report natures and the look-ups the console and the list window make in
// it, and the DSN time-stamp shown in report texts.
//
// A report is a file another program wrote: it is read through LectureSure
// (a regular file, at most TailleMaxFichier bytes) and parsed by Qt Xml,
// which fetches no external entity or DTD. Elements are matched by their
// local name (the portal's reports carry a namespace), names stay
// case-sensitive, a missing child reads as an empty text and an element's
// text is its descendants' text pieces joined by one blank. Texts stay the
// parser's Unicode as read.
//
// The three send states live in the console's services (TEcransDsn), so
// that there is one table for the console and the readers.

#include "console/orsa/EcransDsn.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct TNatureDeclaration
{
    QString Cle;
    // The issuing body, empty for the portal's own reports.
    QString LibOPS;
    QString Libelle;
    TTypeCR TypeCR;
};

class TLectureNE
{
public:
    static constexpr qint64 TailleMaxFichier = 16 * 1024 * 1024;
    static inline const QString MessageCheminIncorrect =
        QStringLiteral("Le chemin du fichier de compte rendu \"%s\" est incorrect !");
    static inline const QString MessageXmlIllisible =
        QStringLiteral("Le fichier XML n'est pas lisible ou est mal formaté !");
    static inline const QString MessageErreurLecture = QStringLiteral("Erreur de lecture du fichier XML de retour !");
    static inline const QString NatureInconnue = QStringLiteral("Nature inconnue.");

    virtual ~TLectureNE();
    TLectureNE(const TLectureNE&) = delete;
    TLectureNE& operator=(const TLectureNE&) = delete;

    virtual QString ClassName() const = 0;
    // The report as readable text.
    virtual QString Serialize() const = 0;

    // ---- The tables ------------------------------------------------------
    static const QList<TNatureDeclaration>& Natures();
    // The key upper-cased; empty texts on the button-face colour otherwise.
    static TEtatEnvoiDeclaration RecupererEtatEnvoi(const QString& Cle);
    // Natures are compared as exact texts.
    static QString RecupererLibelleNature(const QString& Nature);
    static QString RecupererLibOPSSelonNature(const QString& Nature);
    static TTypeCR RecupererTypeCRNature(const QString& Nature);
    // "yyyymmddhhnnss" in the user's date-time format; empty for any other
    // length, a part that is not a number or an impossible date or time.
    static QString FormatterDateDSN(const QString& DateStr);

    // ---- Reading the document model ---------------------------------------
    // The attribute's value, empty when absent.
    static QString LireAttribut(const QDomElement& Element, const QString& Nom);
    // The first child element of that local name (null when none).
    static QDomElement Enfant(const QDomElement& Element, const QString& Nom);
    // The element at the end of a path of child names ("a/b").
    static QDomElement Chemin(const QDomElement& Element, const QString& Chemin);
    // The text at the end of the path, empty when any step is missing.
    static QString Texte(const QDomElement& Element, const QString& Chemin);
    static QString Texte(const QDomElement& Element);
    // Every descendant element of that local name, in document order.
    static QList<QDomElement> Descendants(const QDomElement& Element, const QString& Nom);
    // The child elements of that local name.
    static QList<QDomElement> Enfants(const QDomElement& Element, const QString& Nom);
    static QString NomLocal(const QDomElement& Element);

protected:
    TLectureNE();

    // Run by each concrete reader's constructor: checks the source, loads it
    // and interprets it; EQELException on a wrong path or a bad document.
    void Construire(const QString& Source);
    virtual bool CheminExiste(const QString& Chemin) const;
    virtual bool ChargerXML(const QString& Source);
    // Walks the loaded document into the reader's model.
    virtual void InterpreterXML() = 0;
    // InterpreterXML's own failures all give MessageErreurLecture.
    void InterpreterOuEchouer();

    bool ChargerOctets(const QByteArray& Octets);
    QDomElement Racine() const { return FModeleXML.documentElement(); }

    QDomDocument FModeleXML;
};

// The owning lists of the readers' models.
template <class T>
class TListeLecture
{
public:
    T& Ajouter()
    {
        FElements.push_back(std::make_unique<T>());
        return *FElements.back();
    }
    T& Recuperer(int Index) const { return *FElements.at(static_cast<std::size_t>(Index)); }
    int Taille() const { return static_cast<int>(FElements.size()); }

private:
    std::vector<std::unique_ptr<T>> FElements;
};
