/*
 * Keeps one typed store per entity kind in a map keyed by the kind's class descriptor, created the
 * first time Lignes asks for it. The macros turn a grid of entity kinds into overrides that
 * forward to a few templates: LireParId, Liste and ListeDsn read, Ecrire, Stocker and Retirer
 * change. Those reads give copies, so a caller's edits reach the store only through a save or an
 * add. DsnDe climbs from a row to its DSN, and both the per-DSN lists and the removal of a DSN
 * depend on it.
 */
#pragma once
// The payroll/DSN data service held in memory, for the tests of the caches,
// the facade and the screens. Every entity kind of the grid is served by one
// generic body per family; identifiers are handed out from 2^32 + 1 up, so
// that a caller narrowing one to 32 bits is caught; lists come back in the
// order the rows were stored; removing a DSN removes the rows that belong to
// it (directly or through their parents). The DSN operations do their work
// under the wait dialog as every service does: a control stores one
// control result, the generation writes one small file per DSN, and each
// report request writes a one-page PDF at the report's temporary name.

#include "dsn/model/service/ServiceQelPaieAbstrait.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/dsn/LiensDsn.h"

#include <map>
#include <memory>
#include <vector>

// Each of these macros receives a whole grid row and uses the few arguments it needs. The order of
// the parameters must therefore be the same in the six of them and match the grid, or a body would
// be generated under the wrong name.
#define QEL_MEMOIRE_ParId(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, Supprimer, QR, PR, Texte)        \
    std::unique_ptr<C> ParId(qint64 Id) override                                                                       \
    {                                                                                                                  \
        return LireParId<C>(Id, QStringLiteral(Texte));                                                                \
    }
// The trailing "..." swallows the arguments of the later columns, which this one does not use.
#define QEL_MEMOIRE_Fichier(C, ParId, Fichier, ...)                                                                    \
    std::unique_ptr<TListeEntiteQelPaie<C>> Fichier() override                                                         \
    {                                                                                                                  \
        return Liste<C>();                                                                                             \
    }
// Selects with DsnDe, so it also serves kinds that carry no DSN Id themselves and are tied to one
// through a parent.
#define QEL_MEMOIRE_ParDsn(C, ParId, Fichier, ParDsn, ...)                                                             \
    std::unique_ptr<TListeEntiteQelPaie<C>> ParDsn(qint64 DsnId) override                                              \
    {                                                                                                                  \
        return ListeDsn<C>(DsnId);                                                                                     \
    }
// A save overwrites an existing row and raises when there is none; it does not add.
#define QEL_MEMOIRE_Sauver(C, ParId, Fichier, ParDsn, Sauver, QS, PS, ...)                                             \
    void Sauver(const C& PS) override                                                                                  \
    {                                                                                                                  \
        Ecrire<C>(PS);                                                                                                 \
    }
// The parameter is not const because Stocker gives the new Id back through it.
#define QEL_MEMOIRE_Ajouter(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, ...)                           \
    void Ajouter(C& PA) override                                                                                       \
    {                                                                                                                  \
        Stocker<C>(PA);                                                                                                \
    }
// Only the Id of the object passed is used, so its other fields may be out of date.
#define QEL_MEMOIRE_Supprimer(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, Supprimer, QR, PR, Texte)    \
    void Supprimer(const C& PR) override                                                                               \
    {                                                                                                                  \
        Retirer<C>(PR.Id());                                                                                           \
    }
// Pastes the kind and the column into two macro names: the grid macro of C is called with the
// column macro as its argument, and that one then writes the override.
#define QEL_MEMOIRE_G(C, Colonne) QEL_GRILLE_##C(QEL_MEMOIRE_##Colonne)
// Expands to nothing, so operations outside the grid get no generated body and are declared by
// hand further down.
#define QEL_MEMOIRE_M(Resultat, Nom, Parametres, TexteParametres, TexteResultat)

class TServiceQelPaieMemoire : public TServiceQelPaieAbstrait
{
public:
    // Equals 4294967297. Cut to 32 bits it becomes 1, an Id that the counter does not give out, so
    // a lookup with the narrowed value misses instead of finding another row.
    static constexpr qint64 PremierId = (qint64(1) << 32) + 1;

    explicit TServiceQelPaieMemoire(const TClientPrevisualisation* ClientPrevisualisation = nullptr);
    ~TServiceQelPaieMemoire() override;

    QEL_OPERATIONS_SERVICE(QEL_MEMOIRE_G, QEL_MEMOIRE_M)

