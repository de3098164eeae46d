/*
 * Picks the template file that prints one payslip by walking five levels, from the payslip itself
 * out to the firm's settings, and stopping at the first that yields an existing file. Each level
 * pairs a reader, which gives a name, with a fetcher used when that name is the custom-template
 * marker; other names are looked up in the report folder. A level that yields nothing hands over
 * to the next. No state is kept here: settings, folder and stored templates are read again through
 * the document model services on each call.
 */
#include "payroll/payslips/modeles/GestionVEQBulletin.h"

#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"
#include "reports/modeles/ServicesModelesDocuments.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

IServicesModelesDocuments& Services()
{
    return TServicesModelesDocuments::Services();
}

// A fetched model counts only as an existing regular file; every failure
// of the fetch is logged and counts as none.
std::optional<QString> Telecharger(const QString& Niveau, const std::function<QString()>& Recuperer)
{
    try {
        const QString chemin = Recuperer();
        if (!chemin.isEmpty() && QFileInfo(chemin).isFile())
            return chemin;
    } catch (const std::exception& E) {
        // Only an exception is logged; an empty path, or one that is not a regular file, goes
        // straight to the return below.
        QELLog::Signaler(
            QStringLiteral("TGestionVEQBulletin : modèle personnalisé %1 indisponible : %2").arg(Niveau, MessageDe(E)));
    }
    return std::nullopt;
}

} // namespace

