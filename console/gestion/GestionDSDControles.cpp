// The controls asked before a DSN calculation, a row's deletion or a
// devalidation of payslips, and the deletions of DSN with their rows.
#include "console/gestion/BasesGestion.h"
#include "console/gestion/GestionDSD.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/ServicesBulletin.h"
#include "console/serveur/VerrouRestauration.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"

#include <algorithm>
#include <vector>

using namespace qelgestion;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString PasPourLeMoment = QStringLiteral("Impossible de poursuivre l'opération pour le moment.");
// Must stay above AnnuleEtRemplace and Supprimees: constants of one source file are initialised in
// order of definition, and both append this text while being built. A message using either of them
// therefore already ends with the question.
const QString ConfirmerDevalid = QStringLiteral("Êtes-vous sûr de vouloir dévalider ?");
const QString DevalidImpossible = QStringLiteral(
    "La dévalidation des bulletins est impossible en l’absence du statut Acceptée ou Refusée de cette DSN.");
const QString AnnuleEtRemplace =
    QStringLiteral("Les modifications apportées aux bulletins devront être portées dans une DSN annule et remplace au "
                   "plus tard la veille de l’échéance.\r\n")
    + ConfirmerDevalid;
const QString Supprimees = QStringLiteral("Les DSNs calculées seront supprimées.\r\n") + ConfirmerDevalid;

// True only on an explicit yes; any other result of the box counts as a refusal, so the control
// stops the operation.
bool Question(const QString& Texte, TMsgDlgType Type = mtInformation)
{
    return QelMessageDlg::Afficher(Texte, Type, mbYesNo) == mrYes;
}

// Returns false after showing the box, so that a control can explain its refusal and end in a
// single return statement.
bool Refus(const QString& Texte, TMsgDlgType Type)
{
    QelMessageDlg::Afficher(Texte, Type, mbOK);
    return false;
}

// Reads the row under the cursor. Callers make sure there is one first, through IsEmpty or Eof.
int Etat(TQELQuery& Q)
{
    return Q.FieldByName(QStringLiteral("DSD_I_ETAT"))->AsInteger();
}

// A range test on the enumeration's order: validated, generation in progress and the two generated
// states have to stay contiguous. A state inserted between these bounds would be treated as in
// progress by every control that calls this.
bool EnTraitement(int Etat)
{
    return Etat >= dsdeValidee && Etat <= dsdeGeneree100;
}

} // namespace

// Decides from the first row of the period, then, when that row is accepted, from the newest row
// of its replacement chain. It only asks or refuses: the deletion or the replacement announced in
// the messages is left to what the caller does next.
bool TGestionDSD::ControlerDerniereDSNPourCalcul(const QString& CodeDossier, const QString& Periode, int IdEtab,
                                                 int IdCtt, int IdEvt, TDsdNature Nature)
{
    const QString n = TEntDSD::GetNomNature(Nature);
    const QString q = QStringLiteral("Confirmez-vous le calcul de la DSN ") + n + QStringLiteral(" ?");
    auto lignes = GetEnregsDernieresDSNs(CodeDossier, Periode, IdEtab, IdCtt, IdEvt, Nature, TEntDSD::dsdcNonDefini,
                                         TEntDSD::dsdtNonDefini);
    // No row yet means nothing to replace or delete, so the plain confirmation is enough.
    if (lignes->IsEmpty())
        return Question(q);
    switch (Etat(*lignes)) {
    // A row whose state is undefined is handled like a requested calculation, and a second request
    // is refused.
    case dsdeNonDefini:
    case dsdeCalculDemande:
        return Refus(QStringLiteral("La DSN ") + n + QStringLiteral(" est en cours de calcul.") + CRLF
                         + PasPourLeMoment,
                     mtInformation);
    case dsdeValidee:
    case dsdeGenerationEnCours:
    case dsdeGeneree:
    case dsdeGeneree100:
        return Refus(QStringLiteral("La DSN ") + n + QStringLiteral(" est en cours de traitement.") + CRLF
                         + PasPourLeMoment,
                     mtInformation);
    case dsdeAcceptee: {
        // The query lists superseded rows too, in DSD_ID order, so an accepted first row may
        // already have been replaced. The entity is built from it as the starting point, and
        // GetEntDerniereDSNLiee overwrites it with the newest row of the chain.
        TEntDSD derniere(lignes.get());
        // False means that no later row exists: the accepted row is itself the latest and can be
        // replaced directly.
        if (!GetEntDerniereDSNLiee(CodeDossier, derniere))
            return Question(QStringLiteral("La DSN ") + n
                            + QStringLiteral(" étant acceptée, une annule et remplace va être créée") + CRLF + q);
        // Named from the reloaded entity, since the replacing row may have another type than the
        // one first read.
        const QString nom = QStringLiteral("La DSN ") + TEntDSD::GetNomNature(derniere.NatureDsn) + u' '
            + TEntDSD::GetNomType(derniere.TypeDsn);
        if (derniere.Etat == dsdeAcceptee)
            return Question(nom + QStringLiteral(" étant acceptée, une annule et remplace va être créée") + CRLF + q);
        // A replacement in any state but accepted blocks a new one. For example, an accepted row
        // followed by a refused replacement ends here, not in the default branch.
        return Refus(nom + QStringLiteral(" n'est pas acceptée.") + CRLF + PasPourLeMoment, mtInformation);
    }
    // The remaining states, such as calculated, controlled or refused: the existing DSN can give
    // way to the new calculation once the user agrees.
    default:
        return Question(QStringLiteral("La DSN ") + n + QStringLiteral(" présente sera préalablement supprimée.") + CRLF
                        + q);
    }
}

