/*
 * Lets the user give one contract its own document model, or take that model away again. The frame
 * keeps the model path in use, the path to go back to and the contract id, all set by
 * ChargerFrame. Both button actions change the path first, then call OnRafraichirVueEdition so
 * that the window reads it back through FichierCMT(). Whether a linked model exists is asked of
 * document management each time, and decides the state of the delete button and its hint.
 */
#include "payroll/payslips/contrats/FramePrevisualisationContrat.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"
#include "payroll/payslips/modeles/ParamDocument.h"
#include "reports/preview/BoutonsPrevisu.h"
#include "ui/dialogs/FormHintFenetre.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// A button's action: a failure is shown, never thrown out of Qt.
void Proteger(const std::function<void()>& Action)
{
    // EAbort ends the action silently, while other standard exceptions are shown in an error box.
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
    }
}

// The model's name without the "_<code>…" that an earlier copy added.
QString NomSansCode(const QString& Nom, const QString& Code)
{
    if (Code.isEmpty())
        return Nom;
    // The last occurrence is the one cut: "CDI_D01_42" with code "D01" gives "CDI". A name without
    // the code comes back whole.
    const qsizetype p = Nom.lastIndexOf(u'_' + Code);
    return p >= 0 ? Nom.left(p) : Nom;
}

} // namespace

TFramePrevisualisationContrat::TFramePrevisualisationContrat(QWidget* Parent) : TFramePrevisualisationGroupe(Parent)
{
    setObjectName(QStringLiteral("FramePrevisualisationContrat"));
    LabelGroupe->setText(QStringLiteral("Contrat"));
    ConstruireBoutons();
}

TFramePrevisualisationContrat::~TFramePrevisualisationContrat()
{
    // The list holds only copies made by CommentairesClick, so the models they were copied from
    // are left in place.
    for (const QString& f : std::as_const(FListeDesFichierTemp))
        QFile::remove(f);
}

void TFramePrevisualisationContrat::ConstruireBoutons()
{
    auto* barre = static_cast<QHBoxLayout*>(PanelHaut->layout());
    // Before the stretch that ends the bar.
    int i = barre->count() - 1;
    ToolButtonCommentaires = reports::BoutonOutil(PanelHaut, QStringLiteral("ToolButtonCommentaires"),
                                                  QStringLiteral("Dareze\\Note"), QStringLiteral("Commentaires (F3)"));
    ToolButtonCommentaires->setText(QStringLiteral("Commentaire"));
    ToolButtonCommentaires->setShortcut(QKeySequence(Qt::Key_F3));
    ToolButtonSuppressionModele =
        reports::BoutonOutil(PanelHaut, QStringLiteral("ToolButtonSuppressionModele"),
                             QStringLiteral("Commun\\Supprimer"), QStringLiteral("Supprimer le modèle lié au contrat"));
    ToolButtonSuppressionModele->setText(QStringLiteral("Supprimer "));
    ContexteSuppression = new TContexte(PanelHaut);
    ContexteSuppression->setObjectName(QStringLiteral("ContexteSuppression"));
    // The index moves on after each button to keep their order: with 5 items in the bar it starts
    // at 4, the buttons take 4 and 5, the hint takes 6 and the stretch ends at 7.
    for (QToolButton* b : {ToolButtonCommentaires, ToolButtonSuppressionModele}) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        barre->insertWidget(i++, b);
    }
    barre->insertWidget(i, ContexteSuppression);
    ContexteSuppression->hide();
    ToolButtonSuppressionModele->setEnabled(false);
    connect(ToolButtonCommentaires, &QToolButton::clicked, this, [this] { Proteger([this] { CommentairesClick(); }); });
    connect(ToolButtonSuppressionModele, &QToolButton::clicked, this,
            [this] { Proteger([this] { SuppressionModeleClick(); }); });
}

void TFramePrevisualisationContrat::Initialiser(const QString& CodeDossier, const QString& RepTempQELPaie,
                                                TClasseGestionDocGed GestionDocGed, const QString& CodeCabinet,
                                                const QString& ModeleContrat)
{
    FListeDesFichierTemp.clear();
    FCodeDossier = CodeDossier;
    FRepTempQELPaie = RepTempQELPaie;
    FGestionDocGed = std::move(GestionDocGed);
    FCodeCabinet = CodeCabinet;
    FModeleContrat = ModeleContrat;
    ContexteSuppression->setToolTip(BulleSuppression);
}

