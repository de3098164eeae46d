// The list adapter of the DSN screens through a bound grid: typed cells
// reaching the entities through their setters, the current row and the
// edit state, posts on Tab and on leaving the grid, hooks that refuse a move
// silently, a save that fails, Cancel and Delete.
#include "dsn/model/entites/ListesEntites.h"
#include "dsn/model/familles/Entreprise.h"
#include "dsn/model/familles/Versements.h"
#include "dsn/model/widgets/AdaptateurListeEntites.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

constexpr qint64 Grand = (qint64(1) << 32) + 5;

class AdaptateurListeEntites : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            auto v = std::make_unique<TVersement>();
            v->SetId(Grand + i);
            v->SetDate(EncodeDate(2024, 3, 10 + i));
            v->SetNumero(i + 1);
            v->Initialiser(true);
            v->Initialiser(false);
            Liste.Add(std::move(v));
        }
        Adaptateur.AjouterColonne("Date", "Date", 90);
        Adaptateur.AjouterColonne("Numero", "N°", 40);
        Adaptateur.AjouterColonne("TauxPas", "Taux", 60);
        Adaptateur.AjouterColonne("DsnId", "DSN", 120);
        Adaptateur.AjouterColonne("", "Libellé", 100);
        Adaptateur.SurTexteNonLie = [](const TEntiteBase& e, int) { return e.LibAffichage(); };
        Adaptateur.SurApresPost = [this](TAdaptateurListeEntites& A) {
            ++Posts;
            if (!ErreurSauvegarde.isEmpty())
                throw Exception(ErreurSauvegarde);
            A.Courant()->SetEstModifie(false);
        };
        auto* mise = new QVBoxLayout(&Fenetre);
        mise->addWidget(&Autre);
        mise->addWidget(&Grille);
        Adaptateur.SetListe<TVersement>(&Liste);
        LierGrilleAdaptateur(Grille, Adaptateur);
        Fenetre.resize(600, 300);
        Fenetre.show();
        QApplication::setActiveWindow(&Fenetre);
        Grille.setFocus();
    }
    // A text typed into a cell, as the grid's editor hands it over.
    void Taper(int Col, int Ligne, const QString& Texte)
    {
        Grille.SetCelluleCourante(Col, Ligne);
        Grille.EcrireTexteEdition(Col, Ligne, Texte);
    }

    TVersement& V(int i) { return *Liste[i]; }

    qeltest::MessagesCaptures Messages{mrOk};
    TListeEntiteQelPaie<TVersement> Liste;
    TAdaptateurListeEntites Adaptateur{TVersement::Descripteur()};
    QWidget Fenetre;
    QLineEdit Autre;
    TQELLiveGrid Grille;
    int Posts = 0;
    QString ErreurSauvegarde;
};

TEST_F(AdaptateurListeEntites, ColumnsComeFromTheDescriptorsAndUnknownNamesRaise)
{
    EXPECT_EQ(Adaptateur.columnCount(), 5);
    // A member of a base class (Id of TEntiteId) is found too.
    EXPECT_NO_THROW(Adaptateur.AjouterColonne("Id", "Id", 0));
    EXPECT_THROW(Adaptateur.AjouterColonne("Inexistant", "?", 10), EArgumentException);
    EXPECT_EQ(Adaptateur.columnCount(), 6);
    EXPECT_EQ(Grille.Cells(0, 0), "Date");
    EXPECT_EQ(Grille.Cells(0, 1), "10/03/2024");
    EXPECT_EQ(Grille.Cells(4, 1), V(0).LibAffichage());
    EXPECT_EQ(Grille.columnWidth(0), 90);
}

