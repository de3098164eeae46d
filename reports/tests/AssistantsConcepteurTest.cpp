// The designer's component wizards through the window: each opened by F2
// and by a double click on its component, one value changed and "&Ok"
// saving exactly that change, "&Annuler" saving the same bytes as before;
// the text wizards live; then the edge cases of the wizards' rules.

#include "reports/designer/AssistantsChamps.h"
#include "reports/designer/AssistantsConcepteur.h"
#include "reports/engine/CChart.h"
#include "reports/tests/EssaiAssistants.h"
#include "testsupport/OutilsProcessus.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// One wizard to try: Changer alters a control of the open window, and Attendu lists, in the
// comparison's own wording, each difference the saved template must then show.
struct CasAssistant
{
    const char* Nom;
    // The component's code or caption in the template.
    const char* Composant;
    std::function<void(QWidget&)> Changer;
    QStringList Attendu;
};

// Some edits change more than one saved value, and the case lists them all: a new code also
// rewrites the bracketed caption, and filling a clear shape also sets its colour.
QList<CasAssistant> Cas()
{
    // Makes an action that types Valeur into the field called Nom. It captures by value because
    // the action runs long after this call returns; the pointers stay good since they are string
    // literals.
    const auto texte = [](const char* Nom, const char* Valeur) {
        return [=](QWidget& W) { EssaiAssistants::Enfant<QLineEdit>(W, Nom)->setText(QString::fromUtf8(Valeur)); };
    };
    return {
        {"calcul", "TOTAL",
         [](QWidget& W) { EssaiAssistants::Enfant<QComboBox>(W, "ComboOperateur")->setCurrentIndex(1); },
         {R"(teCalcul(TOTAL)._TypeCalcul: "tcAucun" -> "tcSomme")"}},
        {"calcul dynamique", "REP;CLE", texte("EditReponse", "REP2"),
         {R"(teCalculDyna(REP;CLE)._Caption: "[REP;CLE]" -> "[REP2;CLE]")",
          R"(teCalculDyna(REP;CLE)._Code: "REP;CLE" -> "REP2;CLE")"}},
        {"champ de données", "A", [](QWidget& W) { EssaiAssistants::Enfant<QSpinBox>(W, "SpinTaille")->setValue(20); },
         {R"(teRubrique(A)._TailleChamp: 10 -> 20)"}},
        {"champ système", "HEURE",
         [](QWidget& W) { EssaiAssistants::Enfant<QComboBox>(W, "ComboType")->setCurrentIndex(0); },
         {R"(teSysteme(HEURE)._Caption: "[HEURE]" -> "[DATE]")", R"(teSysteme(HEURE)._Code: "HEURE" -> "DATE")"}},
        {"champ dynamique", "DYN", texte("EditCode", "DYN2"),
         {R"(teDyna(DYN)._Caption: "[DYN]" -> "[DYN2]")", R"(teDyna(DYN)._Code: "DYN" -> "DYN2")"}},
        {"forme", "",
         [](QWidget& W) { EssaiAssistants::Enfant<QRadioButton>(W, "RadioMotif7")->setChecked(true); },
         // A clear shape filled starts black.
         {R"(teShape()._BrushStyle: "bsClear" -> "bsSolid")", R"(teShape()._Color: 16777215 -> 0)"}},
        {"texte", "Bonjour", texte("EditTexte", "Salut"), {R"(teLabel(Bonjour)._Caption: "Bonjour" -> "Salut")"}},
        {"texte orientable", "Oblique",
         // Upside down: the same box.
         [](QWidget& W) { EssaiAssistants::Enfant<QSpinBox>(W, "SpinAngle")->setValue(180); },
         {R"(teXLabel(Oblique)._Angle: 0 -> 180)"}},
    };
}

