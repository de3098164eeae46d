/*
 * Stands in for a database engine by journaling operations and answering them from what a test has
 * scripted. Statements go through Envoyer, which records them in Envoyees, raises a scripted
 * failure if one matches, then files them in EnAttente inside a block or Validees outside. A
 * SELECT given to ExecuterSQL takes its own path: its result is held in FResultatCourant while the
 * data set is filled, and RemplirDataSet reads it there. The end of a block moves the queue to
 * Validees, or drops it when a failure is scripted.
 */
#include "testsupport/data/MoteurFactice.h"

#include "data/database/QELDataSet.h"

#include <limits>

namespace qeltest {

namespace {

// Leading blanks and opening parentheses are skipped, so " ((select 1))" is reduced to "select
// 1))" and counts as a SELECT. An empty text ends the loop and gives false.
bool EstSelect(const QString& Requete)
{
    QString s = Requete.trimmed();
    while (s.startsWith(u'('))
        s = s.mid(1).trimmed();
    return s.startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive);
}

} // namespace

TQELMoteurFactice::TQELMoteurFactice(TGenreMoteur Genre) : FGenre(Genre)
{ }

TQELMoteurFactice::~TQELMoteurFactice() = default;

QString TQELMoteurFactice::NomMoteur() const
{
    switch (FGenre) {
    case gmJet: return QStringLiteral("Jet");
    case gmMySQL: return QStringLiteral("MySQL");
    case gmSQLite: return QStringLiteral("SQLite");
    case gmWebService: return QStringLiteral("WS");
    }
    // Reached only by a value outside the cases above; the result is then a null string.
    return QString();
}

void TQELMoteurFactice::Noter(const QString& Operation, const QString& Detail)
{
    // The test is on null, not on empty: an omitted detail leaves the name alone, while an empty
    // but non-null one still writes the bar, as in "ViderTable|".
    Journal << (Detail.isNull() ? Operation : Operation + u'|' + Detail);
}

// Scripts are tried in the order they were added and the first match gives the message. One stays
// in force after it has fired, and an empty Motif matches every statement.
void TQELMoteurFactice::EchouerSur(const QString& Motif, const QString& Message)
{
    FEchecs.append({Motif, Message});
}

void TQELMoteurFactice::AjouterResultat(const QString& Motif, const TResultatFactice& Resultat)
{
    FResultats.append({Motif, Resultat});
}

std::optional<TResultatFactice> TQELMoteurFactice::ResultatPour(const QString& Requete) const
{
    // Read backwards so that a test can override an earlier, broader script: with "FROM T" and
    // then "WHERE ID" added, "select * from t where id=1" gets the second. The index is signed, so
    // an empty list starts at -1 and skips the loop.
    for (qsizetype i = FResultats.size() - 1; i >= 0; --i)
        if (Requete.contains(FResultats[i].first, Qt::CaseInsensitive))
            return FResultats[i].second;
    // Calling an empty std::function would throw, hence the test first.
    if (Fournisseur)
        return Fournisseur(Requete);
    return std::nullopt;
}

namespace {

// The field type of a column from its values.
TFieldType TypeColonne(const TResultatFactice& R, int Colonne, int& Taille)
{
    // The type is merged row by row: nulls say nothing, the first value sets it, integers widen to
    // ftLargeint, and any other mix falls back to ftString. Values 1 and 3000000000 give
    // ftLargeint; 1 and 2.5 give ftString.
    TFieldType type = ftUnknown;
    Taille = 1;
    for (const QVariantList& ligne : R.Lignes) {
        // A row shorter than the column list yields an invalid QVariant here, which counts as
        // null.
        const QVariant v = ligne.value(Colonne);
        if (v.isNull())
            continue;
        TFieldType t = ftString;
        switch (v.typeId()) {
        case QMetaType::Int: t = ftInteger; break;
        // A 64-bit value that fits in 32 bits still counts as ftInteger; 2147483648 is the first
        // positive one that does not.
        case QMetaType::LongLong:
            t = v.toLongLong() > std::numeric_limits<int>::max() || v.toLongLong() < std::numeric_limits<int>::min()
                ? ftLargeint
                : ftInteger;
            break;
        case QMetaType::Double: t = ftFloat; break;
        case QMetaType::Bool: t = ftBoolean; break;
        default: Taille = std::max(Taille, static_cast<int>(v.toString().size())); break;
        }
        if (type == ftUnknown || (type == ftInteger && t == ftLargeint))
            type = t;
        else if (type != t && !(type == ftLargeint && t == ftInteger))
            type = ftString;
    }
    // A column with nothing but nulls is still ftUnknown and becomes a string of size 1. A longest
    // text of 255 characters stays ftString, 256 makes the column ftWideMemo.
    if (type == ftUnknown || type == ftString)
        return Taille > 255 ? ftWideMemo : ftString;
    return type;
}

} // namespace

