/*
 * Saves one client file's data to a ".aps" archive, then leaves it in the chosen folder, passes it
 * to an external sending program or files it in the GED. The text of FEditChemin is the
 * destination all the steps share: Preparer builds it, the slots adjust it as the name or folder
 * changes, and ButtonOkClick points it at a temporary copy for the two sending modes.
 * ButtonOkClick creates the archive there, then calls EnvoyerAssistance or ClasserDansGed, whose
 * result decides the final message. Preparer must run first, since the slots and the save rely on
 * the file code it stores.
 */
#include "console/fenetres/FormSauvegarde.h"

#include "clientbridge/wrappers/ZovozIvu.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "foundation/files/QELChemin.h"
#include "foundation/files/QELFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELChaine.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

void Informer(const QString& Message)
{
    QelMessageDlg::Afficher(Message, mtInformation, TMsgDlgButtons(mbOK));
}

// Used where an operation is refused, or where the archive was made but not delivered.
void Avertir(const QString& Message)
{
    QelMessageDlg::Afficher(Message, mtWarning, TMsgDlgButtons(mbOK));
}

// The folder part of a path, with its trailing separator.
QString DossierDe(const QString& Chemin)
{
    return ExtractFilePath(Chemin);
}

// How long the sending program may take before it is stopped.
constexpr int DelaiEnvoiMs = 2 * 60 * 60 * 1000;

} // namespace

