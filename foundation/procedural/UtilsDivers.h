#pragma once
// Free routines the older parts of the program call instead of the helper
// classes: tests on numeric texts, counting replacements, files and folders,
// and thin forwarders to the helper classes. The data layer's routines
// (memory tables, CSV, queries) are in data/bdd/UtilsDiversBdd.h.

#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>
#include <QStringList>

// The field separator of delimited records.
inline const QString SeparateurChamps = QStringLiteral(";");

// The trimmed text is not empty nor "-" alone, and holds only digits and
// decimal commas (any number of them), with "-" allowed first and, when
// AvecEspaces, blanks allowed after the first character.
bool EstNumerique(const QString& Texte, bool AvecEspaces);
// True for a blank text, else EstNumerique without blanks.
bool EstNumeriqueOuVide(const QString& Texte);
// Replaces every occurrence of Ancien (Tout) or the first only; returns how
// many there were before.
int RemplacerEtCompter(QString& Chaine, const QString& Ancien, const QString& Nouveau, bool Tout);
// The size in bytes; a file that cannot be opened raises Exception.
qint64 TailleFichier(const QString& Fichier);
// The four numbers of a file's version information; all 0 without any.
void LireVersionFichier(const QString& Fichier, int& Majeure, int& Mineure, int& Release, int& Construction);
// Opens the file with the desktop's usual program for it, without waiting.
// Parametres (the page and view options of one particular reader) is
// unused: the usual program takes none.
void OuvrirPDF(const QString& Fichier, const QString& Parametres = QString());
// The text, or two double quotes when it is empty.
QString ChaineOuGuillemets(const QString& Texte);
// The folder exists; unless AccepterRelatif, a relative path counts as
// absent.
bool RepertoireExiste(const QString& Chemin, bool AccepterRelatif);
// The index of the first equal text (case of a to z ignored unless
// SensibleCasse); -1.
int IndexDansListe(const QString& Texte, const QStringList& Liste, bool SensibleCasse);

// ---- Forwarders -------------------------------------------------------------
QString FormaterMemo(const QString& Texte);
bool ConvertirOEMEnChar(const QString& Src, QString& Dst);
QString ExtraireElement(QString& Chaine, QChar Separateur);
QString ExtraireElementChaine(QString& Chaine, const QString& Separateur);
// Raises EConvertError on a text that is no integer.
int ChaineVersEntier(const QString& Texte);
Currency ChaineVersMonnaie(const QString& Texte);
bool ParametreExiste(const QString& Param);
QString LireParametre(const QString& Param, QChar Separateur = u'=', QChar SepParams = u' ');
void SignalerLog(const QString& Texte);
void EcrireTrace(const QString& Methode, const QString& Texte);
bool TraceActive();
QString LireRegistre(TRegistreRacine CleGlobale, const QString& CleLocale, const QString& Entree);
void LancerProgramme(const QString& Programme, const QStringList& Parametres, bool VerifExistance);
QString CheminBureau();
bool EstCheminRelatif(const QString& Chemin);
QString NomExecutable();
int NbJoursDuMois(int Mois, int Annee);
