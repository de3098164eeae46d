// The DSN file reader of the import on arbitrary files: a file is read into
// its tree or refused with one of the program's exceptions, never a crash,
// a hang or a memory error. A tree read holds every non-blank line, each
// block nested where the norm nests it; the importer then takes the file
// into its tables or refuses it, leaving them as they were.
#include "dsn/screens/import/BlocDSN.h"
#include "dsn/screens/import/ImportFichierDSN.h"
#include "foundation/runtime/Exception.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Checks a block and those under it; the first line after them.
int Verifier(const TBlocDSN& Bloc, int Debut)
{
    if (Bloc.LnDeb() != Debut || Bloc.LnFin() < Bloc.LnDeb()) {
        std::fprintf(stderr, "bloc %s : lignes %d à %d, attendu depuis %d\n", qPrintable(Bloc.Bloc()), Bloc.LnDeb(),
                     Bloc.LnFin(), Debut);
        std::abort();
    }
    int ligne = Bloc.LnDeb() + int(Bloc.Rubriques().size());
    for (const auto& e : Bloc.BlocEnfants()) {
        if (!TBlocDSN::EstBlocEnfant(Bloc.Bloc(), e->Bloc()) || e->BlocParent() != &Bloc) {
            std::fprintf(stderr, "bloc %s sous %s\n", qPrintable(e->Bloc()), qPrintable(Bloc.Bloc()));
            std::abort();
        }
        ligne = Verifier(*e, ligne);
    }
    if (ligne != Bloc.LnFin()) {
        std::fprintf(stderr, "bloc %s : fin %d, attendue %d\n", qPrintable(Bloc.Bloc()), Bloc.LnFin(), ligne);
        std::abort();
    }
    return ligne;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Declaration files of a few megabytes at most are worth the search.
    if (Size > 4 * 1024 * 1024)
        return 0;
    const QByteArray octets(reinterpret_cast<const char*>(Data), qsizetype(Size));
    std::unique_ptr<TBlocDSN> racine;
    try {
        racine = TBlocDSN::DepuisOctets(octets);
    } catch (const Exception&) {
        return 0; // refused with its message
    }
    if (!racine)
        return 0;
    const int lignes = int(TBlocDSN::LireLignes(TBlocDSN::DecoderTexte(octets)).size());
    if (Verifier(*racine, 0) != lignes) {
        std::fprintf(stderr, "l'arbre ne prend pas les %d lignes du fichier\n", lignes);
        std::abort();
    }

    static QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("fichier.dsn"));
    {
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
            std::abort();
    }
    TImportFichierDSN import;
    try {
        import.ImporterFichier(chemin, TDateTime());
    } catch (const Exception&) {
        // Refused: the tables stay as they were, empty.
        const auto& t = import.Tables();
        for (const TTableImportDSN* table :
             {&t.ENTREPRISE, &t.ETABLISSEMENT, &t.SALARIE, &t.ACTIVITE, &t.LIEU_TRAVAIL, &t.REMUNERATION})
            if (!table->EstVide()) {
                std::fprintf(stderr, "fichier refusé, mais la table %s a des lignes\n", qPrintable(table->Nom()));
                std::abort();
            }
    }
    return 0;
}
