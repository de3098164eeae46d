/*
 * Runs the window where the user chooses, edits and deletes document templates, one tab per family
 * plus one for the payslip. Afficher reads the stored choices into FChoix before the window runs,
 * showEvent copies them to the controls, and done collects them with ChoixAffiches and writes them
 * back through FPersonnalisation. Button states are derived from the controls by
 * AppliquerEtatModele and AppliquerEtatBulletin. The handlers run inside Proteger, which turns
 * exceptions into an error box. The two editor functions at the end are handed to
 * FPersonnalisation as callbacks that open a file and tell whether it changed.
 */
#include "reports/modeles/FormOutilPersonnalisationDocuments.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/designer/FormEdition.h"
#include "reports/editions/GroupeRadio.h"
#include "reports/modeles/FormChoixModeleBull.h"
#include "reports/richtext/FormEditeurRTFEtendu.h"
#include "ui/buttons/XPBitBtn.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// What a file holds now, to tell whether the designer saved it.
QByteArray Empreinte(const QString& Chemin)
{
    QFile f(Chemin);
    // A file that cannot be opened gives an empty array, which differs from any real digest. A
    // file that appears between two calls thus counts as changed, and one unreadable both times as
    // unchanged.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// Ends a loop when the window it watches hides (it closed).
class TFinFenetre : public QObject
{
public:
    explicit TFinFenetre(QEventLoop& Boucle) : FBoucle(Boucle) { }

protected:
    // Only watches: the base class answers false, so the window still handles its event. The loop
    // is held by reference and must outlive this filter.
    bool eventFilter(QObject* Objet, QEvent* Event) override
    {
        if (Event->type() == QEvent::Hide)
            FBoucle.quit();
        return QObject::eventFilter(Objet, Event);
    }

private:
    QEventLoop& FBoucle;
};

} // namespace

