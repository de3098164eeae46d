/*
 * Fills an empty report with its bands and controls; nothing is laid out or read from the dataset
 * here. The two functions read by column name, held as lambdas, feed the group key, the detail and
 * the totals, and run only when the report is prepared. The group footer belongs to the group, the
 * other bands to the report, and the page footer comes from a helper that other reports can call
 * too.
 */
#include "reports/quickrep/RapportDemoQR.h"

#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "reports/quickrep/QuickRep.h"

void ConstruireRapportDemo(TQuickRep& R, const QString& Table, const QString& Groupe, const QString& Valeur,
                           const QStringList& Memo)
{
    R.SetTitre(QStringLiteral("Démonstration : ") + Table);
    // Controls get fixed positions from this width, so paper and margins must be set before this
    // call. On A4 portrait with 10 mm margins it is about 718 units, which puts the right-hand
    // column at about 518.
    const qreal l = R.Corps().width();
    // The column names are captured by copy because these functions run during preparation, when
    // the caller's strings may be gone.
    auto valeur = [Valeur](TQuickRep& Q) { return Q.DataSet()->FieldByName(Valeur)->AsFloat(); };
    auto groupe = [Groupe](TQuickRep& Q) { return Q.DataSet()->FieldByName(Groupe)->AsString(); };

    TQRBande& entete = R.AjouterBande(rbEntetePage, 28);
    auto& titre = entete.Ajouter<TQRDonneeSysteme>(QRectF(0, 0, l, 22), dsTitre);
    titre.Police = PoliceArial(14, true);
    titre.Alignement = Qt::AlignHCenter;
    entete.Ajouter<TQRForme>(QRectF(0, 22, l, 4), fqLigneHorizontale);

    TQRBande& colonnes = R.AjouterBande(rbEnteteColonnes, 18);
    colonnes.Ajouter<TQRLibelle>(QRectF(0, 0, 200, 16), Groupe).Police = PoliceArial(9, true);
    // Same left edge, width and alignment as the amount in the detail band, so the heading stands
    // over its figures; change both together.
    auto& titreValeur = colonnes.Ajouter<TQRLibelle>(QRectF(l - 200, 0, 200, 16), Valeur);
    titreValeur.Police = PoliceArial(9, true);
    titreValeur.Alignement = Qt::AlignRight;

    TQRGroupe& g = R.AjouterGroupe(22, [groupe](TQuickRep& Q) { return QVariant(groupe(Q)); });
    g.NouvellePage = true;
    g.Reimprimer = true;
    g.Couleur = QColor(235, 240, 250);
    g.Ajouter<TQRTexteDonnee>(QRectF(0, 3, l, 16), [Groupe, groupe](TQuickRep& Q) -> QString {
         return Groupe + QStringLiteral(" : ") + groupe(Q);
     }).Police = PoliceArial(11, true);

    TQRBande& detail = R.AjouterBande(rbDetail, 15);
    detail.Ajouter<TQRTexteDonnee>(QRectF(0, 0, 200, 15), Groupe).Police = PoliceArial(9);
    auto& montant = detail.Ajouter<TQRExpression>(QRectF(l - 200, 0, 200, 15), valeur, aqAucun);
    montant.Police = PoliceArial(9);
    montant.Alignement = Qt::AlignRight;

    // The height is exactly filled: the rule from 0 to 4, the total from 6 to 21, the count from
    // 21 to 36.
    TQRBande& pied = g.Pied(36);
    pied.Ajouter<TQRForme>(QRectF(0, 0, l, 4), fqLigneHorizontale);
    auto& total = pied.Ajouter<TQRExpression>(QRectF(0, 6, l, 15), valeur, aqSomme);
    total.Police = PoliceArial(10, true);
    // OnPrint receives the control and its text but not the report, hence the captured R. The
    // group's name is read from the dataset's row at the moment the footer prints.
    total.OnPrint = [groupe, &R](TQRTexteControle&, QString& Texte) {
        Texte = QStringLiteral("Total ") + groupe(R) + QStringLiteral(" : ") + Texte;
    };
    auto& nombre = pied.Ajouter<TQRExpression>(QRectF(0, 21, l, 15), valeur, aqCompte);
    nombre.Police = PoliceArial(9);
    nombre.OnPrint = [](TQRTexteControle&, QString& Texte) { Texte = QStringLiteral("Lignes : ") + Texte; };

    TQRBande& resume = R.AjouterBande(rbResume, 40);
    // Same expression as the group's total, but with rqJamais as its reset rule, so that it runs
    // over the whole report.
    auto& general = resume.Ajouter<TQRExpression>(QRectF(0, 6, l, 16), valeur, aqSomme, rqJamais);
    general.Police = PoliceArial(11, true);
    general.OnPrint = [](TQRTexteControle&, QString& Texte) { Texte = QStringLiteral("Total général : ") + Texte; };
    auto& lignes = resume.Ajouter<TQRExpression>(QRectF(0, 22, l, 16), valeur, aqCompte, rqJamais);
    lignes.Police = PoliceArial(9);
    lignes.OnPrint = [](TQRTexteControle&, QString& Texte) { Texte = QStringLiteral("Nombre de lignes : ") + Texte; };
    if (!Memo.isEmpty()) {
        // The memo starts at 42, under the count that ends at 38, and 42 + 14 needs a band of 56
        // instead of 40.
        resume.SetHauteur(56);
        resume.Ajouter<TQRMemo>(QRectF(0, 42, l, 14), Memo).Police = PoliceArial(9);
    }

    AjouterPiedPageNumerote(R, l);
}

void AjouterPiedPageNumerote(TQuickRep& R, qreal Largeur)
{
    TQRBande& piedPage = R.AjouterBande(rbPiedPage, 20);
    piedPage.Ajouter<TQRForme>(QRectF(0, 0, Largeur, 4), fqLigneHorizontale);
    // The 200-unit box ends at the right edge, so Largeur should be at least 200.
    auto& page = piedPage.Ajouter<TQRDonneeSysteme>(QRectF(Largeur - 200, 4, 200, 15), dsPageSurNombre,
                                                     QStringLiteral("Page "));
    page.Police = PoliceArial(9);
    page.Alignement = Qt::AlignRight;
}
