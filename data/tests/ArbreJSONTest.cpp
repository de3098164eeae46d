// The answer's tree against Qt's reader, the oracle: the same values where
// Qt reads the text, Qt's error where it does not.
#include "data/engines/web/ArbreJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using QELJSON::TArbreJSON;
using QELJSON::TNoeudJSON;

// A scalar node as Qt's value, through the tree's own accessors.
QJsonValue EnValeur(const TNoeudJSON& N)
{
    // Numbers, arrays and objects are handled by Comparer before it calls this. The default yields
    // Undefined, so a node of such a type could not pass for a scalar.
    switch (N.Type()) {
    case QJsonValue::Null: return QJsonValue(QJsonValue::Null);
    case QJsonValue::Bool: return N.Booleen();
    case QJsonValue::String: return N.Texte();
    default: return QJsonValue(QJsonValue::Undefined);
    }
}

// Compares a node with Qt's value; objects member by member, by name.
void Comparer(const TNoeudJSON& N, const QJsonValue& Attendue, const std::string& Chemin)
{
    // The path names the failing node in the output, for example racine.P[0].Dl.
    SCOPED_TRACE(Chemin);
    // A mismatch ends this call alone; the siblings are still compared. Going on would only
    // compare the defaults that accessors give for a wrong type.
    ASSERT_EQ(N.Type(), Attendue.type());
    if (Attendue.isObject()) {
        const QJsonObject o = Attendue.toObject();
        // The walk follows Qt's members and looks each one up by name, so the order in the text
        // plays no part. For a name given twice, Membre must return the value that Qt kept.
        for (auto it = o.begin(); it != o.end(); ++it)
            Comparer(N.Membre(it.key()), it.value(), Chemin + "." + it.key().toStdString());
        EXPECT_TRUE(N.Membre(u"absent du texte").EstIndefini());
        return;
    }
    if (Attendue.isArray()) {
        const QJsonArray a = Attendue.toArray();
        // The size is settled first, because the loop advances both sides together. After the last
        // element, Suivant must give an undefined node.
        ASSERT_EQ(N.Taille(), a.size());
        TNoeudJSON e = N.Premier();
        for (qsizetype i = 0; i < a.size(); ++i, e = e.Suivant())
            Comparer(e, a.at(i), Chemin + "[" + std::to_string(i) + "]");
        EXPECT_TRUE(e.EstIndefini());
        return;
    }
    // A number is read as a double, as the engine reads it; Qt keeps an
    // integer of 64 bits as one.
    if (Attendue.isDouble()) {
        // Exact equality is meant, since both sides round alike: 9007199254740993 becomes
        // 9007199254740992 as a double on each.
        EXPECT_EQ(N.Nombre(), Attendue.toDouble());
        // The default -7 shows when a number is not a whole int: 1.5 and 2147483648 give -7, while
        // 1.0 gives 1 and 2147483647 gives itself.
        EXPECT_EQ(N.Entier(-7), Attendue.toInt(-7));
    } else {
        EXPECT_EQ(EnValeur(N), Attendue);
    }
}

// Profondeur arrays one inside the other, the innermost empty: 3 gives [[[]]].
QByteArray Imbrique(int Profondeur)
{
    return QByteArray(Profondeur, '[') + QByteArray(Profondeur, ']');
}