TFormSauvegarde::TFormSauvegarde(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormSauvegarde"));
    setWindowTitle(QStringLiteral("Sauvegarde"));
    auto* disposition = new QVBoxLayout(this);

    FGroupeSupport = new QGroupBox(QStringLiteral("Support"), this);
    FGroupeSupport->setObjectName(QStringLiteral("GroupBoxSupport"));
    auto* support = new QVBoxLayout(FGroupeSupport);
    auto* note = new QLabel(QStringLiteral("(A utiliser avec l'aide d'un technicien)"), FGroupeSupport);
    FRadioChemin = new QRadioButton(QStringLiteral("Sélectionner le chemin de sauvegarde"), FGroupeSupport);
    FRadioChemin->setObjectName(QStringLiteral("RadioButtonChemin"));
    support->addWidget(FRadioChemin);
    auto* ligneChemin = new QHBoxLayout;
    FEditChemin = new QLineEdit(FGroupeSupport);
    FEditChemin->setObjectName(QStringLiteral("EditCheminSauvegarde"));
    FEditChemin->setMaxLength(250);
    // The path changes only through setText: from the folder button, the backup name or the code
    // itself.
    FEditChemin->setEnabled(false);
    FEditChemin->setMinimumWidth(380);
    ligneChemin->addWidget(FEditChemin, 1);
    FButtonChoixChemin = new QPushButton(QStringLiteral("..."), FGroupeSupport);
    FButtonChoixChemin->setObjectName(QStringLiteral("ButtonChoixChemin"));
    FButtonChoixChemin->setMaximumWidth(48);
    ligneChemin->addWidget(FButtonChoixChemin);
    support->addLayout(ligneChemin);
    auto* ligneAssist = new QHBoxLayout;
    FRadioAssist = new QRadioButton(QStringLiteral("Envoi du dossier à l'assistance clientèle"), FGroupeSupport);
    FRadioAssist->setObjectName(QStringLiteral("RadioButtonFTPAssist"));
    ligneAssist->addWidget(FRadioAssist);
    ligneAssist->addWidget(note);
    ligneAssist->addStretch();
    support->addLayout(ligneAssist);
    FRadioGed = new QRadioButton(QStringLiteral("Envoi dans la GED"), FGroupeSupport);
    FRadioGed->setObjectName(QStringLiteral("RadioButtonGed"));
    support->addWidget(FRadioGed);
    auto* ligneGed = new QHBoxLayout;
    FLabelGed = new QLabel(FGroupeSupport);
    FLabelGed->setObjectName(QStringLiteral("LabelCheminGED"));
    ligneGed->addWidget(FLabelGed, 1);
    FButtonPlan = new QPushButton(QStringLiteral("..."), FGroupeSupport);
    FButtonPlan->setObjectName(QStringLiteral("XPBitBtnChPlan"));
    FButtonPlan->setMaximumWidth(48);
    ligneGed->addWidget(FButtonPlan);
    support->addLayout(ligneGed);
    FContexteInfo = new QLabel(QStringLiteral("(?)"), FGroupeSupport);
    FContexteInfo->setObjectName(QStringLiteral("ContexteInfoSauvegarde"));
    support->addWidget(FContexteInfo, 0, Qt::AlignRight);
    disposition->addWidget(FGroupeSupport);

    auto* groupeNom = new QGroupBox(QStringLiteral("Nom de la sauvegarde"), this);
    groupeNom->setObjectName(QStringLiteral("GroupBoxNomCommentaire"));
    auto* ligneNom = new QHBoxLayout(groupeNom);
    FEditNom = new QLineEdit(groupeNom);
    FEditNom->setObjectName(QStringLiteral("EditNomSvg"));
    FEditNom->setMaxLength(30);
    // The filter sees each key before the field does, which lets eventFilter replace or drop a
    // character before it appears.
    FEditNom->installEventFilter(this);
    ligneNom->addWidget(FEditNom, 1);
    FContexteNom = new QLabel(QStringLiteral("(?)"), groupeNom);
    FContexteNom->setObjectName(QStringLiteral("ContexteNomCommentaire"));
    ligneNom->addWidget(FContexteNom);
    disposition->addWidget(groupeNom);

    FTexteExiste = new QLabel(MessageFichierExiste, this);
    FTexteExiste->setObjectName(QStringLiteral("StaticTextFichierExiste"));
    FTexteExiste->setWordWrap(true);
    FTexteExiste->setVisible(false);
    disposition->addWidget(FTexteExiste);

    FBarre = new QProgressBar(this);
    FBarre->setObjectName(QStringLiteral("AdvProgressBar"));
    FBarre->setRange(0, 100);
    FBarre->setValue(0);
    disposition->addWidget(FBarre);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    FButtonOk = new QPushButton(QStringLiteral("&OK"), this);
    FButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    FButtonOk->setDefault(true);
    boutons->addWidget(FButtonOk);
    FButtonFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    FButtonFermer->setObjectName(QStringLiteral("ButtonFermer"));
    boutons->addWidget(FButtonFermer);
    disposition->addLayout(boutons);

    // Connected after all the widgets are built, because the slots read several of them.
    connect(FButtonOk, &QPushButton::clicked, this, &TFormSauvegarde::ButtonOkClick);
    connect(FButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(FButtonChoixChemin, &QPushButton::clicked, this, &TFormSauvegarde::ButtonChoixCheminClick);
    connect(FButtonPlan, &QPushButton::clicked, this, &TFormSauvegarde::XPBitBtnChPlanClick);
    connect(FRadioChemin, &QRadioButton::clicked, this, &TFormSauvegarde::RafraichirAvertissement);
    connect(FRadioGed, &QRadioButton::clicked, this, &TFormSauvegarde::RafraichirAvertissement);
    connect(FEditChemin, &QLineEdit::textChanged, this, &TFormSauvegarde::EditCheminSauvegardeChange);
    connect(FEditNom, &QLineEdit::textChanged, this, &TFormSauvegarde::EditNomSvgChange);

    SV.FSurProgressionSauvegardeZipFile = [this](TEncryptedZipFile*, const QString&, const TZipHeader& Entete,
                                                 qint64 Fait) {
        // An empty entry would divide by zero and is skipped. The division is done in double, as
        // an integer one would give 0 until the end: 512 of 2048 bytes gives 25.
        if (Entete.UncompressedSize > 0)
            FBarre->setValue(int(double(Fait) / double(Entete.UncompressedSize) * 100));
    };
}

// The password is read from the machine's registry branch, so it is shared by the users of the
// computer. A value that cannot be read counts as not set: the empty result makes ButtonOkClick
// refuse the sending before anything is written.
QString TFormSauvegarde::MotDePasseAssistance()
{
    try {
        return QELRegistre::Lire(HKEY_LOCAL_MACHINE, CleAssistance, ValeurMotDePasseAssistance);
    } catch (const std::exception&) {
        return QString();
    }
}

// Puts the form back to its starting state for a file, dropping the GED node and name chosen in an
// earlier display. The code is stored before the path is set, because the path's slot uses it.
void TFormSauvegarde::Preparer(const QString& CodeDossier, const QString& Periode, int AdresseIdDossier)
{
    FCodeDossier = CodeDossier;
    FPeriode = Periode;
    FAdresseIdDossier = AdresseIdDossier;
    FPlanClassGedChoisi.clear();
    // -1 stands for no node chosen; ClasserDansGed requires a node above 0.
    FKemogedIdGedChoisi = -1;
    {
        // Clearing the name would otherwise run EditNomSvgChange, which would rebuild the path
        // still shown for the previous file.
        const QSignalBlocker bloqueur(FEditNom);
        FEditNom->clear();
    }
    QString noeud;
    try {
        noeud = TSauve::CheminGedSauvegarde();
    } catch (const std::exception&) {
        // No supervisor base: no node shown.
    }
    FLabelGed->setText(noeud);
    // Until the user picks a node by hand, ClasserDansGed looks up the default one.
    FEstCheminChoisiManuel = false;
    FTexteExiste->setVisible(false);
    // The three radio buttons have the same parent, so Qt makes them exclusive and checking this
    // one clears the others.
    FRadioChemin->setChecked(true);
    QString chemin;
    try {
        chemin = QELRegistre::Lire(HKEY_CURRENT_USER, CleRegistre, ValeurChemin);
    } catch (const std::exception&) {
        // A value of another type counts as none.
    }
    if (chemin.isEmpty())
        chemin = QELChemin::CheminBureau();
    // The separator is added only where it is missing: "C:\S" and "C:\S\" both give "C:\S\ABC.aps"
    // for the code "ABC".
    FEditChemin->setText(IncludeTrailingPathDelimiter(chemin) + CodeDossier + QStringLiteral(".aps"));
    FContexteNom->setToolTip(QStringLiteral("Personnaliser votre sauvegarde dossier en y ajoutant un nom."));
    FContexteInfo->setToolTip(
        QStringLiteral("La sauvegarde contiendra : \r\n- Les données paie du dossier\r\n- Les données dsn du dossier"));
    FBarre->setValue(0);
    // Needed here because setChecked does not emit clicked, and the path's slot does not refresh
    // the notice.
    RafraichirAvertissement();
}

// Accepted means that OK ran to its end, not that an archive exists: ButtonOkClick also accepts
// after a failed save.
int TFormSauvegarde::AfficherFeuille(const QString& CodeDossier, const QString& Periode, int AdresseIdDossier)
{
    Preparer(CodeDossier, Periode, AdresseIdDossier);
    return exec();
}

// The notice informs without blocking: ButtonOkClick does not consult it. It matters for the
// folder choice alone, since the two sending modes write to a temporary copy instead.
void TFormSauvegarde::RafraichirAvertissement()
{
    FTexteExiste->setVisible(FRadioChemin->isChecked() && QELFichier::Existe(FEditChemin->text()));
}

// Completes a path that ends in a folder: "C:\S\" becomes "C:\S\ABC.aps". The setText enters this
// slot again, but a file name is then present and nothing more is added.
void TFormSauvegarde::EditCheminSauvegardeChange(const QString& Texte)
{
    if (ExtractFileName(Texte).isEmpty() && !FCodeDossier.isEmpty())
        FEditChemin->setText(Texte + FCodeDossier + QStringLiteral(".aps"));
}

void TFormSauvegarde::EditNomSvgChange(const QString& Texte)
{
    // Runs at each change of the name, so the path passed in is the one built for the previous
    // text, not the original.
    FEditChemin->setText(TSauve::ConstruireNomSauvegarde(Texte, FEditChemin->text()));
    RafraichirAvertissement();
}

bool TFormSauvegarde::eventFilter(QObject* Objet, QEvent* Evenement)
{
    // Only the characters of a code reach the name, letters upper-cased.
    if (Objet == FEditNom && Evenement->type() == QEvent::KeyPress) {
        auto* touche = static_cast<QKeyEvent*>(Evenement);
        const QString texte = touche->text();
        // Returning false lets the field handle the key itself. This covers keys without a single
        // character, such as the arrows, the two deleting keys and the Ctrl or Alt shortcuts.
        if (texte.size() != 1 || touche->key() == Qt::Key_Backspace || touche->key() == Qt::Key_Delete
            || (touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        QChar c = texte.at(0);
        // Tab, Enter and Escape arrive as control characters (0x09, 0x0D, 0x1B). They must pass,
        // or moving the focus, the default button and closing by keyboard would stop working from
        // this field.
        if (c.unicode() < 0x20)
            return false;
        // The call may change c in place; a null character afterwards means that it is refused.
        // The accepted one is inserted at the cursor, which fires textChanged and so updates the
        // path.
        QELChaine::CaracteresCodeAutorise(c, false, false);
        if (!c.isNull())
            FEditNom->insert(QString(c));
        // The key is consumed in both cases. Otherwise the field would add the raw character after
        // the converted one, or let in a refused one.
        return true;
    }
    return TQELForm::eventFilter(Objet, Evenement);
}

void TFormSauvegarde::ButtonChoixCheminClick()
{
    const QString dossier = DossierDe(FEditChemin->text());
    const QString choisi = QFileDialog::getExistingDirectory(
        this, QString(), QFileInfo(dossier).isDir() ? dossier : QELChemin::CheminBureau());
    if (!choisi.isEmpty())
        FEditChemin->setText(ExcludeTrailingPathDelimiter(choisi) + u'/' + ExtractFileName(FEditChemin->text()));
    RafraichirAvertissement();
}

void TFormSauvegarde::XPBitBtnChPlanClick()
{
    try {
        TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
        if (!facade)
            return;
        const auto [id, chemin] = TZovozIvu::DemanderPlanDeClassement(facade->CodeCollab(), facade->MotDePasse(),
                                                                      facade->GetAdresseOrsa(), facade->GetBaseOrsa());
        const int noeud = QELChaine::ConvertirEnEntier(id, true);
        // A picker closed with neither node nor path leaves the earlier choice in place.
        if (noeud > 0 || !chemin.isEmpty()) {
            FKemogedIdGedChoisi = noeud;
            FPlanClassGedChoisi = chemin;
            FEstCheminChoisiManuel = true;
            FLabelGed->setText(chemin);
        }
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, TMsgDlgButtons(mbOK));
    }
}

// Returns true only when the program ended normally with code 0. In the other cases the warning
// has already been shown, so the caller adds no message.
bool TFormSauvegarde::EnvoyerAssistance(const QString& Archive)
{
    TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    const QString programme =
        ExcludeTrailingPathDelimiter(ObtenirConfigZovivivazud().RepExe()) + u'/' + NomProgrammeEnvoi;
    const QStringList arguments{QStringLiteral("/APPLI=QELPAIE"),
                                QStringLiteral("/RSCAB=") + (facade ? facade->CodeCabinetEnCours() : QString()),
                                QStringLiteral("/RSDOS=") + FCodeDossier, QStringLiteral("/FICHIER=") + Archive};
    // Started from its argument list, never through a shell, and awaited:
    // the copy it reads is deleted only once it has ended.
    int code = -1;
    // Filled when the program did not start or ran too long. When it is empty the program ended by
    // itself, and code tells how.
    QString erreur;
    TFormAttenteSansProgression::ExecuterAttendre(
        [&] {
            // Created, awaited and destroyed inside the work function, so the QProcess stays in
            // whichever thread runs it.
            QProcess envoi;
            envoi.setProcessChannelMode(QProcess::ForwardedChannels);
            envoi.start(programme, arguments);
            if (!envoi.waitForStarted(30000)) {
                erreur = envoi.errorString();
                return;
            }
            // A program that reads its standard input gets an end of file instead of waiting for
            // text that will never come.
            envoi.closeWriteChannel();
            // The limit is 2 x 60 x 60 x 1000 = 7,200,000 ms, two hours. After the kill, a short
            // wait lets the process really end, so that it no longer holds the archive when the
            // caller deletes it.
            if (!envoi.waitForFinished(DelaiEnvoiMs)) {
                envoi.kill();
                envoi.waitForFinished(5000);
                erreur = QStringLiteral("délai dépassé");
                return;
            }
            // exitCode means nothing after a crash, so a crash is turned into -1 and reported as a
            // failure.
            code = envoi.exitStatus() == QProcess::NormalExit ? envoi.exitCode() : -1;
        },
        QStringLiteral("Sauvegarde"), QStringLiteral("Envoi de la sauvegarde à l'assistance clientèle..."));
    if (!erreur.isEmpty()) {
        Avertir(QStringLiteral("Le programme d'envoi \"%1\" n'a pas pu envoyer la sauvegarde : %2.")
                    .arg(programme, erreur));
        return false;
    }
    if (code != 0) {
        Avertir(QStringLiteral("L'envoi de la sauvegarde à l'assistance clientèle a échoué (code %1).").arg(code));
        return false;
    }
    return true;
}

// A node picked by hand comes first, then the default one, and the user is asked only if there is
// none (-1). Filing counts as done when a document identifier comes back; without a client or a
// node above 0 it is not attempted, and the warning gives the archive's location.
bool TFormSauvegarde::ClasserDansGed(const QString& Archive)
{
    TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    int noeud = FKemogedIdGedChoisi;
    if (!FEstCheminChoisiManuel) {
        noeud = TSauve::NoeudGedSauvegarde();
        if (noeud == -1 && facade) {
            const auto [id, chemin] = TZovozIvu::DemanderPlanDeClassement(
                facade->CodeCollab(), facade->MotDePasse(), facade->GetAdresseOrsa(), facade->GetBaseOrsa());
            noeud = QELChaine::ConvertirEnEntier(id, true);
        }
    }
    QString document;
    if (noeud > 0 && facade)
        document = facade->FichierDansGED(FCodeDossier, Archive, QString::number(noeud), ExtractFileName(Archive),
                                          QStringLiteral("PAIE"), FPeriode, QString());
    if (document.isEmpty()) {
        Avertir(QStringLiteral("La sauvegarde n'a pas été classée dans la GED (aucun plan de classement choisi, ou "
                               "GED indisponible). Elle est conservée ici : %1")
                    .arg(Archive));
        return false;
    }
    return true;
}

// The checks come first and return with the form still open, so that the user can correct the
// choice. Once the save has started, the form closes whatever the outcome.
void TFormSauvegarde::ButtonOkClick()
{
    const bool assistance = FRadioAssist->isChecked();
    const bool ged = FRadioGed->isChecked();
    // Worked out before the path field is overwritten below; the copy keeps the file name shown
    // there.
    const QString copie =
        IncludeTrailingPathDelimiter(QELChemin::GetCheminTemp()) + ExtractFileName(FEditChemin->text());
    // Only a folder chosen by the user can be missing here, as the other modes write to the
    // temporary folder.
    if (!assistance && !ged && !QFileInfo(DossierDe(FEditChemin->text())).isDir()) {
        Avertir(QStringLiteral("Opération abandonnée, le chemin de sauvegarde n'existe pas !"));
        return;
    }
    QString motDePasse;
    if (assistance) {
        motDePasse = MotDePasseAssistance();
        if (motDePasse.isEmpty()) {
            Avertir(QStringLiteral("Envoi à l'assistance clientèle impossible : le mot de passe des sauvegardes de "
                                   "l'assistance n'est pas réglé sur ce poste."));
            return;
        }
    }
    // Becomes true only when the GED filing failed: the warning then tells the user that the
    // archive is kept at this place, so it must not be deleted.
    bool garderCopie = false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FButtonOk->setEnabled(false);
        FButtonFermer->setEnabled(false);
        FGroupeSupport->setEnabled(false);
        // Runs on each way out of the try block, before the handler's message. The temporary copy
        // is removed after an unfinished save or a failed sending too; an archive in the user's
        // own folder is never touched.
        const auto retablir = qScopeGuard([&] {
            if ((assistance || ged) && !garderCopie)
                QFile::remove(copie);
            QApplication::restoreOverrideCursor();
            FButtonOk->setEnabled(true);
            FButtonFermer->setEnabled(true);
            FGroupeSupport->setEnabled(true);
            FBarre->setValue(0);
        });
        // The creation, the sending and the filing all read the path from this field, so changing
        // it here redirects the three together.
        if (assistance || ged)
            FEditChemin->setText(copie);
        // Assigned on each run, even without assistance, so that the password of an earlier
        // sending does not carry over to the next archive.
        SV.FMotDePasse = motDePasse;
        if (!SV.CreerFichierAps(FCodeDossier, FEditChemin->text(), FAdresseIdDossier)) {
            Informer(QStringLiteral("Echec de la sauvegarde !"));
            accept();
            return;
        }
        QELRegistre::Ecrire(HKEY_CURRENT_USER, CleRegistre, ValeurChemin, DossierDe(FEditChemin->text()));
        bool fait = true;
        if (assistance)
            fait = EnvoyerAssistance(FEditChemin->text());
        else if (ged) {
            // The archive must outlive a failed filing, unlike a failed sending to the assistance,
            // whose copy is deleted.
            fait = ClasserDansGed(FEditChemin->text());
            garderCopie = !fait;
        }
        // Nothing is said otherwise, because the method that failed has already warned.
        if (fait)
            Informer(QStringLiteral("Sauvegarde effectuée !"));
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, TMsgDlgButtons(mbOK));
    }
    accept();
}
