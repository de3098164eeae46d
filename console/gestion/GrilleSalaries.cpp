/*
 * Builds the employees' grid of a period as one flat list: a heading line for each establishment,
 * then a line for each contract or chain of contracts that follow one another. LireSuivis reads
 * the tracking rows in one statement and sorts them by establishment; Charger walks the
 * establishments and gives each one's rows to TConstructeur, which opens a line or extends the
 * last one. What the rows show on the way decides the images of the heading. Groupe holds the
 * heading's index in the list, so inserting or reordering lines during the build would break it.
 */
#include "console/gestion/GrilleSalaries.h"

#include "console/gestion/BasesGestion.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "foundation/dates/UtilsDate.h"
#include "foundation/runtime/Exception.h"
#include "foundation/text/QELFormater.h"

#include <QDate>
#include <QHash>

using namespace qelgestion;

namespace {

// One row of the statement, read once.
struct TSuivi
{
    int EtabId = 0;
    qint64 CttId = 0;
    QString DateSortie;
    QString MotifFin;
    QString DateEntree;
    // Holds the CTT_ID of the contract that this one continues, 0 when there is none;
    // AjouterEtablissement compares it with the row before.
    qint64 ActPrec = 0;
    qint64 SalId = 0;
    qint64 DsbId = 0;
    QString Code;
    bool Rappele = false;
    QString Nom;
    QString Emploi;
    int BulEtat = 0;
    int CttEtat = 0;
    qint64 BulId = 0;
    QString DateValidation;
    QString DateVirement;
    QString Commentaire;
    bool BulVu = false;
    int NbBul = 0;
    QString BulDateDeb;
    QString BulDateFin;
};

// The statement's rows by establishment, each in the statement's order.
QHash<int, std::vector<TSuivi>> LireSuivis(const QString& CodeDossier, const QString& Periode, TFiltreBulletins Filtre)
{
    // LEFT on the entry date drops contracts that start after the period: for 202403, an entry on
    // 20240315 stays and one on 20240401 goes. Grouping leaves one row per contract. Sorting by
    // SAL_ID and then entry date places an employee's contracts of one establishment side by side,
    // oldest first, and the chaining in AjouterEtablissement depends on that.
    auto q = BaseDossier(CodeDossier)
                 .CreerQuery(
                     QStringLiteral(
                         "select ETAB_ID, c.CTT_ID, CTT_DATE_SORTIE, CTT_MOTIF_FIN,CTT_DATE_ENTREE, CTT_I_ACT_PREC, "
                         "s.SAL_ID, DSB_ID, SAL_TITRE, SAL_MATRICULE as CODE, CTT_B_RAPPELE, "
                         "concat(if(SAL_NOM_USAGE <> \"\", SAL_NOM_USAGE, SAL_NOM_NAISSANCE), \" \", SAL_PRENOM) as "
                         "NOM, CTT_LIBELLE_EMPLOI as EMPLOI, DSB_I_BUL_ETAT as BUL_ETAT, CTT_I_ETAT, dsb.BUL_ID, "
                         "DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_VIREMENT, DSB_DATE_BUL_DIFFUSION, "
                         "DSB_MEMO_COMMENTAIRE, DSB_B_BUL_VU, sum(if(dsb.BUL_ID>0,1,0)) as NB_BUL, b.BUL_ID, "
                         "b.BUL_DATE_DEB, b.BUL_DATE_FIN from ((DONNEES_ZOVIVIVAZUD_BULLETIN as dsb join CONTRAT as "
                         "c on dsb.CTT_ID = c.CTT_ID) join SALARIE as s on c.SAL_ID = s.SAL_ID left join BULLETIN as "
                         "b on dsb.BUL_ID = b.BUL_ID) where DSB_PERIODE = :P  AND LEFT(CTT_DATE_ENTREE, 6) <= :P "
                         "group by CTT_ID having BUL_ETAT ")
                         + TGrilleSalaries::Condition(Filtre)
                         + QStringLiteral(" order by ETAB_ID, NOM, SAL_ID, CTT_DATE_ENTREE ASC;"),
                     {{QStringLiteral("P"), Periode}});
    const auto champ = [&](const char* Nom) { return q->FieldByName(QLatin1String(Nom)); };
    TField* etab = champ("ETAB_ID");
    TField* ctt = champ("CTT_ID");
    TField* sortie = champ("CTT_DATE_SORTIE");
    TField* motif = champ("CTT_MOTIF_FIN");
    TField* entree = champ("CTT_DATE_ENTREE");
    TField* actPrec = champ("CTT_I_ACT_PREC");
    TField* sal = champ("SAL_ID");
    TField* dsb = champ("DSB_ID");
    TField* code = champ("CODE");
    TField* rappele = champ("CTT_B_RAPPELE");
    TField* nom = champ("NOM");
    TField* emploi = champ("EMPLOI");
    TField* etat = champ("BUL_ETAT");
    TField* etatCtt = champ("CTT_I_ETAT");
    TField* bul = champ("BUL_ID");
    TField* validation = champ("DSB_DATE_BUL_VALIDATION");
    TField* virement = champ("DSB_DATE_BUL_VIREMENT");
    TField* commentaire = champ("DSB_MEMO_COMMENTAIRE");
    TField* vu = champ("DSB_B_BUL_VU");
    TField* nbBul = champ("NB_BUL");
    TField* debut = champ("BUL_DATE_DEB");
    TField* fin = champ("BUL_DATE_FIN");
    QHash<int, std::vector<TSuivi>> r;
    for (q->First(); !q->Eof(); q->Next()) {
        TSuivi s;
        s.EtabId = etab->AsInteger();
        s.CttId = ctt->AsLargeInt();
        s.DateSortie = sortie->AsString().trimmed();
        s.MotifFin = motif->AsString().trimmed();
        s.DateEntree = entree->AsString().trimmed();
        s.ActPrec = actPrec->AsLargeInt();
        s.SalId = sal->AsLargeInt();
        s.DsbId = dsb->AsLargeInt();
        s.Code = code->AsString();
        s.Rappele = rappele->AsLargeInt() != 0;
        s.Nom = nom->AsString();
        s.Emploi = emploi->AsString();
        s.BulEtat = etat->AsInteger();
        s.CttEtat = etatCtt->AsInteger();
        s.BulId = bul->AsLargeInt();
        s.DateValidation = validation->AsString().trimmed();
        s.DateVirement = virement->AsString().trimmed();
        s.Commentaire = commentaire->AsString();
        s.BulVu = vu->AsLargeInt() != 0;
        s.NbBul = nbBul->AsInteger();
        s.BulDateDeb = debut->AsString().trimmed();
        s.BulDateFin = fin->AsString().trimmed();
        r[s.EtabId].push_back(std::move(s));
    }
    return r;
}

// The payslip's calculation image by state; none for the states between.
int ImageCalcul(const TSuivi& S)
{
    switch (S.BulEtat) {
    case 3: return TGrilleSalaries::ImgErreurCalcul;
    case 4:
    case 5: return TGrilleSalaries::ImgValide;
    // For state 0 the contract's state decides: 20 to 39 shows the update image, while 10 or 40
    // shows the waiting one.
    case 0: return S.CttEtat < 20 || S.CttEtat >= 40 ? TGrilleSalaries::ImgEnAttente : TGrilleSalaries::ImgMiseAJour;
    default: return -1;
    }
}

// The last day of a period "YYYYMM" as "YYYYMMDD".
QString DernierJour(const QString& Periode)
{
    // "202402" gives February 2024, 29 days, hence "20240229". The day has two digits in any
    // month, so it needs no padding. A month such as 13 makes the date invalid and gives an empty
    // text.
    const QDate d(Periode.left(4).toInt(), Periode.mid(4, 2).toInt(), 1);
    return d.isValid() ? Periode.left(6) + QString::number(d.daysInMonth()) : QString();
}

// The loading state of one establishment.
struct TEtatEtablissement
{
    // The starting values are those of an establishment without rows: one row lacking a validation
    // date clears ToutValider, and one row having it clears AucunValide. They reflect only the
    // rows that the payslip filter let through.
    bool ToutValider = true;
    bool UnCalcule = false;
    bool AucunValide = true;
};

class TConstructeur
{
public:
    // The periods are copied but the set of documents is kept by reference, so the caller's set
    // must outlive this object.
    TConstructeur(const QString& Periode, const QString& PeriodeEnCours, const QSet<qint64>& Documents)
        : FPeriode(Periode), FPeriodeEnCours(PeriodeEnCours), FDocuments(Documents)
    { }

