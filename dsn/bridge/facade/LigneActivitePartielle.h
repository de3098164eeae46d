#pragma once
// One employee's short-time-work line, as the console's export computes it
// and the DSN facade copies it into the file's DSN environment before the
// short-time-work window shows it. The four real numbers are -1 when the
// payroll holds no value.

#include <QList>
#include <QString>

struct TLigneActivitePartielle
{
    QString SalCodeNir;
    QString SalNom;
    QString SalPrenom;
    QString SalCsp;
    double DisTxHoraire = -1;
    double DisNbheuresAvantMes = -1;
    double DisDureeContract = -1;
    double Quotite = -1;
    QString DisFormeAmenagement;
};
using TListeLigneActivitePartielle = QList<TLigneActivitePartielle>;
