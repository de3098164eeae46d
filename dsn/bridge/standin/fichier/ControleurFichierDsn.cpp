/*
 * Controls the bytes of a DSN file and gathers its errors as texts, raised as one exception by
 * Controler. The bytes are cut into lines, the lines are matched against the expected form, and
 * the tree read from them is then walked for order, values and totals. The later steps rest on the
 * earlier ones: FValeurs and FFormeJuste, indexed by line, tell them which values can be used. The
 * caller's rules come last, on a copy of the tree that holds those values, and add to the same
 * capped list of errors.
 */
#include "dsn/bridge/standin/fichier/ControleurFichierDsn.h"

#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/fichier/BlocLuDsn.h"
#include "dsn/bridge/standin/fichier/StructureFichierDsn.h"
#include "dsn/bridge/standin/regles/ReglesDsn.h"
#include "foundation/files/LectureSure.h"
#include "foundation/platform/QELRegistre.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Serves one control: the errors pile up in FErreurs, and FRegles is a reference to the caller's
// function, which must outlive the object.
class TControle
{
public:
    TControle(const QByteArray& Octets, const TControleurFichierDsn::TRegles& Regles, qsizetype ErreursMax)
        : FErreurs(ErreursMax), FRegles(Regles)
    {
        // FErreurs is already built here, as Decouper may add errors to it.
        Decouper(Octets);
    }

    TErreursBornees Erreurs()
    {
        // Returning here also keeps racine below from being null, since Lire gives null for an
        // empty list. A file holding just a byte-order mark gets both errors.
        if (FLignes.isEmpty()) {
            FErreurs.Ajouter(QStringLiteral("Le fichier est vide."));
            return FErreurs;
        }
        // Runs over the lines before the tree is walked: Bloc, Totaux and Arbre read FFormeJuste,
        // which Forme fills.
        for (int i = 0; i < FLignes.size(); ++i)
            Forme(i);
        const std::unique_ptr<TBlocLuDsn> racine = TBlocLuDsn::Lire(FLignes);
        if (racine->Bloc() != u"S10.G00.00")
            Erreur(0, QStringLiteral("le fichier commence par le bloc S10.G00.00, non « %1 »").arg(racine->Bloc()));
        Bloc(*racine);
        // Cut short, the tree does not reach the totals: its end is the one
        // error to report there.
        if (racine->LnFin() < FLignes.size())
            Erreur(racine->LnFin(), QStringLiteral("le bloc « %1 » n'est pas attendu à cet endroit : la suite du "
                                                   "fichier ne serait pas lue")
                                        .arg(FLignes[racine->LnFin()].left(10)));
        else
            Totaux(*racine);
        // The rules run even when errors were found or the tree was cut short; they then see the
        // blocks read up to the cut. An empty function is skipped.
        if (FRegles)
            FRegles(Arbre(*racine), FErreurs);
        return FErreurs;
    }

private:
    void Decouper(const QByteArray& Octets)
    {
        // Line by line from the bytes: the whole text is never held twice.
        QByteArrayView texte(Octets);
        // The mark is taken off after being reported; left in place, it would also make the first
        // line fail the form test.
        if (texte.startsWith("\xEF\xBB\xBF")) {
            FErreurs.Ajouter(QStringLiteral("Ligne 1 : le fichier commence par une marque d'ordre des octets UTF-8 ; "
                                            "une DSN s'écrit en ISO-8859-1"));
            texte = texte.sliced(3);
        }
        // Index of the first line not ended by CR LF. It alone is reported, so a file written with
        // LF throughout gives one such error and not one per line.
        int finMal = -1;
        qsizetype debut = 0;
        while (debut < texte.size()) {
            qsizetype fin = debut;
            while (fin < texte.size() && texte[fin] != '\r' && texte[fin] != '\n')
                ++fin;
            FLignes.append(QString::fromLatin1(texte.sliced(debut, fin - debut)));
            // A lone CR or LF still ends the line, but counts as a bad end, as does a last line
            // with no end at all. For "A\nB\r\n", the lines are A and B, and finMal is 0.
            const bool crlf = fin + 1 < texte.size() && texte[fin] == '\r' && texte[fin + 1] == '\n';
            if (!crlf && finMal < 0)
                finMal = static_cast<int>(FLignes.size()) - 1;
            debut = fin + (crlf ? 2 : 1);
        }
        if (finMal >= 0)
            Erreur(finMal, QStringLiteral("la ligne ne finit pas par CR LF"));
        // Sized once the lines are known, so that both lists share their indexes; a line of the
        // wrong form keeps an empty value.
        FValeurs.resize(FLignes.size());
    }

    void Erreur(int Ligne, const QString& Texte)
    {
        FErreurs.Ajouter(QStringLiteral("Ligne %1 : %2").arg(Ligne + 1).arg(Texte));
    }

