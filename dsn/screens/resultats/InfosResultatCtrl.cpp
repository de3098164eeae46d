/*
 * Turns a result's rubric path and target id into pointers to the cached records it concerns. The
 * path is cut into block number, upper-cased block and upper-cased path, then Resoudre picks a
 * branch by block, since the block decides which list the target id belongs to. Each branch finds
 * its record and climbs to the parents through the chain methods, for example from a payment to
 * its contract, then to the employee and establishment. Every resolution starts from a reset, so a
 * reference left nil means that nothing was found or sought this time.
 */
#include "dsn/screens/resultats/InfosResultatCtrl.h"

#include "dsn/screens/resultats/IndexEntitesDsn.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

namespace {

// Key readers handed to the index by address. Each must return the same key as the lambda used
// when there is no index, or the two ways of searching would find different records.
qint64 SalarieDe(const TDeclarationSalarie& S)
{
    return S.SalarieId();
}

qint64 ContratDe(const TDeclarationContrat& C)
{
    return C.ContratId();
}

qint64 LieuDe(const TDeclarationContrat& C)
{
    return C.LieuTravailId();
}

} // namespace

TInfosResultatCtrl::TInfosResultatCtrl(TCacheQelPaie& Cache, TIndexEntitesDsn* Index) : FCache(&Cache), FIndex(Index)
{ }

// Searches by the record's own Id(). Business keys such as SalarieId or ContratId need the
// look-ups in TrouverBlocSalarie and TrouverBlocContrat instead.
template <class T>
T* TInfosResultatCtrl::ParId(TQelListe<T>& Liste, qint64 Id)
{
    if (FIndex)
        return FIndex->Trouver(Liste, Id);
    return Liste.Trouver([Id](const T& e) { return e.Id() == Id; });
}

int TInfosResultatCtrl::NumeroBloc(const TRubriqueDsn& Rubrique)
{
    const QString bloc = Rubrique.Bloc();
    // With S21.G00.40 the last dot is at position 7, so the text from position 8, "40", is
    // converted. Without a dot lastIndexOf gives -1 and the whole block is taken. A leading zero
    // is dropped: S20.G00.07 gives 7.
    const QString fin = bloc.mid(bloc.lastIndexOf(u'.') + 1);
    bool ok = false;
    const int numero = fin.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(fin));
    return numero;
}

// Assigning a fresh object sets every field back to its initializer in the class, keeping just the
// cache and the index. A new result field is therefore reset too, provided it is declared with a
// default value.
void TInfosResultatCtrl::Reinitialiser()
{
    *this = TInfosResultatCtrl(*FCache, FIndex);
}

void TInfosResultatCtrl::TrouverEntiteSegment(const QString& Segment, qint64 Cible, const TDsnDossier& Decl)
{
    // Done before the path is read, because LireSegment can throw: the caller then finds an empty
    // result and not the records of the previous target.
    Reinitialiser();
    TrouverEntite(LireSegment(Segment), Cible, Decl);
}

TInfosResultatCtrl::TSegmentLu TInfosResultatCtrl::LireSegment(const QString& Segment)
{
    TSegmentLu lu;
    const QString chemin = Segment.trimmed();
    // The segment returned here still has Vide at true, which makes TrouverEntite stop after its
    // reset.
    if (chemin.isEmpty())
        return lu;
    lu.Rubrique = TRubriqueDsn(chemin);
    lu.Bloc = NumeroBloc(lu.Rubrique);
    // Resoudre compares with upper-case literals and case counts there, so a path typed in lower
    // case matches thanks to this conversion.
    lu.BlocMaj = lu.Rubrique.Bloc().toUpper();
    lu.CheminMaj = QString(lu.Rubrique).toUpper();
    lu.Vide = false;
    return lu;
}

void TInfosResultatCtrl::TrouverEntite(const TSegmentLu& Segment, qint64 Cible, const TDsnDossier& Decl)
{
    Reinitialiser();
    if (Segment.Vide)
        return;
    // The address is kept, not a copy. Resoudre reads it for block 82, so it must be set before
    // that call, as must FDsnId, which the chain methods use to choose their lists.
    FDecl = &Decl;
    FDsnId = Decl.Id();
    FRubrique = Segment.Rubrique;
    FBlocInt = Segment.Bloc;
    Resoudre(Segment.BlocMaj, Segment.CheminMaj, Cible);
}

