#pragma once
// The designer's component classes: what a creation tool arms, what the
// clipboard records beside a copied record, what the selection by type
// compares. Each class has the name the clipboard keeps, the record type it
// is written as and a maker; the derived shapes and the inverted label are
// classes of their own on the sheet although they are written as plain
// shapes and labels. The type names shown in the status bar are here too.

#include "reports/engine/EnregistrementsVEQ.h"

#include <QString>

#include <memory>
#include <typeinfo>

class TCComposant;

struct TClasseComposant
{
    const char* Nom;
    TTypeEnreg Type;
    const std::type_info* Info;
    std::unique_ptr<TCComposant> (*Creer)();
};
// A component class; nullptr stands for none (the selection tool).
using TCClass = const TClasseComposant*;

namespace ClassesComposants {

// By name ("TCLabel", "TCCercle"...); nullptr when unknown.
TCClass Classe(const QString& Nom);
// The class the component is exactly an instance of; a class of the file
// format's type when the exact one is not listed.
TCClass ClasseDe(const TCComposant& C);
// The class a record type is read back as.
TCClass ClasseType(TTypeEnreg Type);
std::unique_ptr<TCComposant> Creer(TCClass Classe);
// Exactly that class.
bool EstDeClasse(const TCComposant& C, TCClass Classe);
// "Indefini", "Label normal", ... by record type.
QString NomType(TTypeEnreg Type);

} // namespace ClassesComposants
