/*
 * Keeps the dated values of one rubrique in two forms: the text FDateValeurs, made of date=value
 * entries separated by semicolons, and a list of items parsed from it when DictionnaireDateValeurs
 * is first called. A change to an item or to the list comes back through callbacks to
 * Reconstruire, which writes the text anew. A new text given to SetDateValeurs drops the list, to
 * be parsed again on demand. The callbacks hold the owner's address, so they are unhooked before
 * the list is destroyed.
 */
#include "dsn/model/familles/ListeDeclarationModifContrat.h"

#include "dsn/model/valeurs/QelDates.h"

#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"

namespace {

// The rubric whose values are dates themselves.
const QString RubriqueDates = QStringLiteral("S21.G00.41.021");

// Keeps each item fit to be written as text and read back: a semicolon would cut its value in two
// at the next parse. Date 0 with an empty value passes, which lets a row exist before it is
// filled.
void VerifierItem(TDateTime Date, const QString& Valeur)
{
    if (Valeur.contains(u';'))
        throw Exception(
            QStringLiteral("La valeur \"%1\" ne peut contenir de « ; » : il sépare les valeurs de l'historique.")
                .arg(Valeur));
    if (Date == 0 && !Valeur.isEmpty())
        throw Exception(QStringLiteral("La valeur \"%1\" doit avoir une date de début.").arg(Valeur));
}

// Lets an entry without a value be written as its date alone, "D=" becoming "D", and turns a bare
// "=" into an empty string, which Reconstruire skips.
QString SansEgalAuxBouts(QString Texte)
{
    qsizetype debut = 0;
    while (debut < Texte.size() && Texte.at(debut) == u'=')
        ++debut;
    qsizetype fin = Texte.size();
    while (fin > debut && Texte.at(fin - 1) == u'=')
        --fin;
    return Texte.mid(debut, fin - debut);
}

} // namespace

// ---- TDateValeur ------------------------------------------------------------

const TDescripteurClasse& TListeDeclarationModifContrat::TDateValeur::Descripteur()
{
    // Date and value, so that a grid binds them by name.
    static const TDescripteurClasse descripteur{
        "TDateValeur",
        &TEntiteBase::Descripteur(),
        {TDescripteurPropriete{
             "Date", TGenre::DateTime, "TDateTime", -1, TAcces::LectureEcriture, "", TEcriture::Regle, false,
             TAccesseur<double>{[](const TEntiteBase& E) { return static_cast<const TDateValeur&>(E).Date(); },
                                [](TEntiteBase& E, const double& V) { static_cast<TDateValeur&>(E).SetDate(V); }}},
         TDescripteurPropriete{
             "Valeur", TGenre::Texte, "string", -1, TAcces::LectureEcriture, "", TEcriture::Regle, false,
             TAccesseur<QString>{[](const TEntiteBase& E) { return static_cast<const TDateValeur&>(E).Valeur(); },
                                 [](TEntiteBase& E, const QString& V) { static_cast<TDateValeur&>(E).SetValeur(V); }}}},
        []() -> std::unique_ptr<TEntiteBase> { return std::make_unique<TDateValeur>(); }};
    return descripteur;
}

// Sets the fields directly, so that building an item neither marks it nor calls OnSetModifie. A
// refused pair throws and no item comes into being.
TListeDeclarationModifContrat::TDateValeur::TDateValeur(TDateTime D, const QString& V, TSurModifie E)
    : OnSetModifie(std::move(E)), FDate(D), FValeur(V)
{
    VerifierItem(D, V);
}

void TListeDeclarationModifContrat::TDateValeur::SetDate(TDateTime Valeur)
{
    if (Valeur == FDate)
        return;
    // Checked before the field changes, so a refused date leaves the item as it was. The order of
    // edits matters: a date is set before its value, and cleared after it.
    VerifierItem(Valeur, FValeur);
    FDate = Valeur;
    SetEstModifie(true);
}

void TListeDeclarationModifContrat::TDateValeur::SetValeur(const QString& Valeur)
{
    if (Valeur == FValeur)
        return;
    VerifierItem(FDate, Valeur);
    FValeur = Valeur;
    SetEstModifie(true);
}