TFormOutilPersonnalisationDocuments::TFormOutilPersonnalisationDocuments(QWidget* Parent, const TLibelles& Libelles,
                                                                         bool Cabinet)
    : TFicheBDD(Parent),
      FPersonnalisation(std::make_unique<TPersonnalisationDocuments>(TServicesModelesDocuments::Services()))
{
    // The list must be set before the payslip tab is built, since CreerPageBulletin fills its
    // combo box from it.
    FPersonnalisation->SetListeVEQ(TServicesModelesDocuments::Services().ListeVEQRepEtat());
    setWindowTitle(Libelles.Titre);
    auto* colonne = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Every tab readable at once: the window is as wide as its tabs.
    PageControl->setUsesScrollButtons(false);
    colonne->addWidget(PageControl);
    const auto page = [&](const QList<TTypeModele>& Types, const QString& Titre) {
        PageControl->addTab(CreerPageModeles(Types, Libelles), Titre);
    };
    // showEvent and ChoixAffiches walk through all of Modeles() and use each type's radio group,
    // so a type listed there needs its row on one of these tabs. The four certificates share a tab
    // titled after the first of them.
    page({TTypeModele::SoldeToutCompte}, TPersonnalisationDocuments::Modele(TTypeModele::SoldeToutCompte).Onglet);
    page({TTypeModele::CertificatSansPorta, TTypeModele::CertificatMutuPrevo, TTypeModele::CertificatMutu,
          TTypeModele::CertificatPrevo},
         TPersonnalisationDocuments::Modele(TTypeModele::CertificatSansPorta).Onglet);
    page({TTypeModele::ContratCdiTempsPlein, TTypeModele::ContratCdiTempsPartiel, TTypeModele::ContratCddTempsPlein,
          TTypeModele::ContratCddTempsPartiel},
         Libelles.Contrats);
    page({TTypeModele::CourrierReprise}, TPersonnalisationDocuments::Modele(TTypeModele::CourrierReprise).Onglet);
    PageControl->addTab(CreerPageBulletin(Libelles, Cabinet), QStringLiteral("Bulletin"));

    auto* bas = new QHBoxLayout();
    bas->addStretch();
    XPBitBtnFermer = new TXPBitBtn(QStringLiteral("&Fermer"), this);
    XPBitBtnFermer->setObjectName(QStringLiteral("XPBitBtnFermer"));
    connect(XPBitBtnFermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    bas->addWidget(XPBitBtnFermer);
    colonne->addLayout(bas);
}

TFormOutilPersonnalisationDocuments::~TFormOutilPersonnalisationDocuments() = default;

// Builds one row per type, a radio group beside its two buttons, and stores the pointers in
// FControles at the type's own number. The widgets belong to their Qt parents; FControles only
// refers to them.
QWidget* TFormOutilPersonnalisationDocuments::CreerPageModeles(const QList<TTypeModele>& Types,
                                                               const TLibelles& Libelles)
{
    auto* page = new QWidget(PageControl);
    auto* colonne = new QVBoxLayout(page);
    for (TTypeModele type : Types) {
        const TDescriptionModele& modele = TPersonnalisationDocuments::Modele(type);
        TControlesModele& c = FControles.at(size_t(type));
        auto* ligne = new QHBoxLayout();
        c.Groupe = new TGroupeRadio(modele.Groupe, page);
        c.Groupe->setObjectName(QStringLiteral("RadioGroup") + modele.Suffixe);
        c.Groupe->SetItems(type == TTypeModele::ContratCddTempsPartiel ? Libelles.ChoixCddTempsPartiel
                                                                        : Libelles.Choix);
        // The type is captured by value, because the loop variable is gone by the time a click
        // arrives.
        connect(c.Groupe, &TGroupeRadio::Clique, this, [this, type] { RadioGroupClick(type); });
        ligne->addWidget(c.Groupe, 1);
        auto* boutons = new QVBoxLayout();
        c.Modifier = new TXPBitBtn(QStringLiteral("&Modifier"), page);
        c.Modifier->setObjectName(QStringLiteral("XPBitBtn") + modele.Suffixe);
        connect(c.Modifier, &QPushButton::clicked, this, [this, type] { ModifierClick(type); });
        c.Supprimer = new TXPBitBtn(QStringLiteral("&Supprimer"), page);
        c.Supprimer->setObjectName(QStringLiteral("XPBitBtnSuppr") + modele.Suffixe);
        connect(c.Supprimer, &QPushButton::clicked, this, [this, type] { SupprimerClick(type); });
        boutons->addWidget(c.Modifier);
        boutons->addWidget(c.Supprimer);
        boutons->addStretch();
        ligne->addLayout(boutons);
        colonne->addLayout(ligne);
    }
    colonne->addStretch();
    return page;
}

QWidget* TFormOutilPersonnalisationDocuments::CreerPageBulletin(const TLibelles& Libelles, bool Cabinet)
{
    auto* page = new QWidget(PageControl);
    auto* colonne = new QVBoxLayout(page);
    auto* choix = new QGroupBox(QStringLiteral("Choix du modèle"), page);
    choix->setObjectName(QStringLiteral("GroupBoxChoixModele"));
    auto* grille = new QVBoxLayout(choix);
    const auto radio = [&](const QString& Texte, const QString& Nom) {
        auto* r = new QRadioButton(Texte, choix);
        r->setObjectName(Nom);
        // The clicked signal comes from the user's action and not from setChecked, so filling the
        // buttons in showEvent does not run this handler.
        connect(r, &QRadioButton::clicked, this, &TFormOutilPersonnalisationDocuments::RadioButtonBullClick);
        grille->addWidget(r);
        return r;
    };
    // In cabinet mode this button does not exist, which is why showEvent and ChoixAffiches test
    // its pointer before using it.
    if (!Cabinet)
        RadioButtonModeleCabinetBull = radio(QStringLiteral("Modèle du cabinet"),
                                             QStringLiteral("RadioButtonModeleCabinetBull"));
    RadioButtonModeleDefautBull = radio(QStringLiteral("Modèle par défaut"), QStringLiteral("RadioButtonModeleDefautBull"));
    // The list sits right under the default-template button because it applies to that choice
    // alone; AppliquerEtatBulletin disables it for the others.
    ComboBoxModeleBull = new QComboBox(choix);
    ComboBoxModeleBull->setObjectName(QStringLiteral("ComboBoxModeleBull"));
    ComboBoxModeleBull->setEditable(false);
    grille->addWidget(ComboBoxModeleBull);
    RadioButtonModelePersoBull = radio(QStringLiteral("Modèle personnalisé"),
                                       QStringLiteral("RadioButtonModelePersoBull"));
    auto* boutons = new QHBoxLayout();
    XPBitBtnModifierModeleBull = new TXPBitBtn(QStringLiteral("&Modifier"), choix);
    XPBitBtnModifierModeleBull->setObjectName(QStringLiteral("XPBitBtnModifierModeleBull"));
    connect(XPBitBtnModifierModeleBull, &QPushButton::clicked, this,
            &TFormOutilPersonnalisationDocuments::XPBitBtnModifierModeleBullClick);
    XPBitBtnSupprModeleBull = new TXPBitBtn(QStringLiteral("&Supprimer"), choix);
    XPBitBtnSupprModeleBull->setObjectName(QStringLiteral("XPBitBtnSupprModeleBull"));
    connect(XPBitBtnSupprModeleBull, &QPushButton::clicked, this,
            &TFormOutilPersonnalisationDocuments::XPBitBtnSupprModeleBullClick);
    boutons->addWidget(XPBitBtnModifierModeleBull);
    boutons->addWidget(XPBitBtnSupprModeleBull);
    boutons->addStretch();
    grille->addLayout(boutons);
    colonne->addWidget(choix);

    RadioGroupTypeBulletin = new TGroupeRadio(QStringLiteral("Choix du bulletin à diffuser en GED"), page, 2);
    RadioGroupTypeBulletin->setObjectName(QStringLiteral("RadioGroupTypeBulletin"));
    RadioGroupTypeBulletin->SetItems(Libelles.TypesBulletin);
    colonne->addWidget(RadioGroupTypeBulletin);
    colonne->addStretch();

    // The report folder's templates, less their extension, once a run.
    for (const QString& nom : FPersonnalisation->ListeVEQ())
        ComboBoxModeleBull->addItem(nom.left(nom.size() - 4));
    return page;
}

// Runs an action started from the window and keeps its exceptions from travelling through Qt's
// event loop. The action stops where it raised, then the caller carries on after the message. A
// caller that must know whether the action succeeded needs a flag of its own, as in Afficher.
void TFormOutilPersonnalisationDocuments::Proteger(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
    }
}

