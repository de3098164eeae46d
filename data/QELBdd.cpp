/*
 * Prepares SQL text, builds database connections and runs statements and scripts through whichever
 * engine a connection carries. The connection builders assemble a TQELDataBase, give it an engine
 * and its settings, then connect if asked, and the caller owns the result. Statements go through
 * MoteurDe, which refuses a missing base or engine before anything is sent. Scripts are first cut
 * into statements by DecouperScript, then sent one by one with their errors gathered as text.
 * Temporary tables are dropped only after their name has passed a check.
 */
#include "data/QELBdd.h"

#include "data/QELClassesMoteur.h"
#include "data/QELDALJournal.h"
#include "data/QELDataBase.h"
#include "data/QELMoteurMySQL.h"
#include "foundation/QELChaine.h"
#include "foundation/QELFichier.h"

// Gives the first word of a statement in capitals, past leading blanks and opening parentheses: "
// (select A from T)" gives "SELECT". Without a later space, the length -1 makes mid take all the
// rest, and an empty statement gives an empty text.
QString QELBdd::ExtraireOrdre(const QString& Requete)
{
    qsizetype i = 0;
    while (i < Requete.size() && Requete.at(i).unicode() <= 0x20)
        ++i;
    while (i < Requete.size() && Requete.at(i) == u'(')
        ++i;
    const qsizetype blanc = Requete.indexOf(u' ', i);
    return UpperCase(Requete.mid(i, blanc < 0 ? -1 : blanc - i));
}

namespace {

bool ContientJoker(const QString& S)
{
    return S.contains(QLatin1String("[#]")) || S.contains(QLatin1String("[?]")) || S.contains(QLatin1String("[*]"));
}

QString SansJokers(QString S)
{
    S.replace(QLatin1String("[#]"), QLatin1String("#"));
    S.replace(QLatin1String("[?]"), QLatin1String("?"));
    S.replace(QLatin1String("[*]"), QLatin1String("*"));
    return S;
}

} // namespace

// Turns bracketed wildcards back into plain characters where they are stored values, and leaves
// them in a condition, where the brackets still carry meaning. UPDATE T SET A='[#]' WHERE B LIKE
// '[*]' thus becomes UPDATE T SET A='#' WHERE B LIKE '[*]'. Statements other than INSERT and
// UPDATE come back unchanged.
QString QELBdd::DesEchapperJokers(const QString& Requete)
{
    if (!ContientJoker(Requete))
        return Requete;
    const QString Debut = UpperCase(Requete.left(6));
    if (Debut != u"INSERT" && Debut != u"UPDATE")
        return Requete;
    const QString S = TrimLeft(Requete);
    if (Debut == u"INSERT")
        return SansJokers(S);
    const QString Majuscules = UpperCase(S);
    const qsizetype Where = Majuscules.indexOf(QLatin1String("WHERE"));
    if (Where < 0)
        return SansJokers(S);
    // The search is purely textual, so a second WHERE may belong to a subquery or a literal. The
    // end of the assigned values can't be told then, and the wildcards stay bracketed.
    if (Majuscules.indexOf(QLatin1String("WHERE"), Where + 1) >= 0)
        return S;
    return SansJokers(S.left(Where)) + S.mid(Where);
}

// Joins trimmed lines with one space until one ends with a semicolon, which stays in the
// statement: "CREATE TABLE T (" and "A INT);" give "CREATE TABLE T ( A INT);". A semicolon in
// mid-line doesn't cut, so two statements on one line stay one entry. Blank lines and lines
// starting with "--" are dropped, even inside a statement.
QStringList QELBdd::DecouperScript(const QStringList& Lignes)
{
    QStringList Requetes;
    QString Courante;
    for (const QString& Brute : Lignes) {
        const QString Ligne = Trim(Brute);
        if (Ligne.isEmpty() || Ligne.startsWith(QLatin1String("--")))
            continue;
        Courante = Courante.isEmpty() ? Ligne : Courante + u' ' + Ligne;
        if (Courante.endsWith(u';')) {
            Requetes.append(Courante);
            Courante.clear();
        }
    }
    // A script whose last statement lacks its semicolon still means it.
    if (!Courante.isEmpty())
        Requetes.append(Courante);
    return Requetes;
}

