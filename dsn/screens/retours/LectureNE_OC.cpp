/*
 * Reads a report whose data sit in attributes: the root gives the flow and the type, its
 * Declaration children give the bodies and codes, and their RetourMetier children give the
 * detailed returns. InterpreterXML fills this tree in one pass, in document order. Serialize then
 * walks it from the top, the reader calling the declarations and these calling their returns. The
 * acceptance code is kept as a number and turned into words only at rendering.
 */
#include "dsn/screens/retours/LectureNE_OC.h"

#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELChaine.h"

using namespace Qt::StringLiterals;

namespace {

const QString CRLF = u"\r\n"_s;

int Entier(const QDomElement& Element, const QString& Nom)
{
    // Reads an attribute, where the other fields of this report are kept as text without
    // conversion.
    return QELChaine::ConvertirEnEntier(TLectureNE::LireAttribut(Element, Nom), true);
}

} // namespace

QString TNoeudDeclaration::LibelleCodeRetour(int Code)
{
    // Takes a plain int and not the enum, because a report can carry a code the enum does not
    // know: 7 gives "7 - Code retour inconnu."
    switch (Code) {
    case crdAcceptee: return u"0 - Acceptée."_s;
    case crdAccepteeErreursNonBloquantes: return u"1 - Acceptée mais présence d'erreurs non bloquantes."_s;
    case crdPartiellementAcceptee:
        return u"2 - Declaration partiellement acceptée : présence d'éléments en anomalie non acceptés."_s;
    case crdRefusee: return u"3 - Refusée."_s;
    default: return QString::number(Code) + u" - Code retour inconnu."_s;
    }
}

QString TNoeudDeclaration::Serialize() const
{
    // Eleven placeholders for eleven arguments. NbSal is text and so takes %s; the code is passed
    // through LibelleCodeRetour, which already includes the number.
    QString texte = Format(u"-- Declaration%sCode OC : %s%sCode délégataire : %s%sNombre de salariés dans la "
                           "déclaration : %s%sCodeRetour : %s%sComplement de code retour : %s%s"_s,
                           {CRLF, CodeOc, CRLF, CodeDeleg, CRLF, NbSal, CRLF, LibelleCodeRetour(CodeRetour), CRLF,
                            ComplementRetour, CRLF});
    for (int i = 0; i < TailleListeRetoursMetier(); ++i)
        texte += RecupererRetourMetier(i).Serialize();
    return texte;
}

QString TNoeudRetourMetier::Serialize() const
{
    // The arguments are laid out in pairs of a line end and a value, the line end closing the line
    // before. LibelleCodeRetour here is this class's text field, not the static method of
    // TNoeudDeclaration. The last value is an int, hence the single %d: 23 arguments in all.
    return Format(u"-- Retour metier%sCode retour : %s%sLibellé du code retour : %s%sDescription du retour : "
                  "%s%sRubrique à l'origine du retour : %s%sLibellé de cette rubrique : %s%sValeur de cette "
                  "rubrique : %s%sLibellé de la valeur : %s%sValeur corrigée ou attendue : %s%sLibellé de la "
                  "valeur corrigée : %s%sDate : %s%sNombre d'erreurs similaires : %d%s"_s,
                  {CRLF, CodeRetour,
                   CRLF, LibelleCodeRetour,
                   CRLF, DescriptionRetour,
                   CRLF, RubriqueRetour,
                   CRLF, LibelleRubriqueRetour,
                   CRLF, ValeurRubrique,
                   CRLF, LibelleValeurRubrique,
                   CRLF, ValeurCorrigeeAttendue,
                   CRLF, LibelleValeurAttendue,
                   CRLF, DateEvenement,
                   CRLF, NbErreursSimilaires,
                   CRLF});
}

TLectureNE_OC::TLectureNE_OC(const QString& Chemin)
{
    Construire(Chemin);
}

TLectureNE_OC::~TLectureNE_OC() = default;

QString TLectureNE_OC::Serialize() const
{
    // These two lines appear even when the report has no declaration.
    QString texte = Format(u"Id Flux : %s%sType de CRM : %s%s"_s, {FIdFlux, CRLF, FTypeCRM, CRLF});
    for (int i = 0; i < TailleListeDeclaration(); ++i)
        texte += RecupererNoeudDeclaration(i).Serialize();
    return texte;
}

void TLectureNE_OC::InterpreterXML()
{
    const QDomElement racine = Racine();
    FIdFlux = LireAttribut(racine, u"IdEnvoi"_s);
    // Kept in the case found in the report, so a comparison must allow for it.
    FTypeCRM = LireAttribut(racine, u"TypCRM"_s);
    for (const QDomElement& d : Enfants(racine, u"Declaration"_s)) {
        // The entry is in the list before its fields are read; the reference fills it in place.
        TNoeudDeclaration& decla = FListeDeclaration.Ajouter();
        decla.CodeOc = LireAttribut(d, u"CodeOC"_s);
        decla.CodeDeleg = LireAttribut(d, u"CodeDELEG"_s);
        decla.NbSal = LireAttribut(d, u"NbSalDecla"_s);
        decla.ComplementRetour = LireAttribut(d, u"ComplementRetourDecla"_s);
        // Stored without a range check, which is how an unknown code reaches LibelleCodeRetour.
        decla.CodeRetour = Entier(d, u"CodeRetourDecla"_s);
        // The returns are read from their own declaration, so each stays attached to the one it
        // concerns.
        for (const QDomElement& r : Enfants(d, u"RetourMetier"_s)) {
            TNoeudRetourMetier& retour = decla.AjouterRetourMetier();
            retour.NbErreursSimilaires = Entier(r, u"NbErreursSimilaires"_s);
            retour.CodeRetour = LireAttribut(r, u"CodeRetourMetier"_s);
            retour.LibelleCodeRetour = LireAttribut(r, u"LibelCodeRetourMetier"_s);
            retour.DescriptionRetour = LireAttribut(r, u"DescriptionRetour"_s);
            retour.RubriqueRetour = LireAttribut(r, u"RubriqueBlocRetour"_s);
            retour.LibelleRubriqueRetour = LireAttribut(r, u"LibelRubBlocRetour"_s);
            retour.ValeurRubrique = LireAttribut(r, u"ValeurRubriqueErreur"_s);
            retour.LibelleValeurRubrique = LireAttribut(r, u"LibelValRubriqueErreur"_s);
            // The attribute speaks of an added value and the field of an expected one; they are
            // the same datum.
            retour.ValeurCorrigeeAttendue = LireAttribut(r, u"ValeurCorrigeeAjoutee"_s);
            retour.LibelleValeurAttendue = LireAttribut(r, u"LibelValCorrigeeAjoutee"_s);
            retour.DateEvenement = LireAttribut(r, u"DateEvt"_s);
        }
    }
}
