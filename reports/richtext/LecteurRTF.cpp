/*
 * Turns RTF text into the content of a QTextDocument in one pass. Executer walks the characters
 * over a stack of group states: an opening brace copies the top state, a closing one drops it, and
 * control words change it. Text gathers in FAttente, becomes fragments and then a paragraph, which
 * goes straight to the document or waits in cells and rows until TerminerTable builds the table. A
 * picture gathers in FImage and is placed when its group closes. A run gets its format only when
 * it is flushed, so AjouterTexte with an empty text has to run before the state changes.
 */
#include "reports/richtext/LecteurRTF.h"

#include "foundation/runtime/SysUtils.h"
#include "reports/richtext/FormatRTF.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

// A longer word is still read to its end, but only this much of it is kept.
constexpr int LongueurMotMax = 32;
// Word's own limit; more cells in a row go into the last one.
constexpr int ColonnesMax = 63;
// Bookmarks open at once; more are left out.
constexpr int SignetsOuvertsMax = 100;
// Merges of cells in one table: each costs Qt a pass over the whole table,
// so beyond this the cells stay apart (their text kept).
constexpr int FusionsMax = 1000;
// A picture's frame is at most the page (A4 when the text gives none, and
// never more than Word's largest page, 22 inches).
constexpr int PageDefautLargeur = 11906;
// With the width above, 21 by 29.7 cm in twips.
constexpr int PageDefautHauteur = 16838;
constexpr int PageMax = 31680;

// Where the characters of a group go. Recevoir sorts them by this value; what stands directly in
// Champ or Sauter is dropped there.
enum class Destination
{
    Texte,
    Sauter,
    TableFontes,
    TableCouleurs,
    Image,
    Champ,
    InstructionChamp,
    DebutSignet,
    FinSignet,
};

// The defaults are what \plain restores. Fonte -1 stands for the font named by \deff, 24
// half-points are 12 points, and colour 0 leaves the colour unset.
struct TEtatCar
{
    int Fonte = -1;
    int DemiPoints = 24;
    bool Gras = false;
    bool Italique = false;
    bool Souligne = false;
    bool Barre = false;
    int Couleur = 0;
    int Fond = 0;
    // 0 normal, 1 exponent, 2 index
    int Position = 0;
};

// The defaults are what \pard restores. Lengths are twips as read; Interligne keeps its sign,
// since FormatBloc chooses the kind of line spacing from it.
struct TEtatPara
{
    Qt::Alignment Alignement = Qt::AlignLeft;
    int Gauche = 0;
    int Droite = 0;
    int PremiereLigne = 0;
    int Avant = 0;
    int Apres = 0;
    int Interligne = 0;
    bool InterligneMultiple = false;
    bool SautAvant = false;
    bool DansTable = false;
    // Already in pixels, unlike the lengths above.
    QList<QTextOption::Tab> Tabulations;
    // Set by \tqr, \tqc or \tqdec for the next tab stop, then back to left.
    QTextOption::TabType TypeTabulation = QTextOption::LeftTab;
};

// Copied whole when a group opens and dropped when it closes, so a change made inside a group ends
// with it.
struct TEtatGroupe
{
    Destination Dest = Destination::Texte;
    TEtatCar Car;
    TEtatPara Para;
    int Uc = 1;
    // The field whose instruction or result this group holds; -1 none.
    int Champ = -1;
    // Set by \fldrslt; FormatCar then puts the field's instruction on the text.
    bool DansResultat = false;
};

// One piece of a paragraph: text in one format, or a picture.
struct TFragment
{
    QString Texte;
    QTextCharFormat Format;
    bool Image = false;
};

// Marque is the character format of the paragraph mark, which becomes the block's own character
// format.
struct TParagraphe
{
    QTextBlockFormat Bloc;
    QTextCharFormat Marque;
    std::vector<TFragment> Fragments;
};

struct TCellule
{
    std::vector<TParagraphe> Paragraphes;
};

// How a cell joins its neighbours (\clmgf, \clmrg, \clvmgf, \clvmrg).
enum TFusion : int
{
    fuPremiereH = 1,
    fuSuiteH = 2,
    fuPremiereV = 4,
    fuSuiteV = 8,
};

// Describes the row being read and stays in force for later rows until \trowd. FusionEnCours
// gathers the flags that come before a \cellx, which stores them with that cell's edge, so Bords
// and Fusions keep the same length.
struct TDefinitionLigne
{
    std::vector<int> Bords;   // right edge of each cell, twips
    std::vector<int> Fusions; // TFusion flags of each cell
    int FusionEnCours = 0;
    int Marge = 108;
    int Bordure = 0; // twips, 0 = none
};

// The picture's data and sizes as the text gives them. The goal sizes are twips and the scales
// percentages; Hexa holds digits still to be decoded, and ImageLue uses it only when Binaire is
// empty.
struct TImageLue
{
    QString Type;
    QByteArray Hexa;
    QByteArray Binaire;
    int LargeurBut = 0;
    int HauteurBut = 0;
    int Largeur = 0;
    int Hauteur = 0;
    int EchelleX = 100;
    int EchelleY = 100;
};

int ValeurHexa(QChar C)
{
    return ValeurChiffreHexa(C.unicode());
}

