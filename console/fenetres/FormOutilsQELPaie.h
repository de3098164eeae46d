#pragma once
// A technician's repair tool on one client file: the stored payslip
// documents (the payslip and its clarified copy) that still carry the
// payroll-activity criterion "ACTPAIE" get it renamed "CTTQELPAIE" with the
// same value. The new criterion is set before the old one goes, so that a
// refusal of the store loses nothing; documents the store did not update
// are counted and named at the end instead of a plain success.

#include "ui/forms/QELFormAbstraite.h"

#include <QMap>

class QPushButton;
class TContexte;
class TQELPaieDossier;

class TFormOutilsQELPaie : public TQELForm
{
    Q_OBJECT
public:
    static inline const QString CritereAncien = QStringLiteral("ACTPAIE");
    static inline const QString CritereNouveau = QStringLiteral("CTTQELPAIE");

    // Opens the client file's payroll base (the server singleton's).
    TFormOutilsQELPaie(QWidget* AOwner, const QString& CodeDossier);

    // Shown modally for the file, then released.
    static void Afficher(const QString& CodeDossier, QWidget* Parent);

    // "Mettre à jour critère bulletin en GED". Base and component errors go
    // to the caller.
    void btnCritereBulletinClick();
    // The documents of the file's payslips carrying "ACTPAIE", with its
    // value, read in one pass over the payslips.
    QMap<QString, QString> DocumentsARenommer() const;

    const QString& CodeDossier() const { return FCodeDossier; }
    QPushButton* BoutonCritereBulletin() const { return btnCritereBulletin; }
    TContexte* ContexteCritereBulletin() const { return FContexteCritereBulletin; }

private:
    QString FCodeDossier;
    TQELPaieDossier* FDossier = nullptr;
    TContexte* FContexteCritereBulletin = nullptr;
    QPushButton* btnCritereBulletin = nullptr;
};
