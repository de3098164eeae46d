// The return-report tables and what every reader shares: natures, send
// states, the DSN time-stamp, the two construction failures, and how an
// element's text is read (local names, missing children, joined pieces).
#include "dsn/screens/retours/LectureNE_DSN.h"
#include "foundation/runtime/QELException.h"
#include "testsupport/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Natures are matched as exact text, not as numbers: "10" is known, while "010", " 10" and an
// empty string fall to the unknown entry. The three look-ups run on the same key, so a row checks
// that type, label and body agree.
TEST(LectureNE, NaturesCommeTextesExacts)
{
    const struct
    {
        QString Nature;
        TTypeCR Type;
        QString Libelle;
        // Empty for "10", which is known but names no body; an unknown nature gives "Nature
        // inconnue" here, without the full stop that ends its label.
        QString LibOPS;
    } cas[] = {
        {u"10"_s, TTypeCR::tcrDSN, u"Accusé d'enregistrement / Avis de rejet"_s, QString()},
        {u"45"_s, TTypeCR::tcrDSN, u"Compte-rendu métier \"cinéma, spectacle, expatriés\""_s, u"Pôle Emploi"_s},
        {u"46"_s, TTypeCR::tcrPDF, u"AERs \"cinéma, spectacle, expatriés\""_s, u"Pôle Emploi"_s},
        {u"51"_s, TTypeCR::tcrOC, u"CR métier"_s, u"OC"_s},
        {u"60"_s, TTypeCR::tcrAucun, u"Accusé de réception"_s, u"URSSAF"_s},
        {u"71"_s, TTypeCR::tcrAA, u"Compte-rendu métier"_s, u"AGIRC-ARRCO"_s},
        {u"43"_s, TTypeCR::tcrPDF, u"AERs CDDU-D"_s, u"Pôle Emploi"_s},
        {u"117"_s, TTypeCR::tcrDSN, u"Compte-rendu métier BM taux contribution chômage"_s, u"ACOSS / MSA"_s},
        {u"1"_s, TTypeCR::tcrAucun, u"Nature inconnue."_s, u"Nature inconnue"_s},
        {u"010"_s, TTypeCR::tcrAucun, u"Nature inconnue."_s, u"Nature inconnue"_s},
        {u" 10"_s, TTypeCR::tcrAucun, u"Nature inconnue."_s, u"Nature inconnue"_s},
        {QString(), TTypeCR::tcrAucun, u"Nature inconnue."_s, u"Nature inconnue"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nature.toStdString());
        EXPECT_EQ(TLectureNE::RecupererTypeCRNature(c.Nature), c.Type);
        EXPECT_EQ(TLectureNE::RecupererLibelleNature(c.Nature), c.Libelle);
        EXPECT_EQ(TLectureNE::RecupererLibOPSSelonNature(c.Nature), c.LibOPS);
    }
    // The rows above are only a sample. The size catches an entry added or dropped elsewhere in
    // the table, so it has to change with the table.
    EXPECT_EQ(TLectureNE::Natures().size(), 59);
}

// Case is ignored, so "ok" and "Ko" match, but a leading space is not trimmed and "ANOMALIE" is no
// key, although "Ano" has the label "Anomalie". A miss is not an error: it yields an empty label,
// the button-face colour and Inconnu.
TEST(LectureNE, EtatsEnvoi)
{
    const struct
    {
        QString Cle;
        QString Libelle;
        TColor Couleur;
        TEnumEtatEnvoiDeclaration Etat;
    } cas[] = {
        {u"ok"_s, u"OK"_s, RGBCouleur(0, 255, 0), TEnumEtatEnvoiDeclaration::Ok},
        {u"Ko"_s, u"KO"_s, RGBCouleur(255, 0, 0), TEnumEtatEnvoiDeclaration::Ko},
        {u"Ano"_s, u"Anomalie"_s, RGBCouleur(255, 255, 0), TEnumEtatEnvoiDeclaration::Ano},
        {u" OK"_s, QString(), clBtnFace, TEnumEtatEnvoiDeclaration::Inconnu},
        {u"ANOMALIE"_s, QString(), clBtnFace, TEnumEtatEnvoiDeclaration::Inconnu},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Cle.toStdString());
        const TEtatEnvoiDeclaration e = TLectureNE::RecupererEtatEnvoi(c.Cle);
        EXPECT_EQ(e.Libelle, c.Libelle);
        EXPECT_EQ(e.Couleur, c.Couleur);
        EXPECT_EQ(e.Etat, c.Etat);
    }
}

