#pragma once
// A collaborator's password as the directory base keeps it: PBKDF2 with
// HMAC-SHA-256 over the UTF-8 password, a random 16-byte salt and the
// iteration count stored beside the 32-byte result, so that the count can
// grow without breaking stored passwords. Salt and result are lower-case
// hexadecimal. The check compares in constant time.

#include <QByteArray>
#include <QString>

struct TEmpreinteMotDePasse
{
    QString Sel;
    int Iterations = 0;
    QString Hachage;

    static constexpr int TailleSel = 16;

    // With a new random salt.
    static TEmpreinteMotDePasse Calculer(const QString& MotDePasse, int Iterations);
    // With the salt given (a seeded demo must be reproducible).
    static TEmpreinteMotDePasse Calculer(const QString& MotDePasse, const QByteArray& Sel, int Iterations);
    // False for an empty or malformed stored value.
    bool Verifier(const QString& MotDePasse) const;
};
