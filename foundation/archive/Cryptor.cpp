#include "foundation/archive/Cryptor.h"

#include "foundation/archive/EncryptedZipFile.h"

#include <openssl/rand.h>
#include <zlib.h>

namespace {

const z_crc_t* TableCrc()
{
    static const z_crc_t* const table = get_crc_table();
    return table;
}

} // namespace

void TCryptor::InitialiserCles(const QByteArray& MotDePasse)
{
    FCles[0] = 0x12345678u;
    FCles[1] = 0x23456789u;
    FCles[2] = 0x34567890u;
    for (const char c : MotDePasse)
        MettreAJour(static_cast<quint8>(c));
}

void TCryptor::MettreAJour(quint8 Clair)
{
    const z_crc_t* crc = TableCrc();
    FCles[0] = crc[(FCles[0] ^ Clair) & 0xFFu] ^ (FCles[0] >> 8);
    FCles[1] = (FCles[1] + (FCles[0] & 0xFFu)) * 134775813u + 1u;
    FCles[2] = crc[(FCles[2] ^ (FCles[1] >> 24)) & 0xFFu] ^ (FCles[2] >> 8);
}

template <bool Chiffrer>
void TCryptor::Traiter(char* Donnees, qsizetype Taille)
{
    // Keys in locals: the loop is the cost of every encrypted byte.
    const z_crc_t* crc = TableCrc();
    quint32 k0 = FCles[0], k1 = FCles[1], k2 = FCles[2];
    for (qsizetype i = 0; i < Taille; ++i) {
        const quint32 t = k2 | 2u;
        const auto flux = static_cast<quint8>((t * (t ^ 1u)) >> 8);
        const auto octet = static_cast<quint8>(Donnees[i]);
        const quint8 clair = Chiffrer ? octet : static_cast<quint8>(octet ^ flux);
        Donnees[i] = static_cast<char>(octet ^ flux);
        k0 = crc[(k0 ^ clair) & 0xFFu] ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xFFu)) * 134775813u + 1u;
        k2 = crc[(k2 ^ (k1 >> 24)) & 0xFFu] ^ (k2 >> 8);
    }
    FCles[0] = k0;
    FCles[1] = k1;
    FCles[2] = k2;
}

void TCryptor::Crypter(char* Donnees, qsizetype Taille)
{
    Traiter<true>(Donnees, Taille);
}

void TCryptor::Decrypter(char* Donnees, qsizetype Taille)
{
    Traiter<false>(Donnees, Taille);
}

QByteArray TCryptor::CreerEntete(quint8 Controle)
{
    QByteArray entete(TailleEntete, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(entete.data()), TailleEntete - 1) != 1)
        throw EZipException(QStringLiteral("Générateur aléatoire indisponible, chiffrement impossible"));
    entete[TailleEntete - 1] = static_cast<char>(Controle);
    Crypter(entete.data(), entete.size());
    return entete;
}

bool TCryptor::VerifierEntete(const char* Entete, quint8 Controle)
{
    char clair[TailleEntete];
    std::copy(Entete, Entete + TailleEntete, clair);
    Decrypter(clair, TailleEntete);
    return static_cast<quint8>(clair[TailleEntete - 1]) == Controle;
}

QByteArray TCryptor::OctetsMotDePasse(const QString& MotDePasse)
{
    return TEncryptedZipFile::OctetsTexte(MotDePasse);
}
