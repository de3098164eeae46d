/*
 * Runs the dialog in which the user picks the SEPA format of an account and fills in what that
 * format needs. The constructor builds the fields and loads the remembered values, Preparer resets
 * the form for each display, and ComboBoxFormatChange shows the panels of the chosen format. OK
 * copies the relevant fields into the settings object. Every way of closing goes through done,
 * which calls FormClose to save the remembered values, after a cancel as well. Callers should
 * therefore open it with AfficherFeuille, which runs Preparer first.
 */
#include "payroll/payslips/sepa/FormParametreSEPA.h"

#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "ui/buttons/XPBitBtn.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString AideCompta =
    QStringLiteral("Deux modes de comptabilisation sont possibles :\n"
                   "- Globale : un seul débit pour l'ensemble des transactions du bloc d'informations de paiement ;\n"
                   "- Unitaire : un débit par transaction.\n"
                   "Le choix se fait en accord avec la banque ; il est porté par l'élément facultatif BtchBookg. "
                   "Un choix fixé par contrat avec la banque prévaut.");
const QString AideRefTechnique =
    QStringLiteral("Structure de la référence technique :\n"
                   "- l'identifiant du virement sur 8 caractères ;\n"
                   "- le code fixe \"DFT\" ;\n"
                   "- la nature de la remise \"SCT\" ;\n"
                   "- l'année sur 2 chiffres et le quantième du jour dans l'année sur 3 chiffres ;\n"
                   "- un incrément journalier sur 3 chiffres, commençant à 001.");
const QString AideCodique = QStringLiteral(
    "Le codique forme les 9 premiers caractères de l'identification de bout en bout : \"1D\" suivi du code sur "
    "7 caractères du poste comptable qui tient le compte. Les caractères suivants, jusqu'à 26, sont libres pour "
    "une référence unique par virement.");
const QString AideIban = QStringLiteral("IBAN technique du compte d'opérations du Trésor public.");
const QString AideLibBanque = QStringLiteral("Libellé de la banque du Trésor public.");

// Makes the question mark icon whose tooltip carries the help. Several are created with an empty
// text, which ComboBoxFormatChange fills in when their panel is needed.
QLabel* Aide(QWidget* Parent, const QString& Texte)
{
    auto* l = new QLabel(Parent);
    const int taille = Parent->style()->pixelMetric(QStyle::PM_SmallIconSize);
    l->setPixmap(Parent->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(taille, taille));
    l->setToolTip(Texte);
    l->setCursor(Qt::WhatsThisCursor);
    return l;
}

// An edit with its help marker beside it.
QWidget* AvecAide(QLineEdit* Edit, QLabel* Marqueur)
{
    // Created without a parent: the form layout it is added to gives it one. The edit and the
    // marker move under this widget when they join its layout.
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Edit, 1);
    h->addWidget(Marqueur);
    return w;
}

} // namespace

// Raises a to z to capitals in place, then refuses the text if a character is outside the
// permitted set: "sct 1" becomes "SCT 1", while "é" is not raised and is refused. It never answers
// Intermediate, and an empty text is acceptable, so a field can be cleared.
QValidator::State TValidateurSEPA::validate(QString& Texte, int&) const
{
    for (QChar& c : Texte) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(u - u'a' + u'A');
    }
    for (const QChar c : Texte) {
        const char16_t u = c.unicode();
        const bool permis = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ' || u == u'(' || u == u')'
            || u == u'+' || u == u',' || u == u'-' || u == u'.' || u == u':' || u == u'?';
        if (!permis)
            return Invalid;
    }
    return Acceptable;
}

