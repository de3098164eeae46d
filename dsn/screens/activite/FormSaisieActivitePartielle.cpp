/*
 * Lets the user edit employees' partial-activity lines in a grid and exports them to an XML file.
 * Preparer must run first: it keeps the cache, whose service the export uses, and fills the model
 * built on FLignes. Buttons above the grid and the browse button act through Executer, which turns
 * exceptions into messages. Ok and Cancel both reach done(), which closes the window only after a
 * successful export or a confirmed cancel.
 */
#include "dsn/screens/activite/FormSaisieActivitePartielle.h"

#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/screens/activite/ModeleLignesSalarie.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleImage.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

using C = TModeleLignesSalarie;

// The NIR column takes digits, and A or B for the Corsican départements
// (typed in either case, kept in capitals).
class TValidateurNir : public QValidator
{
public:
    using QValidator::QValidator;
    // The text is rewritten in place, so "2a" becomes "2A" as it is typed. The length is not
    // checked: an empty or partial number is Acceptable too, and Invalid makes the line edit
    // refuse the change.
    State validate(QString& Texte, int&) const override
    {
        for (QChar& c : Texte) {
            if (c == u'a' || c == u'b')
                c = c.toUpper();
            // isDigit() also accepts the digits of other scripts; the bound of 128 keeps 0 to 9
            // only.
            if (!(c.isDigit() && c.unicode() < 128) && c != u'A' && c != u'B')
                return Invalid;
        }
        return Acceptable;
    }
};

// Adds the NIR validator to the grid's usual editors, without changing those of the other columns.
class TDelegueActivitePartielle : public TQELStringGridDelegue
{
public:
    using TQELStringGridDelegue::TQELStringGridDelegue;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QWidget* editeur = TQELStringGridDelegue::createEditor(Parent, Option, Index);
        // The cast gives null for an editor that is not a line edit. The validator is a child of
        // the editor and is freed with it.
        if (auto* edit = qobject_cast<QLineEdit*>(editeur); edit && Index.column() == C::ColNir)
            edit->setValidator(new TValidateurNir(edit));
        return editeur;
    }
};

// Columns whose numbers are displayed with two decimals.
bool EstMontant(int Colonne)
{
    return Colonne == C::ColTxHoraire || Colonne == C::ColDuree || Colonne == C::ColQuotite
        || Colonne == C::ColHeuresAvant;
}

} // namespace

