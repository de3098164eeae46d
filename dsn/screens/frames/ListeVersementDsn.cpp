#include "dsn/screens/frames/ListeVersementDsn.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleImage.h"

#include <QPainter>
#include <QTabWidget>

namespace {

double LireReel(const TEntiteBase& E, const QString& Nom)
{
    const TDescripteurPropriete* p = TAdaptateurListeEntites::TrouverPropriete(E.DescripteurClasse(), Nom);
    const auto* a = p ? std::get_if<TAccesseur<double>>(&p->Accesseurs) : nullptr;
    return a && a->Lire ? a->Lire(E) : 0;
}

bool SaisieRenseignee(const TEntiteBase& E)
{
    const TDescripteurPropriete* p =
        TAdaptateurListeEntites::TrouverPropriete(E.DescripteurClasse(), QStringLiteral("MontantSaisi"));
    const auto* a = p ? std::get_if<TAccesseur<TDoubleNullable>>(&p->Accesseurs) : nullptr;
    return a && a->Lire && a->Lire(E).ContientValeur();
}

} // namespace

TListeVersementDsn::TListeVersementDsn(TFrameBlocDsn& Frame, TQELLiveGrid& Grille, TAdaptateurListeEntites& Adaptateur,
                                       QAction& Ajout, QAction& Suppression, TOptions Options)
    : FFrame(Frame), FGrille(Grille), FAdaptateur(Adaptateur), FAjout(Ajout), FSuppression(Suppression),
      FOptions(std::move(Options))
{
    FGrille.SurGetLectureSeule = [this](TQELCustomStringGrid&, int ACol, int ARow, bool& LectureSeule) {
        LectureSeule = CelluleLectureSeule(ACol, ARow);
    };
    if (FOptions.ColMarque >= 0) {
        FGrille.SurGetTexteAffichage = [this](TQELCustomStringGrid&, int ACol, int, QString& Texte) {
            if (ACol == FOptions.ColMarque)
                Texte.clear();
        };
        FGrille.SurCellDrawImage = [this](TQELCustomStringGrid& G, QPainter& Canvas, int ACol, int ARow,
                                          const QRect& R) {
            if (ACol != FOptions.ColMarque || !Marque(ARow - G.FixedRows()))
                return;
            const QPixmap image = ImageListGlob().Icone(34).pixmap(16, 16);
            Canvas.drawPixmap(R.x() + (R.width() - 16) / 2, R.y() + (R.height() - 16) / 2, image);
        };
        FGrille.SurCellClicImage = [this](TQELCustomStringGrid&, int ACol, int) {
            if (ACol == FOptions.ColMarque)
                RestaurerMontant();
        };
    }
    FAdaptateur.SurApresPost = [this](TAdaptateurListeEntites&) { Sauver(); };
    FAdaptateur.SurAvantDefilement = [this](TAdaptateurListeEntites&) { Controler(); };
    FAdaptateur.SurApresDefilement = [this](TAdaptateurListeEntites&) { MajBoutons(); };
    FAdaptateur.SurApresRafraichir = [this](TAdaptateurListeEntites&) { MajBoutons(); };
}

QString TListeVersementDsn::Code(const TEntiteBase& E) const
{
    const TDescripteurPropriete* p =
        TAdaptateurListeEntites::TrouverPropriete(E.DescripteurClasse(), FOptions.ProprieteCode);
    return p ? TAdaptateurListeEntites::LireTexte(E, *p).toString().trimmed() : QString();
}

void TListeVersementDsn::Sauver()
{
    TEntiteBase* e = FAdaptateur.Courant();
    if (!e || FFrame.LectureSeule() || !e->EstModifie())
        return;
    auto& entite = static_cast<TEntiteId&>(*e);
    const bool nouveau = entite.Id() == 0;
    // A draft reaches the base with its code only.
    if (nouveau && FOptions.Brouillon && !FOptions.ProprieteCode.isEmpty() && Code(*e).isEmpty())
        return;
    if (nouveau) {
        FOperations.Ajouter(*e);
        FOperations.AjouterAuCache(*e);
    } else {
        FOperations.Sauver(*e);
    }
    e->SetEstModifie(false);
    MajBoutons();
    if (SurApresSauver)
        SurApresSauver(*e, nouveau);
}

void TListeVersementDsn::Controler()
{
    const TEntiteBase* e = FAdaptateur.Courant();
    if (!e || FFrame.LectureSeule() || FOptions.MessageCode.isEmpty() || !Code(*e).isEmpty())
        return;
    if (FOptions.Onglet)
        if (auto* onglets = qobject_cast<QTabWidget*>(FOptions.Onglet->parentWidget()->parentWidget()))
            onglets->setCurrentWidget(FOptions.Onglet);
    QelMessageDlg::Afficher(FOptions.MessageCode, mtWarning, mbOK, 0, 0, &FFrame);
    FGrille.SetCelluleCourante(0, FAdaptateur.ItemIndex() + FGrille.FixedRows());
    FGrille.setFocus();
    throw EAbort();
}

