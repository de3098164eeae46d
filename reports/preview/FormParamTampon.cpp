/*
 * Edits the watermark table one row at a time, with a live sample. The boxes, the angle arrows and
 * the font dialogs don't keep values themselves: they put the row in edit mode and write its
 * fields, and the source's change event brings the row back to the screen through Rafraichir and
 * Courant. Searching, adding and the close event first post what is pending. AvantValidation can
 * refuse that post by throwing EAbort, which ValiderModifications turns into false so that the
 * action stops there. The table is opened when the window shows, not in the constructor.
 */
#include "reports/preview/FormParamTampon.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/CXLabel.h"
#include "reports/preview/FormChoixTampon.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/DBNavigator.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One index serves the columns, the labels, FCasesPlaces and TTampon::Places, so these two arrays
// must stay in the order of the pt... constants. Otherwise a box would show one place and write
// another.
const std::array<QString, 5> ChampsPlaces = {QStringLiteral("TAM_HG"), QStringLiteral("TAM_HD"),
                                             QStringLiteral("TAM_BG"), QStringLiteral("TAM_BD"),
                                             QStringLiteral("TAM_MILIEU")};
const std::array<QString, 5> LibellesPlaces = {QStringLiteral("HG"), QStringLiteral("HD"), QStringLiteral("BG"),
                                               QStringLiteral("BD"), QStringLiteral("CENTRE")};

// Wraps what the signal handlers do, since an exception must not travel through Qt's event loop.
// EAbort ends the action silently, as the message has been shown where it was thrown; other errors
// are shown here.
void Proteger(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
}

// The sample: the current row drawn as the angled label prints it.
class ApercuTampon : public QWidget
{
public:
    // Keeps no copy of the row: it asks the window at each paint, so update() is enough after a
    // change.
    explicit ApercuTampon(const TFormParamTampon& Fenetre, QWidget* Parent) : QWidget(Parent), FFenetre(Fenetre)
    {
        setObjectName(QStringLiteral("Apercu"));
        setMinimumSize(260, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const TTampon t = FFenetre.Courant();
        TCXLabel label;
        label.SetAngle(t.Angle);
        label.SetFont(t.Police());
        label.SetFontColor(VersQColor(t.Couleur));
        label.SetRelief(t.Relief);
        label.SetCaption(t.Libelle.isEmpty() ? QStringLiteral("(Vide)") : t.Libelle);
        label.SetTransparent(true);
        // Centres the box of the text: one 100 wide in a sample of 260 starts at 80. A larger box
        // gives a negative start and is cut evenly on both sides.
        const QSize b = label.Boite();
        label.DessinerTexteIncline(p, (width() - b.width()) / 2, (height() - b.height()) / 2);
    }

private:
    const TFormParamTampon& FFenetre;
};

} // namespace

TFormParamTampon::TFormParamTampon(TQELDataBase& Base, QWidget* Parent)
    : TFicheBDD(Parent), FTable(QELBdd::CreerTable(&Base, QELTampons::Table, QStringLiteral("PrimaryKey"), false))
{
    setObjectName(QStringLiteral("FormParamTampon"));
    setWindowTitle(QStringLiteral("Paramétrage des filigranes"));
    // The table is a child of the window while it lives, but the smart pointer stays its owner;
    // the destructor undoes the link.
    FTable->setParent(this);
    FSource = new TDataSource(this);
    FSource->SetDataSet(FTable.get());
    // The widgets must exist before the handlers below are set, as these write to the boxes, the
    // arrows and the sample.
    Construire();
    FTable->BeforePost = [this](TDataSet&) { AvantValidation(); };
    FSource->OnDataChange = [this](TDataSource&, TField*) { Rafraichir(); };
    FTable->AfterScroll = [this](TDataSet&) {
        // Without the blocker, setValue would fire valueChanged, whose handler edits the row:
        // merely moving to another row would start a change.
        const QSignalBlocker bloque(FUpDownAngle);
        // Empty or non-numeric text reads as 0, and the spin box holds the value within -360 to
        // 360.
        FUpDownAngle->setValue(FTable->FieldByName(QStringLiteral("TAM_ANGLE"))->AsString().trimmed().toInt());
    };
}

// The handlers capture this window, so they are removed and the source detached before the members
// go; nothing that happens during the destruction can then call into it.
TFormParamTampon::~TFormParamTampon()
{
    FTable->BeforePost = nullptr;
    FTable->AfterScroll = nullptr;
    FSource->OnDataChange = nullptr;
    FSource->SetDataSet(nullptr);
    FTable->setParent(nullptr);
}

