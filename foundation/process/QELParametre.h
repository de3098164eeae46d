#pragma once
// The program's command line as one parameter string, built once at
// start-up: every argument becomes one element preceded by a blank, its key
// (the part before the first "=", or the whole argument) upper-cased (a to z
// only), every blank inside it written as "ÿ" (U+00FF). Keys are passed
// with their separator ("COLLAB=") and switches with their slash ("/TRACER").
// Used from the user-interface thread only.

#include <QString>
#include <QStringList>

class QELParametre
{
public:
    QELParametre() = delete;

    static constexpr QChar EspaceCode = QChar(0x00FF);
    static constexpr int TailleFenetre = 512;

    // Start-up: the whole command line, the program path first (it is not
    // kept). The string is then written as the trace line "Paramètres",
    // its passwords masked.
    static void Initialiser(const QStringList& Arguments);
    static void Initialiser(int argc, const char* const* argv);
    static void Finaliser();

    static QString ObtenirChaineComplete();
    // Param occurs anywhere in the string, case ignored (so a switch is also
    // found inside a longer one that begins with it).
    static bool Existe(const QString& Param);
    // The value after Param and Separateur up to the next SepParams, with its
    // "ÿ" turned back into blanks; empty when Param does not occur. Only the
    // 512 characters from Param on are read.
    static QString Lire(const QString& Param, QChar Separateur = u'=', QChar SepParams = u' ');
    // Replaces Param's value when Param occurs, else appends Param and Valeur.
    static void AjouterOuRemplacer(const QString& Param, const QString& Valeur, QChar Separateur = u'=');
    // Appends a blank, Param and Valeur (no separator between them); unless
    // IgnorerEspaces the blanks of Param are written "ÿ".
    static void Ajouter(const QString& Param, const QString& Valeur = QString(), bool IgnorerEspaces = false);
    static void Ajouter(const QStringList& Params, bool IgnorerEspaces = false);
    // Params and Valeurs must have the same length (ERangeError otherwise).
    static void Ajouter(const QStringList& Params, const QStringList& Valeurs, bool IgnorerEspaces = false);
    // Every occurrence of Param (case ignored) followed by its current value
    // gets Valeur instead.
    static void Remplacer(const QString& Param, const QString& Valeur, QChar Separateur = u'=');
    // Every occurrence of Param followed by its current value is removed
    // (the blank before it stays).
    static void Supprimer(const QString& Param, QChar Separateur = u'=');
    static void ToutSupprimer();
    static void ToutSupprimerEtAjouter(const QString& Param, const QString& Valeur = QString(),
                                       bool IgnorerEspaces = false);
    static void ToutSupprimerEtAjouter(const QStringList& Params, bool IgnorerEspaces = false);
    static void ToutSupprimerEtAjouter(const QStringList& Params, const QStringList& Valeurs,
                                       bool IgnorerEspaces = false);

    // The element of one command-line argument.
    static QString FormerElement(const QString& Argument);
    // Blanks written "ÿ".
    static QString Encoder(const QString& Texte);

private:
    static void RemplacerValeur(const QString& Param, QChar Separateur, const QString& Nouveau);
};
