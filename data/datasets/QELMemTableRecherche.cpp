// Key searches, ranges, Locate and Lookup on the in-memory table.
#include "data/datasets/QELMemTable.h"

#include "data/datasets/QELMemTableInterne.h"

#include <QVarLengthArray>

#include <functional>
#include <utility>

namespace {

// Every character of the BMP beside its case folding, ordered by folding
// then by character: the characters a comparison without case takes for
// one another make one run of it.
const std::vector<std::pair<char16_t, char16_t>>& CaracteresParPli()
{
    static const std::vector<std::pair<char16_t, char16_t>> table = [] {
        std::vector<std::pair<char16_t, char16_t>> t;
        t.reserve(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t pli = QChar::toCaseFolded(c);
            if (!QChar::isSurrogate(c) && pli < 0x10000)
                t.emplace_back(static_cast<char16_t>(pli), static_cast<char16_t>(c));
        }
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

char16_t Pli(QChar C)
{
    return static_cast<char16_t>(QChar::toCaseFolded(C.unicode()));
}

// A search key of Nombre values on an index of NbChamps fields: at least
// one value, at most one per field. Gives Nombre back.
qsizetype VerifierNombreDeValeurs(const TDataSet& Table, qsizetype Nombre, int NbChamps)
{
    if (Nombre == 0)
        throw EDatabaseError(QStringLiteral("%1: aucune valeur de clé").arg(Table.NomPourMessage()));
    if (Nombre > NbChamps)
        throw EDatabaseError(QStringLiteral("%1: %2 valeurs pour une clé de %3 champ(s)")
                                 .arg(Table.NomPourMessage())
                                 .arg(Nombre)
                                 .arg(NbChamps));
    return Nombre;
}

// Whether the field would store this value as it is: null, or of its
// storage type with nothing to bound or to convert.
bool DejaStockee(const TField& Champ, const QVariant& Valeur)
{
    if (Valeur.isNull())
        return true;
    const int type = Valeur.typeId();
    if (type != TField::TypeStockage(Champ.DataType()))
        return false;
    switch (type) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::QByteArray: return true;
    case QMetaType::Int: return Champ.DataType() != ftSmallint && Champ.DataType() != ftWord;
    case QMetaType::Double: return !EstTypeDate(Champ.DataType());
    default: return false;
    }
}

// A key given as values in the order of its index's fields, read by field
// index as a row is, so that a search makes no key as wide as a row. The
// caller's values serve as they are when the fields store them so; else
// all are converted, in order, as a stored key would be.
class CleDonnee
{
public:
    CleDonnee(TDataSet& Table, const std::vector<int>& Champs, const QVariantList& Valeurs)
        : FChamps(Champs.begin(),
                  Champs.begin() + VerifierNombreDeValeurs(Table, Valeurs.size(), static_cast<int>(Champs.size()))),
          FValeurs(Valeurs.constData())
    {
        for (qsizetype k = 0; k < Valeurs.size(); ++k)
            if (!DejaStockee(*Table.Fields(FChamps[k]), Valeurs[k])) {
                for (qsizetype j = 0; j < Valeurs.size(); ++j)
                    FConverties.append(Table.Fields(FChamps[j])->ConvertirPourStockage(Valeurs[j]));
                FValeurs = FConverties.constData();
                break;
            }
    }
    CleDonnee(const CleDonnee&) = delete;
    CleDonnee& operator=(const CleDonnee&) = delete;

    int Nombre() const { return static_cast<int>(FChamps.size()); }

    // Null for a field outside the key; the last value for a field given twice.
    const QVariant& operator[](size_t Champ) const
    {
        for (qsizetype k = FChamps.size() - 1; k >= 0; --k)
            if (static_cast<size_t>(FChamps[k]) == Champ)
                return FValeurs[k];
        static const QVariant nul;
        return nul;
    }

private:
    QVarLengthArray<int, 4> FChamps;
    QVarLengthArray<QVariant, 4> FConverties;
    const QVariant* FValeurs;
};

// The position of a key in the view (exact, or the nearest), -1 when none;
// Cle holds stored values read by field index.
template <typename TVue, typename TIndex, typename Ligne>
int PositionDeCle(const TVue& v, const TIndex* idx, const Ligne& Cle, int Nombre, bool Exacte)
{
    if (v.Ordre == idx && idx && !v.UtilisePropre) {
        // Straight on the ordering's entries: the first key value is there.
        bool egale = false;
        const int p =
            static_cast<int>(idx->BorneInf(Cle, Nombre, v.Debut, v.Fin, &egale) - static_cast<qsizetype>(v.Debut));
        if (Exacte)
            return egale ? p : -1;
        return p < v.Taille() ? p : v.Taille() - 1;
    }
    if (v.Ordre == idx && idx) {
        const int p = v.BorneInf([&](const TEnregMem* e) { return idx->Comparer(e->Valeurs, Cle, Nombre) < 0; });
        if (Exacte)
            return p < v.Taille() && idx->Comparer(v.At(p)->Valeurs, Cle, Nombre) == 0 ? p : -1;
        return p < v.Taille() ? p : v.Taille() - 1;
    }
    // Index maintenance is off: the view is in storage order.
    int meilleur = -1;
    for (int i = 0; i < v.Taille(); ++i) {
        const int c = idx->Comparer(v.At(i)->Valeurs, Cle, Nombre);
        if (c == 0)
            return i;
        if (!Exacte && c > 0 && (meilleur < 0 || idx->Comparer(v.At(i)->Valeurs, v.At(meilleur)->Valeurs, Nombre) < 0))
            meilleur = i;
    }
    return Exacte ? -1 : (meilleur >= 0 ? meilleur : v.Taille() - 1);
}

} // namespace

// ---- Key searches ----------------------------------------------------------------------

std::vector<QVariant> TQELMemTable::CleStockee(const Index& Idx, const QVariantList& Valeurs, int& Nombre) const
{
    VerifierNombreDeValeurs(*this, Valeurs.size(), Idx.NbChamps());
    std::vector<QVariant> cle(static_cast<size_t>(FieldCount()));
    for (qsizetype k = 0; k < Valeurs.size(); ++k) {
        const int f = Idx.Champs[static_cast<size_t>(k)];
        cle[static_cast<size_t>(f)] = Fields(f)->ConvertirPourStockage(Valeurs[k]);
    }
    Nombre = static_cast<int>(Valeurs.size());
    return cle;
}

int TQELMemTable::ChercherCle(const std::vector<QVariant>& Cle, int Nombre, bool Exacte)
{
    AssurerVue();
    return PositionDeCle(*FVue, IndexCourant(), Cle, Nombre, Exacte);
}

TQELMemTable::Index& TQELMemTable::IndexDeRecherche()
{
    Index* idx = IndexCourant();
    if (!idx)
        throw EDatabaseError(
            QStringLiteral("%1: aucun index courant : recherche par clé impossible").arg(NomPourMessage()));
    return *idx;
}

bool TQELMemTable::AllerACle(const std::vector<QVariant>& Cle, int Nombre, bool Exacte)
{
    const int p = ChercherCle(Cle, Nombre, Exacte);
    if (p < 0)
        return false;
    Deplacer(p, p < FPosition, true);
    return true;
}

bool TQELMemTable::FindKey(const QVariantList& Valeurs)
{
    CheckBrowseMode();
    const CleDonnee cle(*this, IndexDeRecherche().Champs, Valeurs);
    AssurerVue();
    const int p = PositionDeCle(*FVue, IndexCourant(), cle, cle.Nombre(), true);
    if (p < 0)
        return false;
    Deplacer(p, p < FPosition, true);
    return true;
}

void TQELMemTable::FindNearest(const QVariantList& Valeurs)
{
    CheckBrowseMode();
    const CleDonnee cle(*this, IndexDeRecherche().Champs, Valeurs);
    AssurerVue();
    const int p = PositionDeCle(*FVue, IndexCourant(), cle, cle.Nombre(), false);
    if (p >= 0)
        Deplacer(p, p < FPosition, true);
}

void TQELMemTable::VerifierEditionCle()
{
    CheckBrowseMode();
    if (!IndexCourant())
        throw EDatabaseError(
            QStringLiteral("%1: aucun index courant : recherche par clé impossible").arg(NomPourMessage()));
}

void TQELMemTable::EditerCle(CleEditee Cle, const std::vector<QVariant>* Depart)
{
    VerifierEditionCle();
    FCleEditee = Cle;
    if (Depart)
        FTamponCle = *Depart;
    FTamponCle.resize(static_cast<size_t>(FieldCount()));
    if (!Depart)
        std::fill(FTamponCle.begin(), FTamponCle.end(), QVariant());
    SetState(dsSetKey);
}

void TQELMemTable::SetKey()
{
    EditerCle(CleEditee::Recherche, nullptr);
}

void TQELMemTable::EditKey()
{
    EditerCle(CleEditee::Recherche, &FCleRecherche);
}

void TQELMemTable::SetRangeStart()
{
    EditerCle(CleEditee::DebutPlage, nullptr);
}

void TQELMemTable::SetRangeEnd()
{
    EditerCle(CleEditee::FinPlage, nullptr);
}

void TQELMemTable::EditRangeStart()
{
    EditerCle(CleEditee::DebutPlage, &FDebutPlage);
}

void TQELMemTable::EditRangeEnd()
{
    EditerCle(CleEditee::FinPlage, &FFinPlage);
}

void TQELMemTable::FinEditionCle(bool Valider)
{
    if (Valider) {
        switch (FCleEditee) {
        case CleEditee::Recherche: FCleRecherche = FTamponCle; break;
        case CleEditee::DebutPlage: FDebutPlage = FTamponCle; break;
        case CleEditee::FinPlage: FFinPlage = FTamponCle; break;
        case CleEditee::Aucune: break;
        }
    }
    FCleEditee = CleEditee::Aucune;
}

std::vector<QVariant> TQELMemTable::CleDepuisTampon(const std::vector<QVariant>& Tampon, int& Nombre)
{
    const Index& idx = IndexDeRecherche();
    std::vector<QVariant> cle(static_cast<size_t>(FieldCount()));
    Nombre = 0;
    // The key is made of the leading index fields that were given a value.
    for (int f : idx.Champs) {
        if (static_cast<size_t>(f) >= Tampon.size() || Tampon[static_cast<size_t>(f)].isNull())
            break;
        cle[static_cast<size_t>(f)] = Tampon[static_cast<size_t>(f)];
        ++Nombre;
    }
    return cle;
}

std::vector<QVariant> TQELMemTable::CleDeRecherche(int& Nombre)
{
    if (State() == dsSetKey)
        Post();
    std::vector<QVariant> cle = CleDepuisTampon(FCleRecherche, Nombre);
    if (Nombre == 0)
        throw EDatabaseError(QStringLiteral("%1: aucune valeur de clé").arg(NomPourMessage()));
    return cle;
}

bool TQELMemTable::GotoKey()
{
    int n = 0;
    const std::vector<QVariant> cle = CleDeRecherche(n);
    return AllerACle(cle, n, true);
}

void TQELMemTable::GotoNearest()
{
    int n = 0;
    const std::vector<QVariant> cle = CleDeRecherche(n);
    AllerACle(cle, n, false);
}

// ---- Ranges --------------------------------------------------------------------------------

void TQELMemTable::ApplyRange()
{
    if (State() == dsSetKey)
        Post();
    CheckBrowseMode();
    FPlageDebut = CleDepuisTampon(FDebutPlage, FPlageNbDebut);
    FPlageFin = CleDepuisTampon(FFinPlage, FPlageNbFin);
    FPlageActive = true;
    InvaliderVue();
    First();
}

void TQELMemTable::CancelRange()
{
    CheckBrowseMode();
    if (!FPlageActive)
        return;
    FPlageActive = false;
    InvaliderVue();
    First();
}

void TQELMemTable::SetRange(const QVariantList& Debut, const QVariantList& Fin)
{
    VerifierEditionCle();
    Index* idx = IndexCourant();
    int n = 0;
    FDebutPlage =
        Debut.isEmpty() ? std::vector<QVariant>(static_cast<size_t>(FieldCount())) : CleStockee(*idx, Debut, n);
    FFinPlage = Fin.isEmpty() ? std::vector<QVariant>(static_cast<size_t>(FieldCount())) : CleStockee(*idx, Fin, n);
    ApplyRange();
}

// ---- Locate and Lookup ---------------------------------------------------------------------

// Locate and Lookup: one stored value per field, compared as the options say.
struct TQELMemTable::CriteresRecherche
{
    struct Critere
    {
        int Champ;
        QVariant Valeur;
        bool Texte;
    };
    std::vector<Critere> Liste;
    bool SansCasse = false;
    bool Partiel = false;