    // DSN work and report requests.
    qint32 VersionControleurDsn(qint32 Phase) override;
    void ControlerFichiersDsn(const QStringList& ListeFichiers) override;
    void ControlerFichierDsn(const QString& Fichier) override;
    void ControlerDsn(const TDsnDossier& Dsn) override;
    QString GenererDsns(const TQelListe<TDsnDossier>& Dsns, bool EnvoiReel, const QString& Repertoire) override;
    QString CreerNumeroOrdreDsn() override;
    QString PointDepotParDefaut(qint64 EtablissementId, TDateTime DateMois) override;
    void CalculerVersementsOpsDeclarationCaisse(const TDeclarationCaisse& DeclCaisse) override;
    std::unique_ptr<TQelListe<TValidationVersementOps>> ValiderFichierDsn(const QString& NomFichier,
                                                                          bool ValidationVersementAuto) override;
    void AjouterValidationVersementOps(
        const TListeEntiteQelPaie<TValidationVersementOps>& ValidationVersementOps) override;
    QString CreerEditionErreursDsn(qint64 DsnId, const QString& Filtres) override;
    QString CreerEditionFichierDsn(const QString& FichierDSN, qint64 Phase) override;
    QString CreerEditionSyntheseDsn(qint64 DsnId, bool SecVersement, bool SecRemuneration, bool SecRevenuNet,
                                    bool SecPrime, bool SecActivite, bool SecAutreRevenu, bool SecBaseAssujettie,
                                    bool SecCompltBaseAssujettie, bool SecCotisationIndiv, bool SecDeclarationAT,
                                    bool SecAutreSuspContrat, bool SecEntree, bool SecSortie, bool SecChangIndiv,
                                    bool SecChangContrat) override;
    QString CreerEditionTotalCotisations(const TEtablissement& Etablissement, TDateTime DateDeb, TDateTime DateFin,
                                         const QString& Champ, TTypeCaisse TypeCaisse) override;
    QString CreerEditionDetailCotisations(const TEtablissement& Etablissement, TDateTime DateDeb, TDateTime DateFin,
                                          const QString& Champ, TTypeCaisse TypeCaisse) override;
    QString CreerEditionCotisationsParSalarie(const TEtablissement& Etablissement, TDateTime DateDeb, TDateTime DateFin,
                                              const QString& Champ, TTypeCaisse TypeCaisse, bool TriParNom) override;
    QString CreerEditionRemunerationAnnuelle(const TEtablissement& Etablissement, qint64 SalarieId,
                                             qint32 Annee) override;
    QString CreerEditionVersementsOPS(qint64 DsnId) override;
    QString CreerEditionPrelevementALaSource(const TEtablissement& Etablissement, TDateTime DateDeb, TDateTime DateFin,
                                             const QString& Champ, bool TriParNom) override;
    QString CreerEditionHonoraires(qint64 DsnId) override;
    QString CreerEditionXmlActivitePartielle(const QString& FichierXml) override;

    // Reference lists, DSN queries and presence.
    void ViderListeDsns() override;
    // Adds to what is stored; the matching Vider method has to come first when the list is to be
    // replaced.
    void SauverListeDsns(const TQelListe<TListeDsn>& Liste) override;
    void ViderDsnControles() override;
    void SauverDsnControles(const TQelListe<TDsnControle>& Liste) override;
    std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> RecupDsnDossiersAnnee(qint32 Annee) override;
    std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> RecupDsnDossierAGenerer() override;
    std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> RecupDsnsMensuellesEtablissementMois(qint64 EtablissementId,
                                                                                           TDateTime DateMois) override;
    std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> RecupDsnDossierFinContrat(qint64 ContratId) override;
    bool PresenceDsn(qint64 DsnId) override;
    bool PresenceDsnFinContrat(qint64 ContratId) override;
    bool PresenceDsnFinContratGeneree(qint64 ContratId) override;
    bool PresenceDsnArretTravail(qint64 ContratId, qint32 Annee, qint32 Mois) override;

