/*
 * Supplies the widget for a client file's tab: the registered maker builds it, or a placeholder
 * does when there is none. The maker is shared by the whole process and read at each creation, so
 * views already made keep their type when it changes. The placeholder looks its file up in the
 * cabinet facade when built and at each refresh, then rewrites its label from what it found.
 */
#include "console/fenetres/VueDossier.h"

#include "console/fenetres/OrsaClientCabinet.h"
#include "console/gestion/GestionPeriode.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TFabriqueVueDossier::TFabrique& fabrique()
{
    static TFabriqueVueDossier::TFabrique f;
    return f;
}

} // namespace

void TFabriqueVueDossier::Enregistrer(TFabrique Fabrique)
{
    fabrique() = std::move(Fabrique);
}

TVueDossier* TFabriqueVueDossier::Creer(const QString& CodeDossier, const QString& RacineRegistre)
{
    if (fabrique())
        return fabrique()(CodeDossier, RacineRegistre);
    // The placeholder is created without a parent, so the caller must take charge of it.
    return new TVueDossierAttente(CodeDossier);
}

TVueDossierAttente::TVueDossierAttente(const QString& CodeDossier, QWidget* Parent)
    : TVueDossier(Parent), FCode(CodeDossier)
{
    setObjectName(QStringLiteral("VueDossierAttente"));
    auto* disposition = new QVBoxLayout(this);
    FLibelle = new QLabel(this);
    FLibelle->setObjectName(QStringLiteral("LabelVueDossier"));
    FLibelle->setAlignment(Qt::AlignCenter);
    FLibelle->setWordWrap(true);
    auto* fermer = new QPushButton(QStringLiteral("Fermer le dossier"), this);
    fermer->setObjectName(QStringLiteral("BoutonFermerDossier"));
    // SurFermer is tested at the click, so it can be set after construction; until then the button
    // does nothing.
    connect(fermer, &QPushButton::clicked, this, [this] {
        if (SurFermer)
            SurFermer(this);
    });
    disposition->addStretch();
    disposition->addWidget(FLibelle);
    disposition->addWidget(fermer, 0, Qt::AlignHCenter);
    disposition->addStretch();
    // Must stay after the creation of FLibelle, which the refresh writes to.
    ActionRafraichir();
}

void TVueDossierAttente::ActionRafraichir()
{
    // Cleared first, so a file that has left the authorised list keeps no old name, period or
    // address id.
    FTitre.clear();
    FNom.clear();
    FPeriode.clear();
    FPeriodeZovivivazud.clear();
    FAdresseId = 0;
    IOrsaClientCabinet& facade = ObtenirOrsaClientCabinet();
    for (const TDossierCabinet& d : facade.GetDossiersAutorises())
        if (d.Code.compare(FCode, Qt::CaseInsensitive) == 0) {
            FTitre = d.LibTitre;
            FNom = d.Nom;
            bool ok = false;
            // An address id that is not a number leaves the period empty and FAdresseId at 0.
            const int adrId = d.AdrId.toInt(&ok);
            const QString periode = ok ? TGestionAD::PeriodeEnCoursDossier(adrId) : QString();
            if (ok)
                FAdresseId = adrId;
            FPeriodeZovivivazud = periode;
            if (!periode.isEmpty())
                FPeriode = TGestionPeriode::DateFormatAffichage(periode);
            break;
        }
    FLibelle->setText(Texte());
}

QString TVueDossierAttente::Texte() const
{
    return QStringLiteral("La vue du dossier n'est pas encore disponible dans cette version.\n\n"
                          "Dossier : %1 - %2\nPériode ouverte : %3")
        .arg(FCode, FNom, FPeriode.isEmpty() ? QStringLiteral("aucune") : FPeriode);
}
