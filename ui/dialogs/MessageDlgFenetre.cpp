#include "ui/dialogs/MessageDlgFenetre.h"

#include "ui/macro/QELMacro.h"

#include <QAbstractButton>
#include <QHash>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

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
    return QMessageBox::NoIcon;
}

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

const char* const NomResultat = "qelModalResult";

} // namespace

void TMessageDlgFenetre::DefinirDureeApercu(int Ms)
{
    DureeApercu = Ms;
}

std::unique_ptr<QMessageBox> TMessageDlgFenetre::CreerBoite(const QString& AMessage, TMsgDlgType ADialogType,
                                                            TMsgDlgButtons AButtons)
{
    auto Boite = std::make_unique<QMessageBox>();
    Boite->setWindowTitle(QelMessageDlg::Titre(ADialogType));
    Boite->setIcon(Icone(ADialogType));
    Boite->setText(AMessage);
    QAbstractButton* ParDefaut = nullptr;
    QAbstractButton* Echappement = nullptr;
    for (int b = mbYes; b <= mbClose; ++b) {
        const auto Bouton = static_cast<TMsgDlgBtn>(b);
        if (!AButtons.Contient(Bouton))
            continue;
        QPushButton* Poussoir = Boite->addButton(QelMessageDlg::TexteBouton(Bouton), Role(Bouton));
        Poussoir->setProperty(NomResultat, QelMessageDlg::ResultatBouton(Bouton));
        Poussoir->setObjectName(QStringLiteral("Bouton%1").arg(b));
        if (Bouton == mbCancel || (Echappement == nullptr && (Bouton == mbNo || Bouton == mbClose)))
            Echappement = Poussoir;
        if (Bouton == mbOK || (Bouton == mbYes && !AButtons.Contient(mbOK)))
            ParDefaut = Poussoir;
    }
    if (ParDefaut == nullptr && AButtons.Contient(mbRetry))
        ParDefaut = Boite->findChild<QPushButton*>(QStringLiteral("Bouton%1").arg(int(mbRetry)));
    if (ParDefaut != nullptr)
        Boite->setDefaultButton(qobject_cast<QPushButton*>(ParDefaut));
    if (Echappement != nullptr)
        Boite->setEscapeButton(Echappement);
    return Boite;
}

int TMessageDlgFenetre::ReponseMacro(const QString& AMessage, TMsgDlgButtons AButtons, quint16 Defaut)
{
    if (!MacroEnCours())
        return 0;
    if (AButtons == TMsgDlgButtons(mbOK)) {
        AjouterCompteRendu(AMessage);
        return mrOk;
    }
    QString Mot, Reste;
    DecouperLigne(LigneMacroEnCours(), Mot, Reste);
    if (Mot != u"CONFIRMATION")
        return Defaut;
    PasserLigneSuivante();
    static const QHash<QString, int> Reponses = {
        {QStringLiteral("OK"), mrOk},  {QStringLiteral("ANNULER"), mrCancel}, {QStringLiteral("OUI"), mrYes},
        {QStringLiteral("NON"), mrNo}, {QStringLiteral("IGNORER"), mrIgnore}, {QStringLiteral("RECOMMENCER"), mrRetry},
    };
    return Reponses.value(Reste, 0);
}

std::unique_ptr<QMessageBox> TMessageDlgFenetre::CreerBoite(const QString& AMessage, TMsgDlgType ADialogType,
                                                            const TBoutonPersonnalise& Bouton)
{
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
        Boite.repaint();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(static_cast<unsigned long>(DureeApercu));
        return ReponseMacro;
    }
    Boite.exec();
    if (QAbstractButton* clique = Boite.clickedButton())
        return clique->property(NomResultat).toInt();
    return mrNone;
}

int TMessageDlgFenetre::Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int HelpCtx,
                                 quint16 Defaut, QObject* FormAppel)
{
    const int reponse = ReponseMacro(AMessage, AButtons, Defaut);
    return Montrer(*CreerBoite(AMessage, ADialogType, AButtons), reponse);
}

int TMessageDlgFenetre::AfficherBoutonPersonnalise(const QString& AMessage, TMsgDlgType ADialogType,
                                                   const TBoutonPersonnalise& Bouton)
{
    const int reponse = ReponseMacro(AMessage, TMsgDlgButtons(Bouton.Bouton), 0);
    return Montrer(*CreerBoite(AMessage, ADialogType, Bouton), reponse);
}
