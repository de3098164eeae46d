/*
 * Opens the directory's MariaDB base and turns query results into rows of texts. Ouvrir connects
 * with the settings' account, has Preparer bring the base to the structure file once per process,
 * and only then selects it. Lignes builds one column index per read and shares it among the rows,
 * and TLigneAnnuaire::Position later resolves names through a small cache held by each thread. One
 * mutex guards the two process-wide lists: the bases already prepared, and weak references to the
 * open directories, which OublierVersionBasePaie walks.
 */
#include "clientbridge/standin/annuaire/BaseAnnuaire.h"

#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "foundation/runtime/Exception.h"

#include <QFile>
#include <QSet>

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Guards both lists below. It is not recursive, so nothing run while it is held may come back to
// Ouvrir.
std::mutex VerrouPrepares;
// Keys are "server/base" with the base in lower case. A key goes in only after Preparer has
// returned, so a preparation that raised is tried again at the next opening.
QSet<QString> BasesPreparees;
// The directories open in this process, for the payroll bases' versions.
std::vector<std::weak_ptr<TBaseAnnuaire>> BasesOuvertes;

} // namespace

QStringList TBaseAnnuaire::LignesStructure()
{
    QFile fichier(QStringLiteral(":/standin/DB_ORSA_CLIENT.STRUCT"));
    if (!fichier.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Fichier de structure de l'annuaire introuvable."));
    QStringList lignes = QString::fromLatin1(fichier.readAll()).split(u'\n');
    for (QString& ligne : lignes)
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
    // Only the empty lines at the end go: "A\r\nB\r\n" is split into "A", "B" and "", and ends as
    // "A", "B". An empty line in the middle stays.
    while (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

void TBaseAnnuaire::Preparer(TQELConnexionMySQL& Connexion, const QString& Base, const QStringList& Lignes)
{
    QELStructureBase::CreerOuCompleter(Connexion, Base, Lignes);
}

namespace {

void Regler(TQELConnexionMySQL& Connexion, const QString& Serveur)
{
    // "db1:3307" gives the host "db1" and the port "3307"; "db1" alone gives an empty port, and
    // the connection keeps its own. All that follows the first colon is the port, so "db1:1:2" is
    // refused as not a number.
    const QString hote = Serveur.section(u':', 0, 0);
    const QString port = Serveur.section(u':', 1);
    Connexion.SetHote(hote);
    if (!port.isEmpty()) {
        bool ok = false;
        Connexion.SetPort(port.toInt(&ok));
        if (!ok)
            throw Exception(QStringLiteral("Port du serveur de l'annuaire incorrect : \"%1\".").arg(port));
    }
    Connexion.SetUtilisateur(ReglagesAnnuaire::Utilisateur());
    Connexion.SetMotDePasse(ReglagesAnnuaire::MotDePasse());
    Connexion.SetDelaiConnexion(5);
    Connexion.Connecter();
}

} // namespace

std::unique_ptr<TQELConnexionMySQL> TBaseAnnuaire::ConnexionServeur(const QString& Serveur)
{
    auto connexion = std::make_unique<TQELConnexionMySQL>();
    Regler(*connexion, Serveur.trimmed());
    return connexion;
}

std::shared_ptr<TBaseAnnuaire> TBaseAnnuaire::Ouvrir(const QString& Serveur, const QString& Base)
{
    if (Serveur.trimmed().isEmpty() || Base.trimmed().isEmpty())
        throw Exception(QStringLiteral("Serveur ou base de l'annuaire non renseigné."));
    // The constructor is private, so make_shared could not call it. Lower-casing the base name
    // here makes "Orsa" and "ORSA" one key and one preparation.
    std::shared_ptr<TBaseAnnuaire> base(new TBaseAnnuaire(Serveur.trimmed(), Base.trimmed().toLower()));
    TQELConnexionMySQL& connexion = base->FConnexion;
    Regler(connexion, base->FServeur);
    const QString cle = base->FServeur + u'/' + base->FBase;
    {
        // Held during the whole preparation: a second thread opening the same base waits, then
        // finds the key and skips the work.
        std::lock_guard garde(VerrouPrepares);
        if (!BasesPreparees.contains(cle)) {
            Preparer(connexion, base->FBase);
            BasesPreparees.insert(cle);
        }
    }
    // Chosen only now, because the base may not have existed before Preparer made it.
    connexion.SetBaseDeDonnees(base->FBase);
    {
        std::lock_guard garde(VerrouPrepares);
        // Closed directories are dropped at each opening, so the list does not grow with every
        // session of a long-lived process.
        std::erase_if(BasesOuvertes, [](const std::weak_ptr<TBaseAnnuaire>& B) { return B.expired(); });
        BasesOuvertes.push_back(base);
    }
    return base;
}

void TBaseAnnuaire::OublierVersionBasePaie(const QString& NomBase)
{
    QList<std::pair<QString, QString>> annuaires;
    {
        // The names are copied under the lock and the bases opened after it is released, since
        // Ouvrir takes the same mutex.
        std::lock_guard garde(VerrouPrepares);
        for (const std::weak_ptr<TBaseAnnuaire>& b : BasesOuvertes)
            if (const std::shared_ptr<TBaseAnnuaire> base = b.lock()) {
                const std::pair<QString, QString> cle{base->FServeur, base->FBase};
                // Two sessions open on the same directory lead to one DELETE, not two.
                if (!annuaires.contains(cle))
                    annuaires.append(cle);
            }
    }
    // A connection of its own: the open ones belong to their sessions.
    for (const auto& [serveur, base] : annuaires)
        Ouvrir(serveur, base)
            ->FConnexion.ExecuterParametree(QStringLiteral("DELETE FROM BASE_PAIE WHERE NOM_BASE = ?"),
                                            {NomBase.toLower()});
}

namespace {

// The columns last found by this thread: a list reads the same few columns
// of every row of one read, under names its readers keep (the same text at
// the same place each time). An entry keeps its index alive, so an equal
// address is the same index; the name is compared as a text.
class TColonnesRecentes
{
public:
    using TIndex = TLigneAnnuaire::TIndexColonnes;

    template <class Chercher>
    qsizetype Trouver(const std::shared_ptr<const TIndex>& Index, const QString& Nom, Chercher&& Recherche)
    {
        const quintptr cle =
            reinterpret_cast<quintptr>(Index.get()) / alignof(TIndex) + reinterpret_cast<quintptr>(Nom.constData());
        // Two columns may fall on the same of the 64 places; the later one then replaces the
        // earlier. The comparison below decides, so a collision costs a search and cannot give a
        // wrong position.
        TEntree& e = FEntrees[cle % FEntrees.size()];
        if (e.Index == Index && e.Nom.size() == Nom.size()
            && std::memcmp(e.Nom.constData(), Nom.constData(), Nom.size() * sizeof(QChar)) == 0)
            return e.Position;
        // An absence (-1) is remembered too. That holds because an index does not change once a
        // row has it: Definir adds its column to a copy.
        const qsizetype position = Recherche();
        // A copy of its own: a name the caller frees cannot change the entry.
        e = {Index, QString(Nom.constData(), Nom.size()), position};
        return position;
    }

private:
    struct TEntree
    {
        std::shared_ptr<const TIndex> Index;
        QString Nom;
        qsizetype Position = -1;
    };
    std::array<TEntree, 64> FEntrees;
};

} // namespace

qsizetype TLigneAnnuaire::Position(const QString& Colonne) const
{
    if (!FIndex)
        return -1;
    // One cache per thread, so looking up a column takes no lock.
    thread_local TColonnesRecentes recentes;
    return recentes.Trouver(FIndex, Colonne, [&]() -> qsizetype {
        // Callers mostly give the name as stored: no lower-casing then.
        auto it = FIndex->constFind(Colonne);
        if (it == FIndex->cend())
            it = FIndex->constFind(Colonne.toLower());
        return it == FIndex->cend() ? -1 : it.value();
    });
}

void TLigneAnnuaire::Definir(const QString& Colonne, const QString& Valeur)
{
    const qsizetype i = Position(Colonne);
    if (i >= 0) {
        FValeurs[i] = Valeur;
        return;
    }
    // Other rows may share FIndex, so the new column goes into a copy. A row without an index
    // starts an empty one.
    auto index = FIndex ? std::make_shared<TIndexColonnes>(*FIndex) : std::make_shared<TIndexColonnes>();
    // The place is the size before the value is appended: in a row of three values the new one is
    // at 3. Swapping this with the append would index one place too far.
    IndexerColonne(*index, Colonne, FValeurs.size());
    FValeurs << Valeur;
    FIndex = std::move(index);
}

QList<TLigneAnnuaire> TBaseAnnuaire::Lignes(const QString& Requete)
{
    QList<TLigneAnnuaire> lignes;
    std::unique_ptr<TQELLectureMySQL> lecture = FConnexion.Ouvrir(Requete);
    // A column named twice keeps its last value, as the rows always did.
    auto index = std::make_shared<TLigneAnnuaire::TIndexColonnes>();
    QList<qsizetype> places;
    qsizetype nombre = 0;
    // Columns "a, b, A" get the places 0, 1, 0 and nombre ends at 2, so the third text overwrites
    // the first in each row.
    for (int i = 0; i < lecture->NbColonnes(); ++i) {
        const QString& telQuel = lecture->Colonne(i).Nom;
        const auto it = index->constFind(telQuel.toLower());
        const qsizetype place = it == index->cend() ? nombre++ : it.value();
        places << place;
        TLigneAnnuaire::IndexerColonne(*index, telQuel, place);
    }
    const std::shared_ptr<const TLigneAnnuaire::TIndexColonnes> partage = std::move(index);
    while (lecture->Suivant()) {
        QStringList valeurs(nombre);
        for (int i = 0; i < places.size(); ++i)
            valeurs[places.at(i)] = lecture->Texte(i);
        lignes << TLigneAnnuaire(partage, std::move(valeurs));
    }
    lecture->Terminer();
    return lignes;
}

TLigneAnnuaire TBaseAnnuaire::Ligne(const QString& Requete)
{
    // The whole result is read and only its first row kept; a query that can match many rows pays
    // for all of them.
    const QList<TLigneAnnuaire> lignes = Lignes(Requete);
    return lignes.isEmpty() ? TLigneAnnuaire() : lignes.first();
}