void TFormParamTampon::Construire()
{
    auto* principal = new QVBoxLayout(this);
    FNavigateur = new TDBNavigator(this);
    FNavigateur->setObjectName(QStringLiteral("DBNavigator"));
    FNavigateur->SetDataSource(FSource);
    FNavigateur->SetHints({QStringLiteral("Premier (Shift + F7)"), QStringLiteral("Précédent (F7)"),
                           QStringLiteral("Suivant (F8)"), QStringLiteral("Dernier (Shift + F8)")});
    FNavigateur->SetShowHint(true);
    principal->addWidget(FNavigateur);

    auto* champs = new QGridLayout;
    // Binding the edit to FSource and a column is all it needs: typing and display go through the
    // data source, with no handler here.
    const auto edit = [this](const char* Nom, const QString& Champ) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(Nom));
        e->SetDataSource(FSource);
        e->SetDataField(Champ);
        return e;
    };
    FEditCode = edit("DBEditCode", QStringLiteral("TAM_CODE"));
    FEditCode->SetCharCase(ecUpperCase);
    FEditCode->setMaxLength(16);
    FEditLibelle = edit("DBEditLibelle", QStringLiteral("TAM_LIB"));
    FEditLibelle->setMaxLength(32);
    FEditAngle = edit("DBEditAngle", QStringLiteral("TAM_ANGLE"));
    // Digits, the minus sign and backspace (character 8) pass; another key is replaced by the null
    // character. The filter sees one key at a time, not the resulting text.
    FEditAngle->OnKeyPress = [](QChar& Touche) {
        if (!Touche.isDigit() && Touche != u'-' && Touche != QChar(8))
            Touche = QChar();
    };
    FUpDownAngle = new QSpinBox(this);
    FUpDownAngle->setObjectName(QStringLiteral("UpDownAngle"));
    FUpDownAngle->setRange(-360, 360);
    // Narrow on purpose of layout: the arrows are what it offers, and the edit beside it shows the
    // angle.
    FUpDownAngle->setFixedWidth(20);
    FUpDownAngle->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    champs->addWidget(new QLabel(QStringLiteral("Code"), this), 0, 0);
    champs->addWidget(FEditCode, 0, 1, 1, 2);
    champs->addWidget(new QLabel(QStringLiteral("Libellé"), this), 1, 0);
    champs->addWidget(FEditLibelle, 1, 1, 1, 2);
    champs->addWidget(new QLabel(QStringLiteral("Angle"), this), 2, 0);
    champs->addWidget(FEditAngle, 2, 1);
    champs->addWidget(FUpDownAngle, 2, 2);
    principal->addLayout(champs);

    auto* groupe = new QGroupBox(QStringLiteral("Position sur la page"), this);
    auto* places = new QGridLayout(groupe);
    for (size_t i = 0; i < FCasesPlaces.size(); ++i) {
        FCasesPlaces[i] = new QCheckBox(LibellesPlaces[i], groupe);
        FCasesPlaces[i]->setObjectName(QStringLiteral("CheckBox") + LibellesPlaces[i]);
        // clicked comes from the user and not from setChecked, so Rafraichir can set the boxes
        // without writing to the row.
        connect(FCasesPlaces[i], &QCheckBox::clicked, this,
                [this, i](bool Coche) { CaseCliquee(ChampsPlaces[i], Coche); });
    }
    // The boxes lie as the places do on the page: corners in the outer cells, the centre in the
    // middle one.
    places->addWidget(FCasesPlaces[ptHautGauche], 0, 0);
    places->addWidget(FCasesPlaces[ptHautDroit], 0, 2);
    places->addWidget(FCasesPlaces[ptMilieu], 1, 1);
    places->addWidget(FCasesPlaces[ptBasGauche], 2, 0);
    places->addWidget(FCasesPlaces[ptBasDroit], 2, 2);
    principal->addWidget(groupe);
    FCaseRelief = new QCheckBox(QStringLiteral("Relief"), this);
    FCaseRelief->setObjectName(QStringLiteral("CheckBoxRelief"));
    FCaseArrierePlan = new QCheckBox(QStringLiteral("Arrière plan"), this);
    FCaseArrierePlan->setObjectName(QStringLiteral("CheckBoxArrierePlan"));
    FCaseArrierePlan->setToolTip(QStringLiteral("Cette fonctionnalité n'est pas disponible pour les états de détail"));
    connect(FCaseRelief, &QCheckBox::clicked, this,
            [this](bool Coche) { CaseCliquee(QStringLiteral("TAM_RELIEF"), Coche); });
    connect(FCaseArrierePlan, &QCheckBox::clicked, this,
            [this](bool Coche) { CaseCliquee(QStringLiteral("TAM_ARR_PLAN"), Coche); });
    auto* options = new QHBoxLayout;
    options->addWidget(FCaseRelief);
    options->addWidget(FCaseArrierePlan);
    options->addStretch(1);
    principal->addLayout(options);

    auto* fonte = new QHBoxLayout;
    FLabelFonte = new QLabel(this);
    FLabelFonte->setObjectName(QStringLiteral("LabelFonte"));
    auto* boutonFonte = new QPushButton(QStringLiteral("Fonte et couleur..."), this);
    boutonFonte->setObjectName(QStringLiteral("BoutonFonte"));
    fonte->addWidget(FLabelFonte, 1);
    fonte->addWidget(boutonFonte);
    principal->addLayout(fonte);
    auto* groupeApercu = new QGroupBox(QStringLiteral("Aperçu"), this);
    auto* apercu = new QVBoxLayout(groupeApercu);
    FApercu = new ApercuTampon(*this, groupeApercu);
    apercu->addWidget(FApercu);
    principal->addWidget(groupeApercu, 1);

    auto* boutons = new QHBoxLayout;
    // The slot keeps its own copy of Action, because the parameter is gone by the time the button
    // is pressed. Without autoDefault, Enter in a field does not press one of these buttons.
    const auto bouton = [this, boutons](const QString& Texte, const char* Nom, const std::function<void()>& Action) {
        auto* b = new QPushButton(Texte, this);
        b->setObjectName(QString::fromLatin1(Nom));
        b->setAutoDefault(false);
        boutons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [Action] { Proteger(Action); });
    };
    bouton(QStringLiteral("&Chercher..."), "BoutonChercher", [this] { Chercher(); });
    bouton(QStringLiteral("&Ajouter..."), "BoutonAjouter", [this] { AjouterTampon(); });
    bouton(QStringLiteral("A&nnuler"), "BoutonAnnuler", [this] { AnnulerModifications(); });
    bouton(QStringLiteral("&Supprimer..."), "BoutonSupprimer", [this] { SupprimerTampon(); });
    boutons->addStretch(1);
    // close() rather than a direct end of the dialog, so that closeEvent posts the pending row
    // first.
    bouton(QStringLiteral("&Fermer"), "BoutonFermer", [this] { close(); });
    principal->addLayout(boutons);

    connect(boutonFonte, &QPushButton::clicked, this, [this] { Proteger([this] { ChoisirFonteEtCouleur(); }); });
    // Runs for the arrows only, as AfterScroll blocks the signal; the new angle reaches the edit
    // and the sample through the field.
    connect(FUpDownAngle, &QSpinBox::valueChanged, this, [this](int Valeur) {
        Proteger([this, Valeur] {
            ModeEdition(FTable.get());
            FTable->FieldByName(QStringLiteral("TAM_ANGLE"))->SetAsString(QString::number(Valeur));
        });
    });
    FEditLibelle->setFocus();
}

