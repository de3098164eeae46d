/*
 * Turns the raw rubric lines of a detailed payslip into the numbered rows of a paginated template.
 * Selection walks the lines once, keeps those worth printing and builds a flat list of entries,
 * where a rubric id is followed by one entry per extra piece of label. A template field code gives
 * a column and a row number, which together with the page lead to one entry, then to its line and
 * the text to show. Selection must run before fields are filled, and on the same line list,
 * because it rewrites some labels and amounts in place.
 */
#include "payroll/payslips/edition/LignesBulletin.h"

#include "reports/engine/CChampDynamique.h"

#include <QColor>

#include <algorithm>
#include <array>

namespace {

// Size 8 (points) in the pixels the templates' fonts are given in.
constexpr int TaillePetite = 8 * 96 / 72;

bool NonNul(const QStringList& Ligne, int Colonne)
{
    return MontantTexte(Ligne.value(Colonne)) != Currency{};
}

int Rubrique(const QStringList& Ligne)
{
    return Ligne.value(clRubId).toInt();
}

// The first line break of a text: its position and length, -1 when none.
std::pair<qsizetype, int> PremierSautDeLigne(const QString& Texte)
{
    const qsizetype crlf = Texte.indexOf(QStringLiteral("\r\n"));
    // A bare CR search also hits the CR of a CRLF pair, so both give the same position; comparing
    // with the CRLF position below is what makes the break count as two characters.
    const qsizetype cr = Texte.indexOf(u'\r');
    const qsizetype lf = Texte.indexOf(u'\n');
    qsizetype pos = -1;
    for (qsizetype p : {crlf, cr, lf})
        if (p >= 0 && (pos < 0 || p < pos))
            pos = p;
    if (pos < 0)
        return {-1, 0};
    return {pos, pos == crlf ? 2 : 1};
}

void Ecrire(TCChampDynamique& Champ, Currency Montant)
{
    Champ.SetEnChaine(TexteMontant(Montant));
}

} // namespace

QString TexteMontant(Currency Montant)
{
    return CurrToStr(Montant);
}

// Blank text counts as zero, so a column absent from a line reads as zero too.
Currency MontantTexte(const QString& Texte)
{
    const QString t = Texte.trimmed();
    if (t.isEmpty())
        return Currency{};
    Currency c;
    if (TryStrToCurr(t, c))
        return c;
    // A value written with a decimal point (as the base gives it).
    QString virgule = t;
    virgule.replace(u'.', u',');
    return StrToCurr(virgule);
}

bool EstChampNumerique(const TCChampDynamique& Champ)
{
    return Champ.TypeChamp() != tcAlphaNum;
}

// A numeric field can't hold an empty text, so it gets 0; the callers here set a white font first,
// which keeps that 0 out of sight.
void ViderChamp(TCChampDynamique& Champ)
{
    if (EstChampNumerique(Champ))
        Champ.SetEnDecimal(0);
    else
        Champ.SetEnChaine(QString());
}

// K runs from 1 to 10; anything else makes at() throw std::out_of_range.
int ColonneMontant(int K)
{
    static constexpr std::array<int, 10> colonnes = {clMt1, clMt2, clMt3, clMt4, clMt5,
                                                     clMt6, clMt7, clMt8, clMt9, clMt10};
    return colonnes.at(size_t(K - 1));
}

// Every piece starts with a space, because each word is added with one before it. A blank line in
// the text gives a piece made of that single space, and an empty text gives no piece.
QStringList DecouperLibelle(const QString& Texte)
{
    QStringList pieces;
    QString reste = Texte;
    while (!reste.isEmpty()) {
        QString ligne;
        const auto [pos, longueur] = PremierSautDeLigne(reste);
        if (pos >= 0) {
            ligne = reste.left(pos);
            reste = reste.mid(pos + longueur);
        } else {
            ligne = reste;
            reste.clear();
        }
        const QStringList mots = ligne.split(u' ');
        QString piece;
        qsizetype i = 0;
        // The length is tested before adding a word, so a piece may pass 60 characters by its last
        // word, and a very long word still goes through whole. At least one word is taken each
        // time, which guarantees the outer loop ends.
        while (i < mots.size() && piece.size() <= 60)
            piece += u' ' + mots.at(i++);
        // The words left over go back in front of the remaining text as a line of their own, so
        // they are not merged with the next line.
        if (i < mots.size())
            reste = mots.mid(i).join(u' ') + QStringLiteral("\r\n") + reste;
        pieces << piece;
    }
    return pieces;
}

int IndexRubrique(const TListeEnregistrement& Lignes, int Rubrique)
{
    // The parameter hides the function of the same name, hence the :: prefix. With duplicate ids
    // the first line wins.
    for (int i = 0; i < Lignes.Count(); ++i)
        if (::Rubrique(Lignes.LElements(i)) == Rubrique)
            return i;
    return -1;
}