    void AjouterEtablissement(int EtabId, const QString& Nic, const QString& Matricule, const QString& Libelle,
                              const std::vector<TSuivi>& Suivis)
    {
        // The heading is remembered by index, not by reference, because the lines added after it
        // may make the vector move its elements.
        const int e = static_cast<int>(R.Lignes.size());
        {
            TLigneGrilleSalaries l;
            l.Etablissement = true;
            l.EtabId = EtabId;
            l.Groupe = e;
            // NIC "00012", code "A1" and label "Siège" give "00012-(A1) Siège"; without a code the
            // brackets go too, leaving "00012- Siège".
            l.Matricule =
                Nic + u'-' + (Matricule.isEmpty() ? QString() : QString(u'(' + Matricule + u')')) + u' ' + Libelle;
            l.ImageMatricule = TGrilleSalaries::ImgEtablissement;
            R.Lignes.push_back(std::move(l));
        }
        TEtatEtablissement etat;
        // A chain continues only under a contract row of the same
        // establishment: never onto the establishment row itself.
        qint64 precedent = -1;
        for (const TSuivi& s : Suivis) {
            // Contracts 12 (previous 0), 15 (previous 12) and 18 (previous 15) make one line: 12
            // opens it, the other two extend it. The test against 0 keeps a contract without a
            // predecessor from being chained.
            if (s.ActPrec == precedent && s.ActPrec != 0)
                Continuer(R.Lignes.back(), s, etat);
            else
                Nouvelle(e, s, etat);
            // back() is the line just opened or extended. The image is only ever set here, so it
            // stays when a later contract of the chain is not calculated.
            if (s.BulEtat == 4 || s.BulEtat == 5)
                R.Lignes.back().ImageVoir = TGrilleSalaries::ImgPrevisualisation;
            // The link is made with the row directly above. If the filter removed the earlier
            // contract, the later one opens a line of its own.
            precedent = s.CttId;
        }
        if (!Suivis.empty()) {
            // The heading is fetched only now, after the last line was added. With one validated
            // contract and another in state 4 without a validation date, it gets all three images:
            // transfer, preview and validate.
            TLigneGrilleSalaries& l = R.Lignes[static_cast<size_t>(e)];
            if (!etat.AucunValide)
                l.ImageVirement = TGrilleSalaries::ImgVirement;
            if (etat.UnCalcule) {
                l.ImageVoir = TGrilleSalaries::ImgPrevisualisation;
                if (!etat.ToutValider)
                    l.ImageValid = TGrilleSalaries::ImgValiderBulletins;
            }
        }
    }

