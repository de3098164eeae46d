// Key searches, ranges, Locate and Lookup on the in-memory table.
#include "data/datasets/QELMemTable.h"

#include "data/datasets/QELMemTableInterne.h"

// ---- Key searches ----------------------------------------------------------------------

std::vector<QVariant> TQELMemTable::CleStockee(const Index& Idx, const QVariantList& Valeurs, int& Nombre) const
{
    if (Valeurs.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: aucune valeur de clé").arg(NomPourMessage()));
    if (Valeurs.size() > Idx.NbChamps())
        throw EDatabaseError(QStringLiteral("%1: %2 valeurs pour une clé de %3 champ(s)")
                                 .arg(NomPourMessage())
                                 .arg(Valeurs.size())
                                 .arg(Idx.NbChamps()));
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
    Index* idx = IndexCourant();
    const Vue& v = *FVue;
    if (v.Ordre == idx && idx && !v.UtilisePropre) {
        // Straight on the ordering's entries: the first key value is there.
        const int p = static_cast<int>(idx->BorneInf(Cle, Nombre, v.Debut, v.Fin) - static_cast<qsizetype>(v.Debut));
        if (Exacte)
            return p < v.Taille() && idx->ComparerCle(idx->Ordre[v.Debut + static_cast<size_t>(p)], Cle, Nombre) == 0
                ? p
                : -1;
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
    int n = 0;
    const std::vector<QVariant> cle = CleStockee(IndexDeRecherche(), Valeurs, n);
    return AllerACle(cle, n, true);
}

void TQELMemTable::FindNearest(const QVariantList& Valeurs)
{
    CheckBrowseMode();
    int n = 0;
    const std::vector<QVariant> cle = CleStockee(IndexDeRecherche(), Valeurs, n);
    AllerACle(cle, n, false);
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

int TQELMemTable::Chercher(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options)
{
    CheckActive();
    const std::vector<TField*> champs = GetFieldList(Champs);
    if (champs.empty())
        throw EDatabaseError(QStringLiteral("%1: aucun champ de recherche").arg(NomPourMessage()));
    QVariantList liste;
    if (Valeurs.typeId() == QMetaType::QVariantList)
        liste = Valeurs.toList();
    else
        liste << Valeurs;
    if (liste.size() != static_cast<qsizetype>(champs.size()))
        throw EDatabaseError(QStringLiteral("%1: %2 valeur(s) pour %3 champ(s) de recherche")
                                 .arg(NomPourMessage())
                                 .arg(liste.size())
                                 .arg(champs.size()));
    const bool sansCasse = Options & loCaseInsensitive;
    const bool partiel = Options & loPartialKey;
    struct Critere
    {
        int Champ;
        QVariant Valeur;
        bool Texte;
    };
    std::vector<Critere> criteres;
    for (size_t k = 0; k < champs.size(); ++k) {
        const TField* f = champs[k];
        const bool texte = EstTypeTexte(f->DataType()) || EstTypeMemo(f->DataType());
        const QVariant& v = liste[static_cast<qsizetype>(k)];
        QVariant stocke;
        if (!v.isNull())
            stocke = texte ? QVariant(f->ConvertirPourStockage(v).toString()) : f->ConvertirPourStockage(v);
        criteres.push_back({f->Index(), stocke, texte});
    }
    auto comparer = [&](const TEnregMem* e, const Critere& c) {
        const QVariant& rv = e->Valeurs[static_cast<size_t>(c.Champ)];
        if (c.Valeur.isNull() || rv.isNull())
            return c.Valeur.isNull() == rv.isNull() ? 0 : (rv.isNull() ? -1 : 1);
        if (c.Texte && partiel) {
            const QString& a = *static_cast<const QString*>(rv.constData());
            const QString& b = *static_cast<const QString*>(c.Valeur.constData());
            const int r = QStringView(a).left(b.size()).compare(b, sansCasse ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        return ComparerValeursStockees(rv, c.Valeur, c.Texte && sansCasse);
    };
    auto correspond = [&](const TEnregMem* e) {
        for (const Critere& c : criteres)
            if (comparer(e, c) != 0)
                return false;
        return true;
    };

    AssurerVue();
    const Vue& v = *FVue;
    const int taille = v.Taille();
    if (ADesChampsCalcules())
        for (const TField* f : champs)
            if (f->FieldKind() != fkData) {
                // Calculated values are only fresh on the records visited.
                for (int i = 0; i < taille; ++i) {
                    CalculerEnregistrement(v.At(i));
                    if (correspond(v.At(i)))
                        return i;
                }
                return -1;
            }

    // The view's own order serves when its index leads with these fields.
    if (const Index* idx = v.Ordre) {
        bool utilisable = idx->NbChamps() >= static_cast<int>(criteres.size());
        for (size_t k = 0; utilisable && k < criteres.size(); ++k)
            utilisable = idx->Champs[k] == criteres[k].Champ
                && (!criteres[k].Texte || (idx->SansCasse[k] != 0) == sansCasse)
                && (!partiel || !criteres[k].Texte || k + 1 == criteres.size());
        if (utilisable) {
            auto ordre = [&](const TEnregMem* e) {
                for (size_t k = 0; k < criteres.size(); ++k) {
                    const int c = comparer(e, criteres[k]);
                    if (c != 0)
                        return (idx->Desc[k] ? -c : c) < 0;
                }
                return false;
            };
            const int p = v.BorneInf(ordre);
            return p < taille && correspond(v.At(p)) ? p : -1;
        }
    }

    QString signature = Champs.toUpper() + QChar(u'|') + QString::number(Options);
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
            for (const Critere& c : criteres) {
                const QVariant& x = a.first->Valeurs[static_cast<size_t>(c.Champ)];
                const QVariant& y = b.first->Valeurs[static_cast<size_t>(c.Champ)];
                const int r = ComparerValeursStockees(x, y, c.Texte && sansCasse);
                if (r != 0)
                    return r < 0;
            }
            return a.second < b.second;
        });
        cache.Construit = true;
    }
    if (cache.Construit) {
        auto it = std::lower_bound(cache.Tries.begin(), cache.Tries.end(), 0, [&](const auto& e, int) {
            for (const Critere& c : criteres) {
                const int r = comparer(e.first, c);
                if (r != 0)
                    return r < 0;
            }
            return false;
        });
        int meilleur = -1;
        // With a partial key the matching texts are contiguous but not in view order.
        for (; it != cache.Tries.end() && correspond(it->first); ++it) {
            if (meilleur < 0 || it->second < meilleur)
                meilleur = it->second;
            if (!partiel)
                break;
        }
        return meilleur;
    }
    for (int i = 0; i < taille; ++i)
        if (correspond(v.At(i)))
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
