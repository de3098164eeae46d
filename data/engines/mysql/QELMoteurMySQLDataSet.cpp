// The MySQL engine's work on in-memory datasets: filling them from a
// forward-only read, writing their records back, loading records by key.
#include "data/engines/mysql/QELMoteurMySQL.h"

#include "data/datasets/Field.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELType.h"

#include <mysql.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// One row kept in memory, read like a forward-only read's current row.
class TLigneMemorisee
{
public:
    explicit TLigneMemorisee(const TQELLectureMySQL& L) : FColonnes(L.Colonnes())
    {
        for (int i = 0; i < L.NbColonnes(); ++i) {
            FNulls.push_back(L.EstNull(i));
            FOctets.push_back(L.Octets(i));
        }
    }
    int NbColonnes() const { return static_cast<int>(FNulls.size()); }
    const TColonneMySQL& Colonne(int I) const { return FColonnes.at(I); }
    int IndexColonne(const QString& Nom) const
    {
        for (int i = 0; i < FColonnes.size(); ++i)
            if (FColonnes.at(i).Nom.compare(Nom, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    bool EstNull(int I) const { return FNulls[I]; }
    const char* Donnees(int I, unsigned long& Longueur) const
    {
        Longueur = static_cast<unsigned long>(FOctets[I].size());
        return FNulls[I] ? nullptr : FOctets[I].constData();
    }

private:
    QList<TColonneMySQL> FColonnes;
    std::vector<bool> FNulls;
    std::vector<QByteArray> FOctets;
};

// Characters of a text column: its declared length is in bytes.
int TailleCaracteres(const TColonneMySQL& C)
{
    unsigned int Max = 1;
    if (!C.Binaire())
        if (const MARIADB_CHARSET_INFO* J = mariadb_get_charset_by_nr(C.JeuCaracteres))
            Max = J->char_maxlen > 0 ? J->char_maxlen : 1;
    return static_cast<int>(C.Longueur / Max);
}

// The field type of a result column, as the engine's datasets hold it.
TFieldType TypeChamp(const TColonneMySQL& C, bool Booleen)
{
    switch (C.Type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR: return Booleen || (C.Type == MYSQL_TYPE_TINY && C.Longueur == 1) ? ftBoolean : ftSmallint;
    case MYSQL_TYPE_INT24: return Booleen ? ftBoolean : ftInteger;
    case MYSQL_TYPE_LONG: return Booleen ? ftBoolean : (C.NonSigne() ? ftLargeint : ftInteger);
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_BIT: return Booleen ? ftBoolean : ftLargeint;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: return ftFloat;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2: return ftDateTime;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_GEOMETRY: return C.Binaire() ? ftBlob : ftWideMemo;
    case MYSQL_TYPE_JSON: return ftWideMemo;
    default: return ftString;
    }
}

// A whole number read from a column's bytes; false when it is none.
bool LireEntier(const char* D, unsigned long L, qint64& Valeur)
{
    bool Ok = false;
    Valeur = QByteArrayView(D, static_cast<qsizetype>(L)).toLongLong(&Ok);
    return Ok;
}

// A date and time the server wrote ("yyyy-mm-dd hh:nn:ss[.ffffff]", a date
// alone, a time alone), day-month-year also read. A zero date keeps the
// time alone, 0 without one.
TDateTime LireDateHeure(const QString& Texte)
{
    const QString S = Trim(Texte);
    const qsizetype Blanc = S.indexOf(u' ');
    QString PartieDate = Blanc < 0 ? S : S.left(Blanc);
    QString PartieHeure = Blanc < 0 ? QString() : S.mid(Blanc + 1);
    if (!PartieDate.contains(u'-') && PartieDate.contains(u':')) {
        // A TIME column: no date at all.
        PartieHeure = PartieDate;
        PartieDate.clear();
    }
    int Annee = 0, Mois = 0, Jour = 0;
    if (!PartieDate.isEmpty()) {
        const QStringList P = PartieDate.split(u'-');
        if (P.size() != 3)
            throw EConvertError(QStringLiteral("'%1' n'est pas une date correcte").arg(Texte));
        const qsizetype Tiret = PartieDate.indexOf(u'-');
        const bool JourEnTete = Tiret >= 0 && Tiret + 1 <= 3;
        Jour = (JourEnTete ? P[0] : P[2]).toInt();
        Mois = P[1].toInt();
        Annee = (JourEnTete ? P[2] : P[0]).toInt();
    }
    TDateTime Heure = 0;
    if (!PartieHeure.isEmpty()) {
        const QStringList H = PartieHeure.split(u':');
        const int Heures = H.value(0).toInt(), Minutes = H.value(1).toInt();
        const double Secondes = H.value(2).toDouble();
        Heure = (Heures * 3600.0 + Minutes * 60.0 + Secondes) / 86400.0;
    }
    if (Annee == 0 && Mois == 0 && Jour == 0)
        return Heure;
    TDateTime Date = 0;
    if (!TryEncodeDate(Annee, Mois, Jour, Date))
        throw EConvertError(QStringLiteral("'%1' n'est pas une date correcte").arg(Texte));
    return Date + Heure;
}

// The shapes the server writes ("yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss[.f...]",
// "[h]hh:nn:ss[.f...]") read straight from the bytes; anything else goes
// through LireDateHeure, which gives the same value for these shapes.
TDateTime LireDateHeure(const char* D, unsigned long L)
{
    const auto chiffres = [D](unsigned long Debut, unsigned long Nombre, int& Valeur) {
        Valeur = 0;
        for (unsigned long i = Debut; i < Debut + Nombre; ++i) {
            if (D[i] < '0' || D[i] > '9')
                return false;
            Valeur = Valeur * 10 + (D[i] - '0');
        }
        return true;
    };
    // Seconds, with their fraction read as QString::toDouble would.
    const auto heure = [&](unsigned long Debut, int& Heures, int& Minutes, double& Secondes) {
        const unsigned long largeurHeures = L > Debut + 2 && D[Debut + 2] == ':' ? 2 : 3;
        const unsigned long m = Debut + largeurHeures + 1;
        int s = 0;
        if (L < m + 5 || D[m - 1] != ':' || D[m + 2] != ':' || !chiffres(Debut, largeurHeures, Heures)
            || !chiffres(m, 2, Minutes) || !chiffres(m + 3, 2, s))
            return false;
        if (L == m + 5) {
            Secondes = s;
            return true;
        }
        int fraction = 0;
        if (D[m + 5] != '.' || L == m + 6 || L > m + 15 || !chiffres(m + 6, L - m - 6, fraction))
            return false;
        bool ok = false;
        Secondes = QByteArrayView(D + m + 3, static_cast<qsizetype>(L - m - 3)).toDouble(&ok);
        return ok;
    };
    int annee = 0, mois = 0, jour = 0, heures = 0, minutes = 0;
    double secondes = 0;
    bool lu = false;
    if (L >= 10 && D[4] == '-' && D[7] == '-') {
        lu = chiffres(0, 4, annee) && chiffres(5, 2, mois) && chiffres(8, 2, jour)
            && (L == 10 || (D[10] == ' ' && heure(11, heures, minutes, secondes)));
    } else if (L >= 8) {
        lu = heure(0, heures, minutes, secondes);
    }
    if (!lu)
        return LireDateHeure(QString::fromLatin1(D, static_cast<qsizetype>(L)));
    const TDateTime temps = (heures * 3600.0 + minutes * 60.0 + secondes) / 86400.0;
    if (annee == 0 && mois == 0 && jour == 0)
        return temps;
    TDateTime date = 0;
    if (!TryEncodeDate(annee, mois, jour, date))
        throw EConvertError(
            QStringLiteral("'%1' n'est pas une date correcte").arg(QString::fromLatin1(D, static_cast<qsizetype>(L))));
    return date + temps;
}

// Texts read from a column, shared between the rows that hold the same
// bytes: a result repeats codes and labels, and a shared text costs one
// reference instead of a copy. Each column keeps at most a few thousand.
class TTextesPartages
{
public:
    const QString& Texte(const char* D, unsigned long L, bool Rogner)
    {
        const std::string_view octets(D, L);
        if (const auto it = FTextes.find(octets); it != FTextes.end())
            return it->second;
        QString texte = QString::fromUtf8(D, static_cast<qsizetype>(L));
        // A single blank stays: it is a value of its own.
        if (Rogner && texte != u" ")
            texte = TrimRight(texte);
        if (FTextes.size() >= TailleMax) {
            FDernier = std::move(texte);
            return FDernier;
        }
        return FTextes.emplace(std::string(octets), std::move(texte)).first->second;
    }

private:
    struct Hachage
    {
        using is_transparent = void;
        size_t operator()(std::string_view Octets) const { return std::hash<std::string_view>()(Octets); }
    };
    static constexpr size_t TailleMax = 4096;
    std::unordered_map<std::string, QString, Hachage, std::equal_to<>> FTextes;
    QString FDernier;
};

// How each field of a dataset is filled from a result: the column it reads
// (-1 when the result has none), resolved on the first row.
struct TCorrespondance
{
    std::vector<TField*> Champs;
    std::vector<int> Colonnes;
    std::vector<bool> Rogner;
    std::vector<TTextesPartages> Textes; // by field, for text fields
};

template <class TSource>
TCorrespondance Correspondre(const TSource& Source, TQELDataSet* DataSet)
{
    TCorrespondance C;
    const int N = std::min(DataSet->FieldCount(), 1024);
    for (int i = 0; i < N; ++i) {
        TField* F = DataSet->Fields(i);
        if (F->FieldKind() != fkData)
            continue;
        C.Champs.push_back(F);
        C.Colonnes.push_back(Source.IndexColonne(F->FieldName()));
        const bool Texte = F->DataType() == ftString || F->DataType() == ftWideString;
        C.Rogner.push_back(Texte && F->Size() > 1 && !DataSet->IgnorerTrimRightSurChamp(F->FieldName())
                           && !DataSet->IgnorerTrimRight());
    }
    C.Textes.resize(C.Champs.size());
    return C;
}

// One column's value into its field.
template <class TSource>
void AffecterChamp(const TSource& Source, int Colonne, TField* F, bool Rogner, TTextesPartages& Textes)
{
    unsigned long L = 0;
    const char* D = Source.Donnees(Colonne, L);
    if (!D) {
        F->Clear();
        return;
    }
    switch (F->DataType()) {
    case ftLargeint:
    case ftInteger:
    case ftSmallint:
    case ftWord:
    case ftAutoInc: {
        qint64 V = 0;
        if (LireEntier(D, L, V))
            F->SetValue(F->DataType() == ftLargeint ? QVariant(V) : QVariant(static_cast<int>(V)));
        else
            F->SetAsString(QString::fromUtf8(D, static_cast<qsizetype>(L)));
        break;
    }
    case ftFloat: {
        bool Ok = false;
        const double V = QByteArrayView(D, static_cast<qsizetype>(L)).toDouble(&Ok);
        if (Ok)
            F->SetValue(V);
        else
            F->SetAsString(QString::fromUtf8(D, static_cast<qsizetype>(L)).replace(u'.', u','));
        break;
    }
    case ftCurrency:
    case ftBCD:
        // Read exactly, in the program's format (decimal comma).
        F->SetAsString(QString::fromUtf8(D, static_cast<qsizetype>(L)).replace(u'.', u','));
        break;
    case ftBoolean: {
        qint64 V = 0;
        LireEntier(D, L, V);
        F->SetValue(V != 0);
        break;
    }
    case ftString:
    case ftWideString: F->SetValue(Textes.Texte(D, L, Rogner)); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: F->SetAsDateTime(LireDateHeure(D, L)); break;
    case ftBlob: F->SetAsBytes(QByteArray(D, static_cast<qsizetype>(L))); break;
    default: F->SetValue(QString::fromUtf8(D, static_cast<qsizetype>(L))); break;
    }
}

template <class TSource>
void CopierLigne(const TSource& Source, TCorrespondance& C, TQELDataSet* DataSet)
{
    DataSet->Append();
    for (size_t i = 0; i < C.Champs.size(); ++i) {
        if (C.Colonnes[i] < 0)
            continue;
        try {
            AffecterChamp(Source, C.Colonnes[i], C.Champs[i], C.Rogner[i], C.Textes[i]);
        } catch (const std::exception& E) {
            DataSet->Cancel();
            throw TQELDALException(QStringLiteral("Erreur de conversion pour le champ \"%s\"\r\n") + MessageDe(E),
                                   {Source.Colonne(C.Colonnes[i]).Nom});
        }
    }
    DataSet->Post();
}

// What the copy changes on the dataset, put back afterwards.
class TAlimentation
{
public:
    explicit TAlimentation(TQELDataSet* DataSet)
        : FDataSet(DataSet), FAlimentation(DataSet->EnAlimentation),
          FSansDefauts(DataSet->IgnorerAjoutValeurParDefaut()), FIgnorerLectureSeule(DataSet->IgnoreReadOnly())
    {
        DataSet->EnAlimentation = true;
        DataSet->SetIgnorerAjoutValeurParDefaut(true);
        DataSet->SetIgnoreReadOnly(true);
    }
    ~TAlimentation()
    {
        FDataSet->EnAlimentation = FAlimentation;
        FDataSet->SetIgnorerAjoutValeurParDefaut(FSansDefauts);
        FDataSet->SetIgnoreReadOnly(FIgnorerLectureSeule);
    }

private:
    TQELDataSet* FDataSet;
    bool FAlimentation;
    bool FSansDefauts;
    bool FIgnorerLectureSeule;
};

} // namespace

// ---- Filling -------------------------------------------------------------------------------

TQELDataBase* TQELMoteurMySQL::BaseDe(TQELDataSet* DataSet) const
{
    TQELDataBase* Base = DataSet ? DataSet->DataBase() : nullptr;
    return Base ? Base : QELDataBaseReliee();
}

std::unique_ptr<TQELLectureMySQL> TQELMoteurMySQL::CreerRequeteDirecte(TQELConnexionMySQL& Connexion,
                                                                       TQELDataSet* DataSet, QString Requete,
                                                                       bool CreerChamps)
{
    AdapterCondition(Requete);
    auto L = Connexion.Ouvrir(Requete);
    if (!CreerChamps)
        return L;
    TQELDataBase* Base = BaseDe(DataSet);
    QStringList Noms;
    for (const TColonneMySQL& C : L->Colonnes()) {
        // Two columns of the same name: the second field gets a suffix.
        QString Nom = C.Nom;
        for (int n = 1; Noms.contains(Nom, Qt::CaseInsensitive) || DataSet->FindField(Nom); ++n)
            Nom = C.Nom + u'_' + QString::number(n);
        Noms.append(Nom);
        const bool Entier = C.Type == MYSQL_TYPE_TINY || C.Type == MYSQL_TYPE_SHORT || C.Type == MYSQL_TYPE_INT24
            || C.Type == MYSQL_TYPE_LONG || C.Type == MYSQL_TYPE_LONGLONG;
        TFieldType Type = TypeChamp(C, Entier && Base && Base->ChampBoolean(C.Nom));
        int Taille = 0;
        bool Requis = C.Obligatoire();
        if (Type == ftString) {
            Taille = TailleCaracteres(C);
            if (Taille == 0)
                Type = ftWideMemo;
        }
        if (Type == ftBlob || Type == ftWideMemo || Type == ftMemo)
            Requis = false;
        if (Base) {
            Base->CreerChamp(DataSet, Type, C.Nom, Nom, Taille, true, Requis);
        } else {
            TField* F = DataSet->AjouterChamp(Type == ftString && Taille >= 256 ? ftWideMemo : Type, Nom, Taille);
            F->SetDisplayLabel(C.Nom);
            F->SetRequired(Requis);
        }
    }
    return L;
}

void TQELMoteurMySQL::RemplirDepuisRequeteDirecte(TQELLectureMySQL& Lecture, TQELDataSet* DataSet)
{
    TAlimentation Alimentation(DataSet);
    if (!Lecture.Suivant())
        return;
    TCorrespondance C = Correspondre(Lecture, DataSet);
    do
        CopierLigne(Lecture, C, DataSet);
    while (Lecture.Suivant());
}

void TQELMoteurMySQL::RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps)
{
    if (!DataSet)
        throw TQELDALException(QStringLiteral("Aucun ensemble de données à remplir !"));
    auto V = ObtenirRequete();
    auto L = CreerRequeteDirecte(*V.Connexion, DataSet, FTexteRequete, CreerChamps);
    if (!DataSet->Active())
        DataSet->Open();
    RemplirDepuisRequeteDirecte(*L, DataSet);
    L->Terminer();
}

// ---- Statements for datasets -------------------------------------------------------------------

bool TQELMoteurMySQL::RequeteAAdapter(TQELDataSet* DataSet)
{
    // A query's statement is in the program's dialect, its parameters made
    // Jet literals: only the rewriting makes them MySQL literals (a
    // backslash in a value must not end the literal), live queries included.
    return qobject_cast<TQELQuery*>(DataSet) != nullptr;
}

bool TQELMoteurMySQL::AutoIncARenseigner(TQELDataSet* DataSet)
{
    return DataSet && !DataSet->ChampAutoInc().isEmpty() && DataSet->Active()
        && DataSet->FindField(DataSet->ChampAutoInc());
}

void TQELMoteurMySQL::EcrireAutoInc(TQELDataSet* DataSet, qint64 Id)
{
    TField* F = DataSet->FindField(DataSet->ChampAutoInc());
    if (!F)
        return;
    const bool Ignorer = DataSet->IgnoreReadOnly();
    DataSet->SetIgnoreReadOnly(true);
    try {
        if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) {
            F->SetValue(Id);
        } else {
            TAlimentation Alimentation(DataSet);
            DataSet->Edit();
            F->SetValue(Id);
            DataSet->Post();
        }
    } catch (...) {
        DataSet->SetIgnoreReadOnly(Ignorer);
        throw;
    }
    DataSet->SetIgnoreReadOnly(Ignorer);
}