// Tells the owner on every marking, not just the first: an item already modified must still have
// its later edits written to the text.
void TListeDeclarationModifContrat::TDateValeur::SetEstModifie(bool Valeur)
{
    TEntiteBase::SetEstModifie(Valeur);
    if (EstModifie() && OnSetModifie)
        OnSetModifie(*this);
}

// The cast is unchecked, so Entite must be a TDateValeur. OnSetModifie is left alone: the item
// goes on reporting to its own owner.
void TListeDeclarationModifContrat::TDateValeur::CopierChamps(const TEntiteBase& Entite)
{
    const auto& source = static_cast<const TDateValeur&>(Entite);
    TEntiteBase::CopierChamps(Entite);
    FDate = source.FDate;
    FValeur = source.FValeur;
}

// ---- TListeDeclarationModifContrat -----------------------------------------

const TDescripteurClasse& TListeDeclarationModifContrat::Descripteur()
{
    static const TDescripteurClasse descripteur{
        "TListeDeclarationModifContrat", &TEntiteBase::Descripteur(), {}, []() -> std::unique_ptr<TEntiteBase> {
            return std::make_unique<TListeDeclarationModifContrat>();
        }};
    return descripteur;
}

TListeDeclarationModifContrat::~TListeDeclarationModifContrat()
{
    LacherItems();
}

// Unhooks the list and its items before destroying them, so that nothing done during the
// destruction calls back into this object. A reference obtained from DictionnaireDateValeurs is
// dead afterwards.
void TListeDeclarationModifContrat::LacherItems()
{
    if (!FDictionnaireDateValeurs)
        return;
    FDictionnaireDateValeurs->SurNotification = nullptr;
    for (const auto& item : *FDictionnaireDateValeurs)
        item->OnSetModifie = nullptr;
    FDictionnaireDateValeurs.reset();
}

void TListeDeclarationModifContrat::SetRubrique(const QString& Valeur)
{
    if (Valeur == FRubrique)
        return;
    FRubrique = Valeur;
    SetEstModifie(true);
}

void TListeDeclarationModifContrat::SetDeclarationContratId(qint64 Valeur)
{
    if (Valeur == FDeclarationContratId)
        return;
    FDeclarationContratId = Valeur;
    SetEstModifie(true);
}

TDateTime TListeDeclarationModifContrat::DateProfondeurRecalcul() const
{
    return ChaineDsnVersDate(FDateProfondeurRecalcul);
}

void TListeDeclarationModifContrat::SetDateProfondeurRecalcul(TDateTime Valeur)
{
    // Compared as dates: a stored text that already reads as Valeur is not rewritten, and the
    // record is not marked.
    if (ChaineDsnVersDate(FDateProfondeurRecalcul) == Valeur)
        return;
    FDateProfondeurRecalcul = DateVersChaineDsn(Valeur, FormatDsnDate);
    SetEstModifie(true);
}

void TListeDeclarationModifContrat::SetDateValeurs(const QString& Valeur)
{
    if (Valeur == FDateValeurs)
        return;
    FDateValeurs = Valeur;
    // The items belong to the former text. The new one is not checked here: a bad entry throws at
    // the next call of DictionnaireDateValeurs.
    LacherItems();
    SetEstModifie(true);
}

TListeDeclarationModifContrat::TListeDateValeurs& TListeDeclarationModifContrat::DictionnaireDateValeurs()
{
    if (FDictionnaireDateValeurs)
        return *FDictionnaireDateValeurs;
    // Parsed aside and kept only whole: a bad entry leaves no list behind.
    auto liste = std::make_unique<TListeDateValeurs>(true);
    const TDateValeur::TSurModifie surItem = [this](TDateValeur&) { Reconstruire(); };
    QString reste = FDateValeurs;
    while (!reste.isEmpty()) {
        const QString entree = QELChaine::ExtraireEltSyntaxical(reste, u';');
        // Only the first sign splits: "D=a=b" gives the value "a=b". An entry without one is a
        // date with an empty value.
        const qsizetype egal = entree.indexOf(u'=');
        const QString texteDate = egal < 0 ? entree : entree.left(egal);
        QString valeur = egal < 0 ? QString() : entree.mid(egal + 1);
        const TDateTime date = ChaineDsnVersDate(texteDate);
        // Here the value is a date in DSN form; the item holds it as DateVersChaine writes it, and
        // Reconstruire turns it back.
        if (FRubrique == RubriqueDates)
            valeur = DateVersChaine(ChaineDsnVersDate(valeur));
        liste->Add(std::make_unique<TDateValeur>(date, valeur, surItem));
    }
    // Bound once the entries are in, so that the Add calls of the loop are not reported as
    // additions. These items already carry surItem.
    liste->SurNotification = [this](TDateValeur& Item, TNotificationListe Action) { SurListe(Item, Action); };
    FDictionnaireDateValeurs = std::move(liste);
    return *FDictionnaireDateValeurs;
}

