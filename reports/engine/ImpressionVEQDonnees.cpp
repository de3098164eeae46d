// The engine's data source: the dataset a caller lends, or the engine's
// own table or query made from the header's alias and table, with the SQL
// of the scope.
#include "reports/engine/ImpressionVEQ.h"

#include "data/database/QELDataBase.h"
#include "data/datasets/DataSet.h"
#include "data/tables/QELQuery.h"
#include "data/tables/QELTable.h"
#include "foundation/text/QELValSQL.h"
#include "reports/engine/CCommentaire.h"
#include "reports/engine/CRupture.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <algorithm>

namespace {

// The values of a scope, each what precedes the next ";".
QStringList ValeursPortee(QString Portee)
{
    QStringList valeurs;
    // A trailing ";" adds no value, but two in a row give an empty one: "A;;B" yields "A", "" and
    // "B", while "A;" yields "A" alone.
    while (!Portee.isEmpty()) {
        const qsizetype p = Portee.indexOf(u';');
        if (p < 0) {
            valeurs << Portee;
            break;
        }
        valeurs << Portee.left(p);
        Portee = Portee.mid(p + 1);
    }
    return valeurs;
}

[[noreturn]] void Refuser(const QString& Texte)
{
    throw EMoteurImpression(ceAutreErreur, Texte);
}

bool Contient(const QStringList& Liste, const QString& Nom)
{
    return Liste.contains(Nom.trimmed(), Qt::CaseInsensitive);
}

} // namespace

void TImpressionVEQ::SetDonnees(TDataSet* D)
{
    if (D == FDonnees)
        return;
    FDonnees = D;
    // The engine's own dataset replaced by another is freed.
    if (FDonneesPropres && FDonneesPropres.get() != D)
        FDonneesPropres.reset();
}

TDataSet* TImpressionVEQ::VerifierSourceDeDonnees() const
{
    if (!FDonnees)
        throw EMoteurImpression(ceErreurBDD, QString());
    return FDonnees;
}

// The handler runs first so that a caller can still lend a dataset; the engine makes its own only
// when none came and the header names an alias or a table.
void TImpressionVEQ::InitialiserSourceDeDonnees()
{
    if (SurInitialiserSourceDeDonnees)
        SurInitialiserSourceDeDonnees(*this);
    if (!FDonnees && (!FHeader.Alias().isEmpty() || !FHeader.Table().isEmpty()))
        CreerDonneesPropres();
    // Fields and dynamic calculations cannot do without data and throw here when there is none;
    // comment zones accept null, so a state that has neither of the first two still starts.
    for (int i = 1; i <= FComposants.NbComposants(); ++i) {
        TCComposant* c = FComposants.LComposant(i);
        if (auto* r = dynamic_cast<TCRubrique*>(c))
            r->SetDonnees(VerifierSourceDeDonnees());
        else if (auto* d = dynamic_cast<TCCalculDyna*>(c))
            d->SetDonnees(VerifierSourceDeDonnees());
        else if (auto* z = dynamic_cast<TCCommentaire*>(c))
            z->SetDonnees(FDonnees);
    }
    // Two copies are kept: one that turns null when the dataset is destroyed, and the bare
    // address, which OublierDonneesDetruites compares with what the components hold.
    FDonneesRemises = FDonnees;
    FAdresseRemise = FDonnees;
}

void TImpressionVEQ::OublierDonneesDetruites()
{
    // An address without a live pointer means the dataset was destroyed after
    // InitialiserSourceDeDonnees handed it out; any other state needs no work.
    if (!FAdresseRemise || FDonneesRemises)
        return;
    // A dataset the fields still point at was destroyed: they merge
    // nothing ("#CHAMP") rather than read freed memory.
    for (int i = 1; i <= FComposants.NbComposants(); ++i) {
        TCComposant* c = FComposants.LComposant(i);
        if (auto* r = dynamic_cast<TCRubrique*>(c); r && r->Donnees() == FAdresseRemise)
            r->SetDonnees(nullptr);
        else if (auto* d = dynamic_cast<TCCalculDyna*>(c); d && d->Donnees() == FAdresseRemise)
            d->SetDonnees(nullptr);
        else if (auto* z = dynamic_cast<TCCommentaire*>(c); z && z->Donnees() == FAdresseRemise)
            z->SetDonnees(nullptr);
    }
    FAdresseRemise = nullptr;
}

// Breaks need sorted rows, hence a query; a state with no break, or a page-background one, reads
// the table through its PrimaryKey index.
void TImpressionVEQ::CreerDonneesPropres()
{
    if (FDP() || FListeRuptures.NbComposants() == 0) {
        auto table = std::make_unique<TQELTable>();
        table->SetDatabaseName(FHeader.Alias());
        table->SetTableName(FHeader.Table());
        table->SetIndexName(QStringLiteral("PrimaryKey"));
        table->SetName(NomDonneesPropres);
        FDonneesPropres = std::move(table);
    } else {
        // The SQL is built first: it can throw, and FDonneesPropres is then still untouched.
        const QStringList lignes = ConstruireRequete();
        auto requete = std::make_unique<TQELQuery>();
        requete->SetDatabaseName(FHeader.Alias());
        requete->SetSQL(lignes);
        requete->SetName(NomDonneesPropres);
        FDonneesPropres = std::move(requete);
    }
    FDonnees = FDonneesPropres.get();
}

