/*
 * Loads a macro file as a list of normalised lines and moves one shared index through it.
 * LireFichierMacro fills the state returned by EtatMacro; callers then look at the current line
 * and consume it through LireInstructionMacro, ExecuterDialogueImpression or PasserLigneSuivante
 * until the index reaches the size of the list. PasserSection and ArreterMacro jump ahead with the
 * same index, while ControlerArret polls a control file for pause and stop. The report gathers in
 * the same state and must be printed before LibererMacro frees it. A separate registry creates and
 * runs objects by class name.
 */
#include "ui/macro/QELMacro.h"

#include "foundation/runtime/Exception.h"
#include "foundation/files/LectureSure.h"
#include "foundation/files/QELFichier.h"
#include "foundation/log/QELLog.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/files/QelGestionFichier.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringDecoder>
#include <QThread>

namespace {

int PeriodePause = 500;

QHash<QString, TClassesMacro::TFabrique>& Classes()
{
    // Built on first use, so classes can be registered from static initialisers in any order.
    static QHash<QString, TClassesMacro::TFabrique> liste;
    return liste;
}

// The file's own mark decides its encoding; without one it is UTF-8.
QStringList DecoderLignes(const QByteArray& octets)
{
    const auto encodage = QStringConverter::encodingForData(octets);
    QStringDecoder decodeur(encodage.value_or(QStringConverter::Utf8));
    QString texte = decodeur.decode(octets);
    // A mark left in the text would stick to the first word and keep it from matching its keyword.
    if (texte.startsWith(QChar(0xFEFF)))
        texte.remove(0, 1);
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(u'\r', u'\n');
    return texte.split(u'\n');
}

} // namespace

TEtatMacro& EtatMacro()
{
    static TEtatMacro etat;
    return etat;
}

QString FichierControleMacro()
{
    return QDir(RepertoireTemporaire()).filePath(QStringLiteral("MACRO.LPS"));
}

void DefinirPeriodePause(int Ms)
{
    PeriodePause = Ms;
}

namespace {

std::optional<QByteArray> LireMacroSure(const QString& FileName, QString& Raison)
{
    // Opened once, checked and read through the same descriptor: a name
    // swapped for a link or another file between a check and a second
    // opening would play what was refused.
    TOptionsLectureSure options;
    options.Proprietaire = true;
    options.TailleMax = TailleMaxMacro;
    try {
        return LectureSure::Lire(FileName, options);
    } catch (const ELectureSure& e) {
        Raison = e.Message();
        return std::nullopt;
    }
}

} // namespace

bool FichierMacroSur(const QString& FileName, QString& Raison)
{
    // This reads the whole file and drops the bytes. The answer holds for that moment only, which
    // is why LireFichierMacro does its own checked read instead of relying on an earlier call.
    return LireMacroSure(FileName, Raison).has_value();
}

QStringList NormaliserLignesMacro(const QStringList& Lignes)
{
    QStringList resultat;
    for (const QString& brute : Lignes) {
        const QString ligne = brute.trimmed();
        if (ligne.isEmpty() || ligne.startsWith(u';'))
            continue;
        QString mot, reste;
        DecouperLigne(ligne, mot, reste);
        // Later comparisons are case-sensitive, so keywords are stored in capitals: "message
        // Bonjour" becomes "MESSAGE Bonjour", whereas a line with another keyword, such as "titre
        // abc", becomes "TITRE ABC" as a whole.
        const QString motMaj = mot.toUpper();
        if (motMaj == u"DEBUT" || motMaj == u"FIN" || motMaj == u"MESSAGE")
            resultat << (ligne.contains(u' ') ? motMaj + u' ' + reste.left(255) : motMaj);
        else if (motMaj == u"LANCEPRG")
            // File names and arguments are case-sensitive here.
            resultat << motMaj + u' ' + reste;
        else
            resultat << ligne.toUpper();
    }
    return resultat;
}

