/*
 * Turns a template file into current-layout records and back. Reading starts with the prefix,
 * whose version then picks the header layout, the size read for each record, the field moves of
 * ConvertirFormatVEQ and the renumbering of ConvertirDonneesVEQ. Writing needs no such choice, as
 * records in memory already have the current layout. The device position is the only state passed
 * between calls, so they must follow the file's order.
 */
#include "reports/engine/FichierVEQ.h"

#include "foundation/runtime/Exception.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace {

const QByteArray PrefixeVEQ("\x03VEQ", 4);

QByteArray LireExactement(QIODevice& F, qint64 Taille)
{
    QByteArray octets = F.read(Taille);
    if (octets.size() != Taille)
        throw EInOutError(QStringLiteral("Lecture au-delà de la fin du fichier"));
    return octets;
}

void Ecrire(QIODevice& F, const QByteArray& Octets)
{
    if (F.write(Octets) != Octets.size())
        throw EInOutError(QStringLiteral("Écriture du fichier impossible : ") + F.errorString());
}

bool EstChampDyna(TTypeEnreg Type)
{
    return Type == teRubrique || Type == teCalcul || Type == teSysteme || Type == teCalculDyna || Type == teDyna;
}

// Moves the bytes [De, De + Taille) of the older record to A in the new one.
void Deplacer(TEnregVEQ& Nouveau, int A, const QByteArray& Ancien, int De, int Taille)
{
    Nouveau.SetBloc(A, Ancien.mid(De, Taille));
}

} // namespace

int LireVersionVEQ(QIODevice& F)
{
    const QByteArray prefixe = F.read(TaillePrefixeVEQ);
    if (prefixe.size() < TaillePrefixeVEQ || !prefixe.startsWith(PrefixeVEQ))
        return -1;
    // Going through quint8 keeps a version byte above 127 positive, distinct from the -1 of a
    // wrong prefix.
    return static_cast<quint8>(prefixe.at(4));
}

void EcrireEnteteVEQ(QIODevice& F, const TEnregHeader& Header)
{
    Ecrire(F, PrefixeVEQ + QByteArray(1, static_cast<char>(VersionVEQ)));
    Ecrire(F, Header.Octets());
}

void LireEnteteVEQ(int Version, QIODevice& F, TEnregHeader& Header)
{
    if (Version <= 4)
        ConvertirAncienEnteteVEQ(F, Header);
    else
        Header = TEnregHeader(LireExactement(F, TEnregHeader::Taille));
}

void ConvertirAncienEnteteVEQ(QIODevice& F, TEnregHeader& Header)
{
    const QByteArray ancien = LireExactement(F, TEnregHeader::TailleAncienne);
    const qint32 grille = qFromLittleEndian<qint32>(ancien.constData() + 1519);
    // Tested before the cast to 16 bits, which would turn 65536 into 0. Header is assigned last,
    // so a refusal leaves the caller's unchanged.
    if (grille < 0 || grille > 0xFFFF)
        throw ERangeError(QStringLiteral("Pas de grille hors limites : %1").arg(grille));
    TEnregHeader h;
    // The access kind, the password switch, the three String[64] and the
    // five short strings, bytes as they are.
    h.SetBloc(0, ancien.left(1477));
    h.SetOrientation(0);
    h.SetTailleGrille(static_cast<quint16>(grille));
    Header = h;
}

bool AncienneDispositionVEQ(TTypeEnreg Type, int Version)
{
    // Each number is the last version with the older layout: a picture is converted in version 7
    // and taken as it is in version 8.
    switch (Type) {
    case teImage: return Version <= 7;
    case teBande:
    case teRupture: return Version <= 12;
    case teRubrique:
    case teCalcul:
    case teSysteme:
    case teCalculDyna:
    case teDyna: return Version <= 9;
    case teCommentaire: return Version <= 5;
    default: return false;
    }
}

int TailleEnregVEQ(TTypeEnreg Type, int Version)
{
    if (!AncienneDispositionVEQ(Type, Version))
        return TEnregVEQ::TailleEnreg(Type);
    // These sizes must agree with the moves in ConvertirFormatVEQ: a break's 156 is 25 bytes of
    // band fields, two switches and a 129-byte string.
    switch (Type) {
    case teImage: return 273;
    case teBande: return 25;
    case teRupture: return 156;
    case teSysteme:
    case teDyna: return 453;
    case teRubrique: return 454;
    case teCalcul: return 966;
    case teCalculDyna: return 1031;
    case teCommentaire: return 592;
    default: return TEnregVEQ::TailleEnreg(Type);
    }
}

