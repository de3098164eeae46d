#include "demo/generateur/PaieDossierDemo.h"

#include "demo/generateur/TextesDemo.h"
#include "foundation/checks/CleBancaire.h"
#include "foundation/checks/NumeroSecu.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace {

QString Jour(const QString& Periode, int J)
{
    return Periode + QStringLiteral("%1").arg(J, 2, 10, QChar(u'0'));
}

QString PeriodePrecedente(const QString& P)
{
    int A = P.left(4).toInt(), M = P.mid(4, 2).toInt() - 1;
    if (M == 0) {
        M = 12;
        --A;
    }
    return QStringLiteral("%1%2").arg(A, 4, 10, QChar(u'0')).arg(M, 2, 10, QChar(u'0'));
}

// Present in the period: entered by its last day, not left before its first.
bool Present(const TContratDemo& C, const QString& P)
{
    return !C.Entree.isEmpty() && C.Entree <= P + QStringLiteral("31")
        && (C.Sortie.isEmpty() || C.Sortie >= P + QStringLiteral("01"));
}

qint64 Arrondi(qint64 Numerateur, qint64 Diviseur)
{
    return (Numerateur + Diviseur / 2) / Diviseur;
}

// A line whose amounts follow from base and rate: rates in percent give
// base x rate / 100, the others base x rate, rounded to ten-thousandths.
TLigneDemo Ligne(const TRubriqueDemo& R, qint64 BaseSal, qint64 TauxSal, qint64 BasePat, qint64 TauxPat)
{
    const qint64 Diviseur = R.Pourcentage ? 1000000 : 10000;
    TLigneDemo L;
    L.RubId = R.Id;
    L.Libelle = QString::fromUtf8(R.Libelle);
    L.Mt[0] = BaseSal;
    L.Mt[1] = TauxSal;
    L.Mt[2] = Arrondi(BaseSal * TauxSal, Diviseur);
    L.Mt[3] = BasePat;
    L.Mt[4] = TauxPat;
    L.Mt[5] = Arrondi(BasePat * TauxPat, Diviseur);
    return L;
}

TSalarieDemo Salarie(TAleaDemo& A, int Id, int AnneeRef)
{
    TSalarieDemo S;
    S.Id = Id;
    const bool Femme = A.Chance(1, 2);
    S.Matricule = QStringLiteral("%1").arg(Id, 5, 10, QChar(u'0'));
    S.Nom = TextesDemo::Nom(A);
    S.Prenom = TextesDemo::Prenom(A, Femme);
    S.Civilite = Femme ? QStringLiteral("Mme") : QStringLiteral("M.");
    const int Annee = AnneeRef - A.Entier(18, 60);
    const int Mois = A.Entier(1, 12);
    S.DateNaissance =
        QStringLiteral("%1%2%3").arg(Annee).arg(Mois, 2, 10, QChar(u'0')).arg(A.Entier(1, 28), 2, 10, QChar(u'0'));
    const QString Nir = QStringLiteral("%1%2%3%4%5%6")
                            .arg(Femme ? 2 : 1)
                            .arg(Annee % 100, 2, 10, QChar(u'0'))
                            .arg(Mois, 2, 10, QChar(u'0'))
                            .arg(A.Entier(1, 95), 2, 10, QChar(u'0'))
                            .arg(A.Entier(1, 999), 3, 10, QChar(u'0'))
                            .arg(A.Entier(1, 999), 3, 10, QChar(u'0'));
    S.Nir = Nir + QStringLiteral("%1").arg(TNumeroSecu::CalculCleSecu(Nir), 2, 10, QChar(u'0'));
    const QString Banque = A.Chiffres(5), Guichet = A.Chiffres(5), Compte = A.Chiffres(11);
    S.Iban = FrenchIban(Banque, Guichet, Compte, RibKey(Banque, Guichet, Compte));
    S.Bic = QStringLiteral("BNPAFRPPXXX");
    TextesDemo::Adresse(A, false, S.Adresse, S.CodePostal, S.Ville);
    return S;
}

} // namespace

const std::vector<TRubriqueDemo>& RubriquesDemo()
{
    static const std::vector<TRubriqueDemo> R = {
        {1000, "Salaire de base", false},
        {2100, "Salaire brut", false},
        {4010, "Sécurité sociale plafonnée", true},
        {4020, "Sécurité sociale déplafonnée", true},
        {4030, "CSG déductible", true},
    };
    return R;
}

