/*
 * Turns the user's choice of summary reports into report files, then into the texts and
 * attachments of the mail that sends them. The choice is meant to be checked first, since the
 * build does not test the order of the months itself. The build asks the service for the reports
 * one after another and sorts the outcome into monthly reports, period reports and missing ones,
 * so one failure does not cost the others. The months are handled as indexes into a list that
 * starts in December of the previous year, and the same conversion serves the list's texts and the
 * build.
 */
#include "dsn/screens/editions/EditionsSyntheseDsn.h"

#include "foundation/runtime/Exception.h"

#include <functional>

namespace {

const QString FinLigne = QStringLiteral("\r\n");

// Only the year and month of the date count, and leap years are respected: 1 February 2024 gives
// 29 February 2024.
TDateTime DernierJour(TDateTime PremierDuMois)
{
    int a = 0, m = 0, j = 0;
    DecodeDate(PremierDuMois, a, m, j);
    return EncodeDate(a, m, DaysInAMonth(a, m));
}

// Runs one report: its title first (so that a failure can name it), then
// the service; a failure of either is kept and the build goes on.
void Ajouter(QList<TParamEdition>& Liste, QList<TEditionManquante>& Manquantes, const std::function<QString()>& Titre,
             const std::function<QString()>& Editer)
{
    // Declared outside the try so that the handler can still read it. It stays empty when
    // composing the title is what failed.
    QString titre;
    try {
        titre = Titre();
        // The service runs before anything is appended, so a failed report leaves no entry in
        // Liste.
        Liste.append(TParamEdition(titre, Editer(), QString(), 0));
    } catch (const std::exception& e) {
        Manquantes.append({titre, MessageDe(e)});
    }
}

} // namespace

bool TChoixEditionsSynthese::UneSection() const
{
    for (const bool s : Sections)
        if (s)
            return true;
    return false;
}

// Leaves out 1, 9, 10, 12 and 14, which have their own choices in Construire. Adding one of them
// here would produce its total twice when both are ticked.
const QList<TTypeCaisse>& TEditionsSyntheseDsn::TypesTotalisationAutre()
{
    static const QList<TTypeCaisse> types{2, 3, 4, 5, 6, 7, 8, 11, 13, 15, 16, 17, 18, 19, 20, 21};
    return types;
}

// Shares no type with TypesDetailAutres, so ticking both details never makes the same report
// twice.
const QList<TTypeCaisse>& TEditionsSyntheseDsn::TypesDetailRetraite()
{
    static const QList<TTypeCaisse> types{1, 16, 17, 18, 19, 20, 21};
    return types;
}

// Leaves out 12, which DetailMSA covers, and 14, which has no report per employee in Construire.
const QList<TTypeCaisse>& TEditionsSyntheseDsn::TypesDetailAutres()
{
    static const QList<TTypeCaisse> types{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15};
    return types;
}

TDateTime TEditionsSyntheseDsn::PremierMoisListe(TDateTime DateMois)
{
    int a = 0, m = 0, j = 0;
    DecodeDate(DateMois, a, m, j);
    // Any date of 2024 gives 1 December 2023, so a January declaration still has an earlier month
    // to offer.
    return EncodeDate(a - 1, 12, 1);
}

TDateTime TEditionsSyntheseDsn::MoisDeIndex(TDateTime DateMois, int Index)
{
    int a = 0, m = 0, j = 0;
    DecodeDate(PremierMoisListe(DateMois), a, m, j);
    // Counts months from year 0 with January as 0, so that the year's end needs no special case.
    // For May 2024 and index 2: 2023 * 12 + 11 + 2 = 24289, which divides back into year 2024 and
    // remainder 1, hence February 2024. Index 0 gives December 2023 itself.
    const int mois = a * 12 + (m - 1) + Index;
    return EncodeDate(mois / 12, mois % 12 + 1, 1);
}

// A text's position in the result is the index MoisDeIndex expects, so the list must not be sorted
// or filtered. For May 2024 it holds six months, December 2023 to May 2024.
QStringList TEditionsSyntheseDsn::TextesMois(TDateTime DateMois)
{
    QStringList textes;
    for (int i = 0;; ++i) {
        const TDateTime mois = MoisDeIndex(DateMois, i);
        // The months grow by one at each turn, so this ends the loop. The declaration's own month
        // is still included, as its first day is not later than DateMois.
        if (mois > DateMois)
            break;
        textes.append(FormatDateTime(QStringLiteral("mmmm yyyy"), mois));
    }
    return textes;
}

