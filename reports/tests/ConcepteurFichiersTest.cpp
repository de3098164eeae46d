// The designer's files: new templates, the password, saving, closing, the
// text export, a template saved untouched, the recovery copy.
#include "foundation/archive/QELZip.h"
#include "reports/designer/ClassesComposants.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/engine/UtilitairesEditeur.h"
#include "reports/tests/EssaiConcepteur.h"
#include "ui/menus/QELMenuRuban.h"
#include "testsupport/OutilsProcessus.h"
#include "testsupport/RepertoireSource.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QDateTime>
#include <QDir>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using qeltest::EssaiConcepteur;

// Checks the life of a template file from creation to closing, mostly by comparing bytes on disk
// with the designer's own state. Lire returns a file's whole content, or "<absent>" when it cannot
// be opened, so that a missing file is not mistaken for an empty one. Answers to questions and
// file dialogs are set before the call that will ask for them, because that call does not return
// until it has its answer. The last tests go further out: the command line tool run as a separate
// process, then a trial print.
QByteArray Lire(const QString& Fichier)
{
    QFile f(Fichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

class ConcepteurFichiers : public EssaiConcepteur
{
protected:
    // A template protected by "secret", zipped.
    QString ModeleProtege()
    {
        qeltest::GabaritVEQ g;
        g.Header.SetUtiliserMDP(true);
        // The header holds the masked form of the password, whereas the tests type the plain one.
        g.Header.SetMDP(MasquerMotDePasse(QStringLiteral("secret")));
        TCBande& b = g.Bande(tbDetail, 200);
        g.Texte(b, 10, 10, QStringLiteral("Protégé"));
        // Written plain first, then archived under the name to open, so one file covers both the
        // password and the compressed format.
        g.Ecrire(Chemin(QStringLiteral("protege.tmp")));
        const QString zip = Chemin(QStringLiteral("protege.veq"));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function returning a QString.
        EXPECT_TRUE(QELZip::ArchiverFichier(zip, Chemin(QStringLiteral("protege.tmp"))));
        return zip;
    }
};

TEST_F(ConcepteurFichiers, NouveauxModeles)
{
    EXPECT_FALSE(F->ModelePresent());
    ASSERT_TRUE(F->NouvelEtatComplexe(1));
    EXPECT_EQ(F->NomFichier(), QStringLiteral("SANSTITRE.VEQ"));
    ASSERT_EQ(F->FondDePage().NbComposants(), 3);
    // Page header, detail, page footer, in sheet order. LComposant counts from 1, hence types[i -
    // 1].
    const TTypeBande types[] = {tbHautDePage, tbDetail, tbBasDePage};
    int y = TCFenetre::Decalage;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        TCBande* b = F->FondDePage().LComposant(i);
        EXPECT_EQ(b->TypeBande(), types[i - 1]);
        EXPECT_EQ(b->Width(), 1078);
        EXPECT_EQ(b->Left(), TCFenetre::Decalage);
        EXPECT_EQ(b->Top(), y);
        // Each band has to start exactly where the one above ends, the first at the sheet's
        // margin; a gap or an overlap shifts the expected top of the next.
        y += b->Height();
    }
    EXPECT_EQ(F->BandeActive(), F->FondDePage().LComposant(1));
    EXPECT_EQ(F->Orientation(), 1);

    // The orientation comes from the hook; portrait without one.
    ASSERT_TRUE(F->NouveauFDP());
    ASSERT_EQ(F->FondDePage().NbComposants(), 1);
    // Portrait: 748 wide by 1078 high, where the landscape bands above were 1078 wide. The 20 is
    // the sheet's margin.
    EXPECT_EQ(F->FondDePage().LComposant(1)->BoundsRect(), QRect(20, 20, 748, 1078));
    EXPECT_EQ(F->FondDePage().LComposant(1)->TypeBande(), tbFDP);
    // A negative orientation means the choice was given up: nothing is created, and the sheet
    // already open keeps its band.
    CrochetsEdition().Orientation = [](TFormEdition&) { return -1; };
    EXPECT_FALSE(F->NouveauFDP());
    EXPECT_EQ(F->FondDePage().LComposant(1)->BoundsRect(), QRect(20, 20, 748, 1078));
}

TEST_F(ConcepteurFichiers, OngletsAvecEtSansModele)
{
    QTabBar* onglets = F->Ruban()->Onglets();
    const auto visibles = [&] {
        QList<bool> v;
        for (int i = 0; i < onglets->count(); ++i)
            v << onglets->isTabVisible(i);
        return v;
    };
    // Seven tabs, of which those at indexes 1 and 6 stay without a template. Comparing whole lists
    // also catches a tab added or removed.
    EXPECT_EQ(visibles(), QList<bool>({false, true, false, false, false, false, true}));
    EXPECT_EQ(F->Ruban()->PageActive(), TFormEdition::OngletFichier);
    // The default grid, readable before any template exists: one twelfth of an inch, 8 pixels at
    // 96 an inch.
    EXPECT_EQ(F->TexteStatut(2), QStringLiteral("1/12 de pouce (désactivée)"));
    ASSERT_TRUE(F->NouvelEtatComplexe(0));
    EXPECT_EQ(visibles(), QList<bool>(7, true));
    EXPECT_EQ(F->Ruban()->PageActive(), TFormEdition::OngletAccueil);
    ASSERT_TRUE(F->Fermer());
    EXPECT_EQ(visibles(), QList<bool>({false, true, false, false, false, false, true}));
}

TEST_F(ConcepteurFichiers, EnregistrerUnNouveauPasseParEnregistrerSous)
{
    int apres = 0;
    // Counts the saves that really took place: the hook must stay silent when the user declines
    // and run once when the file is written.
    CrochetsEdition().ApresSauvegarde = [&](TFormEdition&) { ++apres; };
    ASSERT_TRUE(F->NouvelEtatComplexe(0));
    const QString existant = Chemin(QStringLiteral("existant.veq"));
    {
        QFile f(existant);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancien");
    }
    // Refusing to overwrite writes nothing.
    D.Fichiers = {existant};
    Messages->Repondre(mrCancel);
    // An untitled template has no path, so a plain save has to ask for a name; the question
    // recorded below proves that it did.
    EXPECT_FALSE(F->Enregistrer());
    EXPECT_EQ(D.Questions.last(), QStringLiteral("enregistrer SANSTITRE.VEQ"));
    EXPECT_EQ(Messages->Messages.last(), QStringLiteral("Voulez-vous écraser ") + existant + QStringLiteral(" ?"));
    // The old content is compared, not just the file's presence: opening it for writing before
    // asking would already have emptied it.
    EXPECT_EQ(Lire(existant), QByteArray("ancien"));
    EXPECT_EQ(apres, 0);
    EXPECT_EQ(F->NomFichier(), QStringLiteral("SANSTITRE.VEQ"));
    // Oui writes it and names the template.
    D.Fichiers = {existant};
    Messages->Repondre(mrYes);
    EXPECT_TRUE(F->Enregistrer());
    EXPECT_EQ(apres, 1);
    // The displayed name is in capitals while the path keeps its case, which matters where file
    // names are case-sensitive.
    EXPECT_EQ(F->NomFichier(), existant.toUpper());
    EXPECT_EQ(F->Chemin(), existant);
    EXPECT_TRUE(F->Enregistre());
    // The start of a real template in place of "ancien". The first escape stops after 03, since V
    // is not a hexadecimal digit.
    EXPECT_TRUE(Lire(existant).startsWith(QByteArray("\x03VEQ\x0d")));
}

TEST_F(ConcepteurFichiers, UnMauvaisMotDePasseNeLaisseRienSurLaFeuille)
{
    const QString fichier = ModeleProtege();
    // A wrong password, then an empty optional standing for a cancelled prompt. Both must end the
    // same way, with the same message.
    for (const std::optional<QString>& reponse : {std::optional<QString>(QStringLiteral("faux")),
                                                  std::optional<QString>()}) {
        SCOPED_TRACE(reponse.value_or(QStringLiteral("<annulé>")).toStdString());
        Messages->Effacer();
        D.Saisies = {reponse};
        EXPECT_FALSE(F->OuvrirFichier(fichier));
        EXPECT_EQ(Messages->Messages, QStringList({QStringLiteral("Mot de passe incorrect !")}));
        // The file is refused as a whole: no band remains on the sheet, and the title does not
        // announce a compressed file that is not open.
        EXPECT_EQ(F->FondDePage().NbComposants(), 0);
        EXPECT_FALSE(F->ModelePresent());
        EXPECT_FALSE(F->windowTitle().contains(QStringLiteral(" fichier compressé")));
        // Nothing to save.
        EXPECT_FALSE(F->Enregistrer());
    }
    // The same window now takes the right password, so the refusals left nothing that blocks a
    // later opening. The single component counted is the band; the text lies inside it.
    D.Saisies = {QStringLiteral("secret")};
    ASSERT_TRUE(F->OuvrirFichier(fichier));
    EXPECT_EQ(F->FondDePage().NbComposants(), 1);
    EXPECT_TRUE(F->windowTitle().endsWith(QStringLiteral(" fichier compressé")));
}

TEST_F(ConcepteurFichiers, FermerAnnuleOuSansEnregistrementGardeLeModele)
{
    ASSERT_TRUE(F->NouvelEtatComplexe(0));
    // Sets the modified state directly, so that closing has to ask.
    F->SetEnregistre(false);
    Messages->Repondre(mrCancel);
    EXPECT_FALSE(F->Fermer());
    EXPECT_TRUE(F->ModelePresent());
    EXPECT_TRUE(Messages->Messages.last().endsWith(QStringLiteral(" a été modifié, voulez-vous l'enregistrer ?")));
    // Oui on an untitled template, then the save dialog cancelled.
    Messages->Repondre(mrYes);
    // With no file name to give, the save is abandoned halfway. Closing must then fail too, or
    // answering yes would lose the work it was meant to keep.
    D.Fichiers.clear();
    EXPECT_FALSE(F->Fermer());
    EXPECT_TRUE(F->ModelePresent());
    EXPECT_EQ(F->FondDePage().NbComposants(), 3);
    // Closing the window is asked the same.
    Messages->Repondre(mrCancel);
    // The window still being visible shows that the close event was refused.
    F->close();
    EXPECT_TRUE(F->isVisible());
    // Non closes without saving.
    Messages->Repondre(mrNo);
    EXPECT_TRUE(F->Fermer());
    EXPECT_FALSE(F->ModelePresent());
    EXPECT_EQ(F->FondDePage().NbComposants(), 0);
}

TEST_F(ConcepteurFichiers, LExportDesTextesNePrendQueLesLibellesSimplesCourtsEtOrientables)
{
    ASSERT_TRUE(F->NouvelEtatComplexe(0));
    const QPoint o(TCFenetre::Decalage, TCFenetre::Decalage + 100);
    int x = 0;
    const auto creer = [&](const char* Classe, const QString& Texte) {
        // The unchecked cast requires every class passed here to derive from TCLabel; a new name
        // added to the calls below must respect that.
        auto* c = static_cast<TCLabel*>(
            F->CreerComposantSurFeuille(o.x() + x, o.y(), ClassesComposants::Classe(QLatin1String(Classe))));
        // Moves the next component 110 pixels to the right, so the five lie side by side at
        // offsets 0 to 440.
        x += 110;
        // A merge field carries a code where a plain label carries a caption, so the text goes in
        // by a different setter.
        if (auto* d = dynamic_cast<TCChampDynamique*>(c))
            d->SetCode(Texte);
        else
            c->SetCaption(Texte);
    };
    creer("TCLabel", QStringLiteral("Simple é"));
    creer("TCLabelReverse", QStringLiteral("Inversé"));
    creer("TCLabelCourt", QStringLiteral("Court"));
    creer("TCXLabel", QStringLiteral("Orienté"));
    creer("TCDyna", QStringLiteral("DYNA"));
    const QString sortie = Chemin(QStringLiteral("textes.txt"));
    D.Fichiers = {sortie};
    ASSERT_TRUE(F->ExporterTextes());
    // The inverted label and the merge field are missing, and the rest keep their order of
    // creation. The output has one byte per character, \xe9 for é, and CR LF line ends; UTF-8
    // would give two bytes and fail.
    EXPECT_EQ(Lire(sortie), QByteArray("Editeur: fonction d'exportation de textes.\r\n"
                                       "Fichier : \"SANSTITRE.VEQ\"\r\n"
                                       "\r\n"
                                       "Simple \xe9\r\n"
                                       "Court\r\n"
                                       "Orient\xe9\r\n"));
}

TEST_F(ConcepteurFichiers, UnModeleOuvertEtEnregistreSansModificationEstIdentique)
{
    // A page of labels, merge fields and frames written by the file
    // format's fixture script.
    const QString source = Chemin(QStringLiteral("grand.veq"));
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QDir(qeltest::RepertoireSource()).filePath(QStringLiteral("reports/tests/veq/fixtures_veq.py")),
             QStringLiteral("--grand"), source, QStringLiteral("30")});
    // Also false when the interpreter cannot be started, so python3 has to be on the path of the
    // machine running the tests.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(F->OuvrirFichier(source));
    // Makes sure the page was really loaded with its content; otherwise the comparison at the end
    // would prove little.
    ASSERT_EQ(F->FondDePage().LComposant(2)->ComposantsEnfants().NbComposants(), 29);
    const QString copie = Chemin(QStringLiteral("copie.veq"));
    D.Fichiers = {copie};
    ASSERT_TRUE(F->EnregistrerSous());
    // Byte for byte: whatever the reader drops, reorders or normalises without the writer
    // restoring it shows up here.
    EXPECT_EQ(Lire(copie), Lire(source));
}

