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
    unsigned int max = 1;
    if (!C.Binaire())
        if (const MARIADB_CHARSET_INFO* j = mariadb_get_charset_by_nr(C.JeuCaracteres))
            max = j->char_maxlen > 0 ? j->char_maxlen : 1;
    return static_cast<int>(C.Longueur / max);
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
    bool ok = false;
    Valeur = QByteArrayView(D, static_cast<qsizetype>(L)).toLongLong(&ok);
    return ok;
}

// A date and time the server wrote ("yyyy-mm-dd hh:nn:ss[.ffffff]", a date
// alone, a time alone), day-month-year also read. A zero date keeps the
// time alone, 0 without one.
TDateTime LireDateHeure(const QString& Texte)
{
    const QString s = Trim(Texte);
    const qsizetype blanc = s.indexOf(u' ');
    QString partieDate = blanc < 0 ? s : s.left(blanc);
    QString partieHeure = blanc < 0 ? QString() : s.mid(blanc + 1);
    if (!partieDate.contains(u'-') && partieDate.contains(u':')) {
        // A TIME column: no date at all.
        partieHeure = partieDate;
        partieDate.clear();
    }
    int annee = 0, mois = 0, jour = 0;
    if (!partieDate.isEmpty()) {
        const QStringList p = partieDate.split(u'-');
        if (p.size() != 3)
            throw EConvertError(QStringLiteral("'%1' n'est pas une date correcte").arg(Texte));
        const qsizetype tiret = partieDate.indexOf(u'-');
        const bool jourEnTete = tiret >= 0 && tiret + 1 <= 3;
        jour = (jourEnTete ? p[0] : p[2]).toInt();
        mois = p[1].toInt();
        annee = (jourEnTete ? p[2] : p[0]).toInt();
    }
    TDateTime heure = 0;
    if (!partieHeure.isEmpty()) {
        const QStringList h = partieHeure.split(u':');
        const int heures = h.value(0).toInt(), minutes = h.value(1).toInt();
        const double secondes = h.value(2).toDouble();
        heure = (heures * 3600.0 + minutes * 60.0 + secondes) / 86400.0;
    }
    if (annee == 0 && mois == 0 && jour == 0)
        return heure;
    TDateTime date = 0;
    if (!TryEncodeDate(annee, mois, jour, date))
        throw EConvertError(QStringLiteral("'%1' n'est pas une date correcte").arg(Texte));
    return date + heure;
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
    const TValeurPartagee& Texte(const char* D, unsigned long L, bool Rogner)
    {
        const std::string_view octets(D, L);
        // A column often repeats the value of the row before.
        if (FPrecedent && FPrecedent->first == octets)
            return FPrecedent->second;
        if (const auto it = FTextes.find(octets); it != FTextes.end()) {
            FPrecedent = &*it;
            return it->second;
        }
        QString texte = QString::fromUtf8(D, static_cast<qsizetype>(L));
        // A single blank stays: it is a value of its own.
        if (Rogner && texte != u" ")
            texte = TrimRight(texte);
        TValeurPartagee valeur(QVariant(std::move(texte)));
        if (FTextes.size() >= TailleMax) {
            FDernier = std::move(valeur);
            return FDernier;
        }
        FPrecedent = &*FTextes.emplace(std::string(octets), std::move(valeur)).first;
        return FPrecedent->second;
    }

private:
    struct Hachage
    {
        using is_transparent = void;
        size_t operator()(std::string_view Octets) const { return std::hash<std::string_view>()(Octets); }
    };
    static constexpr size_t TailleMax = 4096;
    std::unordered_map<std::string, TValeurPartagee, Hachage, std::equal_to<>> FTextes;
    // Entries stay in place as the map grows, and nothing is erased.
    const std::pair<const std::string, TValeurPartagee>* FPrecedent = nullptr;
    TValeurPartagee FDernier;
};

