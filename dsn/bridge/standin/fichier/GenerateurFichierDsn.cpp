/*
 * Turns a stored declaration into the lines of a DSN file. The rows are loaded first and indexed
 * by class and id, then written as a tree of TBlocControle in the file's order. A rubric's value
 * may come from the block's own row, from a row above it in a chain, from the establishment's
 * context or through an id. The slip totals and the line count are worked out after the blocks
 * they depend on. The tree is then either saved as text, or handed back for the control with
 * unreadable dates kept as stored.
 */
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"

#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/donnees/LignesDsn.h"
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
    // Null at the root and for a block without a row of its own; the searches step over it.
    const TEntiteNet* Ligne;
    // Borrowed: the links live in the callers' stack frames, so a chain must not be kept once the
    // call that built it returns.
    const TChaine* Parent;
};

QString NomClasse(const TEntiteNet& E)
{
    return QString::fromLatin1(E.Classe().Nom);
}

// Trouver gives an address in the class's property table, and the distance from its start is the
// index Valeur takes. An unknown name gives an invalid QVariant, which the callers read as an
// empty text or 0.
QVariant Propriete(const TEntiteNet& E, QStringView Nom)
{
    const TProprieteProxyDsn* p = E.Classe().Trouver(Nom);
    return p ? E.Valeur(static_cast<std::size_t>(p - E.Classe().Proprietes.data())) : QVariant();
}

qint64 Id(const TEntiteNet& E, QStringView Propriete = u"Id")
{
    // The parameter hides the function of the same name, hence the scope operator. A missing
    // property gives 0, which the code takes as no record.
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
    // A text within 0x20 to 0xFF converts one character to one byte; a single character outside
    // that range sends the whole text through the loop below.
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
            // The decomposition parts a letter from its accents: U+010D gives "c" and the
            // combining caron U+030C, and the filter keeps the "c". A Greek letter leaves nothing
            // in range and becomes "?".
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
    // "A/12 é" gives "A_12__": the slash, the blank and the accented letter each become "_". An
    // empty text gives "_", so the file's name keeps its number of parts.
    QString partie;
    for (const QChar c : Texte)
        partie += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' ? c : QChar(u'_');
    return partie.isEmpty() ? QStringLiteral("_") : partie;
}

// Writes one declaration, once. Charger fills the rows and indexes, the methods named after a part
// of the file add its blocks and those under it, and Bloc is the step that decides whether a block
// exists. What the blocks leave behind for later ones (work places named, contributions written,
// line count) is held in fields, so the order of the calls matters.
class TRedaction
{
public:
    TRedaction(TAccesDonneesDsn& Acces, const TEntiteNet& Dsn, bool EnvoiReel, bool TelQueStocke)
        : FAcces(Acces), FDsn(Dsn), FEnvoiReel(EnvoiReel), FTelQueStocke(TelQueStocke)
    {
    }

