/*
 * Keeps each root as one text file and lets QSettings do the saving, with a reader and a writer of
 * its own plugged in. The static calls open a QSettings on the root's file, turn the caller's key
 * and value name into the spelling already stored, then read, set or remove. TRegistre sits on
 * top: Charger turns a key into a list of typed objects, Champ finds or adds one, and Enregistrer
 * sends the list back in one call. Changes to those objects stay in memory until then.
 */
#include "foundation/platform/QELRegistre.h"

#include "foundation/text/QELValSQL.h"
#include "foundation/runtime/SysUtils.h"

#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {

// ---- The file of a root ------------------------------------------------------
// One section per key, one line per value, in the spirit of the registry's
// own export files:
//   [Software\VORNE-SELKA\Global]
//   "Tracer"="1"
//   "Rafraichissement"=dword:0000001e
//   "Donnees"=hex:01,ff
//   @="the key's unnamed value"

// QSettings separates groups with "/": value names are stored encoded.
QString EncoderNom(const QString& Nom)
{
    // The unnamed value needs a stored name that is not empty, so it becomes "@"; a value really
    // named "@" becomes "%40" and the two stay apart.
    if (Nom.isEmpty())
        return QStringLiteral("@");
    QString r;
    for (QChar c : Nom) {
        // "a/b" becomes "a%2Fb", so a name is not taken for a subkey. "%" is encoded too, or a
        // name holding the text "%2F" would decode to "/".
        if (c == u'%' || c == u'/' || c == u'\\' || c == u'@')
            r += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            r += c;
    }
    return r;
}

QString DecoderNom(const QString& Code)
{
    if (Code == u"@")
        return QString();
    QString r;
    for (qsizetype i = 0; i < Code.size(); ++i) {
        // A "%" without two hexadecimal digits behind it is kept as it stands: "50%" comes back as
        // "50%".
        if (Code.at(i) == u'%' && i + 2 < Code.size()) {
            bool ok = false;
            const ushort u = Code.mid(i + 1, 2).toUShort(&ok, 16);
            if (ok) {
                r += QChar(u);
                i += 2;
                continue;
            }
        }
        r += Code.at(i);
    }
    return r;
}

// Escapes what the line-based reader would stumble on: a raw line break would cut the line and a
// bare quote would end the text. LireGuillemets undoes these escapes.
QByteArray Guillemets(const QString& Texte)
{
    QString r;
    r.reserve(Texte.size() + 2);
    r += u'"';
    for (QChar c : Texte) {
        switch (c.unicode()) {
        case '\\': r += QStringLiteral("\\\\"); break;
        case '"': r += QStringLiteral("\\\""); break;
        case '\n': r += QStringLiteral("\\n"); break;
        case '\r': r += QStringLiteral("\\r"); break;
        case 0: r += QStringLiteral("\\0"); break;
        default: r += c;
        }
    }
    r += u'"';
    return r.toUtf8();
}

// Reads a quoted text at Pos (on its opening quote); Pos ends after it.
bool LireGuillemets(const QString& L, qsizetype& Pos, QString& Texte)
{
    if (Pos >= L.size() || L.at(Pos) != u'"')
        return false;
    Texte.clear();
    for (++Pos; Pos < L.size(); ++Pos) {
        const QChar c = L.at(Pos);
        if (c == u'"') {
            ++Pos;
            return true;
        }
        // After a backslash, n, r and 0 give their control characters and another character stands
        // for itself, which covers the escaped quote and backslash.
        if (c == u'\\' && Pos + 1 < L.size()) {
            const QChar e = L.at(++Pos);
            Texte += e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e == u'0' ? QChar(0) : e;
        } else {
            Texte += c;
        }
    }
    return false;
}

