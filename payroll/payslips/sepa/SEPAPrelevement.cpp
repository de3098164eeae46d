// The direct debit initiations: one document per sequence type, first
// debits ("FRST") then recurrent ones ("RCUR").

#include "payroll/payslips/sepa/DocumentXML.h"
#include "payroll/payslips/sepa/DocumentsSEPA.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString SourcePrelevement = QStringLiteral("TSEPA.GenerationFichierSEPA()");
// Takes the place of a missing BIC and of an empty end-to-end id, so that neither is left blank.
const QString NonFourni = QStringLiteral("NOTPROVIDED");

// Ends the whole conversion: the exception passes through DocumentSequence before it can serialise
// anything, so a refused debit never leaves a partial document.
[[noreturn]] void Refuser(const QString& Raison)
{
    throw ESEPA(SourcePrelevement,
                QStringLiteral("Erreur lors de la transformation du fichier prélèvement au format SEPA : \"%1\" !")
                    .arg(Raison));
}

// Locates the operation in an error message. The name is filled in last, so a "%1" typed in it
// isn't taken for a placeholder.
QString Ligne(const TOperationBancaire& O, const QString& Nom)
{
    return QStringLiteral("ligne %1 (%2)").arg(O.Ligne).arg(Nom.trimmed());
}

// Fills FinInstnId in either case: with the BIC when there is one, else with Othr/Id set to
// NOTPROVIDED. Callers check the form of a non-empty BIC beforehand.
void AjouterAgent(TNoeudXML& Parent, const QString& Element, const QString& Bic)
{
    TNoeudXML& id = Parent.AjouterChemin(Element + QStringLiteral("/FinInstnId"));
    if (Bic.isEmpty())
        id.AjouterChemin(QStringLiteral("Othr/Id"), NonFourni);
    else
        id.Ajouter(QStringLiteral("BIC"), Bic);
}

// The file of a sequence: the output's folder, its name up to the first
// ".", the sequence type, its extension.
QString NomFichierSequence(const QString& Sortie, const QString& Sequence)
{
    // With "/tmp/prel.2024.xml" and "FRST", point is 4 and dernier is 9, which gives
    // "/tmp/prelFRST.xml": what lies between the two dots is dropped. The sequence type is what
    // keeps the two documents from sharing a name.
    const QFileInfo info(Sortie);
    const QString nom = info.fileName();
    const qsizetype point = nom.indexOf(u'.');
    const qsizetype dernier = nom.lastIndexOf(u'.');
    const QString racine = point < 0 ? nom : nom.left(point);
    const QString extension = dernier < 0 ? QString() : nom.mid(dernier);
    return QDir(info.path()).filePath(racine + Sequence + extension);
}

QString MsgIdSequence(const TConversionSEPA& C, const QString& Fichier)
{
    // Eleven characters, such as "QEL/240131/", which leaves 24 of the 35 allowed for the caller's
    // own tag.
    const QString jour = QStringLiteral("QEL/") + C.Maintenant.toString(QStringLiteral("yyMMdd")) + u'/';
    if (!C.Options.BaliseMsgId.isEmpty())
        return TSEPA::GestionCaractere(jour + C.Options.BaliseMsgId.left(24)).left(35).trimmed();
    const QString debut = DebutMsgId(C.Maintenant, C.Options.CodeDossier);
    const QString racine = RacineNomFichier(Fichier);
    // The last four characters of the root are the sequence type, so they are kept apart from the
    // cut. With an 11-character start and a 30-character root, the first 20 and the last 4 are
    // taken, 35 in all. The max keeps the length from going negative, for which left() would
    // return the whole root.
    const QString id = debut + racine.left(std::max<qsizetype>(0, 31 - debut.size())) + racine.right(4);
    // The cut comes after GestionCaractere, so the limit holds whatever length that call returns.
    return TSEPA::GestionCaractere(id).left(35).trimmed();
}

