// Reading the bank file: the two record layouts, the zones, the cleaning
// of texts, the execution date and the amounts.

#include "foundation/checks/CleBancaire.h"
#include "payroll/payslips/sepa/LectureFichierBancaire.h"
#include "payroll/payslips/sepa/SEPA.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <array>

namespace {

const QString SourceLecture = QStringLiteral("TSEPA.GenerationFichierSEPA()");

// Builds a layout from names and widths. The order of the pairs is part of the data, since Zone
// derives each position from the widths before it.
TDispositionEnregistrement Disposition(std::initializer_list<std::pair<const char*, int>> Champs)
{
    TDispositionEnregistrement d;
    for (const auto& [nom, taille] : Champs) {
        TChamp c;
        c.Src = QLatin1String(nom);
        c.Taille = taille;
        d.push_back(c);
    }
    return d;
}

// Replacements are one character for one, which keeps the columns of a record in place. That is
// why "œ" becomes a blank and not two letters.
QHash<QChar, QChar> TableRemplacement()
{
    QHash<QChar, QChar> t;
    const auto ajouter = [&t](const QString& Caracteres, QChar Par) {
        for (QChar c : Caracteres)
            t.insert(c, Par);
    };
    ajouter(QStringLiteral("ÉÈÊË"), u'E');
    ajouter(QStringLiteral("éèêë€"), u'e');
    ajouter(QStringLiteral("ÁÀÂÄ"), u'A');
    ajouter(QStringLiteral("áàâä"), u'a');
    ajouter(QStringLiteral("ÚÙÛÜ"), u'U');
    ajouter(QStringLiteral("úùûüµ"), u'u');
    ajouter(QStringLiteral("ÎÏÌÍ"), u'I');
    ajouter(QStringLiteral("îïìí"), u'i');
    ajouter(QStringLiteral("ÒÓÔÖ"), u'O');
    ajouter(QStringLiteral("òóôö"), u'o');
    ajouter(QStringLiteral("Ç"), u'C');
    ajouter(QStringLiteral("ç"), u'c');
    ajouter(QStringLiteral("Ý"), u'Y');
    ajouter(QStringLiteral("ýÿ"), u'y');
    ajouter(QStringLiteral("£"), u'l');
    // The apostrophe is listed here although DansJeuSEPA accepts it. Nettoye asks the table first,
    // so it ends as a blank.
    ajouter(QStringLiteral("¤%\"#&œŒæÆ<>°_'\u00A0=~{}[]|¨^\\²@$"), u' ');
    return t;
}

bool DansJeuSEPA(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    return QStringView(u"/-?:().,'+ ").contains(c);
}

// The character's cleaned form: the table's, itself inside the SEPA set,
// the base letter of a letter with a diacritic, else a blank.
QChar Nettoye(QChar c)
{
    static const QHash<QChar, QChar> table = TableRemplacement();
    // The table comes before the test of the SEPA set, so an entry here can also replace a
    // character that the set would allow.
    const auto it = table.constFind(c);
    if (it != table.constEnd())
        return *it;
    if (DansJeuSEPA(c))
        return c;
    // Canonical decomposition puts the base letter first: "Ñ" becomes "N" plus a tilde, and "N" is
    // kept. "ß" does not decompose and gives a blank, as does a tab, which is below 128 but no
    // letter.
    const QString decompose = QString(c).normalized(QString::NormalizationForm_D);
    return !decompose.isEmpty() && decompose[0].unicode() < 128 && decompose[0].isLetter() ? decompose[0] : QChar(u' ');
}

// Marked noreturn so that functions with a result, such as IbanFrancais, may end on this call.
[[noreturn]] void ErreurFormat()
{
    throw ESEPA(SourceLecture, QStringLiteral("Erreur de format au niveau du fichier !"));
}

// Accepts the ASCII digits alone, not those of other scripts that Unicode also calls digits. An
// empty text is refused.
bool QueDesChiffres(const QString& Texte)
{
    for (QChar c : Texte)
        if (c < u'0' || c > u'9')
            return false;
    return !Texte.isEmpty();
}

// MONTANT: fourteen digits of units, two of cents; leading blanks count as zeros.
Currency LireMontant(const QString& Zone)
{
    QString chiffres = Zone;
    // Stops at the first character that is not a blank, so a blank between digits is still
    // refused. A zone of sixteen blanks reads as zero.
    for (qsizetype i = 0; i < chiffres.size() && chiffres[i] == u' '; ++i)
        chiffres[i] = u'0';
    // A record cut short inside the amount has fewer than sixteen characters and is refused
    // instead of being read as a smaller sum.
    if (chiffres.size() != 16 || !QueDesChiffres(chiffres))
        ErreurFormat();
    // The digits are cents and the raw value counts ten-thousandths, hence the factor 100:
    // "0000000000123450" gives 12345000, that is 1234.50. Sixteen nines times 100 stays just under
    // 10^18, which a 64-bit integer holds.
    return Currency::FromRaw(chiffres.toLongLong() * 100);
}

// A zone's place in its layout; Debut -1 for a name not in it.
struct TZone
{
    qsizetype Debut = -1;
    qsizetype Taille = 0;
};

// Adds up widths until the name matches. In the header layout DATE_VIR comes after 4 + 8 + 6 + 1 +
// 6, so it starts at index 25, counted from 0.
TZone Zone(const TDispositionEnregistrement& Disposition, QStringView Nom)
{
    qsizetype debut = 0;
    for (const TChamp& c : Disposition) {
        if (c.Src == Nom)
            return {debut, c.Taille};
        debut += c.Taille;
    }
    return {};
}

// The zone's text without its trailing blanks and control characters.
QString Lire(const QString& Ligne, TZone Z)
{
    if (Z.Debut < 0)
        return {};
    // The view is clipped to the line: a record that ends early gives a partial or empty zone and
    // no error.
    QStringView zone = QStringView(Ligne).mid(Z.Debut, Z.Taille);
    // Codes below 33 are the control characters and the blank. Leading blanks stay, so callers
    // that mind them trim the result.
    while (!zone.isEmpty() && zone.back().unicode() < 33)
        zone.chop(1);
    return zone.toString();
}

// The zones read from every record, found once by name rather than for
// each of the file's records.
struct TZonesEntete
{
    // Must stay the first member: members are initialised in the order of declaration, and the
    // initialisers below read D.
    const TDispositionEnregistrement& D = TSEPA::DispositionEntete();
    TZone Code = Zone(D, u"CODE_ENREG_OPE");
    TZone Nom = Zone(D, u"RAISON_SOC");
    TZone Emetteur = Zone(D, u"EMETTEUR");
    TZone ICS = Zone(D, u"ICS_PRE");
    TZone Date = Zone(D, u"DATE_VIR");
    TZone Iban = Zone(D, u"IBAN_DOS");
    TZone Swift = Zone(D, u"SWIFT_DOS");
    TZone Siret = Zone(D, u"SIRET_DOS");
    TZone Monnaie = Zone(D, u"MONNAIE");
    TZone Voie = Zone(D, u"EMET_VOIE");
    TZone CodePostal = Zone(D, u"EMET_CP");
    TZone Ville = Zone(D, u"EMET_VILLE");
    TZone Pays = Zone(D, u"EMET_PAYS");
    TZone Banque = Zone(D, u"CODE_ETAB");
    TZone Guichet = Zone(D, u"CODE_GUICHET");
    TZone Compte = Zone(D, u"NUM_COMPTE");
};

struct TZonesDetail
{
    const TDispositionEnregistrement& D = TSEPA::DispositionDetail();
    TZone Nom = Zone(D, u"RAISON_SOC");
    TZone Libelle = Zone(D, u"LIBELLE");
    TZone Iban = Zone(D, u"IBAN_VIR");
    TZone Swift = Zone(D, u"SWIFT_VIR");
    TZone Rum = Zone(D, u"RUM_PRE");
    TZone DateRum = Zone(D, u"DATE_RUM_PRE");
    TZone TypePre = Zone(D, u"TYPE_PRE");
    TZone Voie = Zone(D, u"DEST_VOIE");
    TZone CodePostal = Zone(D, u"DEST_CP");
    TZone Ville = Zone(D, u"DEST_VILLE");
    TZone Pays = Zone(D, u"DEST_PAYS");
};

// Built on the first call, which in turn builds the layout it needs, so nothing depends on the
// order in which static objects are initialised.
const TZonesEntete& ZonesEntete()
{
    static const TZonesEntete z;
    return z;
}

const TZonesDetail& ZonesDetail()
{
    static const TZonesDetail z;
    return z;
}

// The French IBAN of a record's bank, branch and account zones (at the
// same places in both layouts).
QString IbanFrancais(const QString& Ligne)
{
    // The header's zones serve detail lines as well: in both layouts the branch starts at index
    // 86, the account at 91 and the bank at 149. Moving one of them in a single layout would break
    // the other kind of record.
    const TZonesEntete& z = ZonesEntete();
    const QString banque = Lire(Ligne, z.Banque).trimmed();
    const QString guichet = Lire(Ligne, z.Guichet).trimmed();
    const QString compte = Lire(Ligne, z.Compte).trimmed();
    try {
        // The record holds no check key, so RibKey computes it from the three zones. A zone these
        // functions refuse with an exception becomes the general format error.
        return FrenchIban(banque, guichet, compte, RibKey(banque, guichet, compte));
    } catch (const Exception&) {
        ErreurFormat();
    }
}

QByteArray LireOctets(const QString& Fichier)
{
    const QFileInfo info(Fichier);
    if (!info.exists())
        throw ESEPA(SourceLecture, QStringLiteral("Le fichier n'existe pas !"));
    // The size is tested before opening, so an oversized file is refused without being loaded.
    if (!info.isFile() || info.size() > TSEPA::TailleMaxFichier)
        throw ESEPA(SourceLecture,
                    QStringLiteral("Le fichier %1 ne peut pas être lu : ce n'est pas un fichier bancaire de taille "
                                   "raisonnable.")
                        .arg(QDir::toNativeSeparators(Fichier)));
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw ESEPA(SourceLecture,
                    QStringLiteral("Le fichier %1 ne peut pas être lu : %2").arg(Fichier, f.errorString()));
    // Asks for one byte more than the limit, so that a file that grew since the size test is
    // noticed and refused, not silently cut.
    const QByteArray octets = f.read(TSEPA::TailleMaxFichier + 1);
    if (octets.size() > TSEPA::TailleMaxFichier)
        throw ESEPA(SourceLecture, QStringLiteral("Le fichier %1 est trop volumineux.").arg(Fichier));
    return octets;
}

// Assigns every field of E, so when a file has several headers the last one replaces the earlier
// ones completely.
void LireEntete(const QString& Ligne, const QString& DossierSwift, const QDate& Jour, TEnteteBancaire& E)
{
    const TZonesEntete& z = ZonesEntete();
    E.Nom = Lire(Ligne, z.Nom);
    E.Emetteur = Lire(Ligne, z.Emetteur).trimmed();
    E.ICS = Lire(Ligne, z.ICS).trimmed();
    // Without an identifier in the record one is derived from the emitter number; it stays empty
    // when that is missing too.
    if (E.ICS.isEmpty())
        E.ICS = TSEPA::CleIdentifiantCreancierSEPA(E.Emetteur);
    E.DateExecution = TSEPA::DateExecution(Lire(Ligne, z.Date), Jour);
    if (!E.DateExecution.isValid())
        ErreurFormat();
    E.Iban = TSEPA::GestionCaractereSlash(Lire(Ligne, z.Iban));
    // A record that stops at position 160 has no IBAN zone; its IBAN is then worked out from the
    // bank, branch and account.
    if (E.Iban.isEmpty())
        E.Iban = IbanFrancais(Ligne);
    // A BIC given by the caller takes precedence over the one in the file.
    E.Bic = TSEPA::GestionCaractereSlash(DossierSwift.isEmpty() ? Lire(Ligne, z.Swift) : DossierSwift);
    E.Siret = Lire(Ligne, z.Siret).trimmed();
    // Anything but "E", a blank included, counts as francs.
    E.Monnaie = Lire(Ligne, z.Monnaie) == u"E" ? QStringLiteral("EUR") : QStringLiteral("FRF");
    E.Voie = TSEPA::GestionCaractereSlash(Lire(Ligne, z.Voie));
    E.CodePostal = TSEPA::GestionCaractereSlash(Lire(Ligne, z.CodePostal));
    E.Ville = TSEPA::GestionCaractereSlash(Lire(Ligne, z.Ville));
    E.Pays = TSEPA::GestionCaractereSlash(Lire(Ligne, z.Pays));
}

TOperationBancaire LireDetail(const QString& Ligne, int Numero)
{
    const TZonesDetail& z = ZonesDetail();
    TOperationBancaire o;
    o.Ligne = Numero;
    o.Nom = Lire(Ligne, z.Nom);
    // Index 102 is where MONTANT starts in the detail layout (4 + 8 + 6 + 12 + 24 + 24 + 8 + 5 +
    // 11), so a change of those widths must be repeated here. The text is cut directly because
    // Lire would drop trailing blanks, and LireMontant needs all sixteen positions.
    o.Montant = LireMontant(Ligne.mid(102, 16));
    o.Libelle = Lire(Ligne, z.Libelle);
    o.Iban = TSEPA::GestionCaractereSlash(Lire(Ligne, z.Iban));
    if (o.Iban.isEmpty())
        o.Iban = IbanFrancais(Ligne);
    // From here on the zones lose only their trailing blanks; slashes are left in, unlike in
    // LireEntete.
    o.Bic = Lire(Ligne, z.Swift);
    o.Rum = Lire(Ligne, z.Rum);
    o.DateRum = Lire(Ligne, z.DateRum);
    o.TypePre = Lire(Ligne, z.TypePre);
    o.Voie = Lire(Ligne, z.Voie);
    o.CodePostal = Lire(Ligne, z.CodePostal);
    o.Ville = Lire(Ligne, z.Ville);
    o.Pays = Lire(Ligne, z.Pays);
    return o;
}

} // namespace

