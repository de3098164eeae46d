/*
 * Checks a tree of blocks against the rubric definitions and value lists of one phase. The
 * constructor loads both into hash tables, and the checks then work from memory. Controler and
 * ErreursFichier walk the tree through Parcourir, which gives each block to ControlerBloc; from
 * there each filled rubric goes to ControlerValeur and the block itself to ControlerTotaux.
 * Messages are collected in a TSortie, which can cap how many are kept while it counts them all.
 */
#include "dsn/bridge/standin/controle/ReglesControleDsn.h"

#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/fichier/StructureFichierDsn.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"
#include "dsn/bridge/standin/regles/ReglesDsn.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The rules' own revision, raised with every change of what they check.
constexpr int RevisionRegles = 1;

// The usage letter's rank in DsnControle.Usage for a nature; -1 for none.
int RangUsage(const QString& Nature)
{
    // "04" and "07" share rank 2 and so read the same usage. A nature missing from the map gives
    // -1, which ControlerBloc takes as no usage to check.
    static const QHash<QString, int> rangs{{QStringLiteral("01"), 0}, {QStringLiteral("02"), 1},
                                           {QStringLiteral("04"), 2}, {QStringLiteral("07"), 2},
                                           {QStringLiteral("05"), 3}, {QStringLiteral("06"), 4}};
    return rangs.value(Nature.trimmed(), -1);
}

// The two usages ControlerBloc acts on; with any other value the rubric may be present or absent.
// The numbers must stay those TEntiteNet::Usage returns.
enum TUsage
{
    Obligatoire = 0,
    Interdit = 2
};

QString AvecLibelle(const QString& Rubrique, const QString& Lib)
{
    return Lib.trimmed().isEmpty() ? Rubrique : Rubrique + QStringLiteral(" (") + Lib.trimmed() + u')';
}

QString Valeur(const TAccesDonneesDsn::TEntite& E, QStringView Propriete)
{
    return E->Valeur(Propriete).toString();
}

// Read in the C locale, so that "12.50" means the same whatever the machine's settings. Ok tells a
// text that is no number from a real 0.
double Montant(const QString& Texte, bool* Ok = nullptr)
{
    return QLocale::c().toDouble(Texte.trimmed(), Ok);
}

// Searched from the end because Parcourir appends blocks on its way down: the first match is the
// nearest ancestor. Null when no block above has that name.
const TBlocControle* Ancetre(const QList<const TBlocControle*>& Parents, QStringView Bloc)
{
    for (auto it = Parents.crbegin(); it != Parents.crend(); ++it)
        if ((*it)->Bloc == Bloc)
            return *it;
    return nullptr;
}

} // namespace

int TReglesControleDsn::VersionControleur(int Phase)
{
    if (Phase < 1 || Phase > 3)
        throw EExceptionNet(QStringLiteral("System.ArgumentOutOfRangeException"),
                            QStringLiteral("L'outil de contrôle ne connaît pas la phase %1 de la norme.").arg(Phase));
    // Phase 3 with revision 1 gives 301. The versions of two phases stay apart as long as the
    // revision stays below 100.
    return Phase * 100 + RevisionRegles;
}

TReglesControleDsn::TReglesControleDsn(TAccesDonneesDsn& Acces, int Phase) : FPhase(Phase)
{
    // Called for its exception alone: an unknown phase is refused before anything is read.
    VersionControleur(Phase);
    const TTableDsn& controles = *TablesBaseDsn::Table(u"DsnControle");
    for (const TAccesDonneesDsn::TEntite& e :
         Acces.LirePar(controles, {{controles.Colonne(u"Phase"), QVariant::fromValue(qint32(Phase))}})) {
        TDefinition d;
        // Trimmed before its length is tested. "S21.G00.30.001" has 14 characters, and its first
        // 10, "S21.G00.30", are the block it is filed under.
        d.Segment = Valeur(e, u"Segment").trimmed();
        d.Lib = Valeur(e, u"Lib");
        d.Usage = Valeur(e, u"Usage");
        d.Nature = Valeur(e, u"Nature").trimmed().toUpper();
        d.Datatype = Valeur(e, u"Datatype").trimmed();
        d.LgMin = Valeur(e, u"LgMin").toInt();
        d.LgMax = Valeur(e, u"LgMax").toInt();
        // Only a rubric path names a rubric; a definition of anything else
        // never matches a block.
        if (d.Segment.size() == 14)
            FDefinitions[d.Segment.left(10)].push_back(std::move(d));
    }
    // LirePar returns rows by id, and the stable sort keeps that order between two definitions of
    // the same rubric.
    for (auto it = FDefinitions.begin(); it != FDefinitions.end(); ++it)
        std::stable_sort(it->begin(), it->end(),
                         [](const TDefinition& A, const TDefinition& B) { return A.Segment < B.Segment; });
    const TTableDsn& listes = *TablesBaseDsn::Table(u"ListeDsn");
    for (const TAccesDonneesDsn::TEntite& e :
         Acces.LirePar(listes, {{listes.Colonne(u"Phase"), QVariant::fromValue(qint32(Phase))}}))
        FListes[Valeur(e, u"Datatype").trimmed()].insert(Valeur(e, u"Valeur").trimmed());
}

