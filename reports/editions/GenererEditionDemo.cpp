/*
 * Joins contracts with employees in memory, sorts the resulting lines and writes them to the
 * form's in-memory table, then lays out a landscape report over that table. Charger drives the
 * sequence: structure, employees, contract query, lines, sort, append, layout. DefTable ties the
 * steps together, since the values of a line, the printed columns and their widths all follow its
 * order. Loading stops with ERienAImprimerException when no line remains.
 */
#include "reports/editions/GenererEditionDemo.h"

#include "data/bdd/QELBdd.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/quickrep/QRControles.h"
#include "reports/quickrep/RapportDemoQR.h"

#include <QHash>

#include <algorithm>

namespace {

// "yyyymmdd…" as "dd/mm/yyyy"; anything shorter as it is.
QString DateLisible(const QString& Base)
{
    // Only the first eight characters are converted, so "20250314" and "20250314 0830" both give
    // 14/03/2025. An empty leaving date stays empty.
    return Base.size() >= 8 ? QELDateHeure::ConvertirChaineBaseEnChaineDate(Base.left(8)) : Base;
}

QString JourBase(TDateTime Date)
{
    // Year first and zero-padded, so comparing two such texts as strings also compares the days,
    // which Requete relies on.
    return FormatDateTime(QStringLiteral("yyyymmdd"), Date);
}

// Width of each visible column, in the order of DefTable.
constexpr qreal LargeursColonnes[] = {70, 80, 160, 130, 150, 130, 80, 80, 80};

} // namespace

const std::vector<TFormQRBaseEdition::TDefChamp>& TFormEditionDemo::DefTable()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A change here must be repeated in the Valeurs list of Charger and, for a
    // visible column, in LargeursColonnes.
    static const std::vector<TDefChamp> def{
        {QStringLiteral("ETABLISSEMENT"), ftString, 30, false, QStringLiteral("Établissement"), {}, false},
        {QStringLiteral("MATRICULE"), ftString, 30, false, QStringLiteral("Matricule"), {}, false},
        {QStringLiteral("NOM"), ftString, 100, false, QStringLiteral("Nom"), {}, false},
        {QStringLiteral("PRENOM"), ftString, 100, false, QStringLiteral("Prénom"), {}, false},
        {QStringLiteral("CATEGORIE"), ftString, 255, false, QStringLiteral("Catégorie"), {}, false},
        {QStringLiteral("SERVICE"), ftString, 255, false, QStringLiteral("Service"), {}, false},
        {QStringLiteral("ENTREE"), ftString, 10, false, QStringLiteral("Entrée"), {}, false},
        {QStringLiteral("SORTIE"), ftString, 10, false, QStringLiteral("Sortie"), {}, false},
        {QStringLiteral("HEURES"), ftFloat, 0, false, QStringLiteral("Heures"), {}, false},
        // Technical columns: hidden in the report, exported all the same.
        {QStringLiteral("CTT_ID"), ftInteger, 0, false, QString(), {}, true},
        {QStringLiteral("ETAB_ID"), ftInteger, 0, false, QString(), {}, true},
    };
    return def;
}

// The upper bound is the day after the period, compared strictly, so that a time on the last day
// still counts: for a period ending 31/03/2025 the test is < '20250401', which "20250331 0800"
// passes. A null or empty leaving date means the contract is still running. The filter text is
// appended right after the closing parenthesis, so it has to continue this WHERE clause.
QString TFormEditionDemo::Requete(const TParamsEdition& Params)
{
    // Contracts present in the period: started before its end, not left
    // before its start (dates are "yyyymmdd" texts, possibly with a time).
    // One table a statement: an engine without the base's structure file
    // reads it as well.
    return QStringLiteral("SELECT CTT_ID, SAL_ID, ETAB_ID, SER_ID, CTT_CATEGORIE_QUALIF, CTT_DATE_ENTREE, "
                          "CTT_DATE_SORTIE, CTT_R_NB_HEURES FROM CONTRAT WHERE CTT_DATE_ENTREE < '%1' AND "
                          "(CTT_DATE_SORTIE IS NULL OR CTT_DATE_SORTIE = '' OR CTT_DATE_SORTIE >= '%2')")
               .arg(JourBase(Params.PeriodeFin() + 1), JourBase(Params.PeriodeDeb()))
        + Params.ObtenirClauseWhereFiltre(true);
}

