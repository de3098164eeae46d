// The in-memory table's CSV reader on arbitrary files: a file is loaded or
// refused with one of the program's exceptions, never a crash or a hang; a
// file that loads is saved and loaded again with the same rows (the same
// count, the same nulls, the same texts).
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/Exception.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QList<QVariantList> Lignes(TQELMemTable& T)
{
    QList<QVariantList> lignes;
    for (T.First(); !T.Eof(); T.Next()) {
        QVariantList ligne;
        for (int i = 0; i < T.FieldCount(); ++i) {
            const TField* f = T.Fields(i);
            // Numbers and dates may be written with fewer digits than read:
            // their nullness is compared, texts in full.
            const bool texte = f->DataType() == ftString || f->DataType() == ftWideString || f->DataType() == ftMemo
                || f->DataType() == ftWideMemo;
            ligne << (f->IsNull() ? QVariant() : texte ? f->Value() : QVariant(true));
        }
        lignes << ligne;
    }
    return lignes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QByteArray octets(reinterpret_cast<const char*>(Data), qsizetype(Size));
    QBuffer entree(&octets);
    entree.open(QIODevice::ReadOnly);
    TQELMemTable table;
    try {
        table.LoadFromCSV(entree);
    } catch (const Exception&) {
        return 0;
    }
    QBuffer sortie;
    sortie.open(QIODevice::ReadWrite);
    TQELMemTable relue;
    try {
        table.SaveToCSV(sortie);
        sortie.seek(0);
        relue.LoadFromCSV(sortie);
    } catch (const Exception& e) {
        std::fprintf(stderr, "fichier écrit illisible : %s\n%s\n", qPrintable(e.Message()), sortie.data().constData());
        std::abort();
    }
    if (Lignes(table) != Lignes(relue)) {
        std::fprintf(stderr, "lignes perdues ou changées :\n%s\n", sortie.data().constData());
        std::abort();
    }
    return 0;
}
