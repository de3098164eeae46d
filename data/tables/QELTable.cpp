// The table: properties, opening, master and detail, operations on the whole table.
#include "data/tables/QELTable.h"

#include "data/tables/QELTableInterne.h"
#include "data/journal/QELDALJournal.h"

#include <QElapsedTimer>

#include <map>

using namespace QELTableInterne;

TQELTable::TQELTable(QObject* Owner) : TQELDataSet(Owner)
{
    SetPerformance(pmPetiteMemoire);
}

TQELTable::~TQELTable()
{
    // The anchored list holds guarded pointers that do not own their tables. This table's entry
    // goes, along with entries already null from tables destroyed earlier.
    ListeTablesAncrees().removeAll(QPointer<TQELTable>(this));
    ListeTablesAncrees().removeAll(QPointer<TQELTable>());
}

// The flag that allows several tables has no effect: a table has one name.
QString TQELTable::NomTable(bool) const
{
    return FTableName;
}

// ---- Properties -----------------------------------------------------------------

void TQELTable::SetTableName(const QString& Nom)
{
    // Assigning the current name is accepted even while open. Another name needs a closed table,
    // because the loaded fields and rows belong to the old one.
    if (Nom == FTableName)
        return;
    if (Active())
        throw TQELDALException(
            QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données ouvert !"));
    if (TQELDataBase* base = DataBase(); base && SousDebogueur() && base->InstanciationInterdite(Nom))
        throw TQELDALException(
            QStringLiteral("Instanciation de \"%s\" interdite ! Il faut utiliser celle du DataModule."), {Nom});
    FTableName = Nom;
}

void TQELTable::SetModeChargement(TQELModeChargement Mode)
{
    // Refused on an open table when SousDebogueur() holds; otherwise the new mode is stored and
    // the rows already loaded stay as they are.
    if (Active() && Mode != FModeChargement && SousDebogueur())
        throw TQELDALException(QStringLiteral(
            "Attention ! Le mode de chargement de la table ne peut être modifié lorsqu'elle est ouverte."));
    // This mode loads no rows at opening, so it excludes a master link and the cache. The setters
    // of those properties keep the same rule from their side.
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
    // Reached for a value outside the three modes, which a cast could produce.
    return QString();
}

void TQELTable::SetSauvEnCache(bool Sauver)
{
    // The cache is refused where the rows held would not be those of the whole table: mcRecherche
    // loads none, and a detail holds those of its master's record.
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
    // A null source unlinks the table and is accepted in this mode too. Setting a link drops
    // FSauvEnCache silently, whereas asking for the cache once the link exists throws.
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
    // The link fields alone are enough to drop the cache, so it does not matter whether the source
    // or the fields are set first.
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
        // The mode changes before the reopening, which reads it to choose the load. The filter is
        // turned on last, over the complete rows.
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

// Key text of a stored record: its primary-key values in key order, with a separator after each.
// Joined bare, the keys (1, 23) and (12, 3) would both read 123.
QString TQELTable::ValeurCleDe(const TEnregMem* Enreg) const
{
    QString texte;
    for (const QString& nom : NomsChamps(ChampsClePrimaire())) {
        TField* f = FieldByName(nom);
        texte += TexteCle(f, Enreg->Valeurs[static_cast<size_t>(IndexDuChamp(f))]) + SeparateurCle;
    }
    return texte;
}

// Gives the current record's key in the same form as ValeurCleDe. Both must build the text alike
// for the two to be comparable.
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
    // Values are pushed in field order, so position i belongs to field i.
    for (int i = 0; i < FieldCount(); ++i)
        valeurs.push_back(LireValeurStockee(Fields(i)));
    return valeurs;
}

// ---- Opening ------------------------------------------------------------------------------

void TQELTable::DoBeforeOpen()
{
    // Ended by DoAfterOpen, or by the handler below if this half fails.
    DebutOperationInterne();
    try {
        TQELDataBase* base = DataBase();
        if (!base && Trim(DatabaseName()).isEmpty())
            throw TQELDALException(QStringLiteral("Connexion manquante !"));
        // ChargerEnregistrements sets this again when the rows it loads should enter the cache.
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
        static const QStringList tablesEnComplet{QStringLiteral("VERSION"), QStringLiteral("CONTROLESECU"),
                                                 QStringLiteral("VERSION_CAISSE"), QStringLiteral("VERSION_SOCIALE")};
        // These tables are loaded whole whatever mode was set, and the mode stays mcComplet after
        // the close.
        if (base->TablesChargeesEnComplet().contains(FTableName, Qt::CaseInsensitive)
            || tablesEnComplet.contains(FTableName, Qt::CaseInsensitive))
            FModeChargement = mcComplet;
        // The master comes first, so that its current record is there when DoAfterOpen loads the
        // detail rows.
        if (MasterSource())
            OuvrirMaitre();
        // The read-only flag is kept in LectureSeule and lifted for the load;
        // ChargerEnregistrements puts it back.
        LectureSeule = ReadOnly();
        SetReadOnly(false);
        // Stays set until DoAfterOpen has finished its load. Meanwhile ChargerTable returns at
        // once and MasterChanged loads no detail.
        EnAlimentation = true;
        base->SetConnected(true);
        // Fields defined beforehand are kept and completed. With none, they are created from the
        // structure, restricted by FChampsPersistants when that list is given.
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
        // Checked after creation and the invisible index fields, so that those count too.
        if (FieldCount() > NbChampsMax)
            throw ERangeError(QStringLiteral("Table \"%1\" : plus de %2 champs !").arg(FTableName).arg(NbChampsMax));
        base->AjouterValeursParDefaut(this, FTableName);
        // The structure's indexes exist before the rows are read, so that an
        // index chosen by name (such as "PRIMARY") is there at every opening,
        // refreshes included.
        base->AjouterIndex(this, FTableName, true);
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
    // The rows are already in, so only the inherited step is left. DoAfterClose clears the flag
    // for the next opening.
    if (FTableChargee) {
        TQELDataSet::DoAfterOpen();
        return;
    }
    try {
        // FastOpen puts the load off unless an AfterOpen handler is set, since that handler may
        // read the rows. ChargerTable then loads them at first use.
        const bool differe = FastOpenEnCours && !AfterOpen;
        if (!differe) {
            DisableControls();
            const auto reactiver = GardeSortie([&] { EnableControls(); });
            ChargerEnregistrements();
        }
        DefinirIndexChampsIndex();
        {
            // The inherited step runs with the handlers taken off, except AfterOpen and
            // AfterScroll; a refresh leaves those two off as well. The guard puts them back even
            // on an exception.
            auto evenements = DesactiverEvenements();
            if (!RafraichissementEnCours()) {
                AfterOpen = evenements->AfterOpen;
                AfterScroll = evenements->AfterScroll;
            }
            const auto restaurer = GardeSortie([&] { RestaurerEvenements(std::move(evenements)); });
            TQELDataSet::DoAfterOpen();
        }
        // Must come before MasterChanged, which loads no detail while this is set.
        EnAlimentation = false;
        if (!MiseAJourIndex && MasterSource() && MasterSource()->DataSet())
            MasterChanged();
        if (AjouterDansCache)
            RemplirCache();
        // There are no rows to index yet; ChargerTable turns the indexes on again after loading.
        if (differe)
            SetEnableIndexes(false);
        TracerOuverture(QStringLiteral("OuvrirTable"));
        // Finding the first record may depend on calculated fields and on the filter, so those
        // handlers and the field ones are put back for First while the others stay off.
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
        } catch (...) { }
        throw;
    }
    FinOperationInterne();
}

// Makes an index for IndexFieldNames when none covers those fields. If INDEX_QEL is taken, the
// loop tries INDEX_QEL_1, then INDEX_QEL_2, until a name is free.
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

// A filtered table or a detail could put part of the rows in the cache under the whole table's
// name, so neither is allowed. The database object can still refuse the table.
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
    // A partial load brings in the fields of ListeChampsCharges alone, while a filter may test
    // others, so a filtered table is loaded whole.
    if (Filtered() && (!Trim(Filter()).isEmpty() || OnFilterRecord) && FModeChargement == mcPartiel) {
        Tracer(QStringLiteral("ChargerEnregistrements"), ChangementEnComplet);
        FModeChargement = mcComplet;
    }
    SetChampsClePrimaire(base->ObtenirChampsClePrimaire(FTableName));
    // A partly loaded record needs a key by which the rest of it can be found.
    if (Trim(ChampsClePrimaire()).isEmpty() && FModeChargement == mcPartiel)
        throw TQELDALException(QStringLiteral("Pas de clé primaire trouvée dans la table: \"%s\" !"), {FTableName});
    ListeValeursClePrimaire.clear();
    ListeChampsCharges = base->ObtenirListeChampsIndex(this, FTableName);
    TQELDAL* moteur = base->Moteur();
    DataSetReference.reset(moteur->ObtenirDataSetReference(this, ChampsClePrimaire()));
    if (!DataSetReference)
        QELDALJournal::Signaler(QStringLiteral("Chargement partiel n'est pas supporté par ce moteur !"));
    MappageActif = false;
    // Starts with the fields marked as loaded; the partial case below corrects this field by
    // field.
    ChampsCharges.assign(static_cast<size_t>(FieldCount()), true);
    ExisteChampsNonCharge = false;

    // A detail that is not in mcComplet gets no rows here: MasterChanged and ChargerDetail bring
    // in those of the master's record.
    if (!(MasterSource() && FModeChargement != mcComplet)) {
        int idx = -1;
        switch (FModeChargement) {
        case mcComplet:
            // A complete load reads from the engine even when the cache has the table. If it does
            // not, these rows may be added to it.
            moteur->OuvrirTable(this);
            if (!base->TableIndexEnCache(FTableName, idx))
                AjouterDansCache = CacheAutorise();
            break;
        case mcPartiel:
            // A cached copy saves the trip to the engine. Otherwise the index fields are read and,
            // if allowed, cached once the open is done.
            if (base->TableIndexEnCache(FTableName, idx)) {
                CopierDepuisCache(idx);
            } else {
                moteur->RemplirChamps(this, ListeChampsCharges.join(u','));
                AjouterDansCache = CacheAutorise();
            }
            break;
        case mcRecherche: break;
        }
    }
    if (FModeChargement == mcPartiel)
        for (int i = 0; i < FieldCount(); ++i) {
            const bool charge = ListeChampsCharges.contains(Fields(i)->FieldName(), Qt::CaseInsensitive);
            ChampsCharges[static_cast<size_t>(i)] = charge;
            // Only data fields have a column to fetch later, so a calculated field does not count
            // as missing.
            if (!charge && Fields(i)->FieldKind() == fkData)
                ExisteChampsNonCharge = true;
        }
    SetReadOnly(LectureSeule);
    // Set last, so that a load that failed is not taken as done.
    FTableChargee = true;
}

