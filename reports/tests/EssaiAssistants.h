#pragma once
// What the tests of the designer's wizards, tools and plug-in share: the
// designer window of EssaiConcepteur with every wizard registered, a
// template holding one component of each kind the wizards edit, modal
// dialogs answered from the test, and the saved template compared field
// by field through "veqtool dump".

#include "reports/designer/AssistantsConcepteur.h"
#include "reports/engine/CShape.h"
#include "reports/tests/EssaiConcepteur.h"
#include "testsupport/RepertoireSource.h"
#include "ui/forms/CreerFiches.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <functional>

namespace qeltest {

class EssaiAssistants : public EssaiConcepteur
{
public:
    void SetUp() override
    {
        EssaiConcepteur::SetUp();
        AssistantsConcepteur::Enregistrer();
    }
    void TearDown() override
    {
        for (const QString& n : AssistantsConcepteur::Noms())
            if (QWidget* w = AssistantsConcepteur::Fiche(n))
                w->hide();
        AssistantsConcepteur::Retirer();
        // The windows go before the application does.
        LibererCreateurFiches();
        EssaiConcepteur::TearDown();
    }

    // Detail band (top 100): the labels, a calculation TOTAL adding A and
    // B, another NET2 using TOTAL twice and TOTALX, data fields A, B;K
    // (alphanumeric) and TOTALX, a dynamic calculation, a system field, a
    // dynamic field and a rectangle.
    QString EcrireModeleComplet(const QString& Nom = QStringLiteral("complet.veq"))
    {
        GabaritVEQ g;
        g.Bande(tbHautDePage, 100);
        TCBande& d = g.Bande(tbDetail, 300);
        g.Bande(tbBasDePage, 100);
        g.Header.SetTailleGrille(8);
        g.Header.SetNomEtat(QStringLiteral("Etat"));
        auto& l = g.Ajouter<TCLabel>(d, 20, 10, 150, 20);
        l.SetCaption(QStringLiteral("Bonjour"));
        l.SetAutoSize(false);
        auto& x = g.Ajouter<TCXLabel>(d, 200, 10, 120, 40);
        x.SetCaption(QStringLiteral("Oblique"));
        auto& total = g.Ajouter<TCCalcul>(d, 20, 60, 120, 20);
        total.SetCode(QStringLiteral("TOTAL"));
        total.SetRegle(QStringLiteral("[A]+[B]"));
        auto& net = g.Ajouter<TCCalcul>(d, 200, 60, 120, 20);
        net.SetCode(QStringLiteral("NET2"));
        net.SetRegle(QStringLiteral("[TOTAL]+[TOTAL]*[TOTALX]"));
        auto& a = g.Ajouter<TCRubrique>(d, 20, 110, 120, 20);
        a.SetCode(QStringLiteral("A"));
        a.SetTailleChamp(10);
        auto& b = g.Ajouter<TCRubrique>(d, 200, 110, 120, 20);
        b.SetCode(QStringLiteral("B;K"));
        b.SetTypeChamp(tcAlphaNum);
        auto& tx = g.Ajouter<TCRubrique>(d, 380, 110, 120, 20);
        tx.SetCode(QStringLiteral("TOTALX"));
        auto& cd = g.Ajouter<TCCalculDyna>(d, 20, 160, 120, 20);
        cd.SetCode(QStringLiteral("REP;CLE"));
        cd.SetChampDeFusion(QStringLiteral("FUS"));
        auto& s = g.Ajouter<TCSysteme>(d, 200, 160, 120, 20);
        s.SetCode(QStringLiteral("HEURE"));
        auto& dy = g.Ajouter<TCDyna>(d, 380, 160, 120, 20);
        dy.SetCode(QStringLiteral("DYN"));
        g.Ajouter<TCShape>(d, 20, 210, 80, 60);
        g.Ecrire(Chemin(Nom));
        return Chemin(Nom);
    }
    // Whatever the previous template became, it is closed without asking.
    void OuvrirComplet()
    {
        F->SetEnregistre(true);
        ASSERT_TRUE(F->OuvrirFichier(EcrireModeleComplet()));
    }

