#pragma once
// Windows created on demand and freed at the end: the form factory creates a
// window into a caller's variable only when that variable is empty, remembers
// the variable, and frees every window it made when the kit stops (the
// variables are emptied first, so that nobody uses a freed window).
// TFormList keeps open windows under identifiers, so that asking again
// brings the open one back. Main thread only.

#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class TQELCreerFiches
{
public:
    TQELCreerFiches() = default;
    TQELCreerFiches(const TQELCreerFiches&) = delete;
    TQELCreerFiches& operator=(const TQELCreerFiches&) = delete;
    ~TQELCreerFiches();

    // A new TFiche (no owner) into Fiche when it is empty; nothing when it
    // holds a window. A constructor that fails leaves Fiche empty and
    // unregistered, and its error goes on to the caller.
    template <class TFiche>
    void CreerFiche(TFiche*& Fiche)
    {
        QELLog::Ecrire(QStringLiteral("CreerFiche"), QString::fromUtf8(TFiche::staticMetaObject.className()));
        if (Fiche != nullptr)
            return;
        Fiche = new TFiche(nullptr);
        TFiche** adresse = &Fiche;
        FListeFiches.append({static_cast<void*>(adresse), [adresse]() -> QWidget* { return *adresse; },
                             [adresse] { *adresse = nullptr; }});
    }

    // Each registered variable that holds a window, in order: emptied, then
    // its window freed. The list is emptied.
    void DetruireFiches();
    int NombreVariables() const { return static_cast<int>(FListeFiches.size()); }

private:
    struct TVariable
    {
        void* Adresse;
        std::function<QWidget*()> Lire;
        std::function<void()> Vider;
    };
    QList<TVariable> FListeFiches;
};

// The factory, created on first use.
TQELCreerFiches* ObtenirCreateurFiches();
// The end of the process: the factory and its windows freed.
void LibererCreateurFiches();

class TFormList
{
public:
    TFormList() = default;
    TFormList(const TFormList&) = delete;
    TFormList& operator=(const TFormList&) = delete;
    // Frees every window of the list, last first.
    ~TFormList();

    // Keeps Form under Identifiant (case ignored); an identifier already
    // present keeps its first window. A window destroyed leaves the list.
    void Ajouter(const QString& Identifiant, QWidget* Form);
    // The window of that identifier restored when minimised and brought to
    // the front; false when there is none.
    bool Afficher(const QString& Identifiant);
    QWidget* Fiche(const QString& Identifiant) const;
    int Nombre() const { return static_cast<int>(FFormList.size()); }

private:
    // Sorted by identifier without case, as the list was kept.
    QMap<QString, QPointer<QWidget>> FFormList;
    QList<QMetaObject::Connection> FConnexions;
};
