/*
 * Turns a filter text into a tree of conditions once, then tests rows against that tree. Lire cuts
 * the text into tokens and keeps the current one in FCourant; Ou, Et, Non and Primaire descend
 * through it in order of precedence, each leaving FCourant on the first token it did not use.
 * LireOperande resolves field names to indexes and Convertir brings values to the field's stored
 * form, so evaluation needs neither the text nor the dataset. Any syntax, name or value error
 * raises EDatabaseError during construction, before a row is tested.
 */
#include "data/datasets/FiltreTexte.h"

#include <algorithm>
#include <limits>

namespace {

enum class Jeton
{
    Fin,
    Nom,
    Texte,
    Nombre,
    ParOuv,
    ParFerm,
    Egal,
    Different,
    Inf,
    Sup,
    InfEgal,
    SupEgal,
    Et,
    Ou,
    Non,
    Est,
    Nul,
    Vrai,
    Faux
};

// The default type marks the end of the text. For quoted text and bracketed names, Texte holds the
// content without its delimiters.
struct Lexeme
{
    Jeton Type = Jeton::Fin;
    QString Texte;
    int Position = 0; // 1-based
};

enum class Operateur
{
    Egal,
    Different,
    Inf,
    Sup,
    InfEgal,
    SupEgal
};

} // namespace

// One condition of the compiled filter. Type decides which members count: Termes for AND and OR,
// Gauche for NOT, the operand pairs for comparisons and null tests.
struct TFiltreTexte::Noeud
{
    enum class Genre
    {
        Et,
        Ou,
        Non,
        Comparaison,
        EstNul,
        Constante
    } Type = Genre::Constante;
    std::unique_ptr<Noeud> Gauche; // the operand of NOT
    // The terms of AND and OR: a chain of conditions is one node, so that no
    // length of filter makes the tree deep.
    std::vector<std::unique_ptr<Noeud>> Termes;
    // Comparison: operands are a field (Champ >= 0) or a value.
    int ChampG = -1, ChampD = -1;
    QVariant ValeurG, ValeurD;
    Operateur Op = Operateur::Egal;
    bool SansCasse = false;
    bool Partiel = false; // ValeurD is a prefix of the field's text
    // The result itself for a constant node, but the negation flag for a null test.
    bool Constante = false;

    bool Evaluer(const TLigneMem& V) const
    {
        switch (Type) {
        case Genre::Et:
            return std::all_of(Termes.cbegin(), Termes.cend(), [&V](const auto& t) { return t->Evaluer(V); });
        case Genre::Ou:
            return std::any_of(Termes.cbegin(), Termes.cend(), [&V](const auto& t) { return t->Evaluer(V); });
        // Logic has two values only: a comparison with null is false, so NOT (A = 1) accepts a row
        // where A is null.
        case Genre::Non: return !Gauche->Evaluer(V);
        case Genre::Constante: return Constante;
        case Genre::EstNul: {
            const QVariant& v = ChampG >= 0 ? V[static_cast<size_t>(ChampG)] : ValeurG;
            return v.isNull() != Constante; // Constante: IS NOT NULL
        }
        case Genre::Comparaison: {
            const QVariant& a = ChampG >= 0 ? V[static_cast<size_t>(ChampG)] : ValeurG;
            const QVariant& b = ChampD >= 0 ? V[static_cast<size_t>(ChampD)] : ValeurD;
            // ComparerValeursStockees sorts null first, so without this test a null field would
            // satisfy A < 5.
            if (a.isNull() || b.isNull())
                return false;
            // The parser sets Partiel only for = and <>, so whatever is not = here means "does not
            // start with".
            if (Partiel) {
                const bool debut =
                    a.toString().startsWith(b.toString(), SansCasse ? Qt::CaseInsensitive : Qt::CaseSensitive);
                return Op == Operateur::Egal ? debut : !debut;
            }
            const int c = ComparerValeursStockees(a, b, SansCasse);
            switch (Op) {
            case Operateur::Egal: return c == 0;
            case Operateur::Different: return c != 0;
            case Operateur::Inf: return c < 0;
            case Operateur::Sup: return c > 0;
            case Operateur::InfEgal: return c <= 0;
            case Operateur::SupEgal: return c >= 0;
            }
            return false;
        }
        }
        return false;
    }
};

