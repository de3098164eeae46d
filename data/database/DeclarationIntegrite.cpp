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

[[noreturn]] void Refuser(const TRegleIntegriteDeclaree& R, const QString& Motif, const TVarRecs& Args)
{
    throw TQELDALException(QStringLiteral("Règle d'intégrité \"") + NomRegle(R) + QStringLiteral("\" : ")
                           + Format(Motif, Args));
}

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
        std::vector<std::vector<TFieldType>> Types;
        for (const TRegleIntegriteDeclaree& R : FRegles)
            Types.push_back(TypesCle(R));
        for (qsizetype i = 0; i < FRegles.size(); ++i)
            VerifierReference(FRegles[i]);
        for (const TRegleIntegriteDeclaree& R : FRegles)
            VerifierCycle(R);
        return Types;
    }

    // The first line declaring a table, or none.
    const TRegleIntegriteDeclaree* Declaration(const QString& Table) const
    {
        for (const TRegleIntegriteDeclaree& R : FRegles)
            if (R.Table.compare(Table, Qt::CaseInsensitive) == 0)
                return &R;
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
        const QStringList Cle = Champs(R.ChampsCle);
        if (Cle.isEmpty())
            Refuser(R, QStringLiteral("aucun champ de clé n'est indiqué pour la table \"%s\" !"), {R.Table});
        std::vector<TFieldType> Types;
        for (const QString& Champ : Cle) {
            VerifierChamp(R, R.Table, Champ);
            Types.push_back(FBase->ObtenirTypeChamp(R.Table, Champ));
        }
        return Types;
    }

    void VerifierReference(const TRegleIntegriteDeclaree& R)
    {
        int Fois = 0;
        for (const TRegleIntegriteDeclaree& Autre : FRegles)
            if (Autre.Table.compare(R.Table, Qt::CaseInsensitive) == 0
                && Autre.TableReferencee.compare(R.TableReferencee, Qt::CaseInsensitive) == 0)
                ++Fois;
        if (Fois > 1)
            Refuser(R, QStringLiteral("la table \"%s\" est déclarée plus d'une fois !"), {R.Table});
        if (R.TableReferencee.isEmpty()) {
            if (!R.ChampsRenommes.isEmpty())
                Refuser(R, QStringLiteral("des colonnes renommées sans table référencée !"), {});
            return;
        }
        const TRegleIntegriteDeclaree* Parent = Declaration(R.TableReferencee);
        if (!Parent)
            Refuser(R, QStringLiteral("la table référencée \"%s\" n'est déclarée par aucune règle !"),
                    {R.TableReferencee});
        const QStringList CleParent = Champs(Parent->ChampsCle);
        const QStringList Colonnes = R.ChampsRenommes.isEmpty() ? CleParent : Champs(R.ChampsRenommes);
        if (Colonnes.size() != CleParent.size())
            Refuser(R, QStringLiteral("%d colonne(s) pour les %d champs de la clé de \"%s\" !"),
                    {static_cast<int>(Colonnes.size()), static_cast<int>(CleParent.size()), Parent->Table});
        for (qsizetype i = 0; i < Colonnes.size(); ++i) {
            VerifierChamp(R, R.Table, Colonnes[i]);
            const TFieldType Type = FBase->ObtenirTypeChamp(R.Table, Colonnes[i]);
            const TFieldType TypeParent = FBase->ObtenirTypeChamp(Parent->Table, CleParent[i]);
            if (Famille(Type) != Famille(TypeParent))
                Refuser(R, QStringLiteral("la colonne \"%s\" (%s) ne correspond pas au champ \"%s\" (%s) de \"%s\" !"),
                        {Colonnes[i], TQELDataBase::NomTypeChamp(Type), CleParent[i],
                         TQELDataBase::NomTypeChamp(TypeParent), Parent->Table});
        }
    }

    void VerifierCycle(const TRegleIntegriteDeclaree& R)
    {
        QStringList Chemin{R.Table};
        QString Courante = R.TableReferencee;
        while (!Courante.isEmpty()) {
            Chemin << Courante;
            if (Courante.compare(R.Table, Qt::CaseInsensitive) == 0)
                Refuser(R, QStringLiteral("les références forment un cycle (%s) !"),
                        {Chemin.join(QStringLiteral(" -> "))});
            if (Chemin.size() > FRegles.size() + 1)
                return; // a cycle further up, reported by its own rule
            const TRegleIntegriteDeclaree* Parent = Declaration(Courante);
            Courante = Parent ? Parent->TableReferencee : QString();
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
    if (!Base || !Base->Connected())
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
    TVerification Verification(Base, FRegles);
    const std::vector<std::vector<TFieldType>> Types = Verification.Verifier();

    // A rule is made with the rules of the tables that refer to its table,
    // made first; without cycles this ends.
    std::map<qsizetype, std::unique_ptr<TTableIntegrite>> Faites;
    std::function<TTableIntegrite*(qsizetype)> Construire = [&](qsizetype i) -> TTableIntegrite* {
        if (const auto it = Faites.find(i); it != Faites.end())
            return it->second.get();
        const TRegleIntegriteDeclaree& R = FRegles[i];
        QList<TTableIntegrite*> Reliees;
        for (qsizetype j = 0; j < FRegles.size(); ++j)
            if (FRegles[j].TableReferencee.compare(R.Table, Qt::CaseInsensitive) == 0)
                Reliees << Construire(j);
        auto& Regle = Faites[i];
        Regle = std::make_unique<TTableIntegrite>(Base->DatabaseName(), R.Table, Champs(R.ChampsCle).join(u';'),
                                                  Champs(R.ChampsRenommes).join(u';'), Types[static_cast<size_t>(i)],
                                                  Reliees);
        return Regle.get();
    };
    for (qsizetype i = 0; i < FRegles.size(); ++i)
        Construire(i);
    TIntegritesBase* Integrites = TIntegritesBase::Create(Base);
    for (qsizetype i = 0; i < FRegles.size(); ++i)
        Integrites->Ajouter(std::move(Faites.at(i)));
    return Integrites;
}