void TQELTable::CopierDepuisCache(int Idx)
{
    TQELMemTable* cache = DataBase()->ObtenirTableIndexEnCache(Idx);
    auto evenements = DesactiverEvenements();
    const bool indexActifs = EnableIndexes();
    const bool ignorer = IgnoreReadOnly();
    // Indexes are off while rows are appended one by one, and the read-only flag is ignored. The
    // guard brings back the former settings and handlers, on an exception too.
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
                // Fields are paired by name once, at the first row, and the pairs serve for the
                // rest. A cached field absent from this table is skipped.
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
                    throw TQELDALException(QStringLiteral("Erreur de conversion pour le champ \"%s\"\r\n")
                                               + e.Message(),
                                           {source->FieldName()});
                }
            }
            Post();
            cache->Next();
        }
    } catch (...) {
        // Drops the half-filled record before the error goes on to the caller.
        if (State() == dsInsert)
            Cancel();
        throw;
    }
}

void TQELTable::RemplirCache()
{
    TQELDataBase* base = BaseVerifiee();
    {
        // Raised while the database object reads this table into its cache, and lowered by the
        // guard even on failure. AjouterDansCache is cleared on success, so the rows are not added
        // twice.
        RemplissageCache = true;
        const auto terminer = GardeSortie([&] { RemplissageCache = false; });
        EnAlimentationSansEvenements(
            *this, [&] { base->AjouterTableIndexEnCache(this, FTableName, ListeChampsCharges, ChampsClePrimaire()); });
    }
    AjouterDansCache = false;
}