    TGrilleSalariesChargee R;

private:
    QString Debut(const TSuivi& S) const
    {
        return TGrilleSalaries::DateAffichee(S.DateEntree.left(6) == FPeriode ? FPeriode + QStringLiteral("01")
                                                                              : S.DateEntree);
    }
    QString Fin(const TSuivi& S) const
    {
        // The comparison works on "YYYYMM" texts. For 202403, an exit on 20240315 is used as it
        // is; an exit on 20240410, or none, gives the last day of March.
        const bool sortie = !S.DateSortie.isEmpty() && S.DateSortie.left(6) <= FPeriode;
        return TGrilleSalaries::DateAffichee(sortie ? S.DateSortie : DernierJour(FPeriode));
    }
    // "Bulletin du ... au ... comment" and a line break, with the
    // payslip's own dates when the row has one.
    QString Commentaire(const TSuivi& S) const
    {
        const bool bulletin = S.BulId != 0;
        return QStringLiteral("Bulletin du ") + (bulletin ? TGrilleSalaries::DateAffichee(S.BulDateDeb) : Debut(S))
            + QStringLiteral(" au ") + (bulletin ? TGrilleSalaries::DateAffichee(S.BulDateFin) : Fin(S)) + u' '
            + S.Commentaire + QStringLiteral("\r\n");
    }
    // The seen flag and the validation; the flags of the establishment.
    static void Validation(TLigneGrilleSalaries& L, const TSuivi& S, TEtatEtablissement& Etat)
    {
        // Also called for a continued contract: the line takes the seen flag and date of the
        // latest one, while the establishment's flags gather those of all its rows.
        L.BulVu = S.BulVu;
        L.DateValidation = S.DateValidation;
        Etat.ToutValider = Etat.ToutValider && !S.DateValidation.isEmpty();
        Etat.AucunValide = Etat.AucunValide && S.DateValidation.isEmpty();
    }
    void Calcul(TLigneGrilleSalaries& L, const TSuivi& S, int Etablissement)
    {
        L.BulEtat = S.BulEtat;
        L.ImageCalcul = ImageCalcul(S);
        TLigneGrilleSalaries& e = R.Lignes[static_cast<size_t>(Etablissement)];
        // One line to update is enough to mark the heading, so that it shows on the establishment
        // too.
        if (L.ImageCalcul == TGrilleSalaries::ImgMiseAJour && e.ImageCalcul < 0)
            e.ImageCalcul = TGrilleSalaries::ImgMiseAJour;
    }

