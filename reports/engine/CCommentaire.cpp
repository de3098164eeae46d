/*
 * Loads a rich-text file into a comment zone, replaces its bracketed codes with values and draws
 * the result inside the zone's frame. Loading applies the style font, replaces the codes, trims
 * the end and measures the page in that order, so the host callback, the data and the bounds must
 * be set before it. Drawing is const yet moves a mutable start position on, and a value other than
 * 0 afterwards means that text is left for another page. Copying and pasting carry the font, path,
 * file name and alignment, but not the loaded text.
 */
#include "reports/engine/CCommentaire.h"

#include "data/datasets/DataSet.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CLabel.h"
#include "reports/printers/Arrondis.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/ImprimantesProgramme.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPaintDevice>

#include <memory>

const char* const TCCommentaire::RTFVide =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1036{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New "
    "Roman;}}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs20\\par}";

TCCommentaire::TCCommentaire()
{
    // A temporary label supplies the font and colour, so a new zone starts with the same ones as a
    // new label.
    TCLabel modele;
    FFont = modele.Font();
    FFontColor = modele.FontColor();
    SetBounds(Left(), Top(), 256, 128);
}

void TCCommentaire::SetPageComplete(bool P)
{
    FPageComplete = P;
    if (P) {
        // Without a band the bounds stay as they are, but fill and outline are still removed.
        // Passing false later restores none of this.
        if (TCBande* b = BandeMere())
            SetBounds(b->Left(), b->Top(), b->Width(), b->Height());
        SetBrushStyle(bsClear);
        SetContour(0);
    }
}

TEnregVEQ TCCommentaire::Copier() const
{
    TEnregShape e(TCShape::Copier());
    // The label converts the font and colour to the record's form; Coller uses one the other way
    // round.
    TCLabel police;
    police.SetFont(FFont);
    police.SetFontColor(FFontColor);
    e.SetFonte(police.EnregFonte());
    e.SetChemin(FChemin);
    e.SetFichier(FFichier);
    e.SetAlignment(FAlignement);
    return e;
}

void TCCommentaire::Coller(const TEnregVEQ& Enreg)
{
    TCShape::Coller(Enreg);
    const TEnregShape e(Enreg);
    TCLabel police;
    police.SetEnregFonte(e.Fonte());
    FFont = police.Font();
    FFontColor = police.FontColor();
    FChemin = e.Chemin();
    FFichier = e.Fichier();
    FAlignement = e.Alignment();
}

void TCCommentaire::ChargerFichierRTF()
{
    const QString chemin = FChemin + QLatin1Char('/') + FFichier;
    // Emptied before the file is looked for, so a missing file cannot leave the previous text in
    // the zone.
    FTexte.Vider();
    if (!QFileInfo::exists(chemin)) {
        QFile f(chemin);
        if (f.open(QIODevice::WriteOnly))
            f.write(RTFVide);
        return;
    }
    FTexte.ChargerFichier(chemin);
    // Printed with a style file, every zone takes the style's font.
    if (const IMoteurComposants* moteur = ImpressionVEQ(); moteur && !moteur->FichierStyle().isEmpty())
        if (const std::optional<TPoliceZoneCommentaire> police = moteur->FontZoneCommentaire())
            FTexte.AppliquerPolice(police->Nom, police->Points, police->Couleur);
    // Without a host callback no code is replaced at all, not even the "#R" ones, which take their
    // value from the data.
    if (FSurCodeCommentaire)
        FTexte.RemplacerCodes([this](const QString& Code) { return ValeurCode(Code); });
    // Comes after the replacement, so that blanks left at the end by empty values can go too.
    if (FRetirerDerLgnVierges)
        FTexte.RetirerBlancsFinaux();
    MesurerPage();
}

QString TCCommentaire::ValeurCode(const QString& Code) const
{
    // The letter's position picks the type at the same position in the table below, so both must
    // keep one order: "M" is at 2 and gives tcMonnetaire.
    static const QString formats = QStringLiteral("ANMPZWVCL");
    static const TTypeChamp types[] = {
        tcAlphaNum,           tcNumerique,         tcMonnetaire, tcPourcentage, tcMonnetaireSansZeroEtCts,
        tcMonnetaireSansZero, tcMonnetaireSansCts, tcDate1,      tcDate2};
    try {
        QString code = Code.toUpper();
        TTypeChamp format = tcAlphaNum;
        bool rubrique = false, aDroite = false;
        const qsizetype p = code.indexOf(u'#');
        // "TOTAL#RMD" reads as code TOTAL, merged from the data (R), tcMonnetaire (M),
        // right-aligned (D). Without "#" the code is a host field in tcAlphaNum.
        if (p >= 0) {
            const QString suite = code.mid(p + 1);
            if (suite.size() < 2 || (suite[0] != u'R' && suite[0] != u'D') || !formats.contains(suite[1]))
                throw EMoteurImpression(ceErreurFormatage, Code);
            rubrique = suite[0] == u'R';
            format = types[formats.indexOf(suite[1])];
            aDroite = suite.size() >= 3 && suite[2] == u'D';
            code = code.left(p);
        }
        std::unique_ptr<TCChampDynamique> champ;
        if (rubrique) {
            auto r = std::make_unique<TCRubrique>();
            r->SetCode(code);
            r->SetTypeChamp(format);
            if (FDonnees) {
                r->SetDonnees(FDonnees);
                // The dataset is closed again only if it was opened here; one the caller had open
                // stays open.
                const bool ouvertes = FDonnees->Active();
                if (!ouvertes)
                    FDonnees->Open();
                r->Fusion();
                if (!ouvertes)
                    FDonnees->Close();
            }
            champ = std::move(r);
        } else {
            auto d = std::make_unique<TCDyna>();
            d->SetCode(code);
            d->SetTypeChamp(format);
            if (FSurCodeCommentaire)
                FSurCodeCommentaire(*d);
            champ = std::move(d);
        }
        // Pads to 12 characters with leading spaces; a longer caption is kept whole.
        return aDroite ? champ->Caption().rightJustified(12, u' ') : champ->Caption();
    } catch (...) {
        return QStringLiteral("#VALEUR");
    }
}

void TCCommentaire::MesurerPage()
{
    // 1440 twips to the inch against 96 pixels makes 15 twips a pixel: a pen of 1 gives (1 + 12) *
    // 15 = 195.
    const int m = ArrondiPair((PenWidth() + 12) * 1440.0 / 96);
    FormatRTF::TPageRTF page;
    page.MargeGauche = page.MargeDroite = page.MargeHaut = page.MargeBas = m;
    page.Largeur = MulDiv(Width(), 1440, 96) - m;
    page.Hauteur = MulDiv(Height(), 1440, 96) - m;
    FTexte.SetPage(page);
}

void TCCommentaire::Dessiner(QPainter& C, const QRect& R, TDestinationImpression D) const
{
    TCShape::Dessiner(C, R, D);
    if (D == diFenModif)
        return;
    // The margin is in the destination's pixels. A printable height of 6468 is 6 times 1078, so on
    // the printer the 12 pixels become 72 and the pen is scaled likewise.
    int marge = 12 + PenWidth();
    if (D == diImprimante) {
        const int h = QELImprimantes::Imprimante().InfosMargesImp().Hauteur;
        marge = MulDiv(12, h, 1078) + MulDiv(PenWidth(), h, 1078);
    }
    DessinerTexte(C, R, marge);
}

void TCCommentaire::DessinerTexte(QPainter& C, const QRect& R, int Marge) const
{
    if (FPageComplete) {
        // Pages count from 1 and ImprimerPage from 0. FLgnDebut serves here as a flag only: with 3
        // pages it is 1 after page 2 and 0 after page 3.
        FTexte.ImprimerPage(NumeroDePageLocal() - 1, C, R);
        FLgnDebut = FTexte.NombrePages() != NumeroDePageLocal() ? 1 : 0;
        return;
    }
    const int hauteur = (R.bottom() - R.top() + 1) - 2 * Marge;
    const int suivante = FTexte.DessinerLignes(C, QPoint(R.left() + Marge, R.top() + Marge), hauteur, FLgnDebut,
                                               C.device()->logicalDpiX(), C.device()->logicalDpiY());
    // A negative result means no line is left, which callers see as 0.
    FLgnDebut = suivante < 0 ? 0 : suivante;
}
