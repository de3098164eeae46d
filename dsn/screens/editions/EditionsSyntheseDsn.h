#pragma once
// What the synthesis editions dialog builds, without its widgets: the month
// lists of a declaration, the reports a choice asks of the data service
// (each one its own PDF file, named and ordered), and the covering text of
// the e-mail that carries them.
//
// The build runs on the wait dialog's worker thread: it reads only the
// plain choice copied from the dialog beforehand (boxes, months, the
// declaration's id, month and field, a copy of its establishment) and calls
// the service. A report that fails is left out of the lists but kept with
// its message, so that the dialog can name every missing report once the
// build is over.

#include "dsn/model/familles/Caisses.h"
#include "dsn/model/familles/Entreprise.h"
#include "dsn/model/service/ServiceQelPaieAbstrait.h"
#include "foundation/runtime/SysUtils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// The fifteen sections of the declaration's synthesis, in the order the
// service takes them.
enum TSectionSynthese
{
    SecVersement,
    SecRemuneration,
    SecRevenuNet,
    SecPrime,
    SecActivite,
    SecAutreRevenu,
    SecBaseAssujettie,
    SecCompltBaseAssujettie,
    SecCotisationIndiv,
    SecDeclarationAT,
    SecAutreSuspContrat,
    SecEntree,
    SecSortie,
    SecChangIndiv,
    SecChangContrat,
    NombreSectionsSynthese
};

// The dialog's choice as a plain value, copied on the GUI thread.
struct TChoixEditionsSynthese
{
    // Period reports: contribution totals...
    bool TotalisationURSSAFCumul = false;
    bool TotalisationURSSAFDetail = false;
    bool TotalisationMsa = false;
    bool TotalisationOC = false;
    bool TotalisationAA = false;
    bool TotalisationDGFiP = false;
    bool TotalisationAutre = false;
    // ...and per-employee contributions and withholding tax.
    bool DetailMSA = false;
    bool DetailRetraite = false;
    bool EditionPas = false;
    bool DetailAutres = false;
    // Monthly reports.
    bool VersementsOPS = false;
    bool Honoraires = false;
    std::array<bool, NombreSectionsSynthese> Sections{};
    // The month indexes of the lists (0 = December of the year before the
    // declaration's) and their texts.
    int IndexDebut = 0;
    int IndexFin = 0;
    QString TexteDebut;
    QString TexteFin;
    bool TriParNom = false;

    // The declaration.
    qint64 DsnId = 0;
    TDateTime DateMois = 0;
    QString Champ;
    // A copy of its establishment (empty when the cache has none).
    std::shared_ptr<const TEtablissement> Etablissement;

    bool UneSection() const;
};

// One report that could not be made: its title (as far as it was built)
// and the service's message.
struct TEditionManquante
{
    QString Titre;
    QString Message;
};

struct TEditionsConstruites
{
    QList<TParamEdition> Periode;
    QList<TParamEdition> Mensuelles;
    QList<TEditionManquante> Manquantes;

    // The period reports followed by the monthly ones.
    QList<TParamEdition> Toutes() const { return Periode + Mensuelles; }
};

class TEditionsSyntheseDsn
{
public:
    TEditionsSyntheseDsn() = delete;

    static inline const QString MessageAucuneSelection = QStringLiteral("Au moins une édition doit être sélectionnée.");
    static inline const QString MessageOrdreMois =
        QStringLiteral("Le mois de début doit être inférieur au mois de fin.");
    static inline const QString MessageRienAImprimer = QStringLiteral("Aucune information à imprimer.");
    static inline const QString SujetMail = QStringLiteral("Editions DSN");

    // The body types of the three per-type lists, in report order.
    static const QList<TTypeCaisse>& TypesTotalisationAutre();
    static const QList<TTypeCaisse>& TypesDetailRetraite();
    static const QList<TTypeCaisse>& TypesDetailAutres();

    // 1 December of the year before DateMois's year: month index 0.
    static TDateTime PremierMoisListe(TDateTime DateMois);
    // The first day of the month Index months after PremierMoisListe.
    static TDateTime MoisDeIndex(TDateTime DateMois, int Index);
    // The month lists' texts ("décembre 2023", ..., DateMois's month).
    static QStringList TextesMois(TDateTime DateMois);

    // The choice's first error, empty when it can be built.
    static QString VerifierSelection(const TChoixEditionsSynthese& Choix);

    // Every chosen report, monthly ones first, each guarded on its own.
    static TEditionsConstruites Construire(TServiceQelPaieAbstrait& Service, const TChoixEditionsSynthese& Choix);

    // The e-mail's text for the reports built, and their files in the order
    // of its lines.
    static QString TexteMail(const TChoixEditionsSynthese& Choix, const TEditionsConstruites& Editions);
    static QStringList PiecesJointes(const TEditionsConstruites& Editions);

    // The warning that names the reports left out, one per line.
    static QString MessageManquantes(const QList<TEditionManquante>& Manquantes);
};
