/*
 * Drives payroll base maintenance through one component proxy: login, existence test, dump, load
 * and drop. Every operation answers with a bool, and the reason for a refusal is read from the
 * proxy straight after the refused call. Dump and load fill a request object on the stack and turn
 * standard exceptions into false.
 */
#include "clientbridge/wrappers/QELOutilsBase.h"

#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"

TQELOutilsBase::TQELOutilsBase() : FOutilsSql(std::make_unique<QELOutilsSql>())
{ }

TQELOutilsBase::~TQELOutilsBase() = default;

QString TQELOutilsBase::MessageErreur() const
{
    return FOutilsSql ? FOutilsSql->errmsg() : TDialogueOrsaClient::MessageErreur();
}

QString TQELOutilsBase::MessageErreurComplet() const
{
    return FOutilsSql ? FOutilsSql->errmsgcomplet() : TDialogueOrsaClient::MessageErreurComplet();
}

bool TQELOutilsBase::ActiverLog(const QString& Fichier, bool Reinitialiser)
{
    return FOutilsSql && FOutilsSql->setLog(Fichier, Reinitialiser);
}

bool TQELOutilsBase::ConnectMaintenance(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse)
{
    if (!FOutilsSql)
        return false;
    if (FOutilsSql->ConnectMaintenance(Utilisateur, MotDePasse, Adresse))
        return true;
    // The user sees the component's full message here, so a caller that gets false need not show
    // it again.
    QelMessageDlg::Afficher(FOutilsSql->errmsgcomplet(), mtError, TMsgDlgButtons(mbOK));
    return false;
}

bool TQELOutilsBase::BaseExiste(const QString& NomBase)
{
    return FOutilsSql && FOutilsSql->isBaseExiste(NomBase);
}

bool TQELOutilsBase::SauvegarderBase(const QString& NomBase, const QString& Repertoire, const QString& NomFichier)
{
    try {
        QELFiltreSauvegarde demande;
        demande.nomBase.Set(NomBase);
        demande.repertoire.Set(Repertoire);
        demande.fichier.Set(NomFichier);
        if (FOutilsSql->Sauvegarde(&demande))
            return true;
        // A refusal is logged, then falls through to the shared return false; an exception jumps
        // past this line and leaves no log entry.
        QELLog::Ecrire(QStringLiteral("SauvegarderBase:") + FOutilsSql->errmsgcomplet());
    } catch (const std::exception&) {
        // Any failure of the component is a failed backup.
    }
    return false;
}

// The file comes before the base, the reverse of SauvegarderBase, where the base comes first. All
// are strings, so swapped arguments would still compile.
bool TQELOutilsBase::RestaurerBase(const QString& Nomfichier, const QString& NomBase)
{
    try {
        QELFiltreRestauration demande;
        demande.nomBase.Set(NomBase);
        demande.fichier.Set(Nomfichier);
        if (FOutilsSql->Restaure(&demande))
            return true;
        QELLog::Ecrire(QStringLiteral("RestaurerBase:") + FOutilsSql->errmsgcomplet());
    } catch (const std::exception&) {
        // Any failure of the component is a failed restore.
    }
    return false;
}

bool TQELOutilsBase::SupprimerBase(const QString& NomBase)
{
    if (FOutilsSql->supprime(NomBase))
        return true;
    QELLog::Ecrire(QStringLiteral("SupprimerBase:") + FOutilsSql->errmsgcomplet());
    return false;
}
