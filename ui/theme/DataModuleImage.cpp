/*
 * Turns the image numbers of the DSN screens into icon names and leaves the drawing to the current
 * theme's icon set. The picture methods look their index up through NomIcone and take an empty
 * name as no picture, so an unknown index gives a null result or draws nothing. No picture is kept
 * here: the set is asked for again at each call, which is how a theme change takes effect.
 */
#include "ui/theme/DataModuleImage.h"

#include "ui/theme/DataModuleTheme.h"

#include <QPainter>
#include <QRect>

#include <memory>

namespace {

struct TIndexImage
{
    int Index;
    const char* Nom;
};

// The indexes the DSN screens use, each to its icon of the icon table. The
// tree's node kinds come first (0 to 21, 51), then the frames' and the
// window's buttons.
constexpr TIndexImage Images[] = {
    {0, "DSN\\Entreprise"},
    {1, "DSN\\Etablissement"},
    {2, "DSN\\Salarie"},
    {3, "DSN\\Contrat_termine"},
    {4, "DSN\\Contrat"},
    {5, "DSN\\Arret_de_travail"},
    {6, "DSN\\Contrat_exclu"},
    {7, "DSN\\Caisse_retraite"},
    {8, "DSN\\Bordereau_URSSAF"},
    {9, "DSN\\Versement"},
    {10, "DSN\\Cahier_technique_rubrique"},
    {11, "DSN\\Destinataire"},
    {12, "DSN\\Caisse_MSA"},
    {13, "DSN\\Caisse_conges"},
    {14, "DSN\\Caisse_emploi"},
    {15, "DSN\\Versements_OPS"},
    {16, "DSN\\Organisme_complementaire"},
    {17, "DSN\\Organismes_protection"},
    {18, "DSN\\Contacts"},
    {19, "DSN\\Donnees_fiscales"},
    {20, "DSN\\Titres"},
    {21, "DSN\\Honoraires"},
    {24, "DSN\\Fermer"},
    {29, "DSN\\Cahier_technique"},
    {30, "DSN\\Imprimer"},
    {31, "DSN\\Supprimer"},
    {32, "DSN\\Exclure"},
    {33, "DSN\\Inclure"},
    {34, "DSN\\Valeur_saisie"},
    {35, "DSN\\Suivant"},
    {36, "DSN\\Precedent"},
    {37, "DSN\\Controler"},
    {38, "DSN\\Erreur"},
    {39, "DSN\\Aide"},
    {40, "DSN\\Aide"},
    {44, "DSN\\Ajouter"},
    {49, "DSN\\Modifier"},
    {50, "DSN\\Composants_versement"},
    {51, "DSN\\Arret_de_travail"},
};

// Ask again at each use: a kept reference would still name the old set after a theme change, and
// would dangle once the theme module is freed.
const TCollectionIcones& Collection()
{
    return TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection();
}

std::unique_ptr<TDataModuleImage>& Instance()
{
    static std::unique_ptr<TDataModuleImage> instance;
    return instance;
}

} // namespace

QString TImageListGlob::NomIcone(int Index)
{
    for (const TIndexImage& i : Images)
        if (i.Index == Index)
            return QString::fromLatin1(i.Nom);
    return QString();
}

// The order is simply that of the table, with no sort, so a new row must go in at its numeric
// place.
std::vector<int> TImageListGlob::Index()
{
    std::vector<int> index;
    for (const TIndexImage& i : Images)
        index.push_back(i.Index);
    return index;
}

// The icon carries its own copy of the set, so one obtained before a theme change keeps its old
// pictures.
QIcon TImageListGlob::Icone(int Index) const
{
    const QString nom = NomIcone(Index);
    return nom.isEmpty() ? QIcon() : Collection().Icone(nom);
}

QPixmap TImageListGlob::Pixmap(int Index, int Taille, const QWidget* Widget) const
{
    const QString nom = NomIcone(Index);
    return nom.isEmpty() ? QPixmap() : Collection().Pixmap(nom, Taille, Taille, Widget);
}

void TImageListGlob::Dessiner(QPainter& Canvas, const QRect& Cible, int Index, int Taille) const
{
    const QString nom = NomIcone(Index);
    if (nom.isEmpty())
        return;
    // The square shrinks to fit a small target: at 16, a 40 x 10 target gives a side of 10, placed
    // 15 from the left and 0 from the top.
    const int cote = qMin(Taille, qMin(Cible.width(), Cible.height()));
    const QRect carre(Cible.x() + (Cible.width() - cote) / 2, Cible.y() + (Cible.height() - cote) / 2, cote, cote);
    Collection().Dessiner(Canvas, carre, nom);
}

TDataModuleImage* TDataModuleImage::ObtenirInstance()
{
    if (!Instance())
        Instance().reset(new TDataModuleImage());
    return Instance().get();
}

void TDataModuleImage::LibererInstance()
{
    // Pointers and list references handed out earlier dangle from here on; a later ObtenirInstance
    // makes a new module.
    Instance().reset();
}

bool TDataModuleImage::Existe()
{
    return Instance() != nullptr;
}

const TImageListGlob& ImageListGlob()
{
    return TDataModuleImage::ObtenirInstance()->ImageListGlob();
}
