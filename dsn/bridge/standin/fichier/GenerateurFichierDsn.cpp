#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"

#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/fichier/StructureFichierDsn.h"
#include "dsn/tables/BaseDsn.h"

#include <QDate>
#include <QDir>
#include <QSaveFile>
#include <QSet>

namespace {

using TEntite = TAccesDonneesDsn::TEntite;

// The rows a block is written under, nearest first: where a rubric of
// another class finds its row.
struct TChaine
{
    const TEntiteNet* Ligne;
    const TChaine* Parent;
};

QString NomClasse(const TEntiteNet& E)
{
    return QString::fromLatin1(E.Classe().Nom);
}

QVariant Propriete(const TEntiteNet& E, QStringView Nom)
{
    const TProprieteProxyDsn* p = E.Classe().Trouver(Nom);
    return p ? E.Valeur(static_cast<std::size_t>(p - E.Classe().Proprietes.data())) : QVariant();
}

qint64 Id(const TEntiteNet& E, QStringView Propriete = u"Id")
{
    return ::Propriete(E, Propriete).value<qint64>();
}

EExceptionNet Erreur(const QString& Message)
{
    return EExceptionNet(QStringLiteral("System.InvalidOperationException"), Message);
}

// The text in ISO-8859-1: a character the code page lacks becomes its
// letters without accent, else "?"; a line break or a tab a blank.
QByteArray Latin1(const QString& Texte)
{
    bool simple = true;
    for (const QChar c : Texte)
        if (c.unicode() > 0xFF || c.unicode() < 0x20) {
            simple = false;
            break;
        }
    if (simple)
        return Texte.toLatin1();
    QByteArray octets;
    octets.reserve(Texte.size());
    for (const QChar c : Texte) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            octets += ' ';
        else if (u <= 0xFF)
            octets += static_cast<char>(u);
        else if (u == 0x0152)
            octets += "OE";
        else if (u == 0x0153)
            octets += "oe";
        else if (u == 0x2018 || u == 0x2019)
            octets += '\'';
        else if (u == 0x201C || u == 0x201D)
            octets += '"';
        else if (u == 0x2013 || u == 0x2014)
            octets += '-';
        else if (u == 0x20AC)
            octets += "EUR";
        else {
            const QString decompose = QString(c).normalized(QString::NormalizationForm_KD);
            QByteArray base;
            for (const QChar d : decompose)
                if (d.unicode() >= 0x20 && d.unicode() <= 0xFF)
                    base += static_cast<char>(d.unicode());
            octets += base.isEmpty() ? QByteArray("?") : base;
        }
    }
    return octets;
}

// One part of the file's name: letters, digits and "-" only.
QString PartieNom(const QString& Texte)
{
    QString partie;
    for (const QChar c : Texte)
        partie += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' ? c : QChar(u'_');
    return partie.isEmpty() ? QStringLiteral("_") : partie;
}

class TRedaction
{
public:
    TRedaction(TAccesDonneesDsn& Acces, const TEntiteNet& Dsn, bool EnvoiReel)
        : FAcces(Acces), FDsn(Dsn), FEnvoiReel(EnvoiReel)
    {
    }

