/*
 * Executer runs the whole command: it lists the establishments, takes the ticked ids, settles the
 * classification node, downloads under a wait dialog, then shows the report. Telecharger turns
 * each ticked id into an establishment node holding one plan node, whose children are file names
 * or a single message. The picker and the display can be replaced by registered functions, kept in
 * two statics that last as long as the program; while one is empty, the built-in form is used.
 * Database reads and questions to the user come before the worker starts, and the display comes
 * after it ends.
 */
#include "console/fenetres/TelechargementQuenby.h"

#include "clientbridge/wrappers/ZovozIvu.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "console/gestion/BasesGestion.h"
#include "data/datasets/DataSource.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"
#include "ui/fiches/SelectionMultiEnreg.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QIcon>
#include <QPixmap>

namespace {

// Being local to the function, the static is built on first use, so a registration works even
// during another unit's static initialisation.
TTelechargementQuenby::TChoix& choix()
{
    static TTelechargementQuenby::TChoix c;
    return c;
}

TTelechargementQuenby::TAffichage& affichage()
{
    static TTelechargementQuenby::TAffichage a;
    return a;
}

// The aliases Code and Libelle are the field names Etablissements reads back, so both sides must
// change together.
const QString RequeteEtablissements =
    QStringLiteral("select ETAB_ID, ETAB_MATRICULE as Code, ETAB_LIBELLE as Libelle from etablissement");

// The multi-record picker over the file's establishments.
std::optional<QString> ChoisirParDefaut(const QString& CodeDossier)
{
    // Declaration order matters: the picker points to the source and the source to the query's
    // data set, so they must be destroyed in the reverse order.
    auto requete = qelgestion::BaseDossier(CodeDossier).CreerQuery(RequeteEtablissements);
    TDataSource source;
    source.SetDataSet(requete.get());
    TSelectionMultiEnreg selection;
    selection.setObjectName(QStringLiteral("SelectionMultiEnregEtab"));
    selection.SetDataSource(&source);
    // Cancelling gives no value, which Executer tells apart from an empty tick list: the first
    // ends silently, the second shows a warning.
    if (!selection.Executer())
        return std::nullopt;
    return selection.Coche();
}

// A node's image number is its index in this list. Unused numbers get an empty icon so that 1, 19
// and 20 fall in their places among 21 entries.
QList<QIcon> Images()
{
    QList<QIcon> images;
    const auto& collection = TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection();
    for (int i = 0; i <= TTelechargementQuenby::ImgPlan; ++i) {
        QString nom;
        if (i == TTelechargementQuenby::ImgEtablissement)
            nom = QStringLiteral("Etablissement");
        else if (i == TTelechargementQuenby::ImgDocument)
            nom = QStringLiteral("Document");
        else if (i == TTelechargementQuenby::ImgPlan)
            nom = QStringLiteral("Informations_du_dossier");
        images << (nom.isEmpty() ? QIcon() : QIcon(QPixmap::fromImage(collection.Image(nom, 16, 16))));
    }
    return images;
}

} // namespace

// Registering an empty function brings back the default picker.
void TTelechargementQuenby::EnregistrerChoix(TChoix Choix)
{
    choix() = std::move(Choix);
}

void TTelechargementQuenby::EnregistrerAffichage(TAffichage Affichage)
{
    affichage() = std::move(Affichage);
}

QList<TEtablissementQuenby> TTelechargementQuenby::Etablissements(const QString& CodeDossier)
{
    auto q = qelgestion::BaseDossier(CodeDossier).CreerQuery(RequeteEtablissements);
    QList<TEtablissementQuenby> r;
    for (q->First(); !q->Eof(); q->Next())
        r.append({q->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger(),
                  q->FieldByName(QStringLiteral("Code"))->AsString(),
                  q->FieldByName(QStringLiteral("Libelle"))->AsString()});
    return r;
}

std::pair<int, QString> TTelechargementQuenby::PlanDeClassement()
{
    auto q = qelgestion::Superviseur().CreerQuery(
        QStringLiteral("SELECT * FROM plan_classement where PLANC_CODE = 'PCDT'"));
    // A row in the supervisor base wins, and the user is then not asked.
    if (!q->IsEmpty())
        return {q->FieldByName(QStringLiteral("KEMOGED_ID"))->AsInteger(),
                q->FieldByName(QStringLiteral("KEMOGED_CH"))->AsString()};
    IOrsaClientCabinet& facade = ObtenirOrsaClientCabinet();
    const auto [cle, valeur] = TZovozIvu::DemanderPlanDeClassement(facade.Collaborateur().Code, facade.MotDePasse(),
                                                                   facade.GetAdresseOrsa(), facade.GetBaseOrsa());
    return {QELChaine::ConvertirEnEntier(cle), valeur};
}