// The former identifier, given by the caller or found in a first debit
// whose emitter number is not the one of the creditor identifier.
QString AncienIdentifiant(const TConversionSEPA& C, bool Premier, bool& AvecSchema)
{
    // AvecSchema tells the caller which kind of identifier comes back: true for the one given in
    // the options, which serves first and recurrent debits alike, false for an emitter number. An
    // empty result means there is no change to declare.
    AvecSchema = true;
    if (!C.Options.AncienICS.isEmpty())
        return C.Options.AncienICS;
    const TEnteteBancaire& e = C.Banque.Entete;
    // The six characters from index 7 of a French creditor identifier are compared with the
    // emitter number: "FR12ZZZ123456" gives "123456", so an emitter "654321" counts as a change.
    // An emitter of another length, or "000000", is ignored.
    const bool changement = Premier && e.ICS.startsWith(QStringLiteral("FR")) && !e.Emetteur.isEmpty()
        && e.Emetteur != u"000000" && e.Emetteur.size() == 6 && e.Emetteur != e.ICS.mid(7, 6);
    AvecSchema = false;
    return changement ? e.Emetteur.left(35) : QString();
}

void AjouterTransaction(TNoeudXML& PmtInf, const TConversionSEPA& C, const TOperationBancaire& O, bool Premier)
{
    const QString nom = TSEPA::GestionCaractereSlash(O.Nom);
    const QString libelle = TSEPA::GestionCaractereSlash(O.Libelle);
    const QString bic = TSEPA::GestionCaractereSlash(O.Bic);
    // The cut and trim come before the emptiness test below, so what is tested is exactly what is
    // written.
    const QString mandat = TSEPA::GestionCaractereSlash(O.Rum).left(35).trimmed();
    // Text that doesn't fit the pattern, or a day that doesn't exist, gives an invalid date, which
    // is refused below.
    const QDate signature = QDate::fromString(O.DateRum.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!IbanValide(O.Iban))
        Refuser(QStringLiteral("%1 : l'IBAN du débiteur est absent ou invalide (%2)").arg(Ligne(O, nom), O.Iban));
    // A debtor without a BIC is accepted, and AjouterAgent writes NOTPROVIDED for it; a BIC that
    // is present must have the right form.
    if (!bic.isEmpty() && !BicValide(bic))
        Refuser(QStringLiteral("%1 : le BIC du débiteur est invalide (%2)").arg(Ligne(O, nom), bic));
    if (mandat.isEmpty())
        Refuser(QStringLiteral("%1 : la référence du mandat est absente").arg(Ligne(O, nom)));
    if (!signature.isValid())
        Refuser(QStringLiteral("%1 : la date de signature du mandat est invalide (%2)").arg(Ligne(O, nom), O.DateRum));

    // Nothing is added to PmtInf until every check has passed. From here on the order of the calls
    // matters, as the schema fixes the order of the elements.
    TNoeudXML& tx = PmtInf.Ajouter(QStringLiteral("DrctDbtTxInf"));
    TNoeudXML& pmtId = tx.Ajouter(QStringLiteral("PmtId"));
    pmtId.Ajouter(QStringLiteral("InstrId"), nom.left(35).trimmed());
    const QString finAFin = libelle.left(35).trimmed();
    // The label serves as the end-to-end id, cut to 35 characters; a blank one becomes
    // NOTPROVIDED.
    pmtId.Ajouter(QStringLiteral("EndToEndId"), finAFin.isEmpty() ? NonFourni : finAFin);
    TNoeudXML& montant = tx.Ajouter(QStringLiteral("InstdAmt"), TSEPA::MontantXML(O.Montant));
    montant.Attributs = {{QStringLiteral("Ccy"), C.Banque.Entete.Monnaie}};
    TNoeudXML& infos = tx.AjouterChemin(QStringLiteral("DrctDbtTx/MndtRltdInf"));
    infos.Ajouter(QStringLiteral("MndtId"), mandat);
    // Turned from day-first to ISO order: "05/03/2021" becomes "2021-03-05".
    infos.Ajouter(QStringLiteral("DtOfSgntr"), signature.toString(QStringLiteral("yyyy-MM-dd")));
    bool avecSchema = true;
    const QString ancien = AncienIdentifiant(C, Premier, avecSchema);
    // The amendment flag and its details go together: without a former identifier, neither is
    // written.
    if (!ancien.isEmpty()) {
        infos.Ajouter(QStringLiteral("AmdmntInd"), QStringLiteral("true"));
        TNoeudXML& autre = infos.AjouterChemin(QStringLiteral("AmdmntInfDtls/OrgnlCdtrSchmeId/Id/PrvtId/Othr"));
        autre.Ajouter(QStringLiteral("Id"), ancien);
        // An emitter number taken from the header goes out without a scheme name; an identifier
        // given in the options is marked as SEPA.
        if (avecSchema)
            autre.AjouterChemin(QStringLiteral("SchmeNm/Prtry"), QStringLiteral("SEPA"));
    }
    AjouterAgent(tx, QStringLiteral("DbtrAgt"), bic);
    tx.AjouterChemin(QStringLiteral("Dbtr/Nm"), nom.left(70).trimmed());
    tx.AjouterChemin(QStringLiteral("DbtrAcct/Id/IBAN"), O.Iban);
    tx.AjouterChemin(QStringLiteral("RmtInf/Ustrd"), libelle);
}

