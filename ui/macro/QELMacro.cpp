#include "ui/macro/QELMacro.h"

#include "foundation/runtime/Exception.h"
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

#include <sys/stat.h>
#include <unistd.h>

namespace {

int PeriodePause = 500;

QHash<QString, TClassesMacro::TFabrique>& Classes()
{
    static QHash<QString, TClassesMacro::TFabrique> Liste;
    return Liste;
}

// The file's own mark decides its encoding; without one it is UTF-8.
QStringList LireLignes(const QString& FileName)
{
    QFile Fichier(FileName);
    if (!Fichier.open(QIODevice::ReadOnly))
        return {};
    const QByteArray Octets = Fichier.readAll();
    const auto Encodage = QStringConverter::encodingForData(Octets);
    QStringDecoder Decodeur(Encodage.value_or(QStringConverter::Utf8));
    QString Texte = Decodeur.decode(Octets);
    if (Texte.startsWith(QChar(0xFEFF)))
        Texte.remove(0, 1);
    Texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Texte.replace(u'\r', u'\n');
    return Texte.split(u'\n');
}

} // namespace

TEtatMacro& EtatMacro()
{
    static TEtatMacro Etat;
    return Etat;
}

QString FichierControleMacro()
{
    return QDir(RepertoireTemporaire()).filePath(QStringLiteral("MACRO.LPS"));
}

void DefinirPeriodePause(int Ms)
{
    PeriodePause = Ms;
}

