/*
 * Declares the remaining services of the component with the parameter and result objects they
 * exchange. Most services derive from TProxyService and share its connection and last-error
 * members, while the objects that only carry values derive from TProxyNet. OrsaQELPaie is a
 * service too but derives from TProxyNet and declares its own connection members. Calls that
 * answer an object give a pointer to another proxy: RecupererParametres gives a QELPaieParametres,
 * and the decoding calls of QELERP give a QELChaineCnxAES128.
 */
#pragma once
// Proxies of the web-suite session, payroll parameters, client-file filter,
// payroll link, connection-string and support services.

#include "clientbridge/proxies/ProxyService.h"

// Forward declarations are enough for the pointers in the signatures below. Code that uses the
// members of these two classes must include Ged.h.
class QELDocument;
class QELFiltreCritere;

class QELTovela : public TProxyService
{
    CT_PROXY(QELTovela, TProxyService, "QELOrsaClientCOM.Tovela.QELTovela")
    CT_CREATION(QELTovela)
    CT_METHODE(SetCodeDossier, bool(QString));
    CT_METHODE(ajouteVariableSession, bool(QString, QString));
    // Takes no name: through this class the session variables are removed together, while
    // ajouteVariableSession adds them one pair at a time.
    CT_METHODE(supprimeVariablesSession, bool());
    CT_METHODE(genereSessionCollab, QString(QString));
    CT_METHODE(genereSessionDossier, QString(QString));
    CT_METHODE(genereSessionUser, QString(QString));
};