// Builds a DATE literal without the time of day. Month and day are not padded: 5 March 2024 gives
// DATE('2024-3-5').
QString QELBdd::TDateTimeToStr(TDateTime D)
{
    int Annee = 0, Mois = 0, Jour = 0;
    DecodeDate(D, Annee, Mois, Jour);
    return QStringLiteral("DATE('%1-%2-%3')").arg(Annee).arg(Mois).arg(Jour);
}

// ---- Connections ---------------------------------------------------------------------

namespace {

void Tracer(const QString& Methode, const QString& Texte)
{
    QELDALJournal::Ecrire(Methode, Texte);
}

// The file name of a path given with "\" or "/" separators.
QString NomFichier(const QString& Chemin)
{
    QString S = Chemin;
    S.replace(u'\\', u'/');
    // Without a separator lastIndexOf gives -1, so the cut starts at 0 and the whole text is kept.
    return S.mid(S.lastIndexOf(u'/') + 1);
}

} // namespace

// The engine class is chosen from DataBase, while Nom becomes the connection's database name. If
// opening throws, the unique_ptr frees the half-built connection.
std::unique_ptr<TQELDataBase> QELBdd::CreerConnexion(const QString& DataBase, const QString& Nom, bool Ouvrir,
                                                     const QString& Mdp, const QString& RepFichStruct,
                                                     const QString& FichStruct, const QString& Utilisateur)
{
    auto Base = std::make_unique<TQELDataBase>();
    Base->SetDatabaseName(Nom);
    Base->SetRepertoireStructure(RepFichStruct);
    if (!FichStruct.isEmpty()) {
        Base->SetNomFichierStruct(FichStruct);
    } else {
        const QString Fichier = NomFichier(DataBase);
        // The name stops at the first dot, not the last: "C:\X\PAIE.OLD.mdb" gives "DB_PAIE".
        const qsizetype Point = Fichier.indexOf(u'.');
        Base->SetNomFichierStruct(QStringLiteral("DB_") + (Point < 0 ? Fichier : Fichier.left(Point)));
    }
    Base->CreerMoteur(ChoisirClasseMoteur(DataBase), DataBase, Mdp, Nom, QString(), Utilisateur);
    Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("\r\n") + DataBase);
    if (Ouvrir) {
        Base->Open();
        Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("Base ouverte"));
    }
    return Base;
}

// The engine must be created before it can be configured, and configured before SetConnected uses
// its settings. NomConnexion serves both as the base's name and, when NomFicStruct is empty, in
// the default structure file name: "paie" gives "DB_paie.STRUCT".
std::unique_ptr<TQELDataBase> QELBdd::CreerConnexionMariaDB(const QString& NomConnexion, const QString& HostConnexion,
                                                            const QString& PortConnexion, const QString& UtilConnexion,
                                                            const QString& MdpConnexion, const QString& RepBase,
                                                            const QString& NomFicStruct, bool Connecter)
{
    auto Base = std::make_unique<TQELDataBase>();
    Base->SetRepertoireStructure(RepBase);
    TConfigurationMoteur C;
    C.NomBaseDeDonnees = NomConnexion;
    C.Hote = HostConnexion;
    C.Port = QELChaine::ConvertirEnEntier(PortConnexion, true);
    C.Utilisateur = UtilConnexion;
    C.MotDePasse = MdpConnexion;
    Base->CreerMoteur(QELClassesMoteur::Classe(gmMySQL));
    Base->Moteur()->Configurer(C);
    Base->SetNomFichierStruct(NomFicStruct.isEmpty() ? QStringLiteral("DB_%1.STRUCT").arg(NomConnexion)
                                                     : NomFicStruct);
    Base->SetConnected(Connecter);
    return Base;
}