bool FichierMacroSur(const QString& FileName, QString& Raison)
{
    struct stat Infos
    { };
    if (::lstat(QFile::encodeName(FileName).constData(), &Infos) != 0) {
        Raison = QStringLiteral("fichier illisible");
        return false;
    }
    if (!S_ISREG(Infos.st_mode)) {
        Raison = QStringLiteral("ce n'est pas un fichier ordinaire");
        return false;
    }
    if (Infos.st_uid != ::geteuid()) {
        Raison = QStringLiteral("le fichier n'appartient pas à l'utilisateur");
        return false;
    }
    if ((Infos.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        Raison = QStringLiteral("le fichier est modifiable par d'autres utilisateurs");
        return false;
    }
    return true;
}

QStringList NormaliserLignesMacro(const QStringList& Lignes)
{
    QStringList Resultat;
    for (const QString& Brute : Lignes) {
        const QString Ligne = Brute.trimmed();
        if (Ligne.isEmpty() || Ligne.startsWith(u';'))
            continue;
        QString Mot, Reste;
        DecouperLigne(Ligne, Mot, Reste);
        const QString MotMaj = Mot.toUpper();
        if (MotMaj == u"DEBUT" || MotMaj == u"FIN" || MotMaj == u"MESSAGE")
            Resultat << (Ligne.contains(u' ') ? MotMaj + u' ' + Reste.left(255) : MotMaj);
        else if (MotMaj == u"LANCEPRG")
            // File names and arguments are case-sensitive here.
            Resultat << MotMaj + u' ' + Reste;
        else
            Resultat << Ligne.toUpper();
    }
    return Resultat;
}

void LireFichierMacro(const QString& FileName)
{
    TEtatMacro& Etat = EtatMacro();
    Etat.NomsActifs = QELParametre::Existe(QStringLiteral("/NOMS"));
    QFile::remove(FichierControleMacro());
    Etat.LigneMacro = 0;
    QString Nom = FileName;
    if (Nom.isEmpty())
        Nom = QELParametre::Lire(QStringLiteral("/MACRO"));
    if (Nom.isEmpty() || !QELFichier::Existe(Nom)) {
        Etat.LignesMacro.reset();
        return;
    }
    QString Raison;
    if (!FichierMacroSur(Nom, Raison)) {
        QELLog::SignalerSansEchec(QStringLiteral("Macro \"") + Nom + QStringLiteral("\" refusée : ") + Raison);
        Etat.LignesMacro.reset();
        return;
    }
    Etat.LignesMacro = NormaliserLignesMacro(LireLignes(Nom));
    if (!Etat.CompteRenduMacro) {
        Etat.CompteRenduMacro = std::make_unique<TQRTexte>();
        Etat.CompteRenduMacro->SetTitre(QStringLiteral("Compte-rendu multi-traitement"));
    }
}

bool MacroEnCours()
{
    const TEtatMacro& Etat = EtatMacro();
    return Etat.LignesMacro && Etat.LigneMacro < Etat.LignesMacro->size();
}

QString LigneMacroEnCours()
{
    return MacroEnCours() ? EtatMacro().LignesMacro->at(EtatMacro().LigneMacro) : QString();
}

void DecouperLigne(const QString& Ligne, QString& PremierMot, QString& Reste)
{
    const qsizetype Blanc = Ligne.indexOf(u' ');
    if (Blanc < 0) {
        PremierMot = Ligne;
        Reste.clear();
    } else {
        PremierMot = Ligne.left(Blanc);
        Reste = Ligne.mid(Blanc + 1);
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
    QString Mot, Reste;
    DecouperLigne(LigneMacroEnCours(), Mot, Reste);
    if (Mot != Instruction)
        return false;
    Valeur = Reste.section(u';', 0, 0).trimmed();
    PasserLigneSuivante();
    return true;
}

bool ExecuterDialogueImpression(QPrintDialog* Dialogue)
{
    QString Mot, Reste;
    DecouperLigne(LigneMacroEnCours(), Mot, Reste);
    if (!MacroEnCours() || Mot != u"IMPRIMANTE")
        return Dialogue->exec() == QDialog::Accepted;
    const QString NomImprimante = Reste.section(u';', 0, 0).trimmed();
    const QString TexteCopies = Reste.section(u';', 1).trimmed();
    const QStringList Imprimantes = QPrinterInfo::availablePrinterNames();
    QString Choisie;
    for (const QString& Nom : Imprimantes)
        if (Nom.compare(NomImprimante, Qt::CaseInsensitive) == 0) {
            Choisie = Nom;
            break;
        }
    if (Choisie.isEmpty() && !Imprimantes.isEmpty())
        Choisie = Imprimantes.first();
    bool Ok = false;
    const int Copies = TexteCopies.toInt(&Ok);
    if (!Ok)
        throw EConvertError(Format(QStringLiteral("'%s' n'est pas une valeur entière correcte"), {TexteCopies}));
    if (QPrinter* Imprimante = Dialogue->printer()) {
        if (!Choisie.isEmpty())
            Imprimante->setPrinterName(Choisie);
        Imprimante->setCopyCount(Copies);
    }
    PasserLigneSuivante();
    return true;
}

void AjouterCompteRendu(const QString& Texte)
{
    if (Texte.isEmpty())
        return;
    TEtatMacro& Etat = EtatMacro();
    if (!Etat.CompteRenduMacro) {
        Etat.CompteRenduMacro = std::make_unique<TQRTexte>();
        Etat.CompteRenduMacro->SetTitre(QStringLiteral("Compte-rendu multi-traitement"));
    }
    Etat.CompteRenduMacro->Donnees() << QString(Texte).remove(u'"');
}

void ImprimerCompteRendu()
{
    if (EtatMacro().CompteRenduMacro)
        EtatMacro().CompteRenduMacro->Imprimer();
}

void ArreterMacro(const QString& Texte)
{
    AjouterCompteRendu(Texte);
    TEtatMacro& Etat = EtatMacro();
    if (Etat.LignesMacro)
        Etat.LigneMacro = static_cast<int>(Etat.LignesMacro->size()) - 1;
}

void PasserSection()
{
    TEtatMacro& Etat = EtatMacro();
    if (!Etat.LignesMacro)
        return;
    const int Nombre = static_cast<int>(Etat.LignesMacro->size());
    int Imbrication = -1;
    while (Imbrication != 0 && Etat.LigneMacro < Nombre - 1) {
        ++Etat.LigneMacro;
        QString Mot, Reste;
        DecouperLigne(Etat.LignesMacro->at(Etat.LigneMacro), Mot, Reste);
        if (Mot == u"DEBUT")
            Imbrication = Imbrication == -1 ? 1 : Imbrication + 1;
        else if (Mot == u"FIN")
            --Imbrication;
    }
    ++Etat.LigneMacro;
}

bool ControlerArret()
{
    const QString Controle = FichierControleMacro();
    QString Contenu = QELFichier::LireFichier(Controle);
    if (Contenu == u"PAUSE") {
        // A stop written during the pause ends it too: waiting for
        // "LECTURE" alone would block the program for good.
        do {
            QThread::msleep(static_cast<unsigned long>(PeriodePause));
            Contenu = QELFichier::LireFichier(Controle);
        } while (Contenu != u"LECTURE" && Contenu != u"STOP");
    }
    if (Contenu == u"STOP") {
        QFile::remove(Controle);
        return true;
    }
    return false;
}

void TClassesMacro::Enregistrer(const QString& Nom, TFabrique Fabrique)
{
    if (Fabrique)
        Classes().insert(Nom.toUpper(), std::move(Fabrique));
    else
        Classes().remove(Nom.toUpper());
}

bool TClassesMacro::Executer(const QString& Nom)
{
    const auto It = Classes().constFind(Nom.toUpper());
    if (It == Classes().cend())
        return false;
    std::unique_ptr<TObjetMacro> Objet = (*It)();
    Objet->Executer();
    return true;
}

void LibererMacro()
{
    TEtatMacro& Etat = EtatMacro();
    Etat.LignesMacro.reset();
    Etat.LigneMacro = 0;
    Etat.CompteRenduMacro.reset();
}
