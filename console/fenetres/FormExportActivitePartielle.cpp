/*
 * Lets the user pick an establishment and a month, computes the partial-activity lines behind a
 * wait window and passes them to the DSN facade. AfficherFeuille keeps the call's context in
 * members and fills both lists before the modal loop starts, and the OK click works from those
 * members, so it depends on AfficherFeuille having run first. The OK click does not close the
 * window, which leaves it ready for another month. A second, independent window turns nested nodes
 * into a tree: it is filled completely, then shown.
 */
#include "console/fenetres/FormExportActivitePartielle.h"

#include "console/gestion/ActivitePartielle.h"
#include "console/gestion/BasesGestion.h"
#include "foundation/files/QELChemin.h"
#include "foundation/log/QelAttente.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormExportActivitePartielle::TFormExportActivitePartielle(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormExportActivitePartielle"));
    setWindowTitle(QStringLiteral("Export activité partielle"));
    auto* disposition = new QVBoxLayout(this);
    auto* etab = new QGroupBox(QStringLiteral("Etablissement "), this);
    auto* le = new QVBoxLayout(etab);
    ComboBoxEtab = new QComboBox(etab);
    ComboBoxEtab->setObjectName(QStringLiteral("ComboBoxEtab"));
    le->addWidget(ComboBoxEtab);
    disposition->addWidget(etab);
    auto* periode = new QGroupBox(QStringLiteral("Période "), this);
    auto* lp = new QVBoxLayout(periode);
    ComboBoxPeriode = new QComboBox(periode);
    ComboBoxPeriode->setObjectName(QStringLiteral("ComboBoxPeriode"));
    lp->addWidget(ComboBoxPeriode);
    disposition->addWidget(periode);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    BitBtnOK = new QPushButton(QStringLiteral("&OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);
    BitBtnFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    BitBtnFermer->setObjectName(QStringLiteral("BitBtnFermer"));
    boutons->addWidget(BitBtnOK);
    boutons->addWidget(BitBtnFermer);
    disposition->addLayout(boutons);
    connect(BitBtnOK, &QPushButton::clicked, this, &TFormExportActivitePartielle::BitBtnOKClick);
    connect(BitBtnFermer, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormExportActivitePartielle::AfficherFeuille(const QString& CodeDossier, const QString& Periode, int AdrId,
                                                  int MillesimeEnCours)
{
    // Resolves the code into open bases and a DSN schema, then forwards to the overload below,
    // which does the work. The common base is checked first because commune->Base() is
    // dereferenced in the call.
    TServeurQELPaie& serveur = ObtenirServeurQELPaie();
    TQELPaieDatabase* commune = serveur.BaseCPaieQEL();
    if (!commune)
        throw EQELException(QStringLiteral("TFormExportActivitePartielle.AfficherFeuille"),
                            QStringLiteral("Les bases communes ne sont pas ouvertes."));
    return AfficherFeuille(qelgestion::BaseDossier(CodeDossier).Base(), commune->Base(),
                           serveur.GetSchemaDsn(CodeDossier), CodeDossier, Periode, AdrId, MillesimeEnCours);
}

int TFormExportActivitePartielle::AfficherFeuille(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie,
                                                  const QString& SchemaDsn, const QString& CodeDossier,
                                                  const QString& Periode, int AdrId, int MillesimeEnCours)
{
    // These values are only stored here; the OK click uses them later, from inside exec(). Both
    // base pointers must therefore stay valid until the window is closed.
    FBaseDossier = BaseDossier;
    FBaseCPaie = BaseCPaie;
    FSchemaDsn = SchemaDsn;
    FCodeDossier = CodeDossier;
    FPeriode = Periode;
    FAdrId = AdrId;
    FMillesimeEnCours = MillesimeEnCours;
    const QList<TEtablissementActivite> etablissements = TCalculActivitePartielle::Etablissements(FBaseDossier);
    // An empty file is refused before the lists are touched, so past this point the establishment
    // list has at least one entry and index 0 below exists.
    if (etablissements.isEmpty()) {
        QelMessageDlg::Afficher(MessageAucunEtablissement, mtWarning, mbOK);
        return QDialog::Rejected;
    }
    ComboBoxPeriode->clear();
    ComboBoxPeriode->addItems(TCalculActivitePartielle::NomsMois);
    // No month is preselected: index -1 becomes month 0 in the OK click, which refuses it, so the
    // user has to make a deliberate choice.
    ComboBoxPeriode->setCurrentIndex(-1);
    ComboBoxEtab->clear();
    for (const TEtablissementActivite& e : etablissements)
        ComboBoxEtab->addItem(QStringLiteral("%1 - %2").arg(e.Matricule, e.Nom));
    ComboBoxEtab->setCurrentIndex(0);
    if (SurAffichage) {
        SurAffichage(*this);
        return QDialog::Accepted;
    }
    return exec();
}

void TFormExportActivitePartielle::BitBtnOKClick()
{
    // Without a month the computation has nothing to work on.
    const int mois = ComboBoxPeriode->currentIndex() + 1;
    // The list position gives the month number: index 2, the third name, is month 3, while no
    // selection gives 0 and is stopped here.
    if (mois < 1 || mois > 12) {
        QelMessageDlg::Afficher(MessageAucunMois, mtWarning, mbOK);
        return;
    }
    const QString texteEtab = ComboBoxEtab->currentText();
    // The entry was built as "matricule - name", so the code is what precedes the first separator:
    // "0001 - Siège - Nord" gives "0001". Changing the format in AfficherFeuille means changing
    // this split too.
    const qsizetype tiret = texteEtab.indexOf(QLatin1String(" - "));
    const QString codeEtab = tiret < 0 ? texteEtab : texteEtab.left(tiret);
    const QString bureau = Bureau ? Bureau() : QELChemin::CheminBureau();
    TResultatActivitePartielle r;
    // Cleared before the run so that a cancelled computation does not leave the flag of an earlier
    // one behind.
    FAuMoins1Bulletin = false;
    TOptionsAttente options;
    try {
        // The lambda fills r by reference and r is read right after the call, so the work has to
        // be finished when Executer returns.
        QelAttente::Executer(options, [&](IProgressionAttente& Progression) {
            r = TCalculActivitePartielle::Calculer(FBaseDossier, FBaseCPaie, FCodeDossier, codeEtab, mois,
                                                   FMillesimeEnCours, bureau, &Progression);
        });
    } catch (const EAbort&) {
        // EAbort ends the click silently and leaves the window open with its choices; other
        // exceptions are not caught here.
        return;
    }
    FNomFichier = r.NomFichier;
    FAuMoins1Bulletin = r.AuMoins1Bulletin;
    // The question is asked only when no line came out. The flag selects its wording: payslips
    // exist but none gives the arrangement, or there is no payslip at all. Any answer but Yes
    // stops before the facade is called.
    if (r.Lignes.isEmpty()
        && QelMessageDlg::Afficher(FAuMoins1Bulletin ? QuestionAucunAmenagement : QuestionAucunBulletin, mtConfirmation,
                                   TMsgDlgButtons(mbYes) | mbNo)
            != mrYes)
        return;
    // Reached with an empty list too, when the user agreed to go on without computed lines.
    TGestionDsnCom::GetInstance().AfficherActivitePartielle(r.Lignes, FNomFichier, FSchemaDsn, FCodeDossier, FPeriode,
                                                         FAdrId);
}

// ---- Tree viewer ----------------------------------------------------------------

TFormArborescence::TFormArborescence(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormArborescence"));
    auto* disposition = new QVBoxLayout(this);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    disposition->addWidget(TreeView, 1);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    BitBtnOk = new QPushButton(QStringLiteral("&Ok"), this);
    BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
    BitBtnOk->setDefault(true);
    boutons->addWidget(BitBtnOk);
    disposition->addLayout(boutons);
    connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
}

// Rebuilds the whole tree from the nodes, depth first, keeping the order of the lists; clearing
// first means a second call replaces the content instead of adding to it.
void TFormArborescence::Remplir(const QList<TNoeudArborescence>& Arborescence, const QList<QIcon>& Images)
{
    TreeView->clear();
    // Held in a named std::function because the lambda has to call itself for the children; the
    // reference capture is fine since it is only used inside this method.
    const std::function<void(QTreeWidgetItem*, const TNoeudArborescence&)> ajouter =
        [&](QTreeWidgetItem* Parent, const TNoeudArborescence& Noeud) {
            // The item's constructor inserts it: under its parent item, or at the top level of the
            // tree when Parent is null.
            auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(TreeView);
            item->setText(0, Noeud.Texte);
            // An index outside the list, such as -1 or 5 with five images, simply gives an item
            // without an icon.
            if (Noeud.Image >= 0 && Noeud.Image < Images.size())
                item->setIcon(0, Images[Noeud.Image]);
            // The raw index is kept on the item even when it matched no icon.
            item->setData(0, Qt::UserRole, Noeud.Image);
            for (const TNoeudArborescence& e : Noeud.Enfants)
                ajouter(item, e);
        };
    for (const TNoeudArborescence& n : Arborescence)
        ajouter(nullptr, n);
    // Done last, since it expands only the items already in the tree.
    TreeView->expandAll();
}

int TFormArborescence::AfficherFeuille(const QList<TNoeudArborescence>& Arborescence, const QList<QIcon>& Images,
                                       const QString& Titre, QWidget* Parent)
{
    // The viewer lives on the stack, so it is destroyed with its items as soon as the modal loop
    // ends.
    TFormArborescence f(Parent);
    f.setWindowTitle(Titre);
    f.Remplir(Arborescence, Images);
    return f.exec();
}
