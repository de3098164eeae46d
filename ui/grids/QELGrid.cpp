/*
 * Draws sort icons in grid title cells and turns a data grid's records into tab-separated text for
 * the clipboard. For a title, AfficherIconeColonneTrie gets the image number from AnalyserTitre
 * and passes it to AjouterImageTitre, which places the picture with GaucheImage. For a copy,
 * CopierDBGridDansClipBoard takes the string that TexteDBGrid builds while moving the dataset from
 * record to record. ValeurCopiee reads the record the cursor stands on, so each move must come
 * before the line is written.
 */
#include "ui/grids/QELGrid.h"

#include "foundation/text/QELFormater.h"
#include "ui/drawing/QELDessiner.h"
#include "ui/grids/DBGrid.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

QELGrid::TTitreTri QELGrid::AnalyserTitre(const QString& Titre)
{
    TTitreTri t;
    t.Titre = Titre;
    // Only the very last character counts: "Nom >" gives "Nom" with image 0, while "Nom > " with a
    // blank at the end has no marker and is kept whole.
    if (Titre.endsWith(u'>'))
        t.Image = 0;
    else if (Titre.endsWith(u'<'))
        t.Image = 1;
    if (t.Image >= 0)
        t.Titre = Titre.chopped(1).trimmed();
    return t;
}

int QELGrid::GaucheImage(const QRect& Cellule, int LargeurTitre, int LargeurImage, TAlignment Alignement)
{
    // For a cell at left 0, 100 wide, a title of 40 and an image of 10, the icon starts at 90 when
    // right-aligned (right() is 99, hence the + 1), at 50 + 20 + 4 = 74 when centred and at 44
    // otherwise.
    switch (Alignement) {
    case taRightJustify: return Cellule.right() + 1 - LargeurImage;
    case taCenter: return Cellule.left() + Cellule.width() / 2 + LargeurTitre / 2 + 4;
    default: return Cellule.left() + LargeurTitre + 4;
    }
}

void QELGrid::AjouterImageTitre(QPainter& Canvas, const QRect& Cellule, int NumImage, const TTitreCellule& Titre,
                                bool ContourOmbre, bool ColTitreEnCours)
{
    // A number outside the image list gives a null image, which is simply not drawn further down.
    const QImage image = NumImage >= 0 && NumImage < ImagesTri().size() ? ImagesTri().at(NumImage) : QImage();
    const TTitreTri tri = AnalyserTitre(Titre.Titre);
    QFont police = Canvas.font();
    police.setBold(Titre.Gras);
    // Measured with the title's own weight, since bold text is wider and the canvas font may be
    // set differently.
    const int largeurTitre = QFontMetrics(police).horizontalAdvance(tri.Titre);
    // A title of 60 needs a cell of at least 82, or 78 when ColTitreEnCours is set. Below that the
    // whole call ends, so the title is not repainted and no outline is drawn either. A blank title
    // skips this test.
    if (!tri.Titre.trimmed().isEmpty() && Cellule.width() < largeurTitre + 18 + (ColTitreEnCours ? 0 : 4))
        return;
    if (tri.Image >= 0) {
        Canvas.save();
        Canvas.setBrush(VersQColor(QELUtilsTheme::ObtenirCouleurFondCellule(atcFixe, Titre.CouleurFixe, attDefaut)));
        QELDessiner::Texte(Canvas, Cellule, tri.Titre, Titre.Gras, Titre.Alignement, Titre.CouleurPolice, false, false);
        Canvas.restore();
    }
    // Drawn after the title, so that repainting the text cannot cover the icon.
    if (NumImage >= 0 && !image.isNull())
        Canvas.drawImage(QPoint(GaucheImage(Cellule, largeurTitre, image.width(), Titre.Alignement), Cellule.top()),
                         image);
    if (ContourOmbre) {
        Canvas.save();
        Canvas.setPen(Qt::white);
        Canvas.drawLine(Cellule.bottomLeft(), Cellule.topLeft());
        Canvas.drawLine(Cellule.topLeft(), Cellule.topRight());
        Canvas.drawLine(Cellule.topRight(), Cellule.topRight() + QPoint(0, 1));
        Canvas.setPen(QColor(0xAC, 0xA8, 0x99));
        Canvas.drawLine(Cellule.topRight(), Cellule.bottomRight());
        Canvas.drawLine(Cellule.bottomRight(), Cellule.bottomLeft());
        Canvas.restore();
    }
}

void QELGrid::AfficherIconeColonneTrie(QPainter& Canvas, const QRect& Cellule, const TTitreCellule& Titre,
                                       bool ColonneTitreEnCours)
{
    const TTitreTri tri = AnalyserTitre(Titre.Titre);
    if (tri.Image < 0)
        return;
    AjouterImageTitre(Canvas, Cellule, tri.Image, Titre, false, ColonneTitreEnCours);
}

