/*
 * Turns DSN codes into labels and builds the value lists of rubrics from the indexes of the
 * session cache. The rubric's definition is looked up first, since its data type decides where the
 * codes come from: the personnel type codes, or the value rows of the phase. Entry lists are
 * sorted twice, by code and then by collation, and the first order settles which of two equal
 * entries survives.
 */
#include "dsn/model/cache/ValeursDsn.h"

#include "foundation/text/QELChaine.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

QString Prefixe(const QString& Valeur)
{
    return Valeur + QStringLiteral(" - ");
}

QString Libelle(TCacheQelPaie& Cache, const QString& Segment, const QString& Valeur, qint32 Phase)
{
    const auto controles = Cache.IndexDsnControles();
    const TDsnControle* controle = controles->Trouver(Segment, Phase);
    // Tested before the empty code, so an empty code in an unknown rubric still reports the
    // rubric. The texts go in through a single arg call, so a "%1" inside a code is not replaced
    // in turn.
    if (controle == nullptr)
        return QStringLiteral("%1%2%3 (%4)")
            .arg(Valeur, QStringLiteral(" - "), QStringLiteral("Segment non trouvé"), Segment);
    if (Valeur.isEmpty())
        return QString();
    if (controle->Datatype() == DatatypeCodeCotis) {
        if (const TCodeTypePers* code = Cache.IndexCodesTypePers()->Trouver(Valeur))
            return Prefixe(code->Code()) + code->Libelle();
    } else if (const TListeDsn* ligne = Cache.IndexListeDsns()->Trouver(controle->Datatype(), Valeur, Phase)) {
        return Prefixe(ligne->Valeur()) + ligne->Lib();
    }
    // Reached from both branches when the code has no row: "99" gives "99 - Valeur DSN
    // incorrecte".
    return Prefixe(Valeur) + QStringLiteral("Valeur DSN incorrecte");
}

// Ordinal, case-sensitive: the order the codes are offered in before the
// string list sorts them its own way.
template <class T, class F>
void TrierParCode(TListeEntiteQelPaie<T>& Liste, F Code)
{
    // The list's sort is stable, so rows with the same code keep their reference order.
    Liste.Sort([&Code](const T& A, const T& B) { return QString::compare(Code(A), Code(B), Qt::CaseSensitive); });
}

} // namespace

QString LibelleDsnSegment(TCacheQelPaie& Cache, const QString& Segment, const QString& Valeur, qint32 Phase,
                          qint32 TailleMax)
{
    const QString libelle = Libelle(Cache, Segment, Valeur, Phase);
    if (TailleMax > 0 && libelle.size() > TailleMax)
        return QELChaine::Tronquer(libelle, TailleMax, true);
    return libelle;
}

std::unique_ptr<TListeEntiteQelPaie<TListeDsn>> ListeValeurDSN(TCacheQelPaie& Cache, const QString& Rubrique,
                                                               qint32 Phase)
{
    const TDsnControle* controle = Cache.IndexDsnControles()->Trouver(Rubrique, Phase);
    if (controle == nullptr)
        return nullptr;
    auto liste = std::make_unique<TListeEntiteQelPaie<TListeDsn>>(false);
    for (const auto& ligne : Cache.IndexListeDsns()->Lignes(controle->Datatype(), Phase))
        liste->Add(ligne);
    return liste;
}

std::unique_ptr<TListeEntiteQelPaie<TCodeTypePers>> ListeCodeTypePers(TCacheQelPaie& Cache)
{
    return std::make_unique<TListeEntiteQelPaie<TCodeTypePers>>(Cache.CodesTypePers(), false);
}

void ErreurValeursIntrouvables(const QString& Rubrique)
{
    throw EListError(QStringLiteral("Les valeurs de la rubrique \"%1\" sont introuvables").arg(Rubrique));
}

QStringList StringListeValeurDSN(TCacheQelPaie& Cache, const QString& RubriqueDsn, qint32 Phase)
{
    // Looked up in any phase, so that an unknown rubric gets its own message; after this, a
    // missing result can only mean no definition in Phase.
    if (Cache.IndexDsnControles()->Trouver(RubriqueDsn) == nullptr)
        throw Exception(QStringLiteral("\"%1\" n'est pas une rubrique DSN valide.").arg(RubriqueDsn));
    std::optional<QStringList> entrees = TrouverStringListeValeurDSN(Cache, RubriqueDsn, Phase);
    if (!entrees)
        ErreurValeursIntrouvables(RubriqueDsn);
    return std::move(*entrees);
}

std::optional<QStringList> TrouverStringListeValeurDSN(TCacheQelPaie& Cache, const QString& RubriqueDsn, qint32 Phase)
{
    const TDsnControle* controle = Cache.IndexDsnControles()->Trouver(RubriqueDsn);
    if (controle == nullptr)
        return std::nullopt;
    QStringList entrees;
    // The data type comes from the rubric's first definition, whatever its phase; Phase counts
    // only for the value rows.
    if (controle->Datatype() != DatatypeCodeCotis) {
        const auto lignes = ListeValeurDSN(Cache, RubriqueDsn, Phase);
        // Nil means no definition in Phase. A definition without value rows gives an empty list,
        // hence an empty result rather than nullopt.
        if (!lignes)
            return std::nullopt;
        // Reorders the view only; the cached list keeps its order.
        TrierParCode(*lignes, [](const TListeDsn& L) { return L.Valeur(); });
        for (const auto& l : *lignes)
            entrees << l->Valeur() + QLatin1Char('=') + l->Lib();
    } else {
        const auto codes = ListeCodeTypePers(Cache);
        TrierParCode(*codes, [](const TCodeTypePers& C) { return C.Code(); });
        for (const auto& c : *codes)
            entrees << c->Code() + QLatin1Char('=') + c->Libelle();
    }
    // A sorted string list that ignores duplicates: ordered by the user's
    // collation without regard to case; of entries it finds equal, the first
    // added stays.
    QCollator collation{QLocale(QLocale::French, QLocale::France)};
    collation.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entrees.begin(), entrees.end(),
                     [&collation](const QString& A, const QString& B) { return collation.compare(A, B) < 0; });
    // Unique compares neighbours only, so it needs the sort above with the same collation. Whole
    // entries are compared: "01=A" and "01=a" become one, "01=A" and "01=B" both stay.
    entrees.erase(
        std::unique(entrees.begin(), entrees.end(),
                    [&collation](const QString& A, const QString& B) { return collation.compare(A, B) == 0; }),
        entrees.end());
    return entrees;
}