// A section line sets cle for the lines after it. A malformed line is skipped and the result is
// still true, so one bad line does not make QSettings report a format error. Skipped lines,
// comments included, do not reach the map and are gone after the next write.
bool LireFichierRegistre(QIODevice& Fichier, QSettings::SettingsMap& Valeurs)
{
    QString cle;
    for (const QByteArray& brute : Fichier.readAll().split('\n')) {
        const QString ligne = QString::fromUtf8(brute).trimmed();
        if (ligne.isEmpty() || ligne.startsWith(u';'))
            continue;
        if (ligne.startsWith(u'[') && ligne.endsWith(u']')) {
            cle = ligne.mid(1, ligne.size() - 2).split(u'\\', Qt::SkipEmptyParts).join(u'/');
            continue;
        }
        qsizetype pos = 0;
        QString nom;
        if (ligne.startsWith(u'@'))
            pos = 1;
        else if (!LireGuillemets(ligne, pos, nom))
            continue;
        if (pos >= ligne.size() || ligne.at(pos) != u'=')
            continue;
        ++pos;
        const QString valeur = ligne.mid(pos);
        QVariant v;
        if (valeur.startsWith(u'"')) {
            QString texte;
            qsizetype p = 0;
            if (!LireGuillemets(valeur, p, texte))
                continue;
            v = texte;
        } else if (valeur.startsWith(QStringLiteral("dword:"))) {
            bool ok = false;
            const uint u = valeur.mid(6).toUInt(&ok, 16);
            if (!ok)
                continue;
            // "dword:ffffffff" is read as unsigned and becomes -1; the writer casts the other way,
            // so negative values survive.
            v = static_cast<int>(u);
        } else if (valeur.startsWith(QStringLiteral("hex:"))) {
            v = QByteArray::fromHex(valeur.mid(4).remove(u',').toLatin1());
        } else {
            continue;
        }
        const QString nomCode = EncoderNom(nom);
        Valeurs.insert(cle.isEmpty() ? nomCode : cle + u'/' + nomCode, v);
    }
    return true;
}

// Relies on the map's sorted order to group values by key. A subkey can sort between two values
// ("A/B/x" falls between "A/A" and "A/C"); the header of A is then written again, which the reader
// accepts.
bool EcrireFichierRegistre(QIODevice& Fichier, const QSettings::SettingsMap& Valeurs)
{
    QByteArray texte = "; QEL registry\n";
    QString cleCourante;
    bool premiere = true;
    for (auto it = Valeurs.cbegin(); it != Valeurs.cend(); ++it) {
        // Encoded names hold no "/", so the last one separates the key from the name.
        const qsizetype barre = it.key().lastIndexOf(u'/');
        const QString cle = barre < 0 ? QString() : it.key().left(barre);
        const QString nom = DecoderNom(it.key().mid(barre + 1));
        if (premiere || cle != cleCourante) {
            texte += "\n[" + QString(cle).replace(u'/', u'\\').toUtf8() + "]\n";
            cleCourante = cle;
            premiere = false;
        }
        texte += nom.isEmpty() ? QByteArray("@") : Guillemets(nom);
        texte += '=';
        const QVariant& v = it.value();
        // 30 gives "dword:0000001e". Types other than int and bytes go out as text and come back
        // as QString.
        if (v.typeId() == QMetaType::Int)
            texte += "dword:" + QByteArray::number(static_cast<uint>(v.toInt()), 16).rightJustified(8, '0');
        else if (v.typeId() == QMetaType::QByteArray)
            texte += "hex:" + v.toByteArray().toHex(',');
        else
            texte += Guillemets(v.toString());
        texte += '\n';
    }
    return Fichier.write(texte) == texte.size();
}

QSettings::Format FormatRegistre()
{
    // registerFormat hands out a new format on each call from a limited supply, so it must run
    // once; the static sees to that, even with several threads.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("reg"), LireFichierRegistre, EcrireFichierRegistre);
    return format;
}

QMutex& VerrouRepertoire()
{
    static QMutex verrou;
    return verrou;
}

// Hold VerrouRepertoire for as long as the returned reference is used; FichierRacine copies the
// text under the lock and works on the copy.
QString& RepertoireForce()
{
    static QString repertoire;
    return repertoire;
}

QString NomRacine(TRegistreRacine Racine)
{
    return Racine == HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
}

// The key's group in the file, each part spelled as it already is there
// (names are compared without regard to case).
QString ResoudreCle(QSettings& S, const QString& Cle)
{
    static const QRegularExpression separateurs(QStringLiteral("[\\\\/]"));
    QString groupe;
    for (const QString& partie : Cle.split(separateurs, Qt::SkipEmptyParts)) {
        // Enters the path resolved so far to list its subkeys, then leaves again. S must have no
        // group open on entry, since beginGroup nests. With "Software/VORNE-SELKA" in the file,
        // "software\vorne-selka\New" gives "Software/VORNE-SELKA/New": an unknown part keeps the
        // caller's spelling.
        S.beginGroup(groupe);
        const QStringList enfants = S.childGroups();
        S.endGroup();
        QString nom = partie;
        for (const QString& e : enfants)
            if (e.compare(partie, Qt::CaseInsensitive) == 0) {
                nom = e;
                break;
            }
        groupe = groupe.isEmpty() ? nom : groupe + u'/' + nom;
    }
    return groupe;
}

