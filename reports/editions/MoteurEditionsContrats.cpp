// The edition engine's contract documents: their labels, and the request
// handed to the module of contracts.
#include "reports/editions/MoteurEditions.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "reports/editions/DocumentsContrat.h"

QString TMoteurEditions::LibelleContrat(TQELDataBase& BaseDossier, int IdContrat)
{
    // The inner joins mean that a contract gives a row only if its employee and its establishment
    // both exist. IdContrat is an integer and goes into the text without quotes.
    const auto requete = QELBdd::CreerRequete(
        &BaseDossier,
        QStringLiteral("SELECT SAL_NOM_USAGE, SAL_NOM_NAISSANCE, ETAB_MATRICULE, SAL_PRENOM, SAL_MATRICULE, "
                       "CTT_DATE_ENTREE, CTT_DATE_SORTIE FROM CONTRAT as C INNER JOIN SALARIE as S on C.SAL_ID = "
                       "S.SAL_ID INNER JOIN ETABLISSEMENT as E on C.ETAB_ID = E.ETAB_ID WHERE (CTT_ID = %1)")
            .arg(IdContrat),
        true);
    const auto champ = [&](const char* Nom) { return requete->FieldByName(QLatin1String(Nom))->AsString(); };
    QString nom = champ("SAL_NOM_USAGE");
    if (nom.trimmed().isEmpty())
        nom = champ("SAL_NOM_NAISSANCE");
    // The bracket opened here is closed by the return, after the optional exit date. Establishment
    // 01, employee 42 and an entry date alone give "01 - 42 - NAME First (entry)"; with an exit
    // date the end reads "(entry-exit)".
    QString libelle = champ("ETAB_MATRICULE") + QStringLiteral(" - ") + champ("SAL_MATRICULE") + QStringLiteral(" - ")
        + nom + u' ' + champ("SAL_PRENOM") + QStringLiteral(" (") + champ("CTT_DATE_ENTREE");
    const QString sortie = champ("CTT_DATE_SORTIE");
    if (!sortie.trimmed().isEmpty())
        libelle += u'-' + sortie;
    return libelle + u')';
}

// Gathers the databases, paths and contracts into one request and passes it to the registered
// contract documents; nothing is drawn here.
void TMoteurEditions::GenererEditionContratTravail(TQELDataBase& BaseDossier, TQELDataBase& BaseCPaie,
                                                   TQELDataBase* BaseZovivivazud,
                                                   const std::vector<TRecContrat>& IdListCtt,
                                                   const std::vector<TRecContrat>& TableauOrigine,
                                                   const QString& CodeDossier, const QString& FichierVEQ,
                                                   const QString& RepTemp, const QString& ModeleContrat,
                                                   const QString& CodeCabinet)
{
    // The request holds the addresses of the caller's databases, not copies, so they must stay
    // open for the whole call. BaseZovivivazud is passed on as it is, null included.
    TDemandeEditionsContrat demande;
    demande.BaseDossier = &BaseDossier;
    demande.BaseCPaie = &BaseCPaie;
    demande.BaseZovivivazud = BaseZovivivazud;
    demande.CodeDossier = CodeDossier;
    demande.FichierVEQ = FichierVEQ;
    demande.RepTemp = RepTemp;
    demande.ModeleContrat = ModeleContrat;
    demande.CodeCabinet = CodeCabinet;
    // The two lists are paired by position. Where TableauOrigine is shorter, the original model is
    // left empty instead of reading past its end. Each contract costs one query for its label.
    for (size_t i = 0; i < IdListCtt.size(); ++i) {
        const TRecContrat& c = IdListCtt[i];
        demande.Contrats.push_back({LibelleContrat(BaseDossier, c.ContratId), c.ContratId, c.FichierCMT,
                                    i < TableauOrigine.size() ? TableauOrigine[i].FichierCMT : QString()});
    }
    IDocumentsContrat::Documents().PrevisualiserContrats(demande);
}