    // Entity reads outside the grid.
    std::unique_ptr<TEntreprise> RecupEntreprise() override;
    std::unique_ptr<TEtablissement> RecupEtablissement(const QString& Code) override;
    std::unique_ptr<TListeEntiteQelPaie<TEtablissementMillesime>> RecupEtablissementMillesimes(qint64 EtabId) override;
    std::unique_ptr<TSalarie> RecupSalarie(const QString& Code) override;
    std::unique_ptr<TListeEntiteQelPaie<TContactDsn>> RecupListeRechercheContactDsn() override;
    std::unique_ptr<TDeclarationContrat> RecupDeclarationContratParIndex(qint64 ContratId, qint64 DsnId) override;
    std::unique_ptr<TQelListe<TListeDeclarationModifContrat>> RecupListeDeclarationModifContratsParDsnId(
        qint64 DsnId) override;
    // Not all-or-nothing: entries that come before a failing one stay saved.
    void SauverListeDeclarationModifContrats(const TQelListe<TListeDeclarationModifContrat>& L) override;
    void SupprimerListeDeclarationModifContrat(const TDeclarationContrat& Dc) override;
    std::unique_ptr<TListeEntiteQelPaie<TBeneficiaireHonoraire>> RecupListeRechercheBeneficiaireHonoraire() override;
    void SupprimerLigneService(qint64 Id) override;
    void SupprimerCoordsBancairesSpec(qint64 Id) override;
    void SupprimerCpltOeth(qint64 Id) override;

    // Puts a row straight into the store, as an add does (new Id copied
    // back): the setting up of kinds the contract cannot add (the company,
    // establishments, employees, contracts, reference lists).
    template <class C>
    void Semer(C& E)
    {
        Stocker<C>(E);
    }
    // The DSN a stored row belongs to (0 when none), through its parents.
    template <class C>
    qint64 DsnDe(const C& E) const
    {
        // The case is chosen at compile time: a kind with its own DSN Id answers directly, one
        // with a declared link asks its parent, and the others answer 0. The recursion goes from
        // kind to parent kind, so the links must end at a kind of the first or last sort.
        if constexpr (CPorteDsnId<C>)
            return E.DsnId();
        else if constexpr (TLienDsn<C>::Existe) {
            using P = typename TLienDsn<C>::Parent;
            const P* parent = Lignes<P>().Trouver(TLienDsn<C>::Lire(E));
            // A parent that is no longer stored also gives 0, so its children stop belonging to a
            // DSN once it is removed. This is why a DSN's rows are listed before any removal.
            return parent ? DsnDe(*parent) : 0;
        } else
            return 0;
    }
    // The stored rows of a kind (the store's own, not copies).
    template <class C>
    TListeEntiteQelPaie<C>& Lignes() const
    {
        // The key is the address of the descriptor, so each kind needs one descriptor object of
        // its own. The access creates an empty slot for a new kind, filled just below, and this is
        // what makes the map mutable in a const method.
        auto& m = FMagasins[&C::Descripteur()];
        if (!m)
            m = std::make_unique<TMagasin<C>>();
        // The cast fits because the slot of C's descriptor is filled here and nowhere else, with a
        // TMagasin of C. The store sits behind a pointer, so the reference stays good when other
        // kinds are added to the map.
        return static_cast<TMagasin<C>&>(*m).Lignes;
    }

    // The files controlled, in order.
    QStringList FichiersControles;
    // What VersionControleurDsn and PointDepotParDefaut answer.
    qint32 VersionControleur = 1;
    QString PointDepot = QStringLiteral("DSN");

protected:
    // The one-file control, without wait: a missing file raises.
    virtual void ControlerSansAttente(const QString& Fichier);

private:
    // What the removal of a DSN needs from a store without knowing its entity type, so that it can
    // run over the whole map in one loop.
    struct TMagasinBase
    {
        virtual ~TMagasinBase() = default;
        // Takes the service because finding a row's DSN may mean reading the stores of its
        // parents.
        virtual std::vector<qint64> IdsDeLaDsn(const TServiceQelPaieMemoire& Service, qint64 DsnId) const = 0;
        virtual void Retirer(qint64 Id) = 0;
    };
    template <class C>
    struct TMagasin : TMagasinBase
    {
        TListeEntiteQelPaie<C> Lignes{true};
        std::vector<qint64> IdsDeLaDsn(const TServiceQelPaieMemoire& Service, qint64 DsnId) const override
        {
            std::vector<qint64> ids;
            for (const auto& e : Lignes)
                if (Service.DsnDe(*e) == DsnId)
                    ids.push_back(e->Id());
            return ids;
        }
        void Retirer(qint64 Id) override
        {
            // An absent Id is passed over. Unlike the service's own Retirer, this one touches only
            // its own store and does not cascade, even for a DSN.
            const int i = Lignes.TrouverIndex(Id);
            if (i >= 0)
                Lignes.Delete(i);
        }
    };