void LireFichierMacro(const QString& FileName)
{
    TEtatMacro& etat = EtatMacro();
    etat.NomsActifs = QELParametre::Existe(QStringLiteral("/NOMS"));
    // A "STOP" or "PAUSE" left from an earlier run would otherwise act on this macro at the first
    // ControlerArret.
    QFile::remove(FichierControleMacro());
    etat.LigneMacro = 0;
    QString nom = FileName;
    if (nom.isEmpty())
        nom = QELParametre::Lire(QStringLiteral("/MACRO"));
    if (nom.isEmpty() || !QELFichier::Existe(nom)) {
        etat.LignesMacro.reset();
        return;
    }
    QString raison;
    const std::optional<QByteArray> octets = LireMacroSure(nom, raison);
    // A refusal also drops the lines of a macro loaded before, so nothing old goes on playing.
    if (!octets) {
        QELLog::SignalerSansEchec(QStringLiteral("Macro \"") + nom + QStringLiteral("\" refusée : ") + raison);
        etat.LignesMacro.reset();
        return;
    }
    etat.LignesMacro = NormaliserLignesMacro(DecoderLignes(*octets));
    // An existing report is kept, so loading a second macro adds to the same one.
    if (!etat.CompteRenduMacro) {
        etat.CompteRenduMacro = std::make_unique<TQRTexte>();
        etat.CompteRenduMacro->SetTitre(QStringLiteral("Compte-rendu multi-traitement"));
    }
}

bool MacroEnCours()
{
    const TEtatMacro& etat = EtatMacro();
    // With 3 lines, indexes 0 to 2 are playing and 3 means finished; the index is left there and
    // the list stays loaded.
    return etat.LignesMacro && etat.LigneMacro < etat.LignesMacro->size();
}

QString LigneMacroEnCours()
{
    return MacroEnCours() ? EtatMacro().LignesMacro->at(EtatMacro().LigneMacro) : QString();
}

void DecouperLigne(const QString& Ligne, QString& PremierMot, QString& Reste)
{
    // Only the first blank splits: "IMPRIMANTE Bureau;2" gives "IMPRIMANTE" and "Bureau;2", and
    // further blanks stay at the start of Reste. Neither output may be the string passed as Ligne,
    // which is still read after PremierMot is assigned.
    const qsizetype blanc = Ligne.indexOf(u' ');
    if (blanc < 0) {
        PremierMot = Ligne;
        Reste.clear();
    } else {
        PremierMot = Ligne.left(blanc);
        Reste = Ligne.mid(blanc + 1);
    }
}

void PasserLigneSuivante()
{
    ++EtatMacro().LigneMacro;
}

bool LireInstructionMacro(const QString& Instruction, QString& Valeur)
{
    Valeur.clear();
    if (!MacroEnCours())
        return false;
    QString mot, reste;
    DecouperLigne(LigneMacroEnCours(), mot, reste);
    // The comparison is exact, so Instruction must be in capitals like the stored lines. On a
    // mismatch the line stays current for another reader, and Valeur is already empty.
    if (mot != Instruction)
        return false;
    Valeur = reste.section(u';', 0, 0).trimmed();
    PasserLigneSuivante();
    return true;
}

bool ExecuterDialogueImpression(QPrintDialog* Dialogue)
{
    QString mot, reste;
    DecouperLigne(LigneMacroEnCours(), mot, reste);
    // Without a macro the current line reads as empty, so the split above is harmless and the
    // dialog is shown to the user.
    if (!MacroEnCours() || mot != u"IMPRIMANTE")
        return Dialogue->exec() == QDialog::Accepted;
    const QString nomImprimante = reste.section(u';', 0, 0).trimmed();
    const QString texteCopies = reste.section(u';', 1).trimmed();
    const QStringList imprimantes = QPrinterInfo::availablePrinterNames();
    QString choisie;
    for (const QString& nom : imprimantes)
        if (nom.compare(nomImprimante, Qt::CaseInsensitive) == 0) {
            choisie = nom;
            break;
        }
    // An unknown printer name falls back to the first one available; with no printer at all, the
    // dialog's own choice is left alone.
    if (choisie.isEmpty() && !imprimantes.isEmpty())
        choisie = imprimantes.first();
    bool ok = false;
    const int copies = texteCopies.toInt(&ok);
    // A missing count fails here too, as an empty text is no integer. The exception leaves before
    // the printer is changed or the line consumed, so the same line is still current.
    if (!ok)
        throw EConvertError(Format(QStringLiteral("'%s' n'est pas une valeur entière correcte"), {texteCopies}));
    if (QPrinter* imprimante = Dialogue->printer()) {
        if (!choisie.isEmpty())
            imprimante->setPrinterName(choisie);
        imprimante->setCopyCount(copies);
    }
    PasserLigneSuivante();
    return true;
}

