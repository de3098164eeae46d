// Filing from a preview: which of the two filings the user's choices start
// (automatic wins over manual; neither leaves the store alone), with the
// values each gets: the first six characters of the period, origin "PAIE",
// and the name the report-choice window gives (empty without one).
#include "clientbridge/classement/UtilitaireGed.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Tests the choice between the two filings without a document store. The derived class replaces
// both virtual filings with recorders, so SurAppelGEDEdition runs its real decision and the test
// compares the calls that came out. The fake window supplies a fixed report name, and a null
// window stands for a preview without one. A last test covers the set of choices on which that
// decision rests.
class TNomDocument : public INomDocumentEdition
{
public:
    QString NomDocument() const override { return QStringLiteral("Journal de paie"); }
};

// Records each filing as "mode|file|criteria|period|origin|name|plan|code".
class TUtilitaireGedEssai : public TUtilitaireGed
{
public:
    using TUtilitaireGed::TUtilitaireGed;
    QStringList Appels;

protected:
    void ClasserManuellement(const QString& CodeDossier, const QString& CheminFichier, QString& Resultat,
                             const QString& Criteres, const QString& Periode, const QString& Origine,
                             const QString& Nom, const QString& PlanDeClassement) override
    {
        Noter(QStringLiteral("manuel"), CodeDossier, CheminFichier, Resultat, Criteres, Periode, Origine, Nom,
              PlanDeClassement);
    }
    void ClasserAutomatiquement(const QString& CodeDossier, const QString& CheminFichier, QString& Resultat,
                                const QString& Criteres, const QString& Periode, const QString& Origine,
                                const QString& Nom, const QString& PlanDeClassement) override
    {
        Noter(QStringLiteral("auto"), CodeDossier, CheminFichier, Resultat, Criteres, Periode, Origine, Nom,
              PlanDeClassement);
    }

private:
    void Noter(const QString& Mode, const QString& CodeDossier, const QString& CheminFichier, QString& Resultat,
               const QString& Criteres, const QString& Periode, const QString& Origine, const QString& Nom,
               const QString& PlanDeClassement)
    {
        // The result text must arrive empty. It is then filled, so a second filing handed the same
        // text would fail this check.
        EXPECT_TRUE(Resultat.isEmpty());
        Resultat = QStringLiteral("42");
        // The folder code goes last here although the filings receive it first. An empty name
        // still leaves its separators, as in "PAIE||PBUL", so the other fields keep their places.
        Appels << QStringList{Mode, CheminFichier, Criteres, Periode, Origine, Nom, PlanDeClassement, CodeDossier}.join(
            u'|');
    }
};

TEST(UtilitaireGed, LesChoixDecidentDuClassement)
{
    struct Cas
    {
        const char* Nom;
        TChoixUtilImpressions Choix;
        QString Periode;
        bool AvecFenetre;
        // Empty when no filing is expected. The whole list is compared, so a second filing would
        // show as well.
        QStringList Attendu;
    };
    // The end shared by the cases with a window. The period comes just before it and is written in
    // each case, since it is what varies.
    const QString fin = QStringLiteral("|PAIE|Journal de paie|PBUL|DOS001");
    const QString fichier = QStringLiteral("auto|/tmp/etat.pdf|TYPEDOC=BULLETIN;|");
    // "20240315" is cut to its first six characters, "202403", while "2024" is shorter and goes
    // through whole. In the first case both filings are chosen and only the automatic one may
    // appear.
    const QList<Cas> cas = {{"automatique gagne",
                             {cuiImprimer, cuiGEDManuelle, cuiGEDAuto},
                             QStringLiteral("20240315"),
                             true,
                             {fichier + QStringLiteral("202403") + fin}},
                            {"manuel seul",
                             {cuiGEDManuelle},
                             QStringLiteral("202403"),
                             true,
                             {QStringLiteral("manuel|/tmp/etat.pdf|TYPEDOC=BULLETIN;|202403") + fin}},
                            {"période courte passée entière",
                             {cuiGEDAuto},
                             QStringLiteral("2024"),
                             true,
                             {fichier + QStringLiteral("2024") + fin}},
                            {"sans fenêtre, nom vide",
                             {cuiGEDAuto},
                             QStringLiteral("202403"),
                             false,
                             {fichier + QStringLiteral("202403|PAIE||PBUL|DOS001")}},
                            {"ni automatique ni manuel",
                             {cuiImprimer, cuiPDF, cuiEMail, cuiGEDParam, cuiGEDAutreDossier},
                             QStringLiteral("202403"),
                             true,
                             {}},
                            {"aucun choix", {}, QStringLiteral("202403"), true, {}}};
    // Declared outside the loop because the objects under test receive its address.
    const TNomDocument fenetre;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TUtilitaireGedEssai utilitaire(c.AvecFenetre ? &fenetre : nullptr, QStringLiteral("DOS001"),
                                       QStringLiteral("PBUL"), c.Periode, QStringLiteral("TYPEDOC=BULLETIN;"));
        // The two flags are the same throughout, so only the choices, the period and the window
        // explain a difference between cases.
        utilitaire.SurAppelGEDEdition(QStringLiteral("/tmp/etat.pdf"), c.Choix, true, true);
        EXPECT_EQ(utilitaire.Appels, c.Attendu);
    }
}

TEST(ChoixUtilImpression, UnEnsembleGardeChaqueChoixAPart)
{
    TChoixUtilImpressions choix{cuiAucun, cuiGEDAutreDossier};
    // cuiAucun is an ordinary member of the set, not another way of writing an empty one: it has
    // to be removed like the others.
    EXPECT_TRUE(choix.Contient(cuiAucun));
    EXPECT_TRUE(choix.Contient(cuiGEDAutreDossier));
    EXPECT_FALSE(choix.Contient(cuiGEDAuto));
    choix.Ajouter(cuiGEDAuto);
    choix.Retirer(cuiAucun);
    // Sets compare by content: this one was reached by additions and removals, the other is built
    // directly.
    EXPECT_EQ(choix, (TChoixUtilImpressions{cuiGEDAuto, cuiGEDAutreDossier}));
    choix.Retirer(cuiGEDAuto);
    choix.Retirer(cuiGEDAutreDossier);
    EXPECT_TRUE(choix.EstVide());
}

} // namespace