// Takes the employee's SalarieId, not the id of the declaration record. A record that belongs to
// another DSN is refused and FSal stays as it was.
void TInfosResultatCtrl::TrouverBlocSalarie(qint64 DsnId, qint64 SalarieId)
{
    auto& liste = FCache->GetDeclarationsSalaries(DsnId);
    TDeclarationSalarie* s = FIndex
        ? FIndex->Trouver<TDeclarationSalarie>(liste, &SalarieDe, SalarieId)
        : liste.Trouver([SalarieId](const TDeclarationSalarie& e) { return e.SalarieId() == SalarieId; });
    if (s && s->DsnId() == DsnId)
        FSal = s;
}

// Expects FCT to be set already and does nothing when it is nil. The establishment comes from a
// list that is not split by DSN, unlike the employee's.
void TInfosResultatCtrl::EmployeEtEtablissementDuContrat()
{
    if (!FCT)
        return;
    TrouverBlocSalarie(FCT->DsnId(), FCT->SalarieId());
    FEtab = ParId(FCache->Etablissements(), FCT->EtablissementId());
}

// Counterpart of ChaineContrat for records that hold a ContratId: the contract declaration is
// searched by that key and must belong to the given DSN before its parents are sought.
void TInfosResultatCtrl::TrouverBlocContrat(qint64 DsnId, qint64 ContratId)
{
    auto& liste = FCache->GetDeclarationsContrats(DsnId);
    TDeclarationContrat* c = FIndex
        ? FIndex->Trouver<TDeclarationContrat>(liste, &ContratDe, ContratId)
        : liste.Trouver([ContratId](const TDeclarationContrat& e) { return e.ContratId() == ContratId; });
    if (c && c->DsnId() == DsnId) {
        FCT = c;
        EmployeEtEtablissementDuContrat();
    }
}

// Here the id is that of the contract declaration itself, so ParId is enough.
void TInfosResultatCtrl::ChaineContrat(qint64 DeclarationContratId)
{
    FCT = ParId(FCache->GetDeclarationsContrats(FDsnId), DeclarationContratId);
    EmployeEtEtablissementDuContrat();
}

void TInfosResultatCtrl::ChaineCaisse(qint64 DeclarationContratCaisseId)
{
    FDeclarationContratCaisse = ParId(FCache->GetDeclarationsContratsCaisses(FDsnId), DeclarationContratCaisseId);
    if (FDeclarationContratCaisse)
        FDeclarationCaisse =
            ParId(FCache->GetDeclarationsCaisses(FDsnId), FDeclarationContratCaisse->DeclarationCaisseId());
}

// A payment refers to its contract by ContratId, hence TrouverBlocContrat and not ChaineContrat.
void TInfosResultatCtrl::ChaineVersement(qint64 VersementId)
{
    FVers = ParId(FCache->GetVersements(FDsnId), VersementId);
    if (FVers)
        TrouverBlocContrat(FVers->DsnId(), FVers->ContratId());
}

void TInfosResultatCtrl::ChaineBase(qint64 BaseId)
{
    FBA = ParId(FCache->GetBasesAssujetties(FDsnId), BaseId);
    if (FBA)
        ChaineVersement(FBA->VersementId());
}

