#include "data/bdd/QELBddJet.h"

#include "data/datasets/DataSet.h"
#include "data/bdd/MoteurDAO.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELClassesMoteur.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/tables/QELQuery.h"
#include "data/datasets/Field.h"
#include "foundation/files/QELChemin.h"
#include "foundation/files/QELFichier.h"
#include "foundation/log/QelAttente.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

[[noreturn]] void Echec(const QString& Message, const TVarRecs& Args)
{
    throw EDatabaseError(Format(Message, Args));
}

// Copies Source over Destination through a temporary name, so that the
// destination is either the old file or the whole copy.
bool CopierFichier(const QString& Source, const QString& Destination)
{
    const QString Temporaire = Destination + QStringLiteral(".tmp");
    QFile::remove(Temporaire);
    if (!QFile::copy(Source, Temporaire))
        return false;
    if (QFile::exists(Destination) && !QFile::remove(Destination)) {
        QFile::remove(Temporaire);
        return false;
    }
    return QFile::rename(Temporaire, Destination);
}

void CopierOuEchouer(const QString& Source, const QString& Destination)
{
    if (!CopierFichier(Source, Destination))
        Echec(QStringLiteral("Erreur : copie du fichier \"%s\" en fichier \"%s\" impossible !"),
              {QFileInfo(Source).fileName(), QFileInfo(Destination).fileName()});
}

} // namespace

std::unique_ptr<TQELDataBase> QELBddJet::CreerConnexion(const QString& SrcConnexion, const QString& MdpConnexion,
                                                        const QString& RepBase, const QString& NomFicStruct,
                                                        bool Connecter)
{
    TConfigurationMoteur C;
    C.Source = SrcConnexion;
    C.MotDePasse = MdpConnexion;
    return QELBdd::CreerConnexionMoteur(gmJet, RepBase, NomFicStruct, QFileInfo(SrcConnexion).completeBaseName(),
                                        Connecter, [&](TQELDAL& Moteur) { Moteur.Configurer(C); });
}

QString QELBddJet::CheminBaseJet(TQELDataBase* Base)
{
    if (!Base || !Base->Moteur() || Base->Moteur()->Genre() != gmJet)
        throw TQELDALException(QStringLiteral("Moteur ne correspond pas à un moteur Jet !"));
    return Base->Moteur()->Configuration().Source;
}

std::unique_ptr<TMoteurDAO> QELBddJet::CreerMoteur()
{
    if (!QELClassesMoteur::Classe(gmJet)->Disponible())
        throw EDatabaseError(QStringLiteral("DAO non accessible !"));
    return std::make_unique<TMoteurDAO>();
}

void QELBddJet::LibererMoteur(std::unique_ptr<TMoteurDAO>& Moteur)
{
    Moteur.reset();
}

int QELBddJet::RecupererLongueurChamp(const QString& CheminBase, const QString& Table, const QString& Champ)
{
    auto Moteur = CreerMoteur();
    return Moteur->LongueurChamp(CheminBase, Table, Champ);
}

