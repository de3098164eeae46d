// The preview with document-management filing, over fixed-layout demo
// states: the node asked once per edition type, state by state or as one
// document, unticked states left out, node 0 filing nothing, problems in
// the check-list window (read off the real window), and no filing offered
// without the three callbacks.
#include "reports/preview/QelPrevisualisation.h"

#include "reports/engine/IQRDemo.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "ui/dialogs/FormErreurs.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The PDF of each selected state is the output pipeline's (its own tests
// write them): here the selection it would print is noted and each state
// gets a file named after its rank; sealing is noted too.
class TPrevisualisationEssai : public TQelPrevisualisation
{
public:
    // One entry per call of ImprimerPDFParEtat, so a test sees both how often the files were asked
    // for and which states were ticked each time.
    QList<QStringList> Imprimes;
    QStringList Scelles;
    // Set to false, the override still notes the selection and fills the file list, then reports
    // failure.
    bool ReussirPDF = true;

protected:
    // The list keeps one entry per state, empty for an unticked one, so that an index in it stays
    // the rank of the state. With the third of three states unticked it holds "/tmp/1.pdf",
    // "/tmp/2.pdf" and an empty string.
    bool ImprimerPDFParEtat(QStringList& Fichiers) override
    {
        QStringList choisis;
        Fichiers.clear();
        for (int i = 0; i < Moniteur().NbEtats(); ++i) {
            const bool choisi = Moniteur().ListeImpressionVEQ().ImprimerEtat(i);
            if (choisi)
                choisis << NomEtats().value(i);
            Fichiers << (choisi ? u"/tmp/%1.pdf"_s.arg(i + 1) : QString());
        }
        Imprimes << choisis;
        return ReussirPDF;
    }
    // Only the name is noted: the files under /tmp are never written, so nothing here may open
    // them.
    bool ScellerEtat(const QString& Fichier) override
    {
        Scelles << Fichier;
        return true;
    }
};

// Three states, two of edition type 5 and one of type 7, with criteria that differ between the
// first and the others. The tests rely on this mix to tell a question per type from a question per
// state, and shared criteria from mixed ones.
class QelPrevisualisation : public qeltest::EssaiMoteurVEQ
{
protected:
    void SetUp() override
    {
        EssaiMoteurVEQ::SetUp();
        TClassesIQR::Enregistrer<TIQRDemo>(TIQRDemo::NomClasse);
        Prev = std::make_unique<TPrevisualisationEssai>();
        Prev->SetAfficherProgression(false);
        Prev->AjouterEtat(u"Journal A"_s, u"*TIQRDemo|2"_s, 5, u"ETAB=1"_s);
        Prev->AjouterEtat(u"Journal B"_s, u"*TIQRDemo|3"_s, 5, u"ETAB=2"_s);
        Prev->AjouterEtat(u"Réduction"_s, u"*TIQRDemo|1"_s, 7, u"ETAB=2"_s);
        // A fatal failure here leaves SetUp before the callbacks are set, and the body of the test
        // is then not run.
        ASSERT_TRUE(Prev->ChargerLesEtats());
        // Manuel is left as it came, and the tests on what the dialog offers expect it to be false
        // by default.
        Prev->SurAutoriserGed = [](bool& Auto, bool& Manuel) { Auto = true; };
        // The question is noted as type and mode, "5|1" for type 5 in automatic mode. A type
        // without an entry in Reponses gets node 900, so a test only fills in the answers it cares
        // about.
        Prev->SurRecupKemoGedId = [this](int Type, bool Auto, QString& Noeud) {
            Noeuds << u"%1|%2"_s.arg(Type).arg(Auto);
            Noeud = Reponses.value(Type, u"900"_s);
        };
        // Both the note and the answer go through this, so a test can change ErreurArchivage
        // between two runs. Empty criteria leave a bar at the end of the line, which the expected
        // strings must keep.
        Prev->SurArchivageGED = [this](const QString& Noeud, const QString& Fichier, const QString& Libelle,
                                       bool Certifie, const QString& Criteres, QString& Erreur) {
            Classes << QStringList{Noeud, Fichier, Libelle, Certifie ? u"certifié"_s : u"-"_s, Criteres}.join(u'|');
            Erreur = ErreurArchivage;
        };
    }
    void TearDown() override
    {
        // The reverse of SetUp: the preview goes while the class it loaded its states from is
        // still registered and the base fixture still stands.
        Prev.reset();
        TClassesIQR::Retirer(TIQRDemo::NomClasse);
        EssaiMoteurVEQ::TearDown();
    }

