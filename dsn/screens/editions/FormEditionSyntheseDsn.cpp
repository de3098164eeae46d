/*
 * Lays out the boxes and month lists of the synthesis choice, turns them into the plain value the
 * build takes, and hands the reports built to the preview or to the mail client. Preparer has to
 * run first: it sets the cache pointer, the declaration's data and the months that Choix and
 * CreerLesEditions rely on. A click on either button goes through Executer, then CreerLesEditions,
 * which checks the choice, builds on the worker and fills the two report lists the button then
 * uses. Choix finds the section boxes by position and the others by object name, so the tables
 * below fix both.
 */
#include "dsn/screens/editions/FormEditionSyntheseDsn.h"

#include "dsn/model/cache/CacheQelPaie.h"
#include "dsn/screens/fenetre/FormDetailDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "reports/output/QELMail.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/forms/CreerFiches.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The program's one dialog, made by the form factory at first need.
TFormEditionSyntheseDsn* FormEditionSyntheseDsn = nullptr;

// One box of a group, in UTF-8 text that the constructor decodes with fromUtf8.
struct TCaseRapport
{
    // The object name given to the box, by which Case finds it again. Choix and CaseCliquee repeat
    // these names as literals, so renaming one here means renaming it there too.
    const char* Nom;
    const char* Texte;
};

// The report boxes of each group, in display order (the totals' two
// columns one after the other).
const TCaseRapport CasesTotalisation[] = {
    {"CheckBoxTotalisationURSSAFCumul", "URSSAF (Totalisation)"},
    {"CheckBoxTotalisationURSSAFDetail", "URSSAF (Détail par période)"},
    {"CheckBoxTotalisationMsa", "MSA"},
    {"CheckBoxTotalisationOC", "Organismes complémentaires"},
    {"CheckBoxTotalisationAA", "Agirc Arrco"},
    {"CheckBoxTotalisationDGFiP", "DGFiP"},
    {"CheckBoxTotalisationAutre", "Autres organismes"},
};
const TCaseRapport CasesDetail[] = {
    {"CheckBoxDetailMSA", "MSA"},
    {"CheckBoxDetailRetraite", "Retraite complémentaire"},
    {"CheckBoxEditionPas", "Prélèvement à la source"},
    {"CheckBoxDetailAutres", "Autres"},
};
// This group is created with an empty header text, so it has no header box. Its two boxes are
// therefore handled apart from the header loops in CaseCliquee and Preparer.
const TCaseRapport CasesVersementOPS[] = {
    {"CheckBoxVersementsOPS", "Avis des paiements de la déclaration en cours"},
    {"CheckBoxHonoraires", "Honoraires"},
};
// In the order of the synthesis sections.
const TCaseRapport CasesSynthese[] = {
    {"CheckBoxVersement", "Versements individu"},
    {"CheckBoxRemuneration", "Rémunérations"},
    {"CheckBoxRevenuNet", "Éléments de revenus calculés en net"},
    {"CheckBoxPrime", "Primes, gratifications et indemnités"},
    {"CheckBoxActivite", "Activités"},
    {"CheckBoxAutreRevenu", "Autres éléments de revenu brut"},
    {"CheckBoxBaseAssujettie", "Bases assujetties"},
    {"CheckBoxCompltBaseAssujettie", "Composants de base assujettie"},
    {"CheckBoxCotisationIndiv", "Cotisations individuelles"},
    {"CheckBoxDeclarationAT", "Arrêts de travail"},
    {"CheckBoxAutreSuspContrat", "Autres suspensions de l'exécution du contrat"},
    {"CheckBoxEntree", "Entrées"},
    {"CheckBoxSortie", "Sorties"},
    {"CheckBoxChangIndiv", "Changements individu"},
    {"CheckBoxChangContrat", "Changements contrat"},
};
// Choix copies box i into section i, so a missing or extra box would shift or overrun the
// sections. The assertion checks the count alone; the order has to be kept by hand.
static_assert(std::size(CasesSynthese) == NombreSectionsSynthese);

} // namespace

