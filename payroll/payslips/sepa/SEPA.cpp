// The conversion itself: read the bank file, ask for the settings, build
// and check the documents, then write them all or none.

#include "payroll/payslips/sepa/SEPA.h"

#include "foundation/log/QelMessageDlg.h"
#include "payroll/payslips/sepa/DocumentsSEPA.h"
#include "payroll/payslips/sepa/FormParametreSEPA.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QSaveFile>

#include <memory>

namespace {

const QString Source = QStringLiteral("TSEPA.GenerationFichierSEPA()");

// Erreur is put between quotes in the sentence; callers pass either a file name with its system
// error or a plain reason.
QString MessageEcriture(bool Virement, const QString& Erreur)
{
    return QStringLiteral("Erreur lors de la transformation du fichier %1 au format SEPA : \"%2\" !")
        .arg(Virement ? QStringLiteral("virement") : QStringLiteral("prélèvement"), Erreur);
}

// Every document is written, or none is left.
void Ecrire(const std::vector<TDocumentSEPA>& Documents, bool Virement)
{
    // The outputs stay open under their temporary names until all of them are written; only then
    // does the second loop rename them one by one.
    std::vector<std::unique_ptr<QSaveFile>> sorties;
    const auto abandonner = [&sorties] {
        for (auto& s : sorties)
            s->cancelWriting();
    };
    for (const TDocumentSEPA& d : Documents) {
        auto s = std::make_unique<QSaveFile>(d.Fichier);
        // Fewer bytes written than asked, as on a full disk, counts as a failure like a refused
        // open.
        if (!s->open(QIODevice::WriteOnly) || s->write(d.Octets) != d.Octets.size()) {
            // The error text is taken before cancelWriting, which replaces it with its own.
            const QString erreur = d.Fichier + QStringLiteral(" : ") + s->errorString();
            // This file is not in sorties yet, so abandonner would miss it.
            s->cancelWriting();
            abandonner();
            throw ESEPA(Source, MessageEcriture(Virement, erreur));
        }
        sorties.push_back(std::move(s));
    }
    for (size_t i = 0; i < sorties.size(); ++i) {
        if (sorties[i]->commit())
            continue;
        const QString erreur = Documents[i].Fichier + QStringLiteral(" : ") + sorties[i]->errorString();
        // With three documents and a failure at i = 1, document 2 is cancelled here and document
        // 0, already renamed, is deleted below.
        for (size_t j = i + 1; j < sorties.size(); ++j)
            sorties[j]->cancelWriting();
        for (size_t j = 0; j < i; ++j)
            QFile::remove(Documents[j].Fichier);
        throw ESEPA(Source, MessageEcriture(Virement, erreur));
    }
}

// The active window as parent of the dialogs, or null when the program runs without a QApplication
// or has no active window.
QWidget* Fenetre()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}

// False under a plain QCoreApplication or with no application object, where creating a widget
// would abort the program. The default callbacks ask here first.
bool AvecInterface()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

TInteractionsSEPA TInteractionsSEPA::ParDefaut()
{
    TInteractionsSEPA i;
    i.AfficherParametres = [](TParametresSEPA& Parametres) {
        // Without an interface the answer is the FResultTraitement that the caller set beforehand,
        // so an unattended run goes on only if it was set to true.
        if (!AvecInterface())
            return Parametres.FResultTraitement;
        TFormParametreSEPA form(Parametres, Fenetre());
        return form.AfficherFeuille();
    };
    i.DemanderBic = [](const QString& Beneficiaire, QString& Bic) {
        if (!AvecInterface())
            return false;
        bool ok = false;
        // On cancel getText returns an empty text, so Bic is overwritten either way; only the
        // returned value tells the two cases apart.
        Bic = QInputDialog::getText(Fenetre(), QStringLiteral("SWIFT/BIC"),
                                    QStringLiteral("Saisir un n° Swift/Bic pour %1 :").arg(Beneficiaire),
                                    QLineEdit::Normal, QString(), &ok);
        return ok;
    };
    i.Maintenant = [] { return QDateTime::currentDateTime(); };
    return i;
}

// Reads, builds every document, and only then writes, so a refusal while reading or building
// leaves the disk as it was. The settings are asked for a transfer file only; a debit file goes
// straight to its documents.
QStringList TSEPA::GenerationFichierSEPA(const QString& FichierETEBAC, const TOptionsSEPA& Options,
                                         TParametresSEPA& Parametres, const TInteractionsSEPA& Interactions)
{
    // The clock is read once, so that the year of the execution date and the documents rest on the
    // same moment.
    const QDateTime maintenant = Interactions.Maintenant ? Interactions.Maintenant() : QDateTime::currentDateTime();
    const QString sortie = Options.FichierSEPA.isEmpty() ? NomFichierSEPA(FichierETEBAC) : Options.FichierSEPA;
    const TFichierBancaire banque = LireFichierBancaire(FichierETEBAC, Options.DossierSwift, maintenant.date());
    const TConversionSEPA conversion{banque, Options, Parametres, Interactions, sortie, maintenant};

    std::vector<TDocumentSEPA> documents;
    // The transfer header decides: a file that holds both kinds of header is handled as a
    // transfer.
    const bool virement = banque.EnteteVirement;
    if (virement) {
        // A debit record in a transfer file would be lost.
        if (!banque.Frst.empty() || !banque.Rcur.empty() || !banque.Autres.empty())
            throw ESEPA(Source, QStringLiteral("Erreur de format au niveau du fichier !"));
        // These three fields are set before the dialog opens because it works from them: the
        // account is the key of its variant, and the folder is where the list lies.
        Parametres.FIbanSwift = banque.Entete.Iban + QStringLiteral(" - ") + banque.Entete.Bic;
        Parametres.FSiretDossier = banque.Entete.Siret;
        Parametres.FCheminFicBanque = Options.CheminFichierBqe;
        if (Options.AfficherFormParamSEPA && Interactions.AfficherParametres)
            Parametres.FResultTraitement = Interactions.AfficherParametres(Parametres);
        // When no dialog was shown, the value the caller left in FResultTraitement decides. False
        // ends the conversion without an error and without output.
        if (!Parametres.FResultTraitement)
            return {};
        // Tested after the settings, so cancelling them on an empty file gives an empty result
        // instead of this error.
        if (banque.Virements.empty())
            throw ESEPA(Source, MessageEcriture(true, QStringLiteral("le fichier ne contient aucun virement")));
        documents.push_back(DocumentVirement(conversion));
    } else {
        if (!banque.Virements.empty())
            throw ESEPA(Source, QStringLiteral("Erreur de format au niveau du fichier !"));
        documents = DocumentsPrelevement(conversion);
    }
    // Only the debit branch can arrive here with nothing. The bank file is then kept and no
    // closing message appears.
    if (documents.empty())
        return {};
    Ecrire(documents, virement);

    QStringList fichiers;
    for (const TDocumentSEPA& d : documents)
        fichiers << d.Fichier;
    if (Options.GestionMessageFin)
        AfficherMessageDlg(QStringLiteral("Fin du traitement !"), mtWarning, mbOK);
    // Comes after Ecrire, which raises on failure, so the source goes only once its XML exists. A
    // bank folder in the options keeps the file even when SupETEBAC is set.
    if (Options.CheminFichierBqe.isEmpty() && Options.SupETEBAC)
        QFile::remove(FichierETEBAC);
    return fichiers;
}