// Recording comes before the failure check, so a refused statement is in Envoyees but in neither
// EnAttente nor Validees.
void TQELMoteurFactice::Envoyer(const QString& Requete)
{
    Envoyees << Requete;
    for (const TEchec& e : std::as_const(FEchecs))
        if (Requete.contains(e.Motif, Qt::CaseInsensitive))
            throw TQELDALException(e.Message);
    if (BlocTransactionnelActif())
        EnAttente << Requete;
    else
        Validees << Requete;
}

void TQELMoteurFactice::Configurer(const TConfigurationMoteur& Configuration)
{
    // The base class stores the configuration first; the count and the journal line follow only if
    // it returns normally.
    TQELDAL::Configurer(Configuration);
    ++NbConfigurations;
    Noter(QStringLiteral("Configurer"));
}

void TQELMoteurFactice::SetTimeOutMs(int Ms)
{
    Noter(QStringLiteral("SetTimeOutMs"), QString::number(Ms));
}

int TQELMoteurFactice::Executer(const QString& Requete)
{
    Noter(QStringLiteral("Executer"), Requete);
    Envoyer(Requete);
    return ResultatExecuter;
}

int TQELMoteurFactice::Executer(const QString& Requete, QStringList& Liste)
{
    Noter(QStringLiteral("Executer"), Requete);
    Envoyer(Requete);
    // Assigned after Envoyer, so a scripted failure leaves the caller's list as it was.
    Liste = LignesExecuter;
    return ResultatExecuter;
}

void TQELMoteurFactice::AdapterRequete(QString& Requete)
{
    if (Adaptation)
        Adaptation(Requete);
}

void TQELMoteurFactice::AdapterCondition(QString& Requete)
{
    // The base rewrites the condition first; the test's Adaptation then works on that result.
    TQELDAL::AdapterCondition(Requete);
    if (Adaptation)
        Adaptation(Requete);
}

void TQELMoteurFactice::RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps)
{
    Noter(QStringLiteral("RemplirDataSet"));
    // Only ExecuterSQL sets a current result, so a call made outside it is journaled and changes
    // nothing.
    if (!FResultatCourant)
        return;
    const TResultatFactice& r = *FResultatCourant;
    // A closed data set without fields gets one per column, typed from the values; one that has
    // fields keeps them and is just opened. If it is already open, the rows are appended to those
    // it holds.
    if (!DataSet->Active()) {
        if (DataSet->FieldCount() == 0)
            for (int c = 0; c < r.Colonnes.size(); ++c) {
                int taille = 0;
                const TFieldType type = TypeColonne(r, c, taille);
                DataSet->AjouterChamp(type, r.Colonnes[c], type == ftString ? taille : 0);
            }
        DataSet->Open();
    }
    for (const QVariantList& ligne : r.Lignes) {
        DataSet->Append();
        // Columns and fields are matched by name, so a column the data set has no field for is
        // skipped.
        for (int c = 0; c < r.Colonnes.size(); ++c)
            if (TField* f = DataSet->FindField(r.Colonnes[c])) {
                if (ligne.value(c).isNull())
                    f->Clear();
                else
                    f->SetValue(ligne.value(c));
            }
        DataSet->Post();
    }
}

QString TQELMoteurFactice::DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour)
{
    // Numbers are not padded: 2024, 2 and 5 give "#2024-2-5#", whatever the engine kind.
    return QStringLiteral("#%1-%2-%3#").arg(Annee).arg(Mois).arg(Jour);
}

void TQELMoteurFactice::DebutBlocTransactionnel()
{
    ActiverBlocTransactionnel();
    Noter(QStringLiteral("DebutBlocTransactionnel"));
}