bool TLignesDetail::LigneImprimee(const QStringList& Ligne)
{
    const int r = Rubrique(Ligne);
    bool imprimee = false;
    if (r < 2000 || (r >= 5000 && r < 9950 && r != 9040)) {
        for (int c : {clMt1, clMt2, clMt3, clMt4, clMt5, clMt6})
            imprimee = imprimee || NonNul(Ligne, c);
    } else if (r <= 4999) {
        // From 2000 to 4999 a rate alone (clMt2 or clMt5) does not make a line print: it needs a
        // base or an amount.
        for (int c : {clMt1, clMt3, clMt4, clMt6})
            imprimee = imprimee || NonNul(Ligne, c);
    }
    if (r == 5105)
        imprimee = imprimee && NonNul(Ligne, clMt2);
    // A label marked # prints even with every amount at zero, and overrides the range tests above.
    if ((r <= 2000 || r >= 6000) && Ligne.value(clLibelle).startsWith(u'#'))
        imprimee = true;
    return imprimee;
}

void TLignesDetail::Selectionner(TListeEnregistrement& Lignes, const TReglesRubrique& Regles, bool TaxeSalVisible)
{
    FEntrees.clear();
    FComplements.clear();
    for (int i = 0; i < Lignes.Count(); ++i) {
        QStringList& ligne = Lignes.LElements(i);
        const int r = Rubrique(ligne);
        bool imprimee = LigneImprimee(ligne);
        // Cleared after the print test, so the base of 2000 still counts in deciding whether the
        // line prints.
        if (r == 2000)
            ligne[clMt1] = QStringLiteral("0");
        // A rule can only withhold a line, never force one. Without a rule the line keeps the
        // result of its amounts, and the special cases below do not apply.
        if (const std::optional<TImpressionRubrique> regle = Regles ? Regles(r) : std::nullopt) {
            imprimee = imprimee && regle->Imprimer;
            if (r >= 4982 && r <= 4985)
                imprimee = imprimee && TaxeSalVisible;
            if (r == 7030)
                imprimee = false;
        }
        if (!imprimee)
            continue;
        FEntrees << QString::number(r);
        QStringList pieces = DecouperLibelle(ligne.value(clMemoLib));
        // A label of one space takes its text from the memo: the first piece becomes the label,
        // marked + for small type, and the others return to the memo without their leading space.
        // The label is then no longer a space, so a second selection does not shift the pieces
        // again.
        if (ligne.value(clLibelle) == QStringLiteral(" ") && !pieces.isEmpty()) {
            ligne[clLibelle] = u'+' + pieces.takeFirst().trimmed();
            QString reste;
            for (const QString& p : pieces)
                reste += (reste.isEmpty() ? QString() : QStringLiteral("\r\n")) + p.mid(1);
            ligne[clMemoLib] = reste;
        }
        // Two extra pieces on rubric 1500 give the entries 1500, +0_1500 and +1_1500, each taking
        // one printed row.
        for (qsizetype k = 0; k < pieces.size(); ++k)
            FEntrees << QStringLiteral("+%1_%2").arg(k).arg(r);
        FComplements[r] = pieces;
    }
}

// Reads +1_1500 back as piece 1 of rubric 1500; an unknown rubric or piece gives an empty text.
QString TLignesDetail::TexteComplement(const QString& Entree) const
{
    const qsizetype souligne = Entree.indexOf(u'_');
    if (!Entree.startsWith(u'+') || souligne < 0)
        return QString();
    const int i = Entree.mid(1, souligne - 1).toInt();
    const auto it = FComplements.find(Entree.mid(souligne + 1).toInt());
    return it == FComplements.end() ? QString() : it->second.value(i);
}

std::optional<TChampLigne> AnalyserChampLigne(const QString& Code)
{
    static const std::array<std::pair<const char*, TTypeChampLigne>, 9> marques = {{
        {"RUB_L", TTypeChampLigne::Rub},
        {"LIB_L", TTypeChampLigne::Lib},
        {"BASE_L", TTypeChampLigne::Base},
        {"TAUX_L", TTypeChampLigne::Taux},
        {"GAINS_L", TTypeChampLigne::Gains},
        {"RETENUES_L", TTypeChampLigne::Retenues},
        {"TXPAT_L", TTypeChampLigne::TxPat},
        {"MTPAT_L", TTypeChampLigne::MtPat},
        {"MTSAL_L", TTypeChampLigne::MtSal},
    }};
    for (const auto& [Marque, Type] : marques) {
        const QString m = QLatin1String(Marque);
        if (!Code.contains(m))
            continue;
        bool ok = false;
        // Removing the mark must leave a plain number: LIB_L12 gives label row 12, while LIB_LX is
        // not a line field.
        const int n = QString(Code).remove(m).toInt(&ok);
        if (!ok)
            return std::nullopt;
        return TChampLigne{Type, n};
    }
    return std::nullopt;
}

