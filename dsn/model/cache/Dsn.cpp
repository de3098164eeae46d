/*
 * Converts DSN codes, picks free technical identifiers, and works out the period, the label and
 * the last linked declaration of a DSN. The identifier functions filter the cached lists down to
 * complementary bodies, then share PremierLibre. LibelleDeclaration calls PeriodeDeclaration for
 * the natures whose label shows an end date, so errors raised there also reach its callers.
 * Reading through the cache may load lists from the service.
 */
#include "dsn/model/cache/Dsn.h"

#include <set>

// Pads to two digits, so 4 gives "04"; CodeVersNatureDsn compares against this exact form.
QString NatureDsnVersCode(TNatureDsn Nature)
{
    return QStringLiteral("%1").arg(static_cast<qint32>(Nature), 2, 10, QLatin1Char('0'));
}

TNatureDsn CodeVersNatureDsn(const QString& Code)
{
    // There is no nature 3, so "03" raises like any unknown code, as does an unpadded "4".
    for (const qint32 n : {1, 2, 4, 5, 6, 7, 8})
        if (Code == NatureDsnVersCode(static_cast<TNatureDsn>(n)))
            return static_cast<TNatureDsn>(n);
    throw Exception(QStringLiteral("%1 n'est pas une nature de DSN correcte.").arg(Code));
}

TTypeDsn CodeVersTypeDsn(const QString& Code)
{
    // The enumeration starts at 0 and the codes at 01, hence the shift: "03" gives value 2, and
    // "06" raises.
    for (qint32 t = 0; t <= 4; ++t)
        if (Code == QStringLiteral("0%1").arg(t + 1))
            return static_cast<TTypeDsn>(t);
    throw Exception(QStringLiteral("%1 n'est pas un type de DSN correct.").arg(Code));
}

namespace {

// The Ids of the DSN's declared complementary bodies (organism type 9).
std::set<qint64> CaissesComplementaires(TCacheQelPaie& Cache, qint64 DsnId)
{
    std::set<qint64> ids;
    for (const auto& c : Cache.GetDeclarationsCaisses(DsnId))
        if (c->TypeCaisse() == 9)
            ids.insert(c->Id());
    return ids;
}

// N + 1, N + 2 ... : the first not among Pris.
QString PremierLibre(qint64 N, const std::set<QString>& Pris)
{
    // Starting after the count usually hits a free number at once; the loop covers gaps. With N =
    // 2 and "1" and "3" taken, "3" is refused and "4" returned. It ends because Pris is finite.
    for (qint64 i = 1;; ++i) {
        const QString candidat = QString::number(N + i);
        if (!Pris.count(candidat))
            return candidat;
    }
}

} // namespace

QString IdentifiantTechniqueAdhesion(TCacheQelPaie& Cache, qint64 DsnId)
{
    const std::set<qint64> caisses = CaissesComplementaires(Cache, DsnId);
    qint64 n = 0;
    std::set<QString> pris;
    for (const auto& a : Cache.GetDeclarationsContratsCaisses(DsnId))
        if (caisses.count(a->DeclarationCaisseId())) {
            // Counts entries, not distinct identifiers: two contracts that both carry "1" give n =
            // 2, so the result is "3".
            ++n;
            pris.insert(a->IdTech());
        }
    return PremierLibre(n, pris);
}

QString IdentifiantTechniqueAffiliation(TCacheQelPaie& Cache, qint64 DsnId, qint64 SalId)
{
    const std::set<qint64> caisses = CaissesComplementaires(Cache, DsnId);
    std::set<qint64> adhesions;
    for (const auto& a : Cache.GetDeclarationsContratsCaisses(DsnId))
        if (caisses.count(a->DeclarationCaisseId()))
            adhesions.insert(a->Id());
    std::set<qint64> contrats;
    for (const auto& c : Cache.GetDeclarationsContrats(DsnId))
        if (c->SalarieId() == SalId)
            contrats.insert(c->Id());
    qint64 n = 0;
    std::set<QString> pris;
    // An affiliation counts only if it links a complementary contract of this DSN to one of this
    // employee's contracts, so numbering restarts for each employee.
    for (const auto& a : Cache.GetAffiliationsPrevs(DsnId))
        if (adhesions.count(a->DeclarationContratCaisseId()) && contrats.count(a->DeclarationContratId())) {
            ++n;
            pris.insert(a->IdTech());
        }
    return PremierLibre(n, pris);
}

