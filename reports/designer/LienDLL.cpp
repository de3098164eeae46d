/*
 * Ties the report designer to one optional plug-in library. ChargerDLLEditeur resolves the entry
 * points into a single static state, then Brancher registers wrappers as the designer's wizards
 * and hooks. Each wrapper copies the designer's texts into TTampon buffers, calls the library
 * through E(), and writes the answers back through the component's or header's setters.
 * LibererDLLEditeur goes the other way: hooks off, library told to finish, pointers cleared,
 * library unloaded. The wrappers call the pointers without a null test, so they may be registered
 * only while a complete table is in place.
 */
#include "reports/designer/LienDLL.h"

#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELChaine.h"
#include "reports/designer/AssistantsEdition.h"
#include "reports/designer/FormEdition.h"
#include "reports/designer/VeqPlugin.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/UtilitairesEditeur.h"

#include <QAction>
#include <QKeyEvent>
#include <QLibrary>
#include <QMenu>

#include <cstring>
#include <memory>

namespace {

// One pointer for each resolved name. decltype takes the signatures from the declared functions
// without calling or linking them, so a changed declaration changes the pointer type here too.
// ChargerDLLEditeur stores a table only once every pointer in it is set.
struct TPointsEntree
{
    decltype(&InitialiserDLL) Initialiser = nullptr;
    decltype(&TerminerDLL) Terminer = nullptr;
    decltype(&AssistantCalculDyna) CalculDyna = nullptr;
    decltype(&AssistantRubrique) Rubrique = nullptr;
    decltype(&AssistantChamp) Champ = nullptr;
    decltype(&AssistantDyna) Dyna = nullptr;
    decltype(&AssistantEtat) Etat = nullptr;
    decltype(&ApresChargement) Chargement = nullptr;
    decltype(&ApresSauvegarde) Sauvegarde = nullptr;
    decltype(&ListeMenusAssChampDyn) ListeMenus = nullptr;
    decltype(&AppelerMenuAssChampDyn) AppelerMenu = nullptr;
    decltype(&AvantImprimerChampDyn) AvantImprimer = nullptr;
    decltype(&AvantSupprimerChampDyn) AvantSupprimer = nullptr;
};

// The pointers in E lead into the code of Bibliotheque, so the two are set together and cleared
// together. A non-null Bibliotheque is what Charge() reports as loaded.
struct TEtatDLL
{
    std::unique_ptr<QLibrary> Bibliotheque;
    TPointsEntree E;
};

// The state is built on first use and shared by all the functions here, which avoids depending on
// the order in which global objects are constructed.
TEtatDLL& Etat()
{
    static TEtatDLL e;
    return e;
}

const TPointsEntree& E()
{
    return Etat().E;
}

// A short-string buffer of the designer lent to the library for one call.
class TTampon
{
public:
    // Layout: one length byte, then Capacite bytes, zero-filled. "ABC" with a capacity of 64 gives
    // 65 bytes: 3, 'A', 'B', 'C', then zeros. The length has to fit in one byte, so a capacity
    // must not exceed 255.
    TTampon(const QString& Texte, int Capacite) : FCapacite(Capacite), FOctets(Capacite + 1, '\0')
    {
        // The cut comes after the encoding, because the capacity counts bytes and not QString
        // characters.
        const QByteArray a = AnsiEncoder(Texte).left(Capacite);
        FOctets[0] = static_cast<char>(a.size());
        std::memcpy(FOctets.data() + 1, a.constData(), static_cast<std::size_t>(a.size()));
    }
    // The pointer leads into FOctets, so the TTampon must outlive the call it is passed to; the
    // callers keep theirs as local variables for that reason.
    VeqTexte* Donnees() { return reinterpret_cast<VeqTexte*>(FOctets.data()); }
    int32_t Capacite() const { return FCapacite; }
    // A length byte past the capacity is read as the capacity.
    QString Texte() const
    {
        // Going through unsigned char keeps lengths above 127 positive where char is signed: 200
        // would otherwise read as -56. With a capacity of 64, a length byte of 200 then gives 64.
        const int n = std::min(static_cast<int>(static_cast<unsigned char>(FOctets.at(0))), FCapacite);
        return AnsiDecoder(FOctets.mid(1, n));
    }

private:
    int FCapacite;
    QByteArray FOctets;
};

constexpr int CapaciteNom = VEQ_CAPACITE_NOM;
constexpr int CapaciteCode = VEQ_CAPACITE_CODE;
constexpr int CapaciteTexte = VEQ_CAPACITE_TEXTE;

// The template's file name as the library reads it; raises on a name a
// short string cannot hold, before any call.
TTampon NomFichier(const TFormEdition& F)
{
    // Called for its exception alone, the result being dropped: TTampon would otherwise shorten a
    // long name without a word, and the library would be given another file's name.
    QELChaine::ConvertirEnShortString(F.NomFichier());
    return TTampon(F.NomFichier(), CapaciteTexte);
}

// What a notification left in the header's texts stays there.
struct TTextesEntete
{
    explicit TTextesEntete(const TEnregHeader& H)
        : Nom(H.NomEtat(), CapaciteNom), Auteur(H.Auteur(), CapaciteNom), Commentaires(H.Commentaires(), CapaciteTexte)
    {
    }
    // Decodes each buffer and calls a setter only where the text differs from the one the header
    // holds.
    void Reporter(TEnregHeader& H) const
    {
        if (Nom.Texte() != H.NomEtat())
            H.SetNomEtat(Nom.Texte());
        if (Auteur.Texte() != H.Auteur())
            H.SetAuteur(Auteur.Texte());
        if (Commentaires.Texte() != H.Commentaires())
            H.SetCommentaires(Commentaires.Texte());
    }
    TTampon Nom;
    TTampon Auteur;
    TTampon Commentaires;
};

// Spares the component a SetCode call when the library hands back the code it already has.
void SetCodeSiChange(TCChampDynamique& C, const QString& Code)
{
    if (Code != C.Code())
        C.SetCode(Code);
}

// A wizard of the library: errors shown, the designer's own wizard never
// opened in its place.
TOuvreurAssistant Greffon(std::function<void(TFormEdition&, TCComposant*)> Travail)
{
    return [Travail = std::move(Travail)](TFormEdition& F, TCComposant* C) {
        try {
            Travail(F, C);
        } catch (const std::exception& e) {
            QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
        }
        // Reached after an accepted dialog, a cancelled one and a reported error alike, since
        // Travail returns nothing: the caller cannot tell these cases apart.
        return true;
    };
}

// The dynamic field's code is taken apart for the dialog (answer field and merge key) and put
// together again by ComposerCode. A zero return means cancelled and leaves the component as it
// was. C must not be null; a component of another type makes the cast throw std::bad_cast, which
// Greffon shows as an error.
void AssistantCalculDynaGreffon(TFormEdition& F, TCComposant* C)
{
    auto& c = dynamic_cast<TCCalculDyna&>(*C);
    TTampon nom = NomFichier(F);
    TTampon fusion(c.ChampDeFusion(), CapaciteTexte);
    TTampon reponse(c.ChampDeReponse(), CapaciteTexte);
    TTampon cle(c.CleDeFusion(), CapaciteTexte);
    if (!E().CalculDyna(nom.Donnees(), fusion.Donnees(), fusion.Capacite(), reponse.Donnees(), reponse.Capacite(),
                        cle.Donnees(), cle.Capacite()))
        return;
    // The buffers accept up to CapaciteTexte bytes, but only the first 64 characters of each
    // answer are kept.
    c.SetChampDeFusion(fusion.Texte().left(64));
    SetCodeSiChange(c, ComposerCode(reponse.Texte().left(64), cle.Texte().left(64)));
    F.SetEnregistre(false);
}

void AssistantRubriqueGreffon(TFormEdition& F, TCComposant* C)
{
    auto& r = dynamic_cast<TCRubrique&>(*C);
    TTampon nom = NomFichier(F);
    TTampon fusion(r.ChampDeFusion(), CapaciteTexte);
    TTampon cle(r.CleDeFusion(), CapaciteTexte);
    // Passed by address: the library reads the present size from it and leaves the new one there.
    int32_t taille = r.TailleChamp();
    if (!E().Rubrique(nom.Donnees(), fusion.Donnees(), fusion.Capacite(), cle.Donnees(), cle.Capacite(), &taille))
        return;
    // Checked before anything is written back.
    if (taille < 0 || taille > 255)
        throw Exception(QStringLiteral("La taille de champ rendue par la bibliothèque (%1) n'est pas comprise "
                                       "entre 0 et 255 : le champ n'est pas modifié.")
                            .arg(taille));
    if (fusion.Texte() != r.ChampDeFusion())
        r.SetChampDeFusion(fusion.Texte());
    if (cle.Texte() != r.CleDeFusion())
        r.SetCleDeFusion(cle.Texte());
    // The range check above is what makes this narrowing lossless; without it 256 would be stored
    // as 0 and 300 as 44.
    r.SetTailleChamp(static_cast<quint8>(taille));
    F.SetEnregistre(false);
}

// This entry receives no template name, only the merge field. An accepted dialog marks the
// template as unsaved even when the text came back the same.
void AssistantChampGreffon(TFormEdition& F, TCComposant* C)
{
    auto& r = dynamic_cast<TCRubrique&>(*C);
    TTampon fusion(r.ChampDeFusion(), CapaciteTexte);
    if (!E().Champ(fusion.Donnees(), fusion.Capacite()))
        return;
    if (fusion.Texte() != r.ChampDeFusion())
        r.SetChampDeFusion(fusion.Texte());
    F.SetEnregistre(false);
}

// Here the library edits the whole code as one text, unlike AssistantCalculDynaGreffon, which
// exchanges its parts.
void AssistantDynaGreffon(TFormEdition& F, TCComposant* C)
{
    auto& d = dynamic_cast<TCChampDynamique&>(*C);
    TTampon nom = NomFichier(F);
    TTampon code(d.Code(), CapaciteTexte);
    if (!E().Dyna(nom.Donnees(), code.Donnees(), code.Capacite()))
        return;
    SetCodeSiChange(d, code.Texte());
    F.SetEnregistre(false);
}

void AssistantEtatGreffon(TFormEdition& F, TCComposant*)
{
    // A copy of the header; it replaces the header only when accepted.
    TEnregHeader h = F.Informations();
    TTampon nom = NomFichier(F);
    TTampon etat(h.NomEtat(), CapaciteTexte);
    TTampon auteur(h.Auteur(), CapaciteTexte);
    TTampon commentaires(h.Commentaires(), CapaciteTexte);
    // MasquerMotDePasse is applied on the way out and again on the way back, so a password left
    // unedited keeps its stored form only if applying the function twice gives back the same text.
    TTampon mdp(MasquerMotDePasse(h.MDP()), CapaciteTexte);
    VeqBooleen utiliser = h.UtiliserMDP() ? 1 : 0;
    if (!E().Etat(nom.Donnees(), etat.Donnees(), etat.Capacite(), auteur.Donnees(), auteur.Capacite(),
                  commentaires.Donnees(), commentaires.Capacite(), mdp.Donnees(), mdp.Capacite(), &utiliser))
        return;
    h.SetNomEtat(etat.Texte().left(64));
    h.SetAuteur(auteur.Texte().left(64));
    h.SetCommentaires(commentaires.Texte());
    // Any non-zero value counts as true, not just 1.
    h.SetUtiliserMDP(utiliser != 0);
    h.SetMDP(MasquerMotDePasse(mdp.Texte()).left(64));
    F.Informations() = h;
    F.SetEnregistre(false);
    // Comes last, when the new header and the unsaved mark are both in place.
    F.MAJTitre();
}

using TNotification = decltype(&ApresChargement);

// Serves both the load and the save notification, which share one signature. It has no return
// value to test, so the header texts are always compared afterwards. Unlike the wizards, it does
// not call SetEnregistre.
void Notifier(TNotification Entree, TFormEdition& F)
{
    TTampon nom = NomFichier(F);
    TTextesEntete t(F.Informations());
    // r1 and r2 go out empty to fill the signature's last two texts; what the library writes there
    // is not read.
    TTampon r1(QString(), CapaciteTexte);
    TTampon r2(QString(), CapaciteTexte);
    Entree(nom.Donnees(), t.Nom.Donnees(), t.Nom.Capacite(), t.Auteur.Donnees(), t.Auteur.Capacite(),
           t.Commentaires.Donnees(), t.Commentaires.Capacite(), r1.Donnees(), r1.Capacite(), r2.Donnees(),
           r2.Capacite());
    t.Reporter(F.Informations());
}

using TNotificationChamp = decltype(&AvantImprimerChampDyn);

// The field's code is written back through its setter.
void NotifierChamp(TNotificationChamp Entree, TCComposant& C)
{
    // The hook passes only the component, so the template comes from the current designer window.
    // Without a window, or for a component that is not a dynamic field, the library is not called.
    TFormEdition* f = FormEdition();
    auto* d = dynamic_cast<TCChampDynamique*>(&C);
    if (!f || !d)
        return;
    TTampon nom = NomFichier(*f);
    TTampon commentaires(f->Informations().Commentaires(), CapaciteTexte);
    TTampon code(d->Code(), CapaciteCode);
    Entree(nom.Donnees(), commentaires.Donnees(), commentaires.Capacite(), code.Donnees(), code.Capacite());
    if (commentaires.Texte() != f->Informations().Commentaires())
        f->Informations().SetCommentaires(commentaires.Texte());
    SetCodeSiChange(*d, code.Texte());
}

// The library's commands reached by their keys from the designer, before
// the window's own shortcuts.
class TTouchesGreffon : public QObject
{
public:
    TTouchesGreffon(QObject* Parent, QList<QAction*> Actions) : QObject(Parent), FActions(std::move(Actions)) { }

protected:
    bool eventFilter(QObject* Objet, QEvent* Ev) override
    {
        // Qt first offers a key as ShortcutOverride, then delivers it as KeyPress. Both are
        // handled here, and everything else goes on unchanged.
        if (Ev->type() != QEvent::ShortcutOverride && Ev->type() != QEvent::KeyPress)
            return QObject::eventFilter(Objet, Ev);
        auto* k = static_cast<QKeyEvent*>(Ev);
        // Only bare keys count: Shift+F5 is left to the designer even when the library has claimed
        // F5.
        if (k->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(Objet, Ev);
        for (QAction* a : FActions)
            if (!a->shortcut().isEmpty() && a->shortcut()[0].key() == k->key()) {
                // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress instead of
                // firing a window shortcut; accepting the KeyPress keeps it from travelling on to
                // the parent widget.
                k->accept();
                // The command runs on the KeyPress alone, otherwise one keystroke would run it
                // twice. When two entries claim the same key, the first in the list wins.
                if (Ev->type() == QEvent::KeyPress)
                    a->trigger();
                return true;
            }
        return QObject::eventFilter(Objet, Ev);
    }

private:
    QList<QAction*> FActions;
};

// Works on the selected component and does nothing unless it is a dynamic field. Index is the
// entry's place in the library's own list, as EntreesMenu numbered it.
void AppelerMenu(TFormEdition& F, int Index)
{
    TCSelecteur* s = F.Selecteurs().Selecteur();
    auto* d = s ? dynamic_cast<TCChampDynamique*>(s->Contenu()) : nullptr;
    if (!d)
        return;
    TTampon nom = NomFichier(F);
    TTampon commentaires(F.Informations().Commentaires(), CapaciteTexte);
    TTampon code(d->Code(), CapaciteCode);
    E().AppelerMenu(Index, nom.Donnees(), commentaires.Donnees(), commentaires.Capacite(), code.Donnees(),
                    code.Capacite());
    if (commentaires.Texte() != F.Informations().Commentaires())
        F.Informations().SetCommentaires(commentaires.Texte());
    SetCodeSiChange(*d, code.Texte());
}

void AjouterMenus(TFormEdition& F)
{
    // Sent empty for the library to fill with its list, which therefore cannot exceed
    // CapaciteTexte bytes.
    TTampon liste(QString(), CapaciteTexte);
    E().ListeMenus(liste.Donnees(), liste.Capacite());
    const QList<LienDLL::TEntreeMenu> entrees = LienDLL::EntreesMenu(liste.Texte());
    QMenu* menu = F.Menu(QStringLiteral("PopupMenuAssistantLabel"));
    if (entrees.isEmpty() || !menu)
        return;
    menu->addSeparator();
    QList<QAction*> actions;
    for (const LienDLL::TEntreeMenu& e : entrees) {
        auto* a = new QAction(e.Legende, &F);
        a->setObjectName(QStringLiteral("MenuGreffon%1").arg(e.Index));
        a->setData(e.Index);
        a->setShortcut(e.Raccourci);
        // Limits the action's own shortcut to keyboard focus in a widget holding the action, here
        // the menu. While the designer or its canvas has the focus, TTouchesGreffon is what runs
        // the command.
        a->setShortcutContext(Qt::WidgetShortcut);
        // The index is captured by value because e ends with the loop. F is also the context
        // object, so the connection ends with the window. Errors are shown here rather than left
        // to escape through Qt's signal delivery.
        QObject::connect(a, &QAction::triggered, &F, [&F, i = e.Index] {
            try {
                AppelerMenu(F, i);
            } catch (const std::exception& ex) {
                QelMessageDlg::Afficher(MessageDe(ex), mtError, mbOK);
            }
        });
        menu->addAction(a);
        actions << a;
    }
    auto* touches = new TTouchesGreffon(&F, actions);
    F.installEventFilter(touches);
    // Key events go first to the widget with the focus, so the canvas needs the filter as well as
    // the window.
    F.Canevas()->installEventFilter(touches);
}

// Brancher picks these names by position, so their order must match the wrappers registered there;
// Debrancher goes through the same array and clears each one.
const char* const NomsAssistants[] = {"AssistantCalculDyna", "AssistantRubrique", "AssistantChamp", "AssistantDyna",
                                      "AssistantEtat"};

// The hooks look up E() when they run, not when they are set, so they follow the table currently
// stored. Menus are added as a window is created; a window that already exists gets none from this
// call.
void Brancher()
{
    AssistantsEdition::Enregistrer(QLatin1String(NomsAssistants[0]), Greffon(AssistantCalculDynaGreffon));
    AssistantsEdition::Enregistrer(QLatin1String(NomsAssistants[1]), Greffon(AssistantRubriqueGreffon));
    AssistantsEdition::Enregistrer(QLatin1String(NomsAssistants[2]), Greffon(AssistantChampGreffon));
    AssistantsEdition::Enregistrer(QLatin1String(NomsAssistants[3]), Greffon(AssistantDynaGreffon));
    AssistantsEdition::Enregistrer(QLatin1String(NomsAssistants[4]), Greffon(AssistantEtatGreffon));
    TCrochetsEdition& c = CrochetsEdition();
    c.ApresChargement = [](TFormEdition& F) { Notifier(E().Chargement, F); };
    c.ApresSauvegarde = [](TFormEdition& F) { Notifier(E().Sauvegarde, F); };
    c.AvantImprimerChampDyn = [](TCComposant& C) { NotifierChamp(E().AvantImprimer, C); };
    c.ChampDynSupprime = [](TCComposant& C) { NotifierChamp(E().AvantSupprimer, C); };
    c.FenetreCreee = [](TFormEdition& F) { AjouterMenus(F); };
}

// Replaces each wizard and hook with an empty function. It has to run before the library is
// unloaded, or the designer could still call into code that is gone.
void Debrancher()
{
    for (const char* n : NomsAssistants)
        AssistantsEdition::Enregistrer(QLatin1String(n), {});
    TCrochetsEdition& c = CrochetsEdition();
    c.ApresChargement = {};
    c.ApresSauvegarde = {};
    c.AvantImprimerChampDyn = {};
    c.ChampDynSupprime = {};
    c.FenetreCreee = {};
}

// Records a missing name and lets the caller carry on, so that one log line can list all the
// absent names and not just the first.
template <class TFonction>
bool Resoudre(QLibrary& L, const char* Nom, TFonction& Cible, QStringList& Absents)
{
    Cible = reinterpret_cast<TFonction>(L.resolve(Nom));
    if (!Cible)
        Absents << QLatin1String(Nom);
    return Cible != nullptr;
}

} // namespace

namespace LienDLL {

std::optional<QString> CheminBibliotheque(const QStringList& Arguments)
{
    // "/dll:C:\outils\a.dll" matches once upper-cased; its first ':' is at 4, so the path starts
    // at 5 and keeps its own drive colon. The search ends at the first match, even one with an
    // empty path.
    for (const QString& a : Arguments)
        if (a.left(5).toUpper() == QStringLiteral("/DLL:"))
            return a.mid(a.indexOf(u':') + 1).left(255);
    return std::nullopt;
}

bool ChargerDLLEditeur(const QStringList& Arguments)
{
    // Any library already loaded goes first, so it is gone even if the new one then fails to load.
    LibererDLLEditeur();
    // Only the first switch is tried, whatever its outcome.
    const std::optional<QString> chemin = CheminBibliotheque(Arguments);
    if (!chemin || chemin->isEmpty())
        return false;
    auto lib = std::make_unique<QLibrary>(*chemin);
    if (!lib->load())
        return false;
    // The table is filled locally and reaches the shared state only when complete, so a refused
    // library leaves no pointers behind.
    TPointsEntree e;
    QStringList absents;
    Resoudre(*lib, "InitialiserDLL", e.Initialiser, absents);
    Resoudre(*lib, "TerminerDLL", e.Terminer, absents);
    Resoudre(*lib, "AssistantCalculDyna", e.CalculDyna, absents);
    Resoudre(*lib, "AssistantRubrique", e.Rubrique, absents);
    Resoudre(*lib, "AssistantChamp", e.Champ, absents);
    Resoudre(*lib, "AssistantDyna", e.Dyna, absents);
    Resoudre(*lib, "AssistantEtat", e.Etat, absents);
    Resoudre(*lib, "ApresChargement", e.Chargement, absents);
    Resoudre(*lib, "ApresSauvegarde", e.Sauvegarde, absents);
    Resoudre(*lib, "ListeMenusAssChampDyn", e.ListeMenus, absents);
    Resoudre(*lib, "AppelerMenuAssChampDyn", e.AppelerMenu, absents);
    Resoudre(*lib, "AvantImprimerChampDyn", e.AvantImprimer, absents);
    Resoudre(*lib, "AvantSupprimerChampDyn", e.AvantSupprimer, absents);
    if (!absents.isEmpty()) {
        QELLog::SignalerSansEchec(QStringLiteral("Bibliothèque de l'éditeur refusée (%1) : points d'entrée absents : %2")
                                      .arg(*chemin, absents.join(QStringLiteral(", "))));
        // Needed because destroying a QLibrary does not unload it. TerminerDLL is not called, as
        // InitialiserDLL never was.
        lib->unload();
        return false;
    }
    Etat().Bibliotheque = std::move(lib);
    Etat().E = e;
    // Runs before Brancher, so that no wizard or hook can reach the library before it is
    // initialised.
    e.Initialiser();
    Brancher();
    return true;
}

// Does nothing when no library is loaded, so it can be called twice, or by ChargerDLLEditeur on a
// first load.
void LibererDLLEditeur()
{
    TEtatDLL& e = Etat();
    if (!e.Bibliotheque)
        return;
    Debrancher();
    // TerminerDLL needs the library still in memory, and the hooks already removed so that nothing
    // calls back into it afterwards.
    e.E.Terminer();
    e.E = TPointsEntree();
    e.Bibliotheque->unload();
    e.Bibliotheque.reset();
}

bool Charge()
{
    return Etat().Bibliotheque != nullptr;
}

QList<TEntreeMenu> EntreesMenu(const QString& Liste)
{
    QList<TEntreeMenu> r;
    if (Liste.isEmpty())
        return r;
    static const QStringList touches = {QStringLiteral("F3"), QStringLiteral("F4"), QStringLiteral("F5"),
                                        QStringLiteral("F6"), QStringLiteral("F7"), QStringLiteral("F8"),
                                        QStringLiteral("F9"), QStringLiteral("F11"), QStringLiteral("F12")};
    const QStringList entrees = Liste.split(u';');
    // i also counts the empty entries that are skipped: "A;;B" gives A the index 0 and B the index
    // 2, the positions the library expects back in AppelerMenu.
    for (int i = 0; i < entrees.size(); ++i) {
        const QString& e = entrees.at(i);
        if (e.isEmpty())
            continue;
        const qsizetype p = e.indexOf(u':');
        TEntreeMenu m;
        m.Index = i;
        m.Legende = p < 0 ? e : e.left(p);
        const QString touche = p < 0 ? QString() : e.mid(p + 1).trimmed();
        // The match is exact apart from surrounding spaces: " F5" is accepted, "f5" is not. An
        // entry with a refused key stays in the menu without a shortcut.
        if (touches.contains(touche))
            m.Raccourci = QKeySequence::fromString(touche);
        r << m;
    }
    return r;
}

} // namespace LienDLL