TEST_F(AdaptateurListeEntites, TypedCellsReachTheEntityThroughItsSetter)
{
    struct Cas
    {
        const char* Nom;
        int Col;
        const char* Texte;
        // What the cell then shows, whether the entity is marked, whether a
        // box was shown.
        const char* Affiche;
        bool Marque;
        bool Boite;
    };
    const Cas cas[] = {
        {"date", 0, "15/04/2024", "15/04/2024", true, false},
        {"date vidée: 0", 0, "", "", true, false},
        {"date fausse: rien ne change", 0, "31/02/2024", "", false, true},
        {"numéro écrit tout droit, sans marque", 1, "7", "7", false, false},
        {"taux à virgule", 2, "12,5", "12,5", true, false},
        {"identifiant sur 64 bits", 3, "4294967301", "4294967301", true, false},
        {"identifiant non numérique: rien ne change", 3, "abc", "4294967301", false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        V(0).Initialiser(true);
        V(0).Initialiser(false);
        Messages.Effacer();
        Taper(c.Col, 1, QString::fromUtf8(c.Texte));
        EXPECT_EQ(Grille.Cells(c.Col, 1), QString::fromUtf8(c.Affiche));
        EXPECT_EQ(Adaptateur.Valeur(0, c.Col).toString(), QString::fromUtf8(c.Affiche));
        EXPECT_EQ(V(0).EstModifie(), c.Marque);
        EXPECT_EQ(Messages.Messages.size(), c.Boite ? 1 : 0) << Messages.Messages.join('|').toStdString();
    }
    EXPECT_EQ(V(0).DsnId(), 4294967301LL);
    EXPECT_EQ(V(0).Numero(), 7);
    EXPECT_EQ(V(0).TauxPas(), 12.5);
    // The edits are pending until a post: nothing stored yet.
    EXPECT_EQ(Posts, 0);
    EXPECT_EQ(Adaptateur.Etat(), TAdaptateurListeEntites::TEtat::Edition);
}

TEST_F(AdaptateurListeEntites, TabToTheNextRowPostsOnceAndLeavingTheGridPosts)
{
    Taper(2, 1, "3");
    EXPECT_EQ(Posts, 0);
    Grille.SetCelluleCourante(4, 1);
    QTest::keyClick(&Grille, Qt::Key_Tab);
    EXPECT_EQ(Grille.Row(), 2);
    EXPECT_EQ(Adaptateur.ItemIndex(), 1);
    EXPECT_EQ(Posts, 1);
    EXPECT_FALSE(V(0).EstModifie());
    EXPECT_EQ(Adaptateur.Etat(), TAdaptateurListeEntites::TEtat::Consultation);

    // A move without a pending edit stores nothing.
    Grille.SetCelluleCourante(0, 3);
    EXPECT_EQ(Adaptateur.ItemIndex(), 2);
    EXPECT_EQ(Posts, 1);

    Taper(2, 3, "4");
    Autre.setFocus();
    EXPECT_EQ(Posts, 2);
    EXPECT_FALSE(V(2).EstModifie());
}

TEST_F(AdaptateurListeEntites, AbortBeforeScrollKeepsTheRowWithoutABox)
{
    Adaptateur.SurAvantDefilement = [](TAdaptateurListeEntites&) { throw EAbort(); };
    Taper(2, 1, "9");
    Grille.SetCelluleCourante(0, 2);
    EXPECT_EQ(Adaptateur.ItemIndex(), 0);
    EXPECT_EQ(Grille.Row(), 1);
    EXPECT_EQ(Posts, 0);
    EXPECT_TRUE(Messages.Messages.isEmpty());
    EXPECT_TRUE(V(0).EstModifie());
    EXPECT_FALSE(Adaptateur.SetItemIndex(2));
}

TEST_F(AdaptateurListeEntites, AFailingSaveShowsItsBoxAndKeepsFocusValuesAndMark)
{
    ErreurSauvegarde = QStringLiteral("Le composant DSN refuse la ligne.");
    Taper(2, 1, "2,25");
    Grille.SetCelluleCourante(0, 2);
    EXPECT_EQ(Messages.Messages, QStringList{ErreurSauvegarde});
    EXPECT_EQ(Adaptateur.ItemIndex(), 0);
    EXPECT_EQ(Grille.Row(), 1);
    EXPECT_TRUE(Grille.hasFocus());
    EXPECT_EQ(V(0).TauxPas(), 2.25);
    EXPECT_TRUE(V(0).EstModifie());
    EXPECT_EQ(Adaptateur.Etat(), TAdaptateurListeEntites::TEtat::Edition);
    // Direct calls see the error itself.
    EXPECT_THROW(Adaptateur.Post(), Exception);

    // Once the save works, the same pending row posts.
    ErreurSauvegarde.clear();
    EXPECT_TRUE(Adaptateur.Post());
    EXPECT_FALSE(V(0).EstModifie());

    // Cancel of an edit puts the values back.
    Taper(2, 1, "8");
    Adaptateur.Cancel();
    EXPECT_EQ(V(0).TauxPas(), 2.25);
    EXPECT_EQ(Grille.Cells(2, 1), "2,25");
}

TEST_F(AdaptateurListeEntites, AppendedRowCancelledOrPostedDeletedAndLocated)
{
    int insertions = 0;
    Adaptateur.SurApresInsertion = [&](TAdaptateurListeEntites& A) {
        ++insertions;
        A.CourantDe<TVersement>()->SetDsnId(Grand);
    };
    ASSERT_TRUE(Adaptateur.Append());
    EXPECT_EQ(insertions, 1);
    EXPECT_EQ(Liste.Count(), 4);
    EXPECT_EQ(Adaptateur.ItemIndex(), 3);
    EXPECT_EQ(Grille.Row(), 4);
    EXPECT_EQ(Grille.Cells(3, 4), QString::number(Grand));
    Adaptateur.Cancel();
    EXPECT_EQ(Liste.Count(), 3);
    EXPECT_EQ(Adaptateur.ItemIndex(), 2);
    EXPECT_EQ(Posts, 0);

    // Appended then posted by Tab away from it: stays.
    ASSERT_TRUE(Adaptateur.Append());
    Taper(2, 4, "1");
    EXPECT_TRUE(Adaptateur.SetItemIndex(0));
    EXPECT_EQ(Posts, 1);
    EXPECT_EQ(Liste.Count(), 4);

    // Locate by a 64-bit id, whole.
    EXPECT_TRUE(Adaptateur.Locate("Id", Grand + 2));
    EXPECT_EQ(Adaptateur.ItemIndex(), 2);
    EXPECT_EQ(Grille.Row(), 3);
    EXPECT_FALSE(Adaptateur.Locate("Id", Grand + 2 - (qint64(1) << 32)));
    EXPECT_EQ(Adaptateur.ItemIndex(), 2);

    // Delete takes the row out of the list; the next row becomes current.
    TVersement* suivant = Liste[3];
    Adaptateur.Delete();
    EXPECT_EQ(Liste.Count(), 3);
    EXPECT_EQ(Adaptateur.Courant(), suivant);
    EXPECT_EQ(Liste.Trouver(Grand + 2), nullptr);
}

TEST_F(AdaptateurListeEntites, AFilteredCopyIsOwnedButNotItsEntities)
{
    auto copie = Liste.SousEnsemble([](const TVersement& v) { return v.Numero() != 2; });
    Adaptateur.SetListe(std::move(copie));
    EXPECT_EQ(Adaptateur.rowCount(), 2);
    EXPECT_EQ(Grille.Cells(1, 2), "3");
    Adaptateur.Last();
    Adaptateur.Delete();
    // Out of the copy only: the cache's list keeps the entity.
    EXPECT_EQ(Adaptateur.rowCount(), 1);
    EXPECT_EQ(Liste.Count(), 3);
    Adaptateur.Vider();
    EXPECT_FALSE(Adaptateur.Actif());
    EXPECT_EQ(Liste.Count(), 3);
    EXPECT_EQ(V(2).Numero(), 3);
}

} // namespace
