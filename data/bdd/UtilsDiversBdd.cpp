/*
 * Helpers that load query results into memory tables, index and search them, and exchange them
 * with CSV files, plus short forms of the QELBdd calls with some arguments fixed. Loading goes
 * through OuvrirRequete, and the indexed variant builds on the plain one. Tables, queries and
 * connections are returned as unique_ptr, so the caller owns them.
 */
#include "data/bdd/UtilsDiversBdd.h"

#include "data/bdd/CryptageMotDePasse.h"
#include "data/database/QELDataBase.h"
#include "foundation/log/QELLog.h"

#include <QElapsedTimer>

// Appends one entry per row to Liste, holding the fields as text in field order. Entries already
// in Liste are kept, and the table's cursor ends after the last row.
void TransfererDataSetMem(TQELMemTable* Table, TListeEnregistrement& Liste)
{
    QElapsedTimer chrono;
    chrono.start();
    for (Table->First(); !Table->Eof(); Table->Next()) {
        QStringList& enregistrement = Liste.LElements(Liste.Ajouter());
        for (int i = 0; i < Table->FieldCount(); ++i)
            enregistrement.append(Table->Fields(i)->AsString());
    }
    if (QELLog::EstActive()) {
        const qint64 ms = chrono.elapsed();
        // 2345 ms is written as "02 s 0345 ms".
        QELLog::Ecrire(QStringLiteral("TransfererDataSetMem (tps chargement)"),
                       Format(QStringLiteral("%.2d s %.4d ms"), {ms / 1000, ms % 1000}));
    }
}

std::unique_ptr<TQELMemTable> ChargerMemTableRequete(TQELDataBase* Base, const QString& Requete, TOptionsCopie Options)
{
    const std::unique_ptr<TQELQuery> requete = OuvrirRequete(Base, Requete);
    auto table = std::make_unique<TQELMemTable>();
    // The new table has no fields yet, so mtcpoStructure is added whatever the caller's options
    // are. The query is needed only for this copy and is released on return.
    table->LoadFromDataSet(requete.get(), Options | mtcpoStructure);
    return table;
}

std::unique_ptr<TQELMemTable> ChargerMemTableRequeteIndexee(TQELDataBase* Base, const QString& Requete,
                                                            TOptionsCopie Options, const QStringList& NomsIndex,
                                                            const QStringList& ChampsIndex,
                                                            const QList<TIndexOptions>& OptionsIndex,
                                                            const QString& IndexCourant)
{
    // The three lists are parallel: entry i of each describes one index. Their sizes are checked
    // before the query runs, so a mismatch costs no database access and the loop below cannot read
    // past an end.
    if (NomsIndex.size() != ChampsIndex.size())
        throw Exception(QStringLiteral("Le nombre d'index diffère du nombre de champs index !"));
    if (NomsIndex.size() != OptionsIndex.size())
        throw Exception(QStringLiteral("Le nombre d'index diffère du nombre d'options d'index !"));
    std::unique_ptr<TQELMemTable> table = ChargerMemTableRequete(Base, Requete, Options);
    for (qsizetype i = 0; i < NomsIndex.size(); ++i)
        table->AddIndex(NomsIndex[i], ChampsIndex[i], OptionsIndex[i]);
    // The indexes are updated once, after all of them are defined and before one is made current.
    table->UpdateIndexes();
    // With an empty name no index is selected here.
    if (!IndexCourant.isEmpty())
        table->SetIndexName(IndexCourant);
    return table;
}

void SauverMemTableCSV(TQELMemTable* Table, const QString& Fichier)
{
    Table->SaveToCSVFile(Fichier);
}

std::unique_ptr<TQELMemTable> ChargerMemTableCSV(const QString& Fichier)
{
    auto table = std::make_unique<TQELMemTable>();
    table->LoadFromCSVFile(Fichier);
    return table;
}

bool ChercherCle(TQELMemTable* Table, const QString& NomIndex, const QVariantList& Valeurs)
{
    // The search needs NomIndex to be current, so the caller's index is noted and put back
    // afterwards, whether or not the key was found.
    const QString precedent = Table->IndexName();
    Table->SetIndexName(NomIndex);
    const bool trouve = Table->FindKey(Valeurs);
    Table->SetIndexName(precedent);
    return trouve;
}

std::unique_ptr<TQELTable> CreerTable(TQELDataBase* Base, const QString& Table, const QString& Index)
{
    // Fixes the last three arguments for its callers; code that needs other choices calls
    // QELBdd::CreerTable directly.
    return QELBdd::CreerTable(Base, Table, Index, true, mcPartiel, false);
}

int CompterNbEnregRequete(TQELDataBase* Base, const QString& Requete)
{
    return QELBdd::CompterNbEnregRequete(Base, Requete);
}

std::unique_ptr<TQELQuery> CreerRequete(TQELDataBase* Base, const QString& Requete)
{
    // The false leaves the query unopened, unlike OuvrirRequete, which returns it ready to read.
    return QELBdd::CreerRequete(Base, Requete, false);
}

std::unique_ptr<TQELQuery> OuvrirRequete(TQELDataBase* Base, const QString& Requete)
{
    return QELBdd::CreerRequete(Base, Requete, true);
}

void ExecuterSQL(TQELDataBase* Base, const QString& Requete)
{
    QELBdd::ExecuterSQL(Base, Requete);
}

std::unique_ptr<TQELDataBase> CreerConnexion(const QString& DataBase, const QString& Nom, bool Ouvrir,
                                             const QString& Mdp, const QString& RepFichStruct,
                                             const QString& FichStruct, const QString& Utilisateur)
{
    return QELBdd::CreerConnexion(DataBase, Nom, Ouvrir, Mdp, RepFichStruct, FichStruct, Utilisateur);
}

QString DecoderMotDePasse(const QString& Texte, quint8 Cle)
{
    // Cle is passed on as given, so the caller must supply the key the text was scrambled with.
    return DecrypterMotDePasseAuto(Texte, Cle);
}
