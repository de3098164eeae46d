/*
 * Turns the bytes of a declaration into a tree of blocks in three stages: DecoderTexte makes text
 * of them, LireLignes checks and cuts that text into numbered lines, and the constructors consume
 * the lines by recursive descent. FLnFin is the cursor of the descent: LireBloc takes a block's
 * own rubrics first, then lends the cursor to each child, which moves it past its whole subtree. A
 * line that no open block accepts stops every level in turn and reaches the root, which fails on
 * it. Block codes are compared as numbers against the table of parent and child links.
 */
#include "dsn/screens/import/BlocDSN.h"

#include "dsn/screens/import/ErreursImportDSN.h"
#include "foundation/files/LectureSure.h"
#include "foundation/runtime/SysUtils.h"

#include <QStringDecoder>

#include <algorithm>
#include <bitset>
#include <iterator>

namespace {

// A block code "Sxx.Gyy.zz" as the number xxyyzz; -1 for another text.
constexpr int CodeBloc(QStringView Bloc)
{
    // The length is tested first, so the fixed indexes after it stay inside the view.
    if (Bloc.size() != 10 || Bloc[0] != u'S' || Bloc[3] != u'.' || Bloc[4] != u'G' || Bloc[7] != u'.')
        return -1;
    int code = 0;
    // Only the digit positions are read: "S21.G00.30" gives 2, 1, 0, 0, 3, 0, hence 210030.
    for (int i : {1, 2, 5, 6, 8, 9}) {
        const char16_t c = Bloc[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        code = code * 10 + (c - u'0');
    }
    return code;
}

// One permitted nesting, both codes as CodeBloc gives them. Pairs are used because a child may
// have several parents: S21.G00.72 stands under both S21.G00.70 and S21.G00.71.
struct TLienBloc
{
    int Parent;
    int Enfant;
};

// The array size counts the closing zero, so a literal that is not exactly 10 characters long does
// not compile.
constexpr int B(const char16_t (&Texte)[11])
{
    return CodeBloc(QStringView(Texte, 10));
}

// The norm's nesting of the blocks of a monthly declaration, parent first.
// The work places (S21.G00.85) hang under the declaration, after the
// company; the bank details (S21.G00.12) under the establishment.
constexpr TLienBloc Arbre[] = {
    {B(u"S10.G00.00"), B(u"S10.G00.01")}, {B(u"S10.G00.00"), B(u"S10.G00.02")}, {B(u"S10.G00.00"), B(u"S10.G00.03")},
    {B(u"S10.G00.00"), B(u"S20.G00.05")}, {B(u"S10.G00.00"), B(u"S90.G00.90")},

    {B(u"S20.G00.05"), B(u"S20.G00.07")}, {B(u"S20.G00.05"), B(u"S20.G00.08")}, {B(u"S20.G00.05"), B(u"S21.G00.06")},
    {B(u"S20.G00.05"), B(u"S21.G00.85")}, {B(u"S20.G00.05"), B(u"S89.G00.32")}, {B(u"S20.G00.05"), B(u"S89.G00.67")},
    {B(u"S20.G00.05"), B(u"S89.G00.87")}, {B(u"S20.G00.05"), B(u"S89.G00.88")}, {B(u"S20.G00.05"), B(u"S89.G00.89")},
    {B(u"S20.G00.05"), B(u"S89.G00.91")},

    {B(u"S21.G00.06"), B(u"S21.G00.11")}, {B(u"S21.G00.06"), B(u"S21.G00.13")},

    {B(u"S21.G00.11"), B(u"S21.G00.12")}, {B(u"S21.G00.11"), B(u"S21.G00.15")}, {B(u"S21.G00.11"), B(u"S21.G00.20")},
    {B(u"S21.G00.11"), B(u"S21.G00.22")}, {B(u"S21.G00.11"), B(u"S21.G00.30")}, {B(u"S21.G00.11"), B(u"S21.G00.42")},
    {B(u"S21.G00.11"), B(u"S21.G00.44")}, {B(u"S21.G00.11"), B(u"S21.G00.82")},

    {B(u"S21.G00.15"), B(u"S21.G00.16")}, {B(u"S21.G00.20"), B(u"S21.G00.55")}, {B(u"S21.G00.22"), B(u"S21.G00.23")},

    {B(u"S21.G00.30"), B(u"S21.G00.31")}, {B(u"S21.G00.30"), B(u"S21.G00.34")}, {B(u"S21.G00.30"), B(u"S21.G00.40")},
    {B(u"S21.G00.30"), B(u"S21.G00.50")}, {B(u"S21.G00.30"), B(u"S21.G00.86")}, {B(u"S21.G00.30"), B(u"S21.G00.98")},

    {B(u"S21.G00.40"), B(u"S21.G00.41")}, {B(u"S21.G00.40"), B(u"S21.G00.45")}, {B(u"S21.G00.40"), B(u"S21.G00.60")},
    {B(u"S21.G00.40"), B(u"S21.G00.62")}, {B(u"S21.G00.40"), B(u"S21.G00.65")}, {B(u"S21.G00.40"), B(u"S21.G00.70")},
    {B(u"S21.G00.40"), B(u"S21.G00.71")},

    {B(u"S21.G00.50"), B(u"S21.G00.51")}, {B(u"S21.G00.50"), B(u"S21.G00.52")}, {B(u"S21.G00.50"), B(u"S21.G00.54")},
    {B(u"S21.G00.50"), B(u"S21.G00.56")}, {B(u"S21.G00.50"), B(u"S21.G00.58")}, {B(u"S21.G00.50"), B(u"S21.G00.78")},
    {B(u"S21.G00.50"), B(u"S21.G00.83")}, {B(u"S21.G00.50"), B(u"S21.G00.95")},

    {B(u"S21.G00.51"), B(u"S21.G00.53")}, {B(u"S21.G00.60"), B(u"S21.G00.66")}, {B(u"S21.G00.62"), B(u"S21.G00.63")},
    {B(u"S21.G00.70"), B(u"S21.G00.72")}, {B(u"S21.G00.70"), B(u"S21.G00.73")}, {B(u"S21.G00.71"), B(u"S21.G00.72")},
    {B(u"S21.G00.78"), B(u"S21.G00.79")}, {B(u"S21.G00.78"), B(u"S21.G00.81")}, {B(u"S21.G00.83"), B(u"S21.G00.84")},

    {B(u"S89.G00.32"), B(u"S89.G00.33")}, {B(u"S89.G00.32"), B(u"S89.G00.35")}, {B(u"S89.G00.32"), B(u"S89.G00.43")},
    {B(u"S89.G00.91"), B(u"S89.G00.92")}, {B(u"S89.G00.92"), B(u"S89.G00.93")}, {B(u"S89.G00.92"), B(u"S89.G00.94")},
};

constexpr int CodeRacine = B(u"S10.G00.00");

// "S99.G99.99.999,'" then the value and a last "'".
bool FormeLigne(QStringView Ligne)
{
    // 17 is the length with an empty value: 10 for the block, 4 for the point and rubric number, 1
    // for the comma, 2 for the apostrophes. It also keeps the opening apostrophe from being
    // counted as the closing one.
    if (Ligne.size() < 17 || CodeBloc(Ligne.first(10)) < 0 || Ligne[10] != u'.' || Ligne[14] != u','
        || Ligne[15] != u'\'' || Ligne.back() != u'\'')
        return false;
    for (int i = 11; i < 14; ++i)
        if (Ligne[i] < u'0' || Ligne[i] > u'9')
            return false;
    return true;
}

bool Blanche(QStringView Ligne)
{
    // An empty line passes too, since all_of holds on an empty range.
    return std::all_of(Ligne.begin(), Ligne.end(), [](QChar C) { return C == u' ' || C == u'\t'; });
}

[[noreturn]] void BlocInattendu(const TLigneDSN& Ligne)
{
    throw ELecture(Format(QStringLiteral("Ligne %d : bloc %s inattendu."), {Ligne.NumeroLigne, Ligne.Nom.left(10)}));
}

} // namespace

bool TBlocDSN::EstBlocEnfant(QStringView Parent, QStringView Enfant)
{
    const int parent = CodeBloc(Parent);
    const int enfant = CodeBloc(Enfant);
    // Both codes must be well formed before the search, so that the -1 of a malformed one is never
    // compared with the table.
    if (parent < 0 || enfant < 0)
        return false;
    return std::any_of(std::begin(Arbre), std::end(Arbre),
                       [&](const TLienBloc& L) { return L.Parent == parent && L.Enfant == enfant; });
}

QString TBlocDSN::DecoderTexte(const QByteArray& Octets)
{
    static constexpr char Marque[] = "\xEF\xBB\xBF";
    // With the mark the choice is final: malformed bytes become replacement characters instead of
    // sending the text to the ANSI decoder.
    if (Octets.startsWith(Marque))
        return QString::fromUtf8(Octets.constData() + 3, Octets.size() - 3);
    // Stateless makes a sequence cut short at the end an error, where a stateful decoder would
    // wait for more bytes. A lone E9 byte, "é" in Windows-1252, is such an error and leads to the
    // fallback below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8.decode(Octets);
    if (!utf8.hasError())
        return texte;
    return AnsiDecoder(Octets);
}

std::vector<TLigneDSN> TBlocDSN::LireLignes(const QString& Texte)
{
    std::vector<TLigneDSN> lignes;
    const QStringView texte(Texte);
    qsizetype debut = 0;
    int numero = 0;
    while (debut < texte.size()) {
        qsizetype fin = debut;
        while (fin < texte.size() && texte[fin] != u'\r' && texte[fin] != u'\n')
            ++fin;
        const QStringView ligne = texte.sliced(debut, fin - debut);
        // Counted before the blank test, so that the numbers in messages match the lines of the
        // file.
        ++numero;
        // CR LF ends one line.
        debut = fin + (fin + 1 < texte.size() && texte[fin] == u'\r' && texte[fin + 1] == u'\n' ? 2 : 1);
        if (Blanche(ligne))
            continue;
        if (!FormeLigne(ligne))
            throw ELecture(Format(QStringLiteral("Ligne %d : la ligne n'a pas la forme d'une rubrique "
                                                 "(code,'valeur')."),
                                  {numero}));
        // 16 characters precede the value and one apostrophe follows it: "S21.G00.30.001,'X'" has
        // 18 characters, so 18 - 17 = 1 is kept.
        lignes.push_back({ligne.first(14).toString(), ligne.sliced(16, ligne.size() - 17).toString(), numero});
    }
    return lignes;
}

TBlocDSN::TBlocDSN(const QString& NomFichier)
    : TBlocDSN(TRacine{}, LireLignes(DecoderTexte(LectureSure::Lire(NomFichier, {.TailleMax = TailleMax}))))
{ }

std::unique_ptr<TBlocDSN> TBlocDSN::DepuisOctets(const QByteArray& Octets)
{
    // The constructor is private, which rules out make_unique here.
    return std::unique_ptr<TBlocDSN>(new TBlocDSN(TRacine{}, LireLignes(DecoderTexte(Octets))));
}

TBlocDSN::TBlocDSN(TRacine, const std::vector<TLigneDSN>& Lignes)
{
    if (Lignes.empty())
        throw ELecture(QStringLiteral("Le fichier ne contient aucune rubrique DSN."));
    // Taking 10 characters is in range because FormeLigne accepted the line; the empty list was
    // refused just above, before front().
    if (CodeBloc(QStringView(Lignes.front().Nom).first(10)) != CodeRacine)
        BlocInattendu(Lignes.front());
    FBloc = Lignes.front().Nom.left(10);
    FNumeroLigne = Lignes.front().NumeroLigne;
    LireBloc(Lignes);
    // A second S10.G00.00 block ends here as well, since no block takes that code as a child.
    if (FLnFin < static_cast<int>(Lignes.size()))
        BlocInattendu(Lignes[FLnFin]);
}

// Ln comes in as the index of the block's first line, which must exist, and goes out as the first
// line after its subtree.
TBlocDSN::TBlocDSN(const std::vector<TLigneDSN>& Lignes, int& Ln, TBlocDSN* Parent)
    : FLnDeb(Ln), FLnFin(Ln), FNumeroLigne(Lignes[Ln].NumeroLigne), FBloc(Lignes[Ln].Nom.left(10)), FBlocParent(Parent)
{
    LireBloc(Lignes);
    Ln = FLnFin;
}

TBlocDSN::~TBlocDSN() = default;

void TBlocDSN::LireBloc(const std::vector<TLigneDSN>& Lignes)
{
    const int nb = static_cast<int>(Lignes.size());
    // A rubric met again starts the next block of the same code.
    std::bitset<1000> vues;
    while (FLnFin < nb) {
        const TLigneDSN& ligne = Lignes[FLnFin];
        const QStringView nom(ligne.Nom);
        if (nom.first(10) != FBloc)
            break;
        // FormeLigne guarantees three digits, so the number is 0 to 999 and fits the set.
        const int numero = nom.sliced(11, 3).toInt();
        if (vues.test(numero))
            break;
        vues.set(numero);
        FRubriques.push_back({ligne.Nom, ligne.Valeur, ligne.NumeroLigne});
        ++FLnFin;
    }
    // Rubrics 001, 002, 001 of S21.G00.30 give two siblings: the first child stops at the repeat
    // and this loop tests the same code again. Each child consumes at least its first line, so the
    // loop advances, and the table has no cycle, so its nesting bounds the recursion.
    while (FLnFin < nb && EstBlocEnfant(FBloc, QStringView(Lignes[FLnFin].Nom).first(10)))
        FBlocEnfants.push_back(std::unique_ptr<TBlocDSN>(new TBlocDSN(Lignes, FLnFin, this)));
}

QString TBlocDSN::Valeur(QStringView Rubrique) const
{
    // A block holds a rubric at most once, so the first match is the only one. Absent and empty
    // rubrics both read as empty; ContientRubrique tells them apart.
    for (const TRubriqueDSN& r : FRubriques)
        if (r.Nom == Rubrique)
            return r.Valeur;
    return QString();
}

bool TBlocDSN::ContientRubrique(QStringView Rubrique) const
{
    return std::any_of(FRubriques.begin(), FRubriques.end(), [&](const TRubriqueDSN& R) { return R.Nom == Rubrique; });
}

const TRubriqueDSN* TBlocDSN::Rubrique(QStringView Segment) const
{
    // The number starts at index 11 of "S21.G00.30.001". The pointer returned refers into
    // FRubriques and is valid only while this block lives.
    for (const TRubriqueDSN& r : FRubriques)
        if (QStringView(r.Nom).sliced(11) == Segment)
            return &r;
    return nullptr;
}

QString TBlocDSN::ValeurSegment(QStringView Segment) const
{
    const TRubriqueDSN* r = Rubrique(Segment);
    return r ? r->Valeur : QString();
}
