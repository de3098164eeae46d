// The return-report window on report files written here: the records it
// lists and their six columns, the state boxes' colours read from their
// palettes, the PDF's pages (pdfinfo counts them too), a report that fails
// to read then is mended, the wheel, Escape, the raw file handed to the
// desktop, the launcher's message when there is nothing to show, and
// pictures of each kind of report on the demo's reports.
#include "console/gestion/EntDSD.h"
#include "demo/generateur/RetoursDsnDemo.h"
#include "dsn/screens/retours/FormLectureCRMs.h"
#include "dsn/screens/retours/LectureNE.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/CapturesFenetres.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/QtPrinters.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using TCRM = TOrsaClientZovivivazud::TCRM;

class RecepteurUrl : public QObject
{
    Q_OBJECT

public:
    // Keeps each URL in order of arrival and is not cleared, so comparing the whole list also
    // proves that nothing was opened twice.
    QList<QUrl> Urls;

public slots:
    void Ouvrir(const QUrl& Url) { Urls << Url; }
};

// Each test gets a new fixture and so an empty folder of its own: the same file names come back
// from test to test without meeting. The helpers write a report file, wrap its path in a record,
// and find the window's boxes and memo by object name.
class FormLectureCRMs : public ::testing::Test
{
protected:
    // Writing a name again replaces the old content under the same path, which is how a report is
    // mended or broken while a list already points to it. The local QFile closes on return, so the
    // bytes are on disk before the window reads them.
    QString Ecrire(const QString& Nom, const QByteArray& Contenu)
    {
        const QString chemin = Dossier.filePath(Nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Contenu);
        return chemin;
    }
    // The painter is declared after the writer and is therefore destroyed first, which ends the
    // painting before the writer goes. The caller gets the path of a finished PDF.
    QString EcrirePdf(const QString& Nom, int Pages)
    {
        const QString chemin = Dossier.filePath(Nom);
        QPdfWriter pdf(chemin);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&pdf);
        for (int i = 0; i < Pages; ++i) {
            // The writer already stands on a first page when painting begins, so a new page is
            // asked for only between two pages: 3 pages take two calls, at i = 1 and i = 2.
            if (i > 0)
                pdf.newPage();
            p.drawText(200, 400, u"AER page %1"_s.arg(i + 1));
        }
        return chemin;
    }
    // Derives the report type from the nature code and the state from its text through TLectureNE,
    // so the tests go through those conversions too. Dates, OPS code and delegate keep their
    // defaults unless the test sets them; an empty Fichier makes a record without a file.
    static TCRM Record(const QString& Fichier, const QString& Nature, const QString& Statut)
    {
        TCRM r;
        r.NomFichier = Fichier;
        r.CodeNature = Nature;
        r.TypeCR = TLectureNE::RecupererTypeCRNature(Nature);
        r.Statut = TLectureNE::RecupererEtatEnvoi(Statut);
        return r;
    }
    // Gives null when no line edit has that object name, so renaming a box in the window makes the
    // tests that use it fail.
    static QLineEdit* Boite(const TFormLectureCRMs& F, const char* Nom)
    {
        return F.AdvPanelCRM->findChild<QLineEdit*>(QLatin1String(Nom));
    }
    // A missing memo reads as an empty text, so the text checks fail instead of the test
    // dereferencing null.
    static QString Memo(const TFormLectureCRMs& F)
    {
        auto* memo = F.AdvPanelCRM->findChild<QPlainTextEdit*>(u"MemoCR"_s);
        return memo ? memo->toPlainText() : QString();
    }

    QTemporaryDir Dossier;
    // The sending is OK while the declaration is ANO, so the two state boxes must show different
    // things and cannot be confused. The message's accent and euro sign check the decoding:
    // without an XML declaration the bytes are read as UTF-8.
    const QByteArray ReportDsn = "<compte_rendu><envoi><envoi_bilan><envoi_etat>OK</envoi_etat></envoi_bilan></envoi>"
                                 "<declaration><declaration_bilan><etat>ANO</etat></declaration_bilan>"
                                 "<declaration_anomalie><description><code>A1</code><message>Écart de 5 €</message>"
                                 "</description></declaration_anomalie></declaration></compte_rendu>";
    // This report holds no state of its own: what the state box shows for it comes from the
    // record's Statut.
    const QByteArray ReportOC = "<CRM IdEnvoi=\"E1\" TypCRM=\"T\"/>";
};

