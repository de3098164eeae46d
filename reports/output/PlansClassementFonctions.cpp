/*
 * Merges the reference plans with the firm's overrides into one editable list, then writes the
 * differences back. Charger indexes the overrides by upper-case code and lays them over the
 * reference rows; the lines are then edited through Lignes, and Enregistrer compares each with the
 * reference mask kept beside it to choose between deleting, updating, inserting and leaving alone.
 * Enregistrer works from the lines in memory, so on an empty list it writes nothing.
 */
#include "reports/output/PlansClassementFonctions.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "reports/output/PlanClassement.h"
#include "ui/stringgrids/QELStringGrid.h"

#include <QHash>

namespace {

// Written as an empty text, never NULL: the columns hold text.
QString Texte(const QString& Valeur)
{
    // Enregistrer passes a null QString for a mask equal to its reference, so this case does
    // occur.
    return Valeur.isNull() ? QStringLiteral("") : Valeur;
}

// Parameters are matched by name, not position, so one helper serves the DELETE, which has only
// CODE, as well as the UPDATE and the INSERT, whose orders differ.
std::unique_ptr<TQELQuery> Preparer(TQELDataBase* Base, const QString& Requete, const TLigneFonction& Ligne,
                                    const QString& Masque)
{
    auto q = QELBdd::CreerRequete(Base, Requete, false);
    for (TParam& p : q->Params()) {
        if (p.Name.compare(QStringLiteral("CODE"), Qt::CaseInsensitive) == 0)
            p.SetAsString(Ligne.Code);
        else if (p.Name.compare(QStringLiteral("MASQUE"), Qt::CaseInsensitive) == 0)
            p.SetAsString(Texte(Masque));
        else if (p.Name.compare(QStringLiteral("LIBELLE"), Qt::CaseInsensitive) == 0)
            // The label is the reference row's: the override keeps none.
            p.SetAsString(QStringLiteral(""));
        else if (p.Name.compare(QStringLiteral("PLAN"), Qt::CaseInsensitive) == 0)
            p.SetAsString(Texte(Ligne.Plan));
        else if (p.Name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) {
            p.DataType = ftLargeint;
            p.Value = Ligne.KemogedId;
        }
    }
    return q;
}

} // namespace

void TPlansClassementFonctions::Charger(TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud)
{
    // Cleared before the base is tested, so an absent reference base leaves an empty list and not
    // the previous lines.
    FLignes.clear();
    if (!BaseCPaie)
        return;
    struct TOverride
    {
        QString Masque;
        qint64 Id;
        QString Plan;
    };
    QHash<QString, TOverride> overrides;
    if (BaseZovivivazud) {
        auto q = QELBdd::CreerRequete(
            BaseZovivivazud,
            QStringLiteral("SELECT PLANC_CODE, PLANC_MASQUE, KEMOGED_ID, KEMOGED_CH FROM PLAN_CLASSEMENT"), true);
        for (q->First(); !q->Eof(); q->Next()) {
            TField* id = q->FieldByName(QStringLiteral("KEMOGED_ID"));
            // The base's key ignores case.
            overrides.insert(q->FieldByName(QStringLiteral("PLANC_CODE"))->AsString().toUpper(),
                             {q->FieldByName(QStringLiteral("PLANC_MASQUE"))->AsString(),
                              id->IsNull() ? -1 : id->AsLargeInt(),
                              q->FieldByName(QStringLiteral("KEMOGED_CH"))->AsString()});
        }
    }
    auto q = QELBdd::CreerRequete(
        BaseCPaie,
        QStringLiteral("SELECT PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE FROM PLAN_CLASSEMENT ORDER BY PLANC_CODE"),
        true);
    // The reference rows drive the list: an override whose code has no reference row gives no
    // line, and Enregistrer then leaves it untouched.
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneFonction ligne;
        ligne.Code = q->FieldByName(QStringLiteral("PLANC_CODE"))->AsString();
        ligne.Libelle = q->FieldByName(QStringLiteral("PLANC_LIBELLE"))->AsString();
        ligne.MasqueReference = q->FieldByName(QStringLiteral("PLANC_MASQUE"))->AsString();
        ligne.Masque = ligne.MasqueReference;
        const auto it = overrides.constFind(ligne.Code.toUpper());
        if (it != overrides.constEnd()) {
            // An empty override mask means the reference mask still applies: a row with no mask
            // and node 42 shows the reference mask with node 42.
            if (!it->Masque.isEmpty())
                ligne.Masque = it->Masque;
            ligne.KemogedId = it->Id;
            ligne.Plan = it->Plan;
        }
        FLignes.push_back(ligne);
    }
}

void TPlansClassementFonctions::Enregistrer(TQELDataBase* BaseZovivivazud) const
{
    if (!BaseZovivivazud)
        return;
    for (const TLigneFonction& ligne : FLignes) {
        // A mask equal to its reference is stored empty, so later changes to the reference still
        // reach the firm. A mask the user has emptied is stored the same way and comes back as the
        // reference at the next Charger.
        const QString masque = ligne.Masque == ligne.MasqueReference ? QString() : ligne.Masque;
        const bool existe = TPlanClassement::Lire(BaseZovivivazud, ligne.Code).has_value();
        // All three must be at rest before the row goes. With mask and reference both "A", no path
        // and -1, an existing row is deleted; with node 42 instead, a row is written with an empty
        // mask.
        if (masque.isEmpty() && ligne.Plan.isEmpty() && ligne.KemogedId == -1) {
            if (existe)
                Preparer(BaseZovivivazud, QStringLiteral("DELETE FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"), ligne,
                         masque)
                    ->ExecSQL();
            continue;
        }
        const QString requete = existe
            ? QStringLiteral("UPDATE PLAN_CLASSEMENT SET PLANC_LIBELLE = :LIBELLE, KEMOGED_CH = :PLAN, "
                             "PLANC_MASQUE = :MASQUE, KEMOGED_ID = :ID WHERE PLANC_CODE = :CODE")
            : QStringLiteral("INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, KEMOGED_CH, PLANC_MASQUE, "
                             "KEMOGED_ID) VALUES (:CODE, :LIBELLE, :PLAN, :MASQUE, :ID)");
        Preparer(BaseZovivivazud, requete, ligne, masque)->ExecSQL();
    }
}

bool TPlansClassementFonctions::Visible(const TLigneFonction& Ligne, const QString& Recherche, TAffichage Affichage)
{
    // The display choice and the search must both let the line through; afToutes passes both tests
    // here.
    if (Affichage == TAffichage::afAvecPlan && !Ligne.AvecPlan())
        return false;
    if (Affichage == TAffichage::afSansPlan && Ligne.AvecPlan())
        return false;
    if (Recherche.isEmpty())
        return true;
    const QRegularExpression motif = TQELStringGrid::ExpressionRecherche(Recherche);
    return motif.match(Ligne.Code).hasMatch() || motif.match(Ligne.Libelle).hasMatch();
}

QString TPlansClassementFonctions::MasqueReference(TQELDataBase* BaseCPaie, const QString& Code)
{
    const auto ligne = TPlanClassement::Lire(BaseCPaie, Code);
    return ligne ? ligne->Masque : QString();
}
