/*
 * Turns an edition's dataset into CSV lines and writes them under a file name that is still free.
 * ExporterCSV gathers the lines first, then picks the name, and returns the one really used. The
 * static helpers for names and period texts serve the derived generators.
 */
#include "reports/editions/GenererEditionGen.h"

#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "foundation/files/EcritureCSV.h"
#include "foundation/files/QELFichier.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFileInfo>

QString TGenererEditionGen::ExporterCSV(const QString& NomFichier)
{
    QList<QStringList> lignes;
    ObtenirLignesCSV(lignes);
    const QString nom = ObtenirNomUnique(NomFichier);
    TEcritureCSV::Ecrire(nom, lignes);
    return nom;
}

void TGenererEditionGen::ObtenirLignesCSV(QList<QStringList>& Lignes)
{
    TDataSet* donnees = SourceDonnees();
    // Without a dataset no line is added, not even the header.
    if (donnees)
        EcrireDataSetEnCSV(*donnees, Lignes);
}

QString TGenererEditionGen::ObtenirNomUnique(const QString& NomFic)
{
    QString nom = NomFic;
    const QString base = ChangeFileExt(NomFic, QString());
    const QString extension = ExtractFileExt(NomFic);
    // Each try restarts from the original base: when Paie.csv and Paie_1.csv exist, the result is
    // Paie_2.csv, not Paie_1_2.csv.
    for (int compteur = 1; QFileInfo::exists(nom); ++compteur)
        nom = QStringLiteral("%1_%2%3").arg(base).arg(compteur).arg(extension);
    return nom;
}

void TGenererEditionGen::EcrireDataSetEnCSV(TDataSet& DataSet, QList<QStringList>& Lignes)
{
    // Moves the dataset's own cursor, which is left at the end afterwards.
    DataSet.First();
    const int nbChamps = DataSet.FieldCount();
    std::vector<TField*> champs;
    champs.reserve(size_t(nbChamps));
    QStringList entete;
    for (int i = 0; i < nbChamps; ++i) {
        champs.push_back(DataSet.Fields(i));
        entete << champs.back()->DisplayLabel();
    }
    Lignes << entete;
    for (; !DataSet.Eof(); DataSet.Next()) {
        QStringList ligne;
        ligne.reserve(nbChamps);
        // The same field list serves header and records, so cells stay aligned with their titles;
        // a null still takes its cell.
        for (TField* champ : champs)
            ligne << (champ->IsNull() ? QString() : champ->AsString());
        Lignes << ligne;
    }
}

QString TGenererEditionGen::TextePeriode(TDateTime PeriodeDeb, TDateTime PeriodeFin)
{
    int ad = 0, md = 0, jd = 0, af = 0, mf = 0, jf = 0;
    DecodeDate(PeriodeDeb, ad, md, jd);
    DecodeDate(PeriodeFin, af, mf, jf);
    const auto moisAnnee = [](int Mois, int Annee) {
        return QStringLiteral("%1.%2").arg(Mois, 2, 10, QChar(u'0')).arg(Annee, 4, 10, QChar(u'0'));
    };
    // Years are compared before months: 03.2024 to 03.2025 has equal months but must show both
    // ends.
    if (ad != af)
        return moisAnnee(md, ad) + u'-' + moisAnnee(mf, af);
    if (md != mf)
        return QStringLiteral("%1-").arg(md, 2, 10, QChar(u'0')) + moisAnnee(mf, af);
    return moisAnnee(md, ad);
}

QString TGenererEditionGen::ConstruireNomFicExport(const QString& CheminExport, const QString& Nom,
                                                   const QString& Suffixe)
{
    QString nom = Nom;
    // An empty name has no first character to change.
    if (!nom.isEmpty())
        nom[0] = nom[0].toUpper();
    if (!Suffixe.isEmpty())
        nom += QStringLiteral(" (") + Suffixe + u')';
    // An edition's name may hold a "/" (ZRR/ZRD/ZFU): it would name a folder.
    nom = QELFichier::SupprimerCaracteresInterdit(nom) + QStringLiteral(".csv");
    return CheminExport.isEmpty() ? nom : QDir(CheminExport).filePath(nom);
}