void TQELMoteurMySQL::OublierTable(const QString& Table)
{
    // The cache knows tables by their own name, without their base's.
    if (TQELDataBase* Base = QELDataBaseReliee())
        Base->SupprimerTableIndexEnCache(Table.section(u'.', -1));
}

void TQELMoteurMySQL::OuvrirTable(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("OuvrirTable"), DataSet->NomTable(false));
    ExecuterSQL(DataSet, RequeteSelect(DataSet, QString(), true), false, false, false, false);
}

void TQELMoteurMySQL::DetruireTable(TQELDataSet* DataSet)
{
    const QString Table = DataSet->NomTable(false);
    Tracer(QStringLiteral("DetruireTable"), Table);
    QStringList Tables;
    ObtenirListeTables(Tables);
    if (!Tables.contains(Table, Qt::CaseInsensitive))
        return;
    {
        auto V = ObtenirRequete();
        V.Connexion->Executer(QStringLiteral("DROP TABLE ") + NomQuote(Table));
    }
    OublierTable(Table);
}

void TQELMoteurMySQL::Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Ajouter"), DataSet->NomTable(false));
    if (BlocSynchronisationActif()) {
        Synchroniser([&](TQELDAL* Moteur) { Moteur->EnvoyerRequeteInsert(DataSet, Valeurs); });
        SynchroEffectuee = true;
    }
    ExecuterSQL(DataSet, RequeteInsert(DataSet, Valeurs), false, false, false, false);
}

