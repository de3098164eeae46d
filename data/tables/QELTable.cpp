#include "data/tables/QELTable.h"

#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "foundation/platform/QELSysteme.h"
#include "foundation/runtime/GardeSortie.h"

#include <QElapsedTimer>
#include <QPointer>

#include <map>

namespace {

const QString SeparateurCle = QStringLiteral("£¤");
const QString ChangementEnComplet = QStringLiteral("Changement du mode de chargement en mcComplet");

QList<QPointer<TQELTable>>& ListeTablesAncrees()
{
    static QList<QPointer<TQELTable>> liste;
    return liste;
}

bool EstMemoOuBlob(const TField* F)
{
    return EstTypeMemo(F->DataType()) || EstTypeBlob(F->DataType()) || F->DataType() == ftBlob;
}

// The key text of one value: "Vrai"/"Faux" for a Boolean field, else its
// text without trailing blanks and controls.
QString TexteCle(const TField* F, const QVariant& Stocke)
{
    if (F->DataType() == ftBoolean)
        return !Stocke.isNull() && Stocke.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    QString t = F->TexteDeStockage(Stocke);
    qsizetype n = t.size();
    while (n > 0 && t[n - 1] <= QChar(u' '))
        --n;
    return t.left(n);
}

// Checks meant for the developer only run under a debugger (asked once).
bool SousDebogueur()
{
    static const bool debogueur = QELSysteme::EstTorvaneEnExecution(false);
    return debogueur;
}

QStringList NomsChamps(const QString& Liste)
{
    QStringList noms;
    for (const QString& n : Liste.split(u';'))
        if (!Trim(n).isEmpty())
            noms << Trim(n);
    return noms;
}

// Equal for the purpose of a re-read: a null base value against an empty
// memory memo counts as equal.
bool ValeursEgales(const TField* F, const QVariant& Base, const QVariant& Memoire)
{
    if (Base.isNull() || Memoire.isNull()) {
        if (Base.isNull() && Memoire.isNull())
            return true;
        if (EstTypeMemo(F->DataType())) {
            const QVariant& autre = Base.isNull() ? Memoire : Base;
            return autre.toString().isEmpty();
        }
        return false;
    }
    return ComparerValeursStockees(Base, Memoire) == 0;
}

// Runs Travail with the dataset's events saved and cleared, and the filling flag set.
template <typename F>
void EnAlimentationSansEvenements(TQELDataSet& D, F&& Travail)
{
    auto evenements = D.DesactiverEvenements();
    const bool alimentation = D.EnAlimentation;
    D.EnAlimentation = true;
    const auto restaurer = GardeSortie([&] {
        D.EnAlimentation = alimentation;
        D.RestaurerEvenements(std::move(evenements));
    });
    Travail();
}

} // namespace

TQELTable::TQELTable(QObject* Owner) : TQELDataSet(Owner)
{
    SetPerformance(pmPetiteMemoire);
}

TQELTable::~TQELTable()
{
    ListeTablesAncrees().removeAll(QPointer<TQELTable>(this));
    ListeTablesAncrees().removeAll(QPointer<TQELTable>());
}

QString TQELTable::NomTable(bool) const
{
    return FTableName;
}

// ---- Properties -----------------------------------------------------------------

