/*
 * Implements a data-entry page that saves through a database table, and the holder that creates
 * the page for a host. Saving lends one local table to the fields, then to the dynamic
 * calculations, has each write its value, and takes the table back from all of them. The wheel
 * filter lives from the first showing to an accepted close.
 */
#include "reports/engine/ModificationFDP.h"

#include "data/tables/QELTable.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/MSWheel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

// ---- The page-background page -----------------------------------------------------------------

TFormModificationFDP::TFormModificationFDP(QWidget* Parent) : TCModification(Parent)
{ }

TFormModificationFDP::~TFormModificationFDP() = default;

void TFormModificationFDP::FormShow()
{
    TCModification::FormShow();
    // A second showing without a close keeps the wheel component it has, so a notch still scrolls
    // once.
    if (FMSWheel)
        return;
    // The wheel reaches the page through its viewport; a notch up moves
    // the page down under it.
    FMSWheel = std::make_unique<TMSWheel>(*viewport());
    FMSWheel->setObjectName(QStringLiteral("MSWheel"));
    FMSWheel->SurMolette = [this](int Delta) {
        QScrollBar* v = verticalScrollBar();
        // With the bar at 300, a delta of 120 gives 180; the scroll bar itself holds the value
        // within its range.
        v->setValue(v->value() - Delta);
    };
}

void TFormModificationFDP::closeEvent(QCloseEvent* E)
{
    TCModification::closeEvent(E);
    // The base class may refuse the close; the page then stays open and must keep its wheel.
    if (E->isAccepted())
        FMSWheel.reset();
}

void TFormModificationFDP::EnregistrerModifications()
{
    // Freed on every way out; the fields forget it with it.
    TQELTable table;
    table.SetDatabaseName(Informations().Alias());
    table.SetTableName(Informations().Table());
    table.SetIndexName(QStringLiteral("PrimaryKey"));
    // The components outlive the local table, so their pointers are cleared on success and on
    // failure alike. These component lists count from 1.
    const auto oublier = [this] {
        for (int i = 1; i <= ListeRubriques().NbComposants(); ++i)
            static_cast<TCRubrique*>(ListeRubriques().LComposant(i))->SetDonnees(nullptr);
        for (int i = 1; i <= ListeCalculDynas().NbComposants(); ++i)
            static_cast<TCCalculDyna*>(ListeCalculDynas().LComposant(i))->SetDonnees(nullptr);
    };
    try {
        table.Open();
        for (int i = 1; i <= ListeRubriques().NbComposants(); ++i) {
            auto* r = static_cast<TCRubrique*>(ListeRubriques().LComposant(i));
            r->SetDonnees(&table);
            r->MAJDonnees();
        }
        for (int i = 1; i <= ListeCalculDynas().NbComposants(); ++i) {
            auto* c = static_cast<TCCalculDyna*>(ListeCalculDynas().LComposant(i));
            c->SetDonnees(&table);
            c->MAJDonnees();
        }
    } catch (...) {
        // The first error ends the loops; the table is withdrawn before the caller sees the
        // exception.
        oublier();
        throw;
    }
    oublier();
}

// ---- The components a host holds ------------------------------------------------------------

TModification::TModification(QObject* AOwner) : QObject(AOwner)
{ }

TModification::~TModification() = default;

TModificationFDP::TModificationFDP(QObject* AOwner)
    : TModification(AOwner), FFeuille(std::make_unique<TFormModificationFDP>())
{
    // Without a screen the page keeps its default size.
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        FFeuille->resize(ecran->availableGeometry().size());
    FFeuille->update();
}

TModificationFDP::~TModificationFDP() = default;
