/*
 * Gives plain functions for numeric tests, text replacement, file queries and list searches, and
 * passes the remaining calls to the helper classes. The numeric tests check characters only and
 * convert nothing, so a caller that needs a number must still convert the text and handle a
 * refusal. The parameter routines read the string held by QELParametre, which has to be
 * initialised first. The functions here keep no state of their own between calls.
 */
#include "foundation/procedural/UtilsDivers.h"

#include "foundation/dates/QELDateHeure.h"
#include "foundation/files/QELChemin.h"
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELSysteme.h"
#include "foundation/platform/QELVersionFichier.h"
#include "foundation/process/QELExecuter.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELType.h"
#include "foundation/text/QELChaine.h"

#include <QDir>
#include <QFile>
#include <QProcess>

bool EstNumerique(const QString& Texte, bool AvecEspaces)
{
    // Blanks around the text are dropped first, so index 0 below is the first visible character
    // and a leading "-" is recognised after blanks.
    const QString texte = Trim(Texte);
    if (texte.isEmpty() || texte == u"-")
        return false;
    // The separator comes from the current format settings, so the same text can pass or fail
    // depending on them.
    const QChar decimal = FormatSettings().DecimalSeparator;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if ((c >= u'0' && c <= u'9') || c == decimal)
            continue;
        if (i == 0 && c == u'-')
            continue;
        // With AvecEspaces, "12 500" passes, and so does "- 5", whose blank is at index 1.
        if (i > 0 && AvecEspaces && c == u' ')
            continue;
        return false;
    }
    return true;
}

bool EstNumeriqueOuVide(const QString& Texte)
{
    // The blank test comes first because EstNumerique refuses an empty text.
    return Trim(Texte).isEmpty() || EstNumerique(Texte, false);
}

int RemplacerEtCompter(QString& Chaine, const QString& Ancien, const QString& Nouveau, bool Tout)
{
    // Counted before Chaine is overwritten. The count covers the whole text even when Tout is
    // false: replacing ";" in "a;b;c" once still returns 2.
    const int nombre = QELChaine::CompterOccurences(Chaine, Ancien);
    Chaine = StringReplace(Chaine, Ancien, Nouveau, Tout ? rfReplaceAll : 0);
    return nombre;
}

qint64 TailleFichier(const QString& Fichier)
{
    QFile fichier(PathToNative(Fichier));
    // Opening the file, rather than only asking for its size, makes a missing or unreadable file
    // raise instead of giving a size of 0.
    if (!fichier.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Impossible d'ouvrir le fichier \"%1\" : %2").arg(Fichier, fichier.errorString()));
    return fichier.size();
}

void LireVersionFichier(const QString& Fichier, int& Majeure, int& Mineure, int& Release, int& Construction)
{
    TQELEnregVersionFichier version;
    // The record is reset on failure, so the four outputs are set to 0 rather than keeping the
    // caller's earlier values.
    if (!QELVersionFichier::ObtenirDepuisFichier(Fichier, version))
        version = {};
    Majeure = version.Majeure;
    Mineure = version.Mineure;
    Release = version.SousVersion;
    Construction = version.NumConstr;
}

void OuvrirPDF(const QString& Fichier, const QString& Parametres)
{
    Q_UNUSED(Parametres);
    // Straight to the desktop's opener: a document with the execute bit is
    // opened, never run.
    QProcess::startDetached(QStringLiteral("xdg-open"), {PathToNative(Fichier)});
}

QString ChaineOuGuillemets(const QString& Texte)
{
    return Texte.isEmpty() ? QStringLiteral("\"\"") : Texte;
}

bool RepertoireExiste(const QString& Chemin, bool AccepterRelatif)
{
    // A relative path is refused before the disk is looked at, so the answer for it does not
    // depend on the current folder.
    if (!AccepterRelatif && QELChemin::CheminEstRelatif(Chemin))
        return false;
    return DirectoryExists(Chemin);
}

int IndexDansListe(const QString& Texte, const QStringList& Liste, bool SensibleCasse)
{
    // The list is read in order, so with duplicates the lowest index wins.
    for (qsizetype i = 0; i < Liste.size(); ++i)
        if (SensibleCasse ? Liste[i] == Texte : SameText(Liste[i], Texte))
            return static_cast<int>(i);
    return -1;
}

QString FormaterMemo(const QString& Texte)
{
    return QELMemo::Formater(Texte);
}

bool ConvertirOEMEnChar(const QString& Src, QString& Dst)
{
    return QELOEM::ConvertirEnChar(Src, Dst);
}

QString ExtraireElement(QString& Chaine, QChar Separateur)
{
    return QELChaine::ExtraireEltSyntaxical(Chaine, Separateur, false);
}

QString ExtraireElementChaine(QString& Chaine, const QString& Separateur)
{
    return QELChaine::ExtraireEltSyntaxical(Chaine, Separateur, false);
}

int ChaineVersEntier(const QString& Texte)
{
    return QELChaine::ConvertirEnEntier(Texte, true);
}

Currency ChaineVersMonnaie(const QString& Texte)
{
    return QELChaine::ConvertirChaineEnCurr(Texte);
}

bool ParametreExiste(const QString& Param)
{
    // Searches the string built by QELParametre::Initialiser, so arguments are found only after
    // that call.
    return QELParametre::Existe(Param);
}

QString LireParametre(const QString& Param, QChar Separateur, QChar SepParams)
{
    // Separateur ends the key and SepParams ends the value; blanks stored in coded form come back
    // as blanks.
    return QELParametre::Lire(Param, Separateur, SepParams);
}

void SignalerLog(const QString& Texte)
{
    QELLog::Signaler(Texte);
}

void EcrireTrace(const QString& Methode, const QString& Texte)
{
    QELLog::Ecrire(Methode, Texte);
}

bool TraceActive()
{
    return QELLog::EstActive();
}

QString LireRegistre(TRegistreRacine CleGlobale, const QString& CleLocale, const QString& Entree)
{
    return QELRegistre::Lire(CleGlobale, CleLocale, Entree);
}

void LancerProgramme(const QString& Programme, const QStringList& Parametres, bool VerifExistance)
{
    // Returns without waiting for the program; with VerifExistance a missing one is reported in a
    // dialog, not raised.
    QELExecuter::LancePrg(Programme, Parametres, VerifExistance);
}

QString CheminBureau()
{
    return QELChemin::CheminBureau();
}

bool EstCheminRelatif(const QString& Chemin)
{
    return QELChemin::CheminEstRelatif(Chemin);
}

QString NomExecutable()
{
    return QELSysteme::ObtenirNomExecutable();
}

int NbJoursDuMois(int Mois, int Annee)
{
    return QELDateHeure::NbJoursMois(Mois, Annee);
}
