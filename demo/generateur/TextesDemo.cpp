/*
 * Supplies the demo's company names, people, addresses and jobs by picking from constant lists.
 * Each function draws from the generator its caller passes in and keeps no state of its own, so
 * what comes out depends on that generator and on the calls made to it before. Some entries hold
 * accents, apostrophes, spaces or double quotes on purpose, and code that writes them must cope
 * with these.
 */
#include "demo/generateur/TextesDemo.h"

namespace TextesDemo {

namespace {

// Serves both people and companies.
const QStringList Noms = {"Martin",   "Bernard", "Dubois",  "Thomas",   "Robert",   "Richard",  "Petit",   "Durand",
                          "Leroy",    "Moreau",  "Simon",   "Laurent",  "Lefèvre",  "Michel",   "Garcia",  "David",
                          "Bertrand", "Roux",    "Vincent", "Fournier", "Morel",    "Girard",   "André",   "Lefebvre",
                          "Mercier",  "Dupont",  "Lambert", "Bonnet",   "François", "Martinez", "N'Diaye", "Le Gall"};
const QStringList PrenomsF = {"Camille", "Léa",   "Manon",  "Chloé", "Inès",   "Sarah",
                              "Julie",   "Anaïs", "Hélène", "Zoé",   "Émilie", "Agathe"};
const QStringList PrenomsH = {"Lucas",  "Hugo", "Louis",   "Gabriel", "Arthur", "Jules",
                              "Nathan", "Théo", "Raphaël", "Noé",     "Jérôme", "François"};
const QStringList Activites = {"Boulangerie", "Garage",     "Cabinet",    "Transports", "Menuiserie",
                               "Pharmacie",   "Imprimerie", "Fromagerie", "Librairie",  "Plomberie"};
const QStringList Rues = {"rue de la République", "avenue Jean Jaurès", "place de l'Église", "rue Victor Hugo",
                          "boulevard Pasteur",    "chemin des Vignes",  "rue du Moulin",     "allée des Tilleuls"};
// Both fields point to UTF-8 literals, which Adresse decodes.
struct TVille
{
    const char* CodePostal;
    const char* Nom;
};
// Postal codes are text. 97400 and 20000 are cases where the first two digits alone don't give the
// department code (974 and 2A).
const TVille Villes[] = {{"75011", "Paris"},  {"69003", "Lyon"},        {"13006", "Marseille"}, {"31000", "Toulouse"},
                         {"44000", "Nantes"}, {"67000", "Strasbourg"},  {"33000", "Bordeaux"},  {"59000", "Lille"},
                         {"35000", "Rennes"}, {"97400", "Saint-Denis"}, {"20000", "Ajaccio"},   {"29200", "Brest"}};
const QStringList Emplois = {"Vendeur",     "Comptable",
                             "Chauffeur",   "Apprenti boulanger",
                             "Secrétaire",  "Technicien de maintenance",
                             "Préparateur", "Responsable \"qualité\""};

} // namespace

// Index 0 returns before any draw, so it leaves the generator where it was. Another index gives,
// for example, "Garage Martin SARL".
QString RaisonSociale(TAleaDemo& A, int Index)
{
    // The first file carries both quote characters into every text column
    // that shows its name.
    if (Index == 0)
        return QStringLiteral("Boulangerie \"Au pain d'antan\"");
    return A.Choisir(Activites) + u' ' + A.Choisir(Noms) + QStringLiteral(" SARL");
}

// Upper-casing keeps accents and punctuation: "Lefèvre" becomes "LEFÈVRE", "N'Diaye" becomes
// "N'DIAYE". RaisonSociale uses the same list in mixed case.
QString Nom(TAleaDemo& A)
{
    return A.Choisir(Noms).toUpper();
}

QString Prenom(TAleaDemo& A, bool Femme)
{
    return A.Choisir(Femme ? PrenomsF : PrenomsH);
}

void Adresse(TAleaDemo& A, bool Imposee, QString& Rue, QString& CodePostal, QString& Ville)
{
    Rue = QString::number(A.Entier(1, 120)) + u' ' + A.Choisir(Rues);
    // The street is drawn in both cases, but an imposed town skips the town draw and so takes one
    // draw fewer from the generator.
    if (Imposee) {
        CodePostal = QStringLiteral("94240");
        Ville = QStringLiteral("L'Haÿ-les-Roses");
        return;
    }
    // The upper bound is the last valid index, 11 for the twelve towns, and follows the array when
    // a town is added.
    const TVille& v = Villes[A.Entier(0, static_cast<int>(std::size(Villes)) - 1)];
    CodePostal = QString::fromUtf8(v.CodePostal);
    Ville = QString::fromUtf8(v.Nom);
}

QString Emploi(TAleaDemo& A)
{
    return A.Choisir(Emplois);
}

} // namespace TextesDemo
