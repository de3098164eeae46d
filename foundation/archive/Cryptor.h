#pragma once
// The traditional PKWARE zip encryption (often called ZipCrypto): three
// 32-bit keys updated with every plain byte, and the 12-byte encryption
// header that starts every encrypted entry. It is weak by today's standards;
// it is kept because the program's archives must open in every zip tool.

#include <QByteArray>
#include <QString>

#include <cstdint>

class TCryptor
{
public:
    static constexpr int TailleEntete = 12;

    TCryptor() { InitialiserCles(QByteArray()); }
    explicit TCryptor(const QByteArray& MotDePasse) { InitialiserCles(MotDePasse); }

    // The published initial keys, then one update per password byte.
    void InitialiserCles(const QByteArray& MotDePasse);

    // The next key-stream byte.
    quint8 OctetFlux() const
    {
        const quint32 t = FCles[2] | 2u;
        return static_cast<quint8>((t * (t ^ 1u)) >> 8);
    }
    quint8 Crypter(quint8 Clair)
    {
        const quint8 c = Clair ^ OctetFlux();
        MettreAJour(Clair);
        return c;
    }
    quint8 Decrypter(quint8 Chiffre)
    {
        const quint8 c = Chiffre ^ OctetFlux();
        MettreAJour(c);
        return c;
    }
    void Crypter(char* Donnees, qsizetype Taille);
    void Decrypter(char* Donnees, qsizetype Taille);

    // The encryption header of an entry: eleven bytes from the system's
    // cryptographic generator, then the check byte, all encrypted with these
    // keys (which then stand ready for the entry's data). A failing
    // generator raises EZipException.
    QByteArray CreerEntete(quint8 Controle);
    // Decrypts a header (TailleEntete bytes) and tells whether its last byte
    // is the check byte. A wrong password passes about once in 256 times.
    bool VerifierEntete(const char* Entete, quint8 Controle);

    // The bytes a password stands for: its characters in the ANSI code page
    // (as other zip tools on French systems see them), or UTF-8 when one of
    // them has no ANSI byte, so that no character is lost.
    static QByteArray OctetsMotDePasse(const QString& MotDePasse);

private:
    void MettreAJour(quint8 Clair);
    template <bool Chiffrer>
    void Traiter(char* Donnees, qsizetype Taille);

    quint32 FCles[3] = {};
};