QList<TMessageControle> TReglesControleDsn::Controler(const TBlocControle& Racine, const QString& Nature) const
{
    QList<TMessageControle> messages;
    // The largest qsizetype as cap means no message is dropped here.
    TSortie sortie{messages, std::numeric_limits<qsizetype>::max()};
    QList<const TBlocControle*> parents;
    Parcourir(Racine, parents, RangUsage(Nature), sortie);
    return messages;
}

void TReglesControleDsn::ErreursFichier(const TBlocControle& Racine, TErreursBornees& Erreurs) const
{
    QString nature;
    // The nature comes from the S20.G00.05 block directly under the root, the last one if there
    // are several. Without it the nature stays empty, its rank is -1 and usages go unchecked,
    // while the other rules still run.
    for (const TBlocControle& b : Racine.Enfants)
        if (b.Bloc == u"S20.G00.05")
            nature = b.Valeur(QStringLiteral("S20.G00.05.001"));
    QList<TMessageControle> messages;
    TSortie sortie{messages, Erreurs.Place()};
    QList<const TBlocControle*> parents;
    Parcourir(Racine, parents, RangUsage(nature), sortie);
    for (const TMessageControle& m : messages)
        Erreurs.Ajouter(QStringLiteral("Ligne %1 : %2").arg(m.Ligne + 1).arg(m.Msg));
    // Total also counts what the cap kept out. If Place() gives 10 and 25 errors are found, 10
    // lines are added above and 15 are only counted here.
    Erreurs.Compter(sortie.Total - messages.size());
}

// Depth first, each block before its children. A block joins Parents only after its own check, so
// the list holds strictly what lies above the block being checked. The final removeLast restores
// it for the next sibling; without it Ancetre could find a block of another branch.
void TReglesControleDsn::Parcourir(const TBlocControle& Bloc, QList<const TBlocControle*>& Parents, int Usage,
                                   TSortie& Sortie) const
{
    ControlerBloc(Bloc, Parents, Usage, Sortie);
    Parents.append(&Bloc);
    for (const TBlocControle& enfant : Bloc.Enfants)
        Parcourir(enfant, Parents, Usage, Sortie);
    Parents.removeLast();
}

void TReglesControleDsn::ControlerBloc(const TBlocControle& Bloc, const QList<const TBlocControle*>& Parents, int Usage,
                                       TSortie& Sortie) const
{
    const auto message = [&](const QString& Rubrique, const QString& Texte) {
        Sortie.append({Rubrique, Bloc.CibleDe(Rubrique), Erreur, Texte, Bloc.LigneDe(Rubrique)});
    };
    // Stands in for a block without definitions: the first loop then does nothing, and the block's
    // values are still checked by the second.
    const std::vector<TDefinition> aucune;
    const auto trouvees = FDefinitions.constFind(Bloc.Bloc);
    const std::vector<TDefinition>& definitions = trouvees == FDefinitions.constEnd() ? aucune : *trouvees;
    QSet<QString> definies;
    for (const TDefinition& d : definitions) {
        definies.insert(d.Segment);
        const QString valeur = Bloc.Valeur(d.Segment);
        // -1 equals neither Obligatoire nor Interdit, so a nature without rank gives no usage
        // message but its values are checked all the same.
        const int usage = Usage < 0 ? -1 : TEntiteNet::Usage(d.Usage, Usage);
        if (valeur.isEmpty()) {
            if (usage == Obligatoire)
                message(d.Segment, QStringLiteral("La rubrique %1 est obligatoire pour cette nature de déclaration.")
                                       .arg(AvecLibelle(d.Segment, d.Lib)));
            continue;
        }
        // A forbidden rubric goes on to the value checks, so it can get this message and others
        // about its content.
        if (usage == Interdit)
            message(d.Segment, QStringLiteral("La rubrique %1 est interdite pour cette nature de déclaration.")
                                   .arg(AvecLibelle(d.Segment, d.Lib)));
        ControlerValeur(Bloc, d.Segment, valeur, &d, Parents, Sortie);
    }
    // Values without a definition are passed with a null D: length, number form and list are
    // skipped, while dates and keys tied to the rubric path are still checked. definies keeps a
    // defined rubric from being checked twice.
    for (auto it = Bloc.Valeurs.cbegin(); it != Bloc.Valeurs.cend(); ++it)
        if (!definies.contains(it.key()) && !it.value().trimmed().isEmpty())
            ControlerValeur(Bloc, it.key(), it.value().trimmed(), nullptr, Parents, Sortie);
    ControlerTotaux(Bloc, Sortie);
}

