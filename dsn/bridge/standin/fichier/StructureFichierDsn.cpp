/*
 * Turns compact text tables into the structure of a DSN file: which blocks exist, which rows and
 * properties feed their rubrics, how blocks nest and how a stored value is put into written form.
 * The first lookup builds one constant TStructure from BlocsEcrits, parsing each rubric text with
 * Lire and resolving property names against the proxy tables; lookups by code then read its
 * indexes. Nesting is held apart in Enfants, so a block needs an entry in both tables to be
 * described and placed. Forme works alone on a rubric's Format and a value. A table entry that
 * names an unknown property stops the build with std::logic_error.
 */
#include "dsn/bridge/standin/fichier/StructureFichierDsn.h"

#include "bridge/runtime/ObjetNet.h"

#include <QDate>

#include <QHash>

#include <stdexcept>

namespace {

// One block as written below: its code, the class of its rows, and its
// rubrics as "<number> <source>[:<form>]", where the source is a property
// of the row ("Nir"), a property of another row ("Etablissement.Nic"), a
// constant ("=01") or the writing's own value ("#EnvoiReel").
struct TBlocEcrit
{
    // Key of the block in both tables; a rubric's full code is this text, a dot and the rubric's
    // number.
    const char* Code;
    // Empty for blocks fed by no row of their own (S10.G00.00, S10.G00.01, S90.G00.90); their
    // sources must then be constants, "#" values or properties written with their class. Several
    // blocks can share a class, as S21.G00.40 and S21.G00.62 do, so a class does not identify a
    // block.
    const char* Classe;
    // The list only refers to an array that lives as long as the BlocsEcrits entry, so an entry is
    // read by reference and not copied for later use. Each text is cut by position: three
    // characters of number, one space, then the source.
    std::initializer_list<const char*> Rubriques;
};

// The order of rubrics within an entry matters, since the first one decides whether the block is
// written: S10.G00.02 hangs on its 002 and S21.G00.70 on its 004. Property names are checked when
// the table is parsed at run time, not by the compiler.
const TBlocEcrit BlocsEcrits[] = {
    {"S10.G00.00", "", {"001 =QEL Paie", "002 =QEL", "003 =1.0", "005 #EnvoiReel", "006 =P25V01", "008 =01"}},
    {"S10.G00.01",
     "",
     {"001 Entreprise.Siren", "002 Etablissement.Nic", "003 Etablissement.Rs", "004 EtablissementAdresse.LibVoie",
      "005 EtablissementAdresse.CodePostal", "006 EtablissementAdresse.Localite"}},
    {"S10.G00.02", "ContactDsn", {"002 Nom", "004 Mail", "005 Tel"}},
    {"S20.G00.05",
     "Dsn",
     {"001 Nature", "002 TypeDsn", "003 Fraction:2", "004 NumOrdre", "005 DateMois:Mois", "007 #DateConstitution",
      "008 Champ", "009 IdMetier", "010 =01", "011 EvtDeclencheur"}},
    {"S20.G00.07", "ContactDsn", {"001 Nom", "002 Tel", "003 Mail", "004 TypeContact"}},
    {"S20.G00.08", "DeclarationDestinataire", {"001 Code"}},
    {"S21.G00.06",
     "Entreprise",
     {"001 Siren", "002 Etablissement.Nic", "003 Etablissement.Ape", "004 EtablissementAdresse.LibVoie",
      "005 EtablissementAdresse.CodePostal", "006 EtablissementAdresse.Localite", "009 EntrepriseMillesime.Effectif",
      "010 EtablissementAdresse.Pays", "012 Implantation", "015 CodeConv"}},
    {"S21.G00.11",
     "Etablissement",
     {"001 Nic", "002 Ape", "003 EtablissementAdresse.LibVoie", "004 EtablissementAdresse.CodePostal",
      "005 EtablissementAdresse.Localite", "006 EtablissementAdresse.CpltLoc",
      "007 EtablissementAdresse.ServiceDistrib", "008 EtablissementPeriode.Effectif", "009 RemAgsExp",
      "015 EtablissementAdresse.Pays", "016 EtablissementAdresse.CodeDistrib", "017 NatureJur", "022 CodeConv",
      "023 OpcoCode", "024 DemandeSortieDsn"}},
    {"S21.G00.15",
     "DeclarationContratCaisse",
     {"001 Reference", "002 DeclarationCaisse.OpsId", "003 DeclarationCaisse.Delegataire", "004 PersonnelCouvert",
      "005 IdTech"}},
    // A change of the link's membership: the date, then the former body and
    // delegate.
    {"S21.G00.16", "ChangementAdhesion", {"001 Date:Date", "002 Organisme", "003 Delegataire"}},
    {"S21.G00.20",
     "VersementOps",
     {"001 DeclarationCaisse.OpsId", "002 Entite", "003 Banque.Bic", "004 Banque.Iban", "005 Montant", "006 DateDeb",
      "007 DateFin", "010 ModePaiment", "012 SiretPayeur", "013 DatePaiment"}},
    {"S21.G00.55",
     "ComposantVersement",
     {"001 Montant", "002 TypePop", "003 CodeAff", "004 PerAffectation", "005 IdCrmReg"}},
    {"S21.G00.22",
     "BordereauCotisation",
     {"001 DeclarationCaisse.OpsId", "002 DeclarationContratCaisse.Entite", "003 DateDebRatt", "004 DateFinRatt",
      "005 #Calcule", "006 IdCrmReg"}},
    {"S21.G00.23",
     "CotisationAgregee",
     {"001 Code", "002 AssQual", "003 CotTaux", "004 AssMontant", "005 CotMontant", "006 Insee"}},
    {"S21.G00.30",
     "DeclarationSalarie",
     {"001 Nir",
      "002 NomFam",
      "003 NomUsage",
      "004 Prenom",
      "005 Civilite",
      "006 NaissanceDate",
      "007 NaissanceLieu",
      "008 LibVoie",
      "009 CodePostal",
      "010 Localite",
      "011 Pays",
      "012 CodeDistrib",
      "013 CodeUe",
      "014 NaissanceDep",
      "015 NaissancePays",
      "016 CpltLoc",
      "017 ServiceDistrib",
      "018 Mail",
      "019 Code",
      "020 Ntt",
      "022 StatutEtr",
      "023 Embauche",
      "024 NiveauFormation",
      "025 NivDiplome",
      "029 LibNaissance"}},
    {"S21.G00.31",
     "DeclarationModifSalarie",
     {"001 DateModif", "008 Nir", "009 NomFam", "010 Prenom", "011 NaissanceDate"}},
    {"S21.G00.34", "Penibilite", {"001 Facteur", "003 AnneeRatt"}},
    {"S21.G00.40",
     "DeclarationContrat",
     {"001 DateDeb",
      "002 StatutConv",
      "003 StatutAgirc",
      "004 Pcs",
      "005 ComplPcs",
      "006 Emploi",
      "007 Nature",
      "008 Intitule",
      "009 Numero",
      "010 DateFinPrev",
      "011 UniteTpsTvl",
      "012 TpsTvlRef",
      "013 TpsTvl",
      "014 Modalite",
      "016 AlsMos",
      "017 ConvColl",
      "018 RegMaladie",
      "019 LieuTravail.Code",
      "020 RegVieillesse",
      "021 MotifRecours",
      "022 CaisseCp",
      "023 DedForfait",
      "024 StatutEtr",
      "025 MotifExcDsn",
      "026 StatutEmploi",
      "027 AffAc",
      "028 NumIntEmpl",
      "029 TypeGestionAc",
      "030 DateAdhAc",
      "031 DateDenAc",
      "032 DateConvGestion",
      "033 NumConvGestion",
      "035 RegMaladieDeleg",
      "036 EmploiMulti",
      "037 EmployeurMulti",
      "039 AtRegime",
      "040 AtRisque",
      "041 PositionCc",
      "042 StatutApecita",
      "043 AtTaux",
      "044 PartielCotisPlein",
      "045 Pourboire",
      "048 NumeroLabel",
      "049 NumeroLicenceEntSpec",
      "050 NumeroObjetSpec",
      "051 StatutOrgSpec",
      "072 StatutBoeth",
      "073 ComplDispoPolitPub",
      "074 DispoExtIndividuEtab",
      "077 CollegeCnieg",
      "078 AmenagementTpsTvlActPart",
      "080 FinessGeo"}},
    // A contract's changes: one block per date of change, the date then the
    // rubrics changed (written from the contract's histories).
    {"S21.G00.41", "ListeDeclarationModifContrat", {"001 DateProfondeurRecalcul"}},
    // A complementary-pension affiliation: the affiliations of a contract
    // whose link leads to an AGIRC-ARRCO body (type 1); the others are the
    // provident ones of S21.G00.70.
    {"S21.G00.71", "AffiliationPrev", {"002 Option", "003 DeclarationContratCaisse.Reference"}},
    {"S21.G00.60",
     "DeclarationArretTravail",
     {"001 MotifDeb", "002 DateDjtp", "003 DateFinPrev", "004 Subrogation", "005 DateDebSub", "006 DateFinSub",
      "007 Banque.Bic", "008 Banque.Iban", "010 DateFin", "011 MotifFin", "012 DateAccident", "600 SiretCent"}},
    {"S21.G00.66", "TempsPartielThera", {"001 DateDeb", "002 DateFin", "003 Montant"}},
    // The end of a contract: written from the declared contract itself.
    {"S21.G00.62",
     "DeclarationContrat",
     {"001 DateFin", "002 MotifRupture", "003 DateNotifRupture", "004 DateSignRupture", "005 DateEngLicenc",
      "006 DateDjtp", "008 Transaction", "011 NbMoisCsp", "013 IndemnPreavis", "014 StatutPart",
      "016 MaintienAffiliation", "017 ModaliteFinUsage", "021 RefusPropositionCdi"}},
    {"S21.G00.63", "Preavis", {"001 TypePreavis", "002 DateDeb", "003 DateFin"}},
    {"S21.G00.65",
     "DeclarationSuspensionTravail",
     {"001 Motif", "002 DateDeb", "003 DateFin", "004 FpPosDetach", "005 NbJourSusFrac"}},
    {"S21.G00.70",
     "AffiliationPrev",
     {"004 Option", "005 Population", "007 NbEnfant", "008 NbAdAdulte", "009 NbAd", "010 NbAdEnfant", "011 NbAdAutre",
      "012 IdTech", "013 DeclarationContratCaisse.Reference", "014 DateDeb", "015 DateFin"}},
    {"S21.G00.50",
     "Versement",
     {"001 Date", "002 NetFiscal", "003 Numero", "004 NetVerse", "005 NetFiscalPotentiel", "006 TauxPas",
      "007 TypeTauxPas", "008 IdTauxPas", "009 MttPas", "011 MttNonImposable", "012 MttAbattementFiscal",
      "013 MttSoumisPas", "020 MoisRattacheFctu"}},
    {"S21.G00.51",
     "Remuneration",
     {"001 DateDeb", "002 DateFin", "010 DeclarationContrat.Numero", "011 TypeRem", "012 HSupp", "013 Montant"}},
    {"S21.G00.53", "Activite", {"001 TypeAct", "002 Mesure", "003 Unite"}},
    {"S21.G00.52",
     "Prime",
     {"001 TypePrime", "002 Montant", "003 DateDebRatt", "004 DateFinRatt", "006 DeclarationContrat.Numero",
      "007 DateVersOrigine"}},
    {"S21.G00.54", "RevenuBrut", {"001 TypeRevenu", "002 Montant", "003 DateDebRatt", "004 DateFinRatt"}},
    {"S21.G00.56", "RegularisationPas", {"001 DateMois", "002 TypeRegPas", "003 NetFiscalErreur", "004 Mtt"}},
    {"S21.G00.58", "EltRevenuNet", {"003 TypeEltRevenuNet", "004 Mtt"}},
    {"S21.G00.78",
     "BaseAssujettie",
     {"001 Code", "002 DateDebRatt", "003 DateFinRatt", "004 Montant", "005 DeclarationContrat.Numero",
      "007 IdCrmReg"}},
    {"S21.G00.79", "CpltBaseAssujettie", {"001 TypeCba", "004 Montant", "005 IdCrmReg"}},
    {"S21.G00.81",
     "CotisationProportionnelle",
     {"001 Code", "002 DeclarationCaisse.OpsId", "003 AssMontant", "004 CotMontant", "005 Insee", "006 IdCrmReg",
      "007 TxCot"}},
    {"S21.G00.86", "Anciennete", {"001 TypeAnc", "002 Unite", "003 Valeur"}},
    {"S21.G00.42",
     "AffectationFiscale",
     {"001 NicFiscal", "002 InseeCommune", "003 TypePersonnel", "004 Effectif", "005 Millesime"}},
    {"S21.G00.44", "AssujettissementFiscal", {"001 Code", "003 Montant", "004 MotifNonAssuj"}},
    {"S21.G00.82",
     "CotisationEtablissement",
     {"001 Montant", "002 Code", "003 DateDebRatt", "004 DateFinRatt", "005 IdCrmReg"}},
    {"S21.G00.85",
     "LieuTravail",
     {"001 Code", "002 Ape", "003 LibVoie", "004 CodePostal", "005 Localite", "006 Pays", "007 CodeDistrib",
      "008 CpltLoc", "009 ServiceDistrib", "010 Nature", "011 Insee"}},
    {"S89.G00.32",
     "BeneficiaireHonoraire",
     {"001 Siren", "002 Nic", "003 Nom", "004 Prenom", "005 RaisonSociale", "006 LibVoie", "007 CodePostal",
      "008 Localite", "009 CpltLoc", "010 ServiceDistrib", "011 CodeDistribution", "012 Qualite", "013 Pays",
      "014 Insee", "015 CodeTaux", "016 TvaDroitAuteur"}},
    // A fee's block is its type: benefits in kind (33), allowances taken in
    // charge (35), remunerations (43); its code is of that block's list.
    {"S89.G00.33", "Honoraire", {"001 Code", "002 Montant"}},
    {"S89.G00.35", "Honoraire", {"001 Code", "002 Montant"}},
    {"S89.G00.43", "Honoraire", {"001 Code", "002 Montant"}},
    {"S90.G00.90", "", {"001 #NombreLignes", "002 #NombreDeclarations"}},
};

// The nesting the program's DSN file reader walks: a block not listed under
// its parent ends the parent there.
const QHash<QString, QStringList>& Enfants()
{
    // Direct children only: S21.G00.40 is under S21.G00.30, not under S21.G00.11. A block with no
    // key here is a leaf. Some codes listed, such as S10.G00.03 or S21.G00.72, have no entry in
    // BlocsEcrits: they are accepted as children, yet StructureFichierDsn::Bloc answers nullptr
    // for them.
    static const QHash<QString, QStringList> enfants{
        {QStringLiteral("S10.G00.00"), {"S10.G00.01", "S10.G00.02", "S10.G00.03", "S20.G00.05", "S90.G00.90"}},
        {QStringLiteral("S20.G00.05"),
         {"S20.G00.07", "S20.G00.08", "S21.G00.06", "S21.G00.85", "S89.G00.32", "S89.G00.87", "S89.G00.88",
          "S89.G00.89"}},
        {QStringLiteral("S21.G00.06"), {"S21.G00.11"}},
        {QStringLiteral("S21.G00.11"),
         {"S21.G00.15", "S21.G00.20", "S21.G00.22", "S21.G00.30", "S21.G00.42", "S21.G00.44", "S21.G00.82"}},
        {QStringLiteral("S21.G00.15"), {"S21.G00.16"}},
        {QStringLiteral("S21.G00.20"), {"S21.G00.55"}},
        {QStringLiteral("S21.G00.22"), {"S21.G00.23"}},
        {QStringLiteral("S21.G00.30"), {"S21.G00.31", "S21.G00.34", "S21.G00.40", "S21.G00.50", "S21.G00.86"}},
        {QStringLiteral("S21.G00.40"),
         {"S21.G00.41", "S21.G00.60", "S21.G00.62", "S21.G00.65", "S21.G00.70", "S21.G00.71"}},
        {QStringLiteral("S21.G00.50"),
         {"S21.G00.51", "S21.G00.52", "S21.G00.54", "S21.G00.56", "S21.G00.58", "S21.G00.78"}},
        {QStringLiteral("S21.G00.51"), {"S21.G00.53"}},
        {QStringLiteral("S21.G00.60"), {"S21.G00.66"}},
        {QStringLiteral("S21.G00.62"), {"S21.G00.63"}},
        {QStringLiteral("S21.G00.70"), {"S21.G00.72", "S21.G00.73"}},
        {QStringLiteral("S21.G00.78"), {"S21.G00.79", "S21.G00.81"}},
        {QStringLiteral("S89.G00.32"), {"S89.G00.33", "S89.G00.35", "S89.G00.43"}},
    };
    return enfants;
}

// Gives the written form of a property whose rubric text names none, from the way the bridge
// converts it and, failing that, from its type.
TFormatRubriqueDsn FormatDe(const TProprieteProxyDsn& P)
{
    // The conversion is looked at before the type, because a date carried as a string would
    // otherwise be taken for plain text and written as stored. A date with a time becomes a plain
    // date: Forme reads no further than the day.
    switch (P.Conversion) {
    case TConversionDsn::Date:
    case TConversionDsn::DateHeure: return TFormatRubriqueDsn::Date;
    case TConversionDsn::Mois: return TFormatRubriqueDsn::Mois;
    default: break;
    }
    // Every Double takes the amount form, so rates come out with two decimals as well.
    switch (P.Type) {
    case TTypePontDsn::Double: return TFormatRubriqueDsn::Montant;
    case TTypePontDsn::Int32: return TFormatRubriqueDsn::Entier;
    case TTypePontDsn::Boolean: return TFormatRubriqueDsn::OuiNon;
    case TTypePontDsn::String: return TFormatRubriqueDsn::Texte;
    default: break;
    }
    // Reached while the structure is being built, so a property of another type shows up at the
    // first lookup and not in the middle of a file.
    throw std::logic_error(std::string("propriété sans forme dans un fichier DSN : ") + P.Classe + '.' + P.Membre);
}

// Parses one rubric text of BlocsEcrits. ClasseBloc is the class searched when the source names
// none. The kinds are told apart by the first character of the source: "=" for a constant, "#" for
// a value of the writing, otherwise a property.
TRubriqueFichierDsn Lire(const QString& Bloc, const QString& ClasseBloc, const QString& Ecrite)
{
    TRubriqueFichierDsn r;
    // For block S21.G00.30 and "001 Nir", the code is "S21.G00.30.001" and the source "Nir".
    r.Code = Bloc + u'.' + Ecrite.left(3);
    QString source = Ecrite.mid(4);
    // Constants are dealt with before any search for ":" or ".", so that "=1.0" keeps its dot
    // instead of being read as a class and a property.
    if (source.startsWith(u'=')) {
        r.Source = TSourceRubriqueDsn::Constante;
        r.Constante = source.mid(1);
        return r;
    }
    if (source.startsWith(u'#')) {
        static const QHash<QString, TSourceRubriqueDsn> speciales{
            {QStringLiteral("EnvoiReel"), TSourceRubriqueDsn::EnvoiReel},
            {QStringLiteral("DateConstitution"), TSourceRubriqueDsn::DateConstitution},
            {QStringLiteral("NombreLignes"), TSourceRubriqueDsn::NombreLignes},
            {QStringLiteral("NombreDeclarations"), TSourceRubriqueDsn::NombreDeclarations},
            {QStringLiteral("Calcule"), TSourceRubriqueDsn::Calcule},
        };
        r.Source = speciales.value(source.mid(1), TSourceRubriqueDsn::Propriete);
        // These values have no property to take a form from, so it is set here: two digits turn 2
        // into "02" for EnvoiReel, Calcule is written as an amount, and the two counts are plain
        // integers.
        r.Format = r.Source == TSourceRubriqueDsn::DateConstitution ? TFormatRubriqueDsn::Date
            : r.Source == TSourceRubriqueDsn::EnvoiReel             ? TFormatRubriqueDsn::DeuxChiffres
            : r.Source == TSourceRubriqueDsn::Calcule               ? TFormatRubriqueDsn::Montant
                                                                    : TFormatRubriqueDsn::Entier;
        return r;
    }
    QString forme;
    // The form is cut off first, so that the property name is searched without it: "Fraction:2"
    // gives the form "2" and the source "Fraction".
    if (const qsizetype deuxPoints = source.indexOf(u':'); deuxPoints > 0) {
        forme = source.mid(deuxPoints + 1);
        source.truncate(deuxPoints);
    }
    // Without a dot, indexOf gives -1 and point + 1 is 0, so the whole source is the property
    // name. In "Etablissement.Nic" the dot is at 13, the class is the 13 characters before it and
    // the name starts at 14.
    const qsizetype point = source.indexOf(u'.');
    r.Classe = point > 0 ? source.left(point) : QString();
    // r.Classe stays empty for a property of the block's own row, which lets a reader of the
    // rubric tell it from a property of another row; the search itself needs the real class.
    const QString classe = point > 0 ? r.Classe : ClasseBloc;
    const TClasseProxyDsn* c = TablesProxiesDsn::TrouverClasse(classe);
    r.Propriete = c ? c->Trouver(source.mid(point + 1)) : nullptr;
    // Covers both an unknown class and an unknown property; past this test, c and r.Propriete are
    // not null.
    if (!r.Propriete)
        throw std::logic_error("rubrique sans propriété : " + r.Code.toStdString() + ' ' + source.toStdString());
    // Position of the property in its class's table, by pointer difference; this holds because
    // Trouver answers an element of that same table.
    r.Indice = static_cast<std::size_t>(r.Propriete - c->Proprietes.data());
    // A form written in the table wins over the property's own: DateMois is forced to a month and
    // Fraction to two digits, whatever their types would give.
    r.Format = forme == u"Mois" ? TFormatRubriqueDsn::Mois
        : forme == u"Date"      ? TFormatRubriqueDsn::Date
        : forme == u"2"         ? TFormatRubriqueDsn::DeuxChiffres
                                : FormatDe(*r.Propriete);
    return r;
}

// The parsed table with its two indexes. Rubriques points into Blocs, so a copy would still point
// into the original; the single instance is handed out by const reference.
struct TStructure
{
    // In the order of BlocsEcrits, which is not that of the codes: S21.G00.55 comes before
    // S21.G00.22.
    std::vector<TBlocFichierDsn> Blocs;
    // Positions rather than pointers, since it is filled while Blocs is still growing and may move
    // its elements.
    QHash<QString, std::size_t> ParCode;
    QHash<QString, const TRubriqueFichierDsn*> Rubriques;