// Reading comes before exec because showEvent fills the controls from FChoix. If it fails,
// FPersonnalisation is closed and no window appears, so default values are not written over the
// stored choices.
void TFormOutilPersonnalisationDocuments::Afficher()
{
    bool lu = false;
    Proteger([&] {
        FChoix = FPersonnalisation->LireChoix();
        lu = true;
    });
    if (!lu) {
        FPersonnalisation->Fermer();
        return;
    }
    // Tells done that there are choices to write and a session to close.
    FOuvert = true;
    exec();
}

void TFormOutilPersonnalisationDocuments::showEvent(QShowEvent* Event)
{
    TFicheBDD::showEvent(Event);
    for (const TDescriptionModele& m : TPersonnalisationDocuments::Modeles())
        Controles(m.Type).Groupe->SetItemIndex(FChoix.Types[size_t(m.Type)]);
    RadioGroupTypeBulletin->SetItemIndex(FChoix.TypeEditionBulletin);
    // None may be checked: the buttons let go of each other meanwhile.
    const std::pair<QRadioButton*, int> boutons[] = {{RadioButtonModeleCabinetBull, TChoixDocuments::bCabinet},
                                                     {RadioButtonModeleDefautBull, TChoixDocuments::bDefaut},
                                                     {RadioButtonModelePersoBull, TChoixDocuments::bPersonnalise}};
    for (const auto& [bouton, choix] : boutons)
        if (bouton)
            bouton->setAutoExclusive(false);
    // Qt refuses to uncheck the checked button of an auto-exclusive set. If Bulletin matches none
    // of the three values, a button left checked from an earlier showing could not be cleared
    // without the step above.
    for (const auto& [bouton, choix] : boutons)
        if (bouton)
            bouton->setChecked(FChoix.Bulletin == choix);
    for (const auto& [bouton, choix] : boutons)
        if (bouton)
            bouton->setAutoExclusive(true);
    ComboBoxModeleBull->setCurrentIndex(FChoix.IndexModele);
    // Comes last because both functions read the controls just filled. An error here shows its
    // message and leaves the remaining buttons as they were.
    Proteger([this] {
        for (const TDescriptionModele& m : TPersonnalisationDocuments::Modeles())
            AppliquerEtatModele(m.Type);
        AppliquerEtatBulletin();
    });
}