void TQELTable::SetTableName(const QString& Nom)
{
    if (Nom == FTableName)
        return;
    if (Active())
        throw TQELDALException(QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données ouvert !"));
    if (TQELDataBase* base = DataBase(); base && SousDebogueur() && base->InstanciationInterdite(Nom))
        throw TQELDALException(QStringLiteral("Instanciation de \"%s\" interdite ! Il faut utiliser celle du DataModule."),
                               {Nom});
    FTableName = Nom;
}

void TQELTable::SetModeChargement(TQELModeChargement Mode)
{
    if (Active() && Mode != FModeChargement && SousDebogueur())
        throw TQELDALException(QStringLiteral(
            "Attention ! Le mode de chargement de la table ne peut être modifié lorsqu'elle est ouverte."));
    if (Mode == mcRecherche) {
        if (MasterSource())
            throw TQELDALException(QStringLiteral("Mode de chargement non autorisé avec une liaison maître/détail !"));
        FSauvEnCache = false;
    }
    FModeChargement = Mode;
}

QString TQELTable::ModeChargementAsString() const
{
    switch (FModeChargement) {
    case mcComplet: return QStringLiteral("Complet");
    case mcPartiel: return QStringLiteral("Partiel");
    case mcRecherche: return QStringLiteral("Recherche");
    }
    return QString();
}

void TQELTable::SetSauvEnCache(bool Sauver)
{
    if (Sauver) {
        if (FModeChargement == mcRecherche)
            throw TQELDALException(QStringLiteral("Cache non autorisé avec ce mode de chargement !"));
        if (MasterSource())
            throw TQELDALException(QStringLiteral("Cache non autorisé avec l'utilisation d'un MasterSource !"));
    }
    FSauvEnCache = Sauver;
}

void TQELTable::SetMasterSource(TDataSource* Source)
{
    if (Source && FModeChargement == mcRecherche)
        throw TQELDALException(QStringLiteral("Mode de chargement non autorisé avec une liaison maître/détail !"));
    if (Source)
        FSauvEnCache = false;
    TQELDataSet::SetMasterSource(Source);
}

void TQELTable::SetMasterFields(const QString& Champs)
{
    if (!Champs.isEmpty() && FModeChargement == mcRecherche)
        throw TQELDALException(QStringLiteral("Mode de chargement non autorisé avec une liaison maître/détail !"));
    if (!Champs.isEmpty())
        FSauvEnCache = false;
    TQELDataSet::SetMasterFields(Champs);
}

void TQELTable::SetDetailFields(const QString& Champs)
{
    if (!Champs.isEmpty() && FModeChargement == mcRecherche)
        throw TQELDALException(QStringLiteral("Mode de chargement non autorisé avec une liaison maître/détail !"));
    TQELDataSet::SetDetailFields(Champs);
}

void TQELTable::SetIndexName(const QString& Nom)
{
    if (Active() && !Nom.isEmpty() && Nom.compare(IndexName(), Qt::CaseInsensitive) != 0)
        IndexDefs().Find(Nom);
    TQELDataSet::SetIndexName(Nom);
}

void TQELTable::SetFiltered(bool Filtre)
{
    if (Active() && Filtre && !Filtered() && FModeChargement != mcComplet && !FiltreeAvantOuverture()) {
        // Only a whole table can be filtered in memory.
        Tracer(QStringLiteral("SetFiltered"), ChangementEnComplet);
        FModeChargement = mcComplet;
        Close();
        Open();
    }
    TQELDataSet::SetFiltered(Filtre);
}

// ---- Helpers --------------------------------------------------------------------------

TQELDAL* TQELTable::Moteur() const
{
    return BaseVerifiee()->Moteur();
}

void TQELTable::Tracer(const QString& Operation, const QString& Detail)
{
    QString texte = Format(QStringLiteral("%s.%s|Chargement=%s|FastOpen=%s"),
                           {NomPourMessage(), Operation, ModeChargementAsString(),
                            FastOpenEnCours ? QStringLiteral("OUI") : QStringLiteral("NON")});
    QString lieu;
    if (TQELDataBase* base = DataBase()) {
        if (!Detail.isEmpty())
            texte += QStringLiteral(" - ") + Detail;
        if (base->Moteur())
            texte += Format(QStringLiteral(" (moteur : %s)"), {base->Moteur()->NomMoteur()});
        if (!base->Name().isEmpty())
            lieu = base->Name() + u'|';
    }
    QELDALJournal::Ecrire(texte, lieu + FTableName);
}

QString TQELTable::ValeurCleDe(const TEnregMem* Enreg) const
{
    QString texte;
    for (const QString& nom : NomsChamps(ChampsClePrimaire())) {
        TField* f = FieldByName(nom);
        texte += TexteCle(f, Enreg->Valeurs[static_cast<size_t>(IndexDuChamp(f))]) + SeparateurCle;
    }
    return texte;
}

QString TQELTable::ValeurCleEnreg()
{
    QString texte;
    for (const QString& nom : NomsChamps(ChampsClePrimaire())) {
        TField* f = FieldByName(nom);
        texte += TexteCle(f, LireValeurStockee(f)) + SeparateurCle;
    }
    return texte;
}

std::vector<QVariant> TQELTable::ValeursBaseCourantes()
{
    std::vector<QVariant> valeurs;
    for (int i = 0; i < FieldCount(); ++i)
        valeurs.push_back(LireValeurStockee(Fields(i)));
    return valeurs;
}

// ---- Opening ------------------------------------------------------------------------------

void TQELTable::DoBeforeOpen()
{
    DebutOperationInterne();
    try {
        TQELDataBase* base = DataBase();
        if (!base && Trim(DatabaseName()).isEmpty())
            throw TQELDALException(QStringLiteral("Connexion manquante !"));
        AjouterDansCache = false;
        if (Trim(FTableName).isEmpty())
            throw TQELDALException(QStringLiteral("La propriété \"TableName\" n'a pas été renseignée !"));
        base = BaseVerifiee();
        Tracer(QStringLiteral("OuvrirTable"));
        DebuterTrace();
        if (base->DatabaseName() == QStringLiteral("DB_TEMP"))
            FSauvEnCache = false;
        if (base->RafraichirBaseDeDonnees())
            base->Moteur()->Rafraichir();
        static const QStringList TablesEnComplet{QStringLiteral("VERSION"), QStringLiteral("CONTROLESECU"),
                                                 QStringLiteral("VERSION_CAISSE"), QStringLiteral("VERSION_SOCIALE")};
        if (base->TablesChargeesEnComplet().contains(FTableName, Qt::CaseInsensitive)
            || TablesEnComplet.contains(FTableName, Qt::CaseInsensitive))
            FModeChargement = mcComplet;
        if (MasterSource())
            OuvrirMaitre();
        LectureSeule = ReadOnly();
        SetReadOnly(false);
        EnAlimentation = true;
        base->SetConnected(true);
        if (FieldCount() > 0) {
            if (FVerifierTailleChamp)
                base->AttribuerTailleChamps(this, FTableName, FAutoTailleChamp);
            if (AjouterIndexInvisible())
                base->AjouterChampsIndexInvisible(this, FTableName);
        } else {
            // Fields made from the structure go when the table closes.
            SetChampsPersistantsExiste(false);
            if (!FChampsPersistants.isEmpty())
                base->CreerChampsPersistantsTable(this, FTableName, FChampsPersistants);
            else
                base->CreerChampsPersistantsTable(this, FTableName);
        }
        if (FieldCount() > NbChampsMax)
            throw ERangeError(QStringLiteral("Table \"%1\" : plus de %2 champs !").arg(FTableName).arg(NbChampsMax));
        base->AjouterValeursParDefaut(this, FTableName);
        base->AjouterQELDataSetRelie(this);
        TQELDataSet::DoBeforeOpen();
    } catch (...) {
        EnAlimentation = false;
        SetReadOnly(LectureSeule);
        FinOperationInterne();
        throw;
    }
}

void TQELTable::DoAfterOpen()
{
    if (FTableChargee) {
        TQELDataSet::DoAfterOpen();
        return;
    }
    try {
        TQELDataBase* base = BaseVerifiee();
        const bool differe = FastOpenEnCours && !AfterOpen;
        if (!differe) {
            DisableControls();
            const auto reactiver = GardeSortie([&] { EnableControls(); });
            ChargerEnregistrements();
        }
        base->AjouterIndex(this, FTableName, true);
        DefinirIndexChampsIndex();
        {
            auto evenements = DesactiverEvenements();
            if (!RafraichissementEnCours()) {
                AfterOpen = evenements->AfterOpen;
                AfterScroll = evenements->AfterScroll;
            }
            const auto restaurer = GardeSortie([&] { RestaurerEvenements(std::move(evenements)); });
            TQELDataSet::DoAfterOpen();
        }
        EnAlimentation = false;
        if (!MiseAJourIndex && MasterSource() && MasterSource()->DataSet())
            MasterChanged();
        if (AjouterDansCache)
            RemplirCache();
        if (differe)
            SetEnableIndexes(false);
        TracerOuverture(QStringLiteral("OuvrirTable"));
        if (!differe && FModeChargement != mcRecherche) {
            auto evenements = DesactiverEvenements();
            OnCalcFields = evenements->OnCalcFields;
            OnFilterRecord = evenements->OnFilterRecord;
            RestaurerEvenementsChamps(evenements->EvenementsChamps);
            const auto restaurer = GardeSortie([&] { RestaurerEvenements(std::move(evenements)); });
            First();
        }
        if (AutoIncMax() == -1)
            SetAutoIncMax(0);
    } catch (...) {
        // A failed open leaves the table closed.
        EnAlimentation = false;
        FinOperationInterne();
        try {
            Close();
        } catch (...) {
        }
        throw;
    }
    FinOperationInterne();
}

void TQELTable::DefinirIndexChampsIndex()
{
    const QString champs = IndexFieldNames();
    if (Trim(champs).isEmpty() || IndexDefs().GetIndexForFields(champs, true))
        return;
    QString nom = QStringLiteral("INDEX_QEL");
    for (int n = 1; IndexDefs().IndexOf(nom) >= 0; ++n)
        nom = QStringLiteral("INDEX_QEL_") + QString::number(n);
    IndexDefs().Add(nom, champs, 0);
}

bool TQELTable::CacheAutorise()
{
    TQELDataBase* base = DataBase();
    return !Filtered() && !MasterSource() && FSauvEnCache && base && base->AutoriserCache(FTableName);
}

void TQELTable::ChargerEnregistrements()
{
    TQELDataBase* base = DataBase();
    if (!base && Trim(DatabaseName()).isEmpty())
        return;
    base = BaseVerifiee();
    if (!base->Connected())
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
    if (FTableChargee)
        throw TQELDALException(QStringLiteral("Table \"%s\" est déjà chargée !"), {Name()});
    if (Filtered() && (!Trim(Filter()).isEmpty() || OnFilterRecord) && FModeChargement == mcPartiel) {
        Tracer(QStringLiteral("ChargerEnregistrements"), ChangementEnComplet);
        FModeChargement = mcComplet;
    }
    SetChampsClePrimaire(base->ObtenirChampsClePrimaire(FTableName));
    if (Trim(ChampsClePrimaire()).isEmpty() && FModeChargement == mcPartiel)
        throw TQELDALException(QStringLiteral("Pas de clé primaire trouvée dans la table: \"%s\" !"), {FTableName});
    ListeValeursClePrimaire.clear();
    ListeChampsCharges = base->ObtenirListeChampsIndex(this, FTableName);
    TQELDAL* moteur = base->Moteur();
    DataSetReference.reset(moteur->ObtenirDataSetReference(this, ChampsClePrimaire()));
    if (!DataSetReference)
        QELDALJournal::Signaler(QStringLiteral("Chargement partiel n'est pas supporté par ce moteur !"));
    MappageActif = false;
    ChampsCharges.assign(static_cast<size_t>(FieldCount()), true);
    ExisteChampsNonCharge = false;

    if (!(MasterSource() && FModeChargement != mcComplet)) {
        int idx = -1;
        switch (FModeChargement) {
        case mcComplet:
            moteur->OuvrirTable(this);
            if (!base->TableIndexEnCache(FTableName, idx))
                AjouterDansCache = CacheAutorise();
            break;
        case mcPartiel:
            if (base->TableIndexEnCache(FTableName, idx)) {
                CopierDepuisCache(idx);
            } else {
                moteur->RemplirChamps(this, ListeChampsCharges.join(u','));
                AjouterDansCache = CacheAutorise();
            }
            break;
        case mcRecherche:
            break;
        }
    }
    if (FModeChargement == mcPartiel)
        for (int i = 0; i < FieldCount(); ++i) {
            const bool charge = ListeChampsCharges.contains(Fields(i)->FieldName(), Qt::CaseInsensitive);
            ChampsCharges[static_cast<size_t>(i)] = charge;
            if (!charge && Fields(i)->FieldKind() == fkData)
                ExisteChampsNonCharge = true;
        }
    SetReadOnly(LectureSeule);
    FTableChargee = true;
}

void TQELTable::CopierDepuisCache(int Idx)
{
    TQELMemTable* cache = DataBase()->ObtenirTableIndexEnCache(Idx);
    auto evenements = DesactiverEvenements();
    const bool indexActifs = EnableIndexes();
    const bool ignorer = IgnoreReadOnly();
    SetEnableIndexes(false);
    SetIgnoreReadOnly(true);
    const auto restaurer = GardeSortie([&] {
        SetIgnoreReadOnly(ignorer);
        SetEnableIndexes(indexActifs);
        RestaurerEvenements(std::move(evenements));
    });
    try {
        std::vector<std::pair<TField*, TField*>> paires;
        cache->First();
        bool premier = true;
        while (!cache->Eof()) {
            if (premier) {
                for (int c = 0; c < cache->FieldCount(); ++c)
                    if (TField* f = FindField(cache->Fields(c)->FieldName()))
                        paires.emplace_back(cache->Fields(c), f);
                premier = false;
            }
            Append();
            for (const auto& [source, destination] : paires) {
                try {
                    destination->SetValue(source->Value());
                } catch (const Exception& e) {
                    throw TQELDALException(QStringLiteral("Erreur de conversion pour le champ \"%s\"\r\n") + e.Message(),
                                           {source->FieldName()});
                }
            }
            Post();
            cache->Next();
        }
    } catch (...) {
        if (State() == dsInsert)
            Cancel();
        throw;
    }
}

void TQELTable::RemplirCache()
{
    TQELDataBase* base = BaseVerifiee();
    {
        RemplissageCache = true;
        const auto terminer = GardeSortie([&] { RemplissageCache = false; });
        EnAlimentationSansEvenements(*this, [&] {
            base->AjouterTableIndexEnCache(this, FTableName, ListeChampsCharges, ChampsClePrimaire());
        });
    }
    AjouterDansCache = false;
}

void TQELTable::FastOpen()
{
    if (MasterSource()) {
        Open();
        return;
    }
    FastOpenEnCours = true;
    const auto terminer = GardeSortie([&] { FastOpenEnCours = false; });
    Open();
}

void TQELTable::ChargerTable()
{
    if (!Active() || FTableChargee || EnAlimentation || State() == dsOpening)
        return;
    Tracer(QStringLiteral("ChargerTable"));
    QElapsedTimer chrono;
    chrono.start();
    {
        DisableControls();
        EnAlimentation = true;
        const auto terminer = GardeSortie([&] {
            EnAlimentation = false;
            EnableControls();
        });
        try {
            ChargerEnregistrements();
        } catch (const Exception& e) {
            throw TQELDALException(e.Message());
        }
    }
    SetEnableIndexes(true);
    if (AjouterDansCache)
        RemplirCache();
    if (FModeChargement != mcRecherche) {
        const bool enFindKey = EnFindKey;
        EnFindKey = false;
        First();
        EnFindKey = enFindKey;
    }
    const qint64 ms = chrono.elapsed();
    QELDALJournal::Ecrire(Format(QStringLiteral("%s.ChargerTable (tps chargement)"), {NomPourMessage()}),
                          Format(QStringLiteral("%.2d s %.3d ms"), {ms / 1000, ms % 1000}));
}

bool TQELTable::Bof()
{
    ChargerTable();
    return TQELDataSet::Bof();
}

bool TQELTable::Eof()
{
    ChargerTable();
    return TQELDataSet::Eof();
}

bool TQELTable::IsEmpty()
{
    ChargerTable();
    return TQELDataSet::IsEmpty();
}

int TQELTable::GetRecordCount()
{
    ChargerTable();
    return TQELDataSet::GetRecordCount();
}

void TQELTable::CheckActive()
{
    ChargerTable();
    TQELDataSet::CheckActive();
}

void TQELTable::GetFieldData(const TField* Champ)
{
    ChargerTable();
    TQELDataSet::GetFieldData(Champ);
}

void TQELTable::DoAfterClose()
{
    TQELDataSet::DoAfterClose();
    ListeChampsCharges.clear();
    DataSetReference.reset();
    Mappage.clear();
    ChampsCharges.clear();
    FTableChargee = false;
}

// ---- Search mode --------------------------------------------------------------------------------

void TQELTable::VerifierModeRecherche()
{
    if (FModeChargement == mcRecherche && State() == dsBrowse && !EnAlimentation && !EnFindKeyMcRecherche
        && !RafraichissementEnCours() && !FAutoriserModif)
        throw TQELDALException(QStringLiteral("Opération non autorisée avec le mode de chargement \"Recherche\" !"));
}

void TQELTable::InternalFirst()
{
    VerifierModeRecherche();
    TQELDataSet::InternalFirst();
}

void TQELTable::InternalLast()
{
    VerifierModeRecherche();
    TQELDataSet::InternalLast();
}

void TQELTable::InternalNext()
{
    VerifierModeRecherche();
    TQELDataSet::InternalNext();
}

void TQELTable::InternalPrior()
{
    VerifierModeRecherche();
    TQELDataSet::InternalPrior();
}

bool TQELTable::Locate(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options)
{
    VerifierModeRecherche();
    const bool trouve = TQELDataSet::Locate(Champs, Valeurs, Options);
    if (!trouve && FModeChargement == mcPartiel)
        for (const QString& nom : NomsChamps(Champs))
            if (!ListeChampsCharges.contains(nom, Qt::CaseInsensitive))
                throw TQELDALException(
                    QStringLiteral("Recherche effectuée sur un champ qui n'est pas un index !")
                    + (SousDebogueur() ? QStringLiteral("\r\nCommentaire dev. : vous devez charger la table en complet.")
                                       : QString()));
    return trouve;
}

QVariant TQELTable::Lookup(const QString& ChampsCle, const QVariant& Valeurs, const QString& ChampsResultat)
{
    VerifierModeRecherche();
    return TQELDataSet::Lookup(ChampsCle, Valeurs, ChampsResultat);
}

bool TQELTable::FindKey(const QVariantList& Valeurs)
{
    if (!Active())
        throw TQELDALException(QStringLiteral("Impossible d'effectuer une recherche sur un ensemble de données fermé !"));
    ChargerTable();
    EnFindKeyMcRecherche = FModeChargement == mcRecherche;
    EnFindKey = true;
    const QString indexAvant = IndexName();
    const bool remplacerIndex = indexAvant.isEmpty() && IndexFieldNames().isEmpty();
    const auto terminer = GardeSortie([&] {
        if (remplacerIndex)
            TQELDataSet::SetIndexName(indexAvant);
        EnFindKeyMcRecherche = false;
        EnFindKey = false;
    });
    if (remplacerIndex)
        TQELDataSet::SetIndexName(BaseVerifiee()->ObtenirIndexClePrimaire(FTableName));
    const QString champsIndex = ChampsIndexCourant();
    if (Trim(champsIndex).isEmpty())
        throw TQELDALException(QStringLiteral("Aucun index de définit pour la table \"%s\""), {FTableName});
    const QStringList champs = NomsChamps(champsIndex);
    if (Valeurs.size() > champs.size())
        throw TQELDALException(QStringLiteral("La recherche d'enregistrement contient trop de champs !"));
    const QString champsCherches = champs.mid(0, Valeurs.size()).join(u';');
    auto chercher = [&]() -> bool {
        if (Valeurs.size() == champs.size()) {
            // Already on the record: the cursor stays.
            const TIndexDef* def = IndexDefs().GetIndexForFields(champsIndex, true);
            if (def && (def->Options & (ixUnique | ixPrimary)) && !(def->Options & ixCaseInsensitive) && !IsEmpty()) {
                bool identique = true;
                for (int i = 0; i < champs.size() && identique; ++i)
                    identique = FieldByName(champs[i])->AsString() == Valeurs[i].toString();
                if (identique) {
                    CheckBrowseMode();
                    DisableControls();
                    const auto reactiver = GardeSortie([&] { EnableControls(); });
                    DoAfterScroll();
                    return true;
                }
            }
            return TQELDataSet::FindKey(Valeurs);
        }
        QVariantList textes;
        for (const QVariant& v : Valeurs)
            textes << v.toString();
        return Locate(champsCherches, textes.size() == 1 ? textes.first() : QVariant(textes));
    };
    bool trouve = chercher();
    if (!trouve && FModeChargement == mcRecherche) {
        bool charge = false;
        TQELDAL* moteur = Moteur();
        EnAlimentationSansEvenements(*this, [&] { charge = moteur->ChargerEnregistrement(this, champsCherches, Valeurs); });
        if (charge)
            trouve = chercher();
    }
    return trouve;
}

bool TQELTable::FindKey(const QVariantList& Valeurs, bool ForcerRafraichissement)
{
    bool trouve = FindKey(Valeurs);
    if (!trouve && ForcerRafraichissement) {
        RafraichirDepuisBase();
        trouve = FindKey(Valeurs);
    }
    return trouve;
}

void TQELTable::RafraichirDepuisBase()
{
    if (TQELDataBase* Base = DataBase())
        Base->SupprimerTableIndexEnCache(TableName());
    if (!Active()) {
        Open();
    } else if (IsEmpty()) {
        Close();
        Open();
    } else {
        try {
            Refresh();
        } catch (const std::exception&) {
            // A table that cannot refresh in place is read again whole.
            Close();
            Open();
        }
    }
}

// ---- Partial mode: completing records ---------------------------------------------------------

void TQELTable::ConstruireMappage(TQELDataSet* Reference, bool ToutesLesColonnes)
{
    Mappage.assign(static_cast<size_t>(FieldCount()), -1);
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        if (!ToutesLesColonnes && i < static_cast<int>(ChampsCharges.size()) && ChampsCharges[static_cast<size_t>(i)])
            continue;
        if (TField* r = Reference->FindField(f->FieldName()))
            Mappage[static_cast<size_t>(i)] = Reference->IndexDuChamp(r);
    }
    MappageActif = true;
}