TEST_F(ConcepteurFichiers, LaCopieDeRecuperationNEcrasePasLeModeleEtEstProposee)
{
    const QString modele = EcrireModele(QStringLiteral("recup.veq"), {QRect(10, 10, 60, 20)});
    const QByteArray avant = Lire(modele);
    ASSERT_TRUE(F->OuvrirFichier(modele));
    // Untouched: no copy.
    F->EnregistrementAutomatique();
    const QString recup = TFormEdition::FichierRecuperation(modele);
    EXPECT_FALSE(QFileInfo::exists(recup));
    static_cast<TCLabel*>(C(2, 1))->SetCaption(QStringLiteral("Modifié"));
    // The caption was changed on the component itself, not through an editing command, so the
    // modified state is set by hand; the automatic save does nothing without it.
    F->SetEnregistre(false);
    F->EnregistrementAutomatique();
    ASSERT_TRUE(QFileInfo::exists(recup));
    // The copy goes to its own file and changes nothing else: the template on disk, the current
    // path and the modified state all stay, so the user is still asked on closing.
    EXPECT_EQ(Lire(modele), avant);
    EXPECT_EQ(F->Chemin(), modele);
    EXPECT_FALSE(F->Enregistre());
    // The program stopped without closing: the next opening offers the copy.
    QFile(recup).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    F->SetEnregistre(true);
    // Destroyed without Fermer, which would delete the copy, as the end of this test shows. The
    // explicit reset also ends the old window before the new one is built; assignment alone would
    // have both alive for a moment.
    F.reset();
    F = std::make_unique<TFormEdition>();
    F->SetDialogues(&D);
    Messages->Effacer();
    Messages->Repondre(mrYes);
    ASSERT_TRUE(F->OuvrirFichier(modele));
    ASSERT_EQ(Messages->Messages.size(), 1);
    EXPECT_TRUE(Messages->Messages.at(0).startsWith(QStringLiteral("Une copie de récupération de ")));
    EXPECT_EQ(static_cast<TCLabel*>(C(2, 1))->Caption(), QStringLiteral("Modifié"));
    // The recovered content differs from the template on disk, so it counts as unsaved, yet it
    // keeps the template's path: the save below writes there and not over the copy.
    EXPECT_FALSE(F->Enregistre());
    EXPECT_EQ(F->Chemin(), modele);
    // Saving removes it.
    ASSERT_TRUE(F->Enregistrer());
    EXPECT_FALSE(QFileInfo::exists(recup));
    EXPECT_NE(Lire(modele), avant);
    // So does closing without saving.
    F->SetEnregistre(false);
    F->EnregistrementAutomatique();
    ASSERT_TRUE(QFileInfo::exists(recup));
    Messages->Repondre(mrNo);
    ASSERT_TRUE(F->Fermer());
    EXPECT_FALSE(QFileInfo::exists(recup));
}

