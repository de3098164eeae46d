#pragma once
// The one table model the DSN screens bind their grids with: a list of
// entities (the cache's own list, never owned, or a filtered copy whose list
// the adapter owns, never its entities), columns named by property through
// the entity descriptors, a current row and an edit state.
//
// A cell edit reaches the entity at once through its setter (so the entity
// marks itself modified as its setter rule says); the edit state only
// remembers the row as it was, so that Cancel can put it back. Post ends the
// edit and calls the frame's after-post hook (which stores the row). A
// before-hook that raises EAbort cancels the move or the post silently; any
// other error goes on to the caller, the row keeping its values, its mark
// and its edit state. Dates show as dd/mm/yyyy through the Format module,
// the date 0 empty; 64-bit ids travel whole.
//
// Rows that are not entities (a join of two entities shown as one row) are
// bound by property name instead: each row answers Lire(name) and
// Ecrire(name, text), and its writes store themselves.

#include "dsn/model/entites/CollectionsGeneriques.h"
#include "dsn/model/entites/Entites.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <vector>

class TQELLiveGrid;

class TAdaptateurListeEntites : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class TEtat
    {
        Inactif,
        Consultation,
        Edition,
        Insertion
    };

    struct TColonne
    {
        QString Membre;
        QString Entete;
        int Largeur = 64;
        Qt::Alignment Alignement = Qt::AlignLeft | Qt::AlignVCenter;
        // Nil for a column bound to no property (an image, a computed text).
        const TDescripteurPropriete* Propriete = nullptr;
        // A property of rows read and written by name.
        bool ParNom = false;
    };

    using Crochet = std::function<void(TAdaptateurListeEntites&)>;

    // Entities of Classe (or of a class derived from it).
    explicit TAdaptateurListeEntites(const TDescripteurClasse& Classe, QObject* Parent = nullptr);
    // Rows read and written by name, offering these properties.
    TAdaptateurListeEntites(const QStringList& Proprietes, QObject* Parent = nullptr);
    ~TAdaptateurListeEntites() override;

    const TDescripteurClasse& Classe() const { return FClasse; }

    // A column bound to a property of the class or of one of its bases; an
    // empty member declares an unbound column. A name the class does not
    // have raises EArgumentException.
    void AjouterColonne(const QString& Membre, const QString& Entete, int Largeur,
                        Qt::Alignment Alignement = Qt::AlignLeft | Qt::AlignVCenter);
    const std::vector<TColonne>& Colonnes() const { return FColonnes; }
    // The index of a column bound to that member, -1 when none.
    int IndexColonne(const QString& Membre) const;

    // The cache's list, not owned: the adapter adds to it and removes from
    // it as rows are appended and deleted.
    template <class T>
    void SetListe(TQelListe<T>* Liste)
    {
        Attacher(Liste ? Source(*Liste) : TSource(), nullptr);
    }
    // A filtered copy, the list owned by the adapter (its entities are the
    // cache's).
    template <class T>
    void SetListe(std::unique_ptr<TQelListe<T>> Copie)
    {
        TQelListe<T>* liste = Copie.get();
        Attacher(liste ? Source(*liste) : TSource(), std::shared_ptr<void>(std::move(Copie)));
    }
    // Rows read by name (Lire, Ecrire), in a list the caller keeps; the
    // adapter's Delete lets the row go from that list.
    template <class T>
    void SetLignes(TQelListe<T>* Liste)
    {
        Attacher(Liste ? SourceParNom(*Liste) : TSource(), nullptr);
    }
    // No list: inactive.
    void Vider();

    bool Actif() const { return FEtat != TEtat::Inactif; }
    TEtat Etat() const { return FEtat; }
    int Count() const;
    TEntiteBase* Element(int Index) const;
    // The current row, -1 when the list is empty.
    int ItemIndex() const { return FIndex; }
    TEntiteBase* Courant() const;
    template <class T>
    T* CourantDe() const
    {
        return dynamic_cast<T*>(Courant());
    }
    // A row read by name (nil outside the rows or for an entity list).
    template <class T>
    T* LigneDe(int Index) const
    {
        return Index >= 0 && Index < Count() && FSource.Ligne ? static_cast<T*>(FSource.Ligne(Index)) : nullptr;
    }

    // Moves to Index (clamped to the rows): posts the pending edit first.
    // False when a before-scroll hook (or the before-post hook) aborted.
    bool SetItemIndex(int Index);
    bool First() { return SetItemIndex(0); }
    bool Last() { return SetItemIndex(Count() - 1); }
    // Posts the pending edit without moving (the grid's position notice).
    bool PosChanging();

    // Puts the current row in edit (its values remembered for Cancel).
    void Edit();
    // A new entity of the class at the end / before the current row, made
    // current and in insertion. False when the pending edit could not be
    // posted or the move was refused.
    bool Append();
    bool Insert();
    // Ends the edit: the before-post hook (EAbort: false, still in edit),
    // then the after-post hook; an error of the after-post hook leaves the
    // row in edit with its values and goes on.
    bool Post();
    // Puts the row back as it was: an edited row gets its remembered values
    // back, an inserted row leaves the list.
    void Cancel();
    // Removes the current row from the list (an inserted one is cancelled).
    void Delete();
    // The grid shows the list again (rows added or removed behind the
    // adapter's back); the current row is kept within the rows.
    void Refresh();
    // Moves to the first row whose member equals Valeur (an Int64 compared
    // on all its bits); false when none, the row unchanged.
    bool Locate(const QString& Membre, const QVariant& Valeur);
    // Posts the pending edit, if any (the binding's apply updates).
    void ApplyUpdates();

    // The grid shows the current row again (its entity changed behind the
    // adapter's back: a field set after Append).
    void LigneChangee();

    // The cell's text (a Boolean as a Boolean), as the grid shows it.
    QVariant Valeur(int Ligne, int Colonne) const;

    // The frame's hooks.
    Crochet SurAvantDefilement;
    Crochet SurApresDefilement;
    Crochet SurAvantPost;
    Crochet SurApresPost;
    Crochet SurApresRafraichir;
    Crochet SurApresInsertion;
    // An unbound column's text.
    std::function<QString(const TEntiteBase&, int Colonne)> SurTexteNonLie;

    // QAbstractTableModel
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Valeur, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    // The property's text in an entity, as a cell shows it.
    static QVariant LireTexte(const TEntiteBase& Entite, const TDescripteurPropriete& Propriete);
    // Writes a cell's text through the property's setter; a text the kind
    // cannot read raises EConvertError, the entity unchanged.
    static void EcrireTexte(TEntiteBase& Entite, const TDescripteurPropriete& Propriete, const QVariant& Valeur);
    // The property of that name in the class or its bases; nil when none.
    static const TDescripteurPropriete* TrouverPropriete(const TDescripteurClasse& Classe, const QString& Nom);