// Fourteen digits must form a real date and time. 20240229 passes because 2024 is a leap year and
// 20230229 does not; hour 24 with minute 60, thirteen or fifteen digits, and a letter O in fifth
// place give an empty string.
TEST(LectureNE, FormatterDateDSN)
{
    const struct
    {
        QString Texte;
        QString Attendu;
    } cas[] = {
        {u"20240315103005"_s, u"15/03/2024 10:30:05"_s},
        {u"20240229235959"_s, u"29/02/2024 23:59:59"_s},
        {u"20240230103000"_s, QString()},
        {u"20230229103000"_s, QString()},
        {u"20240315246000"_s, QString()},
        {u"20240315"_s, QString()},
        {u"2024031510300"_s, QString()},
        {u"202403151030000"_s, QString()},
        {u"2024O315103000"_s, QString()},
        {QString(), QString()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Texte.toStdString());
        EXPECT_EQ(TLectureNE::FormatterDateDSN(c.Texte), c.Attendu);
    }
}

class FichiersRetour : public ::testing::Test
{
protected:
    // f closes when it goes out of scope, so the bytes are on disk before a reader opens the path.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    QString Ecrire(const QString& Nom, const QByteArray& Contenu)
    {
        const QString chemin = Dossier.filePath(Nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Contenu);
        return chemin;
    }
    QTemporaryDir Dossier;
};

TEST_F(FichiersRetour, MessagesDeConstruction)
{
    // The 204-character name takes the path past 128 characters, where the message cuts it. The
    // other path rows expect theirs whole, so they need a temporary directory short enough to stay
    // within that length.
    const QString longChemin = Dossier.filePath(QString(200, u'x') + u".xml"_s);
    const struct
    {
        const char* Nom;
        QString Chemin;
        QString Message;
    } cas[] = {
        {"absent", Dossier.filePath(u"absent.xml"_s),
         u"Le chemin du fichier de compte rendu \"%1\" est incorrect !"_s.arg(Dossier.filePath(u"absent.xml"_s))},
        {"long", longChemin,
         u"Le chemin du fichier de compte rendu \"%1\" est incorrect !"_s.arg(longChemin.left(128))},
        {"dossier", Dossier.path(),
         u"Le chemin du fichier de compte rendu \"%1\" est incorrect !"_s.arg(Dossier.path())},
        {"mal forme", Ecrire(u"mal.xml"_s, "<compte_rendu><envoi></compte_rendu>"),
         u"Le fichier XML n'est pas lisible ou est mal formaté !"_s},
        {"vide", Ecrire(u"vide.xml"_s, QByteArray()), u"Le fichier XML n'est pas lisible ou est mal formaté !"_s},
        {"texte", Ecrire(u"texte.xml"_s, "pas du XML"), u"Le fichier XML n'est pas lisible ou est mal formaté !"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        try {
            TLectureNE_DSN lecteur(c.Chemin);
            ADD_FAILURE() << "pas d'exception";
        } catch (const EQELException& e) {
            // A bad path and unparsable content both report Create() with code 0; only the details
            // tell them apart.
            EXPECT_EQ(e.Fonction(), u"TLectureNE_DSN.Create()"_s);
            EXPECT_EQ(e.Code(), 0);
            EXPECT_EQ(e.Details(), c.Message);
        }
    }
}

TEST_F(FichiersRetour, TexteDesElements)
{
    const QDomElement vide;
    EXPECT_EQ(TLectureNE::Texte(vide, u"a/b"_s), QString());
    QDomDocument doc;
    // The second argument turns on namespace processing. Without it QDom leaves local names empty,
    // and p:a could not be found as "a".
    ASSERT_TRUE(doc.setContent(QByteArray("<r xmlns='urn:x' xmlns:p='urn:p'><p:a>x<b>y<c>z</c></b>t</p:a>"
                                          "<A>majuscule</A><vide/></r>"),
                               true));
    const QDomElement r = doc.documentElement();
    // Text is gathered from the whole subtree in document order and joined with single spaces: x,
    // then y and z from the nested elements, then t. The sibling A adds nothing, since names are
    // case-sensitive.
    EXPECT_EQ(TLectureNE::Texte(r, u"a"_s), u"x y z t"_s);
    EXPECT_EQ(TLectureNE::Texte(r, u"a/b/c"_s), u"z"_s);
    EXPECT_EQ(TLectureNE::Texte(r, u"a/B"_s), QString());
    EXPECT_EQ(TLectureNE::Texte(r, u"vide"_s), QString());
    // A missing step ends the path with an empty string, the same answer as for an element that is
    // there but empty, so callers cannot tell the two apart.
    EXPECT_EQ(TLectureNE::Texte(r, u"absent/c"_s), QString());
    EXPECT_EQ(TLectureNE::Descendants(r, u"c"_s).size(), 1);
    // The starting element is not its own descendant.
    EXPECT_EQ(TLectureNE::Descendants(r, u"r"_s).size(), 0);
}

} // namespace
