#pragma once
// Reversible scrambling of short passwords kept in settings, launch
// parameters and files: a mode mark ("#" normal, "$" administrator) and two
// upper-case hexadecimal digits per Windows-1252 byte of the password, each
// byte combined by exclusive or with a key byte chosen by the caller. This
// hides a password from a casual reader; it is not encryption.

#include <QString>

QString CrypterMotDePasse(const QString& MotDePasse, quint8 Cle, bool ModeAdmin);
// A text without the mode's mark is returned unchanged, so a plain password
// passes through.
QString DecrypterMotDePasse(const QString& Texte, quint8 Cle, bool ModeAdmin);
// Administrator mode when the text begins with "$".
QString DecrypterMotDePasseAuto(const QString& Texte, quint8 Cle);
// Digits "0".."9" count their value, any other character its code minus 55
// ("A".."F" give 10..15; lower-case letters are not digits here).
int HexaVersOctet(const QString& Chiffres);
