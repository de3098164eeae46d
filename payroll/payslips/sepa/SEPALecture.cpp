// Reading the bank file: the two record layouts, the zones, the cleaning
// of texts, the execution date and the amounts.

#include "foundation/checks/CleBancaire.h"
#include "payroll/payslips/sepa/LectureFichierBancaire.h"
#include "payroll/payslips/sepa/SEPA.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QString SourceLecture = QStringLiteral("TSEPA.GenerationFichierSEPA()");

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

[[noreturn]] void ErreurFormat()
{
    throw ESEPA(SourceLecture, QStringLiteral("Erreur de format au niveau du fichier !"));
}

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
    for (qsizetype i = 0; i < chiffres.size() && chiffres[i] == u' '; ++i)
        chiffres[i] = u'0';
    if (chiffres.size() != 16 || !QueDesChiffres(chiffres))
        ErreurFormat();
    return Currency::FromRaw(chiffres.toLongLong() * 100);
}

// The French IBAN of a record's bank, branch and account zones.
QString IbanFrancais(const QString& Ligne)
{
    const auto& d = TSEPA::DispositionEntete();
    const QString banque = TSEPA::LireChampEnregistrement(Ligne, QStringLiteral("CODE_ETAB"), d).trimmed();
    const QString guichet = TSEPA::LireChampEnregistrement(Ligne, QStringLiteral("CODE_GUICHET"), d).trimmed();
    const QString compte = TSEPA::LireChampEnregistrement(Ligne, QStringLiteral("NUM_COMPTE"), d).trimmed();
    try {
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
    if (!info.isFile() || info.size() > TSEPA::TailleMaxFichier)
        throw ESEPA(SourceLecture,
                    QStringLiteral("Le fichier %1 ne peut pas être lu : ce n'est pas un fichier bancaire de taille "
                                   "raisonnable.")
                        .arg(QDir::toNativeSeparators(Fichier)));
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw ESEPA(SourceLecture,
                    QStringLiteral("Le fichier %1 ne peut pas être lu : %2").arg(Fichier, f.errorString()));
    const QByteArray octets = f.read(TSEPA::TailleMaxFichier + 1);
    if (octets.size() > TSEPA::TailleMaxFichier)
        throw ESEPA(SourceLecture, QStringLiteral("Le fichier %1 est trop volumineux.").arg(Fichier));
    return octets;
}

void LireEntete(const QString& Ligne, const QString& DossierSwift, const QDate& Jour, TEnteteBancaire& E)
{
    const auto& d = TSEPA::DispositionEntete();
    const auto champ = [&](const char* Nom) { return TSEPA::LireChampEnregistrement(Ligne, QLatin1String(Nom), d); };
    E.Nom = champ("RAISON_SOC");
    E.Emetteur = champ("EMETTEUR").trimmed();
    E.ICS = champ("ICS_PRE").trimmed();
    if (E.ICS.isEmpty())
        E.ICS = TSEPA::CleIdentifiantCreancierSEPA(E.Emetteur);
    E.DateExecution = TSEPA::DateExecution(champ("DATE_VIR"), Jour);
    if (!E.DateExecution.isValid())
        ErreurFormat();
    E.Iban = TSEPA::GestionCaractereSlash(champ("IBAN_DOS"));
    if (E.Iban.isEmpty())
        E.Iban = IbanFrancais(Ligne);
    E.Bic = TSEPA::GestionCaractereSlash(DossierSwift.isEmpty() ? champ("SWIFT_DOS") : DossierSwift);
    E.Siret = champ("SIRET_DOS").trimmed();
    E.Monnaie = champ("MONNAIE") == u"E" ? QStringLiteral("EUR") : QStringLiteral("FRF");
    E.Voie = TSEPA::GestionCaractereSlash(champ("EMET_VOIE"));
    E.CodePostal = TSEPA::GestionCaractereSlash(champ("EMET_CP"));
    E.Ville = TSEPA::GestionCaractereSlash(champ("EMET_VILLE"));
    E.Pays = TSEPA::GestionCaractereSlash(champ("EMET_PAYS"));
}

TOperationBancaire LireDetail(const QString& Ligne, int Numero)
{
    const auto& d = TSEPA::DispositionDetail();
    const auto champ = [&](const char* Nom) { return TSEPA::LireChampEnregistrement(Ligne, QLatin1String(Nom), d); };
    TOperationBancaire o;
    o.Ligne = Numero;
    o.Nom = champ("RAISON_SOC");
    o.Montant = LireMontant(Ligne.mid(102, 16));
    o.Libelle = champ("LIBELLE");
    o.Iban = TSEPA::GestionCaractereSlash(champ("IBAN_VIR"));
    if (o.Iban.isEmpty())
        o.Iban = IbanFrancais(Ligne);
    o.Bic = champ("SWIFT_VIR");
    o.Rum = champ("RUM_PRE");
    o.DateRum = champ("DATE_RUM_PRE");
    o.TypePre = champ("TYPE_PRE");
    o.Voie = champ("DEST_VOIE");
    o.CodePostal = champ("DEST_CP");
    o.Ville = champ("DEST_VILLE");
    o.Pays = champ("DEST_PAYS");
    return o;
}

} // namespace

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

