// The contract frame on a declared contract of the stand-in's builder,
// through the bridge data service: every field of the binding table written
// and stored (rows read with the mariadb client) then shown again from a
// fresh cache, the tabs by nature, phase and end date, the exclusion box in
// the window, what Valider leaves alone, the load checks and the
// work-place dialog.
#include "dsn/model/widgets/ListeValeurDsn.h"
#include "dsn/screens/tests/ContratEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/controls/EditDate.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/theme/DataModuleTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using MariaDbContrat = qeltest::ContratEssai;

// The work-place combos carry ids, the others value rows.
bool EstLieuTravail(const QWidget* C)
{
    // Lu and Saisir both ask this, so an id put in one of these combos is read back as an id. A
    // further combo holding ids has to be named here, or its value would be looked up as a code.
    return C->objectName() == u"ComboBoxLieuTvl" || C->objectName() == u"ComboBoxEtabUtil";
}

// What a control shows, as text.
QString Lu(QWidget* C)
{
    // The specialised edits are tried before QLineEdit, so that a class derived from it would not
    // fall into the plain text branch. Saisir keeps the same order, and the two chains have to
    // stay in step. A null control passes every cast as null and gives an empty string.
    if (auto* d = qobject_cast<TEditDate*>(C))
        return d->Text();
    // The amount is given as its raw integer, in ten-thousandths: 7 reads as "70000". The empty
    // amount has its own word, so it can't be confused with zero.
    if (auto* m = qobject_cast<TEditMonnaie*>(C))
        return m->Montant() == TEditMonnaie::MontantVide ? QStringLiteral("vide")
                                                         : QString::number(m->Montant().Valeur);
    if (auto* e = qobject_cast<QLineEdit*>(C))
        return e->text();
    if (auto* p = qobject_cast<TQELEditChoixListe*>(C))
        return p->Code();
    // With nothing selected, currentData is an invalid variant and the id comes out as an empty
    // string.
    if (auto* b = qobject_cast<QComboBox*>(C))
        return EstLieuTravail(C) ? b->currentData().toString() : ValeurComboBox(*b);
    if (auto* k = qobject_cast<QCheckBox*>(C))
        return k->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // A control of another type reads as empty, like an empty edit. A new kind of control in the
    // binding table needs a branch here and in Saisir.
    return QString();
}

// Puts a value in a control as a user would leave it.
void Saisir(QWidget* C, const QString& Valeur)
{
    if (auto* d = qobject_cast<TEditDate*>(C))
        d->SetText(Valeur);
    else if (auto* m = qobject_cast<TEditMonnaie*>(C))
        m->SetMontant(Valeur.isEmpty() ? TEditMonnaie::MontantVide
                                       : Currency::FromDouble(QString(Valeur).replace(u',', u'.').toDouble()));
    else if (auto* e = qobject_cast<QLineEdit*>(C))
        e->setText(Valeur);
    else if (auto* p = qobject_cast<TQELEditChoixListe*>(C))
        p->SetCode(Valeur);
    else if (auto* b = qobject_cast<QComboBox*>(C))
        b->setCurrentIndex(EstLieuTravail(C) ? b->findData(QVariant::fromValue(Valeur.toLongLong()))
                                             : IndexValeurComboBox(Valeur, *b));
    else if (auto* k = qobject_cast<QCheckBox*>(C))
        k->setChecked(Valeur == u"1");
}

