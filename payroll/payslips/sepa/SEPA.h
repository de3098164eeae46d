#pragma once
// The SEPA conversion of a bank file: fixed-width records (the French
// 160-character layout, extended behind position 160 with the IBAN, BIC,
// mandate and address zones) become one ISO 20022 customer credit transfer
// initiation (pain.001, in the variant the bank asks for) or, for a
// direct-debit file, one customer direct debit initiation (pain.008.001.02)
// per sequence type.
//
// The bank file comes from outside the conversion: it is read whole, as
// CP1252, only when it is a regular file of a reasonable size; dates and
// amounts are read from their digits, never through a locale. Every text
// is cleaned one character for one, so that a record keeps its positions
// and every text written is inside the SEPA character set.
//
// A bank refuses a file its schema refuses: what a variant needs and the
// file lacks (an IBAN, a BIC the variant requires, a euro amount of at
// least one cent for the German variant) raises ESEPA naming the record,
// before anything is written. An empty optional element is left out. Each
// XML file is written under a temporary name and renamed; a failure leaves
// no output and keeps the bank file.

#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TParametresSEPA;

// Every failure of the conversion, with its French message.
class ESEPA : public EQELException
{
public:
    using EQELException::EQELException;
    QString ClassName() const override { return QStringLiteral("ESEPA"); }
};

enum TTypeValeurChamp
{
    tvcAlphaNumerique,
    tvcNumerique,
    tvcDate
};

// One zone of a record layout; its first position is 1 plus the widths of
// the zones before it. The conversion's layouts fill Src and Taille only.
struct TChamp
{
    QString Src;
    QString Dest;
    int Taille = 0;
    TTypeValeurChamp TypeValeur = tvcAlphaNumerique;
    QString Fmt;
    QString ValDef;
    QString Regexp;
    bool Obligatoire = false;
    QString ObligatoireSaufSi;
};
using TDispositionEnregistrement = std::vector<TChamp>;

// What the caller chooses for one conversion.
struct TOptionsSEPA
{
    QString FichierSEPA;      // the output file; empty: NomFichierSEPA of the bank file
    QString CodeDossier;      // the client file's code, in the message id
    QString CheminFichierBqe; // the folder of "Sepa.qel"; empty: none
    QString DossierSwift;     // the ordering bank's BIC; empty: the file's
    bool GestionMessageFin = false;
    bool SupETEBAC = false; // delete the bank file once an XML file is written
    bool SEPAConfidentiel = false;
    int GestionBatchBook = 0; // debits: 1 "true", 2 "false", else none
    QString AncienICS;        // debits: the former creditor identifier
    QString BaliseMsgId;      // debits: the message id's stem
    bool AfficherFormParamSEPA = false;
};

// The conversion's links to the user and the clock; the defaults show the
// settings dialog and the program's input box. Tests answer them.
struct TInteractionsSEPA
{
    // Shows the settings dialog on those settings; true on OK.
    std::function<bool(TParametresSEPA&)> AfficherParametres;
    // Asks the BIC of a beneficiary whose IBAN is foreign; false: cancelled.
    std::function<bool(const QString& Beneficiaire, QString& Bic)> DemanderBic;
    std::function<QDateTime()> Maintenant;

    static TInteractionsSEPA ParDefaut();
};

class TSEPA
{
public:
    TSEPA() = delete;

    static inline const QString VarianteDefaut = QStringLiteral("FR_001.001.02");

    static const TDispositionEnregistrement& DispositionEntete();
    static const TDispositionEnregistrement& DispositionDetail();
    // The zone's text without its trailing blanks and control characters;
    // empty for a name not in the layout or a line too short.
    static QString LireChampEnregistrement(const QString& Ligne, const QString& Nom,
                                           const TDispositionEnregistrement& Disposition);

    // One character for one: the accented letters and symbols of the
    // program's table, then any letter with a diacritic becomes its base
    // letter and any other character outside the SEPA set a blank.
    static QString GestionCaractere(const QString& Texte);
    // Without "//", without leading and trailing "/", trimmed.
    static QString GestionCaractereSlash(const QString& Texte);
    // "FR" + check digits + "ZZZ" + the emitter number; empty without one.
    static QString CleIdentifiantCreancierSEPA(const QString& Emetteur);
    // The name with ".xml" appended, unless it already ends so.
    static QString NomFichierSEPA(const QString& NomETEBAC);
    // The shortest decimal text with a point: 1234.5, 1234, 0.01.
    static QString MontantXML(Currency Montant);
    // DDMMY: the year ending in Y nearest to the reference date's year
    // (the earlier one at five years either side). Invalid: no date.
    static QDate DateExecution(const QString& DDMMY, const QDate& Reference);

    // Converts the bank file; returns the XML files written (none when the
    // settings were cancelled). Raises ESEPA on any failure.
    static QStringList GenerationFichierSEPA(const QString& FichierETEBAC, const TOptionsSEPA& Options,
                                             TParametresSEPA& Parametres,
                                             const TInteractionsSEPA& Interactions = TInteractionsSEPA::ParDefaut());

    static constexpr qint64 TailleMaxFichier = 64LL * 1024 * 1024;
};
