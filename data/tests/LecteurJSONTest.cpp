// The service's JSON reader against Qt's own, the oracle: same document, same
// error and offset, for the texts it reads itself and for those it leaves
// to Qt.
#include "data/engines/web/LecteurJSON.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Valid JSON of nested empty arrays: a depth of 2 gives "[[]]".
QByteArray Imbrique(int Profondeur)
{
    return QByteArray(Profondeur, '[') + QByteArray(Profondeur, ']');
}

TEST(LecteurJSON, LitCommeLeLecteurDeQt)
{
    const struct
    {
        const char* Nom;
        QByteArray Texte;
    } cas[] = {
        {"objet vide", "{}"},
        {"tableau vide", " [ ] "},
        {"post de bloc",
         R"({"Bl":"s-1","No":0,"Fin":"false","Tr":[{"Od":"Requete","Rq":"{\"Rq\":\"AbC+/=\",\"Tb\":\"\"}"},)"
         R"({"Od":"Update","Rq":"{\"Rq\":\"x\\\\y\",\"Nr\":\"s-3\"}"}]})"},
        {"blancs partout", " \t\r\n{ \"a\" : [ 1 , true , false , null ] , \"b\" : { } }\n"},
        {"échappements", R"({"s":"\"\\\/\b\f\n\r\t\u00e9\u0000\u20ac fin"})"},
        {"paire de substitution", R"(["\ud83d\ude00"])"},
        {"demi-substitution seule", R"(["\ud83d x"])"},
        {"entiers", "[0,-0,7,-12,9223372036854775807,-9223372036854775808]"},
        {"entier au-delà d'un double", "[9007199254740993]"},
        {"entier trop grand", "[9223372036854775808]"},
        {"réels", "[1.5,-0.25,1e3,2E-2,1.0]"},
        {"zéro en tête", "[01]"},
        {"signe seul", "[-]"},
        {"fraction vide", "[1.]"},
        {"octets UTF-8", "{\"n\":\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac\"}"},
        {"UTF-8 invalide", "{\"n\":\"\xc3\"}"},
        {"contrôle dans une chaîne", "[\"a\tb\"]"},
        {"DEL dans une chaîne", "[\"a\x7f\"]"},
        {"nom en double", R"({"a":1,"a":2})"},
        {"échappement inconnu", R"(["\x"])"},
        {"\\u incomplet", R"(["\u12"])"},
        {"chaîne non terminée", R"({"a":"b)"},
        {"objet non terminé", R"({"a":1)"},
        {"virgule finale", "[1,]"},
        {"deux-points manquant", R"({"a" 1})"},
        {"nom non chaîne", "{a:1}"},
        {"suite après la fin", "{} x"},
        {"valeur seule", "\"texte\""},
        {"vide", ""},
        {"littéral tronqué", "[tru]"},
        {"marque d'ordre", "\xef\xbb\xbf{\"a\":1}"},
        {"imbrication ordinaire", Imbrique(64)},
        {"imbrication profonde", Imbrique(70)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        QJsonParseError attendue{};
        const QJsonDocument qt = QJsonDocument::fromJson(c.Texte, &attendue);
        QJsonParseError erreur{};
        // Preset to a wrong state, so a reader that succeeds without filling in the error is
        // caught: offset -1 would remain.
        erreur.offset = -1;
        erreur.error = QJsonParseError::GarbageAtEnd;
        const QJsonDocument lu = QELJSON::LireDocument(c.Texte, &erreur);
        EXPECT_EQ(lu, qt);
        // The compact text is compared as well, so the two documents must also be written out
        // alike, numbers and escapes included.
        EXPECT_EQ(lu.toJson(QJsonDocument::Compact), qt.toJson(QJsonDocument::Compact));
        EXPECT_EQ(erreur.error, attendue.error) << erreur.errorString().toStdString();
        EXPECT_EQ(erreur.offset, attendue.offset);
    }
}

// The types the service relies on: an integer stays one, texts come back
// whole.
TEST(LecteurJSON, GardeLesTypes)
{
    // The error argument may be omitted. Big is 2^53 + 1, which a double would round to
    // 9007199254740992, so toInteger() shows whether the reader kept the integer.
    const QJsonObject o =
        QELJSON::LireDocument(R"({"No":3,"Fin":"true","Rq":"{\"a\":\"b\"}","Big":9007199254740993})").object();
    // QJsonValue has a single number type, so isDouble() is true for integers too.
    EXPECT_TRUE(o.value(QStringLiteral("No")).isDouble());
    EXPECT_EQ(o.value(QStringLiteral("No")).toInt(), 3);
    // Beyond a double's 53 bits.
    EXPECT_EQ(o.value(QStringLiteral("Big")).toInteger(), Q_INT64_C(9007199254740993));
    EXPECT_EQ(o.value(QStringLiteral("Fin")).toString(), QStringLiteral("true"));
    // Rq is JSON carried inside a string: one level of escaping is removed and the result stays a
    // text, not an object.
    EXPECT_EQ(o.value(QStringLiteral("Rq")).toString(), QStringLiteral(R"({"a":"b"})"));
}

} // namespace
