/*
 * Recognises the rich text commands and runs them: plain text extraction, a round trip through the
 * reader and writer, a layout into PDF zones, and the editor window. Executer picks the command by
 * its name and argument count, then hands over the file names; its return value says whether the
 * command was one of these, and Resultat carries the exit code. A missing or malformed option
 * leaves as an ERichText exception.
 */
#include "reports/veqtool/CommandesRTF.h"

#include "foundation/runtime/Exception.h"
#include "reports/pdf/DocumentPDF.h"
#include "reports/pdf/QELPDF.h"
#include "reports/richtext/FormEditeurRTFEtendu.h"
#include "reports/richtext/LecteurRTF.h"
#include "reports/richtext/TexteRiche.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace {

// The margin of a comment zone without outline, in pixels.
constexpr int MargeZone = 12;

void Charger(TTexteRiche& Texte, const QString& Fichier)
{
    Texte.ChargerFichier(Fichier);
}

int Texte(const QString& Entree)
{
    TTexteRiche texte;
    Charger(texte, Entree);
    // Written as UTF-8 bytes whatever the locale, and through fputs, so a "%" in the text is not
    // taken for a format.
    std::fputs(texte.Document().toPlainText().toUtf8().constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}

// Nothing is changed between reading and writing, so any difference between the two files comes
// from the reader and the writer.
int AllerRetour(const QString& Entree, const QString& Sortie)
{
    TTexteRiche texte;
    Charger(texte, Entree);
    texte.EnregistrerFichier(Sortie);
    return 0;
}

int Pages(const QString& Entree, const QString& Zone, const QString& Sortie)
{
    // At most five digits a side, so toInt cannot overflow. A text that does not match leaves both
    // sides at 0, which the size test below refuses.
    static const QRegularExpression format(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const QRegularExpressionMatch m = format.match(Zone);
    const int largeur = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int hauteur = m.hasMatch() ? m.captured(2).toInt() : 0;
    // Each side must exceed 34 pixels, two margins of 12 plus 10 for the text: 35x35 passes,
    // 34x300 does not.
    if (largeur <= 2 * MargeZone + 10 || hauteur <= 2 * MargeZone + 10)
        throw ERichText(
            QStringLiteral("Zone invalide : \"%1\" (attendu LxH en pixels, par exemple 700x300)").arg(Zone));
    TTexteRiche texte;
    Charger(texte, Entree);
    // The zone's text width, its page as the zone measures it.
    FormatRTF::TPageRTF page;
    // Fifteen twips to a pixel at 96 dots per inch, once both margins are taken off: 700x300 gives
    // 676 * 15 = 10140 by 276 * 15 = 4140.
    page.Largeur = (largeur - 2 * MargeZone) * 15;
    page.Hauteur = (hauteur - 2 * MargeZone) * 15;
    texte.SetPage(page);

    // Pixels turned into points: 700x300 becomes 525 by 225. The page has no margin of its own, as
    // the drawing below starts at MargeZone.
    const QPageLayout mise(QPageSize(QSizeF(largeur * 72.0 / 96, hauteur * 72.0 / 96), QPageSize::Point),
                           QPageLayout::Portrait, QMarginsF());
    TDocumentPDF pdf(QFileInfo(Sortie).absoluteFilePath(), QELPDF::Options());
    int zones = 0;
    int ligne = 0;
    // Each pass fills one zone on its own page, starting from the line where the last one stopped,
    // until -1 comes back. The test is at the end, so there is always at least one page.
    do {
        QPainter& p = zones == 0 ? pdf.Commencer(mise) : pdf.NouvellePage(mise);
        ligne = texte.DessinerLignes(p, QPoint(MargeZone, MargeZone), hauteur - 2 * MargeZone, ligne,
                                     TDocumentPDF::Resolution, TDocumentPDF::Resolution);
        ++zones;
    } while (ligne != -1);
    pdf.Terminer();
    std::printf("%d\n", zones);
    return 0;
}

int Editeur(const QStringList& A)
{
    TFormEditeurRTFEtendu editeur;
    editeur.SetDocument(QFileInfo(A.at(2)).absoluteFilePath());
    const int shot = A.indexOf(QStringLiteral("--shot"));
    if (shot > 0 && shot + 1 < A.size()) {
        const QString image = A.at(shot + 1);
        // The timer fires once exec() runs its event loop, when the window is up; close() then
        // ends exec(). The file name is captured by copy because the local one no longer exists at
        // that point.
        QTimer::singleShot(0, &editeur, [&editeur, image] {
            if (!editeur.grab().save(image))
                std::fprintf(stderr, "Impossible d'écrire %s\n", qPrintable(image));
            editeur.close();
        });
    }
    editeur.exec();
    std::printf("DocModifie=%d\n", editeur.DocModifie() ? 1 : 0);
    return 0;
}

// The first match from Debut on wins. The search stops one short of the end, so a switch in last
// place, without its value, counts as missing.
QString OptionSortie(const QStringList& A, int Debut, const QString& Nom)
{
    for (int i = Debut; i + 1 < A.size(); ++i) {
        if (A.at(i) == Nom)
            return A.at(i + 1);
    }
    throw ERichText(QStringLiteral("Option manquante : ") + Nom);
}

} // namespace

namespace CommandesRTF {

// When false is returned, Resultat is left untouched. A known name with the wrong number of
// arguments is also answered by false, not by an error.
bool Executer(const QStringList& Arguments, int& Resultat)
{
    // value() gives an empty string when the list is too short, so no test on the size is needed
    // first.
    const QString commande = Arguments.value(1);
    if (commande == QStringLiteral("rtf-text") && Arguments.size() == 3) {
        Resultat = Texte(Arguments.at(2));
        return true;
    }
    if (commande == QStringLiteral("rtf-roundtrip") && Arguments.size() == 4) {
        Resultat = AllerRetour(Arguments.at(2), Arguments.at(3));
        return true;
    }
    if (commande == QStringLiteral("rtf-pages") && Arguments.size() >= 3) {
        Resultat = Pages(Arguments.at(2), OptionSortie(Arguments, 3, QStringLiteral("--zone")),
                         OptionSortie(Arguments, 3, QStringLiteral("--out")));
        return true;
    }
    if (commande == QStringLiteral("editeur") && Arguments.size() >= 3) {
        Resultat = Editeur(Arguments);
        return true;
    }
    return false;
}

} // namespace CommandesRTF