// One pass over all the fields: each control is filled, a single Valider stores them, the columns
// are compared as text, then a second load is compared control by control. Filling everything
// before storing also reveals a control that disturbs another one or two bindings that write the
// same column.
TEST_F(MariaDbContrat, EveryBoundFieldIsStoredAsDsnTextAndShownAgain)
{
    // One field of the contract, followed from what is typed to what is stored and then shown.
    struct Cas
    {
        // Object name of the control, as the binding table gives it; it also names the case in
        // failure messages.
        const char* Controle;
        const char* Colonne;
        // Text handed to Saisir: dates as day/month/year, amounts with a comma, work places as an
        // id, check boxes as 1 or 0.
        QString Saisie;
        // The stored column as the client prints it; amounts with four
        // decimals.
        QString Attendu;
        // What the control shows once read again, when not what was put.
        QString Relu = {};
    };
    // Two different places, so that exchanging the two work-place columns would fail the
    // comparison.
    const QString lieu1 = Lieux[0], lieu2 = Lieux[1];
    // Day and month differ in each date, so an inversion shows: 02/01/2024 has to be stored as
    // 20240102. Two rows need Relu. EditMonnaieIegEchelon gets 7,9 but its column keeps 7, which
    // reads back as 70000 and not 79000. The empty EditMonnaieSoldeCongesAcqNonPris is stored as
    // NULL and reads back as "vide".
    const Cas cas[] = {
        {"EditNumContrat", "DECO_NUMERO", "C-00042", "C-00042"},
        {"EditDateDebut", "DECO_DATE_DEB", "02/01/2024", "20240102"},
        {"EditDateFinPrev", "DECO_DATE_FIN_PREV", "03/01/2025", "20250103"},
        {"EditDateFin", "DECO_DATE_FIN", "04/01/2025", "20250104"},
        {"QELEditChoixListeNatureContrat", "DECO_NATURE", "02", "02"},
        {"QELEditChoixListeMotifRecours", "DECO_MOTIF_RECOURS", "05", "05"},
        {"EditEmploi", "DECO_EMPLOI", "Soudeur", "Soudeur"},
        {"QELEditChoixListeCodeConvColl", "DECO_CONV_COLL", "1486", "1486"},
        {"QELEditChoixListeStatutSalarie", "DECO_STATUT_CONV", "04", "04"},
        {"ComboBoxStatutRetraite", "DECO_STATUT_AGIRC", "02", "02"},
        {"QELEditChoixListePCS", "DECO_PCS", "388a", "388a"},
        {"QELEditChoixListeCpltPCS", "DECO_COMPL_PCS", "1234", "1234"},
        {"ComboBoxModaliteExercice", "DECO_MODALITE", "03", "03"},
        {"ComboBoxCodeEmploisMult", "DECO_EMPLOI_MULTI", "02", "02"},
        {"ComboBoxCodeEmployeursMult", "DECO_EMPLOYEUR_MULTI", "03", "03"},
        {"EditMonnaieQuotite", "DECO_R_TPS_TVL", "151,67", "151.6700"},
        {"EditMonnaieQuotiteRef", "DECO_R_TPS_TVL_REF", "152,5", "152.5000"},
        {"ComboBoxUniteMesure", "DECO_UNITE_TPS_TVL", "02", "02"},
        {"EditMonnaieTauxForfaitaire", "DECO_R_DED_FORFAIT", "12,3456", "12.3456"},
        {"QELEditChoixListeCaisseCP", "DECO_CAISSE_CP", "07", "07"},
        {"QELEditChoixListeGenreNavigation", "DECO_GENRE_NAVIGATION", "03", "03"},
        {"EditIegNiveauRemuneration", "DECO_IEG_NIVEAU_REMUNERATION", "N12", "N12"},
        {"EditIegCoeffHierarchique", "DECO_I_IEG_COEFF_HIERARCHIQUE", "12345678", "12345678"},
        {"EditMonnaieIegTxServiceActif", "DECO_R_IEG_TX_SERVICE_ACTIF", "80,5", "80.5000"},
        {"EditMonnaieIegEchelon", "DECO_I_IEG_ECHELON", "7,9", "7", "70000"},
        {"QELEditChoixListeDispositifPolitique", "DECO_INTITULE", "81", "81"},
        {"ComboBoxComplDispoPolitPub", "DECO_COMPL_DISPO_POLIT_PUB", "01", "01"},
        {"EditMonnaieCatClassementFinale", "DECO_I_CAT_CLASSEMENT_FINALE", "12", "12"},
        {"ComboBoxCollegeCnieg", "DECO_COLLEGE_CNIEG", "02", "02"},
        {"QELEditChoixListeFinesseGeo", "DECO_FINESS_GEO", "750000001", "750000001"},
        {"QELEditChoixListeMotifExlus", "DECO_MOTIF_EXC_DSN", "01", "01"},
        {"QELEditChoixListeDispoExterne", "DECO_DISPO_EXT_INDIVIDU_ETAB", "02", "02"},
        {"ComboBoxEtabUtil", "DECO_ETABLISSEMENT_UTIL_ID", lieu1, lieu1},
        {"ComboBoxLieuTvl", "LT_ID", lieu2, lieu2},
        {"ComboBoxStatutEtranger", "DECO_STATUT_ETR", "03", "03"},
        {"EditPositionConv", "DECO_POSITION_CC", "Niveau II", "Niveau II"},
        {"ComboBoxRemPourboire", "DECO_POURBOIRE", "01", "01"},
        {"ComboBoxAPECITA", "DECO_STATUT_APECITA", "02", "02"},
        {"EditMonnaieTxTvlTpsPart", "DECO_R_TX_TVL_TPS_PART", "50", "50.0000"},
        {"QELEditChoixListeStatutBoeth", "DECO_STATUT_BOETH", "01", "01"},
        {"EditIdCttEngagementMaritime", "DECO_ID_CTT_ENGAGEMENT_MARITIME", "MAR-7", "MAR-7"},
        {"ComboBoxAmenagementTpsTvlActPart", "DECO_AMENAGEMENT_TPS_TVL_ACT_PART", "03", "03"},
        {"EditGrade", "DECO_GRADE", "G12", "G12"},
        {"QELEditChoixListeFpPCS", "DECO_FP_COMPL_PCS", "4321", "4321"},
        {"ComboBoxFpNature", "DECO_FP_NATURE", "02", "02"},
        {"QELEditChoixListeFpCategService", "DECO_FP_CATEG_SERVICE", "A", "A"},
        {"EditMonnaieFpTpsTvlRef", "DECO_R_FP_TPS_TVL_REF", "35", "35.0000"},
        {"EditFpIndiceBrut", "DECO_FP_INDICE_BRUT", "1015", "1015"},
        {"EditMonnaieFpIndiceMajore", "DECO_I_FP_INDICE_MAJORE", "821", "821"},
        {"EditFpIndiceBrutOri", "DECO_FP_INDICE_BRUT_ORI", "0999", "0999"},
        {"EditMonnaieFpNbi", "DECO_R_FP_NBI", "15,25", "15.2500"},
        {"ComboBoxFpAncEmployeur", "DECO_FP_ANC_EMPLOYEUR", "03", "03"},
        {"EditFpIndiceBrutCotisEmploiSup", "DECO_FP_INDICE_BRUT_COTIS_EMPLOI_SUP", "0888", "0888"},
        {"EditFpIndiceBrutOriAncEmployeur", "DECO_FP_INDICE_BRUT_ORI_ANC_EMPLOYEUR", "0777", "0777"},
        {"EditFpIndiceBrutOriSpp", "DECO_FP_INDICE_BRUT_ORI_SPP", "0666", "0666"},
        {"EditFpMaintTrtOriContratTit", "DECO_FP_MAINT_TRT_ORI_CONTRAT_TIT", "0555", "0555"},
        {"QELEditChoixListeFpTypeDetachement", "DECO_FP_TYPE_DETACHEMENT", "02", "02"},
        {"EditMonnaieFpIndiceCti", "DECO_I_FP_INDICE_CTI", "49", "49"},
        {"EditDateEffetConvGest", "DECO_DATE_CONV_GESTION", "05/01/2024", "20240105"},
        {"EditDateAdhConvGest", "DECO_DATE_ADH_AC", "06/01/2024", "20240106"},
        {"EditDateDenConvGest", "DECO_DATE_DEN_AC", "07/01/2024", "20240107"},
        {"EditNumIntEmpl", "DECO_NUM_INT_EMPL", "INT-1", "INT-1"},
        {"EditNumConvGestion", "DECO_NUM_CONV_GESTION", "CG-2", "CG-2"},
        {"ComboBoxTypeGestionAC", "DECO_TYPE_GESTION_AC", "02", "02"},
        {"EditAffectationAC", "DECO_AFF_AC", "AFF", "AFF"},
        {"ComboBoxStatutEmploi", "DECO_STATUT_EMPLOI", "03", "03"},
        {"QELEditChoixListeMotifRupture", "DECO_MOTIF_RUPTURE", "011", "011"},
        {"QELEditChoixListeStatutPart", "DECO_STATUT_PART", "01", "01"},
        {"QELEditChoixListeMaintienAffiliation", "DECO_MAINTIEN_AFFILIATION", "02", "02"},
        {"EditDateEngagement", "DECO_DATE_ENG_LICENC", "08/01/2024", "20240108"},
        {"EditMonnaieMontantPreavis", "DECO_R_INDEMN_PREAVIS", "1234,56", "1234.5600"},
        {"EditMonnaieSoldeCongesAcqNonPris", "DECO_R_SOLDE_CONGES_ACQ_NON_PRIS_STR", "", "NULL", "vide"},
        {"EditDateDjtp", "DECO_DATE_DJTP", "09/01/2024", "20240109"},
        {"EditDateNotifRupture", "DECO_DATE_NOTIF_RUPTURE", "10/01/2024", "20240110"},
        {"QELEditChoixListeModaliteFinUsage", "DECO_MODALITE_FIN_USAGE", "01", "01"},
        {"EditDateSignRupture", "DECO_DATE_SIGN_RUPTURE", "11/01/2024", "20240111"},
        {"EditMonnaieNbMoisPreavisCSP", "DECO_R_NB_MOIS_CSP", "2", "2.0000"},
        {"EditDateMoisDsnDerElemsDeclFctu", "DECO_MOIS_DSN_DER_ELEMS_DECL_FCTU", "01/02/2024", "20240201"},
        {"EditMonnaieNbMoisPreavisPAP", "DECO_R_NB_MOIS_PREAVIS", "3", "3.0000"},
        {"QELEditChoixListeRefusPropositionCDI", "DECO_REFUS_PROPOSITION_CDI", "01", "01"},
        {"CheckBoxTransaction", "DECO_B_TRANSACTION", "1", "1"},
        {"QELEditChoixListeRegimeVieillesse", "DECO_REG_VIEILLESSE", "200", "200"},
        {"ComboBoxSalTP", "DECO_PARTIEL_COTIS_PLEIN", "01", "01"},
        {"QELEditChoixListeRegimeMaladie", "DECO_REG_MALADIE", "134", "134"},
        {"QELEditChoixListeCodeDeleg", "DECO_REG_MALADIE_DELEG", "991", "991"},
        {"ComboBoxAlsMos", "DECO_ALS_MOS", "02", "02"},
        {"QELEditChoixListeCodeRegimAcc", "DECO_AT_REGIME", "300", "300"},
        {"EditMonnaieTxCot", "DECO_R_AT_TAUX", "2,35", "2.3500"},
        {"QELEditChoixListeCodeRisque", "DECO_AT_RISQUE", "452AB", "452AB"},
        {"EditNumLabel", "DECO_NUMERO_LABEL", "LAB-1", "LAB-1"},
        {"EditNumLicence", "DECO_NUMERO_LICENCE_ENT_SPEC", "LIC-2", "LIC-2"},
        {"ComboBoxStatutOrg", "DECO_STATUT_ORG_SPEC", "02", "02"},
        {"EditNumObjet", "DECO_NUMERO_OBJET_SPEC", "OBJ-3", "OBJ-3"},
    };
    // One case per row of the binding table.
    QStringList liaisons, couverts;
    // Both lists are sorted because the order of the rows doesn't matter, but duplicates still
    // count. A binding added without a case, or a case whose control is no longer bound, stops the
    // test here.
    for (const auto& l : TFrameContrat::Liaisons())
        liaisons << QLatin1String(l.Controle);
    for (const Cas& c : cas)
        couverts << QLatin1String(c.Controle);
    liaisons.sort();
    couverts.sort();
    ASSERT_EQ(couverts, liaisons);

    TFrameContrat& f = Charger();
    for (const Cas& c : cas) {
        QWidget* controle = f.Controle(QLatin1String(c.Controle));
        // Saisir does nothing with a null control, so a misspelt name would otherwise surface much
        // later as a wrong column.
        ASSERT_NE(controle, nullptr) << c.Controle;
        Saisir(controle, c.Saisie);
    }
    f.Valider();
    // Valider must not have put up any message; if it did, the texts are printed with the failure.
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'\n').toStdString();
    // All the columns in one statement, amounts with four decimals.
    QStringList expressions;
    // The DECO_R_ columns are cast to four decimals so that the expected text doesn't depend on
    // how the column prints: 35 comes out as 35.0000. COALESCE turns a missing amount into the
    // word NULL. The DECO_I_ columns and the others are taken as they are.
    for (const Cas& c : cas) {
        const QString colonne = QLatin1String(c.Colonne);
        expressions << (colonne.startsWith(u"DECO_R_")
                            ? QStringLiteral("COALESCE(CAST(%1 AS DECIMAL(20,4)), 'NULL')").arg(colonne)
                            : colonne);
    }
    // The row comes back as one line with its columns separated by a bar, so no value in the table
    // may contain one. The size is asserted before the loop, which indexes both lists with the
    // same i.
    const QStringList lus = Colonne(expressions.join(u',')).split(u'|');
    ASSERT_EQ(lus.size(), std::size(cas));
    for (size_t i = 0; i < std::size(cas); ++i) {
        SCOPED_TRACE(cas[i].Controle);
        EXPECT_EQ(lus[i], cas[i].Attendu);
    }
    // The job code has no case above; storing all the other fields must leave it empty.
    EXPECT_EQ(Colonne(QStringLiteral("DECO_CODE_METIER")), QString());

    TFrameContrat& g = Charger();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Controle);
        // An empty Relu means that the control has to show what was put.
        QString attendu = c.Relu;
        if (attendu.isEmpty()) {
            // The value as put.
            QWidget* modele = g.Controle(QLatin1String(c.Controle));
            // Lu gives amounts as raw integers, so the typed text goes through the same conversion
            // as in Saisir before the comparison: 2,35 becomes 23500.
            if (qobject_cast<TEditMonnaie*>(modele))
                attendu =
                    QString::number(Currency::FromDouble(QString(c.Saisie).replace(u',', u'.').toDouble()).Valeur);
            else
                attendu = c.Saisie;
        }
        EXPECT_EQ(Lu(g.Controle(QLatin1String(c.Controle))), attendu);
    }
}

