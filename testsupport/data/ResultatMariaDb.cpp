/*
 * Copies the column names and then the rows of an open statement into a result, a SQL null
 * becoming an invalid QVariant so that it differs from an empty text.
 */
#include "testsupport/data/ResultatMariaDb.h"

namespace qeltest {

TResultatFactice LireMariaDb(TQELConnexionMySQL& Connexion, const QString& Requete)
{
    TResultatFactice r;
    const std::unique_ptr<TQELLectureMySQL> lecture = Connexion.Ouvrir(Requete);
    for (int c = 0; c < lecture->NbColonnes(); ++c)
        r.Colonnes << lecture->Colonne(c).Nom;
    while (lecture->Suivant()) {
        QVariantList ligne;
        for (int c = 0; c < lecture->NbColonnes(); ++c)
            ligne << (lecture->EstNull(c) ? QVariant() : QVariant(lecture->Texte(c)));
        r.Lignes << ligne;
    }
    lecture->Terminer();
    return r;
}

} // namespace qeltest
