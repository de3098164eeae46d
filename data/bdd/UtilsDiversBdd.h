#pragma once
// The data layer's free routines for the older parts of the program: memory
// tables filled from queries or CSV files, copied into records of texts or
// searched on an index, and thin forwarders to QELBdd.

#include "data/bdd/QELBdd.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/procedural/ListeEnregistrement.h"

#include <memory>

// One record of texts per row of the table, first to last, every field's
// value in field order. Traced with the time spent when tracing is on.
void TransfererDataSetMem(TQELMemTable* Table, TListeEnregistrement& Liste);
// A new memory table filled from the query opened on the base; the
// structure is always copied, with the other options given.
std::unique_ptr<TQELMemTable> ChargerMemTableRequete(TQELDataBase* Base, const QString& Requete, TOptionsCopie Options);
// The same with one index per name (fields and options at the same rank);
// IndexCourant, when given, becomes current. Arrays of different lengths
// raise Exception.
std::unique_ptr<TQELMemTable> ChargerMemTableRequeteIndexee(TQELDataBase* Base, const QString& Requete,
                                                            TOptionsCopie Options, const QStringList& NomsIndex,
                                                            const QStringList& ChampsIndex,
                                                            const QList<TIndexOptions>& OptionsIndex,
                                                            const QString& IndexCourant);
// ";" between fields, values in the program's French formats (the memory
// table's CSV, written to a temporary name then renamed).
void SauverMemTableCSV(TQELMemTable* Table, const QString& Fichier);
std::unique_ptr<TQELMemTable> ChargerMemTableCSV(const QString& Fichier);
// Looks the key up on that index, the current index restored afterwards.
bool ChercherCle(TQELMemTable* Table, const QString& NomIndex, const QVariantList& Valeurs);

// ---- Forwarders to QELBdd -----------------------------------------------------
// Opened, partial loading.
std::unique_ptr<TQELTable> CreerTable(TQELDataBase* Base, const QString& Table, const QString& Index);
int CompterNbEnregRequete(TQELDataBase* Base, const QString& Requete);
std::unique_ptr<TQELQuery> CreerRequete(TQELDataBase* Base, const QString& Requete);
std::unique_ptr<TQELQuery> OuvrirRequete(TQELDataBase* Base, const QString& Requete);
void ExecuterSQL(TQELDataBase* Base, const QString& Requete);
std::unique_ptr<TQELDataBase> CreerConnexion(const QString& DataBase, const QString& Nom, bool Ouvrir,
                                             const QString& Mdp, const QString& RepFichStruct,
                                             const QString& FichStruct, const QString& Utilisateur);
QString DecoderMotDePasse(const QString& Texte, quint8 Cle);