void TQELTable::EnregistrementLu(bool VersArriere)
{
    TQELDataSet::EnregistrementLu(VersArriere);
    if (FModeChargement != mcPartiel || !ExisteChampsNonCharge || RemplissageCache || EnAlimentation)
        return;
    TEnregMem* courant = EnregistrementCourant();
    if (!courant || courant->Tag == 1)
        return;
    if (PostEnCours) {
        courant->Tag = 1;
        return;
    }
    CompleterEnregistrements(VersArriere);
}

void TQELTable::CompleterEnregistrements(bool VersArriere)
{
    TQELDAL* moteur = Moteur();
    if (!DataSetReference)
        return;
    const int position = PositionCourante();
    if (position < 0 || position >= TailleVue())
        throw TQELDALException(QStringLiteral("Aucun enregistrement présent !"));
    // The neighbours along the index, in the scrolling direction.
    const int nombre = std::max(1, EnFindKey ? moteur->NbEnregFindKey(this) : moteur->NbEnregLecture());
    std::map<QString, TEnregMem*> cles;
    QStringList ordre;
    const int pas = VersArriere ? -1 : 1;
    for (int p = position, n = 0; n < nombre && p >= 0 && p < TailleVue(); p += pas, ++n) {
        TEnregMem* e = EnregistrementVue(p);
        if (e->Tag != 0)
            continue;
        const QString cle = ValeurCleDe(e);
        if (cles.emplace(cle, e).second)
            ordre << cle;
    }
    if (cles.empty())
        return;
    TEnregMem* courant = EnregistrementCourant();
    TQELDataSet* reference = DataSetReference.get();
    moteur->RecupererEnregistrements(this, reference, ChampsClePrimaire(), ordre);
    const bool ouvert = reference->Active();
    if (ouvert && (reference->RecordCount() > 0)) {
        ConstruireMappage(reference, false);
        const QStringList champsCle = NomsChamps(ChampsClePrimaire());
        std::vector<TField*> clesReference;
        for (const QString& nom : champsCle)
            clesReference.push_back(reference->FieldByName(nom));
        reference->First();
        while (!reference->Eof()) {
            QString cle;
            for (TField* f : clesReference)
                cle += TexteCle(f, reference->LireValeurStockee(f)) + SeparateurCle;
            const auto it = cles.find(cle);
            if (it == cles.end())
                throw TQELDALException(QStringLiteral("Données incorrectes renvoyées par le moteur  !"));
            TEnregMem* e = it->second;
            for (int i = 0; i < FieldCount(); ++i) {
                const int colonne = Mappage[static_cast<size_t>(i)];
                if (colonne < 0)
                    continue;
                TField* f = Fields(i);
                QVariant valeur;
                if (EstMemoOuBlob(f))
                    valeur = reference->LireValeurStockee(reference->Fields(colonne));
                else
                    valeur = moteur->ObtenirValeurChamp(this, reference, i, colonne);
                EcrireValeurDirecte(e, i, f->ConvertirPourStockage(valeur));
            }
            e->Tag = 1;
            cles.erase(it);
            reference->Next();
        }
    }
    if (ouvert)
        reference->Close();
    (void)courant;
}

