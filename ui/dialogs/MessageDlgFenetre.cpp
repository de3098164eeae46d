/*
 * Asks a question in a message box and turns the button clicked into the program's result code.
 * Both entry points first look for an answer in the macro being played, then build the box, then
 * pass the two to Montrer, which flashes the box when there is an answer and runs it modally
 * otherwise. The result code travels on the button itself, as a dynamic property. Reading an
 * answer can move the macro on to its next line, so a question must ask for it once only.
 */
#include "ui/dialogs/MessageDlgFenetre.h"

#include "ui/dialogs/BoiteModale.h"
#include "ui/macro/QELMacro.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAbstractButton>
#include <QHash>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

// In milliseconds, one value for all boxes; Montrer reads it at each flash.
int DureeApercu = 800;

QMessageBox::Icon Icone(TMsgDlgType ADialogType)
{
    switch (ADialogType) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    // Reached by mtCustom, and by a kind added to the enumeration without a case of its own.
    return QMessageBox::NoIcon;
}

// A null name, as for mtCustom, makes CreerBoite keep the icon given by setIcon.
QString NomIcone(TMsgDlgType ADialogType)
{
    switch (ADialogType) {
    case mtWarning: return QStringLiteral("Message\\Avertissement");
    case mtError: return QStringLiteral("Message\\Erreur");
    case mtInformation: return QStringLiteral("Message\\Information");
    case mtConfirmation: return QStringLiteral("Message\\Confirmation");
    case mtCustom: break;
    }
    return QString();
}

// Steers where Qt's layout places the button; the result code does not depend on it. mbRetry, for
// one, falls to ActionRole.
QMessageBox::ButtonRole Role(TMsgDlgBtn Bouton)
{
    switch (Bouton) {
    case mbYes:
    case mbYesToAll:
    case mbOK:
    case mbAll: return QMessageBox::AcceptRole;
    case mbNo:
    case mbNoToAll: return QMessageBox::RejectRole;
    case mbCancel:
    case mbAbort:
    case mbClose: return QMessageBox::RejectRole;
    case mbHelp: return QMessageBox::HelpRole;
    default: return QMessageBox::ActionRole;
    }
}

// Key of the property that carries the result code from CreerBoite to Montrer.
const char* const NomResultat = "qelModalResult";

} // namespace

void TMessageDlgFenetre::DefinirDureeApercu(int Ms)
{
    DureeApercu = Ms;
}

std::unique_ptr<QMessageBox> TMessageDlgFenetre::CreerBoite(const QString& AMessage, TMsgDlgType ADialogType,
                                                            TMsgDlgButtons AButtons)
{
    auto boite = std::make_unique<QMessageBox>();
    boite->setWindowTitle(QelMessageDlg::Titre(ADialogType));
    // Set first as the fallback: it stays when the theme has no image for the kind, or when this
    // runs outside the GUI thread.
    boite->setIcon(Icone(ADialogType));
    // The theme's icon for the kind of message, drawn for the screen's
    // pixel ratio, rather than the platform's old bubbles.
    // Pixmaps are made on the GUI thread only.
    if (const QString nom = NomIcone(ADialogType); !nom.isEmpty() && QThread::currentThread() == qApp->thread()) {
        const QPixmap image =
            ObtenirThemeDataModule()->SVGIconImageCollection().Pixmap(nom, 48, 48, BoiteModale::FenetreActive());
        if (!image.isNull())
            boite->setIconPixmap(image);
    }
    boite->setText(AMessage);
    // A message is read, and copied: an address to open by hand, an error
    // to pass on.
    boite->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QAbstractButton* parDefaut = nullptr;
    QAbstractButton* echappement = nullptr;
    // Buttons are added in the order of the enumeration, whatever the caller wrote; a value
    // outside mbYes to mbClose gets no button.
    for (int b = mbYes; b <= mbClose; ++b) {
        const auto bouton = static_cast<TMsgDlgBtn>(b);
        if (!AButtons.Contient(bouton))
            continue;
        QPushButton* poussoir = boite->addButton(QelMessageDlg::TexteBouton(bouton), Role(bouton));
        poussoir->setProperty(NomResultat, QelMessageDlg::ResultatBouton(bouton));
        // The name is how the mbRetry fallback below and the custom-button overload find the
        // button again.
        poussoir->setObjectName(QStringLiteral("Bouton%1").arg(b));
        // Cancel takes the Escape key whenever it is present, before or after the others; failing
        // that, the first of No and Close does.
        if (bouton == mbCancel || (echappement == nullptr && (bouton == mbNo || bouton == mbClose)))
            echappement = poussoir;
        // Yes is the default only in a set without OK.
        if (bouton == mbOK || (bouton == mbYes && !AButtons.Contient(mbOK)))
            parDefaut = poussoir;
    }
    if (parDefaut == nullptr && AButtons.Contient(mbRetry))
        parDefaut = boite->findChild<QPushButton*>(QStringLiteral("Bouton%1").arg(int(mbRetry)));
    if (parDefaut != nullptr)
        boite->setDefaultButton(qobject_cast<QPushButton*>(parDefaut));
    if (echappement != nullptr)
        boite->setEscapeButton(echappement);
    return boite;
}

