/*
 * Checks the operation tables of the DSN services against fixed counts, ids and signatures. The
 * first test fixes the sizes and pairs each counting operation with its access by index, the
 * second ties an id to a parameter list across the services, and the third covers overloads and a
 * few signatures. They read the same static tables through TablesOperationsDsn, so a row added to
 * or removed from the .def file shows up here first as a changed count.
 */
#include "dsn/tables/TablesOperations.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>

namespace {

const TServiceDsn& Service(const char* Nom)
{
    const TServiceDsn* s = TablesOperationsDsn::TrouverService(QString::fromLatin1(Nom));
    EXPECT_NE(s, nullptr) << Nom;
    return *s;
}

} // namespace

TEST(TablesOperationsTest, Comptes)
{
    const TServiceDsn& acces = Service("MetierPaieAccesDonneesCT");
    EXPECT_EQ(acces.Operations.size(), 573u);
    int ensembles = 0;
    for (const TOperationServiceDsn& o : acces.Operations)
        ensembles += QByteArray(o.NomNet).startsWith("Compter") ? 1 : 0;
    EXPECT_EQ(ensembles, 128);
    // Each set's count has its element by index.
    for (const TOperationServiceDsn& o : acces.Operations) {
        const QByteArray nom(o.NomNet);
        if (!nom.startsWith("Compter"))
            continue;
        // Seven is the length of "Compter": "CompterX" must be matched by "RecupXParIndex".
        const QByteArray element = "Recup" + nom.mid(7) + "ParIndex";
        bool trouve = false;
        // The name, the single qint32 parameter and the id must all hold for the same operation;
        // this id is the one the next test expects for the list "qint32".
        for (const TOperationServiceDsn& e : acces.Operations)
            trouve |= element == e.NomNet && e.Types() == QStringList{QStringLiteral("qint32")} && e.Id == 1453052650u;
        EXPECT_TRUE(trouve) << element.constData();
    }

    // Zero marks an operation without an id and is left out; an id used by several services counts
    // once.
    QSet<quint32> ids;
    for (const TServiceDsn& s : TablesOperationsDsn::Services())
        for (const TOperationServiceDsn& o : s.Operations)
            if (o.Id != 0)
                ids.insert(o.Id);
    EXPECT_EQ(ids.size(), 98);
    // The service's own operations, plus the constructor and the four members of every .NET
    // object.
    EXPECT_EQ(Service("MetierDSNCT").Operations.size(), 15u + 5u);
    EXPECT_EQ(Service("MetierEditionPaieCT").Operations.size(), 16u + 5u);
    EXPECT_EQ(TablesOperationsDsn::Proprietes().size(), 6u);
}

// One id per parameter list, across the three services; the only exception
// is PresenceDsnFinContratGeneree, and parameterless calls use 0.
TEST(TablesOperationsTest, UnIdentifiantParListeDeParametres)
{
    std::map<QString, quint32> parListe;
    for (const TServiceDsn& s : TablesOperationsDsn::Services()) {
        for (const TOperationServiceDsn& o : s.Operations) {
            SCOPED_TRACE(std::string(s.Nom) + "." + o.Membre);
            // Types trims each entry, so two rows that differ only in spacing give the same key.
            const QString liste = o.Types().join(u',');
            // Create is exempt whatever its parameters: a constructor carries no id.
            if (liste.isEmpty() || QByteArray(o.NomNet) == "Create") {
                EXPECT_EQ(o.Id, 0u);
                continue;
            }
            if (QByteArray(o.NomNet) == "PresenceDsnFinContratGeneree") {
                EXPECT_EQ(o.Id, 0u);
                EXPECT_EQ(liste, u"qint64");
                continue;
            }
            // emplace keeps the first id met for a list and otherwise returns the entry already
            // there, so each later operation is compared with the first one, whichever service it
            // came from.
            const auto [it, nouveau] = parListe.emplace(liste, o.Id);
            EXPECT_EQ(it->second, o.Id) << liste.toStdString();
            EXPECT_NE(o.Id, 0u);
            // Names and types are matched by position, so their counts must agree.
            EXPECT_EQ(o.Noms().size(), o.Types().size());
        }
    }
    // Literal values: ids changed consistently throughout the rows would pass the loop but fail
    // here.
    EXPECT_EQ(parListe.at(QStringLiteral("qint64")), 101365639u);
    EXPECT_EQ(parListe.at(QStringLiteral("qint32")), 1453052650u);
    EXPECT_EQ(parListe.at(QStringLiteral("TCTObject*")), 1923550299u);
    EXPECT_EQ(parListe.at(QStringLiteral("EtablissementAdresse*")), 4278084950u);
    EXPECT_EQ(parListe.at(QStringLiteral("QString,qint64,QString")), 3722489425u);
}

TEST(TablesOperationsTest, SurchargesEtCasParticuliers)
{
    const TServiceDsn& acces = Service("MetierPaieAccesDonneesCT");
    // A .NET name may come back as an overload; the C++ member must be unique within the service.
    std::map<QString, std::vector<const TOperationServiceDsn*>> parNom;
    QSet<QString> membres;
    for (const TOperationServiceDsn& o : acces.Operations) {
        parNom[QString::fromLatin1(o.NomNet)].push_back(&o);
        EXPECT_FALSE(membres.contains(QString::fromLatin1(o.Membre))) << o.Membre;
        membres.insert(QString::fromLatin1(o.Membre));
    }
    for (const auto& [nom, operations] : parNom) {
        // RecupListeDsn has three overloads and RecupDsnControle two; other names occur once.
        const qsizetype attendu = nom == u"RecupListeDsn" ? 3 : nom == u"RecupDsnControle" ? 2 : 1;
        EXPECT_EQ(static_cast<qsizetype>(operations.size()), attendu) << nom.toStdString();
    }
    QSet<quint32> idsListeDsn;
    for (const TOperationServiceDsn* o : parNom.at(QStringLiteral("RecupListeDsn")))
        idsListeDsn.insert(o->Id);
    // Three distinct ids for three overloads, so the id tells them apart; 101365639 is the id of
    // the list "qint64".
    EXPECT_EQ(idsListeDsn, (QSet<quint32>{101365639u, 1948756573u, 421450877u}));

    const TOperationServiceDsn* synthese = nullptr;
    for (const TOperationServiceDsn& o : Service("MetierEditionPaieCT").Operations)
        if (QByteArray(o.NomNet) == "EditionSynthese")
            synthese = &o;
    ASSERT_NE(synthese, nullptr);
    EXPECT_EQ(synthese->Types().size(), 17);
    // The spelling is part of the table and is compared letter for letter.
    EXPECT_EQ(synthese->Noms().at(11), u"aSecDelcarationAT");
    // The std::string on the right makes this a comparison of text, not of pointers.
    EXPECT_EQ(parNom.at(QStringLiteral("RecupPresenceDsnAmorcageParIndex")).front()->Resultat, std::string("qint64"));
    EXPECT_EQ(parNom.at(QStringLiteral("SauverListeDeclarationModifContrats")).front()->Resultat, std::string("void"));
}