// Takes the highest label row number, not the count of label fields, so a gap in the numbering
// still counts as rows.
int LignesParPageModele(const QStringList& Codes)
{
    int n = 0;
    for (const QString& c : Codes)
        if (const auto l = AnalyserChampLigne(c); l && l->Type == TTypeChampLigne::Lib)
            n = std::max(n, l->Numero);
    return n;
}

int NombrePages(int Entrees, int LignesParPage)
{
    if (LignesParPage <= 0 || Entrees <= 0)
        return 0;
    // Rounds up: 45 entries at 20 rows a page give 64 / 20, so 3 pages.
    return (Entrees + LignesParPage - 1) / LignesParPage;
}

int IndexEntree(int Numero, int Page, int LignesParPage)
{
    // Rows and pages both start at 1: row 3 of page 2 at 20 rows a page is entry 23.
    return Numero + (Page - 1) * LignesParPage;
}

void RemplirChampLigneDetail(TCChampDynamique& Champ, const TChampLigne& Ligne, int Page, int LignesParPage,
                             const TLignesDetail& Detail, const TListeEnregistrement& Lignes,
                             const std::function<bool(int)>& Gras)
{
    if (Ligne.Type == TTypeChampLigne::TxPat) {
        Champ.SetTypeChamp(tc4Decimales);
        Champ.SetEnDecimal(0);
    }
    const int s = IndexEntree(Ligne.Numero, Page, LignesParPage);
    const QString entree = s >= 1 ? Detail.Entrees().value(s - 1) : QString();
    // White is the hidden state; only the paths that find something to print turn the font black.
    Champ.SetFontColor(Qt::white);
    if (entree.isEmpty()) {
        ViderChamp(Champ);
        return;
    }
    if (entree.startsWith(u'+')) {
        // A continuation line prints in the label's column only.
        if (Ligne.Type != TTypeChampLigne::Lib) {
            ViderChamp(Champ);
            return;
        }
        Champ.SetFontColor(Qt::black);
        Champ.SetAutoSize(true);
        QFont f = Champ.Font();
        // The small size is computed in integers, 8 * 96 / 72, which gives 10 pixels.
        f.setPixelSize(TaillePetite);
        Champ.SetFont(f);
        Champ.SetEnChaine(QStringLiteral("  ") + Detail.TexteComplement(entree));
        return;
    }
    const int r = entree.toInt();
    const int idx = IndexRubrique(Lignes, r);
    if (idx < 0) {
        ViderChamp(Champ);
        return;
    }
    const QStringList& l = Lignes.LElements(idx);
    QFont f = Champ.Font();
    f.setBold(Gras && Gras(r));
    Champ.SetFont(f);
    Champ.SetFontColor(Qt::black);
    const Currency mt3 = MontantTexte(l.value(clMt3));
    switch (Ligne.Type) {
    case TTypeChampLigne::Rub: Champ.SetEnChaine(l.value(clRubId)); break;
    case TTypeChampLigne::Lib: {
        QString libelle = l.value(clLibelle);
        if (libelle.startsWith(u'#')) {
            libelle.remove(0, 1);
        } else if (libelle.startsWith(u'+')) {
            libelle.remove(0, 1);
            f.setPixelSize(TaillePetite);
            Champ.SetFont(f);
        }
        Champ.SetEnChaine(libelle);
        break;
    }
    case TTypeChampLigne::Base: Ecrire(Champ, MontantTexte(l.value(clMt1))); break;
    case TTypeChampLigne::Taux: Ecrire(Champ, MontantTexte(l.value(clMt2))); break;
    // Gains and Retenues split the same amount, so a nonzero one shows in exactly one of them.
    // Rubrics 2100 to 5000 go to Retenues whatever their sign; elsewhere the sign decides. 50 on
    // rubric 1000 is a gain, while -10 on rubric 2500 stays in Retenues with its minus sign.
    case TTypeChampLigne::Gains: Ecrire(Champ, (r < 2100 || r > 5000) && mt3 > Currency{} ? mt3 : Currency{}); break;
    case TTypeChampLigne::Retenues:
        Ecrire(Champ, (r >= 2100 && r <= 5000) || mt3 < Currency{} ? mt3 : Currency{});
        break;
    case TTypeChampLigne::MtSal: Ecrire(Champ, mt3); break;
    case TTypeChampLigne::TxPat: Ecrire(Champ, MontantTexte(l.value(clMt5))); break;
    case TTypeChampLigne::MtPat: Ecrire(Champ, MontantTexte(l.value(clMt6))); break;
    }
    // Hides zeros by colour. The type is tested first so that the text of a label is never parsed
    // as an amount.
    if (EstChampNumerique(Champ) && MontantTexte(Champ.EnChaine()) == Currency{})
        Champ.SetFontColor(Qt::white);
}
