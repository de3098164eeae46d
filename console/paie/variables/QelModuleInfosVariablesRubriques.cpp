// Rubrics, families, pay plans, memories and the client file's variables.
#include "console/paie/variables/ChampsPaie.h"
#include "console/paie/variables/QelModuleInfosVariables.h"

#include "data/bdd/QELBdd.h"
#include "data/tables/QELTable.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/QELType.h"

using namespace SuffixesVariable;

// ---- Rubrics ---------------------------------------------------------------------------------

bool TQelModuleInfosVariables::TrouverRubrique(int RubCode)
{
    // The cursor stays on the rubric found. The methods below read their fields from that current
    // row, so nothing may move the table between this call and their reads.
    return FkbmMemTableRUBRIQUE->FindKey({RubCode});
}

// An unknown rubric and a rubric whose formula is blank both give an empty string, so callers
// can't tell the two apart.
QString TQelModuleInfosVariables::FormuleRubrique(int RubCode)
{
    if (!TrouverRubrique(RubCode))
        return QString();
    return Trim(QELMemo::Formater(ChampsPaie::Texte(*FkbmMemTableRUBRIQUE, QStringLiteral("RUB_MEMO_FORMULE"))));
}

// An unknown rubric gives the structure's defaults: no entry type and all six flags false.
TSaiVar TQelModuleInfosVariables::SAIRubrique(int RubCode)
{
    TSaiVar sai;
    if (!TrouverRubrique(RubCode))
        return sai;
    const TQELMemTable& r = *FkbmMemTableRUBRIQUE;
    sai.FixeTemp = ChampsPaie::Texte(r, QStringLiteral("RUB_SAI_TYPE"));
    sai.BaseSal = ChampsPaie::Booleen(r.FindField(QStringLiteral("RUB_SAI_BASE_SAL")));
    sai.TxSal = ChampsPaie::Booleen(r.FindField(QStringLiteral("RUB_SAI_TAUX_SAL")));
    sai.MtSal = ChampsPaie::Booleen(r.FindField(QStringLiteral("RUB_SAI_MT_SAL")));
    sai.BasePat = ChampsPaie::Booleen(r.FindField(QStringLiteral("RUB_SAI_BASE_PAT")));
    sai.TxPat = ChampsPaie::Booleen(r.FindField(QStringLiteral("RUB_SAI_TAUX_PAT")));
    sai.MtPat = ChampsPaie::Booleen(r.FindField(QStringLiteral("RUB_SAI_MT_PAT")));
    return sai;
}

// A null answer may also mean that the table has no column named Champ, not only that the rubric
// is unknown.
QVariant TQelModuleInfosVariables::ValeurRubrique(int RubCode, const QString& Champ)
{
    if (!TrouverRubrique(RubCode))
        return QVariant();
    const TField* f = FkbmMemTableRUBRIQUE->FindField(Champ);
    return f ? f->Value() : QVariant();
}

// ---- Families ------------------------------------------------------------------------------

QString TQelModuleInfosVariables::FamillesRubrique(int RubCode)
{
    TQELMemTable& t = *FkbmMemTableFamilleRUBRIQUE;
    QStringList items;
    // The search lands on the rubric's first row and the loop stops at the first other number. The
    // rows must therefore be in RUB_ID order, or families would be missed. A rubric without rows
    // gives an empty string.
    t.FindNearest({RubCode});
    for (; !t.Eof(); t.Next()) {
        if (t.FieldByName(QStringLiteral("RUB_ID"))->AsInteger() != RubCode)
            break;
        items << u'"' + Trim(t.FieldByName(QStringLiteral("FAM_CODE"))->AsString()) + u'='
                + Trim(t.FieldByName(QStringLiteral("FR_VALEUR"))->AsString()) + u'"';
    }
    return items.join(u',');
}