void TQELMoteurMySQL::Modifier(TQELDataSet* DataSet, const QString& ChampsModifies,
                               const QStringList& ChampsClePrimaireModifies, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Modifier"), DataSet->NomTable(false));
    if (BlocSynchronisationActif()) {
        Synchroniser([&](TQELDAL* Moteur) {
            Moteur->EnvoyerRequeteUpdate(DataSet, ChampsModifies, ChampsClePrimaireModifies, Valeurs);
        });
        SynchroEffectuee = true;
    }
    ExecuterSQL(DataSet, RequeteUpdate(DataSet, ChampsModifies, Valeurs, ChampsClePrimaireModifies), false, false,
                false, false);
}

void TQELMoteurMySQL::Supprimer(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("Supprimer"), DataSet->NomTable(false));
    if (BlocSynchronisationActif()) {
        Synchroniser([&](TQELDAL* Moteur) { Moteur->EnvoyerRequeteDelete(DataSet); });
        SynchroEffectuee = true;
    }
    ExecuterSQL(DataSet, RequeteDelete(DataSet), false, false, false, false);
}

// ---- Records by key ----------------------------------------------------------------------------

void TQELMoteurMySQL::RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle,
                                            const QVariantList& ValeursCle)
{
    const QString Requete = RequeteSelectCle(DataSet, ChampsCle, ValeursCle);
    auto V = ObtenirRequete();
    auto L = CreerRequeteDirecte(*V.Connexion, DataSet, Requete, false);
    const bool LectureSeule = DataSet->ReadOnly();
    DataSet->SetReadOnly(false);
    try {
        if (!DataSet->Active())
            DataSet->Open();
        RemplirDepuisRequeteDirecte(*L, DataSet);
    } catch (...) {
        DataSet->SetReadOnly(LectureSeule);
        throw;
    }
    DataSet->SetReadOnly(LectureSeule);
    L->Terminer();
}

