#include "foundation/log/QELLog.h"

#include "foundation/runtime/Exception.h"
#include "foundation/files/QELFichier.h"
#include "foundation/platform/QELSysteme.h"
#include "foundation/platform/QELVersionFichier.h"
#include "foundation/runtime/SysUtils.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>
#include <malloc.h>

namespace {

// A trace kept in the ring while tracing is off. Most are never read: the
// line is masked and formatted when the ring is read, from the time taken
// when it was written (reading the clock in local time looks the time zone
// up on every call). A long text is formatted at once, so that the ring
// never holds large texts.
struct EntreeCache
{
    qint64 Ms = 0;
    QString Methode;
    QString Chaine;
    QString Ligne;
};

struct EtatLog
{
    QMutex VerrouLog;
    QString NomFichier;
    std::atomic<bool> Actif{false};
    QMutex VerrouCache;
    QList<EntreeCache> Cache;
};

EtatLog& Etat()
{
    static EtatLog etat;
    return etat;
}

QString Horodatage()
{
    return FormatDateTime(QELLog::FormatHorodatage, Now());
}

QString Horodatage(qint64 Ms)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(Ms);
    const QDate d = t.date();
    return FormatDateTime(QELLog::FormatHorodatage,
                          EncodeDate(d.year(), d.month(), d.day())
                              + static_cast<double>(t.time().msecsSinceStartOfDay()) / 86'400'000.0);
}

// Every line break: CR LF first, then what is left of lone CR or LF, so
// that a line of the log is always one line of the file.
QString SurUneLigne(const QString& Texte, const QString& Remplacement)
{
    QString r = Texte;
    r.replace(QStringLiteral("\r\n"), Remplacement);
    r.replace(u'\r', Remplacement);
    r.replace(u'\n', Remplacement);
    return r;
}

// Appends one line (CR LF ended); false when the file cannot be written.
bool AjouterLigne(const QString& Fichier, const QString& Ligne, QIODevice::OpenMode Mode, QString& Erreur)
{
    QFile f(PathToNative(Fichier));
    // The log may hold what a user typed: for its owner only, also when an
    // earlier file is started again.
    const QFileDevice::Permissions proprietaire = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!f.open(QIODevice::WriteOnly | Mode, proprietaire)
        || ((Mode & QIODevice::Truncate) && !f.setPermissions(proprietaire))) {
        Erreur = f.errorString();
        return false;
    }
    const QByteArray octets = (Ligne + QStringLiteral("\r\n")).toUtf8();
    if (f.write(octets) != octets.size() || !f.flush()) {
        Erreur = f.errorString();
        return false;
    }
    return true;
}

} // namespace

void QELLog::Initialiser()
{
    EtatLog& e = Etat();
    {
        QMutexLocker garde(&e.VerrouLog);
        e.NomFichier.clear();
    }
    e.Actif = false;
    QMutexLocker garde(&e.VerrouCache);
    e.Cache.clear();
}

void QELLog::Finaliser()
{
    Initialiser();
}

QString QELLog::MasquerSecrets(const QString& Texte)
{
    // A secret runs to the next blank: ";", tabs, line breaks and any other
    // sign belong to it (blanks of a value are encoded on the command line,
    // and a line break would only become a blank once the line is written).
    static const QRegularExpression secrets(
        QStringLiteral("(?<![A-Za-z0-9_-])((?:MDP|PASSCRYPTE|-CONNEXION|-QELID)=)[^ ]+"),
        QRegularExpression::CaseInsensitiveOption);
    if (!Texte.contains(u'='))
        return Texte;
    QString r = Texte;
    r.replace(secrets, QStringLiteral("\\1****"));
    return r;
}

qint64 QELLog::OctetsAlloues()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<qint64>(m.uordblks + m.hblkhd);
}

bool QELLog::CreerFichierLog(const QString& Repertoire, const QString& NomFichier, bool Forcer)
{
    EtatLog& e = Etat();
    QMutexLocker garde(&e.VerrouLog);
    try {
        const QString nom = NomFichier.isEmpty()
            ? Format(QStringLiteral("erreurs_%s.rpt"),
                     {LowerCase(ChangeFileExt(QELSysteme::ObtenirNomExecutable(), QString()))})
            : NomFichier;
        e.NomFichier = IncludeTrailingPathDelimiter(Repertoire) + nom;
        const QString entete = Horodatage() + u' '
            + Format(QStringLiteral("Rapport d'erreurs (%s/%s)"),
                     {QELSysteme::ObtenirNomOrdinateur(), QELSysteme::ObtenirNomUtilisateur()});
        QString erreur;
        // A program always starts a new file.
        if (!AjouterLigne(e.NomFichier, entete, QIODevice::Truncate, erreur))
            e.NomFichier.clear();
    } catch (const std::exception&) {
        e.NomFichier.clear();
    }
    return !e.NomFichier.isEmpty();
}

