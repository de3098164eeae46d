/*
 * Copies a payslip line table into a vector once, then answers amount tokens and line functions by
 * scanning that vector, without touching the table again. The constructor fills the rows; Extrait
 * derives smaller sets from them and keeps each one by dates and contract. Both calculations parse
 * their text, get the column's index from Colonne, start at Premiere and go on while DansContrat
 * holds, so they count on a contract's rows being contiguous. Amounts are added as raw integers
 * and become Currency on return.
 */
#include "console/paie/regroupements/LignesPaie.h"

#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/dates/UtilsDate.h"

namespace {

// The year comes first and the width is fixed, so comparing two of these texts as strings compares
// the dates.
QString DateTexte(TDateTime D)
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), D);
}

// Spaces around the number are accepted. Other text, an empty one included, raises with the whole
// expression in the message instead of being read as zero.
int Entier(const QString& Texte, const QString& Expression)
{
    int n = 0;
    if (!TryStrToInt(Trim(Texte), n))
        throw EConvertError(
            Format(QStringLiteral("Expression \"%s\" incorrecte : \"%s\" n'est pas un nombre"), {Expression, Texte}));
    return n;
}

// "MM", "YYYYMM", "A@B": the first and last day, as "yyyymmdd". A month
// alone is taken in the period's start year (and, for the end, its end year).
void BornesDates(const QString& Partie, const TPeriode& Periode, const QString& Expression, QString& Debut,
                 QString& Fin)
{
    int anDeb = 0, moisDeb = 0, anFin = 0, moisFin = 0, jour = 0;
    DecodeDate(Periode.Deb, anDeb, moisDeb, jour);
    DecodeDate(Periode.Fin, anFin, moisFin, jour);
    int a1 = 0, m1 = 0, a2 = 0, m2 = 0;
    const qsizetype arobase = Partie.indexOf(u'@');
    if (arobase < 0) {
        // In a 2024 period "03" gives 20240301 to 20240331; "202311" splits into 202311 / 100 =
        // 2023 and 202311 % 100 = 11.
        const int v = Entier(Partie, Expression);
        if (Partie.size() <= 2) {
            m1 = m2 = v;
            a1 = anDeb;
            a2 = anFin;
        } else {
            a1 = a2 = v / 100;
            m1 = m2 = v % 100;
        }
    } else {
        // Each side is resolved apart, so the forms can be mixed: "202311@02" in a period ending
        // in 2024 runs from 20231101 to 20240229.
        const QString avant = Partie.left(arobase), apres = Partie.mid(arobase + 1);
        const int v1 = Entier(avant, Expression);
        if (v1 > 12) {
            a1 = v1 / 100;
            m1 = v1 % 100;
        } else {
            a1 = anDeb;
            m1 = v1;
        }
        const int v2 = Entier(apres, Expression);
        if (apres.size() > 2) {
            a2 = v2 / 100;
            m2 = v2 % 100;
        } else {
            a2 = anFin;
            m2 = v2;
        }
    }
    // Tested before DatePeriode receives the months: "13" and "202400" both stop here.
    if (m1 < 1 || m1 > 12 || m2 < 1 || m2 > 12)
        throw EConvertError(Format(QStringLiteral("Expression \"%s\" incorrecte : mois hors de 1 à 12"), {Expression}));
    Debut = DateTexte(UtilsDate::DatePeriode(m1, a1).Deb);
    Fin = DateTexte(UtilsDate::DatePeriode(m2, a2).Fin);
}

} // namespace