TEST_F(FormLectureCRMs, LignesEtColonnes)
{
    TCRM dsn = Record(Ecrire(u"10.xml"_s, ReportDsn), u"10"_s, u"OK"_s);
    dsn.DatePublication = EncodeDate(2024, 3, 10) + EncodeTime(9, 30, 0, 0);
    TCRM oc = Record(Ecrire(u"51.xml"_s, ReportOC), u"51"_s, u"ANO"_s);
    oc.CodeOPS = u"P0942"_s;
    oc.Delegataire = u"DELEG-01"_s;
    oc.DateProduction = EncodeDate(2024, 3, 11);
    // Of these four records, the two without a file do not reach the list. The two that have one
    // keep their order, so row 0 is the nature 10 report and row 1 the nature 51 one.
    const TListeCRMs liste =
        TLectureCRMs::CreerCRMs({dsn, Record(QString(), u"60"_s, u"OK"_s), oc, Record(QString(), u"999"_s, u"OK"_s)});
    ASSERT_EQ(liste.size(), 2u);

    // The window is declared after the list and so is destroyed before it. Keep that order: the
    // window is given the list's address and hands back pointers to its elements.
    TFormLectureCRMs f;
    ASSERT_TRUE(f.Montrer(&liste, u"DSN mensuelle Siège"_s));
    EXPECT_EQ(f.windowTitle(), u"DSN mensuelle Siège"_s);
    const QAbstractItemModel& m = *f.Grille->model();
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 6);
    const QStringList entetes = {u"Nature"_s,      u"OPS"_s,         u"Code OPS"_s,
                                 u"Délégataire"_s, u"Publication"_s, u"Production"_s};
    const int largeurs[] = {200, 150, 150, 150, 130, 130};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), entetes[c]);
        // The dates' columns widen to hold a date and its time.
        if (c < 4)
            EXPECT_EQ(f.Grille->columnWidth(c), largeurs[c]);
        else
            EXPECT_GE(f.Grille->columnWidth(c), largeurs[c]);
    }
    // A width at or above the nominal one would not prove that the text fits: the date with its
    // time is measured in the grid's own font.
    EXPECT_LT(f.Grille->fontMetrics().horizontalAdvance(m.index(0, 4).data().toString()), f.Grille->columnWidth(4));
    // A date with a time shows both, a date alone shows no midnight, and an unset date gives an
    // empty cell rather than day zero.
    const QStringList ligne0 = {u"Accusé d'enregistrement / Avis de rejet"_s,
                                QString(),
                                QString(),
                                QString(),
                                u"10/03/2024 09:30:00"_s,
                                QString()};
    const QStringList ligne1 = {u"CR métier"_s, u"OC"_s, u"P0942"_s, u"DELEG-01"_s, QString(), u"11/03/2024"_s};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(m.index(0, c).data().toString(), ligne0[c]) << c;
        EXPECT_EQ(m.index(1, c).data().toString(), ligne1[c]) << c;
    }
    // The first row is current as soon as the window is shown, and the pointer is the list's own
    // element, not a copy.
    EXPECT_EQ(f.CRMCourant(), liste[0].get());
    EXPECT_TRUE(Memo(f).contains(u"Écart de 5 €"_s));
}