TEST_F(ConcepteurFichiers, LeMinuteurSuitLesOptions)
{
    // The options have to be in the registry before RelireOptions, which picks them up.
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, QStringLiteral("Software\\YRNEditeur"),
                               {{QStringLiteral("Enregistrement automatique"), 1},
                                {QStringLiteral("Délai d'enregistrement"), 1}});
    F->RelireOptions();
    // Enabled in the options, but there is no template to save yet; the timer runs from the
    // creation of one until it is closed.
    EXPECT_FALSE(F->Timer()->isActive());
    ASSERT_TRUE(F->NouvelEtatComplexe(0));
    EXPECT_TRUE(F->Timer()->isActive());
    // In milliseconds: the stored delay of 1 gives 120000, that is two minutes and not one.
    EXPECT_EQ(F->Timer()->interval(), 2 * 60000);
    ASSERT_TRUE(F->Fermer());
    EXPECT_FALSE(F->Timer()->isActive());
}

} // namespace

namespace {

// The records of veqtool dump of a file.
QJsonArray Enregistrements(const QString& Fichier)
{
    const QByteArray json = qeltest::ExecuterCommande(qeltest::Veqtool(), {QStringLiteral("dump"), Fichier});
    // Output that is not valid JSON ends as an empty array rather than an error, so callers should
    // check the size of what they get.
    return QJsonDocument::fromJson(json).object().value(QStringLiteral("records")).toArray();
}

QList<QJsonArray> RectsLabels(const QJsonArray& Enregs)
{
    // The type must be exactly "teLabel", which leaves out variants such as "teLabelCourt".
    // Rectangles come out in record order, as left, top, right, bottom.
    QList<QJsonArray> r;
    for (const QJsonValue& e : Enregs)
        if (e.toObject().value(QStringLiteral("type")).toString() == QStringLiteral("teLabel"))
            r << e.toObject().value(QStringLiteral("fields")).toObject().value(QStringLiteral("_BoundsRect")).toArray();
    return r;
}

TEST_F(ConcepteurFichiers, VeqtoolDesignerDeplaceEtEnregistre)
{
    const QString modele = EcrireModele(QStringLiteral("outil.veq"), {QRect(100, 20, 60, 20), QRect(300, 20, 60, 20)});
    const QString sortie = Chemin(QStringLiteral("outil-sortie.veq"));
    // The first label clicked, dragged by (16, 8), then one pixel right by key.
    const QByteArray liste = qeltest::ExecuterCommande(
        qeltest::Veqtool(), {QStringLiteral("designer"), modele, QStringLiteral("--script"),
                             QStringLiteral("click 110 125; drag 16 8; key Ctrl+Right; save ") + sortie});
    EXPECT_TRUE(liste.contains("Selection=1\n")) << liste.toStdString();
    const QList<QJsonArray> rects = RectsLabels(Enregistrements(sortie));
    ASSERT_EQ(rects.size(), 2);
    // The saved tops include 100 pixels above the band: 20 becomes 120. The first label then moves
    // by 16 + 1 across, 100 to 117, and by 8 down, 120 to 128, keeping its 60 by 20 size. The
    // second, never selected, stays at 300, 120.
    EXPECT_EQ(rects.at(0), QJsonArray({117, 128, 177, 148}));
    EXPECT_EQ(rects.at(1), QJsonArray({300, 120, 360, 140}));
}

} // namespace

