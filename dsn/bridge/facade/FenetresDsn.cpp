/*
 * Gives the facade its DSN windows: the registered ones, or a stand-by object that only writes to
 * the log. Both are reached through Instance, which looks at the registration again on each call,
 * so a change takes effect at the next one.
 */
#include "dsn/bridge/facade/FenetresDsn.h"

#include "dsn/model/familles/DsnDossier.h"
#include "foundation/log/QELLog.h"

namespace {

// Until the DSN screens register theirs: the call is traced, nothing shows.
class TFenetresDsnSansEcrans : public IFenetresDsn
{
public:
    void AfficherDetailDsn(const QString& Nom, TCacheQelPaie&, TDsnDossier& Dsn) override
    {
        QELLog::Ecrire(QStringLiteral("IFenetresDsn.AfficherDetailDsn"),
                       Nom + QStringLiteral(" DSN_ID=") + QString::number(Dsn.Id()) + QStringLiteral(" ETAT=")
                           + QString::number(Dsn.Etat()));
    }
    void AfficherSaisieActivitePartielle(TCacheQelPaie&, TListeLigneActivitePartielle& Lignes,
                                         const QString& NomFichier) override
    {
        QELLog::Ecrire(QStringLiteral("IFenetresDsn.AfficherSaisieActivitePartielle"),
                       NomFichier + u' ' + QString::number(Lignes.size()));
    }
};

TFenetresDsnSansEcrans sansEcrans;
IFenetresDsn* enregistrees = nullptr;

} // namespace

IFenetresDsn& IFenetresDsn::Instance()
{
    return enregistrees ? *enregistrees : sansEcrans;
}

void IFenetresDsn::Enregistrer(IFenetresDsn* Fenetres)
{
    // Only the pointer is kept: its owner must register nullptr before destroying the windows, or
    // Instance would answer a dangling reference.
    enregistrees = Fenetres;
}