// Before the dataset exists the scope is just stored, and ConstruireRequete reads it later;
// afterwards only the engine's own query can take it, since the SQL of a lent dataset is not built
// here.
void TImpressionVEQ::SetPortee(const QString& P)
{
    if (P == FPortee)
        return;
    FPortee = P;
    if (!FDonnees)
        return;
    auto* requete = dynamic_cast<TQELQuery*>(FDonnees.data());
    if (!requete || FDonnees != FDonneesPropres.get())
        Refuser(QStringLiteral("la portée ne s'applique qu'à la requête propre de l'état %1").arg(FFichierSource));
    AppliquerRequete();
}

// The cast relies on the test in SetPortee. The SQL is built before Close, so a refusal leaves the
// open query as it was; after that the query stays closed until ImprimerVEQ opens it.
void TImpressionVEQ::AppliquerRequete()
{
    auto* requete = static_cast<TQELQuery*>(FDonnees.data());
    const QStringList lignes = ConstruireRequete();
    requete->Close();
    requete->SetSQL(lignes);
}

// The table must be one of the base's, and every break field one of the
// table's, before its name goes into a statement.
void TImpressionVEQ::VerifierNomsRequete() const
{
    const QString alias = FHeader.Alias();
    const QString table = FHeader.Table().trimmed();
    TQELDataBase* base = TrouverBaseParNom(alias);
    if (!base)
        Refuser(QStringLiteral("la base \"%1\" de l'état n'est pas ouverte").arg(alias));
    QStringList tables;
    base->GetTableNames(tables, false);
    const auto t = std::find_if(tables.cbegin(), tables.cend(),
                                [&table](const QString& N) { return N.compare(table, Qt::CaseInsensitive) == 0; });
    if (table.isEmpty() || t == tables.cend())
        Refuser(QStringLiteral("la table \"%1\" n'existe pas dans la base \"%2\"").arg(table, alias));
    QStringList champs;
    TQELQuery lecture;
    lecture.SetDatabaseName(alias);
    // The false condition returns no row, only the field names; *t is the base's own spelling of
    // the table.
    lecture.SetSQL(QStringLiteral("SELECT * FROM ") + *t + QStringLiteral(" WHERE 1 = 0"));
    lecture.Open();
    champs = lecture.FieldNames();
    lecture.Close();
    // Breaks come in pairs, start band then end band, and the field is read from the start: with 3
    // levels, positions 1, 3 and 5 are checked.
    for (int n = 1; n <= FListeRuptures.NbComposants(); n += 2) {
        const QString champ = ChampRupture(n);
        if (!Contient(champs, champ))
            Refuser(QStringLiteral("le champ de rupture \"%1\" n'existe pas dans la table \"%2\"").arg(champ, table));
    }
}

// Values go to the outermost levels first and may be fewer than the levels: with break fields F1
// and F2, the scope "A;B" gives WHERE F1 = A, then AND F2 = B, while "A" restricts F1 alone.
QStringList TImpressionVEQ::ConstruireRequete() const
{
    const QStringList valeurs = ValeursPortee(FPortee);
    const int niveaux = FListeRuptures.NbComposants() / 2;
    if (valeurs.size() > niveaux)
        Refuser(QStringLiteral("la portée \"%1\" donne %2 valeurs pour %3 niveaux de rupture")
                    .arg(FPortee)
                    .arg(valeurs.size())
                    .arg(niveaux));
    VerifierNomsRequete();
    const auto champ = [this](int Niveau) { return ChampRupture(2 * Niveau - 1).trimmed(); };
    QStringList lignes{QStringLiteral("SELECT * FROM ") + FHeader.Table().trimmed()};
    for (int k = 1; k <= valeurs.size(); ++k) {
        QELValSQL::VerifierTexte(valeurs.at(k - 1));
        lignes << (k == 1 ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + champ(k) + QStringLiteral(" = ")
                + QELValSQLJet::Texte(valeurs.at(k - 1));
    }
    if (FUtiliseVEQIndex) {
        lignes << (valeurs.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral("AND "))
                + QStringLiteral("VEQ_TYPE <> ") + QELValSQLJet::Texte(QStringLiteral("S"));
        lignes << QStringLiteral("ORDER BY VEQ_NUM");
    } else if (niveaux > 0) {
        // ImprimerRupture closes a group as soon as the key changes, so the records of one group
        // must follow each other; sorting by the fields in level order ensures it.
        lignes << QStringLiteral("ORDER BY ") + champ(1);
        for (int n = 2; n <= niveaux; ++n)
            lignes << QStringLiteral(", ") + champ(n);
    }
    return lignes;
}

QString TImpressionVEQ::ChampRupture(int Position) const
{
    const auto* rupture = dynamic_cast<const TCRupture*>(FListeRuptures.LComposant(Position));
    return rupture ? rupture->Champ() : QString();
}

// ---- Start and end of the data -----------------------------------------------------------

bool TImpressionVEQ::DebutDonnees() const
{
    // There is no null test here or in the two methods below: the printing methods run
    // VerifierSourceDeDonnees first.
    return FDonnees->Bof();
}

bool TImpressionVEQ::FinDonnees() const
{
    return FDonnees->Eof();
}

void TImpressionVEQ::Suivant() const
{
    FDonnees->Next();
}
