// Which template prints a payslip and which model each HR document takes,
// on the demo's DOS001 with the stand-in's document store: the five stored
// names, the report folder's files, custom models stored, missing or
// failing, each row against the file it must give (compared by content) or
// the message; a contract's model stored only when its edit changed it.
#include "payroll/payslips/modeles/GestionVEQBulletin.h"
#include "payroll/payslips/modeles/ParamDocument.h"
#include "payroll/payslips/tests/BulletinsDemoMariaDb.h"

#include "console/serveur/ServeurQELPaie.h"
#include "foundation/runtime/Exception.h"
#include "reports/output/ServicesGedEdition.h"

#include <QFileInfo>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Checks which template file is chosen for a payslip and which model for an HR document. The
// fixture takes one payslip with its contract and establishment, and its helpers write a name, a
// parameter or a stored model at a chosen level. Files are given content that tells where they
// came from, so reading the returned file shows which level won. The table-driven tests reset the
// state, set up one row, call the selection and compare either that content or the error message.
// The derived fixture reuses the same payslip and adds the HR models.
class MariaDbModelesBulletin : public qeltest::BulletinsDemoMariaDb
{
protected:
    // The lowest payslip id is used so that the tests work on the same row from one run to the
    // next. The row count is checked before the line is split on tabs, as an empty result would
    // have no first line to read.
    void SetUp() override
    {
        BulletinsDemoMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        const QStringList l = Sql(u"SELECT B.BUL_ID, B.CTT_ID, C.ETAB_ID FROM `%1`.BULLETIN B JOIN `%1`.CONTRAT C "
                                  "ON C.CTT_ID = B.CTT_ID ORDER BY B.BUL_ID LIMIT 1"_s.arg(BasePaie()));
        ASSERT_EQ(l.size(), 1);
        const QStringList ids = l[0].split(u'\t');
        BulId = ids[0].toInt();
        CttId = ids[1].toInt();
        EtabId = ids[2].toInt();
        ASSERT_GT(BulId, 0);
    }

    // Writes the template name at the payslip, contract and establishment levels together, so
    // nothing from an earlier case remains at a level the current one leaves blank. The texts are
    // filled by a single arg call and the id by a second, which prevents a name from being scanned
    // for placeholders meant for another.
    void Noms(const QString& Bulletin, const QString& Contrat, const QString& Etab)
    {
        Sql(u"UPDATE `%1`.BULLETIN SET BUL_MODELE = '%2' WHERE BUL_ID = %3"_s.arg(BasePaie(), Bulletin).arg(BulId));
        Sql(u"UPDATE `%1`.CONTRAT SET CTT_MODELE_BULLETIN = '%2' WHERE CTT_ID = %3"_s.arg(BasePaie(), Contrat)
                .arg(CttId));
        Sql(u"UPDATE `%1`.ETABLISSEMENT SET ETAB_MODELE_BULLETIN = '%2' WHERE ETAB_ID = %3"_s.arg(BasePaie(), Etab)
                .arg(EtabId));
    }
    // Empties the report folder before filling it, because the fallback search looks at whatever
    // is there. Each file contains its own name, which makes the chosen file recognisable by
    // content.
    void FichiersEtats(const QStringList& Noms)
    {
        QDir etats(Modeles.Etats);
        for (const QString& f : etats.entryList(QDir::Files))
            etats.remove(f);
        for (const QString& n : Noms)
            Ecrire(etats.filePath(n), n.toUtf8());
    }
    // Stores a custom template "-1.veq" of the client file or of the firm.
    void ModelePerso(bool Cabinet)
    {
        const QString f = Ecrire(Travail.filePath(Cabinet ? u"cabinet.veq"_s : u"dossier.veq"_s),
                                 Cabinet ? "cabinet-perso" : "dossier-perso");
        if (Cabinet)
            Modeles.SauverModeleCabinet(DossierLie().AdrId, TGestionVEQBulletin::ModeleGed, f);
        else
            Modeles.SauverModeleDossier(Dossier, TGestionVEQBulletin::ModeleGed, f);
    }

