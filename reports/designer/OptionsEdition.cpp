/*
 * Moves the designer's options and custom colours between memory and the user's registry. The
 * Valeurs table pairs each registry name with a member of TOptionsEdition, and both Lire and
 * Ecrire walk it, so the two directions cannot drift apart. Reading falls back on defaults, while
 * a failed explicit write throws ERegistryException.
 */
#include "reports/designer/OptionsEdition.h"

#include "foundation/platform/QELRegistre.h"

#include <QStringList>

#include <iterator>

namespace {

const QString Cle = QStringLiteral("Software\\YRNEditeur");
const QString CleCouleurs = QStringLiteral("Software\\VORNE-SELKA\\YRNEditeur\\CouleurPerso");
const QString ValeurCouleurs = QStringLiteral("CreationComposant");

// Exactly one of the two member pointers is set. The code tests Entier and otherwise uses Booleen,
// so a row with neither would go through a null member pointer.
struct TValeurOption
{
    const char* Nom;
    int TOptionsEdition::* Entier;
    bool TOptionsEdition::* Booleen;
};

// A new option needs a row here to be read and saved. The names are the registry's own: renaming
// one makes the value already stored look missing.
const TValeurOption Valeurs[] = {
    {"Grille centimétrique", nullptr, &TOptionsEdition::GrilleCentimetrique},
    {"Grille magnétique", nullptr, &TOptionsEdition::GrilleMagnetique},
    {"Enregistrement automatique", nullptr, &TOptionsEdition::EnregistrementAutomatique},
    {"Délai d'enregistrement", &TOptionsEdition::DelaiEnregistrement, nullptr},
    {"Ancrage composant style", nullptr, &TOptionsEdition::AncrageComposantStyle},
    {"Compression", nullptr, &TOptionsEdition::Compression},
    {"Index", nullptr, &TOptionsEdition::Index},
};

int EnEntier(const TOptionsEdition& O, const TValeurOption& V)
{
    return V.Entier ? O.*V.Entier : (O.*V.Booleen ? 1 : 0);
}

} // namespace

// An index outside the table, as a hand-edited registry could hold, falls back to 7, that is 30
// minutes.
int TOptionsEdition::MinutesEnregistrement() const
{
    const int i = DelaiEnregistrement >= 0 && DelaiEnregistrement < static_cast<int>(std::size(DelaisMinutes))
                      ? DelaiEnregistrement
                      : 7;
    return DelaisMinutes[i];
}

TOptionsEdition TOptionsEdition::Lire()
{
    TOptionsEdition o;
    QList<QPair<QString, QVariant>> manquantes;
    for (const TValeurOption& v : Valeurs) {
        const QString nom = QString::fromUtf8(v.Nom);
        const QVariant lue = QELRegistre::LireValeur(HKEY_CURRENT_USER, Cle, nom);
        if (lue.isNull()) {
            manquantes.append({nom, EnEntier(o, v)});
            continue;
        }
        bool ok = false;
        const int n = lue.toInt(&ok);
        // A value that is present but not a number keeps the default in memory and is left as it
        // is in the registry.
        if (!ok)
            continue;
        if (v.Entier)
            o.*v.Entier = n;
        else
            o.*v.Booleen = n != 0;
    }
    // The result is ignored on purpose of reading: the defaults are usable even if they could not
    // be stored.
    if (!manquantes.isEmpty())
        QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, Cle, manquantes);
    return o;
}

void TOptionsEdition::Ecrire() const
{
    QList<QPair<QString, QVariant>> valeurs;
    for (const TValeurOption& v : Valeurs)
        valeurs.append({QString::fromUtf8(v.Nom), EnEntier(*this, v)});
    if (!QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, Cle, valeurs))
        throw ERegistryException(QStringLiteral("Impossible d'écrire les options de l'éditeur."));
}

QString TOptionsEdition::CouleursEnTexte(const QList<QColor>& Couleurs)
{
    QStringList l;
    // One letter for each colour, hence the limit of 26. Red then blue gives
    // "ColorA=FF0000,ColorB=0000FF"; the mask drops the alpha byte and the padding keeps six
    // digits.
    for (qsizetype i = 0; i < Couleurs.size() && i < 26; ++i)
        l << QStringLiteral("Color%1=%2")
                 .arg(QChar(static_cast<char16_t>(u'A' + i)),
                      QString::number(Couleurs.at(i).rgb() & 0xFFFFFFu, 16).rightJustified(6, u'0').toUpper());
    return l.join(u',');
}

QList<QColor> TOptionsEdition::TexteEnCouleurs(const QString& Texte)
{
    QList<QColor> r;
    for (const QString& s : Texte.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = s.indexOf(u'=');
        bool ok = false;
        const uint v = s.mid(eq + 1).toUInt(&ok, 16);
        // Entries without a name before '=' or without a valid hexadecimal number are skipped. The
        // letter is not read, so colours take their place from the order of the text.
        if (eq > 0 && ok)
            r << QColor::fromRgb(v | 0xFF000000u);
    }
    return r;
}

QList<QColor> TOptionsEdition::LireCouleursPerso()
{
    return TexteEnCouleurs(QELRegistre::LireValeur(HKEY_CURRENT_USER, CleCouleurs, ValeurCouleurs).toString());
}

void TOptionsEdition::EcrireCouleursPerso(const QList<QColor>& Couleurs)
{
    if (!QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, CleCouleurs, {{ValeurCouleurs, CouleursEnTexte(Couleurs)}}))
        throw ERegistryException(QStringLiteral("Impossible d'écrire les couleurs personnalisées."));
}
