#include "data/tables/QELBatchMove.h"

#include "data/datasets/Field.h"
#include "data/journal/QELDALException.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QelAttente.h"
#include "foundation/runtime/SysUtils.h"

#include <QLocale>
#include <QScopeGuard>

namespace {

bool EstTypeEntierDestination(TFieldType Type)
{
    return Type == ftSmallint || Type == ftInteger || Type == ftWord;
}

bool EstTypeTexteOuMemo(TFieldType Type)
{
    return Type == ftString || Type == ftWideString || Type == ftMemo || Type == ftWideMemo || Type == ftBlob;
}

// The engines store any text that is no number as 0 in a whole-number field;
// a copy lists it instead of losing the value without a word.
void VerifierEntier(const QString& Valeur)
{
    qint64 n = 0;
    const QString u = UpperCase(Trim(Valeur));
    if (u.isEmpty() || u == u"NULL" || u == u"TRUE" || u == u"VRAI" || u == u"FALSE" || u == u"FAUX"
        || TryStrToInt64(Valeur, n))
        return;
    throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(Valeur));
}

// Closes a dataset the run opened; a failure there never hides the run's own.
void Refermer(TQELDataSet* DataSet)
{
    try {
        DataSet->Close();
    } catch (const std::exception& E) {
        QELDALJournal::Signaler(MessageDe(E));
    }
}

} // namespace

TQELBatchMove::TQELBatchMove(QObject* Owner) : QObject(Owner)
{ }

TQELBatchMove::~TQELBatchMove() = default;

QString TQELBatchMove::TexteTransfert(TField* Champ)
{
    if (Champ->IsNull())
        return QString();
    switch (Champ->DataType()) {
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
        // The shortest text that reads back as the same double.
        return QString::number(Champ->AsFloat(), 'g', QLocale::FloatingPointShortest).replace(u'.', u',');
    case ftCurrency: return CurrToStr(Champ->AsCurrency());
    default: return Champ->AsString();
    }
}

QString TQELBatchMove::ChampDestinationMappe(const QString& ChampSource) const
{
    for (const QString& Ligne : FMappings) {
        const qsizetype egal = Ligne.indexOf(u'=');
        if (egal >= 0 && Ligne.mid(egal + 1).compare(ChampSource, Qt::CaseInsensitive) == 0)
            return Ligne.left(egal);
    }
    return QString();
}

QString TQELBatchMove::ChampSourceMappe(const QString& ChampDestination) const
{
    for (const QString& Ligne : FMappings) {
        const qsizetype egal = Ligne.indexOf(u'=');
        if (egal >= 0 && Ligne.left(egal).compare(ChampDestination, Qt::CaseInsensitive) == 0)
            return Ligne.mid(egal + 1);
    }
    return QString();
}

void TQELBatchMove::Execute()
{
    if (!FDestination || !FSource || FDestination == FSource)
        throw TQELDALException(QStringLiteral("Paramètres du batch incorrects !"));
    TQELDataSet* Destination = FDestination;
    TQELDataSet* Source = FSource;
    const bool DestinationOuverte = Destination->Active();
    const bool SourceOuverte = Source->Active();
    Destination->DisableControls();
    Source->DisableControls();
    auto Fin = qScopeGuard([&] {
        FNbProbleme = static_cast<int>(FErreurs.size());
        if (!DestinationOuverte && Destination->Active())
            Refermer(Destination);
        if (!SourceOuverte && Source->Active())
            Refermer(Source);
        Destination->EnableControls();
        Source->EnableControls();
    });
    Source->Open();
    Source->CheckBrowseMode();
    Source->UpdateCursorPos();
    MappageActif = false;

    switch (FMode) {
    case batCopy: CopierAvecStructure(); return;
    case batDelete:
        if (auto* Table = qobject_cast<TQELTable*>(Destination))
            Table->EmptyTable();
        return;
    default: break;
    }
    VerifierMappages();
    if (FMode == batUpdate || FMode == batAppendUpdate)
        VerifierIndexDestination();
    if (!FBarreProgression) {
        Executer(nullptr);
        return;
    }
    TOptionsAttente Options;
    Options.Texte = QStringLiteral("Traitement des données ...");
    Options.ValeurMax = Source->RecordCount();
    QelAttente::Executer(Options, [this](IProgressionAttente& Progression) { Executer(&Progression); });
}

void TQELBatchMove::Executer(IProgressionAttente* Progression)
{
    if (FMode == batAppend)
        AjouterTout(Progression);
    else
        MettreAJourTout(Progression);
}

void TQELBatchMove::VerifierMappages()
{
    TQELDataSet* Destination = FDestination;
    const bool Ouverte = Destination->Active();
    Destination->Open();
    auto Fermer = qScopeGuard([&] {
        if (!Ouverte)
            Refermer(Destination);
    });
    for (const QString& Ligne : std::as_const(FMappings)) {
        const qsizetype egal = Ligne.indexOf(u'=');
        if (egal < 0)
            continue;
        for (const auto& [DataSet, Nom] :
             {std::pair{FSource.data(), Ligne.mid(egal + 1)}, std::pair{Destination, Ligne.left(egal)}})
            if (!DataSet->FindField(Nom))
                throw TQELDALException(
                    QStringLiteral("%s: Mappage du BatchMove n'est pas correct. Champ \"%s\" non trouvé."),
                    {FSource->Name(), Nom});
    }
}