    // The blocks of the file, as they are written.
    TDsnEcrite Rediger()
    {
        // Comes first: it throws when the DSN or its establishment is not stored, and it sets
        // FSiege, which is dereferenced below.
        Charger();
        const TChaine racine{nullptr, nullptr};
        FEcrite.Racine.Bloc = QStringLiteral("S10.G00.00");
        // With no row in the chain, a rubric that asks for a class finds it among the rows of
        // FContexte.
        Remplir(FEcrite.Racine, *StructureFichierDsn::Bloc(u"S10.G00.00"), racine);
        TBlocControle& envoi = FEcrite.Racine;
        // The sender is the company, at its head office.
        const TChaine siege{FSiege.get(), &racine};
        const TChaine adresseSiege{FAdresseSiege.get(), &siege};
        // The block has no row of its own, so the head office's id is passed as the record its
        // findings are about.
        Bloc(u"S10.G00.01", nullptr, adresseSiege, envoi, Id(*FSiege));
        // The first contact stands for the sending; the whole list is written again under the
        // declaration.
        if (const auto& contacts = Lignes(u"ContactDsn"); !contacts.empty())
            Bloc(u"S10.G00.02", contacts.front().get(), racine, envoi);
        // The pointer aims into envoi.Enfants, which may move when a block is added to it: the
        // declaration is filled before S90 is appended.
        if (TBlocControle* declaration = Bloc(u"S20.G00.05", &FDsn, racine, envoi))
            Declaration(*declaration);
        // Waits for the whole declaration, as it needs to know which individual contributions were
        // written.
        TotauxBordereaux(FEcrite.Racine);
        // S90 counts every line, its own two included.
        FLignes = 2;
        // Comes after the slip totals, since a total is a line too. A tree of 118 values gives 2 +
        // 118 = 120, the number S90 then writes.
        Compter(FEcrite.Racine);
        Bloc(u"S90.G00.90", nullptr, racine, envoi);
        // Moves the result out, so Rediger cannot be called twice on the same object.
        return std::move(FEcrite);
    }

private:
    void Declaration(TBlocControle& Declaration)
    {
        const TChaine racine{nullptr, nullptr};
        const TChaine dsn{&FDsn, &racine};
        for (const TEntite& c : Lignes(u"ContactDsn"))
            Bloc(u"S20.G00.07", c.get(), dsn, Declaration);
        for (const TEntite& d : Lignes(u"DeclarationDestinataire"))
            Bloc(u"S20.G00.08", d.get(), dsn, Declaration);
        // The company's block: its SIREN, and its head office's NIC,
        // activity and address, whatever establishment declares.
        const TChaine siege{FSiege.get(), &dsn};
        // In this chain, a rubric that asks for the establishment or its address meets the head
        // office's rows before the search reaches those of the declaring establishment in
        // FContexte.
        const TChaine adresseSiege{FAdresseSiege.get(), &siege};
        // FEntreprise may be null; the block is then filled from the chain and the context, with 0
        // as its record.
        if (TBlocControle* entreprise = Bloc(u"S21.G00.06", FEntreprise.get(), adresseSiege, Declaration)) {
            // From here down the head office is left out of the chain, and the establishment found
            // is the one that declares.
            const TChaine chaineEntreprise{FEntreprise.get(), &dsn};
            const TChaine etablissement{FEtablissement.get(), &chaineEntreprise};
            if (TBlocControle* etab = Bloc(u"S21.G00.11", FEtablissement.get(), chaineEntreprise, *entreprise))
                Etablissement(etablissement, *etab);
        }
        // Must follow the employees: Contrat notes the work places as it writes the contracts, and
        // none would be known earlier.
        for (const TEntiteNet* l : LieuxTravail())
            Bloc(u"S21.G00.85", l, dsn, Declaration);
        for (const TEntite& b : Lignes(u"BeneficiaireHonoraire")) {
            const TChaine beneficiaire{b.get(), &dsn};
            // The fees are sought when their beneficiary's block was written; left out, it takes
            // them with it.
            if (TBlocControle* bloc = Bloc(u"S89.G00.32", b.get(), dsn, Declaration))
                for (const TEntiteNet* h : Sous(u"Honoraire", u"BeneficiaireHonoraireId", Id(*b)))
                    Bloc(BlocHonoraire(*h), h, beneficiaire, *bloc);
        }
    }

    // A fee's block is its type's (33 benefits in kind, 35 allowances, 43
    // remunerations); a fee of no known type is a benefit in kind.
    static QString BlocHonoraire(const TEntiteNet& Honoraire)
    {
        const QString type = Propriete(Honoraire, u"TypeHonoraire").toString().trimmed();
        return type == u"35" || type == u"43" ? QStringLiteral("S89.G00.") + type : QStringLiteral("S89.G00.33");
    }

    // A slip's total: the individual contributions declared that name its
    // contract link when some do, else its aggregated contributions; so a
    // slip whose aggregated contributions miss what its employees pay is
    // off its total in the file as in the stored declaration.
    void TotauxBordereaux(TBlocControle& Bloc)
    {
        // The tree is searched from the root, because the slips sit several levels down, under
        // their establishment.
        if (Bloc.Bloc == u"S21.G00.22") {
            const TEntiteNet* bordereau = FParId.value(QStringLiteral("BordereauCotisation")).value(Bloc.CibleId);
            // 0 when the slip has no known row or names no link; the loop below then matches
            // nothing and the aggregated contributions are used.
            const qint64 lien = bordereau ? Id(*bordereau, u"DeclarationContratCaisseId") : 0;
            // Summed in whole cents, each amount rounded by itself, to avoid the drift of added
            // doubles: 10.10 and 20.20 make 1010 + 2020 = 3030, handed to Forme as 30.3.
            qint64 centimes = 0;
            bool individuelles = false;
            // FCotisationsEcrites keeps out a contribution whose S21.G00.81 block was not written,
            // so that the total agrees with what the file shows.
            for (const TEntite& c : Lignes(u"CotisationProportionnelle"))
                if (lien != 0 && Id(*c, u"DeclarationContratCaisseId") == lien
                    && FCotisationsEcrites.contains(Id(*c))) {
                    centimes += qRound64(Propriete(*c, u"CotMontant").toDouble() * 100);
                    individuelles = true;
                }
            // The amounts are read back from the child blocks rather than from the rows, so a
            // contribution left out of the file does not count. A slip with no children gets a
            // total of 0.
            if (!individuelles)
                for (const TBlocControle& a : Bloc.Enfants)
                    centimes += qRound64(a.Valeur(QStringLiteral("S21.G00.23.005")).toDouble() * 100);
            const TRubriqueFichierDsn& total = *StructureFichierDsn::Rubrique(u"S21.G00.22.005");
            // Inserted straight into the values: the rubric had none when the block was filled,
            // and the map puts it in its place by code.
            Bloc.Valeurs.insert(total.Code, StructureFichierDsn::Forme(total, centimes / 100.0));
        }
        for (TBlocControle& e : Bloc.Enfants)
            TotauxBordereaux(e);
    }