TEST_F(FormLectureCRMs, CouleursDesEtatsEtPdf)
{
    const QString pdf = EcrirePdf(u"43.pdf"_s, 3);
    const TListeCRMs liste = TLectureCRMs::CreerCRMs({Record(pdf, u"43"_s, u"KO"_s),
                                                      Record(Ecrire(u"51.xml"_s, ReportOC), u"51"_s, u"ano"_s),
                                                      Record(Ecrire(u"10.xml"_s, ReportDsn), u"10"_s, u"OK"_s)});
    TFormLectureCRMs f;
    ASSERT_TRUE(f.Montrer(&liste, u"DSN"_s));
    // Row 1 is recorded as "ano" in lower case and must still read "Anomalie". Row 2 is checked
    // twice because its file carries two states: OK for the sending in one box, ANO for the
    // declaration in the other.
    const struct
    {
        int Ligne;
        const char* Boite;
        QString Texte;
        QColor Fond;
        QColor Ecriture;
    } cas[] = {
        {0, "AdvEditNivAcceptEnvoi", u"KO"_s, Qt::red, Qt::white},
        {1, "AdvEditNivAcceptEnvoi", u"Anomalie"_s, Qt::yellow, Qt::black},
        {2, "AdvEditNivAcceptEnvoi", u"OK"_s, Qt::green, Qt::black},
        {2, "AdvEditNivAcceptDecl", u"Anomalie"_s, Qt::yellow, Qt::black},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Boite + std::to_string(c.Ligne));
        f.SelectionnerLigne(c.Ligne);
        QLineEdit* boite = Boite(f, c.Boite);
        ASSERT_NE(boite, nullptr);
        // In Qt a widget is visible only if its parents are too, so this also relies on Montrer
        // having shown the window.
        EXPECT_TRUE(boite->isVisible());
        EXPECT_EQ(boite->text(), c.Texte);
        EXPECT_EQ(boite->palette().color(QPalette::Base), c.Fond);
        EXPECT_EQ(boite->palette().color(QPalette::Text), c.Ecriture);
    }

    // The loop ended on row 2, an XML report: go back to the PDF before looking at its document.
    f.SelectionnerLigne(0);
    auto* document = f.AdvPanelCRM->findChild<QPdfDocument*>();
    ASSERT_NE(document, nullptr);
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    // pdfinfo is an outside program: where it is not installed the wait fails and the test stops
    // here.
    ASSERT_TRUE(info.waitForFinished(10000));
    const QRegularExpressionMatch pages =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(pages.hasMatch());
    // The page count is compared with what another tool reads in the same file, not with the 3
    // asked of EcrirePdf.
    EXPECT_EQ(document->pageCount(), pages.captured(1).toInt());
}

TEST_F(FormLectureCRMs, ContrasteDesCouleurs)
{
    // Pure colours show each weight by itself: 0.299 for red, 0.587 for green, 0.114 for blue.
    // Yellow adds the first two, 0.299 + 0.587 = 0.886. Text turns from white to black somewhere
    // between 0.299 and 0.587; these cases do not fix the exact threshold.
    const struct
    {
        TColor Couleur;
        double Luminance;
        TColor Texte;
    } cas[] = {
        {RGBCouleur(0, 255, 0), 0.587, clBlack},
        {RGBCouleur(255, 0, 0), 0.299, clWhite},
        {RGBCouleur(255, 255, 0), 0.886, clBlack},
        {RGBCouleur(0, 0, 255), 0.114, clWhite},
    };
    for (const auto& c : cas) {
        // The weighted sum is made in floating point, hence a tolerance rather than strict
        // equality.
        EXPECT_NEAR(TFrameCRM::CalculerLuminance(c.Couleur), c.Luminance, 1e-9);
        EXPECT_EQ(TFrameCRM::ContrasterCouleur(c.Couleur), c.Texte);
    }
    // A system colour such as clBtnFace is an index into the desktop's palette and not red, green
    // and blue parts, so it has no luminance to compute and must be refused.
    EXPECT_THROW(TFrameCRM::CalculerLuminance(clBtnFace), ERangeError);
}

TEST_F(FormLectureCRMs, SansDeclarationUneSeuleBoiteEtEtatInconnuAucune)
{
    // The first record says OK but its file says "ko": the box must follow the file. The second
    // record's state, "ACCEPTE", is not one the reader knows, and its file gives none.
    const TListeCRMs liste =
        TLectureCRMs::CreerCRMs({Record(Ecrire(u"envoi.xml"_s,
                                               "<compte_rendu><envoi><envoi_bilan><envoi_etat>ko</envoi_etat>"
                                               "</envoi_bilan></envoi></compte_rendu>"),
                                        u"11"_s, u"OK"_s),
                                 Record(Ecrire(u"51.xml"_s, ReportOC), u"51"_s, u"ACCEPTE"_s)});
    TFormLectureCRMs f;
    ASSERT_TRUE(f.Montrer(&liste, u"DSN"_s));
    EXPECT_TRUE(Boite(f, "AdvEditNivAcceptEnvoi")->isVisible());
    EXPECT_EQ(Boite(f, "AdvEditNivAcceptEnvoi")->text(), u"KO"_s);
    EXPECT_FALSE(Boite(f, "AdvEditNivAcceptDecl")->isVisible());
    // An unknown state hides the box left visible by the row before, yet the report itself is
    // still read into the memo.
    f.SelectionnerLigne(1);
    EXPECT_FALSE(Boite(f, "AdvEditNivAcceptEnvoi")->isVisible());
    EXPECT_TRUE(Memo(f).startsWith(u"Id Flux : E1"_s));
}