// Each case sets nature, phase and end date in the database, loads the frame and compares the
// captions of the visible tabs, in order. The last part changes the end date in the control
// itself, without a new load.
TEST_F(MariaDbContrat, TabsFollowNaturePhaseAndEndDate)
{
    // The three tabs that open each list. A plus sign at the head of Onglets stands for them.
    const QString debut = QStringLiteral("Signalétique,Fonction publique,Organisme");
    struct Cas
    {
        // Nature code of the contract, which decides most of the tab list.
        const char* Nature;
        int Phase;
        // End date: none, inside March 2024, after it.
        const char* Fin;
        // Expected captions, separated by commas, in the order of the tabs.
        const char* Onglets;
    };
    // For nature 01 in phase 3 the end date is tried at the edges of the month: 31 March still
    // shows "Fin de contrat", 1 April no longer does. Natures 02 and 07 show that tab whatever the
    // date, with none or with one in April, while 04 and 08 lack it even with a date in March.
    // Phase 2 drops "Divers", "Ancienneté" and "Lignes de service" where phase 3 has them.
    const Cas cas[] = {
        {"01", 3, "", "+Autre suspension contrat,Modification de contrat,Risques,Divers,Ancienneté,Lignes de service"},
        {"01", 3, "20240315",
         "+Fin de contrat,Autre suspension contrat,Modification de contrat,Risques,Divers,"
         "Ancienneté,Lignes de service"},
        {"01", 3, "20240331",
         "+Fin de contrat,Autre suspension contrat,Modification de contrat,Risques,Divers,"
         "Ancienneté,Lignes de service"},
        {"01", 3, "20240401",
         "+Autre suspension contrat,Modification de contrat,Risques,Divers,Ancienneté,"
         "Lignes de service"},
        {"01", 2, "20240315", "+Fin de contrat,Autre suspension contrat,Modification de contrat,Risques"},
        {"02", 3, "", "+Fin de contrat,Préavis de fin de contrat,Risques"},
        {"02", 2, "20240401", "+Fin de contrat,Préavis de fin de contrat,Risques"},
        {"04", 3, "20240315", "+Risques"},
        {"04", 2, "", "+Risques"},
        {"07", 3, "20240401",
         "+Fin de contrat,Autre suspension contrat,Préavis de fin de contrat,Risques,Divers,"
         "Ancienneté,Données précéd. déclarées"},
        {"07", 2, "",
         "+Fin de contrat,Autre suspension contrat,Préavis de fin de contrat,Risques,"
         "Données précéd. déclarées"},
        {"08", 3, "20240315", "+Autre suspension contrat,Risques,Divers,Ancienneté,Lignes de service"},
        {"08", 2, "", "+Autre suspension contrat,Risques"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.Nature) + " phase " + std::to_string(c.Phase) + " fin " + c.Fin);
        Declaration(QLatin1String(c.Nature), c.Phase, 10);
        // The date goes straight into the table before Charger, so the frame meets it as a stored
        // value at load time and not as a typed one.
        Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_DATE_FIN = '%1' WHERE DECO_ID = %2")
                .arg(QLatin1String(c.Fin), Contrat));
        TFrameContrat& f = Charger();
        // For nature 04 the text "+Risques" becomes "Signalétique,Fonction
        // publique,Organisme,Risques". The captions have accents, hence fromUtf8.
        EXPECT_EQ(f.OngletsVisibles().join(u','), QString::fromUtf8(c.Onglets).replace(u'+', debut + u','));
        // Whatever tabs are hidden, the load has to leave the first one selected.
        EXPECT_EQ(f.PageControlContrat()->currentWidget(), f.Onglet(QStringLiteral("TabSheetSignaletique")));
        // isHidden tells whether the box itself was hidden, whereas isVisible would also depend on
        // its parents being on screen. The box is expected for nature 01 and no other in the
        // table.
        EXPECT_EQ(!f.CheckBoxExclureContrat()->isHidden(), QLatin1String(c.Nature) == u"01");
        // The codes are run together in one string and looked up as a piece of it. Of the natures
        // in the table, 04 is the one that isn't found, so its group box must be hidden.
        const bool affiliations = QByteArray("01020708").contains(c.Nature);
        EXPECT_EQ(!f.GroupBox(QStringLiteral("GroupBoxPrev"))->isHidden(), affiliations);
    }

    // Typing an end date in the period shows the tab at once; clearing it
    // hides it.
    Declaration(QStringLiteral("01"), 3, 10);
    // Starts from a contract without an end date, so the tab is hidden before anything is typed.
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_DATE_FIN = '' WHERE DECO_ID = %1").arg(Contrat));
    TFrameContrat& f = Charger();
    EXPECT_FALSE(f.OngletVisible(QStringLiteral("TabSheetFinContrat")));
    f.EditDateFin()->setFocus();
    // Typed digits go in at the cursor, so it is put at the start. The eight digits 20032024 have
    // to read 20/03/2024, the control supplying the separators.
    f.EditDateFin()->setCursorPosition(0);
    QTest::keyClicks(f.EditDateFin(), QStringLiteral("20032024"));
    EXPECT_EQ(f.EditDateFin()->Text(), QStringLiteral("20/03/2024"));
    EXPECT_TRUE(f.OngletVisible(QStringLiteral("TabSheetFinContrat")));
    // Emptying the date by code must have the same effect as typing: the tab follows the control's
    // content, not the keyboard.
    f.EditDateFin()->SetText(QString());
    EXPECT_FALSE(f.OngletVisible(QStringLiteral("TabSheetFinContrat")));
}

