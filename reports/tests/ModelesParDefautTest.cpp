// The default document models the program ships (reports/modeles/defaut,
// copied into the build's report folder Etats/Paie): one per kind of the
// settings, each a complete rich text whose fields are all codes that the
// kind's document offers, with the ones no such document can do without.
#include "reports/modeles/PersonnalisationDocuments.h"
#include "reports/richtext/LecteurRTF.h"
#include "testsupport/RepertoireSource.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using Codes = QSet<QString>;

// Builds a set, so the order of the names is free and a name listed twice counts once.
Codes Liste(std::initializer_list<const char*> Noms)
{
    Codes r;
    for (const char* n : Noms)
        r.insert(QString::fromLatin1(n));
    return r;
}

// What each document's data table offers its model, and what the model
// must hold.
struct TChampsModele
{
    // Upper limit: a model may use these codes and no others.
    Codes Offerts;
    // Lower limit: a model must hold all of these. Together the two sets require Requis ⊆ codes
    // found ⊆ Offerts.
    Codes Requis;
};

// The same set is returned as offered and as required, so a certificate must use exactly these
// codes: one missing or one more fails the test.
TChampsModele Certificat()
{
    const Codes c = Liste({"SIGN_NOM_PRENOM", "SIGN_QUALITE", "SAL_PRENOM", "SAL_NOM", "SAL_ADRESSE", "SAL_COMMUNE",
                           "SAL_CP", "ETAB_RAISON_SOCIAL", "ETAB_ADRESSE", "ETAB_CP", "ETAB_COMMUNE", "LIBELLE_CONTRAT",
                           "DATE_DEBUT_CONTRAT", "DATE_FIN_CONTRAT"});
    return {c, c};
}

TChampsModele Solde()
{
    Codes c = Liste({"SAL_PRENOM", "SAL_NOM", "SAL_ADRESSE", "SAL_COMMUNE", "SAL_CP", "ETAB_RAISON_SOCIAL",
                     "ETAB_ADRESSE", "ETAB_CP", "ETAB_COMMUNE", "DATE_FIN_CONTRAT", "SOMME_X", "SOMME_X_LETTRE"});
    // Adds twelve numbered pairs of label and amount to the twelve fixed codes, 36 in all. As both
    // sets are equal again, a model that left out DETAIL_NET_12 would fail.
    for (int i = 1; i <= 12; ++i)
        c << QStringLiteral("DETAIL_NET_%1").arg(i) << QStringLiteral("MONTANT_NET_%1").arg(i);
    return {c, c};
}

// A contract offers far more codes than it needs, so here the two sets differ and a model is free
// to leave most of them out.
TChampsModele Contrat(bool Cdd)
{
    const Codes offerts = Liste({"ETAB_RAISON_SOCIAL",
                                 "ETAB_ADRESSE",
                                 "ETAB_CP",
                                 "ETAB_COMMUNE",
                                 "ETAB_VILLE",
                                 "ETAB_CIV",
                                 "ETAB_SIRET",
                                 "SAL_CIVILITE",
                                 "SAL_PRENOM",
                                 "SAL_NOM",
                                 "SAL_CIVNOMPRENOM",
                                 "SAL_ADRESSE",
                                 "SAL_CP",
                                 "SAL_COMMUNE",
                                 "SAL_DATE_NAISSANCE",
                                 "SAL_COMMUNE_NAISSANCE",
                                 "SAL_NUM_ID_NATIONAL",
                                 "SAL_TEMPS_PERIODE_ESSAI",
                                 "SAL_DATE_EMBAUCHE",
                                 "SAL_DATE_SORTIE",
                                 "SAL_NOMSAL",
                                 "DATE_DEB_CONT",
                                 "CONTRAT_CAT",
                                 "CONTRAT_QUALIF",
                                 "CONTRAT_LIB_EMPLOI",
                                 "CONTRAT_COEF",
                                 "CONTRAT_REM_MEN",
                                 "CONTRAT_HORAIRE_MENSUEL",
                                 "CONTRAT_CATEG_QUALIF",
                                 "SALAIRE_MENSUEL_LETTRES",
                                 "CONTRAT_CONVENTION",
                                 "CONTRAT_MOTIF_RECOURS",
                                 "CONTRAT_HORAIRE_HEBDO"});
    Codes requis = Liste({"ETAB_RAISON_SOCIAL", "ETAB_SIRET", "SAL_CIVNOMPRENOM", "DATE_DEB_CONT", "CONTRAT_LIB_EMPLOI",
                          "CONTRAT_REM_MEN", "CONTRAT_HORAIRE_MENSUEL"});
    // A fixed-term contract must also give its end date and the reason for it, nine required codes
    // instead of seven. Both codes stay in the offered set for the other contracts, where they are
    // optional.
    if (Cdd)
        requis << QStringLiteral("SAL_DATE_SORTIE") << QStringLiteral("CONTRAT_MOTIF_RECOURS");
    return {offerts, requis};
}

