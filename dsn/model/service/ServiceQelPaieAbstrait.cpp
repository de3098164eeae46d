/*
 * Carries what the data service shares whatever its implementation: the text form of its operation
 * table, waiting during long work, the names of the temporary PDF files and the display of
 * finished reports. An edition goes from a name built here to AfficherEditions, which resets the
 * one preview held by the service, queues the files that exist, runs it and empties the queue. The
 * preview is created at the first need and reused, so its state must be set again before each run.
 */
#include "dsn/model/service/ServiceQelPaieAbstrait.h"

#include "dsn/model/valeurs/DatesDsn.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/Exception.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QFileInfo>

TClientPrevisualisation::TClientPrevisualisation(const TSurArchivageGED& SurArchivageGED,
                                                 const TSurRecupKemoGedId& SurRecupKemoGedId,
                                                 const TSurAutoriserGed& SurAutoriserGed)
    : FSurArchivageGED(SurArchivageGED), FSurRecupKemoGedId(SurRecupKemoGedId), FSurAutoriserGed(SurAutoriserGed)
{ }

TParamEdition::TParamEdition(const QString& N, const QString& F, const QString& C, qint32 T)
    : Nom(N), Fichier(F), Criteres(C), _Type(T)
{ }

// A null client selects the run without callbacks. Otherwise the client is read again at each
// display, so it must still exist then.
TServiceQelPaieAbstrait::TServiceQelPaieAbstrait(const TClientPrevisualisation* ClientPrevisualisation)
    : FClientPrevisualisation(ClientPrevisualisation)
{ }

TServiceQelPaieAbstrait::~TServiceQelPaieAbstrait() = default;

// The table dump's rows, expanded from the same table as the declarations.
#define QEL_SERVICE_TEXTE(Nom, Qualificatif, Parametres, Resultat)                                                     \
    TOperationContratService{QString::fromUtf8(Nom), QString::fromUtf8(Qualificatif), QString::fromUtf8(Parametres),   \
                             QString::fromUtf8(Resultat)},