    // Files, and returns the lines of the check-list window (none when it
    // did not show).
    QStringList Archiver(const QString& Fichier, TChoixUtilImpressions Choix)
    {
        QStringList lignes;
        // Queued before the call because the check-list window is modal: the call does not return
        // while it is open, and its own event loop is what runs this timer. When another window or
        // none is active, the cast gives null and nothing is read.
        QTimer::singleShot(0, [&lignes] {
            if (auto* f = qobject_cast<TFormErreurs*>(QApplication::activeModalWidget())) {
                for (int i = 0; i < f->ListBoxErreurs->count(); ++i)
                    lignes << f->ListBoxErreurs->item(i)->text();
                // Closing the window lets ArchiverDansGed return.
                f->reject();
            }
        });
        Prev->ArchiverDansGed(Fichier, Choix, true, true);
        // When no window opened, the timer is still pending. It has to run here, while lignes
        // exists, since the lambda holds a reference to it.
        QApplication::processEvents();
        return lignes;
    }

    std::unique_ptr<TPrevisualisationEssai> Prev;
    // Node answered per edition type, as text, so that malformed numbers can be tried too.
    QMap<int, QString> Reponses;
    QString ErreurArchivage;
    QStringList Noeuds;
    QStringList Classes;
};

} // namespace

TEST_F(QelPrevisualisation, EtatParEtatLeNoeudUneFoisParType)
{
    Prev->Moniteur().SetDissocierLesDocumentsPDF(true);
    // States count from 0, so this unticks Réduction, the only one of type 7. Its type must then
    // not be asked for at all.
    Prev->Moniteur().ListeImpressionVEQ().SetImprimerEtat(2, false);
    EXPECT_EQ(Archiver(u"GED.PDF"_s, {cuiGEDAuto}), QStringList());
    EXPECT_EQ(Prev->Imprimes, QList<QStringList>({{u"Journal A"_s, u"Journal B"_s}}));
    // Journal A and Journal B share type 5: one question serves both.
    EXPECT_EQ(Noeuds, QStringList({u"5|1"_s}));
    // Each state's own file, sealed as the run's document was.
    EXPECT_EQ(Classes,
              QStringList({u"900|/tmp/1.pdf|Journal A|certifié|ETAB=1"_s, u"900|/tmp/2.pdf|Journal B|certifié|ETAB=2"_s}));
    EXPECT_EQ(Prev->Scelles, QStringList({u"/tmp/1.pdf"_s, u"/tmp/2.pdf"_s}));
}

TEST_F(QelPrevisualisation, EtatParEtatLesProblemesDeviennentDesLignes)
{
    Prev->Moniteur().SetDissocierLesDocumentsPDF(true);
    // A node that is not a number gives a problem for each state of its type, here the two of type
    // 5. Node 0 files nothing and is no problem, so Réduction adds no line.
    Reponses = {{5, u"abc"_s}, {7, u"0"_s}};
    // Each problem takes three lines: the state, the message and an empty separator.
    EXPECT_EQ(Archiver(u"GED.PDF"_s, {cuiGEDManuelle}),
              QStringList({u"Journal A"_s, TQelPrevisualisation::ErreurArborescence, QString(), u"Journal B"_s,
                           TQelPrevisualisation::ErreurArborescence, QString()}));
    // The manual choice reaches the callback as false, hence the 0 after the bar.
    EXPECT_EQ(Noeuds, QStringList({u"5|0"_s, u"7|0"_s}));
    EXPECT_TRUE(Classes.isEmpty());

    // A negative node behaves like 0, without filing or line. Node 12 is valid, so this time the
    // lines come from the archiving callback.
    Reponses = {{5, u"12"_s}, {7, u"-3"_s}};
    Noeuds.clear();
    ErreurArchivage = u"Dossier refusé"_s;
    EXPECT_EQ(
        Archiver(u"GED.PDF"_s, {cuiGEDAuto}),
        QStringList({u"Journal A"_s, u"Dossier refusé"_s, QString(), u"Journal B"_s, u"Dossier refusé"_s, QString()}));
    // The refusal of the first state does not stop the second from being tried.
    EXPECT_EQ(Classes.size(), 2);

    Prev->ReussirPDF = false;
    Classes.clear();
    // A failed printing gives one line for the whole run, without a state name, and no state is
    // filed.
    EXPECT_EQ(Archiver(u"GED.PDF"_s, {cuiGEDAuto}), QStringList({TQelPrevisualisation::ErreurImpressionPDF}));
    EXPECT_TRUE(Classes.isEmpty());
}

