#pragma once
// A DSN component that does nothing: every call is accepted and answers
// the neutral value (no declaration, no DSN being sent, the DSN of a
// stoppage not correct). A test derives from it and overrides only the
// calls it records or answers otherwise.

#include "dsn/bridge/facade/GestionDsnCom.h"

namespace qeltest {

class TGestionDsnComEssai : public TGestionDsnCom
{
public:
    void AfficherDsn(const QString&, const QString&, const QString&, qint64, qint64,
                     const std::function<void()>&) override
    { }
    void SupprimerDsn(const QString&, const QString&, const QString&, qint64, qint64) override { }
    std::unique_ptr<IDeclarationContratDsn> RecupDeclarationContratParIndex(const QString&, const QString&,
                                                                            const QString&, qint64, qint64,
                                                                            qint64) override
    {
        return nullptr;
    }
    void FermerDossier(qint64) override { }
    void ObtenirResultCtrl(const QString&, const QString&, const QString&, qint64, qint64, qint64&, qint64&) override {
    }
    void AfficherActivitePartielle(const TListeLigneActivitePartielle&, const QString&, const QString&, const QString&,
                                   const QString&, qint64) override
    { }
    void AfficherRemunerationAnnuelle(const QString&, const QString&, const QString&, int, int) override { }
    void MajEtatDsn(const QString&, const QString&, const QString&, qint64, qint64, int) override { }
    bool VerifierSiDsnAtCorrect(TQELDataSet*, qint64, qint64, const QString&, const QString&, const QString&) override
    {
        return DsnAtCorrecte;
    }
    // Counts no DSN of stoppage when it can count; else answers false and
    // leaves the counts as they were.
    bool CompterDsnAt(const QString&, const QString&, const QString&, int& NbDsnAt, int& NbDsnAtAcc, qint64) override
    {
        if (!DsnAtComptees)
            return false;
        NbDsnAt = NbDsnAtAcc = 0;
        return true;
    }

    bool DsnAtCorrecte = false;
    bool DsnAtComptees = true;
};

} // namespace qeltest