// ToutesLesFamilles picks the rule: true requires every item of the list, false is satisfied by
// one. The test is a text search in the quoted list built by FamillesRubrique, so both must keep
// the same item format.
bool TQelModuleInfosVariables::RubriqueEstDansFamilles(int RubCode, const QString& Familles, bool ToutesLesFamilles)
{
    QString liste = Familles;
    // Blanks around the commas would otherwise become part of the items. A list holding only
    // blanks counts as empty.
    liste.remove(u' ');
    if (liste.isEmpty())
        return ToutesLesFamilles;
    QString familles = FamillesRubrique(RubCode);
    // A rubric without any family fails a non-empty list under either rule.
    if (familles.isEmpty())
        return false;
    // The added comma gives the last item the same ending as the others, so that the exact pattern
    // can match it too.
    familles += u',';
    bool unTrouve = false;
    for (const QString& item : liste.split(u',', Qt::SkipEmptyParts)) {
        // "FAM=VAL*" matches every value of FAM that starts with VAL.
        const QString motif = item.endsWith(u'*') ? QString(u'"' + item.chopped(1)) : QString(u'"' + item + u"\",");
        // The item A=1 is searched as "A=1", with its quotes and comma. The opening quote stops it
        // matching the end of a longer family code such as BA=1, and the closing quote stops it
        // matching A=12. The item A=1* drops the closing quote and so accepts A=12.
        const bool trouve = familles.contains(motif);
        // Matched text is taken out, so later items are tested only against what is left.
        familles.remove(motif);
        if (ToutesLesFamilles && !trouve)
            return false;
        if (!ToutesLesFamilles && trouve)
            return true;
        unTrouve = unTrouve || trouve;
    }
    // Reached when all items were found, or when none was under the one-is-enough rule. A list
    // made only of commas has no items and gives true under the first rule, false under the
    // second.
    return ToutesLesFamilles ? true : unTrouve;
}

QString TQelModuleInfosVariables::ListeRubriquesFamilles(const QString& Familles, const QString& FamillesExclues,
                                                         bool ToutesLesFamilles)
{
    // The numbers first: the family tests move the rubric table's cursor.
    std::vector<int> rubriques;
    TQELMemTable& r = *FkbmMemTableRUBRIQUE;
    for (r.First(); !r.Eof(); r.Next())
        rubriques.push_back(r.FieldByName(QStringLiteral("RUB_ID"))->AsInteger());
    QStringList retenues;
    for (const int rub : rubriques) {
        // With an empty Familles, ToutesLesFamilles true keeps every rubric and false keeps none.
        if (!RubriqueEstDansFamilles(rub, Familles, ToutesLesFamilles))
            continue;
        // The emptiness test is needed because an empty list answers ToutesLesFamilles: when that
        // is true, every rubric would be excluded. When it is true, a rubric is dropped only if it
        // carries all the excluded families.
        if (!FamillesExclues.isEmpty() && RubriqueEstDansFamilles(rub, FamillesExclues, ToutesLesFamilles))
            continue;
        retenues << IntToStr(rub);
    }
    return retenues.join(u';');
}

QString TQelModuleInfosVariables::ValeursFamille(const QString& Famille)
{
    if (!FKbmMemTableFAMILLE->FindKey({Famille}))
        return QString();
    return Trim(QELMemo::Formater(ChampsPaie::Texte(*FKbmMemTableFAMILLE, QStringLiteral("FAM_MEMO_VALEUR"))));
}

// Looks for a rubric still free: the first one of the families whose number followed by
// PeriodeRegul is not in ListeVar. Rubric 120 with the period text "X" is looked up as "120X".
int TQelModuleInfosVariables::TrouverRubriqueSelonFamilles(const QString& Familles, const QStringList& ListeVar,
                                                           const QString& PeriodeRegul)
{
    const QString liste = ListeRubriquesFamilles(Familles, QStringLiteral("QELPAIE=EXCLUE"), true);
    for (const QString& rub : liste.split(u';', Qt::SkipEmptyParts))
        if (!ListeVar.contains(rub + PeriodeRegul))
            return rub.toInt();
    return -1;
}

int TQelModuleInfosVariables::TrouverRubriqueUtiliseSelonFamilles(const QString& Familles, const QStringList& ListeVar)
{
    const QString liste = ListeRubriquesFamilles(Familles, QString(), true);
    // The comparison is between texts, and the numbers come from IntToStr without padding: rubric
    // 120 matches "120" in ListeVar, not "0120".
    for (const QString& rub : liste.split(u';', Qt::SkipEmptyParts))
        if (ListeVar.contains(rub))
            return rub.toInt();
    return -1;
}

