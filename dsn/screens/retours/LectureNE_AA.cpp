/*
 * Unpacks an XML envelope in two stages. TLectureNE_AA goes from enveloppe to enveloppeContenu to
 * crm and hands the text of a CRE report to a new TLectureNE_AA_CRE, which parses that text as a
 * document of its own. The inner reader fills one list each for contracts, payments and printout
 * contacts, and the totals when they are present. Both readers start from Construire in their
 * constructors and render with Serialize whatever the interpretation stored. A missing mandatory
 * container raises an exception that nothing here catches, so it stops the whole reading.
 */
#include "dsn/screens/retours/LectureNE_AA.h"

#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"

using namespace Qt::StringLiterals;

namespace {

const QString CRLF = u"\r\n"_s;

// A child the document must hold.
QDomElement Requis(const QDomElement& Element, const QString& Nom)
{
    QDomElement e = TLectureNE::Enfant(Element, Nom);
    // Absence is the error, not emptiness: a container that is there but holds no entry passes,
    // and its list simply stays at size 0.
    if (e.isNull())
        throw Exception(u"Élément %1 absent"_s.arg(Nom));
    return e;
}

// Unlike Requis, this does not check that the child exists: whatever Texte gives for it goes
// straight to the conversion.
Currency Montant(const QDomElement& Element, const QString& Nom)
{
    return QELChaine::ConvertirChaineEnCurr(TLectureNE::Texte(Element, Nom));
}

int Entier(const QDomElement& Element, const QString& Nom)
{
    return QELChaine::ConvertirEnEntier(TLectureNE::Texte(Element, Nom), true);
}

} // namespace

TLectureNE_AA_CRE::TLectureNE_AA_CRE(const QString& Texte)
{
    // Called from this constructor's body and not from the base's: virtual calls reach the
    // overrides of this class only once its own construction has begun and its lists exist.
    Construire(Texte);
}

TLectureNE_AA_CRE::~TLectureNE_AA_CRE() = default;

bool TLectureNE_AA_CRE::ChargerXML(const QString& Source)
{
    FModeleXML = QDomDocument();
    // The tests run left to right: an empty text is refused before parsing, and the root is looked
    // at only after a successful parse. The true turns on namespace processing.
    return !Source.isEmpty() && FModeleXML.setContent(Source, true) && !FModeleXML.documentElement().isNull();
}

void TLectureNE_AA_CRE::InterpreterXML()
{
    const QDomElement racine = Racine();
    const QList<QDomElement> infos = Descendants(racine, u"creDsn"_s);
    // The totals count only when there is exactly one creDsn. With none, or with two, the flag
    // stays false and the employee count stays 0, so callers should look at PresenceInfosDSN
    // before trusting a zero.
    if (infos.size() == 1) {
        FPresenceInfosDSN = true;
        FMontantTotalAgirc = Montant(infos.first(), u"mtTotalAgirc"_s);
        FMontantTotalArrco = Montant(infos.first(), u"mtTotalArrco"_s);
        FNbSalariesDeclares = Entier(infos.first(), u"nombreIndividusDeclares"_s);
    }
    // The three containers read from here on are mandatory even when creDsn was found; the totals
    // are already stored if one of them turns out to be missing.
    for (const QDomElement& c : Descendants(Requis(racine, u"contrats"_s), u"contrat"_s)) {
        TNoeudContrat& contrat = FListeContrats.Ajouter();
        contrat.CodeStatutCategoriel = Texte(c, u"codeStatutCategoriel"_s);
        contrat.LibelleStatutCategoriel = Texte(c, u"libelleStatutCategoriel"_s);
        contrat.NombreContrat = Entier(c, u"nombreContratTravail"_s);
    }
    for (const QDomElement& p : Descendants(Requis(racine, u"paiementsDeclare"_s), u"paiementDeclare"_s)) {
        TNoeudPaiement& paiement = FListePaiements.Ajouter();
        paiement.IdEntite = Texte(p, u"identifiantEntiteAffectationOperation"_s);
        paiement.LibelleIBAN = Texte(p, u"libelleIBAN"_s);
        paiement.LibelleGPS = Texte(p, u"libelleGPS"_s);
        paiement.SIRETPayer = Texte(p, u"siretPayer"_s);
        paiement.IdOrganisme = Texte(p, u"idOrganismeProtectionSociale"_s);
        paiement.LibelleBIC = Texte(p, u"libelleBIC"_s);
        paiement.ModePaiement = Texte(p, u"modePaiement"_s);
        paiement.DatePaiement = Texte(p, u"datePaiement"_s);
        // The amount is the one converted field of a payment; its dates stay text as read.
        paiement.MontantVersement = Montant(p, u"montantVersement"_s);
        paiement.DateFinPeriodeRattachement = Texte(p, u"dateFinPeriodeRattachement"_s);
        paiement.DateDebutPeriodeRattachement = Texte(p, u"dateDebutPeriodeRattachement"_s);
    }
    for (const QDomElement& e : Descendants(Requis(racine, u"editiquesGPS"_s), u"editiqueGPS"_s)) {
        TNoeudEditique& editique = FListeEditiques.Ajouter();
        editique.AdresseMail = Texte(e, u"adresseMail"_s);
        editique.AdresseTelephone = Texte(e, u"adresseTelephonique"_s);
        editique.CodeGPS = Texte(e, u"codeGPS"_s);
        // Printouts name their label libelleFPS; some write libelleGPS.
        const QDomElement fps = Enfant(e, u"libelleFPS"_s);
        // The test is on presence, not content: an empty libelleFPS still wins over a filled
        // libelleGPS.
        editique.LibelleGPS = fps.isNull() ? Texte(e, u"libelleGPS"_s) : Texte(fps);
        editique.AdresseWeb = Texte(e, u"siteInternet"_s);
    }
}

