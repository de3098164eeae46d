#pragma once
// The subcommands of DsnTables: one table printed as tab-separated text, a
// header line first. A new table is one more row of SousCommandes().

#include <QTextStream>

#include <vector>

struct TSousCommande
{
    const char* Nom;
    const char* Description;
    void (*Imprimer)(QTextStream& Sortie);
};

const std::vector<TSousCommande>& SousCommandes();
