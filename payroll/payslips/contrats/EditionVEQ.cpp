/*
 * Keeps the merge table that answers a document's "[CODE]" fields, with one record per code.
 * Documents append their values first; the engine then asks Evaluer for a field's value while it
 * may itself be reading the same table. Lookups move the table's current record, even in const
 * methods.
 */
#include "payroll/payslips/contrats/EditionVEQ.h"

#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "reports/engine/CChampDynamique.h"

#include <QScopeGuard>

namespace {

const QString ChampCode = QStringLiteral("CODE");
const QString ChampTexte = QStringLiteral("TEXTE");
const QString ChampMontant = QStringLiteral("MONTANT");

} // namespace

TTableFusion::TTableFusion() : FPropre(std::make_unique<TQELMemTable>())
{
    FTable = FPropre.get();
    FTable->AjouterChamp(ftString, ChampCode, TailleCode);
    FTable->AjouterChamp(ftMemo, ChampTexte);
    FTable->AjouterChamp(ftFloat, ChampMontant);
    FTable->AddIndex(QStringLiteral("PRIMARY"), ChampCode, ixPrimary | ixUnique);
    // Makes CODE the active key, the one FindKey searches in Positionner.
    FTable->SetIndexName(QStringLiteral("PRIMARY"));
    FTable->Open();
}

TTableFusion::~TTableFusion() = default;

std::unique_ptr<TQELMemTable> TTableFusion::Detacher()
{
    // Only ownership moves: FTable still points to the table, so this object stays usable as long
    // as the new owner keeps it alive.
    return std::move(FPropre);
}

bool TTableFusion::Positionner(const QString& Code) const
{
    // Cut to the size stored on append, so a longer code is still found; two codes alike in their
    // first 50 characters count as one.
    return FTable->FindKey({Code.left(TailleCode)});
}

bool TTableFusion::Contient(const QString& Code) const
{
    return Positionner(Code);
}

bool TTableFusion::AjouterCodeTexte(const QString& Code, const QString& Texte)
{
    if (Positionner(Code))
        return false;
    FTable->Append();
    FTable->FieldByName(ChampCode)->SetAsString(Code.left(TailleCode));
    // MONTANT stays null here, which is how Evaluer recognises a text.
    FTable->FieldByName(ChampTexte)->SetAsString(Texte);
    FTable->Post();
    return true;
}

bool TTableFusion::AjouterCodeMontant(const QString& Code, Currency Montant)
{
    if (Positionner(Code))
        return false;
    FTable->Append();
    FTable->FieldByName(ChampCode)->SetAsString(Code.left(TailleCode));
    FTable->FieldByName(ChampMontant)->SetAsFloat(Montant.ToDouble());
    FTable->Post();
    return true;
}

QString TTableFusion::Texte(const QString& Code) const
{
    return Positionner(Code) ? FTable->FieldByName(ChampTexte)->AsString() : QString();
}

double TTableFusion::Montant(const QString& Code) const
{
    return Positionner(Code) ? FTable->FieldByName(ChampMontant)->AsFloat() : 0.0;
}

bool TTableFusion::Evaluer(TCChampDynamique& Champ) const
{
    // The engine may be walking the table's records: its place is kept.
    const TBookmark place = FTable->IsEmpty() ? TBookmark() : FTable->GetBookmark();
    // Restores the engine's place on both returns, found or not.
    const auto retour = qScopeGuard([this, &place] {
        if (FTable->BookmarkValid(place))
            FTable->GotoBookmark(place);
    });
    if (!Positionner(Champ.Code()))
        return false;
    // The test is on null, not on zero: an amount of 0 is shown as an amount.
    if (const TField* montant = FTable->FieldByName(ChampMontant); !montant->IsNull())
        Champ.SetEnDecimal(montant->AsFloat());
    else
        Champ.SetEnChaine(FTable->FieldByName(ChampTexte)->AsString());
    return true;
}

int TTableFusion::NbCodes() const
{
    return FTable->GetRecordCount();
}
