#include "reports/veqtool/CommandesPrevisualisation.h"

#include "data/database/QELDataBase.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/GrilleEtiquettes.h"
#include "reports/preview/Previsualisation.h"
#include "reports/veqtool/CommandesRendu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class EUsagePrevisu : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EUsage"); }
};

struct OptionsPrevisu
{
    QStringList Etats;
    QStringList Alias;
    bool Paginer = false;
    int PremierEtatPagine = 0;
    QString Captures;
};

OptionsPrevisu LireOptionsPrevisu(const QStringList& Arguments)
{
    OptionsPrevisu o;
    for (int i = 0; i < Arguments.size(); ++i) {
        const QString& a = Arguments.at(i);
        if (a == QStringLiteral("--paginate")) {
            o.Paginer = true;
            continue;
        }
        if (!a.startsWith(QStringLiteral("--"))) {
            o.Etats << a;
            continue;
        }
        if (i + 1 >= Arguments.size())
            throw EUsagePrevisu(QStringLiteral("Valeur manquante après ") + a);
        const QString v = Arguments.at(++i);
        if (a == QStringLiteral("--alias")) {
            o.Alias << v;
        } else if (a == QStringLiteral("--first-paged")) {
            bool ok = false;
            o.PremierEtatPagine = v.toInt(&ok);
            if (!ok || o.PremierEtatPagine < 0)
                throw EUsagePrevisu(QStringLiteral("Numéro d'état invalide : ") + v);
        } else if (a == QStringLiteral("--shot")) {
            o.Captures = v;
        } else {
            throw EUsagePrevisu(QStringLiteral("Option inconnue : ") + a);
        }
    }
    if (o.Etats.isEmpty())
        throw EUsagePrevisu(QStringLiteral("Usage : veqtool preview [--alias NOM=FICHIER.sqlite|NOM=mariadb:BASE] "
                                           "[--paginate] [--first-paged N] [--shot DOSSIER] ETAT..."));
    return o;
}

// A file state's path made absolute; a fixed-layout state ("*Classe") as is.
QString EtatAbsolu(const QString& Etat)
{
    if (Etat.startsWith(u'*'))
        return Etat;
    const qsizetype p = Etat.indexOf(u';');
    const QString fichier = p < 0 ? Etat : Etat.left(p);
    return QFileInfo(fichier).absoluteFilePath() + (p < 0 ? QString() : Etat.mid(p));
}

QString Libelle(const QString& Etat)
{
    if (Etat.startsWith(u'*'))
        return Etat.mid(1).section(u'|', 0, 0);
    return QFileInfo(Etat.section(u';', 0, 0)).fileName();
}

void Enregistrer(const QImage& Image, const QString& Fichier)
{
    if (!Image.save(Fichier, "PNG"))
        throw EUsagePrevisu(QStringLiteral("Impossible d'écrire ") + Fichier);
}

QImage PageAffichee()
{
    const TPrinterPrevu& prevu = TPrinterPrevu::Visible();
    const bool paysage = prevu.Orientation() == QPageLayout::Landscape;
    QImage image(paysage ? 1078 : 748, paysage ? 748 : 1078, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    prevu.DessinerPage(p, QRectF(0, 0, image.width(), image.height()));
    return image;
}

} // namespace

int PrevisualisationVEQ(const QStringList& Arguments)
{
    const OptionsPrevisu o = LireOptionsPrevisu(Arguments);
    CacheImagesRendu cache;
    std::vector<std::unique_ptr<TQELDataBase>> bases;
    for (const QString& a : o.Alias)
        bases.push_back(OuvrirAliasRendu(a));
    TPrevisualisationGenerique prev;
    // Nobody is there to cancel: the states load and paginate without the
    // progress sheet.
    prev.SetAfficherProgression(false);
    prev.SetNumPremierEtatPagine(o.PremierEtatPagine);
    for (const QString& e : o.Etats)
        prev.AjouterEtat(Libelle(e), EtatAbsolu(e));
    if (!prev.ChargerLesEtats())
        throw EUsagePrevisu(QStringLiteral("Aucun état à prévisualiser"));
    if (o.Paginer && prev.Paginer(false) != riDocImprimes)
        throw EUsagePrevisu(QStringLiteral("Pagination interrompue"));
    TFormPrev& fenetre = prev.Moniteur();
    fenetre.resize(1200, 900);
    prev.Afficher();
    QApplication::processEvents();
    for (int i = 0; i < fenetre.NbEtats(); ++i)
        std::printf("etat=%d NbPagesReel=%d NumeroPage=%d NbPages=%d libelle=%s\n", i + 1,
                    fenetre.Moteur(i).NbPagesReel(), prev.NumeroPage(i), prev.NbPages(i),
                    qPrintable(fenetre.NomEtats().at(i)));
    if (!o.Captures.isEmpty()) {
        const QDir dossier(o.Captures);
        if (!dossier.mkpath(QStringLiteral(".")))
            throw EUsagePrevisu(QStringLiteral("Impossible de créer ") + o.Captures);
        Enregistrer(fenetre.grab().toImage(), dossier.filePath(QStringLiteral("fenetre.png")));
        Enregistrer(PageAffichee(), dossier.filePath(QStringLiteral("page.png")));
        if (fenetre.PaginationEffectuee())
            Enregistrer(fenetre.GrilleEtiquettes().grab().toImage(), dossier.filePath(QStringLiteral("vignettes.png")));
    }
    fenetre.close();
    return 0;
}