TEST_F(QelPrevisualisation, UnDocument)
{
    struct TCas
    {
        const char* Nom;
        QString Noeud;
        QString NomDialogue;
        QStringList Classes;
        QStringList Lignes;
    };
    // By default the name typed in the window's document dialog.
    Prev->Moniteur().FormChoixEtats().SetNomDocument(u"Journal du dialogue"_s);
    Reponses = {{5, u"41"_s}};
    EXPECT_EQ(Archiver(u"/tmp/GED.PDF"_s, {cuiGEDAuto}), QStringList());
    // The criteria are empty because the states disagree, ETAB=1 against ETAB=2.
    EXPECT_EQ(Classes, QStringList({u"41|/tmp/GED.PDF|Journal du dialogue|certifié|"_s}));
    // A callback that gives an empty name falls back on the first state, Journal A, and not on the
    // name typed above. Spaces round a node are accepted, " 43 " being filed as 43, while "4x" is
    // refused as a whole.
    const TCas cas[] = {
        {"critères différents : aucun", u"42"_s, QString(), {u"42|/tmp/GED.PDF|Journal A|certifié|"_s}, {}},
        {"nom du dialogue", u" 43 "_s, u"Mon journal"_s, {u"43|/tmp/GED.PDF|Mon journal|certifié|"_s}, {}},
        {"noeud 0 : rien, sans ligne", u"0"_s, QString(), {}, {}},
        {"noeud invalide", u"4x"_s, QString(), {}, {TQelPrevisualisation::ErreurArborescence}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Reponses = {{5, c.Noeud}};
        Classes.clear();
        Noeuds.clear();
        // Copied into the callback, which stays in the preview after this turn of the loop.
        const QString nom = c.NomDialogue;
        Prev->NomDocumentDialogue = [nom] { return nom; };
        EXPECT_EQ(Archiver(u"/tmp/GED.PDF"_s, {cuiGEDAuto}), c.Lignes);
        // As one document, only the type of the first state is asked for, although a state of type
        // 7 is in the list.
        EXPECT_EQ(Noeuds, QStringList({u"5|1"_s}));
        EXPECT_EQ(Classes, c.Classes);
    }
    // The same criteria everywhere are passed on; an error is one line.
    Prev->ViderListeEtats();
    Prev->AjouterEtat(u"Seul"_s, u"*TIQRDemo|1"_s, 5, u"ETAB=9"_s);
    Prev->AjouterEtat(u"Autre"_s, u"*TIQRDemo|1"_s, 7, u"ETAB=9"_s);
    Reponses = {{5, u"8"_s}};
    Classes.clear();
    ErreurArchivage = u"Refus"_s;
    Prev->NomDocumentDialogue = {};
    EXPECT_EQ(Archiver(u"/tmp/GED.PDF"_s, {cuiGEDAuto}), QStringList({u"Refus"_s}));
    EXPECT_EQ(Classes, QStringList({u"8|/tmp/GED.PDF|Seul|certifié|ETAB=9"_s}));
}

TEST_F(QelPrevisualisation, SansLesTroisCallbacksPasDeGED)
{
    // What the document dialog offers once initialised, and what it ticks.
    TFormChoixEtats& dialogue = Prev->Moniteur().FormChoixEtats();
    // Initialisation runs again at each reading, so the boxes are read as the dialog sets them
    // after the latest ActiverChoixGed. The boxes are found by object name: renaming one in the
    // dialog makes findChild return null here.
    const auto offert = [&dialogue] {
        dialogue.Initialisation({});
        TChoixGedPermis p;
        p.Ged = dialogue.findChild<QCheckBox*>(u"CheckBoxGed"_s)->isEnabled();
        p.Automatique = dialogue.findChild<QRadioButton*>(u"RadioButtonGedAuto"_s)->isEnabled();
        p.Manuel = dialogue.findChild<QRadioButton*>(u"RadioButtonGedManuel"_s)->isEnabled();
        return p;
    };
    const auto coche = [&dialogue](const char* Nom) { return dialogue.findChild<QRadioButton*>(Nom)->isChecked(); };
    EXPECT_EQ(Prev->ActiverChoixGed(), (TChoixGedPermis{true, true, false}));
    EXPECT_EQ(offert(), (TChoixGedPermis{true, true, false}));
    // With manual filing alone permitted, the ticked button must move to it as well, not just be
    // enabled.
    Prev->SurAutoriserGed = [](bool&, bool& Manuel) { Manuel = true; };
    EXPECT_EQ(Prev->ActiverChoixGed(), (TChoixGedPermis{true, false, true}));
    EXPECT_EQ(offert(), (TChoixGedPermis{true, false, true}));
    EXPECT_FALSE(coche("RadioButtonGedAuto"));
    EXPECT_TRUE(coche("RadioButtonGedManuel"));
    Prev->SurAutoriserGed = [](bool&, bool&) {};
    EXPECT_EQ(Prev->ActiverChoixGed(), (TChoixGedPermis{}));
    EXPECT_EQ(offert(), (TChoixGedPermis{}));
    // Both modes are permitted from here on, but without the archiving callback neither may be
    // offered.
    Prev->SurArchivageGED = {};
    Prev->SurAutoriserGed = [](bool& Auto, bool& Manuel) { Auto = Manuel = true; };
    EXPECT_EQ(Prev->ActiverChoixGed(), (TChoixGedPermis{}));
    EXPECT_EQ(offert(), (TChoixGedPermis{}));
    EXPECT_FALSE(dialogue.findChild<QCheckBox*>(u"CheckBoxGed"_s)->isChecked());
    // Filing asked for directly stops as well, before any question about a node and without a
    // window.
    EXPECT_EQ(Archiver(u"/tmp/GED.PDF"_s, {cuiGEDAuto}), QStringList());
    EXPECT_TRUE(Noeuds.isEmpty());
}

TEST_F(QelPrevisualisation, LesCallbacksDUnExecuterNeDurentQueLui)
{
    Prev->ViderListeEtats();
    EXPECT_TRUE(Prev->ListeCriteres().isEmpty());
    EXPECT_TRUE(Prev->ListeTypeEdition().isEmpty());
    bool appele = false;
    Prev->SetCleRegistre(u"Software\\Telmaro\\Global\\Fenetres\\ChoixEtats"_s);
    // Nothing queued: nothing to show, and the stored callbacks are back.
    EXPECT_FALSE(Prev->Executer(false, true, {}, {}, [&](bool&, bool&) { appele = true; }));
    ASSERT_TRUE(Prev->SurAutoriserGed);
    bool automatique = false, manuel = false;
    Prev->SurAutoriserGed(automatique, manuel);
    EXPECT_TRUE(automatique);
    EXPECT_FALSE(appele);
    EXPECT_TRUE(Prev->Moniteur().DissocierLesDocumentsPDF());
    EXPECT_FALSE(Prev->Moniteur().AutoriserFiligrane());
    // The document dialog remembers its boxes under the component's key.
    EXPECT_EQ(Prev->Moniteur().FormChoixEtats().CleRegistre(), u"Software\\Telmaro\\Global\\Fenetres\\ChoixEtats"_s);
}