std::unique_ptr<TQELDataBase> QELBdd::CreerConnexionWebService(const QString& UrlConnexion,
                                                               const QString& NomConnexion, const QString& RepBase,
                                                               const QString& NomFicStruct, bool Connecter)
{
    auto Base = std::make_unique<TQELDataBase>();
    Base->SetRepertoireStructure(RepBase);
    TConfigurationMoteur C;
    C.Url = UrlConnexion;
    C.NomBaseDeDonnees = NomConnexion;
    Base->CreerMoteur(QELClassesMoteur::Classe(gmWebService));
    Base->Moteur()->Configurer(C);
    // Set before connecting, so that the long time-out is already in place when SetConnected runs.
    Base->Moteur()->SetTimeOut(tmLong);
    Base->SetNomFichierStruct(NomFicStruct.isEmpty() ? QStringLiteral("DB_%1.STRUCT").arg(NomConnexion)
                                                     : NomFicStruct);
    Base->SetConnected(Connecter);
    return Base;
}

// Finds an existing connection by name rather than creating one, and throws unless it has a Jet
// engine. The engine's presence is tested first because its kind is read through that pointer.
TQELDataBase* QELBdd::ObtenirDataBase(const QString& Base)
{
    TQELDataBase* DataBase = TrouverBaseParNom(Base);
    if (!DataBase)
        throw TQELDALException(QStringLiteral("Base de données \"%s\" manquante !"), {Base});
    if (!DataBase->Moteur())
        throw TQELDALException(QStringLiteral("Aucun moteur d'attribué pour %s !"), {DataBase->Name()});
    if (DataBase->Moteur()->Genre() != gmJet)
        throw TQELDALException(QStringLiteral("Moteur ne correspond pas à un moteur Jet !"));
    return DataBase;
}

// Closes and reopens the same object, so pointers to it stay valid. A connection that was closed
// beforehand ends up open.
void QELBdd::RafraichirDataBase(TQELDataBase* DataBase)
{
    Tracer(QStringLiteral("RafraichirDataBase"), DataBase->DatabaseName());
    DataBase->SetConnected(false);
    DataBase->SetConnected(true);
}

// Uses two connections: one sends CREATE DATABASE with the name in lower case, the other runs the
// script. The returned text holds the script's errors only, and is empty without a script; an
// exception from the creation itself goes up to the caller.
QString QELBdd::CreerBase(TQELDataBase* MySQLDataBasePourCreation, TQELDataBase* MySQLDataBaseDestination,
                          const QString& Base, const QString& FichierSQL)
{
    // The name is quoted whatever it holds; the bases of the program are
    // in utf8mb4 like everything else on the server.
    ExecuterSQL(MySQLDataBasePourCreation, QStringLiteral("CREATE DATABASE ") + TQELMoteurMySQL::NomQuote(Base.toLower())
                                               + QStringLiteral(" CHARACTER SET utf8mb4;"));
    QString Erreurs;
    if (!FichierSQL.isEmpty())
        ExecuterRequeteFichier(MySQLDataBaseDestination, FichierSQL, Erreurs);
    return Erreurs;
}

// ---- Statements ------------------------------------------------------------------------

namespace {

TQELDAL* MoteurDe(TQELDataBase* Base)
{
    if (!Base)
        throw Exception(QStringLiteral("\"QELDataBase\" non renseignée !"));
    if (!Base->Moteur())
        throw TQELDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%s\" !"),
                               {Base->DatabaseName()});
    return Base->Moteur();
}

QString MessageDe(const std::exception& E)
{
    if (const auto* X = dynamic_cast<const Exception*>(&E))
        return X->Message();
    return QString::fromUtf8(E.what());
}

} // namespace