TEnregVEQ ConvertirFormatVEQ(TTypeEnreg Type, int Version, const QByteArray& Ancien)
{
    Q_ASSERT(Ancien.size() == TailleEnregVEQ(Type, Version));
    if (!AncienneDispositionVEQ(Type, Version))
        return TEnregVEQ(Type, Ancien);
    // Starts all zero, so a field the older layout lacks, such as a break's name, reads as zero,
    // false or empty unless set below.
    TEnregVEQ n(Type);
    switch (Type) {
    case teImage:
        Deplacer(n, 0, Ancien, 0, 272);
        n.SetOctet(272, esAucun);
        n.SetBooleen(273, true);
        break;
    case teBande: Deplacer(n, 0, Ancien, 0, 25); break;
    case teRupture:
        Deplacer(n, 0, Ancien, 0, 25);
        Deplacer(n, 90, Ancien, 25, 2 + 129);
        break;
    case teSysteme:
    case teDyna:
    case teRubrique:
    case teCalcul:
    case teCalculDyna:
        // Label part, code and format stay; a custom format (empty) comes in
        // at 452 and pushes the rest 33 bytes on.
        Deplacer(n, 0, Ancien, 0, 452);
        // For teCalcul, 966 - 452 = 514 bytes move: the level from 452 to 485, the calculation
        // type from 453 to 486, the formula from 454 to 487.
        Deplacer(n, 485, Ancien, 452, static_cast<int>(Ancien.size()) - 452);
        break;
    case teCommentaire:
        // Old bytes 31, 74, 75 and 589 to 591 have no place in the new record, hence one move per
        // run of fields.
        Deplacer(n, 0, Ancien, 0, 31);
        Deplacer(n, 31, Ancien, 32, TEnregFonte::Taille);
        Deplacer(n, 73, Ancien, 76, 256);
        Deplacer(n, 329, Ancien, 332, 256);
        Deplacer(n, 585, Ancien, 588, 1);
        break;
    default: break;
    }
    return n;
}

quint8 ConvertirTypeChampVEQ(int Version, quint8 Format)
{
    // The steps add up and must run from oldest to newest, each taking the previous result. Format
    // 6 of version 5 becomes 7, then 8, then 12 through the table, then 13 (tcDate1), the last
    // step leaving 12 free for tcPersonnalise.
    int f = Format;
    if (Version < 6 && f > 5)
        ++f;
    if (Version < 7 && f > 6)
        ++f;
    if (Version < 9) {
        // Guards the table index, after the shifts above: in version 5 a stored 8 has already
        // become 10 and is refused.
        if (f > 9)
            throw EMoteurImpression(ceMauvaisFormat, QString());
        static constexpr int Anciens[10] = {0, 1, 8, 3, 9, 10, 6, 11, 12, 13};
        f = Anciens[f];
    }
    if (Version < 10 && f > 11)
        ++f;
    return static_cast<quint8>(f);
}

void ConvertirDonneesVEQ(int Version, TEnregVEQ& Enreg)
{
    // To be run once per record: a second pass would shift the format again, 12 of version 9
    // giving 13, then 14.
    if (EstChampDyna(Enreg.Type()) && Version < VersionVEQ)
        Enreg.SetOctet(451, ConvertirTypeChampVEQ(Version, Enreg.Octet(451)));
}

TEnregVEQ LireEnregVEQ(int Version, QIODevice& F, TTypeEnreg Type)
{
    try {
        // Checked before anything is read: teIndefini has size 0, so it would otherwise pass as an
        // empty record.
        if (Version < 4 || Version > VersionVEQ || Type == teIndefini || Type > TypeEnregMax)
            throw EMoteurImpression(ceFichierEndommage, QString());
        TEnregVEQ e = ConvertirFormatVEQ(Type, Version, LireExactement(F, TailleEnregVEQ(Type, Version)));
        ConvertirDonneesVEQ(Version, e);
        return e;
    } catch (const std::exception&) {
        throw EMoteurImpression(ceFichierEndommage, QString());
    }
}

void EcrireEnregVEQ(QIODevice& F, const TEnregVEQ& Enreg)
{
    Ecrire(F, QByteArray(1, static_cast<char>(Enreg.Type())));
    Ecrire(F, Enreg.Octets());
}

TContenuVEQ LireFichierVEQ(const QString& Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
    TContenuVEQ c;
    c.Version = LireVersionVEQ(f);
    if (c.Version < 0)
        throw EMoteurImpression(ceMauvaisFormat, Fichier);
    LireEnteteVEQ(c.Version, f, c.Header);
    for (;;) {
        const qint64 position = f.pos();
        char type = 0;
        // Running out of bytes here is the normal end; after a type byte it is a damaged record.
        if (!f.getChar(&type))
            break;
        c.Enregs.push_back(LireEnregVEQ(c.Version, f, static_cast<TTypeEnreg>(static_cast<quint8>(type))));
        c.Positions.push_back(position);
    }
    return c;
}

void EcrireFichierVEQ(const QString& Fichier, const TEnregHeader& Header, const std::vector<TEnregVEQ>& Enregs)
{
    // An exception before commit() drops the temporary file, and a template already under that
    // name stays as it was.
    QSaveFile f(Fichier);
    if (!f.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
    EcrireEnteteVEQ(f, Header);
    for (const TEnregVEQ& e : Enregs)
        EcrireEnregVEQ(f, e);
    if (!f.commit())
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
}