// The first half works through the detail window, where the box changes the kind of the tree node.
// The second half loads the frame alone with the contract just excluded, to check the handler
// given to Charger.
TEST_F(MariaDbContrat, ExclusionNotifiesTheWindowAndIsStoredByValider)
{
    Ouvrir();
    // The node's kind depends on whether the contract has a declared end; either will do here.
    TNoeudDsn* noeud = Noeud(GenreNoeudDsn::Contrat);
    if (!noeud)
        noeud = Noeud(GenreNoeudDsn::ContratFinDeclaree);
    ASSERT_NE(noeud, nullptr);
    // Selecting the node is what brings up and loads the contract frame in the window.
    Fenetre->TreeViewDecl()->setCurrentItem(noeud);
    auto* f = static_cast<TFrameContrat*>(Fenetre->Frame(TFormDetailDsn::FrameContrat));
    ASSERT_FALSE(f->isHidden());
    // The kind is kept before the first click, because the second click has to restore it exactly,
    // whichever of the two it was.
    const qint64 id = noeud->IdDonnee();
    const int genre = noeud->Genre();
    f->CheckBoxExclureContrat()->click();
    EXPECT_EQ(noeud->Genre(), GenreNoeudDsn::ContratExclu);
    EXPECT_TRUE(f->PageControlContrat()->isHidden());
    f->CheckBoxExclureContrat()->click();
    EXPECT_EQ(noeud->Genre(), genre);
    EXPECT_FALSE(f->PageControlContrat()->isHidden());
    // A third click leaves the contract excluded, so that there is a change to store.
    f->CheckBoxExclureContrat()->click();
    Fenetre->ValiderFrames();
    // The column says the opposite of the box: ticked for exclusion is stored as 0 for inclusion.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT DECO_B_INCLURE FROM DECLARATION_CONTRAT WHERE DECO_ID = %1").arg(id)),
              QStringLiteral("0"));
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'\n').toStdString();

    // Loading an excluded contract ticks the box and tells nobody; the
    // handler sees each click once, with the box's state.
    Contrat = QString::number(id);
    QList<bool> appels;
    // The handler writes to a local list by reference, so it must not be called after this test
    // ends. The box is loaded ticked, and one click unticks it: the list then has to hold a single
    // false.
    TFrameContrat& g = Charger([&appels](bool Exclu) { appels << Exclu; });
    EXPECT_TRUE(g.CheckBoxExclureContrat()->isChecked());
    EXPECT_TRUE(g.PageControlContrat()->isHidden());
    EXPECT_TRUE(appels.isEmpty());
    g.CheckBoxExclureContrat()->click();
    EXPECT_EQ(appels, QList<bool>{false});

    // Without a handler a click only toggles the tabs.
    TFrameContrat& h = Charger();
    // The click on g was not validated, so the contract is still stored as excluded and the tabs
    // start hidden. This click has to bring them back without any handler to call.
    h.CheckBoxExclureContrat()->click();
    EXPECT_FALSE(h.PageControlContrat()->isHidden());
}