QStringList TQelModuleInfosVariables::TrouverListeRubriquesUtilisesSelonFamilles(const QString& Familles,
                                                                                 const QStringList& ListeVar,
                                                                                 const QString& FamillesInterdites)
{
    QStringList resultat;
    // All families are required on both sides, so a rubric is set aside only when it has every one
    // of FamillesInterdites.
    const QString liste = ListeRubriquesFamilles(Familles, FamillesInterdites, true);
    for (const QString& rub : liste.split(u';', Qt::SkipEmptyParts))
        if (ListeVar.contains(rub))
            resultat << rub;
    // This is a text sort, not a numeric one: "1000" comes before "200".
    resultat.sort();
    resultat.removeDuplicates();
    return resultat;
}

// ---- Pay plans and memories ----------------------------------------------------------------

bool TQelModuleInfosVariables::RubriqueEstDansPlanPaie(int RubCode, const QString& PP, int Annee, int Mois)
{
    TQELMemTable& plan = *FKbmMemTablePlanPaie;
    // An unknown plan has no year of validity to judge: no rubric is in it.
    if (!plan.FindKey({PP}))
        return false;
    const QString millesime = Trim(ChampsPaie::Texte(plan, QStringLiteral("PP_MIL_VAL")));
    // A plan whose year is later than the month's year is not yet valid. A blank year sets no
    // limit, and neither does an unreadable one, which becomes 0.
    if (!millesime.isEmpty() && StrToIntDef(millesime, 0) > Annee)
        return false;
    TQELMemTable& lignes = *FKbmMemTableLignePlanPaie;
    if (!lignes.FindKey({PP, RubCode}))
        return false;
    const QString deb = Trim(ChampsPaie::Texte(lignes, QStringLiteral("LPP_DATE_PER_DEB_VAL")));
    const QString fin = Trim(ChampsPaie::Texte(lignes, QStringLiteral("LPP_DATE_PER_FIN_VAL")));
    // Dates are compared as yyyymmdd text, whose alphabetical order is also date order, so the
    // line's dates must be stored in that form. February 2024 gives "20240229" here and "20240201"
    // below.
    const QString dernierJour = Format(QStringLiteral("%4.4d%2.2d%2.2d"), {Annee, Mois, DaysInAMonth(Annee, Mois)});
    const QString premierJour = Format(QStringLiteral("%4.4d%2.2d01"), {Annee, Mois});
    // One day in common with the month is enough: for February 2024, a line starting on "20240215"
    // is accepted and one ending on "20240131" is refused. A blank date leaves that side open.
    if (!deb.isEmpty() && deb > dernierJour)
        return false;
    if (!fin.isEmpty() && fin < premierJour)
        return false;
    return true;
}

QString TQelModuleInfosVariables::GetNumMemoire(const QString& NomMemoire)
{
    // The memories are read on the first request only. Codes are put in upper case here and in the
    // search, so case doesn't matter. If two rows share a code, the later one wins.
    if (!FMemoiresChargees) {
        std::unique_ptr<TQELTable> t =
            QELBdd::CreerTable(FDataBase, QStringLiteral("MEMOIRE"), QStringLiteral("PRIMARY"), true, mcPartiel);
        for (t->First(); !t->Eof(); t->Next())
            ListeMemoires[UpperCase(t->FieldByName(QStringLiteral("MEM_CODE"))->AsString())] =
                t->FieldByName(QStringLiteral("MEM_I_NUM"))->AsInteger();
        // Set only after the whole table has been read, so a load that throws is tried again at
        // the next call. An empty table is not read again either.
        FMemoiresChargees = true;
    }
    const auto it = ListeMemoires.find(UpperCase(NomMemoire));
    return it == ListeMemoires.end() ? QString() : IntToStr(it->second);
}

// ---- Client-file variables -----------------------------------------------------------------

void TQelModuleInfosVariables::RazVariablesDossier()
{
    // The month modules stay in the list with their general and agreement tables, so those need
    // not be read from the base again.
    for (auto& [Cle, Module] : ListeDataModules)
        Module->ViderVariablesDossier();
}

namespace {

QString DateEnTexte(TDateTime D)
{
    // Zero means no date. Without this test it would be written as 18991230.
    return D == 0 ? QString() : FormatDateTime(QStringLiteral("yyyymmdd"), D);
}

void Ecrire(TDataSet& T, const QString& Champ, const QVariant& Valeur)
{
    // A column absent from the table is skipped silently, so a misspelled name raises no error
    // here.
    if (TField* f = T.FindField(Champ))
        f->SetValue(Valeur);
}

} // namespace

