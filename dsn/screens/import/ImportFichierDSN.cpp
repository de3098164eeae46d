/*
 * Reads DSN files into six in-memory tables that the dialog lists and the writer saves.
 * ImporterFichier parses a file into a tree of blocks, and TLecteur walks it, parents before
 * children, over a copy of the tables that replaces them only if the whole file passes. A block's
 * code chooses the table and the key; Renseigner finds or adds the row of that key and fills it
 * from the table's column definitions, through the method Methode picks for each. What ties rows
 * together is each table's current row: a contract takes its employee, and an employee its
 * establishment, from the row read last. Reading order is therefore part of the result.
 */
#include "dsn/screens/import/ImportFichierDSN.h"

#include "dsn/screens/import/BlocDSN.h"
#include "dsn/screens/import/ErreursImportDSN.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

using D = TDefinitionChamp;

// Column, type, rubric within the handler's block, value method.
const std::vector<D> DefENTREPRISE = {
    {u"ENT_SIREN"_s, u"string"_s, u"001"_s, {}},
    {u"ENT_NIC"_s, u"string"_s, u"002"_s, {}},
    {u"ENT_APE"_s, u"string"_s, u"003"_s, {}},
    {u"ENT_NAT_VOIE"_s, u"string"_s, u"004"_s, {}},
    {u"ENT_POSTAL"_s, u"string"_s, u"005"_s, {}},
    {u"ENT_LOCALITE"_s, u"string"_s, u"006"_s, {}},
    {u"ENT_CPLT"_s, u"string"_s, u"007"_s, {}},
    {u"ENT_CPLT_DISTRI"_s, u"string"_s, u"008"_s, {}},
    {u"ENT_PAYS"_s, u"string"_s, u"010"_s, {}},
    {u"ENT_DISTRI_ETRANGER"_s, u"string"_s, u"011"_s, {}},
    {u"ENT_IMPLANTATION"_s, u"string"_s, u"012"_s, {}},
    {u"ENT_DATE_EXPORT"_s, u"date"_s, {}, u"RecupererEntDateExport"_s},
};

// The import number must stay the first column here and in the four tables below, because Numero
// reads column 0. ETA_CODE, ETA_RS and ETA_IMPORTER have neither rubric nor method, so the reader
// leaves them alone and the dialog fills them.
const std::vector<D> DefETABLISSEMENT = {
    {u"ETA_ID_IMP"_s, u"integer"_s, {}, u"NouveauEtaIdImp"_s},
    {u"ETA_CODE"_s, u"string"_s, {}, {}},
    {u"ETA_RS"_s, u"string"_s, {}, {}},
    {u"ETA_NIC"_s, u"string"_s, u"001"_s, {}},
    {u"ETA_APE"_s, u"string"_s, u"002"_s, {}},
    {u"ETA_NAT_VOIE"_s, u"string"_s, u"003"_s, {}},
    {u"ETA_POSTAL"_s, u"string"_s, u"004"_s, {}},
    {u"ETA_LOCALITE"_s, u"string"_s, u"005"_s, {}},
    {u"ETA_CPLT"_s, u"string"_s, u"006"_s, {}},
    {u"ETA_CPLT_DISTRI"_s, u"string"_s, u"007"_s, {}},
    {u"ETA_EFFECTIF"_s, u"float"_s, u"008"_s, {}},
    {u"ETA_TYPE_REM_ASS"_s, u"string"_s, u"009"_s, {}},
    {u"ETA_PAYS"_s, u"string"_s, u"015"_s, {}},
    {u"ETA_DISTRI_ETRANGER"_s, u"string"_s, u"016"_s, {}},
    {u"ETA_NAT_JURIDIQUE"_s, u"string"_s, u"017"_s, {}},
    {u"ETA_CONV_COLLECTIVE"_s, u"string"_s, u"022"_s, {}},
    {u"ETA_IMPORTER"_s, u"boolean"_s, {}, {}},
    // Where the file the row was read from stands in the establishment's
    // series of declarations.
    {u"ETA_MOIS"_s, u"string"_s, {}, u"RecupererMoisDeclaration"_s},
    {u"ETA_FRACTION"_s, u"string"_s, {}, u"RecupererFractionDeclaration"_s},
    {u"ETA_NUMERO_ORDRE"_s, u"string"_s, {}, u"RecupererNumeroOrdreDeclaration"_s},
};

