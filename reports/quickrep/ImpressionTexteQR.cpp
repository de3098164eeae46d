/*
 * Describes a text list as header, detail and footer bands of a TQuickRep, then exports, previews
 * or prints it. The detail band is defined once, and its functions fetch the text of the current
 * row while the report runs.
 */
#include "reports/quickrep/ImpressionTexteQR.h"

#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/quickrep/ApercuQR.h"
#include "reports/quickrep/QELImpression.h"
#include "reports/quickrep/QuickRep.h"

std::unique_ptr<TQuickRep> TFormQRTexte::Creer(const QString& Titre, const QStringList& Lignes)
{
    auto rapport = std::make_unique<TQuickRep>();
    TQuickRep& r = *rapport;
    r.SetPapier(QPageSize::A4, QPageLayout::Portrait);
    r.SetMarges(QMarginsF(10, 10, 10, 10));
    r.SetTitre(Titre);
    r.EntetePremierePage = true;
    r.PiedDernierePage = true;
    r.ImprimerSiVide = true;
    r.SetNombreLignes(int(Lignes.size()));
    // Read after the paper and margins are set, as it depends on both: 210 - 20 = 190 mm, about
    // 718 units at 96 per inch.
    const qreal largeur = r.Corps().width();

    TQRBande& entete = r.AjouterBande(rbEntetePage, 26);
    auto& titre = entete.Ajouter<TQRLibelle>(QRectF(0, 2, largeur, 22), Titre);
    titre.Police = PoliceArial(14);
    titre.Alignement = Qt::AlignHCenter;
    titre.RetourLigne = true;
    titre.Etirer = true;
    titre.SetNom(QStringLiteral("Edition"));
    // The rule goes under the title however many lines it takes.
    TQRBande& trait = entete.Enfant(8);
    trait.Ajouter<TQRForme>(QRectF(0, 0, largeur, 6), fqLigneHorizontale, QPen(CouleurTrait, 1));

    TQRBande& detail = r.AjouterBande(rbDetail, 14);
    // The function holds its own copy of the list, because the report can outlive the caller's. A
    // row outside the list gives an empty text.
    auto& ligne = detail.Ajouter<TQRTexteDonnee>(QRectF(0, 0, largeur, 14),
                                                 [Lignes](TQuickRep& R) { return Lignes.value(R.Ligne()); });
    ligne.Police = PoliceArial(8);
    ligne.RetourLigne = true;
    ligne.Etirer = true;
    // Decided before the band prints, so the marker leaves no blank line: "A", " #SDP ", "B" puts
    // A on one page and B on the next.
    detail.BeforePrint = [Lignes](TQRBande& Bande, bool& Imprimer) {
        if (Trim(Lignes.value(Bande.Rapport().Ligne())) == SautDePage) {
            Imprimer = false;
            Bande.Rapport().DemanderNouvellePage();
        }
    };

    TQRBande& pied = r.AjouterBande(rbPiedPage, 26);
    pied.Ajouter<TQRForme>(QRectF(0, 0, largeur, 6), fqLigneHorizontale, QPen(CouleurTrait, 1));
    auto& date = pied.Ajouter<TQRDonneeSysteme>(QRectF(0, 8, 80, 14), dsDate);
    date.Police = PoliceArial(8);
    // Starts at 80, where the date's box ends, so the two read as one text.
    auto& heure = pied.Ajouter<TQRDonneeSysteme>(QRectF(80, 8, 80, 14), dsHeure, QStringLiteral("- "));
    heure.Police = PoliceArial(8);
    // The box ends at the body's right edge, which the right alignment follows.
    auto& page =
        pied.Ajouter<TQRDonneeSysteme>(QRectF(largeur - 200, 6, 200, 16), dsNumeroPage, QStringLiteral("Page - "));
    page.Police = PoliceArial(10);
    page.Alignement = Qt::AlignRight;
    return rapport;
}

void TFormQRTexte::ExportPDF(const QString& Titre, const QStringList& Lignes, const QString& Fichier)
{
    // The temporary report lives until the end of the statement, after the export.
    Creer(Titre, Lignes)->ExporterPDF(Fichier);
}

void TImpressionTexteQR::Imprimer(const QString& Titre, const QStringList& Lignes, bool Apercu)
{
    std::unique_ptr<TQuickRep> rapport = TFormQRTexte::Creer(Titre, Lignes);
    if (Apercu) {
        // Ownership leaves here and the local pointer is empty, hence the return.
        TApercuQR::Afficher(std::move(rapport));
        return;
    }
    // Outside the try, so a failure to prepare reaches the caller, whereas a printing failure is
    // logged and shown below.
    rapport->Preparer();
    // Without a given printer, the report keeps its own settings.
    if (FImprimante)
        QELImpression::TransfererParamImpression(*FImprimante, *rapport);
    try {
        rapport->Imprimer();
    } catch (const std::exception& e) {
        const QString message = QStringLiteral("Erreur lors de l'impression : \"%1\"").arg(MessageDe(e));
        QELLog::Signaler(message);
        QelMessageDlg::Afficher(message, mtError, mbOK);
    }
}