// ASCII only: with QChar::isLetter an accented letter right after a control word would be taken as
// part of the word.
bool EstLettre(QChar C)
{
    const char16_t c = C.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool EstChiffre(QChar C)
{
    const char16_t c = C.unicode();
    return c >= u'0' && c <= u'9';
}

// 1440 twips, one inch, give 96 pixels.
double Px(int Twips)
{
    return Twips / FormatRTF::TwipsParPixel;
}

// State of a single reading. It refers to the document and the text without copying them, so both
// must outlive it.
class TLecture
{
public:
    TLecture(QTextDocument& Document, const QString& Texte) : FDoc(Document), FTexte(Texte), FCurseur(&Document) { }

    TResultatLectureRTF Executer();

private:
    // Reading
    void Groupe();
    void FinGroupe();
    void Controle();
    void MotControle(const QString& Mot, std::optional<int> Parametre);
    bool Destinations(const QString& Mot);
    bool FormatCaractere(const QString& Mot, std::optional<int> Parametre);
    bool FormatParagraphe(const QString& Mot, std::optional<int> Parametre);
    bool Tables(const QString& Mot, std::optional<int> Parametre);
    bool Image(const QString& Mot, std::optional<int> Parametre);
    void Caractere(QChar C);
    void Recevoir(QChar C);
    void FinDocument();
    void Unicode(int Valeur);
    void Binaire(int Longueur);
    void SauterRepli();

    // Paragraphs, tables
    void AjouterTexte(const QString& Texte);
    void AjouterImage(const QTextImageFormat& Format);
    void FinParagraphe();
    void FinCellule();
    void FinLigne();
    void PoserParagraphe(QTextCursor& Curseur, const TParagraphe& P, bool Premier);
    void TerminerTable();
    void Fusionner(int Ligne, const std::vector<int>& Fusions, int& Restantes);
    void ImageLue(const TImageLue& I);

    QTextCharFormat FormatCar(const TEtatCar& E) const;
    QTextBlockFormat FormatBloc(const TEtatPara& E) const;

    // The reference points into the vector: opening a group may move the storage, so it must not
    // be kept across Groupe.
    TEtatGroupe& Etat() { return FPile.back(); }

    QTextDocument& FDoc;
    const QString& FTexte;
    qsizetype FPos = 0;
    std::vector<TEtatGroupe> FPile;
    // Groups opened beyond ProfondeurMax, read at that depth.
    int FDebordement = 0;
    bool FFini = false;
    // Set by \* and taken back by the control word after it.
    bool FEtoile = false;
    // Fallback characters still to skip after "\uN".
    int FRepli = 0;

    // Tables of the header
    std::map<int, QString> FFontes;
    int FFonteEnCours = 0;
    QString FNomFonte;
    int FFonteDefaut = 0;
    std::vector<std::optional<QColor>> FCouleurs;
    // -1 means the component was not given, which tells an automatic colour from black.
    int FRouge = -1, FVert = -1, FBleu = -1;

    // Destinations holding text
    QString FTexteDestination;
    // Indexed by TEtatGroupe::Champ. Entries are added and never removed, so an index stays good
    // for the whole reading.
    std::vector<QString> FInstructions;
    QStringList FSignets;
    // Open bookmarks that some text carries already; closed ones that none
    // carried, left for the next text.
    QStringList FSignetsPortes;
    QStringList FSignetsVides;
    // FSignetsVides as a set: a text may close thousands of them before any
    // text comes.
    QSet<QString> FEnsembleVides;
    std::optional<TImageLue> FImage;
    int FNumeroImage = 0;

    // Text waiting to be added in one format
    QString FAttente;
    TParagraphe FParagraphe;
    // Set by \page and used up by the next paragraph that ends.
    bool FSautPageAttendu = false;

    // The document
    QTextCursor FCurseur;
    // True while the cursor stands in an empty block that the next paragraph should fill instead
    // of adding one: at the start, and after a table.
    bool FBlocLibre = true;
    // The rows of the table being read: the table is made once, at its
    // end (one row appended at a time costs Qt a pass over the table each).
    struct TLigneLue
    {
        std::vector<TCellule> Cellules;
        std::vector<int> Fusions;
    };
    std::vector<TLigneLue> FLignes;
    TDefinitionLigne FDefinitionTable; // its first row's
    QTextTable* FTable = nullptr;      // while it is made
    // Not reset when a row ends, so a row without its own \trowd uses the one before it.
    TDefinitionLigne FLigneDef;
    std::vector<TCellule> FCellules;
    TCellule FCellule;
    FormatRTF::TPageRTF FPage;
};

TResultatLectureRTF TLecture::Executer()
{
    TResultatLectureRTF resultat;
    // The state the outer group starts from; nothing is read outside it.
    FPile.emplace_back();
    // Raw line breaks are not text in RTF and are passed over; plain characters count only inside
    // a group, when the stack holds more than the starting state.
    while (FPos < FTexte.size() && !FFini) {
        const QChar c = FTexte.at(FPos++);
        switch (c.unicode()) {
        case u'{': Groupe(); break;
        case u'}': FinGroupe(); break;
        case u'\\': Controle(); break;
        case u'\r':
        case u'\n': break;
        default:
            if (FPile.size() > 1)
                Caractere(c);
            break;
        }
    }
    if (!FFini || FPos < FTexte.size()) {
        // Cut, or text after the last brace: keep what was read.
        const bool reste = FFini && FTexte.mid(FPos).trimmed().isEmpty();
        // Blanks after the last brace still count as complete. A text that ends with groups open
        // does not.
        resultat.Complet = reste;
    }
    // Closes what is still open as if the braces had come, so that the last paragraph, a waiting
    // table or a cut picture is still placed. Groups counted in FDebordement are used up first,
    // one per call.
    while (FPile.size() > 1)
        FinGroupe();
    // Written even when the text gave no page, so that values from an earlier content of the
    // document are replaced by 0.
    FormatRTF::SetPage(FDoc, FPage);
    return resultat;
}

// The outer group closes (or the text ends): the last paragraph has no
// mark of its own and counts when it holds something.
void TLecture::FinDocument()
{
    AjouterTexte(QString());
    // A text ending in \par adds no empty paragraph: "a\par}" gives one paragraph, "a\par b}"
    // gives two.
    if (!FParagraphe.Fragments.empty())
        FinParagraphe();
    // Comes after the paragraph, which may just have gone into FCellule; a row lacking its \row is
    // closed here.
    if (!FCellules.empty() || !FCellule.Paragraphes.empty())
        FinLigne();
    TerminerTable();
}

void TLecture::Groupe()
{
    // The waiting text belongs to the outer group and must take its format before the state is
    // copied.
    AjouterTexte(QString());
    // The stack also holds the starting state, so ProfondeurMax groups fit. Deeper ones are only
    // counted, and what they change stays in the state of the deepest group kept.
    if (FPile.size() > TLecteurRTF::ProfondeurMax) {
        ++FDebordement;
        return;
    }
    FPile.push_back(FPile.back());
    FEtoile = false;
}

void TLecture::FinGroupe()
{
    // Flushed while the closing group is still on the stack, since the text takes its format from
    // there.
    AjouterTexte(QString());
    if (FDebordement > 0) {
        --FDebordement;
        return;
    }
    if (FPile.size() <= 1) {
        FFini = true;
        return;
    }
    // Two entries are the starting state and the outer group. The document is finished before the
    // pop because the last paragraph reads its formats from this group.
    if (FPile.size() == 2)
        FinDocument();
    const TEtatGroupe fin = FPile.back();
    FPile.pop_back();
    if (FPile.size() == 1) {
        // The outer group is closed: the text ends here.
        FFini = true;
        return;
    }
    const Destination parent = FPile.back().Dest;
    // A plain nested group, such as a bold word in a text or one entry of the font table, ends no
    // destination. Only the group that opened one goes on to the switch.
    if (fin.Dest == parent && fin.Champ == FPile.back().Champ)
        return;
    switch (fin.Dest) {
    case Destination::TableFontes:
        // A last font name without its semicolon is kept too.
        if (!FNomFonte.trimmed().isEmpty())
            FFontes[FFonteEnCours] = FNomFonte.trimmed();
        FNomFonte.clear();
        break;
    case Destination::Image:
        // The picture's group is already popped, so ImageLue sees the state of the group around
        // it.
        if (FImage && parent != Destination::Image)
            ImageLue(*FImage);
        if (parent != Destination::Image)
            FImage.reset();
        break;
    case Destination::DebutSignet:
        if (parent != Destination::DebutSignet) {
            const QString nom = FTexteDestination.trimmed();
            // A second start of an open name changes nothing, and an empty name is ignored.
            if (!nom.isEmpty() && !FSignets.contains(nom) && FSignets.size() < SignetsOuvertsMax)
                FSignets.append(nom);
            FTexteDestination.clear();
        }
        break;
    case Destination::FinSignet:
        if (parent != Destination::FinSignet) {
            const QString nom = FTexteDestination.trimmed();
            // A bookmark around no text marks the text that follows.
            if (FSignets.removeAll(nom) > 0 && !FSignetsPortes.contains(nom) && !FEnsembleVides.contains(nom)) {
                FSignetsVides.append(nom);
                FEnsembleVides.insert(nom);
            }
            // Forgotten here so that the same name can be opened again further on.
            FSignetsPortes.removeAll(nom);
            FTexteDestination.clear();
        }
        break;
    default: break;
    }
}

// Reads what follows a backslash: a symbol, a hexadecimal escape, or a word with an optional
// number. A backslash at the very end of the text is ignored.
void TLecture::Controle()
{
    if (FPos >= FTexte.size())
        return;
    const QChar c = FTexte.at(FPos);
    if (!EstLettre(c)) {
        ++FPos;
        switch (c.unicode()) {
        case u'\'': {
            const int h = FPos < FTexte.size() ? ValeurHexa(FTexte.at(FPos)) : -1;
            const int l = h >= 0 && FPos + 1 < FTexte.size() ? ValeurHexa(FTexte.at(FPos + 1)) : -1;
            if (l < 0) {
                // A cut escape is dropped with its digit.
                FPos += h >= 0 ? 1 : 0;
                return;
            }
            FPos += 2;
            if (FRepli > 0) {
                --FRepli;
                return;
            }
            // \'e9 gives 14 * 16 + 9 = 233, one byte decoded to one character.
            const QString car = AnsiDecoder(QByteArray(1, char(h * 16 + l)));
            if (Etat().Dest != Destination::Image)
                Recevoir(car.at(0));
            return;
        }
        case u'*': FEtoile = true; return;
        // Escaped symbols pass through Caractere, so each of them also counts as a fallback
        // character when some are still due.
        case u'\\':
        case u'{':
        case u'}': Caractere(c); return;
        case u'~': Caractere(QChar(0x00A0)); return;
        case u'-': Caractere(QChar(0x00AD)); return;
        case u'_': Caractere(QChar(0x2011)); return;
        case u'\t': MotControle(QStringLiteral("tab"), std::nullopt); return;
        // A backslash before a line break means the same as \par.
        case u'\r':
        case u'\n': MotControle(QStringLiteral("par"), std::nullopt); return;
        default: return;
        }
    }
    const qsizetype debut = FPos;
    while (FPos < FTexte.size() && EstLettre(FTexte.at(FPos)))
        ++FPos;
    // FPos is past the whole word already; a word cut to 32 letters matches none of the known
    // ones.
    const QString mot = FTexte.mid(debut, std::min<qsizetype>(FPos - debut, LongueurMotMax));
    std::optional<int> parametre;
    // The number may be absent, which each word treats in its own way: \b alone switches bold on,
    // \b0 switches it off. A minus sign without digits gives 0.
    if (FPos < FTexte.size() && (FTexte.at(FPos) == u'-' || EstChiffre(FTexte.at(FPos)))) {
        const bool negatif = FTexte.at(FPos) == u'-';
        if (negatif)
            ++FPos;
        qint64 v = 0;
        while (FPos < FTexte.size() && EstChiffre(FTexte.at(FPos))) {
            // The ceiling keeps v * 10 within 64 bits however many digits come.
            v = std::min<qint64>(v * 10 + (FTexte.at(FPos).unicode() - u'0'), qint64(1) << 40);
            ++FPos;
        }
        // Half the int range leaves room for the sums, differences and sign changes made later:
        // 99999999999999 becomes 1073741823.
        v = std::clamp<qint64>(negatif ? -v : v, INT_MIN / 2, INT_MAX / 2);
        parametre = int(v);
    }
    // One space ends the word and is not text; a second one is.
    if (FPos < FTexte.size() && FTexte.at(FPos) == u' ')
        ++FPos;
    MotControle(mot, parametre);
}

void TLecture::MotControle(const QString& Mot, std::optional<int> Parametre)
{
    const bool etoile = FEtoile;
    FEtoile = false;
    // Tested before the fallback and the skipped groups: the characters after \binN may include
    // braces and backslashes, which would upset the group count if they were read as RTF.
    if (Mot == u"bin") {
        Binaire(Parametre.value_or(0));
        return;
    }
    if (FRepli > 0) {
        // A control word stands for one fallback character of "\uN".
        --FRepli;
        return;
    }
    // Destinations is not reached from a skipped group, so nothing nested in it can start a new
    // destination.
    if (Etat().Dest == Destination::Sauter)
        return;
    // The text so far keeps the format it was typed in.
    AjouterTexte(QString());
    // Comes before the test of \*, so that a known destination such as \*\bkmkstart is read and
    // only unknown ones are skipped.
    if (Destinations(Mot))
        return;
    if (etoile) {
        // An optional destination this reader does not know.
        AjouterTexte(QString());
        Etat().Dest = Destination::Sauter;
        return;
    }
    const Destination dest = Etat().Dest;
    // In the font table \f chooses the entry being named; elsewhere it chooses the font of the
    // text.
    if (dest == Destination::TableFontes) {
        if (Mot == u"f")
            FFonteEnCours = Parametre.value_or(0);
        return;
    }
    if (dest == Destination::TableCouleurs) {
        if (Mot == u"red")
            FRouge = std::clamp(Parametre.value_or(0), 0, 255);
        else if (Mot == u"green")
            FVert = std::clamp(Parametre.value_or(0), 0, 255);
        else if (Mot == u"blue")
            FBleu = std::clamp(Parametre.value_or(0), 0, 255);
        return;
    }
    if (dest == Destination::Image) {
        Image(Mot, Parametre);
        return;
    }
    // Stands before the test for Texte so that field instructions and bookmark names receive these
    // characters as well.
    if (Mot == u"u") {
        Unicode(Parametre.value_or(0));
        return;
    }
    if (Mot == u"uc") {
        // Belongs to the group, so the former count comes back when the group closes.
        Etat().Uc = std::clamp(Parametre.value_or(1), 0, 10);
        return;
    }
    if (dest != Destination::Texte)
        return;
    // Each of the three returns true when it knows the word, and the first to do so ends the
    // search.
    if (FormatCaractere(Mot, Parametre) || FormatParagraphe(Mot, Parametre) || Tables(Mot, Parametre))
        return;
    // Words that stand for one character. \line becomes U+2028, which breaks the line but stays in
    // the same paragraph.
    static const std::map<QString, QChar> speciaux = {
        {QStringLiteral("tab"), u'\t'},
        {QStringLiteral("line"), QChar(QChar::LineSeparator)},
        {QStringLiteral("emdash"), QChar(0x2014)},
        {QStringLiteral("endash"), QChar(0x2013)},
        {QStringLiteral("bullet"), QChar(0x2022)},
        {QStringLiteral("lquote"), QChar(0x2018)},
        {QStringLiteral("rquote"), QChar(0x2019)},
        {QStringLiteral("ldblquote"), QChar(0x201C)},
        {QStringLiteral("rdblquote"), QChar(0x201D)},
        {QStringLiteral("emspace"), QChar(0x2003)},
        {QStringLiteral("enspace"), QChar(0x2002)},
    };
    if (const auto it = speciaux.find(Mot); it != speciaux.end()) {
        AjouterTexte(QString(it->second));
        return;
    }
    if (Mot == u"par") {
        FinParagraphe();
        return;
    }
    // In "a\page b\par", "a" is closed as a paragraph and the block of "b" gets the page break.
    // With no text before \page, no empty paragraph is added.
    if (Mot == u"page") {
        if (!FAttente.isEmpty() || !FParagraphe.Fragments.empty())
            FinParagraphe();
        FSautPageAttendu = true;
        return;
    }
    // Page values are stored as twips; a negative one becomes 0, the same as not given.
    if (Mot == u"paperw")
        FPage.Largeur = std::max(0, Parametre.value_or(0));
    else if (Mot == u"paperh")
        FPage.Hauteur = std::max(0, Parametre.value_or(0));
    else if (Mot == u"margl")
        FPage.MargeGauche = std::max(0, Parametre.value_or(0));
    else if (Mot == u"margr")
        FPage.MargeDroite = std::max(0, Parametre.value_or(0));
    else if (Mot == u"margt")
        FPage.MargeHaut = std::max(0, Parametre.value_or(0));
    else if (Mot == u"margb")
        FPage.MargeBas = std::max(0, Parametre.value_or(0));
    else if (Mot == u"deff")
        FFonteDefaut = Parametre.value_or(0);
}

// The groups that change where their text goes.
bool TLecture::Destinations(const QString& Mot)
{
    // Their content is left out of the document. \nonshppict repeats a picture in another form,
    // and \listtext and \pntext hold list marks as plain text.
    static const QStringList sautees = {
        QStringLiteral("stylesheet"), QStringLiteral("info"),     QStringLiteral("header"),
        QStringLiteral("headerl"),    QStringLiteral("headerr"),  QStringLiteral("headerf"),
        QStringLiteral("footer"),     QStringLiteral("footerl"),  QStringLiteral("footerr"),
        QStringLiteral("footerf"),    QStringLiteral("footnote"), QStringLiteral("pntext"),
        QStringLiteral("nonshppict"), QStringLiteral("listtext"), QStringLiteral("annotation"),
        QStringLiteral("xe"),         QStringLiteral("tc"),       QStringLiteral("object"),
    };
    TEtatGroupe& e = Etat();
    // The flush has to come before the change, because AjouterTexte throws the waiting text away
    // once the destination is no longer Texte.
    auto changer = [this, &e](Destination D) {
        AjouterTexte(QString());
        e.Dest = D;
    };
    if (Mot == u"fonttbl") {
        changer(Destination::TableFontes);
        FNomFonte.clear();
    } else if (Mot == u"colortbl") {
        changer(Destination::TableCouleurs);
        FCouleurs.clear();
        FRouge = FVert = FBleu = -1;
    } else if (Mot == u"pict") {
        changer(Destination::Image);
        FImage = TImageLue{};
    } else if (Mot == u"shppict") {
        // Word's picture group: read as it stands.
    } else if (Mot == u"field") {
        changer(Destination::Champ);
        // The index of the entry added just below. The nested instruction and result groups
        // inherit it, which ties the two together.
        e.Champ = int(FInstructions.size());
        FInstructions.emplace_back();
    } else if (Mot == u"fldinst") {
        // An instruction counts only directly within a field; elsewhere it is skipped, and so is a
        // result on the next branch.
        changer(e.Dest == Destination::Champ ? Destination::InstructionChamp : Destination::Sauter);
    } else if (Mot == u"fldrslt") {
        changer(e.Dest == Destination::Champ ? Destination::Texte : Destination::Sauter);
        e.DansResultat = true;
    } else if (Mot == u"bkmkstart") {
        changer(Destination::DebutSignet);
        FTexteDestination.clear();
    } else if (Mot == u"bkmkend") {
        changer(Destination::FinSignet);
        FTexteDestination.clear();
    } else if (sautees.contains(Mot)) {
        changer(Destination::Sauter);
    } else {
        return false;
    }
    return true;
}

bool TLecture::FormatCaractere(const QString& Mot, std::optional<int> Parametre)
{
    TEtatCar& c = Etat().Car;
    // A switch without a number is on; only 0 turns it off.
    const bool actif = Parametre.value_or(1) != 0;
    if (Mot == u"plain")
        c = TEtatCar{};
    else if (Mot == u"b")
        c.Gras = actif;
    else if (Mot == u"i")
        c.Italique = actif;
    else if (Mot == u"ul" || Mot == u"uld" || Mot == u"uldb" || Mot == u"ulw" || Mot == u"uldash" || Mot == u"ulth"
             || Mot == u"ulwave")
        c.Souligne = actif;
    else if (Mot == u"ulnone")
        c.Souligne = false;
    else if (Mot == u"strike" || Mot == u"striked")
        c.Barre = actif;
    else if (Mot == u"f")
        c.Fonte = Parametre.value_or(0);
    else if (Mot == u"fs")
        c.DemiPoints = std::clamp(Parametre.value_or(24), 2, 3276);
    else if (Mot == u"cf")
        c.Couleur = std::max(0, Parametre.value_or(0));
    else if (Mot == u"cb" || Mot == u"highlight" || Mot == u"chcbpat")
        c.Fond = std::max(0, Parametre.value_or(0));
    else if (Mot == u"super")
        c.Position = 1;
    else if (Mot == u"sub")
        c.Position = 2;
    else if (Mot == u"nosupersub")
        c.Position = 0;
    else
        return false;
    return true;
}

bool TLecture::FormatParagraphe(const QString& Mot, std::optional<int> Parametre)
{
    TEtatPara& p = Etat().Para;
    // Words without a number read as 0 here; \pagebb needs 1 instead and takes its own default.
    const int v = Parametre.value_or(0);
    if (Mot == u"pard") {
        p = TEtatPara{};
    } else if (Mot == u"ql") {
        p.Alignement = Qt::AlignLeft;
    } else if (Mot == u"qr") {
        p.Alignement = Qt::AlignRight;
    } else if (Mot == u"qc") {
        p.Alignement = Qt::AlignHCenter;
    } else if (Mot == u"qj") {
        p.Alignement = Qt::AlignJustify;
    } else if (Mot == u"li") {
        p.Gauche = v;
    } else if (Mot == u"ri") {
        p.Droite = v;
    } else if (Mot == u"fi") {
        p.PremiereLigne = v;
    } else if (Mot == u"sb") {
        p.Avant = std::max(0, v);
    } else if (Mot == u"sa") {
        p.Apres = std::max(0, v);
    } else if (Mot == u"sl") {
        p.Interligne = v;
    } else if (Mot == u"slmult") {
        p.InterligneMultiple = v != 0;
    } else if (Mot == u"pagebb") {
        p.SautAvant = Parametre.value_or(1) != 0;
    } else if (Mot == u"intbl") {
        // Stays set until \pard or the end of the group.
        p.DansTable = true;
    } else if (Mot == u"tqr") {
        p.TypeTabulation = QTextOption::RightTab;
    } else if (Mot == u"tqc") {
        p.TypeTabulation = QTextOption::CenterTab;
    } else if (Mot == u"tqdec") {
        p.TypeTabulation = QTextOption::DelimiterTab;
    } else if (Mot == u"tx" || Mot == u"tb") {
        // At most 64 stops are kept. A decimal stop aligns on the comma.
        if (p.Tabulations.size() < 64 && v >= 0)
            p.Tabulations.append(QTextOption::Tab(
                Px(v), p.TypeTabulation, p.TypeTabulation == QTextOption::DelimiterTab ? QChar(u',') : QChar()));
        // The kind set before a stop holds for that stop alone.
        p.TypeTabulation = QTextOption::LeftTab;
    } else {
        return false;
    }
    return true;
}

bool TLecture::Tables(const QString& Mot, std::optional<int> Parametre)
{
    const int v = Parametre.value_or(0);
    if (Mot == u"trowd") {
        FLigneDef = TDefinitionLigne{};
    } else if (Mot == u"cellx") {
        // Cells beyond the limit get no entry, but their merge flags are still cleared below so
        // that they do not reach a later cell.
        if (int(FLigneDef.Bords.size()) < ColonnesMax) {
            FLigneDef.Bords.push_back(v);
            FLigneDef.Fusions.push_back(FLigneDef.FusionEnCours);
        }
        FLigneDef.FusionEnCours = 0;
    } else if (Mot == u"clmgf") {
        FLigneDef.FusionEnCours |= fuPremiereH;
    } else if (Mot == u"clmrg") {
        FLigneDef.FusionEnCours |= fuSuiteH;
    } else if (Mot == u"clvmgf") {
        FLigneDef.FusionEnCours |= fuPremiereV;
    } else if (Mot == u"clvmrg") {
        FLigneDef.FusionEnCours |= fuSuiteV;
    } else if (Mot == u"trgaph") {
        FLigneDef.Marge = std::clamp(v, 0, 5000);
    } else if (Mot == u"brdrw") {
        FLigneDef.Bordure = std::clamp(v, 1, 200);
    } else if (Mot == u"brdrs" || Mot == u"brdrth" || Mot == u"brdrdb" || Mot == u"brdrsh") {
        // A line style without a width gives 10 twips. A \brdrw replaces it when it comes later
        // and is kept when it came first.
        if (FLigneDef.Bordure == 0)
            FLigneDef.Bordure = 10;
    } else if (Mot == u"cell" || Mot == u"nestcell") {
        FinCellule();
    } else if (Mot == u"row" || Mot == u"nestrow") {
        FinLigne();
    } else {
        return false;
    }
    return true;
}

// Reads the words of a picture group. A metafile's number is joined to its type, giving
// "wmetafile8" for \wmetafile8; words it does not know are ignored.
bool TLecture::Image(const QString& Mot, std::optional<int> Parametre)
{
    TImageLue& i = *FImage;
    const int v = Parametre.value_or(0);
    if (Mot == u"pngblip" || Mot == u"jpegblip" || Mot == u"emfblip" || Mot == u"macpict" || Mot == u"dibitmap"
        || Mot == u"wbitmap")
        i.Type = Mot;
    else if (Mot == u"wmetafile")
        i.Type = Mot + QString::number(v);
    else if (Mot == u"picw")
        i.Largeur = std::clamp(v, 0, 1000000);
    else if (Mot == u"pich")
        i.Hauteur = std::clamp(v, 0, 1000000);
    else if (Mot == u"picwgoal")
        i.LargeurBut = std::clamp(v, 0, 1000000);
    else if (Mot == u"pichgoal")
        i.HauteurBut = std::clamp(v, 0, 1000000);
    else if (Mot == u"picscalex")
        i.EchelleX = std::clamp(v, 1, 10000);
    else if (Mot == u"picscaley")
        i.EchelleY = std::clamp(v, 1, 10000);
    return true;
}

void TLecture::Caractere(QChar C)
{
    if (FRepli > 0) {
        --FRepli;
        return;
    }
    Recevoir(C);
}

void TLecture::Recevoir(QChar C)
{
    switch (Etat().Dest) {
    case Destination::Texte:
        // Control characters other than the tab are dropped.
        if (C.unicode() >= 0x20 || C == u'\t')
            AjouterTexte(QString(C));
        break;
    case Destination::TableFontes:
        if (C == u';') {
            if (!FNomFonte.trimmed().isEmpty())
                FFontes[FFonteEnCours] = FNomFonte.trimmed();
            FNomFonte.clear();
        } else {
            FNomFonte += C;
        }
        break;
    case Destination::TableCouleurs:
        if (C == u';') {
            // A semicolon without any component is an automatic colour, stored as an empty entry
            // to keep the numbering. ";\red255;" gives an empty entry 0 and red as entry 1, which
            // \cf1 then names.
            if (FRouge < 0 && FVert < 0 && FBleu < 0)
                FCouleurs.emplace_back();
            else
                FCouleurs.emplace_back(QColor(std::max(FRouge, 0), std::max(FVert, 0), std::max(FBleu, 0)));
            FRouge = FVert = FBleu = -1;
        }
        break;
    case Destination::Image:
        // Blanks between the digits are passed over.
        if (ValeurHexa(C) >= 0)
            FImage->Hexa.append(char(C.unicode()));
        break;
    case Destination::InstructionChamp:
        if (Etat().Champ >= 0)
            FInstructions[Etat().Champ] += C;
        break;
    case Destination::DebutSignet:
    case Destination::FinSignet:
        // Longer bookmark names are cut at 256 characters.
        if (FTexteDestination.size() < 256)
            FTexteDestination += C;
        break;
    default: break;
    }
}

void TLecture::Unicode(int Valeur)
{
    // RTF writes these as signed 16-bit numbers: -3913 becomes 61623. What is still out of range
    // becomes the replacement character.
    if (Valeur < 0)
        Valeur += 65536;
    const QChar c = Valeur >= 0 && Valeur <= 0xFFFF ? QChar(char16_t(Valeur)) : QChar(QChar::ReplacementCharacter);
    Recevoir(c);
    FRepli = Etat().Uc;
}

void TLecture::Binaire(int Longueur)
{
    // A negative length reads nothing, and one that is too long stops at the end of the text.
    const qsizetype n = std::clamp<qsizetype>(Longueur, 0, FTexte.size() - FPos);
    if (Etat().Dest == Destination::Image && FImage)
        FImage->Binaire += AnsiEncoder(FTexte.mid(FPos, n));
    FPos += n;
}

// Builds the format from the given state, plus the field of the group on top of the stack and the
// bookmarks in force. FinParagraphe clears those for a moment when it wants a format without them.
QTextCharFormat TLecture::FormatCar(const TEtatCar& E) const
{
    QTextCharFormat f;
    // A number missing from the font table falls back to the default font; when that is missing
    // too, no family is set.
    auto fonte = FFontes.find(E.Fonte >= 0 ? E.Fonte : FFonteDefaut);
    if (fonte == FFontes.end())
        fonte = FFontes.find(FFonteDefaut);
    if (fonte != FFontes.end())
        f.setFontFamilies(QStringList{fonte->second});
    // \fs25 gives 12.5 points.
    f.setFontPointSize(E.DemiPoints / 2.0);
    if (E.Gras)
        f.setFontWeight(QFont::Bold);
    if (E.Italique)
        f.setFontItalic(true);
    if (E.Souligne)
        f.setFontUnderline(true);
    if (E.Barre)
        f.setFontStrikeOut(true);
    auto couleur = [this](int N) -> std::optional<QColor> {
        // Number 0, a number outside the table and an automatic entry leave the colour unset.
        if (N <= 0 || N >= int(FCouleurs.size()))
            return std::nullopt;
        return FCouleurs[N];
    };
    if (const auto c = couleur(E.Couleur))
        f.setForeground(*c);
    if (const auto c = couleur(E.Fond))
        f.setBackground(*c);
    if (E.Position == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (E.Position == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    const TEtatGroupe& g = FPile.back();
    if (g.DansResultat && g.Champ >= 0 && !FInstructions[g.Champ].trimmed().isEmpty())
        f.setProperty(FormatRTF::ProprieteInstructionChamp, FInstructions[g.Champ].trimmed());
    // Bookmarks closed without text are added to the open ones here; AjouterTexte empties that
    // list once a text has taken them.
    const QStringList signets = FSignets + FSignetsVides;
    if (!signets.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorNames(signets);
    }
    return f;
}

QTextBlockFormat TLecture::FormatBloc(const TEtatPara& E) const
{
    QTextBlockFormat b;
    if (E.Alignement != Qt::AlignLeft)
        b.setAlignment(E.Alignement);
    if (E.Gauche != 0)
        b.setLeftMargin(Px(E.Gauche));
    if (E.Droite != 0)
        b.setRightMargin(Px(E.Droite));
    if (E.PremiereLigne != 0)
        b.setTextIndent(Px(E.PremiereLigne));
    if (E.Avant != 0)
        b.setTopMargin(Px(E.Avant));
    if (E.Apres != 0)
        b.setBottomMargin(Px(E.Apres));
    if (E.Interligne != 0) {
        // Multiple spacing counts 240 for a single line: 360 gives 150 percent. Otherwise the
        // value is a height in twips, fixed when negative (-300 gives exactly 20 pixels) and a
        // minimum when positive (300 gives at least 20).
        if (E.InterligneMultiple && E.Interligne > 0)
            b.setLineHeight(E.Interligne * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (E.Interligne < 0)
            b.setLineHeight(Px(-E.Interligne), QTextBlockFormat::FixedHeight);
        else
            b.setLineHeight(Px(E.Interligne), QTextBlockFormat::MinimumHeight);
    }
    if (!E.Tabulations.isEmpty())
        b.setTabPositions(E.Tabulations);
    if (E.SautAvant)
        b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return b;
}

// Text in the current format; an empty text only ends the waiting run, as
// every change of format does.
void TLecture::AjouterTexte(const QString& Texte)
{
    if (Etat().Dest != Destination::Texte) {
        FAttente.clear();
        return;
    }
    if (!Texte.isEmpty()) {
        // Characters only gather here; their format is worked out once for the run, at the flush.
        FAttente += Texte;
        return;
    }
    if (FAttente.isEmpty())
        return;
    // Must come before FSignetsVides is cleared below, since FormatCar puts those names on this
    // text.
    QTextCharFormat f = FormatCar(Etat().Car);
    // Open bookmarks now have text of their own, so FinGroupe will not carry them over to the text
    // after them.
    for (const QString& nom : FSignets) {
        if (!FSignetsPortes.contains(nom))
            FSignetsPortes.append(nom);
    }
    FSignetsVides.clear();
    FEnsembleVides.clear();
    auto& fragments = FParagraphe.Fragments;
    if (!fragments.empty() && !fragments.back().Image && fragments.back().Format == f)
        fragments.back().Texte += FAttente;
    else
        fragments.push_back(TFragment{FAttente, f, false});
    FAttente.clear();
}

void TLecture::AjouterImage(const QTextImageFormat& Format)
{
    // Text read before the picture has to become a fragment first, or it would end up after it.
    AjouterTexte(QString());
    TFragment fragment;
    fragment.Format = Format;
    fragment.Image = true;
    FParagraphe.Fragments.push_back(fragment);
}

void TLecture::FinParagraphe()
{
    AjouterTexte(QString());
    const TEtatGroupe& e = Etat();
    // The paragraph takes the settings in force at its end, not those at its start.
    FParagraphe.Bloc = FormatBloc(e.Para);
    if (FSautPageAttendu)
        FParagraphe.Bloc.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    FSautPageAttendu = false;
    {
        // The paragraph mark takes the format in force, anchors and field aside.
        TEtatGroupe& m = FPile.back();
        // FormatCar reads the bookmarks and the field from the members, so they are set aside,
        // cleared, and put back after the call.
        const QStringList signets = FSignets;
        const QStringList vides = FSignetsVides;
        const bool resultat = m.DansResultat;
        FSignets.clear();
        FSignetsVides.clear();
        m.DansResultat = false;
        FParagraphe.Marque = FormatCar(m.Car);
        FSignets = signets;
        FSignetsVides = vides;
        m.DansResultat = resultat;
    }
    if (e.Para.DansTable) {
        FCellule.Paragraphes.push_back(std::move(FParagraphe));
    } else {
        // Rows still waiting come before this paragraph, so their table is inserted first.
        TerminerTable();
        PoserParagraphe(FCurseur, FParagraphe, FBlocLibre);
        FBlocLibre = false;
    }
    // Also gives the moved paragraph a known, empty state.
    FParagraphe = TParagraphe{};
}

// Writes one paragraph at the cursor. With Premier it fills the block the cursor is in, such as
// the one a new document or table cell already has; otherwise it adds a block.
void TLecture::PoserParagraphe(QTextCursor& Curseur, const TParagraphe& P, bool Premier)
{
    if (Premier) {
        Curseur.setBlockFormat(P.Bloc);
        Curseur.setBlockCharFormat(P.Marque);
    } else {
        Curseur.insertBlock(P.Bloc, P.Marque);
    }
    for (const TFragment& f : P.Fragments) {
        if (f.Image)
            Curseur.insertImage(f.Format.toImageFormat());
        else
            Curseur.insertText(f.Texte, f.Format);
    }
}

void TLecture::FinCellule()
{
    // The cell's mark ends its last paragraph, empty or not.
    Etat().Para.DansTable = true;
    // DansTable was just forced, so the paragraph goes into FCellule even when \intbl is missing.
    // A cell therefore always has at least one paragraph.
    FinParagraphe();
    if (int(FCellules.size()) < ColonnesMax) {
        FCellules.push_back(std::move(FCellule));
    } else {
        auto& derniere = FCellules.back().Paragraphes;
        std::move(FCellule.Paragraphes.begin(), FCellule.Paragraphes.end(), std::back_inserter(derniere));
    }
    FCellule = TCellule{};
}

void TLecture::FinLigne()
{
    AjouterTexte(QString());
    // Text left after the last \cell becomes a cell of its own.
    if (!FParagraphe.Fragments.empty() || !FCellule.Paragraphes.empty())
        FinCellule();
    // A row without cells is dropped, which leaves each row of FLignes with at least one.
    if (FCellules.empty())
        return;
    if (FLignes.empty())
        FDefinitionTable = FLigneDef;
    // The flags are copied, as FLigneDef may serve the next row as well.
    FLignes.push_back(TLigneLue{std::move(FCellules), FLigneDef.Fusions});
    FCellules.clear();
}

// Merged cells: a cell continuing the one on its left or above joins it
// (the continuing cell's own text, empty as a rule, goes into it).
void TLecture::Fusionner(int Ligne, const std::vector<int>& Fusions, int& Restantes)
{
    const int colonnes = int(FLignes[size_t(Ligne)].Cellules.size());
    // A row may hold more cells than its definition has edges; those have no flags.
    auto fusion = [&Fusions](int C) { return C < int(Fusions.size()) ? Fusions[C] : 0; };
    for (int c = 0; c < colonnes && Restantes > 0; ++c) {
        // Vertical merges come first. The rows above are already done, so the cell above may span
        // several rows and columns by now.
        if (fusion(c) & fuSuiteV && Ligne > 0) {
            const QTextTableCell dessus = FTable->cellAt(Ligne - 1, c);
            // Joins only where the cell above starts in this column; the other columns of a wide
            // cell are covered when its first one is merged.
            if (dessus.column() == c && dessus.isValid()) {
                // Takes the whole cell above with it: when that one covers rows 0 and 1 and Ligne
                // is 2, the height is 2 - 0 + 1 = 3 rows.
                FTable->mergeCells(dessus.row(), c, Ligne - dessus.row() + 1, dessus.columnSpan());
                --Restantes;
            }
        }
    }
    for (int c = 0; c < colonnes && Restantes > 0; ++c) {
        if ((fusion(c) & fuSuiteH) || !(fusion(c) & fuPremiereH))
            continue;
        int largeur = 1;
        // Flags of first, continuing, continuing give a width of 3.
        while (c + largeur < colonnes && fusion(c + largeur) & fuSuiteH)
            ++largeur;
        const QTextTableCell cellule = FTable->cellAt(Ligne, c);
        // A cell already taken into the one above reports another row and is left as it is.
        if (largeur > 1 && cellule.row() == Ligne && cellule.column() == c) {
            FTable->mergeCells(Ligne, c, 1, largeur);
            --Restantes;
        }
    }
}

void TLecture::TerminerTable()
{
    if (FLignes.empty())
        return;
    // The table goes after the last paragraph's text; Qt keeps a block
    // before it anyway.
    FBlocLibre = false;
    int colonnes = 0;
    // The longest row sets the number of columns; shorter rows keep empty cells on the right.
    for (const TLigneLue& l : FLignes)
        colonnes = std::max(colonnes, int(l.Cellules.size()));
    const TDefinitionLigne& def = FDefinitionTable;
    QTextTableFormat t;
    t.setBorderCollapse(true);
    t.setCellSpacing(0);
    t.setCellPadding(Px(def.Marge));
    t.setBorder(Px(def.Bordure));
    t.setBorderStyle(def.Bordure > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    QList<QTextLength> largeurs;
    int gauche = 0;
    for (int i = 0; i < int(FLignes.front().Cellules.size()); ++i) {
        // Widths are differences between edges: 2000 and 5000 give columns of 2000 and 3000 twips.
        // A cell without an edge gets 1440, one inch, and edges that do not advance still give 15
        // twips, one pixel.
        const int droite = i < int(def.Bords.size()) ? def.Bords[i] : gauche + 1440;
        largeurs.append(QTextLength(QTextLength::FixedLength, Px(std::max(droite - gauche, 15))));
        gauche = std::max(droite, gauche + 15);
    }
    t.setColumnWidthConstraints(largeurs);
    FTable = FCurseur.insertTable(int(FLignes.size()), colonnes, t);
    for (size_t ligne = 0; ligne < FLignes.size(); ++ligne) {
        const auto& cellules = FLignes[ligne].Cellules;
        for (size_t c = 0; c < cellules.size(); ++c) {
            // A new cell already holds one empty block, which its first paragraph fills.
            QTextCursor curseur = FTable->cellAt(int(ligne), int(c)).firstCursorPosition();
            bool premier = true;
            for (const TParagraphe& p : cellules[c].Paragraphes) {
                PoserParagraphe(curseur, p, premier);
                premier = false;
            }
        }
    }
    // Merging waits until the cells are filled: after a merge, cellAt would return the joined cell
    // for several positions and their paragraphs would overwrite or mix with each other.
    int restantes = FusionsMax;
    for (size_t ligne = 0; ligne < FLignes.size() && restantes > 0; ++ligne)
        Fusionner(int(ligne), FLignes[ligne].Fusions, restantes);
    FLignes.clear();
    FTable = nullptr;
    // The cursor leaves the table for the empty block Qt keeps after it, which the next paragraph
    // fills.
    FCurseur.movePosition(QTextCursor::End);
    FBlocLibre = true;
}

// Decodes the picture, works out the size it is shown at, and adds it to the document as a named
// resource with its source bytes kept on the format.
void TLecture::ImageLue(const TImageLue& I)
{
    QByteArray octets = I.Binaire;
    if (octets.isEmpty()) {
        octets.reserve(I.Hexa.size() / 2);
        // Two digits make a byte; an odd last digit is dropped.
        for (qsizetype k = 0; k + 1 < I.Hexa.size(); k += 2)
            octets.append(char(ValeurHexa(QChar(I.Hexa[k])) * 16 + ValeurHexa(QChar(I.Hexa[k + 1]))));
    }
    QImage image;
    // Only PNG and JPEG are decoded, as the type given in the text says. Other types, and data
    // that fails to load, get the empty frame below.
    const bool lisible = (I.Type == u"pngblip" || I.Type == u"jpegblip")
        && image.loadFromData(octets, I.Type == u"pngblip" ? "PNG" : "JPEG");
    // The size shown: the goal size when given, else the picture's own
    // (pixels for PNG and JPEG, hundredths of millimetres for metafiles).
    double largeur = I.LargeurBut > 0 ? Px(I.LargeurBut) : 0;
    double hauteur = I.HauteurBut > 0 ? Px(I.HauteurBut) : 0;
    if (largeur <= 0)
        largeur = lisible ? image.width() : I.Largeur * 96.0 / 2540.0;
    // A metafile of 2540 units, one inch, is 96 pixels high.
    if (hauteur <= 0)
        hauteur = lisible ? image.height() : I.Hauteur * 96.0 / 2540.0;
    const auto borne = [](int Page, int Defaut) { return Px(std::min(Page > 0 ? Page : Defaut, PageMax)); };
    // A goal of 2880 twips is 192 pixels, and 96 at a scale of 50. The page limit uses the \paperw
    // and \paperh read so far, so values that come after the picture have no effect on it.
    largeur = std::clamp(largeur * I.EchelleX / 100.0, 1.0, borne(FPage.Largeur, PageDefautLargeur));
    hauteur = std::clamp(hauteur * I.EchelleY / 100.0, 1.0, borne(FPage.Hauteur, PageDefautHauteur));

    // The number makes each picture's resource name distinct within this reading.
    const QUrl nom(QStringLiteral("rtf-image:%1").arg(++FNumeroImage));
    QTextImageFormat format;
    format.setName(nom.toString());
    format.setWidth(largeur);
    format.setHeight(hauteur);
    if (lisible) {
        FDoc.addResource(QTextDocument::ImageResource, nom, image);
        format.setProperty(FormatRTF::ProprieteOctetsImage, octets);
    } else {
        // An empty frame, drawn small and stretched to the picture's size
        // where it is shown: nothing in proportion to a size the text gives.
        QImage cadre(16, 16, QImage::Format_ARGB32);
        cadre.fill(Qt::transparent);
        {
            // The painter ends with this inner block, before the image is handed to the document.
            QPainter p(&cadre);
            p.setPen(QColor(128, 128, 128));
            p.drawRect(cadre.rect().adjusted(0, 0, -1, -1));
        }
        FDoc.addResource(QTextDocument::ImageResource, nom, cadre);
        format.setProperty(FormatRTF::ProprieteTypeImage, I.Type.isEmpty() ? QStringLiteral("wmetafile8") : I.Type);
        format.setProperty(FormatRTF::ProprieteDonneesImage, octets);
    }
    // The picture goes where the text of its group goes.
    if (Etat().Dest == Destination::Texte)
        AjouterImage(format);
}

} // namespace

// Replaces the document's content with what the text holds. The start of the text is tested first,
// so a text that is not RTF throws before the document is touched.
TResultatLectureRTF TLecteurRTF::Lire(QTextDocument& Document, const QString& Texte)
{
    if (!Texte.startsWith(QStringLiteral("{\\rtf")))
        throw ERichText(QStringLiteral("Le texte n'est pas au format RTF."));
    // Loading is no edit to undo, and one edit block lets a document that
    // has a layout lay the text out once, at the end, not at every insert.
    const bool annulation = Document.isUndoRedoEnabled();
    Document.setUndoRedoEnabled(false);
    Document.clear();
    QTextCursor bloc(&Document);
    bloc.beginEditBlock();
    // Runs on return and on an exception alike. The edit block is closed before undo goes back to
    // its former setting.
    const auto fin = qScopeGuard([&] {
        bloc.endEditBlock();
        Document.setUndoRedoEnabled(annulation);
    });
    return TLecture(Document, Texte).Executer();
}

TResultatLectureRTF TLecteurRTF::Lire(QTextDocument& Document, const QByteArray& Octets)
{
    // The decoded text is a temporary that lives until the call returns, long enough for
    // TLecture's reference to it.
    return Lire(Document, AnsiDecoder(Octets));
}
