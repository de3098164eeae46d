// The text filter of the in-memory table on arbitrary texts: any filter is
// applied or refused with EDatabaseError, never a crash, a hang or a memory
// error, however deep its nesting or long its chains. The first byte
// chooses the filter options.
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/Exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    static TQELMemTable* table = [] {
        auto* t = new TQELMemTable;
        t->FieldDefs().Add("ID", ftInteger);
        t->FieldDefs().Add("NOM", ftString, 20);
        t->FieldDefs().Add("ACTIF", ftBoolean);
        t->FieldDefs().Add("MONTANT", ftFloat);
        t->FieldDefs().Add("LE", ftDateTime);
        t->Open();
        t->AppendRecord({1, QStringLiteral("Dupont"), true, 12.5, VariantDepuisDateHeure(45000.5)});
        t->AppendRecord({2, QStringLiteral("O'Neil"), false, QVariant(), QVariant()});
        t->AppendRecord({3, QVariant(), QVariant(), -3.0, VariantDepuisDateHeure(1.25)});
        return t;
    }();
    TFilterOptions options = 0;
    if (Data[0] & 1)
        options |= foCaseInsensitive;
    if (Data[0] & 2)
        options |= foNoPartialCompare;
    const QString filtre = QString::fromUtf8(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    table->SetFiltered(false);
    table->SetFilterOptions(options);
    try {
        table->SetFilter(filtre);
        table->SetFiltered(true);
        for (table->First(); !table->Eof(); table->Next()) { }
    } catch (const Exception&) {
        // A refused filter, with its message.
    }
    return 0;
}
