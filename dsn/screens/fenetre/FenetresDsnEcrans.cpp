#include "dsn/screens/fenetre/FenetresDsnEcrans.h"

#include "dsn/screens/fenetre/FormDetailDsn.h"
#include "foundation/log/QELLog.h"

#include <memory>

void TFenetresDsnEcrans::AfficherDetailDsn(const QString& Nom, TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    auto fenetre = std::make_unique<TFormDetailDsn>(nullptr);
    fenetre->setObjectName(Nom);
    fenetre->AfficherFeuille(Cache, &Dsn, true);
}

void TFenetresDsnEcrans::AfficherSaisieActivitePartielle(TCacheQelPaie&, TListeLigneActivitePartielle& Lignes,
                                                         const QString& NomFichier)
{
    QELLog::Ecrire(QStringLiteral("IFenetresDsn.AfficherSaisieActivitePartielle"),
                   NomFichier + u' ' + QString::number(Lignes.size()));
}
