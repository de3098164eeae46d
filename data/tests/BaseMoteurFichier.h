#pragma once
// The fixture of the engines that keep their base in an SQLite file: a new
// file in a temporary folder and an open logical database on it.

#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/tests/OutilsDonnees.h"
#include "testsupport/OutilsProcessus.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace qeltest {

template <class TMoteur, TGenreMoteur Genre>
class TestMoteurFichier : public ::testing::Test
{
protected:
    // Registers the engine, creates the file Fichier and opens the logical
    // database NomBase on it.
    void OuvrirNouvelleBase(const QString& Fichier, const QString& NomBase)
    {
        ASSERT_TRUE(Dossier.isValid());
        TMoteur::EnregistrerClasse();
        Chemin = Dossier.filePath(Fichier);
        TMoteur::CreerBase(Chemin);
        Base = OuvrirBase(NomBase, Chemin);
        Moteur = static_cast<TMoteur*>(Base->Moteur());
    }
    void TearDown() override
    {
        Base.reset();
        QELClassesMoteur::Retirer(Genre);
    }

    // Another logical database, on the engine the file's name chooses.
    std::unique_ptr<TQELDataBase> OuvrirBase(const QString& Nom, const QString& Fichier) const
    {
        auto base = std::make_unique<TQELDataBase>();
        base->SetDatabaseName(Nom);
        base->SetRepertoireStructure(Dossier.path());
        base->CreerMoteur(ChoisirClasseMoteur(Fichier), Fichier);
        base->Open();
        return base;
    }

    // A date-time by its parts (no date: year 0), and the literal the
    // engine is expected to write of it.
    struct TCasLitteral
    {
        int Annee, Mois, Jour, H, N, S;
        const char* Attendu;
        TDateTime Valeur() const
        {
            const TDateTime heure = EncodeTime(H, N, S, 0);
            return Annee ? EncodeDate(Annee, Mois, Jour) + heure : heure;
        }
    };
    // The literal the engine writes of the case, checked against the one
    // expected.
    QString LitteralVerifie(const TCasLitteral& Cas)
    {
        const QString litteral = Moteur->DateHeureVersSQL(Cas.Annee, Cas.Mois, Cas.Valeur(), Cas.Jour);
        EXPECT_EQ(litteral, QString::fromLatin1(Cas.Attendu));
        return litteral;
    }

    QVariant Valeur(const QString& Requete) { return Moteur->Connexion().Valeur(Requete); }
    // The statement that created the object Nom, as the catalogue keeps it.
    QString Catalogue(const QString& Nom)
    {
        auto r = Moteur->Connexion().Preparer(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1"));
        r->Lier(1, Nom);
        return r->Suivant() ? r->Texte(0) : QStringLiteral("<absent>");
    }

    // Closes the base: what sqlite3 itself shows of its schema holds each
    // of the texts.
    void VerifierSchemaSqlite3(std::initializer_list<const char*> Attendus)
    {
        Base->Close();
        const QString schema =
            QString::fromUtf8(ExecuterCommande(QStringLiteral("sqlite3"), {Chemin, QStringLiteral(".schema")}));
        for (const char* attendu : Attendus)
            EXPECT_TRUE(schema.contains(QString::fromUtf8(attendu))) << attendu << "\n" << schema.toStdString();
    }

    QTemporaryDir Dossier;
    QString Chemin;
    std::unique_ptr<TQELDataBase> Base;
    TMoteur* Moteur = nullptr;
};

} // namespace qeltest
