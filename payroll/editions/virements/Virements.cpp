/*
 * Builds the printed list of bank transfers from a table of rows and a header published for the
 * whole process. Loading copies the header into the form, opens the table, computes the total and
 * the count, then lays out the bands once. The band texts are functions reading the form's members
 * and the current row, so a later load needs no new layout. Lines and total share one rounding to
 * the cent and therefore agree. The header must be published before loading, and the totals taken
 * before printing, since adding them up moves the table's cursor.
 */
#include "payroll/editions/virements/Virements.h"

#include "data/datasets/Field.h"
#include "reports/quickrep/QRControles.h"

#include <QMutex>

namespace {

// Guards EntetePubliee, which is reached only through SetEntete and Entete.
QMutex VerrouEntete;
TEnteteVirements EntetePubliee;

constexpr qreal HauteurLigne = 16;

// The text is given as a function rather than a string, so that a detail cell can follow the
// current row. The returned reference lets the caller change the style afterwards, as the title
// does with its font.
TQRTexteDonnee& AjouterTexte(TQRBande& Bande, const QRectF& Zone, std::function<QString(TQuickRep&)> Valeur,
                             bool Gras = false, Qt::Alignment Alignement = Qt::AlignLeft)
{
    auto& t = Bande.Ajouter<TQRTexteDonnee>(Zone, std::move(Valeur));
    t.Police = PoliceArial(9, Gras);
    t.Alignement = Alignement;
    return t;
}

TQRLibelle& AjouterLibelle(TQRBande& Bande, const QRectF& Zone, const QString& Caption, bool Gras = true,
                           Qt::Alignment Alignement = Qt::AlignLeft, int Points = 9)
{
    auto& t = Bande.Ajouter<TQRLibelle>(Zone, Caption);
    t.Police = PoliceArial(Points, Gras);
    t.Alignement = Alignement;
    return t;
}

} // namespace

TFormVirements::TFormVirements() = default;
TFormVirements::~TFormVirements() = default;

// Replaces the whole header under the lock, so a reader never sees fields from two different
// headers.
void TFormVirements::SetEntete(const TEnteteVirements& Entete)
{
    QMutexLocker verrou(&VerrouEntete);
    EntetePubliee = Entete;
}

TEnteteVirements TFormVirements::Entete()
{
    QMutexLocker verrou(&VerrouEntete);
    // The copy is made before the lock is released, so the caller can use it without holding the
    // mutex.
    return EntetePubliee;
}

// Fallback structure with just the printed columns, used when the table has no field yet. A table
// that arrives with its own columns keeps them. The list is built once and stays valid for the
// life of the program.
const std::vector<TFormQRBaseEdition::TDefChamp>& TFormVirements::DefTable()
{
    static const std::vector<TDefChamp> def{
        {QStringLiteral("sal_id"), ftInteger, 0, false, QStringLiteral("N°"), {}, false},
        {QStringLiteral("sal_nom"), ftString, 255, false, QStringLiteral("Nom"), {}, false},
        {QStringLiteral("sal_prenom"), ftString, 255, false, QStringLiteral("Prénom"), {}, false},
        {QStringLiteral("montant"), ftCurrency, 0, false, QStringLiteral("Montant"), {}, false},
        {QStringLiteral("sal_iban"), ftString, 100, false, QStringLiteral("IBAN"), {}, false},
        {QStringLiteral("sal_bic"), ftString, 100, false, QStringLiteral("BIC (Swift)"), {}, false},
    };
    return def;
}

void TFormVirements::Charger()
{
    // A snapshot: a header published later does not change this list until it is loaded again.
    FEntete = Entete();
    // The structure must exist before the table is opened.
    if (KbmMemTable().FieldCount() == 0)
        ChargerStructure(DefTable());
    if (!KbmMemTable().Active())
        KbmMemTable().Open();
    // Counted before printing: the summary must not move the report's rows.
    FTotal = Total();
    FNombre = Nombre();
    ConstruireRapport();
}

void TFormVirements::QuickRepBeforePrint(TQuickRep& Rapport, bool& /*Imprimer*/)
{
    // The title band reads the report's title, so it is set here, before the bands print.
    Rapport.SetTitre(GetNom());
}

// The single rounding rule for both the printed text and the total. If one of them stopped using
// it, the total could differ from the sum of the lines by some cents.
Currency TFormVirements::MontantLigne(Currency Montant)
{
    return Montant.Arrondi(2);
}