// Rubrics 001 and 020 also make the row's key, through CleSalarie. ETA_ID_IMP is filled again each
// time the employee is met, so it holds the establishment the employee was last read under.
const std::vector<D> DefSALARIE = {
    {u"SAL_ID_IMP"_s, u"integer"_s, {}, u"NouveauSalIdImp"_s},
    {u"ETA_ID_IMP"_s, u"integer"_s, {}, u"RecupererEtaIdImp"_s},
    {u"SAL_NIR"_s, u"string"_s, u"001"_s, {}},
    {u"SAL_NOM"_s, u"string"_s, u"002"_s, {}},
    {u"SAL_NOM_MAR"_s, u"string"_s, u"003"_s, {}},
    {u"SAL_PRE"_s, u"string"_s, u"004"_s, {}},
    {u"SAL_TITRE"_s, u"string"_s, u"005"_s, {}},
    {u"SAL_DATE_NAISS"_s, u"date"_s, u"006"_s, {}},
    {u"SAL_LIEU_NAISS"_s, u"string"_s, u"007"_s, {}},
    {u"SAL_NAT_VOIE"_s, u"string"_s, u"008"_s, {}},
    {u"SAL_POSTAL"_s, u"string"_s, u"009"_s, {}},
    {u"SAL_LOCALITE"_s, u"string"_s, u"010"_s, {}},
    {u"SAL_PAYS"_s, u"string"_s, u"011"_s, {}},
    {u"SAL_DISTRI_ETRANGER"_s, u"string"_s, u"012"_s, {}},
    {u"SAL_CODIFICATION_UE"_s, u"string"_s, u"013"_s, {}},
    {u"SAL_DEPT_NAISS"_s, u"string"_s, u"014"_s, {}},
    {u"SAL_PAYS_NAISS"_s, u"string"_s, u"015"_s, {}},
    {u"SAL_CPLT"_s, u"string"_s, u"016"_s, {}},
    {u"SAL_CPLT_DISTRI"_s, u"string"_s, u"017"_s, {}},
    {u"SAL_EMAIL"_s, u"string"_s, u"018"_s, {}},
    {u"SAL_MATRICULE"_s, u"string"_s, u"019"_s, {}},
    {u"SAL_NTT"_s, u"string"_s, u"020"_s, {}},
    {u"SAL_STATUT_ETRANG_FISC"_s, u"string"_s, u"022"_s, {}},
    {u"SAL_CUMUL_EMPLOI_RETRAITE"_s, u"string"_s, u"023"_s, {}},
    {u"SAL_FORMATION"_s, u"string"_s, u"024"_s, {}},
    {u"SAL_LIB_PAYS_NAISS"_s, u"string"_s, u"029"_s, {}},
};

// SAL_NIR is not read from the block: it gets the current employee's key, which is the NTT when
// the employee has no NIR. LT_SIRET names the work place by the value that keys LIEU_TRAVAIL.
const std::vector<D> DefACTIVITE = {
    {u"ACT_ID_IMP"_s, u"integer"_s, {}, u"NouveauActIdImp"_s},
    {u"ETA_ID_IMP"_s, u"integer"_s, {}, u"RecupererEtaIdImp"_s},
    {u"SAL_NIR"_s, u"string"_s, {}, u"RecupererSalNir"_s},
    {u"ACT_DATE_ENT"_s, u"date"_s, u"001"_s, {}},
    {u"ACT_STATUT_CATEG"_s, u"string"_s, u"002"_s, {}},
    {u"ACT_STATUT_CATEG_AGIRC"_s, u"string"_s, u"003"_s, {}},
    {u"ACT_CODE_PCS"_s, u"string"_s, u"004"_s, {}},
    {u"ACT_COMP_PCS"_s, u"string"_s, u"005"_s, {}},
    {u"ACT_EMPLOI"_s, u"string"_s, u"006"_s, {}},
    {u"ACT_NATURE"_s, u"string"_s, u"007"_s, {}},
    {u"ACT_DISP_POL_PUB"_s, u"string"_s, u"008"_s, {}},
    {u"ACT_NUMERO"_s, u"string"_s, u"009"_s, {}},
    {u"ACT_FIN_INIT_CDD"_s, u"date"_s, u"010"_s, {}},
    {u"ACT_UNIT_MESURE_QUOTITE"_s, u"string"_s, u"011"_s, {}},
    {u"ACT_QUOTITE_TRAVAIL"_s, u"string"_s, u"013"_s, {}},
    {u"ACT_MOD_EX_TVL"_s, u"string"_s, u"014"_s, {}},
    {u"ACT_COMP_BASE"_s, u"string"_s, u"016"_s, {}},
    {u"ACT_CC_CODE"_s, u"string"_s, u"017"_s, {}},
    {u"ACT_REG_RISQ_MALADIE"_s, u"string"_s, u"018"_s, {}},
    {u"LT_SIRET"_s, u"string"_s, u"019"_s, {}},
    {u"ACT_REG_RISQ_VIEIL"_s, u"string"_s, u"020"_s, {}},
    {u"ACT_CDD_MOTIF"_s, u"string"_s, u"021"_s, {}},
    {u"ACT_ABATT"_s, u"float"_s, u"023"_s, {}},
    // A code ("01"...), not a number.
    {u"ACT_TRAVAILLEUR_ETRANGER"_s, u"string"_s, u"024"_s, {}},
    {u"ACT_MOTIF_EXCL_DSN"_s, u"string"_s, u"025"_s, {}},
    {u"ACT_REG_MALADIE_DELEG"_s, u"string"_s, u"035"_s, {}},
    {u"ACT_EMPLOI_MULTI"_s, u"string"_s, u"036"_s, {}},
    {u"ACT_EMPLOY_MULTI"_s, u"string"_s, u"037"_s, {}},
    {u"ACT_REG_RISQ_ACC"_s, u"string"_s, u"039"_s, {}},
    {u"ACT_AT_CODE"_s, u"string"_s, u"040"_s, {}},
    {u"ACT_POS_CC"_s, u"string"_s, u"041"_s, {}},
    {u"ACT_PARTIEL_COTIS_PLEIN"_s, u"string"_s, u"044"_s, {}},
    {u"ACT_STATUT_BOETH"_s, u"string"_s, u"072"_s, {}},
    {u"ACT_COMP_DPP"_s, u"string"_s, u"073"_s, {}},
};

