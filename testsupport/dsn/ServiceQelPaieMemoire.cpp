/*
 * Answers payroll and DSN requests from rows kept in memory and from small files written on the
 * spot. Reads filter the stored rows through ListeSi or Trouver and hand back copies, while
 * changes go through Stocker, Retirer or the separate list of change histories. Controls,
 * generation and DSN removal run inside Attendre, and failures are raised as Exception. Several
 * DSN queries reach a DSN through the declared contracts, so those rows must still be present when
 * they are asked. The report methods differ in path and title and share EcrirePdf, which builds
 * the document byte by byte.
 */
#include "testsupport/dsn/ServiceQelPaieMemoire.h"

#include "foundation/runtime/SysUtils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <set>

namespace {

// Turns a date into a running month number, so that months compare and subtract across years and
// the day is ignored: any day of January 2024 gives 2024 * 12 + 1 = 24289, and December 2023 gives
// 24288, just one less.
int MoisDe(TDateTime D)
{
    int a = 0, m = 0, j = 0;
    DecodeDate(D, a, m, j);
    return a * 12 + m;
}

// The natures of the DSN header, as their two-digit texts.
const QString NatureMensuelle = QStringLiteral("01");
const QString NatureFinContrat = QStringLiteral("02");
const QString NatureArretTravail = QStringLiteral("04");
// From this state on, a DSN is generated.
constexpr qint32 EtatGenere = 20;

} // namespace

TServiceQelPaieMemoire::TServiceQelPaieMemoire(const TClientPrevisualisation* ClientPrevisualisation)
    : TServiceQelPaieAbstrait(ClientPrevisualisation)
{ }

TServiceQelPaieMemoire::~TServiceQelPaieMemoire() = default;

// --- DSN work -----------------------------------------------------------------

qint32 TServiceQelPaieMemoire::VersionControleurDsn(qint32)
{
    return VersionControleur;
}

// The path is recorded after the existence test, so a missing file or a directory raises and
// leaves FichiersControles unchanged.
void TServiceQelPaieMemoire::ControlerSansAttente(const QString& Fichier)
{
    if (!QFileInfo(Fichier).isFile())
        throw Exception(QStringLiteral("Le fichier « %1 » n'existe pas.").arg(Fichier));
    FichiersControles.append(Fichier);
}

void TServiceQelPaieMemoire::ControlerFichiersDsn(const QStringList& ListeFichiers)
{
    // The call is virtual, so a derived class that overrides ControlerSansAttente changes both the
    // list control and the single-file one.
    ControlerListeFichiers(ListeFichiers, [this](const QString& f) { ControlerSansAttente(f); });
}

void TServiceQelPaieMemoire::ControlerFichierDsn(const QString& Fichier)
{
    Attendre(TitreControles, [this, &Fichier] { ControlerSansAttente(Fichier); });
}

void TServiceQelPaieMemoire::ControlerDsn(const TDsnDossier& Dsn)
{
    const qint64 dsnId = Dsn.Id();
    // The Id is captured by value; the existence test and the storing both run inside the awaited
    // work, so an unknown DSN raises from there and no result is added.
    Attendre(TitreControles, [this, dsnId] {
        if (Lignes<TDsnDossier>().Trouver(dsnId) == nullptr)
            throw Exception(QStringLiteral("Aucune dsn existant avec l'id %1").arg(dsnId));
        TResultatCtrl resultat;
        resultat.SetDsnId(dsnId);
        resultat.SetMsg(QStringLiteral("DSN contrôlée"));
        // Stocker adds a row each time: controlling the same DSN twice leaves two results, and the
        // earlier one is not replaced.
        Stocker(resultat);
    });
}

