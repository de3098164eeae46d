#pragma once
// The console's windows on the private server: the bases of a firm under
// the test's prefix, a facade that answers the windows' questions from
// lists the test sets, the settings in a folder of the test's own, and
// every calculation-service check over before the test ends.

#include "console/fenetres/OrsaClientCabinet.h"
#include "console/service/ServiceCalculQELPaie.h"
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "foundation/platform/QELRegistre.h"
#include "ui/dialogs/PageWeb.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QUrl>

namespace qeltest {

class TOrsaClientCabinetFactice : public TOrsaClientFactice, public IOrsaClientCabinet
{
public:
    QString CodeCabinetEnCours() const override { return Cabinet; }
    TListeDossiersCabinet GetDossiersAutorises() override { return Autorises; }
    TListeDossiersCabinet RecupererPortefeuilleProduction() override { return Portefeuille; }
    bool DossierExiste(const QString& CodeDossier) override
    {
        for (const TDossierCabinet& d : Autorises)
            if (d.Code.compare(CodeDossier, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    TCollaborateurConnecte Collaborateur() const override { return Collab; }
    QString MotDePasse() const override { return Mdp; }
    QString GetAdresseOrsa() const override { return AdresseOrsa; }
    QString GetBaseOrsa() const override { return BaseOrsa; }
    QString GetURLDossier(const QString& CodeDossier) override
    {
        UrlsDemandees << CodeDossier;
        return UrlDossier;
    }
    QString GetUrlAssist() override { return UrlAssist; }
    // The pages' base: UrlPages + the page's name + "?DOSSIER=" + code +
    // "&ID=" + id; empty when UrlPages is.
    QString GetURLEtablissement(const QString& CodeDossier, int Id) override
    {
        return Page(u"etablissement", CodeDossier, Id);
    }
    QString GetURLSalarie(const QString& CodeDossier, int Id) override { return Page(u"salarie", CodeDossier, Id); }
    QString GetURLContrat(const QString& CodeDossier, int Id) override { return Page(u"contrat", CodeDossier, Id); }
    QString GetUrlVariablesContrat(const QString& CodeDossier, int Id) override
    {
        return Page(u"variables", CodeDossier, Id);
    }
    QStringList RecupererDocumentDaaIdAvecCritereCTTQELPAIE(const QString&, const QString& TypeDoc,
                                                            int IdContrat) override
    {
        return TypeDoc == QLatin1String("CONTRAT") ? DocumentsContrat.value(IdContrat) : QStringList();
    }
    void SupprimerDocumentGed(int DaaId, const QString& CodeDossier) override
    {
        DocumentsSupprimes << QStringLiteral("%1 %2").arg(DaaId).arg(CodeDossier);
        for (QStringList& ids : DocumentsContrat)
            ids.removeAll(QString::number(DaaId));
    }
    QString VersionTovela() override { return VTovela; }
    QString VersionService() override { return VService; }
    QString VersionParam() override { return VParam; }
    bool ValiderTokenAsync(const QString& Token) override
    {
        TokensProposes << Token;
        return TokensAcceptes.contains(Token);
    }
    std::optional<TFicheDossierCabinet> RecupererDossierComplet(const QString& CodeDossier) override
    {
        std::optional<TFicheDossierCabinet> f = IOrsaClientCabinet::RecupererDossierComplet(CodeDossier);
        if (f && Coordonnees.contains(f->Dossier.Code)) {
            f->AvecCoordonnees = true;
            f->Coordonnees = Coordonnees.value(f->Dossier.Code);
        }
        return f;
    }
    void CreerOuMajBasePaie(const QString& CodeDossier) override { BasesMisesAJour << CodeDossier; }
    QStringList RecupererDocumentCritereCTTQELPAIE(const QString& CodeDossier, const QString& TypeDoc) override
    {
        return TypeDoc == QLatin1String("CONTRAT") ? ContratsAvecDocument.value(CodeDossier) : QStringList();
    }

    QString Cabinet = QStringLiteral("CAB01");
    TListeDossiersCabinet Autorises;
    TListeDossiersCabinet Portefeuille;
    TCollaborateurConnecte Collab{QStringLiteral("DEMO"), QStringLiteral("Jeanne"), QStringLiteral("Martin")};
    QString Mdp = QStringLiteral("secret");
    QString AdresseOrsa = QStringLiteral("srv-annuaire");
    QString BaseOrsa = QStringLiteral("orsa_demo");
    QString UrlDossier;
    QString UrlAssist;
    QString VTovela, VService, VParam;
    QStringList UrlsDemandees;
    QStringList TokensAcceptes;
    QStringList TokensProposes;
    // The directory's coordinates of a file, by code (none: the record
    // carries none); the contracts whose document is stored, by code.
    QHash<QString, TCoordonneesDossier> Coordonnees;
    QHash<QString, QStringList> ContratsAvecDocument;
    QStringList BasesMisesAJour;
    QString UrlPages;
    // The stored contract documents' ids, by contract; the deletions
    // ("id code").
    QHash<int, QStringList> DocumentsContrat;
    QStringList DocumentsSupprimes;

private:
    QString Page(QStringView Nom, const QString& CodeDossier, int Id) const
    {
        if (UrlPages.isEmpty())
            return {};
        return UrlPages + Nom.toString() + QStringLiteral("?DOSSIER=") + CodeDossier + QStringLiteral("&ID=") + QString::number(Id);
    }
};

// Records the addresses the desktop was asked to open, and those the
// windows' web pages open while it lives.
class TUrls : public QObject
{
    Q_OBJECT
public slots:
    void Ouvrir(const QUrl& Url) { Ouvertes << Url; }

public:
    TUrls()
    {
        PageWeb::EnregistrerOuvreur([this](const QUrl& Url) {
            Ouvertes << Url;
            return true;
        });
    }
    ~TUrls() override { PageWeb::EnregistrerOuvreur({}); }
    QList<QUrl> Ouvertes;
};

// A caption as read, without its Alt letter's marker ("&&" is an ampersand).
inline QString SansLettre(QString Texte)
{
    return Texte.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// Every check started by a window is over (a worker left running would
// outlive the test).
inline void AttendreFinVerification()
{
    QDeadlineTimer limite(30000);
    while (TServiceCalculQELPaie::VerificationEnCours() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
}

class FenetresConsoleMariaDb : public BasesConsoleMariaDb
{
protected:
    void SetUp() override
    {
        BasesConsoleMariaDb::SetUp();
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
        auto facade = std::make_unique<TOrsaClientCabinetFactice>();
        facade->Adresse = Facade->Adresse;
        facade->Login = Facade->Login;
        facade->Password = Facade->Password;
        Cabinet = facade.get();
        Facade = facade.get();
        ObtenirServeurQELPaie().SetDllOrsa(std::move(facade));
    }
    void TearDown() override
    {
        AttendreFinVerification();
        TServiceCalculQELPaie::EnregistrerSourceSession({});
        QELRegistre::DefinirRepertoire(QString());
        BasesConsoleMariaDb::TearDown();
    }

    // Shared bases and one payroll base per code, opened by the singleton;
    // each file authorised and in the portfolio as (code, 1000 + n, "Nom "
    // + code, "SARL").
    void Installer(const QStringList& Codes)
    {
        InstallerBases(Codes);
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
        for (qsizetype i = 0; i < Codes.size(); ++i) {
            const TDossierCabinet d{Codes[i], QString::number(1001 + i), QStringLiteral("Nom ") + Codes[i],
                                    QStringLiteral("SARL")};
            Cabinet->Autorises.append(d);
            Cabinet->Portefeuille.append(d);
        }
    }
    QStringList Sup(const QString& Requete) { return Client(Nom(QStringLiteral("c_zovivivazud_paie")), Requete); }
    // A progress row: address, period, open, employees, payslips
    // (total, calculated, validated, to transfer, transferred), DSN
    // (total, accepted), comment.
    void Avancement(int AdrId, const QString& Periode, bool EnCours, int NbSal, int Total, int Calc, int Valid,
                    int AVirer, int Vir, int DsnTotal, int DsnOk, const QString& Commentaire = {})
    {
        Sup(QStringLiteral("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS, AD_I_NB_SAL, "
                           "AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, AD_NB_BUL_A_VIRER, "
                           "AD_NB_BUL_VIRER, AD_NB_DSN_TOTAL, AD_NB_DSN_ACCEPTER, AD_COMMENTAIRE) VALUES "
                           "(%1, '%2', %3, %4, %5, %6, %7, %8, %9, %10, %11, '%12')")
                .arg(AdrId)
                .arg(Periode)
                .arg(EnCours ? 1 : 0)
                .arg(NbSal)
                .arg(Total)
                .arg(Calc)
                .arg(Valid)
                .arg(AVirer)
                .arg(Vir)
                .arg(DsnTotal)
                .arg(DsnOk)
                .arg(Commentaire));
    }

    QTemporaryDir Registre;
    TOrsaClientCabinetFactice* Cabinet = nullptr;
};

} // namespace qeltest