// ETA_ID_IMP is the establishment read last before the block, or 0 when there was none; it does
// not come from the block's place in the tree.
const std::vector<D> DefLIEU_TRAVAIL = {
    {u"LT_ID_IMP"_s, u"integer"_s, {}, u"NouveauLtIdImp"_s},
    {u"ETA_ID_IMP"_s, u"integer"_s, {}, u"RecupererEtaIdImp"_s},
    {u"LT_SIRET"_s, u"string"_s, u"001"_s, {}},
    {u"LT_APE"_s, u"string"_s, u"002"_s, {}},
    {u"LT_NAT_VOIE"_s, u"string"_s, u"003"_s, {}},
    {u"LT_POSTAL"_s, u"string"_s, u"004"_s, {}},
    {u"LT_LOCALITE"_s, u"string"_s, u"005"_s, {}},
    {u"LT_PAYS"_s, u"string"_s, u"006"_s, {}},
    {u"LT_DISTRI_ETRANGER"_s, u"string"_s, u"007"_s, {}},
    {u"LT_CPLT"_s, u"string"_s, u"008"_s, {}},
    {u"LT_CPLT_DISTRI"_s, u"string"_s, u"009"_s, {}},
    {u"LT_NAT_JUR"_s, u"string"_s, u"010"_s, {}},
    {u"LT_INSEE"_s, u"string"_s, u"011"_s, {}},
};

// Hours and amount are declared as strings, so they keep the file's text, trimmed, and do not pass
// through LireMontant's checks and rounding.
const std::vector<D> DefREMUNERATION = {
    {u"REM_ID_IMP"_s, u"integer"_s, {}, u"NouveauRemIdImp"_s},
    {u"ETA_ID_IMP"_s, u"integer"_s, {}, u"RecupererEtaIdImp"_s},
    // The employee, whose contract of that number the record belongs to.
    {u"SAL_NIR"_s, u"string"_s, {}, u"RecupererSalNir"_s},
    {u"REM_DATE_DEB"_s, u"date"_s, u"001"_s, {}},
    {u"REM_DATE_FIN"_s, u"date"_s, u"002"_s, {}},
    {u"ACT_NUMERO"_s, u"string"_s, u"010"_s, {}},
    {u"REM_TYPE"_s, u"string"_s, u"011"_s, {}},
    {u"REM_NB_HEURES"_s, u"string"_s, u"012"_s, {}},
    {u"REM_MONTANT"_s, u"string"_s, u"013"_s, {}},
};

// Keeps the parts of a key apart: without it "12" + "3" and "1" + "23" would give the same row.
constexpr QChar Separateur = u'\x1F';