void TQELBatchMove::VerifierIndexDestination()
{
    TQELDataSet* Destination = FDestination;
    Destination->Open();
    if (Destination->FieldCount() <= 1)
        return;
    const TIndexDefs& Index = Destination->IndexDefs();
    for (int i = 0; i < Index.Count(); ++i) {
        const TIndexOptions Options = Index[i].Options & (ixPrimary | ixUnique | ixDescending | ixCaseInsensitive);
        if (Options == ixPrimary || Options == (ixPrimary | ixUnique))
            return;
    }
    throw TQELDALException(QStringLiteral("La destination doit être indexée !"));
}

void TQELBatchMove::CopierValeurChamp(TField* Source, const QString& NomChampDestination, const QString& Valeur)
{
    TQELDataSet* Destination = FDestination;
    TField* Champ = Destination->FindField(NomChampDestination);
    if (!Champ)
        return;
    const TFieldType TypeSource = Source->DataType();
    const TFieldType TypeDestination = Champ->DataType();
    if (TypeSource != TypeDestination && !EstTypeEntier(TypeSource) && !EstTypeEntierDestination(TypeDestination))
        return;
    const QString Texte =
        Source->IsNull() && Valeur.isEmpty() && !EstTypeTexteOuMemo(TypeSource) ? QStringLiteral("null") : Valeur;
    try {
        if (EstTypeEntierDestination(TypeDestination) || TypeDestination == ftAutoInc)
            VerifierEntier(Texte);
        TQELDataBase* Base = Destination->DataBase();
        if (Base && Base->Moteur()) {
            Base->Moteur()->AttribuerValeurChamp(Champ, Texte);
        } else if (Texte == u"null") {
            Champ->Clear();
        } else {
            Champ->SetAsString(Texte);
        }
    } catch (const std::exception& E) {
        FErreurs << MessageDe(E);
    }
}

QVariant TQELBatchMove::ValeurVariantChamp(TField* Champ)
{
    switch (Champ->DataType()) {
    case ftString: return Champ->AsString();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return Champ->AsInteger();
    case ftBoolean: return Champ->AsBoolean();
    case ftFloat: return Champ->AsCurrency().ToDouble();
    case ftBCD: return Champ->AsFloat();
    case ftDateTime: return Champ->AsDateTime();
    case ftMemo:
    case ftWideMemo: return Champ->AsString();
    default:
        FErreurs << Format(QStringLiteral("Champ: \"%s\". Type de champ inexistant !"), {Champ->FieldName()});
        return QVariant();
    }
}

bool TQELBatchMove::TrouverEnregDestination(const QStringList& ChampsSource)
{
    if (ChampsSource.isEmpty() || ChampsSource.size() > 5)
        throw TQELDALException(QStringLiteral("La copie d'enregistrement contient trop de champs !"));
    QVariantList Valeurs;
    for (const QString& Nom : ChampsSource)
        Valeurs << ValeurVariantChamp(FSource->FieldByName(Nom));
    if (auto* Table = qobject_cast<TQELTable*>(FDestination.data()))
        return Table->FindKey(Valeurs);
    return FDestination->FindKey(Valeurs);
}

void TQELBatchMove::AjouterEnregistrement()
{
    TQELDataSet* Source = FSource;
    TQELDataSet* Destination = FDestination;
    Destination->Append();
    if (!MappageActif)
        MappageChampExiste.assign(static_cast<size_t>(Source->FieldCount()), false);
    for (int i = 0; i < Source->FieldCount(); ++i) {
        TField* Champ = Source->Fields(i);
        const QString Mappe = ChampDestinationMappe(Champ->FieldName());
        if (!Mappe.isEmpty()) {
            CopierValeurChamp(Champ, Mappe, TexteTransfert(Champ));
            continue;
        }
        if (!MappageActif)
            MappageChampExiste[static_cast<size_t>(i)] = Destination->FindField(Champ->FieldName()) != nullptr;
        if (MappageChampExiste[static_cast<size_t>(i)])
            CopierValeurChamp(Champ, Champ->FieldName(), TexteTransfert(Champ));
    }
    MappageActif = true;
    Destination->Post();
}

