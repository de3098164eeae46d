/*
 * Builds a dialog whose content is settled in the constructor, except for the product name, which
 * SetNomProduit can change before an opening. Fiche hands out one shared instance, so a name stays
 * until the next one is set. The two links go through Lien, which passes a click to the desktop,
 * and the Ok button ends the dialog with mrOk.
 */
#include "reports/richtext/FormRTFAProposEditeur.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELVersionFichier.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/forms/CreerFiches.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

// Addresses of the reserved ".example" domain until the maker's own are
// configured: nothing outside is reached by mistake.
const QString TFormRTFAProposEditeur::AdresseAssistance = QStringLiteral("https://assistance.zovivivazud.example/");
const QString TFormRTFAProposEditeur::AdresseSiteWeb = QStringLiteral("https://www.zovivivazud.example/");

namespace {

// Both strings are escaped so that a quote or "&" cannot break the markup. The two-argument arg()
// fills both places in one pass: an address holding "%2F" keeps it, where chained calls would take
// its "%2" for the text's place.
QLabel* Lien(const QString& Texte, const QString& Adresse, const char* Nom, QWidget* Parent)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(Adresse.toHtmlEscaped(), Texte.toHtmlEscaped()),
                         Parent);
    l->setObjectName(QString::fromLatin1(Nom));
    l->setTextFormat(Qt::RichText);
    l->setCursor(Qt::PointingHandCursor);
    // Opened by us, so that the address goes through the desktop's own
    // "open".
    l->setOpenExternalLinks(false);
    // QLabel emits linkActivated only while openExternalLinks is off. The label is also the
    // connection's context, so the connection ends with it.
    QObject::connect(l, &QLabel::linkActivated, l, [](const QString& A) { QDesktopServices::openUrl(QUrl(A)); });
    return l;
}

} // namespace

TFormRTFAProposEditeur::TFormRTFAProposEditeur(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormRTFAProposEditeur"));
    setWindowTitle(QStringLiteral("A propos"));
    auto* colonne = new QVBoxLayout(this);
    // Empty until SetNomProduit is called.
    LabelNomProduit = new QLabel(this);
    LabelNomProduit->setObjectName(QStringLiteral("LabelNomProduit"));
    QFont grand = LabelNomProduit->font();
    // The size is relative to the label's own font, so it follows the application's: 9 points
    // become 13.5.
    grand.setPointSizeF(grand.pointSizeF() * 1.5);
    grand.setBold(true);
    LabelNomProduit->setFont(grand);
    colonne->addWidget(LabelNomProduit);
    LabelProgramme = new QLabel(ProgrammeEtVersion(), this);
    LabelProgramme->setObjectName(QStringLiteral("LabelProgramme"));
    colonne->addWidget(LabelProgramme);
    colonne->addWidget(new QLabel(QStringLiteral("Zovivivazud\n"
                                                 "Siège : 12 rue des Comptables, 69003 Lyon\n"
                                                 "Agence : 4 place de la Paie, 33000 Bordeaux"),
                                  this));
    auto* mentions = new QPlainTextEdit(this);
    mentions->setObjectName(QStringLiteral("MemoMentions"));
    mentions->setReadOnly(true);
    mentions->setPlainText(QStringLiteral(
        "Ce logiciel est protégé par le droit d'auteur. Toute reproduction ou diffusion, totale ou partielle, "
        "sans l'autorisation de son éditeur est interdite."));
    // The height is capped so that the notice stays small in the layout; longer text scrolls.
    mentions->setMaximumHeight(80);
    colonne->addWidget(mentions);
    LabelAssistance = Lien(QStringLiteral("Assistance à distance"), AdresseAssistance, "LabelAssistance", this);
    LabelSiteWeb = Lien(QStringLiteral("Site internet"), AdresseSiteWeb, "LabelSiteWeb", this);
    colonne->addWidget(LabelAssistance);
    colonne->addWidget(LabelSiteWeb);
    auto* boutons = new QHBoxLayout();
    boutons->addStretch();
    BoutonOk = new TXPBitBtn(QStringLiteral("&Ok"), this);
    BoutonOk->setObjectName(QStringLiteral("BoutonOk"));
    // As the default button it also answers the Enter key.
    BoutonOk->setDefault(true);
    boutons->addWidget(BoutonOk);
    colonne->addLayout(boutons);
    connect(BoutonOk, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TFormRTFAProposEditeur::SetNomProduit(const QString& Nom)
{
    LabelNomProduit->setText(Nom);
}

QString TFormRTFAProposEditeur::ProgrammeEtVersion()
{
    QString nom = QApplication::applicationDisplayName();
    if (nom.isEmpty())
        nom = QApplication::applicationName();
    // Name and version are filled in one pass, so a "%2" inside the program's name would stay as
    // written.
    return QStringLiteral("%1 - version %2").arg(nom, QELVersionFichier::ObtenirChaine(qelfvfMajMinSsVerConstr));
}

TFormRTFAProposEditeur& TFormRTFAProposEditeur::Fiche()
{
    // The pointer is null only before the first creation. It goes to the factory on each call, and
    // the dereference relies on the factory having set it.
    static TFormRTFAProposEditeur* fiche = nullptr;
    ObtenirCreateurFiches()->CreerFiche(fiche);
    return *fiche;
}
