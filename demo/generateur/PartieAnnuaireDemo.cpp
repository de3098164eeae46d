/*
 * Fills the directory base with two firms, their collaborators, the client files and the rights
 * between them, then creates the server account. Generer prepares the tables, refuses a base that
 * already holds firms, and writes the rows in a single transaction before it touches accounts.
 * Rows refer to each other through firm codes, collaborator codes and adrid, so the writers must
 * agree on these. Drawn values come from generators derived from the seed with a separate key per
 * collaborator or file, which keeps one file's values independent of the others.
 */
#include "demo/generateur/PartieAnnuaireDemo.h"

#include "clientbridge/standin/annuaire/BaseAnnuaire.h"
#include "clientbridge/standin/securite/EmpreinteMotDePasse.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/web/CryptageAES.h"
#include "demo/generateur/AleaDemo.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/TextesDemo.h"
#include "foundation/runtime/QELException.h"

using namespace Qt::StringLiterals;

namespace {

// A firm is also written as a client file of its own. AdrIdDossier fills both
// SOCIETE.ADRID_DOSSIER and DOSSIER.adrid, the column that also takes the clients' AdrId, so its
// values must stay apart from theirs.
struct TCabinetDemo
{
    QString Code;
    QString Nom;
    qint64 AdrIdDossier;
    QString Ville;
    QString CodePostal;
};

const TCabinetDemo Cabinets[] = {
    {u"CAB1"_s, u"Cabinet Martin & Associés"_s, 1, u"Lyon"_s, u"69003"_s},
    {u"CAB2"_s, u"Cabinet Dupuis Expertise"_s, 2, u"Nantes"_s, u"44000"_s},
};

// Cabinets must hold at least one code, each present in the firm table above. The first becomes
// the collaborator's SocieteCode and all of them become COLLAB_CABINET rows; Durand has CAB1 as
// main firm and links to both.
struct TCollaborateurDemo
{
    QString Code;
    QString Nom;
    QString Prenom;
    QStringList Cabinets;
};

const TCollaborateurDemo Collaborateurs[] = {
    {u"C1"_s, u"Durand"_s, u"Claire"_s, {u"CAB1"_s, u"CAB2"_s}},
    {u"C2"_s, u"Lefèvre"_s, u"Hugo"_s, {u"CAB1"_s}},
    {u"C3"_s, u"N'Diaye"_s, u"Awa"_s, {u"CAB2"_s}},
};

// Used both in the rights and in VERSION_PRODUIT, so a right and its version row carry the same
// number.
constexpr int ProduitPaie = 4;
constexpr int ProduitWeb = 5;

// The drawn bytes of a collaborator's salt: the demo must be reproducible.
QByteArray Sel(TAleaDemo A)
{
    QByteArray sel;
    while (sel.size() < TEmpreinteMotDePasse::TailleSel) {
        const std::uint64_t v = A.Suivant();
        sel.append(reinterpret_cast<const char*>(&v), 8);
    }
    return sel.left(TEmpreinteMotDePasse::TailleSel);
}

// A name of the server's grant syntax: "_" and "%" stand for themselves.
QString MotifBase(const QString& Nom)
{
    // Works on a copy because replace changes the string in place. In a database-level grant a
    // bare underscore matches any one character, so "demo_" becomes "demo\_" and no longer covers
    // "demoX".
    QString motif = Nom;
    return motif.replace(u'_', u"\\_"_s);
}

// Writes three rows per firm, tied by its code: the firm, its own client file, and its payroll
// settings. The firm's file names the firm itself as SOC_CODE.
void EcrireCabinets(TQELConnexionMySQL& Cnx, const QString& Base)
{
    TInsertionsDemo societes(Cnx, Base, u"SOCIETE"_s,
                             {u"code"_s, u"nom"_s, u"adresse1"_s, u"codePostal"_s, u"ville"_s, u"SIRET"_s,
                              u"codeProductionDareze"_s, u"codeProductionPaie"_s, u"responsable"_s, u"email"_s,
                              u"ADRID_DOSSIER"_s});
    TInsertionsDemo dossiers(
        Cnx, Base, u"DOSSIER"_s,
        {u"adrid"_s, u"code"_s, u"nom"_s, u"ville"_s, u"codePostal"_s, u"SOC_CODE"_s, u"morale"_s});
    TInsertionsDemo parametres(Cnx, Base, u"PARAM_PAIE"_s,
                               {u"SOC_CODE"_s, u"AdresseServeurCommuns"_s, u"AdresseServeurDossiers"_s,
                                u"AdresseServiceCalcul"_s, u"VersionParametrage"_s, u"VersionService"_s});
    // Both server addresses are the one this connection uses, as host:port, for example
    // "localhost:3306".
    const QString serveur = Cnx.Hote() + u':' + QString::number(Cnx.Port());
    for (const TCabinetDemo& c : Cabinets) {
        // The SIRET is chosen by comparing with CAB1 alone, so a firm added to the table takes
        // CAB2's number unless this test is extended.
        societes.Ajouter({c.Code, c.Nom, u"12 place Bellecour"_s, c.CodePostal, c.Ville,
                          c.Code == u"CAB1" ? u"41234567800011"_s : u"52345678900022"_s, QString(c.Code + u"-CPT"_s),
                          QString(c.Code + u"-PAIE"_s), QString(u"Responsable "_s + c.Code),
                          QString(c.Code.toLower() + u"@cabinet.example"_s), c.AdrIdDossier});
        dossiers.Ajouter({c.AdrIdDossier, c.Code, c.Nom, c.Ville, c.CodePostal, c.Code, true});
        parametres.Ajouter({c.Code, serveur, serveur, u"http://127.0.0.1:8089/"_s, u"2024.03"_s, u"3.4.1"_s});
    }
}

// Stores a salted hash of the one password shared by the demo collaborators. The salts differ, so
// the hashes do too.
void EcrireCollaborateurs(TQELConnexionMySQL& Cnx, const QString& Base, const TOptionsDemo& O, const TAleaDemo& Alea)
{
    TInsertionsDemo collaborateurs(Cnx, Base, u"COLLABORATEUR"_s,
                                   {u"Code"_s, u"Nom"_s, u"Prenom"_s, u"Email"_s, u"SocieteCode"_s, u"NIVEAU"_s,
                                    u"MDP_SEL"_s, u"MDP_ITERATIONS"_s, u"MDP_HACHAGE"_s});
    TInsertionsDemo liens(Cnx, Base, u"COLLAB_CABINET"_s, {u"COL_CODE"_s, u"SOC_CODE"_s});
    int n = 0;
    for (const TCollaborateurDemo& c : Collaborateurs) {
        // The keys run 0x5E1, 0x5E2, 0x5E3 in table order, so reordering the collaborators changes
        // their salts. The salt and iteration count are stored beside the hash because checking a
        // password needs the same two values.
        const TEmpreinteMotDePasse empreinte = TEmpreinteMotDePasse::Calculer(
            O.MotDePasseCollaborateurs, Sel(Alea.Derive(0x5E1 + n++)), ReglagesAnnuaire::Iterations());
        collaborateurs.Ajouter({c.Code, c.Nom, c.Prenom, QString(c.Code.toLower() + u"@cabinet.example"_s),
                                c.Cabinets.first(), 1, empreinte.Sel, empreinte.Iterations, empreinte.Hachage});
        for (const QString& cabinet : c.Cabinets)
            liens.Ajouter({c.Code, cabinet});
    }
}

// Writes each client file with its banks and two financial years. The address is drawn first
// because its town is reused in the bank rows.
void EcrireDossiers(TQELConnexionMySQL& Cnx, const QString& Base, const std::vector<TDossierDemo>& Dossiers,
                    const TAleaDemo& Alea)
{
    TInsertionsDemo dossiers(Cnx, Base, u"DOSSIER"_s,
                             {u"adrid"_s,        u"code"_s,          u"codePaie"_s,   u"codeDareze"_s,
                              u"numeroCompte"_s, u"nom"_s,           u"SOC_CODE"_s,   u"morale"_s,
                              u"adresse1"_s,     u"codePostal"_s,    u"ville"_s,      u"codePays"_s,
                              u"libPays"_s,      u"SIRET"_s,         u"codeNAF"_s,    u"codeJuridique"_s,
                              u"numeroTVA"_s,    u"telephone1"_s,    u"email"_s,      u"dateCreat"_s,
                              u"regimeFiscal"_s, u"regimeTva"_s,     u"nombrePart"_s, u"OPTION_TOVELA"_s,
                              u"QVZ"_s,          u"NET_ENTREPRISE"_s});
    TInsertionsDemo banques(Cnx, Base, u"BANQUE"_s,
                            {u"BQ_ID"_s, u"adrid"_s, u"BQ_ORDRE"_s, u"libelle"_s, u"domiciliation"_s, u"IBAN"_s,
                             u"BIC"_s, u"ville"_s, u"isDefaut"_s, u"isBanqueClient"_s, u"relationId"_s, u"RUM"_s,
                             u"pays"_s});
    TInsertionsDemo exercices(
        Cnx, Base, u"EXERCICE"_s,
        {u"adrid"_s, u"code"_s, u"codePrecedent"_s, u"courant"_s, u"cloture"_s, u"dateDebut"_s, u"dateFin"_s});
    for (const TDossierDemo& d : Dossiers) {
        // Derived from the file's index, so adding draws for one file leaves the other files'
        // values as they were.
        TAleaDemo a = Alea.Derive(0xD0551E + static_cast<std::uint64_t>(d.Index));
        QString rue, codePostal, ville;
        TextesDemo::Adresse(a, d.Index == 0, rue, codePostal, ville);
        // A file without establishments still gets a SIRET, with 00011 appended to its SIREN.
        const QString nic = d.Etablissements.empty() ? u"00011"_s : d.Etablissements.front().Nic;
        // Elements of a braced list are evaluated left to right, so the two VAT digits are drawn
        // before the eight telephone digits; moving either column changes both values. Code DOS001
        // gives D001 and 411DOS001. The options vary by index: file 0 has DSN and neither flag,
        // file 1 has only the QVZ flag, and file 6 has DSN and NET_ENTREPRISE.
        dossiers.Ajouter({qint64(d.AdrId),
                          d.Code,
                          d.Code,
                          QString(u"D"_s + d.Code.mid(3)),
                          QString(u"411"_s + d.Code),
                          d.RaisonSociale,
                          TPartieAnnuaireDemo::Cabinet(d),
                          true,
                          rue,
                          codePostal,
                          ville,
                          u"FR"_s,
                          u"France"_s,
                          QString(d.Siren + nic),
                          u"6920Z"_s,
                          u"5499"_s,
                          QString(u"FR"_s + a.Chiffres(2) + d.Siren),
                          QString(u"04"_s + a.Chiffres(8)),
                          QString(u"contact@"_s + d.Code.toLower() + u".example"_s),
                          u"20200115"_s,
                          u"IS"_s,
                          u"RN"_s,
                          u"1"_s,
                          d.Index % 3 == 0 ? u"PAIE;DSN"_s : u"PAIE"_s,
                          d.Index % 4 == 1,
                          d.Index % 4 == 2});
        for (const TBanqueDemo& bq : d.Banques) {
            // Order 1 sets the label, the default flag and the client-bank flag together, so a
            // file should have just one bank of that order.
            const bool premiere = bq.Ordre == 1;
            banques.Ajouter({bq.Id, qint64(d.AdrId), bq.Ordre,
                             premiere ? u"Banque principale"_s : u"Banque secondaire"_s,
                             premiere ? QString(u"Crédit Lyonnais "_s + ville) : u"Société Générale"_s, bq.Iban, bq.Bic,
                             ville, premiere, premiere, bq.RelationId, bq.Rum, u"FR"_s});
        }
        // 2023 is closed and has no predecessor; 2024 is current and names 2023 as the year before
        // it.
        exercices.Ajouter({qint64(d.AdrId), u"2023"_s, QString(), false, true, u"20230101"_s, u"20231231"_s});
        exercices.Ajouter({qint64(d.AdrId), u"2024"_s, u"2023"_s, true, false, u"20240101"_s, u"20241231"_s});
    }
}

// C1 has a right on every file of both firms, C2 on most of CAB1's, C3 on
// all of CAB2's; each portfolio is a drawn part of its rights.
void EcrireDroits(TQELConnexionMySQL& Cnx, const QString& Base, const std::vector<TDossierDemo>& Dossiers,
                  const TAleaDemo& Alea)
{
    TInsertionsDemo droits(Cnx, Base, u"DROIT_DOSSIER"_s, {u"COL_CODE"_s, u"adrid"_s, u"PRODUIT"_s});
    TInsertionsDemo portefeuilles(Cnx, Base, u"PORTEFEUILLE"_s, {u"COL_CODE"_s, u"adrid"_s, u"PRODUIT"_s, u"NIVEAU"_s});
    for (const TDossierDemo& d : Dossiers) {
        // A key range apart from the one used for addresses, so changing what is drawn there does
        // not alter the rights.
        TAleaDemo a = Alea.Derive(0xD801 + static_cast<std::uint64_t>(d.Index));
        const QString cabinet = TPartieAnnuaireDemo::Cabinet(d);
        for (const TCollaborateurDemo& c : Collaborateurs) {
            if (!c.Cabinets.contains(cabinet))
                continue;
            // The draw happens only for C2 outside file 0, since the earlier tests short-circuit
            // it. Later draws for the same file depend on this order, and so does the order of the
            // collaborator table.
            const bool droit = c.Code != u"C2" || d.Index == 0 || a.Chance(3, 4);
            if (!droit)
                continue;
            droits.Ajouter({c.Code, qint64(d.AdrId), ProduitPaie});
            if (c.Code == u"C1")
                droits.Ajouter({c.Code, qint64(d.AdrId), ProduitWeb});
            // Reached only once the right is granted, so a portfolio never holds a file its
            // collaborator may not open. File 0 goes to everyone in its firm without a draw, which
            // gives a fixed case to rely on.
            if (d.Index == 0 || a.Chance(1, 2))
                portefeuilles.Ajouter({c.Code, qint64(d.AdrId), ProduitPaie, 1});
        }
    }
}

// The password is encrypted, so it can be recovered with the same key, unlike the collaborators'
// hashes. Login and password come from the same options as the server account below, and the two
// must stay equal for the stored account to connect.
void EcrireCompteSysteme(TQELConnexionMySQL& Cnx, const QString& Base, const TOptionsDemo& O)
{
    const QString login = TPartieAnnuaireDemo::LoginSysteme(O);
    {
        TInsertionsDemo comptes(Cnx, Base, u"COMPTE_SYSTEME"_s, {u"LOGIN"_s, u"MDP_CHIFFRE"_s});
        comptes.Ajouter({login, CryptageAES::Encrypter(ReglagesAnnuaire::CleCompteSysteme(), O.MotDePasseSysteme)});
    }
}

// The account the console opens its bases with: rights on the program's
// bases and its client files' payroll and DSN bases, never on the
// directory, and none over accounts or grants. Every logged-in collaborator
// can learn its password; a restore makes its temporary account through the
// procedures of the administration base (scripts/restauration.sql), which
// it may only execute, when the server has them.
void CreerCompteServeur(TQELConnexionMySQL& Cnx, const TOptionsDemo& O)
{
    const QString compte = Cnx.Litteral(TPartieAnnuaireDemo::LoginSysteme(O)) + u"@'%'"_s;
    // Dropping first lets the demo be generated again on the same server and removes the grants of
    // an earlier run. The connection needs the right to manage accounts.
    Cnx.Executer(u"DROP USER IF EXISTS "_s + compte);
    Cnx.Executer(u"CREATE USER "_s + compte + u" IDENTIFIED BY "_s + Cnx.Litteral(O.MotDePasseSysteme));
    const QString prefixe = MotifBase(O.Prefixe.toLower());
    // The first two patterns name one base each; the last two end in a wildcard and cover a
    // family. With prefix "demo_", the third matches any base whose name begins with "demo_paie_".
    // The three values go to arg in a single call, which does not search inserted text for
    // placeholders, so the wildcard stays intact.
    for (const QString& base : {u"c\\_zovivivazud\\_paie"_s, u"c\\_paieqel"_s, u"paie\\_%"_s, u"dsn\\_%"_s})
        Cnx.Executer(u"GRANT ALL PRIVILEGES ON `%1%2`.* TO %3"_s.arg(prefixe, base, compte));
    // Granting on a procedure that does not exist is an error, so the names are read from the
    // server first. With no match the loop does nothing.
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'qel_admin' "
                    "AND ROUTINE_NAME IN ('creer_compte_restauration', 'supprimer_compte_restauration')"_s))
        Cnx.Executer(u"GRANT EXECUTE ON PROCEDURE qel_admin.%1 TO %2"_s.arg(l.value(0), compte));
}

} // namespace

void TPartieAnnuaireDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    const QString base = NomBase(o);
    // Must come before the check below, which reads the SOCIETE table.
    TBaseAnnuaire::Preparer(cnx, base);
    // One SOCIETE row is enough to refuse the base, since firms are written in the same
    // transaction as everything else.
    if (!cnx.Lignes(u"SELECT 1 FROM `%1`.SOCIETE LIMIT 1"_s.arg(base)).isEmpty())
        throw EQELException(
            u"TPartieAnnuaireDemo.Generer()"_s,
            u"La base \"%1\" contient déjà des données : la démonstration demande des bases neuves."_s.arg(base));
    const TAleaDemo alea = TAleaDemo(o.Graine).Derive(0xA22A1E);
    {
        // Covers all the directory rows, so firms, files and rights are committed together.
        TTransactionDemo t(cnx);
        EcrireCabinets(cnx, base);
        EcrireCollaborateurs(cnx, base, o, alea);
        EcrireDossiers(cnx, base, C.Dossiers, alea);
        EcrireDroits(cnx, base, C.Dossiers, alea);
        TInsertionsDemo versions(cnx, base, u"VERSION_PRODUIT"_s, {u"PRODUIT"_s, u"VERSION"_s});
        versions.Ajouter({ProduitPaie, u"4.1.0"_s});
        versions.Ajouter({ProduitWeb, u"5.2.1"_s});
        versions.Envoyer();
        EcrireCompteSysteme(cnx, base, o);
        t.Valider();
    }
    // Account statements end any transaction: after the rows.
    CreerCompteServeur(cnx, o);
}
