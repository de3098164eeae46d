// The document store: one classification plan per firm, documents per
// client file with their fields and criteria, their files in the store
// folder (settings). A collaborator works only in a client file he may
// open, and a document of another file reads as none.
#include "clientbridge/standin/composant/DocumentGedNet.h"
#include "clientbridge/standin/composant/ServiceNet.h"
#include "clientbridge/standin/dialogues/DialogueClassementGed.h"
#include "clientbridge/standin/composant/ServicesNet.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "bridge/runtime/TypesSysteme.h"
#include "data/engines/web/CryptageAES.h"
#include "foundation/files/QELChemin.h"
#include "foundation/runtime/Exception.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const QString TypeGed = u"QELOrsaClientCOM.Ged.QELGed"_s;
const QString TypeStockage = u"QELOrsaClientCOM.Ged.QELDocumentStockage"_s;
const QString TypeCritere = u"QELOrsaClientCOM.Ged.QELCritere"_s;
using DocumentGedNet::TypeDocument;
using DocumentGedNet::TypeFiltre;

// The CHIFFRE mark of a file stored encrypted.
const QString MarqueChiffre = u"AES"_s;

// Files stored encrypted: the AES helper of the data layer under the
// setting's pass phrase. The helper's IV is fixed, so a random first block
// keeps two files that start alike from giving the same bytes.
constexpr qsizetype TailleBlocAleatoire = 16;

// Runs Operation with a key made from the setting's pass phrase, read again at each call. Without
// a pass phrase it raises, so a file asked to be encrypted is never stored in clear. The key
// handle is valid only inside Operation: the guard frees it on return and also when Operation
// raises.
QByteArray AppliquerCle(const std::function<QByteArray(HCRYPTKEY)>& Operation)
{
    const QString phrase = ReglagesAnnuaire::CleGed();
    if (phrase.isEmpty())
        throw Exception(u"Clé de chiffrement de la GED absente (réglage %1)."_s.arg(ReglagesAnnuaire::ValeurCleGed));
    HCRYPTPROV contexte = 0;
    HCRYPTKEY cle = 0;
    CryptageAES::CreerCle(phrase, contexte, cle);
    const auto liberer = qScopeGuard([&] { CryptageAES::LibererCle(contexte, cle); });
    return Operation(cle);
}

QByteArray Chiffrer(const QByteArray& Clair)
{
    // Left uninitialized because the next line fills it whole: 16 / 4 = 4 words of 32 bits. The
    // size must stay a multiple of 4, and changing it would make the files already stored
    // unreadable, since Dechiffrer cuts the same number of bytes.
    QByteArray bloc(TailleBlocAleatoire, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bloc.data()), TailleBlocAleatoire / 4);
    // The random block goes through the cipher with the content: a file of 100 bytes enters as
    // 116.
    return AppliquerCle([&](HCRYPTKEY Cle) { return WinCrypt::Chiffrer(Cle, bloc + Clair); });
}

QByteArray Dechiffrer(const QByteArray& Chiffre)
{
    const QByteArray clair = AppliquerCle([&](HCRYPTKEY Cle) { return WinCrypt::Dechiffrer(Cle, Chiffre); });
    // Chiffrer puts 16 bytes before any content, so a shorter result cannot come from it. Exactly
    // 16 bytes is a file that was empty.
    if (clair.size() < TailleBlocAleatoire)
        throw Exception(u"Fichier chiffré illisible."_s);
    return clair.mid(TailleBlocAleatoire);
}

// A date "YYYYMMDD", else an error naming what was given.
QString DateValide(const QString& Date)
{
    // The length is tested as well as the calendar: 20240229 passes, 20230229 does not, as that
    // day does not exist. The fixed width matters to the callers, who compare these dates as text,
    // in C++ and in SQL.
    const QString d = Date.trimmed();
    if (d.size() != 8 || !QDate::fromString(d, u"yyyyMMdd"_s).isValid())
        throw Exception(u"Date invalide (AAAAMMJJ attendu) : %1"_s.arg(Date));
    return d;
}

// The service object behind QELGed. It works on one client file at a time: SetCodeDossier has to
// succeed first, and the members that read or write the base go through Executer, which refuses
// them until then. Besides that file it holds the state of the list calls: AjouterArbo collects
// nodes, RecupererNbListInfoDoc loads their documents into the cursor, and
// RecupererInfoDocDansListe reads the cursor by position. Documents are looked up through Ligne,
// which ties each id to the chosen client file.
class TGedNet : public TServiceNet
{
public:
    QString NomTypeNet() const override { return TypeGed; }

