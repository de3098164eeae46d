#include "reports/veqtool/CommandesSaisie.h"

#include "data/database/QELDataBase.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/CCellule.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CEdit.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/ModificationFDP.h"
#include "reports/preview/SaisieFondDePage.h"
#include "reports/veqtool/CommandesRendu.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class EUsageSaisie : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EUsage"); }
};

// Saisies is a list and not a map: entries are typed in the order given, and one code may appear
// twice. Reponse matters only if a box asks a Yes/No question.
struct OptionsSaisie
{
    QString Etat;
    QStringList Alias;
    int Page = 1;
    QList<std::pair<QString, QString>> Saisies;
    TFermeOp Fermeture = foValider;
    int Reponse = mrYes;
    QString Capture;
    QString Structure;
};

OptionsSaisie LireOptionsSaisie(const QStringList& Arguments)
{
    OptionsSaisie o;
    // Fermeture already has a default, so this separate flag is what shows that --fermer was
    // really given.
    bool fermer = false;
    for (int i = 0; i < Arguments.size(); ++i) {
        const QString& a = Arguments.at(i);
        if (!a.startsWith(QStringLiteral("--"))) {
            if (!o.Etat.isEmpty())
                throw EUsageSaisie(QStringLiteral("Argument inattendu : ") + a);
            o.Etat = a;
            continue;
        }
        if (i + 1 >= Arguments.size())
            throw EUsageSaisie(QStringLiteral("Valeur manquante après ") + a);
        const QString v = Arguments.at(++i);
        if (a == QStringLiteral("--alias")) {
            o.Alias << v;
        } else if (a == QStringLiteral("--page")) {
            bool ok = false;
            o.Page = v.toInt(&ok);
            if (!ok || o.Page < 1)
                throw EUsageSaisie(QStringLiteral("Numéro de page invalide : ") + v);
        } else if (a == QStringLiteral("--taper")) {
            // "NOM=Dupont;VILLE=" gives two entries, the second with an empty text. Empty parts
            // are skipped, so a trailing semicolon is harmless. A text may contain an equals sign
            // but not a semicolon.
            for (const QString& s : v.split(u';', Qt::SkipEmptyParts)) {
                const qsizetype eq = s.indexOf(u'=');
                if (eq <= 0)
                    throw EUsageSaisie(QStringLiteral("Saisie invalide (CODE=texte) : ") + s);
                o.Saisies.append(std::make_pair(s.left(eq), s.mid(eq + 1)));
            }
        } else if (a == QStringLiteral("--fermer")) {
            fermer = true;
            if (v == QStringLiteral("valider"))
                o.Fermeture = foValider;
            else if (v == QStringLiteral("jamais"))
                o.Fermeture = foJamaisValider;
            else if (v == QStringLiteral("demander-non")) {
                // The only choice that changes the answer to No; the other two leave it at Yes.
                o.Fermeture = foDemander;
                o.Reponse = mrNo;
            } else
                throw EUsageSaisie(QStringLiteral("Fermeture inconnue : ") + v);
        } else if (a == QStringLiteral("--shot")) {
            o.Capture = v;
        } else if (a == QStringLiteral("--structure")) {
            o.Structure = v;
        } else {
            throw EUsageSaisie(QStringLiteral("Option inconnue : ") + a);
        }
    }
    // Done after the loop, since --structure may come before or after the state.
    if (o.Structure.isEmpty() && !o.Etat.isEmpty())
        o.Structure = QFileInfo(o.Etat).absolutePath();
    if (o.Etat.isEmpty() || !fermer)
        throw EUsageSaisie(QStringLiteral("Usage : veqtool saisie ETAT --alias NOM=FICHIER.sqlite|NOM=mariadb:BASE "
                                          "[--page N] --taper \"CODE=texte;...\" "
                                          "--fermer valider|jamais|demander-non [--shot PNG] [--structure DOSSIER]"));
    return o;
}

// Every box written out and answered with the closing's answer.
class MessagesSaisie : public IQelMessageDlg
{
public:
    // FPrecedente is read in the initialiser list, before this object registers itself, so the
    // destructor can put the earlier dialog back.
    explicit MessagesSaisie(int Reponse) : FReponse(Reponse), FPrecedente(QelMessageDlg::Implementation())
    {
        QelMessageDlg::EnregistrerImplementation(this);
    }
    ~MessagesSaisie() override { QelMessageDlg::EnregistrerImplementation(FPrecedente); }
    MessagesSaisie(const MessagesSaisie&) = delete;
    MessagesSaisie& operator=(const MessagesSaisie&) = delete;

    int Afficher(const QString& AMessage, TMsgDlgType, TMsgDlgButtons AButtons, int, quint16 Defaut, QObject*) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(AMessage));
        // Only a box offering both Yes and No gets the scripted answer; the others get the answer
        // defined for running without a window.
        if (AButtons.Contient(mbYes) && AButtons.Contient(mbNo))
            return FReponse;
        return QelMessageDlg::ReponseSansFenetre(AButtons, Defaut);
    }

private:
    int FReponse;
    IQelMessageDlg* FPrecedente;
};

