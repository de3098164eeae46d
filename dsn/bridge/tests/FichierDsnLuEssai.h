#pragma once
// A small DSN file reader of the tests' own, the oracle of the generated
// files: the lines "<rubric>,'<value>'" split on CR LF from ISO-8859-1, a new
// block at each change of code or repeated rubric, each block checked to
// stand under its parent (the nesting the program's own reader walks).

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace FichierDsnEssai {

// One block of the file as the test reads it: a new block at each change of
// code or repeated rubric.
struct TBlocLu
{
    QString Code;
    QMap<QString, QString> Valeurs;
    // The enclosing employee's NIR (S21.G00.30.001), empty outside one.
    QString Nir;
};

// Where each block written must stand: the block it is read under.
inline const QHash<QString, QString>& Parents()
{
    static const QHash<QString, QString> parents = [] {
        QHash<QString, QString> p;
        const std::pair<const char*, QStringList> enfants[] = {
            {"S10.G00.00", {"S10.G00.01", "S10.G00.02", "S20.G00.05", "S90.G00.90"}},
            {"S20.G00.05", {"S20.G00.07", "S20.G00.08", "S21.G00.06", "S21.G00.85", "S89.G00.32"}},
            {"S21.G00.06", {"S21.G00.11"}},
            {"S21.G00.11",
             {"S21.G00.15", "S21.G00.20", "S21.G00.22", "S21.G00.30", "S21.G00.42", "S21.G00.44", "S21.G00.82"}},
            {"S21.G00.15", {"S21.G00.16"}},
            {"S21.G00.20", {"S21.G00.55"}},
            {"S21.G00.22", {"S21.G00.23"}},
            {"S21.G00.30", {"S21.G00.31", "S21.G00.34", "S21.G00.40", "S21.G00.50", "S21.G00.86"}},
            {"S21.G00.40", {"S21.G00.41", "S21.G00.60", "S21.G00.62", "S21.G00.65", "S21.G00.70", "S21.G00.71"}},
            {"S21.G00.50", {"S21.G00.51", "S21.G00.52", "S21.G00.54", "S21.G00.56", "S21.G00.58", "S21.G00.78"}},
            {"S21.G00.51", {"S21.G00.53"}},
            {"S21.G00.60", {"S21.G00.66"}},
            {"S21.G00.62", {"S21.G00.63"}},
            {"S21.G00.78", {"S21.G00.79", "S21.G00.81"}},
            {"S89.G00.32", {"S89.G00.33", "S89.G00.35", "S89.G00.43"}},
        };
        for (const auto& [parent, liste] : enfants)
            for (const QString& e : liste)
                p.insert(e, QString::fromLatin1(parent));
        return p;
    }();
    return parents;
}

struct TFichierLu
{
    QStringList Lignes;
    std::vector<TBlocLu> Blocs;
    // Blocks whose parent is not open where they stand.
    QStringList HorsPlace;

    explicit TFichierLu(const QByteArray& Octets)
    {
        const QString texte = QString::fromLatin1(Octets);
        Lignes = texte.split(QStringLiteral("\r\n"));
        if (!Lignes.isEmpty() && Lignes.back().isEmpty())
            Lignes.removeLast();
        static const QRegularExpression forme(QStringLiteral("^(S[0-9]{2}\\.G[0-9]{2}\\.[0-9]{2})\\.([0-9]{3}),'(.*)'$"));
        QStringList pile;
        QString nir;
        for (const QString& l : Lignes) {
            const QRegularExpressionMatch m = forme.match(l);
            if (!m.hasMatch())
                continue;
            const QString code = m.captured(1), rubrique = m.captured(1) + u'.' + m.captured(2);
            if (Blocs.empty() || Blocs.back().Code != code || Blocs.back().Valeurs.contains(rubrique)) {
                while (!pile.isEmpty() && pile.back() != Parents().value(code))
                    pile.removeLast();
                if (pile.isEmpty() && code != u"S10.G00.00")
                    HorsPlace.append(l);
                pile.append(code);
                if (code == u"S21.G00.30")
                    nir = m.captured(3);
                else if (!pile.contains(QStringLiteral("S21.G00.30")))
                    nir.clear();
                Blocs.push_back({code, {}, nir});
            }
            Blocs.back().Valeurs.insert(rubrique, m.captured(3));
        }
    }

    // The values of a rubric, block after block ("NIR|value" when ParSalarie).
    QStringList Valeurs(const QString& Rubrique, bool ParSalarie = false) const
    {
        QStringList v;
        for (const TBlocLu& b : Blocs)
            if (b.Valeurs.contains(Rubrique))
                v.append(ParSalarie ? b.Nir + u'|' + b.Valeurs.value(Rubrique) : b.Valeurs.value(Rubrique));
        return v;
    }
    int Nombre(const QString& Code) const
    {
        return static_cast<int>(std::count_if(Blocs.begin(), Blocs.end(), [&](const TBlocLu& b) { return b.Code == Code; }));
    }
};

inline QByteArray Lire(const QString& Chemin)
{
    QFile f(Chemin);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Chemin.toStdString();
    return f.readAll();
}

} // namespace FichierDsnEssai
