/*
 * Shows a modal box built from the current user's registry settings, read once when the box is
 * constructed. The constructor lays out the fixed text and the contacts, leaving out empty ones,
 * while the version lines are gathered by FormShow each time the box is shown. Versions come from
 * files on disk and from the cabinet facade. Clicks on the link labels all go through
 * LabelLienClick, which decides what is opened.
 */
#include "console/fenetres/FormAProposZovivivazud.h"

#include "console/fenetres/OrsaClientCabinet.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/procedural/UtilsDivers.h"
#include "ui/dialogs/PageWeb.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString ongletInterne = QStringLiteral("Base de données et version interne");

const QString mentionLegale = QStringLiteral(
    "Ce logiciel et sa documentation sont protégés par le droit d'auteur. Ils sont concédés sous licence, "
    "non vendus : toute reproduction, adaptation ou diffusion, totale ou partielle, sans l'autorisation écrite "
    "de l'éditeur est interdite. Le logiciel est fourni tel quel ; les résultats de paie qu'il présente sont à "
    "vérifier par le cabinet avant tout usage.");

} // namespace

TReglagesEditeur TReglagesEditeur::Lire()
{
    // Values are trimmed, so a setting holding only spaces counts as empty and its contact is left
    // out like a missing one.
    const auto lire = [](const char* Nom) {
        return QELRegistre::LireValeur(HKEY_CURRENT_USER, Cle, QLatin1String(Nom)).toString().trimmed();
    };
    TReglagesEditeur r;
    r.CheminServiceCalcul = lire("CheminServiceCalcul");
    r.Adresse = lire("Adresse");
    r.Telephone = lire("Telephone");
    r.Fax = lire("Fax");
    r.SiteWeb = lire("SiteWeb");
    r.Email = lire("Email");
    r.PageTeleassistance = lire("PageTeleassistance");
    r.PageAide = lire("PageAide");
    r.SiteQuenby = lire("SiteQuenby");
    return r;
}

void OuvrirAdresseWeb(const QString& Adresse)
{
    PageWeb::Ouvrir(Adresse);
}

TFormAProposZovivivazud::TFormAProposZovivivazud(QWidget* Parent)
    : TQELForm(Parent), FReglages(TReglagesEditeur::Lire())
{
    setObjectName(QStringLiteral("FormAProposZovivivazud"));
    setWindowTitle(QStringLiteral("A propos de"));
    resize(560, 480);
    auto* disposition = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("PageControl"));
    disposition->addWidget(FPages);

    auto* information = new QWidget(FPages);
    auto* info = new QVBoxLayout(information);
    auto* produit = new QLabel(QStringLiteral("QEL PAIE"), information);
    produit->setObjectName(QStringLiteral("LabelProduit"));
    QFont grande = produit->font();
    grande.setPointSize(grande.pointSize() + 8);
    grande.setBold(true);
    produit->setFont(grande);
    info->addWidget(produit);
    auto* mention = new QTextEdit(information);
    mention->setObjectName(QStringLiteral("RichEditMention"));
    mention->setReadOnly(true);
    mention->setPlainText(mentionLegale);
    mention->setMaximumHeight(90);
    info->addWidget(mention);
    FVersions = new QTextEdit(information);
    FVersions->setObjectName(QStringLiteral("RichEditRensClient"));
    FVersions->setReadOnly(true);
    info->addWidget(FVersions);

    auto* contacts = new QFormLayout;
    FTeleassistance = Lien(QStringLiteral("LabelTeleassistance"),
                           FReglages.PageTeleassistance.isEmpty() ? QString() : QStringLiteral("Téléassistance Web"));
    FSiteWeb = Lien(QStringLiteral("LabelSiteWeb"), FReglages.SiteWeb);
    FEmail = Lien(QStringLiteral("LabelEmail"), FReglages.Email);
    // isHidden is true only for the labels Lien hid for want of text: the others are not on screen
    // yet either, but were not hidden explicitly. Testing isVisible here would drop every link, as
    // the box is not shown yet.
    for (QLabel* l : {FTeleassistance, FSiteWeb, FEmail})
        if (!l->isHidden())
            contacts->addRow(l);
    const std::pair<const char*, QString> libelles[] = {
        {"Adresse :", FReglages.Adresse}, {"Téléphone :", FReglages.Telephone}, {"Fax :", FReglages.Fax}};
    for (const auto& [titre, valeur] : libelles)
        if (!valeur.isEmpty())
            contacts->addRow(QString::fromUtf8(titre), new QLabel(valeur, information));
    info->addLayout(contacts);
    FPages->addTab(information, QStringLiteral("Information"));
    // This page must stay second, at index 1: FormShow hides it by that position.
    FPages->addTab(new QWidget(FPages), ongletInterne);

    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    disposition->addWidget(boutons);
}