    // The first component whose code (dynamic field) or caption is that.
    TCComposant* Trouver(const QString& Texte) const
    {
        TCComposant* r = nullptr;
        F->PourChaqueComposant([&](TCComposant* C) {
            auto* d = dynamic_cast<TCChampDynamique*>(C);
            auto* l = dynamic_cast<TCLabel*>(C);
            if (!r && ((d && d->Code() == Texte) || (!d && l && l->Caption() == Texte)))
                r = C;
        });
        return r;
    }
    template <class T>
    T* Premier() const
    {
        T* r = nullptr;
        F->PourChaqueComposant([&](TCComposant* C) {
            if (!r)
                r = dynamic_cast<T*>(C);
        });
        return r;
    }
    // The designer back in front after a dialog, so that its shortcuts act.
    void Activer()
    {
        F->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(F.get()));
    }
    void Selectionner(TCComposant* C, Qt::KeyboardModifiers M = {})
    {
        ASSERT_NE(C, nullptr);
        Activer();
        Cliquer(Page(C).center(), M);
    }
    void DoubleCliquer(TCComposant* C)
    {
        QTest::mouseDClick(F->Canevas(), Qt::LeftButton, {}, Ecran(Page(C).center()));
    }

    // Runs Faire on the next modal dialog, once it is up (at the next turn
    // of the event loop).
    void Pendant(std::function<void(QWidget&)> Faire)
    {
        FDialogueVu = false;
        QTimer::singleShot(0, F.get(), [this, Faire = std::move(Faire)] {
            // None: the test sees it through DialogueVu().
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            FDialogueVu = true;
            Faire(*w);
        });
    }
    bool DialogueVu() const { return FDialogueVu; }
    template <class T = QWidget>
    static T* Enfant(QWidget& W, const char* Nom)
    {
        T* e = W.findChild<T*>(QLatin1String(Nom));
        EXPECT_NE(e, nullptr) << Nom;
        return e;
    }
    static void Ok(QWidget& W) { Enfant<QAbstractButton>(W, "BoutonOk")->click(); }
    static void Annuler(QWidget& W) { Enfant<QAbstractButton>(W, "BoutonAnnuler")->click(); }

    // "Enregistrer sous" that name in the test's folder (replaced without
    // the question).
    QString Sauver(const QString& Nom)
    {
        QFile::remove(Chemin(Nom));
        D.Fichiers = {Chemin(Nom)};
        EXPECT_TRUE(F->EnregistrerSous());
        return Chemin(Nom);
    }
    static QByteArray Lire(const QString& Fichier)
    {
        QFile f(Fichier);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(Fichier);
        return f.readAll();
    }
    static QJsonObject Dump(const QString& Fichier)
    {
        QProcess p;
        p.start(QDir(RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool")),
                {QStringLiteral("dump"), Fichier});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    // Each field that differs: "header.<field>: old -> new" or
    // "<type>(<code or caption before>).<field>: old -> new".
    static QStringList Differences(const QString& Avant, const QString& Apres)
    {
        const QJsonObject a = Dump(Avant), b = Dump(Apres);
        QStringList r;
        const auto texte = [](const QJsonValue& V) {
            const QJsonArray t{V};
            const QByteArray j = QJsonDocument(t).toJson(QJsonDocument::Compact);
            return QString::fromUtf8(j.mid(1, j.size() - 2));
        };
        const auto comparer = [&](const QString& Nom, const QJsonObject& X, const QJsonObject& Y) {
            for (auto it = X.begin(); it != X.end(); ++it)
                if (Y.value(it.key()) != it.value())
                    r << Nom + u'.' + it.key() + QStringLiteral(": ") + texte(it.value()) + QStringLiteral(" -> ") +
                             texte(Y.value(it.key()));
        };
        comparer(QStringLiteral("header"), a.value(QStringLiteral("header")).toObject(),
                 b.value(QStringLiteral("header")).toObject());
        const QJsonArray ra = a.value(QStringLiteral("records")).toArray();
        const QJsonArray rb = b.value(QStringLiteral("records")).toArray();
        if (ra.size() != rb.size())
            r << QStringLiteral("records: %1 -> %2").arg(ra.size()).arg(rb.size());
        for (qsizetype i = 0; i < std::min(ra.size(), rb.size()); ++i) {
            const QJsonObject x = ra.at(i).toObject(), y = rb.at(i).toObject();
            const QJsonObject cx = x.value(QStringLiteral("fields")).toObject();
            const QString id = cx.contains(QStringLiteral("_Code")) ? cx.value(QStringLiteral("_Code")).toString()
                                                                     : cx.value(QStringLiteral("_Caption")).toString();
            comparer(x.value(QStringLiteral("type")).toString() + u'(' + id + u')', cx,
                     y.value(QStringLiteral("fields")).toObject());
        }
        return r;
    }

private:
    bool FDialogueVu = false;
};

} // namespace qeltest
