/*
 * Holds the program's arguments and folders as shared state, and makes file names in the temporary
 * folder. The state is filled by InitialiserRepertoiresDivers or, failing that, by the first
 * accessor called, both through Remplir under one mutex. The accessors return references into that
 * state, so InitialiserRepertoiresDivers and FinaliserRepertoiresDivers must not run while another
 * thread still uses them.
 */
#include "foundation/files/QelGestionFichier.h"

#include "foundation/runtime/Exception.h"
#include "foundation/files/QELChemin.h"
#include "foundation/runtime/SysUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

struct Repertoires
{
    bool Initialises = false;
    QStringList Parametres;
    QString Application;
    QString Temporaire;
};

std::mutex& Verrou()
{
    // Made on first use, so it is ready even for code that runs during static initialisation.
    static std::mutex verrou;
    return verrou;
}

Repertoires& Etat()
{
    static Repertoires etat;
    return etat;
}

// The caller must hold the lock.
void Remplir(Repertoires& E, const QStringList& Arguments)
{
    E.Parametres.clear();
    for (const QString& a : Arguments)
        E.Parametres.append(a.toUpper());
    // The folder keeps its case: file names are case-sensitive here.
    E.Application = Arguments.isEmpty() ? QString() : IncludeTrailingPathDelimiter(ExtractFileDir(Arguments.front()));
    const QString temp = QELChemin::GetCheminTemp();
    E.Temporaire = temp.isEmpty() ? QString() : IncludeTrailingPathDelimiter(temp);
    E.Initialises = true;
}

const Repertoires& EtatPret()
{
    std::lock_guard garde(Verrou());
    Repertoires& e = Etat();
    // Without an application object the argument list is empty; the state still counts as filled
    // and stays so until it is set again or reset.
    if (!e.Initialises)
        Remplir(e, QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList());
    return e;
}

} // namespace

const QStringList& ParametresLancement()
{
    return EtatPret().Parametres;
}

const QString& RepertoireApplication()
{
    return EtatPret().Application;
}

const QString& RepertoireTemporaire()
{
    return EtatPret().Temporaire;
}

void InitialiserRepertoiresDivers(const QStringList& Arguments)
{
    std::lock_guard garde(Verrou());
    Remplir(Etat(), Arguments);
}

void FinaliserRepertoiresDivers()
{
    std::lock_guard garde(Verrou());
    // The next accessor called fills the state again.
    Etat() = Repertoires{};
}

QString TQelGestionFichier::CreerFichierTemporaire(const QStringList& Params, const QString& Ext,
                                                   bool SupprimerSiExiste)
{
    if (Params.isEmpty())
        throw Exception(QStringLiteral("Le nom de fichier ne peut être vide"));
    // The parts "Bon de" and "12" with "pdf" give "Bon_de_12.pdf", or "Bon_de_12(1).pdf" when
    // numbered.
    QString nom = Params.join(u'_');
    nom.replace(u' ', u'_');
    nom.replace(QStringLiteral("__"), QStringLiteral("_"));
    // The parts often hold names typed by users or read from the bases: a
    // separator in them must not lead outside the temporary folder.
    nom.replace(u'/', u'_').replace(u'\\', u'_');
    // With no extension, these two names would stand for a folder instead of a file.
    if (nom == u"." || nom == u"..")
        nom = QStringLiteral("_");
    QString extension = Trim(Ext);
    if (!extension.isEmpty() && !extension.startsWith(u'.'))
        extension.prepend(u'.');
    const QString dossier = RepertoireTemporaire();
    if (SupprimerSiExiste) {
        const QString chemin = dossier + nom + extension;
        // The result is ignored, as the file may well not exist. Nothing is created here, so this
        // branch reserves no name.
        QFile::remove(PathToNative(chemin));
        return chemin;
    }
    // The name is reserved by creating the file exclusively: two programs
    // (or two threads) asking at the same moment would otherwise both get
    // the same free name and write over each other's file.
    for (int i = 1;; ++i) {
        const QString chemin = dossier + nom + u'(' + QString::number(i) + u')' + extension;
        QFile reserve(PathToNative(chemin));
        // NewOnly makes open fail when the file exists. The handle closes when reserve goes out of
        // scope, and the empty file stays.
        if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return chemin;
        // No file there means that open failed for another reason, such as a missing folder or
        // refused rights; trying further numbers could then go on without end.
        if (!reserve.exists())
            throw Exception(QStringLiteral("Impossible de créer le fichier temporaire ") + chemin
                            + QStringLiteral(" : ") + reserve.errorString());
    }
}

QString TQelGestionFichier::CreerFichierTemporaire(const QString& Param, const QString& Ext, bool SupprimerSiExiste)
{
    return CreerFichierTemporaire(QStringList{Param}, Ext, SupprimerSiExiste);
}

QString TQelGestionFichier::CreerFichierTemporaire(const QString& Param, bool SupprimerSiExiste)
{
    return CreerFichierTemporaire(QStringList{Param}, QString(), SupprimerSiExiste);
}
