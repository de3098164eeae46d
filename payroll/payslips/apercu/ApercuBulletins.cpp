/*
 * Builds the payslip preview window for one period and answers the console's request to show
 * payslips with it. GenererBulletins forwards what it does not handle to the wrapped services;
 * otherwise Creer queries the payslips, starts a group at each change of contract and gives each
 * payslip its template and its own dataset. The client file must already be open on the server, or
 * an exception is thrown, whereas a scope without payslips gives a null window and a message. The
 * returned TEditionApercu ties the window's life to the caller's.
 */
#include "payroll/payslips/apercu/ApercuBulletins.h"

#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELQuery.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "payroll/payslips/modeles/GestionVEQBulletin.h"
#include "payroll/payslips/modeles/ParamDocument.h"
#include "reports/modeles/ServicesModelesDocuments.h"

#include <QDir>
#include <QPointer>

namespace {

// The preview the console keeps while it lives; the window frees itself
// when closed.
class TEditionApercu : public IEditionBulletins
{
public:
    explicit TEditionApercu(TFormPrevisuBulletin* Fenetre) : FFenetre(Fenetre) { }
    // Dropping the edition takes the window away with it, so the caller must keep the returned
    // object for as long as the preview should stay. deleteLater leaves the destruction to the
    // event loop, so a window still handling an event is not destroyed under it.
    ~TEditionApercu() override
    {
        if (FFenetre)
            FFenetre->deleteLater();
    }

private:
    // QPointer turns null by itself when the window is destroyed, so a preview the user has
    // already closed is not deleted twice.
    QPointer<TFormPrevisuBulletin> FFenetre;
};

// Rearranges "YYYYMMDD" as day/month/year: "20240131" gives "31/01/2024". Text of another length
// comes back unchanged, so an empty date stays empty.
QString DateCourte(const QString& Date)
{
    return Date.size() == 8 ? Date.mid(6, 2) + u'/' + Date.mid(4, 2) + u'/' + Date.left(4) : Date;
}

} // namespace

std::unique_ptr<TFormPrevisuBulletin> TApercuBulletins::Creer(const QString& CodeDossier, const QString& Periode,
                                                              int IdEtablissement, int IdContrat)
{
    TQELPaieDossier* dossier = ObtenirServeurQELPaie().GetDossier(CodeDossier);
    if (!dossier)
        throw EQELException(QStringLiteral("TApercuBulletins.Creer()"),
                            QStringLiteral("Le dossier %1 n'est pas ouvert.").arg(CodeDossier));
    const QString periodeLibelle = Periode.mid(4, 2) + u'/' + Periode.left(4);
    // The contract id comes before the payslip id in the sort so that the payslips of one contract
    // follow each other even when an employee has several contracts; the grouping below relies on
    // it. A non-zero CONTRAT selects by contract alone and ETAB is then ignored.
    const auto q = dossier->CreerQuery(
        QStringLiteral("SELECT B.BUL_ID, B.CTT_ID, B.BUL_DATE_DEB, B.BUL_DATE_FIN, C.ETAB_ID, C.CTT_DATE_SORTIE, "
                       "E.ETAB_MATRICULE, S.SAL_MATRICULE, S.SAL_NOM, S.SAL_PRENOM FROM BULLETIN B "
                       "INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID INNER JOIN SALARIE S ON S.SAL_ID = C.SAL_ID "
                       "INNER JOIN ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID "
                       "WHERE B.BUL_PERIODE = :PERIODE AND ((:CONTRAT <> 0 AND B.CTT_ID = :CONTRAT) OR "
                       "(:CONTRAT = 0 AND C.ETAB_ID = :ETAB)) ORDER BY S.SAL_MATRICULE, B.CTT_ID, B.BUL_ID"),
        {{QStringLiteral("PERIODE"), Periode},
         {QStringLiteral("CONTRAT"), IdContrat},
         {QStringLiteral("ETAB"), IdEtablissement}});
    if (q->IsEmpty())
        return nullptr;
    auto fenetre = std::make_unique<TFormPrevisuBulletin>(nullptr, CodeDossier);
    const QString repEtat = TServicesModelesDocuments::Services().RepEtat();
    TGroupeBulletin* groupe = nullptr;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto champ = [&q](const char* Nom) { return q->FieldByName(QLatin1String(Nom)); };
        const int contrat = champ("CTT_ID")->AsInteger();
        const int etab = champ("ETAB_ID")->AsInteger();
        // Only a change of contract opens a group: rows of contracts 7, 7 and 9 give two. The
        // dates in the label are those of the contract's first row.
        if (!groupe || groupe->ContratId() != contrat) {
            const QString libelle = champ("ETAB_MATRICULE")->AsString() + QStringLiteral(" - ")
                + champ("SAL_MATRICULE")->AsString() + QStringLiteral(" - ") + champ("SAL_NOM")->AsString() + u' '
                + champ("SAL_PRENOM")->AsString() + QStringLiteral(" (") + DateCourte(champ("BUL_DATE_DEB")->AsString())
                + u'-' + DateCourte(champ("BUL_DATE_FIN")->AsString()) + u')';
            groupe = &fenetre->Ajouter(libelle, contrat);
        }
        const int bulletin = champ("BUL_ID")->AsInteger();
        TEditionBulletin& e = groupe->Ajouter(QStringLiteral("Bulletin du ") + periodeLibelle,
                                              TGestionVEQBulletin::GetFichierVEQ(CodeDossier, etab, contrat, bulletin),
                                              bulletin, true, Periode);
        e.SetDonnees(DonneesBulletin(CodeDossier, bulletin));
        // A contract that ends in the period has its final pay receipt.
        if (champ("CTT_DATE_SORTIE")->AsString().startsWith(Periode)) {
            // With the period "202403", an exit date of "20240315" matches on its first six
            // characters; an empty date does not.
            TDocumentsSorties& solde = groupe->AjouterDocumentsSorties(
                QStringLiteral("Solde de tout compte"), QDir(repEtat).filePath(QStringLiteral("Documents_Contrat.veq")),
                TParamDocument::RecupererDocumentSolde(CodeDossier, contrat), Periode);
            solde.SetTypeDeCMT(TTMonCMT::SoldeToutCompte);
            solde.SetDonnees(DonneesDocument());
            solde.AvantSauvegarde = TParamDocument::SurAvantSauvegarde(CodeDossier, contrat);
        }
    }
    return fenetre;
}

