#include "ui/report/QRTexte.h"

#include "foundation/log/QELLog.h"
#include "foundation/files/QelGestionFichier.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QTemporaryFile>

#include <atomic>

namespace {

TImpressionTexteFichier SansImprimante;
std::atomic<IImpressionTexte*> ImpressionEnregistree{nullptr};

// Guards Dernier, which reports printed from several threads may write while another reads it.
QMutex VerrouDernier;
QString Dernier;

TFormPrevisuGen::TFabrique& FabriquePrevisu()
{
    // Built on first call, so a factory can be registered even while other static objects are
    // being initialised.
    static TFormPrevisuGen::TFabrique fabrique;
    return fabrique;
}

// The preview without a report engine: what would be shown goes to the log.
class TFormPrevisuSansFenetre : public IFormPrevisuGen
{
public:
    // The callbacks are dropped, not stored: without a window, nothing would ever trigger them.
    void SetGererMacros(bool) override { }
    void SetSurGEDClick(std::function<void()>) override { }
    void SetSurMailClick(std::function<void()>) override { }
    void SetOnCloseQuery(std::function<bool()>) override { }
    void SetQuickRepActif(QObject*, const QString& TitreRapport) override
    {
        FCaption = TFormPrevisuGen::CaptionPour(TitreRapport);
    }
    QString Caption() const override { return FCaption; }
    void Show() override { QELLog::SignalerSansEchec(QStringLiteral("Prévisualisation sans fenêtre : ") + FCaption); }

private:
    // Holds the default caption from the start, so showing before a report is set still logs a
    // title.
    QString FCaption = TFormPrevisuGen::CaptionPour(QString());
};

} // namespace

void TImpressionTexteFichier::Imprimer(const QString& Titre, const QStringList& Lignes, bool Apercu)
{
    // A unique name, created exclusively: two reports never share a file and
    // nobody else's file is overwritten.
    QTemporaryFile fichier(QDir(RepertoireTemporaire()).filePath(QStringLiteral("compte_rendu_XXXXXX.txt")));
    // The file must outlive this object, since its path is logged and kept for later reading.
    fichier.setAutoRemove(false);
    if (!fichier.open()) {
        QELLog::SignalerSansEchec(QStringLiteral("Impossible d'écrire le compte-rendu \"") + Titre
                                  + QStringLiteral("\" : ") + fichier.errorString());
        return;
    }
    // Title "Bilan" with lines "a" and "b" gives "Bilan\na\nb\n" in UTF-8. Apercu changes only the
    // wording of the log.
    QByteArray texte = Titre.toUtf8() + '\n';
    for (const QString& ligne : Lignes)
        texte += ligne.toUtf8() + '\n';
    // Data may still sit in the buffer after a full write, so the flush must succeed as well.
    const bool ecrit = fichier.write(texte) == texte.size() && fichier.flush();
    fichier.close();
    if (!ecrit) {
        QELLog::SignalerSansEchec(QStringLiteral("Impossible d'écrire le compte-rendu \"") + Titre
                                  + QStringLiteral("\" : ") + fichier.errorString());
        return;
    }
    {
        // Reached only after a complete write, so a failed report leaves the previous path in
        // place. The block frees the lock before logging.
        QMutexLocker verrou(&VerrouDernier);
        Dernier = fichier.fileName();
    }
    QELLog::SignalerSansEchec((Apercu ? QStringLiteral("Aperçu") : QStringLiteral("Impression"))
                              + QStringLiteral(" sans imprimante de \"") + Titre + QStringLiteral("\" : ")
                              + fichier.fileName());
}

QString TImpressionTexteFichier::DernierFichier()
{
    // Returns a copy taken under the lock, empty until a first report has been written.
    QMutexLocker verrou(&VerrouDernier);
    return Dernier;
}

TQRTexte::TQRTexte(QObject* Owner) : QObject(Owner)
{ }

void TQRTexte::Imprimer()
{
    Implementation()->Imprimer(FTitre, FDonnees, FApercu);
}

void TQRTexte::EnregistrerImplementation(IImpressionTexte* Implementation)
{
    // Only the pointer is kept and nothing here deletes it: the object must stay alive while
    // registered and until any print using it ends.
    ImpressionEnregistree.store(Implementation);
}

IImpressionTexte* TQRTexte::Implementation()
{
    IImpressionTexte* impl = ImpressionEnregistree.load();
    return impl != nullptr ? impl : &SansImprimante;
}

void TFormPrevisuGen::EnregistrerFabrique(TFabrique Fabrique)
{
    FabriquePrevisu() = std::move(Fabrique);
}

std::unique_ptr<IFormPrevisuGen> TFormPrevisuGen::Creer()
{
    if (FabriquePrevisu())
        return FabriquePrevisu()();
    return std::make_unique<TFormPrevisuSansFenetre>();
}

QString TFormPrevisuGen::CaptionPour(const QString& TitreRapport)
{
    return TitreRapport.isEmpty() ? QStringLiteral("Prévisualisation") : TitreRapport;
}
