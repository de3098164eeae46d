// The data-entry page over a page-background state: entry cells by display
// type and key, the values they commit, propagation and recalculation,
// the closing's write-back, the choice list and its names checked against
// the base, the calculator's failures; veqtool saisie. The write-backs and
// the choice list's names run again on the private MariaDB server, its rows
// read with the mariadb client and its statements in the general log.
#include "reports/tests/EssaiSaisie.h"

#include "reports/engine/MSWheel.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/tests/OutilsPDF.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/JournalGeneralMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/fiches/ChoixEnreg.h"
#include "ui/theme/DataModuleTheme.h"

#include <QLabel>
#include <QLocale>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <clocale>

namespace {

using qeltest::EssaiSaisie;

// The base the page writes back to, as its own client reads it: sqlite3
// here, the mariadb client in MariaDbSaisie.
class Saisie : public EssaiSaisie
{
protected:
    // The rows of a statement, one a line, "|" between columns.
    virtual QString Lignes(const QString& Requete) { return Sqlite(Requete); }
    // veqtool's alias of the base "ETATS".
    virtual QStringList Alias() const { return {QStringLiteral("--alias"), QStringLiteral("ETATS=") + FichierBase()}; }

    // The employee as both clients print it: amount in cents, date serial.
    QString LigneSal()
    {
        return Lignes(QStringLiteral("SELECT NOM, CAST(MONTANT * 100 AS INTEGER), "
                                     "CAST(DATE_E AS INTEGER) FROM SAL"));
    }
    void RemettreSal() { Lignes(QStringLiteral("UPDATE SAL SET NOM = 'Martin', MONTANT = 100, DATE_E = 45658")); }

    // Types Lettre on the selected choice-list field; the picker that opens
    // is given Recherche and confirmed. Its title and first search text.
    std::pair<QString, QString> Choisir(const QString& Lettre, const QString& Recherche)
    {
        QString titre, recherche;
        QTimer::singleShot(0, [&] {
            auto* choix = qobject_cast<TFormChoixEnreg*>(QApplication::activeModalWidget());
            if (!choix) {
                ADD_FAILURE() << "pas de sélecteur";
                return;
            }
            titre = choix->windowTitle();
            recherche = choix->EditIdent->text();
            // The operator goes on typing, then confirms.
            choix->EditIdent->setText(Recherche);
            QApplication::processEvents();
            choix->BitBtnOKClick();
        });
        Taper(Lettre);
        return {titre, recherche};
    }

