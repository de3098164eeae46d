#include "ui/forms/FicheMacro.h"

#include "data/bdd/QELBdd.h"
#include "foundation/runtime/Exception.h"
#include "foundation/process/QELExecuter.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/controls/EditDate.h"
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

int EntierMacro(const QString& Texte)
{
    bool Ok = false;
    const int Valeur = Texte.trimmed().toInt(&Ok);
    if (!Ok)
        throw EConvertError(Format(QStringLiteral("'%s' n'est pas une valeur entière correcte"), {Texte}));
    return Valeur;
}

void PeindreAvec(QWidget* W, const QColor& Couleur)
{
    QPalette P = W->palette();
    P.setColor(QPalette::Window, Couleur);
    W->setPalette(P);
    W->setAutoFillBackground(true);
}

// Keys of "TOUCHE": a key alone, or a character typed.
void EnvoyerTouche(QWidget* Cible, const QString& Touche)
{
    static const QHash<QString, int> Fleches = {
        {QStringLiteral("BAS"), Qt::Key_Down},
        {QStringLiteral("HAUT"), Qt::Key_Up},
        {QStringLiteral("DROITE"), Qt::Key_Right},
        {QStringLiteral("GAUCHE"), Qt::Key_Left},
    };
    int Code = 0;
    QString Texte;
    if (Fleches.contains(Touche))
        Code = Fleches.value(Touche);
    else if (Touche.size() >= 2 && Touche.size() <= 3 && Touche.startsWith(u'F') && Touche.mid(1).toInt() >= 1
             && Touche.mid(1).toInt() <= 12)
        Code = Qt::Key_F1 + Touche.mid(1).toInt() - 1;
    else if (Touche == u"ESPACE") {
        Code = Qt::Key_Space;
        Texte = QStringLiteral(" ");
    } else if (Touche == u"ENTRER") {
        Code = Qt::Key_Return;
        Texte = QStringLiteral("\r");
    } else if (Touche.size() == 1) {
        Texte = Touche;
        Code = Touche.at(0).isLetterOrNumber() ? Touche.at(0).toUpper().unicode() : Touche.at(0).unicode();
    } else
        return;
    QKeyEvent Appui(QEvent::KeyPress, Code, Qt::NoModifier, Texte);
    QApplication::sendEvent(Cible, &Appui);
    QKeyEvent Relache(QEvent::KeyRelease, Code, Qt::NoModifier, Texte);
    QApplication::sendEvent(Cible, &Relache);
}

void Saisir(QObject* Composant, const QString& Valeur)
{
    auto Nouveau = [&](const QString& Ancien) {
        return Valeur.startsWith(u'+') ? Ancien + Valeur.mid(1).left(255) : Valeur;
    };
    if (auto* Date = qobject_cast<TEditDate*>(Composant))
        Date->SetText(Nouveau(Date->Text()));
    else if (auto* Ligne = qobject_cast<QLineEdit*>(Composant))
        Ligne->setText(Nouveau(Ligne->text()));
    else if (auto* Memo = qobject_cast<QPlainTextEdit*>(Composant))
        Memo->setPlainText(Nouveau(Memo->toPlainText()));
    else if (auto* Texte = qobject_cast<QTextEdit*>(Composant))
        Texte->setPlainText(Nouveau(Texte->toPlainText()));
    else if (auto* Combo = qobject_cast<QComboBox*>(Composant); Combo != nullptr && Combo->isEditable())
        Combo->setEditText(Nouveau(Combo->currentText()));
}

