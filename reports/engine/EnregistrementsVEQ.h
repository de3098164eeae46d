#pragma once
// The records of a band-report template file (".veq") kept as their bytes.
// A record is a fixed-size buffer read from or written to the file as it
// is; the accessors read and write its fields at their offsets, so a record
// read and written back unchanged keeps every byte, the slack after a short
// string's text and the reserved byte of a linked document included.
//
// Texts are one byte per character in the ANSI code page (1252). Writing a
// text longer than 255 characters raises EQELException
// ("QELChaine.ConvertirEnShortString()"); a text that fits 255 but not its
// field is cut to the field.

#include "data/datasets/Field.h"

#include <QByteArray>
#include <QString>

enum TTypeEnreg : quint8
{
    teIndefini,
    teLabel,
    teShape,
    teImage,
    teXLabel,
    teBande,
    teRubrique,
    teRupture,
    teCalcul,
    teChart,
    teSysteme,
    teLabelCourt,
    teCalculDyna,
    teDyna,
    teCommentaire,
    teLigneDer,
    teBouton,
    teOle
};
inline constexpr int TypeEnregMax = teOle;

enum TTypeAcces : quint8
{
    taNormal,
    taEnreg,
    taCommentaire
};

// Style anchors: the components a style file may restyle.
enum TEltStyle : quint8
{
    esAucun,
    esFDP,
    esTitre,
    esTitre1,
    esTitre2,
    esTitre3,
    esTitre4,
    esTitre5,
    esTexte1,
    esTexte2,
    esTexte3,
    esTexte4,
    esTexte5,
    esNombre1,
    esNombre2,
    esNombre3,
    esNombre4,
    esNombre5,
    esForme1,
    esForme2,
    esForme3,
    esForme4,
    esForme5,
    esCommentaire
};

enum TCShapeType : quint8
{
    cstRectangle,
    cstRoundRect,
    cstEllipse,
    cstVGLigne,
    cstVDLigne,
    cstHHLigne,
    cstHBLigne,
    cstGDLigne,
    cstDGLigne,
    cstHGArc,
    cstHDArc,
    cstBDArc,
    cstBGArc,
    cstPoints
};

enum TTypeBande : quint8
{
    tbFDP,
    tbHautDePage,
    tbDetail,
    tbBasDePage,
    tbDebutRupture,
    tbFinRupture,
    tbComplementaire,
    tbEnfant
};

// Display format of a dynamic value, numbered as the current files store it.
enum TTypeChamp : quint8
{
    tcAlphaNum,
    tcNumerique,
    tcMonnetaire,
    tcPourcentage,
    tcMonnetaireSansZeroEtCts,
    tcMonnetaireSansZero,
    tc4Decimales,
    tcMonnetaireSansCts,
    tcMonnetaireCpt,
    tcMonnetaireSansZeroEtCtsCpt,
    tcMonnetaireSansZeroCpt,
    tcMonnetaireSansCtsCpt,
    tcPersonnalise,
    tcDate1,
    tcDate2,
    tc4DecimalesSansZeros,
    tc3DecimalesSansZeros,
    tc5Decimales
};

enum TNiveauTab : quint8
{
    ntDispo,
    ntInter,
    ntModif
};

enum TTypeCalcul : quint8
{
    tcAucun,
    tcSomme,
    tcDifference
};

// Font style set as stored: bit 0 bold, 1 italic, 2 underline, 3 strike-out.
using TFontStyles = quint8;
inline constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

// A bounds rectangle of the design page (right and bottom excluded).
struct TRectVEQ
{
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    bool operator==(const TRectVEQ&) const = default;
};

// TEnregFonte, 42 bytes.
struct TEnregFonte
{
    static constexpr int Taille = 42;
    TFontStyles Style = 0;
    QString Name;
    qint32 Size = 0;
    qint32 Color = 0;
};

// A packed buffer with its field accessors (offsets from its start).
class TTamponVEQ
{
public:
    explicit TTamponVEQ(int Taille) : FOctets(Taille, '\0') { }
    explicit TTamponVEQ(QByteArray Octets) : FOctets(std::move(Octets)) { }

    const QByteArray& Octets() const { return FOctets; }
    int Taille() const { return static_cast<int>(FOctets.size()); }