// Silent counterpart of the control above: no box, and no walk along the replacement chain. An
// empty result gives false.
bool TGestionDSD::VerifierDerniereDSNAccepte(const QString& CodeDossier, const QString& Periode, int IdEtab, int IdCtt,
                                             int IdEvt, TDsdNature Nature)
{
    auto lignes = GetEnregsDernieresDSNs(CodeDossier, Periode, IdEtab, IdCtt, IdEvt, Nature, TEntDSD::dsdcNonDefini,
                                         TEntDSD::dsdtNonDefini);
    return !lignes->IsEmpty() && Etat(*lignes) == dsdeAcceptee;
}

// The tests run from the period to the state, and the first one that fails gives the user its
// reason. Confirmation is asked only when none of them objects; nothing is deleted here.
bool TGestionDSD::ControlerDSNPourSuppression(const QString& CodeDossier, int IdDsd)
{
    auto e = GetEnt(CodeDossier, IdDsd);
    if (!e)
        throw EQELException(QStringLiteral("TGestionDSD.ControlerDSNPourSuppression()"),
                            QStringLiteral("La donnée de référénce #") + QString::number(IdDsd)
                                + QStringLiteral(" vers la DSN est introuvable en base !"));
    if (e->PeriodeDsn != TGestionAD::PeriodeEnCoursDossier(CodeDossier))
        return Refus(QStringLiteral("La DSN n'est pas sur la période courante.\r\nLa suppression est impossible."),
                     mtWarning);
    // The contract is looked up only for these two natures, as the && stops before the service
    // call for the others.
    if ((e->NatureDsn == dsdnArretTravail || e->NatureDsn == dsdnRepriseTravail)
        && IServicesBulletin::Instance().EstContratValide(CodeDossier, e->IdCtt))
        return Refus(QStringLiteral("La suppression est impossible.\r\nPour supprimer cette DSN, vous devez\r\n"
                                    "préalablement dévalider le contrat."),
                     mtWarning);
    if (e->Etat == dsdeCalculDemande)
        return Refus(QStringLiteral("La DSN est en cours de calcul.\r\nLa suppression est impossible."), mtWarning);
    if (EnTraitement(e->Etat))
        return Refus(QStringLiteral("DSN en cours d'acceptation ou de refus : suppression impossible."), mtWarning);
    if (e->Etat == dsdeAcceptee)
        return Refus(QStringLiteral("La DSN est acceptée.\r\nLa suppression est impossible."), mtWarning);
    return Question(QStringLiteral("Souhaitez-vous supprimer la DSN ?"));
}