QString QELGrid::ValeurCopiee(TField* Champ)
{
    QString valeur;
    // A null Boolean or amount is copied as an empty cell, which keeps it distinct from "N" or a
    // zero amount.
    switch (Champ->DataType()) {
    case ftBoolean:
        valeur = Champ->IsNull() ? QString() : Champ->AsBoolean() ? QStringLiteral("O") : QStringLiteral("N");
        break;
    case ftCurrency: valeur = Champ->IsNull() ? QString() : QELFormater::Nombre(Champ->AsFloat(), atcMonnetaire); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        valeur = Champ->Text();
        // 30/12/1899 is day zero of TDateTime-style values, so a text showing just that date is
        // copied as empty. A text that also holds a time does not match and stays.
        if (valeur == QLatin1String("30/12/1899"))
            valeur.clear();
        break;
    default: valeur = Champ->Text(); break;
    }
    // One value per cell and one record per line, whatever the text holds.
    // Most values hold none of these: one look instead of five passes.
    const bool aNettoyer = std::any_of(valeur.cbegin(), valeur.cend(), [](QChar C) {
        return C == u'\r' || C == u'\n' || C == u'\t' || C == u'"';
    });
    if (!aNettoyer)
        return valeur;
    // The pair goes first, so that a Windows line end becomes one blank and not two.
    valeur.replace(QLatin1String("\r\n"), QStringLiteral(" "));
    valeur.replace(u'\r', u' ');
    valeur.replace(u'\n', u' ');
    valeur.replace(u'\t', u' ');
    valeur.remove(u'"');
    return valeur;
}

QString QELGrid::TexteDBGrid(TDBGrid* Grille, bool CurseurStatic)
{
    TDataSource* source = Grille ? Grille->DataSource() : nullptr;
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return QString();

    // The fields of the visible columns, in field order; the title of the
    // last column bound to each.
    const std::vector<TColumn>& colonnes = Grille->Columns();
    std::vector<TField*> champs;
    QStringList titres;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        const TColumn* premiere = nullptr;
        const TColumn* derniere = nullptr;
        for (const TColumn& c : colonnes)
            if (c.FieldName == f->FieldName()) {
                if (!premiere)
                    premiere = &c;
                derniere = &c;
            }
        // When several columns share a field, the first one decides whether it is copied and the
        // last one gives the title, yet the field appears once. A field without a column is left
        // out.
        if (!premiere || !premiere->Visible)
            continue;
        champs.push_back(f);
        titres << (derniere->Title.isEmpty() ? f->DisplayLabel() : derniere->Title);
    }

    QString texte;
    // Held by value, so the list being walked stays the same even if moving the dataset changes
    // the grid's selection.
    const QList<TBookmark> selection = Grille->SelectedRows();
    const auto copier = [&] {
        if (Grille->AOption(dgTitles))
            texte += titres.join(u'\t') + QStringLiteral("\r\n");
        // The values go straight into one buffer, sized once from the
        // first line for every row to copy.
        const qsizetype lignes =
            Grille->AOption(dgMultiSelect) && selection.size() > 1 ? selection.size() : ds->RecordCount();
        bool dimensionne = false;
        const auto ligne = [&] {
            const qsizetype debut = texte.size();
            for (size_t i = 0; i < champs.size(); ++i) {
                if (i > 0)
                    texte += u'\t';
                texte += ValeurCopiee(champs[i]);
            }
            texte += QLatin1String("\r\n");
            // Only the first line is measured: 40 characters give 50 with the margin of a quarter,
            // so 1000 rows reserve 50,000 more. A negative record count is taken as 0, and a low
            // estimate only costs later reallocations.
            if (!dimensionne) {
                dimensionne = true;
                // A long first line does not reserve beyond 64 M characters.
                const qsizetype estimee = (texte.size() - debut) * 5 / 4 * std::max<qsizetype>(lignes, 0);
                texte.reserve(texte.size() + std::min<qsizetype>(estimee, qsizetype(1) << 26));
            }
        };
        // At least two selected rows are needed to copy the selection, in the order of the list.
        // With none or one, the whole dataset is copied from its first record.
        if (Grille->AOption(dgMultiSelect) && selection.size() > 1) {
            for (TBookmark s : selection) {
                ds->GotoBookmark(s);
                ligne();
            }
        } else {
            for (ds->First(); !ds->Eof(); ds->Next())
                ligne();
        }
    };
    // A static cursor: the walk is seen by no control and the grid keeps
    // its record and selection; otherwise the grid follows the walk.
    if (CurseurStatic) {
        Grille->SetDefaultDrawing(false);
        // Parcourir brings the dataset back to its record afterwards; the direct call below leaves
        // it where the walk ended.
        Grille->Modele()->Parcourir(copier);
        Grille->SetDefaultDrawing(true);
    } else {
        copier();
    }
    // Programs that take a null character as the end of a text would otherwise lose everything
    // after it.
    texte.remove(QChar(0));
    return texte;
}

void QELGrid::CopierDBGridDansClipBoard(TDBGrid* Grille, bool CurseurStatic)
{
    TDataSource* source = Grille ? Grille->DataSource() : nullptr;
    // Without a grid, source or dataset the clipboard keeps its content; a closed dataset passes
    // this test and puts an empty text there.
    if (!source || !source->DataSet())
        return;
    QGuiApplication::clipboard()->setText(TexteDBGrid(Grille, CurseurStatic));
}