    quint8 Octet(int Offset) const;
    void SetOctet(int Offset, quint8 Valeur);
    bool Booleen(int Offset) const { return Octet(Offset) != 0; }
    void SetBooleen(int Offset, bool Valeur) { SetOctet(Offset, Valeur ? 1 : 0); }
    qint32 Entier(int Offset) const;
    void SetEntier(int Offset, qint32 Valeur);
    quint16 Mot(int Offset) const;
    void SetMot(int Offset, quint16 Valeur);
    TRectVEQ Rect(int Offset) const;
    void SetRect(int Offset, const TRectVEQ& R);
    // A short string of the given capacity (the length byte is read no
    // further than the capacity). The bytes after the text are left as
    // they are.
    QString Chaine(int Offset, int Capacite = 255) const;
    void SetChaine(int Offset, int Capacite, const QString& Texte);
    TEnregFonte Fonte(int Offset) const;
    void SetFonte(int Offset, const TEnregFonte& F);
    QByteArray Bloc(int Offset, int Taille) const { return FOctets.mid(Offset, Taille); }
    void SetBloc(int Offset, const QByteArray& Octets);

private:
    QByteArray FOctets;
};

// TEnregHeader: the 1522 bytes after the prefix.
class TEnregHeader : public TTamponVEQ
{
public:
    static constexpr int Taille = 1522;
    static constexpr int TailleAncienne = 1523; // versions up to 4

    TEnregHeader() : TTamponVEQ(Taille) { }
    explicit TEnregHeader(QByteArray Octets) : TTamponVEQ(std::move(Octets)) { }

    TTypeAcces TypeAcces() const { return static_cast<TTypeAcces>(Octet(0)); }
    void SetTypeAcces(TTypeAcces T) { SetOctet(0, T); }
    bool UtiliserMDP() const { return Booleen(1); }
    void SetUtiliserMDP(bool B) { SetBooleen(1, B); }
    QString NomEtat() const { return Chaine(2, 64); }
    void SetNomEtat(const QString& S) { SetChaine(2, 64, S); }
    QString Auteur() const { return Chaine(67, 64); }
    void SetAuteur(const QString& S) { SetChaine(67, 64, S); }
    // The password as stored (scrambled by MasquerMotDePasse).
    QString MDP() const { return Chaine(132, 64); }
    void SetMDP(const QString& S) { SetChaine(132, 64, S); }
    QString Commentaires() const { return Chaine(197); }
    void SetCommentaires(const QString& S) { SetChaine(197, 255, S); }
    QString Alias() const { return Chaine(453); }
    void SetAlias(const QString& S) { SetChaine(453, 255, S); }
    QString Table() const { return Chaine(709); }
    void SetTable(const QString& S) { SetChaine(709, 255, S); }
    QString CheminCom() const { return Chaine(965); }
    void SetCheminCom(const QString& S) { SetChaine(965, 255, S); }
    QString FichierCom() const { return Chaine(1221); }
    void SetFichierCom(const QString& S) { SetChaine(1221, 255, S); }
    QByteArray Filler() const { return Bloc(1477, 42); }
    // 0 portrait, 1 landscape.
    quint8 Orientation() const { return Octet(1519); }
    void SetOrientation(quint8 O) { SetOctet(1519, O); }
    quint16 TailleGrille() const { return Mot(1520); }
    void SetTailleGrille(quint16 T) { SetMot(1520, T); }
};

// One component record of the current layout, with its type.
class TEnregVEQ : public TTamponVEQ
{
public:
    // A record of that type, every byte zero.
    explicit TEnregVEQ(TTypeEnreg Type);
    // The bytes must be the type's current size.
    TEnregVEQ(TTypeEnreg Type, QByteArray Octets);

    TTypeEnreg Type() const { return FType; }
    // Size of the type's current record; 0 for teIndefini and unknown types.
    static int TailleEnreg(TTypeEnreg Type);

    // Fields shared by every type: the bounds at 0.
    TRectVEQ BoundsRect() const { return Rect(0); }
    void SetBoundsRect(const TRectVEQ& R) { SetRect(0, R); }

private:
    TTypeEnreg FType;
};

// The label part (types 1, 6, 8, 10, 12, 13) and the angled label (4)
// share the fields up to offset 319.
class TEnregLabel : public TEnregVEQ
{
public:
    explicit TEnregLabel(TTypeEnreg Type = teLabel) : TEnregVEQ(Type) { }
    explicit TEnregLabel(const TEnregVEQ& E) : TEnregVEQ(E) { }

