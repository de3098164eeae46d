/*
 * Test fixture that fills one payment through SQL, loads the payment frame on it and reads the
 * tables back as text for comparison. SetUp fixes the payment in VerId, Charger rebuilds the frame
 * on a newly fetched declaration, and the query helpers look at the database rather than at the
 * frame. Rows a test wants the frame to start from must therefore be written before Charger. The
 * frame works on the base fixture's cache and declaration, so it must go before they do.
 */
#pragma once
// The payment frame on a declaration of the stand-in's builder: its first
// payment made a production one with a produced bonus entered otherwise and
// one entered by hand; the frame loaded through the bridge data service,
// rows read back with the mariadb client.

#include "dsn/screens/frames/FrameVersementDsn.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QAction>

namespace qeltest {

class VersementDsnEssai : public FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        FenetreDsnEssai::SetUp();
        // A fatal assertion only leaves the base SetUp, not this one; without the check the SQL
        // below would run on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        // Each list has to hold the codes used by the rows inserted in this fixture: bonuses 026
        // and 027 here, pay types 001 and 002, activity type 01 and unit 10 further down.
        DefinirListe(QStringLiteral("S21.G00.52.001"), QStringLiteral("DSN_EssaiPrime"), {"026", "027"});
        DefinirListe(QStringLiteral("S21.G00.54.001"), QStringLiteral("DSN_EssaiRevenu"), {"03", "10"});
        DefinirListe(QStringLiteral("S21.G00.58.003"), QStringLiteral("DSN_EssaiRevenuNet"), {"01", "02"});
        DefinirListe(QStringLiteral("S21.G00.50.020"), QStringLiteral("DSN_EssaiMoisFctu"), {"01", "02"});
        DefinirListe(QStringLiteral("S21.G00.51.011"), QStringLiteral("DSN_EssaiTypeRem"), {"001", "002", "003"});
        DefinirListe(QStringLiteral("S21.G00.53.001"), QStringLiteral("DSN_EssaiTypeAct"), {"01", "02"});
        DefinirListe(QStringLiteral("S21.G00.53.003"), QStringLiteral("DSN_EssaiUnite"), {"10", "21"});
        DefinirListe(QStringLiteral("S21.G00.84.001"), QStringLiteral("DSN_EssaiATort"), {"02", "03"});
        DefinirListe(QStringLiteral("S21.G00.95.001"), QStringLiteral("DSN_EssaiRegVieill"), {"02", "03"});
        DefinirListe(QStringLiteral("S21.G00.78.001"), QStringLiteral("DSN_EssaiBase"), {"02", "03"});
        DefinirListe(QStringLiteral("S21.G00.79.001"), QStringLiteral("DSN_EssaiCplt"), {"01", "03"});
        DefinirListe(QStringLiteral("S21.G00.81.001"), QStringLiteral("DSN_EssaiCotPro"), {"045", "076"});
        DefinirListe(QStringLiteral("S21.G00.56.002"), QStringLiteral("DSN_EssaiRegPas"), {"01", "02"});
        DefinirListe(QStringLiteral("S21.G00.50.007"), QStringLiteral("DSN_EssaiTypeTauxPas"), {"01", "13"});
        Sql(QStringLiteral("UPDATE DSN SET DSN_I_PHASE = 3 WHERE DSN_ID = %1").arg(DsnId));
        // MIN settles on a single payment when the declaration has several; the helpers below
        // filter on this id.
        VerId = Valeur(QStringLiteral("SELECT MIN(VER_ID) FROM VERSEMENT WHERE DSN_ID = %1").arg(DsnId)).toLongLong();
        // A production payment; its lists: a produced bonus entered
        // otherwise, one entered by hand.
        Sql(QStringLiteral("UPDATE VERSEMENT SET VER_DATE = '20240328', VER_R_NET_FISCAL_CALC = 2000, "
                           "VER_R_NET_FISCAL_SAISI = NULL, VER_R_NET_VERSE_CALC = 1800, VER_R_NET_VERSE_SAISI = 1750, "
                           "VER_R_TAUX_PAS = 2.5, VER_R_MTT_PAS = 50 WHERE VER_ID = %1; DELETE FROM PRIME WHERE VER_ID "
                           "= %1; INSERT INTO PRIME (VER_ID, PRI_TYPE_PRIME, PRI_DATE_DEB_RATT, PRI_DATE_FIN_RATT, "
                           "PRI_DATE_VERS_ORIGINE, PRI_R_MONTANT_CALC, PRI_R_MONTANT_SAISI, PRI_B_EXCLURE) VALUES (%1, "
                           "'026', '20240301', '20240331', '20240328', 300, 350, 0), (%1, '027', '20240301', "
                           "'20240331', '20240328', 0, 80, 0)")
                .arg(VerId));
    }
    void TearDown() override
    {
        // The frame was given references to the cache and the declaration, so it is destroyed
        // before the base fixture releases anything.
        Frame.reset();
        FenetreDsnEssai::TearDown();
    }

    void FermerVues() override
    {
        // Same order as in TearDown: this frame first, then the views of the base.
        Frame.reset();
        FenetreDsnEssai::FermerVues();
    }

    // The returned reference lasts until the next Charger, FermerVues or TearDown, each of which
    // destroys the frame.
    TFrameVersementDsn& Charger(bool Calcul = false)
    {
        // The previous frame goes with the declaration it was loaded on.
        Frame.reset();
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameVersementDsn>();
        // The payment is taken from the cache by its id, so the frame edits the cached object and
        // not a copy made here.
        TVersement* v = Cache->GetVersements(DsnId).Trouver([this](const TVersement& V) { return V.Id() == VerId; });
        EXPECT_NE(v, nullptr);
        Frame->ChargerFrame(*Cache, *v, *Dsn, Calcul);
        Frame->show();
        return *Frame;
    }

    // Nom is placed in the query as it stands and must be a column of VERSEMENT. A null comes back
    // as the text NULL, distinct from 0: right after SetUp, VER_R_NET_FISCAL_SAISI reads NULL.
    QString Colonne(const QString& Nom)
    {
        return Valeur(
            QStringLiteral("SELECT COALESCE(%1, 'NULL') FROM VERSEMENT WHERE VER_ID = %2").arg(Nom).arg(VerId));
    }
    QStringList Primes()
    {
        // Comparing the flag with 0 reduces it to 0 or 1, whatever non-zero value was stored.
        // Sorting by PRI_ID keeps the row order stable between two reads.
        return Sql(QStringLiteral("SELECT PRI_TYPE_PRIME, PRI_DATE_DEB_RATT, PRI_DATE_FIN_RATT, PRI_DATE_VERS_ORIGINE, "
                                  "PRI_R_MONTANT_CALC, COALESCE(PRI_R_MONTANT_SAISI, 'NULL'), PRI_B_EXCLURE <> 0 FROM "
                                  "PRIME WHERE VER_ID = %1 ORDER BY PRI_ID")
                       .arg(VerId));
    }
    // The calculated amount of the DSN's tax-office payments.
    QStringList Dgfip()
    {
        // The filter is on the declaration, not on VerId, so amounts from its other payments would
        // show here too.
        return Sql(
            QStringLiteral("SELECT o.VO_R_MONTANT_CALC FROM VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = "
                           "o.DC_ID WHERE c.DSN_ID = %1 AND c.DC_TYPE_CAISSE = '10' ORDER BY o.VO_ID")
                .arg(DsnId));
    }
    // Marks the rows read by Dgfip with an unlikely amount: if 987654 is still there after an
    // action, nothing has recalculated them. Both queries must keep the same filter.
    void Sentinelle()
    {
        Sql(QStringLiteral("UPDATE VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID SET "
                           "o.VO_R_MONTANT_CALC = 987654 WHERE c.DSN_ID = %1 AND c.DC_TYPE_CAISSE = '10'")
                .arg(DsnId));
    }

    QStringList Remunerations()
    {
        return Sql(QStringLiteral("SELECT REM_TYPE_REM, REM_DATE_DEB, REM_DATE_FIN, LS_ID, REM_R_MONTANT_CALC, "
                                  "COALESCE(REM_R_MONTANT_SAISI, 'NULL'), REM_B_EXCLURE <> 0 FROM REMUNERATION WHERE "
                                  "VER_ID = %1 ORDER BY REM_ID")
                       .arg(VerId));
    }
    // The service lines of the payment's declared contract.
    QString LignesService()
    {
        // Returns the text of the query, not its rows; the caller runs it. The contract is matched
        // on both CON_ID and DSN_ID, since the contract id alone could also match another
        // declaration.
        return QStringLiteral("SELECT l.LS_ID FROM LIGNE_SERVICE l JOIN DECLARATION_CONTRAT d ON d.DECO_ID = "
                              "l.DECO_ID JOIN VERSEMENT v ON v.CON_ID = d.CON_ID AND v.DSN_ID = d.DSN_ID WHERE "
                              "v.VER_ID = %1 ORDER BY l.LS_ID")
            .arg(VerId);
    }
    // Two produced lines: "001" entered otherwise, "002" with its activity.
    void RemunerationsProduites()
    {
        // Activities are deleted first because they are found through their pay line; the other
        // way round they would be orphaned. 002 is inserted before 001, so that id order and type
        // order differ. The activity then finds its REM_ID by type, as the id is not known in
        // advance.
        Sql(QStringLiteral("DELETE a FROM ACTIVITE a JOIN REMUNERATION r ON r.REM_ID = a.REM_ID WHERE r.VER_ID = %1; "
                           "DELETE FROM REMUNERATION WHERE VER_ID = %1; INSERT INTO REMUNERATION (VER_ID, "
                           "REM_TYPE_REM, REM_DATE_DEB, REM_DATE_FIN, REM_R_MONTANT_CALC, REM_R_MONTANT_SAISI, "
                           "REM_B_EXCLURE) VALUES (%1, '002', '20240301', '20240331', 1500, NULL, 0), (%1, '001', "
                           "'20240301', '20240331', 1800, 1810, 0); INSERT INTO ACTIVITE (REM_ID, ACT_TYPE_ACT, "
                           "ACT_UNITE, ACT_R_MESURE_CALC) SELECT REM_ID, '01', '10', 151.67 FROM REMUNERATION WHERE "
                           "VER_ID = %1 AND REM_TYPE_REM = '002'")
                .arg(VerId));
    }
    // Searches the frame's children by object name and gives null when none matches; Charger must
    // have run.
    QAction* Action(const char* Nom) const { return Frame->findChild<QAction*>(QString::fromLatin1(Nom)); }
    // Converts the current item into a grid row by skipping the fixed rows: item 2 under one fixed
    // row is row 3.
    static int Ligne(TListeVersementDsn& L) { return L.Adaptateur().ItemIndex() + L.Grille().FixedRows(); }

    qint64 VerId = 0;
    std::unique_ptr<TFrameVersementDsn> Frame;
};

} // namespace qeltest