    bool SetCodeDossier(const QString& Code)
    {
        Session.Tracer(u"SetCodeDossier"_s, {Code});
        // Forgotten before the new choice is tried, so that a refused code leaves no client file
        // chosen and later calls fail, where they would otherwise work on the former one. Executer
        // is not used here because it requires a file already chosen.
        FDossier = TLigneAnnuaire();
        const TLigneAnnuaire dossier = Session.ChoisirDossier(Code);
        if (dossier.EstVide())
            return false;
        FDossier = dossier;
        return true;
    }

    // Looks for the node in the plan of the chosen client file's firm only; another firm's node
    // gives the empty text. AjouterAuto relies on this to recognise an unknown node.
    QString Libelle(const QString& Noeud)
    {
        return Executer(u"getLibelleFromKemogedid"_s, {Noeud}, QString(), [&](TBaseAnnuaire& B) {
            return B
                .Ligne(
                    u"SELECT LIBELLE FROM GED_NOEUD WHERE KEMOGED_ID = %1 AND SOC_CODE = %2"_s.arg(Noeud.toLongLong())
                        .arg(B.Litteral(Cabinet())))
                .Texte(u"LIBELLE"_s);
        });
    }

    // Automatic filing: the node given, else the plan's default node, which
    // is written back into the document to file.
    QString AjouterAuto(const QString& Membre, const PD& Document, bool Chiffre)
    {
        return Executer(Membre, {Document ? Document->Texte(u"DocNom"_s) : QString()}, QString(),
                        [&](TBaseAnnuaire& B) -> QString {
                            if (!Document)
                                throw Exception(u"Aucun document à classer."_s);
                            // Empty or non-numeric text converts to 0, which stands for no node
                            // given.
                            qint64 noeud = Document->Texte(u"KemogedId"_s).toLongLong();
                            if (noeud == 0) {
                                noeud = NoeudParDefautGed(B, Cabinet());
                                if (noeud == 0)
                                    throw Exception(u"Le plan de classement n'a pas de noeud par défaut."_s);
                                // Written before the filing, so the caller's document keeps this
                                // node even if the filing then fails.
                                Document->Definir(u"KemogedId"_s, QString::number(noeud));
                            } else if (Libelle(QString::number(noeud)).isEmpty()) {
                                // Libelle passes through Executer again: the check is traced as a
                                // call of its own, and an error inside it also comes back as the
                                // empty text, hence as an unknown node.
                                throw Exception(u"Noeud de classement inconnu : %1"_s.arg(noeud));
                            }
                            // The answer is the new DAA_ID as text; on an error Executer answers
                            // the empty text instead.
                            return QString::number(Classer(B, *Document, noeud, Dossier(), Chiffre));
                        });
    }

    // Filing through the filing window: the node the user chooses (the
    // document's node, or for the semi-automatic filing the plan's default
    // one, proposed), written back into the document to file; "Annuler"
    // files nothing and answers the empty text.
    QString AjouterAvecFenetre(const QString& Membre, const PD& Document, bool Multidossier, bool Proposer)
    {
        return Executer(Membre, {Document ? Document->Texte(u"DocNom"_s) : QString()}, QString(),
                        [&](TBaseAnnuaire& B) -> QString {
                            if (!Document)
                                throw Exception(u"Aucun document à classer."_s);
                            // Widgets need a QApplication. In a process that has only a
                            // QCoreApplication, or none, building the window would abort the
                            // program, so this is raised as an ordinary error first.
                            if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
                                throw Exception(u"Fenêtre de classement impossible : aucune interface graphique."_s);
                            // A node set by the caller comes first. With none, only the
                            // semi-automatic filing falls back on the default node; the manual one
                            // passes 0, as does a firm without a default node.
                            qint64 propose = Document->Texte(u"KemogedId"_s).toLongLong();
                            if (propose == 0 && Proposer)
                                propose = NoeudParDefautGed(B, Cabinet());
                            // By default the window offers just the chosen client file; with
                            // Multidossier the list is rebuilt from the client files of the firms
                            // the session's filter lets through.
                            QList<std::pair<QString, QString>> dossiers{{Dossier(), FDossier.Texte(u"nom"_s)}};
                            if (Multidossier) {
                                dossiers.clear();
                                for (const TLigneAnnuaire& l :
                                     B.Lignes(u"SELECT code, nom FROM DOSSIER WHERE SOC_CODE %1 ORDER BY code"_s.arg(
                                         Session.FiltreCabinets())))
                                    dossiers.append({l.Texte(u"code"_s), l.Texte(u"nom"_s)});
                            }
                            // The plan is fetched through a callback because it depends on the
                            // firm of the client file picked in the window. The callback holds B
                            // by reference, which is valid as the window does not outlive this
                            // call.
                            TDialogueClassementGed fenetre(
                                Document->Texte(u"DocNom"_s), dossiers, Dossier(),
                                [&](const QString& Code) { return Plan(B, CabinetDe(Code)); }, propose);
                            // Accepting without a node counts as cancelling. The recorded message
                            // is what tells the caller why the text is empty.
                            if (fenetre.exec() != QDialog::Accepted || fenetre.Noeud() == 0) {
                                Session.Echec(u"Classement annulé."_s);
                                return QString();
                            }
                            // The list was built by firm, whereas CabinetDe asks the session about
                            // this very client file, so the choice is checked again before
                            // anything is written.
                            if (CabinetDe(fenetre.Dossier()).isEmpty())
                                throw Exception(u"Dossier inconnu ou non autorisé : %1"_s.arg(fenetre.Dossier()));
                            Document->Definir(u"KemogedId"_s, QString::number(fenetre.Noeud()));
                            // The window never files encrypted. The document goes to the client
                            // file picked, which may differ from the chosen one; its id is then
                            // found by getDocument only after SetCodeDossier selects that other
                            // file.
                            return QString::number(Classer(B, *Document, fenetre.Noeud(), fenetre.Dossier(), false));
                        });
    }