    int Comparer(const TEnregMem* Enreg, const Critere& C) const
    {
        const QVariant& valeur = Enreg->Valeurs[static_cast<size_t>(C.Champ)];
        if (C.Valeur.isNull() || valeur.isNull())
            return C.Valeur.isNull() == valeur.isNull() ? 0 : (valeur.isNull() ? -1 : 1);
        if (C.Texte && Partiel) {
            const QString& a = *static_cast<const QString*>(valeur.constData());
            const QString& b = *static_cast<const QString*>(C.Valeur.constData());
            const int r = QStringView(a).left(b.size()).compare(b, SansCasse ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        return ComparerValeursStockees(valeur, C.Valeur, C.Texte && SansCasse);
    }

    bool Correspond(const TEnregMem* Enreg) const
    {
        for (const Critere& c : Liste)
            if (Comparer(Enreg, c) != 0)
                return false;
        return true;
    }
};

TQELMemTable::CriteresRecherche TQELMemTable::CriteresDe(const std::vector<TField*>& Champs, const QVariant& Valeurs,
                                                         TLocateOptions Options)
{
    if (Champs.empty())
        throw EDatabaseError(QStringLiteral("%1: aucun champ de recherche").arg(NomPourMessage()));
    QVariantList liste;
    if (Valeurs.typeId() == QMetaType::QVariantList)
        liste = Valeurs.toList();
    else
        liste << Valeurs;
    if (liste.size() != static_cast<qsizetype>(Champs.size()))
        throw EDatabaseError(QStringLiteral("%1: %2 valeur(s) pour %3 champ(s) de recherche")
                                 .arg(NomPourMessage())
                                 .arg(liste.size())
                                 .arg(Champs.size()));
    CriteresRecherche criteres;
    criteres.SansCasse = Options & loCaseInsensitive;
    criteres.Partiel = Options & loPartialKey;
    for (size_t k = 0; k < Champs.size(); ++k) {
        const TField* f = Champs[k];
        const bool texte = EstTypeTexte(f->DataType()) || EstTypeMemo(f->DataType());
        const QVariant& v = liste[static_cast<qsizetype>(k)];
        QVariant stocke;
        if (!v.isNull())
            stocke = texte ? QVariant(f->ConvertirPourStockage(v).toString()) : f->ConvertirPourStockage(v);
        criteres.Liste.push_back({f->Index(), stocke, texte});
    }
    return criteres;
}

int TQELMemTable::ChercherEnCalculant(const CriteresRecherche& Criteres)
{
    // Calculated values are only fresh on the records visited.
    const Vue& v = *FVue;
    for (int i = 0; i < v.Taille(); ++i) {
        CalculerEnregistrement(v.At(i));
        if (Criteres.Correspond(v.At(i)))
            return i;
    }
    return -1;
}

namespace {

// A text prefix without case along a view ordered on that text with case
// (the record picker's search box): the first position, -1 when none, or
// none when the view is not in such an order.
template <typename TVue, typename TCriteres>
std::optional<int> ChercherPrefixeSansCasse(const TVue& v, const TCriteres& Criteres)
{
    const auto* idx = v.Ordre;
    if (!idx || Criteres.Liste.size() != 1 || !Criteres.SansCasse || !Criteres.Partiel)
        return std::nullopt;
    const auto& critere = Criteres.Liste[0];
    // Typed text keys: every value of the field is a text or null, nulls
    // first, texts in the order of QString::compare.
    if (!critere.Texte || critere.Valeur.typeId() != QMetaType::QString || idx->Champs[0] != critere.Champ
        || idx->SansCasse[0] || idx->Desc[0] || idx->Genres[0] != GenreCle::Texte)
        return std::nullopt;
    const QString& cle = *static_cast<const QString*>(critere.Valeur.constData());
    const auto& plis = CaracteresParPli();
    const auto formes = [&](QChar C) {
        return std::equal_range(plis.begin(), plis.end(), std::make_pair(Pli(C), char16_t(0)),
                                [](const auto& A, const auto& B) { return A.first < B.first; });
    };
    for (QChar c : cle)
        if (c.isSurrogate() || formes(c).first == formes(c).second)
            return std::nullopt;
    const size_t champ = static_cast<size_t>(critere.Champ);
    // Null for a null value (the row's values are decoded, not referenced).
    const auto texte = [&](int Position) { return v.At(Position)->Valeurs[champ]; };
    // The first position in [Debut, Fin) where Pred no longer holds.
    const auto partition = [](int Debut, int Fin, auto&& Pred) {
        while (Debut < Fin) {
            const int milieu = Debut + (Fin - Debut) / 2;
            if (Pred(milieu))
                Debut = milieu + 1;
            else
                Fin = milieu;
        }
        return Debut;
    };
    QString prefixe;
    prefixe.reserve(cle.size());
    // The rows that start with one prefix are one run of the ordering. Each
    // character of the key is tried in each of its forms, lowest first: the
    // first run found holds the first matching row of the view.
    const std::function<int(int, int, qsizetype)> chercher = [&](int Debut, int Fin, qsizetype I) -> int {
        if (I == cle.size())
            return Debut;
        const auto [premiere, derniere] = formes(cle[I]);
        for (auto forme = premiere; forme != derniere; ++forme) {
            prefixe.truncate(I);
            prefixe.append(QChar(forme->second));
            const int debut = partition(Debut, Fin, [&](int P) {
                const QVariant t = texte(P);
                return t.isNull() || static_cast<const QString*>(t.constData())->compare(prefixe) < 0;
            });
            const int fin = partition(debut, Fin, [&](int P) {
                const QVariant t = texte(P);
                return !t.isNull() && static_cast<const QString*>(t.constData())->startsWith(prefixe);
            });
            if (debut < fin)
                if (const int p = chercher(debut, fin, I + 1); p >= 0)
                    return p;
        }
        return -1;
    };
    return chercher(0, v.Taille(), 0);
}

} // namespace

std::optional<int> TQELMemTable::ChercherDansOrdre(const CriteresRecherche& Criteres)
{
    // The view's own order serves when its index leads with these fields,
    // or leads with the text sought without case.
    const Vue& v = *FVue;
    const Index* idx = v.Ordre;
    if (!idx)
        return std::nullopt;
    const std::vector<CriteresRecherche::Critere>& liste = Criteres.Liste;
    bool utilisable = idx->NbChamps() >= static_cast<int>(liste.size());
    for (size_t k = 0; utilisable && k < liste.size(); ++k)
        utilisable = idx->Champs[k] == liste[k].Champ
            && (!liste[k].Texte || (idx->SansCasse[k] != 0) == Criteres.SansCasse)
            && (!Criteres.Partiel || !liste[k].Texte || k + 1 == liste.size());
    if (!utilisable)
        return ChercherPrefixeSansCasse(v, Criteres);
    const int p = v.BorneInf([&](const TEnregMem* e) {
        for (size_t k = 0; k < liste.size(); ++k) {
            const int c = Criteres.Comparer(e, liste[k]);
            if (c != 0)
                return (idx->Desc[k] ? -c : c) < 0;
        }
        return false;
    });
    return p < v.Taille() && Criteres.Correspond(v.At(p)) ? p : -1;
}

std::optional<int> TQELMemTable::ChercherParCache(const QString& Champs, TLocateOptions Options,
                                                  const CriteresRecherche& Criteres)
{
    const Vue& v = *FVue;
    const int taille = v.Taille();
    const QString signature = Champs.toUpper() + QChar(u'|') + QString::number(Options);
    if (!FCache)
        FCache = std::make_unique<CacheRecherche>();
    CacheRecherche& cache = *FCache;
    if (cache.Signature != signature || cache.Generation != FGeneration) {
        cache.Signature = signature;
        cache.Generation = FGeneration;
        cache.Appels = 0;
        cache.Construit = false;
        cache.Tries.clear();
    }
    ++cache.Appels;
    if (!cache.Construit && cache.Appels >= 2 && taille > 64) {
        cache.Tries.reserve(static_cast<size_t>(taille));
        for (int i = 0; i < taille; ++i)
            cache.Tries.emplace_back(v.At(i), i);
        // Full keys in order, then view position: the first of equal keys is
        // the first in the view.
        std::sort(cache.Tries.begin(), cache.Tries.end(), [&](const auto& a, const auto& b) {
            for (const auto& c : Criteres.Liste) {
                const QVariant& x = a.first->Valeurs[static_cast<size_t>(c.Champ)];
                const QVariant& y = b.first->Valeurs[static_cast<size_t>(c.Champ)];
                const int r = ComparerValeursStockees(x, y, c.Texte && Criteres.SansCasse);
                if (r != 0)
                    return r < 0;
            }
            return a.second < b.second;
        });
        cache.Construit = true;
    }
    if (!cache.Construit)
        return std::nullopt;
    auto it = std::lower_bound(cache.Tries.begin(), cache.Tries.end(), 0, [&](const auto& e, int) {
        for (const auto& c : Criteres.Liste) {
            const int r = Criteres.Comparer(e.first, c);
            if (r != 0)
                return r < 0;
        }
        return false;
    });
    int meilleur = -1;
    // With a partial key the matching texts are contiguous but not in view order.
    for (; it != cache.Tries.end() && Criteres.Correspond(it->first); ++it) {
        if (meilleur < 0 || it->second < meilleur)
            meilleur = it->second;
        if (!Criteres.Partiel)
            break;
    }
    return meilleur;
}

int TQELMemTable::Chercher(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options)
{
    CheckActive();
    const std::vector<TField*> champs = GetFieldList(Champs);
    const CriteresRecherche criteres = CriteresDe(champs, Valeurs, Options);
    AssurerVue();
    if (ADesChampsCalcules()
        && std::any_of(champs.begin(), champs.end(), [](const TField* f) { return f->FieldKind() != fkData; }))
        return ChercherEnCalculant(criteres);
    if (const std::optional<int> p = ChercherDansOrdre(criteres))
        return *p;
    if (const std::optional<int> p = ChercherParCache(Champs, Options, criteres))
        return *p;
    const Vue& v = *FVue;
    for (int i = 0; i < v.Taille(); ++i)
        if (criteres.Correspond(v.At(i)))
            return i;
    return -1;
}

bool TQELMemTable::Locate(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options)
{
    CheckBrowseMode();
    const int p = Chercher(Champs, Valeurs, Options);
    if (p < 0)
        return false;
    Deplacer(p, p < FPosition, true);
    return true;
}

QVariant TQELMemTable::Lookup(const QString& ChampsCle, const QVariant& Valeurs, const QString& ChampsResultat)
{
    if (!Active())
        return QVariant();
    const int p = Chercher(ChampsCle, Valeurs, 0);
    if (p < 0)
        return QVariant();
    TEnregMem* e = FVue->At(p);
    const std::vector<TField*> resultats = GetFieldList(ChampsResultat);
    CalculerEnregistrement(e);
    if (resultats.size() == 1)
        return resultats[0]->StockageVersVariant(e->Valeurs[static_cast<size_t>(resultats[0]->Index())]);
    QVariantList liste;
    for (const TField* f : resultats)
        liste << f->StockageVersVariant(e->Valeurs[static_cast<size_t>(f->Index())]);
    return liste;
}
