/*
 * Reads a dump byte by byte with a state machine and refuses it at the first statement or client
 * command that is not accepted. Lire hands each byte to Caractere, which deals with literals,
 * comments and client commands and passes the rest to CaractereCode; that one builds words for
 * FinMot and finds the delimiter that leads to FinInstruction. All progress lives in the fields,
 * so a piece may end anywhere, even in the middle of a word or a comment mark. Terminer must
 * follow the last piece. A refusal is final and its first reason is kept. RefusFichierGz runs the
 * whole sequence over a compressed file.
 */
#include "data/sql/FiltreDumpSQL.h"

#include "foundation/runtime/Exception.h"

#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

#include <memory>

namespace {

// The statements mariadb-dump writes, by their first word.
bool PremierMotAccepte(const QByteArray& Mot)
{
    // Compared with words that FinMot has already put in capitals.
    static const QList<QByteArray> mots{"SET", "DROP", "CREATE", "ALTER", "INSERT", "REPLACE", "LOCK", "UNLOCK", "USE"};
    return mots.contains(Mot);
}

bool CaractereDeMot(char C)
{
    // Bytes from 0x80 up belong to UTF-8 letters; counting them as word characters keeps an
    // accented name in one piece.
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '$'
        || static_cast<unsigned char>(C) >= 0x80;
}

// The buffers stop growing one byte past this limit, so an overlong word is held as 65 bytes and
// cannot be mistaken for a shorter known one.
constexpr qsizetype LongueurMotMax = 64;
// A SET statement of a dump saves or restores a few session variables.
constexpr qsizetype LongueurSetMax = 4096;

// What a SET statement may not hold: modes under which the server reads
// quotes and backslashes otherwise than the client that splits the text, and
// character sets whose second bytes may be a quote or a backslash.
bool SetDangereux(const QByteArray& Texte)
{
    // The names are searched anywhere in the text, literals included: 'ansi_quotes' is caught by
    // ANSI and gbk_chinese_ci by GBK. STATEMENT is there because SET STATEMENT ... FOR carries
    // another statement behind the SET.
    static const QRegularExpression motif(
        QStringLiteral("ANSI|NO_BACKSLASH_ESCAPES|BIG5|GBK|SJIS|CP932|GB2312|GB18030|EUCJPMS|UJIS|EUCKR|UCS2|UTF16|"
                       "UTF32|STATEMENT"));
    return motif.match(QString::fromLatin1(Texte.toUpper())).hasMatch();
}

} // namespace

TFiltreDumpSQL::TFiltreDumpSQL(const QString& Base) : FBase(Base.toUtf8())
{ }

bool TFiltreDumpSQL::Lire(const char* Octets, qsizetype Taille)
{
    for (qsizetype i = 0; i < Taille && FEtat != TEtat::Refuse; ++i)
        Caractere(Octets[i]);
    return FEtat != TEtat::Refuse;
}

bool TFiltreDumpSQL::Terminer()
{
    // A text that stops inside a literal, a client command or a DELIMITER line is refused, since
    // the meaning of its last part is unknown.
    switch (FEtat) {
    case TEtat::Refuse: return false;
    case TEtat::Chaine:
    case TEtat::Echappement:
    case TEtat::Bac:
    case TEtat::Antislash:
    case TEtat::ArgumentDelimiteur: Refuser(QStringLiteral("fin de texte inattendue")); return false;
    default: break;
    }
    // The last word has no character after it to close it, so a blank stands in. The statement is
    // then checked as if its delimiter had come: a dump ending in "USE `autre`" without a
    // semicolon is still compared with the base.
    FinMot(' ');
    if (FEtat != TEtat::Refuse)
        FinInstruction();
    return FEtat != TEtat::Refuse;
}

void TFiltreDumpSQL::Refuser(const QString& Quoi)
{
    // Later calls must not overwrite the first reason, nor the line it was found on.
    if (FEtat == TEtat::Refuse)
        return;
    FRefus = QStringLiteral("ligne %1 : %2").arg(FLigneInstruction).arg(Quoi);
    FEtat = TEtat::Refuse;
}