    // The file's bytes.
    QByteArray Rediger()
    {
        Charger();
        const TChaine racine{nullptr, nullptr};
        Bloc(u"S10.G00.00", nullptr, racine);
        Bloc(u"S10.G00.01", nullptr, racine);
        if (const auto& contacts = Lignes(u"ContactDsn"); !contacts.empty())
            Bloc(u"S10.G00.02", contacts.front().get(), racine);
        const TChaine dsn{&FDsn, &racine};
        Bloc(u"S20.G00.05", &FDsn, racine);
        for (const TEntite& c : Lignes(u"ContactDsn"))
            Bloc(u"S20.G00.07", c.get(), dsn);
        for (const TEntite& d : Lignes(u"DeclarationDestinataire"))
            Bloc(u"S20.G00.08", d.get(), dsn);
        const TChaine entreprise{FEntreprise.get(), &dsn};
        Bloc(u"S21.G00.06", FEntreprise.get(), dsn);
        const TChaine etablissement{FEtablissement.get(), &entreprise};
        Bloc(u"S21.G00.11", FEtablissement.get(), entreprise);
        Etablissement(etablissement);
        for (const TEntiteNet* l : LieuxTravail())
            Bloc(u"S21.G00.85", l, dsn);
        for (const TEntite& b : Lignes(u"BeneficiaireHonoraire")) {
            const TChaine beneficiaire{b.get(), &dsn};
            Bloc(u"S89.G00.32", b.get(), dsn);
            for (const TEntiteNet* h : Sous(u"Honoraire", u"BeneficiaireHonoraireId", Id(*b)))
                Bloc(u"S89.G00.33", h, beneficiaire);
        }
        // S90 counts its own two lines.
        FLignes += 2;
        Bloc(u"S90.G00.90", nullptr, racine);
        return FTexte;
    }

private:
    void Charger()
    {
        const qint64 dsnId = Id(FDsn);
        const TTableDsn& tableDsn = *TablesBaseDsn::Table(u"Dsn");
        if (dsnId <= 0 || !FAcces.Recup(tableDsn, dsnId))
            throw Erreur(QStringLiteral("La DSN %1 n'est pas enregistrée : son fichier ne peut être généré.")
                             .arg(dsnId));
        const qint64 etablissementId = Id(FDsn, u"EtablissementId");
        FEtablissement = FAcces.Recup(*TablesBaseDsn::Table(u"Etablissement"), etablissementId);
        if (!FEtablissement)
            throw Erreur(QStringLiteral("L'établissement %1 de la DSN %2 n'existe pas : son fichier ne peut être "
                                        "généré.")
                             .arg(etablissementId)
                             .arg(dsnId));
        const QString mois = Propriete(FDsn, u"DateMois").toString();
        FEntreprise = Premier(Rattaches(u"Entreprise", u"EtablissementId", etablissementId));
        // The address in force in the month, the headcount of the month, the
        // company's figures of the year; else the latest known.
        TEntite adresse;
        for (const TEntite& a : Rattaches(u"EtablissementAdresse", u"EtablissementId", etablissementId))
            if (!adresse || Propriete(*a, u"DateDeb").toString() <= mois)
                adresse = a;
        TEntite periode;
        for (const TEntite& p : Rattaches(u"EtablissementPeriode", u"EtablissementId", etablissementId))
            if (!periode || Propriete(*periode, u"DateMois").toString().left(6) != mois.left(6))
                periode = p;
        TEntite millesime;
        if (FEntreprise)
            for (const TEntite& m : Rattaches(u"EntrepriseMillesime", u"EntrepriseId", Id(*FEntreprise)))
                if (!millesime || Propriete(*millesime, u"Millesime").toString() != mois.left(4))
                    millesime = m;
        FContexte = {FEtablissement, FEntreprise, adresse, periode, millesime};

        for (const TBlocFichierDsn& b : StructureFichierDsn::Blocs()) {
            const TTableDsn* t = b.Classe.isEmpty() ? nullptr : TablesBaseDsn::Table(b.Classe);
            if (!t || FLignesParClasse.contains(b.Classe) || b.Classe == u"Dsn" || b.Classe == u"Entreprise"
                || b.Classe == u"Etablissement")
                continue;
            // Work places and banks are the file's, not the DSN's.
            FLignesParClasse.insert(b.Classe, b.Classe == u"LieuTravail" ? FAcces.LirePar(*t, {})
                                                                          : FAcces.LireParDsn(*t, dsnId));
        }
        // The rows a rubric names without being written under them.
        FLignesParClasse.insert(QStringLiteral("DeclarationCaisse"),
                                FAcces.LireParDsn(*TablesBaseDsn::Table(u"DeclarationCaisse"), dsnId));
        FLignesParClasse.insert(QStringLiteral("Banque"), FAcces.LirePar(*TablesBaseDsn::Table(u"Banque"), {}));
        for (auto it = FLignesParClasse.cbegin(); it != FLignesParClasse.cend(); ++it)
            for (const TEntite& e : it.value())
                FParId[it.key()].insert(Id(*e), e.get());
    }

    std::vector<TEntite> Rattaches(QStringView Classe, QStringView Colonne, qint64 Valeur)
    {
        const TTableDsn& t = *TablesBaseDsn::Table(Classe);
        return FAcces.LirePar(t, {{t.Colonne(Colonne), QVariant::fromValue(Valeur)}});
    }

    static TEntite Premier(const std::vector<TEntite>& Lignes) { return Lignes.empty() ? nullptr : Lignes.front(); }

    const std::vector<TEntite>& Lignes(QStringView Classe) const
    {
        static const std::vector<TEntite> aucune;
        const auto it = FLignesParClasse.constFind(Classe.toString());
        return it == FLignesParClasse.cend() ? aucune : *it;
    }