    // Finds the year whose first and last days enclose the date, both ends included. If several
    // do, the one that starts latest is taken. No match is an error, not a silent empty answer.
    QString CodeExercice(const QString& Date)
    {
        return Executer(u"getCodeExerciceFromDate"_s, {Date}, QString(), [&](TBaseAnnuaire& B) {
            const QString jour = DateValide(Date);
            const QString code =
                B.Ligne(u"SELECT code FROM EXERCICE WHERE adrid = %1 AND dateDebut <= %2 AND dateFin >= %2 "
                        "ORDER BY dateDebut DESC LIMIT 1"_s.arg(AdrId())
                            .arg(B.Litteral(jour)))
                    .Texte(u"code"_s);
            if (code.isEmpty())
                throw Exception(u"Aucun exercice du dossier %1 ne contient le %2."_s.arg(Dossier(), jour));
            return code;
        });
    }

    // A new financial year, coded by the year of its end, following the
    // last one that ends before it; it may not overlap another.
    QString CreerExercice(const QString& Fin, const QString& Debut)
    {
        return Executer(u"creerExercice"_s, {Fin, Debut}, QString(), [&](TBaseAnnuaire& B) {
            const QString fin = DateValide(Fin);
            const QString debut = DateValide(Debut);
            // Text comparison orders YYYYMMDD dates by time. Equal dates pass, which allows a year
            // of one day.
            if (debut > fin)
                throw Exception(u"L'exercice commence après sa fin : %1 - %2"_s.arg(debut, fin));
            // Two periods overlap when each starts no later than the other ends. With 20240101 -
            // 20241231 stored and 20250101 - 20251231 asked, the stored start is before the new
            // end, but the stored end is before the new start, so nothing is found. A single
            // shared day is enough to refuse.
            const QString chevauche =
                B.Ligne(u"SELECT code FROM EXERCICE WHERE adrid = %1 AND dateDebut <= %2 AND dateFin >= %3 LIMIT 1"_s
                            .arg(AdrId())
                            .arg(B.Litteral(fin), B.Litteral(debut)))
                    .Texte(u"code"_s);
            if (!chevauche.isEmpty())
                throw Exception(u"Les dates chevauchent l'exercice %1."_s.arg(chevauche));
            // An end of 20250630 gives the code 2025. Two short years ending in the same calendar
            // year do not overlap but would share a code, hence the separate test below.
            const QString code = fin.left(4);
            if (!B.Ligne(
                      u"SELECT code FROM EXERCICE WHERE adrid = %1 AND code = %2"_s.arg(AdrId()).arg(B.Litteral(code)))
                     .EstVide())
                throw Exception(u"L'exercice %1 existe déjà."_s.arg(code));
            // The latest year that ended before the new start; empty when there is none, and then
            // stored as such. A gap between the two years is accepted.
            const QString precedent =
                B.Ligne(u"SELECT code FROM EXERCICE WHERE adrid = %1 AND dateFin < %2 ORDER BY dateFin DESC LIMIT 1"_s
                            .arg(AdrId())
                            .arg(B.Litteral(debut)))
                    .Texte(u"code"_s);
            B.Connexion().ExecuterParametree(
                u"INSERT INTO EXERCICE (adrid, code, codePrecedent, courant, cloture, dateDebut, dateFin) "
                "VALUES (?, ?, ?, 0, 0, ?, ?)"_s,
                {AdrId(), code, precedent, debut, fin});
            return code;
        });
    }

    // The node list and its cursor: the documents of the listed nodes, by
    // node then id.
    bool AjouterArbo(qint32 Noeud)
    {
        // Only notes the node, once however often it is added, and needs neither a client file nor
        // the base. A node that does not exist simply brings no documents. The cursor changes at
        // the next RecupererNbListInfoDoc, not here.
        Session.Tracer(u"AjouterArbo"_s, {QString::number(Noeud)});
        if (!FListeArbo.contains(Noeud))
            FListeArbo.append(Noeud);
        return true;
    }

