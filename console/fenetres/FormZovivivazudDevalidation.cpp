/*
 * Builds a small dialog that undoes work on one client file's displayed period, with one button
 * per way of doing it. The constructor remembers the file's open period, then decides once, from
 * the next period's payslips and the restore flag, which buttons can be used. Two click handlers
 * hand the displayed period and the remembered open one to the reset functions through Executer,
 * which turns an exception into false, so that success is announced and the dialog accepted only
 * after the work went through. The third button hands over to a child dialog instead.
 */
#include "console/fenetres/FormZovivivazudDevalidation.h"

#include "console/fenetres/FormChoixPeriode.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/GestionRestauration.h"
#include "console/gestion/ReinitialisationPeriode.h"
#include "console/gestion/ServicesBulletin.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "ui/wait/Attente.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TFormZovivivazudDevalidation::TFormZovivivazudDevalidation(QWidget* AOwner, const QString& CodeDossier, int IdAdresse,
                                                           const QString& Periode)
    : TQELForm(AOwner), FCodeDossier(CodeDossier), FIdAdresse(IdAdresse), FPeriode(Periode)
{
    setObjectName(QStringLiteral("FormZovivivazudDevalidation"));
    setWindowTitle(QStringLiteral("Utilitaire de réinitialisation"));
    auto* disposition = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(this);
    auto* colonne = new QVBoxLayout(groupe);
    FContexteInfoDevalidation = new TContexte(groupe);
    FContexteInfoDevalidation->setObjectName(QStringLiteral("ContexteInfoDevalidation"));
    FContexteInfoDevalidation->setToolTip(TexteBlocage);
    colonne->addWidget(FContexteInfoDevalidation, 0, Qt::AlignLeft);
    // The buttons stand in the column in the order of the calls below. The group box is their
    // parent, so Qt deletes them with it.
    const auto bouton = [&](const char* Nom, const QString& Texte, void (TFormZovivivazudDevalidation::*Clic)()) {
        auto* b = new QPushButton(Texte, groupe);
        b->setObjectName(QLatin1String(Nom));
        connect(b, &QPushButton::clicked, this, Clic);
        colonne->addWidget(b);
        return b;
    };
    FButtonInvalPeriode = bouton("ButtonInvalPeriode", QStringLiteral("Réinitialisation de la période"),
                                 &TFormZovivivazudDevalidation::ButtonInvalPeriodeClick);
    FButtonPeriodePrec = bouton("ButtonPeriodePrec", QStringLiteral("Retour sur la période précédente"),
                                &TFormZovivivazudDevalidation::ButtonPeriodePrecClick);
    FButtonChoixPeriode = bouton("ButtonChoixPeriode", QStringLiteral("Choix de la période de départ"),
                                 &TFormZovivivazudDevalidation::ButtonChoixPeriodeClick);
    disposition->addWidget(groupe);

    FPeriodeOuverte = TGestionAD::PeriodeEnCoursDossier(IdAdresse);
    // Calculated payslips in the next period block every action, and so
    // does a restore of the file.
    const int bloquants = IServicesBulletin::Instance().VerifierPresenceBulletinPeriodeSuivante(
        IdAdresse, TGestionPeriode::PeriodeSuivante(Periode));
    // The restore flag is read only when no payslip blocks, as the && stops at the first false.
    // Two blocking payslips give false without that read; none, with the flag at "1", gives false
    // too.
    const bool libre =
        bloquants == 0 && TGestionRestauration::RecupValeurAccesRestau(CodeDossier) != QLatin1String("1");
    FButtonInvalPeriode->setEnabled(libre);
    FButtonChoixPeriode->setEnabled(libre);
    // Going back also needs an existing previous period, so on a file's first period this button
    // stays grey while the other two can be live.
    FButtonPeriodePrec->setEnabled(
        libre && TGestionPeriode::TesterPeriodeExiste(IdAdresse, TGestionPeriode::PeriodePrecedente(Periode)));
    // The text speaks of payslips, so it is shown for that cause alone and not when a restore is
    // what greys the buttons.
    FContexteInfoDevalidation->setVisible(bloquants > 0);
    // Escape closes the dialog (QDialog's own reject).
}

TFormZovivivazudDevalidation::~TFormZovivivazudDevalidation() = default;

bool TFormZovivivazudDevalidation::Executer(const QString& Titre, const QString& Texte,
                                            const std::function<void()>& Travail)
{
    TAttente attente(this);
    attente.SetTitre(Titre);
    attente.SetTexte(Texte);
    // The work is captured by reference, which holds because the wait window is local and goes
    // before Travail does.
    attente.SurTraitement = [&](TAttente*) { Travail(); };
    try {
        attente.Executer();
    } catch (const EAbort&) {
        // The wait window showed the failure.
        return false;
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
        return false;
    }
    return true;
}

// Passes on the open period read in the constructor, not a fresh one, so that the callee has
// something to compare with the present state.
void TFormZovivivazudDevalidation::ButtonInvalPeriodeClick()
{
    if (!Executer(QStringLiteral("Réinitialisation de la période"),
                  QStringLiteral("Réinitialisation de la période en cours..."), [&] {
                      TReinitialisationPeriode::ReinitialiserPeriode(FCodeDossier, FIdAdresse, FPeriode,
                                                                     FPeriodeOuverte);
                  }))
        return;
    QelMessageDlg::Afficher(QStringLiteral("Réinitialisation de la période terminée"), mtInformation, mbOK);
    accept();
}

void TFormZovivivazudDevalidation::ButtonPeriodePrecClick()
{
    if (!Executer(QStringLiteral("Retour sur la période précédente"),
                  QStringLiteral("Retour sur la période précédente en cours..."), [&] {
                      TReinitialisationPeriode::RetourPeriodePrecedente(FCodeDossier, FIdAdresse, FPeriode,
                                                                        FPeriodeOuverte);
                  }))
        return;
    QelMessageDlg::Afficher(QStringLiteral("Retour sur la période précédente terminée"), mtInformation, mbOK);
    accept();
}

// The defaulted destructor deletes nothing itself: the child's lifetime rests on the owner passed
// here.
TFormChoixPeriode* TFormZovivivazudDevalidation::FormChoixPeriode()
{
    if (!FFormChoixPeriode)
        FFormChoixPeriode = new TFormChoixPeriode(this);
    return FFormChoixPeriode;
}

// Does not go through Executer and does not accept: this dialog stays open when the period choice
// returns.
void TFormZovivivazudDevalidation::ButtonChoixPeriodeClick()
{
    FormChoixPeriode()->AfficherFeuille(FCodeDossier, FIdAdresse);
}
