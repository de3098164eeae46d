/*
 * Turns the operations listed in the tables into handlers, so that a test can check what a proxy
 * sends and how it copes with each kind of answer. Charger has Creer build the component, then
 * registers and loads it; from then on a call is appended to Appels and answered according to
 * Reponse. Reponse is read at call time, so a test can change it between calls without loading
 * again. The handlers keep a plain pointer to this object, which must outlive their use.
 */
#pragma once
// A DSN service component built from the operation tables that records
// every call (service, name, signature id, arguments read by their declared
// types) and answers one value of the declared result kind, or, on demand,
// a .NET null, a .NET exception or an entity of another class than the one
// declared.

#include "bridge/runtime/Middle.h"
#include "dsn/bridge/standin/objets/EntiteNet.h"
#include "dsn/tables/TablesOperations.h"
#include "dsn/tables/TablesProxies.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

class TComposantEnregistreur
{
public:
    // Null and AutreClasse act only on operations that answer an object; texts, numbers and
    // booleans keep their usual value. Exception acts on all of them, void included.
    enum class TReponse
    {
        Valeur,
        Null,
        Exception,
        AutreClasse
    };
    struct TAppel
    {
        QString Service;
        QString Nom;
        quint32 Id = 0;
        // In declared order and as text: an object is noted by its .NET type name, or "null".
        QStringList Arguments;
        // True when the stream was already at its end before the first argument was read.
        bool ArgumentsVides = false;
    };

    static inline const QString NomComposant = QStringLiteral("QelDsn.Metier.Enregistreur");
    static inline const QString MessageException = QStringLiteral("La base DSN est injoignable.");

    QList<TAppel> Appels;
    TReponse Reponse = TReponse::Valeur;

    // The value answered for a result of that C++ type.
    static QString Texte(const QString& Type)
    {
        // The last character lies outside the basic plane, so it takes two UTF-16 units and shows
        // up a faulty text conversion.
        if (Type == u"QString")
            return QStringLiteral("réponse 𝄞");
        // Too large for 32 bits, so a result cut to that width would differ.
        if (Type == u"qint64")
            return QStringLiteral("4278084950123");
        if (Type == u"qint32")
            return QStringLiteral("-7");
        return QStringLiteral("True");
    }

    std::shared_ptr<TComposantNet> Creer()
    {
        auto composant = std::make_shared<TComposantNet>(NomComposant);
        for (const TServiceDsn& s : TablesOperationsDsn::Services()) {
            const QString service = QString::fromLatin1(s.Nom);
            const QString nomType = QString::fromLatin1(s.NomTypeNet);
            TTypeNet& type = composant->AjouterType(nomType);
            type.AjouterConstructeur(
                0, [nomType](TCTStreamReader*) { return std::make_shared<TEntiteNetService>(nomType); });
            for (const TOperationServiceDsn& o : s.Operations) {
                const QString nom = QString::fromLatin1(o.NomNet);
                // These names get no handler here, so calls to them are not recorded in Appels.
                if (nom == u"Create" || nom == u"Equals" || nom == u"GetHashCode" || nom == u"GetType"
                    || nom == u"ToString")
                    continue;
                const QStringList types = o.Types();
                const QString resultat = QString::fromLatin1(o.Resultat);
                const quint32 id = o.Id;
                // Names and types are captured by copy because the loop variables are gone when
                // the handler runs.
                type.AjouterMethode(nom, id, [=, this](TObjetNet&, TCTStreamReader& Flux, TCTStreamWriter& Sortie) {
                    TAppel appel{service, nom, id, {}, Flux.EstFini()};
                    // The stream is sequential, so the reads must follow the declared types in
                    // order. A type read at the wrong width would shift the arguments after it.
                    for (const QString& t : types)
                        appel.Arguments << Lire(Flux, t);
                    EXPECT_TRUE(Flux.EstFini()) << "more arguments than declared: " << nom.toStdString();
                    // Recorded before answering, so a call that ends in an exception is still
                    // listed.
                    Appels << appel;
                    Repondre(Sortie, resultat);
                });
            }
        }
        return composant;
    }

    // A failed assertion only leaves this function, so the calling test goes on unless it checks
    // for a fatal failure.
    void Charger(const QTemporaryDir& Dossier)
    {
        QFile manifeste(Dossier.filePath(QStringLiteral("QelDsn.Metier.Enregistreur.dll")));
        ASSERT_TRUE(manifeste.open(QIODevice::WriteOnly));
        manifeste.write((TMiddle::CleComposant + u'=' + NomComposant + u'\n').toUtf8());
        // Closing writes the buffered text to disk before AddAssembly is given the file.
        manifeste.close();
        TMiddle::EnregistrerComposant(Creer());
        TMiddle::AddAssembly(manifeste.fileName());
    }

private:
    // Carries nothing but its type name, since the handlers ignore the object they are called on.
    class TEntiteNetService : public TObjetNet
    {
    public:
        explicit TEntiteNetService(QString Type) : FType(std::move(Type)) { }
        QString NomTypeNet() const override { return FType; }

    private:
        QString FType;
    };

    static QString Lire(TCTStreamReader& Flux, const QString& Type)
    {
        if (Type == u"QString")
            return Flux.ReadString();
        if (Type == u"qint64")
            return QString::number(Flux.ReadInt64());
        if (Type == u"qint32")
            return QString::number(Flux.ReadInt32());
        if (Type == u"bool")
            return Flux.ReadBoolean() ? QStringLiteral("True") : QStringLiteral("False");
        const std::shared_ptr<TObjetNet> objet = Flux.ReadObjetNet();
        return objet ? objet->NomTypeNet() : QStringLiteral("null");
    }

    void Repondre(TCTStreamWriter& Sortie, const QString& Type)
    {
        // Tested before the void case, so that operations without a result can fail too.
        if (Reponse == TReponse::Exception)
            throw EExceptionNet(QStringLiteral("System.InvalidOperationException"), MessageException);
        if (Type == u"void")
            return;
        if (Type == u"QString")
            Sortie.Write(Texte(Type));
        else if (Type == u"qint64")
            Sortie.Write(Texte(Type).toLongLong());
        else if (Type == u"qint32")
            Sortie.Write(Texte(Type).toInt());
        else if (Type == u"bool")
            Sortie.Write(true);
        else if (Reponse == TReponse::Null)
            Sortie.WriteNull();
        else {
            const QString classe = TOperationServiceDsn::Classe(Type);
            // The substitute always differs from the declared class: Salarie is answered by Dsn,
            // and any other class by Salarie.
            const QString reponse = Reponse == TReponse::AutreClasse
                ? (classe == u"Salarie" ? QStringLiteral("Dsn") : QStringLiteral("Salarie"))
                : classe;
            const TClasseProxyDsn* c = TablesProxiesDsn::TrouverClasse(reponse);
            // On failure this returns before anything is written to the answer.
            ASSERT_NE(c, nullptr) << reponse.toStdString();
            Sortie.WriteObjetNet(std::make_shared<TEntiteNet>(*c));
        }
    }
};
