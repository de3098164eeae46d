#pragma once
// The checks on one DSN value that need nothing but the value: the keys of
// the identifiers (SIREN, SIRET, NIR) and the shapes the file's values take
// (dates DDMMYYYY, months 01MMYYYY, amounts with a point and two decimals,
// whole numbers, yes/no codes). Shared by the control of a stored DSN and of
// a DSN file, so that both give the same verdict in the same words.
//
// Each check answers an empty text when the value is right, else the reason
// in French, ready to follow "<rubrique> : ".

#include <QString>

namespace ReglesDsn {

// Nine digits whose Luhn sum is a multiple of 10.
QString ErreurSiren(const QString& Siren);
// Fourteen digits (SIREN then NIC) whose Luhn sum is a multiple of 10; La
// Poste's establishments (SIREN 356000000) by the sum of their digits,
// a multiple of 5.
QString ErreurSiret(const QString& Siret);
// Thirteen characters (sex, year, month, department with 2A/2B, commune,
// order), or fifteen whose last two are the key 97 - (NIR mod 97).
QString ErreurNir(const QString& Nir);
// A real date written DDMMYYYY.
QString ErreurDate(const QString& Date);
// The first day of a real month, written 01MMYYYY.
QString ErreurMois(const QString& Mois);
// Digits, a point and two decimals, with an optional leading minus.
QString ErreurMontant(const QString& Montant);
// Digits with an optional leading minus.
QString ErreurEntier(const QString& Entier);
// "01" (yes) or "02" (no).
QString ErreurOuiNon(const QString& Code);

} // namespace ReglesDsn