void QELLog::Signaler(const QString& Chaine)
{
    EtatLog& e = Etat();
    QMutexLocker garde(&e.VerrouLog);
    if (e.NomFichier.isEmpty())
        return;
    QString erreur;
    if (!QELFichier::Existe(e.NomFichier)) {
        const QString avertissement = Horodatage() + u' '
            + QStringLiteral("*** Droits insuffisants sur le répertoire (droit de listage) "
                             "ou fichier de log recréé suite à effacement !");
        if (!AjouterLigne(e.NomFichier, avertissement, QIODevice::Truncate, erreur))
            throw EInOutError(erreur);
    }
    const QString texte = MasquerSecrets(Chaine);
    if (!AjouterLigne(e.NomFichier, Horodatage() + u' ' + SurUneLigne(texte, QStringLiteral(" ")), QIODevice::Append,
                      erreur))
        throw EFOpenError(
            Format(QStringLiteral("Ecriture dans le fichier de log impossible (\"%s\"/\"%s\"/\"%s\"/\"%s\") !"),
                   {QELSysteme::ObtenirNomUtilisateur(), e.NomFichier, texte, erreur}));
}

void QELLog::SignalerSansEchec(const QString& Chaine) noexcept
{
    try {
        Signaler(Chaine);
    } catch (const std::exception& e) {
        qWarning().noquote() << MasquerSecrets(Chaine) << "(" << e.what() << ")";
    } catch (...) {
        qWarning().noquote() << MasquerSecrets(Chaine);
    }
}

namespace {

QString LigneTrace(const QString& Methode, const QString& Chaine)
{
    QString details = QELLog::MasquerSecrets(Chaine);
    if (details.size() > QELLog::TailleMaxDetails)
        details = details.left(QELLog::TailleMaxDetails) + QStringLiteral("[...]");
    if (!details.isEmpty())
        details = QStringLiteral(" -> ") + SurUneLigne(details, QStringLiteral("<CRLF>"));
    return QELLog::MasquerSecrets(Methode) + details;
}

QString TexteEntree(const EntreeCache& Entree)
{
    return Horodatage(Entree.Ms) + QStringLiteral(" TRACE|")
        + (Entree.Ligne.isNull() ? LigneTrace(Entree.Methode, Entree.Chaine) : Entree.Ligne);
}

} // namespace

void QELLog::Ecrire(const QString& Methode, const QString& Chaine)
{
    EtatLog& e = Etat();
    if (e.Actif.load(std::memory_order_relaxed)) {
        Signaler(Format(QStringLiteral("TRACE|(%d)|"), {OctetsAlloues()}) + LigneTrace(Methode, Chaine));
        return;
    }
    EntreeCache entree;
    entree.Ms = QDateTime::currentMSecsSinceEpoch();
    if (Methode.size() + Chaine.size() > 8 * TailleMaxDetails)
        entree.Ligne = LigneTrace(Methode, Chaine);
    else {
        entree.Methode = Methode;
        entree.Chaine = Chaine;
    }
    QMutexLocker garde(&e.VerrouCache);
    while (e.Cache.size() >= TailleCache)
        e.Cache.removeFirst();
    e.Cache.append(std::move(entree));
}

void QELLog::EcrireInfoAppli()
{
    const QString programme = QELSysteme::CheminExecutable();
    Signaler(QStringLiteral("Version du logiciel : ")
             + QELVersionFichier::ObtenirChaineDepuisFichier(programme, qelfvfMajMinSsVerConstr));
    Signaler(QStringLiteral("Nom du répertoire : ") + programme);
    TDateTime date = 0;
    if (!FileAge(programme, date))
        date = 0;
    Signaler(QStringLiteral("Date de l'exécutable : ") + DateTimeToStr(date));
}

void QELLog::Activer()
{
    Etat().Actif = true;
}

void QELLog::Desactiver()
{
    Etat().Actif = false;
}

void QELLog::DefinirSiActive(bool Valeur)
{
    if (Valeur)
        Activer();
    else
        Desactiver();
}

bool QELLog::EstActive()
{
    return Etat().Actif.load(std::memory_order_relaxed);
}

bool QELLog::EstFichierErreurActif()
{
    return !ObtenirNomFichierErreurEnCours().isEmpty();
}

QString QELLog::ObtenirNomFichierErreurEnCours()
{
    EtatLog& e = Etat();
    QMutexLocker garde(&e.VerrouLog);
    return e.NomFichier;
}

void QELLog::AjouterErreursEnCache(QStringList& Liste)
{
    EtatLog& e = Etat();
    QList<EntreeCache> entrees;
    {
        QMutexLocker garde(&e.VerrouCache);
        entrees = e.Cache;
    }
    for (const EntreeCache& entree : entrees)
        Liste.append(TexteEntree(entree));
}

void QELLog::RetournerFinTracer(QStringList& Liste, int Limite)
{
    Liste.clear();
    if (EstActive()) {
        const QString fichier = ObtenirNomFichierErreurEnCours();
        if (fichier.isEmpty() || !FileExists(fichier))
            return;
        const QStringList lignes = QELFichier::LireLignes(fichier);
        const qsizetype nombre = lignes.size();
        Liste = nombre > Limite ? lignes.mid(nombre - Limite + 1) : lignes;
        return;
    }
    AjouterErreursEnCache(Liste);
    while (!Liste.isEmpty() && Liste.size() >= Limite)
        Liste.removeFirst();
}