    QString Caption() const { return Chaine(16); }
    void SetCaption(const QString& S) { SetChaine(16, 255, S); }
    bool Transparent() const { return Booleen(272); }
    void SetTransparent(bool B) { SetBooleen(272, B); }
    bool AutoSize() const { return Booleen(273); }
    void SetAutoSize(bool B) { SetBooleen(273, B); }
    qint32 Color() const { return Entier(274); }
    void SetColor(qint32 C) { SetEntier(274, C); }
    TEnregFonte Fonte() const { return TTamponVEQ::Fonte(278); }
    void SetFonte(const TEnregFonte& F) { TTamponVEQ::SetFonte(278, F); }
    // Not for teXLabel, whose angle stands at 320.
    TAlignment Alignment() const { return static_cast<TAlignment>(Octet(320)); }
    void SetAlignment(TAlignment A) { SetOctet(320, static_cast<quint8>(A)); }
    TEltStyle AncreStyle() const { return static_cast<TEltStyle>(Octet(Type() == teXLabel ? 324 : 321)); }
    void SetAncreStyle(TEltStyle E) { SetOctet(Type() == teXLabel ? 324 : 321, E); }
    qint32 Angle() const { return Entier(320); } // teXLabel
    void SetAngle(qint32 A) { SetEntier(320, A); }
};

// Dynamic fields (10, 13) and the fields built on them (6, 8, 12).
class TEnregChampDyna : public TEnregLabel
{
public:
    static constexpr int LongueurFormule = 512;

    explicit TEnregChampDyna(TTypeEnreg Type = teDyna) : TEnregLabel(Type) { }
    explicit TEnregChampDyna(const TEnregVEQ& E) : TEnregLabel(E) { }

    QString Code() const { return Chaine(322, 128); }
    void SetCode(const QString& S) { SetChaine(322, 128, S); }
    quint8 TypeChamp() const { return Octet(451); }
    void SetTypeChamp(quint8 T) { SetOctet(451, T); }
    QString FormatPerso() const { return Chaine(452, 32); }
    void SetFormatPerso(const QString& S) { SetChaine(452, 32, S); }
    TNiveauTab NiveauTab() const { return static_cast<TNiveauTab>(Octet(485)); }
    void SetNiveauTab(TNiveauTab N) { SetOctet(485, N); }
    // teRubrique
    quint8 TailleChamp() const { return Octet(486); }
    void SetTailleChamp(quint8 T) { SetOctet(486, T); }
    // teCalcul, teCalculDyna
    TTypeCalcul TypeCalcul() const { return static_cast<TTypeCalcul>(Octet(486)); }
    void SetTypeCalcul(TTypeCalcul T) { SetOctet(486, T); }
    // Stored upper case, the low 8 bits of each character, zero-padded;
    // longer than 512 characters: EMoteurImpression "Formule mathématique
    // trop longue [code]".
    QString Formule() const;
    void SetFormule(const QString& Formule);
    // teCalculDyna
    QString ChampFusion() const { return Chaine(999, 64); }
    void SetChampFusion(const QString& S) { SetChaine(999, 64, S); }
};

// Shapes (2), derived lines (15) and the shape part of comment zones (14).
class TEnregShape : public TEnregVEQ
{
public:
    explicit TEnregShape(TTypeEnreg Type = teShape) : TEnregVEQ(Type) { }
    explicit TEnregShape(const TEnregVEQ& E) : TEnregVEQ(E) { }

    quint8 BrushStyle() const { return Octet(16); }
    void SetBrushStyle(quint8 B) { SetOctet(16, B); }
    qint32 Contour() const { return Entier(17); }
    void SetContour(qint32 C) { SetEntier(17, C); }
    qint32 Color() const { return Entier(21); }
    void SetColor(qint32 C) { SetEntier(21, C); }
    TCShapeType Figure() const { return static_cast<TCShapeType>(Octet(25)); }
    void SetFigure(TCShapeType F) { SetOctet(25, F); }
    qint32 PenColor() const { return Entier(26); }
    void SetPenColor(qint32 C) { SetEntier(26, C); }
    TEltStyle AncreStyle() const { return static_cast<TEltStyle>(Octet(30)); }
    void SetAncreStyle(TEltStyle E) { SetOctet(30, E); }
    // teCommentaire
    TEnregFonte Fonte() const { return TTamponVEQ::Fonte(31); }
    void SetFonte(const TEnregFonte& F) { TTamponVEQ::SetFonte(31, F); }
    QString Chemin() const { return Chaine(73); }
    void SetChemin(const QString& S) { SetChaine(73, 255, S); }
    QString Fichier() const { return Chaine(329); }
    void SetFichier(const QString& S) { SetChaine(329, 255, S); }
    TAlignment Alignment() const { return static_cast<TAlignment>(Octet(585)); }
    void SetAlignment(TAlignment A) { SetOctet(585, static_cast<quint8>(A)); }
};

// Bands (5) and breaks (7).
class TEnregBande : public TEnregVEQ
{
public:
    explicit TEnregBande(TTypeEnreg Type = teBande) : TEnregVEQ(Type) { }
    explicit TEnregBande(const TEnregVEQ& E) : TEnregVEQ(E) { }