// Each row is turned into a level and the highest one wins, so a single blocking DSN outweighs all
// the others. Both devalidation controls depend on these numbers, one through its switch and the
// other as an array index.
int TGestionDSD::ControlerDsnsContratPeriode(const QString& CodeDossier, const QString& Periode, int IdEtab,
                                             int IdContrat, int AdrId)
{
    // Zero is rejected as a missing contract, whereas -1 is the deliberate way to ask for all of
    // them.
    if (IdContrat == 0)
        throw EQELException(QStringLiteral("TGestionDSD.ControlerDsnsContratPeriode()"),
                            QStringLiteral("Le contrat doit obligatoirement être renseigné"));
    auto lignes = GetEnregsDernieresDSNs(CodeDossier, Periode, IdEtab, IdContrat, -1, dsdnNonDefini,
                                         TEntDSD::dsdcNonDefini, TEntDSD::dsdtNonDefini);
    int resultat = 0;
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
        // With -1 the facade is not questioned and the answer rests on the states of the rows
        // alone, which is how the establishment control calls it.
        if (AdrId != -1) {
            const auto champ = [&](const char* Nom) { return lignes->FieldByName(QLatin1String(Nom))->AsInteger(); };
            if (TGestionDsnCom::GetInstance().RecupDeclarationContratParIndex(
                    ObtenirServeurQELPaie().GetSchemaDsn(CodeDossier), CodeDossier, Periode, champ("CTT_ID"), AdrId,
                    champ("DSN_ID")))
                return 1;
        }
        const int etat = Etat(*lignes);
        // The numbers are priorities, not states. With one calculated row (1), one refused (2) and
        // one accepted (3), the result is 3; add a requested calculation and it becomes 4. States
        // not named here fall to 1, a DSN merely present.
        const int niveau = etat == dsdeCalculDemande ? 4
            : EnTraitement(etat)                     ? 5
            : etat == dsdeRefusee                    ? 2
            : etat == dsdeAcceptee                   ? 3
                                                     : 1;
        resultat = std::max(resultat, niveau);
    }
    return resultat;
}

// Levels 1 to 3 let the user decide, with the consequence spelled out: deletion for 1 and 2, a
// replacing DSN for 3. Levels 4 and 5 refuse without a question.
bool TGestionDSD::ControlerDSNsContratPourDevalid(const QString& CodeDossier, const QString& Periode,
                                                  const QString& /*NomSalarie*/, int IdEtab, int IdContrat, int AdrId)
{
    switch (ControlerDsnsContratPeriode(CodeDossier, Periode, IdEtab, IdContrat, AdrId)) {
    case 1: return Question(QStringLiteral("Au moins une DSN est présente pour le salarié.\r\n") + Supprimees);
    case 2: return Question(QStringLiteral("Au moins une DSN est refusée pour le salarié.\r\n") + Supprimees);
    case 3: return Question(QStringLiteral("Au moins une DSN est acceptée pour le salarié.\r\n") + AnnuleEtRemplace);
    case 4:
        return Refus(QStringLiteral("Au moins une DSN est en cours de calcul pour le salarié.\r\n") + DevalidImpossible,
                     mtWarning);
    case 5:
        return Refus(QStringLiteral("Au moins une DSN est en cours de traitement pour le salarié.\r\n")
                         + DevalidImpossible,
                     mtWarning);
    default: return Question(ConfirmerDevalid, mtConfirmation);
    }
}

// Combines two sources: the level of the contracts' DSN (s) and the state of the establishment's
// monthly DSN (m). One message describes both, then the strictest case is applied first.
bool TGestionDSD::ControlerDSNsEtabPourDevalid(const QString& CodeDossier, const QString& Periode,
                                               const QString& /*NomEtab*/, int IdEtab)
{
    const int s = ControlerDsnsContratPeriode(CodeDossier, Periode, IdEtab, -1, -1);
    // Indexed by the level, so the entries must follow the order of ControlerDsnsContratPeriode,
    // with one for each value from 0 to 5.
    static const char* const PhrasesS[] = {"",
                                           "Au moins une DSN événementielle est présente",
                                           "Au moins une DSN événementielle est refusée",
                                           "Au moins une DSN événementielle est acceptée",
                                           "Au moins une DSN événementielle est en cours de calcul",
                                           "Au moins une DSN événementielle est en cours de traitement"};
    QString texte = QString::fromUtf8(PhrasesS[s]);

    const auto mensuelle = GetEntDerniereDSN(CodeDossier, IdEtab, 0, 0, Periode, dsdnMensuelle, TEntDSD::dsdcTotale);
    // Without a monthly row, m is 0 and the decision rests on the contracts' level.
    const int m = mensuelle ? mensuelle->Etat : 0;
    QString phraseM;
    if (m == dsdeCalculDemande)
        phraseM = QStringLiteral("une DSN mensuelle est en cours de calcul pour cet établissement");
    else if (m == dsdeCalculee || m == dsdeControleeErreurs || m == dsdeControleeAverts)
        phraseM = QStringLiteral("une DSN mensuelle est présente pour cet établissement");
    else if (EnTraitement(m))
        phraseM = QStringLiteral("La DSN a été générée pour cet établissement");
    else if (m == dsdeRefusee)
        phraseM = QStringLiteral("une DSN mensuelle est refusée pour cet établissement");
    else if (m == dsdeAcceptee)
        phraseM = QStringLiteral("La DSN a été acceptée");
    if (!phraseM.isEmpty())
        texte = texte.isEmpty() ? phraseM : texte + QStringLiteral(" et ") + phraseM;
    if (texte.isEmpty())
        return Question(ConfirmerDevalid, mtConfirmation);
    // The monthly phrase may open the sentence or follow " et ", so the capital is set once the
    // text is assembled.
    texte = texte.left(1).toUpper() + texte.mid(1) + u'.';

    // Tested before any question: a calculation or treatment under way on either side forbids
    // devalidation, whatever the other side allows.
    if (s == 4 || s == 5 || m == dsdeCalculDemande || EnTraitement(m))
        return Refus(texte + CRLF + DevalidImpossible, mtWarning);
    // A yes does not return yet, because the other source may still hold DSN to be deleted. With s
    // at 3 and a refused monthly DSN, the user answers two boxes, and both need a yes.
    if ((s == 3 || m == dsdeAcceptee) && !Question(texte + CRLF + AnnuleEtRemplace, mtWarning))
        return false;
    if (s == 1 || s == 2 || m == dsdeCalculee || m == dsdeControleeErreurs || m == dsdeControleeAverts
        || m == dsdeRefusee)
        return Question(texte + CRLF + Supprimees, mtWarning);
    // Reached only after a yes to the accepted case, when neither source has anything to delete.
    return true;
}