    // The common way in and out of the store: reads hand out such a copy and Stocker keeps one, so
    // caller and store do not share an object.
    template <class C>
    static std::unique_ptr<C> Copie(const C& E)
    {
        auto copie = std::make_unique<C>();
        copie->Assigner(&E);
        // Cleared after Assigner, so the copy starts as unmodified whatever state the source was
        // in.
        copie->SetEstModifie(false);
        return copie;
    }
    template <class C>
    std::unique_ptr<C> LireParId(qint64 Id, const QString& TexteAbsent) const
    {
        if (const C* e = Lignes<C>().Trouver(Id))
            return Copie(*e);
        // The grid's text decides what a missing row means: an empty text makes null a normal
        // answer, any other is raised with "%d" replaced by the Id.
        if (TexteAbsent.isEmpty())
            return nullptr;
        throw Exception(QString(TexteAbsent).replace(QStringLiteral("%d"), QString::number(Id)));
    }
    // The base of the list reads. It walks the rows in stored order, copies those the filter
    // accepts, and gives an empty list, not null, when none does.
    template <class C, class Filtre>
    std::unique_ptr<TListeEntiteQelPaie<C>> ListeSi(const Filtre& F) const
    {
        auto liste = std::make_unique<TListeEntiteQelPaie<C>>();
        for (const auto& e : Lignes<C>())
            if (F(*e))
                liste->Add(Copie(*e));
        return liste;
    }
    template <class C>
    std::unique_ptr<TListeEntiteQelPaie<C>> Liste() const
    {
        return ListeSi<C>([](const C&) { return true; });
    }
    template <class C>
    std::unique_ptr<TListeEntiteQelPaie<C>> ListeDsn(qint64 DsnId) const
    {
        // Works out the DSN of each row of the kind at each call; nothing is cached, so a parent
        // changed or removed in between is taken into account.
        return ListeSi<C>([this, DsnId](const C& E) { return DsnDe(E) == DsnId; });
    }
    template <class C>
    void Ecrire(const C& E)
    {
        C* stocke = Lignes<C>().Trouver(E.Id());
        // Id 0 is refused even if a row is found, as it marks a record that has not been added.
        // The test comes before any change, so a refused save leaves the store untouched.
        if (stocke == nullptr || E.Id() == 0)
            throw Exception(QStringLiteral("Aucun enregistrement %1 avec l'id %2")
                                .arg(QString::fromUtf8(C::Descripteur().Nom))
                                .arg(E.Id()));
        // The row is overwritten in place, so it keeps its position in the list, and pointers to
        // it obtained through Lignes still hold.
        stocke->Assigner(&E);
        stocke->SetEstModifie(false);
    }
    // Whatever Id the record came with is ignored: adding the same object twice stores two rows,
    // for instance 4294967297 and then 4294967298, and the object ends up with the second.
    template <class C>
    void Stocker(C& E)
    {
        auto stocke = Copie(E);
        stocke->SetId(FProchainId++);
        // Must come before the row is moved into the list, since stocke is empty afterwards. It
        // brings the new Id to the caller's object.
        E.Assigner(stocke.get());
        Lignes<C>().Add(std::move(stocke));
    }
    template <class C>
    void Retirer(qint64 Id)
    {
        // A DSN takes its rows with it; another kind loses just the one row, and its children stay
        // in their stores without a parent.
        if constexpr (std::is_same_v<C, TDsnDossier>)
            SupprimerDsnEtSesLignes(Id);
        else {
            TListeEntiteQelPaie<C>& lignes = Lignes<C>();
            const int i = lignes.TrouverIndex(Id);
            if (i >= 0)
                lignes.Delete(i);
        }
    }
    // The removal of a DSN with its dependent rows and change histories, reached through Retirer
    // for TDsnDossier.
    void SupprimerDsnEtSesLignes(qint64 DsnId);
    QString EcrirePdf(const QString& Chemin, const QString& Titre) const;
    std::vector<qint64> IdsDeclarationsContratDsn(qint64 DsnId) const;

    // Owns the stores. Entries are added by Lignes and not taken out, so a raw pointer to a store
    // can be kept during a removal.
    mutable std::map<const TDescripteurClasse*, std::unique_ptr<TMagasinBase>> FMagasins;
    // The change histories of declared contracts (they have no Id).
    std::vector<std::unique_ptr<TListeDeclarationModifContrat>> FModifsContrat;
    // One counter for all kinds, so an Id given to one kind is not given to another, and a mix-up
    // between kinds shows as a missing row. Removed Ids are not given out again.
    qint64 FProchainId = PremierId;
    qint64 FNumeroOrdre = 0;
};
