/*
 * Produces the reports about a single DSN: its control results, a summary of its records, its
 * payments to organisms and its declared fees. Each one starts by loading the DSN's header, which
 * raises when the id is unknown, then fills a document and writes it as the last step. The control
 * results and the summary read whole records through LireParDsn, whereas payments and fees run SQL
 * built with TAliasSqlDsn and read its cells by position. The summary also consults TDeclares,
 * which takes from the file generator's block tree the ids that the DSN really declares.
 */
#include "dsn/bridge/standin/editions/EditionsDsn.h"

#include "dsn/bridge/standin/donnees/LignesDsn.h"
#include "dsn/bridge/standin/editions/PeriodeEdition.h"
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"
#include "dsn/bridge/standin/fichier/StructureFichierDsn.h"

#include <QSet>

namespace {

using namespace LignesEdition;

// Goes through a short-lived alias to reuse its check, which raises std::logic_error for a class
// without a table; the alias text "t" plays no part. The reference stays usable after the alias is
// gone because the alias only refers to the table and does not own it.
const TTableDsn& Table(QStringView Classe)
{
    return TAliasSqlDsn(Classe, u"t").Table();
}

// The DSN's header, raised when it is not stored.
std::shared_ptr<TEntiteNet> Dsn(TAccesDonneesDsn& Acces, qint64 DsnId)
{
    std::shared_ptr<TEntiteNet> dsn = Acces.Recup(Table(u"Dsn"), DsnId);
    // Callers dereference the result straight away, so a missing DSN has to stop here.
    if (!dsn)
        throw EExceptionNet(QStringLiteral("System.InvalidOperationException"),
                            QStringLiteral("Aucune DSN d'id %1.").arg(DsnId));
    return dsn;
}

// The month is cut to six characters before formatting, so "20240301" is shown as "03/2024" and
// not as a full date.
void ParametresDsn(TDocumentEdition& Document, const TEntiteNet& Dsn)
{
    Document.AjouterParametre(QStringLiteral("DSN"), Dsn.Valeur(u"Id").toString());
    Document.AjouterParametre(QStringLiteral("Mois"),
                              TDocumentEdition::Date(Dsn.Valeur(u"DateMois").toString().left(6)));
    Document.AjouterParametre(QStringLiteral("Nature"), Dsn.Valeur(u"Nature").toString());
}

// What a record holds, property by property: its own values, not its ids,
// and an amount's visible value rather than its two sources.
QString Description(const TEntiteNet& E)
{
    QStringList valeurs;
    const TClasseProxyDsn& classe = E.Classe();
    // The index serves both the property list and the record's values, so the text follows the
    // order in which the class lists its properties.
    for (std::size_t i = 0; i < classe.Proprietes.size(); ++i) {
        const TProprieteProxyDsn& p = classe.Proprietes[i];
        const QString nom = p.Nom();
        // The choice goes by the end of the name. "Id" itself and "VersementId" are skipped as
        // ids, and MontantSaisi and MontantCalc are skipped while a property named Montant is
        // kept.
        if (p.Type == TTypePontDsn::Objet || nom.endsWith(u"Id") || nom.endsWith(u"Calc") || nom.endsWith(u"Saisi"))
            continue;
        const QVariant v = E.Valeur(i);
        QString texte;
        // Amounts and Booleans always give text, "0.00" or "non" at the least, so they are always
        // listed. Only the other types can come out empty and be left out below.
        switch (p.Type) {
        case TTypePontDsn::Double: texte = TDocumentEdition::Montant(v.toDouble()); break;
        case TTypePontDsn::Boolean: texte = v.toBool() ? QStringLiteral("oui") : QStringLiteral("non"); break;
        default: texte = v.toString(); break;
        }
        if (!texte.isEmpty())
            valeurs.append(nom + QStringLiteral(" : ") + texte);
    }
    return valeurs.join(QStringLiteral(" ; "));
}

// What the DSN's file declares, by class: the records its blocks are
// written from (the generation's own tree), so that a report counts what
// the file declares and nothing the user left out. A record of a class the
// file writes no block of is judged on its own row.
class TDeclares
{
public:
    TDeclares(TAccesDonneesDsn& Acces, const TEntiteNet& Dsn)
    {
        // The tree is built and walked once, here, and Declare then only looks ids up. When
        // building it raises an EExceptionNet, the set is emptied so that all records are judged
        // by the same rule; other exceptions pass through to the report.
        try {
            Parcourir(TGenerateurFichierDsn(Acces).Blocs(Dsn, false).Racine);
        } catch (const EExceptionNet&) {
            // A DSN with no file (its establishment gone): each row alone.
            FIds.clear();
        }
    }