// How each field of a dataset is filled from a result: the column it reads
// (-1 when the result has none), resolved on the first row.
struct TCorrespondance
{
    std::vector<TField*> Champs;
    std::vector<int> Colonnes;
    std::vector<bool> Rogner;
    std::vector<bool> Texte;             // stored as read: shared from Textes
    std::vector<TTextesPartages> Textes; // by field, for text fields
};

template <class TSource>
TCorrespondance Correspondre(const TSource& Source, TQELDataSet* DataSet)
{
    TCorrespondance c;
    const int n = std::min(DataSet->FieldCount(), 1024);
    for (int i = 0; i < n; ++i) {
        TField* f = DataSet->Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        c.Champs.push_back(f);
        c.Colonnes.push_back(Source.IndexColonne(f->FieldName()));
        const bool texte = f->DataType() == ftString || f->DataType() == ftWideString;
        c.Texte.push_back(texte);
        c.Rogner.push_back(texte && f->Size() > 1 && !DataSet->IgnorerTrimRightSurChamp(f->FieldName())
                           && !DataSet->IgnorerTrimRight());
    }
    c.Textes.resize(c.Champs.size());
    return c;
}

// A text for a field as SetAsString takes it: empty is null but for texts.
QVariant ValeurTexte(const TField* F, QString Texte)
{
    if (Texte.isEmpty() && !EstTypeTexte(F->DataType()) && !EstTypeMemo(F->DataType()) && !EstTypeBlob(F->DataType()))
        return QVariant();
    return QVariant(std::move(Texte));
}

// One column's value as the field's SetValue takes it.
template <class TSource>
QVariant ValeurColonne(const TSource& Source, int Colonne, const TField* F, bool Rogner, TTextesPartages& Textes)
{
    unsigned long l = 0;
    const char* d = Source.Donnees(Colonne, l);
    if (!d)
        return QVariant();
    switch (F->DataType()) {
    case ftLargeint:
    case ftInteger:
    case ftSmallint:
    case ftWord:
    case ftAutoInc: {
        qint64 v = 0;
        if (LireEntier(d, l, v))
            return F->DataType() == ftLargeint ? QVariant(v) : QVariant(static_cast<int>(v));
        return ValeurTexte(F, QString::fromUtf8(d, static_cast<qsizetype>(l)));
    }
    case ftFloat: {
        bool ok = false;
        const double v = QByteArrayView(d, static_cast<qsizetype>(l)).toDouble(&ok);
        if (ok)
            return QVariant(v);
        return ValeurTexte(F, QString::fromUtf8(d, static_cast<qsizetype>(l)).replace(u'.', u','));
    }
    case ftCurrency:
    case ftBCD:
        // Read exactly, in the program's format (decimal comma).
        return ValeurTexte(F, QString::fromUtf8(d, static_cast<qsizetype>(l)).replace(u'.', u','));
    case ftBoolean: {
        qint64 v = 0;
        LireEntier(d, l, v);
        return QVariant(v != 0);
    }
    case ftString:
    case ftWideString: return Textes.Texte(d, l, Rogner).Valeur();
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return QVariant(LireDateHeure(d, l));
    case ftBlob: return QVariant(QByteArray(d, static_cast<qsizetype>(l)));
    default: return QVariant(QString::fromUtf8(d, static_cast<qsizetype>(l)));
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
            C.Champs[i]->SetValue(ValeurColonne(Source, C.Colonnes[i], C.Champs[i], C.Rogner[i], C.Textes[i]));
        } catch (const std::exception& e) {
            DataSet->Cancel();
            throw TQELDALException(QStringLiteral("Erreur de conversion pour le champ \"%s\"\r\n") + MessageDe(e),
                                   {Source.Colonne(C.Colonnes[i]).Nom});
        }
    }
    DataSet->Post();
}

