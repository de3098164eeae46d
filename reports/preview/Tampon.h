#pragma once
// Watermarks: a row of the table TAMPON (a text with its font, colour,
// angle and relief, and the page places where it prints), read with its
// code bound as a parameter, and the arithmetic that places one on a page.
//
// The table lives in whatever database the caller gives (the console: the
// client file's payroll base); its columns may be stored as text.

#include "ui/theme/Couleur.h"

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class TDataSet;
class TQELDataBase;

// The page places, in the order they are tried.
enum TPlaceTampon : quint8
{
    ptHautGauche,
    ptHautDroit,
    ptBasGauche,
    ptBasDroit,
    ptMilieu
};

struct TTampon
{
    QString Code;
    QString Libelle;
    int Angle = 0;
    QString Fonte;
    TColor Couleur = clBlack;
    // Letters "B", "I", "U", "S" in any order.
    QString Style;
    int Taille = 0;
    std::array<bool, 5> Places{};
    bool Relief = false;
    bool ArrierePlan = false;

    // The font of the row (name, size in points, style letters).
    QFont Police() const;
};

class QELTampons
{
public:
    QELTampons() = delete;

    static inline const QString Table = QStringLiteral("TAMPON");
    // Codes beginning with it are predefined and cannot be deleted.
    static constexpr QChar PrefixePredefini = u'#';

    // The row of that code, none when there is none.
    static std::optional<TTampon> Lire(TQELDataBase& Base, const QString& Code);
    // Every row, by code.
    static std::vector<TTampon> LireTous(TQELDataBase& Base);
    // The current record of a dataset over TAMPON.
    static TTampon DepuisEnregistrement(const TDataSet& Donnees);

    // The style letters read in any order onto the font.
    static void AppliquerStyle(QFont& Police, const QString& Lettres);
    // The font's style as letters, always in the order B, I, U, S.
    static QString LettresStyle(const QFont& Police);

    // Where a box of that size stands at that place on a page of that size.
    static QPoint Position(TPlaceTampon Place, const QSize& Page, const QSize& Boite);
};