// ---- Master and detail --------------------------------------------------------------------------

void TQELTable::MasterChanged()
{
    TDataSet* maitre = MasterSource() ? MasterSource()->DataSet() : nullptr;
    auto* tableMaitre = qobject_cast<TQELTable*>(maitre);
    if (Trim(MasterFields()).isEmpty() || !maitre || maitre->State() == dsInsert
        || (tableMaitre && tableMaitre->DesactiverChargementDetail()) || EnAlimentation || !maitre->Active()) {
        TQELDataSet::MasterChanged();
        return;
    }
    if (maitre->IsEmpty()) {
        TQELDataSet::MasterChanged();
        return;
    }
    if (IsEmpty()) {
        TQELDataSet::MasterChanged();
        ChargerDetail();
        First();
    } else {
        QVariantList cle;
        const QString champsCle = ChampsClePrimaire();
        for (const QString& nom : NomsChamps(champsCle))
            cle << FieldByName(nom)->Value();
        TQELDataSet::MasterChanged();
        ChargerDetail();
        if (cle.isEmpty() || !TQELDataSet::Locate(champsCle, cle.size() == 1 ? cle.first() : QVariant(cle)))
            First();
    }
    MiseAJourIndex = true;
    const auto terminer = GardeSortie([&] { MiseAJourIndex = false; });
    UpdateIndexes();
}