// To prove that nothing is written, a marker is put in the table behind the cache's back, after
// the load. The frame and the cache still hold the older value, so a write of the whole row would
// wipe out the marker.
TEST_F(MariaDbContrat, ValiderWritesOnlyWhatChanged)
{
    // Nothing changed: nothing stored (the setters mark nothing).
    TFrameContrat& f = Charger();
    f.Valider();
    EXPECT_FALSE(ContratCache()->EstModifie());
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_EMPLOI = 'témoin' WHERE DECO_ID = %1").arg(Contrat));
    // This second Valider is the one under test: the marker is now in the table and has to survive
    // it.
    f.Valider();
    EXPECT_EQ(Colonne(QStringLiteral("DECO_EMPLOI")), QStringLiteral("témoin"));

    // A stored job code, which no control shows, and a True stored as -1
    // are no change: nothing is written.
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_CODE_METIER = 'M1', DECO_B_INCLURE = -1 WHERE DECO_ID = %1")
            .arg(Contrat));
    TFrameContrat& g = Charger();
    // The marker comes after Charger on purpose: put in before, it would be loaded and written
    // back unnoticed.
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_NUM_INT_EMPL = 'témoin' WHERE DECO_ID = %1").arg(Contrat));
    g.Valider();
    EXPECT_FALSE(ContratCache()->EstModifie());
    EXPECT_EQ(Colonne(QStringLiteral("DECO_NUM_INT_EMPL")), QStringLiteral("témoin"));
    EXPECT_EQ(Colonne(QStringLiteral("DECO_CODE_METIER")), QStringLiteral("M1"));
    // A rewrite from a plain boolean would turn the -1 into another value, so finding it intact
    // shows the column was not touched.
    EXPECT_EQ(Colonne(QStringLiteral("DECO_B_INCLURE")), QStringLiteral("-1"));

    // A field typed is written; the job code, an unlisted code and a work
    // place no longer offered stay stored.
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_STATUT_EMPLOI = '99', LT_ID = 987654 WHERE DECO_ID = %1")
            .arg(Contrat));
    TFrameContrat& h = Charger();
    // The code 99 isn't in the combo's list, so nothing is selected. Valider must not take that
    // missing selection for a cleared field.
    EXPECT_EQ(static_cast<QComboBox*>(h.Controle(QStringLiteral("ComboBoxStatutEmploi")))->currentIndex(), -1);
    static_cast<QLineEdit*>(h.Controle(QStringLiteral("EditEmploi")))->setText(QStringLiteral("Peintre"));
    h.Valider();
    EXPECT_EQ(Colonne(QStringLiteral("DECO_EMPLOI")), QStringLiteral("Peintre"));
    EXPECT_EQ(Colonne(QStringLiteral("DECO_STATUT_EMPLOI")), QStringLiteral("99"));
    EXPECT_EQ(Colonne(QStringLiteral("LT_ID")), QStringLiteral("987654"));
    EXPECT_EQ(Colonne(QStringLiteral("DECO_CODE_METIER")), QStringLiteral("M1"));
    // This time the contract is written, so the exact form of True isn't checked, just that the
    // contract isn't excluded.
    EXPECT_NE(Colonne(QStringLiteral("DECO_B_INCLURE")), QStringLiteral("0"));
}