void TListeVersementDsn::Ajouter(bool Poster)
{
    if (FFrame.LectureSeule())
        return;
    Controler();
    FAdaptateur.PosChanging();
    if (!FAdaptateur.Append())
        return;
    TEntiteBase& e = *FAdaptateur.Courant();
    if (SurDefauts)
        SurDefauts(e);
    FAdaptateur.LigneChangee();
    if (Poster)
        FAdaptateur.Post();
    MajBoutons();
    FGrille.SetCelluleCourante(0, FAdaptateur.ItemIndex() + FGrille.FixedRows());
}

void TListeVersementDsn::Supprimer()
{
    TEntiteBase* e = FAdaptateur.Courant();
    if (!e || FFrame.LectureSeule())
        return;
    const QString question = FOptions.QuestionSuppression.contains(QLatin1String("%1"))
        ? FOptions.QuestionSuppression.arg(FSuppression.toolTip().toLower())
        : FOptions.QuestionSuppression;
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, &FFrame) != mrYes)
        return;
    auto& entite = static_cast<TEntiteId&>(*e);
    if (TFrameBlocDsn::LireBooleen(*e, "OrigineProd")) {
        // A production row is excluded or included, never deleted.
        const TDescripteurPropriete* p =
            TAdaptateurListeEntites::TrouverPropriete(e->DescripteurClasse(), QStringLiteral("Exclure"));
        std::get<TAccesseur<bool>>(p->Accesseurs).Ecrire(*e, !TFrameBlocDsn::LireBooleen(*e, "Exclure"));
        FOperations.Sauver(*e);
        e->SetEstModifie(false);
        FAdaptateur.Refresh();
        return;
    }
    const bool stockee = entite.Id() != 0;
    if (stockee)
        FOperations.Supprimer(*e);
    // Held until the adapter lets it go.
    const std::shared_ptr<void> tenue = FOperations.RetirerDuCache(*e);
    FAdaptateur.Delete();
    FAdaptateur.Refresh();
    MajBoutons();
    if (stockee && SurApresSuppression)
        SurApresSuppression();
}

bool TListeVersementDsn::CelluleLectureSeule(int ACol, int ARow) const
{
    if (FFrame.LectureSeule() || FAdaptateur.Count() == 0 || ACol >= FOptions.NbEditables)
        return true;
    const int ligne = ARow - FGrille.FixedRows();
    if (ligne < 0 || ligne >= FAdaptateur.Count())
        return true;
    const TEntiteBase& e = *FAdaptateur.Element(ligne);
    if (TFrameBlocDsn::LireBooleen(e, "Exclure"))
        return true;
    return TFrameBlocDsn::LireBooleen(e, "OrigineProd") && ACol < FOptions.NbVerrouilleesProd;
}

bool TListeVersementDsn::Marque(int Ligne) const
{
    if (FFrame.LectureSeule() || Ligne < 0 || Ligne >= FAdaptateur.Count())
        return false;
    const TEntiteBase& e = *FAdaptateur.Element(Ligne);
    return TFrameBlocDsn::LireBooleen(e, "OrigineProd") && !TFrameBlocDsn::LireBooleen(e, "Exclure")
        && TFrameBlocDsn::ValeurSaisieDifferente(e, QStringLiteral("Montant"));
}

void TListeVersementDsn::RestaurerMontant()
{
    FAdaptateur.PosChanging();
    TEntiteBase* e = FAdaptateur.Courant();
    if (!e || FFrame.LectureSeule() || !SaisieRenseignee(*e))
        return;
    if (!FOptions.RestaurerSaisies && !TFrameBlocDsn::LireBooleen(*e, "OrigineProd"))
        return;
    const double calcule = LireReel(*e, QStringLiteral("MontantCalc"));
    const QString question = QStringLiteral("Voulez-vous reprendre les valeurs calculées ?\nMontant : %1")
                                 .arg(FormatFloat(QStringLiteral("0.00"), calcule));
    if (QelMessageDlg::Afficher(question, mtConfirmation, mbYesNo, 0, 0, &FFrame) != mrYes)
        return;
    const TDescripteurPropriete* p =
        TAdaptateurListeEntites::TrouverPropriete(e->DescripteurClasse(), QStringLiteral("Montant"));
    std::get<TAccesseur<double>>(p->Accesseurs).Ecrire(*e, calcule);
    FOperations.Sauver(*e);
    e->SetEstModifie(false);
    FAdaptateur.Refresh();
}

void TListeVersementDsn::MajBoutons()
{
    const bool modifiable = !FFrame.LectureSeule();
    const TEntiteBase* e = FAdaptateur.Courant();
    FAjout.setEnabled(modifiable);
    FSuppression.setEnabled(modifiable && e);
    int image = 31;
    const QString texte = TFrameBlocDsn::TexteSuppression(e, &image);
    FSuppression.setToolTip(texte);
    FSuppression.setText(texte);
    FSuppression.setProperty("ImageIndex", image);
    FSuppression.setIcon(ImageListGlob().Icone(image));
}