    void Forme(int I)
    {
        // The greedy group runs to the last apostrophe of the line, so 'L'AVENIR' gives L'AVENIR.
        // An empty value matches too, and is reported by Valeur.
        static const QRegularExpression forme(QStringLiteral("^S[0-9]{2}\\.G[0-9]{2}\\.[0-9]{2}\\.[0-9]{3},'(.*)'$"),
                                              QRegularExpression::DotMatchesEverythingOption);
        const QString& l = FLignes[I];
        const QRegularExpressionMatch m = forme.match(l);
        if (!m.hasMatch()) {
            // Quotes at most 60 characters of the line.
            Erreur(I, QStringLiteral("« %1 » n'a pas la forme <rubrique>,'<valeur>'").arg(l.left(60)));
            return;
        }
        FValeurs[I] = m.captured(1);
        // Recorded before the control characters are looked for: a value holding one is still
        // checked and handed to the rules.
        FFormeJuste.insert(I);
        for (const QChar c : FValeurs[I])
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
                Erreur(I, QStringLiteral("la valeur de %1 contient un caractère de contrôle").arg(l.left(14)));
                break;
            }
    }

    void Bloc(const TBlocLuDsn& B)
    {
        QString precedente;
        for (const TRubriqueLueDsn& r : B.Rubriques()) {
            // The codes have a fixed width, so comparing them as texts gives their order. Each
            // rubric is compared with the one just before it: 001, 003, 002, 004 gives one error,
            // on 002.
            if (!precedente.isEmpty() && r.Nom <= precedente)
                Erreur(r.Ligne, QStringLiteral("la rubrique %1 suit la rubrique %2 : les rubriques d'un bloc vont en "
                                               "ordre croissant")
                                    .arg(r.Nom, precedente));
            precedente = r.Nom;
            if (FFormeJuste.contains(r.Ligne))
                Valeur(r);
        }
        for (const auto& e : B.Enfants())
            Bloc(*e);
    }

    // The block's values of the right form, for the rules.
    TBlocControle Arbre(const TBlocLuDsn& B) const
    {
        // CibleId stays 0, as no stored record is behind a file; findings are placed by Ligne and
        // Lignes instead. Empty values are left out, so a rule sees such a rubric as absent.
        TBlocControle bloc;
        bloc.Bloc = B.Bloc();
        bloc.Ligne = B.LnDeb();
        for (const TRubriqueLueDsn& r : B.Rubriques())
            if (FFormeJuste.contains(r.Ligne) && !FValeurs[r.Ligne].isEmpty()) {
                bloc.Valeurs.insert(r.Nom, FValeurs[r.Ligne]);
                bloc.Lignes.insert(r.Nom, r.Ligne);
            }
        for (const auto& e : B.Enfants())
            bloc.Enfants.push_back(Arbre(*e));
        return bloc;
    }

    void Valeur(const TRubriqueLueDsn& R)
    {
        const QString& v = FValeurs[R.Ligne];
        if (v.isEmpty()) {
            Erreur(R.Ligne, QStringLiteral("la rubrique %1 est vide").arg(R.Nom));
            return;
        }
        QString erreur;
        // A rubric that the structure does not know gets no format check.
        if (const TRubriqueFichierDsn* structure = StructureFichierDsn::Rubrique(R.Nom)) {
            switch (structure->Format) {
            case TFormatRubriqueDsn::Date:
            case TFormatRubriqueDsn::Mois:
            // Real dates are the rules' to check, as for a stored
            // declaration.
            case TFormatRubriqueDsn::Texte: break;
            case TFormatRubriqueDsn::Montant: erreur = ReglesDsn::ErreurMontant(v); break;
            case TFormatRubriqueDsn::Entier: erreur = ReglesDsn::ErreurEntier(v); break;
            case TFormatRubriqueDsn::OuiNon: erreur = ReglesDsn::ErreurOuiNon(v); break;
            case TFormatRubriqueDsn::DeuxChiffres:
                if (v.size() != 2 || !v[0].isDigit() || !v[1].isDigit())
                    erreur = QStringLiteral("« %1 » n'est pas un nombre de deux chiffres").arg(v);
                break;
            }
        }
        // Tested when the format gave no error, so that a value is reported once.
        if (erreur.isEmpty() && R.Nom == u"S10.G00.00.005" && v != u"01" && v != u"02")
            erreur = QStringLiteral("« %1 » n'est ni 01 (essai) ni 02 (réel)").arg(v);
        if (!erreur.isEmpty())
            Erreur(R.Ligne, R.Nom + QStringLiteral(" : ") + erreur);
    }

    void Totaux(const TBlocLuDsn& Racine)
    {
        const TBlocLuDsn* totaux = nullptr;
        int declarations = 0;
        for (const auto& e : Racine.Enfants()) {
            // With several totals blocks, the last one is checked.
            if (e->Bloc() == u"S90.G00.90")
                totaux = e.get();
            if (e->Bloc() == u"S20.G00.05")
                ++declarations;
        }
        if (declarations == 0)
            FErreurs.Ajouter(QStringLiteral("Le fichier ne contient aucune déclaration (bloc S20.G00.05)."));
        if (!totaux) {
            FErreurs.Ajouter(QStringLiteral("Le bloc de totaux S90.G00.90 manque."));
            return;
        }
        // Every line counts, the totals block's own included: a file of 120 lines with one
        // declaration expects 120 and 1.
        const std::pair<QString, int> attendus[] = {
            {QStringLiteral("S90.G00.90.001"), static_cast<int>(FLignes.size())},
            {QStringLiteral("S90.G00.90.002"), declarations},
        };
        for (const auto& [nom, attendu] : attendus) {
            const TRubriqueLueDsn* r = totaux->Rubrique(nom);
            if (!r) {
                FErreurs.Ajouter(QStringLiteral("La rubrique %1 manque.").arg(nom));
                continue;
            }
            const QString& v = FValeurs[r->Ligne];
            // A value of the wrong form or that is no whole number is passed over: it has no
            // number to compare.
            if (FFormeJuste.contains(r->Ligne) && ReglesDsn::ErreurEntier(v).isEmpty() && v.toInt() != attendu)
                Erreur(r->Ligne, QStringLiteral("%1 vaut %2 alors que le fichier en compte %3").arg(nom, v).arg(attendu));
        }
    }

    QStringList FLignes;
    // The value between the apostrophes of each line of the right form.
    QStringList FValeurs;
    // Lines that passed Forme; it tells an empty value from a line that could not be read.
    QSet<int> FFormeJuste;
    TErreursBornees FErreurs;
    const TControleurFichierDsn::TRegles& FRegles;
};

} // namespace

