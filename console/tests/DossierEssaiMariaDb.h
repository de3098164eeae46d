#pragma once
// A small client file's payroll rows for the view's tests and pictures: two
// establishments, the second without a tracked contract; a chain (contract
// 12 then 13), a contract entering in March 2024 (11), a recalled one (14);
// tracking rows for January to March 2024, March's with payslips in every
// state, a validation, a transfer and two comments.

#include <QString>
#include <QStringList>

#include <functional>

namespace qeltest {

using namespace Qt::StringLiterals;

// Paie runs a statement on the file's payroll base; AdrId is the file's
// address in the directory.
inline void RemplirPaieEssai(const std::function<void(const QString&)>& Paie, int AdrId)
{
    Paie(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_NIC, ETAB_MATRICULE, ETAB_LIBELLE) VALUES "
         "(1, %1, '00011', 'E01', 'Siège'), (2, %1, '00022', '', 'Atelier')"_s.arg(AdrId));
    Paie(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_NOM_USAGE, SAL_PRENOM) VALUES "
         "(1, 'S001', 'Martin', '', 'Alice'), (2, 'S002', 'Durand', 'Dupont', 'Bob'), "
         "(3, 'S003', 'Petit', '', 'Chloé'), (4, 'S004', 'Roux', '', 'Denis')"_s);
    Paie(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_MOTIF_FIN, "
         "CTT_I_ACT_PREC, CTT_I_ETAT, CTT_B_RAPPELE, CTT_LIBELLE_EMPLOI) VALUES "
         "(10, 1, 1, '20200101', '', '', 0, 10, 0, 'Comptable'), "
         "(11, 2, 1, '20240305', '', '', 0, 25, 0, 'Vendeur'), "
         "(12, 3, 1, '20230101', '20240310', '031', 0, 100, 0, 'Stagiaire'), "
         "(13, 3, 1, '20240311', '', '', 12, 100, 0, 'Assistante'), "
         "(14, 4, 1, '20210101', '', '', 0, 100, 1, 'Magasinier')"_s);
    Paie(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES "
         "(100, 10, '20240301', '20240331'), (101, 12, '20240301', '20240310'), "
         "(102, 13, '20240311', '20240331'), (103, 14, '20240301', '20240331')"_s);
    Paie(u"INSERT INTO DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_ID, DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT, "
         "DSB_PERIODE_REGUL, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_VIREMENT, DSB_B_BUL_VU, DSB_MEMO_COMMENTAIRE) "
         "VALUES (1, '202403', 10, 100, 5, '', '20240328', '20240330', 1, 'Prime'), "
         "(2, '202403', 11, 0, 0, '', '', '', 0, ''), (3, '202403', 12, 101, 4, '', '', '', 0, ''), "
         "(4, '202403', 13, 102, 3, '', '', '', 0, 'Taux'), (5, '202403', 14, 103, 4, '', '', '', 0, ''), "
         "(6, '202402', 10, 0, 0, '', '', '', 0, ''), (7, '202402', 12, 0, 0, '', '', '', 0, ''), "
         "(8, '202402', 14, 0, 0, '', '', '', 0, ''), (9, '202401', 10, 0, 0, '', '', '', 0, ''), "
         "(10, '202401', 12, 0, 0, '', '', '', 0, ''), (11, '202401', 14, 0, 0, '', '', '', 0, '')"_s);
}

} // namespace qeltest