void TFramePrevisualisationContrat::ChargerFrame(const QString& FichierCMT, const QString& FichierCMTOrigine,
                                                 int IdContrat)
{
    FFichierCMT = FichierCMT;
    FFichierCMTOrigine = FichierCMTOrigine;
    FIdContrat = IdContrat;
    ActualiserModeleLie();
}

QString TFramePrevisualisationContrat::IdModeleLie() const
{
    // Without a document service or a model name no search is possible, which counts as no linked
    // model and leaves the delete button disabled.
    if (!FGestionDocGed || FModeleContrat.isEmpty())
        return QString();
    const TQELDocument modele = FGestionDocGed()->RecupererModeleContrat(FCodeDossier, FModeleContrat, FIdContrat);
    // An id of "0" also means that no document was found, so callers need only test for an empty
    // string.
    return modele.DaaId == QStringLiteral("0") ? QString() : modele.DaaId;
}

void TFramePrevisualisationContrat::ActualiserModeleLie()
{
    const bool lie = !IdModeleLie().isEmpty();
    ToolButtonSuppressionModele->setEnabled(lie);
    ContexteSuppression->setVisible(lie);
}

void TFramePrevisualisationContrat::Rafraichir()
{
    if (OnRafraichirVueEdition)
        OnRafraichirVueEdition();
}

void TFramePrevisualisationContrat::CommentairesClick()
{
    if (FFichierCMT.isEmpty())
        return;
    // The copy of an earlier edit is edited again, never replaced.
    QString nom = QFileInfo(FFichierCMT).completeBaseName();
    if (nom.contains(u'_' + FCodeDossier))
        nom = NomSansCode(nom, FCodeDossier);
    else if (!FCodeCabinet.isEmpty() && nom.contains(u'_' + FCodeCabinet))
        nom = NomSansCode(nom, FCodeCabinet);
    const QString copie = RepertoireTemporaire() + nom + u'_' + FCodeDossier + u'_' + QString::number(FIdContrat)
        + QStringLiteral(".cmt");
    if (!QFileInfo::exists(copie)) {
        // A model given by a relative name is looked for in the temporary folder; an absolute path
        // is used as it is.
        const QString source = QFileInfo(FFichierCMT).isRelative() ? RepertoireTemporaire() + FFichierCMT : FFichierCMT;
        if (!QFile::copy(source, copie))
            throw EQELException(QStringLiteral("TFramePrevisualisationContrat.CommentairesClick()"),
                                QStringLiteral("Impossible de copier %1 vers %2")
                                    .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(copie)));
    }
    // Repeated edits reuse one copy, which is listed once for removal.
    if (!FListeDesFichierTemp.contains(copie))
        FListeDesFichierTemp << copie;
    // An unchanged copy stays local: storing it would tie the contract to
    // the model it already follows.
    if (TParamDocument::Editer(copie) && FGestionDocGed)
        FGestionDocGed()->SauverModeleContrat(FCodeDossier, FModeleContrat, copie, FIdContrat);
    // The copy becomes the model in use even when it was not stored, and must be set before
    // Rafraichir, whose handler reads it.
    FFichierCMT = copie;
    Rafraichir();
    ActualiserModeleLie();
}

void TFramePrevisualisationContrat::SuppressionModeleClick()
{
    if (QelMessageDlg::Afficher(MessageSuppression, mtWarning, mbYesNo) != mrYes)
        return;
    // The id is read again after the confirmation, not kept from the last display; if the link has
    // gone meanwhile, no deletion is asked for.
    const QString id = IdModeleLie();
    if (!id.isEmpty() && FGestionDocGed)
        FGestionDocGed()->SupprimerDocumentGed(id.toInt(), FCodeDossier);
    ActualiserModeleLie();
    // Back to the path ChargerFrame received as the origin, set before the refresh so that the
    // window redraws with it.
    FFichierCMT = FFichierCMTOrigine;
    Rafraichir();
}