    void VerifierFermetures();
    void VerifierCleManquante();
    void VerifierNomsInconnus();
    void VerifierVeqtool();
    qeltest::Sortie Saisir(const QStringList& Arguments, const QString& Locale = QString());
};

struct TCasCellule
{
    const char* Nom;
    QString Code;
    QString Touches;
    // The edit's text before the last key.
    QString Avant;
    QString Fin;
    // The field's raw value afterwards.
    QString Valeur;
};

// The cells of every display type, under the host's locale, German and C:
// the program's own French settings decide, never the host's.
TEST_F(Saisie, CellulesParTypeEtTouches)
{
    const QString enter = QStringLiteral("{Enter}");
    const QList<TCasCellule> cas = {
        {"une date tapée en chiffres", QStringLiteral("DATE_E"), QStringLiteral("12032025"),
         QStringLiteral("12/03/2025"), enter, QStringLiteral("45728")},
        {"le point donne la virgule", QStringLiteral("MONTANT"), QStringLiteral("12.5"), QStringLiteral("12,5"), enter,
         QStringLiteral("12,5")},
        {"une lettre refusée dans un nombre", QStringLiteral("MONTANT"), QStringLiteral("1a2"), QStringLiteral("12"),
         enter, QStringLiteral("12")},
        {"les opérateurs refusés hors calculatrice", QStringLiteral("MONTANT"), QStringLiteral("(1+2)*3"),
         QStringLiteral("123"), enter, QStringLiteral("123")},
        {"la calculatrice arrondit à deux décimales", QStringLiteral("MONTANT"), QStringLiteral("{F12}(1+2)*1.2345"),
         QStringLiteral("(1+2)*1,2345"), enter, QStringLiteral("3,7")},
        {"un signe moins dans un nombre", QStringLiteral("PRIME"), QStringLiteral("-5"), QStringLiteral("-5"), enter,
         QStringLiteral("-5")},
        {"un montant vidé vaut zéro", QStringLiteral("MONTANT"), QStringLiteral("{F2}{Bksp}"), QString(), enter,
         QStringLiteral("0")},
        {"une date vidée vaut zéro", QStringLiteral("DATE_E"), QStringLiteral("{F2}{Bksp}"), QString(), enter,
         QStringLiteral("0")},
        {"Suppr efface tout le choix", QStringLiteral("VILLE"), QStringLiteral("{F2}{Del}"), QString(), enter,
         QString()},
        {"Échap abandonne la saisie", QStringLiteral("MONTANT"), QStringLiteral("99"), QStringLiteral("99"),
         QStringLiteral("{Esc}"), QStringLiteral("100")},
        {"une lettre accentuée ouvre la saisie", QStringLiteral("NOM"), QStringLiteral("éloïse"),
         QStringLiteral("éloïse"), enter, QStringLiteral("éloïse")},
        {"Entrée dans un texte ne s'écrit pas", QStringLiteral("PRENOM"), QStringLiteral("{F2}"),
         QStringLiteral("Anne"), enter, QStringLiteral("Anne")},
        {"Tab valide", QStringLiteral("PRIME"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("{Tab}"),
         QStringLiteral("7")},
    };
    const QString etat = EcrireEtat(QStringLiteral("saisie.veq"));
    const QLocale localeOrg;
    const std::string cLocaleOrg = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"", "de_DE.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        if (*locale) {
            std::setlocale(LC_ALL, locale);
            QLocale::setDefault(QLocale(QString::fromLatin1(locale).section(u'.', 0, 0)));
        }
        for (const TCasCellule& c : cas) {
            SCOPED_TRACE(c.Nom);
            Ouvrir(etat);
            F().ChangerSelection(&Champ(c.Code), false);
            Taper(c.Touches);
            ASSERT_TRUE(EnEdition());
            EXPECT_EQ(Edit()->text(), c.Avant);
            Taper(c.Fin);
            EXPECT_FALSE(EnEdition());
            EXPECT_EQ(Champ(c.Code).EnChaine(), c.Valeur);
        }
    }
    std::setlocale(LC_ALL, cLocaleOrg.c_str());
    QLocale::setDefault(localeOrg);
}

TEST_F(Saisie, SelectionAuClavier)
{
    Ouvrir(EcrireEtat(QStringLiteral("saisie.veq")));
    // The first editable field is selected.
    ASSERT_TRUE(F().Selecteur());
    EXPECT_EQ(F().Selecteur()->Contenu()->Code(), QStringLiteral("NOM"));
    // Enter commits and keeps the field; Tab commits and moves on.
    Taper(QStringLiteral("Durand{Enter}"));
    EXPECT_EQ(F().Selecteur()->Contenu()->Code(), QStringLiteral("NOM"));
    Taper(QStringLiteral("{F2}{Tab}"));
    EXPECT_EQ(F().Selecteur()->Contenu()->Code(), QStringLiteral("PRENOM"));
    // Tab on the page goes on to the next row; Shift+Tab back.
    Taper(QStringLiteral("{Tab}"));
    EXPECT_EQ(F().Selecteur()->Contenu()->Code(), QStringLiteral("MONTANT"));
    Taper(QStringLiteral("{BackTab}"));
    EXPECT_EQ(F().Selecteur()->Contenu()->Code(), QStringLiteral("PRENOM"));
    Taper(QStringLiteral("{Down}"));
    EXPECT_EQ(F().Selecteur()->Contenu()->Code(), QStringLiteral("PRIME"));
    // The selectable-only field takes Ctrl+Tab, but no typing.
    Touche(&F(), Qt::Key_Tab, QString(), Qt::ControlModifier);
    ASSERT_EQ(F().Selecteur()->Contenu()->Code(), QStringLiteral("CODE"));
    Taper(QStringLiteral("x{F2}{F12}"));
    EXPECT_FALSE(EnEdition());
    EXPECT_EQ(Champ(QStringLiteral("CODE")).EnChaine(), QStringLiteral("S1"));
}

