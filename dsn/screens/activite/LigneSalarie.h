#pragma once
// One employee's line of the short-time-work file as the collaborator edits
// it: every field is text, so that anything can be typed and the checks can
// say what is wrong; the problems are recomputed at each read and never
// block the export by themselves.
//
// The file (root FICHIER, at most one LISTESALARIE made with the first
// employee, one SALARIE per line) is written in UTF-8 under a temporary
// name and renamed once complete. Its four numbers are written with "."
// and without blanks whatever the user typed, so that the portal reads the
// same value on every machine; a text that is no number is written as
// typed (the user was warned of it).

#include "dsn/bridge/facade/LigneActivitePartielle.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TLigneSalarie
{
public:
    // A line added in the grid: every text empty.
    TLigneSalarie() = default;
    // The texts unchanged; each number with two decimals in the program's
    // format, a negative one (no value) as an empty text.
    explicit TLigneSalarie(const TLigneActivitePartielle& Ligne);

    QString SalCodeNir;
    QString SalNom;
    QString SalPrenom;
    QString SalCsp;
    QString DisTxHoraire;
    QString DisNbheuresAvantMes;
    QString DisDureeContract;
    QString Quotite;
    QString DisFormeAmenagement;

    // The line's problems, each ended by a line break; empty without any.
    QString Erreurs() const;

    // A text reads as a number when, "." and "," taken as the decimal
    // separator and the spaces dropped, it is an amount of four decimals at
    // most.
    static bool EstValeurNumerique(const QString& Texte);
    // A number's text as the file carries it: "." as separator, no blanks;
    // any other text unchanged.
    static QString NombreFichier(const QString& Texte);
    // A number in the program's format with two decimals; empty when
    // negative.
    static QString TexteNombre(double Valeur);
};

using TLignesSalarie = std::vector<std::unique_ptr<TLigneSalarie>>;

// The two fixed code lists, "code=label" lines, built once at first use.
const QStringList& ListeCategoriesSocioPro();
const QStringList& ListeFormesAmenagement();

// Writes the file of Lignes, in their order, to Chemin; an error raises
// with the path, and an existing file is replaced only once the new one is
// complete.
void EcrireFichierActivitePartielle(const QString& Chemin, const TLignesSalarie& Lignes);