class AssistantsConcepteur_ : public EssaiAssistants
{
public:
    TCComposant* Composant(const CasAssistant& C) const
    {
        // An empty name stands for the shape, which is looked up by its class.
        return *C.Composant ? Trouver(QString::fromUtf8(C.Composant)) : Premier<TCShape>();
    }
    // The wizard opened on the case's component by F2 or by a double
    // click; Agir runs in it (modal or not).
    void Ouvrir(const CasAssistant& C, bool DoubleClic, const std::function<void(QWidget&)>& Agir)
    {
        TCComposant* c = Composant(C);
        ASSERT_NE(c, nullptr) << C.Nom;
        Selectionner(c);
        // Armed before the key or the double click, because a modal wizard blocks inside that
        // event and Agir has to run while it is open.
        Pendant(Agir);
        if (DoubleClic)
            DoubleCliquer(c);
        else
            Touche(Qt::Key_F2);
        QApplication::processEvents();
        // True when a modal window came up, in which case Agir has already run and must not run
        // twice.
        if (DialogueVu())
            return;
        // The text wizards do not wait: they are up beside the sheet.
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_EQ(w, nullptr);
        // A wizard window may exist while hidden, so only a visible one counts as opened. Agir
        // then runs on it directly.
        for (const char* n : {"TFormAssistantLabel", "TFormAssistantXLabel"})
            if (QWidget* m = AssistantsConcepteur::Fiche(QLatin1String(n)); m && m->isVisible())
                w = m;
        ASSERT_NE(w, nullptr) << C.Nom << " : aucun assistant ouvert";
        Agir(*w);
    }
};

} // namespace

TEST_F(AssistantsConcepteur_, OkEnregistreLeSeulChangementAnnulerRienDuTout)
{
    for (const bool doubleClic : {false, true})
        for (const CasAssistant& c : Cas()) {
            SCOPED_TRACE(std::string(c.Nom) + (doubleClic ? " / double clic" : " / F2"));
            // Each half starts from a freshly opened template, so a change kept by "&Ok" can't
            // leak into the "&Annuler" half or the next case.
            OuvrirComplet();
            const QString avant = Sauver(QStringLiteral("avant.veq"));
            Ouvrir(c, doubleClic, [&](QWidget& W) {
                c.Changer(W);
                Ok(W);
            });
            // Compares the full list of differences, so an unwanted extra change fails as surely
            // as a missing one.
            EXPECT_EQ(Differences(avant, Sauver(QStringLiteral("ok.veq"))), c.Attendu);

            OuvrirComplet();
            // Writes over the first "avant.veq", so the comparison below reads the state from just
            // before this cancelled wizard.
            Sauver(QStringLiteral("avant.veq"));
            Ouvrir(c, doubleClic, [&](QWidget& W) {
                c.Changer(W);
                Annuler(W);
            });
            EXPECT_EQ(Lire(Sauver(QStringLiteral("annule.veq"))), Lire(avant));
        }
}

TEST_F(AssistantsConcepteur_, LeTexteSuitLaSaisieEtAnnulerLeRamene)
{
    OuvrirComplet();
    auto* l = dynamic_cast<TCLabel*>(Trouver(QStringLiteral("Bonjour")));
    Selectionner(l);
    // Remembers whether the template counted as saved, since cancelling has to bring back that
    // state along with the text.
    const bool enregistre = F->Enregistre();
    Touche(Qt::Key_F2);
    // This wizard is not modal: the key press returns at once and the test drives the window from
    // outside.
    auto* w = AssistantsConcepteur::Fiche(QStringLiteral("TFormAssistantLabel"));
    ASSERT_TRUE(w && w->isVisible());
    auto* e = Enfant<QLineEdit>(*w, "EditTexte");
    EXPECT_EQ(e->text(), QStringLiteral("Bonjour"));
    e->clear();
    // An emptied field puts the "#VIDE" marker in the caption instead of an empty string.
    EXPECT_EQ(l->Caption(), QStringLiteral("#VIDE"));
    // Typed key by key, so the caption follows the field without "&Ok", and the template stops
    // counting as saved.
    QTest::keyClicks(e, QStringLiteral("Au revoir"));
    EXPECT_EQ(l->Caption(), QStringLiteral("Au revoir"));
    EXPECT_FALSE(F->Enregistre());
    Annuler(*w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(l->Caption(), QStringLiteral("Bonjour"));
    EXPECT_EQ(F->Enregistre(), enregistre);
}

TEST_F(AssistantsConcepteur_, UnAngleQuiNEstPasUnEntierDonneZero)
{
    OuvrirComplet();
    auto* x = dynamic_cast<TCXLabel*>(Trouver(QStringLiteral("Oblique")));
    // Starts from 30 so that the 0 expected below has to come from the typing.
    x->SetAngle(30);
    Selectionner(x);
    Touche(Qt::Key_F2);
    auto* w = AssistantsConcepteur::Fiche(QStringLiteral("TFormAssistantXLabel"));
    ASSERT_TRUE(w && w->isVisible());
    auto* s = Enfant<QSpinBox>(*w, "SpinAngle");
    EXPECT_EQ(s->value(), 30);
    // The spin box's inner field is needed because setValue() could not enter a lone "-", which is
    // text but not yet an integer.
    auto* e = s->findChild<QLineEdit*>();
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("-"));
    EXPECT_EQ(x->Angle(), 0);
    Ok(*w);
}