namespace {

// What a contract line needs from its employee, with the name to print already chosen.
struct TSalarieDemo
{
    QString Matricule;
    QString Nom;
    QString Prenom;
};

// Keeps the sort keys beside the finished values, because sorting takes place before anything
// enters the table. Cle stays an invalid QVariant when no criterion is chosen.
struct TLigneDemo
{
    QVariant Cle; // the sort criterion's value
    QString Matricule;
    int CttId = 0;
    QVariantList Valeurs;
};

// Reads the whole employee table once, keyed by SAL_ID, so that Charger can look employees up
// without one query per contract.
QHash<int, TSalarieDemo> ChargerSalaries(TQELDataBase* Base)
{
    QHash<int, TSalarieDemo> salaries;
    const auto requete = QELBdd::CreerRequete(
        Base, QStringLiteral("SELECT SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_NOM_NAISSANCE, SAL_PRENOM FROM SALARIE"), true);
    // Fields are looked up by name once, before the loop; each pointer then gives the value of the
    // current record and must not outlive the query.
    const auto champ = [&requete](const char* Nom) { return requete->FieldByName(QLatin1String(Nom)); };
    TField* id = champ("SAL_ID");
    TField* matricule = champ("SAL_MATRICULE");
    TField* nom = champ("SAL_NOM");
    TField* nomNaissance = champ("SAL_NOM_NAISSANCE");
    TField* prenom = champ("SAL_PRENOM");
    for (requete->First(); !requete->Eof(); requete->Next()) {
        // Trimmed first, so a name made only of blanks also falls back to the birth name.
        const QString nomUsage = nom->AsString().trimmed();
        salaries.insert(id->AsInteger(), {matricule->AsString(),
                                          nomUsage.isEmpty() ? nomNaissance->AsString() : nomUsage,
                                          prenom->AsString()});
    }
    return salaries;
}

// By the criterion (in the chosen order), then by employee and contract.
void Trier(std::vector<TLigneDemo>& Lignes, const TParamsEdition& Params)
{
    const bool critere = Params.CritereTri() != TParamsEditionGen::ctAucun;
    const bool decroissant = Params.OrdreTri() == TParamsEditionGen::otDecroissant;
    // The descending order applies to the criterion alone; ties always go up by employee, then
    // contract. With services 3 and 7 in descending order, 7 comes first, and within it A01 still
    // precedes A02.
    std::stable_sort(Lignes.begin(), Lignes.end(), [&](const TLigneDemo& A, const TLigneDemo& B) {
        if (critere) {
            const QPartialOrdering ordre = QVariant::compare(A.Cle, B.Cle);
            if (ordre != QPartialOrdering::Equivalent)
                return decroissant ? ordre == QPartialOrdering::Greater : ordre == QPartialOrdering::Less;
        }
        // A text comparison: "10" comes before "9".
        if (const int m = A.Matricule.compare(B.Matricule); m != 0)
            return m < 0;
        return A.CttId < B.CttId;
    });
}

} // namespace

void TFormEditionDemo::Charger()
{
    // Tested before any query, so this variant needs no data.
    if (FVariante.RienAImprimer)
        throw ERienAImprimerException();
    const TParamsEdition& p = *Params();
    ChargerStructure(DefTable());
    const QHash<int, TSalarieDemo> salaries = ChargerSalaries(p.BaseDossier());
    const auto requete = QELBdd::CreerRequete(p.BaseDossier(), Requete(p), true);
    const auto champ = [&requete](const char* Nom) { return requete->FieldByName(QLatin1String(Nom)); };
    TField* cttId = champ("CTT_ID");
    TField* salId = champ("SAL_ID");
    TField* etabId = champ("ETAB_ID");
    TField* serId = champ("SER_ID");
    TField* categorie = champ("CTT_CATEGORIE_QUALIF");
    TField* entree = champ("CTT_DATE_ENTREE");
    TField* sortie = champ("CTT_DATE_SORTIE");
    TField* heures = champ("CTT_R_NB_HEURES");
    std::vector<TLigneDemo> lignes;
    for (requete->First(); !requete->Eof(); requete->Next()) {
        const auto salarie = salaries.constFind(salId->AsInteger());
        // A contract whose employee was not loaded is left out, of the printed count too.
        if (salarie == salaries.constEnd())
            continue;
        TLigneDemo l;
        // Establishments and services sort by their identifiers, not by the labels printed. A
        // missing service counts as 0, so it precedes positive identifiers in ascending order.
        switch (p.CritereTri()) {
        case TParamsEditionGen::ctEtab: l.Cle = etabId->AsInteger(); break;
        case TParamsEditionGen::ctCategorie: l.Cle = categorie->AsString(); break;
        case TParamsEditionGen::ctService: l.Cle = serId->IsNull() ? 0 : serId->AsInteger(); break;
        case TParamsEditionGen::ctAucun: break;
        }
        l.Matricule = salarie->Matricule;
        l.CttId = cttId->AsInteger();
        // Positional: one value per DefTable entry, in the same order, the two technical ones
        // last. Null hours stay a null value rather than becoming 0.
        l.Valeurs = {p.Etabs().Libelle(etabId->AsString()),
                     salarie->Matricule,
                     salarie->Nom,
                     salarie->Prenom,
                     p.ObtenirLibCategDepuisCode(categorie->AsString()),
                     serId->IsNull() ? QString() : p.ObtenirLibServiceDepuisCode(serId->AsInteger()),
                     DateLisible(entree->AsString()),
                     DateLisible(sortie->AsString()),
                     heures->IsNull() ? QVariant() : QVariant(heures->AsFloat()),
                     l.CttId,
                     etabId->AsInteger()};
        lignes.push_back(std::move(l));
    }
    // Checked after the employee lookup, so it covers both an empty query and contracts that were
    // all skipped.
    if (lignes.empty())
        throw ERienAImprimerException();
    Trier(lignes, p);
    TQELMemTable& table = KbmMemTable();
    for (const TLigneDemo& l : lignes)
        table.AppendRecord(l.Valeurs);
    table.First();
    ConstruireRapport();
}