void TQELTable::ChargerDetail()
{
    if (!IsEmpty() || FModeChargement == mcComplet || FDesactiverChargementDetail)
        return;
    if (Trim(MasterFields()).isEmpty())
        throw TQELDALException(QStringLiteral("La propriété \"MasterFields\" n'a pas été indiqué pour la table %s !"),
                               {Name().isEmpty() ? FTableName : Name()});
    TDataSet* maitre = MasterSource()->DataSet();
    const QStringList champsMaitre = NomsChamps(MasterFields());
    QVariantList valeurs;
    for (const QString& nom : champsMaitre)
        valeurs << maitre->FieldByName(nom)->Value();
    const QString champs = NomsChamps(ChampsIndexCourant()).mid(0, champsMaitre.size()).join(u';');
    TQELDAL* moteur = Moteur();
    EnAlimentationSansEvenements(*this, [&] { moteur->RenseignerTableDetail(this, champs, valeurs); });
}

void TQELTable::DoOnNewRecord()
{
    if (EnAlimentation) {
        TQELDataSet::DoOnNewRecord();
        return;
    }
    {
        const TEvenementsChamps evenements = SauverEvenementsChamps(1 | 4 | 8);
        const auto restaurer = GardeSortie([&] { RestaurerEvenementsChamps(evenements); });
        TQELDataSet::DoOnNewRecord();
    }
    DebutOperationInterne();
    const auto terminer = GardeSortie([&] { FinOperationInterne(); });
    if (TDataSet* maitre = MasterSource() ? MasterSource()->DataSet() : nullptr)
        for (const QString& nom : NomsChamps(MasterFields()))
            if (TField* f = FindField(nom))
                f->SetValue(maitre->FieldByName(nom)->Value());
}