    void Nouvelle(int Etablissement, const TSuivi& S, TEtatEtablissement& Etat)
    {
        // The reference holds while nothing more is appended to the list; Calcul only reaches the
        // heading by index.
        TLigneGrilleSalaries& l = R.Lignes.emplace_back();
        l.Groupe = Etablissement;
        // The recall image is kept for the open period; another period goes by the dates. For
        // 202403, an entry on 20240310 shows the entry-or-exit image, and an entry in 2023 with an
        // exit in May 2024 the plain present one.
        if (S.Rappele && FPeriodeEnCours == FPeriode)
            l.ImageMatricule = TGrilleSalaries::ImgSalarieSorti;
        else if (S.DateSortie.left(6) != FPeriode && S.DateEntree.left(6) != FPeriode)
            l.ImageMatricule = TGrilleSalaries::ImgSalariePresent;
        else
            l.ImageMatricule = TGrilleSalaries::ImgEntreeSortie;
        l.Matricule = S.Code;
        l.Salarie = S.Nom;
        l.Emploi = S.Emploi;
        Calcul(l, S, Etablissement);
        // State 3 is the calculation error, so it does not count as calculated.
        Etat.UnCalcule = Etat.UnCalcule || S.BulEtat > 3;
        Validation(l, S, Etat);
        l.DateVirement = S.DateVirement;
        if (!S.Commentaire.isEmpty())
            l.Informations = Commentaire(S);
        l.CttId = S.CttId;
        l.BulId = S.BulId;
        l.DsbId = S.DsbId;
        l.SalId = S.SalId;
        l.EtabId = S.EtabId;
        l.NbBul = S.NbBul;
        l.Rappele = S.Rappele;
        // An exit shows when it has both a date and a reason and is not later than the period's
        // month. The flag on the result tells that at least one line has an exit date.
        if (!S.DateSortie.isEmpty() && !S.MotifFin.isEmpty() && S.DateSortie.left(6) <= FPeriode) {
            l.DateSortie = S.DateSortie;
            R.AvecDateSortie = true;
        }
        if (S.DateEntree.left(6) == FPeriode) {
            l.DateEntree = S.DateEntree;
            R.AvecDateEntree = true;
            // The document is looked for only when the contract starts in the period; for older
            // contracts the entry fields keep their defaults.
            const bool document = FDocuments.contains(S.CttId);
            l.ImageDateEntree = document ? TGrilleSalaries::ImgValide : TGrilleSalaries::ImgSablier;
            l.EtatContrat = document ? 1 : 0;
        }
    }

    void Continuer(TLigneGrilleSalaries& L, const TSuivi& S, TEtatEtablissement& Etat)
    {
        // The line keeps the employee and the entry date of the contract that opened it, while the
        // job and contract id pass to this one. Payslips add up: 1 and 2 give 3.
        L.Emploi = S.Emploi;
        L.NbBul += S.NbBul;
        L.CttId = S.CttId;
        if (!S.DateSortie.isEmpty() && !S.MotifFin.isEmpty()) {
            L.DateSortie = S.DateSortie;
            R.AvecDateSortie = true;
        }
        Validation(L, S, Etat);
        if (S.Commentaire.isEmpty())
            return;
        Calcul(L, S, L.Groupe);
        // A comment already ends with a line break, so the extra one leaves a blank line before
        // the text of a further payslip.
        L.Informations += S.BulId != 0 ? QStringLiteral("\r\n") + Commentaire(S) : Commentaire(S);
    }