// The stored (encoded) name of a value of the current group.
QString ResoudreNom(QSettings& S, const QString& Nom)
{
    // The key's group must already be open. When no name matches, the encoded name is returned so
    // that setValue can create the value; reading it gives a null QVariant.
    for (const QString& k : S.childKeys())
        if (DecoderNom(k).compare(Nom, Qt::CaseInsensitive) == 0)
            return k;
    return EncoderNom(Nom);
}

} // namespace

// ---- QELRegistre -------------------------------------------------------------

QString QELRegistre::FichierRacine(TRegistreRacine Racine)
{
    QString dossier;
    {
        QMutexLocker garde(&VerrouRepertoire());
        dossier = RepertoireForce();
    }
    if (dossier.isEmpty()) {
        // The list starts with the user's own folder and goes on to the system's, so its last
        // entry is the one taken for the machine.
        const QStringList systeme = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        const QString base = Racine == HKEY_LOCAL_MACHINE && !systeme.isEmpty()
            ? systeme.constLast()
            : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        dossier = base + QStringLiteral("/qel/registre");
    }
    return dossier + u'/' + NomRacine(Racine) + QStringLiteral(".reg");
}

void QELRegistre::DefinirRepertoire(const QString& Repertoire)
{
    QMutexLocker garde(&VerrouRepertoire());
    RepertoireForce() = Repertoire;
}

QVariant QELRegistre::LireValeur(TRegistreRacine Racine, const QString& Cle, const QString& Nom)
{
    QSettings s(FichierRacine(Racine), FormatRegistre());
    // ResoudreCle runs before beginGroup enters the key, as it must start from the top of the
    // file.
    s.beginGroup(ResoudreCle(s, Cle));
    return s.value(ResoudreNom(s, Nom));
}

QStringList QELRegistre::NomsValeurs(TRegistreRacine Racine, const QString& Cle)
{
    QSettings s(FichierRacine(Racine), FormatRegistre());
    // A file that does not exist yet is no error to QSettings, so it gives an empty list and not
    // this exception.
    if (s.status() != QSettings::NoError)
        throw EGestionRegistre(Format(QStringLiteral("Imposible d'ouvrir le registre \"%s\" !"), {Cle}));
    s.beginGroup(ResoudreCle(s, Cle));
    QStringList noms;
    for (const QString& k : s.childKeys())
        noms.append(DecoderNom(k));
    return noms;
}