    // The rows of Classe whose Propriete is Valeur, by id.
    QList<const TEntiteNet*> Sous(QStringView Classe, QStringView Propriete, qint64 Valeur)
    {
        const QString cle = Classe.toString() + u'.' + Propriete.toString();
        auto index = FIndex.find(cle);
        if (index == FIndex.end()) {
            index = FIndex.insert(cle, {});
            for (const TEntite& e : Lignes(Classe))
                (*index)[Id(*e, Propriete)].append(e.get());
        }
        return index->value(Valeur);
    }

    // The work places the declared contracts name, by id.
    QList<const TEntiteNet*> LieuxTravail()
    {
        QSet<qint64> nommes;
        for (const TEntite& c : Lignes(u"DeclarationContrat"))
            nommes.insert(Id(*c, u"LieuTravailId"));
        QList<const TEntiteNet*> lieux;
        for (const TEntite& l : Lignes(u"LieuTravail"))
            if (nommes.contains(Id(*l)))
                lieux.append(l.get());
        return lieux;
    }

    void Etablissement(const TChaine& Etab)
    {
        for (const TEntite& d : Lignes(u"DeclarationContratCaisse"))
            Bloc(u"S21.G00.15", d.get(), Etab);
        for (const TEntite& v : Lignes(u"VersementOps")) {
            const TChaine versement{v.get(), &Etab};
            Bloc(u"S21.G00.20", v.get(), Etab);
            for (const TEntiteNet* c : Sous(u"ComposantVersement", u"VersementOpsId", Id(*v)))
                Bloc(u"S21.G00.55", c, versement);
        }
        for (const TEntite& b : Lignes(u"BordereauCotisation")) {
            const TChaine bordereau{b.get(), &Etab};
            Bloc(u"S21.G00.22", b.get(), Etab);
            for (const TEntiteNet* c : Sous(u"CotisationAgregee", u"BordereauCotisationId", Id(*b)))
                Bloc(u"S21.G00.23", c, bordereau);
        }
        for (const TEntite& s : Lignes(u"DeclarationSalarie"))
            Salarie(*s, Etab);
        for (const TEntite& a : Lignes(u"AssujettissementFiscal"))
            Bloc(u"S21.G00.44", a.get(), Etab);
        for (const TEntite& c : Lignes(u"CotisationEtablissement"))
            Bloc(u"S21.G00.82", c.get(), Etab);
    }

    void Salarie(const TEntiteNet& S, const TChaine& Etab)
    {
        const TChaine salarie{&S, &Etab};
        const qint64 salarieId = Id(S, u"SalarieId");
        const QList<const TEntiteNet*> contrats = Sous(u"DeclarationContrat", u"SalarieId", salarieId);
        Bloc(u"S21.G00.30", &S, Etab);
        for (const TEntiteNet* m : Sous(u"DeclarationModifSalarie", u"SalarieId", salarieId))
            Bloc(u"S21.G00.31", m, salarie);
        for (const TEntiteNet* c : contrats)
            for (const TEntiteNet* p : Sous(u"Penibilite", u"DeclarationContratId", Id(*c)))
                Bloc(u"S21.G00.34", p, salarie);
        for (qsizetype i = 0; i < contrats.size(); ++i)
            Contrat(*contrats[i], i == 0, salarie);
        for (const TEntiteNet* c : contrats) {
            // A payment is written under its employee, its contract's values
            // within reach.
            const TChaine contrat{c, &salarie};
            for (const TEntiteNet* v : Sous(u"Versement", u"ContratId", Id(*c, u"ContratId")))
                Versement(*v, contrat);
        }
        for (const TEntiteNet* c : contrats)
            for (const TEntiteNet* a : Sous(u"Anciennete", u"DeclarationContratId", Id(*c)))
                Bloc(u"S21.G00.86", a, salarie);
    }