QString Cle(std::initializer_list<QString> Parties)
{
    QString cle;
    for (const QString& p : Parties) {
        // A separator is added only once some text stands before it. Leading empty parts thus
        // leave no trace, while a later one keeps its separator: "A" then an empty part gives "A"
        // followed by the separator.
        if (!cle.isEmpty())
            cle += Separateur;
        cle += p;
    }
    return cle;
}

bool EstBlancOuControle(QChar C)
{
    // The Unicode categories add what the first test misses, such as the no-break space and the
    // controls from U+0080 to U+009F.
    return C.unicode() <= 0x20 || C.unicode() == 0x7F || C.category() == QChar::Other_Control
        || C.category() == QChar::Separator_Space;
}

// A whole number in a text of digits: compared by value, whatever its
// leading zeros and length.
int ComparerNombres(QStringView A, QStringView B)
{
    // The last digit is kept, so "000" becomes "0" and not an empty text.
    while (A.size() > 1 && A.front() == u'0')
        A = A.sliced(1);
    while (B.size() > 1 && B.front() == u'0')
        B = B.sliced(1);
    // Without leading zeros the longer number is the greater, so nothing is converted and no
    // length can overflow: "007" against "12" compares one digit with two and gives -1. An empty
    // text ranks below "0".
    if (A.size() != B.size())
        return A.size() < B.size() ? -1 : 1;
    // At equal length, the order of the characters is the order of the numbers.
    return A.compare(B);
}

} // namespace

const QString TImportFichierDSN::MessageExtension = QStringLiteral("Le fichier n'a pas une extension DSN correcte");
const QString TImportFichierDSN::MessageNonMensuelle = QStringLiteral("Le fichier ne contient pas une DSN mensuelle");
const QString TImportFichierDSN::MessagePlusRecent = QStringLiteral("Un fichier plus récent à déja été importé");

TImportFichierDSN::TTables::TTables()
    : ENTREPRISE(u"ENTREPRISE"_s, DefENTREPRISE), ETABLISSEMENT(u"ETABLISSEMENT"_s, DefETABLISSEMENT),
      SALARIE(u"SALARIE"_s, DefSALARIE), ACTIVITE(u"ACTIVITE"_s, DefACTIVITE),
      LIEU_TRAVAIL(u"LIEU_TRAVAIL"_s, DefLIEU_TRAVAIL), REMUNERATION(u"REMUNERATION"_s, DefREMUNERATION)
{ }

// ---- Value readers ---------------------------------------------------------------------------

QString TImportFichierDSN::RecupererValeurString(const TBlocDSN& Bloc, const QString& Segment)
{
    const QString v = Bloc.ValeurSegment(Segment);
    // Only the two ends are trimmed; blanks inside the value stay. On a text of blanks alone the
    // first loop reaches the end, the second does nothing and the result is empty.
    qsizetype debut = 0, fin = v.size();
    while (debut < fin && EstBlancOuControle(v[debut]))
        ++debut;
    while (fin > debut && EstBlancOuControle(v[fin - 1]))
        --fin;
    return v.sliced(debut, fin - debut);
}

int TImportFichierDSN::RecupererValeurInteger(const TBlocDSN& Bloc, const QString& Segment)
{
    const QString t = RecupererValeurString(Bloc, Segment);
    // An empty value is 0, but "12a" or a number too large for an int raises an error.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(t));
    return v;
}

bool TImportFichierDSN::RecupererValeurBooleen(const TBlocDSN& Bloc, const QString& Segment)
{
    // Just "01" is true; an empty value, "1" or any other text is false.
    return RecupererValeurString(Bloc, Segment) == u"01";
}