    QString FPeriode;
    QString FPeriodeEnCours;
    const QSet<qint64>& FDocuments;
};

} // namespace

QString TGrilleSalaries::NomImage(int Image)
{
    switch (Image) {
    case ImgPrevisualisation: return QStringLiteral("Previsualisation_bulletin_pdf");
    case ImgEtablissement: return QStringLiteral("Etablissement");
    case ImgSalariePresent: return QStringLiteral("Salarie_present");
    case ImgErreurCalcul: return QStringLiteral("Erreur_de_calcul");
    case ImgValide: return QStringLiteral("Valide");
    case ImgEnAttente: return QStringLiteral("En_attente");
    case ImgValiderBulletins: return QStringLiteral("Valider_les_bulletins");
    case ImgVirement: return QStringLiteral("Paie\\Virement_salaire_effectue");
    case ImgNoeudMoins: return QStringLiteral("Commun\\Noeud_moins");
    case ImgNoeudPlus: return QStringLiteral("Commun\\Noeud_plus");
    case ImgEntreeSortie: return QStringLiteral("Paie\\Salariee_presente");
    case ImgSalarieSorti: return QStringLiteral("Paie\\Salarie_sorti");
    case ImgSablier: return QStringLiteral("Sablier");
    case ImgMiseAJour: return QStringLiteral("MiseAJour");
    default: return {};
    }
}

QString TGrilleSalaries::Condition(TFiltreBulletins Filtre)
{
    // The text is appended right after "having BUL_ETAT ", so it must start with an operator.
    // Calcules takes state 4 alone; state 5 and above belong to Valides.
    switch (Filtre) {
    case TFiltreBulletins::EnErreur: return QStringLiteral("= 3");
    case TFiltreBulletins::Calcules: return QStringLiteral("= 4");
    case TFiltreBulletins::Valides: return QStringLiteral(">= 5");
    case TFiltreBulletins::Tous: break;
    }
    return QStringLiteral(">= 0");
}

QString TGrilleSalaries::DateAffichee(const QString& Date)
{
    // A blank date gives an empty text and does not reach the parser; the DSN grid's event label
    // tests for that to write its own wording.
    if (Date.trimmed().isEmpty())
        return {};
    try {
        return QELFormater::Date(UtilsDate::StringSerialToDateTime(Date));
    } catch (const Exception&) {
        // One damaged date must not keep the whole file from showing.
        return Date;
    }
}

TGrilleSalariesChargee TGrilleSalaries::Charger(const QString& CodeDossier, const QString& Periode,
                                                TFiltreBulletins Filtre, const QString& PeriodeEnCoursDossier,
                                                const QSet<qint64>& ContratsAvecDocument)
{
    // The grid follows the ETABLISSEMENT table, not these rows: an establishment without rows
    // still gets its heading, and rows whose establishment is not in the table do not appear.
    const QHash<int, std::vector<TSuivi>> suivis = LireSuivis(CodeDossier, Periode, Filtre);
    TConstructeur c(Periode, PeriodeEnCoursDossier, ContratsAvecDocument);
    auto etabs = BaseDossier(CodeDossier)
                     .CreerQuery(QStringLiteral(
                         "select ETAB_ID, ETAB_NIC, ETAB_MATRICULE, ETAB_LIBELLE from ETABLISSEMENT order by ETAB_ID"));
    // A lasting empty list lets the choice below yield a reference in both cases, so the rows are
    // passed without being copied.
    static const std::vector<TSuivi> aucun;
    for (etabs->First(); !etabs->Eof(); etabs->Next()) {
        const int id = etabs->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();
        const auto trouve = suivis.constFind(id);
        c.AjouterEtablissement(id, etabs->FieldByName(QStringLiteral("ETAB_NIC"))->AsString().trimmed(),
                               etabs->FieldByName(QStringLiteral("ETAB_MATRICULE"))->AsString().trimmed(),
                               etabs->FieldByName(QStringLiteral("ETAB_LIBELLE"))->AsString(),
                               trouve == suivis.constEnd() ? aucun : *trouve);
    }
    // A member is not moved implicitly on return; without std::move the whole list would be
    // copied.
    return std::move(c.R);
}
