/*
 * Supplies the DSN facade to the rest of the program: the registered one, or a default that works
 * without DSN data. The default writes each call to the log, then answers with a neutral result,
 * and where a window was expected it tells the user that the function is unavailable. GetInstance
 * chooses between the two on each call, so registration takes effect at once for later callers.
 */
#include "dsn/bridge/facade/GestionDsnCom.h"

#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

namespace {

// Operation is read as Latin-1, so it should stay a plain method name; the details may hold any
// text.
void Tracer(const char* Operation, const QString& Details)
{
    QELLog::Ecrire(QStringLiteral("TGestionDsnCom.") + QLatin1String(Operation), Details);
}

// For file C1, period 202403, address 12 and DSN 34 the text is "C1 202403 ADR_ID=12 DSN_ID=34".
// Operations that concern no single DSN pass 0 as the last id.
QString Adresse(const QString& CodeDossier, const QString& Periode, qint64 AdrId, qint64 DsnId)
{
    return CodeDossier + u' ' + Periode + QStringLiteral(" ADR_ID=") + QString::number(AdrId)
        + QStringLiteral(" DSN_ID=") + QString::number(DsnId);
}

void Indisponible()
{
    QelMessageDlg::Afficher(TGestionDsnCom::MessageIndisponible, mtInformation, mbOK);
}

// Until main registers the facade: no DSN data, no screens.
class TGestionDsnComSansModule : public TGestionDsnCom
{
public:
    void AfficherDsn(const QString&, const QString& CodeDossier, const QString& Periode, qint64 AdrId, qint64 DsnId,
                     const std::function<void()>&) override
    {
        // No window was shown, so no close procedure runs.
        Tracer("AfficherDsn", Adresse(CodeDossier, Periode, AdrId, DsnId));
        Indisponible();
    }
    void SupprimerDsn(const QString&, const QString& CodeDossier, const QString& Periode, qint64 AdrId,
                      qint64 DsnId) override
    {
        // Only traced, with no message to the user, unlike the operations that open a window.
        Tracer("SupprimerDsn", Adresse(CodeDossier, Periode, AdrId, DsnId));
    }
    std::unique_ptr<IDeclarationContratDsn> RecupDeclarationContratParIndex(const QString&, const QString& CodeDossier,
                                                                            const QString& Periode, qint64 ContratId,
                                                                            qint64 AdrId, qint64 DsnId) override
    {
        Tracer("RecupDeclarationContratParIndex",
               Adresse(CodeDossier, Periode, AdrId, DsnId) + QStringLiteral(" CTT_ID=") + QString::number(ContratId));
        // There is no declaration to hand over, so callers must be ready for a null pointer.
        return nullptr;
    }
    void FermerDossier(qint64 AdrId) override
    {
        // No environment is ever prepared here: nothing to drop.
        Tracer("FermerDossier", QStringLiteral("ADR_ID=") + QString::number(AdrId));
    }
    void ObtenirResultCtrl(const QString&, const QString& CodeDossier, const QString& Periode, qint64 AdrId,
                           qint64 DsnId, qint64& NbErreurs, qint64& NbAverts) override
    {
        Tracer("ObtenirResultCtrl", Adresse(CodeDossier, Periode, AdrId, DsnId));
        // Both counters are outputs and are set here, so the caller never reads what they held
        // before.
        NbErreurs = 0;
        NbAverts = 0;
    }
    void AfficherActivitePartielle(const TListeLigneActivitePartielle& Liste, const QString& NomFichier, const QString&,
                                   const QString& CodeDossier, const QString& Periode, qint64 AdrId) override
    {
        Tracer("AfficherActivitePartielle",
               Adresse(CodeDossier, Periode, AdrId, 0) + u' ' + NomFichier + u' ' + QString::number(Liste.size()));
        Indisponible();
    }
    void AfficherRemunerationAnnuelle(const QString&, const QString& CodeDossier, const QString& Periode, int AdrId,
                                      int Annee) override
    {
        Tracer("AfficherRemunerationAnnuelle", Adresse(CodeDossier, Periode, AdrId, 0) + u' ' + QString::number(Annee));
        Indisponible();
    }
    void MajEtatDsn(const QString&, const QString& CodeDossier, const QString& Periode, qint64 AdrId, qint64 DsnId,
                    int Etat) override
    {
        Tracer("MajEtatDsn", Adresse(CodeDossier, Periode, AdrId, DsnId) + u' ' + QString::number(Etat));
        // The state is checked even though nothing is stored, so a wrong value shows up without
        // the DSN module too: 20 returns quietly, 25 raises with the number in the message. The
        // trace comes first, so a refused state is logged as well.
        switch (Etat) {
        case 10:
        case 15:
        case 20:
        case 30:
        case 40: return;
        default: throw Exception(Format(MessageEtatIncorrect, {Etat}));
        }
    }
    bool VerifierSiDsnAtCorrect(TQELDataSet*, qint64 AdrId, qint64 DsnId, const QString&, const QString& CodeDossier,
                                const QString& Periode) override
    {
        Tracer("VerifierSiDsnAtCorrect", Adresse(CodeDossier, Periode, AdrId, DsnId));
        // The data set is not read: the answer is the same whatever it holds, null included.
        return true;
    }
    bool CompterDsnAt(const QString&, const QString& CodeDossier, const QString& Periode, int& NbDsnAt, int& NbDsnAtAcc,
                      qint64 AdrId) override
    {
        Tracer("CompterDsnAt", Adresse(CodeDossier, Periode, AdrId, 0));
        NbDsnAt = 0;
        NbDsnAtAcc = 0;
        // The counters are zeroed before the negative answer, so they can be read whatever the
        // result.
        return false;
    }
};

TGestionDsnComSansModule sansModule;
// Null means that nothing is registered, and GetInstance then falls back on sansModule.
TGestionDsnCom* enregistree = nullptr;

} // namespace

TGestionDsnCom& TGestionDsnCom::GetInstance()
{
    // The reference is meant for immediate use: one kept across a call to Enregistrer would still
    // point to the earlier facade.
    return enregistree ? *enregistree : sansModule;
}

void TGestionDsnCom::Enregistrer(TGestionDsnCom* Facade)
{
    // No ownership is taken and the previous facade is not freed. Whoever registered one must pass
    // nullptr before destroying it, which brings the default back.
    enregistree = Facade;
}