TFormEditionSyntheseDsn::TFormEditionSyntheseDsn(QWidget* Parent) : TFicheQel(Parent)
{
    setObjectName(QStringLiteral("FormEditionSyntheseDsn"));
    setWindowTitle(QStringLiteral("Editions DSN"));
    auto* mise = new QVBoxLayout(this);
    auto* colonnes = new QHBoxLayout;
    auto* gauche = new QVBoxLayout;
    mise->addLayout(colonnes, 1);
    colonnes->addLayout(gauche);

    auto* periode = new QGroupBox(QStringLiteral("Période"), this);
    periode->setObjectName(QStringLiteral("GroupBoxPeriode"));
    auto* mois = new QHBoxLayout(periode);
    // Makes a label and its month list under names built from one stem: "Debut" gives LabelDebut
    // and ComboBoxDebut.
    const auto combo = [&](const QString& Nom, const QString& Libelle) {
        auto* label = new QLabel(Libelle, periode);
        label->setObjectName(QStringLiteral("Label") + Nom);
        auto* c = new QComboBox(periode);
        c->setObjectName(QStringLiteral("ComboBox") + Nom);
        c->setMinimumContentsLength(14);
        label->setBuddy(c);
        mois->addWidget(label);
        mois->addWidget(c, 1);
        return c;
    };
    FDebut = combo(QStringLiteral("Debut"), QStringLiteral("Début"));
    FFin = combo(QStringLiteral("Fin"), QStringLiteral("Fin"));
    gauche->addWidget(periode);

    // Fills a group column by column. Row 0 stays free for the header, hence the 1 + in the row.
    const auto remplir = [this](QGroupBox* Groupe, TGroupe& G, const auto& Cases, int Colonnes) {
        auto* grille = static_cast<QGridLayout*>(Groupe->layout());
        const int n = static_cast<int>(std::size(Cases));
        // Rounded up so that the last column is the short one. Seven totals in two columns give (7
        // + 1) / 2 = 4 per column: box 3 lands in row 4 of column 0, and box 4 in row 1 of column
        // 1.
        const int parColonne = (n + Colonnes - 1) / Colonnes;
        int i = 0;
        for (const TCaseRapport& c : Cases) {
            QCheckBox* b = NouvelleCase(Groupe, QString::fromUtf8(c.Nom), QString::fromUtf8(c.Texte));
            G.Cases.push_back(b);
            grille->addWidget(b, 1 + i % parColonne, i / parColonne);
            ++i;
        }
    };
    QGroupBox* totalisation = NouveauGroupe(QStringLiteral("GroupBoxTotalisation"), FTotalisation,
                                            QStringLiteral("Cotisations agrégées - détail des versements OPS"));
    remplir(totalisation, FTotalisation, CasesTotalisation, 2);
    gauche->addWidget(totalisation);
    QGroupBox* detail = NouveauGroupe(QStringLiteral("GroupBoxDetail"), FDetail,
                                      QStringLiteral("Editions de synthèse de la déclaration en cours"));
    remplir(detail, FDetail, CasesDetail, 1);
    gauche->addWidget(detail);
    QGroupBox* versements = NouveauGroupe(QStringLiteral("GroupBoxVersementOPS"), FVersementOPS, QString());
    remplir(versements, FVersementOPS, CasesVersementOPS, 1);
    gauche->addWidget(versements);
    gauche->addStretch();
    QGroupBox* synthese = NouveauGroupe(QStringLiteral("GroupBoxSynthese"), FSynthese,
                                        QStringLiteral("Editions de synthèse de la déclaration en cours"));
    remplir(synthese, FSynthese, CasesSynthese, 1);
    // The header takes row 0 and the fifteen boxes rows 1 to 15, so row 16 is empty and absorbs
    // the spare height; without it the boxes would spread out.
    static_cast<QGridLayout*>(synthese->layout())->setRowStretch(NombreSectionsSynthese + 1, 1);
    colonnes->addWidget(synthese);

    auto* bas = new QHBoxLayout;
    bas->addStretch();
    const auto bouton = [&](const QString& Nom, const QString& Texte) {
        auto* b = new TXPBitBtn(Texte, this);
        b->setObjectName(Nom);
        // In a QDialog a push button is auto-default, and Enter would press it; turned off so that
        // Enter in a list starts no build.
        b->setAutoDefault(false);
        bas->addWidget(b);
        return b;
    };
    QPushButton* fermer = bouton(QStringLiteral("XpBitBtnAnnuler"), QStringLiteral("Fermer"));
    FImprimer = bouton(QStringLiteral("XpBitBtnImprimer"), QStringLiteral("Aperçu"));
    FEnvoiMail = bouton(QStringLiteral("XpBitBtnEnvoiMail"), QStringLiteral("Envoi par mail"));
    mise->addLayout(bas);
    connect(fermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(FImprimer, &QPushButton::clicked, this, [this] { Imprimer(); });
    connect(FEnvoiMail, &QPushButton::clicked, this, [this] { EnvoyerMail(); });
}

QCheckBox* TFormEditionSyntheseDsn::NouvelleCase(QWidget* Parent, const QString& Nom, const QString& Texte)
{
    auto* b = new QCheckBox(Texte, Parent);
    b->setObjectName(Nom);
    // Connected to clicked, not toggled: clicked comes from the user's action and not from
    // setChecked, so CocherGroupe and Preparer can set boxes without calling CaseCliquee for each
    // one.
    connect(b, &QCheckBox::clicked, this, [this] { CaseCliquee(); });
    return b;
}

// Creates the group box and its grid. With a header text it also adds a bold header box that ticks
// or clears the whole group; without one, Groupe.Entete stays null and CocherGroupe must not be
// called on that group.
QGroupBox* TFormEditionSyntheseDsn::NouveauGroupe(const QString& Nom, TGroupe& Groupe, const QString& Entete)
{
    auto* g = new QGroupBox(this);
    g->setObjectName(Nom);
    auto* grille = new QGridLayout(g);
    if (!Entete.isEmpty()) {
        auto* entete = new QCheckBox(Entete, g);
        // Drops the eight letters of "GroupBox": GroupBoxDetail gives a header named
        // CheckBoxDetail.
        entete->setObjectName(QStringLiteral("CheckBox") + Nom.mid(8));
        QFont gras = entete->font();
        gras.setBold(true);
        entete->setFont(gras);
        grille->addWidget(entete, 0, 0, 1, 2);
        Groupe.Entete = entete;
        // The lambda keeps a reference to Groupe, which must therefore live as long as the dialog;
        // the groups passed are its own members. The boxes are set first, since CaseCliquee then
        // works the header and the buttons out from them.
        connect(entete, &QCheckBox::clicked, this, [this, &Groupe] {
            CocherGroupe(Groupe);
            CaseCliquee();
        });
    }
    return g;
}

// Searches the dialog's children at any depth and gives null for an unknown name. Choix and
// CaseCliquee use the result unchecked, so their names must exist in the tables.
QCheckBox* TFormEditionSyntheseDsn::Case(const QString& Nom) const
{
    return findChild<QCheckBox*>(Nom);
}

void TFormEditionSyntheseDsn::CocherGroupe(const TGroupe& Groupe)
{
    for (QCheckBox* c : Groupe.Cases)
        c->setChecked(Groupe.Entete->isChecked());
}

// Recomputes the headers, then the buttons, after a click on a box. A header is ticked as soon as
// one of its boxes is, so with three of four boxes ticked a click on the header clears the group.
void TFormEditionSyntheseDsn::CaseCliquee()
{
    // A header follows its boxes; setChecked does not emit clicked, so
    // nothing propagates back into the group.
    for (const TGroupe* g : {&FTotalisation, &FDetail, &FSynthese}) {
        bool coche = false;
        for (const QCheckBox* c : g->Cases)
            coche = coche || c->isChecked();
        g->Entete->setChecked(coche);
    }
    // Reads the headers just updated, which stand for their groups, and adds the two boxes that
    // have no header.
    const bool actif = FTotalisation.Entete->isChecked() || FDetail.Entete->isChecked() || FSynthese.Entete->isChecked()
        || Case(QStringLiteral("CheckBoxVersementsOPS"))->isChecked()
        || Case(QStringLiteral("CheckBoxHonoraires"))->isChecked();
    FEnvoiMail->setEnabled(actif);
    FImprimer->setEnabled(actif);
}

void TFormEditionSyntheseDsn::Preparer(TCacheQelPaie& Cache, const TDsnDossier* Dsn, const QString& DestinaireMail,
                                       bool TriParNom)
{
    FCache = &Cache;
    if (Dsn == nullptr)
        throw Exception(MessageDsnAbsente);
    // Starts from a fresh value so that nothing of the previous declaration remains, above all its
    // establishment when this one's is not found.
    FDsn = TChoixEditionsSynthese();
    FDsn.DsnId = Dsn->Id();
    FDsn.DateMois = Dsn->DateMois();
    FDsn.Champ = Dsn->Champ();
    FDsn.TriParNom = TriParNom;
    // The build reads this on the worker thread, so it gets its own copy and not a pointer into
    // the cache.
    if (const TEtablissement* e = Cache.Etablissements().Trouver(Dsn->EtablissementId())) {
        auto copie = std::make_shared<TEtablissement>();
        copie->Assigner(e);
        FDsn.Etablissement = std::move(copie);
    }
    FDestinaireMail = DestinaireMail;
    const QStringList mois = TEditionsSyntheseDsn::TextesMois(FDsn.DateMois);
    for (QComboBox* c : {FDebut, FFin}) {
        c->clear();
        c->addItems(mois);
        // The last text is the declaration's own month, so the period starts out as that single
        // month at both ends.
        c->setCurrentIndex(c->count() - 1);
    }
    // setChecked emits no clicked, so neither the boxes nor the buttons follow by themselves: the
    // group is cleared through its header, and the buttons are set at the end.
    for (const TGroupe* g : {&FTotalisation, &FDetail, &FSynthese}) {
        g->Entete->setChecked(false);
        CocherGroupe(*g);
    }
    for (QCheckBox* c : FVersementOPS.Cases)
        c->setChecked(false);
    FListeEditionsPeriode.clear();
    FListeEditionsMensuelles.clear();
    FImprimer->setEnabled(true);
    FEnvoiMail->setEnabled(true);
}

int TFormEditionSyntheseDsn::AfficherFeuille(TCacheQelPaie& Cache, const TDsnDossier* Dsn,
                                             const QString& DestinaireMail, bool TriParNom)
{
    Preparer(Cache, Dsn, DestinaireMail, TriParNom);
    return exec();
}

void TFormEditionSyntheseDsn::EnregistrerDansFenetreDsn()
{
    TFormDetailDsn::EnregistrerSynthese(
        [](TFormDetailDsn&, TCacheQelPaie& Cache, TDsnDossier& Dsn, const QString& Destinataire, bool TriParNom) {
            // The factory fills the pointer passed to it, and the next line uses it at once. The
            // dialog is kept for later openings, so AfficherFeuille has to reset it.
            ObtenirCreateurFiches()->CreerFiche(FormEditionSyntheseDsn);
            FormEditionSyntheseDsn->AfficherFeuille(Cache, &Dsn, Destinataire, TriParNom);
        });
}

void TFormEditionSyntheseDsn::RetirerDeFenetreDsn()
{
    // An empty function makes the declaration window's ImprimerSynthese show its "unavailable"
    // message instead of opening a dialog.
    TFormDetailDsn::EnregistrerSynthese({});
}

// Starts from the declaration's part stored by Preparer and adds the state of the widgets, so it
// has to run on the GUI thread. The result holds no widget and can go to the worker.
TChoixEditionsSynthese TFormEditionSyntheseDsn::Choix() const
{
    TChoixEditionsSynthese c = FDsn;
    const auto coche = [this](const char* Nom) { return Case(QString::fromUtf8(Nom))->isChecked(); };
    c.TotalisationURSSAFCumul = coche("CheckBoxTotalisationURSSAFCumul");
    c.TotalisationURSSAFDetail = coche("CheckBoxTotalisationURSSAFDetail");
    c.TotalisationMsa = coche("CheckBoxTotalisationMsa");
    c.TotalisationOC = coche("CheckBoxTotalisationOC");
    c.TotalisationAA = coche("CheckBoxTotalisationAA");
    c.TotalisationDGFiP = coche("CheckBoxTotalisationDGFiP");
    c.TotalisationAutre = coche("CheckBoxTotalisationAutre");
    c.DetailMSA = coche("CheckBoxDetailMSA");
    c.DetailRetraite = coche("CheckBoxDetailRetraite");
    c.EditionPas = coche("CheckBoxEditionPas");
    c.DetailAutres = coche("CheckBoxDetailAutres");
    c.VersementsOPS = coche("CheckBoxVersementsOPS");
    c.Honoraires = coche("CheckBoxHonoraires");
    // Box i of the table is section i of the enumeration.
    for (int i = 0; i < NombreSectionsSynthese; ++i)
        c.Sections[static_cast<size_t>(i)] = FSynthese.Cases[static_cast<size_t>(i)]->isChecked();
    c.IndexDebut = FDebut->currentIndex();
    c.IndexFin = FFin->currentIndex();
    c.TexteDebut = FDebut->currentText();
    c.TexteFin = FFin->currentText();
    return c;
}

void TFormEditionSyntheseDsn::CreerLesEditions()
{
    const TChoixEditionsSynthese choix = Choix();
    const QString erreur = TEditionsSyntheseDsn::VerifierSelection(choix);
    if (!erreur.isEmpty())
        throw Exception(erreur);
    // Cleared once the choice is accepted and before the build, so a build that raises leaves no
    // reports of an earlier choice; a refused choice leaves the lists as they were.
    FListeEditionsPeriode.clear();
    FListeEditionsMensuelles.clear();
    TServiceQelPaieAbstrait& service = FCache->Service();
    TEditionsConstruites editions;
    // The lambda works on this function's locals by reference, and editions is read right after,
    // so the call must not return before the build has ended.
    TFormAttenteSansProgression::ExecuterAttendre([&] { editions = TEditionsSyntheseDsn::Construire(service, choix); },
                                                  QStringLiteral("Création des éditions"),
                                                  TServiceQelPaieAbstrait::LibelleAttente);
    FListeEditionsPeriode = editions.Periode;
    FListeEditionsMensuelles = editions.Mensuelles;
    // Shown before the test for an empty result: when no report could be made, the user first
    // reads which ones failed and why, then gets the "nothing to print" error.
    if (!editions.Manquantes.isEmpty())
        QelMessageDlg::Afficher(TEditionsSyntheseDsn::MessageManquantes(editions.Manquantes), mtWarning, mbOK, 0, 0,
                                this);
    if (FListeEditionsPeriode.isEmpty() && FListeEditionsMensuelles.isEmpty())
        throw Exception(TEditionsSyntheseDsn::MessageRienAImprimer);
}

void TFormEditionSyntheseDsn::Imprimer()
{
    Executer([this] {
        CreerLesEditions();
        FCache->Service().AfficherEditions(FListeEditionsPeriode + FListeEditionsMensuelles, false);
    });
}

void TFormEditionSyntheseDsn::EnvoyerMail()
{
    Executer([this] {
        CreerLesEditions();
        // Rebuilt from the two lists because PiecesJointes and TexteMail take this type; the
        // missing reports were already announced by CreerLesEditions and stay out of it.
        TEditionsConstruites editions;
        editions.Periode = FListeEditionsPeriode;
        editions.Mensuelles = FListeEditionsMensuelles;
        const QStringList fichiers = TEditionsSyntheseDsn::PiecesJointes(editions);
        // The mail client would drop the files past its limit without a
        // word: better send nothing and let the user split the choice.
        if (fichiers.size() > TQELMail::MaxPiecesJointesClient) {
            QelMessageDlg::Afficher(MessageTropDePieces.arg(fichiers.size()).arg(TQELMail::MaxPiecesJointesClient),
                                    mtWarning, mbOK, 0, 0, this);
            // Leaves the lambda only. The reports stay in the lists, and the dialog remains open
            // for a smaller choice.
            return;
        }
        if (!TQELMail::EnvoyerMAPI(FDestinaireMail, TEditionsSyntheseDsn::SujetMail,
                                   TEditionsSyntheseDsn::TexteMail(Choix(), editions), &fichiers))
            QelMessageDlg::Afficher(MessageEnvoiEchoue, mtError, mbOK, 0, 0, this);
    });
}

// Runs a button's work and turns its errors into a message box, so that no standard exception
// leaves the slot. EAbort is caught first because it stands for a silent stop.
void TFormEditionSyntheseDsn::Executer(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK, 0, 0, this);
    }
}