    // When the tree holds blocks of the record's class, its id must be among theirs. With ids 4
    // and 9 noted for Prime, a Prime of id 7 is not declared even if its own row is not excluded,
    // for instance because something above it was left out. A class with no ids noted, or with no
    // Id property, falls back on the row's own flags.
    bool Declare(const TEntiteNet& E) const
    {
        const auto ids = FIds.constFind(QString::fromLatin1(E.Classe().Nom));
        if (ids == FIds.cend() || !E.Classe().Trouver(u"Id"))
            return LignesDsn::Declaree(E);
        return ids->contains(E.Valeur(u"Id").value<qint64>());
    }

private:
    // Notes the block's record, then goes down into its children whether or not the block itself
    // added anything, so a block without a class does not hide those below it. Several blocks
    // written from one record leave a single id.
    void Parcourir(const TBlocControle& Bloc)
    {
        const TBlocFichierDsn* structure = StructureFichierDsn::Bloc(Bloc.Bloc);
        // A contract's changes name the contract, not their own rows.
        if (structure && !structure->Classe.isEmpty() && Bloc.Bloc != u"S21.G00.41")
            FIds[structure->Classe].insert(Bloc.CibleId);
        for (const TBlocControle& e : Bloc.Enfants)
            Parcourir(e);
    }

    // Ids by class name. A class gets its entry together with its first id, so an entry is never
    // empty and a missing one means that no block of that class was noted.
    QHash<QString, QSet<qint64>> FIds;
};

// Ties a heading to the class whose records fill it. Entries and exits read the same class,
// DeclarationContrat, and differ only in the date that is tested.
struct TSectionSynthese
{
    const char16_t* Titre;
    const char16_t* Classe;
    // For the entries and exits: the contract date that must fall in the
    // DSN's month.
    const char16_t* DateDuMois = nullptr;
};

// In the order of the fifteen flags.
const TSectionSynthese SectionsSynthese[15] = {
    {u"Versements individuels", u"Versement"},
    {u"Rémunérations", u"Remuneration"},
    {u"Éléments de revenu net", u"EltRevenuNet"},
    {u"Primes, gratifications et indemnités", u"Prime"},
    {u"Activités", u"Activite"},
    {u"Autres éléments de revenu brut", u"RevenuBrut"},
    {u"Bases assujetties", u"BaseAssujettie"},
    {u"Composants de base assujettie", u"CpltBaseAssujettie"},
    {u"Cotisations individuelles", u"CotisationProportionnelle"},
    {u"Arrêts de travail", u"DeclarationArretTravail"},
    {u"Autres suspensions du contrat", u"DeclarationSuspensionTravail"},
    {u"Entrées", u"DeclarationContrat", u"DateDeb"},
    {u"Sorties", u"DeclarationContrat", u"DateFin"},
    {u"Changements individuels", u"DeclarationModifSalarie"},
    {u"Changements de contrat", u"ListeDeclarationModifContrat"},
};

} // namespace

void TEditionsDsn::Erreurs(TServiceEditionDsn& Service, qint64 DsnId, const QString& Fichier, const QString& Filtres)
{
    TAccesDonneesDsn& acces = Service.Acces();
    TDocumentEdition document(QStringLiteral("Erreurs de la DSN"));
    ParametresDsn(document, *Dsn(acces, DsnId));
    // Filtres lists the results to keep as segment=id pairs separated by semicolons, and spaces
    // around a pair are ignored: "A=12; B=7" keeps two targets. An empty text leaves the set
    // empty, which means no filter.
    QSet<QString> retenus;
    for (const QString& f : Filtres.split(u';', Qt::SkipEmptyParts))
        retenus.insert(f.trimmed());
    // The position in this array is the value of TypeMsg, so the order must not change. A type
    // outside 0 to 2 is printed as its number.
    const QString libelles[] = {QStringLiteral("Erreur"), QStringLiteral("Avertissement"),
                                QStringLiteral("Information")};
    TSectionEdition& s = document.AjouterSection(QStringLiteral("Résultats du contrôle"),
                                                 {QStringLiteral("Type"), QStringLiteral("Rubrique"),
                                                  QStringLiteral("Enregistrement"), QStringLiteral("Message")});
    for (const auto& r : acces.LireParDsn(Table(u"ResultatCtrl"), DsnId)) {
        const QString segment = r->Valeur(u"Segment").toString();
        const QString cible = QString::number(r->Valeur(u"CibleId").value<qint64>());
        // The key is rebuilt from the record in exactly the form of the filter, with the id in
        // plain decimal, since the comparison is on the whole text.
        if (!retenus.isEmpty() && !retenus.contains(segment + u'=' + cible))
            continue;
        const int type = r->Valeur(u"TypeMsg").toInt();
        s.Lignes.append({type >= 0 && type < 3 ? libelles[type] : QString::number(type), segment, cible,
                         r->Valeur(u"Msg").toString()});
    }
    document.Ecrire(Fichier);
}

