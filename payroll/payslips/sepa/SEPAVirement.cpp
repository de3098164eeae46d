// The credit transfer initiation, in the five variants the settings offer.

#include "payroll/payslips/sepa/DocumentXML.h"
#include "payroll/payslips/sepa/DocumentsSEPA.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using TVariante = TParametresSEPA::TVariante;

// Given to ESEPA as the source of each refusal made here.
const QString SourceVirement = QStringLiteral("TSEPA.GenerationFichierSEPA()");
const QString XsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString XsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString NonFourni = QStringLiteral("NOTPROVIDED");

// Doesn't return, so the checks below need no else branch: whatever follows a call to it may rely
// on the value tested.
[[noreturn]] void Refuser(const QString& Raison)
{
    throw ESEPA(
        SourceVirement,
        QStringLiteral("Erreur lors de la transformation du fichier virement au format SEPA : \"%1\" !").arg(Raison));
}

QString Ligne(const TOperationBancaire& O, const QString& Nom)
{
    return QStringLiteral("ligne %1 (%2)").arg(O.Ligne).arg(Nom.trimmed());
}

// The older schema (pain.001.001.02) of the FR and GB variants.
bool Schema02(TVariante V)
{
    // Several choices hang on this test: the name of the message element, the order of the
    // address, the need for a BIC, Grpg and the form of CtgyPurp.
    return V == TParametresSEPA::vsFR02 || V == TParametresSEPA::vsGB02;
}