// Checked twice, by calling Valider on the frame and by leaving the node in the window, each time
// against a copy of the whole row.
TEST_F(MariaDbContrat, AReadOnlyDeclarationIsNeverWritten)
{
    // The last argument is 20 where the other tests pass 10; it is what makes the declaration
    // read-only here.
    Declaration(QStringLiteral("01"), 3, 20);
    // These values can't survive a rewrite from the controls: a job code that none shows, a code
    // missing from its list, and an amount with more than four decimals, where 151.666666 would
    // come back as 151.6667.
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_CODE_METIER = 'M1', DECO_STATUT_EMPLOI = '99', "
                       "DECO_R_TPS_TVL = 151.666666 WHERE DECO_ID = %1")
            .arg(Contrat));
    const QString avant = Ligne();
    TFrameContrat& f = Charger();
    EXPECT_FALSE(f.GroupBox(QStringLiteral("GroupBoxSignal"))->isEnabled());
    EXPECT_FALSE(f.CheckBoxExclureContrat()->isEnabled());
    EXPECT_FALSE(f.ActionAnnulerSaisie()->isVisible());
    // Called directly, although the controls are disabled: Valider itself must refrain from
    // writing.
    f.Valider();
    EXPECT_EQ(Ligne(), avant);
    EXPECT_FALSE(ContratCache()->EstModifie());
    // Leaving the node in the window writes nothing either (kept
    // generated when the window asks).
    Messages.Repondre(mrNo);
    Ouvrir();
    TNoeudDsn* noeud = Noeud(GenreNoeudDsn::Contrat);
    ASSERT_NE(noeud, nullptr);
    // Selecting the contract and then the first item of the tree makes the window leave the
    // contract node, the moment at which it could store something.
    Fenetre->TreeViewDecl()->setCurrentItem(noeud);
    Fenetre->TreeViewDecl()->setCurrentItem(Fenetre->TreeViewDecl()->topLevelItem(0));
    EXPECT_EQ(Ligne(), avant);
}

