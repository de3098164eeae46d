// Signature identifiers: fixed by the parameter-type list alone.
#include "bridge/flux/CodeTypeCT.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Has the shape of the product code, an enumeration over one byte without enumerators. Its
// identifier must still be that of a 32-bit Integer.
enum class TOctet : quint8
{ };
// Left empty because only the pointer type enters a signature; no instance is made.
struct TProxyFactice
{ };
struct TObjetFactice
{ };

} // namespace

// Zero belongs to the empty list, which is why the next tests can require a nonzero identifier of
// a list with parameters.
TEST(SignatureCT, SansParametreVautZero)
{
    EXPECT_EQ(IdSignatureCT<>, 0u);
}

TEST(SignatureCT, MemeListeMemeIdentifiant)
{
    // Connect and ConnectService: four strings each.
    EXPECT_EQ((IdSignatureCT<QString, QString, QString, QString>),
              (IdSignatureCT<const QString&, QString, QString, const QString&>));
    // A proxy argument and the component's shared object are both an object.
    EXPECT_EQ(IdSignatureCT<TProxyFactice*>, IdSignatureCT<std::shared_ptr<TObjetFactice>>);
    // The product code travels as an Integer.
    EXPECT_EQ(IdSignatureCT<TOctet>, IdSignatureCT<qint32>);
}

// Each identifier is compared with those before it, so the fourteen lists give 91 pairs. Order
// counts, as in (string, Boolean) against (Boolean, string), and so does length, as in four
// strings against five.
TEST(SignatureCT, ListesDistinctes)
{
    struct Cas
    {
        const char* Nom;
        quint32 Id;
    };
    const Cas cas[] = {
        {"(string)", IdSignatureCT<QString>},
        {"(string, Boolean)", IdSignatureCT<QString, bool>},
        {"(Boolean, string)", IdSignatureCT<bool, QString>},
        {"(Integer)", IdSignatureCT<qint32>},
        {"(Int64)", IdSignatureCT<qint64>},
        {"(Integer, Integer)", IdSignatureCT<qint32, qint32>},
        {"(Boolean)", IdSignatureCT<bool>},
        {"(Double)", IdSignatureCT<double>},
        {"(Decimal)", IdSignatureCT<long double>},
        {"(object)", IdSignatureCT<TProxyFactice*>},
        {"(string x4)", IdSignatureCT<QString, QString, QString, QString>},
        {"(string x5)", IdSignatureCT<QString, QString, QString, QString, QString>},
        {"(string, object)", IdSignatureCT<QString, TProxyFactice*>},
        {"(Integer, string)", IdSignatureCT<qint32, QString>},
    };
    QSet<quint32> vus;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_NE(c.Id, 0u);
        // An expectation that fails does not stop the loop, so one run reports each collision.
        EXPECT_FALSE(vus.contains(c.Id)) << "identifiant déjà pris par une autre liste";
        vus.insert(c.Id);
    }
}
