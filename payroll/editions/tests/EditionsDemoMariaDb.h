#pragma once
// What the payroll editions' tests on the demo firm share: edition
// parameters on DOS001 with their folders, amounts read back from the
// mariadb client, a page's texts, a PDF's text through pdftotext, and the
// captures of a report in the preview window (light and dark) and of its
// first pages.

#include "console/paie/tests/DemoPaieMariaDb.h"

#include "foundation/runtime/SysUtils.h"
#include "reports/editions/ParamsEditionGen.h"

#include <QTemporaryDir>

#include <memory>

class TQuickRep;
struct TPageQR;

namespace qeltest {

class EditionsDemoMariaDb : public DemoPaieMariaDb
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString Dossier(const char* Sous) const;
    static TQELDataBase* BaseDuDossier() { return DemoPaieMariaDb::Dossier.get(); }
    // Parameters of client file D001 of firm C1 over the period.
    std::unique_ptr<TParamsEdition> Params(TDateTime Deb, TDateTime Fin);

    // The demo, then these statements run by the mariadb client on DOS001's
    // payroll base (a suite's own rows).
    static void CreerDemoAvec(const QStringList& Requetes);
    // A value of the mariadb client ("NULL" is zero).
    static Currency Montant(const QString& Texte);
    // The texts of a page within [Haut, Bas) and right of X, sorted.
    static QStringList Textes(const TPageQR& Page, qreal Haut, qreal Bas, qreal X);
    // The text pdftotext reads in a PDF (laid out); empty without pdftotext.
    static QString TextePdf(const QString& Fichier);
    // The report in the preview, light then dark, as Nom.png and
    // Nom-sombre.png, and its first pages as Nom-pageN.png, into
    // QEL_CAPTURES when it names a folder.
    void Capturer(TQuickRep& Rapport, const QString& Nom, int NbPages = 1);

    QTemporaryDir Rep;
};

} // namespace qeltest
