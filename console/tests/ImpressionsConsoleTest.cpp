// The console's text lists print through the report engine while its
// printing is started, and through the kit's headless file before and
// after; its rich edits read RTF through the engine's converter the same
// way.

#include "console/demarrage/ImpressionsConsole.h"

#include "reports/quickrep/ApercuQR.h"
#include "reports/quickrep/QuickRep.h"
#include "ui/controls/QELRichText.h"
#include "ui/report/QRTexte.h"

#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The kit's list printed as the console's windows print it, in preview.
void ImprimerListe(const QString& Titre)
{
    TQRTexte liste;
    liste.SetTitre(Titre);
    liste.SetDonnees({QStringLiteral("Première ligne"), QStringLiteral("Seconde ligne")});
    liste.SetApercu(true);
    liste.Imprimer();
}

} // namespace

TEST(ImpressionsConsole, LesListesDuKitPassentParLeMoteurDEtats)
{
    QStringList apercus;
    TApercuQR::Enregistrer([&](std::unique_ptr<TQuickRep> Rapport) { apercus << Rapport->Titre(); });

    TImpressionsConsole impressions;
    impressions.Demarrer();
    EXPECT_NE(dynamic_cast<TImpressionTexteQR*>(TQRTexte::Implementation()), nullptr);
    ImprimerListe(QStringLiteral("Liste des salariés"));
    EXPECT_EQ(apercus, QStringList{QStringLiteral("Liste des salariés")});

    // Stopped: the kit's own file printer again, the engine no longer
    // reached.
    impressions.Arreter();
    EXPECT_NE(dynamic_cast<TImpressionTexteFichier*>(TQRTexte::Implementation()), nullptr);
    const QString avant = TImpressionTexteFichier::DernierFichier();
    ImprimerListe(QStringLiteral("Après l'arrêt"));
    EXPECT_EQ(apercus.size(), 1);
    EXPECT_NE(TImpressionTexteFichier::DernierFichier(), avant);

    // The end of the object stops it too.
    {
        TImpressionsConsole fin;
        fin.Demarrer();
        EXPECT_NE(dynamic_cast<TImpressionTexteQR*>(TQRTexte::Implementation()), nullptr);
    }
    EXPECT_NE(dynamic_cast<TImpressionTexteFichier*>(TQRTexte::Implementation()), nullptr);
    TApercuQR::Enregistrer({});
}

TEST(ImpressionsConsole, LesTextesRichesDuKitPassentParLeConvertisseur)
{
    const QString rtf = QStringLiteral("{\\rtf1 Solde {\\b n\\'e9gatif}}");
    QTextEdit edit;
    {
        TImpressionsConsole impressions;
        impressions.Demarrer();
        QELRichText::ChargerRichEdit(&edit, rtf);
        EXPECT_EQ(edit.toPlainText(), QStringLiteral("Solde négatif"));
        QTextCursor gras = edit.document()->find(QStringLiteral("négatif"));
        ASSERT_FALSE(gras.isNull());
        EXPECT_EQ(gras.charFormat().fontWeight(), int(QFont::Bold));
        EXPECT_TRUE(QELRichText::DechargerRichEdit(&edit).startsWith(QStringLiteral("{\\rtf1")));
    }
    // Stopped: the kit loads the text as it stands.
    QELRichText::ChargerRichEdit(&edit, rtf);
    EXPECT_EQ(edit.toPlainText(), rtf);
}
