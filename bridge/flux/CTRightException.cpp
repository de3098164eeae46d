/*
 * Two factories turn a .NET exception chain or a pair of type codes into message text, then pass
 * it with its status to the one constructor.
 */
#include "bridge/flux/CTRightException.h"

#include <QStringList>

ECTRightException::ECTRightException(const QString& Message, TStatutCT Statut, const QString& ClasseNet)
    : Exception(Message), FStatut(Statut), FClasseNet(ClasseNet)
{ }

ECTRightException ECTRightException::DepuisChaine(const QList<TMaillon>& Chaine)
{
    QStringList lignes;
    QString premiere;
    for (const TMaillon& m : Chaine) {
        if (m.ClasseNet == ClasseEnveloppe)
            continue;
        // Taken even when this link's message is empty, so the class and the first text line can
        // come from different links.
        if (premiere.isEmpty())
            premiere = m.ClasseNet;
        if (!m.Message.isEmpty())
            lignes << m.Message;
    }
    const QString texte = lignes.isEmpty() ? TexteInconnu : lignes.join(u'\n');
    return ECTRightException(texte, TStatutCT::ExceptionComposant, premiere);
}

ECTRightException ECTRightException::TypeDonnee(int Attendu, int Trouve)
{
    // Codes 9 and 18 end the text with "9, found: 18"; ClasseNet stays empty.
    return ECTRightException(TexteTypeDonnee + QString::number(Attendu) + QStringLiteral(", found: ")
                                 + QString::number(Trouve),
                             TStatutCT::TypeDonnee);
}
