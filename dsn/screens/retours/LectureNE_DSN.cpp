/*
 * Turns a return report into two optional object trees, one for the sending and one for the
 * declaration, and renders them as French text. InterpreterXML reads the root's attributes, then
 * creates a part only if its element exists and lets the static Lire methods fill it from the top
 * down. LireAnomalie and LireSalarie are shared by several branches, so a change there touches
 * more than one list. Serialize goes down the same trees and joins the pieces, each of which ends
 * its own lines.
 */
#include "dsn/screens/retours/LectureNE_DSN.h"

#include "foundation/runtime/SysUtils.h"

using namespace Qt::StringLiterals;

namespace {

const QString CRLF = u"\r\n"_s;

} // namespace

QString TSalarieIdentification::Serialize() const
{
    // NIR wins when both numbers are present. With an empty NIR, NTT N1, Petit, Anne and rate 5.2,
    // the line is "--Salarié N1 : Petit Anne - Taux : 5.2". NomUsage and Matricule are stored but
    // not rendered.
    return Format(u"--Salarié %s : %s %s - Taux : %s%s"_s,
                  {NIR.isEmpty() ? NTT : NIR, NomFamille, Prenom, TauxImpositionPAS, CRLF});
}

QString TContratIdentification::Serialize() const
{
    // The date is formatted here, at rendering; the field itself keeps the report's own form.
    return Format(u"--Contrat numéro %s à partir du %s%s"_s,
                  {NumeroContrat, TLectureNE::FormatterDateDSN(DateDebutContrat), CRLF});
}

QString TBaseAnomalie::Serialize() const
{
    return Format(u"%sAnomalie %s (%s) : \"%s\"%s%s%s"_s,
                  {CRLF, Code, AnoBloquante ? u"Bloquante"_s : u"Non Bloquante"_s, MessageAno,
                   NumeroLigne.isEmpty() ? QString() : u" à la ligne "_s + NumeroLigne,
                   NombreAno.isEmpty() ? QString() : u" ("_s + NombreAno + u" erreur(s) identique(s))"_s, CRLF});
}

QString TDeclarationAnomalie::Serialize() const
{
    // The qualified name is needed: a plain Serialize() would be virtual and call this same method
    // without end.
    QString texte = TBaseAnomalie::Serialize();
    for (int i = 0; i < TailleListeSalarie(); ++i)
        texte += RecupererSalarie(i).Serialize();
    for (int i = 0; i < TailleListeContrat(); ++i)
        texte += RecupererContrat(i).Serialize();
    return texte;
}

QString TDeclarationBilan::Serialize() const
{
    QString texte;
    for (int i = 0; i < TailleListeSalarie(); ++i)
        texte += RecupererSalarie(i).Serialize();
    return texte;
}

QString TInfosEnvoi::Serialize() const
{
    QString texte;
    // The flow id, sender and state are left out of the text; a sending without anomalies renders
    // as an empty string.
    for (int i = 0; i < TailleListeEnvoiAno(); ++i)
        texte += RecupererEnvoiAno(i).Serialize();
    return texte;
}

QString TInfosDeclaration::Serialize() const
{
    QString texte;
    for (int i = 0; i < TailleListeDeclaBilan(); ++i)
        texte += RecupererDeclaBilan(i).Serialize();
    for (int i = 0; i < TailleListeDeclaAno(); ++i)
        texte += RecupererDeclaAno(i).Serialize();
    return texte;
}

TLectureNE_DSN::TLectureNE_DSN(const QString& Chemin)
{
    Construire(Chemin);
}

TLectureNE_DSN::~TLectureNE_DSN() = default;

QString TLectureNE_DSN::Serialize() const
{
    // A part missing from the report is a null pointer and contributes nothing.
    return (FInfosEnvoi ? FInfosEnvoi->Serialize() : QString()) + (FInfosDecla ? FInfosDecla->Serialize() : QString());
}

void TLectureNE_DSN::InterpreterXML()
{
    const QDomElement racine = Racine();
    FIdentifiantCRM = LireAttribut(racine, u"identifiant"_s);
    // Stored in lower case, so callers must compare TypeCRM with lower-case words; the identifier
    // keeps its case.
    FTypeCRM = LireAttribut(racine, u"type"_s).toLower();
    const QList<QDomElement> envois = Descendants(racine, u"envoi"_s);
    if (!envois.isEmpty()) {
        // Created only when the element exists, so that a null pointer means "no such part" and an
        // empty object means "part without content". Further envoi elements after the first are
        // ignored.
        FInfosEnvoi = std::make_unique<TInfosEnvoi>();
        LireEnvoi(envois.first(), *FInfosEnvoi);
    }
    const QList<QDomElement> declarations = Descendants(racine, u"declaration"_s);
    if (!declarations.isEmpty()) {
        FInfosDecla = std::make_unique<TInfosDeclaration>();
        LireDeclaration(declarations.first(), *FInfosDecla);
    }
}