    TStructure()
    {
        for (const TBlocEcrit& b : BlocsEcrits) {
            TBlocFichierDsn bloc;
            bloc.Code = QString::fromLatin1(b.Code);
            bloc.Classe = QString::fromLatin1(b.Classe);
            for (const char* r : b.Rubriques)
                bloc.Rubriques.push_back(Lire(bloc.Code, bloc.Classe, QString::fromLatin1(r)));
            // The end of a contract shares its class with the contract: the
            // first block of a code is the one found by code.
            if (!ParCode.contains(bloc.Code))
                ParCode.insert(bloc.Code, Blocs.size());
            // Blocs.size() was read just above, before this push, so it is the position the block
            // takes here.
            Blocs.push_back(std::move(bloc));
        }
        // Done in a second pass, once Blocs has its final size, so that no later push_back can
        // move what the pointers designate.
        for (const TBlocFichierDsn& b : Blocs)
            for (const TRubriqueFichierDsn& r : b.Rubriques)
                Rubriques.insert(r.Code, &r);
    }
};

// Access to the one instance, built at the first call. If the build throws, the exception reaches
// the caller and the next call tries again.
const TStructure& Structure()
{
    static const TStructure structure;
    return structure;
}

} // namespace

// The view stays valid until the program ends, as the structure is neither changed nor rebuilt
// once made.
std::span<const TBlocFichierDsn> StructureFichierDsn::Blocs()
{
    return Structure().Blocs;
}

