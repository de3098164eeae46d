#pragma once
// A comment zone: a rich-text file (".cmt") shown in a frame of the page,
// its "[CODE]" fields valued by the host or merged from the zone's data
// ("#R" codes), flowed from page to page (the
// engine prints the zone again while LgnDebut is not 0) or printed a page
// at a time when it takes its band's whole rectangle.

#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CShape.h"
#include "reports/richtext/TexteRiche.h"

#include <functional>

class TCCommentaire : public TCShape
{
public:
    // The text a missing comment file is created with.
    static const char* const RTFVide;

    TCCommentaire();

    TTypeEnreg TypeEnreg() const override { return teCommentaire; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;

    QString Chemin() const { return FChemin; }
    void SetChemin(const QString& C) { FChemin = C; }
    QString Fichier() const { return FFichier; }
    void SetFichier(const QString& F) { FFichier = F; }
    TAlignment Alignement() const { return FAlignement; }
    void SetAlignement(TAlignment A) { FAlignement = A; }
    int LgnDebut() const { return FLgnDebut; }
    void SetLgnDebut(int L) { FLgnDebut = L; }
    bool RetirerDerLgnVierges() const { return FRetirerDerLgnVierges; }
    void SetRetirerDerLgnVierges(bool R) { FRetirerDerLgnVierges = R; }
    bool PageComplete() const { return FPageComplete; }
    // Set: the zone takes its band's rectangle, without fill or outline.
    void SetPageComplete(bool P);
    // Values the host fields of the text: given a field with its code and
    // format, writes its EnChaine or EnDecimal.
    void SetSurCodeCommentaire(TComposantEvnt S) { FSurCodeCommentaire = std::move(S); }
    // The data the "#R" codes are merged from (borrowed; opened for the
    // time of a merge when closed).
    TDataSet* Donnees() const { return FDonnees; }
    void SetDonnees(TDataSet* D) { FDonnees = D; }
    TTexteRiche& Texte() { return FTexte; }

    // Loads Chemin/Fichier; a missing file is created with RTFVide and the
    // zone stays empty.
    void ChargerFichierRTF();
    // The value of one code between brackets; "#VALEUR" on any error.
    QString ValeurCode(const QString& Code) const;
    // The text's page from the zone's size (twips, margins of the pen + 12).
    void MesurerPage();

    void Dessiner(QPainter& C, const QRect& R, TDestinationImpression D) const override;
    // Flows the text into R from LgnDebut (a = the margin in C's pixels).
    void DessinerTexte(QPainter& C, const QRect& R, int Marge) const;

private:
    QString FChemin;
    QString FFichier;
    TComposantEvnt FSurCodeCommentaire;
    TDataSet* FDonnees = nullptr;
    TAlignment FAlignement = taLeftJustify;
    // Moved on by each drawing.
    mutable int FLgnDebut = 0;
    bool FRetirerDerLgnVierges = true;
    bool FPageComplete = false;
    QFont FFont;
    QColor FFontColor = Qt::black;
    mutable TTexteRiche FTexte;
};