    int BulId = 0;
    int CttId = 0;
    int EtabId = 0;
};

// Lists the order of choice: payslip, contract, establishment, the client file's parameter, the
// firm's parameter, then Bulletin.veq and finally the first name containing "bulletin". A level
// whose file cannot be obtained gives way to the next one, and only when none is left does the
// message appear.
TEST_F(MariaDbModelesBulletin, ModeleDUnBulletinParNiveau)
{
    const QStringList tous = {u"A.veq"_s,
                              u"C.veq"_s,
                              u"E.veq"_s,
                              u"D.veq"_s,
                              u"K.veq"_s,
                              u"Bulletin.veq"_s,
                              u"b_bulletin_cadre.veq"_s,
                              u"a_bulletin.veq"_s};
    // The name that must be chosen is written second, so the expected a_bulletin.veq shows that
    // the search goes by name and not by order of creation.
    const QStringList sansDefaut = {u"b_bulletin_cadre.veq"_s, u"a_bulletin.veq"_s};
    const QString ged = TGestionVEQBulletin::ModeleGed;
    struct TCas
    {
        const char* Nom;
        QString Bulletin, Contrat, Etab, ParamDossier, ParamCabinet;
        QStringList Fichiers;
        bool PersoDossier = false;
        bool PersoCabinet = false;
        bool Echec = false;
        // The content of the file given, or the message.
        QByteArray Attendu;
    };
    // The name held by ModeleGed asks for a custom model. On a payslip it only counts if a
    // parameter holds it too: with D.veq and K.veq as parameters, the contract's C.veq is taken
    // although both custom models are stored. With the parameters set to it, the client file's
    // model comes first and the firm's is used when that one is missing.
    const TCas cas[] = {
        {"le bulletin l'emporte", u"A.veq"_s, u"C.veq"_s, u"E.veq"_s, u"D.veq"_s, u"K.veq"_s, tous, false, false, false,
         "A.veq"},
        {"nom du bulletin absent: le contrat",
         u"absent.veq"_s,
         u"C.veq"_s,
         u"E.veq"_s,
         {},
         {},
         tous,
         false,
         false,
         false,
         "C.veq"},
        {"-1.veq sans parametre -1.veq: le contrat",
         ged,
         u"C.veq"_s,
         {},
         u"D.veq"_s,
         u"K.veq"_s,
         tous,
         true,
         true,
         false,
         "C.veq"},
        {"-1.veq, dossier introuvable: celui du cabinet",
         ged,
         u"C.veq"_s,
         {},
         ged,
         ged,
         tous,
         false,
         true,
         false,
         "cabinet-perso"},
        {"-1.veq, modele du dossier", ged, {}, {}, ged, ged, tous, true, true, false, "dossier-perso"},
        {"etablissement", {}, {}, u"E.veq"_s, u"D.veq"_s, {}, tous, false, false, false, "E.veq"},
        {"parametre du dossier", {}, {}, {}, u"D.veq"_s, u"K.veq"_s, tous, false, false, false, "D.veq"},
        {"dossier -1.veq absent: le cabinet nomme", {}, {}, {}, ged, u"K.veq"_s, tous, false, true, false, "K.veq"},
        {"cabinet -1.veq", {}, {}, {}, {}, ged, tous, false, true, false, "cabinet-perso"},
        {"telechargement en echec: niveau suivant", {}, {}, {}, ged, u"K.veq"_s, tous, true, false, true, "K.veq"},
        {"Bulletin.veq", {}, {}, {}, {}, {}, tous, false, false, false, "Bulletin.veq"},
        {"premier *bulletin*.veq sans casse", {}, {}, {}, {}, {}, sansDefaut, false, false, false, "a_bulletin.veq"},
        {"noms inexistants, aucun fichier",
         u"x.veq"_s,
         u"y.veq"_s,
         {},
         u"z.veq"_s,
         {},
         {u"autre.veq"_s},
         false,
         false,
         false,
         "message"},
    };
    // The parameters, files and custom models are set after the reset, so a row depends only on
    // its own fields and the rows can be reordered or extended freely.
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Reinitialiser();
        Noms(c.Bulletin, c.Contrat, c.Etab);
        ParamDossier(u"MODELE_BULLETIN"_s, c.ParamDossier);
        ParamCabinet(u"MODELE_BULLETIN"_s, c.ParamCabinet);
        FichiersEtats(c.Fichiers);
        if (c.PersoDossier)
            ModelePerso(false);
        if (c.PersoCabinet)
            ModelePerso(true);
        // Set last, once the models are stored: the row for a failed download needs a model that
        // exists but cannot be fetched, which must lead to the next level and not to an error.
        Modeles.EchecTelechargement = c.Echec;
        try {
            const QString f = TGestionVEQBulletin::GetFichierVEQ(Dossier, EtabId, CttId, BulId);
            // A row that expects the message also fails here if a file is returned, since no file
            // contains that word alone. In the other direction, an unexpected exception fails the
            // first check of the catch block.
            EXPECT_EQ(Lire(f).toStdString(), c.Attendu.toStdString()) << f.toStdString();
        } catch (const Exception& E) {
            EXPECT_EQ(c.Attendu, QByteArray("message")) << E.Message().toStdString();
            EXPECT_TRUE(E.Message().contains(TGestionVEQBulletin::MessageAucunModele)) << E.Message().toStdString();
        }
    }
}