// A load that is refused has to throw before it touches the frame, so a good load comes first to
// give a state that can be compared afterwards.
TEST_F(MariaDbContrat, TheLoadChecksComeFirst)
{
    Charger();
    const QString entete = Frame->LabelEnteteContrat()->text();
    TDsnDossier dsn;
    // The two ids differ by one and lie above 2147483647, so a passage through a signed 32-bit
    // integer would spoil the message as well.
    dsn.SetId(3'000'000'000);
    TDeclarationContrat contrat;
    contrat.SetDsnId(3'000'000'001);
    // A null pointer stands for the missing dossier or contract.
    struct Cas
    {
        const char* Nom;
        TDsnDossier* Dsn;
        TDeclarationContrat* Contrat;
        QString Message;
    };
    const Cas cas[] = {
        {"sans-contrat", &dsn, nullptr, TFrameContrat::MessageContratAbsent},
        {"sans-dsn", nullptr, &contrat, TFrameContrat::MessageDsnAbsente},
        {"autre-dsn", &dsn, &contrat,
         QStringLiteral("La DSN (Id:3000000000) et le contrat (Id Dsn:3000000001) ne correspondent pas.")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        try {
            Frame->ChargerFrame(*Cache, c.Dsn, c.Contrat, {});
            // Reached when the load doesn't throw. The failure is recorded without ending the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "pas d'exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // The frame still holds the contract of the first load, under the same header.
        EXPECT_EQ(Frame->DeclarationContrat(), ContratCache());
        EXPECT_EQ(Frame->LabelEnteteContrat()->text(), entete);
    }
    // A combo without its values stops the load with its message.
    D.Bases.Sql(D.Bases.Commune, QStringLiteral("DELETE FROM DSN_CONTROLE WHERE DC_SEGMENT = 'S21.G00.40.026'"));
    // The old frame goes before the cache level is emptied, and a new one takes its place, so the
    // load starts with unfilled combos. Without the invalidation the deleted values could still be
    // served from memory.
    Frame.reset();
    Cache->InvaliderCache(TNiveauCache::tncCommunStd);
    Frame = std::make_unique<TFrameContrat>();
    try {
        Frame->ChargerFrame(*Cache, Dsn.get(), ContratCache(), {});
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Les valeurs de la rubrique \"S21.G00.40.026\" sont introuvables"));
    }
}

// Here one frame is loaded several times without being rebuilt, which is where combos could pile
// up items or lose their selection.
TEST_F(MariaDbContrat, CombosKeepShowingTheContractOverTheLoadsOfOneFrame)
{
    // A fixed combo, filled at each load, and one with an empty item,
    // filled at each display, of the same frame over its loads.
    TFrameContrat& f = Charger();
    auto* fixe = static_cast<QComboBox*>(f.Controle(QStringLiteral("ComboBoxStatutEmploi")));
    auto* vide = static_cast<QComboBox*>(f.Controle(QStringLiteral("ComboBoxFpNature")));
    // The cached contract is changed directly, then shown with AfficherContrat, so the controls
    // take their values from it and not from an entry.
    ContratCache()->SetStatutEmploi(QStringLiteral("02"));
    ContratCache()->SetFpNature(QStringLiteral("03"));
    f.AfficherContrat();
    EXPECT_EQ(ValeurComboBox(*fixe), QStringLiteral("02"));
    EXPECT_EQ(ValeurComboBox(*vide), QStringLiteral("03"));
    ContratCache()->SetFpNature(QString());
    f.ChargerFrame(*Cache, Dsn.get(), ContratCache(), {});
    // The counts show that a new load replaces the items: were they appended, the first combo
    // would hold 6 after two loads. The second one's 4 include its empty item.
    EXPECT_EQ(fixe->count(), 3);
    EXPECT_EQ(vide->count(), 4);
    EXPECT_EQ(fixe->itemText(0), QStringLiteral("01 - Libellé 01"));
    EXPECT_EQ(ValeurComboBox(*fixe), QStringLiteral("02"));
    // An empty value selects the empty item at index 0, unlike an unlisted code, which leaves no
    // selection.
    EXPECT_EQ(vide->currentIndex(), 0);

    // A list gone stops the next load of the same frame.
    D.Bases.Sql(D.Bases.Commune, QStringLiteral("DELETE FROM DSN_CONTROLE WHERE DC_SEGMENT = 'S21.G00.40.026'"));
    // The values are deleted from the common database behind the cache, so that level has to be
    // emptied for the next load to look for them again.
    Cache->InvaliderCache(TNiveauCache::tncCommunStd);
    try {
        f.ChargerFrame(*Cache, Dsn.get(), ContratCache(), {});
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Les valeurs de la rubrique \"S21.G00.40.026\" sont introuvables"));
    }
}

