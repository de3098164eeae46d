#pragma once
// What a control result is about: its rubric path and its target id turned
// into the block number and the declaration's records it concerns, looked
// up in the session cache. The result grid takes its labels and pictures,
// the node filter its tests and the navigation its start from it.
//
// One object per resolution; it owns none of the records it points at
// (they are the cache's). A record no longer in the cache leaves its
// reference nil and its parents unsought. Look-ups by id go through the
// shared index when one is given, else through the lists themselves.

#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/model/valeurs/RubriqueDsn.h"

class TIndexEntitesDsn;

class TInfosResultatCtrl
{
public:
    explicit TInfosResultatCtrl(TCacheQelPaie& Cache, TIndexEntitesDsn* Index = nullptr);

    // Resolves a result. A blank path resolves nothing; a path that is not a
    // DSN rubric raises the rubric error, a block whose last part is no
    // number a conversion error.
    void TrouverEntiteSegment(const QString& Segment, qint64 Cible, const TDsnDossier& Decl);

    // A rubric path read once: a listing of thousands of messages on a few
    // dozen rubrics resolves each from its path read already.
    struct TSegmentLu
    {
        TRubriqueDsn Rubrique;
        int Bloc = 0;
        QString BlocMaj, CheminMaj;
        bool Vide = true;
    };
    // Raises as TrouverEntiteSegment does.
    static TSegmentLu LireSegment(const QString& Segment);
    void TrouverEntite(const TSegmentLu& Segment, qint64 Cible, const TDsnDossier& Decl);

    int BlocInt() const { return FBlocInt; }
    const TRubriqueDsn& Rubrique() const { return FRubrique; }

    TEtablissement* Etab() const { return FEtab; }
    TVersementOps* VersOPS() const { return FVersOPS; }
    TBordereauCotisation* Bdx() const { return FBdx; }
    TCotisationAgregee* CA() const { return FCA; }
    TDeclarationSalarie* Sal() const { return FSal; }
    TDeclarationModifSalarie* ModifSal() const { return FModifSal; }
    TDeclarationContrat* CT() const { return FCT; }
    TVersement* Vers() const { return FVers; }
    TRemuneration* Rem() const { return FRem; }
    TPrime* Prime() const { return FPrime; }
    TActivite* Act() const { return FAct; }
    TRevenuBrut* RB() const { return FRB; }
    TPreavis* Preavis() const { return FPreavis; }
    TContactDsn* Contact() const { return FContact; }
    TTitre* Titre() const { return FTitre; }
    TBeneficiaireHonoraire* BeneficiaireHonoraire() const { return FBeneficiaireHonoraire; }
    TCoordsBancairesSpec* CoordsBancairesSpec() const { return FCoordsBancairesSpec; }
    TDeclarationSuspensionTravail* ST() const { return FST; }
    TBaseAssujettie* BA() const { return FBA; }
    TCpltBaseAssujettie* CBA() const { return FCBA; }
    TCotisationProportionnelle* CotPro() const { return FCotPro; }
    TLieuTravail* Lieu() const { return FLieu; }
    TAffiliationPrev* AffCaisse() const { return FAffCaisse; }
    TPenibilite* Pen() const { return FPen; }
    TAnciennete* Anc() const { return FAnc; }
    TTempsPartielThera* TPT() const { return FTPT; }
    TDeclarationArretTravail* DeclAT() const { return FDeclAT; }
    TCotisationEtablissement* CotEtab() const { return FCotEtab; }
    TComposantVersement* CompVers() const { return FCompVers; }
    TDeclarationContratCaisse* DeclarationContratCaisse() const { return FDeclarationContratCaisse; }
    TDeclarationCaisse* DeclarationCaisse() const { return FDeclarationCaisse; }
    TRegularisationPas* RegularisationPas() const { return FRegularisationPas; }
    TLigneService* LigneService() const { return FLigneService; }
    TCpltOeth* CpltOeth() const { return FCpltOeth; }

    // The number after the last dot of a rubric's block (40 for
    // S21.G00.40.007); a conversion error when it is no number.
    static int NumeroBloc(const TRubriqueDsn& Rubrique);

private:
    template <class T>
    T* ParId(TQelListe<T>& Liste, qint64 Id);

    void Reinitialiser();
    // The parent chains.
    void TrouverBlocSalarie(qint64 DsnId, qint64 SalarieId);
    void TrouverBlocContrat(qint64 DsnId, qint64 ContratId);
    void ChaineContrat(qint64 DeclarationContratId);
    void EmployeEtEtablissementDuContrat();
    void ChaineCaisse(qint64 DeclarationContratCaisseId);
    void ChaineVersement(qint64 VersementId);
    void ChaineBase(qint64 BaseId);
    void Resoudre(const QString& Bloc, const QString& Chemin, qint64 Cible);

    TCacheQelPaie* FCache;
    TIndexEntitesDsn* FIndex;
    const TDsnDossier* FDecl = nullptr;
    qint64 FDsnId = 0;
    TRubriqueDsn FRubrique;
    int FBlocInt = 0;

    TEtablissement* FEtab = nullptr;
    TVersementOps* FVersOPS = nullptr;
    TBordereauCotisation* FBdx = nullptr;
    TCotisationAgregee* FCA = nullptr;
    TDeclarationSalarie* FSal = nullptr;
    TDeclarationModifSalarie* FModifSal = nullptr;
    TDeclarationContrat* FCT = nullptr;
    TVersement* FVers = nullptr;
    TRemuneration* FRem = nullptr;
    TPrime* FPrime = nullptr;
    TActivite* FAct = nullptr;
    TRevenuBrut* FRB = nullptr;
    TPreavis* FPreavis = nullptr;
    TContactDsn* FContact = nullptr;
    TTitre* FTitre = nullptr;
    TBeneficiaireHonoraire* FBeneficiaireHonoraire = nullptr;
    TCoordsBancairesSpec* FCoordsBancairesSpec = nullptr;
    TDeclarationSuspensionTravail* FST = nullptr;
    TBaseAssujettie* FBA = nullptr;
    TCpltBaseAssujettie* FCBA = nullptr;
    TCotisationProportionnelle* FCotPro = nullptr;
    TLieuTravail* FLieu = nullptr;
    TAffiliationPrev* FAffCaisse = nullptr;
    TPenibilite* FPen = nullptr;
    TAnciennete* FAnc = nullptr;
    TTempsPartielThera* FTPT = nullptr;
    TDeclarationArretTravail* FDeclAT = nullptr;
    TCotisationEtablissement* FCotEtab = nullptr;
    TComposantVersement* FCompVers = nullptr;
    TDeclarationContratCaisse* FDeclarationContratCaisse = nullptr;
    TDeclarationCaisse* FDeclarationCaisse = nullptr;
    TRegularisationPas* FRegularisationPas = nullptr;
    TLigneService* FLigneService = nullptr;
    TCpltOeth* FCpltOeth = nullptr;
};
