#pragma once
// A component registered by the tests, and the proxy that calls it: one
// member per carried type, objects answered new or shared, members that
// raise, and a count of the component's live objects.

#include "bridge/proxy/ObjetsSysteme.h"
#include "bridge/runtime/ObjetNet.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>

enum class TCodeProduitEcho : quint8
{
    Aucun = 0,
    Paie = 5,
    Max = 255
};

class TEchoNet : public TObjetNet
{
public:
    static inline const QString Type = QStringLiteral("Test.Echo");
    static inline std::atomic<int> Vivants{0};

    TEchoNet() { ++Vivants; }
    ~TEchoNet() override { --Vivants; }
    QString NomTypeNet() const override { return Type; }

    QString Nom;
    std::shared_ptr<TObjetNet> Enfant;
    std::shared_ptr<TEchoNet> Partage;
};

class Echo : public TProxyNet
{
    CT_PROXY(Echo, TProxyNet, "Test.Echo")
    CT_CREATION(Echo)
    explicit Echo(const QString& Nom)
    {
        auto arguments = std::make_unique<TCTStreamWriter>();
        arguments->Write(Nom);
        Creer(NomTypeNet(), IdSignatureCT<QString>, std::move(arguments));
    }

    CT_METHODE(EchoChaine, QString(QString));
    CT_METHODE(EchoEntier, qint32(qint32));
    CT_METHODE(EchoInt64, qint64(qint64));
    CT_METHODE(EchoBooleen, bool(bool));
    CT_METHODE(EchoDouble, double(double));
    CT_METHODE(EchoDecimal, long double(long double));
    CT_METHODE(EchoProduit, qint32(TCodeProduitEcho));
    CT_METHODE(Joindre, QString(QString, bool));
    CT_METHODE_NET(JoindreInverse, "Joindre", QString(bool, QString));
    CT_METHODE(ChaineNulle, QString());
    CT_METHODE(AucunObjet, Echo*());
    CT_METHODE(Nouveau, Echo*());
    CT_METHODE(Commun, Echo*());
    CT_METHODE(EstMoiMeme, bool(Echo*));
    CT_METHODE(EstNul, bool(Echo*));
    CT_METHODE(Lever, void());
    CT_METHODE(LeverEnveloppe, void());
    CT_METHODE(LeverSansDetail, void());
    CT_METHODE(LeverStd, void());
    CT_METHODE(Longueurs, Int64Array*(StringArray*));
    // Declared with another result than the component answers.
    CT_METHODE_NET(EntierLuCommeChaine, "EchoEntier", QString(qint32));
    CT_METHODE(Absent, void());
    CT_PROPRIETE(Nom, QString, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Enfant, Echo*, TAccesCT::LectureEcriture);
    CT_PROPRIETE(Vivants, qint32, TAccesCT::Lecture);
};

// A type whose constructor fails.
class Fragile : public TProxyNet
{
    CT_PROXY(Fragile, TProxyNet, "Test.Fragile")
    CT_CREATION(Fragile)
};

// Registers the component, adds a manifest naming it, and forgets both
// after the test.
class PontTest : public ::testing::Test
{
protected:
    static inline const QString NomComposant = QStringLiteral("Test.ComposantEcho");

    void SetUp() override;
    void TearDown() override;

    // Writes a manifest naming Composant into the temporary folder.
    QString EcrireManifeste(const QString& Nom, const QString& Composant);

    QTemporaryDir FDossier;
};