// The flags and SectionsSynthese share one index, so flag 0 governs the first entry of that table
// and flag 14 the last. Reordering either side alone would print sections the caller did not ask
// for.
void TEditionsDsn::Synthese(TServiceEditionDsn& Service, qint64 DsnId, const QString& Fichier,
                            const std::array<bool, 15>& Sections)
{
    TAccesDonneesDsn& acces = Service.Acces();
    const std::shared_ptr<TEntiteNet> dsn = Dsn(acces, DsnId);
    const QString mois = dsn->Valeur(u"DateMois").toString().left(6);
    TDocumentEdition document(QStringLiteral("Synthèse de la DSN"));
    ParametresDsn(document, *dsn);
    // Built once before the loop, because it goes through the DSN's whole block tree.
    const TDeclares declares(acces, *dsn);
    for (std::size_t i = 0; i < Sections.size(); ++i) {
        // A section not asked for is missing altogether, while one asked for that finds no record
        // still shows its heading.
        if (!Sections[i])
            continue;
        const TSectionSynthese& section = SectionsSynthese[i];
        TSectionEdition& s = document.AjouterSection(QString::fromUtf16(section.Titre),
                                                     {QStringLiteral("N°"), QStringLiteral("Valeurs")});
        for (const auto& e : acces.LireParDsn(Table(section.Classe), DsnId)) {
            // The dates are compared as text by their first six characters. For a DSN of "202403",
            // a contract starting on "20240315" is an entry of the month and one starting on
            // "20240401" is not.
            if (section.DateDuMois && !e->Valeur(QStringView(section.DateDuMois)).toString().startsWith(mois))
                continue;
            if (!declares.Declare(*e))
                continue;
            // The number is taken from the rows already kept, so it runs from 1 without gaps
            // whatever the two tests above passed over.
            s.Lignes.append({QString::number(s.Lignes.size() + 1), Description(*e)});
        }
    }
    document.Ecrire(Fichier);
}

// Lists the payments to organisms, then the components those payments are made of. Both queries
// share the aliases and the filter, so they cover the same set of payments.
void TEditionsDsn::Paiements(TServiceEditionDsn& Service, qint64 DsnId, const QString& Fichier)
{
    TAccesDonneesDsn& acces = Service.Acces();
    TDocumentEdition document(QStringLiteral("Avis de paiement aux organismes"));
    ParametresDsn(document, *Dsn(acces, DsnId));
    const TAliasSqlDsn dc(u"DeclarationCaisse", u"dc"), vo(u"VersementOps", u"vo"), cv(u"ComposantVersement", u"cv");
    const QString depuis = QStringLiteral(" FROM ") + vo.De() + QStringLiteral(" JOIN ") + dc.De()
        + QStringLiteral(" ON ") + dc[u"Id"] + QStringLiteral(" = ") + vo[u"DeclarationCaisseId"];
    // Refers to dc and vo, so a query that uses it must join both under these aliases. Because the
    // exclusion is tested on the payment, a component of an excluded payment disappears along with
    // it.
    const TRequeteDsn filtre = QStringLiteral(" WHERE ") + dc[u"DsnId"] + QStringLiteral(" = ")
        + TRequeteDsn::Valeur(DsnId) + QStringLiteral(" AND ") + vo.Faux(u"Exclure");
    QList<QStringList> paiements;
    // Nine cells come back and eight are shown: the period's two dates, at 6 and 7, are joined
    // into one cell, and the amount moves from 8 to 7. Rows are sorted by the organism's label,
    // then by payment id.
    for (const QStringList& l : acces.Lignes(
             TBaseDsnStockage::Dossier,
             QStringLiteral("SELECT ") + dc[u"Libelle"] + QStringLiteral(", ") + dc[u"OpsId"] + QStringLiteral(", ")
                 + dc[u"TypeCaisse"] + QStringLiteral(", ") + vo[u"Entite"] + QStringLiteral(", ") + vo[u"ModePaiment"]
                 + QStringLiteral(", ") + vo[u"DatePaiment"] + QStringLiteral(", ") + vo[u"DateDeb"]
                 + QStringLiteral(", ") + vo[u"DateFin"] + QStringLiteral(", ") + vo.Visible(u"Montant") + depuis
                 + filtre + QStringLiteral(" ORDER BY ") + dc[u"Libelle"] + QStringLiteral(", ") + vo[u"Id"]))
        paiements.append({l[0], l[1], l[2], l[3], l[4], TDocumentEdition::Date(l[5]),
                          TDocumentEdition::Date(l[6]) + QStringLiteral(" - ") + TDocumentEdition::Date(l[7]), l[8]});
    SectionMontants(document, QStringLiteral("Paiements"),
                    {QStringLiteral("Organisme"), QStringLiteral("Identifiant"), QStringLiteral("Type"),
                     QStringLiteral("Entité"), QStringLiteral("Mode"), QStringLiteral("Date de paiement"),
                     QStringLiteral("Période"), QStringLiteral("Montant")},
                    paiements, 7);
    // Starts from the component and goes up through its payment to the organism, the reverse of a
    // walk from the DSN down, so a payment without components adds no row here. The five columns
    // already match the headers and need no reshaping.
    QList<QStringList> composants =
        acces.Lignes(TBaseDsnStockage::Dossier,
                     QStringLiteral("SELECT ") + dc[u"Libelle"] + QStringLiteral(", ") + cv[u"CodeAff"]
                         + QStringLiteral(", ") + cv[u"TypePop"] + QStringLiteral(", ") + cv[u"PerAffectation"]
                         + QStringLiteral(", ") + cv.Visible(u"Montant") + QStringLiteral(" FROM ") + cv.De()
                         + QStringLiteral(" JOIN ") + vo.De() + QStringLiteral(" ON ") + vo[u"Id"]
                         + QStringLiteral(" = ") + cv[u"VersementOpsId"] + QStringLiteral(" JOIN ") + dc.De()
                         + QStringLiteral(" ON ") + dc[u"Id"] + QStringLiteral(" = ") + vo[u"DeclarationCaisseId"]
                         + filtre + QStringLiteral(" ORDER BY ") + dc[u"Libelle"] + QStringLiteral(", ") + cv[u"Id"]);
    SectionMontants(document, QStringLiteral("Composants des paiements"),
                    {QStringLiteral("Organisme"), QStringLiteral("Affectation"), QStringLiteral("Population"),
                     QStringLiteral("Période d'affectation"), QStringLiteral("Montant")},
                    composants, 4);
    document.Ecrire(Fichier);
}