// The widths up to RESER7 add up to 160, so IBAN_DOS starts at index 160; the whole layout is 447
// characters wide. Inserting or resizing a zone shifts every zone after it.
const TDispositionEnregistrement& TSEPA::DispositionEntete()
{
    static const TDispositionEnregistrement d = Disposition({
        {"CODE_ENREG_OPE", 4}, {"RESER1", 8},      {"EMETTEUR", 6},     {"CODE_CCD", 1},      {"RESER2", 6},
        {"DATE_VIR", 5},       {"RAISON_SOC", 24}, {"REFERENCE", 7},    {"RESER3", 17},       {"RESER4", 2},
        {"MONNAIE", 1},        {"RESER5", 5},      {"CODE_GUICHET", 5}, {"NUM_COMPTE", 11},   {"IDENT_MTTOTAL", 16},
        {"RESER6", 31},        {"CODE_ETAB", 5},   {"RESER7", 6},       {"IBAN_DOS", 50},     {"SWIFT_DOS", 16},
        {"SIRET_DOS", 14},     {"ICS_PRE", 35},    {"RUM_PRE", 35},     {"DATE_RUM_PRE", 10}, {"TYPE_PRE", 4},
        {"EMET_VOIE", 70},     {"EMET_CP", 16},    {"EMET_VILLE", 35},  {"EMET_PAYS", 2},
    });
    return d;
}

