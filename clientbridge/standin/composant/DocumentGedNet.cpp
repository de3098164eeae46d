/*
 * Moves documents between the GED tables and the store folder. Filing writes the row first,
 * because its id names the stored file, then the criteria and the file, inside one transaction;
 * reading turns a row back into a TDocumentNet and fetches its criteria. The row's FICHIER is a
 * path relative to ReglagesAnnuaire::DossierGed(), and it is the link between table and disk.
 * Failures in filing and in file access are raised as exceptions, for the caller to turn into an
 * answer.
 */
#include "clientbridge/standin/composant/DocumentGedNet.h"

#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "foundation/runtime/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

PD LireDocumentGed(TBaseAnnuaire& B, const TLigneAnnuaire& Ligne)
{
    auto document = std::make_shared<TDocumentNet>(DocumentGedNet::TypeDocument);
    for (const auto& [nom, colonne] : ChampsDocumentGed)
        document->Definir(nom, Ligne.Texte(colonne));
    document->Definir(u"Diffusable"_s, Ligne.Booleen(u"DIFFUSABLE"_s));
    document->Definir(u"iTypeSignature"_s, Ligne.Entier(u"TYPE_SIGNATURE"_s));
    // A second query per document, so the row must carry DAA_ID as well as the columns of
    // ChampsDocumentGed.
    for (const TLigneAnnuaire& c :
         B.Lignes(u"SELECT CODE, VALEUR FROM GED_CRITERE WHERE DAA_ID = %1 ORDER BY CODE"_s.arg(
             Ligne.Entier64(u"DAA_ID"_s))))
        document->Criteres.append({c.Texte(u"CODE"_s), c.Texte(u"VALEUR"_s)});
    return document;
}

QByteArray LireFichierGed(const QString& Chemin)
{
    QFile f(Chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(u"Fichier illisible : %1"_s.arg(Chemin));
    return f.readAll();
}

void EcrireFichierGed(const QString& Chemin, const QByteArray& Octets)
{
    QFile f(Chemin);
    // NewOnly refuses an existing file, and the flush makes a full disk show here, where it can
    // still be raised, and not in the destructor.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(Octets) != Octets.size() || !f.flush())
        throw Exception(u"Écriture impossible : %1"_s.arg(Chemin));
}

qint64 ClasserDocumentGed(TBaseAnnuaire& B, const QString& Dossier, const QString& Collaborateur,
                          const TDocumentNet& Document, qint64 Noeud, const QString& Chiffre,
                          const std::function<QByteArray(const QByteArray&)>& Chiffrer)
{
    const QString source = Document.Texte(u"Fichier"_s);
    if (!QFileInfo(source).isFile())
        throw Exception(u"Fichier à classer introuvable : %1"_s.arg(source));
    TQELConnexionMySQL& cnx = B.Connexion();
    // MySQL commits a transaction already open when a new one starts, so the caller must not hold
    // one on this connection.
    cnx.Executer(u"START TRANSACTION"_s);
    QString cible;
    try {
        cnx.ExecuterParametree(u"INSERT INTO GED_DOCUMENT (ADR_CODE, KEMOGED_ID, DOC_NOM, ORIGINE, EXO_CODE, COL_CODE, "
                               "DATE_CREATION, TYPE_SIGNATURE, CHIFFRE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                               {Dossier, Noeud, Document.Texte(u"DocNom"_s), Document.Texte(u"Origine"_s),
                                Document.Texte(u"ExoCode"_s), Collaborateur, Document.Texte(u"DateCreation"_s),
                                Document.Valeur(u"iTypeSignature"_s).toInt(), Chiffre});
        // Read on the same connection as the insert, since the server keeps this id per
        // connection.
        const qint64 id = cnx.Lignes(u"SELECT LAST_INSERT_ID()"_s).value(0).value(0).toLongLong();
        for (const auto& [code, valeur] : Document.Criteres)
            cnx.ExecuterParametree(u"REPLACE INTO GED_CRITERE (DAA_ID, CODE, VALEUR) VALUES (?, ?, ?)"_s,
                                   {id, code, valeur});
        const QString suffixe = QFileInfo(source).suffix();
        // Client file D12, id 57 and source scan.pdf give D12/57.pdf; without a suffix, D12/57.
        const QString relatif = Dossier + u'/' + QString::number(id) + (suffixe.isEmpty() ? QString() : u'.' + suffixe);
        cnx.ExecuterParametree(u"UPDATE GED_DOCUMENT SET FICHIER = ? WHERE DAA_ID = ?"_s, {relatif, id});
        const QDir magasin(ReglagesAnnuaire::DossierGed());
        if (!magasin.mkpath(Dossier))
            throw Exception(u"Dossier de la GED impossible à créer : %1"_s.arg(magasin.filePath(Dossier)));
        // Ciphered before cible is set: if this raises, there is no target for the handler to
        // remove.
        const QByteArray chiffre = Chiffrer ? Chiffrer(LireFichierGed(source)) : QByteArray();
        cible = magasin.filePath(relatif);
        if (Chiffrer)
            EcrireFichierGed(cible, chiffre);
        else if (!QFile::copy(source, cible))
            throw Exception(u"Copie du fichier dans la GED impossible : %1"_s.arg(cible));
        // Committed only once the file is in place, so that a failed copy also undoes the row.
        cnx.Executer(u"COMMIT"_s);
        return id;
    } catch (...) {
        // A failing rollback is swallowed so that the rethrow below carries the first error.
        try {
            cnx.Executer(u"ROLLBACK"_s);
        } catch (const std::exception&) {
            // The server drops the transaction with the connection.
        }
        if (!cible.isEmpty())
            QFile::remove(cible);
        throw;
    }
}