// Ties the writer of the setting to its readers: the name chosen by index in the customisation
// settings must be the one that payslip printing finds. The levels above the parameter are left
// blank, otherwise they would win and hide an error in what was written.
TEST_F(MariaDbModelesBulletin, NomChoisiParLaPersonnalisationEstCeluiQueLitLeBulletin)
{
    Reinitialiser();
    Noms({}, {}, {});
    FichiersEtats({u"Bulletin.veq"_s, u"bulletin_cadre.veq"_s, u"bulletin_simple.veq"_s});
    TPersonnalisationDocuments p(Modeles);
    p.OuvrirDossier(Dossier);
    p.SetListeVEQ(TGestionVEQBulletin::GetListeVEQRepEtat());
    // The order is asserted because the choice is saved by position: index 2, counted from 0, is
    // bulletin_simple.veq only in this order.
    ASSERT_EQ(p.ListeVEQ(), QStringList({u"Bulletin.veq"_s, u"bulletin_cadre.veq"_s, u"bulletin_simple.veq"_s}));
    TChoixDocuments choix = p.LireChoix();
    choix.Bulletin = TChoixDocuments::bDefaut;
    choix.IndexModele = 2;
    p.EcrireChoix(choix);
    EXPECT_EQ(TGestionVEQBulletin::GetVEQDossier(Dossier), u"bulletin_simple.veq"_s);
    EXPECT_EQ(Lire(TGestionVEQBulletin::GetFichierVEQ(Dossier, EtabId, CttId, BulId)), "bulletin_simple.veq");
    // And the firm's, written here, is what the firm's settings read.
    TGestionVEQBulletin::SetVEQCabinet(u"bulletin_cadre.veq"_s);
    p.OuvrirCabinet();
    EXPECT_EQ(Modeles.ParametresCabinet()->ModeleBulletin(), u"bulletin_cadre.veq"_s);
}

// ---- HR document models --------------------------------------------------------------------