int TMessageDlgFenetre::ReponseMacro(const QString& AMessage, TMsgDlgButtons AButtons, quint16 Defaut)
{
    if (!MacroEnCours())
        return 0;
    // A message with OK alone asks nothing: its text goes to the report and the macro line is left
    // for what follows.
    if (AButtons == TMsgDlgButtons(mbOK)) {
        AjouterCompteRendu(AMessage);
        return mrOk;
    }
    QString mot, reste;
    DecouperLigne(LigneMacroEnCours(), mot, reste);
    // The line belongs to a later step and is not consumed. Defaut answers; when it is 0, Montrer
    // puts the question to the user.
    if (mot != u"CONFIRMATION")
        return Defaut;
    // Consumed before the answer is looked up: "OUI" gives mrYes, while an unknown word uses up
    // the line too and gives 0, hence the modal box.
    PasserLigneSuivante();
    static const QHash<QString, int> reponses = {
        {QStringLiteral("OK"), mrOk},  {QStringLiteral("ANNULER"), mrCancel}, {QStringLiteral("OUI"), mrYes},
        {QStringLiteral("NON"), mrNo}, {QStringLiteral("IGNORER"), mrIgnore}, {QStringLiteral("RECOMMENCER"), mrRetry},
    };
    return reponses.value(reste, 0);
}

std::unique_ptr<QMessageBox> TMessageDlgFenetre::CreerBoite(const QString& AMessage, TMsgDlgType ADialogType,
                                                            const TBoutonPersonnalise& Bouton)
{
    // Built as a set of one button, so the default and Escape rules are the same; an empty caption
    // or a width of 0 then keeps the standard one.
    std::unique_ptr<QMessageBox> boite = CreerBoite(AMessage, ADialogType, TMsgDlgButtons(Bouton.Bouton));
    if (auto* poussoir = boite->findChild<QPushButton*>(QStringLiteral("Bouton%1").arg(int(Bouton.Bouton)))) {
        if (!Bouton.Legende.isEmpty())
            poussoir->setText(Bouton.Legende);
        if (Bouton.Largeur > 0)
            poussoir->setFixedWidth(Bouton.Largeur);
    }
    return boite;
}

int TMessageDlgFenetre::Montrer(QMessageBox& Boite, int ReponseMacro)
{
    if (ReponseMacro != 0) {
        // Answered by the macro: shown a moment to whoever watches.
        Boite.show();
        // No event is handled during the sleep, so the box must be painted now. User input is held
        // back so that no click or key acts in the middle of the macro.
        Boite.repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(static_cast<unsigned long>(DureeApercu));
        return ReponseMacro;
    }
    BoiteModale::Executer(Boite);
    // Null when the box closed without a button; the answer is then mrNone.
    if (QAbstractButton* clique = Boite.clickedButton())
        return clique->property(NomResultat).toInt();
    return mrNone;
}

int TMessageDlgFenetre::Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int HelpCtx,
                                 quint16 Defaut, QObject* FormAppel)
{
    const int reponse = ReponseMacro(AMessage, AButtons, Defaut);
    // The temporary box lives until the end of the whole expression, thus for as long as Montrer
    // uses it.
    return Montrer(*CreerBoite(AMessage, ADialogType, AButtons), reponse);
}

int TMessageDlgFenetre::AfficherBoutonPersonnalise(const QString& AMessage, TMsgDlgType ADialogType,
                                                   const TBoutonPersonnalise& Bouton)
{
    const int reponse = ReponseMacro(AMessage, TMsgDlgButtons(Bouton.Bouton), 0);
    return Montrer(*CreerBoite(AMessage, ADialogType, Bouton), reponse);
}