void TQELTable::FastOpen()
{
    // A detail needs its rows to follow the master, so its load is not put off.
    if (MasterSource()) {
        Open();
        return;
    }
    // DoAfterOpen reads this flag. The guard clears it, so that a later plain Open loads at once.
    FastOpenEnCours = true;
    const auto terminer = GardeSortie([&] { FastOpenEnCours = false; });
    Open();
}

// Does the load that FastOpen put off. The tests make it cheap to call from the accessors below
// once the rows are in, and stop recursion if loading itself goes through one of them, since
// EnAlimentation is then set.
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
            // The message is kept but the type becomes TQELDALException, so a caller has one type
            // to expect when reading a property triggers the load.
            throw TQELDALException(e.Message());
        }
    }
    // DoAfterOpen turned the indexes off; they come back now that the rows are in and
    // EnAlimentation is cleared.
    SetEnableIndexes(true);
    if (AjouterDansCache)
        RemplirCache();
    if (FModeChargement != mcRecherche) {
        const bool enFindKey = EnFindKey;
        // First runs with this flag off and its former value then comes back, since the load can
        // start in the middle of another operation.
        EnFindKey = false;
        First();
        EnFindKey = enFindKey;
    }
    const qint64 ms = chrono.elapsed();
    // A load of 2345 ms is written as "02 s 345 ms".
    QELDALJournal::Ecrire(Format(QStringLiteral("%s.ChargerTable (tps chargement)"), {NomPourMessage()}),
                          Format(QStringLiteral("%.2d s %.3d ms"), {ms / 1000, ms % 1000}));
}