class MariaDbParamDocument : public MariaDbModelesBulletin
{
protected:
    // Adds one default model per known document type to the report folder, each containing its
    // base name, so that a fallback to the default can be recognised like the custom models.
    void SetUp() override
    {
        MariaDbModelesBulletin::SetUp();
        if (HasFatalFailure())
            return;
        for (const TDescriptionModele& m : TPersonnalisationDocuments::Modeles())
            Ecrire(Modeles.Etats + u'/' + m.BaseNom + u".cmt"_s, m.BaseNom.toUtf8());
    }
    // Sets the two codes of the contract from which its document type is derived, the nature and
    // the working-time arrangement.
    void Nature(const QString& Nature, const QString& Temps)
    {
        Sql(u"UPDATE `%1`.CONTRAT SET CTT_NATURE_CONTRAT = '%2', CTT_MODALITE_EXERCICE = '%3' WHERE CTT_ID = %4"_s
                .arg(BasePaie(), Nature, Temps)
                .arg(CttId));
    }
    // Stores a model whose content names its level, such as "dossier-perso". Any level other than
    // contract or client file is taken as the firm, so a misspelt name would be stored there
    // without complaint.
    void Stocker(const QString& Niveau, TTypeModele Type)
    {
        const QString id = TParamDocument::Identifiant(Type);
        const QString f = Ecrire(Travail.filePath(Niveau + u".cmt"_s), (Niveau + u"-perso"_s).toUtf8());
        if (Niveau == u"contrat"_s)
            TServicesGedEdition::Services().SauverModeleContrat(Dossier, id, f, CttId);
        else if (Niveau == u"dossier"_s)
            Modeles.SauverModeleDossier(Dossier, id, f);
        else
            Modeles.SauverModeleCabinet(DossierLie().AdrId, id, f);
    }
    TQELDataBase& BaseDossier() { return *ObtenirServeurQELPaie().GetDossier(Dossier)->Base(); }
};

// Covers the choice of a contract's model and the identifier returned with it. The contract's own
// model comes first unless the caller asks to ignore it, then the client file's setting decides,
// and a value of 0 there passes the decision to the firm.
TEST_F(MariaDbParamDocument, ModeleDuContrat)
{
    // Only used where the codes match no document type: the parameters must be set on some type,
    // and the method is expected to fail before reading them.
    const TTypeModele plein = TTypeModele::ContratCdiTempsPlein;
    struct TCas
    {
        const char* Nom;
        QString Nature, Temps;
        int ParamDossier;
        int ParamCabinet;
        QStringList Stockes;
        bool Ignorer = false;
        bool Delie = false;
        QByteArray Attendu;
        QString Identifiant;
    };
    // Nature 82 with time 99 resolves to the full-time CDI and 02 with 20 to the part-time CDD,
    // while nature 03 or time 30 matches nothing. For the client file, 1 means the default model
    // and 2 its own, whose absence is an error. For the firm, 1 means its own model, but its
    // absence falls back to the default.
    const TCas cas[] = {
        {"nature 82, temps 99: CDI plein",
         u"82"_s,
         u"99"_s,
         1,
         0,
         {},
         false,
         false,
         "Modele_Contrat_Duree_Inder_Temps_Plein",
         u"CONTRAT_CDI_TEMPS_PLEIN"_s},
        {"nature 03: aucun critere", u"03"_s, u"10"_s, 1, 0, {}, false, false, "fusion", QString()},
        {"temps 30: aucun critere", u"01"_s, u"30"_s, 1, 0, {}, false, false, "fusion", QString()},
        {"CDD partiel, dossier suit le cabinet par defaut",
         u"02"_s,
         u"20"_s,
         0,
         0,
         {},
         false,
         false,
         "Modele_Contrat_Duree_Der_Temps_Partiel",
         u"CONTRAT_CDD_TEMPS_PARTIEL"_s},
        {"modele du contrat",
         u"01"_s,
         u"10"_s,
         1,
         0,
         {u"contrat"_s},
         false,
         false,
         "contrat-perso",
         u"CONTRAT_CDI_TEMPS_PLEIN"_s},
        {"modele du contrat ignore",
         u"01"_s,
         u"10"_s,
         1,
         0,
         {u"contrat"_s},
         true,
         false,
         "Modele_Contrat_Duree_Inder_Temps_Plein",
         u"CONTRAT_CDI_TEMPS_PLEIN"_s},
        {"dossier 2 sans modele", u"01"_s, u"10"_s, 2, 0, {}, false, false, "fusion", u"CONTRAT_CDI_TEMPS_PLEIN"_s},
        {"dossier 2 avec modele",
         u"01"_s,
         u"10"_s,
         2,
         0,
         {u"dossier"_s, u"cabinet"_s},
         false,
         false,
         "dossier-perso",
         u"CONTRAT_CDI_TEMPS_PLEIN"_s},
        {"cabinet 1 avec modele",
         u"01"_s,
         u"10"_s,
         0,
         1,
         {u"cabinet"_s},
         false,
         false,
         "cabinet-perso",
         u"CONTRAT_CDI_TEMPS_PLEIN"_s},
        {"cabinet 1 sans modele: defaut",
         u"01"_s,
         u"10"_s,
         0,
         1,
         {},
         false,
         false,
         "Modele_Contrat_Duree_Inder_Temps_Plein",
         u"CONTRAT_CDI_TEMPS_PLEIN"_s},
        {"cabinet 1 sans dossier lie",
         u"01"_s,
         u"10"_s,
         0,
         1,
         {},
         false,
         true,
         "cabinet",
         u"CONTRAT_CDI_TEMPS_PLEIN"_s},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Reinitialiser();
        Nature(c.Nature, c.Temps);
        const TTypeModele type = TParamDocument::TypeContrat(c.Nature, c.Temps).value_or(plein);
        const QString cle = TPersonnalisationDocuments::Modele(type).Suffixe;
        Modeles.ParametresDossier(Dossier)->SetType(type, c.ParamDossier);
        Modeles.ParametresCabinet()->SetType(type, c.ParamCabinet);
        for (const QString& n : c.Stockes)
            Stocker(n, type);
        // Set after the models are stored, because storing one for the firm needs the linked
        // client file that this switch takes away.
        Modeles.SansDossierLie = c.Delie;
        // A starting value that no row expects, so the check after the try block proves that the
        // method assigned the identifier, including when it ends in an exception.
        QString identifiant = u"avant"_s;
        try {
            const QString f =
                TParamDocument::RecupererDocumentContrat(BaseDossier(), Dossier, identifiant, CttId, c.Ignorer);
            EXPECT_EQ(Lire(f).toStdString(), c.Attendu.toStdString()) << f.toStdString() << " " << cle.toStdString();
        } catch (const Exception& E) {
            // The expected content doubles as the name of the expected message. The first check
            // below rejects an exception in a row that expected a file, which would otherwise be
            // compared with the firm's message.
            const QString attendu =
                c.Attendu == "fusion" ? TParamDocument::MessageFusion : TParamDocument::MessageCabinet;
            EXPECT_TRUE(c.Attendu == "fusion" || c.Attendu == "cabinet") << E.Message().toStdString();
            EXPECT_TRUE(E.Message().contains(attendu)) << E.Message().toStdString();
        }
        // Placed outside the try block so that it applies to both outcomes. With no matching type
        // the identifier is emptied, but when only the client file's model is missing it is
        // already filled in.
        EXPECT_EQ(identifiant, c.Identifiant);
    }
}