// Editing needs only the custom choice to be selected, even when no custom template exists yet.
// Deleting also needs the template to exist, and that question is asked only when the custom
// choice is selected.
void TFormOutilPersonnalisationDocuments::AppliquerEtatModele(TTypeModele Type)
{
    const TControlesModele& c = Controles(Type);
    const bool personnalise = c.Groupe->ItemIndex() == FPersonnalisation->IndexPersonnalise();
    c.Modifier->setEnabled(personnalise);
    c.Supprimer->setEnabled(personnalise
                            && FPersonnalisation->ModeleExiste(TPersonnalisationDocuments::Modele(Type).Identifiant));
}

// Same rule as for the other documents, read from the radio buttons. The template list is open
// only under the default choice.
void TFormOutilPersonnalisationDocuments::AppliquerEtatBulletin()
{
    const bool personnalise = RadioButtonModelePersoBull->isChecked();
    XPBitBtnModifierModeleBull->setEnabled(personnalise);
    XPBitBtnSupprModeleBull->setEnabled(
        personnalise && FPersonnalisation->ModeleExiste(TPersonnalisationDocuments::IdentifiantBulletin));
    ComboBoxModeleBull->setEnabled(RadioButtonModeleDefautBull->isChecked());
}

// The reverse of showEvent: builds the choices from the controls alone, without looking at FChoix.
// When no payslip button is checked, Bulletin keeps the initial value that TChoixDocuments gives
// it.
TChoixDocuments TFormOutilPersonnalisationDocuments::ChoixAffiches() const
{
    TChoixDocuments choix;
    for (const TDescriptionModele& m : TPersonnalisationDocuments::Modeles())
        choix.Types[size_t(m.Type)] = Controles(m.Type).Groupe->ItemIndex();
    choix.TypeEditionBulletin = RadioGroupTypeBulletin->ItemIndex();
    if (RadioButtonModeleCabinetBull && RadioButtonModeleCabinetBull->isChecked())
        choix.Bulletin = TChoixDocuments::bCabinet;
    else if (RadioButtonModeleDefautBull->isChecked())
        choix.Bulletin = TChoixDocuments::bDefaut;
    else if (RadioButtonModelePersoBull->isChecked())
        choix.Bulletin = TChoixDocuments::bPersonnalise;
    choix.IndexModele = ComboBoxModeleBull->currentIndex();
    return choix;
}

// The choices are written whatever the result code: the close button itself sends mrCancel, so
// there is no way to leave and discard them. FOuvert is cleared first so that a second call does
// not write again. Fermer runs even when writing fails, because Proteger has already dealt with
// the error.
void TFormOutilPersonnalisationDocuments::done(int Resultat)
{
    if (FOuvert) {
        FOuvert = false;
        Proteger([this] { FPersonnalisation->EcrireChoix(ChoixAffiches()); });
        FPersonnalisation->Fermer();
    }
    TFicheBDD::done(Resultat);
}

