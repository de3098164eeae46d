/*
 * Turns the declared list of rules into the integrity rules of an open database, in two phases.
 * TVerification first goes over the list for tables and key fields, then references, then cycles,
 * and raises at the first fault, so no rule has been built when a line is refused. Appliquer then
 * builds one TTableIntegrite per line, referring tables before the table they refer to, with the
 * key types found for the same index. The finished rules go to TIntegritesBase last, in
 * declaration order.
 */
#include "data/database/DeclarationIntegrite.h"

#include "data/journal/QELDALException.h"
#include "data/database/QELDataBase.h"
#include "data/database/TableIntegrite.h"
#include "foundation/runtime/SysUtils.h"

#include <functional>
#include <map>

namespace {

QString NomRegle(const TRegleIntegriteDeclaree& R)
{
    return R.TableReferencee.isEmpty() ? R.Table : R.Table + QStringLiteral(" -> ") + R.TableReferencee;
}

// The rule's name is joined on outside Format, so a percent sign in a table name is not read as a
// format mark. Since this never returns, callers may go on to use what they have just tested, as
// VerifierReference does with parent.
[[noreturn]] void Refuser(const TRegleIntegriteDeclaree& R, const QString& Motif, const TVarRecs& Args)
{
    throw TQELDALException(QStringLiteral("Règle d'intégrité \"") + NomRegle(R) + QStringLiteral("\" : ")
                           + Format(Motif, Args));
}

// Empty parts are dropped and the others trimmed: "Num; Ligne;" gives Num and Ligne.
QStringList Champs(const QString& Liste)
{
    QStringList r;
    for (const QString& c : Liste.split(u';', Qt::SkipEmptyParts))
        r << Trim(c);
    return r;
}

// Key columns compare by kind: every whole number (an auto-increment key
// included) is one kind, every text another.
int Famille(TFieldType Type)
{
    // An ftInteger column can thus hold an ftAutoInc key (both -1), while a type outside the two
    // groups matches only itself.
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return -1;
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar: return -2;
    default: return static_cast<int>(Type);
    }
}

class TVerification
{
public:
    TVerification(TQELDataBase* Base, const QList<TRegleIntegriteDeclaree>& Regles) : FBase(Base), FRegles(Regles) { }

    // The key types of each line, in key order.
    std::vector<std::vector<TFieldType>> Verifier()
    {
        std::vector<std::vector<TFieldType>> types;
        // This pass covers the whole list before any reference is read, because VerifierReference
        // takes the types of the parent's key fields and counts on their having been found.
        for (const TRegleIntegriteDeclaree& r : FRegles)
            types.push_back(TypesCle(r));
        for (qsizetype i = 0; i < FRegles.size(); ++i)
            VerifierReference(FRegles[i]);
        for (const TRegleIntegriteDeclaree& r : FRegles)
            VerifierCycle(r);
        return types;
    }

    // The first line declaring a table, or none.
    const TRegleIntegriteDeclaree* Declaration(const QString& Table) const
    {
        for (const TRegleIntegriteDeclaree& r : FRegles)
            if (r.Table.compare(Table, Qt::CaseInsensitive) == 0)
                return &r;
        return nullptr;
    }

private:
    void VerifierChamp(const TRegleIntegriteDeclaree& R, const QString& Table, const QString& Champ)
    {
        if (!FBase->StructureChampExiste(Champ, Table))
            Refuser(R, QStringLiteral("le champ \"%s\" n'existe pas dans la table \"%s\" !"), {Champ, Table});
    }

    std::vector<TFieldType> TypesCle(const TRegleIntegriteDeclaree& R)
    {
        if (!FBase->StructureTableExiste(R.Table))
            Refuser(R, QStringLiteral("la table \"%s\" n'existe pas dans la structure de la base !"), {R.Table});
        const QStringList cle = Champs(R.ChampsCle);
        if (cle.isEmpty())
            Refuser(R, QStringLiteral("aucun champ de clé n'est indiqué pour la table \"%s\" !"), {R.Table});
        std::vector<TFieldType> types;
        for (const QString& champ : cle) {
            VerifierChamp(R, R.Table, champ);
            types.push_back(FBase->ObtenirTypeChamp(R.Table, champ));
        }
        return types;
    }