TEST_F(AssistantsConcepteur_, RenommerUnCalcul)
{
    // Coche says whether formulas that use the old name are rewritten, and RegleNet2 is the
    // formula NET2 must have afterwards. TOTALX stays in every case: a field is matched by its
    // whole name, not by its beginning.
    const struct
    {
        const char* Nom;
        const char* Nouveau;
        bool Coche;
        const char* RegleNet2;
    } cas[] = {
        {"coché", "NET", true, "[NET]+[NET]*[TOTALX]"},
        {"décoché", "NET", false, "[TOTAL]+[TOTAL]*[TOTALX]"},
        {"inchangé", "TOTAL", true, "[TOTAL]+[TOTAL]*[TOTALX]"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        OuvrirComplet();
        Selectionner(Trouver(QStringLiteral("TOTAL")));
        Pendant([&](QWidget& W) {
            auto* nom = Enfant<QLineEdit>(W, "EditNom");
            // The box must start unticked: other formulas follow a new name only on request.
            EXPECT_FALSE(Enfant<QCheckBox>(W, "CheckRenommer")->isChecked());
            nom->selectAll();
            // Typed in lower case, then looked up in capitals below, which checks that the name
            // field converts what is typed.
            QTest::keyClicks(nom, QString::fromUtf8(c.Nouveau).toLower());
            Enfant<QCheckBox>(W, "CheckRenommer")->setChecked(c.Coche);
            Ok(W);
        });
        Touche(Qt::Key_F2);
        ASSERT_TRUE(DialogueVu());
        EXPECT_NE(Trouver(QString::fromUtf8(c.Nouveau)), nullptr);
        auto* net = dynamic_cast<TCCalcul*>(Trouver(QStringLiteral("NET2")));
        EXPECT_EQ(net->Regle(), QString::fromUtf8(c.RegleNet2));
    }
}

TEST_F(AssistantsConcepteur_, LesOperandesEtLaSaisieDeLaFormule)
{
    OuvrirComplet();
    Selectionner(Trouver(QStringLiteral("TOTAL")));
    Pendant([&](QWidget& W) {
        // Not the alphanumeric B;K; sorted.
        auto* l = Enfant<QListWidget>(W, "ListeOperandes");
        QStringList o;
        for (int i = 0; i < l->count(); ++i)
            o << l->item(i)->text();
        // "[TOTALX]" comes before "[TOTAL]" because the brackets take part in the sort and "X" has
        // a lower code than "]".
        EXPECT_EQ(o, QStringList({"[A]", "[DYN]", "[HEURE]", "[NET2]", "[REP;CLE]", "[TOTALX]", "[TOTAL]"}));
        auto* f = Enfant<QLineEdit>(W, "EditFormule");
        // Puts the cursor at the end without selecting, so the keys add to the formula instead of
        // replacing it. The typed point becomes a decimal comma.
        f->end(false);
        QTest::keyClicks(f, QStringLiteral("*1.5"));
        EXPECT_EQ(f->text(), QStringLiteral("[A]+[B]*1,5"));
        // An operator typed in the list adds it with the operand.
        l->setCurrentRow(0);
        QTest::keyClicks(l, QStringLiteral("-"));
        EXPECT_EQ(f->text(), QStringLiteral("[A]+[B]*1,5-[A]"));
        // A leading digit is refused with its message.
        auto* nom = Enfant<QLineEdit>(W, "EditNom");
        nom->selectAll();
        // The "1" is refused, the space and the dash are dropped, and the letters become capitals,
        // which leaves "ABC".
        QTest::keyClicks(nom, QStringLiteral("1a b-c"));
        EXPECT_EQ(nom->text(), QStringLiteral("ABC"));
        Annuler(W);
    });
    Touche(Qt::Key_F2);
    ASSERT_TRUE(DialogueVu());
    EXPECT_TRUE(Messages->Messages.contains(QStringLiteral("Le nom du calcul ne peut débuter par un chiffre !")));
    // The formula was edited twice in the window, so finding the first one here shows that
    // cancelling threw the edits away.
    EXPECT_EQ(dynamic_cast<TCCalcul*>(Trouver(QStringLiteral("TOTAL")))->Regle(), QStringLiteral("[A]+[B]"));
}

TEST_F(AssistantsConcepteur_, UnMotReserveSQLEstSignaleEtGarde)
{
    // " from " and "Group" show that spaces around the word and its case are ignored; "FROMAGE"
    // only begins like a reserved word and must pass.
    for (const char* champ : {" from ", "Group", "FROMAGE"}) {
        SCOPED_TRACE(champ);
        OuvrirComplet();
        // The captured messages outlast one turn of the loop, and the count below is for this word
        // alone.
        Messages->Messages.clear();
        Selectionner(Trouver(QStringLiteral("A")));
        Pendant([&](QWidget& W) {
            Enfant<QLineEdit>(W, "EditChamp")->setText(QString::fromUtf8(champ));
            Ok(W);
        });
        Touche(Qt::Key_F2);
        const bool reserve = TFormAssistantChamps::MotReserveSQL(QString::fromUtf8(champ));
        // Wrapped in a QByteArray so that the characters are compared, not the addresses of two
        // literals.
        EXPECT_EQ(reserve, QByteArray(champ) != "FROMAGE");
        EXPECT_EQ(Messages->Messages.size(), reserve ? 1 : 0);
        if (reserve) {
            EXPECT_EQ(Messages->Messages.value(0), QStringLiteral("ATTENTION, le champ utilisé est un mot réservé en SQL ! "
                                                                  "\n\nIl est conseillé d'en utiliser un autre."));
        }
        // The warning does not block: the component now bears the name as typed, reserved or not.
        EXPECT_NE(Trouver(QString::fromUtf8(champ)), nullptr);
    }
}

TEST_F(AssistantsConcepteur_, UneBandeNeDescendPasSousCinqPixels)
{
    OuvrirComplet();
    // The detail band and the one below it, which has to move when the detail band's height
    // changes.
    TCBande* detail = F->FondDePage().LComposant(2);
    TCBande* pied = F->FondDePage().LComposant(3);
    const int piedAvant = pied->Top();
    // A free spot of the detail band makes it the active one.
    Cliquer(QPoint(700, 380));
    ASSERT_EQ(F->BandeActive(), detail);
    // Set up before the menu action is triggered, as the window blocks inside trigger(). The width
    // is locked, so only the height can be changed.
    Pendant([&](QWidget& W) {
        EXPECT_FALSE(Enfant<QLineEdit>(W, "EditLargeur")->isEnabled());
        EXPECT_EQ(Enfant<QLineEdit>(W, "EditHauteur")->text(), QStringLiteral("300"));
        Enfant<QLineEdit>(W, "EditHauteur")->setText(QStringLiteral("3"));
        Ok(W);
    });
    // The band's pop-up menu.
    QAction* dimensions = nullptr;
    for (QAction* a : F->Menu(QStringLiteral("PopupMenuAssistantFondDePage"))->actions())
        if (a->text() == QStringLiteral("&Dimensions..."))
            dimensions = a;
    ASSERT_NE(dimensions, nullptr);
    dimensions->trigger();
    ASSERT_TRUE(DialogueVu());
    EXPECT_EQ(detail->Height(), 5);
    // 3 is raised to the minimum of 5, so the band goes from 300 to 5 and the one below moves up
    // by 295, the height really lost.
    EXPECT_EQ(pied->Top(), piedAvant - 295);
}

TEST_F(AssistantsConcepteur_, UneGrilleDeNeufPixelsOuvreLesMillimetres)
{
    OuvrirComplet();
    // 9 pixels matches none of the preset steps, so no button is ticked and the millimetre field
    // is open for a free value.
    F->SetTailleGrille(9);
    Pendant([&](QWidget& W) {
        EXPECT_TRUE(Enfant<QLineEdit>(W, "EditMillimetres")->isEnabled());
        for (QRadioButton* r : W.findChildren<QRadioButton*>())
            EXPECT_FALSE(r->isChecked()) << qPrintable(r->text());
        // click() acts as a user would, signals included. Choosing a preset locks the millimetre
        // field again and, once accepted, gives a grid of 12 pixels.
        Enfant<QRadioButton>(W, "RadioPas1")->click();
        EXPECT_FALSE(Enfant<QLineEdit>(W, "EditMillimetres")->isEnabled());
        Ok(W);
    });
    Touche(Qt::Key_F4);
    ASSERT_TRUE(DialogueVu());
    EXPECT_EQ(F->TailleGrille(), 12);
}

TEST_F(AssistantsConcepteur_, UneSerieDuMemeNomEstRefusee)
{
    // Builds a template with a single chart that already has the series "Ventes".
    GabaritVEQ g;
    TCBande& d = g.Bande(tbDetail, 400);
    auto& c = g.Ajouter<TCChart>(d, 20, 20, 300, 200);
    TCSerie s;
    s.NomSerie = QStringLiteral("Ventes");
    s.Champs = QStringLiteral("A-\"Janvier\"\\");
    c.AjouterSerie(s);
    g.Ecrire(Chemin(QStringLiteral("graphique.veq")));
    ASSERT_TRUE(F->OuvrirFichier(Chemin(QStringLiteral("graphique.veq"))));
    // Answers queued for the two name prompts: the first repeats the existing series and is
    // refused, the second is accepted.
    D.Saisies = {QStringLiteral("Ventes"), QStringLiteral("Achats")};
    Selectionner(Premier<TCChart>());
    Pendant([&](QWidget& W) {
        Enfant<QAbstractButton>(W, "BoutonNouvelleSerie")->click();
        Enfant<QAbstractButton>(W, "BoutonNouvelleSerie")->click();
        Ok(W);
    });
    Touche(Qt::Key_F2);
    ASSERT_TRUE(DialogueVu());
    EXPECT_EQ(Messages->Messages, QStringList{QStringLiteral("Ce nom est déjà utilisé !")});
    auto* chart = Premier<TCChart>();
    // Series are numbered from 1. The first must keep its fields untouched after the refusal, and
    // only "Achats" is added.
    ASSERT_EQ(chart->NbSeries(), 2);
    EXPECT_EQ(chart->LSeries(1).Champs, QStringLiteral("A-\"Janvier\"\\"));
    EXPECT_EQ(chart->LSeries(2).NomSerie, QStringLiteral("Achats"));
}

TEST_F(AssistantsConcepteur_, LesAssistantsDuModeleParLeursCommandes)
{
    // Each wizard is reached by its command's caption, and Attendu again lists every difference
    // that accepting it must save.
    const struct
    {
        const char* Commande;
        std::function<void(QWidget&)> Changer;
        QStringList Attendu;
    } cas[] = {
        {"&Informations sur le document",
         [](QWidget& W) { Enfant<QLineEdit>(W, "EditAuteur")->setText(QStringLiteral("Moi")); },
         {R"(header._Auteur: "" -> "Moi")"}},
        {"Co&mmentaires",
         [](QWidget& W) { Enfant<QLineEdit>(W, "EditFichier")->setText(QStringLiteral("/srv/notes/paie.cmt")); },
         {R"(header._CheminCom: "" -> "/srv/notes")", R"(header._FichierCom: "" -> "paie.cmt")"}},
        {"&Liste des champs modifiables",
         [](QWidget& W) {
             auto* dispo = Enfant<QListWidget>(W, "ListeDispo");
             // A, B;K, TOTALX in band order; B;K moved to the left list.
             ASSERT_EQ(dispo->count(), 3);
             // Row 1 is B;K. It goes first from the available list to the middle one, then from
             // there to the left one, which takes its level from "ntDispo" to "ntModif" in two
             // moves.
             dispo->item(1)->setSelected(true);
             Enfant<QAbstractButton>(W, "Bouton1_<")->click();
             auto* inter = Enfant<QListWidget>(W, "ListeInter");
             inter->item(0)->setSelected(true);
             Enfant<QAbstractButton>(W, "Bouton0_<")->click();
         },
         {R"(teRubrique(B;K)._NiveauTab: "ntDispo" -> "ntModif")"}},
        {"&Mise en forme",
         [](QWidget& W) { Enfant<QRadioButton>(W, "RadioDroite")->setChecked(true); },
         {R"(teLabel(Bonjour)._Alignment: "taLeftJustify" -> "taRightJustify")"}},
        {"&Type de données",
         [](QWidget& W) { Enfant<QComboBox>(W, "ComboType")->setCurrentIndex(tcMonnetaire); },
         {R"(teDyna(DYN)._TypeChamp: "tcNumerique" -> "tcMonnetaire")"}},
    };
    // Every command runs twice on a fresh template: accepted, it must save exactly the expected
    // change; cancelled, the same bytes as before.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Commande);
        for (const bool ok : {true, false}) {
            OuvrirComplet();
            // The data type on a dynamic field, the others on the label.
            Selectionner(Trouver(QString::fromLatin1(QByteArray(c.Commande) == "&Type de données" ? "DYN" : "Bonjour")));
            const QString avant = Sauver(QStringLiteral("avant.veq"));
            Pendant([&](QWidget& W) {
                c.Changer(W);
                ok ? Ok(W) : Annuler(W);
            });
            Commande(c.Commande);
            ASSERT_TRUE(DialogueVu());
            const QString apres = Sauver(QStringLiteral("apres.veq"));
            if (ok)
                EXPECT_EQ(Differences(avant, apres), c.Attendu);
            else
                EXPECT_EQ(Lire(apres), Lire(avant));
        }
    }
}

