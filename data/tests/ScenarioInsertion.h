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
    const QString nom = Db.DatabaseName();
    TQELTable salarie;
    salarie.SetDataBase(&Db);
    salarie.SetTableName(QStringLiteral("SALARIE"));
    salarie.SetIndexFieldNames(QStringLiteral("MATRICULE"));
    salarie.SetModeChargement(mcPartiel);
    salarie.Open();
    const int avant = salarie.RecordCount();
    salarie.Close();

    // A colon inside a literal is no parameter.
    EXPECT_EQ(
        QELBdd::ExecuterSQLInsert(
            nom, QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"M900\", \"Arrivé à 10:30\")"), false),
        -1);
    salarie.Open();
    EXPECT_EQ(salarie.RecordCount(), avant + 1);
    salarie.Last();
    EXPECT_EQ(salarie.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Arrivé à 10:30"));
    salarie.Close();

    struct TRefus
    {
        const char* Cas;
        QString Requete;
        bool RenvoyerAutoInc;
        QString Message;
    };
    const TRefus refus[] = {
        {"id d'une table sans champ auto-incrémenté",
         QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"M901\", \"x\")"), true,
         QStringLiteral("La requête ne contient pas de champ auto incrémenté !")},
        {"paramètre sans valeur", QStringLiteral("INSERT INTO SALARIE (MATRICULE, NOM) VALUES (\"M902\", :NOM)"), false,
         QStringLiteral("Le type de paramètre du champ \"NOM\" n'est pas affecté !")},
    };
    for (const TRefus& R : refus) {
        SCOPED_TRACE(R.Cas);
        EXPECT_EQ(MessageDe([&] { QELBdd::ExecuterSQLInsert(nom, R.Requete, R.RenvoyerAutoInc); }), R.Message);
    }
    EXPECT_EQ(QELBdd::CompterNbEnregTable(&Db, QStringLiteral("SALARIE")), avant + 1);

    const QString contrat = QStringLiteral("INSERT INTO CONTRAT (MATRICULE, LIBELLE) VALUES (\"M900\", \"%1\")");
    const int premier = QELBdd::ExecuterSQLInsert(nom, contrat.arg(QStringLiteral("CDI")), true);
    const int second = QELBdd::ExecuterSQLInsert(nom, contrat.arg(QStringLiteral("CDD")), true);
    EXPECT_GT(premier, 0);
    EXPECT_EQ(second, premier + 1);
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(&Db, QStringLiteral("CONTRAT"), QStringLiteral("NUM"), second,
                                              QStringLiteral("LIBELLE")),
              QStringLiteral("CDD"));
}

} // namespace qeltest