QLabel* TFormAProposZovivivazud::Lien(const QString& Nom, const QString& Texte)
{
    auto* l = new QLabel(this);
    l->setObjectName(Nom);
    // The plain text is kept beside the displayed markup, since text() would return the whole
    // anchor with its escapes. LabelLienClick reads this property to get the address back.
    l->setProperty("Libelle", Texte);
    if (Texte.isEmpty()) {
        l->hide();
        return l;
    }
    // A setting's text is escaped: it is shown, never read as markup.
    l->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(Texte.toHtmlEscaped()));
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The anchor's "#" target leads nowhere; the label only emits linkActivated, and the handler
    // picks the address. The lambda captures the label so that one handler can serve all three.
    connect(l, &QLabel::linkActivated, this, [this, l] { LabelLienClick(l); });
    return l;
}

void TFormAProposZovivivazud::AfficherAPropos()
{
    TFormAProposZovivivazud apropos;
    apropos.exec();
}

QString TFormAProposZovivivazud::TexteVersion(const QString& Fichier)
{
    // A path stored as "C:\Dir\Prog.exe" with its quotes would not be found on disk, so every
    // double quote is removed before the file is tested. A folder, a missing file or an empty path
    // gives an empty text.
    const QString chemin = QString(Fichier).remove(u'"');
    const QFileInfo info(chemin);
    if (chemin.isEmpty() || !info.isFile())
        return {};
    const QDateTime date = info.lastModified();
    if (!date.isValid())
        return {};
    int majeure = 0, mineure = 0, release = 0, construction = 0;
    LireVersionFichier(chemin, majeure, mineure, release, construction);
    return QStringLiteral("%1.%2.%3.%4 du %5")
        .arg(majeure)
        .arg(mineure)
        .arg(release)
        .arg(construction)
        .arg(date.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

// The base class handles the event first, then the content is refreshed; a box shown a second time
// therefore reads the versions again.
void TFormAProposZovivivazud::showEvent(QShowEvent* Event)
{
    TQELForm::showEvent(Event);
    FormShow();
}

void TFormAProposZovivivazud::FormShow()
{
    // Hiding the tab keeps its page in the widget, so the indexes do not move. The first page is
    // then selected, whichever one was current before.
    FPages->setTabVisible(FPages->indexOf(FPages->widget(1)), false);
    FPages->setCurrentIndex(0);
    IOrsaClientCabinet& facade = ObtenirOrsaClientCabinet();
    const QString programme = QCoreApplication::applicationFilePath();
    // The DSN module is looked for in the program's own folder, not in the working directory,
    // which can differ with the way the program was launched.
    const QString moduleDsn = QFileInfo(programme).absolutePath() + QStringLiteral("/QelInstallDSN.exe");
    const std::pair<QString, QString> lignes[] = {
        {QStringLiteral("QELPaie version  "), TexteVersion(programme)},
        {QStringLiteral("Module DSN version "), QFileInfo::exists(moduleDsn) ? TexteVersion(moduleDsn) : QString()},
        {QStringLiteral("Service version "), TexteVersion(FReglages.CheminServiceCalcul)},
        {QStringLiteral("Tovela version "), facade.VersionTovela()},
        {QStringLiteral("Service QELPaie version "), facade.VersionService()},
        {QStringLiteral("Paramétrage version "), facade.VersionParam()},
    };
    // A line is kept only when its version is known, so a component that is absent leaves no bare
    // caption. The order of the table is the order on screen.
    QStringList texte;
    for (const auto& [libelle, valeur] : lignes)
        if (!valeur.isEmpty())
            texte.append(libelle + valeur);
    FVersions->setPlainText(texte.join(u'\n'));
}

void TFormAProposZovivivazud::LabelLienClick(QLabel* Lien)
{
    // The remote assistance label shows a fixed caption, not its address, so its page has to come
    // from the settings. The web site label falls to the last branch, where the caption is itself
    // the address.
    if (Lien == FTeleassistance)
        OuvrirAdresseWeb(FReglages.PageTeleassistance);
    else if (Lien == FEmail)
        return;
    else
        OuvrirAdresseWeb(Lien->property("Libelle").toString());
}
