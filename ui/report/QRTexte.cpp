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

QMutex VerrouDernier;
QString Dernier;

TFormPrevisuGen::TFabrique& FabriquePrevisu()
{
    static TFormPrevisuGen::TFabrique Fabrique;
    return Fabrique;
}

// The preview without a report engine: what would be shown goes to the log.
class TFormPrevisuSansFenetre : public IFormPrevisuGen
{
public:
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
    QString FCaption = TFormPrevisuGen::CaptionPour(QString());
};

} // namespace

void TImpressionTexteFichier::Imprimer(const QString& Titre, const QStringList& Lignes, bool Apercu)
{
    // A unique name, created exclusively: two reports never share a file and
    // nobody else's file is overwritten.
    QTemporaryFile Fichier(QDir(RepertoireTemporaire()).filePath(QStringLiteral("compte_rendu_XXXXXX.txt")));
    Fichier.setAutoRemove(false);
    if (!Fichier.open()) {
        QELLog::SignalerSansEchec(QStringLiteral("Impossible d'écrire le compte-rendu \"") + Titre
                                  + QStringLiteral("\" : ") + Fichier.errorString());
        return;
    }
    QByteArray Texte = Titre.toUtf8() + '\n';
    for (const QString& Ligne : Lignes)
        Texte += Ligne.toUtf8() + '\n';
    const bool Ecrit = Fichier.write(Texte) == Texte.size() && Fichier.flush();
    Fichier.close();
    if (!Ecrit) {
        QELLog::SignalerSansEchec(QStringLiteral("Impossible d'écrire le compte-rendu \"") + Titre
                                  + QStringLiteral("\" : ") + Fichier.errorString());
        return;
    }
    {
        QMutexLocker Verrou(&VerrouDernier);
        Dernier = Fichier.fileName();
    }
    QELLog::SignalerSansEchec((Apercu ? QStringLiteral("Aperçu") : QStringLiteral("Impression"))
                              + QStringLiteral(" sans imprimante de \"") + Titre + QStringLiteral("\" : ")
                              + Fichier.fileName());
}

QString TImpressionTexteFichier::DernierFichier()
{
    QMutexLocker Verrou(&VerrouDernier);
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
    ImpressionEnregistree.store(Implementation);
}

IImpressionTexte* TQRTexte::Implementation()
{
    IImpressionTexte* Impl = ImpressionEnregistree.load();
    return Impl != nullptr ? Impl : &SansImprimante;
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
