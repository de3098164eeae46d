#pragma once
// What the kit prints and previews belongs to the report engine, which sits
// above the kit: the kit declares here the little it uses (a titled list of
// text lines, the preview window of a report) and the report engine registers
// its implementations at start-up. Until then, and in tools and tests, the
// headless defaults stand in: a text list is written to a UTF-8 file of its
// own in the private temporary folder (its path goes to the log), a preview
// is only logged.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Prints a titled list of lines, or shows it in the preview (Apercu).
class IImpressionTexte
{
public:
    virtual ~IImpressionTexte() = default;
    virtual void Imprimer(const QString& Titre, const QStringList& Lignes, bool Apercu) = 0;
};

// The headless text printer: one file per report, never overwritten.
class TImpressionTexteFichier : public IImpressionTexte
{
public:
    void Imprimer(const QString& Titre, const QStringList& Lignes, bool Apercu) override;
    // The file written last (empty before the first).
    static QString DernierFichier();
};

// A plain list of text lines under a title, printed through the registered
// text printer.
class TQRTexte : public QObject
{
public:
    explicit TQRTexte(QObject* Owner = nullptr);

    const QString& Titre() const { return FTitre; }
    void SetTitre(const QString& Valeur) { FTitre = Valeur; }
    // Kept with the report, not printed.
    const QString& Encadre1() const { return FEncadre1; }
    void SetEncadre1(const QString& Valeur) { FEncadre1 = Valeur; }
    const QString& Encadre2() const { return FEncadre2; }
    void SetEncadre2(const QString& Valeur) { FEncadre2 = Valeur; }
    // The component's own lines.
    QStringList& Donnees() { return FDonnees; }
    void SetDonnees(const QStringList& Valeur) { FDonnees = Valeur; }
    // True: to the preview; false: straight to the printer.
    bool Apercu() const { return FApercu; }
    void SetApercu(bool Valeur) { FApercu = Valeur; }

    void Imprimer();

    // The report engine registers its printer at start-up and nullptr at
    // shutdown; it stays the owner.
    static void EnregistrerImplementation(IImpressionTexte* Implementation);
    static IImpressionTexte* Implementation();

private:
    QString FTitre;
    QString FEncadre1;
    QString FEncadre2;
    QStringList FDonnees;
    bool FApercu = true;
};

// The report preview window as the kit's forms use it.
class IFormPrevisuGen
{
public:
    virtual ~IFormPrevisuGen() = default;
    // False for a window whose macro section the caller plays itself.
    virtual void SetGererMacros(bool Valeur) = 0;
    // The filing and mail buttons are offered only when a handler is given.
    virtual void SetSurGEDClick(std::function<void()> Gestionnaire) = 0;
    virtual void SetSurMailClick(std::function<void()> Gestionnaire) = 0;
    // Asked before the window closes; false keeps it open.
    virtual void SetOnCloseQuery(std::function<bool()> Gestionnaire) = 0;
    // The report shown: the caption becomes its title, or "Prévisualisation".
    virtual void SetQuickRepActif(QObject* Rapport, const QString& TitreRapport) = 0;
    virtual QString Caption() const = 0;
    // Shown without modality.
    virtual void Show() = 0;
};

class TFormPrevisuGen
{
public:
    TFormPrevisuGen() = delete;

    using TFabrique = std::function<std::unique_ptr<IFormPrevisuGen>()>;
    // The report engine registers its window at start-up, an empty function
    // at shutdown.
    static void EnregistrerFabrique(TFabrique Fabrique);
    // The registered window, else the headless one.
    static std::unique_ptr<IFormPrevisuGen> Creer();
    // The caption for a report title.
    static QString CaptionPour(const QString& TitreRapport);
};