    // Premier: the employee's first contract, which carries the stoppages.
    void Contrat(const TEntiteNet& C, bool Premier, const TChaine& Salarie)
    {
        const TChaine contrat{&C, &Salarie};
        const qint64 contratId = Id(C, u"ContratId");
        Bloc(u"S21.G00.40", &C, Salarie);
        if (Premier)
            for (const TEntiteNet* a : Sous(u"DeclarationArretTravail", u"SalarieId", Id(*Salarie.Ligne, u"SalarieId"))) {
                const TChaine arret{a, &contrat};
                Bloc(u"S21.G00.60", a, contrat);
                for (const TEntiteNet* t : Sous(u"TempsPartielThera", u"DeclarationArretTravailId", Id(*a)))
                    Bloc(u"S21.G00.66", t, arret);
            }
        if (!Propriete(C, u"DateFin").toString().isEmpty()) {
            const TChaine fin{&C, &contrat};
            Bloc(u"S21.G00.62", &C, contrat);
            for (const TEntiteNet* p : Sous(u"Preavis", u"ContratId", contratId))
                Bloc(u"S21.G00.63", p, fin);
        }
        for (const TEntiteNet* s : Sous(u"DeclarationSuspensionTravail", u"ContratId", contratId))
            Bloc(u"S21.G00.65", s, contrat);
        for (const TEntiteNet* a : Sous(u"AffiliationPrev", u"DeclarationContratId", Id(C)))
            Bloc(u"S21.G00.70", a, contrat);
    }

    void Versement(const TEntiteNet& V, const TChaine& Contrat)
    {
        const TChaine versement{&V, &Contrat};
        const qint64 id = Id(V);
        Bloc(u"S21.G00.50", &V, Contrat);
        for (const TEntiteNet* r : Sous(u"Remuneration", u"VersementId", id)) {
            const TChaine remuneration{r, &versement};
            Bloc(u"S21.G00.51", r, versement);
            for (const TEntiteNet* a : Sous(u"Activite", u"RemunerationId", Id(*r)))
                Bloc(u"S21.G00.53", a, remuneration);
        }
        const std::pair<const char16_t*, const char16_t*> simples[] = {
            {u"S21.G00.52", u"Prime"},
            {u"S21.G00.54", u"RevenuBrut"},
            {u"S21.G00.56", u"RegularisationPas"},
            {u"S21.G00.58", u"EltRevenuNet"},
        };
        for (const auto& [code, classe] : simples)
            for (const TEntiteNet* l : Sous(classe, u"VersementId", id))
                Bloc(code, l, versement);
        for (const TEntiteNet* b : Sous(u"BaseAssujettie", u"VersementId", id)) {
            const TChaine base{b, &versement};
            Bloc(u"S21.G00.78", b, versement);
            for (const TEntiteNet* c : Sous(u"CpltBaseAssujettie", u"BaseAssujettieId", Id(*b)))
                Bloc(u"S21.G00.79", c, base);
            for (const TEntiteNet* c : Sous(u"CotisationProportionnelle", u"BaseAssujettieId", Id(*b)))
                Bloc(u"S21.G00.81", c, base);
        }
    }

    // Writes the block of that code for the row (none for the sending's own
    // blocks) under Parent.
    void Bloc(QStringView Code, const TEntiteNet* Ligne, const TChaine& Parent)
    {
        const TBlocFichierDsn& bloc = *StructureFichierDsn::Bloc(Code);
        const TChaine chaine{Ligne, &Parent};
        bool premiere = true;
        for (const TRubriqueFichierDsn& r : bloc.Rubriques) {
            const QString valeur = Valeur(r, chaine);
            if (valeur.isEmpty() && !premiere)
                continue;
            premiere = false;
            FTexte += r.Code.toLatin1();
            FTexte += ",'";
            FTexte += Latin1(valeur);
            FTexte += "'\r\n";
            ++FLignes;
        }
    }