// ---- Editing -----------------------------------------------------------------------------------------

bool TQELTable::RelireEnregistrement(const QString& CleTexte)
{
    TQELDataSet* reference = DataSetReference.get();
    if (reference->Active())
        reference->Close();
    Moteur()->RecupererEnregistrements(this, reference, ChampsClePrimaire(), QStringList{CleTexte});
    return reference->Active() && reference->RecordCount() > 0;
}

void TQELTable::EditAsync()
{
    RecupDerniereVersionEnreg = false;
    const auto terminer = GardeSortie([&] { RecupDerniereVersionEnreg = true; });
    Edit();
}

void TQELTable::DoBeforeEdit()
{
    if (EnAlimentation) {
        TQELDataSet::DoBeforeEdit();
        return;
    }
    DebutOperationInterne();
    try {
        TQELDataSet::DoBeforeEdit();
        TQELDataBase* base = DataBase();
        ValeursBaseEdition.clear();
        CleEdition.clear();
        EnAlimentation = true;
        if (base && base->Moteur() && !Trim(ChampsClePrimaire()).isEmpty()) {
            TQELDAL* moteur = base->Moteur();
            const QString cle = ValeurCleEnreg();
            QStringList parties = cle.split(SeparateurCle);
            if (!parties.isEmpty() && parties.last().isEmpty())
                parties.removeLast();
            int idx = -1;
            if (base->TableIndexEnCache(FTableName, idx))
                base->VerifierEnregCacheExiste(FTableName, parties);
            if (!moteur->BlocTransactionnelActif() && RecupDerniereVersionEnreg && moteur->Genre() != gmSQLite
                && DataSetReference) {
                if (!RelireEnregistrement(cle))
                    throw TQELDALException(QStringLiteral("Enregistrement/Clé de la table \"%s\" a été modifié/supprimé !"),
                                           {FTableName});
                TQELDataSet* reference = DataSetReference.get();
                ConstruireMappage(reference, true);
                TEnregMem* courant = EnregistrementCourant();
                for (int i = 0; i < FieldCount(); ++i) {
                    const int colonne = Mappage[static_cast<size_t>(i)];
                    if (colonne < 0)
                        continue;
                    TField* f = Fields(i);
                    const QVariant base = f->ConvertirPourStockage(reference->LireValeurStockee(reference->Fields(colonne)));
                    if (!ValeursEgales(f, base, courant->Valeurs[static_cast<size_t>(i)]))
                        EcrireValeurDirecte(courant, i, base);
                }
                courant->Tag = 1;
                reference->Close();
                ValeursBaseEdition = ValeursBaseCourantes();
                CleEdition = cle;
            }
        }
        NoterValeursMemo();
        EnAlimentation = false;
    } catch (...) {
        EnAlimentation = false;
        FinOperationInterne();
        throw;
    }
}