TEST(ArbreJSON, LitCommeLeLecteurDeQt)
{
    // The cases carry no expected result, because Qt's reading of the same bytes supplies it. A
    // new case needs just a name, shown on failure, and a text, valid or not.
    const struct
    {
        const char* Nom;
        QByteArray Texte;
    } cas[] = {
        {"objet vide", "{}"},
        {"tableau vide", " [ ] "},
        {"réponse de lecture",
         R"({"C":["ID","NOM"],"P":[{"Dl":"ID","Dt":"INTEGER","Fn":"ID","Rq":true,"Sz":0},)"
         R"({"Dl":"NOM","Dt":"VARCHAR","Fn":"NOM","Rq":false,"Sz":40}],"V":[["1","Élise"],["2",null]]})"},
        {"post de bloc",
         R"({"Bl":"s-1","No":0,"Fin":"false","Tr":[{"Od":"Requete","Rq":"{\"Rq\":\"AbC+/=\",\"Tb\":\"\"}"},)"
         R"({"Od":"Update","Rq":"{\"Rq\":\"x\\\\y\",\"Nr\":\"s-3\"}"}]})"},
        {"imbriqués", R"({"a":{"b":[{"c":[]},{}],"d":{"e":{"f":"g"}}},"h":[[1,[2,[3]]],{}]})"},
        {"blancs partout", " \t\r\n{ \"a\" : [ 1 , true , false , null ] , \"b\" : { } }\n"},
        {"échappements", R"({"s":"\"\\\/\b\f\n\r\t\u00e9\u00C9\u0000\u20AC fin","\u0041\n":"nom échappé"})"},
        {"paire de substitution", R"(["\ud83d\ude00"])"},
        {"demi-substitution seule", R"(["\ud83d x"])"},
        {"entiers", "[0,-0,7,-12,9223372036854775807,-9223372036854775808]"},
        {"entier au-delà d'un double", "[9007199254740993]"},
        {"entier trop grand", "[9223372036854775808]"},
        {"réels", "[1.5,-0.25,1e3,2E-2,1.0,0.1,1e308,2147483647,2147483648,-2147483648,-2147483649,3.0e0]"},
        {"réel trop grand", "[1e400]"},
        {"réel trop petit", "[1e-400]"},
        {"nombre très long", "[" + QByteArray(80, '1') + "]"},
        {"zéro en tête", "[01]"},
        {"signe seul", "[-]"},
        {"fraction vide", "[1.]"},
        {"octets UTF-8", "{\"n\":\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"}"},
        {"UTF-8 invalide", "{\"n\":\"\xc3\"}"},
        {"UTF-8 invalide hors chaîne", "{\"n\":1}\xff"},
        {"contrôle dans une chaîne", "[\"a\tb\"]"},
        {"DEL dans une chaîne", "[\"a\x7f\"]"},
        {"nom en double", R"({"a":1,"b":2,"a":3})"},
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
        {"imbrication ordinaire", Imbrique(100)},
        {"imbrication profonde", Imbrique(2000)},
    };
    // Read from its UTF-8 bytes, then from the text those bytes make (the
    // engine's answer is already text).
    for (const auto& c : cas) {
        for (const bool utf8 : {true, false}) {
            SCOPED_TRACE(std::string(c.Nom) + (utf8 ? " (UTF-8)" : " (texte)"));
            // On the text pass, fromUtf8 has already replaced invalid bytes, so Qt must read the
            // re-encoded text to judge the same input. In the invalid UTF-8 case the lone byte
            // becomes a three-byte replacement character, and 9 bytes become 11. Error offsets are
            // therefore compared in UTF-8 bytes, even when the tree reads a QString.
            const QByteArray octets = utf8 ? c.Texte : QString::fromUtf8(c.Texte).toUtf8();
            QJsonParseError attendue{};
            const QJsonDocument qt = QJsonDocument::fromJson(octets, &attendue);
            QJsonParseError erreur{};
            // Filled with values that a successful read must overwrite, so a reader that leaves
            // the error untouched does not pass unnoticed.
            erreur.offset = -1;
            erreur.error = QJsonParseError::GarbageAtEnd;
            TArbreJSON arbre;
            const bool lu = utf8 ? arbre.LireUtf8(c.Texte, &erreur) : arbre.Lire(QString::fromUtf8(c.Texte), &erreur);
            // Qt returns a null document on failure, which makes isNull its verdict. The error
            // code and offset are compared on success as well.
            EXPECT_EQ(lu, !qt.isNull());
            EXPECT_EQ(erreur.error, attendue.error) << erreur.errorString().toStdString();
            EXPECT_EQ(erreur.offset, attendue.offset);
            // After a failed read the root must be undefined: no part of the tree built before the
            // error may be reached.
            if (qt.isNull())
                EXPECT_TRUE(arbre.Racine().EstIndefini());
            else
                Comparer(arbre.Racine(), qt.isObject() ? QJsonValue(qt.object()) : QJsonValue(qt.array()), "racine");
        }
    }
}

// What a caller asks of a node of the wrong type gets Qt's defaults, never
// another node's value.
TEST(ArbreJSON, NoeudDUnAutreType)
{
    TArbreJSON arbre;
    ASSERT_TRUE(arbre.Lire(QStringLiteral(R"({"t":"x","n":2.5,"b":true,"o":{"k":1},"a":[7]})")));
    const TNoeudJSON r = arbre.Racine();
    // Asking a string, or an array, for a member gives an undefined node, so chained calls need no
    // type check between them.
    EXPECT_TRUE(r.Membre(u"t").Membre(u"k").EstIndefini());
    EXPECT_TRUE(r.Membre(u"a").Membre(u"k").EstIndefini());
    EXPECT_EQ(r.Membre(u"n").Texte(), QString());
    // The default passed in comes back on a wrong type; without one, as for the Boolean two lines
    // below, the number is 0.
    EXPECT_EQ(r.Membre(u"t").Nombre(-1), -1);
    EXPECT_EQ(r.Membre(u"t").Booleen(true), true);
    EXPECT_EQ(r.Membre(u"b").Nombre(), 0);
    // For an object, Taille counts the members; for a scalar it is 0.
    EXPECT_EQ(r.Membre(u"o").Taille(), 1);
    EXPECT_EQ(r.Membre(u"t").Taille(), 0);
    EXPECT_TRUE(r.Membre(u"t").Premier().EstIndefini());
    EXPECT_TRUE(r.Membre(u"a").Premier().Suivant().EstIndefini());
    // The object's values, in the text's order.
    QStringList types;
    // Premier and Suivant walk an object's values just as they walk an array's elements, and an
    // undefined node ends the walk.
    for (TNoeudJSON v = r.Premier(); !v.EstIndefini(); v = v.Suivant())
        types.append(QString::number(v.Type()));
    // The codes are those of QJsonValue::Type: string 3, double 2, bool 1, object 5, array 4, for
    // t, n, b, o, a. Sorted by name, as in a QJsonObject, they would read 4,1,2,5,3.
    EXPECT_EQ(types.join(u','), QStringLiteral("3,2,1,5,4"));
    // A node built on its own, from no tree, must answer like an undefined one.
    EXPECT_TRUE(TNoeudJSON().Membre(u"t").EstIndefini());
    EXPECT_EQ(TNoeudJSON().Texte(), QString());
}

// A tree read again drops the first text's nodes.
TEST(ArbreJSON, RelectureRemplaceLeTexte)
{
    TArbreJSON arbre;
    ASSERT_TRUE(arbre.Lire(QStringLiteral(R"({"a":"premier"})")));
    // The text stops after the colon, so this read fails once the tree already holds a good one;
    // "premier" must no longer be reachable.
    ASSERT_FALSE(arbre.Lire(QStringLiteral(R"({"a":)")));
    EXPECT_TRUE(arbre.Racine().EstIndefini());
    // The same object must read again after a failure, with nothing left over from the earlier
    // error.
    ASSERT_TRUE(arbre.Lire(QStringLiteral(R"(["second"])")));
    EXPECT_EQ(arbre.Racine().Premier().Texte(), QStringLiteral("second"));
}

} // namespace
