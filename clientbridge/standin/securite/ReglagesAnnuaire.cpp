/*
 * Reads the settings from the registry at each call and keeps no copy here. All go through one
 * reader that turns a failure into an empty string, and most methods then replace an empty value
 * with a default. Callers therefore cannot tell an unreadable setting from an absent one.
 */
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"

#include "foundation/files/QELChemin.h"
#include "foundation/platform/QELRegistre.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString Lire(const QString& Valeur)
{
    try {
        return QELRegistre::Lire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages, Valeur);
    } catch (const std::exception&) {
        // A value of another type reads as absent.
        return QString();
    }
}

} // namespace

QString ReglagesAnnuaire::Utilisateur()
{
    return Lire(ValeurUtilisateur).trimmed();
}

QString ReglagesAnnuaire::MotDePasse()
{
    // Not trimmed, unlike the user name: spaces at either end can belong to the password.
    return Lire(ValeurMotDePasse);
}

QString ReglagesAnnuaire::CleCompteSysteme()
{
    const QString cle = Lire(ValeurCleCompteSysteme);
    return cle.isEmpty() ? CleCompteSystemeParDefaut : cle;
}

int ReglagesAnnuaire::Iterations()
{
    bool ok = false;
    // An empty or non-numeric text leaves ok false. "20000" is kept, while "9999" is not raised to
    // the minimum but replaced by the default, 100000.
    const int iterations = Lire(ValeurIterations).trimmed().toInt(&ok);
    return ok && iterations >= 10000 ? iterations : IterationsParDefaut;
}

QString ReglagesAnnuaire::CleChaineConnexion()
{
    const QString cle = Lire(ValeurCleChaineConnexion);
    return cle.isEmpty() ? CleChaineConnexionParDefaut : cle;
}

QString ReglagesAnnuaire::UrlFormulaire()
{
    const QString url = Lire(ValeurUrlFormulaire).trimmed();
    return url.isEmpty() ? UrlFormulaireParDefaut : url;
}

QString ReglagesAnnuaire::UrlSuiteWeb()
{
    const QString url = Lire(ValeurUrlSuiteWeb).trimmed();
    return url.isEmpty() ? UrlSuiteWebParDefaut : url;
}

QStringList ReglagesAnnuaire::TokensQuenby()
{
    QStringList tokens;
    // SkipEmptyParts drops only parts of no length, so blank ones need the second test: "a; ;b;"
    // gives "a" and "b".
    for (const QString& token : Lire(ValeurTokensQuenby).split(u';', Qt::SkipEmptyParts))
        if (!token.trimmed().isEmpty())
            tokens << token.trimmed();
    return tokens;
}

QString ReglagesAnnuaire::BaseSuperviseur()
{
    const QString base = Lire(ValeurBaseSuperviseur).trimmed();
    return base.isEmpty() ? BaseSuperviseurParDefaut : base;
}

QString ReglagesAnnuaire::DossierGed()
{
    const QString dossier = Lire(ValeurDossierGed).trimmed();
    return dossier.isEmpty() ? QDir(QELChemin::GetCheminTemp()).filePath(QStringLiteral("ged")) : dossier;
}

QString ReglagesAnnuaire::CleGed()
{
    return Lire(ValeurCleGed);
}

QString ReglagesAnnuaire::DossierQuenby()
{
    const QString dossier = Lire(ValeurDossierQuenby).trimmed();
    return dossier.isEmpty() ? QDir(QELChemin::GetCheminTemp()).filePath(QStringLiteral("quenby")) : dossier;
}

QString ReglagesAnnuaire::FichierStructurePaie()
{
    const QString fichier = Lire(ValeurFichierStructurePaie).trimmed();
    return fichier.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("DB_PAIE.STRUCT"))
                             : fichier;
}

QString ReglagesAnnuaire::PrefixeBases()
{
    const QString prefixe = Lire(ValeurPrefixeBases).trimmed();
    // isLetterOrNumber also accepts accented letters, hence the limit at 128. One refused
    // character drops the whole prefix: "t1_" is kept, "t-1" gives an empty string.
    for (const QChar c : prefixe)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_')
            return QString();
    return prefixe;
}