void TGestionDSD::SupprimerDsn(const QString& CodeDossier, const QString& Periode, int IdAdr, int IdDsd, int IdDsn,
                               int IdEvt)
{
    // Nothing while the file is being restored: not even the DSN, whose
    // row would otherwise stay without it.
    TQELPaieDossier& base = BaseDossier(CodeDossier);
    TVerrouRestauration::VerifierSansTransaction(base.Base());
    // The DSN first: when the facade fails, the row stays to try again.
    if (IdDsn != 0)
        TGestionDsnCom::GetInstance().SupprimerDsn(ObtenirServeurQELPaie().GetSchemaDsn(CodeDossier), CodeDossier, Periode,
                                                IdAdr, IdDsn);
    // The event back to "to declare" and the row deleted, all or nothing.
    Ecrire(CodeDossier, [&] {
        // An IdEvt of 0 leaves the events untouched, as in the bulk deletion below.
        if (IdEvt != 0)
            base.ExecuterSQLParametre(QStringLiteral("update evenements set EVTS_I_ETAT = 2 where EVTS_ID = :EVT"),
                                      {{QStringLiteral("EVT"), IdEvt}});
        base.ExecuterSQLParametre(QStringLiteral("delete from donnees_zovivivazud_dsn where DSD_ID = :ID"),
                                  {{QStringLiteral("ID"), IdDsd}});
    });
}

void TGestionDSD::SupprimerDernieresDSNs(const QString& CodeDossier, const QString& Periode, int IdAdr, int IdEtab,
                                         int IdCtt, int IdEvt, TDsdNature Nature)
{
    struct TLigne
    {
        int Ctt, Dsd, Dsn;
    };
    // The rows are copied before any deletion, so the loop that deletes does not depend on a
    // cursor over the same table, and they can be reordered.
    std::vector<TLigne> lignes;
    auto q = GetEnregsDernieresDSNs(CodeDossier, Periode, IdEtab, IdCtt, IdEvt, Nature, TEntDSD::dsdcNonDefini,
                                    TEntDSD::dsdtNonDefini);
    for (q->First(); !q->Eof(); q->Next())
        if (Etat(*q) != dsdeAcceptee)
            lignes.push_back({q->FieldByName(QStringLiteral("CTT_ID"))->AsInteger(),
                              q->FieldByName(QStringLiteral("DSD_ID"))->AsInteger(),
                              q->FieldByName(QStringLiteral("DSN_ID"))->AsInteger()});
    // Contract rows before establishment rows.
    std::stable_sort(lignes.begin(), lignes.end(), [](const TLigne& a, const TLigne& b) { return a.Ctt > b.Ctt; });
    // CTT_ID runs in descending order: 0, 12 and 7 are handled as 12, 7, 0, and rows of one
    // contract keep their DSD_ID order. An exception ends the loop, leaving the following rows in
    // place.
    for (const TLigne& l : lignes)
        SupprimerDsn(CodeDossier, Periode, IdAdr, l.Dsd, l.Dsn, 0);
}
