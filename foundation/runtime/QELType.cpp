/*
 * Turns simple values into display text, reads Booleans back, and tidies texts read from a
 * database. An argument element holding a variant is passed on to QELVariant, which sends dates
 * through VersTDateTime() and Booleans to QELBooleen. The classes hold no state, so their methods
 * can be called in any order.
 */
#include "foundation/runtime/QELType.h"

#include "foundation/runtime/CodePage.h"
#include "foundation/runtime/QELException.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

QString QELBooleen::ConvertirEnChaine(bool Bool)
{
    return Bool ? QStringLiteral("True") : QStringLiteral("False");
}

bool QELBooleen::ObtenirDepuisChaine(const QString& ChaineBool)
{
    // UpperCase changes a-z alone, which is enough as the accepted words are plain ASCII.
    const QString valeur = UpperCase(Trim(ChaineBool));
    if (valeur == u"TRUE" || valeur == u"VRAI" || valeur == u"1")
        return true;
    if (valeur == u"FALSE" || valeur == u"FAUX" || valeur == u"0")
        return false;
    throw EQELException::CreateFmt(QStringLiteral("QELBooleen.ObtenirDepuisChaine()"),
                                   QStringLiteral("La valeur %s ne peut être interprétée en valeur booléenne"),
                                   {ChaineBool}, 0);
}

QString QELVarRec::ConvertirEnChaine(const TVarRec& Value)
{
    // A Boolean element gives VRAI or FAUX, but a Boolean inside a variant goes through QELBooleen
    // and gives True or False.
    switch (Value.VType()) {
    case TVarRec::Kind::Integer:
    case TVarRec::Kind::Int64: return IntToStr(Value.Entier());
    case TVarRec::Kind::Boolean: return Value.Booleen() ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
    case TVarRec::Kind::Char:
    case TVarRec::Kind::String: return Value.Texte();
    case TVarRec::Kind::Extended: return FloatToStr(Value.Flottant());
    case TVarRec::Kind::Currency: return CurrToStr(Value.Monnaie());
    case TVarRec::Kind::Variant: return QELVariant::ConvertirEnChaine(Value.Variant());
    case TVarRec::Kind::Pointer: break;
    }
    throw EQELException(QStringLiteral("QELVarRec.ConvertirEnChaine()"),
                        QStringLiteral("Type de paramêtre pour l'array de constantes non géré !"));
}

namespace {

// Days since 30/12/1899 plus the time of day; before that day the time still
// counts forwards from the (negative) day, as the date type has it.
TDateTime VersTDateTime(const QDate& Jour, const QTime& Heure)
{
    // An invalid date counts as day 0 and an invalid time as midnight, so a date or a time can be
    // converted alone.
    const TDateTime jour = Jour.isValid() ? EncodeDate(Jour.year(), Jour.month(), Jour.day()) : 0.0;
    const TDateTime heure =
        Heure.isValid() ? EncodeTime(Heure.hour(), Heure.minute(), Heure.second(), Heure.msec()) : 0.0;
    // 29/12/1899 06:00 is day -1 and 0.25, giving -1.25; adding would give -0.75, which reads as
    // 18:00 the next day.
    return jour < 0 ? jour - heure : jour + heure;
}

} // namespace

QString QELVariant::ConvertirEnChaine(const QVariant& V)
{
    if (!V.isValid() || V.isNull())
        return QString();
    const QMetaType type = V.metaType();
    // The id of a custom type is assigned at run time, so it cannot be a case label below.
    if (type == QMetaType::fromType<Currency>())
        return CurrToStr(V.value<Currency>());
    switch (type.id()) {
    case QMetaType::Float:
    case QMetaType::Double: return FloatToStr(V.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = V.toDateTime();
        return DateTimeToStr(VersTDateTime(dt.date(), dt.time()));
    }
    case QMetaType::QDate: return DateTimeToStr(VersTDateTime(V.toDate(), QTime()));
    case QMetaType::QTime: return DateTimeToStr(VersTDateTime(QDate(), V.toTime()));
    case QMetaType::Bool: return QELBooleen::ConvertirEnChaine(V.toBool());
    default: return V.toString();
    }
}

QString QELOEM::ConvertirTexteEnChar(const QString& Src)
{
    // Recovers the original bytes: U+201A is ANSI byte 0x82, which the OEM page reads as 'é'. A
    // character without an ANSI byte becomes "?" and stays so.
    const QByteArray octets = AnsiEncoder(Src);
    QString dst;
    dst.reserve(octets.size());
    for (const char o : octets) {
        const auto octet = static_cast<unsigned char>(o);
        // 0x80 is the euro sign in ANSI; OEM text never means its 'Ç' there.
        dst.append(QChar(octet == 0x80 ? char16_t(0x20AC) : OemCaractere(octet)));
    }
    return dst;
}

bool QELOEM::ConvertirEnChar(const QString& Src, QString& Dst)
{
    const qsizetype fin = Src.indexOf(QChar(0));
    Dst = ConvertirTexteEnChar(fin < 0 ? Src : Src.left(fin));
    return true;
}

QString QELMemo::Formater(const QString& Memo)
{
    // Just one null goes: a text ending in two keeps the first.
    if (!Memo.isEmpty() && Memo.back() == QChar(0))
        return Memo.left(Memo.size() - 1);
    return Memo;
}

QString QELRichText::Formater(const QString& RichText)
{
    return QELMemo::Formater(RichText) + QStringLiteral("\r\n");
}

bool QELRichText::VerifierTailleRichText(const QString& RichTextAVerifier)
{
    // size() counts UTF-16 units, so a character stored as a surrogate pair counts twice.
    return RichTextAVerifier.size() <= TailleMaxRichText;
}
