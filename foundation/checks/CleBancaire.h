#pragma once
// Check digits of bank account identifiers: the IBAN (ISO 7064 MOD 97-10 as
// ISO 13616 uses it), the French IBAN and the French bank key (RIB).

#include <QString>

// The two IBAN check digits of Compte, the account part followed by the
// country code and "00" ("...FR00"): letters A to Z count 10 to 35. Empty for
// an empty text; any other character raises Exception "Calcul de clé ISO 7064
// impossible (...) !".
QString IbanKey(const QString& Compte);

// "FR" + check digits + bank + branch + account + key; empty when one part is.
QString FrenchIban(const QString& CodeBanque, const QString& CodeGuichet, const QString& NumeroCompte,
                   const QString& CleRib);

// The two-digit RIB key (01 to 97): letters of the account count 1 to 9;
// empty when one part is. Any other character raises Exception "Clé RIB :
// caractère non autorisé dans le numéro de compte (...)!".
QString RibKey(const QString& CodeBanque, const QString& CodeGuichet, const QString& NumeroCompte);