// The same row stored at once, when nothing watches the dataset; false
// when a value does not convert or Post would refuse the row, for
// CopierLigne to do it and say why. A text field stores the text read as
// it is, so that it shares the column's copy.
template <class TSource>
bool AjouterLigne(const TSource& Source, TCorrespondance& C, TQELDataSet* DataSet)
{
    TLigneMem& ligne = DataSet->LigneChargee();
    try {
        for (size_t i = 0; i < C.Champs.size(); ++i) {
            if (C.Colonnes[i] < 0)
                continue;
            const size_t champ = static_cast<size_t>(C.Champs[i]->Index());
            if (C.Texte[i]) {
                unsigned long l = 0;
                if (const char* d = Source.Donnees(C.Colonnes[i], l))
                    ligne.Ecrire(champ, C.Textes[i].Texte(d, l, C.Rogner[i]));
                continue;
            }
            ligne.Ecrire(champ,
                         C.Champs[i]->ConvertirPourStockage(
                             ValeurColonne(Source, C.Colonnes[i], C.Champs[i], C.Rogner[i], C.Textes[i])));
        }
    } catch (const std::exception&) {
        return false;
    }
    return DataSet->AjouterLigneChargee(ligne);
}

// What the copy changes on the dataset, put back afterwards.
class TAlimentation
{
public:
    explicit TAlimentation(TQELDataSet* DataSet)
        : FDataSet(DataSet), FAlimentation(DataSet->EnAlimentation),
          FSansDefauts(DataSet->IgnorerAjoutValeurParDefaut()), FIgnorerLectureSeule(DataSet->IgnoreReadOnly()),
          FEnZone(DataSet->InsertionsEnZone())
    {
        DataSet->EnAlimentation = true;
        DataSet->SetIgnorerAjoutValeurParDefaut(true);
        DataSet->SetIgnoreReadOnly(true);
        DataSet->SetInsertionsEnZone(true);
    }
    ~TAlimentation()
    {
        FDataSet->EnAlimentation = FAlimentation;
        FDataSet->SetIgnorerAjoutValeurParDefaut(FSansDefauts);
        FDataSet->SetIgnoreReadOnly(FIgnorerLectureSeule);
        FDataSet->SetInsertionsEnZone(FEnZone);
    }

private:
    TQELDataSet* FDataSet;
    bool FAlimentation;
    bool FSansDefauts;
    bool FIgnorerLectureSeule;
    bool FEnZone;
};

} // namespace

// ---- Filling -------------------------------------------------------------------------------

TQELDataBase* TQELMoteurMySQL::BaseDe(TQELDataSet* DataSet) const
{
    TQELDataBase* base = DataSet ? DataSet->DataBase() : nullptr;
    return base ? base : QELDataBaseReliee();
}

std::unique_ptr<TQELLectureMySQL> TQELMoteurMySQL::CreerRequeteDirecte(TQELConnexionMySQL& Connexion,
                                                                       TQELDataSet* DataSet, QString Requete,
                                                                       bool CreerChamps)
{
    AdapterCondition(Requete);
    auto l = Connexion.Ouvrir(Requete);
    if (!CreerChamps)
        return l;
    TQELDataBase* base = BaseDe(DataSet);
    QStringList noms;
    for (const TColonneMySQL& c : l->Colonnes()) {
        // Two columns of the same name: the second field gets a suffix.
        QString nom = c.Nom;
        for (int n = 1; noms.contains(nom, Qt::CaseInsensitive) || DataSet->FindField(nom); ++n)
            nom = c.Nom + u'_' + QString::number(n);
        noms.append(nom);
        const bool entier = c.Type == MYSQL_TYPE_TINY || c.Type == MYSQL_TYPE_SHORT || c.Type == MYSQL_TYPE_INT24
            || c.Type == MYSQL_TYPE_LONG || c.Type == MYSQL_TYPE_LONGLONG;
        TFieldType type = TypeChamp(c, entier && base && base->ChampBoolean(c.Nom));
        int taille = 0;
        bool requis = c.Obligatoire();
        if (type == ftString) {
            taille = TailleCaracteres(c);
            if (taille == 0)
                type = ftWideMemo;
        }
        if (type == ftBlob || type == ftWideMemo || type == ftMemo)
            requis = false;
        if (base) {
            base->CreerChamp(DataSet, type, c.Nom, nom, taille, true, requis);
        } else {
            TField* f = DataSet->AjouterChamp(type == ftString && taille >= 256 ? ftWideMemo : type, nom, taille);
            f->SetDisplayLabel(c.Nom);
            f->SetRequired(requis);
        }
    }
    return l;
}