QString TEditionsSyntheseDsn::VerifierSelection(const TChoixEditionsSynthese& C)
{
    // Totals and details are the reports that cover a period. They are kept apart from the monthly
    // ones because only they use the two month indexes.
    const bool totalisation = C.TotalisationURSSAFCumul || C.TotalisationURSSAFDetail || C.TotalisationMsa
        || C.TotalisationOC || C.TotalisationAA || C.TotalisationDGFiP || C.TotalisationAutre;
    const bool detail = C.DetailMSA || C.DetailRetraite || C.EditionPas || C.DetailAutres;
    if (!totalisation && !detail && !C.UneSection() && !C.VersementsOPS && !C.Honoraires)
        return MessageAucuneSelection;
    // Equal indexes are valid and mean a single month. With monthly reports alone the indexes are
    // not looked at.
    if ((totalisation || detail) && C.IndexFin < C.IndexDebut)
        return MessageOrdreMois;
    // An empty text means the choice can be built.
    return {};
}

TEditionsConstruites TEditionsSyntheseDsn::Construire(TServiceQelPaieAbstrait& S, const TChoixEditionsSynthese& C)
{
    TEditionsConstruites r;
    const QString mois = FormatDateTime(QStringLiteral("mm/yyyy"), C.DateMois);
    const qint64 id = C.DsnId;

    // Monthly reports.
    auto mensuelle = [&](const QString& Nom, const std::function<QString()>& Editer) {
        // The lambdas here capture by reference, which holds because Ajouter runs them before it
        // returns. They must not be stored for later.
        Ajouter(
            r.Mensuelles, r.Manquantes, [&]() -> QString { return Nom + QStringLiteral(" - ") + mois; }, Editer);
    };
    if (C.VersementsOPS)
        mensuelle(QStringLiteral("Avis de paiements"), [&] { return S.CreerEditionVersementsOPS(id); });
    if (C.Honoraires)
        mensuelle(QStringLiteral("Honoraires"), [&] { return S.CreerEditionHonoraires(id); });
    if (C.UneSection()) {
        const auto& s = C.Sections;
        mensuelle(QStringLiteral("Synthèse de la DSN"), [&] {
            // The flags are passed by position and are all booleans, so a change of order would
            // compile and silently print the wrong sections.
            return S.CreerEditionSyntheseDsn(id, s[SecVersement], s[SecRemuneration], s[SecRevenuNet], s[SecPrime],
                                             s[SecActivite], s[SecAutreRevenu], s[SecBaseAssujettie],
                                             s[SecCompltBaseAssujettie], s[SecCotisationIndiv], s[SecDeclarationAT],
                                             s[SecAutreSuspContrat], s[SecEntree], s[SecSortie], s[SecChangIndiv],
                                             s[SecChangContrat]);
        });
    }

    // Period reports.
    const TDateTime debut = MoisDeIndex(C.DateMois, C.IndexDebut);
    // Both bounds are first days of a month, and the service receives them as such. The last day
    // is worked out for the title alone: for May 2024, indexes 1 and 3 pass 1 January and 1 March,
    // while the title runs to 31 March.
    const TDateTime fin = MoisDeIndex(C.DateMois, C.IndexFin);
    const QString periode = QStringLiteral(" du ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), debut)
        + QStringLiteral(" au ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), DernierJour(fin));
    // Called from inside the service lambdas, not once up front: a missing establishment is then
    // recorded against each period report, with its title, and the monthly reports are still
    // delivered.
    const auto etablissement = [&]() -> const TEtablissement& {
        if (!C.Etablissement)
            throw Exception(QStringLiteral("L'établissement de la déclaration est introuvable."));
        return *C.Etablissement;
    };
    // The name is a function so that it is worked out inside Ajouter's try. A label lookup that
    // throws becomes a missing report instead of ending the build.
    auto pourPeriode = [&](const std::function<QString()>& Nom, const std::function<QString()>& Editer) {
        Ajouter(
            r.Periode, r.Manquantes, [&]() -> QString { return Nom() + periode; }, Editer);
    };
    auto total = [&](TTypeCaisse Type, const QString& Nom) {
        pourPeriode([&]() -> QString { return Nom; },
                    [&] { return S.CreerEditionTotalCotisations(etablissement(), debut, fin, C.Champ, Type); });
    };
    auto parSalarie = [&](TTypeCaisse Type) {
        pourPeriode(
            [&]() -> QString {
                return QStringLiteral("Cotisations par salarié - ") + TCaisse::TypeCaisseToLibelle(Type);
            },
            [&] {
                return S.CreerEditionCotisationsParSalarie(etablissement(), debut, fin, C.Champ, Type, C.TriParNom);
            });
    };
    const QString totalisation = QStringLiteral("Totalisation de cotisations - ");
    // The cumulative and the detailed URSSAF reports use the same type, 14, and differ by the
    // service method called.
    if (C.TotalisationURSSAFCumul)
        total(14, QStringLiteral("Bordereau URSSAF cumulé"));
    if (C.TotalisationURSSAFDetail)
        pourPeriode([] { return QStringLiteral("Bordereau URSSAF détaillé"); },
                    [&] { return S.CreerEditionDetailCotisations(etablissement(), debut, fin, C.Champ, 14); });
    if (C.TotalisationOC)
        total(9, totalisation + QStringLiteral("Organismes complémentaires"));
    if (C.TotalisationMsa)
        total(12, totalisation + QStringLiteral("MSA"));
    if (C.TotalisationAA)
        total(1, totalisation + QStringLiteral("AGIRC-ARRCO"));
    if (C.TotalisationDGFiP)
        total(10, totalisation + QStringLiteral("DGFiP"));
    // Does not use total, which takes a finished name: the label would then be looked up outside
    // Ajouter's try, and a failure would stop the whole build.
    if (C.TotalisationAutre)
        for (const TTypeCaisse t : TypesTotalisationAutre())
            pourPeriode([&]() -> QString { return totalisation + TCaisse::TypeCaisseToLibelle(t); },
                        [&] { return S.CreerEditionTotalCotisations(etablissement(), debut, fin, C.Champ, t); });
    if (C.DetailMSA)
        parSalarie(12);
    if (C.DetailRetraite)
        for (const TTypeCaisse t : TypesDetailRetraite())
            parSalarie(t);
    if (C.EditionPas)
        pourPeriode(
            [] { return QStringLiteral("Prélèvement à la source"); },
            [&] { return S.CreerEditionPrelevementALaSource(etablissement(), debut, fin, C.Champ, C.TriParNom); });
    if (C.DetailAutres)
        for (const TTypeCaisse t : TypesDetailAutres())
            parSalarie(t);
    // Nothing is raised for the reports that failed, so the caller has to read Manquantes to learn
    // of them.
    return r;
}

QString TEditionsSyntheseDsn::TexteMail(const TChoixEditionsSynthese& C, const TEditionsConstruites& E)
{
    QString texte = QStringLiteral("Madame, Monsieur,") + FinLigne + FinLigne
        + QStringLiteral("Nous vous prions de bien vouloir trouver ci-joint, ");
    const auto lignes = [&](const QList<TParamEdition>& Editions) {
        for (const TParamEdition& e : Editions)
            texte += QStringLiteral("  - ") + e.Nom + FinLigne;
    };
    // Stays empty without period reports, so the comparison further down then always finds a
    // difference and the monthly heading is written.
    QString introPeriode;
    if (!E.Periode.isEmpty()) {
        introPeriode = QStringLiteral("les éditions suivantes relatives ")
            + (C.IndexDebut == C.IndexFin
                   ? QString(QStringLiteral("au mois de ") + C.TexteDebut)
                   : QString(QStringLiteral("à la période de ") + C.TexteDebut + QStringLiteral(" à ") + C.TexteFin))
            + QStringLiteral(" : ") + FinLigne;
        texte += introPeriode;
        lignes(E.Periode);
    }
    if (!E.Mensuelles.isEmpty()) {
        const QString introMois = QStringLiteral("les éditions suivantes relatives au mois de ")
            + FormatDateTime(QStringLiteral("mmmm yyyy"), C.DateMois) + QStringLiteral(" : ") + FinLigne;
        // When the period is the declaration's month alone and TexteDebut is written the same way,
        // both headings are identical. The monthly reports then continue the first list instead of
        // repeating it.
        if (introMois != introPeriode) {
            // The linking words make sense only after a first list. Without one, the heading
            // directly follows the opening sentence.
            if (!E.Periode.isEmpty())
                texte += FinLigne + QStringLiteral("Ainsi que ");
            texte += introMois;
        }
        lignes(E.Mensuelles);
    }
    texte +=
        FinLigne + QStringLiteral("En vous souhaitant bonne réception,") + FinLigne + QStringLiteral("Cordialement.");
    return texte;
}

// Takes the files in the order Toutes gives. A report that failed has no entry there and so no
// attachment.
QStringList TEditionsSyntheseDsn::PiecesJointes(const TEditionsConstruites& E)
{
    QStringList fichiers;
    for (const TParamEdition& e : E.Toutes())
        fichiers.append(e.Fichier);
    return fichiers;
}

QString TEditionsSyntheseDsn::MessageManquantes(const QList<TEditionManquante>& Manquantes)
{
    // The plural also serves an empty list and would announce 0 reports, so the text is meant for
    // at least one failure.
    QString texte = Manquantes.size() == 1
        ? QStringLiteral("Une édition n'a pas pu être créée :")
        : QStringLiteral("%1 éditions n'ont pas pu être créées :").arg(Manquantes.size());
    // An empty title comes from a report whose title could not be composed, and gets a placeholder
    // so that its line stays readable.
    for (const TEditionManquante& m : Manquantes)
        texte += QStringLiteral("\n- ") + (m.Titre.isEmpty() ? QStringLiteral("(sans titre)") : m.Titre)
            + QStringLiteral(" : ") + m.Message;
    return texte;
}