// The final settlement, the certificates and the resumption letter follow the same levels as a
// contract with one difference: a client file set to 2 without a stored model gets the default
// here instead of an error.
TEST_F(MariaDbParamDocument, CertificatsSoldeEtCourrierEnCopieTemporaire)
{
    struct TCas
    {
        const char* Nom;
        // The retrieval is kept as a function so that it runs inside the loop, after the row's
        // parameters and models are in place. The lambdas refer to the local client file name and
        // contract id, which must stay alive as long as the table.
        std::function<QString()> Recuperer;
        TTypeModele Type;
        int ParamDossier;
        int ParamCabinet;
        QStringList Stockes;
        QByteArray Attendu;
    };
    const QString d = Dossier;
    const int ctt = CttId;
    const TCas cas[] = {
        {"solde, dossier 2 sans modele: defaut",
         [&] { return TParamDocument::RecupererDocumentSolde(d, ctt); },
         TTypeModele::SoldeToutCompte,
         2,
         0,
         {},
         "Modele_Solde_Tout_Compte"},
        {"solde, dossier 2",
         [&] { return TParamDocument::RecupererDocumentSolde(d, ctt); },
         TTypeModele::SoldeToutCompte,
         2,
         0,
         {u"dossier"_s},
         "dossier-perso"},
        {"certificat 3 mutuelle, cabinet 1",
         [&] { return TParamDocument::RecupererDocumentCertificat(d, 3, ctt); },
         TTypeModele::CertificatMutu,
         0,
         1,
         {u"cabinet"_s},
         "cabinet-perso"},
        {"certificat 1 sans portabilite, contrat",
         [&] { return TParamDocument::RecupererDocumentCertificat(d, 1, ctt); },
         TTypeModele::CertificatSansPorta,
         1,
         0,
         {u"contrat"_s},
         "contrat-perso"},
        {"certificat 2 prevoyance, defaut",
         [&] { return TParamDocument::RecupererDocumentCertificat(d, 2, ctt); },
         TTypeModele::CertificatPrevo,
         1,
         1,
         {},
         "Modele_Certificat_Tvl_Prevoyance"},
        {"courrier: parametre du cabinet du courrier",
         [&] { return TParamDocument::RecupererDocumentReprise(d, ctt); },
         TTypeModele::CourrierReprise,
         0,
         1,
         {u"cabinet"_s},
         "cabinet-perso"},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Reinitialiser();
        Modeles.ParametresDossier(Dossier)->SetType(c.Type, c.ParamDossier);
        Modeles.ParametresCabinet()->SetType(c.Type, c.ParamCabinet);
        for (const QString& n : c.Stockes)
            Stocker(n, c.Type);
        const QString f = c.Recuperer();
        EXPECT_EQ(Lire(f).toStdString(), c.Attendu.toStdString());
        // A copy in the private temporary folder, never the model itself.
        EXPECT_EQ(QFileInfo(f).absolutePath(), QDir(RepertoireTemporaire()).absolutePath());
    }
    // Certificates are numbered 1 to 3 in the rows above; a number outside them gives an empty
    // path and no exception.
    EXPECT_TRUE(TParamDocument::RecupererDocumentCertificat(Dossier, 4, CttId).isEmpty());
}

