/*
 * Opens Access databases through the Jet engine and compacts their files. Compaction works on a
 * copy beside the base and writes its result to a private temporary folder; the base file is
 * replaced last, once the result exists. If the first attempt fails, the copy is repaired and
 * compacted once more. The overload taking a database object closes it around this work, then has
 * CorrigerTableVersion tidy the version table before the connection is restored.
 */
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
    const QString temporaire = Destination + QStringLiteral(".tmp");
    // QFile::copy refuses to overwrite, so a temporary file left by an interrupted run would block
    // every later copy.
    QFile::remove(temporaire);
    if (!QFile::copy(Source, temporaire))
        return false;
    // QFile::rename does not replace an existing file either, so the old destination has to go
    // first. If it cannot be removed, it stays in place and the temporary copy is dropped.
    if (QFile::exists(Destination) && !QFile::remove(Destination)) {
        QFile::remove(temporaire);
        return false;
    }
    return QFile::rename(temporaire, Destination);
}

// Turns a failed copy into an EDatabaseError that quotes the two file names without their folders.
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
    TConfigurationMoteur c;
    c.Source = SrcConnexion;
    c.MotDePasse = MdpConnexion;
    // The source and password reach the engine through the callback. completeBaseName cuts at the
    // last dot only: "paie.v2.mdb" gives "paie.v2".
    return QELBdd::CreerConnexionMoteur(gmJet, RepBase, NomFicStruct, QFileInfo(SrcConnexion).completeBaseName(),
                                        Connecter, [&](TQELDAL& Moteur) { Moteur.Configurer(c); });
}

QString QELBddJet::CheminBaseJet(TQELDataBase* Base)
{
    // A null object, an object without an engine and an engine of another kind all raise the same
    // exception, so callers may use the returned path without further checks.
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
    // The pointer is null afterwards; calling this on an already empty pointer does nothing.
    Moteur.reset();
}

int QELBddJet::RecupererLongueurChamp(const QString& CheminBase, const QString& Table, const QString& Champ)
{
    // The engine is local, so it is released on return and also when LongueurChamp throws.
    auto moteur = CreerMoteur();
    return moteur->LongueurChamp(CheminBase, Table, Champ);
}

void QELBddJet::CompacterBase(const QString& NomFichierBase, const QString&)
{
    const QString copieErreur = ChangeFileExt(NomFichierBase, QStringLiteral(".AER"));
    const QString copieTravail = ChangeFileExt(NomFichierBase, QStringLiteral(".AOK"));
    const QString verrou = ChangeFileExt(NomFichierBase, QStringLiteral(".ldb"));
    // A leftover lock file is deleted and the work goes on. One that cannot be deleted is taken as
    // a base in use, and nothing has been copied yet at that point.
    if (QFile::exists(verrou) && !QFile::remove(verrou))
        Echec(QStringLiteral("Erreur : compactage impossible : la base %s est verrouillée !"), {NomFichierBase});

    const TDateTime maintenant = Now();
    const QString racine = QELChemin::GetCheminTemp() + QStringLiteral("/CompactageQEL")
        + FormatDateTime(QStringLiteral("yyyymmdd"), maintenant) + u'_'
        + FormatDateTime(QStringLiteral("hhnnsszzz"), maintenant);
    // Two compactions started in the same millisecond (two processes) must
    // not share a folder: the first to finish would delete the other's copy.
    QString dossier = racine;
    // mkdir creates a single level, so the parent folder must exist before the loop.
    QDir().mkpath(QELChemin::GetCheminTemp());
    // mkdir fails when the folder already exists, which makes its success the proof that this run
    // owns the folder. The plain name is tried first, then "_1" to "_1000"; after that the failure
    // is taken as permanent, for instance a parent that cannot be written to.
    for (int suffixe = 1; !QDir().mkdir(dossier); ++suffixe) {
        if (suffixe > 1000)
            Echec(QStringLiteral("Erreur : compactage impossible ! (Impossible de créer le répertoire temporaire \"%s\")"),
                  {dossier});
        dossier = racine + u'_' + QString::number(suffixe);
    }
    const QString cible = dossier + u'/' + QFileInfo(copieTravail).fileName();
    if (QFile::exists(cible) && !QFile::remove(cible))
        Echec(QStringLiteral("Erreur : compactage impossible ! (suppression fichier \"%s\" impossible)"), {cible});

    // From here the engine works on the copy; the base itself is not touched until the last copy
    // below.
    CopierOuEchouer(NomFichierBase, copieTravail);
    const QString chemin = u'"' + copieTravail + u'"';
    auto moteur = CreerMoteur();
    try {
        moteur->CompactDataBase(copieTravail, cible);
        QELDALJournal::Signaler(QStringLiteral("Compactage de la base ") + chemin + QStringLiteral(" réussi"));
    } catch (const std::exception& premier) {
        QELDALJournal::Signaler(QStringLiteral("Compactage de la base ") + chemin + QStringLiteral(" en échec"));
        QELDALJournal::Signaler(MessageDe(premier));
        try {
            // The engine that failed is released before a new one is created, so the repair does
            // not start from its state.
            LibererMoteur(moteur);
            moteur = CreerMoteur();
            moteur->RepairDataBase(copieTravail);
            // The failed first attempt may have left a partial target, which is removed before
            // compacting again.
            QFile::remove(cible);
            moteur->CompactDataBase(copieTravail, cible);
            QELDALJournal::Signaler(QStringLiteral("Réparation puis compactage de la base ") + chemin
                                    + QStringLiteral(" réussi"));
        } catch (const std::exception&) {
            QELDALJournal::Signaler(QStringLiteral("Echec de réparation puis compactage de la base ") + chemin);
            // An earlier ".AER" file is kept and the new working copy is deleted; without one, the
            // working copy takes that name. Either way no ".AOK" file remains after a failed
            // repair.
            if (QFile::exists(copieErreur))
                QFile::remove(copieTravail);
            else if (!QFile::rename(copieTravail, copieErreur))
                Echec(QStringLiteral("Erreur : renommage du fichier \"%s\" en fichier \"%s\" impossible !"),
                      {QFileInfo(copieTravail).fileName(), QFileInfo(copieErreur).fileName()});
            QELFichier::SupprimerFichiers(dossier, QStringLiteral("*.*"), true);
            // Rethrows the failure of the second attempt; the message of the first one is found
            // only in the journal.
            throw;
        }
    }
    // The engine is let go before the files it worked on are copied and replaced.
    LibererMoteur(moteur);
    // The compacted file replaces the working copy, then the base.
    CopierOuEchouer(cible, copieTravail);
    // The working copy was refreshed first, so a complete compacted ".AOK" already lies beside the
    // base when the base is replaced. It stays there after a success.
    CopierOuEchouer(cible, NomFichierBase);
    QELFichier::SupprimerFichiers(dossier, QStringLiteral("*.*"), true);
}