TPeriode PeriodeDeclaration(TCacheQelPaie& Cache, const TDsnDossier& Dsn)
{
    switch (CodeVersNatureDsn(Dsn.Nature())) {
    case TNatureDsn::Nature01:
    case TNatureDsn::Nature02:
    case TNatureDsn::Nature07:
    case TNatureDsn::Nature08: {
        int annee = 0, mois = 0, jour = 0;
        // Only the year and month matter; the day is decoded and dropped.
        DecodeDate(Dsn.DateMois(), annee, mois, jour);
        return PeriodeDuMois(annee, mois);
    }
    case TNatureDsn::Nature04:
    case TNatureDsn::Nature05: {
        auto& arrets = Cache.GetDeclarationsArrets(Dsn.Id());
        if (arrets.Count() == 0)
            throw Exception(QStringLiteral("La DSN %1 n'a aucun arrêt de travail déclaré : sa période est inconnue.")
                                .arg(Dsn.Id()));
        // The first stoppage in the list alone sets the period; an empty list has raised just
        // above.
        const TDeclarationArretTravail& arret = *arrets.Items(0);
        // Nature 04 gives a one-day period on DateDjtp, while nature 05 runs from that date to
        // DateFin.
        if (CodeVersNatureDsn(Dsn.Nature()) == TNatureDsn::Nature04)
            return TPeriode::Create(arret.DateDjtp(), arret.DateDjtp());
        return PeriodeEntreDates(arret.DateDjtp(), arret.DateFin());
    }
    // Nature 06 has no period here and ends in the exception below.
    case TNatureDsn::Nature06: break;
    }
    throw Exception(QStringLiteral("Nature de déclaration inconnue."));
}

QString LibelleDeclaration(TCacheQelPaie& Cache, const TDsnDossier& Dsn)
{
    auto libelle = [&Cache, &Dsn](const char* Rubrique, const QString& Valeur, qint32 TailleMax = 0) {
        return LibelleDsnSegment(Cache, QString::fromLatin1(Rubrique), Valeur, Dsn.Phase(), TailleMax);
    };
    const QString type = libelle("S20.G00.05.002", Dsn.TypeDsn());
    const QString sep = QStringLiteral(" - ");
    QString texte;
    switch (CodeVersNatureDsn(Dsn.Nature())) {
    // These two natures are labelled without a period, which lets nature 06 have a label although
    // PeriodeDeclaration raises for it. Fraction holds two digits in one number: 12 shows as
    // [1/2].
    case TNatureDsn::Nature01:
    case TNatureDsn::Nature06:
        texte = type % (Dsn.Anticipee() ? QStringLiteral(" anticipée - ") : sep)
            % libelle("S20.G00.05.008", Dsn.Champ())
            % QStringLiteral(" [%1/%2]").arg(Dsn.Fraction() / 10).arg(Dsn.Fraction() % 10);
        break;
    case TNatureDsn::Nature08:
        texte = type % sep % libelle("S20.G00.05.001", Dsn.Nature()) % sep
            % libelle("S20.G00.05.011", Dsn.EvtDeclencheur(), 75);
        break;
    case TNatureDsn::Nature02:
    case TNatureDsn::Nature04:
    case TNatureDsn::Nature05:
    case TNatureDsn::Nature07: {
        // Natures 04 and 05 raise here when the DSN has no declared stoppage, so no label is
        // returned.
        const TPeriode periode = PeriodeDeclaration(Cache, Dsn);
        texte = type % sep % libelle("S20.G00.05.001", Dsn.Nature()) % sep
            % (periode.Fin == 0 ? QStringLiteral("00/00/0000")
                                : FormatDateTime(QStringLiteral("DD/MM/YYYY"), periode.Fin));
        break;
    }
    }
    // Phase 3 is the unmarked case; another phase, such as 2, adds " (Phase 2)".
    if (Dsn.Phase() != 3)
        texte += QStringLiteral(" (Phase %1)").arg(Dsn.Phase());
    return texte;
}

// Follows the links forward: if B is linked to A and C to B, starting from A returns C. A
// declaration that nothing is linked to is returned itself.
TDsnDossier* TrouverDerniereDeclLiee(TDsnDossier* D, const TQelListeAbstraite<TDsnDossier>& Liste)
{
    std::set<const TDsnDossier*> passes;
    // The visited set stops a loop of links: if A is also linked to C, the walk from A still
    // returns C instead of running forever.
    while (D != nullptr && passes.insert(D).second) {
        TDsnDossier* suivante = Liste.Trouver([D](const TDsnDossier& E) { return E.DsnLieeId() == D->Id(); });
        if (suivante == nullptr || passes.count(suivante))
            return D;
        D = suivante;
    }
    // Reached with a null D only, since a declaration already visited returns inside the loop.
    return D;
}