    void VerifierReference(const TRegleIntegriteDeclaree& R)
    {
        // The line counts itself, so one match is normal. A table may have several lines if their
        // references differ; two lines without a reference count as the same.
        int fois = 0;
        for (const TRegleIntegriteDeclaree& autre : FRegles)
            if (autre.Table.compare(R.Table, Qt::CaseInsensitive) == 0
                && autre.TableReferencee.compare(R.TableReferencee, Qt::CaseInsensitive) == 0)
                ++fois;
        if (fois > 1)
            Refuser(R, QStringLiteral("la table \"%s\" est déclarée plus d'une fois !"), {R.Table});
        if (R.TableReferencee.isEmpty()) {
            if (!R.ChampsRenommes.isEmpty())
                Refuser(R, QStringLiteral("des colonnes renommées sans table référencée !"), {});
            return;
        }
        const TRegleIntegriteDeclaree* parent = Declaration(R.TableReferencee);
        if (!parent)
            Refuser(R, QStringLiteral("la table référencée \"%s\" n'est déclarée par aucune règle !"),
                    {R.TableReferencee});
        const QStringList cleParent = Champs(parent->ChampsCle);
        // Columns and key fields pair by position: with the parent key "Num;Ligne" and
        // "NumCde;LigneCde" here, NumCde is compared with Num and LigneCde with Ligne. The sizes
        // must agree first, as one index reads both lists.
        const QStringList colonnes = R.ChampsRenommes.isEmpty() ? cleParent : Champs(R.ChampsRenommes);
        if (colonnes.size() != cleParent.size())
            Refuser(R, QStringLiteral("%d colonne(s) pour les %d champs de la clé de \"%s\" !"),
                    {static_cast<int>(colonnes.size()), static_cast<int>(cleParent.size()), parent->Table});
        for (qsizetype i = 0; i < colonnes.size(); ++i) {
            VerifierChamp(R, R.Table, colonnes[i]);
            const TFieldType type = FBase->ObtenirTypeChamp(R.Table, colonnes[i]);
            const TFieldType typeParent = FBase->ObtenirTypeChamp(parent->Table, cleParent[i]);
            if (Famille(type) != Famille(typeParent))
                Refuser(R, QStringLiteral("la colonne \"%s\" (%s) ne correspond pas au champ \"%s\" (%s) de \"%s\" !"),
                        {colonnes[i], TQELDataBase::NomTypeChamp(type), cleParent[i],
                         TQELDataBase::NomTypeChamp(typeParent), parent->Table});
        }
    }

    void VerifierCycle(const TRegleIntegriteDeclaree& R)
    {
        // With the lines A -> B and B -> A, the walk from A collects A, B, A and is refused on
        // coming back to its start.
        QStringList chemin{R.Table};
        QString courante = R.TableReferencee;
        while (!courante.isEmpty()) {
            chemin << courante;
            if (courante.compare(R.Table, Qt::CaseInsensitive) == 0)
                Refuser(R, QStringLiteral("les références forment un cycle (%s) !"),
                        {chemin.join(QStringLiteral(" -> "))});
            // With A -> B, B -> C and C -> B, the walk from A never meets A again: it stops at the
            // fifth name, past the limit of three lines plus one, and the walk from B raises.
            if (chemin.size() > FRegles.size() + 1)
                return; // a cycle further up, reported by its own rule
            const TRegleIntegriteDeclaree* parent = Declaration(courante);
            courante = parent ? parent->TableReferencee : QString();
        }
    }

    TQELDataBase* FBase;
    const QList<TRegleIntegriteDeclaree>& FRegles;
};

} // namespace

TDeclarationIntegrite& TDeclarationIntegrite::Ajouter(const QString& Table, const QString& ChampsCle,
                                                      const QString& TableReferencee, const QString& ChampsRenommes)
{
    FRegles.append({Table, ChampsCle, TableReferencee, ChampsRenommes});
    return *this;
}

TIntegritesBase* TDeclarationIntegrite::Appliquer(TQELDataBase* Base) const
{
    // A null base and a closed one are refused alike, before the checks ask for the structure.
    if (!Base || !Base->Connected())
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
    TVerification verification(Base, FRegles);
    const std::vector<std::vector<TFieldType>> types = verification.Verifier();

    // A rule is made with the rules of the tables that refer to its table,
    // made first; without cycles this ends.
    std::map<qsizetype, std::unique_ptr<TTableIntegrite>> faites;
    // For the lines A, B -> A and C -> B, asking for A makes C, then B knowing C, then A knowing
    // B. The later calls for B and C find them in faites, so no rule is made twice.
    std::function<TTableIntegrite*(qsizetype)> construire = [&](qsizetype i) -> TTableIntegrite* {
        if (const auto it = faites.find(i); it != faites.end())
            return it->second.get();
        const TRegleIntegriteDeclaree& r = FRegles[i];
        QList<TTableIntegrite*> reliees;
        for (qsizetype j = 0; j < FRegles.size(); ++j)
            if (FRegles[j].TableReferencee.compare(r.Table, Qt::CaseInsensitive) == 0)
                reliees << construire(j);
        // Taken after the loop above, so that faites has no empty entry for this line while the
        // referring rules are being made.
        auto& regle = faites[i];
        regle.reset(new TTableIntegrite(Base->DatabaseName(), r.Table, Champs(r.ChampsCle).join(u';'),
                                        Champs(r.ChampsRenommes).join(u';'), types[static_cast<size_t>(i)], reliees));
        return regle.get();
    };
    for (qsizetype i = 0; i < FRegles.size(); ++i)
        construire(i);
    // Reached once all the rules are built. Moving a unique_ptr leaves the rule at the same
    // address, so the raw pointers already given to other rules in reliees still point to it.
    TIntegritesBase* integrites = TIntegritesBase::Create(Base);
    for (qsizetype i = 0; i < FRegles.size(); ++i)
        integrites->Ajouter(std::move(faites.at(i)));
    return integrites;
}
