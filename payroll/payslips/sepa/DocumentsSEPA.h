#pragma once
// The documents of one conversion, built and checked in memory: the
// credit transfer initiation of a transfer file, the direct debit
// initiations (one per sequence type) of a debit file.

#include "payroll/payslips/sepa/LectureFichierBancaire.h"
#include "payroll/payslips/sepa/SEPA.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

struct TNoeudXML;

struct TDocumentSEPA
{
    QString Fichier;
    QByteArray Octets;
};

struct TConversionSEPA
{
    const TFichierBancaire& Banque;
    const TOptionsSEPA& Options;
    const TParametresSEPA& Parametres;
    const TInteractionsSEPA& Interactions;
    QString Sortie; // the output file
    QDateTime Maintenant;
};

TDocumentSEPA DocumentVirement(const TConversionSEPA& C);
std::vector<TDocumentSEPA> DocumentsPrelevement(const TConversionSEPA& C);

// What the schemas accept.
bool IbanValide(const QString& Iban);
bool BicValide(const QString& Bic);
bool PaysValide(const QString& Pays);
// Street, postcode and town, each trimmed, joined by blanks, cut to 70.
QString LigneAdresse(const QString& Voie, const QString& CodePostal, const QString& Ville);
// The file name up to its first ".", in capitals.
QString RacineNomFichier(const QString& Fichier);
// "QEL/" + yymmdd + "/" and the client file's code and "/" when it has one.
QString DebutMsgId(const QDateTime& Maintenant, const QString& CodeDossier);