void TQELTable::DoAfterEdit()
{
    TQELDataSet::DoAfterEdit();
    FinOperationInterne();
}

void TQELTable::DoBeforePost()
{
    TQELDataSet::DoBeforePost();
    if (EnAlimentation)
        return;
    if (OperationInterneEnCours())
        throw TQELDALException(QStringLiteral("Opération interne en cours !"));
    TQELDataBase* base = DataBase();
    if (!base)
        return;
    VerifierConnexion();
    if (!AutoReposition())
        throw TQELDALException(QStringLiteral("Impossible d'exécuter cette action, la propriété AutoReposition a été modifié !"));
    TQELDAL* moteur = Moteur();
    PostEnCours = true;
    StatePrecedent = State();
    try {
        AjouterMemosModifies();
        if (State() == dsEdit && !ValeursBaseEdition.empty() && !moteur->BlocTransactionnelActif()) {
            // Someone else may have changed or deleted the record since the
            // edit began: nothing is written over their change, and the
            // record stays in edit with what the user typed.
            bool intact = RelireEnregistrement(CleEdition);
            if (intact) {
                TQELDataSet* reference = DataSetReference.get();
                ConstruireMappage(reference, true);
                for (int i = 0; i < FieldCount() && intact; ++i) {
                    const int colonne = Mappage[static_cast<size_t>(i)];
                    if (colonne < 0)
                        continue;
                    TField* f = Fields(i);
                    const QVariant v = f->ConvertirPourStockage(reference->LireValeurStockee(reference->Fields(colonne)));
                    intact = ValeursEgales(f, v, ValeursBaseEdition[static_cast<size_t>(i)]);
                }
                reference->Close();
            }
            if (!intact)
                throw TQELDALException(QStringLiteral("Enregistrement/Clé de la table \"%s\" a été modifié/supprimé !"),
                                       {FTableName});
        }
        if (NouvellesValeurChamps.isEmpty()) {
            PreparerNouvellesValeurs(true);
            SauverAnciennesValeursCle(true);
        }
        for (int i = 0; i < FieldCount(); ++i)
            NouvellesValeurChamps[i] = Fields(i)->IsNull() ? QVariant() : Fields(i)->Value();
        int idx = -1;
        if (State() == dsInsert) {
            // Written before the memory post, so that a refusal of the base
            // leaves the record being inserted as typed.
            moteur->Ajouter(this, NouvellesValeurChamps);
            if (!ChampAutoInc().isEmpty())
                if (TField* f = FindField(ChampAutoInc()))
                    NouvellesValeurChamps[IndexDuChamp(f)] = f->IsNull() ? QVariant() : f->Value();
            if (!ChampAutoInc().isEmpty() && !ChampAutoIncForce() && base->TableIndexEnCache(FTableName, idx))
                base->AjouterEnregTableEnCache(this, FTableName, NouvellesValeurChamps);
        } else if (State() == dsEdit && !ListeChampsModifies.isEmpty()) {
            // Through the integrity rules: a changed key follows in the
            // tables that refer to it.
            base->ModificationCascade(this, ListeChampsModifies, ListeChampsClePrimaireModifies, NouvellesValeurChamps);
        }
        if (MasterSource() && !FDesactiverChargementDetail) {
            FDesactiverChargementDetail = true;
            DetailDesactivePourPost = true;
        }
    } catch (...) {
        PostEnCours = false;
        throw;
    }
}