// Also 160 characters up to RESER7, then 412 in all. There is no ICS_PRE here, so RUM_PRE starts
// at index 240 and not at 275 as in the header; zones of one layout can't be used for the other
// behind SIRET.
const TDispositionEnregistrement& TSEPA::DispositionDetail()
{
    static const TDispositionEnregistrement d = Disposition({
        {"CODE_ENREG_OPE", 4}, {"RESER1", 8},      {"EMETTEUR", 6},      {"REFERENCE", 12},  {"RAISON_SOC", 24},
        {"DOMICILIATION", 24}, {"BAL_PAIE", 8},    {"CODE_GUICHET", 5},  {"NUM_COMPTE", 11}, {"MONTANT", 16},
        {"LIBELLE", 31},       {"CODE_ETAB", 5},   {"RESER7", 6},        {"IBAN_VIR", 50},   {"SWIFT_VIR", 16},
        {"SIRET_VIR", 14},     {"RUM_PRE", 35},    {"DATE_RUM_PRE", 10}, {"TYPE_PRE", 4},    {"DEST_VOIE", 70},
        {"DEST_CP", 16},       {"DEST_VILLE", 35}, {"DEST_PAYS", 2},
    });
    return d;
}

// Searches the layout by name at each call, which suits single lookups; the file reader uses the
// zones found beforehand.
QString TSEPA::LireChampEnregistrement(const QString& Ligne, const QString& Nom,
                                       const TDispositionEnregistrement& Disposition)
{
    return Lire(Ligne, Zone(Disposition, Nom));
}