// Checks one non-empty value. The rules don't stop one another, so a value can get several
// messages, each carrying the record and line the block gives for the rubric.
void TReglesControleDsn::ControlerValeur(const TBlocControle& Bloc, const QString& Rubrique, const QString& Valeur,
                                         const TDefinition* D, const QList<const TBlocControle*>& Parents,
                                         TSortie& Sortie) const
{
    const auto message = [&](const QString& Texte) {
        Sortie.append({Rubrique, Bloc.CibleDe(Rubrique), Erreur, Texte, Bloc.LigneDe(Rubrique)});
    };
    if (D) {
        if (D->LgMin > 0 && Valeur.size() < D->LgMin)
            message(QStringLiteral("La valeur « %1 » de la rubrique %2 doit compter au moins %3 caractères.")
                        .arg(Valeur, Rubrique)
                        .arg(D->LgMin));
        if (D->LgMax > 0 && Valeur.size() > D->LgMax)
            message(QStringLiteral("La valeur « %1 » de la rubrique %2 doit compter au plus %3 caractères.")
                        .arg(Valeur, Rubrique)
                        .arg(D->LgMax));
        // Static, so the pattern is built once. It accepts "12" and "-3.50" and refuses "12,5",
        // ".5" and "+4".
        static const QRegularExpression nombre(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        if (D->Nature == u"N" && !nombre.match(Valeur).hasMatch())
            message(QStringLiteral("La valeur « %1 » de la rubrique %2 n'est pas un nombre.").arg(Valeur, Rubrique));
        if (D->Nature == u"E" && !D->Datatype.isEmpty()) {
            // Codes are compared as exact text: "1" is not found in a list that holds "01".
            const auto liste = FListes.constFind(D->Datatype);
            if (liste != FListes.constEnd() && !liste->contains(Valeur))
                message(QStringLiteral("Le code « %1 » de la rubrique %2 n'appartient pas à la liste %3 de la phase %4.")
                            .arg(Valeur, Rubrique, D->Datatype)
                            .arg(FPhase));
        }
    }
    // The ReglesDsn functions return the reason as text, empty when the value is right; only a
    // non-empty one becomes a message.
    const auto raison = [&](const QString& Erreur) {
        if (!Erreur.isEmpty())
            message(Rubrique + QStringLiteral(" : ") + Erreur);
    };
    const TRubriqueFichierDsn* ecrite = StructureFichierDsn::Rubrique(Rubrique);
    // The month is tested first: a rubric the file writes as a month is held to the month rule
    // even if its definition has nature "D", and is not tested as a full date as well.
    if (ecrite && ecrite->Format == TFormatRubriqueDsn::Mois)
        raison(ReglesDsn::ErreurMois(Valeur));
    else if ((D && D->Nature == u"D") || (ecrite && ecrite->Format == TFormatRubriqueDsn::Date))
        raison(ReglesDsn::ErreurDate(Valeur));
    static const QSet<QString> nirs{QStringLiteral("S21.G00.30.001"), QStringLiteral("S21.G00.31.008")};
    static const QSet<QString> sirens{QStringLiteral("S21.G00.06.001"), QStringLiteral("S10.G00.01.001"),
                                      QStringLiteral("S89.G00.32.001")};
    static const QSet<QString> sirets{QStringLiteral("S21.G00.85.001"), QStringLiteral("S21.G00.40.019"),
                                      QStringLiteral("S21.G00.60.600"), QStringLiteral("S21.G00.20.012")};
    if (nirs.contains(Rubrique))
        raison(ReglesDsn::ErreurNir(Valeur));
    if (sirens.contains(Rubrique))
        raison(ReglesDsn::ErreurSiren(Valeur));
    if (sirets.contains(Rubrique))
        raison(ReglesDsn::ErreurSiret(Valeur));
    // An establishment's SIRET is its company's SIREN and its NIC, the
    // sender's its own SIREN and NIC; a SIREN that is itself wrong has its
    // own message.
    const TBlocControle* porteurSiren = nullptr;
    QString rubriqueSiren;
    if (Rubrique == u"S21.G00.11.001") {
        porteurSiren = Ancetre(Parents, u"S21.G00.06");
        rubriqueSiren = QStringLiteral("S21.G00.06.001");
    } else if (Rubrique == u"S10.G00.01.002") {
        porteurSiren = &Bloc;
        rubriqueSiren = QStringLiteral("S10.G00.01.001");
    }
    // The rubric holds only the NIC: 9 digits of SIREN followed by 5 of NIC make the 14 that
    // ErreurSiret checks. An establishment without a company block above it leaves porteurSiren
    // null and is not checked here.
    if (porteurSiren) {
        const QString siren = porteurSiren->Valeur(rubriqueSiren);
        if (ReglesDsn::ErreurSiren(siren).isEmpty())
            raison(ReglesDsn::ErreurSiret(siren + Valeur));
    }
}

void TReglesControleDsn::ControlerTotaux(const TBlocControle& Bloc, TSortie& Sortie) const
{
    // One total to verify: the block, the rubric of its total, the child block, the rubric summed
    // in it, and the message with the total as %1 and the sum as %2.
    struct TTotal
    {
        const char16_t* Bloc;
        const char16_t* Total;
        const char16_t* Enfant;
        const char16_t* Montant;
        const char16_t* Texte;
    };
    static const TTotal totaux[] = {
        {u"S21.G00.22", u"S21.G00.22.005", u"S21.G00.23", u"S21.G00.23.005",
         u"Le montant total du bordereau (%1) diffère de la somme de ses cotisations agrégées (%2)."},
        {u"S21.G00.20", u"S21.G00.20.005", u"S21.G00.55", u"S21.G00.55.001",
         u"Le montant du versement (%1) diffère de la somme de ses composants (%2)."},
    };
    for (const TTotal& t : totaux) {
        if (Bloc.Bloc != QStringView(t.Bloc))
            continue;
        const QString texteTotal = Bloc.Valeur(QString::fromUtf16(t.Total));
        bool ok = false;
        // An empty or unreadable total is not compared; its absence or its form is a matter for
        // the checks made before.
        const double total = Montant(texteTotal, &ok);
        if (!ok)
            continue;
        double somme = 0;
        int enfants = 0;
        for (const TBlocControle& e : Bloc.Enfants)
            if (e.Bloc == QStringView(t.Enfant)) {
                somme += Montant(e.Valeur(QString::fromUtf16(t.Montant)));
                ++enfants;
            }
        // A total of 150.00 over children of 100.10 and 49.90 passes; with 49.80 the sum is 149.90
        // and a message is added. Without any child of that kind there is nothing to compare.
        if (enfants > 0 && !MontantsEgaux(total, somme))
            Sortie.append({QString::fromUtf16(t.Total), Bloc.CibleId, Erreur,
                           QString::fromUtf16(t.Texte).arg(TexteMontant(total), TexteMontant(somme)),
                           Bloc.LigneDe(QString::fromUtf16(t.Total))});
    }
}

// Whole cents are compared because sums of doubles carry tiny residues: 0.1 + 0.2 is not exactly
// 0.3, yet both give 30.
bool TReglesControleDsn::MontantsEgaux(double A, double B)
{
    return std::llround(A * 100) == std::llround(B * 100);
}

QString TReglesControleDsn::TexteMontant(double Montant)
{
    // Rounded to the cent first, so that no "-0.00" is shown.
    const double cents = std::round(Montant * 100);
    // -0.004 becomes -0.4 cent, rounds to -0, equals 0 and is shown as "0.00"; 12.3 is shown as
    // "12.30".
    return QString::number(cents == 0 ? 0.0 : cents / 100, 'f', 2);
}
