/*
 * Lets a test run the filing code without a real document store. Code under test reaches the
 * object through the registration in TServicesGedEdition, and its answers come from public fields
 * that the test may set beforehand. Both filing calls go through one private helper, which adds a
 * line of text to a shared list, and the request for a filing node adds its own. The test then
 * reads that list, in call order.
 */
#pragma once
// A stand-in for the console's services to the report engine, registered
// while it lives: given bases, a node answer, and every filing call noted
// with its arguments.

#include "reports/output/ServicesGedEdition.h"

#include <QStringList>

namespace qeltest {

// Keep one alive at a time: the destructor clears the registration whichever instance made it.
class ServicesGedEssai : public IServicesGedEdition
{
public:
    // The fields are initialised before this body runs, so the answers are ready once the object
    // is registered.
    ServicesGedEssai() { TServicesGedEdition::Enregistrer(this); }
    ~ServicesGedEssai() override { TServicesGedEdition::Enregistrer(nullptr); }
    // A copy would clear the registration on its own destruction, while the first object was still
    // in use.
    ServicesGedEssai(const ServicesGedEssai&) = delete;
    ServicesGedEssai& operator=(const ServicesGedEssai&) = delete;

    TQELDataBase* BaseZovivivazud() override { return Superviseur; }
    TQELDataBase* BaseCPaie() override { return Communs; }
    QString CodeCollab() const override { return QStringLiteral("C9"); }
    QString MotDePasse() const override { return QStringLiteral("mdp"); }
    QString AdresseOrsa() const override { return QStringLiteral("annuaire:3306"); }
    QString BaseOrsa() const override { return QStringLiteral("orsa"); }

    QString FichierDansGED(const QString& CodeDossier, const QString& CheminFichier, const QString& PlanDeClassement,
                           const QString& Nom, const QString& Origine, const QString& Periode,
                           const QString& Criteres) override
    {
        // The leading word tells the two ways of filing apart, since the seven arguments after it
        // come in the same order.
        return Noter(
            {QStringLiteral("auto"), CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres});
    }
    QString AjouterDocumentManuel(const QString& CodeDossier, const QString& CheminFichier,
                                  const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                  const QString& Periode, const QString& Criteres) override
    {
        return Noter(
            {QStringLiteral("manuel"), CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres});
    }
    // This call and the next two leave no trace in Appels, so a test can't check them there.
    TQELDocument RecupererModeleContrat(const QString&, const QString&, int) override { return {}; }
    void SauverModeleContrat(const QString&, const QString&, const QString&, int) override { }
    void SupprimerDocumentGed(int, const QString&) override { }
    std::pair<QString, QString> DemanderPlanDeClassement(const QString& CodeCollab, const QString& MotDePasse,
                                                         const QString& BaseOrsa, const QString& AdresseOrsa) override
    {
        Appels << QStringList{QStringLiteral("plan"), CodeCollab, MotDePasse, BaseOrsa, AdresseOrsa}.join(u'|');
        return Noeud;
    }

    // Null until a test sets them, and never deleted here: the test keeps ownership of both bases.
    TQELDataBase* Superviseur = nullptr;
    TQELDataBase* Communs = nullptr;
    QString Reponse = QStringLiteral("77");
    std::pair<QString, QString> Noeud;
    QStringList Appels;

private:
    QString Noter(const QStringList& Appel)
    {
        // Empty arguments keep their place, as in "auto|D1||P", so a field's position is stable
        // unless an argument itself holds a bar.
        Appels << Appel.join(u'|');
        return Reponse;
    }
};

} // namespace qeltest