void TQELMoteurFactice::FinBlocTransactionnel()
{
    Noter(QStringLiteral("FinBlocTransactionnel"));
    // With no open block, the web-service kind raises and the other kinds return quietly. The call
    // is in the journal either way.
    if (!BlocTransactionnelActif()) {
        if (FGenre == gmWebService)
            throw TQELDALException(QStringLiteral("Bloc transactionnel n'est pas activé !"));
        return;
    }
    // The queue is copied and the block closed before the scripted failure is tested; a failed end
    // therefore leaves no open block and no statement waiting, as after a rollback.
    const QStringList bloc = EnAttente;
    EnAttente.clear();
    DesactiverBlocTransactionnel();
    if (EchouerAuValidation) {
        // Reset before raising, so one request fails one end of block and the next succeeds.
        EchouerAuValidation = false;
        throw TQELDALException(QStringLiteral("Échec simulé de la validation"));
    }
    Validees << bloc;
}

void TQELMoteurFactice::AnnulerBlocTransactionnel()
{
    Noter(QStringLiteral("AnnulerBlocTransactionnel"));
    // The dropped statements remain in Envoyees, since they did reach the server.
    EnAttente.clear();
    DesactiverBlocTransactionnel();
}

void TQELMoteurFactice::Rafraichir()
{
    Noter(QStringLiteral("Rafraichir"));
}

void TQELMoteurFactice::OuvrirConnexion()
{
    Noter(QStringLiteral("OuvrirConnexion"));
    // A refused connection leaves its journal line but changes neither Connecte nor NbConnexions.
    if (!ErreurConnexion.isEmpty())
        throw TQELDALException(ErreurConnexion);
    Connecte = true;
    ++NbConnexions;
}

void TQELMoteurFactice::FermerConnexion()
{
    Noter(QStringLiteral("FermerConnexion"));
    Connecte = false;
}

void TQELMoteurFactice::CreerTable(bool AjouterIndex, TQELDataSet* Source, TQELDataSet* Destination)
{
    Noter(QStringLiteral("CreerTable"));
}

void TQELMoteurFactice::DetruireTable(TQELDataSet* DataSet)
{
    Noter(QStringLiteral("DetruireTable"));
}

void TQELMoteurFactice::OuvrirTable(TQELDataSet* DataSet)
{
    Noter(QStringLiteral("OuvrirTable"));
}

void TQELMoteurFactice::ViderTable(const QString& NomTable)
{
    Noter(QStringLiteral("ViderTable"), NomTable);
    // Sent as an ordinary statement, so failure scripts apply to it and an open block queues it.
    Envoyer(QStringLiteral("DELETE FROM ") + NomTable);
}

void TQELMoteurFactice::Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    Noter(QStringLiteral("Ajouter"));
}

void TQELMoteurFactice::Modifier(TQELDataSet* DataSet, const QString& ChampsModifies,
                                 const QStringList& ChampsClePrimaireModifies, const TValeursChamps& Valeurs)
{
    // Table T, changed field NOM and keys A and B give "Modifier|T|NOM|A,B"; with a null data set
    // the table part is empty.
    Noter(QStringLiteral("Modifier"),
          (DataSet ? DataSet->NomTable() : QString()) + u'|' + ChampsModifies + u'|'
              + ChampsClePrimaireModifies.join(u','));
}

void TQELMoteurFactice::Supprimer(TQELDataSet* DataSet)
{
    Noter(QStringLiteral("Supprimer"), DataSet ? DataSet->NomTable() : QString());
}

void TQELMoteurFactice::EnvoyerRequete(const QString& Requete)
{
    QString s = Requete;
    if (!RequeteDejaAdaptee())
        AdapterRequete(s);
    // The journal and the server both get the adapted text; the caller's string is untouched.
    Noter(QStringLiteral("EnvoyerRequete"), s);
    Envoyer(s);
}

void TQELMoteurFactice::EnvoyerRequeteParametree(const TQELQueryInfos& Infos)
{
    Noter(QStringLiteral("EnvoyerRequeteParametree"), Infos.Chaine);
    Envoyer(Infos.Chaine);
}

