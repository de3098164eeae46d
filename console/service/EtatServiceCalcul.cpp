/*
 * Grades a check from its three parts and sizes the pop-up that tells it. Communication is judged
 * first, and when it is out of order the other two parts are not looked at. The texts picked for
 * the parts then go through one line builder that drops the empty ones, so a part with nothing to
 * say leaves no line. Both functions work on their arguments alone, which is why the caller passes
 * in the state before this check.
 */
#include "console/service/EtatServiceCalcul.h"

#include <algorithm>

namespace {

const QString ErreurIndeterminee = QStringLiteral("Erreur indéterminée");

QString MessageOuIndetermine(const QString& Msg)
{
    return Msg.isEmpty() ? ErreurIndeterminee : Msg;
}

void AjouterLigne(QString& Texte, const QString& Libelle, const QString& Valeur)
{
    if (Valeur.isEmpty())
        return;
    // The break goes before a line, not after it, so the text never ends on an empty line
    // whichever part comes last.
    if (!Texte.isEmpty())
        Texte += u'\n';
    Texte += Libelle + Valeur;
}

} // namespace

TEvaluationEtatService EvaluerEtatService(const TResultatMaj& Resultat, TEtatService Precedent)
{
    TEvaluationEtatService evaluation;
    QString communication;
    QString programme;
    QString parametrage;
    if (Resultat.Communication.Etat != 1) {
        evaluation.Etat = TEtatService::esKO;
        communication = MessageOuIndetermine(Resultat.Communication.Msg);
    } else if (Resultat.Programme.Etat == 1 && Resultat.Parametrage.Etat == 1) {
        // In order: the messages as the service sent them.
        evaluation.Etat = TEtatService::esOK;
        communication = Resultat.Communication.Msg;
        programme = Resultat.Programme.Msg;
        parametrage = Resultat.Parametrage.Msg;
    } else {
        // Only what is out of order is told.
        evaluation.Etat = TEtatService::esKOK;
        if (Resultat.Programme.Etat != 1)
            programme = MessageOuIndetermine(Resultat.Programme.Msg);
        if (Resultat.Parametrage.Etat != 1)
            parametrage = MessageOuIndetermine(Resultat.Parametrage.Msg);
    }
    AjouterLigne(evaluation.InfosServiceCalcul, QStringLiteral("- Communication : "), communication);
    AjouterLigne(evaluation.InfosServiceCalcul, QStringLiteral("- Programme : "), programme);
    AjouterLigne(evaluation.InfosServiceCalcul, QStringLiteral("- Paramétrage : "), parametrage);
    // A run of checks giving esOK, esKO, esKO asks for the pop-up once, on the second; esKOK never
    // asks for it.
    evaluation.AfficherPopup = evaluation.Etat == TEtatService::esKO && Precedent != TEtatService::esKO;
    return evaluation;
}

QSize TaillePopupEtatService(const QList<int>& LargeursLignes, int ExtraHorizontal, int ExtraVertical, int HauteurLigne)
{
    constexpr int largeurMax = 500;
    int unites = 1;
    int plusLarge = 0;
    // With an ExtraHorizontal of 20, a line of 300 adds 2 units and one of 1000 adds 1000 / 480 +
    // 2 = 4.
    for (const int largeur : LargeursLignes) {
        plusLarge = std::max(plusLarge, largeur);
        // A line wider than the pop-up wraps: it takes as many more units.
        if (ExtraHorizontal + largeur <= largeurMax)
            unites += 2;
        else
            unites += largeur / std::max(1, largeurMax - ExtraHorizontal) + 2;
    }
    const int largeur = std::clamp(ExtraHorizontal + plusLarge, 100, largeurMax);
    const int hauteur = std::min(ExtraVertical + unites * HauteurLigne, largeurMax);
    return {largeur, hauteur};
}
