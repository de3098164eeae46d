#pragma once
// The bodies a monthly declaration is addressed to besides the default ones
// (block S20.G00.08): a grid of the declaration's recipients shown by the
// label of their code, read-only; a recipient is added by choosing one of
// the values no recipient has yet, and removed.

#include "dsn/screens/frames/FrameBlocDsn.h"

class TFrameDeclDestinataire : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString Rubrique = QStringLiteral("S20.G00.08.001");
    static inline const QString QuestionSuppression =
        QStringLiteral("Voulez-vous supprimer cet organisme destinataire ?");

    explicit TFrameDeclDestinataire(QWidget* Parent = nullptr);

    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier& Dsn);
    void MajBoutons() override;

    void AjouterDestinataire();
    void SupprimerDestinataire();
    // The "code=label" lines offered to the choice: the values of the
    // rubric in the declaration's phase, in the value list's order, less
    // the codes the declaration's recipients have.
    QStringList ValeursProposees() const;

    TQELLiveGrid* Grille() const { return FGrille; }
    TAdaptateurListeEntites* Adaptateur() const { return FAdaptateur; }
    QAction* ActionAjout() const { return FActionAjout; }
    QAction* ActionSupprimer() const { return FActionSupprimer; }

private:
    TQELLiveGrid* FGrille;
    TAdaptateurListeEntites* FAdaptateur = nullptr;
    QAction* FActionAjout;
    QAction* FActionSupprimer;
};