TFormParametreSEPA::TFormParametreSEPA(TParametresSEPA& Parametres, QWidget* Parent)
    : QDialog(Parent), FParametres(Parametres), FValidateur(new TValidateurSEPA(this))
{
    setWindowTitle(QStringLiteral("Paramétrage fichier SEPA"));
    auto* principal = new QVBoxLayout(this);
    // The dialog takes the height of what is shown: hiding a panel shortens it.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    auto* haut = new QFormLayout;
    FEditCompte = new QLineEdit(this);
    FEditCompte->setReadOnly(true);
    FEditCompte->setMinimumWidth(420);
    haut->addRow(QStringLiteral("N° de banque (Iban + Swift/Bic)"), FEditCompte);
    FComboFormat = new QComboBox(this);
    // The order must follow the TVariante values, because the index is compared with them, looks
    // up the format code and is cast back to a variant when saving.
    FComboFormat->addItems(
        {QStringLiteral("SEPA - FR (Pain 001.001.02)"), QStringLiteral("SEPA - FR (Pain 001.001.03)"),
         QStringLiteral("SEPA - DE (Pain 001.002.03)"), QStringLiteral("SEPA - GB (Pain 001.001.02)"),
         QStringLiteral("SEPA - Fonction Publique (Pain 001.001.03)")});
    haut->addRow(QStringLiteral("Format fichier SEPA"), FComboFormat);
    principal->addLayout(haut);

    FPanelCompta = new QGroupBox(QStringLiteral("Mode de comptabilisation "), this);
    auto* compta = new QHBoxLayout(FPanelCompta);
    FGroupeCompta = new QButtonGroup(this);
    int i = 0;
    // The identifiers run from 0 to 2 in this order, and that number is what the registry and the
    // settings keep as the accounting mode.
    for (const char* m : {"Aucun", "Globale", "Unitaire"}) {
        auto* b = new QRadioButton(QString::fromUtf8(m), FPanelCompta);
        FGroupeCompta->addButton(b, i++);
        compta->addWidget(b, 1);
    }
    FAideCompta = Aide(this, AideCompta);
    compta->addWidget(FAideCompta);
    principal->addWidget(FPanelCompta);

    FPanelRefClient = new QWidget(this);
    auto* ref = new QFormLayout(FPanelRefClient);
    ref->setContentsMargins(0, 0, 0, 0);
    FEditRefClient = NouvelEdit(35);
    FAideRefClient = Aide(this, QString());
    ref->addRow(QStringLiteral("Référence client (SIRET...)"), AvecAide(FEditRefClient, FAideRefClient));
    principal->addWidget(FPanelRefClient);

    FPanelFP = new QGroupBox(QStringLiteral("Fonction Publique"), this);
    auto* fp = new QFormLayout(FPanelFP);
    FEditIbanTG = NouvelEdit(35);
    FEditBicTG = NouvelEdit(11);
    FEditLibBanque = NouvelEdit(70);
    FEditCodique = NouvelEdit(9);
    FEditRefTechnique = NouvelEdit(35);
    FAideIbanTG = Aide(this, QString());
    FAideBicTG = Aide(this, QString());
    FAideLibBanque = Aide(this, QString());
    FAideCodique = Aide(this, QString());
    FAideRefTechnique = Aide(this, QString());
    fp->addRow(QStringLiteral("IBAN TG/RF"), AvecAide(FEditIbanTG, FAideIbanTG));
    fp->addRow(QStringLiteral("BIC TG/RF"), AvecAide(FEditBicTG, FAideBicTG));
    fp->addRow(QStringLiteral("Libellé banque"), AvecAide(FEditLibBanque, FAideLibBanque));
    fp->addRow(QStringLiteral("Codique"), AvecAide(FEditCodique, FAideCodique));
    fp->addRow(QStringLiteral("Référence technique"), AvecAide(FEditRefTechnique, FAideRefTechnique));
    principal->addWidget(FPanelFP);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    auto* ok = new TXPBitBtn(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("XPBitBtnOK"));
    ok->setDefault(true);
    auto* annuler = new TXPBitBtn(QStringLiteral("A&nnuler"), this);
    annuler->setObjectName(QStringLiteral("XPBitBtnAnnuler"));
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    principal->addLayout(boutons);

    connect(ok, &QPushButton::clicked, this, [this] { XPBitBtnOKClick(); });
    connect(annuler, &QPushButton::clicked, this, [this] { XPBitBtnAnnulerClick(); });
    // Connected once everything is built: filling the list selects its first item, and the handler
    // would then use panels that do not exist yet.
    connect(FComboFormat, &QComboBox::currentIndexChanged, this, [this] { ComboBoxFormatChange(); });

    // What the registry remembers (FormCreate).
    const TParametresSEPA::TRegistreSEPA r = TParametresSEPA::LireRegistre();
    FEditIbanTG->setText(r.IbanTG);
    FEditBicTG->setText(r.BicTG);
    FEditLibBanque->setText(r.LibBanque);
    FEditCodique->setText(r.Codique);
    // Needs a mode from 0 to 2, since the group returns a null button for an identifier it does
    // not have.
    FGroupeCompta->button(r.ModeCompta)->setChecked(true);
    // Measured while no panel has been hidden, so this is the height of the full form.
    FHeightOrigine = sizeHint().height();
}