TEST_F(Saisie, PropagationRecalculEtConversion)
{
    Ouvrir(EcrireEtat(QStringLiteral("saisie.veq")));
    QStringList valides;
    // The cells made from now on tell the host.
    F().SurCaseValider = [&](TCRubrique& R, const QString& Ancienne) { valides << R.Code() + u'=' + Ancienne; };
    F().ChangerSelection(&Champ(QStringLiteral("PRENOM")), false);
    // Enter without a change: modified, not validated.
    EXPECT_FALSE(F().EtatModifie());
    Taper(QStringLiteral("{F2}{Enter}"));
    EXPECT_TRUE(F().EtatModifie());
    EXPECT_TRUE(valides.isEmpty());

    // Both fields of one code show the value typed.
    F().ChangerSelection(&Champ(QStringLiteral("NOM")), false);
    Taper(QStringLiteral("Durand{Enter}"));
    EXPECT_EQ(valides, QStringList{QStringLiteral("NOM=Martin")});
    int jumeaux = 0;
    const TListeComposants& l = F().FondDePage().LComposant(1)->ComposantsEnfants();
    for (int i = 1; i <= l.NbComposants(); ++i)
        if (auto* r = dynamic_cast<TCRubrique*>(l.LComposant(i)); r && r->Code() == QStringLiteral("NOM")) {
            ++jumeaux;
            EXPECT_EQ(r->EnChaine(), QStringLiteral("Durand"));
        }
    EXPECT_EQ(jumeaux, 2);

    // The plain calculations of the band are computed again (100 -> 150).
    EXPECT_DOUBLE_EQ(Calcul(QStringLiteral("TOTAL")).EnDecimal(), 120);
    F().ChangerSelection(&Champ(QStringLiteral("MONTANT")), false);
    Taper(QStringLiteral("150{Enter}"));
    EXPECT_DOUBLE_EQ(Calcul(QStringLiteral("DOUBLE")).EnDecimal(), 300);
    EXPECT_DOUBLE_EQ(Calcul(QStringLiteral("TOTAL")).EnDecimal(), 170);

    // A date that does not convert: the message, the old value back.
    qeltest::MessagesCaptures messages;
    F().ChangerSelection(&Champ(QStringLiteral("DATE_E")), false);
    Taper(QStringLiteral("9999{Enter}"));
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Erreur de conversion (99/99/) !")});
    EXPECT_EQ(Champ(QStringLiteral("DATE_E")).EnChaine(), QStringLiteral("45658"));
}

// A page of a band state (two employees): its footer's total, accumulated
// over the page's rows, is corrected by a changed amount alone; the other
// row's field of the same code takes the value typed, as every twin does.
TEST_F(Saisie, TotalDePageCorrigeParLeChangement)
{
    Lignes(QStringLiteral("INSERT INTO SAL VALUES ('S2', 'Petit', 'Paul', 250, 0, 45658, 'Nantes')"));
    qeltest::GabaritVEQ g;
    g.Header.SetAlias(QStringLiteral("ETATS"));
    g.Header.SetTable(QStringLiteral("SAL"));
    g.Bande(tbHautDePage, 40);
    TCBande& detail = g.Bande(tbDetail, 40);
    TCBande& pied = g.Bande(tbBasDePage, 60);
    g.Rubrique(detail, 100, 10, QStringLiteral("NOM")).SetNiveauTab(ntDispo);
    TCRubrique& montant = g.Rubrique(detail, 300, 10, QStringLiteral("MONTANT"));
    montant.SetTypeChamp(tcMonnetaire);
    montant.SetNiveauTab(ntModif);
    g.Calcul(pied, 300, 10, QStringLiteral("CUMUL"), QStringLiteral("[MONTANT]"), tcSomme);
    g.Ecrire(Chemin(QStringLiteral("bandes.veq")));
    Ouvrir(Chemin(QStringLiteral("bandes.veq")));
    ASSERT_EQ(F().ListeRubriques().NbComposants(), 2);
    EXPECT_DOUBLE_EQ(Calcul(QStringLiteral("CUMUL")).EnDecimal(), 350);
    // Martin's row, 100 -> 150: 350 - 100 + 150.
    F().ChangerSelection(&Champ(QStringLiteral("MONTANT")), false);
    Taper(QStringLiteral("150{Enter}"));
    EXPECT_DOUBLE_EQ(Calcul(QStringLiteral("CUMUL")).EnDecimal(), 400);
    // Again from there, 150 -> 120.
    Taper(QStringLiteral("120{Enter}"));
    EXPECT_DOUBLE_EQ(Calcul(QStringLiteral("CUMUL")).EnDecimal(), 370);
}