namespace {

TEST_F(ConcepteurFichiers, LEssaiDImpressionImprimeDesCopies)
{
    ASSERT_TRUE(F->NouvelEtatComplexe(0));
    auto* d = static_cast<TCDyna*>(F->CreerComposantSurFeuille(60, 60, ClassesComposants::Classe(QStringLiteral("TCDyna"))));
    d->SetCode(QStringLiteral("AVANT"));
    QStringList vus;
    // Called just before a merge field is printed, the point where a program supplies its value.
    // The hook overwrites the code to find out whether the sheet's own component is affected.
    CrochetsEdition().AvantImprimerChampDyn = [&](TCComposant& C) {
        auto& copie = static_cast<TCDyna&>(C);
        vus << copie.Code();
        EXPECT_NE(&C, d);
        // At its page place.
        EXPECT_EQ(copie.BoundsRect().topLeft(), d->BoundsRect().topLeft() - QPoint(20, 20));
        copie.SetCode(QStringLiteral("APRES"));
    };
    F->TransfererFeuille(diPrevu);
    EXPECT_EQ(vus, QStringList({QStringLiteral("AVANT")}));
    // The value set by the hook went to the copy alone; were the original printed, a trial print
    // would alter the template.
    EXPECT_EQ(d->Code(), QStringLiteral("AVANT"));
    EXPECT_EQ(TPrinterPrevu::Visible().PageCount(), 1);
    try {
        F->TransfererFeuille(diPDF);
        // Reached if no exception is thrown, which would otherwise let the test pass without
        // checking the refusal.
        ADD_FAILURE() << "aucune erreur";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Erreur: impossible de transférer sur \"6\" !")))
            << e.Message().toStdString();
    }
}

} // namespace
