#pragma once
// The group preview: documents produced in groups (the payslips of several
// employees, the documents of each contract) shown as a combo of groups,
// each holding editions in tabs. The user walks groups and pages, zooms,
// and from "Imprimer" sends the ticked editions to the printer, to one PDF
// file, to e-mail and to document management.
//
// TFormPrevGroupe holds the behaviour over groups without their types;
// TFormPrevGroupeT<F,D,G> binds a frame F, an edition D and a group G and
// is what callers derive from, giving their own filing (ClasserDansGED).
//
// Every edition shown replaces the process-wide visible recorder's pages:
// what is written or printed is always the edition just shown. Files made
// for e-mail and the one-file export go to a private folder of the window,
// removed with it (a mail program may read its attachment long after).

#include "reports/editions/Edition.h"
#include "reports/editions/FramePrevisualisationGroupe.h"
#include "ui/fiches/FicheBDD.h"
#include "ui/report/ChoixUtilImpression.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTemporaryDir;
class TDocumentPDF;
class TFormChoixEtats;
class TPreview;

class TFormPrevGroupe : public TFicheBDD
{
    Q_OBJECT
public:
    static constexpr int ZoomMinimum = 70;
    static constexpr int ZoomMaximum = 200;
    static constexpr int PasZoom = 10;

    // A chosen document: the line's label (group, " - ", edition) and its edition.
    using TChoix = std::vector<std::pair<QString, TEdition*>>;
    struct TFichierPDFBase
    {
        QString Nom;
        TEdition* Edition = nullptr;
    };

    explicit TFormPrevGroupe(QWidget* Parent = nullptr);
    ~TFormPrevGroupe() override;

    TFramePrevisualisationGroupe& FrameBase() const { return *FFrame; }
    TPreview& Preview() const { return *FPreview; }
    int NbGroupes() const { return int(FGroupes.size()); }
    TGroupeEditionBase& GroupeBase(int Index) const { return *FGroupes.at(size_t(Index)); }
    // The group shown, -1 before the first.
    int GroupeCourant() const;

    bool MasquerFiligranes() const { return FMasquerFiligranes; }
    void SetMasquerFiligranes(bool Valeur) { FMasquerFiligranes = Valeur; }
    // Asked before the output dialog: may the documents be filed?
    std::function<void(bool& Autorise)> SurAutoriserClassementGED;

    // Shows the window (not modal) on the first group; with
    // DoitLibererFermeture it frees itself when closed.
    void Previsualiser(bool DoitLibererFermeture);

    // ---- Groups, editions and pages ---------------------------------------------------
    // From 0; ignored when it is the current group, negative or past the last.
    void AllerGroupe(int Groupe);
    void PremierGroupe() { AllerGroupe(0); }
    void GroupePrecedent() { AllerGroupe(GroupeCourant() - 1); }
    void GroupeSuivant() { AllerGroupe(GroupeCourant() + 1); }
    void DernierGroupe() { AllerGroupe(NbGroupes() - 1); }
    // The group field, as leaving it or Enter does (EConvertError when it
    // is not a number).
    void ValiderGroupe();
    // The combo's choice shown: its tabs, then its first edition.
    void AfficherGroupe();
    // Edition Index of the current group (clamped) shown on its first page.
    virtual void AfficherEdition(int Index);
    virtual void RafraichirPreview();
    // From 1; ignored out of range or when already shown.
    void AllerPage(int Page);
    int PageCourante() const;
    int NbPages() const;

    // ---- Zoom -------------------------------------------------------------------------
    int Zoom() const;
    void SetZoom(int Zoom);
    // +10 while below 200, -10 while above 70.
    void ZoomAvant();
    void ZoomArriere();
    void ZoomAuMinimum() { SetZoom(ZoomMinimum); }
    void ZoomAuMaximum() { SetZoom(ZoomMaximum); }
    void ZoomLargeur();

    // ---- Outputs ----------------------------------------------------------------------
    // "Imprimer": the output dialog, then the chosen outputs.
    void Imprimer();
    // What the dialog's choice runs (the dialog closed with OK).
    void ExecuterSorties(TFormChoixEtats& Dialogue, const TChoix& Lignes);
    // Every edition of every group as "group - edition.pdf" in Chemin
    // (created with its parents).
    std::vector<TFichierPDFBase> ImprimerPDFsBase(const QString& Chemin);
    // Every edition (those Garder takes, when given) in one PDF of the
    // window's private folder; its path.
    QString ImprimerUnPDF(const std::function<bool(TEdition&)>& Garder = {});
    // The edition into the file Chemin (forbidden characters of its name removed).
    void ImprimerPDFBase(TEdition& Edition, const QString& Chemin);

    // Every (label, edition) line of the dialog, groups in order.
    TChoix Lignes() const;
    // The lines the dialog chose: the only one whatever its box, else the ticked ones.
    static TChoix Choisis(const TChoix& Lignes, const std::vector<bool>& Coches);

    virtual void AutoriserClassementGED(bool& Autorise);
    virtual void ClasserDansGED(const TChoix& Liste, TChoixUtilImpressions ChoixImpression, bool FichierCertifie,
                                bool Auto) = 0;

protected:
    // Takes the frame made by the typed window (a child of this window).
    void Installer(TFramePrevisualisationGroupe* Frame);
    TGroupeEditionBase& AjouterGroupe(std::unique_ptr<TGroupeEditionBase> Groupe);
    // Shows the dialog; true on OK (tests answer for the user).
    virtual bool ExecuterChoix(TFormChoixEtats& Dialogue);

    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Lier();
    // Runs a user's action: a failure is shown, never thrown out of Qt.
    void Action(const std::function<void()>& Corps);
    // The pages of the editions, each shown first, into one document.
    void EcrirePages(const std::vector<TEdition*>& Editions, const QString& Fichier);
    static void AjouterPagesEnregistrees(TDocumentPDF& Document);
    void Imprimante(TEdition& Edition);
    QString RepertoirePrive();

    TFramePrevisualisationGroupe* FFrame = nullptr;
    std::vector<std::unique_ptr<TGroupeEditionBase>> FGroupes;
    TPreview* FPreview = nullptr;
    bool FMasquerFiligranes = false;
    bool FDoitLibererFermeture = false;
    std::unique_ptr<QTemporaryDir> FRepertoirePrive;
};

template <class F, class D, class G>
class TFormPrevGroupeT : public TFormPrevGroupe
{
public:
    explicit TFormPrevGroupeT(QWidget* Parent = nullptr) : TFormPrevGroupe(Parent) { Installer(new F(this)); }

    F& Frame() const { return static_cast<F&>(FrameBase()); }
    G& Groupe(int Index) const { return static_cast<G&>(GroupeBase(Index)); }
    // A new group at the end of the groups and of the combo.
    G& Ajouter(const QString& Libelle) { return static_cast<G&>(AjouterGroupe(std::make_unique<G>(Libelle))); }

    std::vector<TFichierPDF<D>> ImprimerPDFs(const QString& Chemin)
    {
        std::vector<TFichierPDF<D>> fichiers;
        for (const TFichierPDFBase& f : ImprimerPDFsBase(Chemin))
            fichiers.push_back({f.Nom, static_cast<D*>(f.Edition)});
        return fichiers;
    }
    void ImprimerPDF(D& Edition, const QString& Chemin) { ImprimerPDFBase(Edition, Chemin); }
};
