/*
 * Shows a template file's header and records as JSON, or writes them back without going through
 * components. The dump is driven by tables: Champs gives the field list for a record type, Objet
 * walks it, and Valeur reads each field from the buffer at its offset according to its genre. The
 * offsets describe the current record layout, so they have to move with it. The name lists are
 * indexed by stored values, which makes their order part of the format.
 */
#include "reports/veqtool/CommandesVEQ.h"

#include "foundation/runtime/Exception.h"
#include "reports/engine/FichierVEQ.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <vector>

namespace {

// How the bytes at an offset are read. The tables show the sizes: a Rect takes 16 bytes, an Entier
// 4, a Booleen, Octet or Enum 1, a Fonte 42.
enum class TGenre
{
    Rect,
    Entier,
    Booleen,
    Octet,
    Mot,
    Enum,
    // Takes Capacite + 1 bytes, the first being the length: a capacity of 64 at offset 16 puts the
    // next field at 81.
    Chaine,
    Fonte,
    // Formule and Series are read through their record class, which knows their layout; the offset
    // in the table is not used for them.
    Formule,
    Series,
    // Raw bytes with no length byte: Capacite is the exact size.
    Bloc
};

// One field of a record. The name becomes the JSON key, so it must be unique within a list, or the
// later field replaces the earlier one.
struct TChamp
{
    const char* Nom;
    int Offset;
    TGenre Genre;
    // Enumerations pass 0 here merely to reach Noms; their reading ignores it.
    int Capacite = 255;                // short strings and blocks
    // Required for TGenre::Enum, where it is dereferenced without a test. It points to the
    // constant lists below, which live as long as the program.
    const QStringList* Noms = nullptr; // enumerations
};

// Indexed by the record's type in DumpVEQ, without the fallback to a number that Nom gives, so
// each TTypeEnreg value needs its name at its own position.
const QStringList NomsTypesEnreg = {"teIndefini", "teLabel",      "teShape",      "teImage",  "teXLabel",
                                    "teBande",    "teRubrique",   "teRupture",    "teCalcul", "teChart",
                                    "teSysteme",  "teLabelCourt", "teCalculDyna", "teDyna",   "teCommentaire",
                                    "teLigneDer", "teBouton",     "teOle"};
// In this list and those after it, a name's position is the byte stored in the file. Add new names
// at the end: one inserted in the middle would rename every value after it.
const QStringList NomsTypeAcces = {"taNormal", "taEnreg", "taCommentaire"};
const QStringList NomsOrientation = {"poPortrait", "poLandscape"};
const QStringList NomsAlignement = {"taLeftJustify", "taRightJustify", "taCenter"};
// 24 names, for bytes 0 to 23; a byte of 24 would be shown as the number 24.
const QStringList NomsStyles = {"esAucun",  "esFDP",     "esTitre",   "esTitre1",  "esTitre2",  "esTitre3",
                                "esTitre4", "esTitre5",  "esTexte1",  "esTexte2",  "esTexte3",  "esTexte4",
                                "esTexte5", "esNombre1", "esNombre2", "esNombre3", "esNombre4", "esNombre5",
                                "esForme1", "esForme2",  "esForme3",  "esForme4",  "esForme5",  "esCommentaire"};
const QStringList NomsFigures = {"cstRectangle", "cstRoundRect", "cstEllipse", "cstVGLigne", "cstVDLigne",
                                 "cstHHLigne",   "cstHBLigne",   "cstGDLigne", "cstDGLigne", "cstHGArc",
                                 "cstHDArc",     "cstBDArc",     "cstBGArc",   "cstPoints"};
const QStringList NomsTypesBande = {"tbFDP",          "tbHautDePage", "tbDetail",         "tbBasDePage",
                                    "tbDebutRupture", "tbFinRupture", "tbComplementaire", "tbEnfant"};
const QStringList NomsTypesChamp = {"tcAlphaNum",
                                    "tcNumerique",
                                    "tcMonnetaire",
                                    "tcPourcentage",
                                    "tcMonnetaireSansZeroEtCts",
                                    "tcMonnetaireSansZero",
                                    "tc4Decimales",
                                    "tcMonnetaireSansCts",
                                    "tcMonnetaireCpt",
                                    "tcMonnetaireSansZeroEtCtsCpt",
                                    "tcMonnetaireSansZeroCpt",
                                    "tcMonnetaireSansCtsCpt",
                                    "tcPersonnalise",
                                    "tcDate1",
                                    "tcDate2",
                                    "tc4DecimalesSansZeros",
                                    "tc3DecimalesSansZeros",
                                    "tc5Decimales"};
const QStringList NomsNiveauTab = {"ntDispo", "ntInter", "ntModif"};
const QStringList NomsTypeCalcul = {"tcAucun", "tcSomme", "tcDifference"};
const QStringList NomsBrosses = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                 "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};

// Start of the long label records. The font at 278 takes 42 bytes, so what each type adds begins
// at 320.
std::vector<TChamp> ChampsLabelCommuns()
{
    return {{"_BoundsRect", 0, TGenre::Rect},       {"_Caption", 16, TGenre::Chaine},
            {"_Transparent", 272, TGenre::Booleen}, {"_AutoSize", 273, TGenre::Booleen},
            {"_Color", 274, TGenre::Entier},        {"_Fonte", 278, TGenre::Fonte}};
}

// Ends with the style byte at 30; teCommentaire carries on from 31.
std::vector<TChamp> ChampsShape()
{
    return {{"_BoundsRect", 0, TGenre::Rect},
            {"_BrushStyle", 16, TGenre::Enum, 0, &NomsBrosses},
            {"_Contour", 17, TGenre::Entier},
            {"_Color", 21, TGenre::Entier},
            {"_Figure", 25, TGenre::Enum, 0, &NomsFigures},
            {"_PenColor", 26, TGenre::Entier},
            {"_AncreStyle", 30, TGenre::Enum, 0, &NomsStyles}};
}

// The name at 25 takes 65 bytes, so the fields of teRupture begin at 90.
std::vector<TChamp> ChampsBande()
{
    return {{"_BoundsRect", 0, TGenre::Rect},
            {"_Color", 16, TGenre::Entier},
            {"_TypeBande", 20, TGenre::Enum, 0, &NomsTypesBande},
            {"_CodeEnreg", 21, TGenre::Entier},
            {"_Nom", 25, TGenre::Chaine, 64}};
}

void Ajouter(std::vector<TChamp>& A, std::initializer_list<TChamp> B)
{
    A.insert(A.end(), B);
}

// The fields of each record type in file order.
std::vector<TChamp> Champs(TTypeEnreg Type)
{
    std::vector<TChamp> c;
    // No default: a type added to TTypeEnreg needs its own case, or its record is dumped with no
    // fields.
    switch (Type) {
    case teLabel:
    case teRubrique:
    case teCalcul:
    case teSysteme:
    case teCalculDyna:
    case teDyna:
        c = ChampsLabelCommuns();
        Ajouter(c,
                {{"_Alignment", 320, TGenre::Enum, 0, &NomsAlignement},
                 {"_AncreStyle", 321, TGenre::Enum, 0, &NomsStyles}});
        // A plain label ends at the style byte, 321; the code and formats that follow belong to
        // the field types.
        if (Type == teLabel)
            break;
        // The code takes 129 bytes (322 to 450) and the personal format 33 (452 to 484), which
        // leaves 485 for the last byte common to these types.
        Ajouter(c,
                {{"_Code", 322, TGenre::Chaine, 128},
                 {"_TypeChamp", 451, TGenre::Enum, 0, &NomsTypesChamp},
                 {"_FormatPerso", 452, TGenre::Chaine, 32},
                 {"_NiveauTab", 485, TGenre::Enum, 0, &NomsNiveauTab}});
        // Byte 486 depends on the type: a size for teRubrique, the kind of calculation for
        // teCalcul and teCalculDyna. teSysteme and teDyna list nothing there.
        if (Type == teRubrique)
            Ajouter(c, {{"_TailleChamp", 486, TGenre::Octet}});
        if (Type == teCalcul || Type == teCalculDyna)
            Ajouter(c, {{"_TypeCalcul", 486, TGenre::Enum, 0, &NomsTypeCalcul}, {"_Formule", 487, TGenre::Formule}});
        // The formula area runs from 487 to 998, 512 bytes, before this name.
        if (Type == teCalculDyna)
            Ajouter(c, {{"_ChampFusion", 999, TGenre::Chaine, 64}});
        break;
    case teXLabel:
        c = ChampsLabelCommuns();
        // Parts from teLabel at 320: the angle is a four-byte integer, which pushes the style to
        // 324.
        Ajouter(c, {{"_Angle", 320, TGenre::Entier}, {"_AncreStyle", 324, TGenre::Enum, 0, &NomsStyles}});
        break;
    case teShape:
    case teLigneDer: c = ChampsShape(); break;
    case teCommentaire:
        c = ChampsShape();
        // Font at 31 (42 bytes), then two texts of 256 bytes at 73 and 329, hence the alignment at
        // 585.
        Ajouter(c,
                {{"_Fonte", 31, TGenre::Fonte},
                 {"_Chemin", 73, TGenre::Chaine},
                 {"_Fichier", 329, TGenre::Chaine},
                 {"_Alignment", 585, TGenre::Enum, 0, &NomsAlignement}});
        break;
    case teImage:
        c = {{"_BoundsRect", 0, TGenre::Rect},
             {"_Fichier", 16, TGenre::Chaine},
             {"_AncreStyle", 272, TGenre::Enum, 0, &NomsStyles},
             {"_Transparence", 273, TGenre::Booleen}};
        break;
    case teOle:
        c = {{"_BoundsRect", 0, TGenre::Rect},
             {"_Fichier", 16, TGenre::Chaine},
             {"_AncreStyle", 272, TGenre::Enum, 0, &NomsStyles},
             {"_AutoSize", 274, TGenre::Booleen}};
        break;
    case teBande: c = ChampsBande(); break;
    case teRupture:
        c = ChampsBande();
        Ajouter(c,
                {{"_NouvellePage", 90, TGenre::Booleen},
                 {"_LectureAvance", 91, TGenre::Booleen},
                 {"_ChampRupture", 92, TGenre::Chaine, 128}});
        break;
    case teChart:
        c = {{"_BoundsRect", 0, TGenre::Rect},    {"_Pourcentage3D", 16, TGenre::Entier},
             {"_CouleurMur", 20, TGenre::Entier}, {"_CouleurFond", 24, TGenre::Entier},
             {"_Titre", 28, TGenre::Chaine},      {"_AncreStyle", 284, TGenre::Enum, 0, &NomsStyles},
             {"_Legende", 285, TGenre::Booleen},  {"_Series", 286, TGenre::Series}};
        break;
    // Same fields as teLabel, but the caption holds 64 characters instead of 255, so everything
    // after it sits 191 bytes earlier: the colour is at 83, not 274.
    case teLabelCourt:
        c = {{"_BoundsRect", 0, TGenre::Rect},
             {"_Caption", 16, TGenre::Chaine, 64},
             {"_Transparent", 81, TGenre::Booleen},
             {"_AutoSize", 82, TGenre::Booleen},
             {"_Color", 83, TGenre::Entier},
             {"_Fonte", 87, TGenre::Fonte},
             {"_Alignment", 129, TGenre::Enum, 0, &NomsAlignement},
             {"_AncreStyle", 130, TGenre::Enum, 0, &NomsStyles}};
        break;
    case teBouton:
        c = {{"_BoundsRect", 0, TGenre::Rect},
             {"_Caption", 16, TGenre::Chaine, 64},
             {"_Instructions", 81, TGenre::Chaine},
             {"_AncreStyle", 337, TGenre::Enum, 0, &NomsStyles}};
        break;
    // Gives an empty list, so the record still appears in the dump, with its type and offset but
    // empty fields.
    case teIndefini: break;
    }
    return c;
}

QJsonValue Nom(const QStringList& Noms, int Valeur)
{
    // A value past the end of the list is shown as its number, so an unexpected byte stays
    // visible: for NomsOrientation 1 gives poLandscape and 5 gives 5. The caller passes a byte, so
    // there is no negative case to test.
    return Valeur < Noms.size() ? QJsonValue(Noms.at(Valeur)) : QJsonValue(Valeur);
}

QJsonValue Valeur(const TTamponVEQ& B, const TChamp& C)
{
    switch (C.Genre) {
    case TGenre::Rect: {
        const TRectVEQ r = B.Rect(C.Offset);
        return QJsonArray{r.Left, r.Top, r.Right, r.Bottom};
    }
    case TGenre::Entier: return B.Entier(C.Offset);
    case TGenre::Booleen: return B.Booleen(C.Offset);
    case TGenre::Octet: return B.Octet(C.Offset);
    case TGenre::Mot: return B.Mot(C.Offset);
    case TGenre::Enum: return Nom(*C.Noms, B.Octet(C.Offset));
    case TGenre::Chaine: return B.Chaine(C.Offset, C.Capacite);
    case TGenre::Fonte: {
        const TEnregFonte f = B.Fonte(C.Offset);
        static const QStringList styles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
        QJsonArray s;
        // Bit i stands for style i: a Style of 5 (1 + 4) gives fsBold and fsUnderline. Bits above
        // the fourth are not shown.
        for (int i = 0; i < styles.size(); ++i)
            if (f.Style & (1 << i))
                s.append(styles.at(i));
        return QJsonObject{{"_Style", s}, {"_Name", f.Name}, {"_Size", f.Size}, {"_Color", f.Color}};
    }
    // This cast and the next are valid only when the buffer is a record. Entete's list must
    // therefore never hold a Formule or Series field, as its buffer is a header.
    case TGenre::Formule: return TEnregChampDyna(static_cast<const TEnregVEQ&>(B)).Formule();
    case TGenre::Series: return TEnregChart(static_cast<const TEnregVEQ&>(B)).Series();
    // Two hexadecimal digits a byte: the 42 bytes of _Filler give 84.
    case TGenre::Bloc: return QString::fromLatin1(B.Bloc(C.Offset, C.Capacite).toHex());
    }
    return {};
}

// Works for the header and the records alike. QJsonObject keeps its keys sorted, so the output is
// ordered by name, not by offset as in the list.
QJsonObject Objet(const TTamponVEQ& B, const std::vector<TChamp>& Liste)
{
    QJsonObject o;
    for (const TChamp& c : Liste)
        o.insert(QString::fromLatin1(c.Nom), Valeur(B, c));
    return o;
}

QJsonObject Entete(const TEnregHeader& H)
{
    // The list goes from 67 + 65 = 132 straight to 197: the bytes between have no entry here, so
    // that a dump does not pass over them in silence is left to the key added below.
    const std::vector<TChamp> champs = {{"_TypeAcces", 0, TGenre::Enum, 0, &NomsTypeAcces},
                                        {"_UtiliserMDP", 1, TGenre::Booleen},
                                        {"_NomEtat", 2, TGenre::Chaine, 64},
                                        {"_Auteur", 67, TGenre::Chaine, 64},
                                        {"_Commentaires", 197, TGenre::Chaine},
                                        {"_Alias", 453, TGenre::Chaine},
                                        {"_Table", 709, TGenre::Chaine},
                                        {"_CheminCom", 965, TGenre::Chaine},
                                        {"_FichierCom", 1221, TGenre::Chaine},
                                        {"_Filler", 1477, TGenre::Bloc, 42},
                                        {"_Orientation", 1519, TGenre::Enum, 0, &NomsOrientation},
                                        {"_TailleGrille", 1520, TGenre::Mot}};
    // The password is added apart from the table, so its stored text never goes through Valeur. An
    // empty value still tells a template without a password from one that has it.
    QJsonObject o = Objet(H, champs);
    // Scrambled only: shown masked.
    o.insert(QStringLiteral("_MDP"), H.MDP().isEmpty() ? QString() : QStringLiteral("****"));
    return o;
}

// Kept apart from file errors, which come from the reading and writing functions; main handles
// them all the same way, with exit code 1.
class EUsageVEQ : public Exception
{
public:
    using Exception::Exception;
};

} // namespace

