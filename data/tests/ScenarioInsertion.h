#pragma once
// One scenario of QELBdd::ExecuterSQLInsert by the base's name, run on each
// engine: a row inserted that way is seen by the next partial load of its
// table, the refusals leave nothing written, and the id returned is the
// engine's own.

#include "data/datasets/Field.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/tables/QELTable.h"
#include "data/tests/OutilsDonnees.h"

#include <gtest/gtest.h>

namespace qeltest {

// SALARIE keyed on MATRICULE, CONTRAT on its auto-increment NUM.
inline const QByteArray StructureInsertion = "#STRUCTURE - VERSION:1\n"
                                             "SALARIE;MATRICULE;VARCHAR;10;N;O;\n"
                                             "SALARIE;NOM;VARCHAR;40;O;N;\n"
                                             "CONTRAT;NUM;AUTOINC;4;N;O;\n"
                                             "CONTRAT;MATRICULE;VARCHAR;10;N;N;\n"
                                             "CONTRAT;LIBELLE;VARCHAR;60;O;N;\n"
                                             "#INDEX\n"
                                             "SALARIE;PK_SALARIE;P;MATRICULE;A\n"
                                             "CONTRAT;PK_CONTRAT;P;NUM;A\n"
                                             "#TABLES\n"
                                             "SALARIE\n"
                                             "CONTRAT\n";

// Db is open on that structure; SALARIE holds rows whose keys sort before
// "M900".
inline void VerifierInsertionParNom(TQELDataBase& Db)
{
    const QString Nom = Db.DatabaseName();
    TQELTable Salarie;
    Salarie.SetDataBase(&Db);
    Salarie.SetTableName(QStringLiteral("SALARIE"));
    Salarie.SetIndexFieldNames(QStringLiteral("MATRICULE"));
    Salarie.SetModeChargement(mcPartiel);
    Salarie.Open();
    const int Avant = Salarie.RecordCount();
    Salarie.Close();

    // A colon inside a literal is no parameter.
    EXPECT_EQ(
        QELBdd::ExecuterSQLInsert(
            Nom, QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"M900\", \"Arrivé à 10:30\")"), false),
        -1);
    Salarie.Open();
    EXPECT_EQ(Salarie.RecordCount(), Avant + 1);
    Salarie.Last();
    EXPECT_EQ(Salarie.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Arrivé à 10:30"));
    Salarie.Close();

    struct TRefus
    {
        const char* Cas;
        QString Requete;
        bool RenvoyerAutoInc;
        QString Message;
    };
    const TRefus Refus[] = {
        {"id d'une table sans champ auto-incrémenté",
         QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"M901\", \"x\")"), true,
         QStringLiteral("La requête ne contient pas de champ auto incrémenté !")},
        {"paramètre sans valeur", QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"M902\", :NOM)"), false,
         QStringLiteral("Le type de paramètre du champ \"NOM\" n'est pas affecté !")},
    };
    for (const TRefus& R : Refus) {
        SCOPED_TRACE(R.Cas);
        EXPECT_EQ(MessageDe([&] { QELBdd::ExecuterSQLInsert(Nom, R.Requete, R.RenvoyerAutoInc); }), R.Message);
    }
    EXPECT_EQ(QELBdd::CompterNbEnregTable(&Db, QStringLiteral("SALARIE")), Avant + 1);

    const QString Contrat = QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE) VALUES (\"M900\", \"%1\")");
    const int Premier = QELBdd::ExecuterSQLInsert(Nom, Contrat.arg(QStringLiteral("CDI")), true);
    const int Second = QELBdd::ExecuterSQLInsert(Nom, Contrat.arg(QStringLiteral("CDD")), true);
    EXPECT_GT(Premier, 0);
    EXPECT_EQ(Second, Premier + 1);
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(&Db, QStringLiteral("CONTRAT"), QStringLiteral("NUM"), Second,
                                              QStringLiteral("LIBELLE")),
              QStringLiteral("CDD"));
}

} // namespace qeltest
