#pragma once
// One report of the stand-in's report service as a PDF file: a title, the
// parameters it was asked with, then sections of rows (a header line, the
// rows, an optional total line). Every value is text from the bases or
// files and is shown as text, never read as markup.
//
// The file is written under a temporary name beside the path given and
// renamed over it once complete, so a reader never sees half a report.

#include <QList>
#include <QString>
#include <QStringList>

struct TSectionEdition
{
    QString Titre;
    QStringList Entetes;
    QList<QStringList> Lignes;
    // Empty for no total line.
    QStringList Total;
};

class TDocumentEdition
{
public:
    explicit TDocumentEdition(QString Titre) : FTitre(std::move(Titre)) { }

    void AjouterParametre(const QString& Nom, const QString& Valeur);
    // The new section, to fill before the next one is added (which may move
    // it).
    TSectionEdition& AjouterSection(const QString& Titre, const QStringList& Entetes);

    // Raises System.IO.IOException (French message) when the file cannot
    // be written; an earlier file of that name is then left as it was.
    void Ecrire(const QString& Chemin) const;

    // An amount with two decimals and a point, as the reports print it.
    static QString Montant(double Valeur);
    // "YYYYMMDD" as "DD/MM/YYYY" ("YYYYMM" as "MM/YYYY"); other text as is.
    static QString Date(const QString& TexteDsn);

private:
    QString Html() const;

    QString FTitre;
    QList<std::pair<QString, QString>> FParametres;
    QList<TSectionEdition> FSections;
};