TEST_F(Saisie, ZoomBorne)
{
    Ouvrir(EcrireEtat(QStringLiteral("saisie.veq")));
    const int h = F().HauteurModif();
    ASSERT_GT(h, 0);
    const auto hauteur = [this] { return F().FondDePage().LComposant(1)->Height(); };
    for (int i = 0; i < 10; ++i)
        Taper(QStringLiteral("{F3}"));
    EXPECT_LE(hauteur(), h / 2);
    EXPECT_GT(hauteur(), h / 2 * 80 / 100 - 2);
    for (int i = 0; i < 20; ++i)
        Taper(QStringLiteral("{F4}"));
    EXPECT_GE(hauteur(), 2 * h);
    EXPECT_LT(hauteur(), 2 * h * 125 / 100 + 2);
    // The open cell follows its field.
    Taper(QStringLiteral("{F2}"));
    ASSERT_TRUE(EnEdition());
    const QRect champ = F().Selecteur()->Contenu()->BoundsRect();
    EXPECT_EQ(Edit()->geometry(), champ.adjusted(-TCCase::Marge, -TCCase::Marge, TCCase::Marge, TCCase::Marge));
}

TEST_F(Saisie, MoletteFaitDefilerLaPage)
{
    Ouvrir(EcrireEtat(QStringLiteral("saisie.veq")));
    ASSERT_NE(F().MSWheel(), nullptr);
    EXPECT_EQ(F().MSWheel()->objectName(), QStringLiteral("MSWheel"));
    QScrollBar* v = F().verticalScrollBar();
    ASSERT_GT(v->maximum(), 320);
    v->setValue(200);
    // Where the wheel reaches the page (what it turns over passes it on).
    const auto tourner = [this](int Delta) {
        QWheelEvent roue(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(F().viewport(), &roue);
    };
    // A notch towards the operator brings the lower part of the page up.
    tourner(-120);
    EXPECT_EQ(v->value(), 320);
    // With a cell open as well.
    Taper(QStringLiteral("{F2}"));
    ASSERT_TRUE(EnEdition());
    tourner(240);
    EXPECT_EQ(v->value(), 80);
    Taper(QStringLiteral("{Esc}"));
    // The component goes with the closing.
    EXPECT_TRUE(F().Fermer());
    EXPECT_EQ(F().MSWheel(), nullptr);
}

TEST_F(Saisie, PageSansChampModifiable)
{
    Ouvrir(EcrireEtat(QStringLiteral("lecture.veq"), QStringLiteral("@ETATS;VILLES;NOM"), false));
    EXPECT_EQ(F().ListeRubriques().NbComposants(), 0);
    EXPECT_EQ(F().Selecteur(), nullptr);
    // The keys meant for a cell do nothing.
    Taper(QStringLiteral("abc{Enter}{F2}{F12}{Tab}{Up}é"));
    EXPECT_EQ(F().Selecteur(), nullptr);
    EXPECT_FALSE(F().EtatModifie());
    EXPECT_TRUE(F().Fermer());
}

// The host's events, set on the component that holds the page.
TEST_F(Saisie, EvenementsDuHote)
{
    QStringList vus;
    TCCase* doubleClic = nullptr;
    QList<Qt::MouseButton> clics;
    Ouvrir(EcrireEtat(QStringLiteral("saisie.veq")), [&](TModificationFDP& M) {
        M.SetFermeOp(foValider);
        M.SetSurAffilierRubrique([&](TCModification&, TCRubrique& R) { vus << R.Code(); });
        M.SetSurFormShow([&](QObject*) { vus << QStringLiteral("montrée"); });
        M.SetSurCaseKeyPress([](TCCase*, QChar& C) { C = C.toUpper(); });
        M.SetSurCaseKeyDown([](TCCase*, int& Cle, Qt::KeyboardModifiers) {
            if (Cle == Qt::Key_F12)
                Cle = 0;
        });
        M.SetSurCaseValider([&](TCRubrique& R, const QString& Ancienne) { vus << R.Code() + u'<' + Ancienne; });
        M.SetSurEditHint([](TCRubrique& R) {
            return R.Code() == QStringLiteral("PRENOM") ? QStringLiteral("Prénom usuel") : QString();
        });
        M.SetSurCaseDblClick([&](TCCase& C) { doubleClic = &C; });
        M.SetSurCaseMouseDown([&](TCCase&, Qt::MouseButton B, Qt::KeyboardModifiers, int, int) { clics << B; });
        M.SetSurRafraichissement([&](TCModification&) { vus << QStringLiteral("écrite"); });
        M.SetSurFormClose([&](TCModification& F, bool&) { vus << QStringLiteral("fermée %1").arg(F.Enregistre()); });
    });
    EXPECT_EQ(vus, QStringList({QStringLiteral("NOM"), QStringLiteral("PRENOM"), QStringLiteral("MONTANT"),
                                QStringLiteral("PRIME"), QStringLiteral("DATE_E"), QStringLiteral("VILLE"),
                                QStringLiteral("CODE"), QStringLiteral("NOM"), QStringLiteral("montrée")}));
    vus.clear();
    // The character typed on the page goes through the host first.
    Taper(QStringLiteral("durand{Enter}"));
    EXPECT_EQ(Champ(QStringLiteral("NOM")).EnChaine(), QStringLiteral("Durand"));
    // A key the host takes away does nothing.
    Taper(QStringLiteral("{F12}"));
    EXPECT_FALSE(EnEdition());
    // The hint of a cell, shown above its edit while it is open.
    F().ChangerSelection(&Champ(QStringLiteral("PRENOM")), false);
    EXPECT_EQ(F().Selecteur()->Hint(), QStringLiteral("Prénom usuel"));
    Taper(QStringLiteral("{F2}"));
    const auto bulles = F().Canevas()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(bulles.cbegin(), bulles.cend(), [](const QLabel* L) {
        return L->isVisible() && L->text() == QStringLiteral("Prénom usuel");
    }));
    Taper(QStringLiteral("{Esc}"));
    // The mouse on the selected cell: a click and a double click go to the
    // host, which takes the double click's editing away.
    const QPoint centre = F().Selecteur()->Bounds().center();
    QTest::mouseClick(F().Canevas(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(clics, QList<Qt::MouseButton>{Qt::LeftButton});
    QTest::mouseDClick(F().Canevas(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(doubleClic, F().Selecteur());
    EXPECT_FALSE(EnEdition());
    // Without the host's handler the double click opens the cell.
    Fenetre->SetSurCaseDblClick({});
    QTest::mouseDClick(F().Canevas(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(EnEdition());
    Taper(QStringLiteral("{Esc}"));
    EXPECT_TRUE(F().Fermer());
    EXPECT_EQ(vus, QStringList({QStringLiteral("NOM<Martin"), QStringLiteral("écrite"), QStringLiteral("fermée 1")}));
    EXPECT_EQ(Lignes(QStringLiteral("SELECT NOM FROM SAL")), QStringLiteral("Durand"));
}

// ---- Closing --------------------------------------------------------------------------------

void Saisie::VerifierFermetures()
{
    const QString etat = EcrireEtat(QStringLiteral("saisie.veq"));
    struct TCas
    {
        const char* Nom;
        TFermeOp Op;
        int Reponse;
        bool Ferme;
        bool Enregistre;
        QString Ligne;
    };
    const QString ecrite = QStringLiteral("Durand|1250|45728"), intacte = QStringLiteral("Martin|10000|45658");
    const QList<TCas> cas = {
        {"valider écrit sans demander", foValider, mrCancel, true, true, ecrite},
        {"jamais n'écrit pas", foJamaisValider, mrYes, true, false, intacte},
        {"demander, oui", foDemander, mrYes, true, true, ecrite},
        {"demander, non", foDemander, mrNo, true, false, intacte},
        {"demander, annuler garde la page", foDemander, mrCancel, false, false, intacte},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        RemettreSal();
        Ouvrir(etat);
        Fenetre->SetFermeOp(c.Op);
        qeltest::MessagesCaptures messages(c.Reponse);
        F().ChangerSelection(&Champ(QStringLiteral("NOM")), false);
        Taper(QStringLiteral("Durand{Tab}"));
        F().ChangerSelection(&Champ(QStringLiteral("MONTANT")), false);
        Taper(QStringLiteral("12.5{Enter}"));
        F().ChangerSelection(&Champ(QStringLiteral("DATE_E")), false);
        Taper(QStringLiteral("12032025{Enter}"));
        EXPECT_EQ(F().Fermer(), c.Ferme);
        EXPECT_EQ(F().isVisible(), !c.Ferme);
        EXPECT_EQ(F().Enregistre(), c.Enregistre);
        EXPECT_EQ(LigneSal(), c.Ligne);
        EXPECT_EQ(messages.Messages.size(), c.Op == foDemander ? 1 : 0);
        if (c.Op == foDemander) {
            EXPECT_EQ(messages.Messages.value(0), QStringLiteral("Voulez-vous valider les modifications ?"));
        }
    }
}

void Saisie::VerifierCleManquante()
{
    Ouvrir(EcrireEtat(QStringLiteral("saisie.veq")));
    Fenetre->SetFermeOp(foValider);
    F().ChangerSelection(&Champ(QStringLiteral("NOM")), false);
    Taper(QStringLiteral("Durand{Enter}"));
    // The field names a record the table does not hold.
    Champ(QStringLiteral("NOM")).SetCode(QStringLiteral("NOM;S9"));
    try {
        F().Fermer();
        ADD_FAILURE() << "pas d'exception";
    } catch (const std::exception& e) {
        EXPECT_TRUE(MessageDe(e).contains(QStringLiteral("Clé de fusion non trouvée"))) << MessageDe(e).toStdString();
    }
    EXPECT_TRUE(F().isVisible());
    EXPECT_FALSE(F().Enregistre());
    // Closed by a key, the failure is shown and the page stays.
    qeltest::MessagesCaptures messages;
    Taper(QStringLiteral("{Esc}"));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages.at(0).contains(QStringLiteral("Clé de fusion non trouvée")));
    EXPECT_TRUE(F().isVisible());
    EXPECT_EQ(Lignes(QStringLiteral("SELECT NOM FROM SAL")), QStringLiteral("Martin"));
}

TEST_F(Saisie, FermetureSelonFermeOp)
{
    VerifierFermetures();
}

TEST_F(Saisie, CleManquanteSortDeLaFermeture)
{
    VerifierCleManquante();
}

// ---- The choice list ----------------------------------------------------------------------------

TEST_F(Saisie, ListeDeChoixOuvreLeSelecteur)
{
    // The designer writes masks in lower case: "@etats;villes;nom" holds
    // the letters of a date mask.
    for (const QString& masque : {QStringLiteral("@ETATS;VILLES;NOM"), QStringLiteral("@etats;villes;nom")}) {
        SCOPED_TRACE(masque.toStdString());
        Ouvrir(EcrireEtat(QStringLiteral("choix.veq"), masque));
        qeltest::MessagesCaptures messages;
        TCRubrique& ville = Champ(QStringLiteral("VILLE"));
        // The page and the edit show the value as it stands.
        EXPECT_EQ(ville.Caption(), QStringLiteral("Lyon"));
        F().ChangerSelection(&ville, false);
        Taper(QStringLiteral("{F2}"));
        ASSERT_TRUE(EnEdition());
        EXPECT_EQ(Edit()->text(), QStringLiteral("Lyon"));
        Taper(QStringLiteral("{Esc}"));
        // The letter opens the list searching from it, and is not typed.
        const auto [titre, recherche] = Choisir(QStringLiteral("P"), QStringLiteral("Par"));
        EXPECT_EQ(titre, QStringLiteral("Choix possibles"));
        EXPECT_EQ(recherche, QStringLiteral("P"));
        // The record picked is committed as it stands, and shown so.
        EXPECT_FALSE(EnEdition());
        EXPECT_EQ(ville.EnChaine(), QStringLiteral("Paris"));
        EXPECT_EQ(ville.Caption(), QStringLiteral("Paris"));
        EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
    }
}

void Saisie::VerifierNomsInconnus()
{
    for (const QString& masque : {QStringLiteral("@ETATS;T; DROP TABLE U;NOM"), QStringLiteral("@ETATS;VILLES;NOM2"),
                                  QStringLiteral("@AUTRE;VILLES;NOM"), QStringLiteral("@ETATS;VILLES")}) {
        SCOPED_TRACE(masque.toStdString());
        Ouvrir(EcrireEtat(QStringLiteral("choix.veq"), masque));
        qeltest::MessagesCaptures messages;
        F().ChangerSelection(&Champ(QStringLiteral("VILLE")), false);
        Taper(QStringLiteral("x"));
        // A message, no picker, nothing typed.
        ASSERT_EQ(messages.Messages.size(), 1);
        EXPECT_TRUE(messages.Messages.at(0).startsWith(QStringLiteral("La liste de choix du champ VILLE")));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(Edit()->text(), QStringLiteral("Lyon"));
        EXPECT_EQ(Lignes(QStringLiteral("SELECT COUNT(*) FROM U")), QStringLiteral("1"));
    }
}

TEST_F(Saisie, ListeDeChoixAuxNomsInconnus)
{
    VerifierNomsInconnus();
}

TEST_F(Saisie, FormuleDeCalculatriceFausse)
{
    Ouvrir(EcrireEtat(QStringLiteral("saisie.veq")));
    int valides = 0;
    F().SurCaseValider = [&](TCRubrique&, const QString&) { ++valides; };
    F().ChangerSelection(&Champ(QStringLiteral("MONTANT")), false);
    qeltest::MessagesCaptures messages;
    Taper(QStringLiteral("{F12}(1+{Enter}"));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages.at(0).startsWith(QStringLiteral("Calcul impossible ((1+)")))
        << messages.Messages.at(0).toStdString();
    EXPECT_EQ(messages.Details.at(0).Type, mtError);
    // The typed text stays; nothing follows from it; the page goes on.
    EXPECT_EQ(Champ(QStringLiteral("MONTANT")).EnChaine(), QStringLiteral("(1+"));
    EXPECT_EQ(valides, 0);
    Taper(QStringLiteral("5{Enter}"));
    EXPECT_EQ(Champ(QStringLiteral("MONTANT")).EnChaine(), QStringLiteral("5"));
    EXPECT_EQ(valides, 1);
}

// ---- veqtool saisie ---------------------------------------------------------------------------------

qeltest::Sortie Saisie::Saisir(const QStringList& Arguments, const QString& Locale)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!Locale.isEmpty()) {
        env.insert(QStringLiteral("LC_ALL"), Locale);
        env.insert(QStringLiteral("LANG"), Locale);
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qeltest::Veqtool(), QStringList{QStringLiteral("saisie")} + Arguments);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitCode(), p.readAll()};
}

void Saisie::VerifierVeqtool()
{
    const QString etat = EcrireEtat(QStringLiteral("saisie.veq"));
    for (const QString& locale : {QString(), QStringLiteral("de_DE.UTF-8"), QStringLiteral("C")}) {
        SCOPED_TRACE(locale.toStdString());
        RemettreSal();
        const qeltest::Sortie s = Saisir(QStringList{etat} + Alias()
                                             + QStringList{QStringLiteral("--taper"),
                                                           QStringLiteral("NOM=Durand;MONTANT=12.5;DATE_E=12032025"),
                                                           QStringLiteral("--fermer"), QStringLiteral("valider")},
                                         locale);
        ASSERT_EQ(s.Code, 0) << s.Texte.constData();
        EXPECT_TRUE(s.Texte.contains("NOM=Durand\n")) << s.Texte.constData();
        EXPECT_TRUE(s.Texte.contains("MONTANT=12,5\n")) << s.Texte.constData();
        EXPECT_TRUE(s.Texte.contains("DATE_E=45728\n")) << s.Texte.constData();
        EXPECT_TRUE(s.Texte.contains("Enregistre=1\n"));
        EXPECT_EQ(LigneSal(), QStringLiteral("Durand|1250|45728"));
    }
    for (const QString& fermer : {QStringLiteral("jamais"), QStringLiteral("demander-non")}) {
        SCOPED_TRACE(fermer.toStdString());
        const qeltest::Sortie s = Saisir(
            QStringList{etat} + Alias()
            + QStringList{QStringLiteral("--taper"), QStringLiteral("NOM=Petit"), QStringLiteral("--fermer"), fermer});
        ASSERT_EQ(s.Code, 0) << s.Texte.constData();
        EXPECT_TRUE(s.Texte.contains("NOM=Petit\n"));
        EXPECT_TRUE(s.Texte.contains("Enregistre=0\n"));
        EXPECT_EQ(Lignes(QStringLiteral("SELECT NOM FROM SAL")), QStringLiteral("Durand"));
    }
}

TEST_F(Saisie, VeqtoolEcritLesValeursTapees)
{
    VerifierVeqtool();
}

TEST_F(Saisie, Captures)
{
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Dossier.path());
    const QString etat = EcrireEtat(QStringLiteral("saisie.veq"));
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        Ouvrir(etat);
        F().resize(900, 560);
        F().ChangerSelection(&Champ(QStringLiteral("MONTANT")), false);
        Taper(QStringLiteral("1234.5"));
        QApplication::processEvents();
        const QString nom =
            dossier + (sombre ? QStringLiteral("/saisie-page-sombre.png") : QStringLiteral("/saisie-page.png"));
        EXPECT_TRUE(F().grab().toImage().save(nom));
    }
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