// Answers nullptr for a code without an entry in BlocsEcrits, which callers must test. The code is
// compared exactly, case included.
const TBlocFichierDsn* StructureFichierDsn::Bloc(QStringView Code)
{
    const TStructure& s = Structure();
    const auto it = s.ParCode.constFind(Code.toString());
    return it == s.ParCode.cend() ? nullptr : &s.Blocs[*it];
}

const TRubriqueFichierDsn* StructureFichierDsn::Rubrique(QStringView Code)
{
    // value() gives a null pointer for an unknown code such as S21.G00.40.015.
    return Structure().Rubriques.value(Code.toString());
}

// True only for a direct child; an unknown parent and a leaf both answer false.
bool StructureFichierDsn::EstBlocEnfant(QStringView Parent, QStringView Enfant)
{
    const auto it = Enfants().constFind(Parent.toString());
    return it != Enfants().cend() && it->contains(Enfant);
}

// Writes a value in the rubric's form, without the quotes and the code. Only the text and date
// forms can give an empty result: in the others a null value reads as zero or false and comes out
// as "0.00", "0", "02" or "00", so a missing value must be recognised before the call.
QString StructureFichierDsn::Forme(const TRubriqueFichierDsn& R, const QVariant& Valeur)
{
    switch (R.Format) {
    case TFormatRubriqueDsn::Texte: return Valeur.toString().trimmed();
    case TFormatRubriqueDsn::Date:
    case TFormatRubriqueDsn::Mois: {
        const QString t = Valeur.toString().trimmed();
        if (t.isEmpty())
            return {};
        // Stored dates are read by position as yyyyMMdd; with no day, as in "202503", the first of
        // the month is taken. Parts that are not numbers become 0 and make the date invalid, so
        // "2025-03-15" is refused.
        const QDate d(t.left(4).toInt(), t.mid(4, 2).toInt(), t.size() >= 8 ? t.mid(6, 2).toInt() : 1);
        // The length is tested as well because "20251" would otherwise pass for January 2025. The
        // message carries the rubric's code and the stored text, so that the user can find the
        // value.
        if (t.size() < 6 || !d.isValid())
            throw EExceptionNet(QStringLiteral("System.InvalidOperationException"),
                                QStringLiteral("Rubrique %1 : « %2 » n'est pas une date.").arg(R.Code, t));
        // In the month form "01" is literal text, so the stored day is dropped: "20250315" gives
        // "01032025" as a month and "15032025" as a date.
        return R.Format == TFormatRubriqueDsn::Mois ? d.toString(QStringLiteral("01MMyyyy"))
                                                    : d.toString(QStringLiteral("ddMMyyyy"));
    }
    case TFormatRubriqueDsn::Montant: {
        const double v = Valeur.toDouble();
        // QString::number ignores the system locale, so the decimal separator is a point even on a
        // French machine.
        const QString t = QString::number(v, 'f', 2);
        // A tiny negative amount such as -0.004 rounds to "-0.00"; the sign is removed so that
        // zero has one writing.
        return t == u"-0.00" ? QStringLiteral("0.00") : t;
    }
    case TFormatRubriqueDsn::Entier: return QString::number(Valeur.toLongLong());
    case TFormatRubriqueDsn::OuiNon: return Valeur.toBool() ? QStringLiteral("01") : QStringLiteral("02");
    // Two is a minimum width: 1 gives "01" and 12 stays "12", while a longer number is not cut.
    case TFormatRubriqueDsn::DeuxChiffres: return QStringLiteral("%1").arg(Valeur.toInt(), 2, 10, QLatin1Char('0'));
    }
    return {};
}
