#pragma once
// What the data-entry tests share: a base "ETATS" with one employee row
// (SAL), a table of towns for the choice list and a table U that must
// survive; a page-background template over SAL whose fields cover every
// kind of entry cell; and its page, run to page files by the engine and
// loaded into a real entry page.

#include "reports/engine/CCalcul.h"
#include "reports/engine/CCellule.h"
#include "reports/engine/CEdit.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/ModificationFDP.h"
#include "reports/preview/SaisieFondDePage.h"
#include "reports/tests/EssaiMoteurVEQ.h"
#include "reports/tests/GabaritVEQ.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <memory>

namespace qeltest {

inline const QByteArray SqlSaisie =
    "CREATE TABLE SAL (CODE VARCHAR(10) PRIMARY KEY, NOM VARCHAR(60), PRENOM VARCHAR(60), MONTANT DOUBLE, "
    "PRIME DOUBLE, DATE_E DOUBLE, VILLE VARCHAR(40));\n"
    "INSERT INTO SAL VALUES ('S1', 'Martin', 'Anne', 100, 20, 45658, 'Lyon');\n"
    "CREATE TABLE VILLES (NOM VARCHAR(40) PRIMARY KEY);\n"
    "INSERT INTO VILLES VALUES ('Lyon'), ('Nantes'), ('Paris'), ('Pau');\n"
    "CREATE TABLE U (X INTEGER);\n"
    "INSERT INTO U VALUES (1);\n";

inline const QByteArray StructureSaisie = "#STRUCTURE - VERSION:1\n"
                                          "SAL;CODE;VARCHAR;10;N;O;\n"
                                          "SAL;NOM;VARCHAR;60;O;N;\n"
                                          "SAL;PRENOM;VARCHAR;60;O;N;\n"
                                          "SAL;MONTANT;DOUBLE;8;O;N;\n"
                                          "SAL;PRIME;DOUBLE;8;O;N;\n"
                                          "SAL;DATE_E;DOUBLE;8;O;N;\n"
                                          "SAL;VILLE;VARCHAR;40;O;N;\n"
                                          "VILLES;NOM;VARCHAR;40;N;O;\n"
                                          "U;X;INTEGER;4;O;N;\n"
                                          "#INDEX\n"
                                          "SAL;PrimaryKey;P;CODE;A\n"
                                          "VILLES;PrimaryKey;P;NOM;A\n";

class EssaiSaisie : public EssaiMoteurVEQ
{
protected:
    void SetUp() override
    {
        EssaiMoteurVEQ::SetUp();
        CreerBase(SqlSaisie, StructureSaisie);
    }
    void TearDown() override
    {
        Fenetre.reset();
        Moteur.reset();
        EssaiMoteurVEQ::TearDown();
    }

    // The page background: rows of fields 50 pixels apart, two a row.
    //   NOM, PRENOM          text, editable
    //   MONTANT, PRIME       amount and number, editable
    //   DATE_E, VILLE        date, choice list (MasqueVille), editable
    //   CODE, NOM            selectable only; shown only (NOM's twin)
    //   DOUBLE, TOTAL        [MONTANT] * 2, and [MONTANT] + [PRIME]
    // (a page-background state prints no detail band: a total on it is a
    // plain calculation, an accumulating one would stay at 0)
    QString EcrireEtat(const QString& Nom, const QString& MasqueVille = QStringLiteral("@ETATS;VILLES;NOM"),
                       bool Editable = true)
    {
        GabaritVEQ g;
        g.Header.SetAlias(QStringLiteral("ETATS"));
        g.Header.SetTable(QStringLiteral("SAL"));
        TCBande& fdp = g.Bande(tbFDP, 1078);
        const TNiveauTab niveau = Editable ? ntModif : ntDispo;
        const auto champ = [&](int X, int Y, const QString& Code, TTypeChamp Type, TNiveauTab Niveau) -> TCRubrique& {
            TCRubrique& r = g.Rubrique(fdp, X, Y, Code);
            r.SetTypeChamp(Type);
            r.SetNiveauTab(Niveau);
            return r;
        };
        champ(100, 100, QStringLiteral("NOM"), tcAlphaNum, niveau);
        champ(300, 100, QStringLiteral("PRENOM"), tcAlphaNum, niveau);
        champ(100, 150, QStringLiteral("MONTANT"), tcMonnetaire, niveau);
        champ(300, 150, QStringLiteral("PRIME"), tcNumerique, niveau);
        champ(100, 200, QStringLiteral("DATE_E"), tcDate1, niveau);
        champ(300, 200, QStringLiteral("VILLE"), tcPersonnalise, niveau).SetFormatPerso(MasqueVille);
        champ(100, 250, QStringLiteral("CODE"), tcAlphaNum, Editable ? ntInter : ntDispo);
        champ(300, 250, QStringLiteral("NOM"), tcAlphaNum, ntDispo);
        g.Calcul(fdp, 100, 300, QStringLiteral("DOUBLE"), QStringLiteral("[MONTANT] * 2"), tcAucun);
        g.Calcul(fdp, 300, 300, QStringLiteral("TOTAL"), QStringLiteral("[MONTANT] + [PRIME]"), tcAucun);
        g.Ecrire(Chemin(Nom));
        return Chemin(Nom);
    }