class QELPaieParametres : public TProxyNet
{
    CT_PROXY(QELPaieParametres, TProxyNet, "QELOrsaClientCOM.Paie.QELPaieParametres")
    CT_CREATION(QELPaieParametres)
    CT_PROPRIETE(AdresseServeurCommuns, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(AdresseServeurDossiers, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(AdresseServiceCalcul, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(VersionParametrage, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(VersionService, QString, TAccesCT::LectureEcriture);
};

// TQELFiltreDossier derives from this class and adds nothing, so a property added here appears
// there too. adrId is a 64-bit number here but a text in TypeIDossier, so a caller going from the
// record to the filter has to convert it.
class QELFiltreDossier : public TProxyNet
{
    CT_PROXY(QELFiltreDossier, TProxyNet, "QELOrsaClientCOM.Dossier.QELFiltreDossier")
    CT_CREATION(QELFiltreDossier)
    CT_PROPRIETE(adrId, qint64, TAccesCT::LectureEcriture);
    CT_PROPRIETE(CodeGroupe, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(CodesMissions, StringArray*, TAccesCT::LectureEcriture);
    CT_PROPRIETE(CollaborateursLies, StringArray*, TAccesCT::LectureEcriture);
    // A DateTime proxy, whereas the dates of TypeIDossier are texts; a date taken from the record
    // cannot be assigned directly.
    CT_PROPRIETE(DateSortieLimite, DateTime*, TAccesCT::LectureEcriture);
    CT_PROPRIETE(sEtabCode, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(sGenreCode, QString, TAccesCT::LectureEcriture);
    // A property of its own beside the single text sEtabCode; nothing in this class keeps the two
    // in step.
    CT_PROPRIETE(tabEtabCode, StringArray*, TAccesCT::LectureEcriture);
};

class QELChaineCnxAES128 : public TProxyNet
{
    CT_PROXY(QELChaineCnxAES128, TProxyNet, "QELOrsaClientCOM.ERP.QELChaineCnxAES128")
    QELChaineCnxAES128(const QString& Login, const QString& Password, const QString& Serveur, const QString& Base,
                       const QString& CodeDossier)
    {
        // The five template arguments give the constructor's parameter types and must match the
        // values in number and order. All are texts, so swapping two values, such as Serveur and
        // Base, still compiles and sends them to the wrong places.
        CreerAvec<QString, QString, QString, QString, QString>(NomTypeNet(), Login, Password, Serveur, Base,
                                                               CodeDossier);
    }
    CT_LECTURE(bDD, QString);
    CT_LECTURE(codeDossier, QString);
    CT_LECTURE(login, QString);
    CT_LECTURE(motDePasse, QString);
    CT_LECTURE(serveur, QString);
};

// The payroll link: its own connection members, not the services' set.
class OrsaQELPaie : public TProxyNet
{
    // Not a TProxyService, although some member names are the same: code written for a
    // TProxyService reference does not accept this class, and the error texts are spelled errMsg
    // and errMsgComplet here, not errmsg and errmsgcomplet.
    CT_PROXY(OrsaQELPaie, TProxyNet, "QELOrsaClientCOM.QELPaie.OrsaQELPaie")
    CT_CREATION(OrsaQELPaie)
    CT_LECTURE(errMsg, QString);
    CT_LECTURE(errMsgComplet, QString);
    // Connect below returns void, unlike the bool of TProxyService::Connect, so its outcome cannot
    // be tested from a return value.
    CT_LECTURE(estConnecte, bool);
    // Server, base, user, password, environment code.
    CT_METHODE(Connect, void(QString, QString, QString, QString, QString));
    CT_METHODE(Deconnect, void());
    CT_METHODE(SupprimerConnexionsEnAttente, void());
    CT_METHODE(SetCodeDossier, bool(QString));
    CT_METHODE(creeMajBaseQELPaie, bool(QString));
    CT_METHODE(RecupererParametres, QELPaieParametres*(QString));
    CT_METHODE(RecupererKemogedidRetoursCRMs, QString());
    CT_METHODE(RecupererKemogedIdDSNADeposer, QString());
    CT_METHODE(RecupererKemogedIdDSNHistoDepot, QString());
    CT_METHODE(DeplacerFichierDsnDansHistoDepot, void(qint32));
    CT_METHODE(RecupererModeleDossier, QELDocument*(QString, QString));
    CT_METHODE(RecupererModeleCabinet, QELDocument*(qint32, QString, QString));
    CT_METHODE(RecupererModeleContrat, QELDocument*(QString, qint32, QString));
    // Each saving call takes one text more than the matching RecupererModele call. For the
    // contract model this moves the number from second to third place: (text, number, text) to
    // read, (text, text, number, text) to save.
    CT_METHODE(SauverModeleDossier, void(QString, QString, QString));
    CT_METHODE(SauverModeleCabinet, void(qint32, QString, QString, QString));
    CT_METHODE(SauverModeleContrat, void(QString, QString, qint32, QString));
    CT_METHODE(GetDocumentsCritereCTTQELPAIE, StringArray*(QELFiltreCritere*));
    CT_METHODE(GetDocumentDaaIdAvecCritereCTTQELPAIE, StringArray*(QELFiltreCritere*, qint32));
    CT_METHODE(ValiderTokenAsync, bool(QString));
    CT_METHODE(TelechargerDocumentsEtabQuenby, QString(qint32, qint32));
    CT_METHODE(RecupererFichierStructDalBasePaie, QString(QString, QString));
    CT_METHODE(RecupererProfilAcces, QString(QString));
};

class QELERP : public TProxyService
{
    CT_PROXY(QELERP, TProxyService, "QELOrsaClientCOM.ERP.QELERP")
    CT_CREATION(QELERP)
    CT_METHODE(DecrypterChaineConnexion, QELChaineCnxAES128*(QString, QString));
    // Takes one text where DecrypterChaineConnexion takes two; both answer the same kind of
    // object, so the code that reads the result can be shared.
    CT_METHODE(DecrypterChaineConnexionSansCle, QELChaineCnxAES128*(QString));
    CT_METHODE(CrypterChaineConnexion, QString(QString, QString, QString, QString, QString));
};

// The call answers the address of a form as a text; opening it is left to the caller.
class QELZendesk : public TProxyService
{
    CT_PROXY(QELZendesk, TProxyService, "QELOrsaClientCOM.Zendesk.QELZendesk")
    CT_CREATION(QELZendesk)
    CT_METHODE(ObtenirUrlFormulaire, QString(qint32, QString, QString, QString));
};