void QELBddJet::CompacterBase(const QString& NomFichierBase, const QString&)
{
    const QString CopieErreur = ChangeFileExt(NomFichierBase, QStringLiteral(".AER"));
    const QString CopieTravail = ChangeFileExt(NomFichierBase, QStringLiteral(".AOK"));
    const QString Verrou = ChangeFileExt(NomFichierBase, QStringLiteral(".ldb"));
    if (QFile::exists(Verrou) && !QFile::remove(Verrou))
        Echec(QStringLiteral("Erreur : compactage impossible : la base %s est verrouillée !"), {NomFichierBase});

    const TDateTime Maintenant = Now();
    const QString Dossier = QELChemin::GetCheminTemp() + QStringLiteral("/CompactageQEL")
        + FormatDateTime(QStringLiteral("yyyymmdd"), Maintenant) + u'_'
        + FormatDateTime(QStringLiteral("hhnnsszzz"), Maintenant);
    if (!QDir().mkpath(Dossier))
        Echec(QStringLiteral("Erreur : compactage impossible ! (Impossible de créer le répertoire temporaire \"%s\")"),
              {Dossier});
    const QString Cible = Dossier + u'/' + QFileInfo(CopieTravail).fileName();
    if (QFile::exists(Cible) && !QFile::remove(Cible))
        Echec(QStringLiteral("Erreur : compactage impossible ! (suppression fichier \"%s\" impossible)"), {Cible});

    CopierOuEchouer(NomFichierBase, CopieTravail);
    const QString Chemin = u'"' + CopieTravail + u'"';
    auto Moteur = CreerMoteur();
    try {
        Moteur->CompactDataBase(CopieTravail, Cible);
        QELDALJournal::Signaler(QStringLiteral("Compactage de la base ") + Chemin + QStringLiteral(" réussi"));
    } catch (const std::exception& Premier) {
        QELDALJournal::Signaler(QStringLiteral("Compactage de la base ") + Chemin + QStringLiteral(" en échec"));
        QELDALJournal::Signaler(MessageDe(Premier));
        try {
            LibererMoteur(Moteur);
            Moteur = CreerMoteur();
            Moteur->RepairDataBase(CopieTravail);
            QFile::remove(Cible);
            Moteur->CompactDataBase(CopieTravail, Cible);
            QELDALJournal::Signaler(QStringLiteral("Réparation puis compactage de la base ") + Chemin
                                    + QStringLiteral(" réussi"));
        } catch (const std::exception&) {
            QELDALJournal::Signaler(QStringLiteral("Echec de réparation puis compactage de la base ") + Chemin);
            if (QFile::exists(CopieErreur))
                QFile::remove(CopieTravail);
            else if (!QFile::rename(CopieTravail, CopieErreur))
                Echec(QStringLiteral("Erreur : renommage du fichier \"%s\" en fichier \"%s\" impossible !"),
                      {QFileInfo(CopieTravail).fileName(), QFileInfo(CopieErreur).fileName()});
            QELFichier::SupprimerFichiers(Dossier, QStringLiteral("*.*"), true);
            throw;
        }
    }
    LibererMoteur(Moteur);
    // The compacted file replaces the working copy, then the base.
    CopierOuEchouer(Cible, CopieTravail);
    CopierOuEchouer(Cible, NomFichierBase);
    QELFichier::SupprimerFichiers(Dossier, QStringLiteral("*.*"), true);
}

void QELBddJet::CompacterBase(TQELDataBase* Base, const QString& MotDePasse)
{
    const QString Fichier = CheminBaseJet(Base);
    const bool Connecte = Base->Connected();
    if (Connecte)
        Base->SetConnected(false);
    try {
        CompacterBase(Fichier, MotDePasse);
        CorrigerTableVersion(Base, MotDePasse);
    } catch (...) {
        if (Connecte)
            Base->SetConnected(true);
        throw;
    }
    if (Connecte)
        Base->SetConnected(true);
}

bool QELBddJet::CompacterBaseAvecAttente(TQELDataBase* Base, const QString& MotDePasse)
{
    TOptionsAttente Options;
    Options.Texte = Format(QStringLiteral("Compactage de la base \"%s\"..."), {ExtractFileName(CheminBaseJet(Base))});
    bool Reussi = false;
    QelAttente::Executer(Options, [&](IProgressionAttente&) {
        try {
            CompacterBase(Base, MotDePasse);
            Reussi = true;
        } catch (const std::exception& E) {
            QELDALJournal::Signaler(MessageDe(E));
        }
    });
    return Reussi;
}

void QELBddJet::CorrigerTableVersion(TQELDataBase* Base, const QString& MotDePasse)
{
    try {
        if (!MotDePasse.isEmpty()) {
            TConfigurationMoteur C = Base->Moteur()->Configuration();
            C.MotDePasse = MotDePasse;
            Base->Moteur()->Configurer(C);
        }
        Base->Open();
        const QString Table = Base->NomTableVersion();
        QStringList Tables;
        Base->Moteur()->ObtenirListeTables(Tables);
        if (Tables.contains(Table, Qt::CaseInsensitive) && QELBdd::CompterNbEnregTable(Base, Table) > 1) {
            auto Max = QELBdd::CreerRequete(Base, QStringLiteral("SELECT MAX(VER_NUM) AS MAX_NUM FROM ") + Table, true);
            const int Version = Max->FieldByName(QStringLiteral("MAX_NUM"))->AsInteger();
            Base->BlocTransactionnel([&] {
                QELBdd::ExecuterSQL(Base, QStringLiteral("DELETE * FROM ") + Table);
                QELBdd::ExecuterSQL(Base,
                                    Format(QStringLiteral("INSERT INTO %s (VER_NUM) VALUES (%d)"), {Table, Version}));
            });
        }
        Base->Close();
    } catch (const std::exception& E) {
        QELDALJournal::Signaler(MessageDe(E));
        try {
            Base->Close();
        } catch (const std::exception& Fermeture) {
            QELDALJournal::Signaler(MessageDe(Fermeture));
        }
    }
}
