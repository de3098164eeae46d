#pragma once
// The payslip templates and HR document models of the demo: the report
// folder's payslip templates ("Bulletin.veq", "Bulletin_cadre.veq", the
// exit documents' "Documents_Contrat.veq", the contracts' "CMT.veq") and the ten default ".cmt"
// models with their "[CODE]" fields, made with the report engine's own
// writers; the classification plan codes of payslips and contract
// documents (the supervisor's nodes, the common base's labels); and on the
// first client file a template name at every level, a custom template kept
// in document management, the document kinds spread over their three
// choices with a client-file and a firm model stored, and one contract
// with its own receipt model. Runs after the others (it reads the
// directory, the payroll bases and the firms' plans).

#include "demo/generateur/GenerateurDemo.h"

#include <QString>

class TQELConnexionMySQL;

class TPartieModelesBulletinsDemo : public TPartieDemo
{
public:
    static inline const QString ModeleBulletin = QStringLiteral("Bulletin.veq");
    static inline const QString ModeleBulletinCadre = QStringLiteral("Bulletin_cadre.veq");
    // Detailed only: the clarified payslip does not know its rubric,
    // gains and deductions columns.
    static inline const QString ModeleBulletinDetaille = QStringLiteral("Bulletin_detaille.veq");
    static inline const QString ModeleDocuments = QStringLiteral("Documents_Contrat.veq");
    // The contract edition's template.
    static inline const QString ModeleContrat = QStringLiteral("CMT.veq");

    QString Nom() const override { return QStringLiteral("modeles-bulletins"); }
    void Generer(TContexteDemo& Contexte) override;

    // A payslip template of Lignes line fields (numbered from 1); Detaille:
    // with the detailed payslip's own columns.
    static void EcrireModeleBulletin(const QString& Fichier, const QString& Titre, int Lignes, bool Detaille);
    // An existing demo's payslip templates written again (the report
    // folder's, and the custom ones kept in document management), so that
    // they carry the fields the payslips answer.
    static void MettreAJourBulletins(TQELConnexionMySQL& Cnx, const TOptionsDemo& O);
    // The report folder's templates and default models; with Manquants
    // only those that are absent. The names written.
    static QStringList EcrireFichiersEtats(const QString& Dossier, bool Manquants);
};