TEST_F(FormLectureCRMs, LectureRateeReluApresCorrection)
{
    // The elements are left open, so the XML parser fails on reaching the end of the file.
    const QString casse = Ecrire(u"10.xml"_s, "<compte_rendu><envoi>");
    const TListeCRMs liste = TLectureCRMs::CreerCRMs(
        {Record(casse, u"10"_s, u"OK"_s), Record(Ecrire(u"51.xml"_s, ReportOC), u"51"_s, u"OK"_s)});
    // Has to exist before Montrer, which reads the first row at once and raises the message box
    // there.
    qeltest::MessagesCaptures messages;
    TFormLectureCRMs f;
    ASSERT_TRUE(f.Montrer(&liste, u"DSN"_s));
    const QString message = u"Le fichier XML n'est pas lisible ou est mal formaté !"_s;
    // The failure is told twice with the same words: in the memo, where it stays, and in a message
    // box.
    EXPECT_EQ(Memo(f), message);
    EXPECT_FALSE(Boite(f, "AdvEditNivAcceptEnvoi")->isVisible());
    EXPECT_EQ(messages.Messages, QStringList{message});

    Ecrire(u"10.xml"_s, ReportDsn);
    // Leaves row 0 first, so that returning to it is a real change of row. The failed reading was
    // not kept, and the mended file is read this time.
    f.SelectionnerLigne(1);
    f.SelectionnerLigne(0);
    EXPECT_TRUE(Memo(f).contains(u"Écart de 5 €"_s));
    EXPECT_TRUE(Boite(f, "AdvEditNivAcceptEnvoi")->isVisible());
    // Still the one message from the first attempt: a reading that succeeds adds none.
    EXPECT_EQ(messages.Messages.size(), 1);

    // Once read, the file is not read again.
    Ecrire(u"10.xml"_s, "<compte_rendu><envoi>");
    f.SelectionnerLigne(1);
    f.SelectionnerLigne(0);
    EXPECT_TRUE(Memo(f).contains(u"Écart de 5 €"_s));
    // The file on disk is broken again, so another reading would have replaced the memo's text and
    // recorded a second message.
    EXPECT_EQ(messages.Messages.size(), 1);
}

