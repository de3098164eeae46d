#pragma once
// The contract frame on the first declared contract of the stand-in's
// builder, through the bridge data service: the combo rubrics the frame
// needs, the declaration of March 2024 with the contract still running,
// and the frame loaded from a fresh cache.

#include "dsn/screens/frames/FrameContrat.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"

namespace qeltest {

// The combo rubrics of the frame, each with the values 01 to 03.
const char* const RubriquesCombos[] = {
    "S21.G00.40.003", "S21.G00.40.011", "S21.G00.40.014", "S21.G00.40.016", "S21.G00.40.024", "S21.G00.40.026",
    "S21.G00.40.029", "S21.G00.40.036", "S21.G00.40.037", "S21.G00.40.042", "S21.G00.40.044", "S21.G00.40.045",
    "S21.G00.40.051", "S21.G00.40.053", "S21.G00.40.062", "S21.G00.40.073", "S21.G00.40.077", "S21.G00.40.078",
};

class ContratEssai : public FenetreDsnEssai
{
public:
    void SetUp() override
    {
        FenetreDsnEssai::SetUp();
        if (HasFatalFailure())
            return;
        // In one statement batch: a client run per rubric is slow.
        QString lots;
        for (const char* r : RubriquesCombos) {
            const QString rubrique = QLatin1String(r);
            const QString type = QStringLiteral("DSN_Essai_") + QString(rubrique).remove(u'.');
            lots += QStringLiteral("DELETE FROM DSN_CONTROLE WHERE DC_SEGMENT = '%1'; DELETE FROM LISTE_DSN WHERE "
                                   "LD_DATATYPE = '%2';")
                        .arg(rubrique, type);
            for (int phase : {2, 3}) {
                lots +=
                    QStringLiteral("INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_DATATYPE, DC_I_PHASE, DC_LIB, DC_NATURE, "
                                   "DC_I_LG_MAX) VALUES ('%1', '%2', %3, '%1', 'X', 80);")
                        .arg(rubrique, type)
                        .arg(phase);
                for (const char* v : {"01", "02", "03"})
                    lots += QStringLiteral("INSERT INTO LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) VALUES "
                                           "('%1', %2, '%3', 'Libellé %3');")
                                .arg(type)
                                .arg(phase)
                                .arg(QLatin1String(v));
            }
        }
        D.Bases.Sql(D.Bases.Commune, lots);
        Declaration(QStringLiteral("01"), 3, 10);
        Contrat = Valeur(QStringLiteral("SELECT MIN(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1").arg(DsnId));
        ASSERT_FALSE(Contrat.isEmpty());
        // March 2024, the contract ending after it.
        Sql(QStringLiteral("UPDATE DSN SET DSN_DATE_MOIS = '20240301' WHERE DSN_ID = %1").arg(DsnId));
        Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_DATE_FIN = '', DECO_CODE_METIER = '' WHERE DECO_ID = "
                           "%1")
                .arg(Contrat));
        Lieux = Sql(QStringLiteral("SELECT LT_ID FROM LIEU_TRAVAIL ORDER BY LT_ID"));
        ASSERT_GE(Lieux.size(), 2);
    }
    void TearDown() override
    {
        Frame.reset();
        FenetreDsnEssai::TearDown();
    }

    void Declaration(const QString& Nature, int Phase, int Etat)
    {
        Sql(QStringLiteral("UPDATE DSN SET DSN_NATURE = '%1', DSN_I_PHASE = %2, DSN_I_ETAT = %3 WHERE DSN_ID = %4")
                .arg(Nature)
                .arg(Phase)
                .arg(Etat)
                .arg(DsnId));
    }

    void FermerVues() override
    {
        Frame.reset();
        FenetreDsnEssai::FermerVues();
    }

    // The frame on the contract, from a fresh cache.
    TFrameContrat& Charger(TFrameContrat::TExclureContratEvent Surveillant = {})
    {
        FermerVues();
        Cache.reset();
        Service.reset();
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameContrat>();
        Frame->ChargerFrame(*Cache, Dsn.get(), ContratCache(), std::move(Surveillant));
        Frame->resize(1100, 800);
        Frame->show();
        return *Frame;
    }
    TDeclarationContrat* ContratCache() { return Cache->GetDeclarationsContrats(DsnId).Trouver(Contrat.toLongLong()); }

    QString Colonne(const QString& Nom)
    {
        return Valeur(QStringLiteral("SELECT %1 FROM DECLARATION_CONTRAT WHERE DECO_ID = %2").arg(Nom, Contrat));
    }
    // Every stored column of the contract, for "nothing was written".
    QString Ligne()
    {
        return Sql(QStringLiteral("SELECT * FROM DECLARATION_CONTRAT WHERE DECO_ID = %1").arg(Contrat)).join(u'\n');
    }

    QString Contrat;
    QStringList Lieux;
    std::unique_ptr<TFrameContrat> Frame;
};

} // namespace qeltest
