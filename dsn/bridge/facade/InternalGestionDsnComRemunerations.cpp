// The annual remuneration reports of one establishment and one year: one
// report per employee declared in the year's monthly declarations, taken
// from the last declaration of each chain of linked ones.

#include "dsn/bridge/facade/InternalGestionDsnCom.h"

#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/cache/Dsn.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/stringgrids/FormChoixListe.h"

#include <QSet>

namespace {

using TDecalageFiscal = TEtablissementMillesime::TDecalageFiscal;

// The only establishment, else the one the user chooses by its label; nil
// when none is chosen (or the file has none).
const TEtablissement* ChoisirEtablissement(const TListeEntiteQelPaie<TEtablissement>& Etablissements)
{
    if (Etablissements.Count() == 1)
        return Etablissements.Items(0);
    QStringList libelles;
    for (const auto& e : Etablissements)
        libelles << e->LibAffichage();
    QString choix;
    if (!TFormChoixListe::AfficherFeuille(libelles, choix, TInternalGestionDsnCom::TitreChoixEtablissement, false)
        || choix.isEmpty())
        return nullptr;
    return Etablissements.Trouver([&choix](const TEtablissement& e) { return e.LibAffichage() == choix; });
}

// The offset of the first vintage row of the year, dfSans when none.
TDecalageFiscal TrouverDecalageFiscal(const TListeEntiteQelPaie<TEtablissementMillesime>& Millesimes, int Annee)
{
    const TEtablissementMillesime* m =
        Millesimes.Trouver([Annee](const TEtablissementMillesime& x) { return x.Annee() == Annee; });
    return m ? m->DecalageFiscal() : TDecalageFiscal::dfSans;
}

// Whether the month of a declaration belongs to the year under the offset.
bool MoisDeLAnnee(TDateTime DateMois, int Annee, TDecalageFiscal Decalage)
{
    int a = 0, m = 0, j = 0;
    DecodeDate(DateMois, a, m, j);
    const bool decembrePrecedent = a == Annee - 1 && m == 12;
    switch (Decalage) {
    case TDecalageFiscal::dfSans: return true;
    case TDecalageFiscal::dfConstant: return decembrePrecedent || (a == Annee && m <= 11);
    case TDecalageFiscal::dfAbandon: return decembrePrecedent || a == Annee;
    case TDecalageFiscal::dfAdoption: return a == Annee && m <= 11;
    }
    return false;
}

} // namespace

void TInternalGestionDsnCom::AfficherRemunerationAnnuelle(const QString& BddDossierSchema, const QString& CodeDossier,
                                                          const QString& Periode, int AdrId, int Annee)
{
    TEnvironnementDossier& e = Preambule(BddDossierSchema, CodeDossier, Periode, AdrId);
    TServiceQelPaieAbstrait& service = e.Service();
    const TEtablissement* etab = ChoisirEtablissement(e.Cache().Etablissements());
    if (!etab)
        return;
    const TDecalageFiscal decalage = TrouverDecalageFiscal(*service.RecupEtablissementMillesimes(etab->Id()), Annee);

    const auto dsnsAnnee = service.RecupDsnDossiersAnnee(Annee);
    const auto retenues = dsnsAnnee->SousEnsemble([&](const TDsnDossier& d) {
        return d.DsnLieeId() == 0 && d.EtablissementId() == etab->Id() && d.Nature() == QLatin1StringView("01")
            && MoisDeLAnnee(d.DateMois(), Annee, decalage);
    });

    QList<TParamEdition> editions;
    QSet<qint64> salaries;
    for (const auto& d : *retenues) {
        const TDsnDossier* derniere = TrouverDerniereDeclLiee(d.get(), *dsnsAnnee);
        for (const auto& s : e.Cache().GetDeclarationsSalaries(derniere->Id())) {
            if (salaries.contains(s->SalarieId()))
                continue;
            // One attempt per employee: a report that fails is left out.
            salaries.insert(s->SalarieId());
            try {
                const QString fichier = service.CreerEditionRemunerationAnnuelle(*etab, s->SalarieId(), Annee);
                editions.append(TParamEdition(QStringLiteral("Rémunérations annuelles ") + QString::number(Annee)
                                                  + u' ' + s->LibAffichage() + u' ' + etab->LibAffichage(),
                                              fichier,
                                              QStringLiteral("ETA_ID=%1;SAL_ID=%2").arg(etab->Id()).arg(s->SalarieId()),
                                              1));
            } catch (const std::exception& x) {
                QELLog::Ecrire(QStringLiteral("TGestionDsnCom.AfficherRemunerationAnnuelle"),
                               QStringLiteral("SAL_ID=%1 : %2").arg(s->SalarieId()).arg(MessageDe(x)));
            }
        }
    }
    if (editions.isEmpty())
        QelMessageDlg::Afficher(MessageAucuneInformation, mtWarning, mbOK);
    else
        service.AfficherEditions(editions, true);
}
