#pragma once
// Reading a band-report template into the caller's band and component
// lists, with an optional style file: a template whose anchored components
// (page background, titles, texts, numbers, shapes) replace or restyle
// those of the state. An Excel, Word or PDF state becomes one page
// background band holding the document. The format of a state follows
// from its file name.

#include "reports/engine/CComposant.h"
#include "reports/engine/EnregistrementsVEQ.h"

#include <QFont>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;
class TListeBandes;
class TListeComposants;

enum TFormatEtat : quint8
{
    feInconnu,
    feVEQ,
    feExcel,
    feWord,
    fePDF,
    feCmt,
    feQuickRep
};

TFormatEtat DetecterFormatEtat(const QString& Fichier);
// The extension's first four characters are ".VEQ" (page files ".veq1"…).
bool EstFichierVEQ(const QString& Fichier);
bool EstFichierExcel(const QString& Fichier);
bool EstFichierWord(const QString& Fichier);
bool EstFichierPDF(const QString& Fichier);
bool EstFichierCmt(const QString& Fichier);
// A fixed-layout report: the name begins with "*".
bool EstEtatQuickRep(const QString& Fichier);

// What the loader takes from the engine it loads.
class IMoteurChargement : public IMoteurComposants
{
public:
    virtual TListeComposants& ComposantsEtat() = 0;
    virtual TListeBandes& BandesEtat() = 0;
    virtual QString FichierSource() const = 0;
    virtual QString FichierStyle() const = 0;
    virtual void SetHeaderEtat(const TEnregHeader& H) = 0;
};

// The component of a record type, or none for 0 and types above 17.
std::unique_ptr<TCComposant> CreerComposantVEQ(TTypeEnreg Type);

class TChargerVEQ
{
public:
    TChargerVEQ() = default;

    QString Fichier() const { return FFichier; }
    void SetFichier(const QString& F) { FFichier = F; }
    const TEnregHeader& Header() const { return FHeader; }
    TListeBandes* Bandes() const { return FBandes; }
    void SetBandes(TListeBandes* B) { FBandes = B; }
    TListeComposants* Composants() const { return FComposants; }
    void SetComposants(TListeComposants* C) { FComposants = C; }
    QString FichierStyle() const { return FFichierStyle; }
    void SetFichierStyle(const QString& F) { FFichierStyle = F; }
    IMoteurChargement* ImpressionVEQ() const { return FImpressionVEQ; }
    // Binds the loader to the engine: its lists and its files.
    void SetImpressionVEQ(IMoteurChargement* M);

    // Loads the state (a star name loads nothing). A missing state or style
    // file: EMoteurImpression ceOuvertureImpossible with its name.
    void Charger();
    // One component after its type byte; any failure is ceFichierEndommage
    // without text.
    std::unique_ptr<TCComposant> LireComposant(int Version, QIODevice& F);
    // The component of a record read from a template; any failure is
    // ceFichierEndommage without text.
    std::unique_ptr<TCComposant> CreerComposant(const TEnregVEQ& Enreg);
    // Reads a template into the lists (Style given: a style file into it,
    // its page background ahead of the state's components). True when no
    // component has a style anchor. A zipped file is extracted into a fresh
    // private folder, removed after reading; an entry whose name holds a
    // folder, "..", or a control character is refused
    // (ceDecompressionImpossible). The file's records are kept for the
    // process while its bytes stay the same, so that the next load of the
    // same template only builds its components.
    bool ChargerFichier(const QString& Nom, TListeComposants* Style, const QString& Document);
    // The state's anchored components take the font and colours of the
    // first label, or the brush and pen of the first shape, of the same
    // anchor in the style.
    void AppliquerStyle(const TListeComposants& Style);
    // One page background band holding the Excel, Word or PDF document.
    void ChargerDocument();

private:
    QString FFichier;
    IMoteurChargement* FImpressionVEQ = nullptr;
    TEnregHeader FHeader;
    TListeBandes* FBandes = nullptr;
    TListeComposants* FComposants = nullptr;
    QString FFichierStyle;
};

// A template into the lists given, with its header.
void ChargerFichierVEQ(const QString& Fichier, TEnregHeader& Header, TListeBandes& Bandes, const QString& FichierStyle,
                       TListeComposants& Composants);
// The engine's state into the engine's lists and header.
void ChargerEtatVEQ(IMoteurChargement& Moteur);
// The font of the style file's first label anchored esCommentaire.
std::optional<QFont> LireFonteZoneCommentaire(const QString& FichierStyle);
// The same label's font as the comment zones take it: family, size in
// points (its pixels at 96 per inch) and colour.
std::optional<TPoliceZoneCommentaire> LirePoliceZoneCommentaire(const QString& FichierStyle);

// The database name under which the watermark table is opened, for the
// whole process; empty unless a caller sets it (the report components
// never do).
QString BaseTampons();
void SetBaseTampons(const QString& Nom);