QString TFormVirements::TexteMontant(Currency Montant)
{
    // Whole cents, laid out by hand: no locale, no binary fraction.
    const qint64 centimes = MontantLigne(Montant).Valeur / 100;
    // The sign is taken off before the split, otherwise -123 cents would give -1 and -23. It is
    // put back at the end.
    const qint64 absolu = centimes < 0 ? -centimes : centimes;
    QString entier = QString::number(absolu / 100);
    // Works from the right so that an insertion does not shift the places still to come: 1234567
    // becomes 1234 567, then 1 234 567. Three digits or fewer are left alone.
    for (qsizetype i = entier.size() - 3; i > 0; i -= 3)
        entier.insert(i, u' ');
    // The cents are padded to two digits: 5 gives ",05".
    const QString texte = entier + u',' + QString::number(absolu % 100).rightJustified(2, u'0');
    // The sign comes from the rounded cents, so a tiny negative amount such as -0,0049 prints 0,00
    // without a minus.
    return centimes < 0 ? u'-' + texte : texte;
}

Currency TFormVirements::Total()
{
    TQELMemTable& t = KbmMemTable();
    Currency total;
    if (!t.Active())
        return total;
    // Leaves the cursor at the end of the table, so this must not be called while the report is
    // walking the rows.
    for (t.First(); !t.Eof(); t.Next())
        total = total + MontantLigne(t.FieldByName(QStringLiteral("montant"))->AsCurrency());
    return total;
}

int TFormVirements::Nombre()
{
    // A closed table counts as zero rows, as it does in Total.
    return KbmMemTable().Active() ? KbmMemTable().RecordCount() : 0;
}

QString TFormVirements::Champ(const char* Nom)
{
    // A column missing from the table gives an empty text, so its cell prints blank.
    TField* f = KbmMemTable().FindField(QLatin1String(Nom));
    return f ? f->AsString() : QString();
}

