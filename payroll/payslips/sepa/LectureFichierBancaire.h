#pragma once
// A bank file read into memory for the SEPA conversion: the values of its
// last header record and its detail records, each kept with its line
// number so that a refusal can name it. The records are cleaned first
// (TSEPA::GestionCaractere), so every text is inside the SEPA set.

#include "foundation/runtime/SysUtils.h"

#include <QDate>
#include <QString>

#include <vector>

struct TEnteteBancaire
{
    QString Nom;
    QString Emetteur;
    QString ICS; // the creditor identifier
    QDate DateExecution;
    QString Iban;
    QString Bic;
    QString Siret;
    QString Monnaie;
    QString Voie;
    QString CodePostal;
    QString Ville;
    QString Pays;
};

struct TOperationBancaire
{
    int Ligne = 0;
    QString Nom;
    Currency Montant;
    QString Libelle;
    QString Iban;
    QString Bic;
    QString Rum;
    QString DateRum; // "dd/mm/yyyy" as the record holds it
    QString TypePre;
    QString Voie;
    QString CodePostal;
    QString Ville;
    QString Pays;
};

struct TFichierBancaire
{
    bool EnteteVirement = false;
    bool EntetePrelevement = false;
    TEnteteBancaire Entete;
    std::vector<TOperationBancaire> Virements; // "0602" records
    std::vector<TOperationBancaire> Frst;
    std::vector<TOperationBancaire> Rcur;
    std::vector<TOperationBancaire> Autres; // debits of another sequence type
    int Nombre = 0;
    Currency Total;
};

// Reads Fichier (a regular file of at most TSEPA::TailleMaxFichier bytes,
// CP1252); Jour decides the century of the execution date. Raises ESEPA
// with the French message of the failure.
TFichierBancaire LireFichierBancaire(const QString& Fichier, const QString& DossierSwift, const QDate& Jour);