namespace {

class Analyseur
{
public:
    // Reads the first token at once, because the parsing methods expect FCourant to be loaded
    // already.
    Analyseur(const QString& Texte, const TDataSet& DataSet, TFilterOptions Options)
        : FTexte(Texte), FDataSet(DataSet), FOptions(Options)
    {
        Lire();
    }

    std::unique_ptr<TFiltreTexte::Noeud> Analyser()
    {
        if (FCourant.Type == Jeton::Fin)
            Erreur(QStringLiteral("expression vide"));
        auto n = Ou();
        // Ou stops quietly at a token it cannot use, so "A = 1 B" would be accepted with its tail
        // ignored if the end were not checked.
        if (FCourant.Type != Jeton::Fin)
            Erreur(QStringLiteral("« %1 » inattendu").arg(FCourant.Texte));
        return n;
    }

private:
    using Noeud = TFiltreTexte::Noeud;

    // Without a position the current token is blamed. Callers pass one when FCourant has already
    // moved past the culprit, or is still being read.
    [[noreturn]] void Erreur(const QString& Raison, int Position = -1) const
    {
        throw EDatabaseError(QStringLiteral("Filtre incorrect \"%1\" : %2 (position %3)")
                                 .arg(FTexte, Raison)
                                 .arg(Position >= 0 ? Position : FCourant.Position));
    }

