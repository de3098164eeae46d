/*
 * Finds, renders and caches the program's icons, which are SVG drawings taken from the Breeze
 * folders or, for the logos, built in memory. A request goes from the program's name to a Breeze
 * name, then to a file, to SVG bytes and to an image; pixmaps, icons and direct drawing all end in
 * the named Image method. Failure travels the same way as empty values: an unknown name or missing
 * file gives empty bytes, then a null image, and nothing is drawn. File paths and rendered images
 * are kept in static caches shared by the light and dark sets, so their keys include the set.
 */
#include "ui/theme/IconesTheme.h"

#include <QCache>
#include <QDir>
#include <QIconEngine>
#include <QMutex>
#include <QFile>
#include <QHash>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QSvgRenderer>

namespace {

struct TIcone
{
    const char* Nom;
    const char* Breeze; // empty: one of the program's own drawings
};

// The program's icon names and the Breeze icon standing for each.
constexpr TIcone TableIcones[] = {
    // Captions of the buttons
    {"Commun\\Activer", "media-playback-start"},
    {"Commun\\Rafraichir", "view-refresh"},
    {"Commun\\Ajouter", "list-add"},
    {"Commun\\Annuler", "dialog-cancel"},
    {"Commun\\Apercu", "document-preview"},
    {"Commun\\Chercher", "edit-find"},
    {"Commun\\Coller", "edit-paste"},
    {"Commun\\Copier", "edit-copy"},
    {"Commun\\Continuer", "go-next"},
    {"Commun\\Couper", "edit-cut"},
    {"Commun\\Deplier", "arrow-down-double"},
    {"Commun\\Detail", "view-list-details"},
    {"Commun\\Desactiver", "media-playback-pause"},
    {"Dareze\\Retirer_Tout", "edit-select-none"},
    {"Commun\\Informations_du_dossier", "document-properties"},
    {"Dareze\\Ecriture", "document-edit"},
    {"Commun\\Imprimer", "document-print"},
    {"Commun\\Supprimer", "edit-delete"},
    {"Commun\\Exporter", "document-export"},
    {"Commun\\Sortir", "application-exit"},
    {"Commun\\Filtrer", "view-filter"},
    {"Commun\\GED", "folder-documents"},
    {"Commun\\Generer", "run-build"},
    {"Commun\\Importer", "document-import"},
    {"Commun\\Inserer_champ", "insert-text"},
    {"Commun\\Ok_Selectionner", "dialog-ok"},
    {"Commun\\Parametres", "configure"},
    {"Commun\\Replier", "arrow-up-double"},
    {"Commun\\Modifier", "document-edit"},
    {"Dareze\\Note", "view-pim-notes"},
    {"Commun\\Saisie", "document-edit"},
    {"Dareze\\Supprimer_ecriture", "edit-table-delete-row"},
    {"Commun\\Transferer", "document-send"},
    // Sort, zoom, theme, user, arrows, pin
    {"Commun\\Tri_par_ordre_alphabetique", "view-sort-ascending"},
    {"Commun\\Tri_par_ordre_alphabetique_inverse", "view-sort-descending"},
    {"Commun\\Zoom", "zoom-in"},
    {"Dareze\\DeZoom", "zoom-out"},
    {"Commun\\Theme_sombre", "contrast"},
    {"Commun\\Utilisateur", "user"},
    {"Commun\\Precedent", "go-previous"},
    {"Commun\\Premier", "go-first"},
    {"Commun\\Dernier", "go-last"},
    {"Commun\\Suivant", "go-next"},
    {"Commun\\Bas", "go-down"},
    {"Commun\\Haut", "window-pin"},
    {"Commun\\Aide_contextuelle", "help-contextual"},
    {"Commun\\Aide", "help-contents"},
    {"Commun\\A_propos", "help-about"},
    {"Commun\\Quitter", "application-exit"},
    // The message box, one per kind
    {"Message\\Information", "dialog-information"},
    {"Message\\Avertissement", "dialog-warning"},
    {"Message\\Erreur", "dialog-error"},
    {"Message\\Confirmation", "dialog-question"},
    {"Commun\\Export_grille", "table"},
    // The console's windows
    {"Previsualisation_bulletin_pdf", "application-pdf"},
    {"Etablissement", "go-home"},
    {"Paie\\DSN", "document-send"},
    {"Salarie_present", "user-available"},
    {"Erreur_de_calcul", "state-error"},
    {"Valide", "state-ok"},
    {"En_attente", "state-pause"},
    {"Valider_les_bulletins", "dialog-ok-apply"},
    {"Paie\\Virement_salaire_effectue", "view-financial-transfer-reconcile"},
    {"Commun\\Noeud_moins", "list-remove"},
    {"Commun\\Noeud_plus", "list-add"},
    {"Paie\\DSN_creee", "document-new"},
    {"Paie\\DSN_visualisee", "document-preview"},
    {"Paie\\Salariee_presente", "user-available"},
    {"Paie\\Salarie_sorti", "user-offline"},
    {"Infobulle", "help-hint"},
    {"Document", "text-x-generic"},
    {"Informations_du_dossier", "document-properties"},
    {"Sablier", "chronometer"},
    {"MiseAJour", "state-sync"},
    // The rich-text editor's tool bars
    {"RTF\\Enregistrer", "document-save"},
    {"RTF\\Annuler", "edit-undo"},
    {"RTF\\Gras", "format-text-bold"},
    {"RTF\\Italique", "format-text-italic"},
    {"RTF\\Souligne", "format-text-underline"},
    {"RTF\\Gauche", "format-justify-left"},
    {"RTF\\Centre", "format-justify-center"},
    {"RTF\\Droite", "format-justify-right"},
    {"RTF\\Justifie", "format-justify-fill"},
    {"RTF\\Tableau", "insert-table"},
    // The declaration window's tree, frames and control results
    {"DSN\\Entreprise", "view-bank"},
    {"DSN\\Etablissement", "go-home"},
    {"DSN\\Salarie", "user"},
    {"DSN\\Contrat_termine", "document-close"},
    {"DSN\\Contrat", "document-sign"},
    {"DSN\\Arret_de_travail", "view-calendar-day"},
    {"DSN\\Contrat_exclu", "view-hidden"},
    {"DSN\\Caisse_retraite", "view-financial-account-savings"},
    {"DSN\\Bordereau_URSSAF", "view-financial-list"},
    {"DSN\\Versement", "wallet-open"},
    {"DSN\\Cahier_technique_rubrique", "document-preview"},
    {"DSN\\Destinataire", "mail-send"},
    {"DSN\\Caisse_MSA", "office-chart-pie"},
    {"DSN\\Caisse_conges", "view-calendar-day"},
    {"DSN\\Caisse_emploi", "im-user"},
    {"DSN\\Versements_OPS", "view-financial-list"},
    {"DSN\\Organisme_complementaire", "user-group-properties"},
    {"DSN\\Organismes_protection", "view-process-users"},
    {"DSN\\Contacts", "view-pim-contacts"},
    {"DSN\\Donnees_fiscales", "accessories-calculator"},
    {"DSN\\Titres", "view-certificate-sign"},
    {"DSN\\Honoraires", "x-office-address-book"},
    {"DSN\\Fermer", "application-exit"},
    {"DSN\\Cahier_technique", "help-contents"},
    {"DSN\\Imprimer", "document-print"},
    {"DSN\\Supprimer", "edit-delete"},
    {"DSN\\Exclure", "list-remove"},
    {"DSN\\Inclure", "checkmark"},
    {"DSN\\Valeur_saisie", "document-edit"},
    {"DSN\\Suivant", "go-down"},
    {"DSN\\Precedent", "go-up"},
    {"DSN\\Controler", "tools-check-spelling"},
    {"DSN\\Erreur", "state-error"},
    {"DSN\\Aide", "help-contextual"},
    {"DSN\\Ajouter", "list-add"},
    {"DSN\\Modifier", "edit-entry"},
    {"DSN\\Composants_versement", "view-list-details"},
    // Application logos: the program's own drawings
    {"LogoApp\\DAREZE", ""},
    {"LogoApp\\PAIE", ""},
    {"LogoApp\\BREVANE", ""},
    {"LogoApp\\SOLVARINE", ""},
};

// The icon numbers the program draws by index.
struct TIndexIcone
{
    int Index;
    const char* Nom;
};
constexpr TIndexIcone IndexIcones[] = {
    {1, "Commun\\Aide_contextuelle"},
    {6, "Commun\\Bas"},
    {7, "Commun\\Haut"},
    {203, "Commun\\Export_grille"},
};

// Ignores case, and the first match wins. The pointer goes into the constant table, so it stays
// valid and must not be freed; null means an unknown name.
const TIcone* Trouver(const QString& Nom)
{
    for (const TIcone& i : TableIcones)
        if (Nom.compare(QLatin1String(i.Nom), Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

// A rounded badge in the logo's colour with its initial letter.
QByteArray SvgLogo(const QString& Code)
{
    // This default colour serves PAIE and any code not tested below. The comparisons are exact, so
    // Code must arrive in upper case.
    QString couleur = QStringLiteral("#1d6fb8");
    if (Code == QLatin1String("DAREZE"))
        couleur = QStringLiteral("#13866f");
    else if (Code == QLatin1String("BREVANE"))
        couleur = QStringLiteral("#7b3fa0");
    else if (Code == QLatin1String("SOLVARINE"))
        couleur = QStringLiteral("#c0582a");
    // The shape is the same for each code: a rounded square, a white line and a dot at the line's
    // end. Code changes nothing but the fill.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\" width=\"32\" height=\"32\">"
                          "<rect x=\"1\" y=\"1\" width=\"30\" height=\"30\" rx=\"7\" fill=\"%1\"/>"
                          "<path d=\"M7 24 L13 16 L17 20 L25 9\" stroke=\"#ffffff\" stroke-width=\"3\" fill=\"none\""
                          " stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
                          "<circle cx=\"25\" cy=\"9\" r=\"2.5\" fill=\"#ffffff\"/></svg>")
        .arg(couleur)
        .toUtf8();
}

// Renders the icon at the pixel size asked for, so that it stays sharp at
// any device pixel ratio (a pixmap scaled up would blur).
class TMoteurIcone : public QIconEngine
{
public:
    // The set is copied, not referenced, so the icon does not depend on the theme module's
    // lifetime. It also stays with the set it was made from: after a theme change, callers must
    // fetch a new icon.
    TMoteurIcone(TCollectionIcones Collection, QString Nom, TColor Couleur)
        : FCollection(Collection), FNom(std::move(Nom)), FCouleur(Couleur)
    { }
    // QIcon calls this when a shared icon has to be detached; the copy keeps the same set, name
    // and colour.
    QIconEngine* clone() const override { return new TMoteurIcone(*this); }
    QString key() const override { return QStringLiteral("TMoteurIcone"); }
    // Taille is in device pixels: QIcon asks for the logical size times the
    // pixel ratio, and marks the result with the ratio itself.
    QPixmap pixmap(const QSize& Taille, QIcon::Mode Mode, QIcon::State) override
    {
        // The ratio passed is 1.0 because the size is already in device pixels. At a screen ratio
        // of 2, a 16-pixel icon arrives here as 32; passing 2 again would render 64.
        QPixmap p = FCollection.Pixmap(FNom, Taille.width(), Taille.height(), 1.0, FCouleur);
        if (Mode == QIcon::Disabled && !p.isNull()) {
            QImage pale = p.toImage();
            QPainter peintre(&pale);
            // DestinationIn keeps the picture's colours and multiplies its opacity by that of the
            // fill, 110 / 255 or about 43 %. The black of the fill has no effect. Other modes get
            // the plain picture.
            peintre.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            peintre.fillRect(pale.rect(), QColor(0, 0, 0, 110));
            // Painting must be finished before the image is converted to a pixmap.
            peintre.end();
            p = QPixmap::fromImage(pale);
        }
        return p;
    }
    void paint(QPainter* Peintre, const QRect& Rect, QIcon::Mode Mode, QIcon::State Etat) override
    {
        // Rect is in logical units, so it is scaled here before calling pixmap: 16 x 16 at a ratio
        // of 1.5 is rendered as 24 x 24 and drawn back into the same Rect.
        const qreal echelle = Peintre->device() != nullptr ? Peintre->device()->devicePixelRatioF() : 1.0;
        QPixmap p = pixmap(QSize(qRound(Rect.width() * echelle), qRound(Rect.height() * echelle)), Mode, Etat);
        p.setDevicePixelRatio(echelle);
        Peintre->drawPixmap(Rect, p);
    }
    // A vector drawing can be rendered at any size, so the size asked for is granted as it is.
    QSize actualSize(const QSize& Taille, QIcon::Mode, QIcon::State) override { return Taille; }
    // Tells whether the name is in the table, without looking for the file. An icon whose file is
    // missing is therefore not null, yet paints nothing.
    bool isNull() override { return !TCollectionIcones::Contient(FNom); }

private:
    TCollectionIcones FCollection;
    QString FNom;
    TColor FCouleur;
};

const QString RacineIcones = QStringLiteral("/usr/share/icons");
// The order is a priority: where a drawing of one size exists in two folders, the earlier folder
// wins.
const char* const Contextes[] = {"actions", "status",  "places",  "mimetypes",
                                 "apps",    "devices", "emblems", "categories"};
// Must stay ascending, since the search takes the first size that is large enough.
constexpr int Tailles[] = {16, 22, 32, 48, 64};

} // namespace

QStringList TCollectionIcones::Noms()
{
    QStringList noms;
    for (const TIcone& i : TableIcones)
        noms << QString::fromLatin1(i.Nom);
    return noms;
}

// An index outside the short table gives an empty name, which the image methods then treat as an
// unknown icon.
QString TCollectionIcones::NomIndex(int Index)
{
    for (const TIndexIcone& i : IndexIcones)
        if (i.Index == Index)
            return QString::fromLatin1(i.Nom);
    return QString();
}

bool TCollectionIcones::Contient(const QString& Nom)
{
    return Trouver(Nom) != nullptr;
}

// Empty has two meanings here: an unknown name, or one of the program's own drawings. Contient
// tells them apart.
QString TCollectionIcones::NomBreeze(const QString& Nom)
{
    const TIcone* i = Trouver(Nom);
    return i ? QString::fromLatin1(i->Breeze) : QString();
}

QString TCollectionIcones::Fichier(const QString& Nom, int Taille) const
{
    const QString breeze = NomBreeze(Nom);
    if (breeze.isEmpty())
        return QString();
    static QHash<QString, QString> cache;
    // The key uses the Breeze name, so program names that share a drawing share the entry:
    // "Commun\Modifier" and "Commun\Saisie" both lead to "document-edit".
    const QString cle = QStringLiteral("%1|%2|%3").arg(FSombre).arg(breeze).arg(Taille);
    const auto trouve = cache.constFind(cle);
    if (trouve != cache.constEnd())
        return *trouve;
    const QString jeu = RacineIcones + (FSombre ? QStringLiteral("/breeze-dark/") : QStringLiteral("/breeze/"));
    // The smallest drawing at least as large as asked, else the largest.
    QString resultat;
    for (int pas = 0; pas < 2 && resultat.isEmpty(); ++pas)
        for (int t : Tailles) {
            // The first pass skips drawings smaller than asked: for 24 it passes over 16 and 22
            // and starts at 32.
            if (pas == 0 && t < Taille)
                continue;
            for (const char* contexte : Contextes) {
                const QString f =
                    jeu + QLatin1String(contexte) + u'/' + QString::number(t) + u'/' + breeze + QStringLiteral(".svg");
                if (QFile::exists(f)) {
                    resultat = f;
                    break;
                }
            }
            if (!resultat.isEmpty())
                break;
        }
    // An empty result is stored as well, so a missing icon is not searched for again; a file
    // installed later is not seen until the program restarts.
    cache.insert(cle, resultat);
    return resultat;
}

QByteArray TCollectionIcones::Svg(const QString& Nom, int Taille) const
{
    const TIcone* i = Trouver(Nom);
    if (!i)
        return QByteArray();
    // An empty Breeze name marks a built-in logo. "LogoApp\PAIE" is cut after its first backslash
    // to "PAIE", and put in upper case because Trouver accepts any case while SvgLogo does not.
    if (*i->Breeze == '\0')
        return SvgLogo(Nom.section(u'\\', 1).toUpper());
    QFile f(Fichier(Nom, Taille));
    // An empty path or a file that cannot be opened gives empty bytes, which the renderer reports
    // as invalid.
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QImage TCollectionIcones::Image(const QString& Nom, int Largeur, int Hauteur, TColor CouleurImage) const
{
    if (Largeur <= 0 || Hauteur <= 0)
        return QImage();
    // Widgets draw the same icons at each paint: each is read and rendered
    // once per set, size and colour. The cache is counted in pixels.
    static QMutex verrou;
    // The limit is 4 << 20, or 4,194,304 pixels. A 16 x 16 image costs 256, so 16,384 of them fit,
    // about 16 MB at four bytes a pixel; beyond that QCache drops the least recently used.
    static QCache<QString, QImage> rendus(4 << 20);
    // The name is lowered because the lookup ignores case; otherwise two spellings of one icon
    // would be rendered and stored twice.
    const QString cle = QStringLiteral("%1|%2|%3x%4|%5")
                            .arg(FSombre)
                            .arg(Nom.toLower())
                            .arg(Largeur)
                            .arg(Hauteur)
                            .arg(static_cast<qint64>(CouleurImage));
    {
        const QMutexLocker garde(&verrou);
        // The image is copied out while the lock is held, because a later insert may delete the
        // cached object.
        if (const QImage* deja = rendus.object(cle))
            return *deja;
    }
    QImage image;
    // The longer side selects the drawing, so a 16 x 32 request looks for one made for 32.
    QSvgRenderer rendu(Svg(Nom, qMax(Largeur, Hauteur)));
    if (rendu.isValid()) {
        image = QImage(Largeur, Hauteur, QImage::Format_ARGB32_Premultiplied);
        // The pixels of a new QImage are undefined, and the icon covers only part of them.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        rendu.render(&p, QRectF(0, 0, Largeur, Hauteur));
        if (CouleurImage != clDefault) {
            // SourceIn keeps the icon's opacity and replaces its colours with the one asked for,
            // so edges stay smooth. With clDefault the drawing keeps its own colours.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), VersQColor(CouleurImage));
        }
    }
    const QMutexLocker garde(&verrou);
    // The cache owns a separate copy, since QCache deletes at once an object that costs more than
    // its limit; the local image can still be returned. A null image is stored too, so a failed
    // rendering is not retried. The cast comes before the product so that it cannot overflow an
    // int.
    rendus.insert(cle, new QImage(image), qMax<qsizetype>(1, qsizetype(Largeur) * Hauteur));
    return image;
}

QImage TCollectionIcones::Image(int Index, int Largeur, int Hauteur, TColor CouleurImage) const
{
    return Image(NomIndex(Index), Largeur, Hauteur, CouleurImage);
}

// Largeur and Hauteur are logical: 16 x 16 at 1.5 gives 24 x 24 pixels marked with ratio 1.5,
// which shows as 16 x 16. A ratio of zero or less counts as 1.
QPixmap TCollectionIcones::Pixmap(const QString& Nom, int Largeur, int Hauteur, qreal Echelle,
                                  TColor CouleurImage) const
{
    const qreal echelle = Echelle > 0 ? Echelle : 1.0;
    const QImage image = Image(Nom, qRound(Largeur * echelle), qRound(Hauteur * echelle), CouleurImage);
    if (image.isNull())
        return QPixmap();
    // QPixmap needs a running GUI application; code that runs earlier should use Image, as the
    // sort icons do.
    QPixmap p = QPixmap::fromImage(image);
    p.setDevicePixelRatio(echelle);
    return p;
}

QPixmap TCollectionIcones::Pixmap(const QString& Nom, int Largeur, int Hauteur, const QWidget* Widget,
                                  TColor CouleurImage) const
{
    // Without a widget the application's ratio is used, which is the highest among the screens, so
    // the application object must exist.
    return Pixmap(Nom, Largeur, Hauteur, Widget != nullptr ? Widget->devicePixelRatioF() : qApp->devicePixelRatio(),
                  CouleurImage);
}

QIcon TCollectionIcones::Icone(const QString& Nom, TColor CouleurImage) const
{
    // QIcon takes ownership of the engine. Nothing is read or rendered until the icon is asked for
    // a picture, so an unknown name is not detected here but through the engine's isNull.
    return QIcon(new TMoteurIcone(*this, Nom, CouleurImage));
}

void TCollectionIcones::Dessiner(QPainter& Canvas, const QRect& Cible, const QString& Nom, TColor CouleurImage) const
{
    // The ratio comes from the device painted on, so the picture is rendered at its real pixel
    // size and is not scaled up. It fills Cible entirely; callers wanting a centred square work
    // that out first.
    const qreal echelle = Canvas.device() != nullptr ? Canvas.device()->devicePixelRatioF() : 1.0;
    const QPixmap p = Pixmap(Nom, Cible.width(), Cible.height(), echelle, CouleurImage);
    if (!p.isNull())
        Canvas.drawPixmap(Cible, p);
}
