#include "demo/generateur/DossiersDemo.h"

#include "demo/generateur/AleaDemo.h"
#include "demo/generateur/TextesDemo.h"

std::vector<QString> PeriodesDemo(const TOptionsDemo& Options)
{
    int Annee = Options.PeriodeOuverte.left(4).toInt();
    int Mois = Options.PeriodeOuverte.mid(4, 2).toInt();
    std::vector<QString> Periodes(static_cast<size_t>(Options.NbPeriodes));
    for (int i = Options.NbPeriodes - 1; i >= 0; --i) {
        Periodes[static_cast<size_t>(i)] =
            QStringLiteral("%1%2").arg(Annee, 4, 10, QChar(u'0')).arg(Mois, 2, 10, QChar(u'0'));
        if (--Mois == 0) {
            Mois = 12;
            --Annee;
        }
    }
    return Periodes;
}

std::vector<TDossierDemo> DossiersDemo(const TOptionsDemo& Options)
{
    const TAleaDemo Racine(Options.Graine);
    std::vector<TDossierDemo> Dossiers;
    for (int i = 0; i < Options.NbDossiers; ++i) {
        TAleaDemo A = Racine.Derive(0x10000 + static_cast<std::uint64_t>(i));
        TDossierDemo D;
        D.Index = i;
        D.Code = QStringLiteral("DOS%1").arg(i + 1, 3, 10, QChar(u'0'));
        D.AdrId = 1000 + i;
        D.AvecPaie = Options.NbDossiersPaie < 0 || i < Options.NbDossiersPaie;
        D.RaisonSociale = TextesDemo::RaisonSociale(A, i);
        D.Siren = A.Chiffres(9);
        const int NbEtab = i == 0 ? 2 : i == 1 ? 1 : A.Entier(1, 2);
        for (int e = 0; e < NbEtab; ++e) {
            TEtablissementDemo E;
            E.Id = e + 1;
            E.Siege = e == 0;
            E.Nom = e == 0 ? D.RaisonSociale : D.RaisonSociale + QStringLiteral(" - agence");
            E.Nic = QStringLiteral("%1").arg(10 * (e + 1) + A.Entier(1, 9), 5, 10, QChar(u'0'));
            TextesDemo::Adresse(A, i == 0 && e == 1, E.Adresse, E.CodePostal, E.Ville);
            D.Etablissements.push_back(E);
        }
        Dossiers.push_back(std::move(D));
    }
    return Dossiers;
}
