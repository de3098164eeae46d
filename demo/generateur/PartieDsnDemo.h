#pragma once
// The DSN side of the demo, run after the payroll part: only DOS001 gets a
// DSN base (DOS002 keeps none), with its funds and OPS payments in the open
// period and the one before. DOS001 also gets an establishment without
// contracts whose memberships name a body of type 14 (in the file's base)
// and one of type 12 (in the common base only), an establishment whose
// contracts are all of the agricultural scheme ("300") with their monthly
// DSN, a work stoppage with its events and rows, and a bootstrap (nature
// 08) row. The rows of the other parts stay as they are; DOS001's progress
// counters are counted again the way the console counts them.

#include "demo/generateur/GenerateurDemo.h"

class TPartieDsnDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("dsn"); }
    void Generer(TContexteDemo& Contexte) override;

    // The funds of the DSN base and the amounts paid to each in a period
    // (calculated, typed; euros).
    struct TVersement
    {
        int Caisse;
        double Calcule;
        double Saisi;
    };
    static const QStringList& Caisses();
    // Rang 0: the open period, 1: the one before.
    static std::vector<TVersement> Versements(int Rang);
    // The counters of a file's progress rows, as the console counts them
    // (lower-case base names).
    static void Recompter(TQELConnexionMySQL& Cnx, const QString& Superviseur, const QString& Paie, int AdrId);
};