// This accessor and the ones after it load any rows put off before they answer, so a table opened
// by FastOpen does not look empty.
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

// Forgets what was loaded, as those rows are gone. Without the reset of FTableChargee the next
// DoAfterOpen would return before loading.
void TQELTable::DoAfterClose()
{
    TQELDataSet::DoAfterClose();
    ListeChampsCharges.clear();
    DataSetReference.reset();
    Mappage.clear();
    ChampsCharges.clear();
    FTableChargee = false;
}

// ---- Master and detail --------------------------------------------------------------------------

void TQELTable::MasterChanged()
{
    TDataSet* maitre = MasterSource() ? MasterSource()->DataSet() : nullptr;
    auto* tableMaitre = qobject_cast<TQELTable*>(maitre);
    // Nothing can be loaded without link fields or an open master, while the master's record is
    // being inserted, or during a load. The inherited step still runs.
    if (Trim(MasterFields()).isEmpty() || !maitre || maitre->State() == dsInsert
        || (tableMaitre && tableMaitre->DesactiverChargementDetail()) || EnAlimentation || !maitre->Active()) {
        TQELDataSet::MasterChanged();
        return;
    }
    if (maitre->IsEmpty()) {
        TQELDataSet::MasterChanged();
        return;
    }
    // With no rows before the link moves, there is no position to keep.
    if (IsEmpty()) {
        TQELDataSet::MasterChanged();
        ChargerDetail();
        First();
    } else {
        // The current record's key is read before the link moves, so that the cursor can return to
        // it if it is still among the rows; otherwise it goes to the first one.
        QVariantList cle;
        const QString champsCle = ChampsClePrimaire();
        for (const QString& nom : NomsChamps(champsCle))
            cle << FieldByName(nom)->Value();
        TQELDataSet::MasterChanged();
        ChargerDetail();
        // Locate gets a bare value for a key of one field and a list for several.
        if (cle.isEmpty() || !TQELDataSet::Locate(champsCle, cle.size() == 1 ? cle.first() : QVariant(cle)))
            First();
    }
    // Keeps DoAfterOpen from calling MasterChanged again while the indexes are updated.
    MiseAJourIndex = true;
    const auto terminer = GardeSortie([&] { MiseAJourIndex = false; });
    UpdateIndexes();
}

void TQELTable::ChargerDetail()
{
    // Rows present for this master record are not read again, and a complete table has nothing
    // left to fetch.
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
    // Master fields pair by position with the first fields of the current index: with one master
    // field and the index CODE;LIGNE, the list is CODE.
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
    // Runs after the inherited step, so the link values replace what it put there and the new row
    // belongs to the master's record. Link fields that this table lacks are skipped.
    if (TDataSet* maitre = MasterSource() ? MasterSource()->DataSet() : nullptr)
        for (const QString& nom : NomsChamps(MasterFields()))
            if (TField* f = FindField(nom))
                f->SetValue(maitre->FieldByName(nom)->Value());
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
        // The rows in memory go first, with EnAlimentation set, then one call empties the engine's
        // table. The cached copy is dropped last; otherwise the next partial opening would bring
        // the old rows back.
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
    TQELBatchMove copie;
    copie.SetDestination(this);
    copie.SetSource(Source);
    copie.SetMode(Mode);
    copie.Execute();
    // Errors gathered during the copy come back as a list, so the caller has to read it to learn
    // of them.
    return copie.Erreurs();
}

void TQELTable::AjouterTableAncree(TQELTable* Table)
{
    // A guarded pointer turns null when its table is destroyed, so the list does not keep a table
    // alive or point to a dead one. A table already present is not added again.
    if (!ListeTablesAncrees().contains(QPointer<TQELTable>(Table)))
        ListeTablesAncrees().append(Table);
}

int TQELTable::NbTablesAncrees()
{
    return static_cast<int>(ListeTablesAncrees().size());
}

void TQELTable::OuvrirTablesAncrees()
{
    // Works on a copy, since opening a table may run handlers that change the list. Tables
    // destroyed meanwhile read as null and are passed over.
    const QList<QPointer<TQELTable>> tables = ListeTablesAncrees();
    for (const QPointer<TQELTable>& t : tables)
        if (t)
            t->Open();
}

void TQELTable::ViderTableTMPSurFenetreAncree()
{
    // Forgets the anchored tables without closing them or removing their rows.
    ListeTablesAncrees().clear();
}