// Each column macro receives the whole grid row, names the columns up to its own and swallows the
// rest in the variadic part. The order of the names must therefore follow the grid's columns
// exactly, since a shift would still compile and give wrong texts.
#define QEL_SERVICE_TEXTE_ParId(C, ParId, ...) QEL_SERVICE_TEXTE(#ParId, "", "Id: Int64", #C)
#define QEL_SERVICE_TEXTE_Fichier(C, ParId, Fichier, ...)                                                              \
    QEL_SERVICE_TEXTE(#Fichier, "", "", "TListeEntiteQelPaie<" #C ">")
#define QEL_SERVICE_TEXTE_ParDsn(C, ParId, Fichier, ParDsn, ...)                                                       \
    QEL_SERVICE_TEXTE(#ParDsn, "", "DsnId: Int64", "TListeEntiteQelPaie<" #C ">")
// Adjacent literals are joined: a parameter column P with class TVersement reads "P: TVersement".
// An empty qualifier column becomes an empty text.
#define QEL_SERVICE_TEXTE_Sauver(C, ParId, Fichier, ParDsn, Sauver, QS, PS, ...)                                       \
    QEL_SERVICE_TEXTE(#Sauver, #QS, #PS ": " #C, "")
#define QEL_SERVICE_TEXTE_Ajouter(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, ...)                     \
    QEL_SERVICE_TEXTE(#Ajouter, #QA, #PA ": " #C, "")
// Names its last column instead of using a variadic part, so a row expanded here must have exactly
// fourteen columns.
#define QEL_SERVICE_TEXTE_Supprimer(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, Supprimer, QR, PR,     \
                                    Texte)                                                                             \
    QEL_SERVICE_TEXTE(#Supprimer, #QR, #PR ": " #C, "")
// Pastes both names: TVersement with Sauver hands QEL_SERVICE_TEXTE_Sauver to
// QEL_GRILLE_TVersement. A new column name needs its own QEL_SERVICE_TEXTE_ macro.
#define QEL_SERVICE_TEXTE_G(C, Colonne) QEL_GRILLE_##C(QEL_SERVICE_TEXTE_##Colonne)
// For operations outside the grids: the texts come ready-made from the row, and the C++ result and
// parameters are ignored.
#define QEL_SERVICE_TEXTE_M(Resultat, Nom, Parametres, TexteParametres, TexteResultat)                                 \
    QEL_SERVICE_TEXTE(#Nom, "", TexteParametres, TexteResultat)

const std::vector<TOperationContratService>& TServiceQelPaieAbstrait::OperationsContrat()
{
    // Filled once, on the first call, so the returned reference stays valid for later callers.
    // Each macro expansion ends with its own comma, which is why the two row macros can follow one
    // another without separators.
    static const std::vector<TOperationContratService> operations{
        QEL_OPERATIONS_SERVICE(QEL_SERVICE_TEXTE_G, QEL_SERVICE_TEXTE_M)};
    return operations;
}

// --- Waits ------------------------------------------------------------------

void TServiceQelPaieAbstrait::Attendre(const QString& Titre, const std::function<void()>& Travail)
{
    TFormAttenteSansProgression::ExecuterAttendre(Travail, Titre, LibelleAttente);
}

void TServiceQelPaieAbstrait::ControlerListeFichiers(const QStringList& ListeFichiers,
                                                     const std::function<void(const QString&)>& ControlerSansAttente)
{
    if (ListeFichiers.isEmpty())
        throw Exception(QStringLiteral("Aucun fichier à contrôler."));
    // A single file takes the ordinary check, without the callback or the wait opened below.
    if (ListeFichiers.size() == 1) {
        ControlerFichierDsn(ListeFichiers.first());
        return;
    }
    // The copy keeps the loop on the files given at the call, even if a check changes the caller's
    // list. The work captures it by reference, so Attendre must not return before the work has
    // ended.
    const QStringList fichiers = ListeFichiers;
    Attendre(TitreControles, [&fichiers, &ControlerSansAttente] {
        for (const QString& f : fichiers)
            ControlerSansAttente(f);
    });
}

// --- Report files -----------------------------------------------------------

namespace {

QString FichierPdf(const QStringList& Parties)
{
    return TQelGestionFichier::CreerFichierTemporaire(Parties, QStringLiteral(".pdf"), true);
}

QString DateTexte(TDateTime D)
{
    return DateVersChaineDsn(D, FormatDsnDate);
}

} // namespace

QString TServiceQelPaieAbstrait::FichierEditionErreursDsn(qint64 DsnId)
{
    return FichierPdf({QStringLiteral("ErreursDsn"), QString::number(DsnId)});
}

QString TServiceQelPaieAbstrait::FichierEditionFichierDsn(const QString& FichierDSN)
{
    // The DSN file's own name, ".dsn" read as ".pdf"; no extension added.
    QString nom = QFileInfo(FichierDSN).fileName();
    nom.replace(QStringLiteral(".dsn"), QStringLiteral(".pdf"));
    return TQelGestionFichier::CreerFichierTemporaire(nom, true);
}

QString TServiceQelPaieAbstrait::FichierEditionSyntheseDsn(qint64 DsnId)
{
    return FichierPdf({QStringLiteral("SyntheseDsn"), QString::number(DsnId)});
}

QString TServiceQelPaieAbstrait::FichierEditionCotisations(const QString& Prefixe, const TEtablissement& Etablissement,
                                                           TDateTime DateDeb, TDateTime DateFin, const QString& Champ,
                                                           TTypeCaisse TypeCaisse)
{
    // Establishment, period, field and fund type are all parts of the name, so editions that
    // differ in one of them ask for different names.
    return FichierPdf({Prefixe, Etablissement.Code(), DateTexte(DateDeb), DateTexte(DateFin), Champ,
                       TCaisse::TypeCaisseToLibelle(TypeCaisse)});
}

QString TServiceQelPaieAbstrait::FichierEditionRemunerationAnnuelle(const TEtablissement& Etablissement,
                                                                    qint64 SalarieId, qint32 Annee)
{
    // One ready-made part rather than several: year 2024, establishment E1 and employee 7 give
    // "Remunerations_annuelles_2024_E1_7".
    return FichierPdf(
        {QStringLiteral("Remunerations_annuelles_%1_%2_%3").arg(Annee).arg(Etablissement.Code()).arg(SalarieId)});
}

QString TServiceQelPaieAbstrait::FichierEditionVersementsOPS(qint64 DsnId)
{
    return FichierPdf({QStringLiteral("Avis_Paiements"), QString::number(DsnId)});
}

QString TServiceQelPaieAbstrait::FichierEditionPrelevementALaSource(const TEtablissement& Etablissement,
                                                                    TDateTime DateDeb, TDateTime DateFin,
                                                                    const QString& Champ)
{
    return FichierPdf({QStringLiteral("Prelevement_A_La_Source"), Etablissement.Code(), DateTexte(DateDeb),
                       DateTexte(DateFin), Champ});
}

QString TServiceQelPaieAbstrait::FichierEditionHonoraires(qint64 DsnId)
{
    return FichierPdf({QStringLiteral("Honoraires"), QString::number(DsnId)});
}

QString TServiceQelPaieAbstrait::FichierEditionXmlActivitePartielle(const QString& FichierXml)
{
    // Drops only the last extension: "a.b.xml" gives "a.b".
    return FichierPdf({QFileInfo(FichierXml).completeBaseName()});
}

// --- Preview ----------------------------------------------------------------

IPrevisualisationDsn& TServiceQelPaieAbstrait::GetComPrevisualisation()
{
    // The factory is consulted only while no preview is held; one registered later does not
    // replace the preview already in use.
    if (!FComPrevisualisation)
        FComPrevisualisation = CreerPrevisualisationDsn();
    return *FComPrevisualisation;
}

void TServiceQelPaieAbstrait::ReinitialiserPrevisualisation()
{
    // The preview is the same object from one edition to the next, so reports left by a run that
    // raised are removed here, before anything is queued.
    IPrevisualisationDsn& p = GetComPrevisualisation();
    p.ViderListeEtats();
    p.SetRepTemporaire(RepertoireTemporaire());
    p.SetCleRegistre(CleChoixEtats);
}

void TServiceQelPaieAbstrait::AfficherEdition(const QString& Libelle, const QString& NomFichier,
                                              const QString& Criteres, qint32 TypeEdition)
{
    // The explicit QList selects the overload that does the work, with one report and no
    // splitting.
    AfficherEditions(QList<TParamEdition>{TParamEdition(Libelle, NomFichier, Criteres, TypeEdition)}, false);
}

void TServiceQelPaieAbstrait::AfficherEditions(const std::vector<TParamEdition>& Editions, bool EclaterDansGed)
{
    AfficherEditions(QList<TParamEdition>(Editions.begin(), Editions.end()), EclaterDansGed);
}

void TServiceQelPaieAbstrait::AfficherEditions(const QList<TParamEdition>& Editions, bool EclaterDansGed)
{
    ReinitialiserPrevisualisation();
    IPrevisualisationDsn& p = GetComPrevisualisation();
    // A path that is not a file is left out, and the run goes ahead even when nothing was queued.
    for (const TParamEdition& e : Editions)
        // A link counts when its target is a file.
        if (QFileInfo(e.Fichier).isFile())
            p.AjouterEtat(e.Nom, e.Fichier, e.Criteres, e._Type);
    // The client's callbacks are lent for this run only; without a client, the preview runs with
    // those it holds itself.
    if (FClientPrevisualisation != nullptr)
        p.Executer(true, EclaterDansGed, FClientPrevisualisation->FSurArchivageGED,
                   FClientPrevisualisation->FSurRecupKemoGedId, FClientPrevisualisation->FSurAutoriserGed);
    else
        p.Executer(true);
    // Reached only when the run did not raise; the reset at the next display covers the other
    // case.
    p.ViderListeEtats();
}