QString TLectureNE_AA_CRE::Serialize() const
{
    QString texte;
    for (int i = 0; i < TailleListeContrats(); ++i) {
        const TNoeudContrat& c = RecupererContrat(i);
        // Code 01, label Cadre and count 3 give "-Contrat: 01 : Cadre. Nombre de contrats : 3" and
        // a line end.
        texte += Format(u"-Contrat: %s : %s. Nombre de contrats : %d%s"_s,
                        {c.CodeStatutCategoriel, c.LibelleStatutCategoriel, c.NombreContrat, CRLF});
    }
    for (int i = 0; i < TailleListePaiement(); ++i) {
        const TNoeudPaiement& p = RecupererPaiement(i);
        // Arguments match the placeholders by position, 15 for 15, and make four output lines.
        // Adding a field means changing both lists at the same place.
        texte += Format(u"-Paiement de %s€ du %s (période du %s au %s)%sPour %s - %s - %s (%s, %s)%sPar %s%sDe %s%s"_s,
                        {CurrToStrF(p.MontantVersement, TFloatFormat::ffNumber, FormatSettings().CurrencyDecimals),
                         p.DatePaiement, p.DateDebutPeriodeRattachement, p.DateFinPeriodeRattachement, CRLF,
                         p.IdOrganisme, p.LibelleGPS, p.IdEntite, p.LibelleBIC, p.LibelleIBAN, CRLF, p.ModePaiement,
                         CRLF, p.SIRETPayer, CRLF});
    }
    for (int i = 0; i < TailleListeEditiques(); ++i) {
        const TNoeudEditique& e = RecupererEditique(i);
        texte += Format(u"-Editique : %s - %s - %s - %s - %s%s"_s,
                        {e.AdresseMail, e.AdresseTelephone, e.CodeGPS, e.LibelleGPS, e.AdresseWeb, CRLF});
    }
    return texte;
}

TLectureNE_AA::TLectureNE_AA(const QString& Chemin)
{
    Construire(Chemin);
}

TLectureNE_AA::~TLectureNE_AA() = default;

void TLectureNE_AA::AjouterCRE(const QString& Texte)
{
    // The reader is fully built before it is stored, so a text that cannot be read throws and
    // leaves no entry in the list.
    FListeCRM.push_back(std::make_unique<TLectureNE_AA_CRE>(Texte));
}

void TLectureNE_AA::InterpreterXML()
{
    for (const QDomElement& enveloppe : Descendants(Racine(), u"enveloppe"_s))
        for (const QDomElement& crm : Descendants(Requis(enveloppe, u"enveloppeContenu"_s), u"crm"_s)) {
            const QString type = Texte(crm, u"crmMetaDonnees/codeTypeCRM"_s);
            // The comparison is exact, and a type other than CRE or NOT is passed over without a
            // trace.
            if (type == u"CRE"_s)
                AjouterCRE(Texte(crm, u"crmContenu/contenu"_s));
            else if (type == u"NOT"_s)
                FPresenceRetourNOT = true;
        }
}

QString TLectureNE_AA::Serialize() const
{
    QString texte;
    for (const auto& cre : FListeCRM)
        texte += cre->Serialize();
    return texte;
}
