#pragma once
// A band of a fixed-layout report: a strip of the page width printed for a
// role (the title once, a page header at the top of each page, the column
// header under it, a group header when the group's key changes, its footer
// when the group ends, the detail once per row, the summary at the end, the
// page footer at the foot of each page). A band may have a child band
// printed right after it. BeforePrint may cancel a print; AfterPrint is told
// whether it happened.

#include "reports/quickrep/QRControles.h"

#include <QColor>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TQuickRep;

enum TRoleBandeQR
{
    rbTitre,
    rbEntetePage,
    rbEnteteColonnes,
    rbEnteteGroupe,
    rbPiedGroupe,
    rbDetail,
    rbEnfant,
    rbResume,
    rbPiedPage
};

class TQRBande
{
public:
    TQRBande(TQuickRep& Rapport, TRoleBandeQR Role, qreal Hauteur);
    virtual ~TQRBande();
    TQRBande(const TQRBande&) = delete;
    TQRBande& operator=(const TQRBande&) = delete;

    TQuickRep& Rapport() const { return FRapport; }
    TRoleBandeQR Role() const { return FRole; }
    qreal Hauteur() const { return FHauteur; }
    void SetHauteur(qreal Hauteur) { FHauteur = Hauteur; }
    bool Active() const { return FActive; }
    void SetActive(bool Active) { FActive = Active; }
    // Filled behind the controls when valid.
    QColor Couleur;
    QString Nom;

    std::function<void(TQRBande& Bande, bool& Imprimer)> BeforePrint;
    std::function<void(TQRBande& Bande, bool Imprimee)> AfterPrint;

    // Adds a control, which the band owns.
    template <class C, class... A>
    C& Ajouter(A&&... Args)
    {
        auto c = std::make_unique<C>(std::forward<A>(Args)...);
        C& ref = *c;
        FControles.push_back(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<TQRControle>>& Controles() const { return FControles; }

    // The child band (made at the first call).
    TQRBande& Enfant(qreal Hauteur = 0);
    TQRBande* EnfantSiExiste() const { return FEnfant.get(); }

private:
    TQuickRep& FRapport;
    TRoleBandeQR FRole;
    qreal FHauteur;
    bool FActive = true;
    std::vector<std::unique_ptr<TQRControle>> FControles;
    std::unique_ptr<TQRBande> FEnfant;
};

// A group header: it prints when the key of the row differs from the
// previous row's, its footer (when it has one) once the group's last row
// has printed. Groups nest in the order they were added, outer first.
class TQRGroupe : public TQRBande
{
public:
    TQRGroupe(TQuickRep& Rapport, qreal Hauteur, std::function<QVariant(TQuickRep&)> Cle);

    std::function<QVariant(TQuickRep&)> Cle;
    // Each group starts on a page of its own.
    bool NouvellePage = false;
    // The header is printed again at the top of a page that continues the group.
    bool Reimprimer = false;

    TQRBande& Pied(qreal Hauteur);
    TQRBande* PiedSiExiste() const { return FPied.get(); }

private:
    std::unique_ptr<TQRBande> FPied;
};