// ---- The same on the private MariaDB server ------------------------------------------------------

class MariaDbSaisie : public Saisie
{
protected:
    void SetUp() override
    {
        Saisie::SetUp();
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        NomBase = Serveur.CreateScratchDatabase(QStringLiteral("qelsaisie"));
        qeltest::SortieClientMariaDb(Serveur, NomBase, {QStringLiteral("-e"), QString::fromUtf8(qeltest::SqlSaisie)});
        // The base "ETATS" on the server now, its structure file beside the
        // states as for the SQLite file.
        TQELMoteurMySQL::EnregistrerClasse();
        Base = std::make_unique<TQELDataBase>();
        Base->SetDatabaseName(QStringLiteral("ETATS"));
        Base->SetRepertoireStructure(Dossier.path());
        Base->CreerMoteur(QELClassesMoteur::Classe(gmMySQL), Serveur.Host + u':' + QString::number(Serveur.Port),
                          Serveur.Password, NomBase, QString(), Serveur.User);
        Base->Open();
    }
    void TearDown() override
    {
        Saisie::TearDown();
        if (!NomBase.isEmpty())
            Serveur.DropDatabase(NomBase);
    }
    QString Lignes(const QString& Requete) override
    {
        return qeltest::LignesSqlMariaDb(Serveur, NomBase, Requete).join(u'\n');
    }
    QStringList Alias() const override
    {
        return {QStringLiteral("--alias"), QStringLiteral("ETATS=mariadb:") + NomBase};
    }
    // The statements on the server's general log since Depuis (the
    // server's NOW(6)), those holding Motif.
    int NbRequetes(const QString& Depuis, const QString& Motif) const
    {
        return qeltest::LignesClientMariaDb(
                   Serveur,
                   QStringLiteral("SELECT COUNT(*) FROM mysql.general_log WHERE command_type = 'Query' AND "
                                  "event_time >= '%1' AND CONVERT(argument USING utf8mb4) LIKE '%%2%' AND "
                                  "CONVERT(argument USING utf8mb4) NOT LIKE '%general_log%'")
                       .arg(Depuis, Motif))
            .value(0)
            .toInt();
    }