TNoeudXML Racine(TVariante V)
{
    TNoeudXML d;
    d.Nom = QStringLiteral("Document");
    // There is no default branch: a new variant needs its own case, or its root goes out without a
    // namespace.
    switch (V) {
    case TParametresSEPA::vsFR02:
    case TParametresSEPA::vsGB02:
        d.Attributs = {{QStringLiteral("xmlns:xsi"), XsiNs},
                       {QStringLiteral("xmlns:xsd"), XsdNs},
                       {QStringLiteral("xmlns"), QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.02")}};
        break;
    // Shares its namespace with vsFP03, which also declares xsi; vsDE03 has a schema of its own.
    case TParametresSEPA::vsFR03:
        d.Attributs = {{QStringLiteral("xmlns"), QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03")}};
        break;
    case TParametresSEPA::vsDE03:
        d.Attributs = {{QStringLiteral("xmlns"), QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.002.03")},
                       {QStringLiteral("xmlns:xsi"), XsiNs},
                       {QStringLiteral("xsi:schemaLocation"),
                        QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.002.03 pain.001.002.03.xsd")}};
        break;
    case TParametresSEPA::vsFP03:
        d.Attributs = {{QStringLiteral("xmlns:xsi"), XsiNs},
                       {QStringLiteral("xmlns"), QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03")}};
        break;
    }
    return d;
}

// Turns the booking setting into the text of BtchBookg. Modes other than 1 and 2 give a null
// string, which callers still pass on to Ajouter.
QString Reservation(int Mode)
{
    if (Mode == 1)
        return QStringLiteral("true");
    if (Mode == 2)
        return QStringLiteral("false");
    return {};
}

// Ctry and AdrLine, in the order of the variant's schema; the older
// schema needs the country, so without a valid one nothing is written.
void AjouterAdresse(TNoeudXML& Partie, TVariante V, const QString& Pays, const QString& Voie, const QString& CodePostal,
                    const QString& Ville)
{
    if (Voie.trimmed().isEmpty())
        return;
    // Anything but two capital letters, such as "fr" or "FRA", counts as no country. The newer
    // schemas still get the address line in that case.
    const QString pays = PaysValide(Pays) ? Pays : QString();
    const QString ligne = LigneAdresse(Voie, CodePostal, Ville);
    if (Schema02(V) && pays.isEmpty())
        return;
    TNoeudXML& adresse = Partie.Ajouter(QStringLiteral("PstlAdr"));
    if (Schema02(V)) {
        adresse.Ajouter(QStringLiteral("AdrLine"), ligne);
        adresse.Ajouter(QStringLiteral("Ctry"), pays);
    } else {
        adresse.Ajouter(QStringLiteral("Ctry"), pays);
        adresse.Ajouter(QStringLiteral("AdrLine"), ligne);
    }
}

// Applies to both sides of the transfer: vsFR02 and vsFP03 send no address for the debtor or for
// the beneficiary.
bool AvecAdresse(TVariante V)
{
    return V == TParametresSEPA::vsFR03 || V == TParametresSEPA::vsDE03 || V == TParametresSEPA::vsGB02;
}

// NonFourniSansBic chooses what a missing BIC leaves behind: NOTPROVIDED under Othr/Id, or a
// FinInstnId with no child.
void AjouterAgent(TNoeudXML& Parent, const QString& Element, const QString& Bic, bool NonFourniSansBic)
{
    TNoeudXML& id = Parent.Ajouter(Element).Ajouter(QStringLiteral("FinInstnId"));
    if (!Bic.isEmpty())
        id.Ajouter(QStringLiteral("BIC"), Bic);
    else if (NonFourniSansBic)
        id.AjouterChemin(QStringLiteral("Othr/Id"), NonFourni);
}

// The party whose account is debited. It is kept apart from the bank header because in vsFP03 the
// two differ.
struct TDonneur
{
    QString Nom;
    QString Iban;
    QString Bic;
};

// Picks the debited account and checks it before any node is built, so DocumentVirement can write
// its fields without further tests.
TDonneur Donneur(const TConversionSEPA& C, TVariante V)
{
    const TEnteteBancaire& e = C.Banque.Entete;
    TDonneur d{e.Nom.trimmed(), e.Iban, e.Bic};
    // Here the account comes from the settings and replaces all three header values. The header's
    // own name and IBAN then go out as the ultimate debtor of each transfer.
    if (V == TParametresSEPA::vsFP03) {
        d.Nom = C.Parametres.FLibBqe.left(35).trimmed();
        d.Iban = C.Parametres.FIbanTG_RF.left(35).trimmed();
        d.Bic = C.Parametres.FBicTG_RF.left(11).trimmed();
    }
    if (!IbanValide(d.Iban))
        Refuser(QStringLiteral("l'IBAN du compte donneur d'ordre est absent ou invalide (%1)").arg(d.Iban));
    if (!d.Bic.isEmpty() && !BicValide(d.Bic))
        Refuser(QStringLiteral("le BIC du compte donneur d'ordre est invalide (%1)").arg(d.Bic));
    // The variants left out, vsFR03 and vsFP03, are the very ones for which DocumentVirement asks
    // for NOTPROVIDED in DbtrAgt. The two conditions must change together.
    if (d.Bic.isEmpty() && (Schema02(V) || V == TParametresSEPA::vsDE03))
        Refuser(QStringLiteral("le BIC du compte donneur d'ordre est absent"));
    if (V == TParametresSEPA::vsDE03 && d.Nom.isEmpty())
        Refuser(QStringLiteral("le nom du donneur d'ordre est absent"));
    return d;
}

// Execution: the execution date (dd/MM/yyyy) that begins the end-to-end id.
void AjouterTransaction(TNoeudXML& PmtInf, const TConversionSEPA& C, TVariante V, const TOperationBancaire& O,
                        int Compteur, const QString& Execution)
{
    const TEnteteBancaire& e = C.Banque.Entete;
    // The texts are cleaned first, so that the checks and the elements below work on the same
    // values. The IBAN is the exception: it is taken as it stands, and a space in it is enough for
    // a refusal.
    const QString nom = TSEPA::GestionCaractereSlash(O.Nom);
    const QString libelle = TSEPA::GestionCaractereSlash(O.Libelle);
    const QString iban = O.Iban;
    QString bic = TSEPA::GestionCaractereSlash(O.Bic);
    const QString voie = TSEPA::GestionCaractereSlash(O.Voie);
    const QString cp = TSEPA::GestionCaractereSlash(O.CodePostal);
    const QString ville = TSEPA::GestionCaractereSlash(O.Ville);
    const QString pays = TSEPA::GestionCaractereSlash(O.Pays);

    if (!IbanValide(iban))
        Refuser(QStringLiteral("%1 : l'IBAN du bénéficiaire est absent ou invalide (%2)").arg(Ligne(O, nom), iban));
    // The user is asked for a BIC when the account isn't French, except in vsFR03. With no
    // callback, or when it returns false, the BIC stays empty, which vsDE03 alone refuses.
    if (!iban.startsWith(QStringLiteral("FR")) && bic.isEmpty() && V != TParametresSEPA::vsFR03) {
        QString saisi;
        if (C.Interactions.DemanderBic && C.Interactions.DemanderBic(nom, saisi))
            bic = TSEPA::GestionCaractere(saisi).trimmed().toUpper();
    }
    // Comes after the question, so a BIC typed by the user is checked like one from the file.
    if (!bic.isEmpty() && !BicValide(bic))
        Refuser(QStringLiteral("%1 : le BIC du bénéficiaire est invalide (%2)").arg(Ligne(O, nom), bic));
    // The German variant requires what the others leave optional. A French beneficiary without a
    // BIC is refused here without the user having been asked.
    if (V == TParametresSEPA::vsDE03) {
        if (bic.isEmpty())
            Refuser(QStringLiteral("%1 : le BIC du bénéficiaire est absent").arg(Ligne(O, nom)));
        if (nom.isEmpty())
            Refuser(QStringLiteral("%1 : le nom du bénéficiaire est absent").arg(Ligne(O, nom)));
        if (e.Monnaie != u"EUR")
            Refuser(QStringLiteral("%1 : le format allemand n'accepte que des montants en euros (%2)")
                        .arg(Ligne(O, nom), e.Monnaie));
        // The raw value counts ten-thousandths: 100 is 0.01 and 9999999999900 is 999999999.99.
        // Both bounds are accepted, while zero and negative amounts are refused.
        if (O.Montant < Currency::FromRaw(100) || O.Montant > Currency::FromRaw(9999999999900LL))
            Refuser(QStringLiteral("%1 : le format allemand accepte des montants de 0.01 à 999999999.99 (%2)")
                        .arg(Ligne(O, nom), TSEPA::MontantXML(O.Montant)));
    }

    // Reached once all checks have passed. The elements below follow the order the schema fixes,
    // so a new one must be put in its place and not just at the end.
    TNoeudXML& tx = PmtInf.Ajouter(QStringLiteral("CdtTrfTxInf"));
    TNoeudXML& pmtId = tx.Ajouter(QStringLiteral("PmtId"));
    pmtId.Ajouter(QStringLiteral("InstrId"), nom.left(35).trimmed());
    QString finAFin;
    // The label reaches the document through this id alone. In vsFP03 its first 26 characters
    // follow FCodique. Elsewhere the third transfer of 31 January 2024 gets "31/01/2024-3 " before
    // its label, where the counter keeps two equal labels apart; those 13 characters leave 22 for
    // the label.
    if (V == TParametresSEPA::vsFP03)
        finAFin = TSEPA::GestionCaractereSlash(C.Parametres.FCodique + libelle.left(26));
    else
        finAFin = TSEPA::GestionCaractereSlash(
            QString(Execution + u'-' + QString::number(Compteur) + u' ' + libelle).left(35));
    // Cut once more because the cleaning comes after the first cut, and in vsFP03 nothing has
    // limited the whole yet.
    finAFin = finAFin.left(35).trimmed();
    pmtId.Ajouter(QStringLiteral("EndToEndId"), finAFin.isEmpty() ? NonFourni : finAFin);
    TNoeudXML& montant =
        tx.Ajouter(QStringLiteral("Amt")).Ajouter(QStringLiteral("InstdAmt"), TSEPA::MontantXML(O.Montant));
    montant.Attributs = {{QStringLiteral("Ccy"), e.Monnaie}};
    // Names the party behind the payment, since Dbtr holds the account from the settings in this
    // variant.
    if (V == TParametresSEPA::vsFP03) {
        TNoeudXML& ultime = tx.Ajouter(QStringLiteral("UltmtDbtr"));
        ultime.Ajouter(QStringLiteral("Nm"), e.Nom.trimmed());
        ultime.Ajouter(QStringLiteral("Id"))
            .Ajouter(QStringLiteral("OrgId"))
            .Ajouter(QStringLiteral("Othr"))
            .Ajouter(QStringLiteral("Id"), e.Iban.left(35));
    }
    AjouterAgent(tx, QStringLiteral("CdtrAgt"), bic, false);
    TNoeudXML& creancier = tx.Ajouter(QStringLiteral("Cdtr"));
    // The name appears twice with different limits: 35 characters in InstrId, 70 here.
    creancier.Ajouter(QStringLiteral("Nm"), nom.left(70).trimmed());
    if (AvecAdresse(V))
        AjouterAdresse(creancier, V, pays, voie, cp, ville);
    tx.Ajouter(QStringLiteral("CdtrAcct")).Ajouter(QStringLiteral("Id")).Ajouter(QStringLiteral("IBAN"), iban);
}

} // namespace

TDocumentSEPA DocumentVirement(const TConversionSEPA& C)
{
    // The variant is settled first because the debtor, the message id and most of the elements
    // depend on it. Any refusal along the way throws, so a document is returned complete or not at
    // all.
    const TParametresSEPA& p = C.Parametres;
    const TEnteteBancaire& e = C.Banque.Entete;
    // An empty setting means the default variant. The position of the code in CodesVariantes is
    // cast to TVariante, so the list and the enumeration must keep the same order.
    const qsizetype index =
        TParametresSEPA::CodesVariantes.indexOf(p.FFormatSepa.isEmpty() ? TSEPA::VarianteDefaut : p.FFormatSepa);
    if (index < 0)
        Refuser(QStringLiteral("format SEPA inconnu (%1)").arg(p.FFormatSepa));
    const auto v = TVariante(index);
    const TDonneur donneur = Donneur(C, v);
    // Both figures are taken from the bank data and not recomputed, so they have to match the
    // Virements list written below.
    const QString nombre = QString::number(C.Banque.Nombre);
    const QString controle = TSEPA::MontantXML(C.Banque.Total);

    QString msgId;
    // vsFP03 uses the client reference as it is, trimmed. The others build the id from the date,
    // the folder code and the output name: "D1" and "vir.xml" on 31 January 2024 give
    // "QEL/240131/D1/VIR" before cleaning.
    if (v == TParametresSEPA::vsFP03)
        msgId = p.FRefClient.trimmed();
    else
        msgId = TSEPA::GestionCaractere(DebutMsgId(C.Maintenant, C.Options.CodeDossier) + RacineNomFichier(C.Sortie))
                    .left(35)
                    .trimmed();
    // Matters for vsFP03, where the client reference can be blank.
    if (msgId.isEmpty())
        Refuser(QStringLiteral("la référence technique du virement est absente"));

    TNoeudXML doc = Racine(v);
    // The older schema names the message element after itself; the newer ones use a descriptive
    // name.
    TNoeudXML& message =
        doc.Ajouter(Schema02(v) ? QStringLiteral("pain.001.001.02") : QStringLiteral("CstmrCdtTrfInitn"));
    TNoeudXML& grp = message.Ajouter(QStringLiteral("GrpHdr"));
    // The cut is needed for vsFP03, whose reference hasn't been shortened above.
    grp.Ajouter(QStringLiteral("MsgId"), msgId.left(35));
    grp.Ajouter(QStringLiteral("CreDtTm"), C.Maintenant.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    // BtchBookg has its place in the group header for vsFR02 and in PmtInf for vsFR03 and vsDE03.
    // The two remaining variants don't write it.
    if (v == TParametresSEPA::vsFR02)
        grp.Ajouter(QStringLiteral("BtchBookg"), Reservation(p.FModeDareze));
    grp.Ajouter(QStringLiteral("NbOfTxs"), nombre);
    grp.Ajouter(QStringLiteral("CtrlSum"), controle);
    if (Schema02(v))
        grp.Ajouter(QStringLiteral("Grpg"), QStringLiteral("MIXD"));
    TNoeudXML& initiateur = grp.Ajouter(QStringLiteral("InitgPty"));
    initiateur.Ajouter(QStringLiteral("Nm"), e.Nom.trimmed());
    if (v == TParametresSEPA::vsGB02)
        initiateur.AjouterChemin(QStringLiteral("Id/OrgId/PrtryId/Id"), p.FRefClient.left(35).trimmed());

    TNoeudXML& pmt = message.Ajouter(QStringLiteral("PmtInf"));
    // Dated from the time of creation, not of execution: "Virement emis le 310124", 23 characters.
    pmt.Ajouter(QStringLiteral("PmtInfId"),
                QStringLiteral("Virement emis le ") + C.Maintenant.toString(QStringLiteral("ddMMyy")));
    pmt.Ajouter(QStringLiteral("PmtMtd"), QStringLiteral("TRF"));
    if (v == TParametresSEPA::vsFR03 || v == TParametresSEPA::vsDE03) {
        // A confidential file in vsFR03 forces batch booking, whatever FModeDareze says, so that
        // the bank books one total and not each transfer. The && binds tighter than the ?:, so
        // both conditions must hold.
        pmt.Ajouter(QStringLiteral("BtchBookg"),
                    v == TParametresSEPA::vsFR03 && C.Options.SEPAConfidentiel ? QStringLiteral("true")
                                                                               : Reservation(p.FModeDareze));
        pmt.Ajouter(QStringLiteral("NbOfTxs"), nombre);
        pmt.Ajouter(QStringLiteral("CtrlSum"), controle);
    }
    TNoeudXML& type = pmt.Ajouter(QStringLiteral("PmtTpInf"));
    type.AjouterChemin(QStringLiteral("SvcLvl/Cd"), QStringLiteral("SEPA"));
    // A confidential file marks its transfers as salaries in vsFR02, vsGB02 and vsFR03; the other
    // two variants go out without a category.
    if (C.Options.SEPAConfidentiel) {
        // The older schema has the category as a plain code.
        if (Schema02(v))
            type.Ajouter(QStringLiteral("CtgyPurp"), QStringLiteral("SALA"));
        else if (v == TParametresSEPA::vsFR03)
            type.AjouterChemin(QStringLiteral("CtgyPurp/Cd"), QStringLiteral("SALA"));
    }
    pmt.Ajouter(QStringLiteral("ReqdExctnDt"), e.DateExecution.toString(QStringLiteral("yyyy-MM-dd")));
    TNoeudXML& debiteur = pmt.Ajouter(QStringLiteral("Dbtr"));
    debiteur.Ajouter(QStringLiteral("Nm"), donneur.Nom.left(70).trimmed());
    if (AvecAdresse(v))
        AjouterAdresse(debiteur, v, e.Pays, e.Voie, e.CodePostal, e.Ville);
    pmt.AjouterChemin(QStringLiteral("DbtrAcct/Id/IBAN"), donneur.Iban);
    // Without a BIC, the flag gives NOTPROVIDED in the two variants where Donneur lets it be
    // absent.
    AjouterAgent(pmt, QStringLiteral("DbtrAgt"), donneur.Bic,
                 v == TParametresSEPA::vsFR03 || v == TParametresSEPA::vsFP03);
    pmt.Ajouter(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    const QString execution = e.DateExecution.toString(QStringLiteral("dd/MM/yyyy"));
    int compteur = 0;
    // The counter is raised before the call, so the end-to-end ids start at 1 and follow the order
    // of the list.
    for (const TOperationBancaire& o : C.Banque.Virements)
        AjouterTransaction(pmt, C, v, o, ++compteur, execution);

    const bool standalone = v == TParametresSEPA::vsFR03 || v == TParametresSEPA::vsFP03;
    return {C.Sortie, SerialiserXML(doc, standalone)};
}

// Checks the form alone: two capitals, two digits, then 1 to 30 letters or digits, so 5 to 34
// characters. Spaces, a lower-case country and an empty text all fail, which is why callers need
// no separate test for absence.
bool IbanValide(const QString& Iban)
{
    static const QRegularExpression motif(QStringLiteral("^[A-Z]{2}[0-9]{2}[a-zA-Z0-9]{1,30}$"));
    return motif.match(Iban).hasMatch();
}

// Accepts 8 or 11 characters: "ABCDFRPP" passes, and so does "ABCDFRPPXXX". The seventh can't be 0
// or 1, nor the eighth a letter O. An empty text fails, so callers for whom the BIC is optional
// test for that first.
bool BicValide(const QString& Bic)
{
    static const QRegularExpression motif(QStringLiteral("^[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?$"));
    return motif.match(Bic).hasMatch();
}

// Tests the form, not whether the country exists: "ZZ" passes.
bool PaysValide(const QString& Pays)
{
    static const QRegularExpression motif(QStringLiteral("^[A-Z]{2}$"));
    return motif.match(Pays).hasMatch();
}

QString LigneAdresse(const QString& Voie, const QString& CodePostal, const QString& Ville)
{
    // Blank parts are skipped, so no double space appears: "12 rue Haute", "" and "Lyon" give "12
    // rue Haute Lyon". The cut to 70 characters falls on the end, so the town is shortened first.
    QStringList parties;
    for (const QString& p : {Voie, CodePostal, Ville})
        if (!p.trimmed().isEmpty())
            parties << p.trimmed();
    return parties.join(u' ').left(70).trimmed();
}

QString RacineNomFichier(const QString& Fichier)
{
    // The folder is dropped, then everything from the first dot: "/tmp/vir.2024.xml" gives "VIR".
    // A name without a dot is kept whole. For direct debits the result still ends in the sequence
    // type, on which MsgIdSequence relies.
    const QString nom = QFileInfo(Fichier).fileName();
    return nom.left(nom.indexOf(u'.') < 0 ? nom.size() : nom.indexOf(u'.')).toUpper();
}

QString DebutMsgId(const QDateTime& Maintenant, const QString& CodeDossier)
{
    // Gives 11 characters, to which a folder code adds its own length and a slash: "QEL/240131/"
    // or "QEL/240131/D1/". The code isn't limited here, so callers must cut the finished id.
    QString debut = QStringLiteral("QEL/") + Maintenant.toString(QStringLiteral("yyMMdd")) + u'/';
    const QString code = TSEPA::GestionCaractere(CodeDossier).trimmed();
    if (!code.isEmpty())
        debut += code + u'/';
    return debut;
}
