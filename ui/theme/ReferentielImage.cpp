/*
 * Keeps one image per caption in a map and finds it again from a button's raw caption. The
 * registry starts empty, so Charger has to run before the table's captions can be found; it stores
 * its rows through Ajouter. Both storing and lookup fold case, but only lookup strips the
 * caption's punctuation.
 */
#include "ui/theme/ReferentielImage.h"

#include "ui/theme/IconesTheme.h"

namespace {

// Captions already normalised (lower case, no "&", no ".").
constexpr TReferentielImage::TLibelleImage Table[] = {
    {"activer", "Commun\\Activer"},
    {"actualiser", "Commun\\Rafraichir"},
    {"ajout", "Commun\\Ajouter"},
    {"ajouter", "Commun\\Ajouter"},
    {"annuler", "Commun\\Annuler"},
    {"aperçu", "Commun\\Apercu"},
    {"chercher", "Commun\\Chercher"},
    {"coller", "Commun\\Coller"},
    {"copier", "Commun\\Copier"},
    {"continuer", "Commun\\Continuer"},
    {"couper", "Commun\\Couper"},
    {"déplier", "Commun\\Deplier"},
    {"détail", "Commun\\Detail"},
    {"désactiver", "Commun\\Desactiver"},
    {"désélection", "Dareze\\Retirer_Tout"},
    {"dossier", "Commun\\Informations_du_dossier"},
    {"ecriture", "Dareze\\Ecriture"},
    {"ecritures", "Dareze\\Ecriture"},
    {"edition", "Commun\\Imprimer"},
    {"editions", "Commun\\Imprimer"},
    {"effacer", "Commun\\Supprimer"},
    {"exporter", "Commun\\Exporter"},
    {"fermer", "Commun\\Sortir"},
    {"filtrer", "Commun\\Filtrer"},
    {"ged", "Commun\\GED"},
    {"générer", "Commun\\Generer"},
    {"importer", "Commun\\Importer"},
    {"impression", "Commun\\Imprimer"},
    {"imprimer", "Commun\\Imprimer"},
    {"insérer", "Commun\\Inserer_champ"},
    {"ok", "Commun\\Ok_Selectionner"},
    {"oui", "Commun\\Ok_Selectionner"},
    {"paramètres", "Commun\\Parametres"},
    {"plier", "Commun\\Replier"},
    {"modifier", "Commun\\Modifier"},
    {"non", "Commun\\Annuler"},
    {"notes", "Dareze\\Note"},
    {"quitter", "Commun\\Sortir"},
    {"rafraîchir", "Commun\\Rafraichir"},
    {"rafraichir", "Commun\\Rafraichir"},
    {"rechercher", "Commun\\Chercher"},
    {"replier", "Commun\\Replier"},
    {"saisir", "Commun\\Saisie"},
    {"saisie", "Commun\\Saisie"},
    {"sélection", "Commun\\Ok_Selectionner"},
    {"suppr écr", "Dareze\\Supprimer_ecriture"},
    {"supprimer", "Commun\\Supprimer"},
    {"transférer", "Commun\\Transferer"},
    {"visu écr", "Commun\\Apercu"},
    {"visualiser", "Commun\\Apercu"},
    {"valider", "Commun\\Ok_Selectionner"},
    {"visu ecr", "Commun\\Apercu"},
    {"suppr ecr", "Dareze\\Supprimer_ecriture"},
};

} // namespace

QString TReferentielImage::Normaliser(const QString& Libelle)
{
    QString s = Libelle;
    // Only A to Z change here, by the ASCII distance of 32: "&DÉTAIL" ends as "dÉtail", and
    // TrouverImage lowers the accented letter afterwards.
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    // Both signs go wherever they stand, while spaces stay: "Imprimer ..." keeps its last space
    // and matches no row.
    s.remove(u'&');
    s.remove(u'.');
    return s;
}

void TReferentielImage::Ajouter(const QString& Libelle, const QImage& Image)
{
    // The caption must come already normalised: a key holding "&" or "." could not be reached by
    // TrouverImage.
    const QString cle = Libelle.toLower();
    // QMap::insert would replace the earlier image, hence the test. A null image occupies its
    // caption too.
    if (!FImages.contains(cle))
        FImages.insert(cle, Image);
}

QImage TReferentielImage::TrouverImage(const QString& Libelle) const
{
    return FImages.value(Normaliser(Libelle).toLower());
}

void TReferentielImage::Charger(const TCollectionIcones& Collection)
{
    // Ajouter keeps the first image of a caption, so without this the icons of the previous theme
    // would remain.
    Vider();
    // Accents are not folded, which is why the table holds both "suppr écr" and "suppr ecr".
    for (const TLibelleImage& l : Table)
        Ajouter(QString::fromUtf8(l.Libelle), Collection.Image(QString::fromLatin1(l.Icone), 20, 20));
}

const TReferentielImage::TLibelleImage* TReferentielImage::LibellesImages(int& Nombre)
{
    // The array has no end marker, so the caller needs this count. The rows are static and must
    // not be freed.
    Nombre = static_cast<int>(std::size(Table));
    return Table;
}

TReferentielImage& ReferentielImage()
{
    static TReferentielImage referentiel;
    return referentiel;
}