TLignesPaie::TLignesPaie(TQELMemTable& T) : FNomTable(T.NomPourMessage())
{
    // These two are read on each row without a null test; the dates and amounts are looked up with
    // FindField and may be missing from the table.
    const TField* contrat = T.FieldByName(QStringLiteral("CTT_ID"));
    const TField* rubrique = T.FieldByName(QStringLiteral("RUB_ID"));
    const TField* debut = T.FindField(QStringLiteral("BUL_DATE_DEB"));
    const TField* fin = T.FindField(QStringLiteral("BUL_DATE_FIN"));
    std::array<const TField*, NbMontants> montants{};
    for (int i = 0; i < NbMontants; ++i) {
        montants[static_cast<size_t>(i)] = T.FindField(QStringLiteral("LB_R_MT_%1").arg(i + 1));
        // Remembered so that Colonne can refuse a column the table lacks: its amounts stay 0 in
        // the rows and would otherwise pass for real zeros.
        FColonnes[static_cast<size_t>(i)] = montants[static_cast<size_t>(i)] != nullptr;
    }
    FLignes.reserve(static_cast<size_t>(T.RecordCount()));
    // The caller may be walking the table: its row is given back.
    const bool vide = T.IsEmpty();
    const TBookmark signet = vide ? TBookmark{} : T.GetBookmark();
    for (T.First(); !T.Eof(); T.Next()) {
        TLigne l;
        l.Contrat = contrat->AsInteger();
        l.Rubrique = rubrique->AsInteger();
        if (debut)
            l.Debut = debut->AsString();
        if (fin)
            l.Fin = fin->AsString();
        // A null amount counts as 0. Valeur is the raw integer of a four-decimal Currency: 12.50
        // is kept as 125000.
        for (size_t i = 0; i < montants.size(); ++i)
            if (montants[i] && !montants[i]->IsNull())
                l.Montants[i] = montants[i]->AsCurrency().Valeur;
        FLignes.push_back(std::move(l));
    }
    if (!vide && T.BookmarkValid(signet))
        T.GotoBookmark(signet);
}

std::shared_ptr<const TLignesPaie> TLignesPaie::Extrait(const QString& Debut, const QString& Fin,
                                                        int ContratId) const
{
    // A reference into the map, so that assigning it below stores the extract for the next call.
    // An extract without rows is kept too.
    std::shared_ptr<const TLignesPaie>& deja = FExtraits[{Debut + Fin, ContratId}];
    if (deja)
        return deja;
    // make_shared cannot reach the private default constructor. The columns and the table name are
    // copied so that the extract refuses the same column numbers with the same message.
    auto extrait = std::shared_ptr<TLignesPaie>(new TLignesPaie());
    extrait->FColonnes = FColonnes;
    extrait->FNomTable = FNomTable;
    // The contract is matched exactly: -1 does not mean every contract here. An empty end date
    // would sort before Fin and pass, hence the isEmpty test.
    for (const TLigne& l : FLignes)
        if (l.Contrat == ContratId && l.Debut >= Debut && !l.Fin.isEmpty() && l.Fin <= Fin)
            extrait->FLignes.push_back(l);
    deja = std::move(extrait);
    return deja;
}

QStringList TLignesPaie::Contrats() const
{
    QStringList contrats;
    for (const TLigne& l : FLignes)
        contrats << QString::number(l.Contrat);
    contrats.sort();
    contrats.removeDuplicates();
    return contrats;
}

size_t TLignesPaie::Premiere(int ContratId) const
{
    if (ContratId == -1)
        return 0;
    for (size_t i = 0; i < FLignes.size(); ++i)
        if (FLignes[i].Contrat == ContratId)
            return i;
    // For an unknown contract the size makes the callers' loops end at once, which gives 0.
    return FLignes.size();
}

size_t TLignesPaie::Colonne(int Numero, const QString& Expression) const
{
    // The range is tested first because Numero - 1 indexes FColonnes. 3 gives index 2; 0 and 11
    // are refused.
    if (Numero < 1 || Numero > NbMontants || !FColonnes[static_cast<size_t>(Numero - 1)])
        throw EDatabaseError(
            QStringLiteral("%1: Champ '%2' non trouvé.").arg(FNomTable, u"LB_R_MT_" + QString::number(Numero))
            + QStringLiteral(" (") + Expression + u')');
    return static_cast<size_t>(Numero - 1);
}

