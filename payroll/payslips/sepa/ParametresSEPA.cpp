/*
 * Keeps the transfer settings in two places: values in the current user's registry, and a text
 * list of "account=variant" lines in the bank folder. ChargerListe fills ListeBqeSEPA,
 * VarianteCompte and SetVarianteCompte look up and edit it in memory only, and SauverListe writes
 * it back, so an edit is lost unless the save follows. The two registry methods are static and
 * pass a value structure; they don't touch the object's fields. The last two methods build a
 * technical reference and take its identifier back out.
 */
#include "payroll/payslips/sepa/ParametresSEPA.h"

#include "foundation/log/QELLog.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// LireRegistre and EcrireRegistre both take their path from here, so that what one writes the
// other finds.
QString Cle()
{
    return TParametresSEPA::CleRegistre + u'\\' + TParametresSEPA::SectionRegistre;
}

void Journal(const QString& Texte)
{
    QELLog::Ecrire(QStringLiteral("TParametresSEPA"), Texte);
}

// The index of the account's line in the list (names compared without
// regard to case, as the list's name=value lookup does); -1 when none.
qsizetype LigneCompte(const QStringList& Liste, const QString& Compte)
{
    for (qsizetype i = 0; i < Liste.size(); ++i) {
        // A line without "=" is passed over. When an account appears twice, the first line counts.
        const qsizetype egal = Liste[i].indexOf(u'=');
        if (egal >= 0 && Liste[i].left(egal).compare(Compte, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Reads the seven values as one block: an exception on one of them discards those already read and
// gives the defaults for all.
TParametresSEPA::TRegistreSEPA TParametresSEPA::LireRegistre()
{
    TRegistreSEPA v;
    TRegistre r;
    r.SetChemin(Cle());
    r.SetRootKey(HKEY_CURRENT_USER);
    try {
        r.Charger();
        v.IbanTG = r.Champ(ValIbanTG, DefautIbanTG)->AsString();
        v.BicTG = r.Champ(ValBicTG, QString())->AsString();
        v.LibBanque = r.Champ(ValLibBanque, QString())->AsString();
        v.Codique = r.Champ(ValCodique, DefautCodique)->AsString();
        v.ModeCompta = r.Champ(ValModeCompta, 0)->AsInteger();
        v.Siret = r.Champ(ValSiret, QString())->AsString();
        v.Identifiant = r.Champ(ValIdentifiant, QString())->AsString();
    } catch (const std::exception& e) {
        // A damaged value leaves the defaults, as a first run would.
        Journal(QStringLiteral("Lecture du registre impossible : ") + QString::fromUtf8(e.what()));
        // A fresh structure, not v, which may be half filled when the exception comes.
        return TRegistreSEPA{};
    }
    // Only the modes 0, 1 and 2 exist, so a stored 3 or -1 becomes 0, no batch booking choice.
    if (v.ModeCompta < 0 || v.ModeCompta > 2)
        v.ModeCompta = 0;
    return v;
}

// Writes only the fields that belong to Variante; the others in Valeurs are ignored. Unlike
// LireRegistre it catches nothing, so an exception here reaches the caller.
void TParametresSEPA::EcrireRegistre(TVariante Variante, const TRegistreSEPA& Valeurs)
{
    TRegistre r;
    r.SetChemin(Cle());
    r.SetRootKey(HKEY_CURRENT_USER);
    r.Charger();
    switch (Variante) {
    case vsFR02:
    case vsFR03:
    case vsDE03: r.Champ(ValModeCompta, 0)->SetAsInteger(Valeurs.ModeCompta); break;
    case vsGB02: r.Champ(ValSiret, QString())->SetAsString(Valeurs.Siret); break;
    case vsFP03:
        r.Champ(ValIdentifiant, QString())->SetAsString(Valeurs.Identifiant);
        r.Champ(ValIbanTG, QString())->SetAsString(Valeurs.IbanTG);
        r.Champ(ValBicTG, QString())->SetAsString(Valeurs.BicTG);
        r.Champ(ValLibBanque, QString())->SetAsString(Valeurs.LibBanque);
        r.Champ(ValCodique, QString())->SetAsString(Valeurs.Codique);
        break;
    }
    r.Enregistrer();
}

// A folder of blanks counts as none. Both ChargerListe and SauverListe take the empty result as
// "nothing to do" and return false without a log line.
QString TParametresSEPA::FichierSepa() const
{
    if (FCheminFicBanque.trimmed().isEmpty())
        return {};
    return QDir(PathToNative(FCheminFicBanque)).filePath(NomFichier);
}

bool TParametresSEPA::ChargerListe()
{
    // Emptied before any check, so that after a failure no lines of another bank folder remain and
    // each account falls back to FR_001.001.02.
    ListeBqeSEPA.clear();
    const QString fichier = FichierSepa();
    if (fichier.isEmpty())
        return false;
    const QFileInfo info(fichier);
    if (!info.exists()) {
        Journal(QStringLiteral("Fichier absent : ") + fichier);
        return false;
    }
    if (!info.isFile()) {
        Journal(QStringLiteral("Pas un fichier ordinaire, ignoré : ") + fichier);
        return false;
    }
    if (info.size() > TailleMaxFichier) {
        Journal(QStringLiteral("Fichier trop volumineux (%1 octets), ignoré : %2").arg(info.size()).arg(fichier));
        return false;
    }
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly)) {
        Journal(QStringLiteral("Lecture impossible (%1) : %2").arg(f.errorString(), fichier));
        return false;
    }
    // Read no further than the limit, in case it grew meanwhile.
    const QString texte = AnsiDecoder(f.read(TailleMaxFichier));
    // Splitting at the line feed and then dropping a carriage return accepts both kinds of line
    // end. The empty piece behind the last line end is dropped too.
    for (QString ligne : texte.split(u'\n')) {
        if (ligne.endsWith(u'\r'))
            ligne.chop(1);
        if (!ligne.isEmpty())
            ListeBqeSEPA << ligne;
    }
    return true;
}

bool TParametresSEPA::SauverListe() const
{
    const QString fichier = FichierSepa();
    if (fichier.isEmpty())
        return false;
    // The existing file stays as it is until commit renames the temporary one over it.
    QSaveFile f(fichier);
    QString texte;
    for (const QString& l : ListeBqeSEPA)
        texte += l + QStringLiteral("\r\n");
    const QByteArray octets = AnsiEncoder(texte);
    // The order of the three tests matters: a failed open or a short write returns before commit,
    // and the temporary file is then discarded.
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit()) {
        Journal(QStringLiteral("Écriture impossible (%1) : %2").arg(f.errorString(), fichier));
        return false;
    }
    return true;
}

// The position of the code in CodesVariantes is cast to the enumeration, so both must keep the
// same order: "DE_001.002.03" is at index 2, which is vsDE03. The code is compared exactly, case
// included.
TParametresSEPA::TVariante TParametresSEPA::VarianteCompte(const QString& Compte) const
{
    const qsizetype i = LigneCompte(ListeBqeSEPA, Compte);
    if (i < 0)
        return vsFR02;
    const qsizetype index = CodesVariantes.indexOf(ListeBqeSEPA[i].mid(ListeBqeSEPA[i].indexOf(u'=') + 1));
    return index < 0 ? vsFR02 : static_cast<TVariante>(index);
}

// Replaces the account's line in place or appends one, which keeps one line per account. Code is
// not checked here; one that CodesVariantes lacks reads back as FR_001.001.02.
void TParametresSEPA::SetVarianteCompte(const QString& Compte, const QString& Code)
{
    const QString ligne = Compte + u'=' + Code;
    const qsizetype i = LigneCompte(ListeBqeSEPA, Compte);
    if (i < 0)
        ListeBqeSEPA << ligne;
    else
        ListeBqeSEPA[i] = ligne;
}

QString TParametresSEPA::ReferenceTechnique(const QDate& Jour, const QString& Identifiant)
{
    QString r = QStringLiteral("XXXXXXXX-DFT-SCT-AAQQQ-XXX");
    // For 5 March 2024 the year gives "24" and the day of the year "065", hence
    // "XXXXXXXX-DFT-SCT-24065-XXX". The padding keeps both parts at a fixed width.
    r.replace(QStringLiteral("AA"), QString::number(Jour.year() % 100).rightJustified(2, u'0'));
    r.replace(QStringLiteral("QQQ"), QString::number(Jour.dayOfYear()).rightJustified(3, u'0'));
    // The identifier goes in last, so that an "AA" or "QQQ" inside it is not taken for a date
    // mark. The three X at the end are too short to match.
    if (!Identifiant.isEmpty())
        r.replace(QStringLiteral("XXXXXXXX"), Identifiant);
    return r;
}

// Undoes ReferenceTechnique: everything before the first separator. A reference built without an
// identifier gives back the eight X of the template.
QString TParametresSEPA::IdentifiantReference(const QString& Reference)
{
    const qsizetype i = Reference.indexOf(SeparateurReference);
    return i < 0 ? QString() : Reference.left(i);
}