QString TServiceQelPaieMemoire::GenererDsns(const TQelListe<TDsnDossier>& Dsns, bool EnvoiReel,
                                            const QString& Repertoire)
{
    QString resultat;
    // The lambda fills a local by reference and that local is returned just after, so this relies
    // on Attendre coming back only once the work is done.
    Attendre(TitreGeneration, [&] {
        for (int i = 0; i < Dsns.Count(); ++i) {
            const TDsnDossier& dsn = *Dsns.Items(i);
            const QString chemin = QDir(Repertoire).filePath(QStringLiteral("DSN_%1.dsn").arg(dsn.Id()));
            QSaveFile fichier(chemin);
            const QByteArray contenu = "S10.G00.00.005,'" + QByteArray(EnvoiReel ? "01" : "02") + "'\n"
                + "S20.G00.05.001,'" + dsn.Nature().toUtf8() + "'\n";
            // QSaveFile puts the target in place at commit, so a failed open, write or commit
            // leaves no half-written file under that name. Files of earlier DSNs in the loop are
            // already committed and stay when a later one raises.
            if (!fichier.open(QIODevice::WriteOnly) || fichier.write(contenu) != contenu.size() || !fichier.commit())
                throw Exception(QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(chemin));
            // Each path is preceded by a semicolon, the first included: two DSNs in "out" give
            // ";out/DSN_4294967297.dsn;out/DSN_4294967298.dsn". A caller that splits the text gets
            // an empty first part, and an empty list of DSNs gives an empty text.
            resultat += u';' + chemin;
        }
    });
    return resultat;
}

QString TServiceQelPaieMemoire::CreerNumeroOrdreDsn()
{
    // Incremented before use, so a new service answers "1", then "2". The counter is separate from
    // the one that gives row Ids.
    return QString::number(++FNumeroOrdre);
}

QString TServiceQelPaieMemoire::PointDepotParDefaut(qint64, TDateTime)
{
    return PointDepot;
}

void TServiceQelPaieMemoire::CalculerVersementsOpsDeclarationCaisse(const TDeclarationCaisse& DeclCaisse)
{
    // One payment stands for the computed ones, the earlier ones replaced.
    TListeEntiteQelPaie<TVersementOps>& lignes = Lignes<TVersementOps>();
    // Walked from the end because Delete shifts the rows that follow: going upwards would skip the
    // row after each one removed.
    for (int i = lignes.Count() - 1; i >= 0; --i)
        if (lignes.Items(i)->DeclarationCaisseId() == DeclCaisse.Id())
            lignes.Delete(i);
    TVersementOps versement;
    versement.SetDeclarationCaisseId(DeclCaisse.Id());
    Stocker(versement);
}

// Returns a single new record that is not put in the store; a caller that wants it kept passes it
// on to AjouterValidationVersementOps. A missing file raises before anything is built.
std::unique_ptr<TQelListe<TValidationVersementOps>> TServiceQelPaieMemoire::ValiderFichierDsn(
    const QString& NomFichier, bool ValidationVersementAuto)
{
    if (!QFileInfo(NomFichier).isFile())
        throw Exception(QStringLiteral("Le fichier « %1 » n'existe pas.").arg(NomFichier));
    auto liste = std::make_unique<TQelListe<TValidationVersementOps>>(true);
    auto validation = std::make_unique<TValidationVersementOps>();
    validation->SetAutomatique(ValidationVersementAuto);
    liste->Add(std::move(validation));
    return liste;
}

void TServiceQelPaieMemoire::AjouterValidationVersementOps(
    const TListeEntiteQelPaie<TValidationVersementOps>& ValidationVersementOps)
{
    // Stored with Ids of their own; the records given keep theirs.
    for (const auto& v : ValidationVersementOps) {
        auto copie = Copie(*v);
        // The Id is taken here rather than through Stocker, because Stocker writes the new Id back
        // into its argument and the records received are const. Both draw on FProchainId, so the
        // Ids stay distinct.
        copie->SetId(FProchainId++);
        Lignes<TValidationVersementOps>().Add(std::move(copie));
    }
}

// --- Reports ------------------------------------------------------------------