Currency TLignesPaie::SommeMontants(const QString& Expression, int ContratId, const TPeriode& Periode) const
{
    const qsizetype crochet = Expression.indexOf(u'[');
    if (crochet < 0 || !Expression.endsWith(u']'))
        throw EConvertError(Format(QStringLiteral("Expression \"%s\" incorrecte"), {Expression}));
    QString colonne = Expression.left(crochet);
    colonne.remove(u'F');
    const size_t c = Colonne(Entier(colonne, Expression), Expression);
    // For "F3[2000:2099,03]" the bracket is at 2, so the inside is the 12 characters
    // "2000:2099,03": rubrics 2000 to 2099, date part "03".
    const QString interieur = Expression.mid(crochet + 1, Expression.size() - crochet - 2);
    const qsizetype virgule = interieur.indexOf(u',');
    const QString rubriques = virgule < 0 ? interieur : interieur.left(virgule);
    const qsizetype deuxPoints = rubriques.indexOf(u':');
    const int rubDeb = Entier(deuxPoints < 0 ? rubriques : rubriques.left(deuxPoints), Expression);
    // A lone rubric is a range of one. A range written backwards matches no row and gives 0.
    const int rubFin = deuxPoints < 0 ? rubDeb : Entier(rubriques.mid(deuxPoints + 1), Expression);
    QString dateDeb, dateFin;
    const bool avecDates = virgule >= 0;
    if (avecDates)
        BornesDates(interieur.mid(virgule + 1), Periode, Expression, dateDeb, dateFin);

    // Every row of the contract (of the table with -1) whose rubric is in
    // the range: with several contracts the rubrics follow no one order.
    qint64 somme = 0;
    for (size_t i = Premiere(ContratId); i < FLignes.size() && DansContrat(FLignes[i], ContratId); ++i) {
        const TLigne& l = FLignes[i];
        if (l.Rubrique < rubDeb || l.Rubrique > rubFin)
            continue;
        if (avecDates && (l.Debut < dateDeb || l.Fin > dateFin))
            continue;
        somme += l.Montants[c];
    }
    return Currency::FromRaw(somme);
}

Currency TLignesPaie::FonctionLignes(const QString& Expression, int ContratId, TQelModuleInfosVariables* Module) const
{
    // A missing bracket carries -1 through to the later positions. The families end at the last
    // "]", so they may hold brackets themselves. "@SOMME[3][FAM=VAL]" gives 6, 8, 9 and 17.
    const qsizetype c1 = Expression.indexOf(u'[');
    const qsizetype f1 = c1 < 0 ? -1 : Expression.indexOf(u']', c1);
    const qsizetype c2 = f1 < 0 ? -1 : Expression.indexOf(u'[', f1);
    const qsizetype f2 = c2 < 0 ? -1 : Expression.lastIndexOf(u']');
    const QString nom = c1 < 0 ? Expression : Expression.left(c1);
    enum
    {
        Somme,
        Annuel,
        Mensuel,
        NonNul
    } fonction;
    if (nom == u"@SOMME")
        fonction = Somme;
    else if (nom == u"@PREMIERMTTANNUEL")
        fonction = Annuel;
    else if (nom == u"@PREMIERMTTMENSUEL")
        fonction = Mensuel;
    else if (nom == u"@PREMIERMTTNONNUL")
        fonction = NonNul;
    else
        throw Exception(Format(QStringLiteral("Erreur de syntaxe \"%s\" !"), {nom}));
    if (c2 < 0 || f2 < c2)
        throw EConvertError(Format(QStringLiteral("Expression \"%s\" incorrecte"), {Expression}));
    const size_t c = Colonne(Entier(Expression.mid(c1 + 1, f1 - c1 - 1), Expression), Expression);
    const QString familles = Expression.mid(c2 + 1, f2 - c2 - 1);

    qint64 valeur = 0;
    int rubriqueCourante = 0;
    bool rubriqueValide = false;
    bool premiereTrouvee = false;
    int rubriqueRetenue = 0;
    const size_t premiere = Premiere(ContratId);
    for (size_t i = premiere; i < FLignes.size() && DansContrat(FLignes[i], ContratId); ++i) {
        const TLigne& l = FLignes[i];
        // The families are asked on each change of rubric.
        if (i == premiere || l.Rubrique != rubriqueCourante) {
            if (!Module)
                throw Exception(QStringLiteral("Le module de variables n'est pas initialisé"));
            rubriqueCourante = l.Rubrique;
            rubriqueValide = Module->RubriqueEstDansFamilles(l.Rubrique, familles, true);
        }
        if (!rubriqueValide)
            continue;
        const qint64 montant = l.Montants[c];
        // Annuel takes the first matching row even when its amount is 0, while NonNul goes past
        // zeros. Mensuel adds the rows of the first matching rubric until another matching one: 10
        // and 5 for 2000, then 2010, returns 15.
        switch (fonction) {
        case Somme: valeur += montant; break;
        case Annuel: return Currency::FromRaw(montant);
        case Mensuel:
            if (premiereTrouvee && l.Rubrique != rubriqueRetenue)
                return Currency::FromRaw(valeur);
            premiereTrouvee = true;
            rubriqueRetenue = l.Rubrique;
            valeur += montant;
            break;
        case NonNul:
            valeur = montant;
            if (valeur != 0)
                return Currency::FromRaw(valeur);
            break;
        }
    }
    return Currency::FromRaw(valeur);
}