TErreursBornees TControleurFichierDsn::Erreurs(const QByteArray& Octets, const TRegles& Regles, qsizetype ErreursMax)
{
    return TControle(Octets, Regles, ErreursMax).Erreurs();
}

QStringList TControleurFichierDsn::Erreurs(const QByteArray& Octets, const TRegles& Regles)
{
    return Erreurs(Octets, Regles, TLimitesControleFichierDsn().ErreursMax).Gardees();
}

TLimitesControleFichierDsn TLimitesControleFichierDsn::Reglages()
{
    TLimitesControleFichierDsn limites;
    // A text that does not parse as a number above zero gives the default, so a setting cannot
    // switch a limit off with 0.
    const auto lire = [](const QString& Nom, qint64 Defaut) {
        try {
            bool ok = false;
            const qint64 v = QELRegistre::Lire(HKEY_CURRENT_USER, CleReglages, Nom).trimmed().toLongLong(&ok);
            // Positive here, so the cap of errors is at least 1.
            return ok && v > 0 ? v : Defaut;
        } catch (const std::exception&) {
            return Defaut; // a value of another type
        }
    };
    // Capped so that the size in bytes cannot overflow.
    limites.TailleMax = std::min<qint64>(lire(QStringLiteral("TailleMaxMo"), limites.TailleMax >> 20), qint64(1) << 40)
        << 20;
    limites.ErreursMax = lire(QStringLiteral("ErreursMax"), limites.ErreursMax);
    return limites;
}

void TControleurFichierDsn::Controler(const QString& Fichier, const TRegles& Regles)
{
    const TLimitesControleFichierDsn limites = TLimitesControleFichierDsn::Reglages();
    QByteArray octets;
    try {
        TOptionsLectureSure options;
        options.TailleMax = limites.TailleMax;
        // A refusal or a failure of the reading is turned into the .NET exception that Controler's
        // callers expect.
        octets = LectureSure::Lire(Fichier, options);
    } catch (const ELectureSure& e) {
        throw EExceptionNet(QStringLiteral("System.IO.IOException"),
                            QStringLiteral("Le fichier DSN « %1 » ne peut être lu : %2").arg(Fichier, e.Message()));
    }
    const TErreursBornees erreurs = Erreurs(octets, Regles, limites.ErreursMax);
    // Tests the total and not the list, since the rules may count errors without keeping their
    // text.
    if (erreurs.Total() == 0)
        return;
    // With 250 errors found and 1000 kept, 100 are cited and the last line says 150 others; with
    // 10 kept of 30, 10 are cited and 20 are others.
    QStringList citees = erreurs.Gardees().mid(0, ErreursCitees);
    if (erreurs.Total() > citees.size())
        citees.append(QStringLiteral("… et %1 autres erreurs.").arg(erreurs.Total() - citees.size()));
    throw EExceptionNet(
        QStringLiteral("System.IO.InvalidDataException"),
        QStringLiteral("Le fichier DSN « %1 » n'est pas conforme (%2) :\n%3")
            .arg(QFileInfo(Fichier).fileName(),
                 erreurs.Total() == 1 ? QStringLiteral("1 erreur") : QStringLiteral("%1 erreurs").arg(erreurs.Total()),
                 citees.join(u'\n')));
}