TEST_F(FormLectureCRMs, MoletteEchapEtFichierBrut)
{
    const QString oc = Ecrire(u"51.xml"_s, ReportOC);
    // The last two records share one file but are separate elements of the list, so comparing
    // pointers tells row 1 from row 2.
    const TListeCRMs liste = TLectureCRMs::CreerCRMs({Record(Ecrire(u"10.xml"_s, ReportDsn), u"10"_s, u"OK"_s),
                                                      Record(oc, u"51"_s, u"OK"_s), Record(oc, u"51"_s, u"KO"_s)});
    TFormLectureCRMs f;
    ASSERT_TRUE(f.Montrer(&liste, u"DSN"_s));
    QWidget* vue = f.Grille->viewport();
    // Qt counts wheel turns in eighths of a degree, and a usual notch is 15 degrees, hence 120 for
    // one notch; a negative value turns towards the user. The event goes to the viewport because
    // that is the widget that receives the wheel in a scroll area.
    const auto molette = [&](int Pas) {
        QWheelEvent e(QPointF(10, 10), vue->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, Pas), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vue, &e);
    };
    molette(-120);
    EXPECT_EQ(f.CRMCourant(), liste[1].get());
    // From row 1 the first notch reaches row 2, the last one, and the second must stay there
    // without wrapping round to the top.
    molette(-120);
    molette(-120);
    EXPECT_EQ(f.CRMCourant(), liste[2].get());
    molette(120);
    EXPECT_EQ(f.CRMCourant(), liste[1].get());

    RecepteurUrl recepteur;
    QDesktopServices::setUrlHandler(u"file"_s, &recepteur, "Ouvrir");
    // The handler holds for the whole process. The guard removes it on every way out of the test,
    // including a failed ASSERT, so that later tests do not send their files here.
    const auto fin = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"file"_s); });
    ASSERT_TRUE(f.Grille->actions().contains(f.ActionVisualiserFichierBrut));
    EXPECT_EQ(f.ActionVisualiserFichierBrut->text(), u"Visualiser le fichier brut..."_s);
    // Row 1 is current after the last notch, so the file handed over must be the nature 51 report.
    f.ActionVisualiserFichierBrut->trigger();
    EXPECT_EQ(recepteur.Urls, QList<QUrl>{QUrl::fromLocalFile(oc)});

    QTest::keyClick(f.Grille, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FormLectureCRMs, LanceurSansCompteRenduAffichable)
{
    // Replaces where the launcher gets its records. The source is shared by all launchers, so it
    // has to be reset when the test ends, which the guard below does.
    TLectureCRMs::DefinirSource([](const QString&, qint64) {
        return TOrsaClientZovivivazud::TListeCRM{Record(QString(), u"60"_s, u"OK"_s),
                                                 Record(QString(), u"70"_s, u"OK"_s)};
    });
    const auto fin = qScopeGuard([] { TLectureCRMs::DefinirSource(nullptr); });
    auto ent = std::make_unique<TEntDSD>();
    ent->NatureDsn = dsdnFinContrat;
    ent->IdDsn = 42;
    qeltest::MessagesCaptures messages;
    bool fenetre = false;
    QTimer::singleShot(0, [&] { fenetre = QApplication::activeModalWidget() != nullptr; });
    TLectureCRMs(nullptr, u"Martin Léa"_s, std::move(ent), u"DOS001"_s).Afficher();
    // The message names the kind of declaration, taken from NatureDsn, and then the name given to
    // the launcher.
    EXPECT_EQ(messages.Messages,
              QStringList{u"Il n'y a pas de compte rendu métier pour la DSN de fin de contrat "
                          "Martin Léa"_s});
    EXPECT_FALSE(fenetre);
    TFormLectureCRMs f;
    // Without a list the window returns its own result code, which lets a caller tell "nothing to
    // show" from a window that was closed.
    EXPECT_EQ(f.Afficher(nullptr, u"DSN"_s), TFormLectureCRMs::mrAucunCRM);
}

TEST_F(FormLectureCRMs, LanceurOuvreLaFenetreTitree)
{
    const QString oc = Ecrire(u"51.xml"_s, ReportOC);
    qint64 idDemande = 0;
    // Captures the test's locals by reference, so the source must not outlive them: the guard,
    // declared after idDemande, resets it first.
    TLectureCRMs::DefinirSource([&](const QString&, qint64 IdDsn) {
        idDemande = IdDsn;
        return TOrsaClientZovivivazud::TListeCRM{Record(oc, u"51"_s, u"OK"_s)};
    });
    const auto fin = qScopeGuard([] { TLectureCRMs::DefinirSource(nullptr); });
    auto ent = std::make_unique<TEntDSD>();
    ent->NatureDsn = dsdnMensuelle;
    ent->IdDsn = 77;
    QString titre;
    // Afficher blocks in the modal window's event loop. The timer is armed beforehand and fires
    // inside that loop, where it notes the title and presses Escape; otherwise the test would wait
    // for a user. If no modal window is up, the title stays empty and the last check fails.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            titre = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
    TLectureCRMs(nullptr, u"Siège"_s, std::move(ent), u"DOS001"_s).Afficher();
    // The launcher asks the source for the entity's own IdDsn.
    EXPECT_EQ(idDemande, 77);
    EXPECT_EQ(titre, u"DSN mensuelle Siège"_s);
}

