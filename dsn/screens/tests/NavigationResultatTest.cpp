// The rubric table of the navigation from a control result to its field:
// the dictionary's look-ups, and every row against the controls that the
// declaration window's frames and the work-place dialog really hold.
#include "dsn/screens/fenetre/FormDetailDsn.h"
#include "dsn/screens/fenetre/FormGestionLieuxTravail.h"
#include "dsn/screens/frames/FrameBlocDsn.h"
#include "dsn/screens/navigation/SegmentComposant.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/QELCustomStringGrid.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(SegmentComposant, TheDictionaryRefusesAPathGivenTwice)
{
    const TSegmentComposant table[] = {
        {"S21.G00.30.001", {"EditNIR", "LabelNIR"}},
        {"S21.G00.30.002", {"EditNom", "LabelNom"}},
        {"s21.g00.30.001", {"EditNom", "LabelNom"}},
    };
    try {
        ConstruireDictionnaireRubriques(table);
        FAIL() << "pas d'exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Rubrique DSN en double s21.g00.30.001"));
    }
    // The reviewed table has each path once.
    EXPECT_NO_THROW(ConstruireDictionnaireRubriques(TableSegmentComposant()));
}

TEST(SegmentComposant, APathFindsItsControlItselfOrThroughItsBlock)
{
    struct TCas
    {
        const char* Chemin;
        const char* Composant;
        const char* LabelComp;
    };
    const TCas cas[] = {
        {"S21.G00.40.007", "QELEditChoixListeNatureContrat", "LabelNatureContrat"},
        {"s21.g00.40.005", "QELEditChoixListeCpltPCS", "LabelCpltPCS"},
        {" S21.G00.30.002 ", "EditNom", "LabelNom"},
        {"S21.G00.06.009", "EditEff", ""},
        {"S21.G00.63.001", "QELLiveGridPreavis", "0"},
        {"S21.G00.81.004", "QELLiveGridCotPro", "6"},
        {"S21.G00.82.002", "QELLiveGridCotisEtab", "1"},
        // Through its block.
        {"S21.G93.40.002", "QELLiveGridLigneService", "0"},
        {"S21.G93.40", "QELLiveGridLigneService", "0"},
        // Neither the path nor its block.
        {"S21.G00.79.002", "", ""},
        {"S21.G00.79", "", ""},
        {"S21.G00.33.001", "", ""},
        // No rubric path.
        {"pas une rubrique", "", ""},
        {"", "", ""},
        {"S21.G00.40.0071", "", ""},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Chemin);
        const TComposantRC rc = ObtenirComposantRC(QString::fromLatin1(c.Chemin));
        EXPECT_EQ(rc.Composant, QLatin1String(c.Composant));
        EXPECT_EQ(rc.LabelComp, QLatin1String(c.LabelComp));
    }
}

// The frame that a row's block selects (its node's frame).
TFormDetailDsn::TEmplacement FrameDuBloc(const QString& Bloc)
{
    using F = TFormDetailDsn;
    if (Bloc == u"S21.G93.40")
        return F::FrameContrat;
    static const QHash<int, F::TEmplacement> frames = {
        {7, F::FrameContactDsn},
        {6, F::FrameEnt},
        {8, F::FrameDeclDestinataire},
        {11, F::FrameEtab},
        {82, F::FrameEtab},
        {15, F::FrameOrganismeProtection},
        {20, F::FrameVersementOPS},
        {55, F::FrameVersementOPS},
        {22, F::FrameBordereauCotisations},
        {23, F::FrameBordereauCotisations},
        {30, F::FrameSal},
        {31, F::FrameSal},
        {34, F::FrameContrat},
        {40, F::FrameContrat},
        {62, F::FrameContrat},
        {63, F::FrameContrat},
        {65, F::FrameContrat},
        {70, F::FrameContrat},
        {85, F::FrameContrat},
        {86, F::FrameContrat},
        {44, F::FrameFiscalDsn},
        {50, F::FrameVersement},
        {51, F::FrameVersement},
        {52, F::FrameVersement},
        {53, F::FrameVersement},
        {54, F::FrameVersement},
        {56, F::FrameVersement},
        {78, F::FrameVersement},
        {79, F::FrameVersement},
        {81, F::FrameVersement},
        {60, F::FrameArretTravail},
        {66, F::FrameArretTravail},
    };
    return frames.value(Bloc.mid(8, 2).toInt(), F::NombreEmplacements);
}

template <class T>
T* ParNom(const QObject& Parent, const QString& Nom)
{
    for (T* o : Parent.findChildren<T*>())
        if (o->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

// Each row names a control of a frame or of the work-place dialog; in the
// frame its block selects, the label is there too and a grid's column is
// one of the grid's. The rows whose control lives elsewhere navigate
// nowhere: they are listed.
TEST(SegmentComposant, EveryRowNamesAControlThatTheScreensHold)
{
    TFormDetailDsn fenetre;
    TFormGestionLieuxTravail lieux;
    // The contract frame's edits and the work-place dialog's: the payment
    // frame and the contract frame do not hold them.
    const QSet<QString> ailleurs = {
        QStringLiteral("S21.G00.51.009"), QStringLiteral("S21.G00.51.010"), QStringLiteral("S21.G00.52.005"),
        QStringLiteral("S21.G00.52.006"), QStringLiteral("S21.G00.78.005"), QStringLiteral("S21.G00.85.001"),
        QStringLiteral("S21.G00.85.003"), QStringLiteral("S21.G00.85.004"), QStringLiteral("S21.G00.85.005"),
        QStringLiteral("S21.G00.85.007"), QStringLiteral("S21.G00.85.009"), QStringLiteral("S21.G00.85.010"),
        QStringLiteral("S21.G00.85.011"),
    };
    QSet<QString> vusAilleurs;
    for (const TSegmentComposant& s : TableSegmentComposant()) {
        const QString chemin = QString::fromLatin1(s.Segment);
        SCOPED_TRACE(chemin.toStdString());
        const QString composant = QString::fromLatin1(s.Comp.Composant);
        const QString label = QString::fromLatin1(s.Comp.LabelComp);
        const TFormDetailDsn::TEmplacement e = FrameDuBloc(chemin.left(10));
        TFrameBlocDsn* frame = e == TFormDetailDsn::NombreEmplacements ? nullptr : fenetre.Frame(e);
        QWidget* controle = frame ? ParNom<QWidget>(*frame, composant) : nullptr;
        if (!controle) {
            vusAilleurs << chemin;
            // Elsewhere, but somewhere.
            bool trouve = ParNom<QWidget>(lieux, composant) != nullptr;
            for (const auto& emplacement : fenetre.Emplacements())
                trouve = trouve || (emplacement.Frame && ParNom<QWidget>(*emplacement.Frame, composant));
            EXPECT_TRUE(trouve) << composant.toStdString();
            continue;
        }
        if (auto* grille = qobject_cast<TQELCustomStringGrid*>(controle)) {
            bool ok = false;
            const int colonne = label.toInt(&ok);
            EXPECT_TRUE(ok) << label.toStdString();
            ASSERT_NE(grille->model(), nullptr);
            EXPECT_GE(colonne, 0);
            EXPECT_LT(colonne, grille->model()->columnCount()) << composant.toStdString();
        } else if (!label.isEmpty()) {
            EXPECT_NE(ParNom<QWidget>(*frame, label), nullptr) << label.toStdString();
        }
    }
    EXPECT_EQ(vusAilleurs, ailleurs);
}

} // namespace