void TQELBatchMove::AjouterTout(IProgressionAttente* Progression)
{
    TQELDataSet* Source = FSource;
    TQELDataSet* Destination = FDestination;
    Source->First();
    Destination->Open();
    bool AutoInc = !Destination->ChampAutoInc().isEmpty();
    for (int i = 0; i < Destination->FieldCount() && !AutoInc; ++i)
        AutoInc = Destination->Fields(i)->DataType() == ftAutoInc;
    auto Tout = [&] {
        for (; !Source->Eof(); Source->Next()) {
            AjouterEnregistrement();
            if (Progression)
                Progression->Avancer();
        }
    };
    TQELDataBase* Base = Destination->DataBase();
    try {
        if (Base)
            Base->BlocTransactionnel(Tout, AutoInc);
        else
            Tout();
    } catch (...) {
        // None of the block's rows reached the base: the destination and the
        // base's cached index table show the base again, not the rows
        // appended here.
        if (Destination->State() == dsInsert || Destination->State() == dsEdit)
            Destination->Cancel();
        Refermer(Destination);
        if (Base)
            Base->SupprimerTableIndexEnCache(UpperCase(Destination->NomTable()));
        Destination->Open();
        throw;
    }
    if (AutoInc) {
        // The values the server gave.
        Destination->Close();
        Destination->Open();
    }
}

void TQELBatchMove::MettreAJourTout(IProgressionAttente* Progression)
{
    TQELDataSet* Source = FSource;
    TQELDataSet* Destination = FDestination;
    if (Destination->IndexName().isEmpty())
        return;
    Destination->Open();
    QStringList ChampsCle;
    if (Destination->FieldCount() < 2) {
        ChampsCle << Destination->Fields(0)->FieldName();
    } else {
        const int i = Destination->IndexDefs().IndexOf(Destination->IndexName());
        if (i < 0) {
            FErreurs << Format(QStringLiteral("\"%s\" ne correspond pas à un index !"), {Destination->IndexName()});
            return;
        }
        ChampsCle = Destination->IndexDefs()[i].Fields.split(u';', Qt::SkipEmptyParts);
    }
    const bool AvecMappings = !FMappings.isEmpty();
    QStringList ChampsSource;
    for (const QString& Cle : std::as_const(ChampsCle)) {
        const QString Nom = AvecMappings ? ChampSourceMappe(Cle) : Cle;
        // Nothing is copied: the reason goes to Erreurs for the caller.
        if (Nom.isEmpty()) {
            FErreurs << Format(
                QStringLiteral("TQELBatchMove \"%s\" stoppé car un champ de l'index est non présent dans le mapping !"),
                {objectName()});
            return;
        }
        if (!Source->FindField(Nom)) {
            FErreurs << Format(
                QStringLiteral("TQELBatchMove \"%s\" stoppé car un champ de l'index de la table source n'existe pas !"),
                {objectName()});
            return;
        }
        ChampsSource << Nom;
    }
    for (Source->First(); !Source->Eof(); Source->Next()) {
        if (TrouverEnregDestination(ChampsSource))
            ModifierEnregistrement(ChampsCle);
        else if (FMode == batAppendUpdate)
            AjouterEnregistrement();
        if (Progression)
            Progression->Avancer();
    }
}

void TQELBatchMove::ModifierEnregistrement(const QStringList& ChampsCle)
{
    TQELDataSet* Source = FSource;
    TQELDataSet* Destination = FDestination;
    const bool AvecMappings = !FMappings.isEmpty();
    Destination->Edit();
    for (int i = 0; i < Source->FieldCount(); ++i) {
        TField* Champ = Source->Fields(i);
        const QString Nom = AvecMappings ? ChampDestinationMappe(Champ->FieldName()) : Champ->FieldName();
        if (Nom.isEmpty() || ChampsCle.contains(Nom, Qt::CaseInsensitive) || !Destination->FindField(Nom))
            continue;
        CopierValeurChamp(Champ, Nom, TexteTransfert(Champ));
    }
    Destination->Post();
}

void TQELBatchMove::CopierAvecStructure()
{
    TQELDataSet* Source = FSource;
    TQELDataSet* Destination = FDestination;
    Destination->Close();
    // With the source's indexes: a table is opened by its primary key.
    TQELDataBase* Base = Destination->DataBase();
    if (!Base || !Base->Moteur())
        throw TQELDALException(QStringLiteral("Aucun moteur est relié à la base de données \"%s\" !"),
                               {Destination->DatabaseName()});
    Base->Moteur()->CreerTable(true, Source, Destination);
    TFieldDefs Definitions;
    if (Source->FieldDefs().Count() > 0) {
        Definitions.Assign(Source->FieldDefs());
    } else {
        for (int i = 0; i < Source->FieldCount(); ++i) {
            const TField* Champ = Source->Fields(i);
            Definitions.Add(Champ->FieldName(), Champ->DataType(), Champ->Size());
        }
    }
    Destination->FieldDefs().Assign(Definitions);
    // The refresh closes the datasets of the base, the source among them.
    Base->Moteur()->Rafraichir();
    Source->Open();
    Destination->Open();
    for (Source->First(); !Source->Eof(); Source->Next()) {
        Destination->Append();
        for (int i = 0; i < Definitions.Count(); ++i) {
            TField* Champ = Source->FieldByName(Definitions[i].Name);
            CopierValeurChamp(Champ, Champ->FieldName(), TexteTransfert(Champ));
        }
        Destination->Post();
    }
}
