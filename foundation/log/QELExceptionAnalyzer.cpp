/*
 * Turns whitespace-separated code addresses into readable stack lines. The constructor loads the
 * map once, and each address is then looked up in it for a symbol and, where the distances look
 * plausible, for line numbers. Addresses without a symbol leave no trace in the result.
 */
#include "foundation/log/QELExceptionAnalyzer.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QFileInfo>
#include <QRegularExpression>

TQELExceptionAnalyzer::TQELExceptionAnalyzer(const QString& FichierMap)
{
    if (!QFileInfo(FichierMap).isFile())
        throw Exception(
            QStringLiteral("Le fichier map %1 n'existe pas ou n'a pas réussi à être chargé").arg(FichierMap));
    FMap = std::make_unique<TFichierMap>();
    FMap->Charger(FichierMap);
}

QString TQELExceptionAnalyzer::ObtenirPileAppel(const QString& Pile) const
{
    // A stack text puts CR LF between addresses: every white space separates.
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    QString resultat;
    for (const QString& morceau : Pile.split(blancs, Qt::SkipEmptyParts)) {
        const auto adresse = static_cast<std::uintptr_t>(StrToInt64(morceau));
        std::uintptr_t deplacement = 0;
        const QString nom = FMap->SymboleProche(adresse, deplacement);
        if (nom.isEmpty())
            continue;
        // An address 26 bytes past its symbol ends in $1A.
        QString ligne =
            nom + QStringLiteral(" : $") + QString::number(static_cast<qulonglong>(deplacement), 16).toUpper();
        if (FMap->PossedeLignes() && deplacement < 0x40000) {
            std::uintptr_t deplacementDebut = 0;
            // Subtracting the displacement gives the routine's start: $401234 with displacement
            // $34 looks up $401200. A negative line, or one more than 8192 bytes off, drops the
            // line numbers but keeps the name.
            const int premiere = FMap->LigneProche(adresse - deplacement, deplacementDebut);
            if (premiere >= 0 && deplacementDebut <= 0x2000) {
                std::uintptr_t d = 0;
                const int courante = FMap->LigneProche(adresse, d);
                ligne += QStringLiteral(" (ligne %1, debut fonction ligne %2)").arg(courante).arg(premiere);
            }
        }
        resultat += ligne + QStringLiteral("\r\n");
    }
    return resultat;
}
