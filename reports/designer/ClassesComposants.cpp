/*
 * Keeps one static table of the component classes and answers lookups in it by name, by exact C++
 * type or by record type. A TCClass is a pointer into that table, so it stays valid for the whole
 * run, nobody frees it, and two can be compared by address. Creation goes through the maker stored
 * in each entry.
 */
#include "reports/designer/ClassesComposants.h"

#include "reports/engine/CBande.h"
#include "reports/engine/CBouton.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CChart.h"
#include "reports/engine/CCommentaire.h"
#include "reports/engine/CFormesDerivees.h"
#include "reports/engine/CImage.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/CLabelCourt.h"
#include "reports/engine/COle.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/CXLabel.h"

#include <iterator>

namespace {

// Gives each class a plain function whose address fits the Creer field; T needs a default
// constructor.
template <typename T>
std::unique_ptr<TCComposant> Fabriquer()
{
    return std::make_unique<T>();
}

// Keeping the address of typeid(T) is sound, as type_info objects live until the program ends.
template <typename T>
TClasseComposant Entree(const char* Nom, TTypeEnreg Type)
{
    return {Nom, Type, &typeid(T), &Fabriquer<T>};
}

// The plain class of each record type comes first.
const TClasseComposant Classes[] = {
    Entree<TCLabel>("TCLabel", teLabel),
    Entree<TCShape>("TCShape", teShape),
    Entree<TCImage>("TCImage", teImage),
    Entree<TCXLabel>("TCXLabel", teXLabel),
    Entree<TCBande>("TCBande", teBande),
    Entree<TCRubrique>("TCRubrique", teRubrique),
    Entree<TCRupture>("TCRupture", teRupture),
    Entree<TCCalcul>("TCCalcul", teCalcul),
    Entree<TCChart>("TCChart", teChart),
    Entree<TCSysteme>("TCSysteme", teSysteme),
    Entree<TCLabelCourt>("TCLabelCourt", teLabelCourt),
    Entree<TCCalculDyna>("TCCalculDyna", teCalculDyna),
    Entree<TCDyna>("TCDyna", teDyna),
    Entree<TCCommentaire>("TCCommentaire", teCommentaire),
    Entree<TCLigneDer>("TCLigneDer", teLigneDer),
    Entree<TCBouton>("TCBouton", teBouton),
    Entree<TCOle>("TCOle", teOle),
    Entree<TCLabelReverse>("TCLabelReverse", teLabel),
    Entree<TCRRect>("TCRRect", teShape),
    Entree<TCCercle>("TCCercle", teShape),
    Entree<TCVGLigne>("TCVGLigne", teShape),
    Entree<TCVDLigne>("TCVDLigne", teShape),
    Entree<TCHHLigne>("TCHHLigne", teShape),
    Entree<TCHBLigne>("TCHBLigne", teShape),
    Entree<TCGDLigne>("TCGDLigne", teShape),
    Entree<TCDGLigne>("TCDGLigne", teShape),
    Entree<TCHGArc>("TCHGArc", teShape),
    Entree<TCHDArc>("TCHDArc", teShape),
    Entree<TCBDArc>("TCBDArc", teShape),
    Entree<TCBGArc>("TCBGArc", teShape),
    Entree<TCPoints>("TCPoints", teShape),
};

} // namespace

namespace ClassesComposants {

TCClass Classe(const QString& Nom)
{
    for (const TClasseComposant& c : Classes)
        if (Nom == QLatin1String(c.Nom))
            return &c;
    return nullptr;
}

// typeid looks at the object's real class, so a TCCercle finds its own entry and not TCShape,
// although both are teShape. An unlisted class falls back on its record type.
TCClass ClasseDe(const TCComposant& C)
{
    for (const TClasseComposant& c : Classes)
        if (*c.Info == typeid(C))
            return &c;
    return ClasseType(C.TypeEnreg());
}

// The first match wins, so the table's order decides: teShape gives TCShape and teLabel gives
// TCLabel, never TCLabelReverse.
TCClass ClasseType(TTypeEnreg Type)
{
    for (const TClasseComposant& c : Classes)
        if (c.Type == Type)
            return &c;
    return nullptr;
}

// No class gives a null pointer, and the caller owns what is made.
std::unique_ptr<TCComposant> Creer(TCClass Classe)
{
    return Classe ? Classe->Creer() : nullptr;
}

// Inheritance does not count: a TCCercle is not of class TCShape here. A null class matches
// nothing.
bool EstDeClasse(const TCComposant& C, TCClass Classe)
{
    return Classe && *Classe->Info == typeid(C);
}

// Indexed by the value of the record type, so the names must follow the order of TTypeEnreg: 0
// gives "Indefini", 17 "Liaison OLE". The assertion catches a missing name but not a swapped one.
// A value out of range gives an empty string.
QString NomType(TTypeEnreg Type)
{
    static const char* const Noms[] = {
        "Indefini", "Label normal", "Forme géometrique", "Image", "Label orientable", "Bande", "Rubrique",
        "Bande de rupture", "Champ de calcul", "Graphique", "Champ système", "Label court",
        "Champ de calcul dynamique", "Champ dynamique", "Commentaires", "Dernière ligne détail", "Bouton",
        "Liaison OLE"};
    static_assert(std::size(Noms) == TypeEnregMax + 1);
    const int i = static_cast<int>(Type);
    return i >= 0 && i <= TypeEnregMax ? QString::fromUtf8(Noms[i]) : QString();
}

} // namespace ClassesComposants
