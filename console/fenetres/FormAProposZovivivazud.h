#pragma once
// The about box: the versions of the program and of the services it works
// with, our legal notice and the maker's contacts. The contacts, the web
// pages and the calculation service's program path are settings of the
// current user; an empty one is neither shown nor opened.

#include "ui/forms/QELFormAbstraite.h"

class QLabel;
class QTabWidget;
class QTextEdit;

struct TReglagesEditeur
{
    static inline const QString Cle = QStringLiteral("Software\\Telmaro\\Zovivivazud\\Editeur");

    // The calculation service's program, possibly between double quotes.
    QString CheminServiceCalcul;
    QString Adresse;
    QString Telephone;
    QString Fax;
    QString SiteWeb;
    QString Email;
    QString PageTeleassistance;
    QString PageAide;
    // The outside document service's web address (token form).
    QString SiteQuenby;

    static TReglagesEditeur Lire();
};

// Opens a web address in the default browser; an empty one opens nothing.
void OuvrirAdresseWeb(const QString& Adresse);

class TFormAProposZovivivazud : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormAProposZovivivazud(QWidget* Parent = nullptr);

    // Creates the box, shows it modally and frees it.
    static void AfficherAPropos();

    // "1.2.3.4 du dd/mm/yyyy hh:mm" of a file (double quotes removed from
    // its path); empty when the file cannot be read.
    static QString TexteVersion(const QString& Fichier);

    void FormShow();
    // A link label clicked: remote assistance opens its page, the e-mail
    // does nothing, any other opens its own caption as an address.
    void LabelLienClick(QLabel* Lien);

    QTabWidget* PageControl() const { return FPages; }
    QTextEdit* RichEditRensClient() const { return FVersions; }
    QLabel* LabelTeleassistance() const { return FTeleassistance; }
    QLabel* LabelSiteWeb() const { return FSiteWeb; }
    QLabel* LabelEmail() const { return FEmail; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QLabel* Lien(const QString& Nom, const QString& Texte);

    TReglagesEditeur FReglages;
    QTabWidget* FPages = nullptr;
    QTextEdit* FVersions = nullptr;
    QLabel* FTeleassistance = nullptr;
    QLabel* FSiteWeb = nullptr;
    QLabel* FEmail = nullptr;
};