int PlafondDemo(int Annee)
{
    static const std::map<int, int> Plafonds = {{2019, 3377}, {2020, 3428}, {2021, 3428}, {2022, 3428},
                                                {2023, 3666}, {2024, 3864}, {2025, 3925}};
    const auto It = Plafonds.find(Annee);
    if (It != Plafonds.end())
        return It->second;
    return Annee < 2019 ? 3377 : 3925;
}

TPaieDossierDemo GenererPaieDossier(const TDossierDemo& D, const std::vector<QString>& Periodes,
                                    const TOptionsDemo& Options)
{
    TAleaDemo A = TAleaDemo(Options.Graine).Derive(0x20000 + static_cast<std::uint64_t>(D.Index));
    TPaieDossierDemo R;
    const QString& Ouverte = Periodes.back();
    const QString& Premiere = Periodes.front();
    const int AnneeRef = Premiere.left(4).toInt();
    const bool Vitrine = D.Index == 0; // DOS001 shows every case
    const int NbEtab = static_cast<int>(D.Etablissements.size());

    // ---- Employees and contracts
    int IdCtt = 0;
    auto NouveauContrat = [&](int SalId, const QString& Entree) -> TContratDemo& {
        TContratDemo C;
        C.Id = ++IdCtt;
        C.SalId = SalId;
        C.EtabId = 1 + (SalId - 1) % NbEtab;
        C.Entree = Entree;
        C.Nature = QStringLiteral("01");
        C.Emploi = TextesDemo::Emploi(A);
        C.TauxHoraire = A.Entier(1200, 3500);
        R.Contrats.push_back(C);
        return R.Contrats.back();
    };
    auto EntreeAuHasard = [&] {
        return QStringLiteral("%1%2%3")
            .arg(AnneeRef - A.Entier(1, 8))
            .arg(A.Entier(1, 12), 2, 10, QChar(u'0'))
            .arg(A.Entier(1, 28), 2, 10, QChar(u'0'));
    };
    for (int s = 1; s <= Options.NbSalaries; ++s) {
        R.Salaries.push_back(Salarie(A, s, AnneeRef));
        if (Vitrine && s == 1) {
            // Three contracts, each continuing the one before.
            TContratDemo& C1 = NouveauContrat(s, QString::number(AnneeRef - 6) + QStringLiteral("0107"));
            C1.Sortie = QString::number(AnneeRef - 4) + QStringLiteral("0630");
            C1.Nature = QStringLiteral("02");
            const int Id1 = C1.Id;
            TContratDemo& C2 = NouveauContrat(s, QString::number(AnneeRef - 4) + QStringLiteral("0701"));
            C2.Sortie = Jour(PeriodePrecedente(Premiere), 28);
            C2.ActPrec = Id1;
            C2.Nature = QStringLiteral("02");
            const int Id2 = C2.Id;
            NouveauContrat(s, Jour(Premiere, 1)).ActPrec = Id2;
            continue;
        }
        if (Vitrine && s == 4) {
            // Hired on the 15th of the open month.
            NouveauContrat(s, Jour(Ouverte, 15));
            continue;
        }
        TContratDemo& C = NouveauContrat(s, EntreeAuHasard());
        if (Vitrine && s == 2)
            C.Rappele = true;
        if (Vitrine && s == 3) {
            C.DispositifPublic = QStringLiteral("64");
            C.Nature = QStringLiteral("02");
            C.Emploi = QStringLiteral("Apprenti boulanger");
        }
        const bool Partant = Vitrine ? s == 5 : (s > 2 && A.Chance(1, 7));
        if (Partant) {
            const QString P = Vitrine && Periodes.size() >= 2
                ? Periodes[Periodes.size() - 2]
                : Periodes[static_cast<size_t>(A.Entier(0, static_cast<int>(Periodes.size()) - 1))];
            C.Sortie = Jour(P, A.Entier(10, 28));
            C.MotifFin = QStringLiteral("059");
        }
    }

    // ---- Tracking rows and payslips, period by period
    const auto& Rubs = RubriquesDemo();
    int IdSuivi = 0, IdBul = 0, IdLigne = 0;
    for (const QString& P : Periodes) {
        const bool Ouvert = P == Ouverte;
        int Rang = 0;
        for (TContratDemo& C : R.Contrats) {
            if (!Present(C, P))
                continue;
            static const int EtatsOuverts[] = {5, 4, 3, 0};
            const int Etat = Ouvert ? EtatsOuverts[Rang++ % 4] : 5;
            TSuiviDemo S;
            S.Id = ++IdSuivi;
            S.Periode = P;
            S.CttId = C.Id;
            S.Etat = Etat;
            if (Etat == 5) {
                S.DateValidation = Jour(P, 28);
                if (!Ouvert) {
                    S.DateVirement = Jour(P, 28);
                    S.DateDiffusion = Jour(P, 28);
                }
            }
            if (Ouvert)
                C.Etat = Etat == 5 ? 100 : Etat * 10;
            if (Etat >= 3) {
                TBulletinDemo B;
                B.Id = ++IdBul;
                B.CttId = C.Id;
                B.Periode = P;
                B.DateDeb = std::max(C.Entree, Jour(P, 1));
                B.DateFin = C.Sortie.isEmpty() ? Jour(P, 28) : std::min(C.Sortie, Jour(P, 28));
                B.Etat = Etat;
                const qint64 Heures = 15167; // hundredths
                const qint64 Brut = Heures * C.TauxHoraire;
                const qint64 Plafond = qint64(PlafondDemo(P.left(4).toInt())) * 10000;
                B.Lignes.push_back(Ligne(Rubs[0], Heures * 100, C.TauxHoraire * 100, 0, 0));
                B.Lignes.push_back(Ligne(Rubs[1], Brut, 10000, 0, 0));
                B.Lignes.push_back(Ligne(Rubs[2], std::min(Brut, Plafond), 69000, std::min(Brut, Plafond), 85500));
                B.Lignes.push_back(Ligne(Rubs[3], Brut, 4000, Brut, 20200));
                const qint64 BaseCsg = Arrondi(Brut * 9825, 10000);
                B.Lignes.push_back(Ligne(Rubs[4], BaseCsg, 68000, 0, 0));
                for (TLigneDemo& L : B.Lignes)
                    L.Id = ++IdLigne;
                S.BulId = B.Id;
                R.Bulletins.push_back(std::move(B));
            }
            R.Suivis.push_back(S);
        }
    }
    // Contracts gone before the open period are back to 0, as after the
    // closing of their last period.
    for (TContratDemo& C : R.Contrats)
        if (!Present(C, Ouverte))
            C.Etat = 0;

    // A cancelled payslip: the leaver's, in its last month.
    for (const TContratDemo& C : R.Contrats)
        if (!C.Sortie.isEmpty() && C.Sortie >= Jour(Premiere, 1) && (Vitrine || R.BulletinsAnnules.empty())) {
            R.BulletinsAnnules.emplace_back(C.Id, C.Sortie.left(6));
            if (!Vitrine)
                break;
        }

    // ---- DSN tracking rows
    int IdDsd = 0, IdDsn = 0;
    auto Dsn = [&](const QString& P, int Etab, int Ctt, const QString& Nature, int Etat) -> TDsnDemo& {
        TDsnDemo X;
        X.Id = ++IdDsd;
        X.Periode = P;
        X.EtabId = Etab;
        X.CttId = Ctt;
        X.Nature = Nature;
        X.Champ = QStringLiteral("01");
        X.Type = QStringLiteral("01");
        X.Depot = QStringLiteral("01");
        X.Etat = Etat;
        X.DsnId = Etat >= 30 ? ++IdDsn : 0;
        X.Visualisee = Etat >= 30 && Etat != 60;
        if (Etat == 40)
            X.Commentaire = QStringLiteral("Le contrôleur DSN a remonté 2 erreur(s)");
        else if (Etat == 50)
            X.Commentaire = QStringLiteral("Le contrôleur DSN a remonté 1 avertissement(s) non bloquant(s)");
        R.Dsn.push_back(X);
        return R.Dsn.back();
    };
    // A DSN replaced by a new one of type "annule et remplace".
    auto Remplacer = [&](const TDsnDemo& Ancienne) {
        TDsnDemo& N = Dsn(Ancienne.Periode, Ancienne.EtabId, Ancienne.CttId, Ancienne.Nature, 120);
        N.Type = QStringLiteral("03");
        N.DsnLieeId = Ancienne.DsnId;
        return N;
    };
    for (const QString& P : Periodes) {
        const bool Ouvert = P == Ouverte;
        for (const TEtablissementDemo& E : D.Etablissements) {
            static const int EtatsMensuels[] = {10, 30, 60};
            const int Etat = !Ouvert ? 120 : Vitrine ? (E.Id == 1 ? 10 : 30) : EtatsMensuels[A.Entier(0, 2)];
            const TDsnDemo Mensuelle = Dsn(P, E.Id, 0, QStringLiteral("01"), Etat);
            if (!Ouvert && P == Premiere && E.Id == 1) {
                const TDsnDemo Seconde = Remplacer(Mensuelle);
                if (Vitrine)
                    Remplacer(Seconde);
            }
        }
    }
    for (const TContratDemo& C : R.Contrats)
        if (!C.Sortie.isEmpty() && C.Sortie >= Jour(Premiere, 1))
            Dsn(C.Sortie.left(6), C.EtabId, C.Id, QStringLiteral("07"), C.Sortie.left(6) == Ouverte ? 30 : 120);
    if (Vitrine) {
        // Every other state, on work-stoppage DSN of the present contracts.
        std::vector<const TContratDemo*> Presents;
        for (const TContratDemo& C : R.Contrats)
            if (Present(C, Ouverte))
                Presents.push_back(&C);
        const int Etats[] = {0, 20, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        int k = 0;
        for (int Etat : Presents.empty() ? std::vector<int>() : std::vector<int>(std::begin(Etats), std::end(Etats))) {
            const TContratDemo* C = Presents[static_cast<size_t>(k++) % Presents.size()];
            TEvenementDemo Ev{static_cast<int>(R.Evenements.size()) + 1, C->Id, Jour(Ouverte, 20)};
            R.Evenements.push_back(Ev);
            Dsn(Ouverte, C->EtabId, C->Id, QStringLiteral("04"), Etat).EvtsId = Ev.Id;
        }
    }

    // ---- Maintained reference values: every third contract, each month it is present
    for (const TContratDemo& C : R.Contrats) {
        if (C.Id % 3 != 0)
            continue;
        for (const QString& P : Periodes)
            if (Present(C, P))
                R.ValeursRef.push_back({1, P, C.Id, C.SalId, QStringLiteral("35"),
                                        QStringLiteral("Horaire hebdomadaire"), C.Entree, QString(), true});
    }

    // ---- Headcounts
    std::map<QString, int> ParAnnee; // "YYYY|etab" -> count in the year's last period
    for (const QString& P : Periodes) {
        std::vector<int> Nb(static_cast<size_t>(NbEtab) + 1, 0);
        for (const TContratDemo& C : R.Contrats)
            if (Present(C, P)) {
                ++Nb[static_cast<size_t>(C.EtabId)];
                ++Nb[0];
            }
        for (int e = 1; e <= NbEtab; ++e)
            R.EffectifsMensuels.push_back({e, P, Nb[static_cast<size_t>(e)]});
        for (int e = 0; e <= NbEtab; ++e)
            ParAnnee[P.left(4) + u'|' + QString::number(e)] = Nb[static_cast<size_t>(e)];
    }
    for (const auto& [Cle, Nb] : ParAnnee)
        R.EffectifsAnnuels.push_back({Cle.section(u'|', 1).toInt(), Cle.section(u'|', 0, 0), Nb});

    // ---- Progress counters, counted the way the console counts them
    QSet<int> Liees;
    for (const TDsnDemo& X : R.Dsn)
        Liees.insert(X.DsnLieeId);
    for (const QString& P : Periodes) {
        TAvancementDemo Av;
        Av.Periode = P;
        Av.EnCours = P == Ouverte;
        for (const TSuiviDemo& S : R.Suivis) {
            if (S.Periode != P)
                continue;
            ++Av.NbSal;
            ++Av.NbBulTotal;
            Av.NbBulCalc += S.Etat >= 4;
            Av.NbBulValid += !S.DateValidation.isEmpty();
            Av.NbBulVir += !S.DateVirement.isEmpty();
        }
        for (const TDsnDemo& X : R.Dsn) {
            if (X.Periode != P)
                continue;
            Av.NbDsnTotal += X.Type != u"03";
            Av.NbDsnAccepter += X.Etat == 120 && !Liees.contains(X.DsnId);
        }
        R.Avancement.push_back(Av);
    }
    return R;
}

std::vector<TAvancementDemo> AvancementSansPaie(const TDossierDemo& D, const std::vector<QString>& Periodes,
                                                const TOptionsDemo& Options)
{
    TAleaDemo A = TAleaDemo(Options.Graine).Derive(0x30000 + static_cast<std::uint64_t>(D.Index));
    std::vector<TAvancementDemo> R;
    const int NbEtab = static_cast<int>(D.Etablissements.size());
    for (const QString& P : Periodes) {
        TAvancementDemo Av;
        Av.Periode = P;
        Av.EnCours = P == Periodes.back();
        Av.NbSal = Av.NbBulTotal = A.Entier(1, Options.NbSalaries);
        Av.NbBulCalc = Av.EnCours ? Av.NbSal / 2 : Av.NbSal;
        Av.NbBulValid = Av.EnCours ? Av.NbSal / 4 : Av.NbSal;
        Av.NbBulVir = Av.EnCours ? 0 : Av.NbSal;
        Av.NbDsnTotal = NbEtab;
        Av.NbDsnAccepter = Av.EnCours ? 0 : NbEtab;
        R.push_back(Av);
    }
    return R;
}
