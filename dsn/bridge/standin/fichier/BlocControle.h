#pragma once
// One occurrence of a DSN block as the component writes it and its controls
// check it: the generation builds the tree of a stored declaration from its
// rows, the file's control reads it back from the lines, and both hand it to
// the same rules, so that a declaration and its file give the same findings.

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// Its values by rubric ("S21.G00.30.001"), in rising order, an absent rubric
// having no entry; the id of the stored record the block comes from (0 for
// a file or a block of the sending), and of another record for a rubric
// that the declaration window resolves to that one (the link reference of a
// complementary-pension affiliation); for a file, the line (from 0) of the
// block and of each rubric; the blocks under it.
struct TBlocControle
{
    QString Bloc;
    qint64 CibleId = 0;
    QMap<QString, qint64> Cibles;
    QMap<QString, QString> Valeurs;
    int Ligne = -1;
    QMap<QString, int> Lignes;
    std::vector<TBlocControle> Enfants;

    QString Valeur(const QString& Rubrique) const { return Valeurs.value(Rubrique).trimmed(); }
    // The record a finding on that rubric is about.
    qint64 CibleDe(const QString& Rubrique) const { return Cibles.value(Rubrique, CibleId); }
    // The line of a rubric, else of the block.
    int LigneDe(const QString& Rubrique) const { return Lignes.value(Rubrique, Ligne); }
};

// The errors of a control, listed up to a cap and only counted past it: a
// hostile file may give one per line, millions of them.
class TErreursBornees
{
public:
    explicit TErreursBornees(qsizetype Max) : FMax(Max < 0 ? 0 : Max) { }

    // Most characters of one error kept: a message may quote a value, and
    // a hostile line may be megabytes long.
    static constexpr qsizetype LongueurMax = 300;

    void Ajouter(const QString& Texte)
    {
        ++FTotal;
        if (FGardees.size() < FMax)
            FGardees.append(Texte.size() > LongueurMax ? Texte.left(LongueurMax) + u'…' : Texte);
    }
    // Errors found but not kept.
    void Compter(qsizetype Nombre) { FTotal += Nombre; }
    // Room left before the cap.
    qsizetype Place() const { return FMax - FGardees.size(); }

    const QStringList& Gardees() const { return FGardees; }
    qsizetype Total() const { return FTotal; }

private:
    qsizetype FMax;
    qsizetype FTotal = 0;
    QStringList FGardees;
};