TDateTime TImportFichierDSN::LireDate(const QString& Texte)
{
    // A text of another length, the empty one included, means no date and raises nothing. One of
    // eight characters must be a real date as DDMMYYYY: "15032024" is 15 March 2024, while
    // "31022024" raises an error.
    if (Texte.size() != 8)
        return 0;
    // The digits are checked one by one because toInt accepts a sign: a day written "+5" would
    // otherwise pass as 5.
    bool ok = std::all_of(Texte.begin(), Texte.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
    TDateTime d = 0;
    ok = ok
        && TryEncodeDate(QStringView(Texte).sliced(4, 4).toInt(), QStringView(Texte).sliced(2, 2).toInt(),
                         QStringView(Texte).first(2).toInt(), d);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' n'est pas une date correcte").arg(Texte));
    return d;
}

TDateTime TImportFichierDSN::RecupererValeurDate(const TBlocDSN& Bloc, const QString& Segment)
{
    return LireDate(RecupererValeurString(Bloc, Segment));
}

double TImportFichierDSN::LireMontant(const QString& Texte)
{
    QString t = Texte;
    // Ordinary, no-break and narrow no-break spaces can separate thousands, so they are removed
    // wherever they stand. A text left empty is worth 0.
    t.remove(u' ');
    t.remove(QChar(0xA0));
    t.remove(QChar(0x202F));
    if (t.isEmpty())
        return 0;
    qsizetype i = 0;
    const bool negatif = t[0] == u'-';
    if (t[0] == u'-' || t[0] == u'+')
        ++i;
    // The amount is built in whole ten-thousandths, so no binary rounding enters while the digits
    // are read. "-1 234.56785" gives entier 1234 and fraction 5678, and its fifth decimal asks for
    // rounding up: 12340000 + 5678 + 1 = 12345679, hence -1234.5679.
    qint64 entier = 0, fraction = 0;
    int decimales = 0, chiffres = 0;
    // A sign with nothing after it is refused from the start.
    bool point = false, arrondirHaut = false, ok = i < t.size();
    for (; ok && i < t.size(); ++i) {
        const QChar c = t[i];
        // A second point falls through to the digit test and is refused there, as a comma is.
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9' || chiffres >= 15) {
            ok = false;
            break;
        }
        const int chiffre = c.unicode() - u'0';
        if (!point) {
            entier = entier * 10 + chiffre;
            ++chiffres;
        } else if (decimales < 4) {
            // Four decimals are kept. The fifth settles the rounding, and those after it must
            // still be digits but change nothing.
            fraction = fraction * 10 + chiffre;
            ++decimales;
        } else if (decimales++ == 4) {
            // Rounded to four decimals, half away from zero.
            arrondirHaut = chiffre >= 5;
        }
    }
    // "12." and "." are refused, while ".5" is accepted as 0.5.
    if (!ok || t.back() == u'.')
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur monétaire correcte").arg(Texte));
    // Brings a short fraction to four places: "12.5" has fraction 5, which becomes 5000, so brut
    // is 125000.
    for (int d = std::min(decimales, 4); d < 4; ++d)
        fraction *= 10;
    // The rounding unit carries into the whole part by itself: "0.99995" gives 9999 + 1 = 10000,
    // which is 1. The sign is applied last, so negative amounts round away from zero too.
    const qint64 brut = entier * 10000 + fraction + (arrondirHaut ? 1 : 0);
    return Currency::FromRaw(negatif ? -brut : brut).ToDouble();
}

double TImportFichierDSN::RecupererValeurCurrency(const TBlocDSN& Bloc, const QString& Segment)
{
    return LireMontant(RecupererValeurString(Bloc, Segment));
}

QString TImportFichierDSN::CleSalarie(const QString& Nir, const QString& Ntt)
{
    // Used both to key an employee's row and to name the employee in contracts and base-salary
    // lines; the two must follow the same rule or the lines lose their employee.
    return Nir.isEmpty() ? Ntt : Nir;
}

// ---- The walk of one file's tree ----------------------------------------------------------

class TImportFichierDSN::TLecteur
{
public:
    explicit TLecteur(TTables& Tables) : T(Tables) { }

    void TraiterBloc(const TBlocDSN& Bloc)
    {
        // The block is handled before its children because they read the current row it sets. An
        // EBloc becomes an ELecture at the block where it arises; the blocks above do not catch
        // that type, so the message names one block only.
        try {
            Traiter(Bloc);
            for (const auto& enfant : Bloc.BlocEnfants())
                TraiterBloc(*enfant);
        } catch (const EBloc& e) {
            throw ELecture(QStringLiteral("Erreur sur le bloc %1 %2").arg(Bloc.Bloc(), e.Message()));
        }
    }

private:
    using TMethode = QVariant (TLecteur::*)(const TBlocDSN&, const QString&);