    bool ViderListeArbo()
    {
        Session.Tracer(u"ViderListeArbo"_s);
        FListeArbo.clear();
        // The cursor goes with the list, so that a position from the former list is refused, not
        // answered.
        FCurseur.clear();
        return true;
    }

    qint32 NbListInfoDoc()
    {
        // Emptied outside Executer on purpose: when the call is refused or fails, no rows of an
        // earlier count remain to be read by position.
        FCurseur.clear();
        return Executer(u"RecupererNbListInfoDoc"_s, {}, qint32(0), [&](TBaseAnnuaire& B) {
            // An empty list would produce "IN ()", which MySQL rejects as a syntax error.
            if (FListeArbo.isEmpty())
                return qint32(0);
            QStringList ids;
            for (const qint64 id : FListeArbo)
                ids << QString::number(id);
            // Whole rows are kept, not just their number: InfoDocDansListe builds its documents
            // from them. The ids are integers, so joining them unquoted is enough.
            FCurseur = B.Lignes(u"SELECT * FROM GED_DOCUMENT WHERE ADR_CODE = %1 AND KEMOGED_ID IN (%2) "
                                "ORDER BY KEMOGED_ID, DAA_ID"_s.arg(B.Litteral(Dossier()), ids.join(u',')));
            return qint32(FCurseur.size());
        });
    }

    // Positions start at 0: after a count of 3, those from 0 to 2 are valid. The fields are as
    // they were at the count, while LireDocumentGed reads the criteria afresh.
    PD InfoDocDansListe(qint32 Position)
    {
        return Executer(u"RecupererInfoDocDansListe"_s, {QString::number(Position)}, PD(), [&](TBaseAnnuaire& B) {
            if (Position < 0 || Position >= FCurseur.size())
                throw Exception(u"Position %1 hors de la liste (%2 documents)."_s.arg(Position).arg(FCurseur.size()));
            return LireDocumentGed(B, FCurseur.at(Position));
        });
    }

    // Answers the node ids alone, ascending, without their parents; a label is then asked for node
    // by node through getLibelleFromKemogedid. A plan without nodes gives an empty array, a
    // failure gives null.
    std::shared_ptr<TTableauInt64Net> PlanDeClassement()
    {
        return Executer(u"RecupererPlanDeClassementDossier"_s, {}, std::shared_ptr<TTableauInt64Net>(),
                        [&](TBaseAnnuaire& B) {
                            QList<qint64> ids;
                            for (const TNoeudClassement& n : Plan(B, Cabinet()))
                                ids << n.Id;
                            return std::make_shared<TTableauInt64Net>(ids);
                        });
    }

    // The documents of a node in a financial year (any year when empty)
    // whose name is NomDocument or whose "PIECE" criterion is Piece.
    std::shared_ptr<TTableauInt64Net> DaaIdNomOuPiece(const QString& Noeud, const QString& NomDocument,
                                                      const QString& Piece, const QString& ExoCode)
    {
        return Executer(
            u"RecupererDaaIdGedNomOuPiece"_s, {Noeud, NomDocument, Piece, ExoCode}, std::shared_ptr<TTableauInt64Net>(),
            [&](TBaseAnnuaire& B) {
                // An empty name or piece adds no test of its own, as it would otherwise match
                // documents whose value is empty.
                QStringList ou;
                if (!NomDocument.isEmpty())
                    ou << u"d.DOC_NOM = %1"_s.arg(B.Litteral(NomDocument));
                if (!Piece.isEmpty())
                    ou << u"EXISTS (SELECT 1 FROM GED_CRITERE c WHERE c.DAA_ID = d.DAA_ID AND c.CODE = 'PIECE' "
                          "AND c.VALEUR = %1)"_s.arg(B.Litteral(Piece));
                QList<qint64> ids;
                // With neither name nor piece there is nothing to search for, and the answer is an
                // empty array, not the whole node.
                if (ou.isEmpty())
                    return std::make_shared<TTableauInt64Net>(ids);
                // The parentheses keep the OR inside the limits of client file and node, since AND
                // binds tighter. The three values are given to one arg call, which replaces them
                // in a single pass: a document name containing "%3" stays as it is.
                QString requete =
                    u"SELECT d.DAA_ID FROM GED_DOCUMENT d WHERE d.ADR_CODE = %1 AND d.KEMOGED_ID = %2 "
                    "AND (%3)"_s.arg(B.Litteral(Dossier()), QString::number(Noeud.toLongLong()), ou.join(u" OR "_s));
                if (!ExoCode.isEmpty())
                    requete += u" AND d.EXO_CODE = %1"_s.arg(B.Litteral(ExoCode));
                for (const TLigneAnnuaire& l : B.Lignes(requete + u" ORDER BY d.DAA_ID"_s))
                    ids << l.Entier64(u"DAA_ID"_s);
                return std::make_shared<TTableauInt64Net>(ids);
            });
    }