void TLectureNE_DSN::LireEnvoi(const QDomElement& Element, TInfosEnvoi& Envoi)
{
    Envoi.IdFlux = Texte(Element, u"envoi_identification/idflux"_s);
    Envoi.SIRETEmetteur = Texte(Element, u"envoi_identification/emetteur_siret"_s);
    Envoi.EtatEnvoiCle = Texte(Element, u"envoi_bilan/envoi_etat"_s);
    // A send anomaly concerns the sending as a whole: never employees.
    for (const QDomElement& e : Enfants(Element, u"envoi_anomalie"_s))
        LireAnomalie(e, Envoi.AjouterEnvoiAno());
}

void TLectureNE_DSN::LireDeclaration(const QDomElement& Element, TInfosDeclaration& Decla)
{
    Decla.EtatDeclarationCle = Texte(Element, u"declaration_bilan/etat"_s);
    Decla.SIREN = Texte(Element, u"declaration_identification/SIREN"_s);
    for (const QDomElement& b : Enfants(Element, u"declaration_bilan"_s)) {
        // The reference points into the list of Decla, so the employees read below land directly
        // in the stored entry.
        TDeclarationBilan& bilan = Decla.AjouterDeclaBilan();
        for (const QDomElement& s : Enfants(b, u"salarie"_s))
            LireSalarie(s, bilan.AjouterSalarie());
    }
    for (const QDomElement& a : Enfants(Element, u"declaration_anomalie"_s)) {
        TDeclarationAnomalie& anomalie = Decla.AjouterDeclaAno();
        // The common description goes through the base type, as for a send anomaly; the employees
        // and contracts are then added by LireEnvironnement, which needs the derived type.
        LireAnomalie(a, anomalie);
        LireEnvironnement(a, anomalie);
    }
}

void TLectureNE_DSN::LireAnomalie(const QDomElement& Element, TBaseAnomalie& Anomalie)
{
    Anomalie.Code = Texte(Element, u"description/code"_s);
    // Exact match: a missing category, or one in another case, leaves the anomaly non-blocking.
    Anomalie.AnoBloquante = Texte(Element, u"description/categorie"_s) == u"bloquant"_s;
    Anomalie.MessageAno = Texte(Element, u"description/message"_s);
    Anomalie.NumeroLigne = Texte(Element, u"description/numero_ligne"_s);
    Anomalie.NombreAno = Texte(Element, u"description/nombre"_s);
}

void TLectureNE_DSN::LireEnvironnement(const QDomElement& Element, TDeclarationAnomalie& Anomalie)
{
    // The environments are flattened into two separate lists. With two environments of one
    // employee and one contract each, the anomaly holds two employees and two contracts, and which
    // contract stood beside which employee is no longer recorded.
    const QList<QDomElement> environnements = Enfants(Element, u"environnement"_s);
    for (const QDomElement& env : environnements)
        for (const QDomElement& s : Enfants(env, u"salarie"_s))
            LireSalarie(s, Anomalie.AjouterSalarie());
    for (const QDomElement& env : environnements)
        for (const QDomElement& c : Enfants(env, u"contrat"_s))
            LireContrat(c, Anomalie.AjouterContrat());
}

void TLectureNE_DSN::LireSalarie(const QDomElement& Element, TSalarieIdentification& Salarie)
{
    Salarie.NIR = Texte(Element, u"NIR"_s);
    Salarie.NTT = Texte(Element, u"NTT"_s);
    Salarie.NomFamille = Texte(Element, u"nom_famille"_s);
    Salarie.NomUsage = Texte(Element, u"nom_usage"_s);
    Salarie.Prenom = Texte(Element, u"prenoms"_s);
    Salarie.Matricule = Texte(Element, u"matricule"_s);
    Salarie.TauxImpositionPAS = Texte(Element, u"taux_imposition_PAS"_s);
}

void TLectureNE_DSN::LireContrat(const QDomElement& Element, TContratIdentification& Contrat)
{
    Contrat.DateDebutContrat = Texte(Element, u"date_debut_contrat"_s);
    Contrat.NumeroContrat = Texte(Element, u"numero_contrat"_s);
}