    void Traiter(const TBlocDSN& Bloc)
    {
        // A code not listed here gives no row, but TraiterBloc still walks its children. Dates
        // enter the keys as numbers, a missing one as 0. A contract is known by employee and start
        // date, a base-salary line by employee, contract number, both dates and type; any change
        // in one of these makes a new row.
        const QString& code = Bloc.Bloc();
        if (code == u"S20.G00.05")
            TraiterDeclaration(Bloc);
        else if (code == u"S21.G00.06")
            Renseigner(Bloc, T.ENTREPRISE, Cle({Texte(Bloc, u"001"_s), Texte(Bloc, u"002"_s)}));
        else if (code == u"S21.G00.11")
            TraiterEtablissement(Bloc);
        else if (code == u"S21.G00.30")
            Renseigner(Bloc, T.SALARIE, CleSalarie(Texte(Bloc, u"001"_s), Texte(Bloc, u"020"_s)));
        else if (code == u"S21.G00.40")
            Renseigner(Bloc, T.ACTIVITE, Cle({SalarieCourant(), QString::number(Date(Bloc, u"001"_s))}));
        else if (code == u"S21.G00.51")
            Renseigner(Bloc, T.REMUNERATION,
                       Cle({SalarieCourant(), Texte(Bloc, u"010"_s), QString::number(Date(Bloc, u"001"_s)),
                            QString::number(Date(Bloc, u"002"_s)), Texte(Bloc, u"011"_s)}));
        else if (code == u"S21.G00.85")
            Renseigner(Bloc, T.LIEU_TRAVAIL, Texte(Bloc, u"001"_s));
    }

    void TraiterDeclaration(const TBlocDSN& Bloc)
    {
        // A declaration makes no row of its own. Refusing it here ends the walk of the whole file,
        // as an EFichier is not caught by TraiterBloc.
        if (Texte(Bloc, u"001"_s) != u"01")
            throw EFichier(MessageNonMensuelle);
    }

    // An establishment read again must come from a later declaration than
    // the one it was read from: a later month, else fraction, else order
    // number. The files of several establishments of one month pass.
    void TraiterEtablissement(const TBlocDSN& Bloc)
    {
        const QString cle = Texte(Bloc, u"001"_s);
        TTableImportDSN& t = T.ETABLISSEMENT;
        const int ligne = t.Chercher(cle);
        // This check must precede Renseigner, which overwrites the month, fraction and order
        // number that PlusRecent compares with. An equal declaration is not later, so the same NIC
        // met twice under one declaration is refused too.
        if (ligne >= 0 && !PlusRecent(Bloc, t, ligne))
            throw EFichier(MessagePlusRecent);
        Renseigner(Bloc, t, cle);
    }

    bool PlusRecent(const TBlocDSN& Bloc, const TTableImportDSN& Table, int Ligne)
    {
        // The fraction counts only when the months are equal, and the order number only when the
        // fractions are equal too.
        const int mois = ComparerNombres(MoisTrie(RecupererMoisDeclaration(Bloc, {}).toString()),
                                         MoisTrie(Table.Texte(Ligne, u"ETA_MOIS")));
        if (mois != 0)
            return mois > 0;
        const int fraction =
            ComparerNombres(RecupererFractionDeclaration(Bloc, {}).toString(), Table.Texte(Ligne, u"ETA_FRACTION"));
        if (fraction != 0)
            return fraction > 0;
        return ComparerNombres(RecupererNumeroOrdreDeclaration(Bloc, {}).toString(),
                               Table.Texte(Ligne, u"ETA_NUMERO_ORDRE"))
            > 0;
    }

    // "01MMYYYY" as "YYYYMM", which sorts.
    static QString MoisTrie(const QString& Mois)
    {
        // "01032024" becomes "202403". Compared as they stand, "01122023" would rank after
        // "01012024". A text of another length is compared unchanged.
        return Mois.size() == 8 ? Mois.sliced(4, 4) + Mois.sliced(2, 2) : Mois;
    }

    QString SalarieCourant() const
    {
        // Relies on the employee's block having been handled before those of its contracts; with
        // no employee read yet the key is empty.
        const int l = T.SALARIE.Courante();
        return l < 0 ? QString() : CleSalarie(T.SALARIE.Texte(l, u"SAL_NIR"), T.SALARIE.Texte(l, u"SAL_NTT"));
    }

    // A key's value, a failure told with its line like a column's.
    QString Texte(const TBlocDSN& Bloc, const QString& Segment)
    {
        return Lire(Bloc, Segment, [&] { return RecupererValeurString(Bloc, Segment); });
    }
    TDateTime Date(const TBlocDSN& Bloc, const QString& Segment)
    {
        return Lire(Bloc, Segment, [&] { return RecupererValeurDate(Bloc, Segment); });
    }

