#pragma once
// The one place where the program's DSN entities and the DSN component's
// objects meet. For each entity class a pair of class functions, expanded
// from the proxy table: FromXxxCT makes a new entity from a proxy (its
// modified mark clear), ToXxxCT a new proxy, with a new object in the
// component, from an entity. Nil gives nil both ways; what is made belongs
// to the caller; the argument is left as it was.
//
// Which property travels, under which name and in which form is the proxy
// table's: its entity-counterpart and conversion columns. Only the
// conversions that are not a copy are written here: dates as DSN date text
// (the table gives the form), entered amounts as text (empty for none), the
// rubric nature, the person-type format, the organism type and the control
// result's kind. Values the component computes (read-only on the proxy) and
// values the entity derives are never carried.
//
// Beyond the table, the master employee's LibNaissance travels both ways as
// the declared employee's does: left out, every save of an employee blanked
// the place of birth the user had entered.
//
// A conversion that fails part-way (a bridge call, a date or an amount that
// is no value) raises and frees what it had built.

#include "dsn/bridge/proxies/EntitesDsn.h"

#include <memory>

class TEntiteBase;

// The entity class of a proxy class: T and the same name, but for two.
#define QEL_ENTITE_CT_Dsn ~, TDsnDossier
#define QEL_ENTITE_CT_EltRevenuNet ~, TRevenuNet
#define QEL_SECOND_CT(A, B, ...) B
#define QEL_SECOND_CT_I(...) QEL_SECOND_CT(__VA_ARGS__)
#define QEL_ENTITE_CT(Classe) QEL_SECOND_CT_I(QEL_ENTITE_CT_##Classe, T##Classe, ~)
// The pair's name: the entity's without T, but the proxy's for EltRevenuNet.
#define QEL_NOM_CT_Dsn ~, DsnDossier
#define QEL_NOM_CT(Classe) QEL_SECOND_CT_I(QEL_NOM_CT_##Classe, Classe, ~)
#define QEL_COLLER_CT(A, B, C) A##B##C
#define QEL_COLLER_CT_I(A, B, C) QEL_COLLER_CT(A, B, C)
// The component's ChangementAdhesion has no entity and no pair.
#define QEL_SANS_PAIRE_CT_ChangementAdhesion ~, QEL_RIEN_CT
#define QEL_RIEN_CT(...)
#define QEL_APPLIQUER_CT(A, M, ...) M(__VA_ARGS__)
#define QEL_APPLIQUER_CT_I(...) QEL_APPLIQUER_CT(__VA_ARGS__)
#define QEL_SI_PAIRE_CT(M, Classe) QEL_APPLIQUER_CT_I(QEL_SANS_PAIRE_CT_##Classe, M, Classe)

#define QEL_DECLARER_ENTITE_CT(Classe) class QEL_ENTITE_CT(Classe);
#define QEL_DECLARER_ENTITE_CT_LIGNE(Classe, NomType, Entite) QEL_SI_PAIRE_CT(QEL_DECLARER_ENTITE_CT, Classe)
QEL_PROXIES_ENTITES_DSN(QEL_DECLARER_ENTITE_CT_LIGNE)
#undef QEL_DECLARER_ENTITE_CT_LIGNE
#undef QEL_DECLARER_ENTITE_CT

class TConvertirClasseCT
{
public:
    TConvertirClasseCT() = delete;

#define QEL_PAIRE_CT(Classe)                                                                                           \
    static std::unique_ptr<QEL_ENTITE_CT(Classe)> QEL_COLLER_CT_I(From, QEL_NOM_CT(Classe),                            \
                                                                  CT)(NetQelDsn::Classe * Proxy);                      \
    static std::unique_ptr<NetQelDsn::Classe> QEL_COLLER_CT_I(To, QEL_NOM_CT(Classe),                                  \
                                                              CT)(const QEL_ENTITE_CT(Classe) * Entite);
#define QEL_PAIRE_CT_LIGNE(Classe, NomType, Entite) QEL_SI_PAIRE_CT(QEL_PAIRE_CT, Classe)
    QEL_PROXIES_ENTITES_DSN(QEL_PAIRE_CT_LIGNE)
#undef QEL_PAIRE_CT_LIGNE
#undef QEL_PAIRE_CT

    // The same for a proxy of any class that has a pair: a new entity of its
    // class; nil for nil. Raises for a proxy of a class without entity.
    static std::unique_ptr<TEntiteBase> DepuisProxy(TCTBaseObject* Proxy);
    // Writes every carried property of Entite onto Proxy, an object of the
    // class paired with the entity's.
    static void VersProxy(const TEntiteBase& Entite, TCTBaseObject& Proxy);
};