    // A copy in the private temporary folder, deciphered when stored
    // encrypted.
    QString Copie(const QString& Membre, const QString& DaaId)
    {
        return Executer(Membre, {DaaId}, QString(), [&](TBaseAnnuaire& B) -> QString {
            const TLigneAnnuaire ligne = Ligne(B, DaaId);
            if (ligne.EstVide())
                throw Exception(u"Document %1 introuvable."_s.arg(DaaId));
            const QString source = QDir(ReglagesAnnuaire::DossierGed()).filePath(ligne.Texte(u"FICHIER"_s));
            const QString dossier = QELChemin::GetCheminTemp();
            if (dossier.isEmpty())
                throw Exception(u"Dossier temporaire privé indisponible."_s);
            // Document 57 stored as a pdf gives a name like ged-57-1a2b3c4d.pdf. The eight random
            // hex digits let the same document be fetched again while an earlier copy still
            // exists, since neither way of writing below overwrites a file. Nothing in this class
            // deletes the copy later.
            const QString copie = QDir(dossier).filePath(u"ged-%1-%2.%3"_s.arg(
                DaaId, QUuid::createUuid().toString(QUuid::Id128).left(8), QFileInfo(source).suffix()));
            // The mark in the row decides, not the member called: getDocument and
            // getDocumentCrypte both give back a readable file.
            if (ligne.Texte(u"CHIFFRE"_s) == MarqueChiffre)
                EcrireFichierGed(copie, Dechiffrer(LireFichierGed(source)));
            else if (!QFile::copy(source, copie))
                throw Exception(u"Fichier du document %1 illisible."_s.arg(DaaId));
            return copie;
        });
    }

    PD Document(const QString& Membre, const QString& DaaId)
    {
        return Executer(Membre, {DaaId}, PD(), [&](TBaseAnnuaire& B) -> PD {
            const TLigneAnnuaire ligne = Ligne(B, DaaId);
            // An id that is not found answers null without recording an error, which differs from
            // Copie, where it is one.
            return ligne.EstVide() ? nullptr : LireDocumentGed(B, ligne);
        });
    }

    bool Modifier(const PD& Document)
    {
        return Executer(u"ModifierDocument"_s, {}, false, [&](TBaseAnnuaire& B) {
            if (!Document || Ligne(B, Document->Texte(u"DaaId"_s)).EstVide())
                return false;
            // Only these four fields are saved; changes made to the name, node, year or criteria
            // of the object are not written. Diffusable is stored as -1 for true and 0 for false.
            B.Connexion().ExecuterParametree(
                u"UPDATE GED_DOCUMENT SET DIFFUSABLE = ?, SUJET = ?, COMMENTAIRE = ?, MOTS_CLEFS = ? "
                "WHERE DAA_ID = ?"_s,
                {Document->Valeur(u"Diffusable"_s).toBool() ? -1 : 0, Document->Texte(u"Sujet"_s),
                 Document->Texte(u"Commentaire"_s), Document->Texte(u"MotsClefs"_s),
                 Document->Texte(u"DaaId"_s).toLongLong()});
            return true;
        });
    }

    bool AffecterCritere(const QString& DaaId, const QString& Code, const QString& Valeur)
    {
        return Executer(u"AffecterCritere"_s, {DaaId, Code}, false, [&](TBaseAnnuaire& B) {
            if (Code.trimmed().isEmpty() || Ligne(B, DaaId).EstVide())
                return false;
            // REPLACE serves both to add a criterion and to change its value, so the caller need
            // not know whether the code was already there.
            B.Connexion().ExecuterParametree(u"REPLACE INTO GED_CRITERE (DAA_ID, CODE, VALEUR) VALUES (?, ?, ?)"_s,
                                             {DaaId.toLongLong(), Code.trimmed(), Valeur});
            return true;
        });
    }

    bool SupprimerCritere(const QString& DaaId, const QString& Code)
    {
        return Executer(u"SupprimerCritere"_s, {DaaId, Code}, false, [&](TBaseAnnuaire& B) {
            if (Ligne(B, DaaId).EstVide())
                return false;
            // The number of deleted rows makes the answer: removing a criterion the document does
            // not have gives false.
            return B.Connexion().ExecuterParametree(u"DELETE FROM GED_CRITERE WHERE DAA_ID = ? AND CODE = ?"_s,
                                                    {DaaId.toLongLong(), Code})
                > 0;
        });
    }