    template <typename F>
    static auto Lire(const TBlocDSN& Bloc, const QString& Segment, F Lecture) -> decltype(Lecture())
    {
        try {
            return Lecture();
        } catch (const EBloc&) {
            // Passed on unchanged, since TraiterBloc recognises this type to name the block. This
            // handler has to stand before the general one, which would catch it as well.
            throw;
        } catch (const std::exception& e) {
            // The line told is that of the rubric when the block has it, else that of the block. A
            // column filled by its own method has no rubric, so its failure gets the block's line.
            const TRubriqueDSN* r = Segment.isEmpty() ? nullptr : Bloc.Rubrique(Segment);
            throw Exception(QStringLiteral("Ligne %1 : Erreur au segment %2 : %3")
                                .arg(r ? r->NumeroLigne : Bloc.NumeroLigne())
                                .arg(Segment, MessageDe(e)));
        }
    }

    // The row of that key (a new one when none), then each column filled.
    void Renseigner(const TBlocDSN& Bloc, TTableImportDSN& Table, const QString& CleLigne)
    {
        // Chercher makes the row it finds the current one. The row being filled must be current
        // throughout, because Numero reaches it through Courante(), and SalarieCourant and
        // RecupererEtaIdImp do so later for the blocks that follow.
        const int ligne = Table.Chercher(CleLigne) >= 0 ? Table.Courante() : Table.Ajouter(CleLigne);
        const auto& defs = Table.Definitions();
        for (int c = 0; c < static_cast<int>(defs.size()); ++c) {
            const TDefinitionChamp& d = defs[c];
            const TMethode methode = Methode(d);
            if (!methode)
                continue;
            // A row found again has its columns read anew, so the values of the later block
            // replace the earlier ones.
            Table.SetValeur(ligne, c, Lire(Bloc, d.Segment, [&] { return (this->*methode)(Bloc, d.Segment); }));
        }
    }

    static TMethode Methode(const TDefinitionChamp& D)
    {
        // The names must match those written in the column definitions; a new value method needs
        // an entry here as well.
        static const QHash<QString, TMethode> methodes = {
            {u"RecupererValeurString"_s, &TLecteur::ValeurString},
            {u"RecupererValeurInteger"_s, &TLecteur::ValeurInteger},
            {u"RecupererValeurBooleen"_s, &TLecteur::ValeurBooleen},
            {u"RecupererValeurDate"_s, &TLecteur::ValeurDate},
            {u"RecupererValeurCurrency"_s, &TLecteur::ValeurCurrency},
            {u"RecupererEntDateExport"_s, &TLecteur::RecupererEntDateExport},
            {u"RecupererMoisDeclaration"_s, &TLecteur::RecupererMoisDeclaration},
            {u"RecupererFractionDeclaration"_s, &TLecteur::RecupererFractionDeclaration},
            {u"RecupererNumeroOrdreDeclaration"_s, &TLecteur::RecupererNumeroOrdreDeclaration},
            {u"NouveauEtaIdImp"_s, &TLecteur::NouveauEtaIdImp},
            {u"NouveauSalIdImp"_s, &TLecteur::NouveauSalIdImp},
            {u"NouveauActIdImp"_s, &TLecteur::NouveauActIdImp},
            {u"NouveauLtIdImp"_s, &TLecteur::NouveauLtIdImp},
            {u"NouveauRemIdImp"_s, &TLecteur::NouveauRemIdImp},
            {u"RecupererEtaIdImp"_s, &TLecteur::RecupererEtaIdImp},
            {u"RecupererSalNir"_s, &TLecteur::RecupererSalNir},
        };
        static const QHash<QString, QString> lecteurs = {
            {u"string"_s, u"RecupererValeurString"_s},   {u"integer"_s, u"RecupererValeurInteger"_s},
            {u"boolean"_s, u"RecupererValeurBooleen"_s}, {u"date"_s, u"RecupererValeurDate"_s},
            {u"float"_s, u"RecupererValeurCurrency"_s},
        };
        // A column's own method comes before the reader of its type, and the type counts only when
        // there is a rubric to read. A type absent from the map gives no name, and the column is
        // left unfilled like one without a rubric.
        QString nom = D.Fonction;
        if (nom.isEmpty() && !D.Segment.isEmpty())
            nom = lecteurs.value(D.TypeChamp);
        if (nom.isEmpty())
            return nullptr;
        const TMethode m = methodes.value(nom);
        // A misspelt method name stops the import at the first block that needs it.
        if (!m)
            throw Exception(QStringLiteral("Méthode de lecture inconnue : %1").arg(nom));
        return m;
    }