signals:
    // The current row changed (index, -1 when none).
    void PositionChangee(int Index);

private:
    // The list behind the adapter, whatever its element class.
    struct TSource
    {
        std::function<int()> Nombre;
        std::function<TEntiteBase*(int)> Element;
        // A new entity of the list's class inserted at the position.
        std::function<TEntiteBase*(int)> Nouveau;
        std::function<void(int)> Retirer;
        // Rows read by name.
        std::function<void*(int)> Ligne;
        std::function<QVariant(int, const QString&)> LireNom;
        std::function<bool(int, const QString&, const QString&)> EcrireNom;
    };
    template <class T>
    static TSource Source(TQelListe<T>& Liste)
    {
        TSource s;
        s.Nombre = [&Liste] { return Liste.Count(); };
        s.Element = [&Liste](int i) -> TEntiteBase* { return Liste.Items(i); };
        s.Nouveau = [&Liste](int i) -> TEntiteBase* {
            auto e = std::make_shared<T>();
            Liste.Insert(i, e);
            return e.get();
        };
        s.Retirer = [&Liste](int i) { Liste.Extract(Liste.Items(i)); };
        return s;
    }
    template <class T>
    static TSource SourceParNom(TQelListe<T>& Liste)
    {
        TSource s;
        s.Nombre = [&Liste] { return Liste.Count(); };
        s.Retirer = [&Liste](int i) { Liste.Delete(i); };
        s.Ligne = [&Liste](int i) -> void* { return Liste.Items(i); };
        s.LireNom = [&Liste](int i, const QString& Nom) { return Liste.Items(i)->Lire(Nom); };
        s.EcrireNom = [&Liste](int i, const QString& Nom, const QString& Valeur) {
            return Liste.Items(i)->Ecrire(Nom, Valeur);
        };
        return s;
    }
    bool PositionValide() const { return FIndex >= 0 && FIndex < Count(); }
    void Attacher(TSource Source, std::shared_ptr<void> Possedee);
    // Runs a before-hook; false when it raised EAbort.
    bool Autoriser(const Crochet& Avant);
    void Deplacer(int Index);
    bool Inserer(int Position);
    void Lancer(const Crochet& Crochet);

    const TDescripteurClasse& FClasse;
    // The properties of rows read by name; empty for entities.
    QStringList FProprietesParNom;
    std::vector<TColonne> FColonnes;
    TSource FSource;
    std::shared_ptr<void> FPossedee;
    TEtat FEtat = TEtat::Inactif;
    int FIndex = -1;
    // The current row as it was before the edit.
    std::unique_ptr<TEntiteBase> FAvantEdition;
};

// Binds a grid to an adapter: the grid shows the adapter's rows and columns
// (headers and widths), the grid's current row follows the adapter's and
// the other way round, and the grid's position notice (Tab to another row,
// the focus leaving the grid) posts the pending edit. A refused move puts
// the grid back on the adapter's row; an error of the post shows in the
// message box, the grid keeping the focus.
void LierGrilleAdaptateur(TQELLiveGrid& Grille, TAdaptateurListeEntites& Adaptateur);
