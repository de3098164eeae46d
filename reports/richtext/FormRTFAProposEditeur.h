#pragma once
// "A propos": the editor's about box, naming the product it was opened
// for, the program that carries it and its version, the maker, and two
// links opened in the default browser. Created once through the form
// factory.

#include "ui/fiches/FicheBDD.h"

class QLabel;
class TXPBitBtn;

class TFormRTFAProposEditeur : public TFicheBDD
{
    Q_OBJECT
public:
    // The maker's pages.
    static const QString AdresseAssistance;
    static const QString AdresseSiteWeb;

    explicit TFormRTFAProposEditeur(QWidget* Parent = nullptr);
    // The one dialog of the run, made through the form factory at first use.
    static TFormRTFAProposEditeur& Fiche();

    void SetNomProduit(const QString& Nom);
    // "Nom du programme - version x.yy.zz.n", read when the box is made.
    static QString ProgrammeEtVersion();

    QLabel* LabelNomProduit;
    QLabel* LabelProgramme;
    QLabel* LabelAssistance;
    QLabel* LabelSiteWeb;
    TXPBitBtn* BoutonOk;
};
