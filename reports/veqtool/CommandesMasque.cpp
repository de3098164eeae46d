/*
 * Works out a document title from a mask without producing any report. TitreMasque reads the mask
 * and its switches, opens the SQLite bases that were named, gathers everything in edition
 * parameters and lets TMasqueDocument expand the mask, given directly or found through a plan
 * code. LirePeriode also serves the edition command, so a change to the accepted format affects
 * both.
 */
#include "reports/veqtool/CommandesMasque.h"

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "foundation/files/QELFichier.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/MasqueDocument.h"
#include "reports/editions/ParamsEditionGen.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// split() on an empty text would give a list holding one empty string; an option left out has to
// give no element at all.
QStringList Liste(const QString& Texte)
{
    return Texte.isEmpty() ? QStringList() : Texte.split(u',');
}

// The caller owns the connection. An empty path gives null, which makes a base optional; a path
// that is not an existing file throws before any connection is tried.
std::unique_ptr<TQELDataBase> OuvrirBase(const QString& Fichier, const QString& Nom)
{
    if (Fichier.isEmpty())
        return nullptr;
    // An absolute path: the data layer reads a bare name as a server.
    const QFileInfo info(Fichier);
    if (!info.isFile())
        throw Exception(QStringLiteral("Base introuvable : ") + Fichier);
    TQELMoteurSQLite::EnregistrerClasse();
    return QELBdd::CreerConnexion(info.absoluteFilePath(), Nom, true);
}

} // namespace

TPeriode LirePeriode(const QString& Texte)
{
    // The pattern only fixes the number of digits; TryEncodeDate then refuses a month such as 00
    // or 13. "202401-202403" gives 1 January 2024 and 1 March 2024.
    static const QRegularExpression forme(QStringLiteral("^(\\d{4})(\\d{2})-(\\d{4})(\\d{2})$"));
    const QRegularExpressionMatch m = forme.match(Texte);
    TDateTime deb = 0, fin = 0;
    if (!m.hasMatch() || !TryEncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), 1, deb)
        || !TryEncodeDate(m.captured(3).toInt(), m.captured(4).toInt(), 1, fin))
        throw Exception(QStringLiteral("Période invalide (AAAAMM-AAAAMM attendu) : ") + Texte);
    return TPeriode{deb, fin};
}

int TitreMasque(const QStringList& Arguments)
{
    if (Arguments.isEmpty())
        throw Exception(QStringLiteral("Usage : veqtool masque MASQUE --periode AAAAMM-AAAAMM ..."));
    const QString masque = Arguments.first();
    std::map<QString, QString> options;
    bool corriger = false;
    for (int i = 1; i < Arguments.size(); ++i) {
        const QString& a = Arguments.at(i);
        // Tested before the general case because it takes no value: it would otherwise swallow the
        // argument after it.
        if (a == QStringLiteral("--corriger"))
            corriger = true;
        else if (a.startsWith(QStringLiteral("--")) && i + 1 < Arguments.size())
            options[a.mid(2)] = Arguments.at(++i);
        else
            throw Exception(QStringLiteral("Argument inattendu : ") + a);
    }
    const auto option = [&](const char* Nom) {
        const auto it = options.find(QLatin1String(Nom));
        return it == options.end() ? QString() : it->second;
    };
    if (option("periode").isEmpty())
        throw Exception(QStringLiteral("Option manquante : --periode"));
    const QString plan = option("plan");
    // A plan code is looked up in the bases, whereas a mask given directly can do without them.
    if (!plan.isEmpty() && option("base").isEmpty())
        throw Exception(QStringLiteral("Option manquante : --base"));

    // Both connections are lent to params as raw pointers, null when not given, and so must be
    // declared before it.
    const auto superviseur = OuvrirBase(option("base"), QStringLiteral("SUPERVISEUR"));
    const auto communs = OuvrirBase(option("base-communs"), QStringLiteral("COMMUNS"));
    TInfosEdition infos;
    infos.Dossier.Code = option("dossier");
    TParamsEditionGen params(nullptr, communs.get(), superviseur.get(), infos, LirePeriode(option("periode")));
    params.Etabs().Elems = Liste(option("etabs"));
    params.Etabs().IdsSel = Liste(option("sel"));

    TMasqueDocument titre(params);
    const QString resultat =
        plan.isEmpty() ? titre.DevelopperMasque(masque, QString()) : titre.AppliquerMasque(plan, masque, corriger);
    // With a plan, AppliquerMasque has already received the --corriger flag; the forbidden
    // characters are removed here only for a mask expanded directly.
    std::printf("%s\n",
                qPrintable(plan.isEmpty() && corriger ? QELFichier::SupprimerCaracteresInterdit(resultat) : resultat));
    return 0;
}