// Saves the same document twice, first with an editor that reports no change and then with one
// that reports a change. Only the second may add a model to the contract, and the next retrieval
// must return it in place of the default.
TEST_F(MariaDbParamDocument, UnModeleDeContratNEstStockeQueSIlAChange)
{
    Reinitialiser();
    const QString modele = TParamDocument::RecupererDocumentSolde(Dossier, CttId);
    const QString identifiant = TParamDocument::Identifiant(TTypeModele::SoldeToutCompte);
    QStringList edites;
    // The editor's result is what decides on storage: false means the document was left as it was.
    // This lambda refers to a local list, so it must be replaced before that list goes out of
    // scope.
    TParamDocument::DefinirEditeur([&edites](const QString& Chemin) {
        edites << Chemin;
        return false;
    });
    const QString copie = TParamDocument::SauvegarderContratDocument(modele, identifiant, Dossier, CttId);
    // The edited copy carries the client file and the contract in its name. For contract 12 it is
    // Modele_Solde_Tout_Compte_DOS001_12.cmt.
    EXPECT_EQ(QFileInfo(copie).fileName(), u"Modele_Solde_Tout_Compte_DOS001_%1.cmt"_s.arg(CttId));
    EXPECT_EQ(edites, QStringList{copie});
    EXPECT_EQ(CompterModelesContrat(CttId), 0);
    // The bare name is taken in the temporary folder.
    TParamDocument::DefinirEditeur([](const QString& Chemin) {
        QFile f(Chemin);
        // Appending keeps the original text, so the final content shows both that the edit started
        // from the default model and that the edited version was the one stored.
        f.open(QIODevice::Append);
        f.write(" modifie");
        return true;
    });
    TParamDocument::SauvegarderContratDocument(QFileInfo(modele).fileName(), identifiant, Dossier, CttId);
    EXPECT_EQ(CompterModelesContrat(CttId), 1);
    // Read back through the normal retrieval, which prefers a contract's own model: the stored
    // edit must be found without any parameter being changed.
    EXPECT_EQ(Lire(TParamDocument::RecupererDocumentSolde(Dossier, CttId)), "Modele_Solde_Tout_Compte modifie");
}

} // namespace