void TQELTable::TerminerPost()
{
    if (DetailDesactivePourPost) {
        FDesactiverChargementDetail = false;
        DetailDesactivePourPost = false;
    }
    PostEnCours = false;
    ListeChampsModifies.clear();
    ListeChampsClePrimaireModifies.clear();
    ListeValeursChampsMemo.clear();
    NouvellesValeurChamps.clear();
    ValeursBaseEdition.clear();
    CleEdition.clear();
}

void TQELTable::DoAfterPost()
{
    if (EnAlimentation || !DataBase()) {
        TQELDataSet::DoAfterPost();
        if (!EnAlimentation)
            TerminerPost();
        return;
    }
    TQELDataBase* base = DataBase();
    const bool modification = StatePrecedent == dsEdit && !ListeChampsModifies.isEmpty();
    const bool insertion = StatePrecedent == dsInsert && (ChampAutoInc().isEmpty() || ChampAutoIncForce());
    const QStringList anciennesCles = AnciennesValeurClePrimaire;
    const TValeursChamps valeurs = NouvellesValeurChamps;
    {
        const auto terminer = GardeSortie([&] { TerminerPost(); });
        TQELDataSet::DoAfterPost();
        int idx = -1;
        if (modification && base->TableIndexEnCache(FTableName, idx))
            base->ModifierEnregTableEnCache(this, FTableName, anciennesCles);
        if (insertion && base->TableIndexEnCache(FTableName, idx))
            base->AjouterEnregTableEnCache(this, FTableName, valeurs);
    }
    if (MasterSource() && (modification || insertion) && MasterSource()->DataSet())
        MasterChanged();
}

void TQELTable::DoAfterCancel()
{
    TQELDataSet::DoAfterCancel();
    TerminerPost();
}

void TQELTable::InternalDelete()
{
    if (!EnAlimentation) {
        if (OperationInterneEnCours())
            throw TQELDALException(QStringLiteral("Opération interne en cours !"));
        if (TQELDataBase* base = DataBase()) {
            VerifierConnexion();
            base->SuppressionCascade(this);
            int idx = -1;
            if (base->TableIndexEnCache(FTableName, idx))
                base->SupprimerEnregTableEnCache(FTableName, ObtenirValeursClePrimaire());
        }
    }
    TQELDataSet::InternalDelete();
}

void TQELTable::CheckLoadFromDataSet()
{
    if (SousDebogueur() && FModeChargement != mcComplet && !RemplissageCache)
        throw TQELDALException(
            QStringLiteral("Source QELTable \"%s\" du LoadFromDataSet doit être en ModeChargement complet !"),
            {Name().isEmpty() ? FTableName : Name()});
}

QString TQELTable::ChampsPourRetrouver() const
{
    return ChampsClePrimaire();
}

// ---- Table operations ---------------------------------------------------------------------------

void TQELTable::CreateTable()
{
    TQELDAL* moteur = Moteur();
    moteur->CreerTable(true, this, nullptr);
    moteur->Rafraichir();
}

void TQELTable::EmptyTable()
{
    TQELDataBase* base = BaseVerifiee();
    {
        EnAlimentation = true;
        const auto terminer = GardeSortie([&] { EnAlimentation = false; });
        TQELDataSet::EmptyTable();
    }
    base->Moteur()->ViderTable(FTableName);
    base->SupprimerTableIndexEnCache(FTableName);
}

QStringList TQELTable::BatchMove(TQELDataSet* Source, TQELBatchMode Mode)
{
    Tracer(QStringLiteral("BatchMove"));
    TQELBatchMove Copie;
    Copie.SetDestination(this);
    Copie.SetSource(Source);
    Copie.SetMode(Mode);
    Copie.Execute();
    return Copie.Erreurs();
}

void TQELTable::AjouterTableAncree(TQELTable* Table)
{
    if (!ListeTablesAncrees().contains(QPointer<TQELTable>(Table)))
        ListeTablesAncrees().append(Table);
}

int TQELTable::NbTablesAncrees()
{
    return static_cast<int>(ListeTablesAncrees().size());
}

void TQELTable::OuvrirTablesAncrees()
{
    const QList<QPointer<TQELTable>> tables = ListeTablesAncrees();
    for (const QPointer<TQELTable>& t : tables)
        if (t)
            t->Open();
}

void TQELTable::ViderTableTMPSurFenetreAncree()
{
    ListeTablesAncrees().clear();
}