// The PDF viewer draws its pages on a worker: until something dark shows
// on the page, or a few seconds at most.
void AttendrePageRendue(TFormLectureCRMs& F)
{
    // In a helper, a fatal assertion returns only from the helper: the calling test is marked as
    // failed but goes on.
    auto* vue = F.AdvPanelCRM->findChild<QWidget*>(u"WPViewPDF"_s);
    ASSERT_NE(vue, nullptr);
    QDeadlineTimer limite(5000);
    while (!limite.hasExpired()) {
        // The drawn page reaches the widget through this thread's events, so they must be
        // processed between two looks; merely sleeping would never show it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QImage image = vue->grab().toImage();
        // Looks at one pixel in four, and counts only those inside the borders: 20 pixels are left
        // out at the left, top and bottom and 40 at the right. In an 800 by 600 image, x runs from
        // 20 to 759 and y from 20 to 579, so a dark frame is not taken for text.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (qGray(image.pixel(x, y)) < 80
                    && QRect(20, 20, image.width() - 60, image.height() - 40).contains(x, y))
                    return;
    }
    ADD_FAILURE() << "page PDF non dessinée";
}

// Pictures of the window on the demo's reports of a deposited DSN, each
// kind selected in turn, light and dark, for whoever looks at them
// (scripts/screenshots sets QEL_CAPTURES to its folder).
TEST_F(FormLectureCRMs, Captures)
{
    const TDsnRetourDemo dsn{u"52"_s,
                             u"202403"_s,
                             u"552100554"_s,
                             u"55210055400013"_s,
                             {{u"2850375123456"_s, u"Martin"_s, u"Léa"_s, u"S0001"_s, u"CTT12"_s, u"20190902"_s},
                              {u"1790169123456"_s, u"Cœurdacier"_s, u"Noël"_s, u"S0002"_s, u"CTT13"_s, u"20210104"_s}}};
    TOrsaClientZovivivazud::TListeCRM records;
    int jour = 10;
    // The file name carries the nature code, so the pictures need reports of distinct natures: two
    // of the same would overwrite each other's file. Each record also gets a day of its own, from
    // 10 April on.
    for (const TRetourDemo& r : TRetoursDsnDemo::Xml(dsn)) {
        TCRM c = Record(Ecrire(u"retour-%1.xml"_s.arg(r.Nature), r.Xml), r.Nature, r.Statut);
        c.CodeOPS = r.Caisse;
        c.Delegataire = r.Delegataire;
        c.DatePublication = EncodeDate(2024, 4, jour++) + EncodeTime(9, 30, 0, 0);
        c.DateProduction = c.DatePublication;
        records << c;
    }
    TCRM pdf = Record(EcrirePdf(u"retour-43.pdf"_s, 2), u"43"_s, u"KO"_s);
    pdf.CodeOPS = u"PE-75"_s;
    records << pdf;
    // Puts the PDF, added last, at its place among the others by nature code. Codes are compared
    // as text, and a stable sort leaves records of equal code in their order.
    std::stable_sort(records.begin(), records.end(),
                     [](const TCRM& A, const TCRM& B) { return A.CodeNature < B.CodeNature; });
    const TListeCRMs liste = TLectureCRMs::CreerCRMs(records);
    // The loop over the rows below counts on exactly five, so a record dropped from the list stops
    // the test here.
    ASSERT_EQ(liste.size(), 5u);
    qeltest::MessagesCaptures messages;
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre);
        // Set before the window is built, so that it is created under the theme it will be
        // pictured in. A new window is made for each pass.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        TFormLectureCRMs f;
        ASSERT_TRUE(f.Montrer(&liste, u"DSN mensuelle Siège - mars 2024"_s));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        for (int l = 0; l < 5; ++l) {
            f.SelectionnerLigne(l);
            // Only the PDF is drawn in the background; the other reports are ready once their row
            // is selected.
            if (liste[l]->TypeCR() == TTypeCR::tcrPDF)
                AttendrePageRendue(f);
            // Light and dark pictures differ by a suffix, for instance retours-dsn-43 and
            // retours-dsn-43-sombre.
            qeltest::CapturerFenetre(
                f, u"retours-dsn-%1%2"_s.arg(liste[l]->CodeNature(), sombre ? u"-sombre"_s : QString()), images.path());
        }
    }
    // The theme object is a single shared instance: the light theme is put back for the tests that
    // follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    // A report that failed to read would still give a picture, of an error text; the recorded
    // messages reveal it.
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
}

} // namespace

#include "FormLectureCRMsTest.moc"
