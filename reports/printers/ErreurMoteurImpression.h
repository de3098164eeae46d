#pragma once
// The report engine's exception: a code and a French message made from it.
// Some messages take the text given with the code, others stand alone
// (the database one, the multi-threaded one, and the codes without a
// message of their own, which show the code in hexadecimal).

#include "foundation/runtime/Exception.h"

#include <QString>

enum TCodeErreur : quint8
{
    ceOk = 0,
    ceMauvaisFormat,
    ceOuvertureImpossible,
    ceLectureImpossible,
    ceEcritureImpossible,
    ceFichierEndommage,
    ceGenerationImpossible,
    ceRubriqueNonTrouvee,
    ceErreurCommentaires,
    ceErreurFormatCommentaires,
    ceRienAImprimer,
    ceNumEtatIncorrect,
    ceErreurFormatage,
    ceErreurBDD,
    ceCompressionImpossible,
    ceDecompressionImpossible,
    ceInteractionImpossible,
    ceQRNonMultiThread,
    ceAutreErreur
};

class EMoteurImpression : public Exception
{
public:
    EMoteurImpression(TCodeErreur C, const QString& Msg);

    QString ClassName() const override { return QStringLiteral("EMoteurImpression"); }
    TCodeErreur CodeErreur() const { return FCodeErreur; }

    // The message of a code with Msg in place of its "%s".
    static QString MessageCode(TCodeErreur C, const QString& Msg);

private:
    TCodeErreur FCodeErreur;
};