// A registered function plays the part of the dialog and adds one place. The test then looks at
// both combos, their lists and their selections, and at what Cancel restores.
TEST_F(MariaDbContrat, TheWorkPlaceDialogOffersNewPlacesAndKeepsTheStoredOnes)
{
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET LT_ID = %1, DECO_ETABLISSEMENT_UTIL_ID = %2 WHERE DECO_ID = %3")
            .arg(Lieux[0], Lieux[1], Contrat));
    int ouvertures = 0;
    // The function is registered on the class, not on one frame, and it counts its calls in a
    // local variable by reference. It is therefore replaced by an empty one as soon as the action
    // has run, before that variable goes away.
    TFrameBlocDsn::EnregistrerGestionLieuxTravail([&](QWidget&, TCacheQelPaie& C, TDsnDossier&) {
        ++ouvertures;
        auto lieu = std::make_shared<TLieuTravail>();
        lieu->SetCode(QStringLiteral("99999999900017"));
        lieu->SetLibVoie(QStringLiteral("rue Neuve"));
        // The place is stored through the service and also added to the cached list, without which
        // the combos would have nothing new to offer.
        C.Service().AjouterLieuTravail(*lieu);
        C.LieuxTravail().Add(lieu);
    });
    TFrameContrat& f = Charger();
    auto* lieuTvl = static_cast<QComboBox*>(f.Controle(QStringLiteral("ComboBoxLieuTvl")));
    auto* etabUtil = static_cast<QComboBox*>(f.Controle(QStringLiteral("ComboBoxEtabUtil")));
    // One count is enough for both combos, since they offer the same number of items.
    const int avant = lieuTvl->count();
    // A choice not validated is given up.
    lieuTvl->setCurrentIndex(0);
    f.ActionLieuxTravail()->trigger();
    TFrameBlocDsn::EnregistrerGestionLieuxTravail({});
    EXPECT_EQ(ouvertures, 1);
    for (QComboBox* c : {lieuTvl, etabUtil}) {
        EXPECT_EQ(c->count(), avant + 1);
        // Only the start of the label is compared, as more text may follow the street.
        EXPECT_NE(c->findText(QStringLiteral("99999999900017 - rue Neuve"), Qt::MatchStartsWith), -1);
    }
    // The lists were filled again, so the selection has to be found by id. It returns to the
    // stored place and not to the item picked just before the dialog.
    EXPECT_EQ(lieuTvl->currentData().toString(), Lieux[0]);
    EXPECT_EQ(etabUtil->currentData().toString(), Lieux[1]);

    // Cancel gives back the stored values.
    static_cast<QLineEdit*>(f.Controle(QStringLiteral("EditEmploi")))->setText(QStringLiteral("autre"));
    // Two kinds of control are changed, a text and a work place, so Cancel is seen to restore
    // both.
    etabUtil->setCurrentIndex(0);
    f.ActionAnnulerSaisie()->trigger();
    EXPECT_EQ(static_cast<QLineEdit*>(f.Controle(QStringLiteral("EditEmploi")))->text(), ContratCache()->Emploi());
    EXPECT_EQ(etabUtil->currentData().toString(), Lieux[1]);
}

// Every tab of the frame, light and dark, for whoever looks at them
// (scripts/screenshots).
TEST_F(MariaDbContrat, Captures)
{
    QTemporaryDir images;
    // An end date in March 2024 is needed for "Fin de contrat" to be visible with nature 01.
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_DATE_FIN = '20240320' WHERE DECO_ID = %1").arg(Contrat));
    for (const bool sombre : {false, true}) {
        // The theme is applied before the frame is loaded, so the pictures show a frame built
        // under it.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        // Together these two natures show every tab: 07 adds "Préavis de fin de contrat" and
        // "Données précéd. déclarées" to those of 01.
        for (const char* nature : {"01", "07"}) {
            Declaration(QLatin1String(nature), 3, 10);
            TFrameContrat& f = Charger();
            f.resize(1280, 900);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
            for (int i = 0; i < f.PageControlContrat()->count(); ++i) {
                // count and widget also cover the hidden tabs, which have to be skipped.
                if (!f.PageControlContrat()->isTabVisible(i))
                    continue;
                const QString nom = f.PageControlContrat()->widget(i)->objectName();
                // The tabs both natures share, once.
                if (QLatin1String(nature) == u"07" && nom != u"TabSheetDonneesPreceDecl" && nom != u"TabSheetPreavis")
                    continue;
                f.PageControlContrat()->setCurrentIndex(i);
                // mid(8) drops the "TabSheet" prefix: TabSheetPreavis in the light theme gives
                // dsn-contrat-preavis-clair.
                qeltest::CapturerFenetre(f, QStringLiteral("dsn-contrat-") + nom.mid(8).toLower() + theme,
                                         images.path());
            }
        }
    }
    // The theme belongs to a shared instance, so the light one is put back for the tests that run
    // afterwards.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
