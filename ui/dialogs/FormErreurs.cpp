/*
 * Shows a list of messages, prints it on request and tells the caller whether to go on.
 * AfficherListeErreurs fills a temporary form and calls AfficherFeuille, which runs it modally or,
 * while a macro plays, shows it for a fixed time and reports its lines. Links are matched to lines
 * by row number and are dropped in done, so a form shown modally again needs them again.
 */
#include "ui/dialogs/FormErreurs.h"

#include "foundation/log/QelMessageDlg.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/dialogs/BoiteModale.h"
#include "ui/macro/QELMacro.h"
#include "ui/report/QRTexte.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TFormErreurs::TFormErreurs(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormErreurs"));
    setWindowTitle(QStringLiteral("Contrôles"));
    // The flags are listed in full and replace the default ones: the window gets maximise and
    // close boxes but no minimise box.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(609, 390);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    ListBoxErreurs = new QListWidget(Panel1);
    ListBoxErreurs->setObjectName(QStringLiteral("ListBoxErreurs"));
    ListBoxErreurs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* liste = new QVBoxLayout(Panel1);
    liste->setContentsMargins(8, 8, 8, 8);
    liste->addWidget(ListBoxErreurs);
    connect(ListBoxErreurs, &QListWidget::itemDoubleClicked, this, &TFormErreurs::OuvrirLien);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(41);
    BitBtnImprimer = new TXPBitBtn(QStringLiteral("&Imprimer..."), Panel2);
    BitBtnImprimer->setObjectName(QStringLiteral("BitBtnImprimer"));
    BitBtnContinuer = new TXPBitBtn(QStringLiteral("&Continuer"), Panel2);
    BitBtnContinuer->setObjectName(QStringLiteral("BitBtnContinuer"));
    BitBtnFermer = new TXPBitBtn(QStringLiteral("&Fermer"), Panel2);
    BitBtnFermer->setObjectName(QStringLiteral("BitBtnFermer"));
    for (TXPBitBtn* bouton : {BitBtnImprimer, BitBtnContinuer, BitBtnFermer}) {
        bouton->setFixedSize(85, 25);
        // With auto-default on, the default button would follow the focus; off, it stays the one
        // chosen below.
        bouton->setAutoDefault(false);
    }
    BitBtnContinuer->setDefault(true);
    auto* boutons = new QHBoxLayout(Panel2);
    boutons->setContentsMargins(9, 8, 9, 8);
    boutons->addWidget(BitBtnImprimer);
    boutons->addStretch();
    boutons->addWidget(BitBtnContinuer);
    boutons->addWidget(BitBtnFermer);
    connect(BitBtnImprimer, &QPushButton::clicked, this, &TFormErreurs::Imprimer);
    connect(BitBtnContinuer, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::reject);

    auto* tout = new QVBoxLayout(this);
    tout->setContentsMargins(0, 0, 0, 0);
    tout->setSpacing(0);
    tout->addWidget(Panel1);
    tout->addWidget(Panel2);

    QRTexte = new TQRTexte(this);
    // Initial texts: Imprimer replaces the title with the window's caption, and
    // AfficherListeErreurs sets both frames.
    QRTexte->SetTitre(QStringLiteral("Edition"));
    QRTexte->SetEncadre1(QStringLiteral("Encadre1"));
    QRTexte->SetEncadre2(QStringLiteral("Encadre2"));

    // Empty rather than null, so a form without links simply finds nothing. The pointer becomes
    // null in done.
    FDictionnaireLienErreur = std::make_unique<QHash<int, QString>>();
    SetBoutonContinuer(false);
    ListBoxErreurs->setFocus();
}

TFormErreurs::~TFormErreurs() = default;

bool TFormErreurs::BoutonContinuer() const
{
    // isHidden tells whether the button itself was hidden. isVisible would also be false as long
    // as the window is not on screen, and the answer would be wrong before the showing.
    return !BitBtnContinuer->isHidden();
}

void TFormErreurs::SetBoutonContinuer(bool Value)
{
    BitBtnContinuer->setVisible(Value);
    BitBtnFermer->setText(Value ? QStringLiteral("A&nnuler") : QStringLiteral("&Fermer"));
}

void TFormErreurs::AlimenterDictionnaireLienErreur(const QHash<int, QString>* DictionnaireLienErreur)
{
    // The new links replace the earlier ones and are not merged with them; the caller may change
    // or free its own table afterwards.
    if (DictionnaireLienErreur != nullptr)
        FDictionnaireLienErreur = std::make_unique<QHash<int, QString>>(*DictionnaireLienErreur);
}

bool TFormErreurs::AfficherFeuille()
{
    if (!MacroEnCours())
        return BoiteModale::Executer(*this) == QDialog::Accepted;
    show();
    // Painted at once, because the event loop that would paint it starts only after the lines have
    // been reported.
    repaint();
    for (int i = 0; i < ListBoxErreurs->count(); ++i)
        AjouterCompteRendu(ListBoxErreurs->item(i)->text());
    // A local loop keeps the window painted and responsive while the timer runs. The buttons do
    // not affect the result, which depends on the list alone.
    QEventLoop attente;
    QTimer::singleShot(DureeAffichageMacroMs, &attente, &QEventLoop::quit);
    attente.exec();
    hide();
    return ListBoxErreurs->count() == 0;
}

void TFormErreurs::done(int Resultat)
{
    // accept and reject both end here, so the links go however the box is closed. The macro branch
    // leaves through hide and keeps them.
    FDictionnaireLienErreur.reset();
    QDialog::done(Resultat);
}

void TFormErreurs::Imprimer()
{
    // An empty list gives a warning and no print.
    if (ListBoxErreurs->count() == 0) {
        QelMessageDlg::Afficher(QStringLiteral("Aucune information à imprimer !"), mtWarning, mbOK);
        return;
    }
    QStringList lignes;
    for (int i = 0; i < ListBoxErreurs->count(); ++i)
        lignes << ListBoxErreurs->item(i)->text();
    // Read at print time, so a caption set after construction is the one printed.
    QRTexte->SetTitre(windowTitle());
    QRTexte->SetDonnees(lignes);
    QRTexte->Imprimer();
}

void TFormErreurs::OuvrirLien()
{
    // The row is -1 when no line is current. It is also the key of the link: a document stored
    // under 2 opens from the third line, so inserting or sorting lines after the links are set
    // would shift them.
    const int ligne = ListBoxErreurs->currentRow();
    if (ligne < 0 || !FDictionnaireLienErreur)
        return;
    const QString lien = FDictionnaireLienErreur->value(ligne);
    // With AssumeLocalFile a relative name without a scheme is taken as a file and not as a web
    // host; a full address stays an address.
    if (!lien.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(lien, QString(), QUrl::AssumeLocalFile));
}

bool AfficherListeErreurs(const QStringList& Liste, bool AvecContinuer, const QString& Encadre1,
                          const QString& Encadre2, const QString& Titre)
{
    // The form lives on the stack. BoiteModale takes the parent it lent away again before
    // returning, so the form is destroyed here and not by that parent.
    TFormErreurs forme;
    forme.setWindowTitle(Titre);
    forme.SetBoutonContinuer(AvecContinuer);
    forme.QRTexte->SetEncadre1(Encadre1);
    forme.QRTexte->SetEncadre2(Encadre2);
    forme.ListBoxErreurs->addItems(Liste);
    return forme.AfficherFeuille();
}