    // The state's page 1 in a new entry page, shown at the page's own
    // scale (its viewport as wide as the page and its margins). Hote sets
    // up the component first, as its host would.
    TFormModificationFDP& Ouvrir(const QString& Etat, const std::function<void(TModificationFDP&)>& Hote = {})
    {
        Moteur = std::make_unique<TImpressionVEQ>();
        Moteur->SetFichierSource(Etat);
        Moteur->Charger();
        Moteur->InitialiserSourceDeDonnees();
        Fenetre = std::make_unique<TModificationFDP>();
        if (Hote)
            Hote(*Fenetre);
        TFormModificationFDP& f = Fenetre->Feuille();
        f.resize(TCModification::LargeurPageMarges + 2 * f.frameWidth(), 700);
        TSaisieFondDePage::Executer(*Moteur, *Fenetre, 1, nullptr, [](TFormModificationFDP&) {});
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        return f;
    }
    TFormModificationFDP& F() const { return Fenetre->Feuille(); }

    // The field of that code among the selectable ones, else any field.
    TCRubrique& Champ(const QString& Code) const
    {
        TListeComposants& l = F().ListeRubriques();
        for (int i = 1; i <= l.NbComposants(); ++i)
            if (auto* r = static_cast<TCRubrique*>(l.LComposant(i)); r->Code() == Code)
                return *r;
        QStringList codes;
        for (int i = 1; i <= l.NbComposants(); ++i)
            codes << static_cast<TCRubrique*>(l.LComposant(i))->Code();
        ADD_FAILURE() << "aucun champ " << Code.toStdString() << " parmi " << codes.join(u',').toStdString();
        return *static_cast<TCRubrique*>(l.LComposant(1));
    }
    TCCalcul& Calcul(const QString& Code) const
    {
        TListeComposants& l = F().ListeCalcul();
        for (int i = 1; i <= l.NbComposants(); ++i)
            if (auto* c = static_cast<TCCalcul*>(l.LComposant(i)); c->Code() == Code)
                return *c;
        ADD_FAILURE() << "aucun calcul " << Code.toStdString();
        return *static_cast<TCCalcul*>(l.LComposant(1));
    }
    TCEdit* Edit() const { return F().Selecteur() ? F().Selecteur()->Edit() : nullptr; }
    bool EnEdition() const { return F().Selecteur() && F().Selecteur()->ModeEdition(); }

    // Keys as the operator types them: each goes to the open edit, else to
    // the page. "{Name}" is a key (Enter, Esc, Tab, BackTab, Del, Bksp,
    // F2, F3, F4, F12, Up, Down), anything else a character.
    void Taper(const QString& Touches)
    {
        for (qsizetype i = 0; i < Touches.size(); ++i) {
            QWidget* cible = EnEdition() ? static_cast<QWidget*>(Edit()) : static_cast<QWidget*>(&F());
            if (Touches.at(i) == u'{') {
                const qsizetype fin = Touches.indexOf(u'}', i);
                const QString nom = Touches.mid(i + 1, fin - i - 1);
                i = fin;
                Touche(cible, CleNommee(nom),
                       nom == QStringLiteral("Enter")     ? QStringLiteral("\r")
                           : nom == QStringLiteral("Esc") ? QString(QChar(0x1B))
                                                          : QString());
                continue;
            }
            const QChar c = Touches.at(i);
            Touche(cible,
                   c.unicode() < 0x80 && c.isLetterOrNumber() ? static_cast<int>(c.toUpper().unicode())
                                                              : static_cast<int>(Qt::Key_unknown),
                   QString(c));
        }
    }
    static void Touche(QWidget* Cible, int Cle, const QString& Texte,
                       Qt::KeyboardModifiers Modificateurs = Qt::NoModifier)
    {
        QKeyEvent appui(QEvent::KeyPress, Cle, Modificateurs, Texte);
        QApplication::sendEvent(Cible, &appui);
    }
    static int CleNommee(const QString& Nom)
    {
        static const QHash<QString, int> cles = {
            {QStringLiteral("Enter"), Qt::Key_Return}, {QStringLiteral("Esc"), Qt::Key_Escape},
            {QStringLiteral("Tab"), Qt::Key_Tab},      {QStringLiteral("BackTab"), Qt::Key_Backtab},
            {QStringLiteral("Del"), Qt::Key_Delete},   {QStringLiteral("Bksp"), Qt::Key_Backspace},
            {QStringLiteral("F2"), Qt::Key_F2},        {QStringLiteral("F3"), Qt::Key_F3},
            {QStringLiteral("F4"), Qt::Key_F4},        {QStringLiteral("F7"), Qt::Key_F7},
            {QStringLiteral("F8"), Qt::Key_F8},        {QStringLiteral("F12"), Qt::Key_F12},
            {QStringLiteral("Up"), Qt::Key_Up},        {QStringLiteral("Down"), Qt::Key_Down}};
        return cles.value(Nom, Qt::Key_unknown);
    }

    std::unique_ptr<TImpressionVEQ> Moteur;
    std::unique_ptr<TModificationFDP> Fenetre;
};

} // namespace qeltest