void AjouterCompteRendu(const QString& Texte)
{
    if (Texte.isEmpty())
        return;
    TEtatMacro& etat = EtatMacro();
    if (!etat.CompteRenduMacro) {
        etat.CompteRenduMacro = std::make_unique<TQRTexte>();
        etat.CompteRenduMacro->SetTitre(QStringLiteral("Compte-rendu multi-traitement"));
    }
    etat.CompteRenduMacro->Donnees() << QString(Texte).remove(u'"');
}

void ImprimerCompteRendu()
{
    if (EtatMacro().CompteRenduMacro)
        EtatMacro().CompteRenduMacro->Imprimer();
}

void ArreterMacro(const QString& Texte)
{
    AjouterCompteRendu(Texte);
    TEtatMacro& etat = EtatMacro();
    // With 10 lines the index becomes 9, so MacroEnCours still answers true for that last line.
    if (etat.LignesMacro)
        etat.LigneMacro = static_cast<int>(etat.LignesMacro->size()) - 1;
}

void PasserSection()
{
    TEtatMacro& etat = EtatMacro();
    if (!etat.LignesMacro)
        return;
    const int nombre = static_cast<int>(etat.LignesMacro->size());
    int imbrication = -1;
    while (imbrication != 0 && etat.LigneMacro < nombre - 1) {
        ++etat.LigneMacro;
        QString mot, reste;
        DecouperLigne(etat.LignesMacro->at(etat.LigneMacro), mot, reste);
        if (mot == u"DEBUT")
            imbrication = imbrication == -1 ? 1 : imbrication + 1;
        else if (mot == u"FIN")
            --imbrication;
    }
    // Steps past the closing "FIN". If the section never closes, the loop stops on the last line
    // and this step ends the macro.
    ++etat.LigneMacro;
}

bool ControlerArret()
{
    const QString controle = FichierControleMacro();
    QString contenu = QELFichier::LireFichier(controle);
    if (contenu == u"PAUSE") {
        // A stop written during the pause ends it too: waiting for
        // "LECTURE" alone would block the program for good.
        do {
            QThread::msleep(static_cast<unsigned long>(PeriodePause));
            contenu = QELFichier::LireFichier(controle);
        } while (contenu != u"LECTURE" && contenu != u"STOP");
    }
    if (contenu == u"STOP") {
        // Deleted so that one "STOP" is answered only once and does not halt the next check.
        QFile::remove(controle);
        return true;
    }
    return false;
}

void TClassesMacro::Enregistrer(const QString& Nom, TFabrique Fabrique)
{
    // Registering a name again replaces its earlier function.
    if (Fabrique)
        Classes().insert(Nom.toUpper(), std::move(Fabrique));
    else
        Classes().remove(Nom.toUpper());
}

bool TClassesMacro::Executer(const QString& Nom)
{
    const auto it = Classes().constFind(Nom.toUpper());
    if (it == Classes().cend())
        return false;
    // The function must return an object, as the pointer is used without a test. The object is
    // destroyed on leaving, even when its Executer throws.
    std::unique_ptr<TObjetMacro> objet = (*it)();
    objet->Executer();
    return true;
}

void LibererMacro()
{
    TEtatMacro& etat = EtatMacro();
    // From here on MacroEnCours answers false and ImprimerCompteRendu does nothing, until another
    // load or report text.
    etat.LignesMacro.reset();
    etat.LigneMacro = 0;
    etat.CompteRenduMacro.reset();
}