void TFiltreDumpSQL::AjouterTexte(char C)
{
    // Until the first word is known the text may belong to a SET and is collected; as soon as
    // another first word is recorded, collecting stops, which keeps a long INSERT out of memory.
    if (FMots.value(0) != "SET" && !FMots.isEmpty())
        return;
    if (FTexte.size() < LongueurSetMax)
        FTexte += C;
    else
        FTexteTronque = true;
}

// States that need one more character to decide (Barre, Tiret, TiretTiret, Etoile, VersionBloc) go
// back to Code before they hand that character to CaractereCode, which relies on the state being
// Code. In "a-5" the minus opens Tiret, then the 5 is read as ordinary code.
void TFiltreDumpSQL::Caractere(char C)
{
    if (C == '\n')
        ++FLigne;
    switch (FEtat) {
    case TEtat::Refuse: return;
    // The whole line is collected before it is judged. "DELIMITER ;;" gives " ;;" or ";;" here,
    // trimmed to the new delimiter; a carriage return at the end of the line is trimmed as well.
    case TEtat::ArgumentDelimiteur:
        if (C != '\n') {
            if (FArgument.size() > LongueurMotMax)
                return Refuser(QStringLiteral("DELIMITER"));
            FArgument += C;
            return;
        }
        {
            // Punctuation only: a delimiter made of letters, quotes or comment
            // marks would be read otherwise by the client and by this filter.
            static const QRegularExpression accepte(QStringLiteral("^[;$|]{1,4}$"));
            const QString argument = QString::fromLatin1(FArgument.trimmed());
            if (!accepte.match(argument).hasMatch())
                return Refuser(QStringLiteral("DELIMITER %1").arg(argument));
            FDelimiteur = argument.toLatin1();
        }
        FEtat = TEtat::Code;
        FLigneInstruction = FLigne;
        return;
    case TEtat::Chaine:
        AjouterTexte(C);
        // A backslash is an ordinary character between backquotes, unlike in the two other kinds
        // of literal. The name is recorded with its opening backquote, so that FinInstruction can
        // tell a quoted name from a bare word.
        if (FGuillemet == '`') {
            if (C == '`') {
                FEtat = TEtat::Code;
                if (FMots.size() < 4)
                    FMots.append('`' + FIdentifiant);
            } else if (FIdentifiant.size() <= LongueurMotMax)
                FIdentifiant += C;
        } else if (C == '\\')
            FEtat = TEtat::Echappement;
        else if (C == FGuillemet)
            FEtat = TEtat::Code;
        return;
    case TEtat::Echappement:
        AjouterTexte(C);
        FEtat = TEtat::Chaine;
        return;
    case TEtat::CommentaireLigne:
        if (C == '\n')
            FEtat = TEtat::Code;
        return;
    case TEtat::CommentaireBloc:
        if (C == '*')
            FEtat = TEtat::EtoileBloc;
        return;
    case TEtat::EtoileBloc:
        if (C == '/')
            FEtat = TEtat::Code;
        else if (C != '*')
            FEtat = TEtat::CommentaireBloc;
        return;
    case TEtat::DebutBloc:
        if (C == '!' && !FExecutable) {
            FExecutable = true;
            FVersion.clear();
            FEtat = TEtat::VersionBloc;
        } else if (C == 'M' && !FExecutable)
            FEtat = TEtat::DebutBlocM;
        else
            FEtat = C == '*' ? TEtat::EtoileBloc : TEtat::CommentaireBloc;
        return;
    case TEtat::DebutBlocM:
        if (C == '!') {
            FExecutable = true;
            FVersion.clear();
            FEtat = TEtat::VersionBloc;
        } else
            FEtat = C == '*' ? TEtat::EtoileBloc : TEtat::CommentaireBloc;
        return;
    case TEtat::VersionBloc:
        if (C >= '0' && C <= '9') {
            if (FVersion.size() < 8)
                FVersion += C;
            return;
        }
        FEtat = TEtat::Code;
        return CaractereCode(C);
    case TEtat::Barre:
        if (C == '*') {
            FEtat = TEtat::DebutBloc;
            return;
        }
        FEtat = TEtat::Code;
        return CaractereCode(C);
    case TEtat::Tiret:
        FEtat = TEtat::Code;
        if (C == '-') {
            FEtat = TEtat::TiretTiret;
            return;
        }
        return CaractereCode(C);
    case TEtat::TiretTiret:
        // "--" opens a comment only when a blank or a control follows.
        if (static_cast<unsigned char>(C) <= ' ') {
            FEtat = C == '\n' ? TEtat::Code : TEtat::CommentaireLigne;
            return;
        }
        FEtat = TEtat::Code;
        return CaractereCode(C);
    case TEtat::Etoile:
        FEtat = TEtat::Code;
        if (C == '/') {
            FExecutable = false;
            return;
        }
        return CaractereCode(C);
    case TEtat::Antislash:
        // mariadb-dump opens its dumps with "/*M!999999\- enable the sandbox
        // mode */"; any other command of the client is refused.
        if (C == '-' && FExecutable && FVersion == "999999" && FMots.isEmpty()) {
            FBac.clear();
            FEtat = TEtat::Bac;
            return;
        }
        return Refuser(QStringLiteral("commande du client \\%1").arg(QLatin1Char(C)));
    // The words are compared once the star arrives; Etoile then expects the slash that ends the
    // executable comment.
    case TEtat::Bac:
        if (C == '*') {
            if (FBac.trimmed() != "enable the sandbox mode")
                return Refuser(QStringLiteral("commande du client \\-"));
            FEtat = TEtat::Etoile;
            return;
        }
        if (FBac.size() > LongueurMotMax)
            return Refuser(QStringLiteral("commande du client \\-"));
        FBac += C;
        return;
    case TEtat::Code: return CaractereCode(C);
    }
}