TFormParametreSEPA::~TFormParametreSEPA() = default;

QLineEdit* TFormParametreSEPA::NouvelEdit(int Longueur)
{
    // All the edits share one validator, owned by the dialog; only the length differs from field
    // to field.
    auto* e = new QLineEdit(this);
    e->setMaxLength(Longueur);
    e->setValidator(FValidateur);
    return e;
}

void TFormParametreSEPA::Preparer()
{
    // Rearms FormClose, which saves once per display, so that the same dialog can be shown again.
    FFerme = false;
    // Success is assumed at the start; cancelling in any way turns it to false.
    FParametres.FResultTraitement = true;
    FParametres.ChargerListe();
    {
        // Blocked so that the intermediate selection does not run ComboBoxFormatChange; the same
        // is done for the final one below.
        const QSignalBlocker bloque(FComboFormat);
        FComboFormat->setCurrentIndex(TParametresSEPA::vsFR02);
    }
    // Only the client and technical references are emptied. The public service fields and the
    // accounting mode keep what the constructor loaded or the user last entered.
    FEditRefClient->clear();
    FEditRefTechnique->clear();
    FParametres.FFormatSepa.clear();
    FParametres.FRefClient.clear();
    FEditCompte->setText(FParametres.FIbanSwift.toUpper());
    {
        const QSignalBlocker bloque(FComboFormat);
        FComboFormat->setCurrentIndex(FParametres.VarianteCompte(FParametres.FIbanSwift));
    }
    // Called by hand because the signals were blocked, and because selecting an index that is
    // already current emits nothing anyway.
    ComboBoxFormatChange();
}

bool TFormParametreSEPA::AfficherFeuille()
{
    Preparer();
    return exec() == QDialog::Accepted;
}

void TFormParametreSEPA::ComboBoxFormatChange()
{
    // All panels are shown first, then each case hides the ones it does not use, so the result
    // does not depend on the format chosen before. GB keeps the client reference, the public
    // service format its own panel, and the others the accounting mode.
    FPanelCompta->setVisible(true);
    FPanelRefClient->setVisible(true);
    FPanelFP->setVisible(true);
    switch (FComboFormat->currentIndex()) {
    case TParametresSEPA::vsGB02:
        FAideRefClient->setToolTip(AideSiret);
        FEditRefClient->setMaxLength(35);
        FEditRefClient->setText(FParametres.FSiretDossier);
        FPanelCompta->setVisible(false);
        FPanelFP->setVisible(false);
        break;
    case TParametresSEPA::vsFP03:
        FAideIbanTG->setToolTip(AideIban);
        FAideBicTG->setToolTip(AideBic);
        FAideLibBanque->setToolTip(AideLibBanque);
        FAideCodique->setToolTip(AideCodique);
        FAideRefTechnique->setToolTip(AideRefTechnique);
        // The structure given in the help text adds up to 8 + 3 + 3 + 5 + 3 = 22 characters, which
        // fits within 26.
        FEditRefTechnique->setMaxLength(26);
        FEditRefTechnique->setText(
            TParametresSEPA::ReferenceTechnique(FParametres.Aujourdhui(), TParametresSEPA::LireRegistre().Identifiant));
        FPanelCompta->setVisible(false);
        FPanelRefClient->setVisible(false);
        break;
    default:
        // The field is hidden here, yet FormClose reads it for every format, so the remembered
        // SIRET is put back in it.
        FEditRefClient->setText(TParametresSEPA::LireRegistre().Siret);
        FPanelRefClient->setVisible(false);
        FPanelFP->setVisible(false);
        break;
    }
    adjustSize();
}

