#include "reports/editions/ParamsEditionGen.h"

#include "foundation/runtime/SysUtils.h"

namespace {

// The first (Dernier false) or last day of the date's month.
TDateTime JourDuMois(TDateTime Date, bool Dernier)
{
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(Date, annee, mois, jour);
    return EncodeDate(annee, mois, Dernier ? QELDateHeure::NbJoursMois(mois, annee) : 1);
}

} // namespace

QString TParamsEditionGen::TElems::Libelle(const QString& Id) const
{
    const QString prefixe = Id + u'=';
    for (const QString& ligne : Elems)
        if (ligne.startsWith(prefixe, Qt::CaseInsensitive))
            return ligne.mid(prefixe.size());
    return QString();
}

TParamsEditionGen::TParamsEditionGen(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud,
                                     const TInfosEdition& Infos, const TPeriode& Periode)
    : FBaseDossier(BaseDossier), FBaseCPaie(BaseCPaie), FBaseZovivivazud(BaseZovivivazud),
      FInfos(Infos), FPeriode{JourDuMois(Periode.Deb, false), JourDuMois(Periode.Fin, true)}
{ }