QString TSEPA::GestionCaractere(const QString& Texte)
{
    // A bank file is CP1252: nearly every character is Latin-1, whose
    // cleaned forms are worked out once.
    static const std::array<char16_t, 256> latin1 = [] {
        std::array<char16_t, 256> t{};
        for (char16_t u = 0; u < 256; ++u)
            t[u] = Nettoye(QChar(u)).unicode();
        return t;
    }();
    // Characters above 255, such as the euro sign (U+20AC), have no place in the array and go
    // through Nettoye each time.
    const auto propre = [](QChar c) { return c.unicode() < 256 ? QChar(latin1[c.unicode()]) : Nettoye(c); };
    qsizetype i = 0;
    // Looks for the first character that cleaning would change. Most records have little to clean,
    // and a text without one is returned as it is, sharing its data.
    while (i < Texte.size() && propre(Texte[i]) == Texte[i])
        ++i;
    if (i == Texte.size())
        return Texte;
    QString r = Texte;
    // The non-const data() detaches r from Texte once, so the writes below leave the caller's
    // string alone.
    QChar* c = r.data();
    for (; i < r.size(); ++i)
        c[i] = propre(c[i]);
    return r;
}

QString TSEPA::GestionCaractereSlash(const QString& Texte)
{
    if (!Texte.contains(u'/'))
        return Texte.trimmed();
    QString r = Texte;
    // Pairs go first, then what is left at either end: "//FR76/12/" becomes "FR76/12/" and then
    // "FR76/12". A single slash inside the text stays.
    r.replace(QStringLiteral("//"), QString());
    while (r.startsWith(u'/'))
        r.remove(0, 1);
    while (r.endsWith(u'/'))
        r.chop(1);
    return r.trimmed();
}