void TFormParametreSEPA::XPBitBtnOKClick()
{
    TParametresSEPA& p = FParametres;
    // Emptied first so that values of a previously confirmed format do not remain beside those of
    // the new one.
    p.FRefClient.clear();
    p.FIbanTG_RF.clear();
    p.FBicTG_RF.clear();
    p.FLibBqe.clear();
    p.FCodique.clear();
    p.FModeDareze = 0;
    const int variante = FComboFormat->currentIndex();
    p.FFormatSepa = TParametresSEPA::CodesVariantes.value(variante);
    // Blanks alone count as empty and leave the setting cleared. Otherwise the text is copied as
    // typed, including blanks around it.
    const auto siRempli = [](QString& Champ, const QLineEdit* Edit) {
        if (!Edit->text().trimmed().isEmpty())
            Champ = Edit->text();
    };
    // Relies on the variant order: the two FR formats and the DE one come before GB. With no
    // button checked the identifier is -1, which becomes 0.
    if (variante <= TParametresSEPA::vsDE03) {
        p.FModeDareze = std::max(0, FGroupeCompta->checkedId());
    } else if (variante == TParametresSEPA::vsGB02) {
        siRempli(p.FRefClient, FEditRefClient);
    } else {
        // The technical reference travels in the same setting as the GB client reference; the
        // format code tells which one it is.
        siRempli(p.FRefClient, FEditRefTechnique);
        siRempli(p.FIbanTG_RF, FEditIbanTG);
        siRempli(p.FBicTG_RF, FEditBicTG);
        siRempli(p.FLibBqe, FEditLibBanque);
        siRempli(p.FCodique, FEditCodique);
    }
    // The account's format is only remembered when a bank file path is set. It must come before
    // accept, which leads through done to FormClose, where the list is saved.
    if (!p.FCheminFicBanque.trimmed().isEmpty())
        p.SetVarianteCompte(p.FIbanSwift, p.FFormatSepa);
    accept();
}

void TFormParametreSEPA::XPBitBtnAnnulerClick()
{
    FParametres.FResultTraitement = false;
    reject();
}

// Accepting and rejecting both end here, which makes it the one place to record a cancel and save
// before the dialog closes.
void TFormParametreSEPA::done(int Resultat)
{
    // Escape and the window's close button cancel too.
    if (Resultat != QDialog::Accepted)
        FParametres.FResultTraitement = false;
    FormClose();
    QDialog::done(Resultat);
}

void TFormParametreSEPA::FormClose()
{
    // A second call during the same display does nothing, so values are saved once until Preparer
    // runs again.
    if (FFerme)
        return;
    FFerme = true;
    if (!FParametres.FCheminFicBanque.trimmed().isEmpty())
        FParametres.SauverListe();
    // Filled from the widgets rather than the settings, so what was typed is offered for saving
    // even when the user cancelled.
    TParametresSEPA::TRegistreSEPA r;
    r.ModeCompta = std::max(0, FGroupeCompta->checkedId());
    r.Siret = FEditRefClient->text();
    // Only the identifier part of the technical reference is kept; ReferenceTechnique builds the
    // next reference from it and the current day.
    r.Identifiant = TParametresSEPA::IdentifiantReference(FEditRefTechnique->text());
    r.IbanTG = FEditIbanTG->text();
    r.BicTG = FEditBicTG->text();
    r.LibBanque = FEditLibBanque->text();
    r.Codique = FEditCodique->text();
    // A failure to write the registry is logged and reported, but the dialog still closes with the
    // result it was given.
    try {
        TParametresSEPA::EcrireRegistre(static_cast<TParametresSEPA::TVariante>(FComboFormat->currentIndex()), r);
    } catch (const std::exception& e) {
        QELLog::Ecrire(QStringLiteral("TFormParametreSEPA.FormClose"), QString::fromUtf8(e.what()));
        QelMessageDlg::Afficher(QStringLiteral("Les paramètres SEPA n'ont pas pu être enregistrés."), mtWarning, mbOK);
    }
}