void TQELMoteurMySQL::RemplirDepuisRequeteDirecte(TQELLectureMySQL& Lecture, TQELDataSet* DataSet)
{
    TAlimentation alimentation(DataSet);
    if (!Lecture.Suivant())
        return;
    TCorrespondance c = Correspondre(Lecture, DataSet);
    const bool direct = DataSet->AjoutDirectPossible();
    do {
        if (!direct || !AjouterLigne(Lecture, c, DataSet))
            CopierLigne(Lecture, c, DataSet);
    } while (Lecture.Suivant());
}

void TQELMoteurMySQL::RemplirDataSet(TQELDataSet* DataSet, bool CreerChamps)
{
    if (!DataSet)
        throw TQELDALException(QStringLiteral("Aucun ensemble de données à remplir !"));
    auto v = ObtenirRequete();
    auto l = CreerRequeteDirecte(*v.Connexion, DataSet, FTexteRequete, CreerChamps);
    if (!DataSet->Active())
        DataSet->Open();
    RemplirDepuisRequeteDirecte(*l, DataSet);
    l->Terminer();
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
    TField* f = DataSet->FindField(DataSet->ChampAutoInc());
    if (!f)
        return;
    const bool ignorer = DataSet->IgnoreReadOnly();
    DataSet->SetIgnoreReadOnly(true);
    try {
        if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) {
            f->SetValue(Id);
        } else {
            TAlimentation alimentation(DataSet);
            DataSet->Edit();
            f->SetValue(Id);
            DataSet->Post();
        }
    } catch (...) {
        DataSet->SetIgnoreReadOnly(ignorer);
        throw;
    }
    DataSet->SetIgnoreReadOnly(ignorer);
}

void TQELMoteurMySQL::OublierTable(const QString& Table)
{
    // The cache knows tables by their own name, without their base's.
    if (TQELDataBase* base = QELDataBaseReliee())
        base->SupprimerTableIndexEnCache(Table.section(u'.', -1));
}

void TQELMoteurMySQL::OuvrirTable(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("OuvrirTable"), DataSet->NomTable(false));
    ExecuterSQL(DataSet, RequeteSelect(DataSet, QString(), true), {});
}

void TQELMoteurMySQL::DetruireTable(TQELDataSet* DataSet)
{
    const QString table = DataSet->NomTable(false);
    Tracer(QStringLiteral("DetruireTable"), table);
    QStringList tables;
    ObtenirListeTables(tables);
    if (!tables.contains(table, Qt::CaseInsensitive))
        return;
    {
        auto v = ObtenirRequete();
        v.Connexion->Executer(QStringLiteral("DROP TABLE ") + NomQuote(table));
    }
    OublierTable(table);
}

void TQELMoteurMySQL::Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs)
{
    Tracer(QStringLiteral("Ajouter"), DataSet->NomTable(false));
    if (BlocSynchronisationActif()) {
        Synchroniser([&](TQELDAL* Moteur) { Moteur->EnvoyerRequeteInsert(DataSet, Valeurs); });
        SynchroEffectuee = true;
    }
    ExecuterSQL(DataSet, RequeteInsert(DataSet, Valeurs), {});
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
    ExecuterSQL(DataSet, RequeteUpdate(DataSet, ChampsModifies, Valeurs, ChampsClePrimaireModifies), {});
}

