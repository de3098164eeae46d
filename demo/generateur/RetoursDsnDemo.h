#pragma once
// The return reports the demo files for a deposited DSN, as the portal and
// the bodies write them: the portal's acknowledgement (10, accepted) and
// its anomaly report (11, two declaration anomalies naming employees and
// contracts), the complementary body's business report (51, two returns),
// the pension schemes' envelope (71, one CRE document and a NOT) and the
// URSSAF acknowledgement (60, which the console does not list). The PDF
// report (43) is made by the caller, as it makes its other PDF files.

#include <QByteArray>
#include <QList>
#include <QString>

struct TSalarieRetourDemo
{
    QString Nir;
    QString Nom;
    QString Prenom;
    QString Matricule;
    QString NumeroContrat;
    // "yyyymmdd".
    QString DateDebut;
};

struct TRetourDemo
{
    QString Nature;
    QString Statut;
    QString Caisse;
    QString Delegataire;
    // The file's bytes.
    QByteArray Xml;
};

struct TDsnRetourDemo
{
    QString IdDsn;
    // "yyyymm".
    QString Periode;
    QString Siren;
    QString SiretEmetteur;
    QList<TSalarieRetourDemo> Salaries;
};

class TRetoursDsnDemo
{
public:
    TRetoursDsnDemo() = delete;
    // The XML reports in nature order (the PDF report apart).
    static QList<TRetourDemo> Xml(const TDsnRetourDemo& Dsn);
};