void QELBddJet::CompacterBase(TQELDataBase* Base, const QString& MotDePasse)
{
    const QString fichier = CheminBaseJet(Base);
    const bool connecte = Base->Connected();
    // The state is remembered because CorrigerTableVersion leaves the object closed; an object
    // that was closed on entry stays closed.
    if (connecte)
        Base->SetConnected(false);
    try {
        CompacterBase(fichier, MotDePasse);
        CorrigerTableVersion(Base, MotDePasse);
    } catch (...) {
        // The connection is restored before the exception goes on, so the caller gets its object
        // back in the state it had.
        if (connecte)
            Base->SetConnected(true);
        throw;
    }
    if (connecte)
        Base->SetConnected(true);
}

bool QELBddJet::CompacterBaseAvecAttente(TQELDataBase* Base, const QString& MotDePasse)
{
    TOptionsAttente options;
    // CheminBaseJet runs outside the try block below: an object that is not on a Jet engine raises
    // here instead of giving false.
    options.Texte = Format(QStringLiteral("Compactage de la base \"%s\"..."), {ExtractFileName(CheminBaseJet(Base))});
    bool reussi = false;
    QelAttente::Executer(options, [&](IProgressionAttente&) {
        try {
            CompacterBase(Base, MotDePasse);
            // Reached only when CompacterBase returned normally; after a logged exception the
            // result stays false.
            reussi = true;
        } catch (const std::exception& e) {
            QELDALJournal::Signaler(MessageDe(e));
        }
    });
    return reussi;
}

void QELBddJet::CorrigerTableVersion(TQELDataBase* Base, const QString& MotDePasse)
{
    try {
        if (!MotDePasse.isEmpty()) {
            // The configuration is changed through a copy, so the source and other settings are
            // kept, and it is applied before Open, which needs the password.
            TConfigurationMoteur c = Base->Moteur()->Configuration();
            c.MotDePasse = MotDePasse;
            Base->Moteur()->Configurer(c);
        }
        Base->Open();
        const QString table = Base->NomTableVersion();
        QStringList tables;
        Base->Moteur()->ObtenirListeTables(tables);
        // A table with no row or a single row is left alone, and so is a base without the version
        // table. The name is compared without regard to case.
        if (tables.contains(table, Qt::CaseInsensitive) && QELBdd::CompterNbEnregTable(Base, table) > 1) {
            auto max = QELBdd::CreerRequete(Base, QStringLiteral("SELECT MAX(VER_NUM) AS MAX_NUM FROM ") + table, true);
            // The maximum must be read before the rows are deleted. Rows 3, 5 and 4 become one row
            // holding 5.
            const int Version = max->FieldByName(QStringLiteral("MAX_NUM"))->AsInteger();
            // Delete and insert share a transaction so that a failed insert does not leave the
            // table empty.
            Base->BlocTransactionnel([&] {
                QELBdd::ExecuterSQL(Base, QStringLiteral("DELETE * FROM ") + table);
                QELBdd::ExecuterSQL(Base,
                                    Format(QStringLiteral("INSERT INTO %s (VER_NUM) VALUES (%d)"), {table, Version}));
            });
        }
        Base->Close();
    } catch (const std::exception& e) {
        QELDALJournal::Signaler(MessageDe(e));
        // Closing may fail too; its own handler keeps that from reaching the caller, for whom the
        // compaction has already succeeded.
        try {
            Base->Close();
        } catch (const std::exception& fermeture) {
            QELDALJournal::Signaler(MessageDe(fermeture));
        }
    }
}
