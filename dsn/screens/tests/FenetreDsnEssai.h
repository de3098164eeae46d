#pragma once
// The declaration window on a declaration of the stand-in's builder, through
// the bridge data service on the private MariaDB server: two monthly DSNs
// of six employees, the registry in a folder of the test's own, message
// boxes answered "yes" and recorded.

#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "dsn/screens/fenetre/FormDetailDsn.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/dsn/DeclarationDsnEssai.h"
#include "ui/stringgrids/QELCustomStringGrid.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace qeltest {

class FenetreDsnEssai : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
        TOptionsDeclarationDsn options;
        options.NombreSalaries = 6;
        options.NombreDsn = 2;
        ASSERT_TRUE(D.Preparer(options)) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        DsnId = D.Declaration.DsnIds[0];
        AutreDsnId = D.Declaration.DsnIds[1];
        // The company and establishment frames refuse a node whose combo
        // boxes have no values: every window test may pass through them.
        DefinirListePhases(QStringLiteral("S21.G00.06.012"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S21.G00.11.009"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S21.G00.11.017"), {"01", "07"});
        DefinirListePhases(QStringLiteral("S21.G00.11.024"), {"01"});
    }
    void TearDown() override
    {
        Fenetre.reset();
        Cache.reset();
        Service.reset();
        D.Liberer();
        QELRegistre::DefinirRepertoire(QString());
    }

    // The service and its cache, once the test's statements are done.
    TCacheQelPaie& Connecter()
    {
        if (!Service) {
            Service = D.Bases.Creer(D.Base);
            Cache = std::make_unique<TCacheQelPaie>(Service.get(), false);
        }
        return *Cache;
    }

    // Drops what is built on the service, its cache and the declaration
    // before these are replaced: a window left over them would read freed
    // memory.
    virtual void FermerVues() { Fenetre.reset(); }

    TFormDetailDsn& Ouvrir(int Attendu = 0)
    {
        FermerVues();
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Fenetre = std::make_unique<TFormDetailDsn>();
        Fenetre->setObjectName(QStringLiteral("FenetreDsn_1_%1").arg(DsnId));
        EXPECT_EQ(Fenetre->AfficherFeuille(*Cache, Dsn.get(), false), Attendu);
        return *Fenetre;
    }

    TNoeudDsn* Noeud(int Genre, const QString& Texte = QString()) const
    {
        for (QTreeWidgetItemIterator it(Fenetre->TreeViewDecl()); *it; ++it) {
            auto* n = static_cast<TNoeudDsn*>(*it);
            if (n->Genre() == Genre && (Texte.isEmpty() || n->text(0) == Texte))
                return n;
        }
        return nullptr;
    }

    // A rubric of phase 3 in the common base with its values ("Libellé
    // <value>" their labels), before the cache is made.
    void DefinirListe(const QString& Rubrique, const QString& Datatype, const QStringList& Valeurs)
    {
        const QString commune = D.Bases.Commune;
        D.Bases.Sql(commune, QStringLiteral("DELETE FROM DSN_CONTROLE WHERE DC_SEGMENT = '%1'").arg(Rubrique));
        D.Bases.Sql(commune,
                    QStringLiteral("INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_DATATYPE, DC_I_PHASE, DC_LIB, "
                                   "DC_NATURE, DC_I_LG_MAX) VALUES ('%1', '%2', 3, '%1', 'X', 80)")
                        .arg(Rubrique, Datatype));
        for (const QString& v : Valeurs)
            D.Bases.Sql(commune,
                        QStringLiteral("INSERT INTO LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) "
                                       "VALUES ('%1', 3, '%2', 'Libellé %2')")
                            .arg(Datatype, v));
    }

    // A rubric's values ("Libellé <value>" their labels) in phases 2 and 3
    // of the common base, before the cache is made.
    void DefinirListePhases(const QString& Rubrique, const QStringList& Valeurs)
    {
        const QString commune = D.Bases.Commune;
        const QString type = QStringLiteral("DSN_Essai_") + QString(Rubrique).remove(u'.');
        D.Bases.Sql(commune, QStringLiteral("DELETE FROM DSN_CONTROLE WHERE DC_SEGMENT = '%1'; DELETE FROM LISTE_DSN "
                                            "WHERE LD_DATATYPE = '%2'")
                                 .arg(Rubrique, type));
        for (int phase : {2, 3}) {
            D.Bases.Sql(commune, QStringLiteral("INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_DATATYPE, DC_I_PHASE, DC_LIB, "
                                                "DC_NATURE, DC_I_LG_MAX) VALUES ('%1', '%2', %3, '%1', 'X', 80)")
                                     .arg(Rubrique, type)
                                     .arg(phase));
            for (const QString& v : Valeurs)
                D.Bases.Sql(commune, QStringLiteral("INSERT INTO LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) "
                                                    "VALUES ('%1', %2, '%3', 'Libellé %3')")
                                         .arg(type)
                                         .arg(phase)
                                         .arg(v));
        }
    }

    // Whether the grid draws an image in that cell (Ligne: a row of the
    // model), as it would paint it.
    static bool ImageDessinee(TQELCustomStringGrid& Grille, int Col, int Ligne)
    {
        if (!Grille.SurCellDrawImage)
            return false;
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            Grille.SurCellDrawImage(Grille, p, Col, Ligne + Grille.FixedRows(), image.rect());
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    }

    QStringList Sql(const QString& Requete) { return D.Sql(Requete); }
    QString Valeur(const QString& Requete) { return D.Valeur(Requete); }

    QTemporaryDir Registre;
    qeltest::MessagesCaptures Messages{mrYes};
    TDeclarationDsnEssai D;
    qint64 DsnId = 0;
    qint64 AutreDsnId = 0;
    std::unique_ptr<TServiceQelPaieCT> Service;
    std::unique_ptr<TCacheQelPaie> Cache;
    std::unique_ptr<TDsnDossier> Dsn;
    std::unique_ptr<TFormDetailDsn> Fenetre;
};

} // namespace qeltest
