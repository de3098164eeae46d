#pragma once
// The UI kit's text lists (error list, macro report) as a fixed-layout
// report: A4 portrait, 10 mm margins; the title (Arial 14, centred,
// wrapped) over an orange rule at the top of each page; one wrapped line
// of Arial 8 per text line; at the foot of each page, under the same rule,
// the date, "- " and the time, and "Page - " with the page number at the
// right. A line that reads "#SDP" once trimmed is not printed: the next
// line begins a new page.

#include "ui/report/QRTexte.h"

#include <QColor>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <memory>

class TQuickRep;

class TFormQRTexte
{
public:
    static inline const QString SautDePage = QStringLiteral("#SDP");
    static inline const QColor CouleurTrait = QColor(227, 119, 33);

    // The report of those lines, not prepared.
    static std::unique_ptr<TQuickRep> Creer(const QString& Titre, const QStringList& Lignes);
    // The report written as a PDF with the program's settings.
    static void ExportPDF(const QString& Titre, const QStringList& Lignes, const QString& Fichier);
};

// The kit's text printer on this report: printed on the printer given
// (else the report's own, the system's default) or shown by TApercuQR.
class TImpressionTexteQR : public IImpressionTexte
{
public:
    void Imprimer(const QString& Titre, const QStringList& Lignes, bool Apercu) override;

    // The printer whose settings the reports take (not owned); none: the default.
    void SetImprimante(const QPrinter* Imprimante) { FImprimante = Imprimante; }

private:
    const QPrinter* FImprimante = nullptr;
};