// A first row being inserted is not counted as a record yet, so an empty table is still read in
// dsInsert; otherwise the sample would ignore what is typed there. In the other empty cases, and
// while the table is closed, a default TTampon is returned.
TTampon TFormParamTampon::Courant() const
{
    if (!FTable->Active() || (FTable->IsEmpty() && FTable->State() != dsInsert))
        return {};
    return QELTampons::DepuisEnregistrement(*FTable);
}

QString TFormParamTampon::TexteFonte() const
{
    const TTampon t = Courant();
    return QStringLiteral("%1 (%2)").arg(t.Fonte).arg(t.Taille);
}

// Goes from the row to the screen and must not write fields: it runs at each data change, so a
// write here would call it again.
void TFormParamTampon::Rafraichir()
{
    const TTampon t = Courant();
    for (size_t i = 0; i < FCasesPlaces.size(); ++i) {
        const QSignalBlocker bloque(FCasesPlaces[i]);
        FCasesPlaces[i]->setChecked(t.Places[i]);
    }
    for (auto [c, v] : {std::pair{FCaseRelief, t.Relief}, std::pair{FCaseArrierePlan, t.ArrierePlan}}) {
        const QSignalBlocker bloque(c);
        c->setChecked(v);
    }
    FLabelFonte->setText(TexteFonte());
    FApercu->update();
}