// The screenshots' template holds every component class: veqtool takes a
// picture of every wizard and tool window on it, and one of each further
// tab of a window.
TEST_F(AssistantsConcepteur_, VeqtoolPhotographieChaqueFenetreSurLeModeleDesAssistants)
{
    const QString modele = Chemin(QStringLiteral("assistants.veq"));
    // The template comes from the Python script instead of being stored, and must exist before the
    // tool starts.
    ExecuterCommande(QStringLiteral("python3"),
                     {QDir(RepertoireSource()).filePath(QStringLiteral("reports/tests/veq/fixtures_veq.py")),
                      QStringLiteral("--assistants"), modele});
    const QString dossier = Chemin(QStringLiteral("photos"));
    QProcess p;
    p.start(Veqtool(), {QStringLiteral("designer"), modele, QStringLiteral("--wizards"), dossier});
    // Waits up to two minutes, since a whole series of windows is opened and saved by a separate
    // process.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString erreurs = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << erreurs.toStdString();
    // An exit code of 0 is not enough: the error output must also be free of this phrase.
    EXPECT_FALSE(erreurs.contains(QStringLiteral("dans le modèle"))) << erreurs.toStdString();
    QStringList attendus;
    // The expected names come from the program's own list of wizards, so one added there must get
    // its picture without any change here.
    for (const QString& n : AssistantsConcepteur::Noms())
        attendus << n + QStringLiteral(".png");
    // The chart's series.
    attendus << QStringLiteral("TFormAssistantGraph-2.png");
    // Sorted to match the directory listing, which is by name: "TFormAssistantGraph-2.png" comes
    // before "TFormAssistantGraph.png", "-" having a lower code than ".".
    attendus.sort();
    const QStringList photos = QDir(dossier).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    EXPECT_EQ(photos, attendus);
    // Loads each file, because one with the right name could still be empty or unreadable as an
    // image.
    for (const QString& f : photos)
        EXPECT_FALSE(QImage(QDir(dossier).filePath(f)).isNull()) << f.toStdString();
}