// Adds up the operations it is given, so that the control sum covers one sequence and not both.
Currency Somme(const std::vector<TOperationBancaire>& Operations)
{
    Currency total;
    for (const TOperationBancaire& o : Operations)
        total = total + o.Montant;
    return total;
}

TDocumentSEPA DocumentSequence(const TConversionSEPA& C, const QString& Sequence,
                               const std::vector<TOperationBancaire>& Operations, int DejaEcrites)
{
    // DejaEcrites is the number of debits in the documents built before this one; it is used for
    // PmtInfId alone.
    const TEnteteBancaire& e = C.Banque.Entete;
    const QString fichier = NomFichierSequence(C.Sortie, Sequence);
    const QString horodatage = C.Maintenant.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // The count and the sum each go out twice, in the group header and in PmtInf. They agree
    // because the document has a single PmtInf.
    const QString nombre = QString::number(Operations.size());
    const QString controle = TSEPA::MontantXML(Somme(Operations));
    if (!IbanValide(e.Iban))
        Refuser(QStringLiteral("l'IBAN du compte créancier est absent ou invalide (%1)").arg(e.Iban));
    if (!e.Bic.isEmpty() && !BicValide(e.Bic))
        Refuser(QStringLiteral("le BIC du compte créancier est invalide (%1)").arg(e.Bic));
    if (e.ICS.isEmpty())
        Refuser(QStringLiteral("l'identifiant créancier SEPA est absent"));

    TNoeudXML doc;
    doc.Nom = QStringLiteral("Document");
    doc.Attributs = {{QStringLiteral("xmlns"), QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.001.02")},
                     {QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")},
                     {QStringLiteral("xsi:schemaLocation"),
                      QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.008.001.02 pain.008.001.02.xsd")}};
    TNoeudXML& message = doc.Ajouter(QStringLiteral("CstmrDrctDbtInitn"));
    TNoeudXML& grp = message.Ajouter(QStringLiteral("GrpHdr"));
    grp.Ajouter(QStringLiteral("MsgId"), MsgIdSequence(C, fichier));
    grp.Ajouter(QStringLiteral("CreDtTm"), horodatage);
    grp.Ajouter(QStringLiteral("NbOfTxs"), nombre);
    grp.Ajouter(QStringLiteral("CtrlSum"), controle);
    grp.AjouterChemin(QStringLiteral("InitgPty/Nm"), e.Nom.trimmed());

    TNoeudXML& pmt = message.Ajouter(QStringLiteral("PmtInf"));
    // After three first debits, the first document's id ends in " - 1" and the recurrent one's in
    // " - 4", so the two differ even with the same timestamp. The text before the number takes 27
    // characters, leaving 8 for the digits.
    pmt.Ajouter(QStringLiteral("PmtInfId"),
                QString(QStringLiteral("Prel ") + horodatage + QStringLiteral(" - ") + QString::number(DejaEcrites + 1))
                    .left(35));
    pmt.Ajouter(QStringLiteral("PmtMtd"), QStringLiteral("DD"));
    // 1 writes true and 2 writes false; any other setting leaves the element out.
    if (C.Options.GestionBatchBook == 1 || C.Options.GestionBatchBook == 2)
        pmt.Ajouter(QStringLiteral("BtchBookg"),
                    C.Options.GestionBatchBook == 1 ? QStringLiteral("true") : QStringLiteral("false"));
    pmt.Ajouter(QStringLiteral("NbOfTxs"), nombre);
    pmt.Ajouter(QStringLiteral("CtrlSum"), controle);
    TNoeudXML& type = pmt.Ajouter(QStringLiteral("PmtTpInf"));
    type.AjouterChemin(QStringLiteral("SvcLvl/Cd"), QStringLiteral("SEPA"));
    type.AjouterChemin(QStringLiteral("LclInstrm/Cd"), QStringLiteral("CORE"));
    type.Ajouter(QStringLiteral("SeqTp"), Sequence);
    pmt.Ajouter(QStringLiteral("ReqdColltnDt"), e.DateExecution.toString(QStringLiteral("yyyy-MM-dd")));
    TNoeudXML& creancier = pmt.Ajouter(QStringLiteral("Cdtr"));
    creancier.Ajouter(QStringLiteral("Nm"), e.Nom.trimmed());
    // The account's country decides, not the address: a French IBAN sends no postal address. A
    // street is required too, as a town or postcode alone isn't enough.
    if (!e.Iban.startsWith(QStringLiteral("FR")) && !e.Voie.trimmed().isEmpty()) {
        TNoeudXML& adresse = creancier.Ajouter(QStringLiteral("PstlAdr"));
        adresse.Ajouter(QStringLiteral("Ctry"), PaysValide(e.Pays) ? e.Pays : QString());
        adresse.Ajouter(QStringLiteral("AdrLine"), LigneAdresse(e.Voie, e.CodePostal, e.Ville));
    }
    pmt.AjouterChemin(QStringLiteral("CdtrAcct/Id/IBAN"), e.Iban);
    AjouterAgent(pmt, QStringLiteral("CdtrAgt"), e.Bic);
    pmt.Ajouter(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    // Placed at the level of PmtInf, the creditor identifier holds for all the debits added below.
    TNoeudXML& autre = pmt.AjouterChemin(QStringLiteral("CdtrSchmeId/Id/PrvtId/Othr"));
    autre.Ajouter(QStringLiteral("Id"), e.ICS.left(35));
    autre.AjouterChemin(QStringLiteral("SchmeNm/Prtry"), QStringLiteral("SEPA"));
    // Only first debits may have a former identifier deduced from the emitter number.
    for (const TOperationBancaire& o : Operations)
        AjouterTransaction(pmt, C, o, Sequence == u"FRST");
    return {fichier, SerialiserXML(doc, true)};
}

} // namespace

std::vector<TDocumentSEPA> DocumentsPrelevement(const TConversionSEPA& C)
{
    // Tested before anything is built: one operation of another sequence type refuses the whole
    // file.
    if (!C.Banque.Autres.empty())
        throw ESEPA(SourcePrelevement, QStringLiteral("Type de prélèvement non géré (FRST ou RCUR attendu) !"));
    std::vector<TDocumentSEPA> documents;
    int ecrites = 0;
    // First debits come before recurrent ones, which fixes the numbering carried by ecrites. The
    // pairs hold pointers so that the operation lists aren't copied.
    for (const auto& [sequence, operations] :
         {std::pair{QStringLiteral("FRST"), &C.Banque.Frst}, std::pair{QStringLiteral("RCUR"), &C.Banque.Rcur}}) {
        // A sequence without operations gives no document, so the result holds none, one or two.
        if (operations->empty())
            continue;
        documents.push_back(DocumentSequence(C, sequence, *operations, ecrites));
        ecrites += int(operations->size());
    }
    return documents;
}