// Gives one row per fee, with the beneficiary repeated on each: three fees for one beneficiary
// make three rows, and a beneficiary without a fee does not appear, because the join is an inner
// one.
void TEditionsDsn::Honoraires(TServiceEditionDsn& Service, qint64 DsnId, const QString& Fichier)
{
    TAccesDonneesDsn& acces = Service.Acces();
    TDocumentEdition document(QStringLiteral("Honoraires déclarés"));
    ParametresDsn(document, *Dsn(acces, DsnId));
    const TAliasSqlDsn bh(u"BeneficiaireHonoraire", u"bh"), h(u"Honoraire", u"h");
    QList<QStringList> lignes;
    for (const QStringList& l : acces.Lignes(
             TBaseDsnStockage::Dossier,
             QStringLiteral("SELECT ") + bh[u"RaisonSociale"] + QStringLiteral(", ") + bh[u"Nom"] + QStringLiteral(", ")
                 + bh[u"Prenom"] + QStringLiteral(", ") + bh[u"Siren"] + QStringLiteral(", ") + bh[u"Nic"]
                 + QStringLiteral(", ") + h[u"TypeHonoraire"] + QStringLiteral(", ") + h[u"Code"] + QStringLiteral(", ")
                 + h[u"Montant"] + QStringLiteral(" FROM ") + bh.De() + QStringLiteral(" JOIN ") + h.De()
                 + QStringLiteral(" ON ") + h[u"BeneficiaireHonoraireId"] + QStringLiteral(" = ") + bh[u"Id"]
                 + QStringLiteral(" WHERE ") + bh[u"DsnId"] + QStringLiteral(" = ") + TRequeteDsn::Valeur(DsnId)
                 + QStringLiteral(" ORDER BY ") + bh[u"Id"] + QStringLiteral(", ") + h[u"Id"])) {
        // A company is shown by its business name. When that is empty, the family and first names
        // are used instead, through the helper that formats employees, called here with an empty
        // code.
        const QString nom = l[0].isEmpty() ? Salarie(QString(), l[1], l[2]) : l[0];
        // The SIRET is the SIREN followed by the NIC, so the two cells are joined with nothing
        // between them. The amount is one stored column here, with no entered and produced pair to
        // choose from.
        lignes.append({nom, l[3] + l[4], l[5], l[6], l[7]});
    }
    SectionMontants(document, QStringLiteral("Honoraires"),
                    {QStringLiteral("Bénéficiaire"), QStringLiteral("SIRET"), QStringLiteral("Type"),
                     QStringLiteral("Code"), QStringLiteral("Montant")},
                    lignes, 4);
    document.Ecrire(Fichier);
}
