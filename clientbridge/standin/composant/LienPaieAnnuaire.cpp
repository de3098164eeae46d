/*
 * Gives the bridge a link object to the payroll side of the directory, and a value object for a
 * firm's payroll parameters. Declarer binds the names callers use to the methods of TLienPaieNet.
 * Connect sets the structure file and opens the session, then SetCodeDossier chooses a client
 * file; the members that work on that file go through SurDossier, which reads its row again on
 * each call. The database work is passed as a lambda to Session.Connecte together with a default
 * answer. Refusals are recorded with Session.Echec and read back through errMsg, so a default
 * answer alone doesn't tell why a call failed.
 */
#include "clientbridge/standin/composant/LienPaieAnnuaire.h"

#include "bridge/runtime/DeclarationTypeNet.h"
#include "bridge/runtime/TypesSysteme.h"
#include "clientbridge/standin/annuaire/NoeudsGed.h"
#include "clientbridge/standin/composant/DocumentGedNet.h"
#include "clientbridge/standin/composant/SessionAnnuaire.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "data/engines/mysql/QELStructureBase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

#include <openssl/crypto.h>

using namespace Qt::StringLiterals;

namespace {

// These names serve twice: as the properties declared on the parameters type and as the column
// names looked up in the PARAM_PAIE row. A name added here becomes a readable and writable
// property without other code, provided that the table has a column of that name.
const QStringList ColonnesParametres = {u"AdresseServeurCommuns"_s, u"AdresseServeurDossiers"_s,
                                        u"AdresseServiceCalcul"_s, u"VersionParametrage"_s, u"VersionService"_s};

// The payroll parameters of a firm, as the component hands them: a plain
// value object the program may also make and fill itself (writing a property
// changes the object only, never the directory).
class TParametresPaieNet : public TObjetNet
{
public:
    // The empty form is for objects the program makes itself, the other wraps the row read by
    // RecupererParametres. That row comes from a SELECT *, so it may hold more columns than
    // ColonnesParametres exposes.
    TParametresPaieNet() = default;
    explicit TParametresPaieNet(TLigneAnnuaire Ligne) : FLigne(std::move(Ligne)) { }
    QString NomTypeNet() const override { return LienPaieAnnuaire::TypeParametres; }
    const TLigneAnnuaire& Ligne() const { return FLigne; }
    void Definir(const QString& Colonne, const QString& Valeur) { FLigne.Definir(Colonne, Valeur); }

private:
    TLigneAnnuaire FLigne;
};

// Reads the whole structure file as lines without their endings, for CreerOuMajBase. It throws
// when the file can't be opened, and an empty file gives an empty list.
QStringList LignesStructurePaie(const QString& Chemin)
{
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw Exception(u"Fichier de structure de la base de paie introuvable : %1"_s.arg(fichier.fileName()));
    QStringList lignes = QString::fromLatin1(fichier.readAll()).split(u'\n');
    // The carriage returns must go before the trailing empty lines are looked for, since a line
    // holding only "\r" isn't empty. For example "a\r\nb\r\n" splits into "a\r", "b\r" and "", and
    // ends as "a", "b".
    for (QString& ligne : lignes)
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
    while (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

// Takes the number after the first colon, so "Version : 42" gives 42. Trimming also removes the
// line ending that readLine leaves in TVersionStructure::Lire. Text that isn't a whole number, or
// a line without a colon, gives 0 and no error.
int Version(const QString& PremiereLigne)
{
    return PremiereLigne.section(u':', 1).trimmed().toInt();
}

// The version of the program's structure file, from its first line alone:
// what an up-to-date base is checked against at every opening of a client
// file. The file is named by the settings at the login and read again only
// when its date or size changed, so that a check costs one stat.
class TVersionStructure
{
public:
    // No file has the size -1, so the next Lire is bound to read the file, even if the new path
    // has the same date and size as the old one.
    void Definir(const QString& Chemin)
    {
        FChemin = Chemin;
        FTaille = -1;
    }
    const QString& Chemin() const { return FChemin; }
    int Lire()
    {
        // A new QFileInfo is made on each call because such an object keeps what it has read about
        // the file; one held as a field could go on reporting the old size and date.
        const QFileInfo info(FChemin);
        if (!info.isFile())
            throw Exception(u"Fichier de structure de la base de paie introuvable : %1"_s.arg(FChemin));
        if (info.size() != FTaille || info.lastModified() != FDate) {
            QFile fichier(FChemin);
            if (!fichier.open(QIODevice::ReadOnly))
                throw Exception(u"Fichier de structure de la base de paie illisible : %1"_s.arg(FChemin));
            FVersion = Version(QString::fromLatin1(fichier.readLine()));
            // Size and date are noted only once the version has been read. If the opening throws,
            // the old marks stay and the next call tries again.
            FTaille = info.size();
            FDate = info.lastModified();
        }
        return FVersion;
    }

private:
    QString FChemin;
    qint64 FTaille = -1;
    QDateTime FDate;
    int FVersion = 0;
};

// Makes Document the filing of Fichier, named after it and created now.
void DecrireFichier(TDocumentNet& Document, const QString& Fichier, const QString& Origine)
{
    Document.Definir(u"Fichier"_s, Fichier);
    Document.Definir(u"DocNom"_s, QFileInfo(Fichier).fileName());
    Document.Definir(u"Origine"_s, Origine);
    // Year to minute without separators: 5 March 2024 at 14:07 gives "202403051407". In this
    // format MM is the month and mm the minutes.
    Document.Definir(u"DateCreation"_s, QDateTime::currentDateTime().toString(u"yyyyMMddHHmm"_s));
}

// Compares two texts by their UTF-8 bytes in a time that doesn't depend on where they first
// differ. The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from
// both sides; texts of different lengths are unequal at once.
bool MemeTexte(const QString& A, const QString& B)
{
    const QByteArray a = A.toUtf8();
    const QByteArray b = B.toUtf8();
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// The object a caller holds from Connect to Deconnect. CodeDossier and ServeurDossier describe the
// same chosen file and must change together: SetCodeDossier sets both, Connect and Deconnect empty
// both. An empty CodeDossier means that no file is chosen.
class TLienPaieNet : public TObjetNet
{
public:
    QString NomTypeNet() const override { return LienPaieAnnuaire::TypeLien; }
    TSessionAnnuaire Session;
    QString CodeDossier;
    // The chosen file's client-file server (empty: the directory's), read
    // at the selection.
    QString ServeurDossier;
    TVersionStructure Structure;

    // A member on the chosen client file: without one, Defaut and the
    // error; Corps(base, the file's row).
    template <class R, class F>
    R SurDossier(const QString& Membre, const QStringList& Arguments, R Defaut, F Corps)
    {
        return Session.Connecte(Membre, Arguments, Defaut, [&](TBaseAnnuaire& B) -> R {
            // The row is read anew rather than kept from SetCodeDossier, so each call works with
            // the file's present firm and visibility. An empty code and a file that is no longer
            // visible both end in an empty row, hence in the same error below.
            const TLigneAnnuaire dossier =
                CodeDossier.isEmpty() ? TLigneAnnuaire() : Session.LigneDossierVisible(CodeDossier);
            if (dossier.EstVide()) {
                Session.Echec(u"Aucun dossier n'est choisi (SetCodeDossier)."_s);
                return Defaut;
            }
            return Corps(B, dossier);
        });
    }

    // The node of the firm's plan that plays the part Special.
    static qint64 NoeudSpecial(TBaseAnnuaire& B, const QString& Cabinet, const QString& Special)
    {
        // When several nodes carry the same part, the lowest id wins, so repeated calls agree on
        // one node. Callers take 0 to mean that the firm has none.
        return B
            .Ligne(u"SELECT KEMOGED_ID FROM GED_NOEUD WHERE SOC_CODE = %1 AND SPECIAL = %2 ORDER BY KEMOGED_ID "
                   "LIMIT 1"_s.arg(B.Litteral(Cabinet), B.Litteral(Special)))
            .Entier64(u"KEMOGED_ID"_s);
    }
    // Same search as NoeudSpecial, but a missing node is also recorded as the session's error. The
    // caller still has to test for 0 before using the id.
    qint64 NoeudSpecialExige(TBaseAnnuaire& B, const QString& Cabinet, const QString& Special)
    {
        const qint64 noeud = NoeudSpecial(B, Cabinet, Special);
        if (noeud == 0)
            Session.Echec(u"Le plan de classement du cabinet %1 n'a pas de noeud %2."_s.arg(Cabinet, Special));
        return noeud;
    }

    // Common body of the three RecupererKemoged members, which differ only by the name traced and
    // the part looked for. The node id is handed over as text, and a missing node gives an empty
    // string rather than "0".
    QString LireNoeud(const QString& Membre, const QString& Special)
    {
        return SurDossier(Membre, {}, QString(), [&](TBaseAnnuaire& B, const TLigneAnnuaire& Dossier) {
            const qint64 noeud = NoeudSpecialExige(B, Dossier.Texte(u"SOC_CODE"_s), Special);
            return noeud == 0 ? QString() : QString::number(noeud);
        });
    }

    // The DSN's files waiting to be deposited go to the deposit history;
    // its return reports, filed elsewhere, stay where they are.
    void DeplacerDsn(qint32 DsnId)
    {
        // The method returns nothing, so the boolean of SurDossier is dropped here. Callers learn
        // of a failure through the session's error.
        SurDossier(u"DeplacerFichierDsnDansHistoDepot"_s, {QString::number(DsnId)}, false,
                   [&](TBaseAnnuaire& B, const TLigneAnnuaire& Dossier) {
                       const QString cabinet = Dossier.Texte(u"SOC_CODE"_s);
                       const qint64 attente = NoeudSpecialExige(B, cabinet, NoeudsGed::DsnADeposer);
                       // The second search is skipped when the first one failed, so the error
                       // keeps naming the first missing node. After this line, histo == 0 covers
                       // both cases.
                       const qint64 histo = attente == 0 ? 0 : NoeudSpecialExige(B, cabinet, NoeudsGed::DsnHistoDepot);
                       if (histo == 0)
                           return false;
                       // The documents to move are those of the chosen file, still on the waiting
                       // node, that carry the DSN's id as a criterion. The condition on the
                       // waiting node is what leaves the DSN's documents on other nodes alone, and
                       // makes a second call for the same DSN find nothing. The values follow the
                       // order of the question marks: target node, file, present node, criterion
                       // code, criterion value.
                       const qint64 deplaces = B.Connexion().ExecuterParametree(
                           u"UPDATE GED_DOCUMENT d SET d.KEMOGED_ID = ? WHERE d.ADR_CODE = ? AND d.KEMOGED_ID = ? "
                           "AND EXISTS (SELECT 1 FROM GED_CRITERE c WHERE c.DAA_ID = d.DAA_ID AND c.CODE = ? "
                           "AND c.VALEUR = ?)"_s,
                           {histo, CodeDossier, attente, LienPaieAnnuaire::CritereDsnId, QString::number(DsnId)});
                       if (deplaces == 0)
                           Session.Echec(u"Aucun fichier de la DSN %1 n'attend son dépôt."_s.arg(DsnId));
                       return deplaces > 0;
                   });
    }

    // Models: one document per level, owner (the client file's adrid),
    // identifier and contract (0 for none), filed for the owner's file on
    // its firm's default node. The owner is the chosen file, or for a firm
    // model the file linked to the firm, which must be of a visible firm.
    struct TCleModele
    {
        QString Niveau;
        // Callers of SurModele leave this at 0; the real value is filled in from the row of the
        // owner's file before the key reaches a query.
        qint64 AdrId = 0;
        QString Identifiant;
        qint32 Contrat = 0;
    };

    // Levels are compared exactly, case included, so "dossier" is refused. Checking them here
    // keeps SauverModele from storing a model under a level no reader would accept.
    bool NiveauConnu(const QString& Niveau)
    {
        if (Niveau == u"DOSSIER" || Niveau == u"CABINET")
            return true;
        Session.Echec(u"Niveau de modèle inconnu : \"%1\"."_s.arg(Niveau));
        return false;
    }

    // Finds the model's owner, then gives Corps the owner's row and a completed copy of the key.
    // The firm id is an optional because its presence, not its value, chooses the route: without
    // it the chosen file is the owner, and with it, even if it is 0, the file is looked up by
    // adrid and SetCodeDossier isn't needed.
    template <class R, class F>
    R SurModele(const QString& Membre, const QStringList& Arguments, R Defaut, const TCleModele& Cle,
                std::optional<qint64> AdrIdCabinet, F Corps)
    {
        const auto corps = [&](TBaseAnnuaire& B, const TLigneAnnuaire& Dossier) -> R {
            if (!NiveauConnu(Cle.Niveau))
                return Defaut;
            // Cle is const and belongs to the caller, so the owner's id goes into a copy. Corps
            // must use this copy: with the original key it would look for adrid 0.
            TCleModele cle = Cle;
            cle.AdrId = Dossier.Entier64(u"adrid"_s);
            return Corps(B, Dossier, cle);
        };
        if (!AdrIdCabinet)
            return SurDossier(Membre, Arguments, Defaut, corps);
        return Session.Connecte(Membre, Arguments, Defaut, [&](TBaseAnnuaire& B) -> R {
            // FiltreCabinets is set right after the column name, so it has to bring its own
            // comparison operator. It limits the firms whose file may be reached through an adrid
            // the caller supplies.
            const TLigneAnnuaire dossier = B.Ligne(u"SELECT * FROM DOSSIER WHERE adrid = %1 AND SOC_CODE %2"_s.arg(
                QString::number(*AdrIdCabinet), Session.FiltreCabinets()));
            if (dossier.EstVide()) {
                Session.Echec(u"Aucun dossier lié au cabinet d'identifiant %1."_s.arg(*AdrIdCabinet));
                return Defaut;
            }
            return corps(B, dossier);
        });
    }

    // The inner join makes a model whose document is gone read as no model at all. The row holds
    // the document's columns, which is why it can be passed as it is to LireDocumentGed and
    // SupprimerDocumentGed.
    static TLigneAnnuaire LigneModele(TBaseAnnuaire& B, const TCleModele& Cle)
    {
        return B.Ligne(u"SELECT m.DAA_ID, d.* FROM MODELE_PAIE m JOIN GED_DOCUMENT d ON d.DAA_ID = m.DAA_ID "
                       "WHERE m.NIVEAU = %1 AND m.ADRID = %2 AND m.IDENTIFIANT = %3 AND m.CTT_ID = %4"_s.arg(
                           B.Litteral(Cle.Niveau), QString::number(Cle.AdrId), B.Litteral(Cle.Identifiant),
                           QString::number(Cle.Contrat)));
    }

    PD LireModele(const QString& Membre, const TCleModele& Cle, std::optional<qint64> AdrIdCabinet = {})
    {
        return SurModele(Membre, {Cle.Identifiant}, PD(), Cle, AdrIdCabinet,
                         [&](TBaseAnnuaire& B, const TLigneAnnuaire&, const TCleModele& C) -> PD {
                             const TLigneAnnuaire ligne = LigneModele(B, C);
                             // A model that was never filed is no error: the answer is null and no
                             // message is recorded. An unknown level or a missing owner also gives
                             // null, but with a message.
                             return ligne.EstVide() ? PD() : LireDocumentGed(B, ligne);
                         });
    }

    // The new model is filed before the old one goes, so that a failure
    // leaves the model that was there.
    void SauverModele(const QString& Membre, const TCleModele& Cle, const QString& Fichier,
                      std::optional<qint64> AdrIdCabinet = {})
    {
        SurModele(
            Membre, {Cle.Identifiant, Fichier}, false, Cle, AdrIdCabinet,
            [&](TBaseAnnuaire& B, const TLigneAnnuaire& Dossier, const TCleModele& C) {
                const QString cabinet = Dossier.Texte(u"SOC_CODE"_s);
                // The node is settled before anything is written, so a firm without a default node
                // gets an error and its models stay untouched.
                const qint64 noeud = NoeudParDefautGed(B, cabinet);
                if (noeud == 0) {
                    Session.Echec(u"Le plan de classement du cabinet %1 n'a pas de noeud par défaut."_s.arg(cabinet));
                    return false;
                }
                TDocumentNet document(DocumentGedNet::TypeDocument);
                DecrireFichier(document, Fichier, u"PAIE"_s);
                // The old document has to be looked up before the REPLACE below, because
                // afterwards the same key leads to the new document and the old id can no longer
                // be found.
                const TLigneAnnuaire ancien = LigneModele(B, C);
                // The code comes from the owner's row, not from CodeDossier: for a firm model the
                // owner may be another file than the chosen one, or no file may be chosen.
                const QString code = Dossier.Texte(u"code"_s);
                const qint64 id = ClasserDocumentGed(B, code, Session.Collaborateur(), document, noeud);
                try {
                    B.Connexion().ExecuterParametree(
                        u"REPLACE INTO MODELE_PAIE (NIVEAU, ADRID, IDENTIFIANT, CTT_ID, DAA_ID) "
                        "VALUES (?, ?, ?, ?, ?)"_s,
                        {C.Niveau, C.AdrId, C.Identifiant, C.Contrat, id});
                } catch (...) {
                    // The new document is already filed but no model points to it. It is deleted
                    // again before the exception goes on, so that failed attempts don't pile up
                    // documents.
                    SupprimerDocumentGed(B, B.Ligne(u"SELECT * FROM GED_DOCUMENT WHERE DAA_ID = %1"_s.arg(id)));
                    throw;
                }
                if (!ancien.EstVide())
                    SupprimerDocumentGed(B, ancien);
                return true;
            });
    }

    // The contract ids (criterion CTTQELPAIE) of the chosen file's documents
    // that the filter finds, in the order of their first document.
    std::shared_ptr<TTableauChainesNet> ContratsDesDocuments(const PD& Filtre)
    {
        // The grouping gives each contract once, placed by its lowest document id. If documents
        // 10, 11 and 12 carry contracts 7, 5 and 7, the answer is 7, 5. The filter's query is used
        // as the subquery of an IN, so it must select a single column, the document id.
        return SurDossier(u"GetDocumentsCritereCTTQELPAIE"_s, {}, std::shared_ptr<TTableauChainesNet>(),
                          [&](TBaseAnnuaire& B, const TLigneAnnuaire&) {
                              QStringList contrats;
                              for (const TLigneAnnuaire& l :
                                   B.Lignes(u"SELECT c.VALEUR FROM GED_CRITERE c WHERE c.CODE = %1 AND c.DAA_ID IN "
                                            "(%2) GROUP BY c.VALEUR ORDER BY MIN(c.DAA_ID)"_s.arg(
                                                B.Litteral(LienPaieAnnuaire::CritereContrat),
                                                RequeteFiltreGed(B, Filtre.get(), QString(), CodeDossier))))
                                  contrats << l.Texte(u"VALEUR"_s);
                              return std::make_shared<TTableauChainesNet>(contrats);
                          });
    }

    // The ids of the chosen file's documents of one contract that the
    // filter finds, ascending.
    std::shared_ptr<TTableauChainesNet> DocumentsDuContrat(const PD& Filtre, qint32 IdContrat)
    {
        return SurDossier(u"GetDocumentDaaIdAvecCritereCTTQELPAIE"_s, {QString::number(IdContrat)},
                          std::shared_ptr<TTableauChainesNet>(), [&](TBaseAnnuaire& B, const TLigneAnnuaire&) {
                              // The contract is added to a separate filter so that the object the
                              // caller passed isn't altered. Only the caller's criteria are taken
                              // over, and without a filter the contract is the sole criterion.
                              TDocumentNet filtre(DocumentGedNet::TypeFiltre);
                              if (Filtre)
                                  filtre.Criteres = Filtre->Criteres;
                              filtre.Criteres.append({LienPaieAnnuaire::CritereContrat, QString::number(IdContrat)});
                              QStringList ids;
                              for (const TLigneAnnuaire& l :
                                   B.Lignes(RequeteFiltreGed(B, &filtre, QString(), CodeDossier)))
                                  ids << l.Texte(u"DAA_ID"_s);
                              return std::make_shared<TTableauChainesNet>(ids);
                          });
    }

    // The outside document service's documents of an establishment wait in
    // the folder <DossierQuenby>/<idEtab>/: each file not yet filed there is
    // filed under node planClass of the firm's plan (criterion ETAB), and
    // named on one line of the answer. No folder: no document.
    QString Telecharger(qint32 IdEtab, qint32 PlanClass)
    {
        return SurDossier(
            u"TelechargerDocumentsEtabQuenby"_s, {QString::number(IdEtab), QString::number(PlanClass)}, QString(),
            [&](TBaseAnnuaire& B, const TLigneAnnuaire& Dossier) -> QString {
                const QString cabinet = Dossier.Texte(u"SOC_CODE"_s);
                // The node id comes from the caller, so it is checked against the chosen file's
                // firm first. Otherwise documents could be filed in another firm's plan.
                if (B.Ligne(u"SELECT KEMOGED_ID FROM GED_NOEUD WHERE KEMOGED_ID = %1 AND SOC_CODE = %2"_s.arg(
                                QString::number(PlanClass), B.Litteral(cabinet)))
                        .EstVide()) {
                    Session.Echec(u"Noeud de classement inconnu : %1"_s.arg(PlanClass));
                    return QString();
                }
                const QDir source(QDir(ReglagesAnnuaire::DossierQuenby()).filePath(QString::number(IdEtab)));
                QStringList lignes;
                // A missing folder gives an empty list here, so the loop doesn't run and the
                // answer is an empty string without an error. Sorting by name keeps the answer's
                // lines in a stable order.
                for (const QFileInfo& f : source.entryInfoList(QDir::Files, QDir::Name)) {
                    // A file counts as filed when its name is already present for this client
                    // file, node and origin; content isn't compared. With a.pdf filed earlier and
                    // a.pdf and b.pdf in the folder, only b.pdf is filed and named. The same files
                    // asked for under another node are filed there too.
                    const bool deja =
                        !B.Ligne(u"SELECT DAA_ID FROM GED_DOCUMENT WHERE ADR_CODE = %1 AND KEMOGED_ID = %2 AND "
                                 "ORIGINE = %3 AND DOC_NOM = %4"_s.arg(
                                     B.Litteral(CodeDossier), QString::number(PlanClass),
                                     B.Litteral(LienPaieAnnuaire::OrigineQuenby), B.Litteral(f.fileName())))
                             .EstVide();
                    if (deja)
                        continue;
                    TDocumentNet document(DocumentGedNet::TypeDocument);
                    DecrireFichier(document, f.filePath(), LienPaieAnnuaire::OrigineQuenby);
                    document.Criteres.append({LienPaieAnnuaire::CritereEtablissement, QString::number(IdEtab)});
                    ClasserDocumentGed(B, CodeDossier, Session.Collaborateur(), document, PlanClass);
                    lignes << f.fileName();
                }
                return lignes.join(u"\r\n"_s);
            });
    }

    // Makes or completes paie_<code> on the firm's client-file server (as
    // read at the selection; the directory's when none is set) from the
    // program's structure file. The version this component last applied is
    // kept in the directory, so an up-to-date base costs that one read.
    bool CreerOuMajBase(const QString& Periode)
    {
        return Session.Connecte(u"creeMajBaseQELPaie"_s, {Periode}, false, [&](TBaseAnnuaire& B) {
            // Four digits, then a month from 01 to 12: "202412" passes, "202413" is refused. An
            // empty period is let through by the test below.
            static const QRegularExpression aaaamm(u"^[0-9]{4}(0[1-9]|1[0-2])$"_s);
            if (CodeDossier.isEmpty()) {
                Session.Echec(u"Aucun dossier n'est choisi (SetCodeDossier)."_s);
                return false;
            }
            if (!Periode.isEmpty() && !aaaamm.match(Periode).hasMatch()) {
                Session.Echec(u"Période incorrecte : \"%1\" (AAAAMM attendu)."_s.arg(Periode));
                return false;
            }
            // The version applied on the file's server: one read.
            const QString base = (u"paie_"_s + CodeDossier).toLower();
            // The effective server is settled once, since it serves both to open the connection
            // and as part of the key in BASE_PAIE. A firm moved to another server thus has no row
            // for it yet, and its base is made there.
            const QString serveur = ServeurDossier.isEmpty() ? B.Serveur() : ServeurDossier;
            const TLigneAnnuaire lue =
                B.Ligne(u"SELECT VERSION FROM BASE_PAIE WHERE SERVEUR = %1 AND NOM_BASE = %2"_s.arg(B.Litteral(serveur),
                                                                                                    B.Litteral(base)));
            // The test is for equality, so a structure file with a lower version than the one
            // applied also leads to a new run. With 42 recorded and 42 in the file the method ends
            // here, without connecting to the client-file server.
            if (!lue.EstVide() && lue.Entier(u"VERSION"_s) == Structure.Lire())
                return true;
            const QStringList lignes = LignesStructurePaie(Structure.Chemin());
            // The version recorded is taken from the very lines that are applied, not from
            // Structure, so the two agree even if the file changed in between. value(0) gives an
            // empty text for an empty file, hence version 0.
            const int version = Version(lignes.value(0));
            const std::unique_ptr<TQELConnexionMySQL> cnx = TBaseAnnuaire::ConnexionServeur(serveur);
            QELStructureBase::CreerOuCompleter(*cnx, base, lignes);
            // Recorded only after the structure has been applied. If CreerOuCompleter throws, the
            // old version stays in BASE_PAIE and the next call starts the work again.
            B.Connexion().ExecuterParametree(u"REPLACE INTO BASE_PAIE (SERVEUR, NOM_BASE, VERSION) VALUES (?, ?, ?)"_s,
                                             {serveur, base, version});
            return true;
        });
    }

    // The outside document service's token: accepted when the settings list
    // it, then recorded encrypted as the firm parameter TOKEN_QUENBY of the
    // console's supervisor base, where the firm's token form reads it. The
    // token is never traced.
    bool ValiderToken(const QString& Token)
    {
        // The mask stands in the argument list in place of the token.
        return Session.Connecte(u"ValiderTokenAsync"_s, {TSessionAnnuaire::Masque}, false, [&](TBaseAnnuaire& B) {
            bool valide = false;
            // The loop goes through the whole list even after a match, and MemeTexte stands left
            // of the || so that it runs for each entry. Swapping the operands would skip the
            // comparisons after a match and make the time depend on its place in the list.
            for (const QString& accepte : ReglagesAnnuaire::TokensQuenby())
                valide = MemeTexte(accepte, Token.trimmed()) || valide;
            if (!valide) {
                Session.Echec(u"Token refusé par le service documentaire."_s);
                return false;
            }
            static const QRegularExpression identifiant(u"^[A-Za-z0-9_]+$"_s);
            const QString base = ReglagesAnnuaire::BaseSuperviseur();
            // A base name can't be bound as a parameter and goes into the SQL text between
            // backquotes, so only letters, digits and underscores are accepted. A wrong name is a
            // fault of the settings, not of the caller, and so throws instead of answering false.
            if (!identifiant.match(base).hasMatch())
                throw Exception(u"Nom de la base du superviseur incorrect : \"%1\"."_s.arg(base));
            B.Connexion().ExecuterParametree(
                u"REPLACE INTO `%1`.PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('TOKEN_QUENBY', ?)"_s.arg(base),
                {ReglagesComposantClient::CrypterTokenQuenby(Token.trimmed())});
            return true;
        });
    }
};

} // namespace

void LienPaieAnnuaire::Declarer(TComposantNet& Composant)
{
    using L = TLienPaieNet;
    using PP = std::shared_ptr<TParametresPaieNet>;
    // The strings are the names callers use and must stay as they are, whatever the C++ methods
    // are called. Methode binds a method directly; Fonction takes a lambda where arguments have to
    // be rearranged or several steps combined.
    TDeclarationTypeNet<L>(Composant.AjouterType(TypeLien))
        .Constructeur([] { return std::make_shared<L>(); })
        .Propriete<QString>(u"errMsg"_s, [](L& O) { return O.Session.Erreur(); })
        .Propriete<QString>(u"errMsgComplet"_s, [](L& O) { return O.Session.ErreurComplete(); })
        .Propriete<bool>(u"estConnecte"_s, [](L& O) { return O.Session.EstConnecte(); })
        .Fonction<void(QString, QString, QString, QString, QString)>(
            u"Connect"_s,
            [](L& O, const QString& Serveur, const QString& Base, const QString& Utilisateur, const QString& Mdp,
               const QString& Environnement) {
                // The call is traced with the mask in the password's place. Note that Connecter
                // takes user and password first, unlike the order in which Connect receives them.
                O.Session.Tracer(u"Connect"_s, {Serveur, Base, Utilisateur, TSessionAnnuaire::Masque, Environnement});
                // The former choice is dropped before the login, so a failed or different login
                // can't leave a file chosen under the previous session.
                O.CodeDossier.clear();
                O.ServeurDossier.clear();
                O.Structure.Definir(ReglagesAnnuaire::FichierStructurePaie());
                O.Session.Connecter(Utilisateur, Mdp, Serveur, Base);
            })
        .Fonction<void()>(u"Deconnect"_s,
                          [](L& O) {
                              O.CodeDossier.clear();
                              O.ServeurDossier.clear();
                              O.Session.Deconnecter();
                          })
        .Fonction<void()>(u"SupprimerConnexionsEnAttente"_s, [](L&) {})
        .Fonction<bool(QString)>(
            u"SetCodeDossier"_s,
            [](L& O, const QString& Code) {
                const TLigneAnnuaire dossier =
                    O.Session.Connecte(u"SetCodeDossier"_s, {Code}, TLigneAnnuaire(), [&](TBaseAnnuaire& B) {
                        // The left join keeps a file whose firm has no payroll parameters; its
                        // server then comes back empty. TRIM makes a server made only of spaces
                        // count as empty too, so CreerOuMajBase falls back to the directory's.
                        return B.Ligne(u"SELECT d.SOC_CODE, TRIM(p.AdresseServeurDossiers) AS SERVEUR FROM DOSSIER d "
                                       "LEFT JOIN PARAM_PAIE p ON p.SOC_CODE = d.SOC_CODE WHERE d.code = %1 AND "
                                       "d.SOC_CODE %2"_s.arg(B.Litteral(Code), O.Session.FiltreCabinets()));
                    });
                const bool trouve = !dossier.Texte(u"SOC_CODE"_s).isEmpty();
                // An empty row may also come from a failure inside Connecte. An error already
                // recorded is kept, and "unknown file" is reported only when there is none.
                if (!trouve && O.Session.Erreur().isEmpty())
                    O.Session.Echec(u"Dossier inconnu : %1"_s.arg(Code));
                // A failed choice also clears the previous one, so later calls are refused instead
                // of working on the file chosen before.
                O.CodeDossier = trouve ? Code : QString();
                O.ServeurDossier = dossier.Texte(u"SERVEUR"_s);
                return trouve;
            })
        .Fonction<QString()>(
            u"RecupererKemogedidRetoursCRMs"_s,
            [](L& O) { return O.LireNoeud(u"RecupererKemogedidRetoursCRMs"_s, NoeudsGed::RetoursCrm); })
        .Fonction<QString()>(
            u"RecupererKemogedIdDSNADeposer"_s,
            [](L& O) { return O.LireNoeud(u"RecupererKemogedIdDSNADeposer"_s, NoeudsGed::DsnADeposer); })
        .Fonction<QString()>(
            u"RecupererKemogedIdDSNHistoDepot"_s,
            [](L& O) { return O.LireNoeud(u"RecupererKemogedIdDSNHistoDepot"_s, NoeudsGed::DsnHistoDepot); })
        .Methode(u"DeplacerFichierDsnDansHistoDepot"_s, &L::DeplacerDsn)
        .Fonction<PD(QString, QString)>(
            u"RecupererModeleDossier"_s,
            [](L& O, const QString& Identifiant, const QString& Niveau) {
                // The fields go in the order of TCleModele: level, owner, identifier, contract.
                // The first 0 is the owner that SurModele fills in, the last one means no
                // contract.
                return O.LireModele(u"RecupererModeleDossier"_s, {Niveau, 0, Identifiant, 0});
            })
        .Fonction<PD(qint32, QString, QString)>(
            u"RecupererModeleCabinet"_s,
            [](L& O, qint32 AdrId, const QString& Identifiant, const QString& Niveau) {
                // AdrId is passed apart from the key; its presence makes SurModele look up the
                // firm's linked file instead of the chosen one.
                return O.LireModele(u"RecupererModeleCabinet"_s, {Niveau, 0, Identifiant, 0}, AdrId);
            })
        .Fonction<PD(QString, qint32, QString)>(
            u"RecupererModeleContrat"_s,
            [](L& O, const QString& Identifiant, qint32 Contrat, const QString& Niveau) {
                return O.LireModele(u"RecupererModeleContrat"_s, {Niveau, 0, Identifiant, Contrat});
            })
        .Fonction<void(QString, QString, QString)>(
            u"SauverModeleDossier"_s,
            [](L& O, const QString& Identifiant, const QString& Fichier, const QString& Niveau) {
                O.SauverModele(u"SauverModeleDossier"_s, {Niveau, 0, Identifiant, 0}, Fichier);
            })
        .Fonction<void(qint32, QString, QString, QString)>(
            u"SauverModeleCabinet"_s,
            [](L& O, qint32 AdrId, const QString& Identifiant, const QString& Fichier, const QString& Niveau) {
                O.SauverModele(u"SauverModeleCabinet"_s, {Niveau, 0, Identifiant, 0}, Fichier, AdrId);
            })
        .Fonction<void(QString, QString, qint32, QString)>(
            u"SauverModeleContrat"_s,
            [](L& O, const QString& Identifiant, const QString& Fichier, qint32 Contrat, const QString& Niveau) {
                O.SauverModele(u"SauverModeleContrat"_s, {Niveau, 0, Identifiant, Contrat}, Fichier);
            })
        .Methode(u"GetDocumentsCritereCTTQELPAIE"_s, &L::ContratsDesDocuments)
        .Methode(u"GetDocumentDaaIdAvecCritereCTTQELPAIE"_s, &L::DocumentsDuContrat)
        .Methode(u"TelechargerDocumentsEtabQuenby"_s, &L::Telecharger)
        .Methode(u"ValiderTokenAsync"_s, &L::ValiderToken)
        .Methode(u"creeMajBaseQELPaie"_s, &L::CreerOuMajBase)
        // The payroll bases' structure file is the program's own.
        .Fonction<QString(QString, QString)>(
            u"RecupererFichierStructDalBasePaie"_s,
            [](L& O, const QString& Serveur, const QString& Base) {
                // The answer doesn't depend on Serveur or Base: it is the path from the settings,
                // the same setting that Connect gives to Structure.
                return O.Session.Connecte(u"RecupererFichierStructDalBasePaie"_s, {Serveur, Base}, QString(),
                                          [&](TBaseAnnuaire&) { return ReglagesAnnuaire::FichierStructurePaie(); });
            })
        // No access profile is kept by this directory: none.
        .Fonction<QString(QString)>(u"RecupererProfilAcces"_s,
                                    [](L& O, const QString& Code) {
                                        return O.Session.Connecte(u"RecupererProfilAcces"_s, {Code}, QString(),
                                                                  [](TBaseAnnuaire&) { return QString(); });
                                    })
        .Fonction<PP(QString)>(u"RecupererParametres"_s, [](L& O, const QString& Cabinet) {
            // A firm the session may not see and a firm without a row both give null and, below,
            // the same message, so the caller can't tell them apart. As in SetCodeDossier, an
            // error already recorded isn't replaced.
            PP parametres = O.Session.Connecte(u"RecupererParametres"_s, {Cabinet}, PP(), [&](TBaseAnnuaire& B) {
                if (!O.Session.VoitCabinet(Cabinet))
                    return PP();
                const TLigneAnnuaire ligne =
                    B.Ligne(u"SELECT * FROM PARAM_PAIE WHERE SOC_CODE = %1"_s.arg(B.Litteral(Cabinet)));
                return ligne.EstVide() ? PP() : std::make_shared<TParametresPaieNet>(ligne);
            });
            if (!parametres && O.Session.Erreur().isEmpty())
                O.Session.Echec(u"Aucun paramètre de paie pour le cabinet %1."_s.arg(Cabinet));
            return parametres;
        });
    TDeclarationTypeNet<TParametresPaieNet> parametres(Composant.AjouterType(TypeParametres));
    parametres.Constructeur([] { return std::make_shared<TParametresPaieNet>(); });
    // Each accessor keeps its own copy of the name, because it is called long after the loop has
    // ended; a reference to nom wouldn't be tied to this property's name by then.
    for (const QString& nom : ColonnesParametres)
        parametres.Propriete<QString>(
            nom, [nom](TParametresPaieNet& O) { return O.Ligne().Texte(nom); },
            [nom](TParametresPaieNet& O, const QString& Valeur) { O.Definir(nom, Valeur); });
}