QString TSEPA::CleIdentifiantCreancierSEPA(const QString& Emetteur)
{
    if (Emetteur.isEmpty())
        return {};
    // The check digits are computed over the emitter number followed by "FR00", as for an IBAN;
    // "ZZZ" is inserted afterwards and has no part in them.
    return QStringLiteral("FR") + IbanKey(Emetteur + QStringLiteral("FR00")) + QStringLiteral("ZZZ") + Emetteur;
}

// "VIR.txt" becomes "VIR.txt.xml", while "VIR.XML" is returned unchanged since the suffix is
// compared without regard to case.
QString TSEPA::NomFichierSEPA(const QString& NomETEBAC)
{
    if (QFileInfo(NomETEBAC).suffix().compare(u"xml", Qt::CaseInsensitive) == 0)
        return NomETEBAC;
    return NomETEBAC + QStringLiteral(".xml");
}

QString TSEPA::MontantXML(Currency Montant)
{
    const qint64 v = Montant.Valeur;
    const qint64 absolu = v < 0 ? -v : v;
    QString texte = QString::number(absolu / 10000);
    // The padding keeps the decimal places: a raw value of 100 gives "0100", then "01", hence
    // 0.01; without it the result would be 0.1. For 12345000 the parts are 1234 and "5000", hence
    // 1234.5.
    QString decimales = QString::number(absolu % 10000).rightJustified(4, u'0');
    while (decimales.endsWith(u'0'))
        decimales.chop(1);
    if (!decimales.isEmpty())
        texte += u'.' + decimales;
    return v < 0 ? u'-' + texte : texte;
}

