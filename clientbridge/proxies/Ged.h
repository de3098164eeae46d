/*
 * Gives C++ code typed access to the component's document store. A caller fills a
 * QELDocumentStockage and hands it to one of the ajouteDocument calls of QELGed; a document
 * already filed comes back as a QELDocument, which ModifierDocument accepts again. Both kinds
 * carry criteria, and a QELFiltreCritere built from pairs of texts selects documents by them.
 * QELGed takes its connection members and its last-error texts from TProxyService.
 */
#pragma once
// Proxies of the namespace QELOrsaClientCOM.Ged: the document store.

#include "clientbridge/proxies/ProxyService.h"

class QELCritere;

// The fields a filed document and a document to file share.
class TChampsDocumentGed : public TProxyNet
{
public:
    CT_PROPRIETE(DaaId, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(KemogedId, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(DocNom, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Origine, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(ExoCode, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Sujet, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Commentaire, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(MotsClefs, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(NiveauArchive, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Chiffre, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(CodeCollab, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(DateCreation, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Diffusable, bool, TAccesCT::LectureEcriture);
    CT_PROPRIETE(iTypeSignature, qint32, TAccesCT::LectureEcriture);
    // Read-only, unlike the fields above. TQELDocument::Create leaves both out of the plain
    // record, so they can only be read while the proxy is at hand.
    CT_LECTURE(extrait, bool);
    CT_LECTURE(online, bool);

protected:
    // Protected constructors make this class a base only. Derived constructors that call CreerAvec
    // start from the default one; the other wraps a link that already exists.
    TChampsDocumentGed() = default;
    explicit TChampsDocumentGed(TCTLien Lien) : TProxyNet(Lien) { }
};

class QELCritere : public TProxyNet
{
    CT_PROXY(QELCritere, TProxyNet, "QELOrsaClientCOM.Ged.QELCritere")
    CT_CREATION(QELCritere)
    // A copy of a criterion of the component.
    explicit QELCritere(const TCTBaseObject* Critere) { CreerAvec<TCTBaseObject*>(NomTypeNet(), Critere); }
    CT_PROPRIETE(Code, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Libelle, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Valeur, QString, TAccesCT::LectureEcriture);
};

class QELDocument : public TChampsDocumentGed
{
    CT_PROXY(QELDocument, TChampsDocumentGed, "QELOrsaClientCOM.Ged.QELDocument")
    // A copy of a document of the component.
    explicit QELDocument(const TCTBaseObject* Document) { CreerAvec<TCTBaseObject*>(NomTypeNet(), Document); }
    CT_METHODE(GetNbCriteres, qint32());
    CT_METHODE(Critere, QELCritere*(qint32));
};

// A sibling of QELDocument, not a kind of it, so the compiler refuses to pass one to
// ModifierDocument or a filed document to the ajouteDocument calls.
class QELDocumentStockage : public TChampsDocumentGed
{
    CT_PROXY(QELDocumentStockage, TChampsDocumentGed, "QELOrsaClientCOM.Ged.QELDocumentStockage")
    CT_CREATION(QELDocumentStockage)
    CT_PROPRIETE(Fichier, QString, TAccesCT::LectureEcriture);
    // Returns nothing, while ajouteDateHeureCreation below answers a bool that a caller can test.
    CT_METHODE(ajouteCritere, void(QString, QString));
    CT_METHODE(ajouteDateHeureCreation, bool(QString));
    CT_METHODE(GetNbCriteres, qint32());
    CT_METHODE(Critere, QELCritere*(qint32));
};

// Takes one pair of texts per call. Empty it with ViderFiltreCriteres before using the same object
// for an unrelated search.
class QELFiltreCritere : public TProxyNet
{
    CT_PROXY(QELFiltreCritere, TProxyNet, "QELOrsaClientCOM.Ged.QELFiltreCritere")
    CT_CREATION(QELFiltreCritere)
    CT_METHODE(AjouterCritere, bool(QString, QString));
    CT_METHODE(ViderFiltreCriteres, void());
};

class QELGed : public TProxyService
{
    CT_PROXY(QELGed, TProxyService, "QELOrsaClientCOM.Ged.QELGed")
    CT_CREATION(QELGed)
    CT_METHODE(SetCodeDossier, bool(QString));
    CT_METHODE(getCodeExerciceFromDate, QString(QString));
    CT_METHODE(creerExercice, QString(QString, QString));
    CT_METHODE(getLibelleFromKemogedid, QString(QString));
    CT_METHODE(ajouteDocumentAuto, QString(QELDocumentStockage*));
    // Same signature as ajouteDocumentAuto, so calling one in place of the other still compiles.
    // The semi-automatic and manual forms differ by an extra bool.
    CT_METHODE(ajouteDocumentCrypteAuto, QString(QELDocumentStockage*));
    CT_METHODE(ajouteDocumentSemiAuto, QString(QELDocumentStockage*, bool));
    CT_METHODE(ajouteDocumentManuel, QString(QELDocumentStockage*, bool));
    CT_METHODE(getDocument, QString(QString));
    CT_METHODE(getDocumentCrypte, QString(QString));
    CT_METHODE(getEnrDocument, QELDocument*(QString));
    CT_METHODE(RecupererInfoDocument, QELDocument*(QString));
    // Takes the proxy, not the TQELDocument record. That record is a detached copy, so changes
    // made to it must first be set on a QELDocument.
    CT_METHODE(ModifierDocument, bool(QELDocument*));
    CT_METHODE(AffecterCritere, bool(QString, QString, QString));
    CT_METHODE(SupprimerCritere, bool(QString, QString));
    CT_METHODE(GetDocumentsAvecFiltreCritere, StringArray*(QELFiltreCritere*, QString));
    // Answers a number, not a bool: used directly as a condition, any nonzero value counts as
    // true, a negative one included.
    CT_METHODE(SupprimerDocuments, qint32(StringArray*));
    CT_METHODE(AjouterArbo, bool(qint32));
    CT_METHODE(ViderListeArbo, bool());
    // The count and the items come from separate calls, so the list they refer to has to stay
    // unchanged on the service object between them.
    CT_METHODE(RecupererNbListInfoDoc, qint32());
    CT_METHODE(RecupererInfoDocDansListe, QELDocument*(qint32));
    CT_METHODE(RecupererPlanDeClassementDossier, Int64Array*());
    CT_METHODE(RecupererDaaIdGedNomOuPiece, Int64Array*(QString, QString, QString, QString));
};