// Appends without looking for an existing row, so adding the same variable twice leaves two rows.
// The callers set either EtabId or CttId to 0, which tells the row's level.
void TQelModuleInfosVariables::AjouterLigneDossier(TQELMemTable& T, const TInfosVariable& I, int EtabId, int CttId,
                                                   bool AvecReferences)
{
    T.Append();
    Ecrire(T, QStringLiteral("VAR_I_CODE"), I.VarCode);
    Ecrire(T, QStringLiteral("CTT_ID"), CttId);
    Ecrire(T, QStringLiteral("ETAB_ID"), EtabId);
    Ecrire(T, QStringLiteral("VAR_NAT"), QString(I.VarNat));
    Ecrire(T, QStringLiteral("VAR_LIB"), I.VarLib);
    Ecrire(T, QStringLiteral("VAR_LIB_MEMO"), I.VarLibMemo);
    // A null string is replaced by an empty one, so that the column receives a text.
    Ecrire(T, QStringLiteral("VAR_PERIODE_REGUL"), I.VarPeriodeRegul.isNull() ? QStringLiteral("") : I.VarPeriodeRegul);
    Ecrire(T, QStringLiteral("VAR_B_CRDS"), I.CRDS);
    Ecrire(T, QStringLiteral("VAR_TCPP"), I.TCPP);
    Ecrire(T, QStringLiteral("VAR_B_FORF_SOC"), I.ForfaitSocial);
    Ecrire(T, QStringLiteral("VAR_I_EXCEDENT_RET_PREV"), I.VarExcedentRetPrev);
    Ecrire(T, QStringLiteral("VAR_B_REGLE_DIXIEME"), I.RegleDixieme);
    Ecrire(T, QStringLiteral("VAR_B_REGLE_MAINTIEN"), I.RegleMaintien);
    Ecrire(T, QStringLiteral("VAR_B_DANS_CALCUL_HS"), I.DansCalculTxHS);
    Ecrire(T, QStringLiteral("VAR_B_IGNORER_MIN_SMIC"), I.IgnorerMinSMIC);
    Ecrire(T, QStringLiteral("VAR_B_IGNORER_MIN_CONV"), I.IgnorerMinConv);
    Ecrire(T, QStringLiteral("VAR_B_CALCUL_PERIODE_PREC"), I.CalculSurPeriodePrec);
    Ecrire(T, QStringLiteral("VAR_DATE_RAT_DEB"), DateEnTexte(I.VarDateRatDeb));
    Ecrire(T, QStringLiteral("VAR_DATE_RAT_FIN"), DateEnTexte(I.VarDateRatFin));
    Ecrire(T, QStringLiteral("VAR_DATE_VERS_ORIGINE"), DateEnTexte(I.VarDateVersOrigine));
    Ecrire(T, QStringLiteral("VAR_CODE_POPULATION"), I.VarCodePopulation);
    Ecrire(T, QStringLiteral("VAR_CODE_OPTION"), I.VarCodeOption);
    Ecrire(T, QStringLiteral("VAR_TYPE_BASE"), I.VarTypeBase);
    Ecrire(T, QStringLiteral("VAR_ID_PAS"), I.VarIdPas);
    Ecrire(T, QStringLiteral("VAR_I_BASE_COTIS"), I.BaseCotis);
    Ecrire(T, QStringLiteral("AFF_ID"), I.AffiliationOcId);
    Ecrire(T, QStringLiteral("VAR_I_TYPE_RGCP"), I.TypeRGCP);
    Ecrire(T, QStringLiteral("VAR_I_NBR_JOURS_PSS"), I.VarNbrJoursPss);
    Ecrire(T, QStringLiteral("VAR_I_TABLE_LIEE"), I.TableLiee);
    Ecrire(T, QStringLiteral("VAR_I_ID_TABLE_LIEE"), I.IdTableLiee);
    Ecrire(T, QStringLiteral("VAR_I_RUB_CUMUL"), I.VarRubCumul);
    for (int rang = 1; rang <= 10; ++rang) {
        const QString champ = u"VAR_R_" + Valeurs[static_cast<size_t>(rang - 1)];
        // A reference takes precedence over the amount: its code and coefficient are written and
        // the value is set to null, even if Montants holds one. The rank test must come first,
        // since Reference[7] would raise ERangeError.
        if (AvecReferences && rang <= 6 && !I.Reference[rang].isEmpty()) {
            const QString suffixe = References[static_cast<size_t>(rang - 1)];
            Ecrire(T, u"VAR_" + suffixe, I.Reference[rang]);
            Ecrire(T, u"VAR_R_COEF_" + suffixe, I.RefCoeff[rang].ToDouble());
            Ecrire(T, champ, QVariant());
        } else if (I.ZeroNull[rang]) {
            // Null keeps an absent value distinct from a real zero. ZeroNull is true by default,
            // so whoever fills Montants must also set it to false for that rank, or the amount is
            // not stored.
            Ecrire(T, champ, QVariant());
        } else {
            Ecrire(T, champ, I.Montants[rang].ToDouble());
        }
    }
    // Grid codes and rubric selections are written whatever source the loop above chose for the
    // rank.
    for (int rang = 1; rang <= 6; ++rang)
        Ecrire(T, u"GRI_" + Valeurs[static_cast<size_t>(rang - 1)], I.GriCode[rang]);
    for (int rang = 1; rang <= 2; ++rang)
        Ecrire(T, u"VAR_" + Selections[static_cast<size_t>(rang - 1)], I.RubsTot[rang]);
    T.Post();
}