    qeltest::MariaDbServer Serveur;
    QString NomBase;
};

TEST_F(MariaDbSaisie, FermetureSelonFermeOp)
{
    VerifierFermetures();
}

TEST_F(MariaDbSaisie, CleManquanteSortDeLaFermeture)
{
    VerifierCleManquante();
}

TEST_F(MariaDbSaisie, VeqtoolEcritLesValeursTapees)
{
    VerifierVeqtool();
}

// The names of a choice list reach no statement unless the base has them.
TEST_F(MariaDbSaisie, ListeDeChoixAuxNomsInconnus)
{
    const qeltest::JournalGeneralMariaDb journal(Serveur);
    const QString& debut = journal.Debut();
    VerifierNomsInconnus();
    EXPECT_EQ(NbRequetes(debut, QStringLiteral("DROP TABLE U")), 0);
    EXPECT_EQ(NbRequetes(debut, QStringLiteral("NOM2")), 0);
    // A known list is read from the server: the log was on.
    Ouvrir(EcrireEtat(QStringLiteral("choix.veq")));
    F().ChangerSelection(&Champ(QStringLiteral("VILLE")), false);
    Choisir(QStringLiteral("N"), QStringLiteral("Nan"));
    EXPECT_EQ(Champ(QStringLiteral("VILLE")).EnChaine(), QStringLiteral("Nantes"));
    EXPECT_GE(NbRequetes(debut, QStringLiteral("VILLES")), 1);
}

} // namespace