void Cliquer(QObject* Composant, const QString& Etat)
{
    if (!Etat.isEmpty() && Etat != u"GAUCHE" && Etat != u"VRAI" && Etat != u"FAUX")
        return;
    if (qobject_cast<QCheckBox*>(Composant) != nullptr || qobject_cast<QRadioButton*>(Composant) != nullptr)
        static_cast<QAbstractButton*>(Composant)->setChecked(Etat == u"VRAI");
    else if (auto* Bouton = qobject_cast<QAbstractButton*>(Composant))
        Bouton->click();
    else if (auto* Action = qobject_cast<QAction*>(Composant))
        Action->trigger();
    else if (auto* Liste = qobject_cast<QListWidget*>(Composant)) {
        if (QListWidgetItem* Element = Liste->currentItem();
            Element != nullptr && (Element->flags() & Qt::ItemIsUserCheckable))
            Element->setCheckState(Element->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void Focaliser(QObject* Composant)
{
    auto* W = qobject_cast<QWidget*>(Composant);
    if (W == nullptr)
        return;
    W->setFocus(Qt::OtherFocusReason);
    if (auto* Liste = qobject_cast<QListWidget*>(W); Liste != nullptr && Liste->count() > 0)
        Liste->setCurrentRow(0);
}

void ChoisirIndex(QObject* Composant, const QString& Valeur)
{
    const int Index = EntierMacro(Valeur);
    if (auto* Combo = qobject_cast<QComboBox*>(Composant)) {
        Combo->setCurrentIndex(Index);
        // The handler of a user's choice runs, as if the user had chosen.
        emit Combo->activated(Index);
    } else if (auto* Onglets = qobject_cast<QTabWidget*>(Composant))
        Onglets->setCurrentIndex(Index);
    else if (auto* Barre = qobject_cast<QTabBar*>(Composant))
        Barre->setCurrentIndex(Index);
    else if (auto* Pile = qobject_cast<QStackedWidget*>(Composant))
        Pile->setCurrentIndex(Index);
}

} // namespace

TFicheMacro::TFicheMacro(QWidget* Parent) : TQELForm(Parent)
{
    if (EtatMacro().NomsActifs) {
        auto* F10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
        F10->setContext(Qt::WindowShortcut);
        connect(F10, &QShortcut::activated, this, &TFicheMacro::AfficherNom);
    }
    if (CouleurForcee() != 0)
        PeindreAvec(this, VersQColor(CouleurForcee()));
}

void TFicheMacro::AppliquerCouleurEtNoms(QWidget* Racine)
{
    const bool Couleur = CouleurForcee() != 0;
    const bool Noms = EtatMacro().NomsActifs;
    if (!Couleur && !Noms)
        return;
    for (QObject* Composant : Racine->findChildren<QObject*>()) {
        if (Couleur) {
            if (auto* Onglets = qobject_cast<QTabWidget*>(Composant))
                Onglets->setDocumentMode(true);
            else if (auto* Groupe = qobject_cast<QGroupBox*>(Composant))
                PeindreAvec(Groupe, VersQColor(CouleurForcee()));
            else if (auto* Cadre = qobject_cast<QFrame*>(Composant);
                     Cadre != nullptr && Cadre->metaObject() == &QFrame::staticMetaObject)
                PeindreAvec(Cadre, VersQColor(CouleurForcee()));
        }
        if (Noms && !Composant->objectName().isEmpty()) {
            if (auto* Action = qobject_cast<QAction*>(Composant))
                Action->setText(Format(QStringLiteral("%s (%s)"), {Action->text(), Action->objectName()}));
            else if (auto* W = qobject_cast<QWidget*>(Composant))
                W->setToolTip(W->objectName());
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
    QMetaObject::invokeMethod(
        this,
        [Fenetre = QPointer<TFicheMacro>(this), Resultat] {
            if (Fenetre && Fenetre->isVisible())
                Fenetre->done(Resultat);
        },
        Qt::QueuedConnection);
}

bool TFicheMacro::event(QEvent* Event)
{
    const bool Resultat = TQELForm::event(Event);
    if (Event->type() == QEvent::Polish)
        AppliquerCouleurEtNoms(this);
    if (Event->type() == QEvent::WindowActivate && FGererMacros) {
        // Nothing may leave an event handler: a failing line is reported here.
        try {
            ExecuterMacro(0);
        } catch (const Exception& E) {
            QelMessageDlg::Afficher(E.Message(), mtError, mbOK);
        } catch (const std::exception& E) {
            QelMessageDlg::Afficher(QString::fromLocal8Bit(E.what()), mtError, mbOK);
        }
    }
    return Resultat;
}

QObject* TFicheMacro::TrouverComposant(const QString& Nom) const
{
    for (QObject* Composant : findChildren<QObject*>())
        if (Composant->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return Composant;
    return nullptr;
}

void TFicheMacro::ExecuterMacro(qint64 HandleYRNMacro)
{
    const QString Nom = objectName();
    QELLog::Ecrire(QStringLiteral("TFicheMacro.ExecuterMacro"), Format(QStringLiteral("(%s) Entrée"), {Nom}));
    if (Activation || !MacroEnCours() || LigneMacroEnCours() != u'#' + Nom.toUpper())
        return;
    QELLog::Ecrire(QStringLiteral("TFicheMacro.ExecuterMacro"),
                   Format(QStringLiteral("(%s) Execution de macro"), {Nom}));
    Activation = true;
    const auto FinActivation = qScopeGuard([this] { Activation = false; });
    TEtatMacro& Etat = EtatMacro();
    if (Etat.LigneMacro == 0 && Etat.CompteRenduMacro)
        Etat.CompteRenduMacro->Donnees().clear();
    PasserLigneSuivante();
    setResult(0);
    while (MacroEnCours() && result() == 0) {
        if (ControlerArret()) {
            ArreterMacro(QStringLiteral("Traitement stoppé par l'utilisateur"));
            continue;
        }
        const QString Ligne = LigneMacroEnCours();
        QELLog::Ecrire(Format(QStringLiteral("TFicheMacro.ExecuterMacro (%s)"), {Nom}), Ligne);
        if (Ligne.startsWith(u'#')) {
            PasserSection();
            continue;
        }
        ExecuterLigne(Ligne, HandleYRNMacro);
    }
    if (MacroEnCours()) {
        QString Mot, Reste;
        DecouperLigne(LigneMacroEnCours(), Mot, Reste);
        if (Mot == u"FIN" || Mot == u"FINCR") {
            PasserLigneSuivante();
            AjouterCompteRendu(Reste);
            if (Mot == u"FINCR")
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
    PasserLigneSuivante();
    if (HandleYRNMacro != 0 && !MacroEnCours())
        ::kill(static_cast<pid_t>(HandleYRNMacro), SIGTERM);
    QString Mot, Reste;
    DecouperLigne(Ligne, Mot, Reste);
    if (Mot == u"DEBUT" || Mot == u"FIN" || Mot == u"MESSAGE")
        AjouterCompteRendu(Reste);
    else if (Mot == u"FINCR") {
        AjouterCompteRendu(Reste);
        ImprimerCompteRendu();
    } else if (Mot == u"TIMER")
        EtatMacro().DelaiMacro = EntierMacro(Reste);
    else if (Mot == u"SQL") {
        QString Base, Requete;
        DecouperLigne(Reste, Base, Requete);
        QELBdd::ExecuterSQL(Base, Requete, false);
    } else if (Mot == u"LANCEPRG") {
        // No shell: the parameters become an argument list, quotes honoured.
        const QString Programme = Reste.section(u';', 0, 0).trimmed();
        QELExecuter::LancePrg(Programme, QProcess::splitCommand(Reste.section(u';', 1)), false);
    } else if (Mot == u"EXECUTER") {
        const QString Classe = Reste.section(u';', 0, 0).trimmed();
        if (!TClassesMacro::Executer(Classe))
            AjouterCompteRendu(Format(QStringLiteral("Macro->Classe \"%s\" non enregistrée !"), {Classe}));
    } else if (Mot == u"IMPRIMANTE" || Mot == u"CONFIRMATION") {
        // Lines for the print dialogs and the message dialog: nothing here.
    } else {
        QObject* Composant = TrouverComposant(Mot);
        if (Composant == nullptr) {
            ArreterMacro(Format(QStringLiteral("Macro->Composant \"%s\" non trouvé !"), {Mot}));
            return;
        }
        QString Verbe, Valeur;
        DecouperLigne(Reste, Verbe, Valeur);
        ExecuterCommandeComposant(Composant, Verbe, Valeur);
        repaint();
        QThread::msleep(static_cast<unsigned long>(std::max(0, EtatMacro().DelaiMacro)));
    }
}

void TFicheMacro::ExecuterCommandeComposant(QObject* Composant, const QString& Verbe, const QString& Valeur)
{
    if (Verbe == u"TOUCHE") {
        if (auto* W = qobject_cast<QWidget*>(Composant))
            EnvoyerTouche(W, Valeur);
    } else if (Verbe == u"SAISIR")
        Saisir(Composant, Valeur);
    else if (Verbe == u"CLIQUER")
        Cliquer(Composant, Valeur);
    else if (Verbe == u"FOCALISER")
        Focaliser(Composant);
    else if (Verbe == u"INDEX")
        ChoisirIndex(Composant, Valeur);
    else
        ArreterMacro(Format(QStringLiteral("Macro->Instruction \"%s\" non connue !"), {Verbe}));
}
