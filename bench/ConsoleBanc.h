#pragma once
// The frame of a bench on the console's windows: a demo firm on the private
// server (TDemoBanc, with an offscreen application), a registry folder of
// the bench's own and the MySQL engine registered. The server singleton and
// the console's configuration are let go before the bases are dropped:
// their connections would hold them.

#include "bench/DemoBanc.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "foundation/platform/QELRegistre.h"

#include <QTemporaryDir>

class TConsoleBanc
{
public:
    TDemoBanc Demo;
    qeltest::MariaDbServer& Serveur = Demo.Serveur;
    TQELConnexionMySQL& Cnx = Demo.Cnx;
    QString& Erreur = Demo.Erreur;
    // The registry's folder and the bench's files.
    QTemporaryDir Dossier;
    QString Prefixe;

    explicit TConsoleBanc(const char* Nom) : Demo(Nom, true)
    {
        if (Erreur.isEmpty())
            QELRegistre::DefinirRepertoire(Dossier.path());
    }
    virtual ~TConsoleBanc() { Liberer(); }
    TConsoleBanc(const TConsoleBanc&) = delete;
    TConsoleBanc& operator=(const TConsoleBanc&) = delete;

    // The firm generated (TDemoBanc::Generer) under Prefixe; the engine the
    // console opens its bases with, registered.
    const QString& Generer(TOptionsDemo& Options, QChar Lettre, std::vector<std::unique_ptr<TPartieDemo>> Autres = {})
    {
        Prefixe = Demo.Generer(Options, Lettre, std::move(Autres));
        TQELMoteurMySQL::EnregistrerClasse();
        return Prefixe;
    }

    // The server singleton and the console's configuration let go: their
    // connections close.
    static void Liberer()
    {
        TServeurQELPaie::Liberer();
        LibererConfigZovivivazud();
    }
};
