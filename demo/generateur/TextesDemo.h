#pragma once
// Names, streets and towns of the demo, drawn from short fixed lists.

#include "demo/generateur/AleaDemo.h"

#include <QString>

namespace TextesDemo {

QString RaisonSociale(TAleaDemo& A, int Index);
QString Nom(TAleaDemo& A);
QString Prenom(TAleaDemo& A, bool Femme);
// L'Haÿ-les-Roses when Imposee, else a town of the list.
void Adresse(TAleaDemo& A, bool Imposee, QString& Rue, QString& CodePostal, QString& Ville);
QString Emploi(TAleaDemo& A);

} // namespace TextesDemo
