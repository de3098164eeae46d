#pragma once
// The registry of settings that the program keeps per user (and reads per
// machine). Each root is one file of typed values (texts, 32-bit integers,
// raw bytes) read and written through QSettings; key paths are written the
// Windows way ("Software\VORNE-SELKA\Global") and, as in the Windows
// registry, key and value names are compared without regard to case.

#include "foundation/runtime/Exception.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QSettings;

// The roots of the registry.
enum TRegistreRacine
{
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE
};

// The failures of the registry itself (a value of the wrong type, a value
// that cannot be written).
class ERegistryException : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ERegistryException"); }
};

class EGestionRegistre : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EGestionRegistre"); }
};

class QELRegistre
{
public:
    QELRegistre() = delete;

    // The text value Entree of CleLocale; empty when the key or the value is
    // absent. A value of another type raises ERegistryException.
    static QString Lire(TRegistreRacine CleGlobale, const QString& CleLocale, const QString& Entree);
    // Writes Valeur as the text value Entree, creating the key; a failure
    // raises ERegistryException.
    static void Ecrire(TRegistreRacine CleGlobale, const QString& CleLocale, const QString& Entree,
                       const QString& Valeur);

    // The file that holds a root: by default in the user's configuration
    // folder (current user) and in the system's (local machine).
    static QString FichierRacine(TRegistreRacine Racine);
    // Moves both roots into Repertoire (tests, portable installs); an empty
    // text goes back to the default places.
    static void DefinirRepertoire(const QString& Repertoire);

    // Low-level access shared with TRegistre. A value read is a QString, an
    // int (32-bit integer value) or a QByteArray (raw bytes); null when absent.
    static QVariant LireValeur(TRegistreRacine Racine, const QString& Cle, const QString& Nom);
    // The value names of a key (their own spelling), in alphabetical order.
    static QStringList NomsValeurs(TRegistreRacine Racine, const QString& Cle);
    // Writes every (name, value) pair at once; false when the file could
    // not be written.
    static bool EcrireValeurs(TRegistreRacine Racine, const QString& Cle,
                              const QList<QPair<QString, QVariant>>& Valeurs);
    // Deletes the value Nom of the key; false when the file could not be
    // written (an absent value is no failure).
    static bool SupprimerValeur(TRegistreRacine Racine, const QString& Cle, const QString& Nom);
};

// One named value of a TRegistre, readable and writable as text, integer
// or Boolean whatever its own type.
class TValReg
{
public:
    explicit TValReg(const QString& Nom) : FNom(Nom) { }
    virtual ~TValReg() = default;

    const QString& Nom() const { return FNom; }

    virtual QString AsString() const = 0;
    virtual void SetAsString(const QString& Valeur) = 0;
    virtual int AsInteger() const = 0;
    virtual void SetAsInteger(int Valeur) = 0;
    virtual bool AsBoolean() const = 0;
    virtual void SetAsBoolean(bool Valeur) = 0;
    // The value as the registry stores it (QString or int).
    virtual QVariant ValeurStockee() const = 0;

    // "TRUE" or "VRAI" in any case, or "1".
    static bool TexteVrai(const QString& Texte);

protected:
    QString FNom;
};

class TValRegString : public TValReg
{
public:
    TValRegString(const QString& Nom, const QString& Valeur) : TValReg(Nom), FValeur(Valeur) { }
    QString AsString() const override { return FValeur; }
    void SetAsString(const QString& Valeur) override { FValeur = Valeur; }
    // EGestionRegistre when the text is no integer.
    int AsInteger() const override;
    void SetAsInteger(int Valeur) override;
    bool AsBoolean() const override { return TexteVrai(FValeur); }
    // "TRUE" or "FALSE".
    void SetAsBoolean(bool Valeur) override;
    QVariant ValeurStockee() const override { return FValeur; }

private:
    QString FValeur;
};

class TValRegInteger : public TValReg
{
public:
    TValRegInteger(const QString& Nom, int Valeur) : TValReg(Nom), FValeur(Valeur) { }
    QString AsString() const override { return QString::number(FValeur); }
    // A text that is no integer leaves the value as it was.
    void SetAsString(const QString& Valeur) override;
    int AsInteger() const override { return FValeur; }
    void SetAsInteger(int Valeur) override { FValeur = Valeur; }
    bool AsBoolean() const override { return FValeur != 0; }
    void SetAsBoolean(bool Valeur) override { FValeur = Valeur ? 1 : 0; }
    QVariant ValeurStockee() const override { return FValeur; }

private:
    int FValeur;
};

// Stored as the integer 1 or 0, so it comes back as a TValRegInteger.
class TValRegBoolean : public TValReg
{
public:
    TValRegBoolean(const QString& Nom, bool Valeur) : TValReg(Nom), FValeur(Valeur) { }
    QString AsString() const override;
    void SetAsString(const QString& Valeur) override { FValeur = TexteVrai(Valeur); }
    int AsInteger() const override { return FValeur ? 1 : 0; }
    // Only the low byte counts.
    void SetAsInteger(int Valeur) override { FValeur = (Valeur & 0xFF) != 0; }
    bool AsBoolean() const override { return FValeur; }
    void SetAsBoolean(bool Valeur) override { FValeur = Valeur; }
    QVariant ValeurStockee() const override { return FValeur ? 1 : 0; }

private:
    bool FValeur;
};

// The values of one key, loaded all at once and saved all at once.
class TRegistre : public QObject
{
public:
    explicit TRegistre(QObject* AOwner = nullptr);
    ~TRegistre() override;

    const QString& Chemin() const { return FChemin; }
    void SetChemin(const QString& Valeur) { FChemin = Valeur; }
    TRegistreRacine RootKey() const { return FRootKey; }
    void SetRootKey(TRegistreRacine Valeur) { FRootKey = Valeur; }

    // A value of that exact name (case-sensitive) is in the list.
    bool Existe(const QString& Nom) const;
    // The value of that name, whatever its type; when there is none, a new
    // value of the default's type holding the default.
    TValReg* Champ(const QString& Nom, const QString& Defaut);
    TValReg* Champ(const QString& Nom, const char* Defaut) { return Champ(Nom, QString::fromUtf8(Defaut)); }
    TValReg* Champ(const QString& Nom, int Defaut);
    TValReg* Champ(const QString& Nom, bool Defaut);

    // Replaces the list by the values of the key: texts and integers; raw
    // bytes raise ERegistryException.
    void Charger();
    // Writes every value of the list at once; EGestionRegistre when the key
    // cannot be written.
    void Enregistrer();

    const std::vector<std::unique_ptr<TValReg>>& Valeurs() const { return FValeurs; }

    static inline const QString CheminDefaut = QStringLiteral("Software\\VORNE-SELKA");

private:
    TValReg* Trouver(const QString& Nom) const;
    // The value of that name, or a new TypeValeur holding Defaut.
    template <class TypeValeur, class Valeur>
    TValReg* ChampOuNouveau(const QString& Nom, const Valeur& Defaut);
    [[noreturn]] void ErreurOuverture() const;

    QString FChemin = CheminDefaut;
    TRegistreRacine FRootKey = HKEY_CURRENT_USER;
    std::vector<std::unique_ptr<TValReg>> FValeurs;
};