void TFiltreDumpSQL::CaractereCode(char C)
{
    // A statement is named by the line of its first visible character.
    if (FMots.isEmpty() && FMot.isEmpty() && static_cast<unsigned char>(C) > ' ')
        FLigneInstruction = FLigne;
    AjouterTexte(C);
    // FDelimiteurLu counts the delimiter characters matched so far. With ";;" the first semicolon
    // sets it to 1 and is handled as ordinary code, the second ends the statement; any other
    // character in between sets it back to 0.
    if (C == FDelimiteur.at(FDelimiteurLu)) {
        if (++FDelimiteurLu == FDelimiteur.size()) {
            FDelimiteurLu = 0;
            FinMot(C);
            if (FEtat != TEtat::Refuse)
                FinInstruction();
            return;
        }
    } else
        FDelimiteurLu = C == FDelimiteur.at(0) ? 1 : 0;
    if (CaractereDeMot(C)) {
        if (FMot.size() <= LongueurMotMax)
            FMot += C;
        return;
    }
    FinMot(C);
    // FinMot may have refused the dump or begun a DELIMITER line; the character at hand then needs
    // no further reading.
    if (FEtat != TEtat::Code)
        return;
    // Before its first word a statement holds only blanks, comments and
    // delimiters: a literal or a bracket there hides what it does.
    if (FMots.isEmpty() && static_cast<unsigned char>(C) > ' ' && !FDelimiteur.contains(C)
        && !QByteArray("/-#\\*").contains(C))
        return Refuser(QStringLiteral("instruction commençant par %1").arg(QLatin1Char(C)));
    switch (C) {
    case '\'':
    case '"':
    case '`':
        FGuillemet = C;
        FIdentifiant.clear();
        FEtat = TEtat::Chaine;
        break;
    case '#': FEtat = TEtat::CommentaireLigne; break;
    case '/': FEtat = TEtat::Barre; break;
    case '-': FEtat = TEtat::Tiret; break;
    case '\\': FEtat = TEtat::Antislash; break;
    case '*':
        if (FExecutable)
            FEtat = TEtat::Etoile;
        break;
    // Noted for every statement but checked for SET alone, where a parenthesis would mean a call
    // or a subquery.
    case '(': FParenthese = true; break;
    default: break;
    }
}