void TQelModuleInfosVariables::AjouterVariableActivite(const TInfosVariable& InfoVar, int ActCode, int Millesime,
                                                       int Periode)
{
    // RendreCourant also changes the current month, and makes the month's module if it is not
    // there yet.
    AjouterLigneDossier(RendreCourant(Millesime, Periode).kbmMemTableVARIABLE_DOSSIER(), InfoVar, 0, ActCode, true);
}

void TQelModuleInfosVariables::AjouterVariableEtablissement(const TInfosVariable& InfoVar, int EtaCode, int Millesime,
                                                            int Periode)
{
    // References are not written at this level: a rank that has one still gets its amount, or null
    // when ZeroNull is set.
    AjouterLigneDossier(RendreCourant(Millesime, Periode).kbmMemTableVARIABLE_DOSSIER(), InfoVar, EtaCode, 0, false);
}

// Copies the columns whose names exist on both sides and ignores the rest. Values are taken as
// they are, without the choice between reference and amount made in AjouterLigneDossier. DataSet
// must not be null, and its cursor is left at the end.
void TQelModuleInfosVariables::AjouterVariablesActivite(TDataSet* DataSet, int Millesime, int Periode)
{
    TQELMemTable& t = RendreCourant(Millesime, Periode).kbmMemTableVARIABLE_DOSSIER();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        t.Append();
        for (int i = 0; i < t.FieldCount(); ++i) {
            TField* d = t.Fields(i);
            if (const TField* s = DataSet->FindField(d->FieldName()))
                d->SetValue(s->Value());
        }
        t.Post();
    }
}

QString TQelModuleInfosVariables::ListeActivite(int Millesime, int Periode, bool (*Garder)(int))
{
    TQELMemTable& t = RendreCourant(Millesime, Periode).kbmMemTableVARIABLE_DOSSIER();
    QStringList codes;
    for (t.First(); !t.Eof(); t.Next()) {
        // Establishment rows carry contract 0 and are left out.
        if (t.FieldByName(QStringLiteral("CTT_ID"))->AsInteger() == 0)
            continue;
        const int code = t.FieldByName(QStringLiteral("VAR_I_CODE"))->AsInteger();
        // Codes are padded to four digits, 120 giving "0120". A code present on several rows is
        // listed once for each.
        if (Garder(code))
            codes << Format(QStringLiteral("%.4d"), {code});
    }
    return codes.join(u';');
}

QString TQelModuleInfosVariables::ListeVariablesDeBrutActivite(int Millesime, int Periode)
{
    // The limit is excluded: 1999 is listed, 2000 is not.
    return ListeActivite(Millesime, Periode, [](int Code) { return Code < 2000; });
}

QString TQelModuleInfosVariables::ListeVariablesNonImposablesActivite(int Millesime, int Periode)
{
    // Here too the limit is excluded: 6000 is left out and 6001 is listed.
    return ListeActivite(Millesime, Periode, [](int Code) { return Code > 6000; });
}
