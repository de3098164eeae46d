/*
 * Finds which screen component shows a given DSN rubric, together with its label or, for a grid,
 * the column number held as text. The constant rows are the single source:
 * ConstruireDictionnaireRubriques turns them into a hash keyed by the upper-case path, and refuses
 * a path given twice. ObtenirComposantRC builds that hash on its first call, then parses the
 * rubric it receives and looks for the full path before the path of its block. Text that cannot be
 * parsed and a path with no row both give a default pair, not an exception.
 */
#include "dsn/screens/navigation/SegmentComposant.h"

#include "dsn/model/valeurs/RubriqueDsn.h"
#include "foundation/runtime/Exception.h"

namespace {

// By block. A grid row names the column in which its frame shows the
// rubric (the order of the grid's columns in that frame).
constexpr TSegmentComposant Table[] = {
    // S20.G00.07
    {"S20.G00.07.001", {"QELLiveGridContact", "0"}},
    {"S20.G00.07.002", {"QELLiveGridContact", "0"}},
    {"S20.G00.07.003", {"QELLiveGridContact", "0"}},
    // S21.G00.06
    {"S21.G00.06.001", {"EditSIREN", "LabelSIREN"}},
    {"S21.G00.06.009", {"EditEff", ""}},
    {"S21.G00.06.012", {"ComboBoxImplantation", "LabelImplantation"}},
    {"S21.G00.06.002", {"EditNIC", "LabelNIC"}},
    {"S21.G00.06.003", {"QELEditChoixListeAPE", "LabelAPE"}},
    {"S21.G00.06.004", {"EditVoie", "LabelVoie"}},
    {"S21.G00.06.005", {"EditCP", "LabelCP"}},
    {"S21.G00.06.006", {"EditVille", "LabelVille"}},
    {"S21.G00.06.008", {"EditDistrib", "LabelDistrib"}},
    {"S21.G00.06.010", {"QELEditChoixListePays", "LabelPays"}},
    {"S21.G00.06.011", {"EditDistributionEtranger", "LabelCodeDistributionEtranger"}},
    {"S21.G00.06.015", {"QELEditChoixCodeConv", "LabelConvColl"}},
    // S20.G00.08
    {"S20.G00.08.001", {"QELLiveGridDeclarationDestinataire", "0"}},
    // S21.G00.11
    {"S21.G00.11.001", {"EditNIC", "LabelNIC"}},
    {"S21.G00.11.002", {"QELEditChoixListeAPE", "LabelAPE"}},
    {"S21.G00.11.008", {"EditMonnaieEffFinPeriode", "LabelEffectif"}},
    {"S21.G00.11.009", {"ComboBoxAssChom", "LabelAssChom"}},
    {"S21.G00.11.017", {"ComboBoxNatJur", "LabelNatureJur"}},
    {"S21.G00.11.024", {"ComboBoxDemandeDeSortieDSN", ""}},
    {"S21.G00.11.003", {"EditVoie", "LabelVoie"}},
    {"S21.G00.11.004", {"EditCP", "LabelCP"}},
    {"S21.G00.11.005", {"EditVille", "LabelVille"}},
    {"S21.G00.11.007", {"EditDistrib", "LabelDistrib"}},
    {"S21.G00.11.015", {"QELEditChoixListePays", "LabelPays"}},
    {"S21.G00.11.022", {"QELEditChoixListeConvColl", "LabelConvColl"}},
    {"S21.G00.11.023", {"QELEditChoixListeOPCO", "LabelOPCO"}},
    // S21.G00.20
    {"S21.G00.20.003", {"QELLiveGridVersementOPS", "0"}},
    {"S21.G00.20.004", {"QELLiveGridVersementOPS", "0"}},
    {"S21.G00.20.005", {"QELLiveGridVersementOPS", "0"}},
    {"S21.G00.20.006", {"QELLiveGridVersementOPS", "0"}},
    {"S21.G00.20.007", {"QELLiveGridVersementOPS", "0"}},
    {"S21.G00.20.010", {"QELLiveGridVersementOPS", "0"}},
    {"S21.G00.20.011", {"QELLiveGridVersementOPS", "0"}},
    {"S21.G00.20.012", {"QELLiveGridVersementOPS", "0"}},
    {"S21.G00.20.013", {"QELLiveGridVersementOPS", "0"}},
    // S21.G00.22
    {"S21.G00.22.003", {"QELLiveGridBordereaux", "0"}},
    {"S21.G00.22.004", {"QELLiveGridBordereaux", "0"}},
    {"S21.G00.22.005", {"QELLiveGridBordereaux", "0"}},
    {"S21.G00.22.006", {"QELLiveGridBordereaux", "0"}},
    // S21.G00.23
    {"S21.G00.23.001", {"QELLiveGridCotisAgregees", "0"}},
    {"S21.G00.23.002", {"QELLiveGridCotisAgregees", "0"}},
    {"S21.G00.23.003", {"QELLiveGridCotisAgregees", "0"}},
    {"S21.G00.23.004", {"QELLiveGridCotisAgregees", "0"}},
    {"S21.G00.23.005", {"QELLiveGridCotisAgregees", "0"}},
    {"S21.G00.23.006", {"QELLiveGridCotisAgregees", "0"}},
    {"S21.G00.23.007", {"QELLiveGridCotisAgregees", "0"}},
    // S21.G00.30
    {"S21.G00.30.001", {"EditNIR", "LabelNIR"}},
    {"S21.G00.30.002", {"EditNom", "LabelNom"}},
    {"S21.G00.30.003", {"EditNomUsage", "LabelNomUsage"}},
    {"S21.G00.30.004", {"EditPrenom", "LabelPrenom"}},
    {"S21.G00.30.005", {"ComboBoxCivilite", "LabelSexe"}},
    {"S21.G00.30.007", {"EditLieu", "LabelLieu"}},
    {"S21.G00.30.008", {"EditVoie", "LabelNum"}},
    {"S21.G00.30.009", {"EditCP", "LabelCP"}},
    {"S21.G00.30.010", {"EditVille", "LabelVille"}},
    {"S21.G00.30.011", {"QELEditChoixListePays", "LabelPays"}},
    {"S21.G00.30.012", {"EditDistributionEtranger", "LabelCodeDistributionEtranger"}},
    {"S21.G00.30.013", {"ComboBoxCodeUE", "LabelCodeUE"}},
    {"S21.G00.30.014", {"EditNaissanceDep", "LabelNaissanceDep"}},
    {"S21.G00.30.015", {"QELEditChoixListePaysNaiss", "LabelNaissancePays"}},
    {"S21.G00.30.017", {"EditDistrib", "LabelService"}},
    {"S21.G00.30.019", {"EditCode", "LabelCode"}},
    {"S21.G00.30.020", {"EditNTT", ""}},
    {"S21.G00.30.022", {"ComboBoxStatutEtr", "LabelStatutEtranger"}},
    {"S21.G00.30.023", {"ComboBoxEmbauche", "LabelEmbauche"}},
    {"S21.G00.30.024", {"QELEditChoixListeNivFormation", "LabelNivFormation"}},
    {"S21.G00.30.025", {"QELEditChoixListeNivDiplome", "LabelNivDiplome"}},
    {"S21.G00.30.029", {"EditLibPaysNaissance", "LabelLibPaysNaissance"}},
    // S21.G00.31
    {"S21.G00.31.001", {"QELLiveGridModif", "0"}},
    {"S21.G00.31.008", {"QELLiveGridModif", "1"}},
    {"S21.G00.31.009", {"QELLiveGridModif", "2"}},
    {"S21.G00.31.010", {"QELLiveGridModif", "3"}},
    {"S21.G00.31.011", {"QELLiveGridModif", "4"}},
    // S21.G00.34
    {"S21.G00.34.001", {"QELLiveGridPenibilite", "0"}},
    // S21.G00.40
    {"S21.G00.40.001", {"EditDateDebut", "LabelDateDeb"}},
    {"S21.G00.40.006", {"EditEmploi", "LabelEmploi"}},
    {"S21.G00.40.007", {"QELEditChoixListeNatureContrat", "LabelNatureContrat"}},
    {"S21.G00.40.009", {"EditNumContrat", "LabelNumContrat"}},
    {"S21.G00.40.010", {"EditDateFinPrev", "LabelDatePrevision"}},
    {"S21.G00.40.017", {"QELEditChoixListeCodeConvColl", "LabelCodeConvColl"}},
    {"S21.G00.40.019", {"ComboBoxLieuTvl", "LabelLieuTvl"}},
    {"S21.G00.40.022", {"QELEditChoixListeCaisseCP", "LabelCodeCaisseCP"}},
    {"S21.G00.40.023", {"EditMonnaieTauxForfaitaire", "LabelTauxForfaitaire"}},
    {"S21.G00.40.025", {"QELEditChoixListeMotifExlus", "LabelMotifExclusion"}},
    {"S21.G00.40.034", {"ComboBoxStatutEtranger", "LabelStatutEtranger"}},
    {"S21.G00.40.024", {"ComboBoxStatutEtranger", "LabelStatutEtranger"}},
    {"S21.G00.40.036", {"ComboBoxCodeEmploisMult", "LabelCodeEmploisMult"}},
    {"S21.G00.40.037", {"ComboBoxCodeEmployeursMult", "LabelCodeEmployeursMult"}},
    {"S21.G00.40.041", {"EditPositionConv", "LabelPositionConv"}},
    {"S21.G00.40.045", {"ComboBoxRemPourboire", "LabelRemPourboire"}},
    {"S21.G00.40.046", {"ComboBoxEtabUtil", "LabelSIRETUtil"}},
    {"S21.G00.40.002", {"QELEditChoixListeStatutSalarie", "LabelStatutSalarie"}},
    {"S21.G00.40.003", {"ComboBoxStatutRetraite", "LabelStatutRetraite"}},
    {"S21.G00.40.004", {"QELEditChoixListePCS", "LabelPCS"}},
    {"S21.G00.40.005", {"QELEditChoixListeCpltPCS", "LabelCpltPCS"}},
    {"S21.G00.40.011", {"ComboBoxUniteMesure", "LabelUniteMesure"}},
    {"S21.G00.40.012", {"EditMonnaieQuotiteRef", "LabelQuotiteTravailRef"}},
    {"S21.G00.40.013", {"EditMonnaieQuotite", "LabelQuotiteTravail"}},
    {"S21.G00.40.014", {"ComboBoxModaliteExercice", "LabelModaliteExercice"}},
    {"S21.G00.40.021", {"QELEditChoixListeMotifRecours", "LabelMotifRecours"}},
    {"S21.G00.40.080", {"QELEditChoixListeFinesseGeo", "LabelFinessGeo"}},
    {"S21.G00.40.026", {"ComboBoxStatutEmploi", "LabelStatutEmploi"}},
    {"S21.G00.40.027", {"EditAffectationAC", "LabelAffectationAC"}},
    {"S21.G00.40.028", {"EditNumIntEmpl", "LabelNumIntEmpl"}},
    {"S21.G00.40.029", {"ComboBoxTypeGestionAC", "LabelTypeGestionAC"}},
    {"S21.G00.40.030", {"EditDateAdhConvGest", "LabelDateAdh"}},
    {"S21.G00.40.031", {"EditDateDenConvGest", "LabelDateDenonciation"}},
    {"S21.G00.40.032", {"EditDateEffetConvGest", "LabelDateEffetCG"}},
    {"S21.G00.40.033", {"EditNumConvGestion", "LabelNumeroCG"}},
    {"S21.G00.40.016", {"ComboBoxAlsMos", "LabelCpltMal"}},
    {"S21.G00.40.043", {"EditMonnaieTxCot", "LabelTxCot"}},
    {"S21.G00.40.044", {"ComboBoxSalTP", "LabelSalTP"}},
    {"S21.G00.40.048", {"EditNumLabel", "LabelNumLabel"}},
    {"S21.G00.40.049", {"EditNumLicence", "LabelNumLicence"}},
    {"S21.G00.40.050", {"EditNumObjet", "LabelNumObjet"}},
    // S21.G93.40
    {"S21.G93.40", {"QELLiveGridLigneService", "0"}},
    // S21.G00.50
    {"S21.G00.50.001", {"EditDateVersement", "LabelDateVersement"}},
    {"S21.G00.50.002", {"EditMonnaieFiscal", "LabelFiscal"}},
    {"S21.G00.50.003", {"EditNumero", "LabelNumero"}},
    {"S21.G00.50.004", {"EditMonnaieVerse", "LabelVerse"}},
    {"S21.G00.50.006", {"EditMonnaieTauxPas", "LabelTauxPas"}},
    {"S21.G00.50.008", {"EditIdTauxPas", "LabelIdTauxPas"}},
    {"S21.G00.50.009", {"EditMonnaieMttPas", "LabelMttPas"}},
    // S21.G00.51
    {"S21.G00.51.001", {"QELLiveGridRem", "1"}},
    {"S21.G00.51.002", {"QELLiveGridRem", "2"}},
    {"S21.G00.51.011", {"QELLiveGridRem", "0"}},
    {"S21.G00.51.012", {"QELLiveGridRem", "3"}},
    {"S21.G00.51.013", {"QELLiveGridRem", "4"}},
    {"S21.G00.51.009", {"EditDateDebut", "LabelDateDeb"}},
    {"S21.G00.51.010", {"EditNumContrat", "LabelNumContrat"}},
    {"S21.G00.51.014", {"QELLiveGridRem", "0"}},
    {"S21.G00.51.015", {"QELLiveGridRem", "0"}},
    {"S21.G00.51.016", {"QELLiveGridRem", "0"}},
    {"S21.G00.51.019", {"QELLiveGridRem", "0"}},
    // S21.G00.52
    {"S21.G00.52.001", {"QELLiveGridPrime", "0"}},
    {"S21.G00.52.002", {"QELLiveGridPrime", "4"}},
    {"S21.G00.52.003", {"QELLiveGridPrime", "1"}},
    {"S21.G00.52.004", {"QELLiveGridPrime", "2"}},
    {"S21.G00.52.007", {"QELLiveGridPrime", "3"}},
    {"S21.G00.52.005", {"EditDateDebut", "LabelDateDeb"}},
    {"S21.G00.52.006", {"EditNumContrat", "LabelNumContrat"}},
    // S21.G00.53
    {"S21.G00.53.001", {"QELLiveGridActivite", "0"}},
    {"S21.G00.53.002", {"QELLiveGridActivite", "2"}},
    {"S21.G00.53.003", {"QELLiveGridActivite", "1"}},
    // S21.G00.54
    {"S21.G00.54.001", {"QELLiveGridRevenu", "0"}},
    {"S21.G00.54.002", {"QELLiveGridRevenu", "3"}},
    {"S21.G00.54.003", {"QELLiveGridRevenu", "1"}},
    {"S21.G00.54.004", {"QELLiveGridRevenu", "2"}},
    // S21.G00.55
    {"S21.G00.55.001", {"QELLiveGridComposantsVersement", "0"}},
    {"S21.G00.55.002", {"QELLiveGridComposantsVersement", "0"}},
    {"S21.G00.55.003", {"QELLiveGridComposantsVersement", "0"}},
    {"S21.G00.55.004", {"QELLiveGridComposantsVersement", "0"}},
    {"S21.G00.55.005", {"QELLiveGridComposantsVersement", "0"}},
    // S21.G00.56
    {"S21.G00.56.001", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.002", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.003", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.004", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.005", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.006", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.007", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.009", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.010", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.013", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.014", {"QELLiveGridRegularisationPas", "0"}},
    {"S21.G00.56.015", {"QELLiveGridRegularisationPas", "0"}},
    // S21.G00.60
    {"S21.G00.60.001", {"ComboBoxMotifDebut", "LabelMotifDebut"}},
    {"S21.G00.60.002", {"EditDateDjtp", "LabelDateDJTP"}},
    {"S21.G00.60.003", {"EditDateFinPrev", "LabelDateFinPrev"}},
    {"S21.G00.60.004", {"CheckBoxSubro", ""}},
    {"S21.G00.60.005", {"EditDateDebutSubro", "LabelDateDebutSubro"}},
    {"S21.G00.60.006", {"EditDateFinSubro", "LabelDateFinSubro"}},
    {"S21.G00.60.007", {"QELEditChoixListeBanque", "LabelBanque"}},
    {"S21.G00.60.008", {"QELEditChoixListeBanque", "LabelBanque"}},
    {"S21.G00.60.010", {"EditDateReprise", "LabelDateReprise"}},
    {"S21.G00.60.011", {"ComboBoxMotifReprise", "LabelMotifReprise"}},
    {"S21.G00.60.012", {"EditDateAccident", "LabelAccident"}},
    {"S21.G00.60.600", {"EditSiretCent", "LabelSiretCent"}},
    // S21.G00.62
    {"S21.G00.62.001", {"EditDateFin", "LabelDateFin"}},
    {"S21.G00.62.003", {"EditDateNotifRupture", "LabelDateNotification"}},
    {"S21.G00.62.004", {"EditDateSignRupture", "LabelDateSignature"}},
    {"S21.G00.62.005", {"EditDateEngagement", "LabelDateEngagement"}},
    {"S21.G00.62.006", {"EditDateDjtp", "LabelDernierJour"}},
    {"S21.G00.62.008", {"CheckBoxTransaction", ""}},
    {"S21.G00.62.011", {"EditMonnaieNbMoisPreavisCSP", ""}},
    {"S21.G00.62.013", {"EditMonnaieMontantPreavis", "LabelMontantIndemnite"}},
    // S21.G00.63
    {"S21.G00.63.001", {"QELLiveGridPreavis", "0"}},
    {"S21.G00.63.002", {"QELLiveGridPreavis", "1"}},
    {"S21.G00.63.003", {"QELLiveGridPreavis", "2"}},
    // S21.G00.65
    {"S21.G00.65.001", {"QELLiveGridSuspension", "0"}},
    {"S21.G00.65.002", {"QELLiveGridSuspension", "1"}},
    {"S21.G00.65.003", {"QELLiveGridSuspension", "2"}},
    {"S21.G00.65.004", {"QELLiveGridSuspension", "0"}},
    {"S21.G00.65.005", {"QELLiveGridSuspension", "0"}},
    // S21.G00.66
    {"S21.G00.66.001", {"QELLiveGridTpsPartielTherapeutique", "0"}},
    {"S21.G00.66.002", {"QELLiveGridTpsPartielTherapeutique", "1"}},
    {"S21.G00.66.003", {"QELLiveGridTpsPartielTherapeutique", "2"}},
    // S21.G00.70
    {"S21.G00.70.001", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.002", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.003", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.004", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.005", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.006", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.007", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.008", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.009", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.010", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.011", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.012", {"QELLiveGridPrev", "0"}},
    {"S21.G00.70.013", {"QELLiveGridPrev", "0"}},
    // S21.G00.78
    {"S21.G00.78.001", {"QELLiveGridBaseAssujettie", "0"}},
    {"S21.G00.78.002", {"QELLiveGridBaseAssujettie", "2"}},
    {"S21.G00.78.003", {"QELLiveGridBaseAssujettie", "3"}},
    {"S21.G00.78.004", {"QELLiveGridBaseAssujettie", "5"}},
    {"S21.G00.78.007", {"QELLiveGridBaseAssujettie", "4"}},
    {"S21.G00.78.005", {"QELLiveGridPrev", "0"}},
    // S21.G00.79
    {"S21.G00.79.001", {"QELLiveGridCpltBA", "0"}},
    {"S21.G00.79.004", {"QELLiveGridCpltBA", "0"}},
    {"S21.G00.79.005", {"QELLiveGridCpltBA", "0"}},
    // S21.G00.81
    {"S21.G00.81.001", {"QELLiveGridCotPro", "0"}},
    {"S21.G00.81.002", {"QELLiveGridCotPro", "1"}},
    {"S21.G00.81.003", {"QELLiveGridCotPro", "5"}},
    {"S21.G00.81.004", {"QELLiveGridCotPro", "6"}},
    {"S21.G00.81.005", {"QELLiveGridCotPro", "0"}},
    {"S21.G00.81.006", {"QELLiveGridCotPro", "0"}},
    {"S21.G00.81.007", {"QELLiveGridCotPro", "0"}},
    // S21.G00.82
    {"S21.G00.82.001", {"QELLiveGridCotisEtab", "5"}},
    {"S21.G00.82.002", {"QELLiveGridCotisEtab", "1"}},
    {"S21.G00.82.003", {"QELLiveGridCotisEtab", "2"}},
    {"S21.G00.82.004", {"QELLiveGridCotisEtab", "3"}},
    {"S21.G00.82.005", {"QELLiveGridCotisEtab", "4"}},
    {"S21.G00.82.006", {"QELLiveGridCotisEtab", "0"}},
    // S21.G00.85
    {"S21.G00.85.001", {"EditCode", "LabelCode"}},
    {"S21.G00.85.003", {"EditVoie", "LabelNumVoie"}},
    {"S21.G00.85.004", {"EditCP", "LabelCP"}},
    {"S21.G00.85.005", {"EditVille", "LabelVille"}},
    {"S21.G00.85.007", {"EditDistributionEtranger", "LabelCodeDistributionEtranger"}},
    {"S21.G00.85.009", {"EditDistrib", "LabelDistrib"}},
    {"S21.G00.85.010", {"ComboBoxNature", "LabelNature"}},
    {"S21.G00.85.011", {"EditINSEE", "LabelINSEE"}},
    // S21.G00.86
    {"S21.G00.86.001", {"QELLiveGridAnc", "0"}},
    {"S21.G00.86.002", {"QELLiveGridAnc", "1"}},
    {"S21.G00.86.003", {"QELLiveGridAnc", "2"}},
    {"S21.G00.86.004", {"EditNumContrat", "LabelNumContrat"}},
    // S21.G00.44
    {"S21.G00.44.001", {"QELLiveGridAssujettissement", "0"}},
    {"S21.G00.44.002", {"QELLiveGridAssujettissement", "0"}},
    {"S21.G00.44.003", {"QELLiveGridAssujettissement", "0"}},
};

} // namespace

// Gives the rows in the order they are written, which the hash does not keep. Use it to go from a
// component back to its rubrics, since that direction has several answers: S21.G00.60.007 and
// S21.G00.60.008 both name QELEditChoixListeBanque. A component name means something only together
// with its block, because EditVoie serves S21.G00.06, S21.G00.11, S21.G00.30 and S21.G00.85 alike.
// Nothing is checked for duplicates here; that happens when a dictionary is built from the rows.
std::span<const TSegmentComposant> TableSegmentComposant()
{
    // The span copies nothing: it points at the constant array, which lives as long as the
    // program, so a caller may keep it.
    return Table;
}

// Works on whatever rows it is given: inside this function the parameter Table hides the constant
// array of the same name. An empty span gives an empty dictionary. One duplicate stops the whole
// build, so a caller gets either a dictionary with one entry per row or an exception, never a
// partial result.
QHash<QString, TComposantRC> ConstruireDictionnaireRubriques(std::span<const TSegmentComposant> Table)
{
    QHash<QString, TComposantRC> dictionnaire;
    // One entry per row is the exact final size, since a repeated path raises instead of being
    // merged, so the hash does not have to grow while it is filled. The cast is there because a
    // span counts in an unsigned type and Qt containers in a signed one.
    dictionnaire.reserve(static_cast<qsizetype>(Table.size()));
    for (const TSegmentComposant& s : Table) {
        // The key is put in upper case here and ObtenirComposantRC does the same to the path it
        // looks for; the two must stay alike or rows would no longer be found. It also means that
        // two rows differing only in case, such as s21.g00.30.001 and S21.G00.30.001, count as the
        // same rubric.
        const QString chemin = QString::fromLatin1(s.Segment).toUpper();
        // Without this test QHash::insert would silently replace the earlier entry and the last
        // row written would win. With a second S21.G00.40.024 row, for example, the rubric would
        // move to another component with no sign of it. The message quotes the path as the row
        // spells it, not the upper-case key, so that it can be searched for in the table.
        if (dictionnaire.contains(chemin))
            throw Exception(QStringLiteral("Rubrique DSN en double ") + QString::fromLatin1(s.Segment));
        // The second text is stored as it stands, whether it is a label name or a column number,
        // so a caller has to know from the component which of the two it holds. Column numbers do
        // not follow rubric numbers: S21.G00.54.002 is in column 3 of QELLiveGridRevenu, while
        // S21.G00.54.003 is in column 1 and S21.G00.54.004 in column 2. Several rubrics may also
        // share one column, as those of S21.G00.70 do with column 0 of QELLiveGridPrev.
        dictionnaire.insert(chemin, {QString::fromLatin1(s.Comp.Composant), QString::fromLatin1(s.Comp.LabelComp)});
    }
    return dictionnaire;
}

// Blanks around the text are dropped, TRubriqueDsn parses the rest, and its own written form of
// the path, not the caller's text, is what gets looked up. For S21.G00.30.001 the row found gives
// EditNIR and LabelNIR. The result is returned by value, so the caller may change it without
// touching the dictionary.
TComposantRC ObtenirComposantRC(const QString& Rubrique)
{
    // Built on the first call and kept for all later ones; C++ makes other threads wait while the
    // first one builds it, and it is only read afterwards. The line stands outside the try block
    // on purpose of effect: a duplicate row raises to the caller instead of passing for an
    // unreadable rubric. A build that raises leaves the variable uninitialised, so the next call
    // tries again and raises again.
    static const QHash<QString, TComposantRC> dictionnaire = ConstruireDictionnaireRubriques(Table);
    // Declared before the try block because both searches below still need it once parsing has
    // succeeded.
    TRubriqueDsn chemin;
    try {
        // Trimming comes first so that blanks around a rubric copied from a line or a field play
        // no part in the parsing.
        chemin = TRubriqueDsn(Rubrique.trimmed());
    } catch (const Exception&) {
        // A rubric that cannot be parsed gets the same answer as one with no row, so a caller
        // cannot tell the two apart. Only failures derived from Exception are turned into this
        // answer; anything else, such as a failed memory allocation reported by the standard
        // library, goes on to the caller.
        return {};
    }
    // The full path goes first so that a row written for one rubric wins over a row written for
    // its whole block. In the opposite order, adding a block row would hide every rubric row of
    // that block.
    if (auto i = dictionnaire.constFind(QString(chemin).toUpper()); i != dictionnaire.cend())
        return i.value();
    // Serves rows that stand for a whole block. In the table that is S21.G93.40 alone: a rubric
    // whose Bloc() gives that path gets QELLiveGridLigneService and column 0, whatever its own
    // number. The other blocks have rows for single rubrics only, so this second search finds
    // nothing for them.
    if (auto i = dictionnaire.constFind(chemin.Bloc().toUpper()); i != dictionnaire.cend())
        return i.value();
    // Reached by a well-formed rubric that has neither its own row nor a block row. S21.G00.30.006
    // is one: its neighbours 005 and 007 are listed, but no row covers S21.G00.30 as a whole, so
    // no neighbour's component is given in its place.
    return {};
}
