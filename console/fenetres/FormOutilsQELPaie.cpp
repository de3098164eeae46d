/*
 * Renames one criterion on the stored payslip documents of a client file, from a dialog with a
 * single button. The click first collects the documents still carrying the old criterion, with its
 * value, then asks for confirmation with their number, and only then writes to the store, document
 * by document. Refusals are gathered along the way and decide the closing message. Both the
 * collecting and the writing go through the client object that Facade returns.
 */
#include "console/fenetres/FormOutilsQELPaie.h"

#include "console/gestion/OutilsQELPaie.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/dialogs/FormHintFenetre.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace {

TOrsaClientZovivivazud& Facade()
{
    return ObtenirOrsaClientCharge(QStringLiteral("TFormOutilsQELPaie"));
}

} // namespace

TFormOutilsQELPaie::TFormOutilsQELPaie(QWidget* AOwner, const QString& CodeDossier)
    : TQELForm(AOwner), FCodeDossier(CodeDossier), FDossier(ObtenirServeurQELPaie().GetDossier(CodeDossier))
{
    setObjectName(QStringLiteral("FormOutilsQELPaie"));
    setWindowTitle(QStringLiteral("Outils"));
    auto* disposition = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(QStringLiteral("Bulletins en GED"), this);
    auto* ligne = new QHBoxLayout(groupe);
    FContexteCritereBulletin = new TContexte(groupe);
    FContexteCritereBulletin->setObjectName(QStringLiteral("ContexteCritereBulletin"));
    // The help badge shows its tool tip, "¤" marking a line break.
    FContexteCritereBulletin->setToolTip(
        QStringLiteral("Récupère les bulletins (DAA_ID) depuis la table bulletin. ¤Si le critère \"ACTPAIE\" est "
                       "présent alors il est remplacé par le critère \"CTTQELPAIE\""));
    ligne->addWidget(FContexteCritereBulletin, 0, Qt::AlignVCenter);
    btnCritereBulletin = new QPushButton(QStringLiteral("Mettre à jour critère bulletin en GED"), groupe);
    btnCritereBulletin->setObjectName(QStringLiteral("btnCritereBulletin"));
    FContexteCritereBulletin->SetControl(btnCritereBulletin);
    // Exceptions are stopped here because a Qt slot must not let them reach the event loop. EAbort
    // ends the action silently; anything else derived from std::exception is shown as an error.
    connect(btnCritereBulletin, &QPushButton::clicked, this, [this] {
        try {
            btnCritereBulletinClick();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
        }
    });
    ligne->addWidget(btnCritereBulletin, 1);
    disposition->addWidget(groupe);
    disposition->addStretch();
    resize(420, 110);
}

void TFormOutilsQELPaie::Afficher(const QString& CodeDossier, QWidget* Parent)
{
    TFormOutilsQELPaie fiche(Parent, CodeDossier);
    fiche.exec();
}

// Asks the payroll base for the payslips' document ids, then fetches each document and looks
// through its criteria. The map is keyed by id, so an id met twice counts once, and if the old
// criterion occurs twice on a document the last value read is kept.
QMap<QString, QString> TFormOutilsQELPaie::DocumentsARenommer() const
{
    TOrsaClientZovivivazud& facade = Facade();
    QMap<QString, QString> documents;
    for (const QString& id : TOutilsQELPaie::DocumentsBulletins(*FDossier)) {
        const std::unique_ptr<QELDocument> document = facade.RecupererDocument(FCodeDossier, id);
        // An id for which the store gives no document is skipped and does not enter the count.
        if (!document)
            continue;
        for (qint32 i = 0, nombre = document->GetNbCriteres(); i < nombre; ++i)
            if (const std::unique_ptr<QELCritere> critere = document->Critere(i);
                critere && critere->Code() == CritereAncien)
                documents.insert(id, critere->Valeur());
    }
    return documents;
}

void TFormOutilsQELPaie::btnCritereBulletinClick()
{
    const QMap<QString, QString> documents = DocumentsARenommer();
    if (documents.isEmpty()) {
        QelMessageDlg::Afficher(QStringLiteral("Aucun document à mettre à jour."), mtCustom, mbOK);
        return;
    }
    // Nothing has been written yet at this point; an answer other than OK leaves the store as it
    // was.
    if (QelMessageDlg::Afficher(
            QStringLiteral("Cette action nécessite un technicien.  Le nombre de bulletin qui va être mise à jour est "
                           "de %1. Etes vous sûr ?")
                .arg(documents.size()),
            mtConfirmation, mbOKCancel)
        != mrOk)
        return;
    TOrsaClientZovivivazud& facade = Facade();
    QStringList refuses;
    // The || stops at the first failure: when the new criterion cannot be set, the removal is not
    // attempted. If only the removal fails, the document carries both criteria and is listed as
    // refused too. A refused document thus keeps its old criterion and is found again by a later
    // run. With 12 documents of which 2 are refused, the warning reads 2 out of 12 and names both.
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        // The old criterion goes only once the new one holds its value.
        if (!facade.AffecterCritere(it.key(), CritereNouveau, it.value())
            || !facade.SupprimerCritere(it.key(), CritereAncien))
            refuses << it.key();
    if (refuses.isEmpty())
        QelMessageDlg::Afficher(QStringLiteral("Traitement terminé."), mtCustom, mbOK);
    else
        QelMessageDlg::Afficher(
            QStringLiteral("Traitement terminé, mais la GED a refusé la mise à jour de %1 document(s) sur %2 (n° %3) : "
                           "leur critère \"ACTPAIE\" est conservé.")
                .arg(refuses.size())
                .arg(documents.size())
                .arg(refuses.join(QStringLiteral(", "))),
            mtWarning, mbOK);
}