void TQELMoteurFactice::ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution Options)
{
    QString s = Requete;
    if (Options.ForcerAdaptation || !RequeteDejaAdaptee())
        AdapterRequete(s);
    Noter(QStringLiteral("ExecuterSQL"), s);
    // Decided on the adapted text. A SELECT does not go through Envoyer, so even inside a block it
    // enters neither EnAttente nor Validees; it is still recorded and can fail by script.
    if (EstSelect(s)) {
        Envoyees << s;
        for (const TEchec& e : std::as_const(FEchecs))
            if (s.contains(e.Motif, Qt::CaseInsensitive))
                throw TQELDALException(e.Message);
        FResultatCourant = ResultatPour(s);
        if (DataSet)
            RemplirDataSetProtege(DataSet, Options.CreerChampsPersistants);
        // Cleared so that a later direct call to RemplirDataSet does not serve these rows again.
        FResultatCourant.reset();
        return;
    }
    Envoyer(s);
}

qint64 TQELMoteurFactice::ExecuterSQLInsert(TQELDataSet* DataSet, const QString& Requete, bool RetournerAutoInc)
{
    Noter(QStringLiteral("ExecuterSQLInsert"), Requete);
    Envoyer(Requete);
    // The number is the count of statements in effect plus those queued, this one included: two in
    // effect and one just queued give 3.
    return RetournerAutoInc ? Validees.size() + EnAttente.size() : 0;
}

TQELDataSet* TQELMoteurFactice::ObtenirDataSetReference(TQELDataSet* DataSet, const QString& ChampsCle)
{
    Noter(QStringLiteral("ObtenirDataSetReference"), ChampsCle);
    return nullptr;
}

bool TQELMoteurFactice::BaseDeDonneesExiste(const QString& NomBase)
{
    Noter(QStringLiteral("BaseDeDonneesExiste"), NomBase);
    return BasesExistantes.contains(NomBase, Qt::CaseInsensitive);
}

void TQELMoteurFactice::ObtenirListeTables(QStringList& Liste)
{
    Noter(QStringLiteral("ObtenirListeTables"));
    Liste = Tables;
}

void TQELMoteurFactice::RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle,
                                              const QVariantList& ValeursCle)
{
    Noter(QStringLiteral("RenseignerTableDetail"), ChampsCle);
}

void TQELMoteurFactice::RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference, const QString& ChampsCle,
                                                 const QStringList& ValeursCles)
{
    Noter(QStringLiteral("RecupererEnregistrements"), ChampsCle);
}

bool TQELMoteurFactice::ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex,
                                              const QVariantList& Valeurs)
{
    Noter(QStringLiteral("ChargerEnregistrement"), ChampsIndex);
    return false;
}

QVariant TQELMoteurFactice::ObtenirValeurChamp(TQELDataSet* DataSet, TQELDataSet* Reference, int NumChamp,
                                               int NumChampReference)
{
    return QVariant();
}

int TQELMoteurFactice::NbEnregFindKey(TQELDataSet* DataSet)
{
    return 1;
}

void TQELMoteurFactice::PartagerConnexion(TQELDAL* Reference)
{
    Noter(QStringLiteral("PartagerConnexion"), Reference ? Reference->Name() : QString());
    // Held through a QPointer: it turns null when the other engine is destroyed, and this one does
    // not own it.
    FConnexionPartagee = Reference;
}

void TQELMoteurFactice::Enregistrer(TGenreMoteur Genre, std::function<void(TQELMoteurFactice*)> SurCreation)
{
    // The lambda holds copies of the kind and the callback, as it runs later, at each creation.
    // SurCreation sees the engine before it is handed over, so scripts can be in place before its
    // first use.
    QELClassesMoteur::Enregistrer(Genre, [Genre, SurCreation]() -> std::unique_ptr<TQELDAL> {
        auto moteur = std::make_unique<TQELMoteurFactice>(Genre);
        if (SurCreation)
            SurCreation(moteur.get());
        return moteur;
    });
}

void TQELMoteurFactice::EnregistrerTous(std::function<void(TQELMoteurFactice*)> SurCreation)
{
    for (TGenreMoteur g : {gmJet, gmMySQL, gmSQLite, gmWebService})
        Enregistrer(g, SurCreation);
}

void TQELMoteurFactice::RetirerTous()
{
    for (TGenreMoteur g : {gmJet, gmMySQL, gmSQLite, gmWebService})
        QELClassesMoteur::Retirer(g);
}

} // namespace qeltest