// This letter has its own code names: RAISON_SOCIALE and SAL_VILLE stand where the contracts use
// ETAB_RAISON_SOCIAL and SAL_COMMUNE. A field copied from another model may therefore be refused
// here.
TChampsModele Reprise()
{
    const Codes offerts = Liste({"RAISON_SOCIALE",
                                 "ADRESSE_1",
                                 "CODE_POSTAL",
                                 "COMMUNE",
                                 "SIRET",
                                 "APE",
                                 "CONV_COL_CODE",
                                 "LOCALITE",
                                 "DATE_COURRIER",
                                 "SAL_CIVILITE",
                                 "SAL_PRENOM",
                                 "SAL_NOM",
                                 "SAL_ADRESSE",
                                 "SAL_VILLE",
                                 "SAL_SOLDE_CP",
                                 "JOUR_BASCULE_M1",
                                 "DATE_REPORT",
                                 "EVTS_DATE_FIN",
                                 "NOM_PRENOM_SIGNATAIRE",
                                 "QUALITE_SIGNATAIRE",
                                 "COMPLEMENT_QUALITE_SIGNATAIRE"});
    return {offerts, Liste({"RAISON_SOCIALE", "SAL_NOM", "EVTS_DATE_FIN", "NOM_PRENOM_SIGNATAIRE"})};
}

TChampsModele Champs(TTypeModele Type)
{
    // There is no default branch, so a compiler can warn when a kind is added to the enumeration
    // without a case here.
    switch (Type) {
    case TTypeModele::SoldeToutCompte: return Solde();
    case TTypeModele::CertificatSansPorta:
    case TTypeModele::CertificatMutuPrevo:
    case TTypeModele::CertificatMutu:
    case TTypeModele::CertificatPrevo: return Certificat();
    case TTypeModele::ContratCdiTempsPlein:
    case TTypeModele::ContratCdiTempsPartiel: return Contrat(false);
    case TTypeModele::ContratCddTempsPlein:
    case TTypeModele::ContratCddTempsPartiel: return Contrat(true);
    case TTypeModele::CourrierReprise: return Reprise();
    }
    // A kind without a case gets two empty sets. Nothing is then required, but any field found in
    // its model fails the test as not offered.
    return {};
}

TEST(ModelesParDefaut, ChaqueTypeALeSienCompletAvecSesChamps)
{
    // Each model is read twice, from the sources and from the build's copy, so a copy that is
    // missing or no longer matches the codes is noticed too.
    const QString dossiers[] = {qeltest::RepertoireSource() + QStringLiteral("/reports/modeles/defaut"),
                                qeltest::RepertoireConstruction() + QStringLiteral("/Etats/Paie")};
    // Matches a pair of brackets with no other bracket between them and captures the code inside.
    // Empty brackets match as well and give an empty code, which no set offers, so they fail the
    // test.
    static const QRegularExpression champ(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    for (const TDescriptionModele& m : TPersonnalisationDocuments::Modeles())
        for (const QString& dossier : dossiers) {
            const QString chemin = dossier + u'/' + m.BaseNom + QStringLiteral(".cmt");
            SCOPED_TRACE(chemin.toStdString());
            QFile f(chemin);
            // Fatal, so the first model that cannot be opened ends the whole test; the trace above
            // names its path.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QTextDocument document;
            // A model counts only if the reader reports that it took in the whole text. This check
            // is not fatal, so the fields are still compared after a failure.
            EXPECT_TRUE(TLecteurRTF::Lire(document, f.readAll()).Complet);
            // Fields are searched in the plain text, not in the RTF source, where a change of
            // format could split a code in two.
            const QString texte = document.toPlainText();
            Codes vus;
            for (const QRegularExpressionMatch& c : champ.globalMatch(texte))
                vus << c.captured(1);
            const TChampsModele attendus = Champs(m.Type);
            // contains() given a set tests for a subset. On failure the difference of the two sets
            // is printed, here the required codes that the model lacks.
            EXPECT_TRUE(vus.contains(attendus.Requis))
                << QStringList((attendus.Requis - vus).values()).join(u' ').toStdString();
            // The opposite check: the message lists the codes found in the model that its document
            // does not offer, such as a misspelt one.
            EXPECT_TRUE(attendus.Offerts.contains(vus))
                << QStringList((vus - attendus.Offerts).values()).join(u' ').toStdString();
            // French text read back from code page 1252.
            EXPECT_TRUE(texte.contains(u'é')) << texte.left(200).toStdString();
        }
}

} // namespace
