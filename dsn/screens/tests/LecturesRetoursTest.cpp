// The three XML return reports read from fixtures written here: the
// portal's report in its namespace, the complementary bodies' report and
// the pension schemes' envelope with its embedded CRE documents. Texts are
// compared whole; xmllint, reading the same files, says which messages and
// how many elements the texts must hold ("€" and "œ" included).
#include "dsn/screens/retours/LectureNE_AA.h"
#include "dsn/screens/retours/LectureNE_DSN.h"
#include "dsn/screens/retours/LectureNE_OC.h"
#include "foundation/runtime/QELException.h"
#include "testsupport/QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The readers end their lines with this pair, so an expected text built with a bare line feed
// would not match.
const QString CRLF = u"\r\n"_s;

// One XPath over the file, by the system's libxml2.
QString XPath(const QString& Fichier, const QString& Expression)
{
    // A failed or late run is recorded but does not stop the test, since this function returns a
    // value; the caller then gets whatever was printed, possibly an empty string. Trimming drops
    // the newline xmllint adds after its answer.
    QProcess p;
    // The arguments go to the process as a list, without a shell, so the quotes and brackets of an
    // expression need no escaping.
    p.start(u"xmllint"_s, {u"--nonet"_s, u"--xpath"_s, Expression, Fichier});
    EXPECT_TRUE(p.waitForFinished(10000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A prefixed name such as crm:message cannot be used in an expression unless its namespace is
// registered. Testing the local name avoids that, whatever prefix the file uses.
QString Local(const QString& Nom)
{
    return u"*[local-name()='%1']"_s.arg(Nom);
}

class LecturesRetours : public ::testing::Test
{
protected:
    // The bytes are written as UTF-8 to agree with the encoding the fixtures declare, which is
    // also what XML assumes when a document declares none.
    QString Ecrire(const QString& Nom, const QString& Contenu)
    {
        const QString chemin = Dossier.filePath(Nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Contenu.toUtf8());
        return chemin;
    }
    // L is the reader to construct and Classe its name as the exception spells it, since the name
    // cannot be taken from the type. Once the file has parsed, any fault in its content must
    // surface as InterpreterXML() with this one general message, not with the detail of what was
    // wrong.
    template <class L>
    void EchecLecture(const QString& Chemin, const QString& Classe)
    {
        try {
            L lecteur(Chemin);
            ADD_FAILURE() << "pas d'exception";
        } catch (const EQELException& e) {
            EXPECT_EQ(e.Fonction(), Classe + u".InterpreterXML()"_s);
            EXPECT_EQ(e.Details(), u"Erreur de lecture du fichier XML de retour !"_s);
        }
    }
    QTemporaryDir Dossier;
};

// The data sets out the uneven cases: an empty NIR beside a filled NTT, one contract date of eight
// digits and one of fourteen, a line number without a count, a count without a line number, and a
// last anomaly with no employee or contract at all.
const QString CompteRenduDsn = uR"(<?xml version="1.0" encoding="UTF-8"?>
<crm:compte_rendu xmlns:crm="http://www.net-entreprises.fr/dsn/crm" identifiant="CRM-77" type="BILAN">
  <crm:envoi>
    <crm:envoi_identification>
      <crm:idflux>FLUX-1</crm:idflux>
      <crm:emetteur_siret>12345678900011</crm:emetteur_siret>
    </crm:envoi_identification>
    <crm:envoi_bilan><crm:envoi_etat>ok</crm:envoi_etat></crm:envoi_bilan>
    <crm:envoi_anomalie>
      <crm:description>
        <crm:code>ENV-01</crm:code><crm:categorie>bloquant</crm:categorie>
        <crm:message>Norme non respectée</crm:message>
        <crm:numero_ligne>12</crm:numero_ligne><crm:nombre>3</crm:nombre>
      </crm:description>
      <crm:environnement><crm:salarie><crm:NIR>199999</crm:NIR></crm:salarie></crm:environnement>
    </crm:envoi_anomalie>
  </crm:envoi>
  <crm:declaration>
    <crm:declaration_identification><crm:SIREN>123456789</crm:SIREN></crm:declaration_identification>
    <crm:declaration_bilan>
      <crm:etat>Ano</crm:etat>
      <crm:salarie><crm:NIR>1850575123456</crm:NIR><crm:nom_famille>Martin</crm:nom_famille><crm:prenoms>Léa</crm:prenoms><crm:taux_imposition_PAS>4.5</crm:taux_imposition_PAS></crm:salarie>
    </crm:declaration_bilan>
    <crm:declaration_anomalie>
      <crm:description>
        <crm:code>CCH-11</crm:code><crm:categorie>BLOQUANT</crm:categorie>
        <crm:message>Montant de 12 € incohérent pour Cœur</crm:message>
        <crm:numero_ligne>40</crm:numero_ligne>
      </crm:description>
      <crm:environnement>
        <crm:salarie><crm:NIR></crm:NIR><crm:NTT>NTT42</crm:NTT><crm:nom_famille>Cœur</crm:nom_famille><crm:prenoms>Zoé</crm:prenoms></crm:salarie>
        <crm:contrat><crm:date_debut_contrat>20230101</crm:date_debut_contrat><crm:numero_contrat>C01</crm:numero_contrat></crm:contrat>
        <crm:contrat><crm:date_debut_contrat>20230201080000</crm:date_debut_contrat><crm:numero_contrat>C02</crm:numero_contrat></crm:contrat>
      </crm:environnement>
    </crm:declaration_anomalie>
    <crm:declaration_anomalie>
      <crm:description><crm:code>SIG-2</crm:code><crm:categorie>non bloquant</crm:categorie><crm:message>Signalement</crm:message><crm:nombre>2</crm:nombre></crm:description>
    </crm:declaration_anomalie>
  </crm:declaration>
</crm:compte_rendu>
)"_s;

TEST_F(LecturesRetours, CompteRenduDsn)
{
    const QString chemin = Ecrire(u"dsn.xml"_s, CompteRenduDsn);
    const TLectureNE_DSN l(chemin);
    EXPECT_EQ(l.IdentifiantCRM(), u"CRM-77"_s);
    // The attribute says "BILAN": the type is put into lower case, while the identifier is kept as
    // written.
    EXPECT_EQ(l.TypeCRM(), u"bilan"_s);
    // These two must stop the test, because the lines below dereference both pointers.
    ASSERT_NE(l.InfosEnvoi(), nullptr);
    ASSERT_NE(l.InfosDecla(), nullptr);
    EXPECT_EQ(l.InfosEnvoi()->IdFlux, u"FLUX-1"_s);
    EXPECT_EQ(l.InfosEnvoi()->SIRETEmetteur, u"12345678900011"_s);
    EXPECT_EQ(l.InfosEnvoi()->EtatEnvoi().Etat, TEnumEtatEnvoiDeclaration::Ok);
    EXPECT_EQ(l.InfosDecla()->EtatDeclaration().Etat, TEnumEtatEnvoiDeclaration::Ano);
    EXPECT_EQ(l.InfosDecla()->SIREN, u"123456789"_s);
    // "BLOQUANT" is not "bloquant".
    EXPECT_TRUE(l.InfosEnvoi()->RecupererEnvoiAno(0).AnoBloquante);
    EXPECT_FALSE(l.InfosDecla()->RecupererDeclaAno(0).AnoBloquante);

    // A line break opens each anomaly, which leaves a blank line between two of them; those of the
    // sending come before those of the declaration. Line number and count appear only when
    // present, but an absent rate keeps its label. NTT42 stands in for the empty NIR, and 20230101
    // prints as nothing because it lacks the six digits of the time, while 20230201080000 becomes
    // 01/02/2023 08:00:00.
    const QString attendu = CRLF
        + u"Anomalie ENV-01 (Bloquante) : \"Norme non respectée\" à la ligne 12 (3 erreur(s) identique(s))"_s + CRLF
        + u"--Salarié 1850575123456 : Martin Léa - Taux : 4.5"_s + CRLF + CRLF
        + u"Anomalie CCH-11 (Non Bloquante) : \"Montant de 12 € incohérent pour Cœur\" à la ligne 40"_s + CRLF
        + u"--Salarié NTT42 : Cœur Zoé - Taux : "_s + CRLF + u"--Contrat numéro C01 à partir du "_s + CRLF
        + u"--Contrat numéro C02 à partir du 01/02/2023 08:00:00"_s + CRLF + CRLF
        + u"Anomalie SIG-2 (Non Bloquante) : \"Signalement\" (2 erreur(s) identique(s))"_s + CRLF;
    EXPECT_EQ(l.Serialize(), attendu);

    // What libxml2 finds in the same file.
    const QString texte = l.Serialize();
    // XPath positions start at 1, unlike the index that RecupererDeclaAno takes.
    for (int i = 1; i <= 2; ++i) {
        // The parentheses make the position count over the whole document; without them it would
        // count again under each parent. The chained arg() calls each fill the lowest markers
        // left, so their order has to follow the numbering.
        const QString message = XPath(chemin,
                                      u"string((//%1)[%2]/%3/%4)"_s.arg(Local(u"declaration_anomalie"_s))
                                          .arg(i)
                                          .arg(Local(u"description"_s), Local(u"message"_s)));
        // An empty answer would mean that xmllint found or ran nothing, and the comparison below
        // would say nothing about the reader.
        ASSERT_FALSE(message.isEmpty());
        EXPECT_TRUE(texte.contains(u'"' + message + u'"')) << message.toStdString();
    }
    // Compared as text, so that an empty answer from xmllint cannot pass for the number zero.
    EXPECT_EQ(QString::number(l.InfosDecla()->TailleListeDeclaAno()),
              XPath(chemin, u"count(//%1)"_s.arg(Local(u"declaration_anomalie"_s))));
    EXPECT_EQ(texte.count(u"--Contrat numéro"_s), XPath(chemin, u"count(//%1)"_s.arg(Local(u"contrat"_s))).toInt());
    // Neither character exists in ISO-8859-1, so a detour through that encoding anywhere between
    // file and text would lose them.
    EXPECT_TRUE(texte.contains(u"€"_s));
    EXPECT_TRUE(texte.contains(u"œ"_s));
}

// The same reader accepts a report without a namespace. A missing part leaves its pointer null
// instead of failing, so callers must test each one before use.
TEST_F(LecturesRetours, CompteRenduDsnSansDeclaration)
{
    const TLectureNE_DSN l(Ecrire(u"envoi.xml"_s, uR"(<compte_rendu><envoi>
        <envoi_bilan><envoi_etat>KO</envoi_etat></envoi_bilan>
        <envoi_anomalie><description><code>E</code><categorie>bloquant</categorie><message>m</message></description></envoi_anomalie>
      </envoi></compte_rendu>)"_s));
    ASSERT_NE(l.InfosEnvoi(), nullptr);
    EXPECT_EQ(l.InfosDecla(), nullptr);
    EXPECT_EQ(l.InfosEnvoi()->EtatEnvoi().Etat, TEnumEtatEnvoiDeclaration::Ko);
    // With no line number, count or employee, the anomaly shrinks to a single line between two
    // line breaks.
    EXPECT_EQ(l.Serialize(), CRLF + u"Anomalie E (Bloquante) : \"m\""_s + CRLF);

    // A root element alone is a valid report: there is nothing to write, and no exception is
    // raised.
    const TLectureNE_DSN vide(Ecrire(u"vide.xml"_s, u"<compte_rendu identifiant=\"X\"/>"_s));
    EXPECT_EQ(vide.InfosEnvoi(), nullptr);
    EXPECT_EQ(vide.InfosDecla(), nullptr);
    EXPECT_EQ(vide.Serialize(), QString());
}

// The first declaration fills every attribute and the others leave gaps: a return with only its
// code, a declaration without a return code, one whose code 7 has no wording, and one nested in a
// group.
const QString CompteRenduOC = uR"(<?xml version="1.0" encoding="UTF-8"?>
<CRM IdEnvoi="ENV-9" TypCRM="CRM_METIER">
  <Declaration CodeOC="P0942" CodeDELEG="D01" NbSalDecla="12" CodeRetourDecla="2" ComplementRetourDecla="Voir le détail">
    <RetourMetier NbErreursSimilaires="3" CodeRetourMetier="R01" LibelCodeRetourMetier="Taux erroné" DescriptionRetour="Taux à 1,5 € au lieu de 1,6 €" RubriqueBlocRetour="S21.G00.81.007" LibelRubBlocRetour="Taux de cotisation" ValeurRubriqueErreur="1.5" LibelValRubriqueErreur="un et demi" ValeurCorrigeeAjoutee="1.6" LibelValCorrigeeAjoutee="attendu" DateEvt="01012024"/>
    <RetourMetier CodeRetourMetier="R02"/>
  </Declaration>
  <Declaration CodeOC="P1"/>
  <Declaration CodeOC="P7" CodeRetourDecla="7"/>
  <Groupe><Declaration CodeOC="IMBRIQUEE"/></Groupe>
</CRM>
)"_s;

TEST_F(LecturesRetours, CompteRenduOC)
{
    const QString chemin = Ecrire(u"oc.xml"_s, CompteRenduOC);
    const TLectureNE_OC l(chemin);
    // Three, not four: only direct children of the root count, so the declaration inside Groupe is
    // left out.
    ASSERT_EQ(l.TailleListeDeclaration(), 3);
    EXPECT_EQ(QString::number(l.TailleListeDeclaration()), XPath(chemin, u"count(/CRM/Declaration)"_s));
    EXPECT_EQ(l.RecupererNoeudDeclaration(0).NbSal, XPath(chemin, u"string(/CRM/Declaration[1]/@NbSalDecla)"_s));
    const auto decla = [](const QString& Code, const QString& Deleg, const QString& NbSal, const QString& Retour,
                          const QString& Complement) -> QString {
        return u"-- Declaration"_s + CRLF + u"Code OC : "_s + Code + CRLF + u"Code délégataire : "_s + Deleg + CRLF
            + u"Nombre de salariés dans la déclaration : "_s + NbSal + CRLF + u"CodeRetour : "_s + Retour + CRLF
            + u"Complement de code retour : "_s + Complement + CRLF;
    };
    // V gives the values in the order of the labels below, and may stop early.
    const auto retour = [](const QStringList& V, int Nb) -> QString {
        const QStringList libelles = {u"Code retour"_s,
                                      u"Libellé du code retour"_s,
                                      u"Description du retour"_s,
                                      u"Rubrique à l'origine du retour"_s,
                                      u"Libellé de cette rubrique"_s,
                                      u"Valeur de cette rubrique"_s,
                                      u"Libellé de la valeur"_s,
                                      u"Valeur corrigée ou attendue"_s,
                                      u"Libellé de la valeur corrigée"_s,
                                      u"Date"_s};
        QString t = u"-- Retour metier"_s;
        // value(i) returns an empty string past the end of the list, so the list holding only R02
        // fills the first label and leaves the other nine blank, as the reader does for absent
        // attributes.
        for (int i = 0; i < libelles.size(); ++i)
            t += CRLF + libelles[i] + u" : "_s + V.value(i);
        return t + CRLF + u"Nombre d'erreurs similaires : "_s + QString::number(Nb) + CRLF;
    };
    // Returns follow their own declaration, in file order. A missing return code counts as 0 and
    // reads as accepted, a missing number of similar errors prints as 0, and a missing text leaves
    // its label with nothing after it.
    const QString attendu = u"Id Flux : ENV-9"_s + CRLF + u"Type de CRM : CRM_METIER"_s + CRLF
        + decla(u"P0942"_s, u"D01"_s, u"12"_s,
                u"2 - Declaration partiellement acceptée : présence d'éléments en anomalie non acceptés."_s,
                u"Voir le détail"_s)
        + retour({u"R01"_s, u"Taux erroné"_s, u"Taux à 1,5 € au lieu de 1,6 €"_s, u"S21.G00.81.007"_s,
                  u"Taux de cotisation"_s, u"1.5"_s, u"un et demi"_s, u"1.6"_s, u"attendu"_s, u"01012024"_s},
                 3)
        + retour({u"R02"_s}, 0) + decla(u"P1"_s, QString(), QString(), u"0 - Acceptée."_s, QString())
        + decla(u"P7"_s, QString(), QString(), u"7 - Code retour inconnu."_s, QString());
    EXPECT_EQ(l.Serialize(), attendu);
    // An unknown code changes only the wording: the number itself is kept.
    EXPECT_EQ(l.RecupererNoeudDeclaration(2).CodeRetour, 7);
    EXPECT_TRUE(
        l.Serialize().contains(XPath(chemin, u"string(/CRM/Declaration[1]/RetourMetier[1]/@DescriptionRetour)"_s)));
}

// A missing number is tolerated and becomes 0, but one that is present must be a whole number from
// end to end: "x" and "1a" both make the entire report unreadable, not just the declaration
// concerned.
TEST_F(LecturesRetours, CompteRenduOCEnTeteSeulOuIllisible)
{
    const TLectureNE_OC l(Ecrire(u"entete.xml"_s, u"<CRM IdEnvoi=\"E1\" TypCRM=\"T\"/>"_s));
    // Without any declaration the two header lines are still written, unlike the portal's report,
    // whose text is then empty.
    EXPECT_EQ(l.Serialize(), u"Id Flux : E1"_s + CRLF + u"Type de CRM : T"_s + CRLF);
    const struct
    {
        const char* Nom;
        QString Xml;
    } cas[] = {
        {"nombre", u"<CRM><Declaration><RetourMetier NbErreursSimilaires=\"x\"/></Declaration></CRM>"_s},
        {"code", u"<CRM><Declaration CodeRetourDecla=\"1a\"/></CRM>"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EchecLecture<TLectureNE_OC>(Ecrire(QString::fromLatin1(c.Nom), c.Xml), u"TLectureNE_OC"_s);
    }
}

// An embedded CRE document; its declaration names another encoding, which
// a document read from its text ignores.
QString Cre(const QString& Contrats, const QString& Paiements, const QString& Editiques,
            const QString& Infos = QString())
{
    // Infos comes last among the parameters because it is optional, but first in the document. An
    // empty argument leaves its section out altogether, which is how the failing cases are made.
    return u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><cre>"_s + Infos + Contrats + Paiements + Editiques
        + u"</cre>"_s;
}

QString Enveloppe(const QStringList& Crms)
{
    QString t = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><retours><enveloppe><enveloppeContenu>"_s;
    for (const QString& c : Crms)
        t += c;
    return t + u"</enveloppeContenu></enveloppe></retours>"_s;
}

// CDATA lets the inner document travel as plain text, with its own XML declaration and tags, so
// the envelope's parser does not see them as elements. The document passed in must not contain the
// closing mark of a CDATA section.
QString CrmCre(const QString& Document)
{
    return u"<crm><crmMetaDonnees><codeTypeCRM>CRE</codeTypeCRM></crmMetaDonnees><crmContenu><contenu><![CDATA["_s
        + Document + u"]]></contenu></crmContenu></crm>"_s;
}

// This kind has no content to read; it only raises the presence flag.
const QString CrmNot = u"<crm><crmMetaDonnees><codeTypeCRM>NOT</codeTypeCRM></crmMetaDonnees></crm>"_s;

const QString Contrats = u"<contrats><contrat><codeStatutCategoriel>01</codeStatutCategoriel>"
                         "<libelleStatutCategoriel>Cadres</libelleStatutCategoriel>"
                         "<nombreContratTravail>2</nombreContratTravail></contrat></contrats>"_s;
// The second payment has nothing but an amount, to show what the text looks like when the other
// fields are absent. Adjacent literals are joined by the compiler, so a tag may run from one piece
// into the next.
const QString Paiements =
    u"<paiementsDeclare><paiementDeclare><identifiantEntiteAffectationOperation>ENT1</"
    u"identifiantEntiteAffectationOperation>"
    "<libelleIBAN>FR76 3000</libelleIBAN><libelleGPS>Groupe Œuvre</libelleGPS><siretPayer>12345678900011</siretPayer>"
    "<idOrganismeProtectionSociale>A700</idOrganismeProtectionSociale><libelleBIC>BNPAFRPP</libelleBIC>"
    "<modePaiement>05</modePaiement><datePaiement>15/02/2024</datePaiement><montantVersement>1234.5</montantVersement>"
    "<dateFinPeriodeRattachement>31/01/2024</dateFinPeriodeRattachement>"
    "<dateDebutPeriodeRattachement>01/01/2024</dateDebutPeriodeRattachement></paiementDeclare>"
    "<paiementDeclare><montantVersement>7</montantVersement></paiementDeclare></paiementsDeclare>"_s;
// The two entries name their label differently, libelleFPS and libelleGPS; the expected text shows
// both in the same place, so the reader has to accept either.
const QString Editiques = u"<editiquesGPS><editiqueGPS><adresseMail>cre@caisse.fr</adresseMail>"
                          "<adresseTelephonique>0102030405</adresseTelephonique><codeGPS>G1</codeGPS>"
                          "<libelleFPS>Caisse des œuvres</libelleFPS><siteInternet>caisse.fr</siteInternet>"
                          "</editiqueGPS><editiqueGPS><codeGPS>G2</codeGPS><libelleGPS>Autre caisse</libelleGPS>"
                          "</editiqueGPS></editiquesGPS>"_s;

TEST_F(LecturesRetours, EnveloppeRetraite)
{
    const QString infos = u"<creDsn><mtTotalAgirc>100.5</mtTotalAgirc><mtTotalArrco>20</mtTotalArrco>"
                          "<nombreIndividusDeclares>3</nombreIndividusDeclares></creDsn>"_s;
    const QString premier = Cre(Contrats, Paiements, Editiques, infos);
    // An empty section is enough: contrats and paiementsDeclare are there without any entry, and
    // the document is read. The doubled infos gives it two creDsn elements.
    const QString second =
        Cre(u"<contrats/>"_s, u"<paiementsDeclare/>"_s,
            u"<editiquesGPS><editiqueGPS><codeGPS>G3</codeGPS></editiqueGPS></editiquesGPS>"_s, infos + infos);
    // The NOT sits between the two CRE documents to show that it takes no place in the list: index
    // 1 is the second CRE.
    const QString chemin = Ecrire(u"aa.xml"_s, Enveloppe({CrmCre(premier), CrmNot, CrmCre(second)}));
    const TLectureNE_AA l(chemin);
    EXPECT_TRUE(l.PresenceRetourNOT());
    ASSERT_EQ(l.TailleListeCRM(), 2);
    const TLectureNE_AA_CRE& c1 = l.RecupererCRE(0);
    EXPECT_TRUE(c1.PresenceInfosDSN());
    // Raw units are ten-thousandths, so 100.5 is 1005000.
    EXPECT_EQ(c1.MontantTotalAgirc(), Currency::FromRaw(1005000));
    EXPECT_EQ(c1.MontantTotalArrco(), Currency::FromInt(20));
    EXPECT_EQ(c1.NbSalariesDeclares(), 3);
    // Two creDsn: no totals.
    EXPECT_FALSE(l.RecupererCRE(1).PresenceInfosDSN());
    EXPECT_EQ(l.RecupererCRE(1).MontantTotalAgirc(), Currency());

    // Amounts take a decimal comma, two decimals and grouped thousands: 1234.5 gives 1 234,50 and
    // 7 gives 7,00. Absent fields leave their separators standing, hence the empty brackets and
    // dashes of the second payment. The creDsn totals do not appear in the text; they are reached
    // only through the accessors checked above.
    const QString cre1 = u"-Contrat: 01 : Cadres. Nombre de contrats : 2"_s + CRLF
        + u"-Paiement de 1 234,50€ du 15/02/2024 (période du 01/01/2024 au 31/01/2024)"_s + CRLF
        + u"Pour A700 - Groupe Œuvre - ENT1 (BNPAFRPP, FR76 3000)"_s + CRLF + u"Par 05"_s + CRLF
        + u"De 12345678900011"_s + CRLF + u"-Paiement de 7,00€ du  (période du  au )"_s + CRLF + u"Pour  -  -  (, )"_s
        + CRLF + u"Par "_s + CRLF + u"De "_s + CRLF
        + u"-Editique : cre@caisse.fr - 0102030405 - G1 - Caisse des œuvres - caisse.fr"_s + CRLF
        + u"-Editique :  -  - G2 - Autre caisse - "_s + CRLF;
    const QString cre2 = u"-Editique :  -  - G3 -  - "_s + CRLF;
    // The texts of the documents follow one another in file order with no heading or separator,
    // and the NOT adds nothing.
    EXPECT_EQ(l.Serialize(), cre1 + cre2);
    EXPECT_EQ(XPath(chemin, u"count(//crm[crmMetaDonnees/codeTypeCRM='CRE'])"_s).toInt(), l.TailleListeCRM());
}

// An empty text is no sign of failure here: a report holding only a NOT is read normally, and
// PresenceRetourNOT() is what tells the caller that something came.
TEST_F(LecturesRetours, EnveloppeNotSeule)
{
    const TLectureNE_AA l(Ecrire(u"not.xml"_s, Enveloppe({CrmNot})));
    EXPECT_TRUE(l.PresenceRetourNOT());
    EXPECT_EQ(l.TailleListeCRM(), 0);
    EXPECT_EQ(l.Serialize(), QString());
}

// Each of the three sections must be present in an embedded document, even if empty, and one bad
// document or amount fails the whole envelope. The last case is well-formed XML that lacks the
// enveloppeContenu element.
TEST_F(LecturesRetours, EnveloppeIllisible)
{
    const struct
    {
        const char* Nom;
        QString Xml;
    } cas[] = {
        {"sans contrats", Enveloppe({CrmCre(Cre(QString(), Paiements, Editiques))})},
        {"sans paiements", Enveloppe({CrmCre(Cre(Contrats, QString(), Editiques))})},
        {"sans editiques", Enveloppe({CrmCre(Cre(Contrats, Paiements, QString()))})},
        {"cre vide", Enveloppe({CrmCre(QString())})},
        {"cre mal forme", Enveloppe({CrmCre(u"<cre><contrats>"_s)})},
        {"montant",
         Enveloppe({CrmCre(Cre(Contrats,
                               u"<paiementsDeclare><paiementDeclare><montantVersement>"
                               "douze</montantVersement></paiementDeclare></paiementsDeclare>"_s,
                               Editiques))})},
        {"sans contenu", u"<r><enveloppe><autre/></enveloppe></r>"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The exception names the envelope's reader even when the fault lies in an embedded
        // document, so the inner message tested below does not reach the caller this way.
        EchecLecture<TLectureNE_AA>(Ecrire(QString::fromLatin1(c.Nom), c.Xml), u"TLectureNE_AA"_s);
    }
}

// Built directly from its text, the inner reader reports its own message about malformed XML. A
// null string and an unclosed element are treated alike.
TEST(LectureNE_AA_CRE, TexteVideOuMalForme)
{
    for (const QString& texte : {QString(), u"<cre>"_s}) {
        try {
            TLectureNE_AA_CRE l(texte);
            ADD_FAILURE() << "pas d'exception";
        } catch (const EQELException& e) {
            EXPECT_EQ(e.Details(), u"Le fichier XML n'est pas lisible ou est mal formaté !"_s);
        }
    }
}

} // namespace