QString TSEPA::LireChampEnregistrement(const QString& Ligne, const QString& Nom,
                                       const TDispositionEnregistrement& Disposition)
{
    int debut = 0;
    for (const TChamp& c : Disposition) {
        if (c.Src == Nom) {
            QString zone = Ligne.mid(debut, c.Taille);
            qsizetype fin = zone.size();
            while (fin > 0 && zone[fin - 1].unicode() < 33)
                --fin;
            zone.truncate(fin);
            return zone;
        }
        debut += c.Taille;
    }
    return {};
}

QString TSEPA::GestionCaractere(const QString& Texte)
{
    static const QHash<QChar, QChar> table = TableRemplacement();
    QString r = Texte;
    for (QChar& c : r) {
        const auto it = table.constFind(c);
        if (it != table.constEnd()) {
            c = *it;
            continue;
        }
        if (DansJeuSEPA(c))
            continue;
        // A letter with a diacritic keeps its base letter.
        const QString decompose = QString(c).normalized(QString::NormalizationForm_D);
        c = !decompose.isEmpty() && decompose[0].unicode() < 128 && decompose[0].isLetter() ? decompose[0]
                                                                                            : QChar(u' ');
    }
    return r;
}

QString TSEPA::GestionCaractereSlash(const QString& Texte)
{
    if (Texte.isEmpty())
        return Texte;
    QString r = Texte;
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
    return QStringLiteral("FR") + IbanKey(Emetteur + QStringLiteral("FR00")) + QStringLiteral("ZZZ") + Emetteur;
}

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
    if (anneeRef - annee > 5)
        annee += 10;
    return QDate(annee, DDMMY.mid(2, 2).toInt(), DDMMY.left(2).toInt());
}

TFichierBancaire LireFichierBancaire(const QString& Fichier, const QString& DossierSwift, const QDate& Jour)
{
    const QString texte = AnsiDecoder(LireOctets(Fichier));
    TFichierBancaire f;
    const QStringList lignes = texte.split(u'\n');
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        QString ligne = lignes[i];
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        ligne = TSEPA::GestionCaractere(ligne);
        const QString code =
            TSEPA::LireChampEnregistrement(ligne, QStringLiteral("CODE_ENREG_OPE"), TSEPA::DispositionEntete());
        if (code == u"0302" || code == u"0308") {
            (code == u"0302" ? f.EnteteVirement : f.EntetePrelevement) = true;
            LireEntete(ligne, DossierSwift, Jour, f.Entete);
        } else if (code == u"0602" || code == u"0608") {
            TOperationBancaire o = LireDetail(ligne, int(i) + 1);
            ++f.Nombre;
            f.Total = f.Total + o.Montant;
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
    if (!f.EnteteVirement && !f.EntetePrelevement)
        throw ESEPA(SourceLecture, QStringLiteral("Le fichier n'est pas au format AFB160 !"));
    return f;
}
