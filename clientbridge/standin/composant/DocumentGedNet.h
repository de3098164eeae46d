#pragma once
// What the stand-in's services share of the document store: a document (to
// file, filed or a filter) with its criteria, a filed document read back
// from its row, the filing of a file and the filter search's statement. The
// payroll link files and reads its models and downloads with them, so that
// they are documents like any other.

#include "clientbridge/standin/annuaire/BaseAnnuaire.h"
#include "clientbridge/standin/composant/ValeursNet.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace DocumentGedNet {
inline const QString TypeDocument = QStringLiteral("QELOrsaClientCOM.Ged.QELDocument");
inline const QString TypeFiltre = QStringLiteral("QELOrsaClientCOM.Ged.QELFiltreCritere");
} // namespace DocumentGedNet

// A document to file, a filed document or a filter: fields by name, and the
// criteria (code, value) in order.
class TDocumentNet : public TValeursNet
{
public:
    using TValeursNet::TValeursNet;
    QList<std::pair<QString, QString>> Criteres;
};
using PD = std::shared_ptr<TDocumentNet>;

// The fields of a document and their columns.
inline const QList<std::pair<QString, QString>> ChampsDocumentGed = {
    {QStringLiteral("KemogedId"), QStringLiteral("KEMOGED_ID")},
    {QStringLiteral("DocNom"), QStringLiteral("DOC_NOM")},
    {QStringLiteral("Origine"), QStringLiteral("ORIGINE")},
    {QStringLiteral("ExoCode"), QStringLiteral("EXO_CODE")},
    {QStringLiteral("Sujet"), QStringLiteral("SUJET")},
    {QStringLiteral("Commentaire"), QStringLiteral("COMMENTAIRE")},
    {QStringLiteral("MotsClefs"), QStringLiteral("MOTS_CLEFS")},
    {QStringLiteral("NiveauArchive"), QStringLiteral("NIVEAU_ARCHIVE")},
    {QStringLiteral("Chiffre"), QStringLiteral("CHIFFRE")},
    {QStringLiteral("CodeCollab"), QStringLiteral("COL_CODE")},
    {QStringLiteral("DateCreation"), QStringLiteral("DATE_CREATION")},
    {QStringLiteral("DaaId"), QStringLiteral("DAA_ID")}};

// The filed document of a GED_DOCUMENT row, with its criteria ordered by
// code.
PD LireDocumentGed(TBaseAnnuaire& B, const TLigneAnnuaire& Ligne);

// Files Document's file (its "Fichier") for client file Dossier under node
// Noeud: the row, its criteria and a copy under the store folder named
// after its id; all or nothing. With Chiffrer, the copy holds what it makes
// of the file's bytes and the row the mark Chiffre. Answers the new id.
qint64 ClasserDocumentGed(TBaseAnnuaire& B, const QString& Dossier, const QString& Collaborateur,
                          const TDocumentNet& Document, qint64 Noeud, const QString& Chiffre = {},
                          const std::function<QByteArray(const QByteArray&)>& Chiffrer = {});

// A file's bytes; raises when it cannot be read.
QByteArray LireFichierGed(const QString& Chemin);
// Writes a new file; raises when it exists or cannot be written whole.
void EcrireFichierGed(const QString& Chemin, const QByteArray& Octets);

// Removes a document: its criteria, its row and its file.
void SupprimerDocumentGed(TBaseAnnuaire& B, const TLigneAnnuaire& Ligne);

// The default node of the firm's classification plan; 0 when it has none.
qint64 NoeudParDefautGed(TBaseAnnuaire& B, const QString& Cabinet);

// One statement: the ids, ascending, of client file Dossier's documents
// where every criterion of the filter holds, in node Noeud when one is
// given.
QString RequeteFiltreGed(TBaseAnnuaire& B, const TDocumentNet* Filtre, const QString& Noeud, const QString& Dossier);