    std::shared_ptr<TTableauChainesNet> Filtrer(const PD& Filtre, const QString& Noeud)
    {
        return Executer(u"GetDocumentsAvecFiltreCritere"_s, {Noeud}, std::shared_ptr<TTableauChainesNet>(),
                        [&](TBaseAnnuaire& B) {
                            // Plain rows: a search may answer thousands of ids.
                            QStringList ids;
                            // A null filter gives no criteria and a blank node no limit, so with
                            // both the search lists the documents of the whole client file.
                            for (const QStringList& l :
                                 B.Connexion().Lignes(RequeteFiltreGed(B, Filtre.get(), Noeud, Dossier())))
                                ids << l.value(0);
                            return std::make_shared<TTableauChainesNet>(ids);
                        });
    }

    qint32 Supprimer(const std::shared_ptr<TTableauChainesNet>& Ids)
    {
        return Executer(u"SupprimerDocuments"_s, {}, qint32(0), [&](TBaseAnnuaire& B) {
            qint32 nombre = 0;
            if (!Ids)
                return nombre;
            for (const QString& id : Ids->Valeurs()) {
                // Looked up id by id, so that ids of another client file, or already gone, are
                // skipped and not counted. If 12 exists and 99 does not, the list 12, 12, 99
                // answers 1: the second 12 is no longer found.
                const TLigneAnnuaire ligne = Ligne(B, id);
                if (ligne.EstVide())
                    continue;
                SupprimerDocumentGed(B, ligne);
                ++nombre;
            }
            return nombre;
        });
    }

private:
    // The common path of the members that use the base. It traces the call, checks that a client
    // file is chosen and the session connected, then runs Corps on the session's base. A
    // std::exception raised in Corps ends here: its message goes to the session and the caller
    // gets Defaut, so a body reports a failure just by throwing. Defaut also sets the type R that
    // the body's result must convert to.
    template <class R, class F>
    R Executer(const QString& Membre, const QStringList& Arguments, R Defaut, F Corps)
    {
        Session.Tracer(Membre, Arguments);
        // Has to come before Session.Base() is dereferenced below.
        if (FDossier.EstVide() || !Session.EstConnecte()) {
            Session.Echec(u"Aucun dossier n'est choisi (SetCodeDossier)."_s);
            return Defaut;
        }
        try {
            // Cleared before the body, so that an error read after the call belongs to this call.
            Session.EffacerErreur();
            return Corps(*Session.Base());
        } catch (const std::exception& e) {
            Session.Echec(u"Opération de GED impossible."_s, MessageDe(e));
            return Defaut;
        }
    }
    // These three read the row kept by SetCodeDossier. Both keys are needed: GED_DOCUMENT refers
    // to a client file by its code, EXERCICE by its adrid.
    QString Dossier() const { return FDossier.Texte(u"code"_s); }
    QString Cabinet() const { return FDossier.Texte(u"SOC_CODE"_s); }
    qint64 AdrId() const { return FDossier.Entier64(u"adrid"_s); }
    // The firm of a client file the collaborator may open; empty otherwise.
    QString CabinetDe(const QString& Code) { return Session.LigneDossierVisible(Code).Texte(u"SOC_CODE"_s); }
    // The nodes as a flat list in which each one names its parent by id. The firm is a parameter
    // because the filing window may show the plan of a firm other than the chosen client file's.
    static QList<TNoeudClassement> Plan(TBaseAnnuaire& B, const QString& Cabinet)
    {
        QList<TNoeudClassement> noeuds;
        for (const TLigneAnnuaire& l : B.Lignes(
                 u"SELECT KEMOGED_ID, PARENT, LIBELLE FROM GED_NOEUD WHERE SOC_CODE = %1 ORDER BY KEMOGED_ID"_s.arg(
                     B.Litteral(Cabinet))))
            noeuds.append({l.Entier64(u"KEMOGED_ID"_s), l.Entier64(u"PARENT"_s), l.Texte(u"LIBELLE"_s)});
        return noeuds;
    }
    // A document of the chosen client file, or none.
    TLigneAnnuaire Ligne(TBaseAnnuaire& B, const QString& DaaId)
    {
        bool ok = false;
        const qint64 id = DaaId.trimmed().toLongLong(&ok);
        // Text that is not a whole number finds nothing, and no query is sent. Without this test
        // it would be searched as 0.
        if (!ok)
            return TLigneAnnuaire();
        return B.Ligne(
            u"SELECT * FROM GED_DOCUMENT WHERE DAA_ID = %1 AND ADR_CODE = %2"_s.arg(id).arg(B.Litteral(Dossier())));
    }
    // Stores the row, its criteria and its file (copied under the store
    // folder, named after its id, encrypted when asked); all or nothing.
    qint64 Classer(TBaseAnnuaire& B, const TDocumentNet& Document, qint64 Noeud, const QString& CodeDossier,
                   bool Chiffre)
    {
        // Without a cipher function the file is copied as it is and the mark stays empty. The mark
        // and the function must go together, because Copie deciphers on the mark alone.
        if (!Chiffre)
            return ClasserDocumentGed(B, CodeDossier, Session.Collaborateur(), Document, Noeud);
        return ClasserDocumentGed(B, CodeDossier, Session.Collaborateur(), Document, Noeud, MarqueChiffre, Chiffrer);
    }