void TFormOutilPersonnalisationDocuments::RadioGroupClick(TTypeModele Type)
{
    Proteger([this, Type] { AppliquerEtatModele(Type); });
}

void TFormOutilPersonnalisationDocuments::RadioButtonBullClick()
{
    Proteger([this] { AppliquerEtatBulletin(); });
}

void TFormOutilPersonnalisationDocuments::ModifierClick(TTypeModele Type)
{
    Proteger([this, Type] {
        // ModifierModeleDocument receives the editor as a callback. An empty answer leaves the
        // delete button as it is; otherwise the value becomes its enabled state.
        const std::optional<bool> existe = FPersonnalisation->ModifierModeleDocument(Type, &OuvrirEditeurRTF);
        if (existe)
            Controles(Type).Supprimer->setEnabled(*existe);
    });
}

void TFormOutilPersonnalisationDocuments::SupprimerClick(TTypeModele Type)
{
    Proteger([this, Type] {
        // The returned value directly sets the button's state: it stays enabled on true and is
        // greyed on false. If the call raises, the state does not change.
        Controles(Type).Supprimer->setEnabled(
            FPersonnalisation->SupprimerModeleDocument(TPersonnalisationDocuments::Modele(Type).Identifiant));
    });
}

void TFormOutilPersonnalisationDocuments::XPBitBtnModifierModeleBullClick()
{
    Proteger([this] {
        // Asks for the template to start from and gives no value when the dialog is cancelled. It
        // is passed as a function, so ModifierModeleBulletin decides if and when the question is
        // put.
        const auto choisir = []() -> std::optional<QString> {
            QString modele;
            if (TFormChoixModeleBull::Fiche().AfficherFeuille(modele) != mrOk)
                return std::nullopt;
            return modele;
        };
        const std::optional<bool> existe = FPersonnalisation->ModifierModeleBulletin(choisir, &DemarrageEditeurVEQ);
        if (existe)
            XPBitBtnSupprModeleBull->setEnabled(*existe);
    });
}

void TFormOutilPersonnalisationDocuments::XPBitBtnSupprModeleBullClick()
{
    Proteger([this] {
        XPBitBtnSupprModeleBull->setEnabled(
            FPersonnalisation->SupprimerModeleDocument(TPersonnalisationDocuments::IdentifiantBulletin));
    });
}

// exec blocks until the editor closes. Its modified flag is read while the editor still exists,
// before the pointer frees it on return.
bool TFormOutilPersonnalisationDocuments::OuvrirEditeurRTF(const QString& Chemin)
{
    auto editeur = std::make_unique<TFormEditeurRTFEtendu>();
    editeur->SetDocument(Chemin);
    editeur->exec();
    return editeur->DocModifie();
}

// Makes the designer window behave like a modal call: it is shown, a local event loop waits until
// it hides, and the file's digests before and after tell whether it changed. Saving identical
// content therefore counts as no change.
bool TFormOutilPersonnalisationDocuments::DemarrageEditeurVEQ(const QString& Chemin)
{
    const QByteArray avant = Empreinte(Chemin);
    auto concepteur = std::make_unique<TFormEdition>();
    concepteur->hide();
    concepteur->OuvrirFichier(Chemin);
    QEventLoop boucle;
    // Declared after the loop it refers to, so it is destroyed before it. It is installed once the
    // window is hidden and loaded, so that only a later hide ends the wait.
    TFinFenetre fin(boucle);
    concepteur->installEventFilter(&fin);
    // Must come before show: Qt does not apply a new modality to a window that is already visible.
    concepteur->setWindowModality(Qt::ApplicationModal);
    concepteur->show();
    boucle.exec();
    concepteur->removeEventFilter(&fin);
    // The designer is freed before the second digest is taken, so whatever it writes up to its
    // destruction is included in the comparison.
    concepteur.reset();
    return Empreinte(Chemin) != avant;
}