// The branches rely on all references being nil on entry. A block with no branch leaves them so,
// while FRubrique and FBlocInt are already filled.
void TInfosResultatCtrl::Resoudre(const QString& Bloc, const QString& Chemin, qint64 Cible)
{
    const qint64 dsn = FDsnId;
    if (Bloc == u"S21.G00.11") {
        FEtab = ParId(FCache->Etablissements(), Cible);
    } else if (Bloc == u"S21.G00.15") {
        ChaineCaisse(Cible);
    } else if (Bloc == u"S21.G00.20") {
        FVersOPS = ParId(FCache->GetVersementsOps(dsn), Cible);
        if (FVersOPS)
            FDeclarationCaisse = ParId(FCache->GetDeclarationsCaisses(dsn), FVersOPS->DeclarationCaisseId());
    } else if (Bloc == u"S21.G00.22") {
        FBdx = ParId(FCache->GetBordereauxCotisations(dsn), Cible);
        if (FBdx)
            ChaineCaisse(FBdx->DeclarationContratCaisseId());
    } else if (Bloc == u"S21.G00.23") {
        FCA = ParId(FCache->GetCotisationsAgregees(dsn), Cible);
        if (FCA)
            FBdx = ParId(FCache->GetBordereauxCotisations(dsn), FCA->BordereauCotisationId());
        // Tested outside the previous condition: after the reset FBdx can be set only by the line
        // above, so a missing FCA ends the climb here as well. Blocks 53, 55 and 66 use the same
        // pattern.
        if (FBdx)
            ChaineCaisse(FBdx->DeclarationContratCaisseId());
    } else if (Bloc == u"S21.G00.30") {
        FSal = ParId(FCache->GetDeclarationsSalaries(dsn), Cible);
    } else if (Bloc == u"S21.G00.31") {
        FModifSal = ParId(FCache->GetDeclarationsModifsSalaries(dsn), Cible);
        if (FModifSal)
            TrouverBlocSalarie(FModifSal->DsnId(), FModifSal->SalarieId());
    } else if (Bloc == u"S21.G00.34") {
        FPen = ParId(FCache->GetPenibilites(dsn), Cible);
        if (FPen)
            ChaineContrat(FPen->DeclarationContratId());
    } else if (Bloc == u"S21.G00.40" || Bloc == u"S21.G00.62") {
        // For these two blocks the target is directly a contract declaration id.
        ChaineContrat(Cible);
    } else if (Bloc == u"S21.G00.50") {
        ChaineVersement(Cible);
    } else if (Bloc == u"S21.G00.51") {
        FRem = ParId(FCache->GetRemunerations(dsn), Cible);
        if (FRem)
            ChaineVersement(FRem->VersementId());
    } else if (Bloc == u"S21.G00.52") {
        FPrime = ParId(FCache->GetPrimes(dsn), Cible);
        if (FPrime)
            ChaineVersement(FPrime->VersementId());
    } else if (Bloc == u"S21.G00.53") {
        FAct = ParId(FCache->GetActivites(dsn), Cible);
        // The longest climb: activity, remuneration, payment, contract, then employee and
        // establishment. It stops at the first missing record and keeps those already found.
        if (FAct)
            FRem = ParId(FCache->GetRemunerations(dsn), FAct->RemunerationId());
        if (FRem)
            ChaineVersement(FRem->VersementId());
    } else if (Bloc == u"S21.G00.54") {
        FRB = ParId(FCache->GetRevenusBruts(dsn), Cible);
        if (FRB)
            ChaineVersement(FRB->VersementId());
    } else if (Bloc == u"S21.G00.55") {
        FCompVers = ParId(FCache->GetComposantsVersements(dsn), Cible);
        if (FCompVers)
            FVersOPS = ParId(FCache->GetVersementsOps(dsn), FCompVers->VersementOpsId());
        if (FVersOPS)
            FDeclarationCaisse = ParId(FCache->GetDeclarationsCaisses(dsn), FVersOPS->DeclarationCaisseId());
    } else if (Bloc == u"S21.G00.56") {
        FRegularisationPas = ParId(FCache->GetRegularisationPass(dsn), Cible);
        if (FRegularisationPas)
            ChaineVersement(FRegularisationPas->VersementId());
    } else if (Bloc == u"S21.G00.60") {
        FDeclAT = ParId(FCache->GetDeclarationsArrets(dsn), Cible);
        if (FDeclAT)
            TrouverBlocSalarie(FDeclAT->DsnId(), FDeclAT->SalarieId());
    } else if (Bloc == u"S21.G00.63") {
        FPreavis = ParId(FCache->GetPreavis(dsn), Cible);
        if (FPreavis)
            TrouverBlocContrat(dsn, FPreavis->ContratId());
    } else if (Bloc == u"S21.G00.65") {
        FST = ParId(FCache->GetDeclarationsSuspensions(dsn), Cible);
        if (FST)
            TrouverBlocContrat(FST->DsnId(), FST->ContratId());
    } else if (Bloc == u"S21.G00.66") {
        FTPT = ParId(FCache->GetTempsPartielsTheras(dsn), Cible);
        if (FTPT)
            FDeclAT = ParId(FCache->GetDeclarationsArrets(dsn), FTPT->DeclarationArretId());
        if (FDeclAT)
            TrouverBlocSalarie(FDeclAT->DsnId(), FDeclAT->SalarieId());
    } else if (Bloc == u"S21.G00.70") {
        FAffCaisse = ParId(FCache->GetAffiliationsPrevs(dsn), Cible);
        if (FAffCaisse)
            ChaineContrat(FAffCaisse->DeclarationContratId());
    } else if (Bloc == u"S21.G00.71") {
        // One block, two kinds of target: for rubric 003 the id is that of a contract-fund
        // declaration, for the others that of an affiliation. This is the one branch that needs
        // the full path.
        if (Chemin == u"S21.G00.71.003") {
            ChaineCaisse(Cible);
        } else {
            FAffCaisse = ParId(FCache->GetAffiliationsPrevs(dsn), Cible);
            if (FAffCaisse)
                ChaineContrat(FAffCaisse->DeclarationContratId());
        }
    } else if (Bloc == u"S21.G00.78") {
        // The target may be a base or a contract declaration. The base is tried first, and an id
        // unknown among the bases is taken as a contract declaration.
        FBA = ParId(FCache->GetBasesAssujetties(dsn), Cible);
        if (FBA)
            ChaineVersement(FBA->VersementId());
        else
            ChaineContrat(Cible);
    } else if (Bloc == u"S21.G00.79") {
        FCBA = ParId(FCache->GetCpltsBasesAssujetties(dsn), Cible);
        // The target is tried as a complement, then as a base, then as a contract declaration.
        // Target 12 with no such complement gives base 12, and if no base 12 exists either,
        // contract declaration 12.
        const qint64 base = FCBA ? FCBA->BaseAssujettieId() : Cible;
        FBA = ParId(FCache->GetBasesAssujetties(dsn), base);
        if (FBA)
            ChaineVersement(FBA->VersementId());
        else
            ChaineContrat(base);
    } else if (Bloc == u"S21.G00.81") {
        FCotPro = ParId(FCache->GetCotisationsProportionnelles(dsn), Cible);
        if (FCotPro) {
            FBA = ParId(FCache->GetBasesAssujetties(dsn), FCotPro->BaseAssujettieId());
            if (FBA)
                ChaineVersement(FBA->VersementId());
        }
    } else if (Bloc == u"S21.G00.82") {
        FCotEtab = ParId(FCache->GetCotisationsEtablissements(dsn), Cible);
        if (FCotEtab)
            ChaineCaisse(FCotEtab->DeclarationContratCaisseId());
        // The establishment is the declaration's own and is set even when the contribution was not
        // found.
        FEtab = ParId(FCache->Etablissements(), FDecl->EtablissementId());
    } else if (Bloc == u"S21.G00.85") {
        FLieu = ParId(FCache->LieuxTravail(), Cible);
        if (FLieu) {
            auto& contrats = FCache->GetDeclarationsContrats(dsn);
            // Contracts are searched by workplace here. Several may share one, and a single
            // contract is kept, from which the employee and establishment follow.
            FCT = FIndex
                ? FIndex->Trouver<TDeclarationContrat>(contrats, &LieuDe, Cible)
                : contrats.Trouver([Cible](const TDeclarationContrat& c) { return c.LieuTravailId() == Cible; });
            EmployeEtEtablissementDuContrat();
        }
    } else if (Bloc == u"S21.G00.86") {
        FAnc = ParId(FCache->GetAnciennetes(dsn), Cible);
        if (FAnc)
            ChaineContrat(FAnc->DeclarationContratId());
    } else if (Bloc == u"S20.G00.07") {
        FContact = ParId(FCache->GetContactsDsn(dsn), Cible);
    } else if (Bloc == u"S89.G00.87" || Bloc == u"S89.G00.88" || Bloc == u"S89.G00.89") {
        FTitre = ParId(FCache->GetTitres(dsn), Cible);
        // Holds the id of the employee's declaration record, so ParId applies and not
        // TrouverBlocSalarie.
        if (FTitre)
            FSal = ParId(FCache->GetDeclarationsSalaries(dsn), FTitre->DeclarationSalarieId());
    } else if (Bloc == u"S89.G00.32") {
        FBeneficiaireHonoraire = ParId(FCache->GetBeneficiairesHonoraires(dsn), Cible);
    } else if (Bloc == u"S21.G93.40") {
        FLigneService = ParId(FCache->GetLigneServices(dsn), Cible);
        if (FLigneService)
            ChaineContrat(FLigneService->DeclarationContratId());
    } else if (Bloc == u"S21.G00.12") {
        FCoordsBancairesSpec = ParId(FCache->GetCoordsBancairesSpecs(dsn), Cible);
    } else if (Bloc == u"S21.G00.13") {
        FCpltOeth = ParId(FCache->GetCpltOeths(dsn), Cible);
    }
}