    // Empty until SetCodeDossier succeeds; Executer takes an empty row as no client file chosen.
    TLigneAnnuaire FDossier;
    // Node ids without duplicates, in the order they were added.
    QList<qint64> FListeArbo;
    // The rows of the last count, read by position; a document filed since then is not among them.
    QList<TLigneAnnuaire> FCurseur;
};

// Declares one .NET type carried by TDocumentNet, for both the storage document and the filed one.
// The lambdas take Type and the field names by value, since they are called long after this
// function has returned. When Creable is false only the copy constructor is declared.
void DeclarerDocument(TComposantNet& Composant, const QString& Type, bool Creable)
{
    TDeclarationTypeNet<TDocumentNet> d(Composant.AjouterType(Type));
    if (Creable)
        d.Constructeur([Type] { return std::make_shared<TDocumentNet>(Type); });
    // A copy of a document, with its criteria.
    d.Constructeur<std::shared_ptr<TObjetNet>>([Type](const std::shared_ptr<TObjetNet>& Source) {
        // The cast gives null for a null source as well as for an object of another class, so both
        // raise the same ArgumentException. The source may have another of the document types: the
        // copy takes the name Type.
        const auto* document = dynamic_cast<const TDocumentNet*>(Source.get());
        if (!document)
            throw EExceptionNet(u"System.ArgumentException"_s, u"Un document est attendu."_s);
        auto copie = std::make_shared<TDocumentNet>(Type);
        copie->CopierDe(*document);
        // The criteria are a member of TDocumentNet, outside the named values of its base class,
        // and so are copied separately.
        copie->Criteres = document->Criteres;
        return copie;
    });
    QStringList textes;
    for (const auto& champ : ChampsDocumentGed)
        textes << champ.first;
    // Kept with the object for the program's reads; the store has no
    // column for them.
    textes << u"Fichier"_s << u"NiveauArchive"_s << u"Chiffre"_s << u"CodeCollab"_s;
    for (const QString& nom : textes)
        d.Propriete<QString>(
            nom, [nom](TDocumentNet& O) { return O.Texte(nom); },
            [nom](TDocumentNet& O, const QString& V) { O.Definir(nom, V); });
    // These two keep their own types in the object, where the fields above are texts. The
    // properties extrait and online, further down, have no setter and answer false.
    d.Propriete<bool>(
         u"Diffusable"_s, [](TDocumentNet& O) { return O.Valeur(u"Diffusable"_s).toBool(); },
         [](TDocumentNet& O, bool V) { O.Definir(u"Diffusable"_s, V); })
        .Propriete<qint32>(
            u"iTypeSignature"_s, [](TDocumentNet& O) { return O.Valeur(u"iTypeSignature"_s).toInt(); },
            [](TDocumentNet& O, qint32 V) { O.Definir(u"iTypeSignature"_s, V); })
        .Propriete<bool>(u"extrait"_s, [](TDocumentNet&) { return false; })
        .Propriete<bool>(u"online"_s, [](TDocumentNet&) { return false; })
        .Fonction<void(QString, QString)>(u"ajouteCritere"_s,
                                          [](TDocumentNet& O, const QString& Code, const QString& Valeur) {
                                              // Appended without looking for the code: a criterion
                                              // added twice appears twice in GetNbCriteres and
                                              // Critere.
                                              O.Criteres.append({Code, Valeur});
                                          })
        .Fonction<bool(QString)>(u"ajouteDateHeureCreation"_s,
                                 [](TDocumentNet& O, const QString& Date) {
                                     // The text is kept as given, without the check of DateValide,
                                     // and the answer is true whatever it holds.
                                     O.Definir(u"DateCreation"_s, Date);
                                     return true;
                                 })
        .Fonction<qint32()>(u"GetNbCriteres"_s, [](TDocumentNet& O) { return qint32(O.Criteres.size()); })
        .Fonction<std::shared_ptr<TValeursNet>(qint32)>(u"Critere"_s, [](TDocumentNet& O, qint32 I) {
            // An index out of range answers null and raises nothing; with two criteria, 0 and 1
            // are valid.
            if (I < 0 || I >= O.Criteres.size())
                return std::shared_ptr<TValeursNet>();
            auto critere = std::make_shared<TValeursNet>(TypeCritere);
            critere->Definir(u"Code"_s, O.Criteres.at(I).first);
            // GED_CRITERE stores a code and a value but no label is read with them, so the code
            // serves as label.
            critere->Definir(u"Libelle"_s, O.Criteres.at(I).first);
            critere->Definir(u"Valeur"_s, O.Criteres.at(I).second);
            return critere;
        });
}

} // namespace