bool QELRegistre::EcrireValeurs(TRegistreRacine Racine, const QString& Cle,
                                const QList<QPair<QString, QVariant>>& Valeurs)
{
    QSettings s(FichierRacine(Racine), FormatRegistre());
    if (s.status() != QSettings::NoError || !s.isWritable())
        return false;
    s.beginGroup(ResoudreCle(s, Cle));
    // Each name is resolved just before it is set, so pairs whose names differ in case alone land
    // on one stored value and the later pair wins.
    for (const auto& [nom, valeur] : Valeurs)
        s.setValue(ResoudreNom(s, nom), valeur);
    s.endGroup();
    // setValue only changes memory. sync writes the file now, so that status can report a failed
    // write to the caller.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool QELRegistre::SupprimerValeur(TRegistreRacine Racine, const QString& Cle, const QString& Nom)
{
    QSettings s(FichierRacine(Racine), FormatRegistre());
    if (s.status() != QSettings::NoError || !s.isWritable())
        return false;
    s.beginGroup(ResoudreCle(s, Cle));
    // QSettings::remove with an empty name would clear the whole group; ResoudreNom gives "@" for
    // the unnamed value, which avoids that.
    s.remove(ResoudreNom(s, Nom));
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

QString QELRegistre::Lire(TRegistreRacine CleGlobale, const QString& CleLocale, const QString& Entree)
{
    const QVariant v = LireValeur(CleGlobale, CleLocale, Entree);
    if (!v.isValid())
        return QString();
    if (v.typeId() != QMetaType::QString)
        throw ERegistryException(Format(QStringLiteral("Type de données incorrect pour '%s'"), {Entree}));
    return v.toString();
}

void QELRegistre::Ecrire(TRegistreRacine CleGlobale, const QString& CleLocale, const QString& Entree,
                         const QString& Valeur)
{
    if (!EcrireValeurs(CleGlobale, CleLocale, {{Entree, Valeur}}))
        throw ERegistryException(Format(QStringLiteral("Impossible d'écrire la valeur '%s'"), {Entree}));
}

// ---- Values ------------------------------------------------------------------

bool TValReg::TexteVrai(const QString& Texte)
{
    // The helpers' texts are compared with the upper-cased input, so they match only if they are
    // upper case themselves. Other texts, "2" included, count as false.
    const QString t = UpperCase(Texte);
    return t == QELValSQLJet::Booleen(true) || t == QELValSQL::BooleenFrancais(true) || Texte == u"1";
}

int TValRegString::AsInteger() const
{
    int v = 0;
    if (!TryStrToInt(FValeur, v))
        throw EGestionRegistre(
            Format(QStringLiteral("La clé de registre \"%s\" n'est pas une valeur entière correcte !"), {FNom}));
    return v;
}

void TValRegString::SetAsInteger(int Valeur)
{
    FValeur = QString::number(Valeur);
}

void TValRegString::SetAsBoolean(bool Valeur)
{
    FValeur = QELValSQLJet::Booleen(Valeur);
}

void TValRegInteger::SetAsString(const QString& Valeur)
{
    // Parsed into a local first, so that a failed conversion cannot disturb FValeur.
    int v = 0;
    if (TryStrToInt(Valeur, v))
        FValeur = v;
}

QString TValRegBoolean::AsString() const
{
    return QELValSQLJet::Booleen(FValeur);
}

// ---- TRegistre ---------------------------------------------------------------

TRegistre::TRegistre(QObject* AOwner) : QObject(AOwner)
{ }

TRegistre::~TRegistre() = default;

// The list owns the object returned. The pointer stays good while values are added, since only the
// unique_ptrs move, but Charger and the destructor end its life.
TValReg* TRegistre::Trouver(const QString& Nom) const
{
    for (const auto& v : FValeurs)
        if (v->Nom() == Nom)
            return v.get();
    return nullptr;
}

bool TRegistre::Existe(const QString& Nom) const
{
    return Trouver(Nom) != nullptr;
}

template <class TypeValeur, class Valeur>
TValReg* TRegistre::ChampOuNouveau(const QString& Nom, const Valeur& Defaut)
{
    // An existing value wins whatever its type, and Defaut is then ignored.
    if (TValReg* v = Trouver(Nom))
        return v;
    FValeurs.push_back(std::make_unique<TypeValeur>(Nom, Defaut));
    return FValeurs.back().get();
}

// String literals arrive here through the const char* overload; without it they would convert to
// bool and pick the Boolean one.
TValReg* TRegistre::Champ(const QString& Nom, const QString& Defaut)
{
    return ChampOuNouveau<TValRegString>(Nom, Defaut);
}

TValReg* TRegistre::Champ(const QString& Nom, int Defaut)
{
    return ChampOuNouveau<TValRegInteger>(Nom, Defaut);
}

// After a save and a reload the same name gives a TValRegInteger holding 1 or 0, whose AsBoolean
// still answers correctly.
TValReg* TRegistre::Champ(const QString& Nom, bool Defaut)
{
    return ChampOuNouveau<TValRegBoolean>(Nom, Defaut);
}

void TRegistre::ErreurOuverture() const
{
    throw EGestionRegistre(Format(QStringLiteral("Imposible d'ouvrir le registre \"%s\" !"), {FChemin}));
}

void TRegistre::Charger()
{
    // Emptied first, so a key that cannot be opened leaves an empty list. If raw bytes stop the
    // loop below, the values read before them stay in the list.
    FValeurs.clear();
    QStringList noms;
    try {
        noms = QELRegistre::NomsValeurs(FRootKey, FChemin);
    } catch (const EGestionRegistre&) {
        ErreurOuverture();
    }
    for (const QString& nom : noms) {
        const QVariant v = QELRegistre::LireValeur(FRootKey, FChemin, nom);
        switch (v.typeId()) {
        case QMetaType::QString: FValeurs.push_back(std::make_unique<TValRegString>(nom, v.toString())); break;
        case QMetaType::Int: FValeurs.push_back(std::make_unique<TValRegInteger>(nom, v.toInt())); break;
        case QMetaType::QByteArray:
            // Raw bytes are read as a Boolean, which only 32-bit integers can be.
            throw ERegistryException(Format(QStringLiteral("Type de données incorrect pour '%s'"), {nom}));
        // A value removed between the listing and this read comes back null and is left out.
        default: break;
        }
    }
}

void TRegistre::Enregistrer()
{
    // Stored values of the key that are not in the list stay in the file, because EcrireValeurs
    // sets values and removes none.
    QList<QPair<QString, QVariant>> valeurs;
    for (const auto& v : FValeurs)
        valeurs.append({v->Nom(), v->ValeurStockee()});
    if (!QELRegistre::EcrireValeurs(FRootKey, FChemin, valeurs))
        ErreurOuverture();
}