    // These five give the public readers the one signature TMethode requires, with the result in a
    // QVariant.
    QVariant ValeurString(const TBlocDSN& B, const QString& S) { return RecupererValeurString(B, S); }
    QVariant ValeurInteger(const TBlocDSN& B, const QString& S) { return RecupererValeurInteger(B, S); }
    QVariant ValeurBooleen(const TBlocDSN& B, const QString& S) { return RecupererValeurBooleen(B, S); }
    QVariant ValeurDate(const TBlocDSN& B, const QString& S) { return RecupererValeurDate(B, S); }
    QVariant ValeurCurrency(const TBlocDSN& B, const QString& S) { return RecupererValeurCurrency(B, S); }

    // The declaration block above (or at) Bloc.
    static const TBlocDSN& Declaration(const TBlocDSN& Bloc)
    {
        // The climb starts at the block itself and ends at the root; when no declaration is found,
        // the EBloc raised here is turned into an ELecture by TraiterBloc.
        for (const TBlocDSN* b = &Bloc; b; b = b->BlocParent())
            if (b->Bloc() == u"S20.G00.05")
                return *b;
        throw EBloc(QStringLiteral("Impossible de remonter jusqu'au bloc Déclaration"));
    }
    QVariant RecupererEntDateExport(const TBlocDSN& B, const QString&)
    {
        // The rubric belongs to the declaration, not to the block being filled, so a bad date here
        // is reported with the line of the latter.
        return RecupererValeurDate(Declaration(B), u"007"_s);
    }
    QVariant RecupererMoisDeclaration(const TBlocDSN& B, const QString&)
    {
        return RecupererValeurString(Declaration(B), u"005"_s);
    }
    QVariant RecupererFractionDeclaration(const TBlocDSN& B, const QString&)
    {
        return RecupererValeurString(Declaration(B), u"003"_s);
    }
    QVariant RecupererNumeroOrdreDeclaration(const TBlocDSN& B, const QString&)
    {
        return RecupererValeurString(Declaration(B), u"004"_s);
    }

    // A row found again keeps its number.
    static QVariant Numero(const TTableImportDSN& Table)
    {
        // A new row has no number yet and reads as 0. Keeping the number of a row met again, even
        // in a later file, keeps valid the ETA_ID_IMP already stored in other rows.
        const int n = Table.Valeur(Table.Courante(), 0).toInt();
        return n > 0 ? n : Table.NouveauNumero();
    }
    QVariant NouveauEtaIdImp(const TBlocDSN&, const QString&) { return Numero(T.ETABLISSEMENT); }
    QVariant NouveauSalIdImp(const TBlocDSN&, const QString&) { return Numero(T.SALARIE); }
    QVariant NouveauActIdImp(const TBlocDSN&, const QString&) { return Numero(T.ACTIVITE); }
    QVariant NouveauLtIdImp(const TBlocDSN&, const QString&) { return Numero(T.LIEU_TRAVAIL); }
    QVariant NouveauRemIdImp(const TBlocDSN&, const QString&) { return Numero(T.REMUNERATION); }
    QVariant RecupererEtaIdImp(const TBlocDSN&, const QString&)
    {
        const int l = T.ETABLISSEMENT.Courante();
        // 0 stands for no establishment, the same value Numero takes for a row without a number.
        return l < 0 ? 0 : T.ETABLISSEMENT.Entier(l, u"ETA_ID_IMP");
    }
    QVariant RecupererSalNir(const TBlocDSN&, const QString&) { return SalarieCourant(); }

    TTables& T;
};

// ---- The importer -------------------------------------------------------------------------

TImportFichierDSN::TImportFichierDSN() = default;
TImportFichierDSN::~TImportFichierDSN() = default;

void TImportFichierDSN::Raz()
{
    FTables = TTables();
}

void TImportFichierDSN::ImporterFichier(const QString& CheminFichier, TDateTime Date)
{
    FDateEnCours = Date;
    // The extension is checked before the file is parsed, in any case of letters: ".DSN" passes.
    if (!CheminFichier.endsWith(u".dsn", Qt::CaseInsensitive))
        throw EFichier(MessageExtension);
    const TBlocDSN arbre(CheminFichier);
    // A file can fail after many of its blocks have been stored. As the walk works on this copy,
    // an exception leaves FTables as the previous file left it, and the move below is reached only
    // once every block has passed.
    TTables copie = FTables;
    TLecteur(copie).TraiterBloc(arbre);
    FTables = std::move(copie);
}
