/*
 * Declares C++ proxies for a service and for the objects it exchanges. A caller creates a value
 * object, sets its properties and hands its pointer to a QELAvancement method, which answers a
 * Boolean or an Integer. Families, codes and values are separate objects tied by text codes, not
 * by pointers.
 */
#pragma once
// Proxies of the namespace QELOrsaClientCOM.Avancement: progress tracking.
// The value objects are filled by the program, passed to one member of the
// service and freed.

#include "clientbridge/proxies/ProxyService.h"

// Its properties are write-only, so a caller that needs a value again must keep its own copy. It
// goes to AjouteDestinataire together with the value it concerns.
class QELAvancementSuivi : public TProxyNet
{
    CT_PROXY(QELAvancementSuivi, TProxyNet, "QELOrsaClientCOM.Avancement.QELAvancementSuivi")
    CT_CREATION(QELAvancementSuivi)
    CT_PROPRIETE(idInfent, QString, TAccesCT::Ecriture);
    CT_PROPRIETE(TypeSuivi, qint32, TAccesCT::Ecriture);
    CT_PROPRIETE(EtatSuivi, qint32, TAccesCT::Ecriture);
    CT_PROPRIETE(Destinataire, QString, TAccesCT::Ecriture);
    CT_PROPRIETE(Info, QString, TAccesCT::Ecriture);
};

// Carries some of the same properties as QELAvancementSuivi, but readable too, and serves deletion
// through supprimeDestinataire.
class QELAvancementFiltreSuivi : public TProxyNet
{
    CT_PROXY(QELAvancementFiltreSuivi, TProxyNet, "QELOrsaClientCOM.Avancement.QELAvancementFiltreSuivi")
    CT_CREATION(QELAvancementFiltreSuivi)
    CT_PROPRIETE(idInfent, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Destinataire, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Nic, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(TypeSuivi, qint32, TAccesCT::LectureEcriture);
    CT_PROPRIETE(EtatSuivi, qint32, TAccesCT::LectureEcriture);
};

// CodeFamille is the text that ties a code to its family. The same type serves AjouteCode and
// SupprimerCode.
class AvancementCode : public TProxyNet
{
    CT_PROXY(AvancementCode, TProxyNet, "QELOrsaClientCOM.Avancement.AvancementCode")
    CT_CREATION(AvancementCode)
    CT_PROPRIETE(CodeFamille, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(CodeProd, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Libelle, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Description, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(NicObligatoire, bool, TAccesCT::LectureEcriture);
    CT_PROPRIETE(JournalObligatoire, bool, TAccesCT::LectureEcriture);
};

class AvancementCodeFamille : public TProxyNet
{
    CT_PROXY(AvancementCodeFamille, TProxyNet, "QELOrsaClientCOM.Avancement.AvancementCodeFamille")
    CT_CREATION(AvancementCodeFamille)
    CT_PROPRIETE(Code, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Libelle, QString, TAccesCT::LectureEcriture);
    // "Type" on the .NET side, a reserved word of the original language.
    ::TProprieteCT<qint32, TAccesCT::LectureEcriture> TypeNET{this, u"Type"};
    CT_PROPRIETE(SousType, qint32, TAccesCT::LectureEcriture);
};

// Travels both ways: the program passes it to add or delete, and
// RecupererValeurNonSupprimeeAvecParcours answers one. It holds CodeProd but no family code.
class AvancementValeur : public TProxyNet
{
    CT_PROXY(AvancementValeur, TProxyNet, "QELOrsaClientCOM.Avancement.AvancementValeur")
    CT_CREATION(AvancementValeur)
    CT_PROPRIETE(CodeProd, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(AAAAMM, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Nic, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Journal, QString, TAccesCT::LectureEcriture);
    // Dates cross as text, so no date type checks them on the C++ side.
    CT_PROPRIETE(DatePrevue, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(DateRealisation, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(NbRealise, qint32, TAccesCT::LectureEcriture);
    // The signature tests list long double as Decimal, with an identifier apart from that of
    // double; the two types are not interchangeable here.
    CT_PROPRIETE(Montant, long double, TAccesCT::LectureEcriture);
};

// Four texts that select what SupprimerValeurs deletes, where SupprimerValeur takes a single value
// object.
class QELAvancementFiltre : public TProxyNet
{
    CT_PROXY(QELAvancementFiltre, TProxyNet, "QELOrsaClientCOM.Avancement.QELAvancementFiltre")
    CT_CREATION(QELAvancementFiltre)
    CT_PROPRIETE(CodeFamille, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(CodeProd, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Debut, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Fin, QString, TAccesCT::LectureEcriture);
};

class QELAvancement : public TProxyService
{
    CT_PROXY(QELAvancement, TProxyService, "QELOrsaClientCOM.Avancement.QELAvancement")
    CT_CREATION(QELAvancement)
    CT_METHODE(SetCodeDossier, bool(QString));
    CT_METHODE(AjouteCodeFamille, bool(AvancementCodeFamille*));
    CT_METHODE(AjouteCode, bool(AvancementCode*));
    // Answers an Integer where the other three additions answer a Boolean, so its result cannot be
    // tested in the same way.
    CT_METHODE(AjouteValeur, qint32(AvancementValeur*));
    CT_METHODE(AjouteDestinataire, bool(AvancementValeur*, QELAvancementSuivi*));
    CT_METHODE(Applique, bool());
    // Has the same parameter list as setArs; only the name tells the two calls apart.
    CT_METHODE(setAcs, qint32(QString, QString, qint32, QString));
    CT_METHODE(setArs, qint32(QString, QString, qint32, QString));
    // The one deletion that answers a Boolean; the others answer an Integer.
    CT_METHODE(SupprimerValeur, bool(AvancementValeur*));
    CT_METHODE(SupprimerCode, qint32(AvancementCode*));
    CT_METHODE(SupprimerCodeFamille, qint32(AvancementCodeFamille*));
    CT_METHODE(SupprimerValeurs, qint32(QELAvancementFiltre*));
    CT_METHODE(supprimeDestinataire, qint32(QELAvancementFiltreSuivi*));
    CT_METHODE(RecupererValeurNonSupprimeeAvecParcours, AvancementValeur*(qint32));
};