void TQELMoteurMySQL::Supprimer(TQELDataSet* DataSet)
{
    Tracer(QStringLiteral("Supprimer"), DataSet->NomTable(false));
    if (BlocSynchronisationActif()) {
        Synchroniser([&](TQELDAL* Moteur) { Moteur->EnvoyerRequeteDelete(DataSet); });
        SynchroEffectuee = true;
    }
    ExecuterSQL(DataSet, RequeteDelete(DataSet), {});
}

// ---- Records by key ----------------------------------------------------------------------------

void TQELMoteurMySQL::RenseignerTableDetail(TQELDataSet* DataSet, const QString& ChampsCle,
                                            const QVariantList& ValeursCle)
{
    const QString requete = RequeteSelectCle(DataSet, ChampsCle, ValeursCle);
    auto v = ObtenirRequete();
    auto l = CreerRequeteDirecte(*v.Connexion, DataSet, requete, false);
    const bool lectureSeule = DataSet->ReadOnly();
    DataSet->SetReadOnly(false);
    try {
        if (!DataSet->Active())
            DataSet->Open();
        RemplirDepuisRequeteDirecte(*l, DataSet);
    } catch (...) {
        DataSet->SetReadOnly(lectureSeule);
        throw;
    }
    DataSet->SetReadOnly(lectureSeule);
    l->Terminer();
}

bool TQELMoteurMySQL::ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex,
                                            const QVariantList& Valeurs)
{
    const QString requete = RequeteSelectIndex(DataSet, ChampsIndex, Valeurs);
    auto v = ObtenirRequete();
    auto l = CreerRequeteDirecte(*v.Connexion, DataSet, requete, false);
    if (!l->Suivant())
        return false;
    // The first row is kept until the absence of a second one is known.
    const TLigneMemorisee ligne(*l);
    if (l->Suivant())
        throw TQELDALException(QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    l->Terminer();
    v.Verrou.unlock();
    TAlimentation alimentation(DataSet);
    if (!DataSet->Active())
        DataSet->Open();
    TCorrespondance correspondance = Correspondre(ligne, DataSet);
    CopierLigne(ligne, correspondance, DataSet);
    return true;
}

TQELDataSet* TQELMoteurMySQL::ObtenirDataSetReference(TQELDataSet* DataSet, const QString&)
{
    // The reference holds every column of the dataset's table; the records
    // asked for are fetched into it by RecupererEnregistrements.
    auto* reference = new TQELDataSet();
    reference->SetDataBase(BaseDe(DataSet));
    return reference;
}

void TQELMoteurMySQL::RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference, const QString& ChampsCle,
                                               const QStringList& ValeursCles)
{
    Reference->Close();
    const QString requete = RequeteSelectCles(DataSet, ChampsCle, ValeursCles);
    auto v = ObtenirRequete();
    FTexteRequete = requete;
    // The reference keeps its fields from one batch to the next.
    RemplirDataSetProtege(Reference, Reference->FieldCount() == 0);
}

QVariant TQELMoteurMySQL::ObtenirValeurChamp(TQELDataSet* DataSet, TQELDataSet* Reference, int NumChamp,
                                             int NumChampReference)
{
    TField* source = Reference->Fields(NumChampReference);
    if (source->IsNull())
        return QVariant();
    switch (source->DataType()) {
    case ftLargeint: return source->AsString();
    case ftBoolean: return source->AsBoolean();
    case ftString:
    case ftWideString: {
        const TField* cible = DataSet->Fields(NumChamp);
        const QString s = source->AsString();
        if (cible->Size() > 1 && s != u" " && !DataSet->IgnorerTrimRightSurChamp(cible->FieldName())
            && !DataSet->IgnorerTrimRight())
            return TrimRight(s);
        return s;
    }
    default: return source->Value();
    }
}