    void Lire()
    {
        const qsizetype n = FTexte.size();
        while (FPos < n && FTexte.at(FPos).isSpace())
            ++FPos;
        FCourant = Lexeme{};
        // Set before the token is recognised, so that errors raised while scanning it can already
        // point to its start.
        FCourant.Position = static_cast<int>(FPos) + 1;
        if (FPos >= n)
            return;
        const QChar c = FTexte.at(FPos);
        auto simple = [this](Jeton t, int longueur) {
            FCourant.Type = t;
            FCourant.Texte = FTexte.mid(FPos, longueur);
            FPos += longueur;
        };
        // A null character at the end of the text lets the two-character tests below fail without
        // bounds checks of their own.
        const QChar suivant = FPos + 1 < n ? FTexte.at(FPos + 1) : QChar();
        if (c == u'(')
            return simple(Jeton::ParOuv, 1);
        if (c == u')')
            return simple(Jeton::ParFerm, 1);
        if (c == u'=')
            return simple(Jeton::Egal, 1);
        // Two-character operators are tried first; otherwise "<=" would be cut into "<" and a
        // stray "=".
        if (c == u'<')
            return suivant == u'>' ? simple(Jeton::Different, 2)
                : suivant == u'='  ? simple(Jeton::InfEgal, 2)
                                   : simple(Jeton::Inf, 1);
        if (c == u'>')
            return suivant == u'=' ? simple(Jeton::SupEgal, 2) : simple(Jeton::Sup, 1);
        if (c == u'!' && suivant == u'=')
            return simple(Jeton::Different, 2);
        // Either quote may delimit a text, and the other kind is then an ordinary character inside
        // it.
        if (c == u'\'' || c == u'"') {
            QString valeur;
            qsizetype i = FPos + 1;
            for (;;) {
                if (i >= n)
                    Erreur(QStringLiteral("valeur entre guillemets non terminée"), FCourant.Position);
                if (FTexte.at(i) == c) {
                    // A doubled delimiter stands for one: 'l''an' gives l'an.
                    if (i + 1 < n && FTexte.at(i + 1) == c) {
                        valeur += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                valeur += FTexte.at(i++);
            }
            FCourant.Type = Jeton::Texte;
            FCourant.Texte = valeur;
            FPos = i + 1;
            return;
        }
        // Brackets allow field names with spaces or equal to a keyword: [Not] is a name, not the
        // operator. The first closing bracket ends the name.
        if (c == u'[') {
            const qsizetype fin = FTexte.indexOf(u']', FPos + 1);
            if (fin < 0)
                Erreur(QStringLiteral("crochet non fermé"), FCourant.Position);
            FCourant.Type = Jeton::Nom;
            FCourant.Texte = FTexte.mid(FPos + 1, fin - FPos - 1);
            FPos = fin + 1;
            return;
        }
        // A sign belongs to the number only when a digit or a dot follows directly; the grammar
        // has no arithmetic, so "-5" cannot mean a subtraction. Repeated dots, as in "1.2.3", are
        // taken here and refused by LireOperande.
        if (c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && (suivant.isDigit() || suivant == u'.'))) {
            qsizetype i = FPos + 1;
            while (i < n && (FTexte.at(i).isDigit() || FTexte.at(i) == u'.'))
                ++i;
            if (i < n && (FTexte.at(i) == u'e' || FTexte.at(i) == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (FTexte.at(j) == u'+' || FTexte.at(j) == u'-'))
                    ++j;
                // The exponent is consumed only if it has a digit. In "2e+" the scan stays on the
                // "e", and the letter test below then reports a malformed number.
                if (j < n && FTexte.at(j).isDigit()) {
                    i = j;
                    while (i < n && FTexte.at(i).isDigit())
                        ++i;
                }
            }
            FCourant.Type = Jeton::Nombre;
            FCourant.Texte = FTexte.mid(FPos, i - FPos);
            FPos = i;
            // Refuses "12abc" as a whole, where it would otherwise split into a number and a name.
            if (FPos < n && (FTexte.at(FPos).isLetter() || FTexte.at(FPos) == u'_'))
                Erreur(QStringLiteral("nombre mal formé"), FCourant.Position);
            return;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype i = FPos + 1;
            while (i < n && (FTexte.at(i).isLetterOrNumber() || FTexte.at(i) == u'_' || FTexte.at(i) == u'.'))
                ++i;
            FCourant.Texte = FTexte.mid(FPos, i - FPos);
            FPos = i;
            // Keywords are matched on the whole word and without regard to case, so "or" is the
            // operator while "Order" remains a field name.
            const QString mot = UpperCase(FCourant.Texte);
            if (mot == u"AND")
                FCourant.Type = Jeton::Et;
            else if (mot == u"OR")
                FCourant.Type = Jeton::Ou;
            else if (mot == u"NOT")
                FCourant.Type = Jeton::Non;
            else if (mot == u"IS")
                FCourant.Type = Jeton::Est;
            else if (mot == u"NULL")
                FCourant.Type = Jeton::Nul;
            else if (mot == u"TRUE")
                FCourant.Type = Jeton::Vrai;
            else if (mot == u"FALSE")
                FCourant.Type = Jeton::Faux;
            else
                FCourant.Type = Jeton::Nom;
            return;
        }
        Erreur(QStringLiteral("caractère « %1 » inattendu").arg(c), FCourant.Position);
    }

    // Terms joined by the operator Lien, as one node when there are several.
    template <class TLecture>
    std::unique_ptr<Noeud> Chaine(Jeton Lien, Noeud::Genre Genre, TLecture Terme)
    {
        auto premier = Terme();
        if (FCourant.Type != Lien)
            return premier;
        auto n = std::make_unique<Noeud>();
        n->Type = Genre;
        n->Termes.push_back(std::move(premier));
        // A loop, not recursion: "A = 1 OR B = 2 OR C = 3" becomes one node with three terms and
        // uses none of the depth allowance.
        while (FCourant.Type == Lien) {
            Lire();
            n->Termes.push_back(Terme());
        }
        return n;
    }

    // Its terms are read by Et, so AND binds tighter: "A OR B AND C" is read as "A OR (B AND C)".
    std::unique_ptr<Noeud> Ou()
    {
        return Chaine(Jeton::Ou, Noeud::Genre::Ou, [this] { return Et(); });
    }

    std::unique_ptr<Noeud> Et()
    {
        return Chaine(Jeton::Et, Noeud::Genre::Et, [this] { return Non(); });
    }

    // Each parenthesis and each NOT is one level of the parser's recursion:
    // a text nested deeper is refused before the stack runs out.
    void Descendre()
    {
        // The caller decrements the counter once its level is complete. After an error nothing
        // restores it, since the exception ends the parsing.
        if (++FProfondeur > ProfondeurMax)
            Erreur(QStringLiteral("imbrication trop profonde (plus de %1 niveaux de parenthèses ou de NOT)")
                       .arg(ProfondeurMax));
    }

    // NOT covers the whole comparison after it: "NOT A = 1" means NOT (A = 1). Calling itself for
    // the operand allows repeated NOTs.
    std::unique_ptr<Noeud> Non()
    {
        if (FCourant.Type == Jeton::Non) {
            Descendre();
            Lire();
            auto n = std::make_unique<Noeud>();
            n->Type = Noeud::Genre::Non;
            n->Gauche = Non();
            --FProfondeur;
            return n;
        }
        return Primaire();
    }

    // One side of a condition: a field when Champ >= 0, NULL when Nul is set, otherwise the
    // literal in Valeur. Position is kept for errors found after the parser has moved on.
    struct Operande
    {
        int Champ = -1;
        QVariant Valeur;
        bool Texte = false; // written in quotes
        bool Nul = false;
        int Position = 0;
    };

    Operande LireOperande()
    {
        Operande o;
        o.Position = FCourant.Position;
        switch (FCourant.Type) {
        case Jeton::Nom: {
            const TField* champ = FDataSet.FindField(FCourant.Texte);
            if (!champ)
                Erreur(QStringLiteral("champ « %1 » inconnu").arg(FCourant.Texte));
            o.Champ = champ->Index();
            break;
        }
        case Jeton::Texte:
            o.Valeur = FCourant.Texte;
            o.Texte = true;
            break;
        case Jeton::Nombre: {
            bool ok = false;
            const QString t = FCourant.Texte;
            // Whole numbers are tried first to keep large ones exact; "30.5", "1e3" or a value
            // beyond 64 bits falls through to double.
            const qlonglong entier = t.toLongLong(&ok);
            if (ok) {
                o.Valeur = entier;
            } else {
                const double d = t.toDouble(&ok);
                if (!ok)
                    Erreur(QStringLiteral("nombre « %1 » mal formé").arg(t));
                o.Valeur = d;
            }
            break;
        }
        case Jeton::Vrai: o.Valeur = true; break;
        case Jeton::Faux: o.Valeur = false; break;
        case Jeton::Nul: o.Nul = true; break;
        case Jeton::Fin: Erreur(QStringLiteral("valeur ou champ attendu en fin de texte"));
        default: Erreur(QStringLiteral("valeur ou champ attendu au lieu de « %1 »").arg(FCourant.Texte));
        }
        // From here FCourant is the token after the operand, so later errors about the value must
        // use its own position.
        Lire();
        return o;
    }

    // A value compared with a field takes the field's stored form.
    QVariant Convertir(const Operande& Valeur, int Champ)
    {
        // Champ must be a real field index; Primaire calls this only when the left side is a field
        // and the right side is not.
        const TField* champ = FDataSet.Fields(Champ);
        try {
            const bool champNumerique = EstTypeEntier(champ->DataType()) || EstTypeFlottant(champ->DataType())
                || champ->DataType() == ftLargeint;
            // 30.5 against an integer field compares as 30.5, not rounded.
            if (champNumerique && !Valeur.Texte && Valeur.Valeur.typeId() != QMetaType::Bool) {
                // Same type as the stored values when exact: the fast comparisons apply.
                const int stockage = TField::TypeStockage(champ->DataType());
                if (stockage == QMetaType::Double)
                    return QVariant(Valeur.Valeur.toDouble());
                // Against an int field, 5 becomes an int, while 3000000000 stays a 64-bit value
                // because narrowing would change it.
                if (Valeur.Valeur.typeId() == QMetaType::LongLong && stockage == QMetaType::Int) {
                    const qlonglong n = Valeur.Valeur.toLongLong();
                    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                        return QVariant(static_cast<int>(n));
                }
                return Valeur.Valeur;
            }
            // Quoted text against a number or date field goes through the field's own conversion,
            // which raises when the text does not fit.
            if (Valeur.Valeur.typeId() == QMetaType::QString && !EstTypeTexte(champ->DataType())
                && !EstTypeMemo(champ->DataType()) && champ->DataType() != ftBoolean)
                return champ->ConvertirPourStockage(Valeur.Valeur);
            // Against a text field an unquoted number is compared as text: 75001 becomes "75001".
            // Leading zeros are lost in the number, so a code such as 01000 has to be quoted to
            // match.
            if (EstTypeTexte(champ->DataType()) || EstTypeMemo(champ->DataType()))
                return QVariant(Valeur.Valeur.typeId() == QMetaType::Double ? QString::number(Valeur.Valeur.toDouble())
                                                                            : Valeur.Valeur.toString());
            return champ->ConvertirPourStockage(Valeur.Valeur);
        } catch (const Exception& e) {
            Erreur(QStringLiteral("valeur incompatible avec le champ « %1 » (%2)").arg(champ->FieldName(), e.Message()),
                   Valeur.Position);
        }
    }

    // Reads the smallest complete condition: a parenthesised expression, a null test, a
    // comparison, or a Boolean standing alone.
    std::unique_ptr<Noeud> Primaire()
    {
        if (FCourant.Type == Jeton::ParOuv) {
            // Kept for the message, because the position the error reports is the place where the
            // closing parenthesis was expected.
            const int ouverture = FCourant.Position;
            Descendre();
            Lire();
            if (FCourant.Type == Jeton::ParFerm)
                Erreur(QStringLiteral("parenthèses vides"));
            // Inside parentheses precedence starts again from OR.
            auto n = Ou();
            if (FCourant.Type != Jeton::ParFerm)
                Erreur(QStringLiteral("parenthèse ouverte en position %1 non fermée").arg(ouverture));
            Lire();
            // Releases the level, so groups side by side do not add up; only nesting counts toward
            // the limit.
            --FProfondeur;
            return n;
        }
        const Operande gauche = LireOperande();
        auto n = std::make_unique<Noeud>();
        if (FCourant.Type == Jeton::Est) {
            Lire();
            bool negation = false;
            if (FCourant.Type == Jeton::Non) {
                negation = true;
                Lire();
            }
            if (FCourant.Type != Jeton::Nul)
                Erreur(QStringLiteral("NULL attendu après IS"));
            Lire();
            // IS NULL and IS NOT NULL share one node type, told apart by Constante. The left side
            // may also be a literal, which gives the same answer for every row.
            n->Type = Noeud::Genre::EstNul;
            n->ChampG = gauche.Champ;
            n->ValeurG = gauche.Valeur;
            n->Constante = negation;
            return n;
        }
        Operateur op;
        switch (FCourant.Type) {
        case Jeton::Egal: op = Operateur::Egal; break;
        case Jeton::Different: op = Operateur::Different; break;
        case Jeton::Inf: op = Operateur::Inf; break;
        case Jeton::Sup: op = Operateur::Sup; break;
        case Jeton::InfEgal: op = Operateur::InfEgal; break;
        case Jeton::SupEgal: op = Operateur::SupEgal; break;
        default: {
            // A condition alone: a Boolean field or TRUE/FALSE.
            if (gauche.Champ >= 0) {
                const TField* champ = FDataSet.Fields(gauche.Champ);
                if (champ->DataType() != ftBoolean)
                    Erreur(QStringLiteral("opérateur attendu après le champ « %1 »").arg(champ->FieldName()));
                // A lone Boolean field becomes "field = TRUE", relying on the node's default
                // operator =. A null field is therefore not accepted.
                n->Type = Noeud::Genre::Comparaison;
                n->ChampG = gauche.Champ;
                n->ValeurD = true;
                return n;
            }
            if (gauche.Valeur.typeId() == QMetaType::Bool) {
                n->Type = Noeud::Genre::Constante;
                n->Constante = gauche.Valeur.toBool();
                return n;
            }
            if (FCourant.Type == Jeton::Fin)
                Erreur(QStringLiteral("opérateur attendu en fin de texte"));
            Erreur(QStringLiteral("opérateur attendu au lieu de « %1 »").arg(FCourant.Texte));
        }
        }
        Lire();
        Operande droite = LireOperande();
        Operande g = gauche;
        // Keep the field on the left: swap and mirror the operator.
        if (g.Champ < 0 && droite.Champ >= 0) {
            std::swap(g, droite);
            switch (op) {
            case Operateur::Inf: op = Operateur::Sup; break;
            case Operateur::Sup: op = Operateur::Inf; break;
            case Operateur::InfEgal: op = Operateur::SupEgal; break;
            case Operateur::SupEgal: op = Operateur::InfEgal; break;
            default: break;
            }
        }
        // "= NULL" and "<> NULL" are turned into null tests, because an ordinary comparison with
        // null is false for every row. The ordering operators have no such reading and are
        // refused.
        if (g.Nul || droite.Nul) {
            if (op != Operateur::Egal && op != Operateur::Different)
                Erreur(QStringLiteral("NULL ne se compare qu'avec = ou <>"), droite.Position);
            const Operande& autre = g.Nul ? droite : g;
            n->Type = Noeud::Genre::EstNul;
            n->ChampG = autre.Champ;
            n->ValeurG = autre.Valeur;
            n->Constante = op == Operateur::Different;
            // With NULL on both sides the tested value is null itself, so "NULL = NULL" is true
            // and "NULL <> NULL" false.
            if (autre.Nul)
                n->ValeurG = QVariant();
            return n;
        }
        n->Type = Noeud::Genre::Comparaison;
        n->Op = op;
        n->SansCasse = (FOptions & foCaseInsensitive) != 0;
        n->ChampG = g.Champ;
        n->ValeurG = g.Valeur;
        n->ChampD = droite.Champ;
        if (g.Champ >= 0 && droite.Champ < 0) {
            const TField* champ = FDataSet.Fields(g.Champ);
            const bool texte = EstTypeTexte(champ->DataType()) || EstTypeMemo(champ->DataType());
            QString valeur = droite.Valeur.toString();
            // A final star means a prefix only in quoted text, against a text or memo field, with
            // = or <>, and unless foNoPartialCompare is set. Name = 'Dup*' then keeps "Dup" as the
            // prefix; in the other cases the star is an ordinary character.
            if (texte && droite.Texte && (FOptions & foNoPartialCompare) == 0 && valeur.endsWith(u'*')
                && (op == Operateur::Egal || op == Operateur::Different)) {
                valeur.chop(1);
                n->Partiel = true;
                n->ValeurD = valeur;
            } else {
                n->ValeurD = Convertir(droite, g.Champ);
            }
        } else {
            // Either ChampD designates a second field and this value is ignored, or both sides are
            // literals, compared as they were read.
            n->ValeurD = droite.Valeur;
        }
        return n;
    }

    QString FTexte;
    const TDataSet& FDataSet;
    TFilterOptions FOptions;
    qsizetype FPos = 0;
    Lexeme FCourant;
    // Parentheses and NOTs share this limit: 256 open levels are accepted, the next one raises.
    static constexpr int ProfondeurMax = 256;
    int FProfondeur = 0;
};

} // namespace

// The parser and its reference to the dataset end with the constructor. The tree keeps field
// indexes, so it holds good only while the fields keep their positions.
TFiltreTexte::TFiltreTexte(const QString& Texte, const TDataSet& DataSet, TFilterOptions Options)
{
    Analyseur a(Texte, DataSet, Options);
    FRacine = a.Analyser();
}

// Defined here, where Noeud is complete, because destroying the owned tree requires its full type.
TFiltreTexte::~TFiltreTexte() = default;

// The row must hold stored values in field index order. The root exists for any constructed
// filter, since a failed parse raises instead of leaving it empty.
bool TFiltreTexte::Accepter(const TLigneMem& Valeurs) const
{
    return FRacine->Evaluer(Valeurs);
}