QList<TNoeudArborescence> TTelechargementQuenby::Telecharger(IOrsaClientCabinet& Facade, const QString& CodeDossier,
                                                             const QList<TEtablissementQuenby>& Etablissements,
                                                             const QString& Coches, int PlanId,
                                                             const QString& PlanLibelle)
{
    QList<TNoeudArborescence> noeuds;
    QString reste = Coches;
    // The loop ends because each extraction shortens the remaining text. With "12;;15;" the blank
    // element is skipped and two nodes come out, in ticked order.
    while (!reste.isEmpty()) {
        const QString texte = QELChaine::ExtraireEltSyntaxical(reste, u';').trimmed();
        if (texte.isEmpty())
            continue;
        // Text that is no number becomes 0; when no establishment has the id, the node's title
        // shows the raw text instead of code and label.
        const int id = texte.toInt();
        const TEtablissementQuenby* etab = nullptr;
        for (const TEtablissementQuenby& e : Etablissements)
            if (e.Id == id)
                etab = &e;
        TNoeudArborescence noeud{QStringLiteral("Etablissement ")
                                     + (etab ? etab->Code + u'-' + etab->Libelle : texte),
                                 ImgEtablissement,
                                 {}};
        TNoeudArborescence plan{PlanLibelle, ImgPlan, {}};
        try {
            // Thrown only to reach the handler below, so an unknown id gets the error line without
            // calling the facade.
            if (!etab)
                throw Exception(QStringLiteral("Id Etablissement inexistant"));
            const QString reponse = Facade.TelechargerDocumentsEtabQuenby(CodeDossier, id, PlanId).trimmed();
            if (reponse.isEmpty())
                plan.Enfants.append({AucunDocument, -1, {}});
            else
                for (const QString& ligne : reponse.split(QStringLiteral("\r\n"))) {
                    // Blank lines give no node: "a.pdf", an empty line and "b.pdf" make two
                    // children.
                    const QString nom = ligne.trimmed();
                    if (!nom.isEmpty())
                        plan.Enfants.append({nom, ImgDocument, {}});
                }
        } catch (...) {
            // One establishment's failure is reported in its place; the
            // others are still fetched.
            plan.Enfants = {{ErreurRecuperation, -1, {}}};
        }
        // The append copies the plan, so its children must be complete by now.
        noeud.Enfants.append(plan);
        noeuds.append(noeud);
    }
    return noeuds;
}

void TTelechargementQuenby::Executer(QWidget* Parent, const QString& CodeDossier)
{
    const QList<TEtablissementQuenby> etabs = Etablissements(CodeDossier);
    const std::optional<QString> coches = choix() ? choix()(etabs) : ChoisirParDefaut(CodeDossier);
    if (!coches)
        return;
    const auto [planId, planLibelle] = PlanDeClassement();
    // The command stops silently only when there is neither a positive id nor a label.
    if (planId <= 0 && planLibelle.isEmpty())
        return;
    if (coches->split(u';', Qt::SkipEmptyParts).isEmpty()) {
        QelMessageDlg::Afficher(MessageAucunEtablissement, mtWarning, mbOK);
        return;
    }
    // The facade found on the GUI thread; the worker only calls it.
    IOrsaClientCabinet& facade = ObtenirOrsaClientCabinet();
    QList<TNoeudArborescence> noeuds;
    // Plain named copies are made because C++17 lambdas cannot capture structured bindings such as
    // planId.
    const QString code = CodeDossier;
    const QString liste = *coches;
    const int id = planId;
    const QString libelle = planLibelle;
    // The node list, the establishments and the facade are captured by reference, which holds only
    // because this call returns after the work is done.
    TFormAttenteSansProgression::ExecuterAttendre(
        [&facade, &noeuds, &etabs, code, liste, id, libelle] {
            noeuds = Telecharger(facade, code, etabs, liste, id, libelle);
        },
        TitreAttente, LibelleAttente);
    if (affichage())
        affichage()(noeuds, TitreCompteRendu);
    else
        TFormArborescence::AfficherFeuille(noeuds, Images(), TitreCompteRendu, Parent);
}
