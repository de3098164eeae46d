// Objects crossing a stream and reaching a member declared on their class.
#include "bridge/runtime/CTStream.h"
#include "bridge/runtime/DeclarationTypeNet.h"
#include "bridge/runtime/ObjetNet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TBase : public TObjetNet
{
public:
    explicit TBase(int Valeur) : Valeur(Valeur) { }
    QString NomTypeNet() const override { return QStringLiteral("Essai.Base"); }
    int Valeur;
};

class TDerive : public TBase
{
public:
    using TBase::TBase;
    QString NomTypeNet() const override { return QStringLiteral("Essai.Derive"); }
};

class TAutre : public TObjetNet
{
public:
    QString NomTypeNet() const override { return QStringLiteral("Essai.Autre"); }
};

} // namespace

TEST(FluxObjets, ObjetDuTypeDeclareOuDerivePasDUnAutre)
{
    TBase base(1);
    TDerive derive(2);
    TAutre autre;
    EXPECT_EQ(&DetailDeclarationNet::Objet<TBase>(base), &base);
    // A derived object answers for its base class, the same object.
    EXPECT_EQ(&DetailDeclarationNet::Objet<TBase>(derive), static_cast<TBase*>(&derive));
    EXPECT_EQ(DetailDeclarationNet::Objet<TBase>(derive).Valeur, 2);
    EXPECT_EQ(&DetailDeclarationNet::Objet<TDerive>(derive), &derive);
    // A base object is not the derived class, nor an unrelated one.
    for (TObjetNet* objet : std::vector<TObjetNet*>{&base, &autre}) {
        try {
            DetailDeclarationNet::Objet<TDerive>(*objet);
            FAIL() << "objet de type " << objet->NomTypeNet().toStdString() << " accepté";
        } catch (const ECTRightException& e) {
            EXPECT_EQ(e.Statut(), TStatutCT::TypeDonnee);
            EXPECT_TRUE(e.Message().contains(objet->NomTypeNet()));
        }
    }
}

TEST(FluxObjets, PlusieursObjetsEtNullsRelusDansLOrdre)
{
    // More objects than a stream keeps inline, with nulls and texts between.
    std::vector<std::shared_ptr<TObjetNet>> ecrits;
    TCTStreamWriter ecrivain;
    for (int i = 0; i < 5; ++i) {
        ecrits.push_back(std::make_shared<TBase>(i));
        ecrivain.WriteObjetNet(ecrits.back());
        ecrivain.WriteObjetNet(nullptr);
        ecrivain.Write(QString::number(i));
    }
    TCTStreamReader lecteur(ecrivain);
    for (int i = 0; i < 5; ++i) {
        const std::shared_ptr<TObjetNet> lu = lecteur.ReadObjetNet();
        EXPECT_EQ(lu, ecrits.at(i)) << i;
        EXPECT_EQ(lecteur.ReadObjetNet(), nullptr) << i;
        EXPECT_EQ(lecteur.ReadString(), QString::number(i));
    }
}