// Sends a press and a release straight to the widget. sendEvent returns once the event is handled,
// which is why the events can live on the stack.
void Touche(QWidget* Cible, int Cle, const QString& Texte = QString())
{
    QKeyEvent appui(QEvent::KeyPress, Cle, Qt::NoModifier, Texte);
    QApplication::sendEvent(Cible, &appui);
    QKeyEvent relache(QEvent::KeyRelease, Cle, Qt::NoModifier, Texte);
    QApplication::sendEvent(Cible, &relache);
}

// Where a key goes: the open edit, else the page.
QWidget* Cible(TCModification& Feuille)
{
    // Has to be asked again for each key, because a key can open or close the edit.
    TCCase* c = Feuille.Selecteur();
    return c && c->ModeEdition() ? static_cast<QWidget*>(c->Edit()) : &Feuille;
}

// Components are numbered from 1. The first field with the code wins; an unknown code throws,
// which ends the session.
TCRubrique* Champ(TCModification& Feuille, const QString& Code)
{
    for (int i = 1; i <= Feuille.ListeRubriques().NbComposants(); ++i)
        if (auto* r = static_cast<TCRubrique*>(Feuille.ListeRubriques().LComposant(i)); r->Code() == Code)
            return r;
    throw EUsageSaisie(QStringLiteral("Aucun champ sélectionnable de code ") + Code);
}

// Selects the field, types the text, takes the picture if one is asked for, then confirms with
// Enter.
void Taper(TCModification& Feuille, const QString& Code, const QString& Texte, const QString& Capture)
{
    Feuille.ChangerSelection(Champ(Feuille, Code), false);
    // An empty text has no character to send, so F2 and Backspace are sent instead. Cible is asked
    // after F2, in case that key opened an edit.
    if (Texte.isEmpty()) {
        Touche(&Feuille, Qt::Key_F2);
        Touche(Cible(Feuille), Qt::Key_Backspace);
    }
    for (const QChar c : Texte) {
        // Qt's codes for ASCII letters and digits equal their upper-case characters: "a" is sent
        // as 0x41, "7" as 0x37. For "é" or "-" the key is unknown and the event's text carries the
        // character.
        const int cle = c.unicode() < 0x80 && c.isLetterOrNumber() ? static_cast<int>(c.toUpper().unicode())
                                                                   : static_cast<int>(Qt::Key_unknown);
        Touche(Cible(Feuille), cle, QString(c));
    }
    // Lets pending events run before the picture is taken, and the picture comes before Enter so
    // that the cell is still open in it.
    QApplication::processEvents();
    if (!Capture.isEmpty() && !Feuille.grab().save(Capture))
        throw EUsageSaisie(QStringLiteral("Impossible d'écrire ") + Capture);
    if (Feuille.Selecteur() && Feuille.Selecteur()->ModeEdition())
        Touche(Feuille.Selecteur()->Edit(), Qt::Key_Return, QStringLiteral("\r"));
}

} // namespace

// Returns 0 when the page closed and 2 when Fermer refused; errors are thrown.
int SaisieVEQ(const QStringList& Arguments)
{
    const OptionsSaisie o = LireOptionsSaisie(Arguments);
    CacheImagesRendu cache;
    std::vector<std::unique_ptr<TQELDataBase>> bases;
    for (const QString& a : o.Alias)
        bases.push_back(OuvrirAliasRendu(a, o.Structure));
    // Declared before the engine and the window, so it is destroyed after them and still answers
    // boxes raised while they are torn down.
    MessagesSaisie messages(o.Reponse);
    TImpressionVEQ etat;
    etat.SetFichierSource(QFileInfo(o.Etat).absoluteFilePath());
    etat.Charger();
    etat.InitialiserSourceDeDonnees();
    TModificationFDP fenetre;
    fenetre.SetFermeOp(o.Fermeture);
    // Stays false, hence status 2, unless the callback gets as far as closing the page.
    bool ferme = false;
    TSaisieFondDePage::Executer(etat, fenetre, o.Page, nullptr, [&](TFormModificationFDP& Feuille) {
        Feuille.resize(900, 700);
        Feuille.show();
        // Only the last entry receives the picture's path, so without entries no picture is
        // written.
        for (int i = 0; i < o.Saisies.size(); ++i)
            Taper(Feuille, o.Saisies.at(i).first, o.Saisies.at(i).second,
                  i == o.Saisies.size() - 1 ? o.Capture : QString());
        ferme = Feuille.Fermer();
    });
    // Read after Executer has returned; fenetre is still alive here and gives access to the sheet.
    TCModification& f = fenetre.Feuille();
    for (int i = 1; i <= f.ListeRubriques().NbComposants(); ++i) {
        const auto* r = static_cast<const TCRubrique*>(f.ListeRubriques().LComposant(i));
        std::printf("%s=%s\n", qPrintable(r->Code()), qPrintable(r->EnChaine()));
    }
    std::printf("Enregistre=%d\n", f.Enregistre() ? 1 : 0);
    return ferme ? 0 : 2;
}
