/*
 * Builds the XML returns that a deposited DSN receives: the portal's receipt and anomaly report,
 * one body's business return and a pension envelope. Each text is assembled from fixed templates
 * filled with the DSN's ids, period and employees, and Xml puts them in a list with their nature,
 * state and sender codes. Portal reports share one outer element, into which the smaller pieces
 * are placed. No state is kept between calls, so the same input gives the same bytes.
 */
#include "demo/generateur/RetoursDsnDemo.h"

using namespace Qt::StringLiterals;

namespace {

// Replaces the characters that would break the markup: "A & B" becomes "A &amp; B". Needed for
// names and messages, which are free text.
QString Echapper(const QString& Texte)
{
    return Texte.toHtmlEscaped();
}

QString EnTete()
{
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s;
}

// The values go in unescaped, so the ids and the state must hold no markup characters. The crm
// prefix is declared by CompteRenduPortail, and this piece is valid only inside its element.
QString Envoi(const TDsnRetourDemo& D, const QString& Etat)
{
    return u"  <crm:envoi>\n    <crm:envoi_identification><crm:idflux>FLUX-%1</crm:idflux>"
           "<crm:emetteur_siret>%2</crm:emetteur_siret></crm:envoi_identification>\n"
           "    <crm:envoi_bilan><crm:envoi_etat>%3</crm:envoi_etat></crm:envoi_bilan>\n  </crm:envoi>\n"_s.arg(
               D.IdDsn, D.SiretEmetteur, Etat);
}

// The four values are filled in by a single arg call, so a name containing something like %2 is
// not taken for a place to fill.
QString Salarie(const TSalarieRetourDemo& S)
{
    return u"<crm:salarie><crm:NIR>%1</crm:NIR><crm:nom_famille>%2</crm:nom_famille><crm:prenoms>%3</crm:prenoms>"
           "<crm:matricule>%4</crm:matricule></crm:salarie>"_s.arg(Echapper(S.Nir), Echapper(S.Nom), Echapper(S.Prenom),
                                                                   Echapper(S.Matricule));
}

// DateDebut is expected as yyyymmdd: 20240115 becomes 20240115000000.
QString Contrat(const TSalarieRetourDemo& S)
{
    // The portal's time-stamps: the start day at midnight.
    return u"<crm:contrat><crm:date_debut_contrat>%1</crm:date_debut_contrat>"
           "<crm:numero_contrat>%2</crm:numero_contrat></crm:contrat>"_s.arg(S.DateDebut + u"000000"_s,
                                                                             Echapper(S.NumeroContrat));
}

// Type joins a two-character nature and a label: 10ACCUSE gives an identifier ending in -10 and
// the type ACCUSE. The sending is reported as OK even when the declaration has anomalies, since
// the two states are separate.
QString CompteRenduPortail(const TDsnRetourDemo& D, const QString& Type, const QString& Declaration)
{
    // The arg call applies to the opening tag alone, so percent signs in the declaration's text
    // are left as they are.
    return EnTete()
        + u"<crm:compte_rendu xmlns:crm=\"http://www.net-entreprises.fr/dsn/crm\" identifiant=\"CRM-%1-%2\" "
          "type=\"%3\">\n"_s.arg(D.IdDsn, Type.left(2), Type.mid(2))
        + Envoi(D, u"OK"_s) + Declaration + u"</crm:compte_rendu>\n"_s;
}

// A receipt has no declaration part. Xml uses this same text for natures 10 and 60.
QString Accuse(const TDsnRetourDemo& D)
{
    return CompteRenduPortail(D, u"10ACCUSE"_s, QString());
}

QString Anomalies(const TDsnRetourDemo& D)
{
    QString decla = u"  <crm:declaration>\n    <crm:declaration_identification><crm:SIREN>%1</crm:SIREN>"
                    "</crm:declaration_identification>\n    <crm:declaration_bilan><crm:etat>ANO</crm:etat>"
                    "</crm:declaration_bilan>\n"_s.arg(D.Siren);
    // The two entries cover both forms of the report: the first gives a line number and no count,
    // the second a count and no line number.
    const struct
    {
        QString Code, Categorie, Message, Ligne, Nombre;
    } anomalies[] = {
        {u"CCH-14"_s, u"non bloquant"_s,
         u"La rémunération brute de 1 520,00 € est inférieure au minimum conventionnel"_s, u"128"_s, QString()},
        {u"CSL-41"_s, u"non bloquant"_s, u"La date de début du contrat diffère de celle de la DSN précédente"_s,
         QString(), u"2"_s},
    };
    // Pairs the first anomaly with the first employee and the second with the second.
    int rang = 0;
    for (const auto& a : anomalies) {
        decla += u"    <crm:declaration_anomalie>\n      <crm:description><crm:code>%1</crm:code>"
                 "<crm:categorie>%2</crm:categorie><crm:message>%3</crm:message>"_s.arg(a.Code, a.Categorie,
                                                                                        Echapper(a.Message));
        // An empty value leaves its element out altogether, rather than writing it empty.
        if (!a.Ligne.isEmpty())
            decla += u"<crm:numero_ligne>%1</crm:numero_ligne>"_s.arg(a.Ligne);
        if (!a.Nombre.isEmpty())
            decla += u"<crm:nombre>%1</crm:nombre>"_s.arg(a.Nombre);
        // This element is written even with nobody to name: with one employee, the second anomaly
        // has it empty.
        decla += u"</crm:description>\n      <crm:environnement>"_s;
        // Each anomaly names one employee and that employee's contract.
        if (rang < D.Salaries.size())
            decla += Salarie(D.Salaries[rang]) + Contrat(D.Salaries[rang]);
        decla += u"</crm:environnement>\n    </crm:declaration_anomalie>\n"_s;
        ++rang;
    }
    decla += u"  </crm:declaration>\n"_s;
    return CompteRenduPortail(D, u"11BILAN"_s, decla);
}

// Two returns of different kinds: one corrects a declared value, 1.50 to 1.60, the other adds a
// value that was missing, hence its empty error fields. The percent signs are doubled in the
// template and made single by the last replace, after the values are filled in. For period 202503
// both event dates read 01032025.
QString RetourOC(const TDsnRetourDemo& D)
{
    return EnTete()
        + u"<CRM IdEnvoi=\"FLUX-%1\" TypCRM=\"CRM_METIER\">\n"
          "  <Declaration CodeOC=\"P0942\" CodeDELEG=\"DELEG-01\" NbSalDecla=\"%2\" CodeRetourDecla=\"1\" "
          "ComplementRetourDecla=\"Deux rubriques à vérifier\">\n"
          "    <RetourMetier NbErreursSimilaires=\"1\" CodeRetourMetier=\"RM-12\" "
          "LibelCodeRetourMetier=\"Taux de cotisation inattendu\" DescriptionRetour=\"Le taux déclaré ne "
          "correspond pas au contrat\" RubriqueBlocRetour=\"S21.G00.81.007\" LibelRubBlocRetour=\"Taux de "
          "cotisation\" ValeurRubriqueErreur=\"1.50\" LibelValRubriqueErreur=\"1,50 %%\" "
          "ValeurCorrigeeAjoutee=\"1.60\" LibelValCorrigeeAjoutee=\"1,60 %%\" DateEvt=\"01%3\"/>\n"
          "    <RetourMetier NbErreursSimilaires=\"2\" CodeRetourMetier=\"RM-31\" "
          "LibelCodeRetourMetier=\"Option absente\" DescriptionRetour=\"L'option de contrat n'est pas déclarée\" "
          "RubriqueBlocRetour=\"S21.G00.70.005\" LibelRubBlocRetour=\"Code option\" ValeurRubriqueErreur=\"\" "
          "LibelValRubriqueErreur=\"\" ValeurCorrigeeAjoutee=\"OPT1\" LibelValCorrigeeAjoutee=\"Option de base\" "
          "DateEvt=\"01%3\"/>\n  </Declaration>\n</CRM>\n"_s.arg(D.IdDsn)
              .arg(D.Salaries.size())
              .arg(D.Periode.mid(4, 2) + D.Periode.left(4))
              .replace(u"%%"_s, u"%"_s);
}

QString DocumentCre(const TDsnRetourDemo& D)
{
    // Gives 03/2025 for 202503. The period's end is written as the 28th, a day that exists in
    // every month.
    const QString mois = D.Periode.mid(4, 2) + u'/' + D.Periode.left(4);
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><cre><creDsn><mtTotalAgirc>1842.37</mtTotalAgirc>"
           "<mtTotalArrco>2210.15</mtTotalArrco><nombreIndividusDeclares>%1</nombreIndividusDeclares></creDsn>"
           "<contrats><contrat><codeStatutCategoriel>01</codeStatutCategoriel><libelleStatutCategoriel>Cadres"
           "</libelleStatutCategoriel><nombreContratTravail>1</nombreContratTravail></contrat><contrat>"
           "<codeStatutCategoriel>04</codeStatutCategoriel><libelleStatutCategoriel>Non-cadres"
           "</libelleStatutCategoriel><nombreContratTravail>%2</nombreContratTravail></contrat></contrats>"
           "<paiementsDeclare><paiementDeclare><identifiantEntiteAffectationOperation>ENT-01"
           "</identifiantEntiteAffectationOperation><libelleIBAN>FR76 3000 4000 0312 3456 7890 143</libelleIBAN>"
           "<libelleGPS>Groupe de protection sociale</libelleGPS><siretPayer>%3</siretPayer>"
           "<idOrganismeProtectionSociale>A700</idOrganismeProtectionSociale><libelleBIC>BNPAFRPP</libelleBIC>"
           "<modePaiement>05</modePaiement><datePaiement>15/%4</datePaiement><montantVersement>2634.52"
           "</montantVersement><dateFinPeriodeRattachement>28/%4</dateFinPeriodeRattachement>"
           "<dateDebutPeriodeRattachement>01/%4</dateDebutPeriodeRattachement></paiementDeclare>"
           "<paiementDeclare><identifiantEntiteAffectationOperation>ENT-02</identifiantEntiteAffectationOperation>"
           "<libelleIBAN>FR76 3000 4000 0312 3456 7890 143</libelleIBAN><libelleGPS>Groupe de protection sociale"
           "</libelleGPS><siretPayer>%3</siretPayer><idOrganismeProtectionSociale>C100"
           "</idOrganismeProtectionSociale><libelleBIC>BNPAFRPP</libelleBIC><modePaiement>05</modePaiement>"
           "<datePaiement>15/%4</datePaiement><montantVersement>1418</montantVersement>"
           "<dateFinPeriodeRattachement>28/%4</dateFinPeriodeRattachement><dateDebutPeriodeRattachement>01/%4"
           "</dateDebutPeriodeRattachement></paiementDeclare></paiementsDeclare>"
           "<editiquesGPS><editiqueGPS><adresseMail>entreprises@caisse-retraite.fr</adresseMail>"
           "<adresseTelephonique>09 70 66 00 00</adresseTelephonique><codeGPS>G042</codeGPS>"
           "<libelleFPS>Caisse de retraite des œuvres sociales</libelleFPS>"
           "<siteInternet>www.caisse-retraite.fr</siteInternet></editiqueGPS></editiquesGPS></cre>"_s
               .arg(D.Salaries.size())
               .arg(std::max<qsizetype>(D.Salaries.size() - 1, 0))
               .arg(D.SiretEmetteur, mois);
}

// The inner document is carried as CDATA, with its own XML declaration and without escaping, so it
// must never contain the sequence that closes a CDATA section. The second entry has a type code
// and no content, a case the reader of the envelope has to accept.
QString EnveloppeRetraite(const TDsnRetourDemo& D)
{
    return EnTete()
        + u"<retours>\n  <enveloppe>\n    <enveloppeEntete><idFlux>FLUX-%1</idFlux></enveloppeEntete>\n"
          "    <enveloppeContenu>\n      <crm><crmMetaDonnees><codeTypeCRM>CRE</codeTypeCRM></crmMetaDonnees>"
          "<crmContenu><contenu><![CDATA["_s.arg(D.IdDsn)
        + DocumentCre(D)
        + u"]]></contenu></crmContenu></crm>\n      <crm><crmMetaDonnees><codeTypeCRM>NOT</codeTypeCRM>"
          "</crmMetaDonnees></crm>\n    </enveloppeContenu>\n  </enveloppe>\n</retours>\n"_s;
}

} // namespace

// The codes beside each text repeat what the text says and must stay in step with it: P0942 and
// DELEG-01 appear in RetourOC, A700 in the first payment of DocumentCre, and ANO for nature 11 in
// the declaration's state. The code given with nature 60 is in the list alone, as the receipt has
// no place for it. UTF-8 matches the encoding the XML headers declare.
QList<TRetourDemo> TRetoursDsnDemo::Xml(const TDsnRetourDemo& D)
{
    return {
        {u"10"_s, u"OK"_s, QString(), QString(), Accuse(D).toUtf8()},
        {u"11"_s, u"ANO"_s, QString(), QString(), Anomalies(D).toUtf8()},
        {u"51"_s, u"ANO"_s, u"P0942"_s, u"DELEG-01"_s, RetourOC(D).toUtf8()},
        {u"60"_s, u"OK"_s, u"URSSAF-69"_s, QString(), Accuse(D).toUtf8()},
        {u"71"_s, u"OK"_s, u"A700"_s, QString(), EnveloppeRetraite(D).toUtf8()},
    };
}