// Closes the word in FMot, if there is one, and judges it by its place in the statement. Text
// between quotes does not come here, so a forbidden word inside a literal is accepted. Suivant is
// the character that ended the word.
void TFiltreDumpSQL::FinMot(char Suivant)
{
    if (FMot.isEmpty())
        return;
    const QByteArray mot = FMot.toUpper();
    FMot.clear();
    // The blank or tab has already set FDelimiteurLu back to 0, since no accepted delimiter
    // contains one; the count therefore fits the new delimiter from its first character.
    if (FMots.isEmpty() && mot == "DELIMITER" && (Suivant == ' ' || Suivant == '\t')) {
        // The client's own command: the rest of the line is the new
        // delimiter.
        FArgument.clear();
        FEtat = TEtat::ArgumentDelimiteur;
        return;
    }
    // The client also reads "delimiter" inside a line: only a statement's
    // first word may be one.
    if (mot.contains("DELIMITER"))
        return Refuser(QStringLiteral("DELIMITER"));
    if (FMots.isEmpty() && !PremierMotAccepte(mot))
        return Refuser(QString::fromLatin1(mot));
    // Only words update FPrecedentInto, so blanks and comments between INTO and OUTFILE do not
    // hide the pair, while a column merely called outfile is accepted.
    if ((mot == "OUTFILE" || mot == "DUMPFILE") && FPrecedentInto)
        return Refuser(QStringLiteral("INTO %1").arg(QString::fromLatin1(mot)));
    if (mot == "LOAD_FILE")
        return Refuser(QStringLiteral("LOAD_FILE"));
    FPrecedentInto = mot == "INTO";
    // Four words are enough for the checks, and the limit keeps memory constant on an INSERT of
    // many megabytes.
    if (FMots.size() < 4)
        FMots.append(mot);
}

// Checks that need the complete statement, then the reset for the next one. USE must name the base
// between backquotes: a bare name is stored in capitals without the backquote and is refused even
// when it is the right one. An empty statement passes.
void TFiltreDumpSQL::FinInstruction()
{
    const QByteArray premier = FMots.value(0);
    if (premier == "USE" && FMots.value(1) != '`' + FBase)
        return Refuser(QStringLiteral("USE %1").arg(QString::fromUtf8(FMots.value(1))));
    // A text cut at LongueurSetMax is refused as well, because its end was not collected and
    // cannot be searched.
    if (premier == "SET" && (FTexteTronque || FParenthese || SetDangereux(FTexte)))
        return Refuser(QStringLiteral("SET %1").arg(QString::fromUtf8(FTexte.left(80)).simplified()));
    FMots.clear();
    FTexte.clear();
    FTexteTronque = false;
    FParenthese = false;
    FPrecedentInto = false;
    FLigneInstruction = FLigne;
}

QString TFiltreDumpSQL::RefusFichierGz(const QString& Fichier, const QString& Base)
{
    QFile source(Fichier);
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Sauvegarde \"%1\" illisible.").arg(Fichier));
    z_stream flux{};
    // 15 is zlib's largest window and 32 asks it to recognise a gzip or zlib header by itself.
    if (inflateInit2(&flux, 15 + 32) != Z_OK)
        throw Exception(QStringLiteral("Décompression impossible."));
    // Created only after a successful inflateInit2, so that inflateEnd runs on every way out,
    // exceptions and early refusals included.
    const std::unique_ptr<z_stream, int (*)(z_stream*)> garde(&flux, inflateEnd);
    TFiltreDumpSQL filtre(Base);
    constexpr int taille = 1 << 16;
    QByteArray entree(taille, '\0');
    QByteArray sortie(taille, '\0');
    int etat = Z_OK;
    while (etat != Z_STREAM_END) {
        const qint64 lus = source.read(entree.data(), taille);
        // The compressed stream has not announced its end yet, so having nothing left to read
        // means a cut file; an empty file and a read error end here too.
        if (lus <= 0)
            throw Exception(QStringLiteral("Sauvegarde \"%1\" tronquée.").arg(Fichier));
        flux.next_in = reinterpret_cast<Bytef*>(entree.data());
        flux.avail_in = uInt(lus);
        // A full output buffer may leave more data waiting inside zlib, so inflating goes on
        // before the next read. If nothing was waiting, zlib answers Z_BUF_ERROR, which is no
        // damage and simply leads to that read.
        do {
            flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
            flux.avail_out = taille;
            etat = inflate(&flux, Z_NO_FLUSH);
            if (etat != Z_OK && etat != Z_STREAM_END && etat != Z_BUF_ERROR)
                throw Exception(QStringLiteral("Sauvegarde \"%1\" endommagée.").arg(Fichier));
            if (!filtre.Lire(sortie.constData(), taille - qsizetype(flux.avail_out)))
                return filtre.Refus();
        } while (flux.avail_out == 0 && etat != Z_STREAM_END);
    }
    return filtre.Terminer() ? QString() : filtre.Refus();
}