void QELBdd::ExecuterSQL(TQELDataBase* Base, const QString& Requete)
{
    // Checked before the trace, which reads Base and would otherwise dereference a null pointer.
    TQELDAL* Moteur = MoteurDe(Base);
    Tracer(QStringLiteral("ExecuterSQL (QEL)"), Base->DatabaseName() + u'|' + Requete);
    Moteur->EnvoyerRequete(Requete);
}

// A missing file or a failing statement is reported in Erreurs, and the statements after a failing
// one still run, so a script can be partly applied. A null base, a missing engine or a failed
// opening throws instead.
void QELBdd::ExecuterRequeteFichier(TQELDataBase* Base, const QString& Fichier, QString& Erreurs)
{
    if (!Base)
        throw Exception(QStringLiteral("\"QELDataBase\" non renseignée !"));
    Erreurs.clear();
    if (!QELFichier::Existe(Fichier)) {
        Erreurs = Format(QStringLiteral("Fichier \"%s\" non trouvé !"), {Fichier});
        return;
    }
    if (!Base->Connected())
        Base->Open();
    TQELDAL* Moteur = MoteurDe(Base);
    // A script for a MySQL base is written for MySQL (a dump of a base, the
    // program's structure scripts): its literals are already escaped and go
    // as they are, else a backslash in a default value would be doubled.
    auto* MoteurMySQL = qobject_cast<TQELMoteurMySQL*>(Moteur);
    for (const QString& Requete : DecouperScript(QELFichier::LireLignes(Fichier))) {
        try {
            if (MoteurMySQL) {
                // The engine outlives this call, so its previous setting is kept and put back on
                // both paths, success and exception; otherwise later statements would inherit the
                // script's mode.
                const bool DejaAdaptee = MoteurMySQL->RequeteDejaAdaptee();
                MoteurMySQL->SetRequeteDejaAdaptee(true);
                try {
                    MoteurMySQL->EnvoyerRequeteSansAdaptation(Requete);
                } catch (...) {
                    MoteurMySQL->SetRequeteDejaAdaptee(DejaAdaptee);
                    // Rethrown so that the outer handler records the message and moves on to the
                    // next statement.
                    throw;
                }
                MoteurMySQL->SetRequeteDejaAdaptee(DejaAdaptee);
            } else {
                Moteur->EnvoyerRequete(Requete);
            }
        } catch (const std::exception& E) {
            if (!Erreurs.isEmpty())
                Erreurs += QStringLiteral("\r\n");
            Erreurs += MessageDe(E);
        }
    }
}

// The prefix test is case-sensitive and keeps DetruireTableTemp away from permanent tables:
// "TMP_X" passes, "tmp_X" and "CLIENT" throw.
QString QELBdd::NomTableTemp(TQELDataBase* Base, const QString& NomTable)
{
    // The name reaches the statement quoted: one made to escape its quotes
    // is refused with the others.
    if (!NomTable.startsWith(QLatin1String("TMP_")) || NomTable.contains(u'`') || NomTable.contains(u'[')
        || NomTable.contains(u']'))
        throw EDetruireTableTemp(Format(QStringLiteral("Nom de table temporaire incorrect \"%s\" ! "), {NomTable}));
    return MoteurDe(Base)->NomTableMotReserve(NomTable);
}

void QELBdd::DetruireTableTemp(TQELDataBase* Base, const QString& NomTable)
{
    // The trace comes before the checks, so it allows for a null Base and also records refused
    // names.
    Tracer(QStringLiteral("DetruireTableTemp (QEL)"), (Base ? Base->DatabaseName() : QString()) + u'|' + NomTable);
    // NomTableTemp is evaluated as part of the argument, so a refused name throws before any DROP
    // is sent. IF EXISTS lets the call be repeated when the table is already gone.
    ExecuterSQL(Base, QStringLiteral("DROP TABLE IF EXISTS ") + NomTableTemp(Base, NomTable));
}