bool TQELMoteurMySQL::ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex,
                                            const QVariantList& Valeurs)
{
    const QStringList Champs = ChampsIndex.split(u';', Qt::SkipEmptyParts);
    QStringList Conditions;
    for (int i = 0; i < Valeurs.size(); ++i) {
        const QString Nom = Trim(Champs.value(i));
        TField* F = DataSet->FindField(Nom);
        if (!F)
            throw TQELDALException(QStringLiteral("%s: Champ '%s' non trouvé."), {DataSet->NomPourMessage(), Nom});
        // Each value reaches the statement as the field's literal.
        Conditions.append(Nom + u'=' + ValeurChamp(F, QELVariant::ConvertirEnChaine(Valeurs.at(i)), true));
    }
    QString Requete = RequeteSelect(DataSet, QString(), false);
    if (!Conditions.isEmpty())
        Requete += QStringLiteral(" WHERE ") + Conditions.join(QStringLiteral(" AND "));
    auto V = ObtenirRequete();
    auto L = CreerRequeteDirecte(*V.Connexion, DataSet, Requete, false);
    if (!L->Suivant())
        return false;
    // The first row is kept until the absence of a second one is known.
    const TLigneMemorisee Ligne(*L);
    if (L->Suivant())
        throw TQELDALException(QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    L->Terminer();
    V.Verrou.unlock();
    TAlimentation Alimentation(DataSet);
    if (!DataSet->Active())
        DataSet->Open();
    TCorrespondance correspondance = Correspondre(Ligne, DataSet);
    CopierLigne(Ligne, correspondance, DataSet);
    return true;
}

TQELDataSet* TQELMoteurMySQL::ObtenirDataSetReference(TQELDataSet* DataSet, const QString&)
{
    // The reference holds every column of the dataset's table; the records
    // asked for are fetched into it by RecupererEnregistrements.
    auto* Reference = new TQELDataSet();
    Reference->SetDataBase(BaseDe(DataSet));
    return Reference;
}

void TQELMoteurMySQL::RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference, const QString& ChampsCle,
                                               const QStringList& ValeursCles)
{
    Reference->Close();
    const QString Requete = RequeteSelectCles(DataSet, ChampsCle, ValeursCles);
    auto V = ObtenirRequete();
    FTexteRequete = Requete;
    // The reference keeps its fields from one batch to the next.
    RemplirDataSetProtege(Reference, Reference->FieldCount() == 0);
}

QVariant TQELMoteurMySQL::ObtenirValeurChamp(TQELDataSet* DataSet, TQELDataSet* Reference, int NumChamp,
                                             int NumChampReference)
{
    TField* Source = Reference->Fields(NumChampReference);
    if (Source->IsNull())
        return QVariant();
    switch (Source->DataType()) {
    case ftLargeint: return Source->AsString();
    case ftBoolean: return Source->AsBoolean();
    case ftString:
    case ftWideString: {
        const TField* Cible = DataSet->Fields(NumChamp);
        const QString S = Source->AsString();
        if (Cible->Size() > 1 && S != u" " && !DataSet->IgnorerTrimRightSurChamp(Cible->FieldName())
            && !DataSet->IgnorerTrimRight())
            return TrimRight(S);
        return S;
    }
    default: return Source->Value();
    }
}
