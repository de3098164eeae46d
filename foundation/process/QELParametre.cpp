/*
 * Keeps the command line in one shared string and reads or edits it by text search. Initialiser
 * fills it from the arguments; Existe and Lire search it, and the other methods append to it,
 * replace in it or clear it. A blank separates elements, so blanks inside an element are stored as
 * EspaceCode and turned back by Lire. Values are therefore encoded before they enter the string,
 * and code that compares with stored text must encode as well.
 */
#include "foundation/process/QELParametre.h"

#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"

#include <QRegularExpression>

namespace {

QString& Chaine()
{
    // Created on first use, so it is ready even if called while other static objects are being
    // built.
    static QString chaine;
    return chaine;
}

} // namespace

QString QELParametre::Encoder(const QString& Texte)
{
    QString r = Texte;
    r.replace(u' ', EspaceCode);
    return r;
}

QString QELParametre::FormerElement(const QString& Argument)
{
    // Only the key is upper-cased: "collab=Jean Roy" becomes "COLLAB=JeanÿRoy", and the value
    // keeps its case.
    const qsizetype egal = Argument.indexOf(u'=');
    const QString element = egal < 0 ? UpperCase(Argument) : UpperCase(Argument.left(egal)) + Argument.mid(egal);
    return Encoder(element);
}

void QELParametre::Initialiser(const QStringList& Arguments)
{
    QString& s = Chaine();
    s.clear();
    // Starts at 1 to leave out the program path. The arguments "prg", "/tracer" and "collab=Ab"
    // give " /TRACER COLLAB=Ab".
    for (qsizetype i = 1; i < Arguments.size(); ++i)
        s += u' ' + FormerElement(Arguments.at(i));
    QELLog::Ecrire(QStringLiteral("Paramètres"), s);
}

void QELParametre::Initialiser(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    Initialiser(arguments);
}

void QELParametre::Finaliser()
{
    Chaine().clear();
}

QString QELParametre::ObtenirChaineComplete()
{
    return Chaine();
}

bool QELParametre::Existe(const QString& Param)
{
    // Positions count from 1, and 0 means absent.
    return QELChaine::PosIgnoreCase(Param, Chaine()) > 0;
}

QString QELParametre::Lire(const QString& Param, QChar Separateur, QChar SepParams)
{
    const QString& s = Chaine();
    // The key followed by its separator is preferred; the second search serves a Param that
    // already ends with it, such as "COLLAB=", or a switch.
    int position = QELChaine::PosIgnoreCase(Param + Separateur, s);
    if (position == 0)
        position = QELChaine::PosIgnoreCase(Param, s);
    if (position == 0)
        return QString();
    // In " COLLAB=JeanÿRoy /TRACER", "COLLAB=" is at position 2, hence the - 1 for mid. The first
    // extraction removes "COLLAB", the second takes "JeanÿRoy", and the result is "Jean Roy".
    QString fenetre = s.mid(position - 1, TailleFenetre);
    QELChaine::ExtraireEltSyntaxical(fenetre, Separateur);
    QString valeur = QELChaine::ExtraireEltSyntaxical(fenetre, SepParams);
    valeur.replace(EspaceCode, u' ');
    return valeur;
}

void QELParametre::RemplacerValeur(const QString& Param, QChar Separateur, const QString& Nouveau)
{
    // The current value as the string holds it (blanks written "ÿ"); the
    // key is matched without regard to case, as Existe and Lire match it.
    const QString ancien = Encoder(Lire(Param, Separateur, u' '));
    // Both parts are escaped so that characters such as "." or "/" match literally; only the key
    // ignores case. Separateur is not added to the pattern, so Param has to include it for the key
    // and value to match as one piece.
    const QRegularExpression occurrence(QStringLiteral("(?i:") + QRegularExpression::escape(Param) + u')'
                                        + QRegularExpression::escape(ancien));
    Chaine().replace(occurrence, Nouveau);
}

void QELParametre::Remplacer(const QString& Param, const QString& Valeur, QChar Separateur)
{
    // A value's blanks are written "ÿ", so that Lire gives it back whole.
    RemplacerValeur(Param, Separateur, Param + Encoder(Valeur));
}

void QELParametre::Supprimer(const QString& Param, QChar Separateur)
{
    RemplacerValeur(Param, Separateur, QString());
}

void QELParametre::AjouterOuRemplacer(const QString& Param, const QString& Valeur, QChar Separateur)
{
    // Ajouter encodes Param but not Valeur, so the value is encoded here; Remplacer does it
    // itself.
    if (Existe(Param))
        Remplacer(Param, Valeur, Separateur);
    else
        Ajouter(Param, Encoder(Valeur), false);
}

void QELParametre::Ajouter(const QString& Param, const QString& Valeur, bool IgnorerEspaces)
{
    // Valeur is appended as given: a blank in it would end the element for Lire, so the caller
    // encodes it first.
    Chaine() += u' ' + (IgnorerEspaces ? Param : Encoder(Param)) + Valeur;
}

void QELParametre::Ajouter(const QStringList& Params, bool IgnorerEspaces)
{
    for (const QString& p : Params)
        Ajouter(p, QString(), IgnorerEspaces);
}

void QELParametre::Ajouter(const QStringList& Params, const QStringList& Valeurs, bool IgnorerEspaces)
{
    // Checked before the loop, so a mismatch appends nothing.
    if (Params.size() != Valeurs.size())
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    for (qsizetype i = 0; i < Params.size(); ++i)
        Ajouter(Params.at(i), Valeurs.at(i), IgnorerEspaces);
}

void QELParametre::ToutSupprimer()
{
    Chaine().clear();
}

void QELParametre::ToutSupprimerEtAjouter(const QString& Param, const QString& Valeur, bool IgnorerEspaces)
{
    ToutSupprimer();
    Ajouter(Param, Valeur, IgnorerEspaces);
}

void QELParametre::ToutSupprimerEtAjouter(const QStringList& Params, bool IgnorerEspaces)
{
    ToutSupprimer();
    Ajouter(Params, IgnorerEspaces);
}

void QELParametre::ToutSupprimerEtAjouter(const QStringList& Params, const QStringList& Valeurs, bool IgnorerEspaces)
{
    // Cleared before the lengths are compared, so the string is left empty if ERangeError is
    // raised.
    ToutSupprimer();
    Ajouter(Params, Valeurs, IgnorerEspaces);
}
