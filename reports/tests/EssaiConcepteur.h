#pragma once
// What the designer's tests share: a designer window shown offscreen whose
// dialogs and message boxes answer from the test, the user's registry in
// the test's folder, the clipboard, undo list and wizards left empty after
// each test; a band template (header 100, detail 200, footer 100 pixels)
// with labels where the tests need them; the mouse and keys given in page
// coordinates.

#include "foundation/platform/QELRegistre.h"
#include "reports/designer/AssistantsEdition.h"
#include "reports/designer/DialoguesEdition.h"
#include "reports/designer/FormEdition.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "reports/tests/GabaritVEQ.h"
#include "testsupport/MessagesCaptures.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace qeltest {

class EssaiConcepteur : public EssaiMoteurVEQ
{
public:
    // Wizards the tests register, removed after each test.
    static inline const char* const Assistants[] = {
        "TFormAssistantLabel", "TFormAssistantXLabel",     "TFormAssistantShape", "TFormAssistantEtat",
        "AssistantRubrique",   "AssistantChamp",           "TFormAssistantChamps", "TFormAssistantCalculDyna",
        "TFormAssistantCalcul", "AssistantCalculDyna"};

    void SetUp() override
    {
        EssaiMoteurVEQ::SetUp();
        QELRegistre::DefinirRepertoire(Chemin(QStringLiteral("registre")));
        Messages = std::make_unique<MessagesCaptures>();
        F = std::make_unique<TFormEdition>();
        F->SetDialogues(&D);
        F->setWindowState(Qt::WindowNoState);
        F->resize(1200, 900);
        F->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(F.get()));
    }
    void TearDown() override
    {
        if (F)
            F->SetEnregistre(true);
        F.reset();
        Messages.reset();
        for (const char* a : Assistants)
            AssistantsEdition::Enregistrer(QLatin1String(a), {});
        CrochetsEdition() = TCrochetsEdition();
        TFormEdition::PressePapiers().ToutEffacer();
        TFormEdition::ListeAnnuler().ToutEffacer();
        QELRegistre::DefinirRepertoire(QString());
        EssaiMoteurVEQ::TearDown();
    }

    // Header 100, detail 200, footer 100; each label given (page x, y on
    // the detail band, width, height) is a TCLabel "L<n>".
    QString EcrireModele(const QString& Nom, const QList<QRect>& Labels = {})
    {
        GabaritVEQ g;
        g.Bande(tbHautDePage, 100);
        TCBande& detail = g.Bande(tbDetail, 200);
        g.Bande(tbBasDePage, 100);
        g.Header.SetTailleGrille(8);
        for (qsizetype i = 0; i < Labels.size(); ++i) {
            const QRect& r = Labels.at(i);
            auto& l = g.Ajouter<TCLabel>(detail, r.x(), r.y(), r.width(), r.height());
            l.SetCaption(QStringLiteral("L%1").arg(i + 1));
            l.SetAutoSize(false);
        }
        g.Ecrire(Chemin(Nom));
        return Chemin(Nom);
    }
    // The template opened with those labels on the detail band (top 100).
    void Ouvrir(const QList<QRect>& Labels)
    {
        ASSERT_TRUE(F->OuvrirFichier(EcrireModele(QStringLiteral("modele.veq"), Labels)));
    }
    // The n-th component of band b.
    TCComposant* C(int Bande, int N) const
    {
        return F->FondDePage().LComposant(Bande)->ComposantsEnfants().LComposant(N);
    }
    // A component's place on the page (without the sheet's margin).
    static QRect Page(const TCComposant* C)
    {
        return C->BoundsRect().translated(-TCFenetre::Decalage, -TCFenetre::Decalage);
    }

    // The mouse at page points.
    QPoint Ecran(const QPoint& P) const { return P + QPoint(TCFenetre::Decalage, TCFenetre::Decalage); }
    void Presser(const QPoint& P, Qt::KeyboardModifiers M = {}, Qt::MouseButton B = Qt::LeftButton)
    {
        QTest::mousePress(F->Canevas(), B, M, Ecran(P));
    }
    void Bouger(const QPoint& P) { QTest::mouseMove(F->Canevas(), Ecran(P)); }
    void Relacher(const QPoint& P, Qt::KeyboardModifiers M = {}) { QTest::mouseRelease(F->Canevas(), Qt::LeftButton, M, Ecran(P)); }
    void Cliquer(const QPoint& P, Qt::KeyboardModifiers M = {})
    {
        Presser(P, M);
        Relacher(P, M);
    }
    void Glisser(const QPoint& De, const QPoint& A, Qt::KeyboardModifiers M = {})
    {
        Presser(De, M);
        Bouger((De + A) / 2);
        Bouger(A);
        Relacher(A, M);
    }
    void Touche(int Cle, Qt::KeyboardModifiers M = {}) { QTest::keyClick(F.get(), static_cast<Qt::Key>(Cle), M); }
    void Caractere(const QString& Texte)
    {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Texte);
        QApplication::sendEvent(F.get(), &appui);
    }
    void Commande(const char* Legende)
    {
        QAction* a = F->Action(QString::fromUtf8(Legende));
        ASSERT_NE(a, nullptr) << Legende;
        a->trigger();
    }

    TDialoguesEditionReponses D;
    std::unique_ptr<MessagesCaptures> Messages;
    std::unique_ptr<TFormEdition> F;
};

} // namespace qeltest
