/*
 * Binds each operation of the service table to a closure over the data-access object, working from
 * the operation's name, parameters and result. Names are resolved to tables and keys once, at
 * binding; a call then only reads its arguments from the stream, in declared order, and writes the
 * answer. Sets are shared by name: a Recup operation opens one in the data-access object, and the
 * matching Compter and ParIndex operations look it up under the same name, so the opening has to
 * come first. An operation that fits no pattern gets an empty method.
 */
#include "dsn/bridge/standin/composant/ServiceAccesDonneesNet.h"

#include "bridge/runtime/ObjetNet.h"

namespace {

TAccesDonneesDsn& Acces(TObjetNet& Objet)
{
    auto* service = dynamic_cast<TServiceAccesDonneesNet*>(&Objet);
    if (!service)
        throw EExceptionNet(QStringLiteral("System.InvalidCastException"),
                            QStringLiteral("Unable to cast object of type '%1'.").arg(Objet.NomTypeNet()));
    return service->Acces();
}

// The property a key parameter names: its name without the leading "a",
// but for the few the component spells otherwise.
QString ProprieteDuParametre(const QString& Parametre)
{
    // Parameters absent from this table just lose their first letter: "aDsnId" gives "DsnId",
    // whereas "aLieId" has to be listed here to reach the same property.
    static const QHash<QString, QString> alias{
        {QStringLiteral("aIdContrat"), QStringLiteral("ContratId")},
        {QStringLiteral("aDateD"), QStringLiteral("DateDeb")},
        {QStringLiteral("aIdDcc"), QStringLiteral("DeclarationContratCaisseId")},
        {QStringLiteral("aDDateDebRatt"), QStringLiteral("DateDebRatt")},
        {QStringLiteral("aDDateFinRatt"), QStringLiteral("DateFinRatt")},
        {QStringLiteral("aLdDataType"), QStringLiteral("Datatype")},
        {QStringLiteral("aLdValeur"), QStringLiteral("Valeur")},
        {QStringLiteral("aDcSegment"), QStringLiteral("Segment")},
        {QStringLiteral("aLieId"), QStringLiteral("DsnId")},
    };
    return alias.value(Parametre, Parametre.mid(1));
}

// Type is the C++ spelling held in the operation table. Each call consumes one argument, so
// callers must go through the parameters in their declared order.
QVariant LireParametre(TCTStreamReader& Flux, const QString& Type)
{
    if (Type == u"QString")
        return Flux.ReadString();
    if (Type == u"qint64")
        return QVariant::fromValue(Flux.ReadInt64());
    if (Type == u"qint32")
        return QVariant::fromValue(Flux.ReadInt32());
    if (Type == u"bool")
        return Flux.ReadBoolean();
    throw EExceptionNet(QStringLiteral("System.ArgumentException"), QStringLiteral("Type %1 non lu").arg(Type));
}

// One key as known at binding time: the property whose column is compared, and the type in which
// its argument is read at each call.
struct TCle
{
    QString Propriete;
    QString Type;
};

// The keys of an operation's parameters on a table; false when one names
// no stored property.
bool Cles(const TOperationServiceDsn& O, const TTableDsn& Table, std::vector<TCle>& Resultat)
{
    // An operation without parameters succeeds with no keys, which is how a read or an opening
    // without criteria gets bound. On false, Resultat may already hold the first keys, so callers
    // must drop it.
    const QStringList noms = O.Noms();
    const QStringList types = O.Types();
    for (qsizetype i = 0; i < noms.size(); ++i) {
        const QString p = ProprieteDuParametre(noms[i]);
        if (!TAccesDonneesDsn::Colonne(Table, p))
            return false;
        Resultat.push_back({p, types[i]});
    }
    return true;
}

TAccesDonneesDsn::TCles LireCles(TCTStreamReader& Flux, const TTableDsn& Table, const std::vector<TCle>& Cles)
{
    TAccesDonneesDsn::TCles cles;
    // One argument is read per key and in key order, because the stream is sequential; reordering
    // the keys would pair values with the wrong columns.
    for (const TCle& c : Cles)
        cles.push_back({TAccesDonneesDsn::Colonne(Table, c.Propriete), LireParametre(Flux, c.Type)});
    return cles;
}

const TTableDsn* TableDeClasse(const QString& Classe)
{
    return Classe.isEmpty() ? nullptr : TablesBaseDsn::Table(Classe);
}

// The set's element class: the result of its element operation.
const TTableDsn* TableDeLEnsemble(const QString& Ensemble)
{
    // For the set "DsnsAnnee" the operation looked for is "RecupDsnsAnneeParIndex" with aIndex as
    // its sole parameter, and its result class gives the table. Without such an operation the set
    // is unknown, and its count and opening stay unbound too.
    const TServiceDsn* s = TablesOperationsDsn::TrouverService(u"MetierPaieAccesDonneesCT");
    const QString element = QStringLiteral("Recup") + Ensemble + QStringLiteral("ParIndex");
    for (const TOperationServiceDsn& o : s->Operations)
        if (QLatin1StringView(o.NomNet) == element && o.Noms() == QStringList{QStringLiteral("aIndex")})
            return TableDeClasse(TOperationServiceDsn::Classe(QString::fromLatin1(o.Resultat)));
    return nullptr;
}

// An entity that was not found crosses as an explicit null, so the caller still has a value to
// read.
void EcrireEntite(TCTStreamWriter& Resultat, const TAccesDonneesDsn::TEntite& E)
{
    if (E)
        Resultat.WriteObjetNet(E);
    else
        Resultat.WriteNull();
}

std::shared_ptr<TEntiteNet> LireEntite(TCTStreamReader& Flux)
{
    std::shared_ptr<TObjetNet> o = Flux.ReadObjetNet();
    // The cast gives null both for a null reference and for an object that is not an entity; the
    // two end in the same exception.
    auto e = std::dynamic_pointer_cast<TEntiteNet>(o);
    if (!e)
        throw EExceptionNet(QStringLiteral("System.ArgumentNullException"),
                            QStringLiteral("Value cannot be null.\r\nParameter name: entite"));
    return e;
}

TTypeNet::TMethode Connexions(const QString& Nom)
{
    if (Nom == u"CreerConnexionMySqlCommunStd")
        return [](TObjetNet& O, TCTStreamReader& A, TCTStreamWriter&) {
            // Reads are separate declarators because C++ leaves the evaluation order of function
            // arguments unspecified. Only the last one may sit inside the call.
            const QString adresse = A.ReadString(), base = A.ReadString(), utilisateur = A.ReadString();
            Acces(O).ConnecterCommun(adresse, base, utilisateur, A.ReadString());
        };
    if (Nom == u"CreerConnexionMySqlDossier")
        return [](TObjetNet& O, TCTStreamReader& A, TCTStreamWriter&) {
            const QString adresse = A.ReadString(), base = A.ReadString(), utilisateur = A.ReadString(),
                          mdp = A.ReadString(), description = A.ReadString();
            Acces(O).ConnecterDossier(adresse, base, utilisateur, mdp, description, A.ReadString());
        };
    if (Nom == u"Deconnecter")
        return [](TObjetNet& O, TCTStreamReader&, TCTStreamWriter&) { Acces(O).Deconnecter(); };
    if (Nom == u"CreerNumeroOrdreDsn")
        return [](TObjetNet& O, TCTStreamReader&, TCTStreamWriter& R) { R.Write(Acces(O).CreerNumeroOrdreDsn()); };
    if (Nom == u"RecupDsnFinContrat")
        return [](TObjetNet& O, TCTStreamReader& A, TCTStreamWriter&) {
            // The set's name is the operation's name without "Recup", the name under which Compter
            // and ParIndex operations look for it. The two search lists below follow the same
            // rule.
            Acces(O).OuvrirDsnsFinContrat(QStringLiteral("DsnFinContrat"), A.ReadInt64());
        };
    if (Nom == u"RecupListeRechercheContactDsn")
        return [](TObjetNet& O, TCTStreamReader&, TCTStreamWriter&) {
            Acces(O).OuvrirContactsDistincts(QStringLiteral("ListeRechercheContactDsn"));
        };
    if (Nom == u"RecupListeRechercheBeneficiaireHonoraire")
        return [](TObjetNet& O, TCTStreamReader&, TCTStreamWriter&) {
            Acces(O).OuvrirBeneficiairesDistincts(QStringLiteral("ListeRechercheBeneficiaireHonoraire"));
        };
    if (Nom == u"PresenceDsnFinContrat" || Nom == u"PresenceDsnFinContratGeneree") {
        // Worked out at binding, so one closure body serves both names and differs only by this
        // flag.
        const bool generee = Nom.endsWith(u"Generee");
        return [generee](TObjetNet& O, TCTStreamReader& A, TCTStreamWriter& R) {
            R.Write(Acces(O).PresenceDsnContrat(A.ReadInt64(), {QStringLiteral("02"), QStringLiteral("07")}, generee));
        };
    }
    if (Nom == u"PresenceDsnArretTravail")
        return [](TObjetNet& O, TCTStreamReader& A, TCTStreamWriter& R) {
            // The three reads are kept in separate statements to fix their order. The period is
            // padded to six characters: year 2024 and month 3 give "202403".
            const qint64 contrat = A.ReadInt64();
            const qint32 annee = A.ReadInt32();
            const qint32 mois = A.ReadInt32();
            R.Write(Acces(O).PresenceDsnContrat(
                contrat, {QStringLiteral("04")}, false,
                QStringLiteral("%1%2").arg(annee, 4, 10, QChar(u'0')).arg(mois, 2, 10, QChar(u'0'))));
        };
    if (Nom == u"ViderListeDsns" || Nom == u"ViderDsnControles" || Nom == u"ViderCodesTypePers") {
        const TTableDsn* t = TablesBaseDsn::Table(Nom == u"ViderListeDsns"          ? u"ListeDsn"
                                                      : Nom == u"ViderDsnControles" ? u"DsnControle"
                                                                                    : u"CodeTypePers");
        return [t](TObjetNet& O, TCTStreamReader&, TCTStreamWriter&) { Acces(O).Vider(*t); };
    }
    // An empty method tells Methode to go on with the name prefixes.
    return {};
}

TTypeNet::TMethode Sauvegarde(const TOperationServiceDsn& O)
{
    const QStringList types = O.Types();
    // The table comes from the class of the first parameter, not from the operation's name;
    // value(0) gives an empty string instead of failing when there is no parameter.
    const TTableDsn* t = TableDeClasse(TOperationServiceDsn::Classe(types.value(0)));
    if (!t || types.size() > 2)
        return {};
    if (QLatin1StringView(O.Resultat) == QLatin1StringView("void"))
        // The list of a declared contract's changes: replaced by its key.
        return [t](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter&) {
            Acces(Objet).Remplacer(*t, *LireEntite(A),
                                   {QStringLiteral("DeclarationContratId"), QStringLiteral("Rubrique")});
        };
    // A second parameter, when declared, is the flag asking for a copy; with the entity alone the
    // copy is always requested. The flag follows the entity in the stream and must be read after
    // it.
    const bool copie = types.size() == 2;
    return [t, copie](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter& R) {
        const std::shared_ptr<TEntiteNet> e = LireEntite(A);
        const bool copier = copie ? A.ReadBoolean() : true;
        EcrireEntite(R, Acces(Objet).Sauver(*t, *e, copier));
    };
}

TTypeNet::TMethode Suppression(const TOperationServiceDsn& O, const QString& Reste)
{
    const TTableDsn* t = TablesBaseDsn::Table(Reste);
    std::vector<TCle> cles;
    // Tested before the general deletion by Id, which has the same parameter list and would
    // otherwise take this table as well.
    if (t && Reste == u"LieuTravail" && O.Noms() == QStringList{QStringLiteral("aId")})
        return [](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter& R) {
            R.Write(Acces(Objet).SupprimerLieuTravail(A.ReadInt64()));
        };
    if (t && O.Noms() == QStringList{QStringLiteral("aId")})
        return [t](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter& R) {
            R.Write(Acces(Objet).Supprimer(*t, A.ReadInt64()));
        };
    // Other parameter lists delete by key, provided each parameter names a stored property. The
    // keys are captured by value, since the local vector ends with the binding.
    if (t && Cles(O, *t, cles))
        return [t, cles](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter& R) {
            R.Write(Acces(Objet).SupprimerPar(*t, LireCles(A, *t, cles)));
        };
    return {};
}

TTypeNet::TMethode Lecture(const TOperationServiceDsn& O, const QString& Reste)
{
    // The order of the tests matters: an element operation also returns an entity class, so it has
    // to be recognised before the reads of one record.
    const QString resultat = QString::fromLatin1(O.Resultat);
    const QStringList noms = O.Noms();
    // An element of a set.
    if (Reste.endsWith(u"ParIndex") && noms == QStringList{QStringLiteral("aIndex")}) {
        // Drops the eight letters of "ParIndex": "DsnsAnneeParIndex" leaves "DsnsAnnee", the name
        // the set was opened under.
        const QString ensemble = Reste.chopped(8);
        if (!TableDeLEnsemble(ensemble))
            return {};
        return [ensemble](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter& R) {
            EcrireEntite(R, Acces(Objet).Element(ensemble, A.ReadInt32()));
        };
    }
    // One record: by id, by its keys, or the company.
    if (const TTableDsn* t = TableDeClasse(TOperationServiceDsn::Classe(resultat))) {
        // Without parameters the key list stays empty and RecupPar is called with no criterion.
        std::vector<TCle> cles;
        if (!Cles(O, *t, cles))
            return {};
        return [t, cles](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter& R) {
            EcrireEntite(R, Acces(Objet).RecupPar(*t, LireCles(A, *t, cles)));
        };
    }
    // What remains must open a set and answer nothing; any other result type is left unbound.
    if (resultat != u"void")
        return {};
    // A set opened.
    const TTableDsn* t = TableDeLEnsemble(Reste);
    if (!t)
        return {};
    // The year is read directly as a 32-bit integer and is not matched to a stored property,
    // unlike the keys of the general case.
    if (Reste == u"DsnsAnnee")
        return [Reste](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter&) {
            Acces(Objet).OuvrirDsnsAnnee(Reste, A.ReadInt32());
        };
    // The suffix alone selects this path: the single argument is read as a 64-bit Id whatever its
    // declared name, and OuvrirParDsn receives the table instead of a key list.
    if (Reste.endsWith(u"ParDsnId")) {
        if (noms.size() != 1)
            return {};
        return [t, Reste](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter&) {
            Acces(Objet).OuvrirParDsn(Reste, *t, A.ReadInt64());
        };
    }
    std::vector<TCle> cles;
    if (!Cles(O, *t, cles))
        return {};
    return [t, cles, Reste](TObjetNet& Objet, TCTStreamReader& A, TCTStreamWriter&) {
        Acces(Objet).Ouvrir(Reste, *t, LireCles(A, *t, cles));
    };
}

} // namespace

TTypeNet::TMethode ServiceAccesDonneesNet::Methode(const TOperationServiceDsn& O)
{
    const QString nom = QString::fromLatin1(O.NomNet);
    // Exact names go first, because several of them, such as "RecupDsnFinContrat", also begin with
    // a prefix handled below.
    if (TTypeNet::TMethode m = Connexions(nom))
        return m;
    if (nom.startsWith(u"Compter")) {
        const QString ensemble = nom.mid(7);
        if (!TableDeLEnsemble(ensemble))
            return {};
        return [ensemble](TObjetNet& Objet, TCTStreamReader&, TCTStreamWriter& R) {
            // Write chooses the transmitted type from its argument's type, so the cast fixes the
            // count as a 32-bit integer whatever Compter returns.
            R.Write(static_cast<qint32>(Acces(Objet).Compter(ensemble)));
        };
    }
    if (nom.startsWith(u"Sauver"))
        return Sauvegarde(O);
    if (nom.startsWith(u"Supprimer"))
        return Suppression(O, nom.mid(9));
    if (nom.startsWith(u"Recup"))
        return Lecture(O, nom.mid(5));
    return {};
}
