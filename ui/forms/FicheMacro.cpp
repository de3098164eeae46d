/*
 * Plays a macro on the window it was written for, by acting on that window's own controls. An
 * activation reaches event(), which calls ExecuterMacro; that loop hands each line to
 * ExecuterLigne, which runs general commands itself and passes a line naming a component to
 * ExecuterCommandeComposant and the helpers above. The reading position and the macro's settings
 * are reached through free functions, not kept in the form, so one window can carry on where
 * another stopped. For this to work, the position must move past a line before that line runs.
 */
#include "ui/forms/FicheMacro.h"

#include "data/bdd/QELBdd.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/process/QELExecuter.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/controls/EditDate.h"
#include "ui/forms/SaisieMacro.h"
#include "ui/macro/CouleurForcee.h"
#include "ui/macro/QELMacro.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>

#include <csignal>

namespace {

// Outer spaces are accepted, so " 12 " gives 12, while an empty text or "12a" raises
// EConvertError. The message quotes the text as written in the macro, spaces included.
int EntierMacro(const QString& Texte)
{
    bool ok = false;
    const int valeur = Texte.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(Format(QStringLiteral("'%s' n'est pas une valeur entière correcte"), {Texte}));
    return valeur;
}

void PeindreAvec(QWidget* W, const QColor& Couleur)
{
    QPalette p = W->palette();
    p.setColor(QPalette::Window, Couleur);
    W->setPalette(p);
    // A child widget does not fill its background by default, so without this the new palette
    // colour would not show on it.
    W->setAutoFillBackground(true);
}

// Keys of "TOUCHE": a key alone, or a character typed.
void EnvoyerTouche(QWidget* Cible, const QString& Touche)
{
    static const QHash<QString, int> fleches = {
        {QStringLiteral("BAS"), Qt::Key_Down},
        {QStringLiteral("HAUT"), Qt::Key_Up},
        {QStringLiteral("DROITE"), Qt::Key_Right},
        {QStringLiteral("GAUCHE"), Qt::Key_Left},
    };
    // A name that fits no case sends nothing. "F5" gives Key_F1 + 5 - 1, which is Key_F5; "F13" is
    // out of range and too long to be a character, so it is dropped; "F" alone is typed as a
    // letter.
    int code = 0;
    QString texte;
    if (fleches.contains(Touche))
        code = fleches.value(Touche);
    else if (Touche.size() >= 2 && Touche.size() <= 3 && Touche.startsWith(u'F') && Touche.mid(1).toInt() >= 1
             && Touche.mid(1).toInt() <= 12)
        code = Qt::Key_F1 + Touche.mid(1).toInt() - 1;
    else if (Touche == u"ESPACE") {
        code = Qt::Key_Space;
        texte = QStringLiteral(" ");
    } else if (Touche == u"ENTRER") {
        code = Qt::Key_Return;
        texte = QStringLiteral("\r");
    } else if (Touche.size() == 1) {
        texte = Touche;
        // Qt's codes for plain letters are those of the capitals, so "a" is sent with code 0x41
        // (Key_A) and text "a". The text keeps the case; no Shift is reported.
        code = Touche.at(0).isLetterOrNumber() ? Touche.at(0).toUpper().unicode() : Touche.at(0).unicode();
    } else
        return;
    QKeyEvent appui(QEvent::KeyPress, code, Qt::NoModifier, texte);
    // sendEvent delivers at once: the handlers of the press have finished before the release is
    // built, and both before the next macro line is read.
    QApplication::sendEvent(Cible, &appui);
    QKeyEvent relache(QEvent::KeyRelease, code, Qt::NoModifier, texte);
    QApplication::sendEvent(Cible, &relache);
}

void Cliquer(QObject* Composant, const QString& Etat)
{
    // A state other than these four, or none, makes the whole command a no-op, without a message.
    if (!Etat.isEmpty() && Etat != u"GAUCHE" && Etat != u"VRAI" && Etat != u"FAUX")
        return;
    // Both types also derive from QAbstractButton, so they must be tested before it: they are set
    // to a state, where a plain button is clicked. VRAI checks the box or radio button.
    if (qobject_cast<QCheckBox*>(Composant) != nullptr || qobject_cast<QRadioButton*>(Composant) != nullptr)
        static_cast<QAbstractButton*>(Composant)->setChecked(Etat == u"VRAI");
    else if (auto* bouton = qobject_cast<QAbstractButton*>(Composant))
        bouton->click();
    else if (auto* action = qobject_cast<QAction*>(Composant))
        action->trigger();
    else if (auto* liste = qobject_cast<QListWidget*>(Composant)) {
        // In a list the click inverts the check mark of the current row. Without a current row, or
        // when the row cannot be checked by the user, nothing happens.
        if (QListWidgetItem* element = liste->currentItem();
            element != nullptr && (element->flags() & Qt::ItemIsUserCheckable))
            element->setCheckState(element->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void Focaliser(QObject* Composant)
{
    auto* w = qobject_cast<QWidget*>(Composant);
    if (w == nullptr)
        return;
    w->setFocus(Qt::OtherFocusReason);
    // The first row becomes the current one, which gives a following CLIQUER or arrow key a row to
    // work on. An empty list only takes the focus.
    if (auto* liste = qobject_cast<QListWidget*>(w); liste != nullptr && liste->count() > 0)
        liste->setCurrentRow(0);
}

void ChoisirIndex(QObject* Composant, const QString& Valeur)
{
    // The conversion comes first, so a wrong number raises its error before any control is
    // touched.
    const int index = EntierMacro(Valeur);
    if (auto* combo = qobject_cast<QComboBox*>(Composant)) {
        combo->setCurrentIndex(index);
        // The handler of a user's choice runs, as if the user had chosen.
        emit combo->activated(index);
    } else if (auto* onglets = qobject_cast<QTabWidget*>(Composant))
        onglets->setCurrentIndex(index);
    else if (auto* barre = qobject_cast<QTabBar*>(Composant))
        barre->setCurrentIndex(index);
    else if (auto* pile = qobject_cast<QStackedWidget*>(Composant))
        pile->setCurrentIndex(index);
}

} // namespace

TFicheMacro::TFicheMacro(QWidget* Parent) : TQELForm(Parent)
{
    // The shortcut is decided once, here: names switched on later give no F10 to a window that
    // already exists.
    if (EtatMacro().NomsActifs) {
        auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
        f10->setContext(Qt::WindowShortcut);
        connect(f10, &QShortcut::activated, this, &TFicheMacro::AfficherNom);
    }
    if (CouleurForcee() != 0)
        PeindreAvec(this, VersQColor(CouleurForcee()));
}

void TFicheMacro::AppliquerCouleurEtNoms(QWidget* Racine)
{
    // A forced colour of 0 means that none is forced.
    const bool couleur = CouleurForcee() != 0;
    const bool noms = EtatMacro().NomsActifs;
    if (!couleur && !noms)
        return;
    // findChildren goes down through all levels but leaves out Racine itself; for a macro form,
    // the constructor has already painted the window.
    for (QObject* composant : Racine->findChildren<QObject*>()) {
        if (couleur) {
            if (auto* onglets = qobject_cast<QTabWidget*>(composant))
                onglets->setDocumentMode(true);
            else if (auto* groupe = qobject_cast<QGroupBox*>(composant))
                PeindreAvec(groupe, VersQColor(CouleurForcee()));
            else if (auto* cadre = qobject_cast<QFrame*>(composant);
                     cadre != nullptr && cadre->metaObject() == &QFrame::staticMetaObject)
                PeindreAvec(cadre, VersQColor(CouleurForcee()));
        }
        // Unnamed components are left alone. A menu caption "Ouvrir" of an action named actOuvrir
        // becomes "Ouvrir (actOuvrir)". The name is appended to the current text, so a second pass
        // over the same action would add it again.
        if (noms && !composant->objectName().isEmpty()) {
            if (auto* action = qobject_cast<QAction*>(composant))
                action->setText(Format(QStringLiteral("%s (%s)"), {action->text(), action->objectName()}));
            else if (auto* w = qobject_cast<QWidget*>(composant))
                w->setToolTip(w->objectName());
        }
    }
}

void TFicheMacro::AfficherNom()
{
    AfficherMessageDlg(objectName(), mtInformation, mbOK);
    QApplication::clipboard()->setText(objectName());
}

void TFicheMacro::PosterResultatModal(int Resultat)
{
    // The end is queued so that the macro line or event handler now running can return first. By
    // the time the call is delivered the window may have been closed by other means; done() is
    // then skipped, and the first result stands.
    QMetaObject::invokeMethod(
        this,
        [fenetre = QPointer<TFicheMacro>(this), Resultat] {
            if (fenetre && fenetre->isVisible())
                fenetre->done(Resultat);
        },
        Qt::QueuedConnection);
}

bool TFicheMacro::event(QEvent* Event)
{
    // The base class handles the event first, so the macro starts on a window whose own activation
    // work is done.
    const bool resultat = TQELForm::event(Event);
    // Qt polishes a widget before it is first shown, after construction, so the controls created
    // by descendants' constructors are already there to be coloured and named.
    if (Event->type() == QEvent::Polish)
        AppliquerCouleurEtNoms(this);
    if (Event->type() == QEvent::WindowActivate && FGererMacros) {
        // Nothing may leave an event handler: a failing line is reported here.
        try {
            ExecuterMacro(0);
        } catch (const Exception& e) {
            QelMessageDlg::Afficher(e.Message(), mtError, mbOK);
        } catch (const std::exception& e) {
            QelMessageDlg::Afficher(QString::fromLocal8Bit(e.what()), mtError, mbOK);
        }
    }
    return resultat;
}

QObject* TFicheMacro::TrouverComposant(const QString& Nom) const
{
    // The case of the name does not matter. When several components share a name, the first one
    // found is taken; the window itself is not searched.
    for (QObject* composant : findChildren<QObject*>())
        if (composant->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return composant;
    return nullptr;
}

void TFicheMacro::ExecuterMacro(qint64 HandleYRNMacro)
{
    const QString nom = objectName();
    QELLog::Ecrire(QStringLiteral("TFicheMacro.ExecuterMacro"), Format(QStringLiteral("(%s) Entrée"), {nom}));
    // Three conditions let a section start: this window is not already playing, a macro is
    // running, and the current line is this window's header. A window named FicheClient needs
    // "#FICHECLIENT". Activation matters because closing a dialog opened by a macro line activates
    // this window again in the middle of its own loop.
    if (Activation || !MacroEnCours() || LigneMacroEnCours() != u'#' + nom.toUpper())
        return;
    QELLog::Ecrire(QStringLiteral("TFicheMacro.ExecuterMacro"),
                   Format(QStringLiteral("(%s) Execution de macro"), {nom}));
    Activation = true;
    // The guard clears the flag on any way out, exceptions included; otherwise one failing line
    // would keep this window from playing again.
    const auto finActivation = qScopeGuard([this] { Activation = false; });
    TEtatMacro& etat = EtatMacro();
    // The report is emptied only when the macro is at its first line, so later windows add to what
    // earlier ones wrote.
    if (etat.LigneMacro == 0 && etat.CompteRenduMacro)
        etat.CompteRenduMacro->Donnees().clear();
    // Steps over the "#" header, which the loop would otherwise take for the start of another
    // section and skip.
    PasserLigneSuivante();
    // A result left from an earlier showing of the window would end the loop before its first
    // line.
    setResult(0);
    // A non-zero result means that a line made the window end, for example by clicking its OK
    // button; the remaining lines are then left for the next window.
    while (MacroEnCours() && result() == 0) {
        if (ControlerArret()) {
            ArreterMacro(QStringLiteral("Traitement stoppé par l'utilisateur"));
            continue;
        }
        const QString ligne = LigneMacroEnCours();
        QELLog::Ecrire(Format(QStringLiteral("TFicheMacro.ExecuterMacro (%s)"), {nom}), ligne);
        // A header met here belongs to a window that did not open to play it, so its section is
        // passed over.
        if (ligne.startsWith(u'#')) {
            PasserSection();
            continue;
        }
        ExecuterLigne(ligne, HandleYRNMacro);
    }
    // The macro can still be running here only because the window got a result. A closing FIN or
    // FINCR that comes next is consumed now, since no window may be activated later to read it.
    if (MacroEnCours()) {
        QString mot, reste;
        DecouperLigne(LigneMacroEnCours(), mot, reste);
        if (mot == u"FIN" || mot == u"FINCR") {
            PasserLigneSuivante();
            AjouterCompteRendu(reste);
            if (mot == u"FINCR")
                ImprimerCompteRendu();
        }
    }
    if (result() != 0) {
        if (isModal())
            PosterResultatModal(result());
        else
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TFicheMacro::ExecuterLigne(const QString& Ligne, qint64 HandleYRNMacro)
{
    // Moving on first lets a window opened by this line find its own header as the current line,
    // and play its section before the line returns. It also means that a line that fails is not
    // read again.
    PasserLigneSuivante();
    // The line has just been passed, so no macro left at this point means that it was the last
    // one. The process is told to end before that last line is run.
    if (HandleYRNMacro != 0 && !MacroEnCours())
        ::kill(static_cast<pid_t>(HandleYRNMacro), SIGTERM);
    QString mot, reste;
    DecouperLigne(Ligne, mot, reste);
    if (mot == u"DEBUT" || mot == u"FIN" || mot == u"MESSAGE")
        AjouterCompteRendu(reste);
    else if (mot == u"FINCR") {
        AjouterCompteRendu(reste);
        ImprimerCompteRendu();
    } else if (mot == u"TIMER")
        EtatMacro().DelaiMacro = EntierMacro(reste);
    else if (mot == u"SQL") {
        QString base, requete;
        DecouperLigne(reste, base, requete);
        QELBdd::ExecuterSQL(base, requete, false);
    } else if (mot == u"LANCEPRG") {
        // No shell: the parameters become an argument list, quotes honoured.
        const QString programme = reste.section(u';', 0, 0).trimmed();
        QELExecuter::LancePrg(programme, QProcess::splitCommand(reste.section(u';', 1)), false);
    } else if (mot == u"EXECUTER") {
        const QString classe = reste.section(u';', 0, 0).trimmed();
        // An unregistered class is only noted in the report and the macro goes on, whereas an
        // unknown component below stops it.
        if (!TClassesMacro::Executer(classe))
            AjouterCompteRendu(Format(QStringLiteral("Macro->Classe \"%s\" non enregistrée !"), {classe}));
    } else if (mot == u"IMPRIMANTE" || mot == u"CONFIRMATION") {
        // Lines for the print dialogs and the message dialog: nothing here.
    } else {
        QObject* composant = TrouverComposant(mot);
        if (composant == nullptr) {
            ArreterMacro(Format(QStringLiteral("Macro->Composant \"%s\" non trouvé !"), {mot}));
            return;
        }
        QString verbe, valeur;
        DecouperLigne(reste, verbe, valeur);
        ExecuterCommandeComposant(composant, verbe, valeur);
        // The loop does not go back to the event loop between lines, so the window is painted
        // right away, before the pause that lets the user see the effect.
        repaint();
        // A negative delay counts as 0; cast to unsigned as it is, it would become a huge wait.
        // The pause blocks the interface thread.
        QThread::msleep(static_cast<unsigned long>(std::max(0, EtatMacro().DelaiMacro)));
    }
}

void TFicheMacro::ExecuterCommandeComposant(QObject* Composant, const QString& Verbe, const QString& Valeur)
{
    if (Verbe == u"TOUCHE") {
        // Keys can go only to widgets: for an action the command does nothing.
        if (auto* w = qobject_cast<QWidget*>(Composant))
            EnvoyerTouche(w, Valeur);
    } else if (Verbe == u"SAISIR")
        SaisirMacro(Composant, Valeur);
    else if (Verbe == u"CLIQUER")
        Cliquer(Composant, Valeur);
    else if (Verbe == u"FOCALISER")
        Focaliser(Composant);
    else if (Verbe == u"INDEX")
        ChoisirIndex(Composant, Valeur);
    else
        ArreterMacro(Format(QStringLiteral("Macro->Instruction \"%s\" non connue !"), {Verbe}));
}