void TFormVirements::ConstruireRapport()
{
    TQuickRep& r = Rapport();
    // The page header band serves as the mark that the layout exists. Without this test a second
    // load would add every band again.
    if (r.Bande(rbEntetePage))
        return;
    r.SetPapier(QPageSize::A4, QPageLayout::Portrait);
    // With no transfer, the page still comes out with its heads and a zero total.
    r.ImprimerSiVide = true;
    // Read after the paper is set, since the column positions below depend on the width of the
    // page body.
    const qreal largeur = r.Corps().width();

    // Page header: each value beside its caption.
    const std::vector<std::pair<QString, std::function<QString()>>> entetes{
        {QStringLiteral("Dossier"), [this] { return ParamsGen()->Infos().Dossier.Code; }},
        {QStringLiteral("Entreprise"), [this] { return ParamsGen()->Infos().Dossier.RaisonSociale; }},
        {QStringLiteral("Banque émettrice"), [this] { return FEntete.LibBanque; }},
        {QStringLiteral("IBAN / BIC (Swift)"), [this] { return FEntete.IbanSwift; }},
        {QStringLiteral("Format du Fichier"), [this] { return FEntete.FormatSepa; }},
        {QStringLiteral("Type de virement"), [this] { return FEntete.TypeVirement; }},
        {QStringLiteral("Date d'exécution"), [this] { return Params() ? Params()->DateExec() : QString(); }},
    };
    // Seven rows of 16 plus a margin of 8 make 120; the height follows the list when a row is
    // added.
    TQRBande& page = r.AjouterBande(rbEntetePage, qreal(entetes.size()) * HauteurLigne + 8);
    for (size_t i = 0; i < entetes.size(); ++i) {
        const qreal y = qreal(i) * HauteurLigne;
        AjouterLibelle(page, QRectF(0, y, 150, HauteurLigne), entetes[i].first);
        // The function is copied into the lambda because entetes is local and gone by the time the
        // report prints.
        AjouterTexte(page, QRectF(155, y, largeur - 155, HauteurLigne),
                     [valeur = entetes[i].second](TQuickRep&) { return valeur(); });
    }

    TQRBande& titre = r.AjouterBande(rbTitre, 34);
    AjouterTexte(
        titre, QRectF(0, 6, largeur, 24), [](TQuickRep& R) { return R.Titre(); }, true, Qt::AlignHCenter)
        .Police = PoliceArial(14, true);

    // Columns: number, name, first name, account, amount.
    const qreal xNom = 45, xPrenom = 175, xCompte = 275, xMontant = largeur - 90;
    // The column heads on every page, also over an empty list.
    TQRBande& groupe = r.AjouterBande(rbEnteteColonnes, HauteurLigne + 6);
    // Each column stops 4 units before the next one starts, so neighbouring texts do not touch:
    // the number runs from 0 to 41 and the name starts at 45.
    AjouterLibelle(groupe, QRectF(0, 2, xNom - 4, HauteurLigne), QStringLiteral("N°"));
    AjouterLibelle(groupe, QRectF(xNom, 2, xPrenom - xNom - 4, HauteurLigne), QStringLiteral("Nom"));
    AjouterLibelle(groupe, QRectF(xPrenom, 2, xCompte - xPrenom - 4, HauteurLigne), QStringLiteral("Prénom"));
    AjouterLibelle(groupe, QRectF(xCompte, 2, xMontant - xCompte - 4, HauteurLigne),
                   QStringLiteral("IBAN / BIC (Swift)"));
    AjouterLibelle(groupe, QRectF(xMontant, 2, largeur - xMontant, HauteurLigne), QStringLiteral("Montant"), true,
                   Qt::AlignRight);
    groupe.Ajouter<TQRForme>(QRectF(0, HauteurLigne + 3, largeur, 2), fqLigneHorizontale);

    // The cells use the same positions as the heads above, so a column must be moved in both
    // bands.
    TQRBande& detail = r.AjouterBande(rbDetail, HauteurLigne);
    AjouterTexte(detail, QRectF(0, 0, xNom - 4, HauteurLigne), [this](TQuickRep&) { return Champ("sal_id"); });
    AjouterTexte(detail, QRectF(xNom, 0, xPrenom - xNom - 4, HauteurLigne),
                 [this](TQuickRep&) { return Champ("sal_nom"); });
    AjouterTexte(detail, QRectF(xPrenom, 0, xCompte - xPrenom - 4, HauteurLigne),
                 [this](TQuickRep&) { return Champ("sal_prenom"); });
    AjouterTexte(detail, QRectF(xCompte, 0, xMontant - xCompte - 4, HauteurLigne), [this](TQuickRep&) -> QString {
        return Champ("sal_iban") + QStringLiteral(" / ") + Champ("sal_bic");
    });
    AjouterTexte(
        detail, QRectF(xMontant, 0, largeur - xMontant, HauteurLigne),
        [this](TQuickRep&) {
            TField* f = KbmMemTable().FindField(QStringLiteral("montant"));
            return f ? TexteMontant(f->AsCurrency()) : QString();
        },
        false, Qt::AlignRight);

    // 3 x 16 + 16 = 64, which holds the last line, printed from 40 to 56.
    TQRBande& resume = r.AjouterBande(rbResume, 3 * HauteurLigne + 16);
    resume.Ajouter<TQRForme>(QRectF(0, 2, largeur, 2), fqLigneHorizontale);
    AjouterLibelle(resume, QRectF(0, 8, largeur, HauteurLigne), QStringLiteral("TABLEAU RECAPITULATIF"), true,
                   Qt::AlignLeft, 10);
    AjouterLibelle(resume, QRectF(0, 8 + HauteurLigne, 200, HauteurLigne), QStringLiteral("Total Virements"));
    // The zone starts 100 units left of the amount column to leave room for a long total, and ends
    // at the same right edge, so the total lines up under the amounts.
    AjouterTexte(
        resume, QRectF(xMontant - 100, 8 + HauteurLigne, largeur - xMontant + 100, HauteurLigne),
        [this](TQuickRep&) { return TexteMontant(FTotal); }, true, Qt::AlignRight);
    AjouterLibelle(resume, QRectF(0, 8 + 2 * HauteurLigne, 200, HauteurLigne), QStringLiteral("Nb de virements"));
    // Prints the count stored at load time, like the total, and does not query the table again.
    AjouterTexte(
        resume, QRectF(xMontant - 100, 8 + 2 * HauteurLigne, largeur - xMontant + 100, HauteurLigne),
        [this](TQuickRep&) { return QString::number(FNombre); }, true, Qt::AlignRight);
}