// ModeEdition must come before the write, as a field is only assigned while its row is being
// edited or inserted.
void TFormParamTampon::CaseCliquee(const QString& Champ, bool Valeur)
{
    Proteger([&] {
        ModeEdition(FTable.get());
        // Stored as text, as the payroll base keeps these columns.
        FTable->FieldByName(Champ)->SetAsString(Valeur ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// Called from BeforePost, so it covers posts from any control, the navigator included. Spaces
// alone count as empty. The font is checked first, so a row lacking both gets one message, about
// the font.
void TFormParamTampon::AvantValidation()
{
    if (FTable->FieldByName(QStringLiteral("TAM_FONTE"))->AsString().trimmed().isEmpty()) {
        QelMessageDlg::Afficher(QStringLiteral("La fonte est obligatoire !"), mtWarning, mbOK);
        throw EAbort();
    }
    if (FTable->FieldByName(QStringLiteral("TAM_LIB"))->AsString().trimmed().isEmpty()) {
        QelMessageDlg::Afficher(QStringLiteral("Le libellé est obligatoire !"), mtWarning, mbOK);
        throw EAbort();
    }
}

// Only EAbort becomes false, its message having been shown already. Other errors, such as one from
// the database, go on to the caller.
bool TFormParamTampon::ValiderModifications()
{
    try {
        Valider(FTable.get());
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

// The pending row is posted first for two reasons: Locate leaves it, and the chooser reads the
// table from the database, so it should find the latest values there. A refused post or a
// cancelled choice leaves the current row in place.
void TFormParamTampon::Chercher()
{
    if (!ValiderModifications())
        return;
    QString code;
    if (!ChoisirTampon(*FTable->DataBase(), code, this))
        return;
    // Can fail even for a code just chosen, if the row was deleted elsewhere meanwhile; the
    // button's Proteger shows the message.
    if (!FTable->Locate(QStringLiteral("TAM_CODE"), code))
        throw Exception(QStringLiteral("Filigrane non trouvé"));
}

bool TFormParamTampon::AjouterTampon()
{
    if (!ValiderModifications())
        return false;
    return Ajouter(FTable.get(), FEditCode, false);
}

void TFormParamTampon::AnnulerModifications()
{
    Annuler(FTable.get());
    // Puts the boxes, the font label and the sample back on the restored values.
    Rafraichir();
}

// Rows whose code starts with PrefixePredefini are kept, whatever their other fields hold; the
// test comes before anything is deleted.
bool TFormParamTampon::SupprimerTampon()
{
    const QString code = FTable->FieldByName(QStringLiteral("TAM_CODE"))->AsString();
    if (code.startsWith(QELTampons::PrefixePredefini)) {
        QelMessageDlg::Afficher(QStringLiteral("Tampon prédéfini, impossible de le supprimer !"), mtWarning, mbOK);
        return false;
    }
    return Supprimer(FTable.get());
}

// Cancelling the font dialog changes nothing. Cancelling the colour dialog returns an invalid
// colour, and the new font is then written with the row's present colour.
void TFormParamTampon::ChoisirFonteEtCouleur()
{
    const TTampon t = Courant();
    bool ok = false;
    const QFont police =
        QFontDialog::getFont(&ok, t.Police(), this, QStringLiteral("Fonte"), QFontDialog::ScalableFonts);
    if (!ok)
        return;
    const QColor couleur = QColorDialog::getColor(VersQColor(t.Couleur), this, QStringLiteral("Couleur"));
    EcrireFonte(police, couleur.isValid() ? couleur : VersQColor(t.Couleur));
}

// Writes the four font columns together, as text. Police must be sized in points: pointSize()
// gives -1 for a font sized in pixels.
void TFormParamTampon::EcrireFonte(const QFont& Police, const QColor& Couleur)
{
    ModeEdition(FTable.get());
    FTable->FieldByName(QStringLiteral("TAM_FONTE"))->SetAsString(Police.family());
    FTable->FieldByName(QStringLiteral("TAM_TAILLE"))->SetAsString(QString::number(Police.pointSize()));
    FTable->FieldByName(QStringLiteral("TAM_STYLE"))->SetAsString(QELTampons::LettresStyle(Police));
    // The colour is kept as a decimal number, not as a "#RRGGBB" name.
    FTable->FieldByName(QStringLiteral("TAM_COULEUR"))
        ->SetAsString(QString::number(static_cast<qint64>(DepuisQColor(Couleur))));
    Rafraichir();
}

// The table is opened before anything reads it. A window can be shown more than once, so the first
// row is proposed only the first time; the flag falls before the call, so that a show event during
// it cannot start it again.
void TFormParamTampon::showEvent(QShowEvent* Event)
{
    if (!FTable->Active())
        FTable->Open();
    TFicheBDD::showEvent(Event);
    Rafraichir();
    if (FPremiereActivation) {
        FPremiereActivation = false;
        // An empty table starts with a new row; nothing added closes.
        Proteger([this] { AjouterPremierEnreg(FTable.get(), FEditCode, false); });
    }
}

// A refused row keeps the window open, so that the user can complete or cancel it.
void TFormParamTampon::closeEvent(QCloseEvent* Event)
{
    if (!ValiderModifications()) {
        Event->ignore();
        return;
    }
    TFicheBDD::closeEvent(Event);
}

// Returns nothing to the caller: changes are posted to the table while the window is open.
void ParametrerTampons(TQELDataBase& Base, QWidget* Parent)
{
    TFormParamTampon fenetre(Base, Parent);
    fenetre.exec();
}