void SupprimerDocumentGed(TBaseAnnuaire& B, const TLigneAnnuaire& Ligne)
{
    const qint64 id = Ligne.Entier64(u"DAA_ID"_s);
    B.Connexion().ExecuterParametree(u"DELETE FROM GED_CRITERE WHERE DAA_ID = ?"_s, {id});
    B.Connexion().ExecuterParametree(u"DELETE FROM GED_DOCUMENT WHERE DAA_ID = ?"_s, {id});
    // The path comes from the row read earlier, so it is still known after the delete.
    QFile::remove(QDir(ReglagesAnnuaire::DossierGed()).filePath(Ligne.Texte(u"FICHIER"_s)));
}

qint64 NoeudParDefautGed(TBaseAnnuaire& B, const QString& Cabinet)
{
    return B
        .Ligne(
            u"SELECT KEMOGED_ID FROM GED_NOEUD WHERE SOC_CODE = %1 AND DEFAUT <> 0 ORDER BY KEMOGED_ID LIMIT 1"_s.arg(
                B.Litteral(Cabinet)))
        .Entier64(u"KEMOGED_ID"_s);
}

QString RequeteFiltreGed(TBaseAnnuaire& B, const TDocumentNet* Filtre, const QString& Noeud, const QString& Dossier)
{
    QString requete = u"SELECT d.DAA_ID FROM GED_DOCUMENT d WHERE d.ADR_CODE = %1"_s.arg(B.Litteral(Dossier));
    if (!Noeud.trimmed().isEmpty())
        requete += u" AND d.KEMOGED_ID = %1"_s.arg(Noeud.toLongLong());
    // One EXISTS per criterion, so two criteria must both hold; without a filter no criterion is
    // asked for.
    if (Filtre)
        for (const auto& [code, valeur] : Filtre->Criteres)
            requete += u" AND EXISTS (SELECT 1 FROM GED_CRITERE c WHERE c.DAA_ID = d.DAA_ID AND c.CODE = %1 "
                       "AND c.VALEUR = %2)"_s.arg(B.Litteral(code), B.Litteral(valeur));
    return requete + u" ORDER BY d.DAA_ID"_s;
}
