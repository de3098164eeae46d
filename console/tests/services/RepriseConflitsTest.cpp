// Lock conflicts reported by the server: which failures are rerun, and what
// the collaborator reads when they keep coming back.
#include "console/serveur/RepriseConflits.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/journal/QELDALException.h"
#include "foundation/runtime/QELException.h"

#include <gtest/gtest.h>

using namespace qelserveur;

TEST(RepriseConflits, ConflitsReconnus)
{
    // 1213 and 1205 are MySQL's deadlock and lock-wait codes. The fourth case carries just the
    // text of such an error inside another exception type, so recognition has to work from the
    // message too; the last holds the bare number without the parentheses and must not match.
    const struct
    {
        const char* Nom;
        std::function<void()> Lever;
        bool Conflit;
    } Cas[] = {
        {"verrou mortel", [] { throw EMySQLErreur(1213, "40001", "Deadlock found"); }, true},
        {"attente dépassée", [] { throw EMySQLErreur(1205, "HY000", "Lock wait timeout exceeded"); }, true},
        {"clé en double", [] { throw EMySQLErreur(1062, "23000", "Duplicate entry"); }, false},
        {"repris dans un autre message",
         [] { throw TQELDALException(EMySQLErreur(1213, "40001", "Deadlock found").Message()); }, true},
        {"autre erreur", [] { throw EQELException("F()", "erreur MySQL 1213 sans parenthèses"); }, false},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        // The check sits in the catch block, so a new case must throw. Catching the base class
        // also shows that EstConflitVerrou needs no particular exception type.
        try {
            c.Lever();
        } catch (const std::exception& e) {
            EXPECT_EQ(EstConflitVerrou(e), c.Conflit);
        }
    }
}

TEST(RepriseConflits, RejoueJusquAuSuccesPuisMessageEnFrancais)
{
    int essais = 0;
    // Tries 1 and 2 throw and the third returns, so the default number of tries must be at least
    // three.
    ReprendreSurConflit("La clôture de la période 202403", "DOS001", [&] {
        if (++essais < 3)
            throw EMySQLErreur(1213, "40001", "Deadlock found");
    });
    EXPECT_EQ(essais, 3);

    // Another failure is not rerun.
    essais = 0;
    // The original exception type must come through unchanged, after a single call.
    EXPECT_THROW(ReprendreSurConflit("X", "DOS001",
                                     [&] {
                                         ++essais;
                                         throw EMySQLErreur(1062, "23000", "Duplicate entry");
                                     }),
                 EMySQLErreur);
    EXPECT_EQ(essais, 1);

    // A conflict every time: a few tries, then a message without the
    // server's code.
    essais = 0;
    try {
        // The final argument counts all tries, the first included: 3 gives three calls, not four.
        ReprendreSurConflit(
            "La clôture de la période 202403", "DOS001",
            [&] {
                ++essais;
                throw EMySQLErreur(1205, "HY000", "Lock wait timeout exceeded");
            },
            3);
        ADD_FAILURE() << "aucune erreur";
    } catch (const EQELException& e) {
        // The sentence is built from the first two arguments, the operation and the dossier code.
        EXPECT_EQ(e.Details(),
                  QString("La clôture de la période 202403 du dossier DOS001 n'a pas pu aboutir : "
                          "d'autres collaborateurs modifient les mêmes données. Veuillez réessayer dans "
                          "un instant."));
        EXPECT_FALSE(e.Message().contains("1205"));
    }
    EXPECT_EQ(essais, 3);
}