    qint32 Color() const { return Entier(16); }
    void SetColor(qint32 C) { SetEntier(16, C); }
    TTypeBande TypeBande() const { return static_cast<TTypeBande>(Octet(20)); }
    void SetTypeBande(TTypeBande T) { SetOctet(20, T); }
    qint32 CodeEnreg() const { return Entier(21); }
    void SetCodeEnreg(qint32 C) { SetEntier(21, C); }
    QString Nom() const { return Chaine(25, 64); }
    void SetNom(const QString& S) { SetChaine(25, 64, S); }
    // teRupture
    bool NouvellePage() const { return Booleen(90); }
    void SetNouvellePage(bool B) { SetBooleen(90, B); }
    bool LectureAvance() const { return Booleen(91); }
    void SetLectureAvance(bool B) { SetBooleen(91, B); }
    QString ChampRupture() const { return Chaine(92, 128); }
    void SetChampRupture(const QString& S) { SetChaine(92, 128, S); }
};

// Pictures (3) and linked documents (17).
class TEnregImage : public TEnregVEQ
{
public:
    explicit TEnregImage(TTypeEnreg Type = teImage) : TEnregVEQ(Type) { }
    explicit TEnregImage(const TEnregVEQ& E) : TEnregVEQ(E) { }

    QString Fichier() const { return Chaine(16); }
    void SetFichier(const QString& S) { SetChaine(16, 255, S); }
    TEltStyle AncreStyle() const { return static_cast<TEltStyle>(Octet(272)); }
    void SetAncreStyle(TEltStyle E) { SetOctet(272, E); }
    bool Transparence() const { return Booleen(273); } // teImage
    void SetTransparence(bool B) { SetBooleen(273, B); }
    bool AutoSize() const { return Booleen(274); } // teOle
    void SetAutoSize(bool B) { SetBooleen(274, B); }
};

class TEnregChart : public TEnregVEQ
{
public:
    static constexpr int TailleSeries = 4096;

    TEnregChart() : TEnregVEQ(teChart) { }
    explicit TEnregChart(const TEnregVEQ& E) : TEnregVEQ(E) { }

    qint32 Pourcentage3D() const { return Entier(16); }
    void SetPourcentage3D(qint32 P) { SetEntier(16, P); }
    qint32 CouleurMur() const { return Entier(20); }
    void SetCouleurMur(qint32 C) { SetEntier(20, C); }
    qint32 CouleurFond() const { return Entier(24); }
    void SetCouleurFond(qint32 C) { SetEntier(24, C); }
    QString Titre() const { return Chaine(28); }
    void SetTitre(const QString& S) { SetChaine(28, 255, S); }
    TEltStyle AncreStyle() const { return static_cast<TEltStyle>(Octet(284)); }
    void SetAncreStyle(TEltStyle E) { SetOctet(284, E); }
    bool Legende() const { return Booleen(285); }
    void SetLegende(bool B) { SetBooleen(285, B); }
    // The series list as ANSI text up to its first zero byte; longer than
    // 4096 bytes: EMoteurImpression.
    QString Series() const;
    void SetSeries(const QString& S);
};

// Short labels (11) and buttons (16): a caption of 64 characters.
class TEnregLabelCourt : public TEnregVEQ
{
public:
    explicit TEnregLabelCourt(TTypeEnreg Type = teLabelCourt) : TEnregVEQ(Type) { }
    explicit TEnregLabelCourt(const TEnregVEQ& E) : TEnregVEQ(E) { }

    QString Caption() const { return Chaine(16, 64); }
    void SetCaption(const QString& S) { SetChaine(16, 64, S); }
    // teLabelCourt
    bool Transparent() const { return Booleen(81); }
    void SetTransparent(bool B) { SetBooleen(81, B); }
    bool AutoSize() const { return Booleen(82); }
    void SetAutoSize(bool B) { SetBooleen(82, B); }
    qint32 Color() const { return Entier(83); }
    void SetColor(qint32 C) { SetEntier(83, C); }
    TEnregFonte Fonte() const { return TTamponVEQ::Fonte(87); }
    void SetFonte(const TEnregFonte& F) { TTamponVEQ::SetFonte(87, F); }
    TAlignment Alignment() const { return static_cast<TAlignment>(Octet(129)); }
    void SetAlignment(TAlignment A) { SetOctet(129, static_cast<quint8>(A)); }
    // teBouton
    QString Instructions() const { return Chaine(81); }
    void SetInstructions(const QString& S) { SetChaine(81, 255, S); }
    TEltStyle AncreStyle() const { return static_cast<TEltStyle>(Octet(Type() == teBouton ? 337 : 130)); }
    void SetAncreStyle(TEltStyle E) { SetOctet(Type() == teBouton ? 337 : 130, E); }
};