// Looks the client file up again because it can be called without Creer. A payslip without lines
// gives an empty dataset, not an error.
std::unique_ptr<TDataSet> TApercuBulletins::DonneesBulletin(const QString& CodeDossier, int BulId)
{
    TQELPaieDossier* dossier = ObtenirServeurQELPaie().GetDossier(CodeDossier);
    if (!dossier)
        throw EQELException(QStringLiteral("TApercuBulletins.DonneesBulletin()"),
                            QStringLiteral("Le dossier %1 n'est pas ouvert.").arg(CodeDossier));
    return dossier->CreerQuery(
        QStringLiteral("SELECT * FROM LIGNE_BULLETIN WHERE BUL_ID = :BUL ORDER BY RUB_ID, LB_ID"),
        {{QStringLiteral("BUL"), BulId}});
}

std::unique_ptr<TDataSet> TApercuBulletins::DonneesDocument()
{
    auto table = std::make_unique<TQELMemTable>();
    // The columns are declared before the table opens, and no row is added afterwards.
    table->AjouterChamp(ftString, QStringLiteral("CODE"), 50);
    table->AjouterChamp(ftString, QStringLiteral("TEXTE"), 255);
    table->AjouterChamp(ftCurrency, QStringLiteral("MONTANT"));
    table->Open();
    return table;
}

std::unique_ptr<IEditionBulletins> TServicesBulletinApercu::GenererBulletins(const QString& CodeDossier, int IdAdresse,
                                                                             int IdEtablissement,
                                                                             const QString& Periode, int IdContrat,
                                                                             const TOptionsGenerationBulletins& Options)
{
    // Only a request that shows documents and does not ask for EnvoieGED is answered here; the
    // others go on with their arguments untouched.
    if (Options.EnvoieGED || !Options.AfficherDocuments)
        return FSuivant.GenererBulletins(CodeDossier, IdAdresse, IdEtablissement, Periode, IdContrat, Options);
    std::unique_ptr<TFormPrevisuBulletin> fenetre =
        TApercuBulletins::Creer(CodeDossier, Periode, IdEtablissement, IdContrat);
    if (!fenetre) {
        QelMessageDlg::Afficher(TApercuBulletins::MessageAucun, mtInformation, mbOK);
        return nullptr;
    }
    // Ownership leaves the unique_ptr here: the window frees itself when closed, or the edition
    // returned below deletes it if it is still open.
    TFormPrevisuBulletin* f = fenetre.release();
    f->Previsualiser(true);
    return std::make_unique<TEditionApercu>(f);
}
