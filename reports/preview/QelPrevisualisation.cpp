/*
 * Adds filing in the document management and mailing to the generic preview. The constructor hooks
 * this object into the monitor and its dialog; Executer then installs the run's callbacks and lets
 * the base class run. The dialog asks which filing choices to offer, and the output pipeline calls
 * ArchiverDansGed with the written file, which files it whole or state by state. Errors are
 * collected in one list and shown at the end. The criteria and edition types are parallel lists,
 * indexed like NomEtats().
 */
#include "reports/preview/QelPrevisualisation.h"

#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/output/QELMail.h"
#include "reports/output/SignOriel.h"
#include "reports/pdf/QELPDF.h"
#include "reports/preview/FormChoixEtats.h"
#include "ui/dialogs/FormErreurs.h"

#include <QScopeGuard>

#include <map>
#include <optional>

namespace {

// The node read as a signed 64-bit integer; none when it is not one.
std::optional<qint64> LireNoeud(const QString& Texte)
{
    // Blank or partly numeric text fails: " 42 " gives 42, while "" and "12a" give none. Callers
    // report none as an error, but pass over 0 or less without a word.
    bool ok = false;
    const qint64 id = Texte.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

TQelPrevisualisation::TQelPrevisualisation(QObject* AOwner) : TPrevisualisationGenerique(AOwner)
{
    // These handlers capture this, so the monitor must not call them once this object is
    // destroyed.
    Moniteur().SurAppelMail = [this](const QString& EMail, const QString& Fichier) {
        EnvoyerEditionParMail(EMail, Fichier);
    };
    Moniteur().SetSurAppelGED(
        [this](const QString& Fichier, TChoixUtilImpressions Choix, bool Certifie, bool AfficherMessage) {
            ArchiverDansGed(Fichier, Choix, Certifie, AfficherMessage);
        });
    TFormChoixEtats& dialogue = Moniteur().FormChoixEtats();
    dialogue.SurAfficher = [this] { AppliquerChoixGed(); };
    NomDocumentDialogue = [nom = static_cast<const INomDocumentEdition*>(&dialogue)] { return nom->NomDocument(); };
}

TQelPrevisualisation::~TQelPrevisualisation() = default;

void TQelPrevisualisation::AjouterEtat(const QString& Libelle, const QString& Etat, int TypeEdition,
                                       const QString& Criteres)
{
    // The three lists must grow together, since ArchiverParEtat uses one index for label, criteria
    // and type.
    TPrevisualisationGenerique::AjouterEtat(Libelle, Etat);
    FListeCriteres << Criteres;
    FListeTypeEdition << TypeEdition;
}

void TQelPrevisualisation::ViderListeEtats()
{
    TPrevisualisationGenerique::ViderListeEtats();
    FListeCriteres.clear();
    FListeTypeEdition.clear();
}

bool TQelPrevisualisation::Executer(bool Afficher)
{
    // The stored callbacks are passed as copies, so the exchange in the other overload can swap
    // them with themselves harmlessly.
    return Executer(Afficher, Moniteur().DissocierLesDocumentsPDF(), SurArchivageGED, SurRecupKemoGedId,
                    SurAutoriserGed);
}

bool TQelPrevisualisation::Executer(bool Afficher, bool EclaterDansGed, TSurArchivageGED Archivage,
                                    TSurRecupKemoGedId RecupKemoGedId, TSurAutoriserGed AutoriserGed)
{
    // This run's callbacks; the stored ones come back whatever happens.
    TSurArchivageGED archivage = std::exchange(SurArchivageGED, std::move(Archivage));
    TSurRecupKemoGedId recup = std::exchange(SurRecupKemoGedId, std::move(RecupKemoGedId));
    TSurAutoriserGed autoriser = std::exchange(SurAutoriserGed, std::move(AutoriserGed));
    // Runs on a normal return and on an exception alike. Only the callbacks are put back here; the
    // split setting given by EclaterDansGed is not.
    const auto retour = qScopeGuard([&] {
        SurArchivageGED = std::move(archivage);
        SurRecupKemoGedId = std::move(recup);
        SurAutoriserGed = std::move(autoriser);
    });
    Moniteur().SetDissocierLesDocumentsPDF(EclaterDansGed);
    // first() needs a non-empty list, hence the test.
    SetTitreEtat(NomEtats().isEmpty() ? QString() : NomEtats().first());
    Moniteur().FormChoixEtats().SetCheminEtats(FCleRegistre);
    SetAutoriserFiligrane(false);
    return TPrevisualisationGenerique::Executer(Afficher);
}

TChoixGedPermis TQelPrevisualisation::ActiverChoixGed() const
{
    TChoixGedPermis permis;
    if (!CallbacksPresents())
        return permis;
    SurAutoriserGed(permis.Automatique, permis.Manuel);
    // Filing is offered as soon as one mode is allowed: with Manuel alone, Ged and Manuel are true
    // and Automatique stays false.
    permis.Ged = permis.Automatique || permis.Manuel;
    return permis;
}

void TQelPrevisualisation::AppliquerChoixGed()
{
    const TChoixGedPermis permis = ActiverChoixGed();
    Moniteur().FormChoixEtats().SetChoixGedPermis(permis.Ged, permis.Automatique, permis.Manuel);
}

bool TQelPrevisualisation::ScellerEtat(const QString& Fichier)
{
    // A failed seal must not stop the filing: the exception is logged, and the false returned
    // makes ArchiverParEtat file the document as not certified.
    try {
        return ScellerDocumentPDF(Fichier, QELPDF::MotDePasseProprietaire(),
                                  Moniteur().FormChoixEtats().MotDePasse().trimmed());
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(QStringLiteral("Scellement de \"%1\" : %2").arg(Fichier, MessageDe(e)));
        return false;
    }
}

QString TQelPrevisualisation::Noeud(int TypeEdition, bool Automatique) const
{
    // Calls the callback unchecked; ArchiverDansGed has tested its presence before either filing
    // path gets here. If the callback leaves the text empty, LireNoeud finds no number and the
    // caller reports an invalid tree.
    QString noeud;
    SurRecupKemoGedId(TypeEdition, Automatique, noeud);
    return noeud;
}

void TQelPrevisualisation::ArchiverParEtat(TChoixUtilImpressions Choix, bool Certifie, QStringList& Erreurs)
{
    TFormPrev& m = Moniteur();
    // The selection as the dialog left it, before printing changes it.
    std::vector<bool> choisis;
    for (int i = 0; i < m.NbEtats(); ++i)
        choisis.push_back(m.ListeImpressionVEQ().ImprimerEtat(i));
    QStringList fichiers;
    // Without the PDFs nothing can be filed, so one error stands for the whole batch.
    if (!ImprimerPDFParEtat(fichiers)) {
        Erreurs << ErreurImpressionPDF;
        return;
    }
    const bool automatique = Choix.Contient(cuiGEDAuto);
    // Nodes already asked for, by edition type: states of types 3, 3 and 5 cost two calls of the
    // callback, not three.
    std::map<int, QString> noeuds;
    // The shortest list sets the bound, so the indexed reads below stay in range; states beyond it
    // are not filed.
    const int nombre = std::min<int>({static_cast<int>(choisis.size()), static_cast<int>(fichiers.size()),
                                      static_cast<int>(FListeTypeEdition.size())});
    for (int i = 0; i < nombre; ++i) {
        if (!choisis[i] || fichiers.at(i).isEmpty())
            continue;
        const int type = FListeTypeEdition.at(i);
        auto it = noeuds.find(type);
        if (it == noeuds.end())
            it = noeuds.emplace(type, Noeud(type, automatique)).first;
        const QString libelle = NomEtats().value(i);
        const std::optional<qint64> id = LireNoeud(it->second);
        // The blank string ends the group of label and message for one state. The loop goes on, so
        // a bad node does not hold back states of other types.
        if (!id) {
            Erreurs << libelle << ErreurArborescence << QString();
            continue;
        }
        if (*id <= 0)
            continue;
        // The run sealed its document; each state's own file is sealed
        // too before it is filed as such.
        const bool certifie = Certifie && ScellerEtat(fichiers.at(i));
        QString erreur;
        // The number is written out again, so the callback receives "42" even if the node was read
        // as " 042 ".
        SurArchivageGED(QString::number(*id), fichiers.at(i), libelle, certifie, FListeCriteres.value(i), erreur);
        if (!erreur.isEmpty())
            Erreurs << libelle << erreur << QString();
    }
}

// Files the whole document under the node of the first state's edition type. The criteria are kept
// only if the first text occurs as often as there are states: "A", "A" gives "A", while "A", "B"
// counts 1 against 2 and gives an empty text.
void TQelPrevisualisation::ArchiverDocument(const QString& Fichier, TChoixUtilImpressions Choix, bool Certifie,
                                            QStringList& Erreurs)
{
    const std::optional<qint64> id = LireNoeud(Noeud(FListeTypeEdition.value(0), Choix.Contient(cuiGEDAuto)));
    if (!id) {
        Erreurs << ErreurArborescence;
        return;
    }
    if (*id <= 0)
        return;
    // The name from the dialog comes first, then the first state's label; value(0) gives an empty
    // text if there are no states.
    QString libelle = NomDocumentDialogue ? NomDocumentDialogue() : QString();
    if (libelle.isEmpty())
        libelle = NomEtats().value(0);
    // Criteria shared by every state, else none.
    const QString criteres =
        FListeCriteres.count(FListeCriteres.value(0)) == FListeCriteres.size() ? FListeCriteres.value(0) : QString();
    QString erreur;
    SurArchivageGED(QString::number(*id), Fichier, libelle, Certifie, criteres, erreur);
    if (!erreur.isEmpty())
        Erreurs << erreur;
}

void TQelPrevisualisation::ArchiverDansGed(const QString& Fichier, TChoixUtilImpressions Choix, bool Certifie,
                                           bool /*AfficherMessage*/)
{
    if (!CallbacksPresents())
        return;
    QStringList erreurs;
    // Same setting that Executer put on the monitor from EclaterDansGed. When split, Fichier is
    // not used: each state gets its own PDF.
    if (Moniteur().DissocierLesDocumentsPDF())
        ArchiverParEtat(Choix, Certifie, erreurs);
    else
        ArchiverDocument(Fichier, Choix, Certifie, erreurs);
    if (!erreurs.isEmpty())
        AfficherListeErreurs(erreurs, false, QString(), QString(), TitreErreurs);
    Moniteur().raise();
    Moniteur().activateWindow();
}

void TQelPrevisualisation::EnvoyerEditionParMail(const QString& Destinataire, const QString& Fichier)
{
    // Read once, so that date and time belong to the same instant even around midnight. In the
    // time format nn is the minutes, mm being the month.
    const TDateTime maintenant = Now();
    TQELMail::EnvoyerMAPI(Destinataire, SujetMail,
                          Format(TexteMail,
                                 {FormatDateTime(QStringLiteral("dd/mm/yyyy"), maintenant),
                                  FormatDateTime(QStringLiteral("hh:nn:ss"), maintenant)}),
                          Fichier);
}