// Reads the first column of the first row for one id. An unknown client file and a missing row
// both give an empty string, which GetFichierVEQ takes as no choice at this level.
QString TGestionVEQBulletin::LireColonne(const QString& CodeDossier, const QString& Requete, int Id)
{
    TQELPaieDossier* dossier = ObtenirServeurQELPaie().GetDossier(CodeDossier);
    if (!dossier)
        return QString();
    const auto q = dossier->CreerQuery(Requete, {{QStringLiteral("ID"), Id}});
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

QString TGestionVEQBulletin::LireModeleBulletinBulletin(const QString& CodeDossier, int IdBulletin)
{
    return LireColonne(CodeDossier, QStringLiteral("SELECT BUL_MODELE FROM BULLETIN WHERE BUL_ID = :ID"), IdBulletin);
}

QString TGestionVEQBulletin::LireModeleBulletinContrat(const QString& CodeDossier, int IdContrat)
{
    return LireColonne(CodeDossier, QStringLiteral("SELECT CTT_MODELE_BULLETIN FROM CONTRAT WHERE CTT_ID = :ID"),
                       IdContrat);
}

QString TGestionVEQBulletin::LireModeleBulletinEtablissement(const QString& CodeDossier, int IdEtablissement)
{
    return LireColonne(CodeDossier,
                       QStringLiteral("SELECT ETAB_MODELE_BULLETIN FROM ETABLISSEMENT WHERE ETAB_ID = :ID"),
                       IdEtablissement);
}

QString TGestionVEQBulletin::GetVEQDossier(const QString& CodeDossier)
{
    return Services().ParametresDossier(CodeDossier)->ModeleBulletin();
}

QString TGestionVEQBulletin::GetVEQCabinet()
{
    return Services().ParametresCabinet()->ModeleBulletin();
}

void TGestionVEQBulletin::SetVEQDossier(const QString& NomFichierVEQ, const QString& CodeDossier)
{
    Services().ParametresDossier(CodeDossier)->SetModeleBulletin(NomFichierVEQ);
}

void TGestionVEQBulletin::SetVEQCabinet(const QString& NomFichierVEQ)
{
    Services().ParametresCabinet()->SetModeleBulletin(NomFichierVEQ);
}

QStringList TGestionVEQBulletin::GetListeVEQRepEtat()
{
    QStringList liste = Services().ListeVEQRepEtat();
    // The order matters beyond display, because GetFichierVEQ takes the first name as its last
    // resort. Ignoring case puts "bulletin b.veq" before "Bulletin C.veq"; a case-sensitive sort
    // would reverse them.
    liste.sort(Qt::CaseInsensitive);
    return liste;
}

std::optional<QString> TGestionVEQBulletin::RecupererModeleGedDossier(const QString& CodeDossier)
{
    return Telecharger(QStringLiteral("du dossier ") + CodeDossier, [&CodeDossier] {
        const TQELDocument document = Services().RecupererModeleDossier(CodeDossier, ModeleGed);
        return Services().RecupererFichierGED(document, CodeDossier);
    });
}

std::optional<QString> TGestionVEQBulletin::RecupererModeleGedCabinet()
{
    return Telecharger(QStringLiteral("du cabinet"), [] {
        // The firm's templates are stored under a client file linked to the firm. Without that
        // link the empty path becomes none, and the search goes on.
        const std::optional<TDossierLie> lie = Services().RecupererDossierCabinet(Services().CodeCabinetEnCours());
        if (!lie)
            return QString();
        const TQELDocument document = Services().RecupererModeleCabinet(lie->AdrId, ModeleGed);
        return Services().RecupererFichierGED(document, lie->Code);
    });
}

std::optional<QString> TGestionVEQBulletin::RecupererModeleGedSelonParametres(const QString& CodeDossier)
{
    // A client file template that cannot be fetched does not end the search: the firm's is tried
    // next, provided the firm's setting also designates a custom one.
    if (GetVEQDossier(CodeDossier) == ModeleGed)
        if (auto chemin = RecupererModeleGedDossier(CodeDossier))
            return chemin;
    if (GetVEQCabinet() == ModeleGed)
        return RecupererModeleGedCabinet();
    return std::nullopt;
}

std::optional<QString> TGestionVEQBulletin::FichierDuRepEtat(const QString& Nom)
{
    if (Nom.isEmpty())
        return std::nullopt;
    const QString chemin = QDir(Services().RepEtat()).filePath(Nom);
    if (QFileInfo(chemin).isFile())
        return chemin;
    return std::nullopt;
}

QString TGestionVEQBulletin::GetFichierVEQ(const QString& CodeDossier, int IdEtablissement, int IdContrat,
                                           int IdBulletin)
{
    // The payslip, contract and establishment levels read "-1.veq" as the
    // custom template the settings designate; the client file's and the
    // firm's settings, as their own.
    const std::function<std::optional<QString>()> selonParametres = [&CodeDossier] {
        return RecupererModeleGedSelonParametres(CodeDossier);
    };
    // One level of the search: Lire gives the name chosen there, Ged fetches the custom template
    // when that name is the marker.
    struct TNiveau
    {
        std::function<QString()> Lire;
        std::function<std::optional<QString>()> Ged;
    };
    // The order is the priority. The entries are functions, not values, so a level's query or
    // download runs only if all the earlier ones gave nothing.
    const TNiveau niveaux[] = {
        {[&] { return LireModeleBulletinBulletin(CodeDossier, IdBulletin); }, selonParametres},
        {[&] { return LireModeleBulletinContrat(CodeDossier, IdContrat); }, selonParametres},
        {[&] { return LireModeleBulletinEtablissement(CodeDossier, IdEtablissement); }, selonParametres},
        {[&] { return GetVEQDossier(CodeDossier); }, [&] { return RecupererModeleGedDossier(CodeDossier); }},
        {[] { return GetVEQCabinet(); }, [] { return RecupererModeleGedCabinet(); }},
    };
    for (const TNiveau& n : niveaux) {
        const QString nom = n.Lire();
        // For example, with no name on the payslip, "-1.veq" on the contract, "X.veq" in the
        // client file's settings and "-1.veq" in the firm's, the contract level fetches the firm's
        // custom template. If that succeeds, "X.veq" is never looked at.
        const std::optional<QString> chemin = nom == ModeleGed ? n.Ged() : FichierDuRepEtat(nom);
        if (chemin)
            return *chemin;
    }
    // Reached when no level gave a file, including when a name was set but its file is gone.
    if (const auto chemin = FichierDuRepEtat(ModeleParDefaut))
        return *chemin;
    const QStringList liste = GetListeVEQRepEtat();
    if (liste.isEmpty())
        throw EQELException(QStringLiteral("TGestionVEQBulletin.GetFichierVEQ()"), MessageAucunModele);
    return QDir(Services().RepEtat()).filePath(liste.first());
}