QString TServiceQelPaieMemoire::EcrirePdf(const QString& Chemin, const QString& Titre) const
{
    // One A4 page with the title in Helvetica; only ASCII goes in the text.
    QByteArray texte;
    // A character outside printable ASCII becomes '?', and parentheses and backslashes are escaped
    // because they delimit or escape a PDF string. The title "Paie (é)" is thus written as "Paie
    // \(?\)".
    for (const QChar c : Titre) {
        const char l = c.unicode() < 128 && c.isPrint() ? char(c.unicode()) : '?';
        if (l == '(' || l == ')' || l == '\\')
            texte += '\\';
        texte += l;
    }
    // The stream is completed before the objects are listed, since its object states its length in
    // bytes, final newline included.
    const QByteArray flux = "BT /F1 14 Tf 72 770 Td (" + texte + ") Tj ET\n";
    // An object's number is its place in this list plus one, and the "n 0 R" references inside the
    // texts count on it: the catalog is 1, the page tree 2, the page 3, its content 4, the font 5.
    // Moving or inserting an entry means renumbering those references.
    const QList<QByteArray> objets{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(flux.size()) + " >>\nstream\n" + flux + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < objets.size(); ++i) {
        // The offset is noted before the object is appended, so it points at the object's first
        // byte. The header line is 9 bytes long, which puts object 1 at offset 9.
        positions.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objets.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, for the free entry numbered 0: five
    // objects give a count of 6, and the same count comes back as /Size in the trailer.
    pdf += "xref\n0 " + QByteArray::number(objets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype p : positions)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    // The number after startxref is where the table begins, so it was taken before the table was
    // appended. A reader starts from it to find the objects.
    pdf += "trailer\n<< /Size " + QByteArray::number(objets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    QSaveFile fichier(Chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(pdf) != pdf.size() || !fichier.commit())
        throw Exception(QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(Chemin));
    // The path received is returned as it came, so the report methods can hand it straight to
    // their caller.
    return Chemin;
}

QString TServiceQelPaieMemoire::CreerEditionErreursDsn(qint64 DsnId, const QString&)
{
    return EcrirePdf(FichierEditionErreursDsn(DsnId), QStringLiteral("Erreurs de la DSN %1").arg(DsnId));
}

QString TServiceQelPaieMemoire::CreerEditionFichierDsn(const QString& FichierDSN, qint64)
{
    return EcrirePdf(FichierEditionFichierDsn(FichierDSN), QFileInfo(FichierDSN).fileName());
}

// The section flags are left unnamed because they have no effect here: the same page is written
// whichever sections are asked for.
QString TServiceQelPaieMemoire::CreerEditionSyntheseDsn(qint64 DsnId, bool, bool, bool, bool, bool, bool, bool, bool,
                                                        bool, bool, bool, bool, bool, bool, bool)
{
    return EcrirePdf(FichierEditionSyntheseDsn(DsnId), QStringLiteral("Synthese de la DSN %1").arg(DsnId));
}

QString TServiceQelPaieMemoire::CreerEditionTotalCotisations(const TEtablissement& Etablissement, TDateTime DateDeb,
                                                             TDateTime DateFin, const QString& Champ,
                                                             TTypeCaisse TypeCaisse)
{
    // The three contribution reports share one path builder and are told apart by its first
    // argument, so that text must stay different in each of them.
    return EcrirePdf(FichierEditionCotisations(QStringLiteral("Total_Cotisations"), Etablissement, DateDeb, DateFin,
                                               Champ, TypeCaisse),
                     QStringLiteral("Total des cotisations"));
}

QString TServiceQelPaieMemoire::CreerEditionDetailCotisations(const TEtablissement& Etablissement, TDateTime DateDeb,
                                                              TDateTime DateFin, const QString& Champ,
                                                              TTypeCaisse TypeCaisse)
{
    return EcrirePdf(FichierEditionCotisations(QStringLiteral("Detail_Cotisations"), Etablissement, DateDeb, DateFin,
                                               Champ, TypeCaisse),
                     QStringLiteral("Detail des cotisations"));
}

QString TServiceQelPaieMemoire::CreerEditionCotisationsParSalarie(const TEtablissement& Etablissement,
                                                                  TDateTime DateDeb, TDateTime DateFin,
                                                                  const QString& Champ, TTypeCaisse TypeCaisse, bool)
{
    return EcrirePdf(FichierEditionCotisations(QStringLiteral("Cotisations_par_Salarie"), Etablissement, DateDeb,
                                               DateFin, Champ, TypeCaisse),
                     QStringLiteral("Cotisations par salarie"));
}

QString TServiceQelPaieMemoire::CreerEditionRemunerationAnnuelle(const TEtablissement& Etablissement, qint64 SalarieId,
                                                                 qint32 Annee)
{
    return EcrirePdf(FichierEditionRemunerationAnnuelle(Etablissement, SalarieId, Annee),
                     QStringLiteral("Remunerations annuelles %1").arg(Annee));
}

QString TServiceQelPaieMemoire::CreerEditionVersementsOPS(qint64 DsnId)
{
    return EcrirePdf(FichierEditionVersementsOPS(DsnId), QStringLiteral("Avis de paiement %1").arg(DsnId));
}

QString TServiceQelPaieMemoire::CreerEditionPrelevementALaSource(const TEtablissement& Etablissement, TDateTime DateDeb,
                                                                 TDateTime DateFin, const QString& Champ, bool)
{
    return EcrirePdf(FichierEditionPrelevementALaSource(Etablissement, DateDeb, DateFin, Champ),
                     QStringLiteral("Prelevement a la source"));
}

QString TServiceQelPaieMemoire::CreerEditionHonoraires(qint64 DsnId)
{
    return EcrirePdf(FichierEditionHonoraires(DsnId), QStringLiteral("Honoraires %1").arg(DsnId));
}

QString TServiceQelPaieMemoire::CreerEditionXmlActivitePartielle(const QString& FichierXml)
{
    return EcrirePdf(FichierEditionXmlActivitePartielle(FichierXml), QFileInfo(FichierXml).fileName());
}

// --- Reference lists, DSN queries, presence ----------------------------------------

void TServiceQelPaieMemoire::ViderListeDsns()
{
    Lignes<TListeDsn>().Clear();
}

// Rows are added after those already stored. To replace the list, ViderListeDsns has to be called
// first; saving the same list twice stores it twice.
void TServiceQelPaieMemoire::SauverListeDsns(const TQelListe<TListeDsn>& Liste)
{
    for (const auto& e : Liste) {
        // Stocker writes the new Id into its argument, so a local copy takes it and the caller's
        // const list keeps its own.
        TListeDsn copie;
        copie.Assigner(e.get());
        Stocker(copie);
    }
}

void TServiceQelPaieMemoire::ViderDsnControles()
{
    Lignes<TDsnControle>().Clear();
}

void TServiceQelPaieMemoire::SauverDsnControles(const TQelListe<TDsnControle>& Liste)
{
    for (const auto& e : Liste) {
        TDsnControle copie;
        copie.Assigner(e.get());
        Stocker(copie);
    }
}

std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> TServiceQelPaieMemoire::RecupDsnDossiersAnnee(qint32 Annee)
{
    // As the component: the twelve months and December of the year before.
    return ListeSi<TDsnDossier>([Annee](const TDsnDossier& D) {
        // For 2024 the bounds are 24288 and 24300. The lower one is December 2023, since 2023 * 12
        // + 12 equals 2024 * 12, and the upper one is December 2024; both are included.
        const int mois = MoisDe(D.DateMois());
        return mois >= Annee * 12 && mois <= Annee * 12 + 12;
    });
}

std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> TServiceQelPaieMemoire::RecupDsnDossierAGenerer()
{
    // The bound is strict: a DSN in state 19 is returned and one in state 20 is not.
    // PresenceDsnFinContratGeneree tests the other side of the same limit, so the two must change
    // together.
    return ListeSi<TDsnDossier>([](const TDsnDossier& D) { return D.Etat() < EtatGenere; });
}

std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> TServiceQelPaieMemoire::RecupDsnsMensuellesEtablissementMois(
    qint64 EtablissementId, TDateTime DateMois)
{
    return ListeSi<TDsnDossier>([EtablissementId, DateMois](const TDsnDossier& D) {
        // Months are compared through MoisDe, so the day in either date does not matter, while the
        // same month of another year does not match.
        return D.Nature() == NatureMensuelle && D.EtablissementId() == EtablissementId
            && MoisDe(D.DateMois()) == MoisDe(DateMois);
    });
}

// Gives the link between a DSN and the change histories, which carry a declared contract's Id but
// no DSN Id of their own.
std::vector<qint64> TServiceQelPaieMemoire::IdsDeclarationsContratDsn(qint64 DsnId) const
{
    std::vector<qint64> ids;
    for (const auto& dc : Lignes<TDeclarationContrat>())
        if (dc->DsnId() == DsnId)
            ids.push_back(dc->Id());
    return ids;
}

std::unique_ptr<TListeEntiteQelPaie<TDsnDossier>> TServiceQelPaieMemoire::RecupDsnDossierFinContrat(qint64 ContratId)
{
    // The contract is in a DSN through its declared snapshot.
    std::set<qint64> dsns;
    for (const auto& dc : Lignes<TDeclarationContrat>())
        if (dc->ContratId() == ContratId)
            dsns.insert(dc->DsnId());
    // The filter walks the DSNs, not the declared contracts, so a DSN that declares the contract
    // twice is listed once, in the order the DSNs were stored. The set is captured by reference,
    // which holds because ListeSi has finished with the filter when it returns.
    return ListeSi<TDsnDossier>(
        [&dsns](const TDsnDossier& D) { return D.Nature() == NatureFinContrat && dsns.count(D.Id()) > 0; });
}

bool TServiceQelPaieMemoire::PresenceDsn(qint64 DsnId)
{
    return Lignes<TDsnDossier>().Trouver(DsnId) != nullptr;
}

bool TServiceQelPaieMemoire::PresenceDsnFinContrat(qint64 ContratId)
{
    return RecupDsnDossierFinContrat(ContratId)->Count() > 0;
}

bool TServiceQelPaieMemoire::PresenceDsnFinContratGeneree(qint64 ContratId)
{
    const auto dsns = RecupDsnDossierFinContrat(ContratId);
    // State 20 and above counts as generated. The nature and the contract were already tested by
    // the query above, so only the state is left to check.
    return dsns->Compter([](const TDsnDossier& D) { return D.Etat() >= EtatGenere; }) > 0;
}

bool TServiceQelPaieMemoire::PresenceDsnArretTravail(qint64 ContratId, qint32 Annee, qint32 Mois)
{
    for (const auto& dc : Lignes<TDeclarationContrat>()) {
        if (dc->ContratId() != ContratId)
            continue;
        // The declared contract may name a DSN that is not stored; Trouver then gives null and the
        // row is passed over.
        const TDsnDossier* d = Lignes<TDsnDossier>().Trouver(dc->DsnId());
        // The month number is built as in MoisDe, with Mois counted from 1: March 2024 is 2024 *
        // 12 + 3 = 24291.
        if (d && d->Nature() == NatureArretTravail && MoisDe(d->DateMois()) == Annee * 12 + Mois)
            return true;
    }
    return false;
}

// --- Reads outside the grid ------------------------------------------------------

std::unique_ptr<TEntreprise> TServiceQelPaieMemoire::RecupEntreprise()
{
    const TListeEntiteQelPaie<TEntreprise>& lignes = Lignes<TEntreprise>();
    if (lignes.Count() == 0)
        throw Exception(QStringLiteral("Erreur lors de la récupération de l'entreprise."));
    // With several companies stored, the first one is served; the caller gets a copy, so changing
    // it leaves the store as it was.
    return Copie(*lignes.Items(0));
}

std::unique_ptr<TEtablissement> TServiceQelPaieMemoire::RecupEtablissement(const QString& Code)
{
    // A lookup by code raises when nothing matches, unlike RecupDeclarationContratParIndex, which
    // answers null. The result is therefore not null when the method returns.
    if (const TEtablissement* e =
            Lignes<TEtablissement>().Trouver([&Code](const TEtablissement& E) { return E.Code() == Code; }))
        return Copie(*e);
    throw Exception(QStringLiteral("Aucun Etablissement existant avec le code %1").arg(Code));
}

std::unique_ptr<TListeEntiteQelPaie<TEtablissementMillesime>> TServiceQelPaieMemoire::RecupEtablissementMillesimes(
    qint64 EtabId)
{
    return ListeSi<TEtablissementMillesime>(
        [EtabId](const TEtablissementMillesime& E) { return E.EtablissementId() == EtabId; });
}

std::unique_ptr<TSalarie> TServiceQelPaieMemoire::RecupSalarie(const QString& Code)
{
    if (const TSalarie* s = Lignes<TSalarie>().Trouver([&Code](const TSalarie& S) { return S.Code() == Code; }))
        return Copie(*s);
    throw Exception(QStringLiteral("Aucun salarié existant avec le code %1").arg(Code));
}

std::unique_ptr<TListeEntiteQelPaie<TContactDsn>> TServiceQelPaieMemoire::RecupListeRechercheContactDsn()
{
    return Liste<TContactDsn>();
}

// Both Ids have to match, as one contract can be declared in several DSNs. No match is an ordinary
// answer, given as null, and the caller must test for it.
std::unique_ptr<TDeclarationContrat> TServiceQelPaieMemoire::RecupDeclarationContratParIndex(qint64 ContratId,
                                                                                             qint64 DsnId)
{
    if (const TDeclarationContrat* dc = Lignes<TDeclarationContrat>().Trouver(
            [=](const TDeclarationContrat& D) { return D.ContratId() == ContratId && D.DsnId() == DsnId; }))
        return Copie(*dc);
    return nullptr;
}

std::unique_ptr<TQelListe<TListeDeclarationModifContrat>> TServiceQelPaieMemoire::
    RecupListeDeclarationModifContratsParDsnId(qint64 DsnId)
{
    const std::vector<qint64> declarations = IdsDeclarationsContratDsn(DsnId);
    auto liste = std::make_unique<TQelListe<TListeDeclarationModifContrat>>(true);
    // The histories come out in the order they are stored, not in that of the declared contracts.
    // A DSN without declared contracts gives an empty list, not null.
    for (const auto& h : FModifsContrat)
        if (std::find(declarations.begin(), declarations.end(), h->DeclarationContratId()) != declarations.end()) {
            auto copie = std::make_unique<TListeDeclarationModifContrat>();
            copie->Assigner(h.get());
            copie->SetEstModifie(false);
            liste->Add(std::move(copie));
        }
    return liste;
}

void TServiceQelPaieMemoire::SauverListeDeclarationModifContrats(const TQelListe<TListeDeclarationModifContrat>& L)
{
    // In list order; the first failure is raised and the rest not saved.
    for (const auto& h : L) {
        // The test is made entry by entry, inside the loop: if the second of three entries names
        // an unknown declared contract, the first is already saved and the third is not looked at.
        if (Lignes<TDeclarationContrat>().Trouver(h->DeclarationContratId()) == nullptr)
            throw Exception(QStringLiteral("Aucun contrat déclaré avec l'id %1 pour l'historique de la rubrique %2")
                                .arg(h->DeclarationContratId())
                                .arg(h->Rubrique()));
        auto copie = std::make_unique<TListeDeclarationModifContrat>();
        copie->Assigner(h.get());
        copie->SetEstModifie(false);
        // A history is identified by its declared contract and its Rubrique together, since it has
        // no Id. Saving keeps at most one per pair, and a replacement takes the place of the old
        // one in the order.
        auto meme = std::find_if(FModifsContrat.begin(), FModifsContrat.end(), [&h](const auto& Stocke) {
            return Stocke->DeclarationContratId() == h->DeclarationContratId() && Stocke->Rubrique() == h->Rubrique();
        });
        // A history sent without values takes the stored one away.
        if (h->DateValeurs().isEmpty()) {
            // Nothing stored for the pair means nothing to take away, so an empty history for an
            // unknown pair is accepted silently.
            if (meme != FModifsContrat.end())
                FModifsContrat.erase(meme);
        } else if (meme != FModifsContrat.end()) {
            *meme = std::move(copie);
        } else {
            FModifsContrat.push_back(std::move(copie));
        }
    }
}

// Histories live outside the stores, so Retirer on a declared contract does not reach them; this
// is the call that drops them for one contract.
void TServiceQelPaieMemoire::SupprimerListeDeclarationModifContrat(const TDeclarationContrat& Dc)
{
    std::erase_if(FModifsContrat, [&Dc](const auto& h) { return h->DeclarationContratId() == Dc.Id(); });
}

std::unique_ptr<TListeEntiteQelPaie<TBeneficiaireHonoraire>> TServiceQelPaieMemoire::
    RecupListeRechercheBeneficiaireHonoraire()
{
    return Liste<TBeneficiaireHonoraire>();
}

void TServiceQelPaieMemoire::SupprimerLigneService(qint64 Id)
{
    // An Id that is not stored is ignored, here and in the two removals that follow; no exception
    // tells the caller.
    Retirer<TLigneService>(Id);
}

void TServiceQelPaieMemoire::SupprimerCoordsBancairesSpec(qint64 Id)
{
    Retirer<TCoordsBancairesSpec>(Id);
}

void TServiceQelPaieMemoire::SupprimerCpltOeth(qint64 Id)
{
    Retirer<TCpltOeth>(Id);
}

void TServiceQelPaieMemoire::SupprimerDsnEtSesLignes(qint64 DsnId)
{
    Attendre(TitreSuppression, [this, DsnId] {
        // Every row's DSN is found before any is removed: a child finds its
        // DSN through parents removed with it.
        const std::vector<qint64> declarations = IdsDeclarationsContratDsn(DsnId);
        std::vector<std::pair<TMagasinBase*, std::vector<qint64>>> aRetirer;
        // Working out a row's DSN can create the store of a parent kind while this loop runs. That
        // is allowed because std::map keeps its iterators valid on insertion; a container that
        // moves its elements would break the loop. A store created this way is empty.
        for (auto& [descripteur, magasin] : FMagasins)
            aRetirer.emplace_back(magasin.get(), magasin->IdsDeLaDsn(*this, DsnId));
        // Removal goes by Id, not by index, because indexes shift with each Delete. The order of
        // the stores no longer matters now that the Ids are gathered.
        for (auto& [magasin, ids] : aRetirer)
            for (const qint64 id : ids)
                magasin->Retirer(id);
        // Uses the declared contract Ids read at the start: by now those rows are gone from their
        // store and could no longer be found from the DSN.
        std::erase_if(FModifsContrat, [&declarations](const auto& h) {
            return std::find(declarations.begin(), declarations.end(), h->DeclarationContratId()) != declarations.end();
        });
        TListeEntiteQelPaie<TDsnDossier>& dsns = Lignes<TDsnDossier>();
        // The DSN itself goes last, and an Id without a DSN row is no error.
        const int i = dsns.TrouverIndex(DsnId);
        if (i >= 0)
            dsns.Delete(i);
    });
}