    QString Valeur(const TRubriqueFichierDsn& R, const TChaine& Chaine)
    {
        switch (R.Source) {
        case TSourceRubriqueDsn::Constante: return R.Constante;
        case TSourceRubriqueDsn::EnvoiReel: return FEnvoiReel ? QStringLiteral("02") : QStringLiteral("01");
        case TSourceRubriqueDsn::NombreLignes: return QString::number(FLignes);
        case TSourceRubriqueDsn::NombreDeclarations: return QStringLiteral("1");
        case TSourceRubriqueDsn::DateConstitution: {
            const QString constitution = Propriete(FDsn, u"DateConst").toString();
            return StructureFichierDsn::Forme(
                R, constitution.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) : constitution);
        }
        case TSourceRubriqueDsn::Propriete: break;
        }
        const TEntiteNet* ligne = R.Classe.isEmpty() ? Chaine.Ligne : Trouver(R.Classe, Chaine);
        if (!ligne)
            return {};
        return StructureFichierDsn::Forme(R, ligne->Valeur(R.Indice));
    }

    // The row of Classe for a block: one it is written under, one of the
    // DSN's establishment, or one that a row of the chain names by its id
    // (directly or through a row it names).
    const TEntiteNet* Trouver(const QString& Classe, const TChaine& Chaine) const
    {
        for (const TChaine* c = &Chaine; c; c = c->Parent)
            if (c->Ligne && NomClasse(*c->Ligne) == Classe)
                return c->Ligne;
        for (const TEntite& e : FContexte)
            if (e && NomClasse(*e) == Classe)
                return e.get();
        for (const TChaine* c = &Chaine; c; c = c->Parent)
            if (c->Ligne)
                if (const TEntiteNet* e = Nomme(*c->Ligne, Classe, 2))
                    return e;
        return nullptr;
    }

    const TEntiteNet* Nomme(const TEntiteNet& Ligne, const QString& Classe, int Profondeur) const
    {
        const QString reference = Classe + QStringLiteral("Id");
        if (Ligne.Classe().Trouver(reference))
            return FParId.value(Classe).value(Id(Ligne, reference));
        if (Profondeur <= 1)
            return nullptr;
        for (const TProprieteProxyDsn& p : Ligne.Classe().Proprietes) {
            const QString nom = p.Nom();
            if (p.Type != TTypePontDsn::Int64 || !nom.endsWith(u"Id") || nom == u"Id")
                continue;
            const auto lignes = FParId.constFind(nom.chopped(2));
            if (lignes == FParId.cend())
                continue;
            if (const TEntiteNet* intermediaire = lignes->value(Id(Ligne, nom)))
                if (const TEntiteNet* e = Nomme(*intermediaire, Classe, Profondeur - 1))
                    return e;
        }
        return nullptr;
    }

    TAccesDonneesDsn& FAcces;
    const TEntiteNet& FDsn;
    const bool FEnvoiReel;
    TEntite FEtablissement;
    TEntite FEntreprise;
    std::vector<TEntite> FContexte;
    QHash<QString, std::vector<TEntite>> FLignesParClasse;
    QHash<QString, QHash<qint64, const TEntiteNet*>> FParId;
    QHash<QString, QHash<qint64, QList<const TEntiteNet*>>> FIndex;
    QByteArray FTexte;
    int FLignes = 0;
};

} // namespace

QString TGenerateurFichierDsn::Generer(const TEntiteNet& Dsn, const QString& Repertoire, bool EnvoiReel)
{
    if (QLatin1StringView(Dsn.Classe().Nom) != QLatin1StringView("Dsn"))
        throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                            QStringLiteral("GenererDsn attend une DSN, pas un objet %1.").arg(Dsn.NomTypeNet()));
    if (Repertoire.trimmed().isEmpty())
        throw Erreur(QStringLiteral("Aucun dossier de sortie n'est donné pour le fichier DSN."));
    if (Repertoire.contains(u';'))
        throw Erreur(QStringLiteral("Le dossier de sortie « %1 » contient un point-virgule : choisissez-en un autre.")
                         .arg(Repertoire));
    const QByteArray texte = TRedaction(FAcces, Dsn, EnvoiReel).Rediger();

    TEntite etablissement =
        FAcces.Recup(*TablesBaseDsn::Table(u"Etablissement"), Id(Dsn, u"EtablissementId"));
    const QString nom = QStringList{PartieNom(etablissement ? Propriete(*etablissement, u"Code").toString() : QString()),
                                    PartieNom(Propriete(Dsn, u"DateMois").toString().left(6)),
                                    PartieNom(Propriete(Dsn, u"Nature").toString()),
                                    QStringLiteral("%1").arg(Propriete(Dsn, u"Fraction").toInt(), 2, 10, QLatin1Char('0')),
                                    QString::number(Id(Dsn))}
                            .join(u'_')
        + QStringLiteral(".dsn");
    const QDir dossier(Repertoire);
    if (!dossier.exists() && !QDir().mkpath(Repertoire))
        throw EExceptionNet(QStringLiteral("System.IO.IOException"),
                            QStringLiteral("Le dossier de sortie « %1 » ne peut être créé.").arg(Repertoire));
    const QString chemin = dossier.absoluteFilePath(nom);
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(texte) != texte.size() || !fichier.commit())
        throw EExceptionNet(QStringLiteral("System.IO.IOException"),
                            QStringLiteral("Le fichier DSN « %1 » ne peut être écrit : %2")
                                .arg(QDir::toNativeSeparators(chemin), fichier.errorString()));
    return chemin;
}
