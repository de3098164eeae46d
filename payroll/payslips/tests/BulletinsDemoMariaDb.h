#pragma once
// The demo firm opened by the collaborator C1 with its document store, the
// console's document model and filing services registered with folders of
// the test's own (report folder, working copies), and the node the
// document-management program would give answered by the test. Helpers
// write the client file's and the firm's settings and read rows with the
// mariadb client.

#include "console/gestion/ServicesGedConsole.h"
#include "console/gestion/ServicesModelesConsole.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "demo/generateur/PartieBulletinsDemo.h"
#include "demo/generateur/PartieModelesBulletinsDemo.h"
#include "foundation/files/QelGestionFichier.h"
#include "payroll/payslips/modeles/ParamDocument.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/modeles/PersonnalisationDocuments.h"
#include "reports/printers/ImprimantesProgramme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <stdexcept>

namespace qeltest {

class ServicesModelesEssai : public TServicesModelesConsole
{
public:
    QString RepTemp() override { return Temp; }
    QString RepEtat() override { return Etats; }
    QString RecupererFichierGED(const TQELDocument& Document, const QString& CodeDossier) override
    {
        if (EchecTelechargement)
            throw std::runtime_error("téléchargement refusé");
        return TServicesModelesConsole::RecupererFichierGED(Document, CodeDossier);
    }
    // The component reads the firm's link when the collaborator connects:
    // a firm without a linked client file is answered here.
    std::optional<TDossierLie> RecupererDossierCabinet(const QString& CodeCabinet) override
    {
        if (SansDossierLie)
            return std::nullopt;
        return TServicesModelesConsole::RecupererDossierCabinet(CodeCabinet);
    }
    QString Temp;
    QString Etats;
    bool EchecTelechargement = false;
    bool SansDossierLie = false;
};

class ServicesGedEssai : public TServicesGedConsole
{
public:
    QString FichierDansGED(const QString& CodeDossier, const QString& CheminFichier, const QString& PlanDeClassement,
                           const QString& Nom, const QString& Origine, const QString& Periode,
                           const QString& Criteres) override
    {
        if (EchecClassement || (EchecApres >= 0 && Classes.size() >= EchecApres))
            throw std::runtime_error("GED indisponible");
        Classes << QFileInfo(CheminFichier).absolutePath();
        return TServicesGedConsole::FichierDansGED(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode,
                                                   Criteres);
    }
    std::pair<QString, QString> DemanderPlanDeClassement(const QString& CodeCollab, const QString& MotDePasse,
                                                         const QString&, const QString&) override
    {
        Demandes << CodeCollab + u'/' + MotDePasse;
        return {Noeud, Noeud.isEmpty() ? QString() : QStringLiteral("Paie/Choisi")};
    }
    QString Noeud;
    QStringList Demandes;
    // The folders the filed files came from.
    QStringList Classes;
    bool EchecClassement = false;
    // The store refuses from that filing on (counted in Classes), -1 never.
    qsizetype EchecApres = -1;
};

class BulletinsDemoMariaDb : public DemoCabinetGedMariaDb
{
protected:
    static inline const QString Dossier = QStringLiteral("DOS001");

    void SetUp() override
    {
        DemoCabinetGedMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* d : {"etats", "temp"})
            ASSERT_TRUE(QDir(Travail.path()).mkpath(QString::fromLatin1(d)));
        Modeles.Etats = Travail.filePath(QStringLiteral("etats"));
        Modeles.Temp = Travail.filePath(QStringLiteral("temp")) + u'/';
        TServicesModelesDocuments::Enregistrer(&Modeles);
        TServicesGedEdition::Enregistrer(&Ged);
    }
    void TearDown() override
    {
        TParamDocument::DefinirEditeur(nullptr);
        TServicesGedEdition::Enregistrer(nullptr);
        TServicesModelesDocuments::Enregistrer(nullptr);
        DemoCabinetGedMariaDb::TearDown();
    }

    QString BasePaie() const { return (Prefixe + QStringLiteral("paie_dos001")).toLower(); }

    // The page recorders and printers the previews print on, then the
    // demo's payslip templates, models, plan codes and settings, and what
    // its payslips print, as the console finds them.
    void PreparerBulletinsDemo()
    {
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
        TListeImages::Initialiser();
        TOptionsDemo o;
        o.NbDossiers = 4;
        o.NbDossiersPaie = 2;
        o.NbPeriodes = 2;
        o.Prefixe = Prefixe;
        o.DossierStructures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
        o.DossierGed = Travail.filePath(QStringLiteral("ged"));
        o.DossierEtats = Modeles.Etats;
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieModelesBulletinsDemo>());
        g.Ajouter(std::make_unique<TPartieBulletinsDemo>());
        g.Executer(Cnx);
    }
    void LibererImpression()
    {
        TListeImages::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
    }

    // A file of the test's own with that content.
    QString Ecrire(const QString& Chemin, const QByteArray& Contenu)
    {
        QFile f(Chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << Chemin.toStdString();
        f.write(Contenu);
        return Chemin;
    }
    static QByteArray Lire(const QString& Chemin)
    {
        QFile f(Chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }

    void ParamDossier(const QString& Cle, const QString& Valeur)
    {
        Sql(QStringLiteral("REPLACE INTO `%1`.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('%2', '%3')")
                .arg(BasePaie(), Cle, Valeur));
    }
    void ParamCabinet(const QString& Cle, const QString& Valeur)
    {
        Sql(QStringLiteral("REPLACE INTO `%1`.PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('%2', '%3')")
                .arg(Superviseur(), Cle, Valeur));
    }
    // Every setting and stored model of the documents gone.
    void Reinitialiser()
    {
        Sql(QStringLiteral("DELETE FROM `%1`.PARAM_DOSSIER WHERE PD_CLE LIKE 'TYPE%' OR PD_CLE = 'MODELE_BULLETIN'")
                .arg(BasePaie()));
        Sql(QStringLiteral("DELETE FROM `%1`.PARAM_CABINET WHERE PC_CLE LIKE 'TYPE%' OR PC_CLE = 'MODELE_BULLETIN'")
                .arg(Superviseur()));
        Sql(QStringLiteral("DELETE FROM `%1`.MODELE_PAIE").arg(BaseAnnuaire));
        Modeles.EchecTelechargement = false;
        Modeles.SansDossierLie = false;
    }
    // The client file that stands for CAB1.
    TDossierLie DossierLie()
    {
        const auto lie = Modeles.RecupererDossierCabinet(QStringLiteral("CAB1"));
        EXPECT_TRUE(lie.has_value());
        return lie.value_or(TDossierLie{});
    }
    int CompterModelesContrat(int IdContrat)
    {
        // As the lookup sees them: a model whose document is gone is none.
        const QStringList l = Sql(QStringLiteral("SELECT COUNT(*) FROM `%1`.MODELE_PAIE m JOIN `%1`.GED_DOCUMENT d "
                                                 "ON d.DAA_ID = m.DAA_ID WHERE m.CTT_ID = %2")
                                      .arg(BaseAnnuaire)
                                      .arg(IdContrat));
        return l.value(0).toInt();
    }
    int PremierContrat()
    {
        return Sql(QStringLiteral("SELECT MIN(CTT_ID) FROM `%1`.CONTRAT").arg(BasePaie())).value(0).toInt();
    }

    ServicesModelesEssai Modeles;
    ServicesGedEssai Ged;
};

} // namespace qeltest
