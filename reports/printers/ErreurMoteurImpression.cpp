/*
 * Turns an engine error code and a detail text into the message of an exception. Modele gives the
 * sentence for a code, MessageCode fills it in or falls back on a numbered generic message, and
 * the constructor passes the result to the base class while keeping the code.
 */
#include "reports/printers/ErreurMoteurImpression.h"

namespace {

// The message of each code; %1 receives the given text.
QString Modele(TCodeErreur C)
{
    // Without a default label, a compiler that checks enum switches can point out a new code that
    // has no sentence.
    switch (C) {
    case ceMauvaisFormat: return QStringLiteral("Format de fichier incorrect (%1) !");
    case ceOuvertureImpossible: return QStringLiteral("Ouverture du fichier impossible (%1) !");
    case ceLectureImpossible: return QStringLiteral("Lecture du fichier impossible (%1) !");
    case ceEcritureImpossible: return QStringLiteral("Ecriture du fichier impossible (%1) !");
    case ceFichierEndommage: return QStringLiteral("Fichier endommagé (%1) !");
    case ceGenerationImpossible: return QStringLiteral("Génération de l'état impossible (%1) !");
    case ceErreurCommentaires: return QStringLiteral("Erreur de fichier de commentaires (%1) !");
    case ceErreurFormatCommentaires:
        return QStringLiteral("Erreur le fichier doit comporter une zone de commentaires !");
    case ceRienAImprimer: return QStringLiteral("Erreur: rien à imprimer !");
    case ceNumEtatIncorrect: return QStringLiteral("Numéro d'état incorrect (%1)");
    case ceErreurFormatage: return QStringLiteral("Erreur de formatage (%1) !");
    case ceErreurBDD: return QStringLiteral("La source de donnée n'est pas spécifiée !");
    case ceCompressionImpossible: return QStringLiteral("Compression du fichier impossible (%1)");
    case ceDecompressionImpossible: return QStringLiteral("Décompression du fichier impossible (%1)");
    case ceInteractionImpossible: return QStringLiteral("Interaction impossible (%1) !");
    case ceQRNonMultiThread: return QStringLiteral("La génération d'un état QR en multithread est impossible !");
    case ceAutreErreur: return QStringLiteral("Erreur du moteur d'impression (%1) !");
    // These codes have no sentence; the empty text returned sends MessageCode to its generic
    // message.
    case ceOk:
    case ceRubriqueNonTrouvee: break;
    }
    return QString();
}

} // namespace

// Msg appears only where the sentence has a "%1"; the others are returned as they are, since arg()
// without a place marker makes Qt print a warning.
QString EMoteurImpression::MessageCode(TCodeErreur C, const QString& Msg)
{
    const QString modele = Modele(C);
    // The code is written in hexadecimal, so a value of 26 ends the message with "1A"; Msg is
    // dropped here.
    if (modele.isEmpty())
        // Upper-case digits, as the platform's "%x" writes them.
        return QStringLiteral("Erreur du moteur d'édition VEQ. Code n°%1")
            .arg(QString::number(static_cast<unsigned>(C), 16).toUpper());
    // A single pass: a "%1" inside the given text stays as it is.
    return modele.contains(QStringLiteral("%1")) ? modele.arg(Msg) : modele;
}

// MessageCode runs before the base class is built, so it must not use the object's members.
EMoteurImpression::EMoteurImpression(TCodeErreur C, const QString& Msg) : Exception(MessageCode(C, Msg)), FCodeErreur(C)
{ }