// An added item is hooked so that its later edits are written too; any other action is taken as
// the item leaving the list, and its hook is removed.
void TListeDeclarationModifContrat::SurListe(TDateValeur& Item, TNotificationListe Action)
{
    if (Action == TNotificationListe::Ajoute)
        Item.OnSetModifie = [this](TDateValeur&) { Reconstruire(); };
    else
        Item.OnSetModifie = nullptr;
    Reconstruire();
}

void TListeDeclarationModifContrat::Reconstruire()
{
    // Without a list the text is the only form, and rebuilding it from nothing would erase it.
    if (!FDictionnaireDateValeurs)
        return;
    QString texte;
    for (const auto& item : *FDictionnaireDateValeurs) {
        const QString valeur = FRubrique == RubriqueDates
            ? DateVersChaineDsn(ChaineVersDate(item->Valeur(), false), FormatDsnDate)
            : item->Valeur();
        const QString entree = SansEgalAuxBouts(Trim(DateVersChaineDsn(item->Date(), FormatDsnDate) % u'=' % valeur));
        if (!entree.isEmpty())
            texte += u';' % entree;
    }
    // Each entry was added with a semicolon before it: two items give ";D1=a;D2=b", stored as
    // "D1=a;D2=b".
    qsizetype debut = 0;
    while (debut < texte.size() && texte.at(debut) == u';')
        ++debut;
    texte = texte.mid(debut);
    // Stored as by the setter, but the items are kept.
    if (texte != FDateValeurs) {
        // Calling SetDateValeurs instead would run LacherItems and destroy the very item whose
        // callback is running. A row that writes no entry leaves the text equal, so adding it does
        // not mark the record.
        FDateValeurs = texte;
        SetEstModifie(true);
    }
}

// Goes through the setters, which mark the clone as modified for each value that differs from a
// new object's. The Id is not set here.
std::unique_ptr<TListeDeclarationModifContrat> TListeDeclarationModifContrat::Cloner() const
{
    auto clone = std::make_unique<TListeDeclarationModifContrat>();
    clone->SetRubrique(FRubrique);
    clone->SetDeclarationContratId(FDeclarationContratId);
    clone->SetDateProfondeurRecalcul(DateProfondeurRecalcul());
    clone->SetDateValeurs(FDateValeurs);
    // Items already read are copied as they stand (a new empty row too),
    // bound to the clone.
    if (FDictionnaireDateValeurs) {
        auto liste = std::make_unique<TListeDateValeurs>(true);
        // The callbacks must capture the clone and not this, or edits of its items would rebuild
        // the source's text. The address stays good when the unique_ptr is handed to the caller.
        TListeDeclarationModifContrat* cible = clone.get();
        for (const auto& item : *FDictionnaireDateValeurs)
            liste->Add(std::make_unique<TDateValeur>(item->Date(), item->Valeur(),
                                                     [cible](TDateValeur&) { cible->Reconstruire(); }));
        liste->SurNotification = [cible](TDateValeur& Item, TNotificationListe Action) {
            cible->SurListe(Item, Action);
        };
        // Attached after SetDateValeurs, which would have dropped it.
        clone->FDictionnaireDateValeurs = std::move(liste);
    }
    return clone;
}

void TListeDeclarationModifContrat::CopierChamps(const TEntiteBase& Entite)
{
    const auto& source = static_cast<const TListeDeclarationModifContrat&>(Entite);
    TEntiteBase::CopierChamps(Entite);
    FRubrique = source.FRubrique;
    FDateProfondeurRecalcul = source.FDateProfondeurRecalcul;
    FDateValeurs = source.FDateValeurs;
    FDeclarationContratId = source.FDeclarationContratId;
    // The next call of DictionnaireDateValeurs parses the copied text, so a row of the source that
    // writes no entry is not carried over, unlike in Cloner.
    LacherItems();
}