void DeclarerGed(TComposantNet& Composant)
{
    using G = TGedNet;
    TDeclarationTypeNet<G> service(Composant.AjouterType(TypeGed));
    service.Constructeur([] { return std::make_shared<G>(); });
    // Methode binds a .NET name straight to a member function. Fonction is used where several
    // names share one, as with getDocument and getDocumentCrypte: the lambda passes the name on,
    // so that the trace shows which one the program called. A name changed here must be changed in
    // its trace too.
    DeclarerMembresService(service)
        .Methode(u"SetCodeDossier"_s, &G::SetCodeDossier)
        .Methode(u"getLibelleFromKemogedid"_s, &G::Libelle)
        .Methode(u"getCodeExerciceFromDate"_s, &G::CodeExercice)
        .Methode(u"creerExercice"_s, &G::CreerExercice)
        .Fonction<QString(PD)>(u"ajouteDocumentAuto"_s,
                               [](G& O, const PD& D) { return O.AjouterAuto(u"ajouteDocumentAuto"_s, D, false); })
        .Fonction<QString(PD)>(u"ajouteDocumentCrypteAuto"_s,
                               [](G& O, const PD& D) { return O.AjouterAuto(u"ajouteDocumentCrypteAuto"_s, D, true); })
        .Fonction<QString(PD, bool)>(u"ajouteDocumentSemiAuto"_s,
                                     [](G& O, const PD& D, bool Multi) {
                                         // The last argument makes the window propose the plan's
                                         // default node; the manual filing below passes false.
                                         return O.AjouterAvecFenetre(u"ajouteDocumentSemiAuto"_s, D, Multi, true);
                                     })
        .Fonction<QString(PD, bool)>(u"ajouteDocumentManuel"_s,
                                     [](G& O, const PD& D, bool Multi) {
                                         return O.AjouterAvecFenetre(u"ajouteDocumentManuel"_s, D, Multi, false);
                                     })
        .Fonction<QString(QString)>(u"getDocument"_s,
                                    [](G& O, const QString& Id) { return O.Copie(u"getDocument"_s, Id); })
        .Fonction<QString(QString)>(u"getDocumentCrypte"_s,
                                    [](G& O, const QString& Id) { return O.Copie(u"getDocumentCrypte"_s, Id); })
        .Fonction<PD(QString)>(u"getEnrDocument"_s,
                               [](G& O, const QString& Id) { return O.Document(u"getEnrDocument"_s, Id); })
        .Fonction<PD(QString)>(u"RecupererInfoDocument"_s,
                               [](G& O, const QString& Id) { return O.Document(u"RecupererInfoDocument"_s, Id); })
        .Methode(u"ModifierDocument"_s, &G::Modifier)
        .Methode(u"AffecterCritere"_s, &G::AffecterCritere)
        .Methode(u"SupprimerCritere"_s, &G::SupprimerCritere)
        .Methode(u"GetDocumentsAvecFiltreCritere"_s, &G::Filtrer)
        .Methode(u"SupprimerDocuments"_s, &G::Supprimer)
        .Methode(u"AjouterArbo"_s, &G::AjouterArbo)
        .Methode(u"ViderListeArbo"_s, &G::ViderListeArbo)
        .Methode(u"RecupererNbListInfoDoc"_s, &G::NbListInfoDoc)
        .Methode(u"RecupererInfoDocDansListe"_s, &G::InfoDocDansListe)
        .Methode(u"RecupererPlanDeClassementDossier"_s, &G::PlanDeClassement)
        .Methode(u"RecupererDaaIdGedNomOuPiece"_s, &G::DaaIdNomOuPiece);
    // A program creates a storage document from nothing, but a QELDocument only as a copy of
    // another document or as an answer of the service.
    DeclarerDocument(Composant, TypeStockage, true);
    DeclarerDocument(Composant, TypeDocument, false);
    auto critere = DeclarerValeurs(Composant, TypeCritere);
    AjouterProprietes<QString>(critere, {u"Code"_s, u"Libelle"_s, u"Valeur"_s});
    // A filter is a TDocumentNet of which only the criteria are used. Sharing the class is what
    // lets Filtrer take it as a PD and hand it to RequeteFiltreGed.
    TDeclarationTypeNet<TDocumentNet>(Composant.AjouterType(TypeFiltre))
        .Constructeur([] { return std::make_shared<TDocumentNet>(TypeFiltre); })
        .Fonction<bool(QString, QString)>(u"AjouterCritere"_s,
                                          [](TDocumentNet& O, const QString& Code, const QString& Valeur) {
                                              // Each criterion added narrows the search, as a
                                              // document has to meet them all.
                                              O.Criteres.append({Code, Valeur});
                                              return true;
                                          })
        .Fonction<void()>(u"ViderFiltreCriteres"_s, [](TDocumentNet& O) { O.Criteres.clear(); });
}