    void Charger()
    {
        const qint64 dsnId = Id(FDsn);
        const TTableDsn& tableDsn = *TablesBaseDsn::Table(u"Dsn");
        // The row read back is dropped: the call proves that the DSN is stored, while the values
        // written come from the object the caller gave.
        if (dsnId <= 0 || !FAcces.Recup(tableDsn, dsnId))
            throw Erreur(QStringLiteral("La DSN %1 n'est pas enregistrée : son fichier ne peut être généré.")
                             .arg(dsnId));
        const qint64 etablissementId = Id(FDsn, u"EtablissementId");
        const TTableDsn& tableEtablissement = *TablesBaseDsn::Table(u"Etablissement");
        FEtablissement = FAcces.Recup(tableEtablissement, etablissementId);
        if (!FEtablissement)
            throw Erreur(QStringLiteral("L'établissement %1 de la DSN %2 n'existe pas : son fichier ne peut être "
                                        "généré.")
                             .arg(etablissementId)
                             .arg(dsnId));
        // Its first 6 characters are compared as the month and its first 4 as the year.
        const QString mois = Propriete(FDsn, u"DateMois").toString();
        // The client file's company: the one whose head office declares,
        // else the file's first; a secondary establishment declares under
        // it too.
        FEntreprise = Premier(Rattaches(u"Entreprise", u"EtablissementId", etablissementId));
        if (!FEntreprise)
            FEntreprise = Premier(FAcces.LirePar(*TablesBaseDsn::Table(u"Entreprise"), {}));
        FSiege = FEntreprise ? FAcces.Recup(tableEtablissement, Id(*FEntreprise, u"EtablissementId")) : nullptr;
        // Without a company, or when its head office is not found, the declaring establishment
        // stands in, so FSiege is not null from here on.
        if (!FSiege)
            FSiege = FEtablissement;
        // The address in force in the month, the headcount of the month, the
        // company's figures of the year; else the latest known.
        const TEntite adresse = Adresse(etablissementId, mois);
        FAdresseSiege = Id(*FSiege) == etablissementId ? adresse : Adresse(Id(*FSiege), mois);
        TEntite periode;
        // A row replaces the choice until one matches the month, which then stays: for 202403
        // among 202401, 202403 and 202404, the second is kept. With no match, the last row read
        // remains.
        for (const TEntite& p : Rattaches(u"EtablissementPeriode", u"EtablissementId", etablissementId))
            if (!periode || Propriete(*periode, u"DateMois").toString().left(6) != mois.left(6))
                periode = p;
        TEntite millesime;
        // The same choice as for the periods, on the year.
        if (FEntreprise)
            for (const TEntite& m : Rattaches(u"EntrepriseMillesime", u"EntrepriseId", Id(*FEntreprise)))
                if (!millesime || Propriete(*millesime, u"Millesime").toString() != mois.left(4))
                    millesime = m;
        // Some of these may be null; Trouver tests them before reading their class.
        FContexte = {FEtablissement, FEntreprise, adresse, periode, millesime};

        for (const TBlocFichierDsn& b : StructureFichierDsn::Blocs()) {
            const TTableDsn* t = b.Classe.isEmpty() ? nullptr : TablesBaseDsn::Table(b.Classe);
            // Several blocks may draw on the same class, whose rows are read once. The three
            // classes named here are already held in fields of their own.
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
        // Done once the lists are complete: the index holds bare pointers, and the rows stay alive
        // through FLignesParClasse, which is not changed afterwards.
        for (auto it = FLignesParClasse.cbegin(); it != FLignesParClasse.cend(); ++it)
            for (const TEntite& e : it.value())
                FParId[it.key()].insert(Id(*e), e.get());
    }

    // The establishment's address in force in the month, else its latest.
    TEntite Adresse(qint64 EtablissementId, const QString& Mois)
    {
        TEntite adresse;
        // The dates are compared as texts, which needs them stored year first. Among the rows
        // begun by the month, the last one read wins: with starts 20200101 and 20230601 and the
        // month 20240301, the second is kept.
        for (const TEntite& a : Rattaches(u"EtablissementAdresse", u"EtablissementId", EtablissementId))
            if (!adresse || Propriete(*a, u"DateDeb").toString() <= Mois)
                adresse = a;
        return adresse;
    }

    std::vector<TEntite> Rattaches(QStringView Classe, QStringView Colonne, qint64 Valeur)
    {
        const TTableDsn& t = *TablesBaseDsn::Table(Classe);
        return FAcces.LirePar(t, {{t.Colonne(Colonne), QVariant::fromValue(Valeur)}});
    }

    static TEntite Premier(const std::vector<TEntite>& Lignes) { return Lignes.empty() ? nullptr : Lignes.front(); }

    const std::vector<TEntite>& Lignes(QStringView Classe) const
    {
        // Static, as the method returns a reference: a class that was not loaded needs an empty
        // list that outlives the call.
        static const std::vector<TEntite> aucune;
        const auto it = FLignesParClasse.constFind(Classe.toString());
        return it == FLignesParClasse.cend() ? aucune : *it;
    }

    // The rows of Classe whose Propriete is Valeur, by id.
    QList<const TEntiteNet*> Sous(QStringView Classe, QStringView Propriete, qint64 Valeur)
    {
        // The index of a class by one property is built on the first request, under a key such as
        // "Penibilite.DeclarationContratId". Later calls are lookups, which spares a scan of the
        // class's rows for each employee or contract.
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
    QList<const TEntiteNet*> LieuxTravail() const
    {
        QList<const TEntiteNet*> lieux;
        // Goes through the loaded rows and not the ids noted, so a place named by several
        // contracts is listed once, in the order of the rows.
        for (const TEntite& l : Lignes(u"LieuTravail"))
            if (FLieuxNommes.contains(Id(*l)))
                lieux.append(l.get());
        return lieux;
    }

    void Etablissement(const TChaine& Etab, TBlocControle& Bloc)
    {
        for (const TEntite& d : Lignes(u"DeclarationContratCaisse")) {
            const TChaine lien{d.get(), &Etab};
            // The parameter Bloc hides the method, hence "this->" throughout this method. As
            // elsewhere, the blocks under a row are written when its own block was.
            if (TBlocControle* b = this->Bloc(u"S21.G00.15", d.get(), Etab, Bloc))
                for (const TEntiteNet* c : Sous(u"ChangementAdhesion", u"DeclarationContratCaisseId", Id(*d)))
                    this->Bloc(u"S21.G00.16", c, lien, *b);
        }
        for (const TEntite& v : Lignes(u"VersementOps")) {
            const TChaine versement{v.get(), &Etab};
            if (TBlocControle* b = this->Bloc(u"S21.G00.20", v.get(), Etab, Bloc))
                for (const TEntiteNet* c : Sous(u"ComposantVersement", u"VersementOpsId", Id(*v)))
                    this->Bloc(u"S21.G00.55", c, versement, *b);
        }
        for (const TEntite& b : Lignes(u"BordereauCotisation")) {
            const TChaine bordereau{b.get(), &Etab};
            if (TBlocControle* bloc = this->Bloc(u"S21.G00.22", b.get(), Etab, Bloc))
                for (const TEntiteNet* c : Sous(u"CotisationAgregee", u"BordereauCotisationId", Id(*b)))
                    this->Bloc(u"S21.G00.23", c, bordereau, *bloc);
        }
        // The employees come here because the blocks under an establishment are written in rising
        // order of their codes.
        for (const TEntite& s : Lignes(u"DeclarationSalarie"))
            Salarie(*s, Etab, Bloc);
        for (const TEntite& a : Lignes(u"AffectationFiscale"))
            this->Bloc(u"S21.G00.42", a.get(), Etab, Bloc);
        for (const TEntite& a : Lignes(u"AssujettissementFiscal"))
            this->Bloc(u"S21.G00.44", a.get(), Etab, Bloc);
        for (const TEntite& c : Lignes(u"CotisationEtablissement"))
            this->Bloc(u"S21.G00.82", c.get(), Etab, Bloc);
    }

    void Salarie(const TEntiteNet& S, const TChaine& Etab, TBlocControle& Parent)
    {
        const TChaine salarie{&S, &Etab};
        const qint64 salarieId = Id(S, u"SalarieId");
        // Contracts are joined to the employee by SalarieId, the property both rows carry, and not
        // by the id of the DeclarationSalarie row.
        const QList<const TEntiteNet*> tous = Sous(u"DeclarationContrat", u"SalarieId", salarieId);
        QList<const TEntiteNet*> contrats;
        // Filtered once, so that the loops below agree on which contracts are declared, and on
        // which one is the first.
        for (const TEntiteNet* c : tous)
            if (LignesDsn::Declaree(*c))
                contrats.append(c);
        // An employee whose every contract is left out is not declared.
        if (!tous.isEmpty() && contrats.isEmpty())
            return;
        TBlocControle* bloc = Bloc(u"S21.G00.30", &S, Etab, Parent);
        if (!bloc)
            return;
        for (const TEntiteNet* m : Sous(u"DeclarationModifSalarie", u"SalarieId", salarieId))
            Bloc(u"S21.G00.31", m, salarie, *bloc);
        // The contracts are gone through again for each kind of block, rather than once with
        // everything under them, so that .34, .40, .50 and .86 follow one another in that order
        // under the employee.
        for (const TEntiteNet* c : contrats)
            for (const TEntiteNet* p : Sous(u"Penibilite", u"DeclarationContratId", Id(*c)))
                Bloc(u"S21.G00.34", p, salarie, *bloc);
        for (qsizetype i = 0; i < contrats.size(); ++i)
            Contrat(*contrats[i], i == 0, salarie, *bloc);
        for (const TEntiteNet* c : contrats) {
            // A payment is written under its employee, its contract's values
            // within reach.
            const TChaine contrat{c, &salarie};
            // A payment is joined by the contract's ContratId, whereas hardships and seniorities
            // are joined by the id of the declared contract's row.
            for (const TEntiteNet* v : Sous(u"Versement", u"ContratId", Id(*c, u"ContratId")))
                Versement(*v, contrat, *bloc);
        }
        for (const TEntiteNet* c : contrats)
            for (const TEntiteNet* a : Sous(u"Anciennete", u"DeclarationContratId", Id(*c)))
                Bloc(u"S21.G00.86", a, salarie, *bloc);
    }

    // Premier: the employee's first declared contract, which carries the
    // stoppages.
    void Contrat(const TEntiteNet& C, bool Premier, const TChaine& Salarie, TBlocControle& Parent)
    {
        const TChaine contrat{&C, &Salarie};
        const qint64 contratId = Id(C, u"ContratId");
        TBlocControle* bloc = Bloc(u"S21.G00.40", &C, Salarie, Parent);
        if (!bloc)
            return;
        // Noted after the block is written, so a work place named by an omitted contract alone
        // gets no S21.G00.85.
        FLieuxNommes.insert(Id(C, u"LieuTravailId"));
        Modifications(C, *bloc);
        // Stoppages are joined to the employee, not to a contract; written under each contract,
        // they would be repeated.
        if (Premier)
            for (const TEntiteNet* a : Sous(u"DeclarationArretTravail", u"SalarieId", Id(*Salarie.Ligne, u"SalarieId"))) {
                const TChaine arret{a, &contrat};
                if (TBlocControle* b = Bloc(u"S21.G00.60", a, contrat, *bloc))
                    for (const TEntiteNet* t : Sous(u"TempsPartielThera", u"DeclarationArretTravailId", Id(*a)))
                        Bloc(u"S21.G00.66", t, arret, *b);
            }
        // An empty end date means no end-of-contract block. Otherwise S21.G00.62 is filled from
        // the contract's own row, which is why C stands twice in the chain.
        if (!Propriete(C, u"DateFin").toString().isEmpty()) {
            const TChaine fin{&C, &contrat};
            if (TBlocControle* b = Bloc(u"S21.G00.62", &C, contrat, *bloc))
                for (const TEntiteNet* p : Sous(u"Preavis", u"ContratId", contratId))
                    Bloc(u"S21.G00.63", p, fin, *b);
        }
        for (const TEntiteNet* s : Sous(u"DeclarationSuspensionTravail", u"ContratId", contratId))
            Bloc(u"S21.G00.65", s, contrat, *bloc);
        // Gone through twice, so that the S21.G00.70 blocks come before the S21.G00.71 ones
        // whatever the order of the rows.
        const QList<const TEntiteNet*> affiliations = Sous(u"AffiliationPrev", u"DeclarationContratId", Id(C));
        for (const TEntiteNet* a : affiliations)
            if (!RetraiteComplementaire(*a))
                Bloc(u"S21.G00.70", a, contrat, *bloc);
        // A finding on the link's reference is about the link, as the
        // declaration window resolves S21.G00.71.003. The wrongful
        // affiliations that hang from these are not written: the reader
        // takes S21.G00.72 and .73 under a provident affiliation only.
        for (const TEntiteNet* a : affiliations)
            if (RetraiteComplementaire(*a))
                if (TBlocControle* b = Bloc(u"S21.G00.71", a, contrat, *bloc))
                    b->Cibles.insert(QStringLiteral("S21.G00.71.003"), Id(*a, u"DeclarationContratCaisseId"));
    }

    // An affiliation whose contract link leads to an AGIRC-ARRCO body.
    bool RetraiteComplementaire(const TEntiteNet& Affiliation) const
    {
        // Both lookups give null for an unknown id; the result is then false and the affiliation
        // is written as S21.G00.70.
        const TEntiteNet* lien = FParId.value(QStringLiteral("DeclarationContratCaisse"))
                                     .value(Id(Affiliation, u"DeclarationContratCaisseId"));
        const TEntiteNet* organisme =
            lien ? FParId.value(QStringLiteral("DeclarationCaisse")).value(Id(*lien, u"DeclarationCaisseId")) : nullptr;
        return organisme && Propriete(*organisme, u"TypeCaisse").toString().trimmed().toInt() == 1;
    }

    // The contract's changes: its histories ("YYYYMMDD=value;...") by date,
    // one block per date holding the rubrics changed then; a work place is
    // written as its identifier, as in the contract's own block.
    void Modifications(const TEntiteNet& C, TBlocControle& Contrat)
    {
        // Both maps sort their keys: the blocks come out by rising date and their rubrics by
        // rising code. Histories "20240105=10;20240120=12" and "20240105=35" give two blocks, the
        // first with two rubrics and the second with one.
        QMap<QString, QMap<QString, QString>> parDate;
        for (const TEntiteNet* h : Sous(u"ListeDeclarationModifContrat", u"DeclarationContratId", Id(C))) {
            const QString rubrique = Propriete(*h, u"Rubrique").toString().trimmed();
            // The prefix has 11 characters and the number 3, hence 14. Rubric 001 is refused
            // because it is the date of the change, set below from the key.
            if (!rubrique.startsWith(u"S21.G00.41.") || rubrique.size() != 14 || rubrique == u"S21.G00.41.001")
                continue;
            for (const QString& item : Propriete(*h, u"DateValeurs").toString().split(u';', Qt::SkipEmptyParts)) {
                const qsizetype egal = item.indexOf(u'=');
                // Without "=", egal is -1 and left() returns the whole item; the value stays empty
                // and the item is dropped below.
                const QString date = item.left(egal).trimmed();
                QString valeur = egal < 0 ? QString() : item.mid(egal + 1).trimmed();
                // The history holds the place's id; when no place has that id, the stored text is
                // kept as it is.
                if (rubrique == u"S21.G00.41.013")
                    if (const TEntiteNet* lieu = FParId.value(QStringLiteral("LieuTravail")).value(valeur.toLongLong()))
                        valeur = Propriete(*lieu, u"Code").toString().trimmed();
                if (!date.isEmpty() && !valeur.isEmpty())
                    parDate[date].insert(rubrique, valeur);
            }
        }
        const TRubriqueFichierDsn& dateModif = *StructureFichierDsn::Rubrique(u"S21.G00.41.001");
        for (auto it = parDate.cbegin(); it != parDate.cend(); ++it) {
            // Built by hand and not through Bloc, since its values are gathered from several rows;
            // findings on it are about the contract.
            TBlocControle bloc;
            bloc.Bloc = QStringLiteral("S21.G00.41");
            bloc.CibleId = Id(C);
            bloc.Valeurs = it.value();
            bloc.Valeurs.insert(dateModif.Code, Forme(dateModif, it.key()));
            Contrat.Enfants.push_back(std::move(bloc));
        }
    }

    void Versement(const TEntiteNet& V, const TChaine& Contrat, TBlocControle& Parent)
    {
        const TChaine versement{&V, &Contrat};
        const qint64 id = Id(V);
        TBlocControle* bloc = Bloc(u"S21.G00.50", &V, Contrat, Parent);
        if (!bloc)
            return;
        for (const TEntiteNet* r : Sous(u"Remuneration", u"VersementId", id)) {
            const TChaine remuneration{r, &versement};
            if (TBlocControle* b = Bloc(u"S21.G00.51", r, versement, *bloc))
                for (const TEntiteNet* a : Sous(u"Activite", u"RemunerationId", Id(*r)))
                    Bloc(u"S21.G00.53", a, remuneration, *b);
        }
        // Blocks with nothing under them, listed in rising code order; they stand between
        // S21.G00.51 and S21.G00.78.
        const std::pair<const char16_t*, const char16_t*> simples[] = {
            {u"S21.G00.52", u"Prime"},
            {u"S21.G00.54", u"RevenuBrut"},
            {u"S21.G00.56", u"RegularisationPas"},
            {u"S21.G00.58", u"EltRevenuNet"},
        };
        for (const auto& [code, classe] : simples)
            for (const TEntiteNet* l : Sous(classe, u"VersementId", id))
                Bloc(code, l, versement, *bloc);
        // The individual contributions written here are the ones Bloc notes for the slip totals.
        for (const TEntiteNet* b : Sous(u"BaseAssujettie", u"VersementId", id)) {
            const TChaine base{b, &versement};
            if (TBlocControle* bb = Bloc(u"S21.G00.78", b, versement, *bloc)) {
                for (const TEntiteNet* c : Sous(u"CpltBaseAssujettie", u"BaseAssujettieId", Id(*b)))
                    Bloc(u"S21.G00.79", c, base, *bb);
                for (const TEntiteNet* c : Sous(u"CotisationProportionnelle", u"BaseAssujettieId", Id(*b)))
                    Bloc(u"S21.G00.81", c, base, *bb);
            }
        }
    }

    // The block of that code for the row (none for the sending's own
    // blocks, which name the record Cible), under Parent in the chain of
    // rows and under Sous in the tree; null when it is not declared: its
    // row is left out, or its first rubric has no value (the block could
    // not start in the file).
    TBlocControle* Bloc(QStringView Code, const TEntiteNet* Ligne, const TChaine& Parent, TBlocControle& Sous,
                        qint64 Cible = 0)
    {
        // A left-out row is dropped silently, whereas a block without its first rubric is listed
        // in BlocsOmis below.
        if (Ligne && !LignesDsn::Declaree(*Ligne))
            return nullptr;
        // The code must be one the structure knows, with at least one rubric: neither is tested.
        const TBlocFichierDsn& structure = *StructureFichierDsn::Bloc(Code);
        TBlocControle bloc;
        bloc.Bloc = Code.toString();
        bloc.CibleId = Ligne ? Id(*Ligne) : Cible;
        // The link made here lasts for this call, which is enough as Remplir does not keep it.
        // Callers make their own link for the blocks underneath.
        Remplir(bloc, structure, TChaine{Ligne, &Parent});
        const QString& premiere = structure.Rubriques.front().Code;
        if (!bloc.Valeurs.contains(premiere)) {
            // Keeps the missing rubric and the record, so that the omission can be told to whoever
            // asked for the blocks.
            FEcrite.BlocsOmis.push_back({premiere, bloc.CibleId});
            return nullptr;
        }
        // TotauxBordereaux counts the contributions noted here.
        if (Code == u"S21.G00.81")
            FCotisationsEcrites.insert(bloc.CibleId);
        Sous.Enfants.push_back(std::move(bloc));
        // Points into the vector, which may move its blocks when another is added to Sous: a
        // caller must finish what goes under this block before it adds the next one beside it.
        return &Sous.Enfants.back();
    }

    void Remplir(TBlocControle& Bloc, const TBlocFichierDsn& Structure, const TChaine& Chaine)
    {
        // An empty value makes no entry, hence no line in the file and nothing for Compter to
        // count. The map sorts by code, which gives the rising order the reader's control asks
        // for.
        for (const TRubriqueFichierDsn& r : Structure.Rubriques)
            if (QString valeur = Valeur(r, Chaine); !valeur.isEmpty())
                Bloc.Valeurs.insert(r.Code, std::move(valeur));
    }

    void Compter(const TBlocControle& Bloc)
    {
        // One value is one line, as Ecrire writes them; the two must stay in step or S90 would
        // give a wrong count.
        FLignes += static_cast<int>(Bloc.Valeurs.size());
        for (const TBlocControle& e : Bloc.Enfants)
            Compter(e);
    }

    QString Valeur(const TRubriqueFichierDsn& R, const TChaine& Chaine)
    {
        switch (R.Source) {
        case TSourceRubriqueDsn::Constante: return R.Constante;
        case TSourceRubriqueDsn::EnvoiReel: return FEnvoiReel ? QStringLiteral("02") : QStringLiteral("01");
        // Right once Compter has run, which is why S90 is the last block written.
        case TSourceRubriqueDsn::NombreLignes: return QString::number(FLignes);
        case TSourceRubriqueDsn::NombreDeclarations: return QStringLiteral("1");
        // Filled once the blocks under it are written.
        case TSourceRubriqueDsn::Calcule: return {};
        case TSourceRubriqueDsn::DateConstitution: {
            // Without a stored date, today's is used, so the same DSN generated on two days may
            // give two different files.
            const QString constitution = Propriete(FDsn, u"DateConst").toString();
            return Forme(R,
                         constitution.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                                                : QVariant(constitution));
        }
        case TSourceRubriqueDsn::Propriete: break;
        }
        // A rubric without a class reads the block's own row.
        const TEntiteNet* ligne = R.Classe.isEmpty() ? Chaine.Ligne : Trouver(R.Classe, Chaine);
        if (!ligne)
            return {};
        // Indice is a position in the property table of a class, so the row must be of the class
        // it was worked out for.
        return Forme(R, ligne->Valeur(R.Indice));
    }

    // The value in the file's form; for the control of the stored rows, a
    // stored date that is none is kept as it is stored, to be reported.
    QString Forme(const TRubriqueFichierDsn& R, const QVariant& V) const
    {
        // For a file, an exception from Forme goes through and stops the generation; for the
        // control it is caught, so that one bad date does not hide the other findings.
        if (!FTelQueStocke)
            return StructureFichierDsn::Forme(R, V);
        try {
            return StructureFichierDsn::Forme(R, V);
        } catch (const EExceptionNet&) {
            return V.toString().trimmed();
        }
    }

    // The row of Classe for a block: one it is written under, one of the
    // DSN's establishment, or one that a row of the chain names by its id
    // (directly or through a row it names).
    const TEntiteNet* Trouver(const QString& Classe, const TChaine& Chaine) const
    {
        // The order of the three searches is the rule: the nearest row above wins, then the
        // context of the establishment, and references are followed last.
        for (const TChaine* c = &Chaine; c; c = c->Parent)
            if (c->Ligne && NomClasse(*c->Ligne) == Classe)
                return c->Ligne;
        for (const TEntite& e : FContexte)
            if (e && NomClasse(*e) == Classe)
                return e.get();
        // A depth of 2 allows a direct reference or one row in between.
        for (const TChaine* c = &Chaine; c; c = c->Parent)
            if (c->Ligne)
                if (const TEntiteNet* e = Nomme(*c->Ligne, Classe, 2))
                    return e;
        return nullptr;
    }

    const TEntiteNet* Nomme(const TEntiteNet& Ligne, const QString& Classe, int Profondeur) const
    {
        // Relies on the naming of the properties: a reference to LieuTravail is called
        // LieuTravailId.
        const QString reference = Classe + QStringLiteral("Id");
        // A class with a direct reference settles the answer, even when the id leads to no row; no
        // detour is then tried.
        if (Ligne.Classe().Trouver(reference))
            return FParId.value(Classe).value(Id(Ligne, reference));
        if (Profondeur <= 1)
            return nullptr;
        // Tries the references one after the other, "Id" cut off to get the class: an
        // AffiliationPrev row can reach DeclarationCaisse through its DeclarationContratCaisseId.
        // The first that leads to a row wins.
        for (const TProprieteProxyDsn& p : Ligne.Classe().Proprietes) {
            const QString nom = p.Nom();
            if (p.Type != TTypePontDsn::Int64 || !nom.endsWith(u"Id") || nom == u"Id")
                continue;
            const auto lignes = FParId.constFind(nom.chopped(2));
            if (lignes == FParId.cend())
                continue;
            // The depth goes down by one per row crossed, which also ends the recursion when rows
            // name each other.
            if (const TEntiteNet* intermediaire = lignes->value(Id(Ligne, nom)))
                if (const TEntiteNet* e = Nomme(*intermediaire, Classe, Profondeur - 1))
                    return e;
        }
        return nullptr;
    }

    TAccesDonneesDsn& FAcces;
    // Both references are borrowed and must outlive the object.
    const TEntiteNet& FDsn;
    const bool FEnvoiReel;
    const bool FTelQueStocke;
    TEntite FEtablissement;
    TEntite FEntreprise;
    TEntite FSiege;
    TEntite FAdresseSiege;
    std::vector<TEntite> FContexte;
    // Keeps alive the rows that FParId and FIndex point to.
    QHash<QString, std::vector<TEntite>> FLignesParClasse;
    QHash<QString, QHash<qint64, const TEntiteNet*>> FParId;
    // Filled by Sous on demand: by "Class.Property", then by the property's value.
    QHash<QString, QHash<qint64, QList<const TEntiteNet*>>> FIndex;
    QSet<qint64> FLieuxNommes;
    QSet<qint64> FCotisationsEcrites;
    TDsnEcrite FEcrite;
    // 0 until the tree is counted, just before S90.
    int FLignes = 0;
};

void Ecrire(const TBlocControle& Bloc, QByteArray& Texte)
{
    // A block's own lines come before those of its children, which is how the reader tells where a
    // block ends and the next one begins.
    for (auto it = Bloc.Valeurs.cbegin(); it != Bloc.Valeurs.cend(); ++it) {
        Texte += it.key().toLatin1();
        Texte += ",'";
        // Latin1 turns line breaks into blanks, so a value stays on one line and the count written
        // in S90 holds.
        Texte += Latin1(it.value());
        Texte += "'\r\n";
    }
    for (const TBlocControle& e : Bloc.Enfants)
        Ecrire(e, Texte);
}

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
    // The text is complete before the disk is touched: a declaration that cannot be written leaves
    // no folder or file behind.
    const QByteArray texte = Texte(TRedaction(FAcces, Dsn, EnvoiReel, false).Rediger().Racine);

    TEntite etablissement =
        FAcces.Recup(*TablesBaseDsn::Table(u"Etablissement"), Id(Dsn, u"EtablissementId"));
    // Code "12", month 202403, nature "01", fraction 1 and id 57 give "12_202403_01_01_57.dsn".
    // The id keeps two declarations of the same month apart, and generating one again with the
    // same values replaces its file.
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
    // QSaveFile writes beside the target and puts the file in place on commit, so a failure leaves
    // an earlier file as it was. The commit is reached when the whole text was written.
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(texte) != texte.size() || !fichier.commit())
        throw EExceptionNet(QStringLiteral("System.IO.IOException"),
                            QStringLiteral("Le fichier DSN « %1 » ne peut être écrit : %2")
                                .arg(QDir::toNativeSeparators(chemin), fichier.errorString()));
    return chemin;
}

TDsnEcrite TGenerateurFichierDsn::Blocs(const TEntiteNet& Dsn, bool EnvoiReel)
{
    // Asks for dates to be kept as stored, so that the control can report a bad one where Generer
    // would fail on it.
    return TRedaction(FAcces, Dsn, EnvoiReel, true).Rediger();
}

QByteArray TGenerateurFichierDsn::Texte(const TBlocControle& Racine)
{
    QByteArray texte;
    Ecrire(Racine, texte);
    return texte;
}
