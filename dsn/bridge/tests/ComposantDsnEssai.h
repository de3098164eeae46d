#pragma once
// The stand-in DSN component registered and loaded through the two
// manifests of a QELDSN folder, as the program loads it; forgotten again
// when the test ends.

#include "bridge/runtime/Middle.h"
#include "bridge/runtime/Right.h"
#include "dsn/bridge/module/ModuleQelDsn.h"
#include "dsn/bridge/standin/composant/ComposantDsn.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

inline void EcrireManifestesDsn(const QString& DossierExecutable)
{
    const QDir dossier(DossierExecutable);
    ASSERT_TRUE(dossier.mkpath(ModuleQelDsn::Dossier));
    const std::pair<QString, QString> manifestes[] = {
        {ModuleQelDsn::AssemblyEntites, ComposantDsn::NomComposantEntites},
        {ModuleQelDsn::AssemblyMetier, ComposantDsn::NomComposantMetier},
    };
    for (const auto& [fichier, composant] : manifestes) {
        QFile f(dossier.filePath(ModuleQelDsn::Dossier + u'/' + fichier));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((TMiddle::CleComposant + u'=' + composant + u'\n').toUtf8());
    }
}

// A proxy of any class of the component, made by its .NET type name, for
// the accesses by name that the typed proxies cannot make (a near-miss name,
// a value of another type, a write to a read-only property).
class TProxyParNom : public TCTBaseObject
{
public:
    explicit TProxyParNom(const QString& NomType) : FType(NomType) { Creer(NomType); }
    QString TypeNetClasse() const override { return FType; }

    template <class T>
    void Ecrire(const QString& Nom, T Valeur)
    {
        TRight::SetPropValue(this, QString(), Nom, std::make_unique<TBoxCT<T>>(Valeur),
                             std::make_unique<TCTStreamWriter>());
    }
    std::unique_ptr<TCallRight> Lire(const QString& Nom) { return TRight::GetPropValue(this, QString(), Nom); }

private:
    QString FType;
};

class ComposantDsnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDossier.isValid());
        EcrireManifestesDsn(FDossier.path());
        ComposantDsn::Enregistrer();
        const QDir qeldsn(FDossier.filePath(ModuleQelDsn::Dossier));
        TMiddle::AddAssembly(qeldsn.filePath(ModuleQelDsn::AssemblyEntites));
        TMiddle::AddAssembly(qeldsn.filePath(ModuleQelDsn::AssemblyMetier));
        FObjetsAvant = TRight::NombreObjetsLies();
    }
    void TearDown() override
    {
        TRight::DefinirObservateur({});
        EXPECT_EQ(TRight::NombreObjetsLies(), FObjetsAvant) << "a proxy left linked";
        TMiddle::Reinitialiser();
    }

    QTemporaryDir FDossier;
    int FObjetsAvant = 0;
};
