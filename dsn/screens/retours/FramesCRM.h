#pragma once
// The detail frames of the return-report window: a bar of state boxes
// (each shows a state's label on the state's colour, its text in the
// contrasting black or white, and hides for a state without label) above
// the report's text, or above the PDF itself.

#include "ui/theme/Couleur.h"

#include <QWidget>

class QLineEdit;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
struct TEtatEnvoiDeclaration;

class TFrameCRM : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameCRM(QWidget* Proprietaire);

    // Parents the frame to the container, which it fills.
    void Attacher(QWidget* Conteneur);

    // (0.299 red + 0.587 green + 0.114 blue) / 255; a system colour raises
    // ERangeError.
    static double CalculerLuminance(TColor Couleur);
    // Black on a light colour (luminance above one half), else white.
    static TColor ContrasterCouleur(TColor Couleur);
    static void AfficherEtat(QLineEdit* Boite, const TEtatEnvoiDeclaration& Etat);

    QLineEdit* AdvEditNivAcceptEnvoi;

protected:
    // The bar of 22 pixels holding the send-state box at the left.
    QWidget* CreerBarre();
    QLineEdit* CreerBoite(QWidget* Barre, const QString& Nom);
};

// The report's text below the state boxes.
class TFrameCRM_XML : public TFrameCRM
{
    Q_OBJECT

public:
    explicit TFrameCRM_XML(QWidget* Proprietaire);
    QPlainTextEdit* MemoCR;
};

class TFrameCRM_XML_Dsn : public TFrameCRM_XML
{
    Q_OBJECT

public:
    explicit TFrameCRM_XML_Dsn(QWidget* Proprietaire);
    // At the right of the bar.
    QLineEdit* AdvEditNivAcceptDecl;
};

class TFrameCRM_XML_OC : public TFrameCRM_XML
{
    Q_OBJECT

public:
    using TFrameCRM_XML::TFrameCRM_XML;
};

class TFrameCRM_XML_AA : public TFrameCRM_XML
{
    Q_OBJECT

public:
    using TFrameCRM_XML::TFrameCRM_XML;
};

class TFrameCRM_PDF : public TFrameCRM
{
    Q_OBJECT

public:
    explicit TFrameCRM_PDF(QWidget* Proprietaire);
    // False when the file is not a PDF the viewer can read.
    bool Charger(const QString& Fichier);

    QPdfDocument* Document;
    QPdfView* WPViewPDF;
};