TFormSaisieActivitePartielle::TFormSaisieActivitePartielle(QWidget* Parent) : TFicheQel(Parent)
{
    setObjectName(QStringLiteral("FormSaisieActivitePartielle"));
    setWindowTitle(QStringLiteral("Activité partielle"));
    // Wide enough for every column and the problems' marker at once.
    resize(1200, 768);
    TDataModuleImage::ObtenirInstance();
    auto* mise = new QVBoxLayout(this);

    auto* haut = new QHBoxLayout;
    const auto action = [&](const QString& Nom, const QString& Bulle, int Image,
                            const std::function<void()>& Traitement) {
        auto* a = new QAction(ImageListGlob().Icone(Image), Bulle, this);
        a->setObjectName(Nom);
        a->setToolTip(Bulle);
        // Traitement is captured by copy: the reference received here does not outlive the call
        // that builds the button, while the connection does.
        connect(a, &QAction::triggered, this, [this, Traitement] { Executer(Traitement); });
        auto* b = new QToolButton(this);
        // mid(6) drops "Action": "ActionAjouter" names the button "XPBitBtnAjouter".
        b->setObjectName(QStringLiteral("XPBitBtn") + Nom.mid(6));
        b->setDefaultAction(a);
        haut->addWidget(b);
    };
    action(QStringLiteral("ActionAjouter"), QStringLiteral("Ajouter"), 44, [this] { Ajouter(); });
    action(QStringLiteral("ActionSupprimer"), QStringLiteral("Supprimer"), 31, [this] { Supprimer(); });
    haut->addStretch();
    mise->addLayout(haut);

    FModele = new TModeleLignesSalarie(FLignes, this);
    FGrille = new TQELLiveGrid(this);
    FGrille->setObjectName(QStringLiteral("QELLiveGridSalaries"));
    FGrille->setItemDelegate(new TDelegueActivitePartielle(FGrille));
    // Every column starts as plain text; the calls below then give the choice columns and the
    // marker column their own type.
    for (int c = 0; c < C::NombreColonnes; ++c)
        FGrille->AjouterColonne(c, ncChaine);
    for (const auto& [colonne, liste] : {std::pair{int(C::ColCsp), &ListeCategoriesSocioPro()},
                                         std::pair{int(C::ColAmenagement), &ListeFormesAmenagement()}}) {
        TQELCustomStringGridColonne& c = FGrille->AjouterColonne(colonne, ncChoix);
        c.ListeValeurs = *liste;
        c.AfficherCode = false;
    }
    FGrille->AjouterColonne(C::ColBtnErreurs, ncImage);
    FGrille->Lier(FModele);
    // A NIR of fifteen characters shows whole.
    const int largeurs[] = {125, 100, 100, 110, 130, 110, 100, 170, 176, 0, 25};
    // The loop reads one width per column, so a column added to the model needs an entry at the
    // same position in largeurs.
    for (int c = 0; c < C::NombreColonnes; ++c)
        FGrille->setColumnWidth(c, largeurs[c]);
    FGrille->setColumnHidden(C::ColErreurs, true);
    // Changes only the text displayed, not the cell. Returning early leaves Texte as the grid
    // supplied it, so a value that is not a number shows as typed.
    FGrille->SurGetTexteAffichage = [](TQELCustomStringGrid& G, int ACol, int ARow, QString& Texte) {
        if (!EstMontant(ACol) || !TLigneSalarie::EstValeurNumerique(G.Cells(ACol, ARow)))
            return;
        double v = 0;
        // TryStrToFloat expects the local decimal separator, so the point is replaced first: with
        // a comma as separator, "12.5" is parsed as "12,5".
        if (TryStrToFloat(
                TLigneSalarie::NombreFichier(G.Cells(ACol, ARow)).replace(u'.', FormatSettings().DecimalSeparator), v))
            Texte = Format(QStringLiteral("%.2f"), {v});
    };
    FGrille->SurCellDrawImage = [this](TQELCustomStringGrid& G, QPainter& P, int, int ARow, const QRect& R) {
        const TLigneSalarie* l = FModele->Ligne(ARow - G.FixedRows());
        // The icon is 16 pixels square, 5 from the left and centred in height: a row of 24 leaves
        // 4 above it.
        if (l && !l->Erreurs().isEmpty())
            ImageListGlob().Dessiner(P, QRect(R.x() + 5, R.y() + (R.height() - 16) / 2, 16, 16), 38);
    };
    FGrille->SurCellClicImage = [this](TQELCustomStringGrid& G, int, int ARow) {
        const TLigneSalarie* l = FModele->Ligne(ARow - G.FixedRows());
        if (l && !l->Erreurs().isEmpty())
            QelMessageDlg::Afficher(l->Erreurs(), mtWarning, mbOK, 0, 0, this);
    };
    mise->addWidget(FGrille, 1);

    auto* fichier = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Fichier"), this);
    FEditFichier = new QLineEdit(this);
    FEditFichier->setObjectName(QStringLiteral("EditFichier"));
    label->setBuddy(FEditFichier);
    auto* parcourir = new QPushButton(QStringLiteral("..."), this);
    parcourir->setObjectName(QStringLiteral("BtnParcourir"));
    // Push buttons in a QDialog are auto-default, so Enter on this one would open the file dialog;
    // switched off, Enter goes to Ok.
    parcourir->setAutoDefault(false);
    parcourir->setFixedWidth(parcourir->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    connect(parcourir, &QPushButton::clicked, this, [this] { Executer([this] { Parcourir(); }); });
    fichier->addWidget(label);
    fichier->addWidget(FEditFichier, 1);
    fichier->addWidget(parcourir);
    mise->addLayout(fichier);

    auto* bas = new QHBoxLayout;
    bas->addStretch();
    FOk = new QPushButton(QStringLiteral("&Ok"), this);
    FOk->setObjectName(QStringLiteral("BtnOk"));
    auto* annuler = new QPushButton(QStringLiteral("A&nnuler"), this);
    annuler->setObjectName(QStringLiteral("BtnAnnuler"));
    annuler->setAutoDefault(false);
    FOk->setDefault(true);
    // QDialog's accept and reject end in the virtual done(), so the export and the cancel question
    // belong there and not in these connections.
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    bas->addWidget(FOk);
    bas->addWidget(annuler);
    mise->addLayout(bas);
    MajEdition();
}

// FLignes, as a member, is destroyed before QObject deletes the child widgets. Unbinding here
// keeps the grid from reaching lines already gone.
TFormSaisieActivitePartielle::~TFormSaisieActivitePartielle()
{
    // The grid lets go of the model before the lines go.
    FGrille->Lier(nullptr);
}

void TFormSaisieActivitePartielle::Preparer(TCacheQelPaie& Cache, const TListeLigneActivitePartielle& Liste,
                                            const QString& FichierParDefaut)
{
    // Only the address is kept, so the cache must live as long as the window can still export.
    FCache = &Cache;
    FModele->Remplir(Liste);
    FEditFichier->setText(FichierParDefaut);
    MajEdition();
}

// Modal, it returns the dialog's result. Otherwise it returns 0 at once, before the user has
// answered; that is also the value of QDialog::Rejected.
int TFormSaisieActivitePartielle::AfficherFeuille(TCacheQelPaie& Cache, const TListeLigneActivitePartielle& Liste,
                                                  const QString& FichierParDefaut, bool Modale)
{
    Preparer(Cache, Liste, FichierParDefaut);
    if (Modale)
        return exec();
    show();
    return 0;
}

void TFormSaisieActivitePartielle::MajEdition()
{
    // Depends on the number of lines, so it must be called again after each fill, insertion or
    // removal.
    FGrille->SetEditable(FModele->rowCount() > 0);
}

void TFormSaisieActivitePartielle::Ajouter()
{
    // The index asked for is that of the last line: 5 lines give 4, and none or one gives 0.
    const int position = qMax(0, FModele->rowCount() - 1);
    FModele->InsererLigne(position);
    // Comes before the move to the NIR cell, since the first line added is what makes the grid
    // editable.
    MajEdition();
    FGrille->SetCelluleCourante(C::ColNir, position + FGrille->FixedRows());
    FGrille->setFocus();
}

void TFormSaisieActivitePartielle::Supprimer()
{
    if (FModele->rowCount() == 0)
        return;
    if (QelMessageDlg::Afficher(QuestionSupprimer, mtConfirmation, mbYesNo, 0, 0, this) != mrYes)
        return;
    FModele->SupprimerLigne(FGrille->Row() - FGrille->FixedRows());
    MajEdition();
}

QString TFormSaisieActivitePartielle::CheminXml(const QString& Choisi)
{
    const QFileInfo info(Choisi);
    if (info.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return Choisi;
    // Another extension is replaced and a missing one added: "mars.2.txt" gives "mars.2.xml" and
    // "mars" gives "mars.xml".
    const QString nom = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(nom + QStringLiteral(".xml"));
}

void TFormSaisieActivitePartielle::Parcourir()
{
    const QString courant = FEditFichier->text().trimmed();
    const QString choisi =
        QFileDialog::getSaveFileName(this, QStringLiteral("Fichier"), courant, QStringLiteral("Fichiers XML (*.xml)"));
    // A cancelled dialog returns an empty string, and the field keeps its text.
    if (!choisi.isEmpty())
        FEditFichier->setText(CheminXml(choisi));
}

// Refusals come first, then questions, then the writing, so nothing is written before every check
// has passed. False keeps the window open, with the lines still there to correct.
bool TFormSaisieActivitePartielle::ExporterActivitePartielle()
{
    const QString chemin = FEditFichier->text().trimmed();
    const auto avertir = [this](const QString& Message) {
        QelMessageDlg::Afficher(Message, mtWarning, mbOK, 0, 0, this);
        return false;
    };
    if (chemin.isEmpty())
        return avertir(MessageFichierVide);
    // Only a full path says where the file goes: a bare or relative name
    // would land in whatever folder the program runs from.
    const QFileInfo info(chemin);
    if (!info.isAbsolute() || !QFileInfo(info.absolutePath()).isDir())
        return avertir(MessageRepertoire);
    if (info.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
        return avertir(MessageExtension);
    const auto oui = [this](const QString& Question) {
        return QelMessageDlg::Afficher(Question, mtConfirmation, mbYesNo, 0, 0, this) == mrYes;
    };
    // Asked here because the path may have been typed by hand, or changed by CheminXml after the
    // save dialog closed.
    if (info.exists() && !oui(QuestionFichierExiste.arg(chemin)))
        return false;
    const bool erreurs =
        std::any_of(FLignes.begin(), FLignes.end(), [](const auto& l) { return !l->Erreurs().isEmpty(); });
    // Lines with problems do not block the export; the user may accept them.
    if (erreurs && !oui(QuestionErreurs))
        return false;
    try {
        // The file must exist before the service is called, as the edition is created from its
        // path.
        EcrireFichierActivitePartielle(chemin, FLignes);
        TServiceQelPaieAbstrait& service = FCache->Service();
        const QString edition = service.CreerEditionXmlActivitePartielle(chemin);
        service.AfficherEdition(info.completeBaseName(), edition, QString(), 0);
    } catch (const EAbort&) {
        // An EAbort stops the export without a message. Its handler stands before the general one,
        // as handlers are tried in order.
        return false;
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
        return false;
    }
    return true;
}

// Returning without calling the base method leaves the dialog open. Any result other than Accepted
// counts as a cancel and needs a yes.
void TFormSaisieActivitePartielle::done(int Resultat)
{
    if (Resultat == Accepted) {
        if (!ExporterActivitePartielle())
            return;
    } else if (QelMessageDlg::Afficher(QuestionAnnuler, mtConfirmation, mbYesNo, 0, 0, this) != mrYes) {
        return;
    }
    TFicheQel::done(Resultat);
}

// Qt does not support exceptions thrown through its event loop, so those of a button's action must
// end here. EAbort ends the action silently.
void TFormSaisieActivitePartielle::Executer(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
    }
}