void TFormEditionDemo::ConstruireRapport()
{
    TQuickRep& r = Rapport();
    // An existing detail band means the layout is done; loading the same form again must not add
    // the bands twice.
    if (r.Bande(rbDetail))
        return;
    // Paper and orientation are set before the body width is read, as every position below derives
    // from that width.
    r.SetPapier(QPageSize::A4, QPageLayout::Landscape);
    const qreal largeur = r.Corps().width();
    qreal total = 0;
    for (qreal l : LargeursColonnes)
        total += l;
    // The widths are proportions adding up to 960. A body 1056 wide gives a scale of 1.1, so the
    // first column takes 77 instead of 70.
    const qreal echelle = largeur / total;

    TQRBande& entete = r.AjouterBande(rbEntetePage, 46);
    auto& titre = entete.Ajouter<TQRDonneeSysteme>(QRectF(0, 0, largeur, 22), dsTitre);
    titre.Police = PoliceArial(14, true);
    titre.Alignement = Qt::AlignHCenter;
    // The callback asks for Libelle() when it is called instead of storing the text now. It
    // captures this, so the form must outlive the report's use of it.
    auto& libelle =
        entete.Ajouter<TQRTexteDonnee>(QRectF(0, 24, largeur, 16), [this](TQuickRep&) { return Libelle(); });
    libelle.Police = PoliceArial(9);
    libelle.Alignement = Qt::AlignHCenter;
    entete.Ajouter<TQRForme>(QRectF(0, 42, largeur, 4), fqLigneHorizontale);

    TQRBande& colonnes = r.AjouterBande(rbEnteteColonnes, 18);
    TQRBande& detail = r.AjouterBande(rbDetail, 15);
    qreal x = 0;
    int colonne = 0;
    for (const TDefChamp& d : DefTable()) {
        // Skipped before colonne advances, so the index counts visible columns only. A visible
        // column without its own width would read past the end of LargeursColonnes.
        if (d.DonneeTechnique)
            continue;
        const qreal l = LargeursColonnes[colonne++] * echelle;
        const Qt::Alignment alignement = d.TypeChamp == ftFloat ? Qt::AlignRight : Qt::AlignLeft;
        // The control is 4 narrower than its column, while x advances by the full width; this
        // keeps right-aligned hours off the next column.
        auto& titreColonne = colonnes.Ajouter<TQRLibelle>(QRectF(x, 0, l - 4, 16), d.Libelle);
        titreColonne.Police = PoliceArial(9, true);
        titreColonne.Alignement = alignement;
        auto& valeur = detail.Ajouter<TQRTexteDonnee>(QRectF(x, 0, l - 4, 15), d.Nom);
        valeur.Police = PoliceArial(9);
        valeur.Alignement = alignement;
        x += l;
    }

    TQRBande& resume = r.AjouterBande(rbResume, 24);
    resume.Ajouter<TQRForme>(QRectF(0, 0, largeur, 4), fqLigneHorizontale);
    // Counts detail lines and is never reset, so it gives the total for the whole report.
    auto& nombre = resume.Ajouter<TQRExpression>(
        QRectF(0, 6, largeur, 16), [](TQuickRep&) { return 1.0; }, aqCompte, rqJamais);
    nombre.Police = PoliceArial(9, true);
    // The count arrives already formatted as text; the prefix turns "12" into "Contrats : 12".
    nombre.OnPrint = [](TQRTexteControle&, QString& Texte) { Texte = QStringLiteral("Contrats : ") + Texte; };

    AjouterPiedPageNumerote(r, largeur);
}

TIQREditionDemo::TIQREditionDemo(const TVarianteEditionDemo& Variante)
    : TIntegQRBase<TFormEditionDemo>(Variante.Nom), FNomClasse(Variante.NomClasse)
{
    // The form needs its variant before Charger runs, because Charger reads RienAImprimer first.
    Fiche().SetVariante(Variante);
}