int DumpVEQ(const QStringList& Arguments)
{
    if (Arguments.size() != 1)
        throw EUsageVEQ(QStringLiteral("Usage : veqtool dump FICHIER"));
    const TContenuVEQ c = LireFichierVEQ(Arguments.at(0));
    QJsonArray enregs;
    // By index because Enregs and Positions run in parallel: entry i of one belongs to entry i of
    // the other.
    for (std::size_t i = 0; i < c.Enregs.size(); ++i) {
        const TEnregVEQ& e = c.Enregs[i];
        enregs.append(QJsonObject{
            {"type", NomsTypesEnreg.at(e.Type())}, {"offset", c.Positions[i]}, {"fields", Objet(e, Champs(e.Type()))}});
    }
    const QJsonObject racine{{"version", c.Version}, {"header", Entete(c.Header)}, {"records", enregs}};
    // The whole text is built before anything is written, so a file that cannot be read leaves the
    // standard output empty.
    const QByteArray json = QJsonDocument(racine).toJson(QJsonDocument::Indented);
    // Written as bytes with their length: toJson gives UTF-8, which thus reaches the output
    // without passing through the local encoding.
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    return 0;
}

int RoundtripVEQ(const QStringList& Arguments)
{
    if (Arguments.size() != 2)
        throw EUsageVEQ(QStringLiteral("Usage : veqtool roundtrip-enregistrements ENTREE SORTIE"));
    const TContenuVEQ c = LireFichierVEQ(Arguments.at(0));
    // Only the header and the records are handed over. The version and positions read from IN are
    // not, so they have no effect on OUT.
    EcrireFichierVEQ(Arguments.at(1), c.Header, c.Enregs);
    return 0;
}
