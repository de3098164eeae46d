#pragma once
// The dated history of one rubric of a declared contract: the dates from which
// the contract took which value, held as one text "YYYYMMDD=value;..." (what
// is saved and carried over the bridge) and, once read, as items the screens
// edit as grid rows. Every change of the item list or of an item rewrites the
// text at once.
//
// The text has no escaping: an item value holding ";" or an item with a
// value but no date would read back as other items or not at all, so both
// are refused when set (Exception with a French message), and the text and
// items stay as they were.

#include "dsn/model/entites/CollectionsGeneriques.h"
#include "dsn/model/entites/Entites.h"

#include <functional>
#include <memory>

class TListeDeclarationModifContrat : public TEntiteBase
{
public:
    class TDateValeur : public TEntiteBase
    {
    public:
        using TSurModifie = std::function<void(TDateValeur&)>;

        static const TDescripteurClasse& Descripteur();
        const TDescripteurClasse& DescripteurClasse() const override { return Descripteur(); }

        // Date 0, empty value, no handler: the row a grid appends.
        TDateValeur() = default;
        // Sets the three directly: not modified. A value with ";" or a value
        // without a date raises.
        TDateValeur(TDateTime D, const QString& V, TSurModifie E);

        TDateTime Date() const { return FDate; }
        // Exact comparison. Date 0 with a value raises.
        void SetDate(TDateTime Valeur);
        QString Valeur() const { return FValeur; }
        // A value with ";", or a value on an item dated 0, raises.
        void SetValeur(const QString& Valeur);

        // After the base behaviour, an item now modified tells its handler.
        void SetEstModifie(bool Valeur) override;

        // Set and cleared by the owning history.
        TSurModifie OnSetModifie;

    protected:
        // The date and value, flag, mode and tag; the handler stays this
        // item's own (a copied one would tell another history).
        void CopierChamps(const TEntiteBase& Entite) override;

    private:
        TDateTime FDate = 0;
        QString FValeur;
    };

    using TListeDateValeurs = TQelListe<TDateValeur>;

    static const TDescripteurClasse& Descripteur();
    const TDescripteurClasse& DescripteurClasse() const override { return Descripteur(); }

    TListeDeclarationModifContrat() = default;
    // Lets the items go; an item still held elsewhere no longer tells this
    // history of its changes.
    ~TListeDeclarationModifContrat() override;

    QString Rubrique() const { return FRubrique; }
    void SetRubrique(const QString& Valeur);
    qint64 DeclarationContratId() const { return FDeclarationContratId; }
    void SetDeclarationContratId(qint64 Valeur);
    // Held as "YYYYMMDD" DSN date text.
    TDateTime DateProfondeurRecalcul() const;
    void SetDateProfondeurRecalcul(TDateTime Valeur);

    QString DateValeurs() const { return FDateValeurs; }
    // A new text is stored, the parsed items are let go (the next read of
    // DictionnaireDateValeurs parses it) and the history is marked modified.
    void SetDateValeurs(const QString& Valeur);

    // The text parsed on first read (and the first after a new text); a date
    // text the DSN date decoder rejects raises, and the next read parses
    // again. Owned by the history.
    TListeDateValeurs& DictionnaireDateValeurs();

    // A new history with the same values (set through its setters) whose
    // items, when read, are copies of these.
    std::unique_ptr<TListeDeclarationModifContrat> Cloner() const;

protected:
    // Copies the values and the text; the target lets its own items go and
    // parses the text again on its next read, so no item list is ever shared
    // by two histories.
    void CopierChamps(const TEntiteBase& Entite) override;

private:
    void Reconstruire();
    void SurListe(TDateValeur& Item, TNotificationListe Action);
    void LacherItems();

    QString FRubrique;
    QString FDateProfondeurRecalcul;
    QString FDateValeurs;
    qint64 FDeclarationContratId = 0;
    std::unique_ptr<TListeDateValeurs> FDictionnaireDateValeurs;
};

using TDateValeur = TListeDeclarationModifContrat::TDateValeur;