QDate TSEPA::DateExecution(const QString& DDMMY, const QDate& Reference)
{
    if (DDMMY.size() != 5 || !QueDesChiffres(DDMMY))
        return {};
    const int chiffre = DDMMY[4].digitValue();
    const int anneeRef = Reference.year();
    // The latest year ending in that digit not after the reference year,
    // unless the next one is nearer.
    int annee = anneeRef - (((anneeRef - chiffre) % 10) + 10) % 10;
    // With 2024 as reference, digit 5 first gives 2015, nine years back, so it becomes 2025. Digit
    // 9 gives 2019, exactly five years back, and stays there.
    if (anneeRef - annee > 5)
        annee += 10;
    // A day or month that doesn't exist, such as 31 February, gives an invalid QDate; LireEntete
    // tests for that and refuses the file.
    return QDate(annee, DDMMY.mid(2, 2).toInt(), DDMMY.left(2).toInt());
}

// Goes through the file once, line by line, and sorts records by their code. Lines with another
// code are skipped without an error, and details are accepted wherever they stand, even before the
// header.
TFichierBancaire LireFichierBancaire(const QString& Fichier, const QString& DossierSwift, const QDate& Jour)
{
    const QString texte = AnsiDecoder(LireOctets(Fichier));
    TFichierBancaire f;
    const QStringList lignes = texte.split(u'\n');
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        QString ligne = lignes[i];
        // Removed before the cleaning, which would turn the carriage return into a blank at the
        // end of the record.
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        // The whole line is cleaned before zones are cut from it; this works because the cleaning
        // never changes its length.
        ligne = TSEPA::GestionCaractere(ligne);
        const QString code = Lire(ligne, ZonesEntete().Code);
        if (code == u"0302" || code == u"0308") {
            (code == u"0302" ? f.EnteteVirement : f.EntetePrelevement) = true;
            LireEntete(ligne, DossierSwift, Jour, f.Entete);
        } else if (code == u"0602" || code == u"0608") {
            // Counts from 1 and includes skipped and empty lines, so the number matches what a
            // text editor shows.
            TOperationBancaire o = LireDetail(ligne, int(i) + 1);
            ++f.Nombre;
            // Nombre and Total cover the details of all four lists together, so they are not the
            // figures of a single sequence type.
            f.Total = f.Total + o.Montant;
            // The sequence type matters for "0608" records only. It must match exactly; a blank or
            // unknown one goes to Autres and is not refused here.
            if (code == u"0602")
                f.Virements.push_back(std::move(o));
            else if (o.TypePre == u"FRST")
                f.Frst.push_back(std::move(o));
            else if (o.TypePre == u"RCUR")
                f.Rcur.push_back(std::move(o));
            else
                f.Autres.push_back(std::move(o));
        }
    }
    // Detail records alone are not enough: without at least one header there is no ordering
    // account or execution date to work with.
    if (!f.EnteteVirement && !f.EntetePrelevement)
        throw ESEPA(SourceLecture, QStringLiteral("Le fichier n'est pas au format AFB160 !"));
    return f;
}
