/*
 * Supplies the default behaviour of a report form and turns a list of column definitions into an
 * open in-memory table. Initialiser keeps the parameters and may copy a source table into the one
 * GetKbmMemTable returns, while ChargerStructure rebuilds columns. The members a concrete form
 * must replace throw when they are reached here.
 */
#include "reports/editions/FormQRBase.h"

#include "data/datasets/Field.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

QString TFormQRBaseEdition::GetNom()
{
    throw EQELException(QStringLiteral("TFormQRBaseGen.GetNom()"), MessageASurcharger);
}

void TFormQRBaseEdition::ASurcharger(const char* Methode) const
{
    throw EQELException(ClassName() + u'.' + QLatin1String(Methode) + QStringLiteral("()"), MessageASurcharger);
}

TQELMemTable* TFormQRBaseEdition::GetKbmMemTable()
{
    // ASurcharger is [[noreturn]], so this can end without returning a pointer.
    ASurcharger("GetKbmMemTable");
}

void TFormQRBaseEdition::Charger()
{
    ASurcharger("Charger");
}

void TFormQRBaseEdition::Initialiser(TParamsEditionGen* Params, const TBanqueEditions& Banques,
                                     TQELMemTable* PKbmMemTable)
{
    FParamsGen = Params;
    FBanques = Banques;
    // The virtual table is asked for only when there is something to copy, so a form without a
    // table can still be initialised with null.
    if (PKbmMemTable)
        GetKbmMemTable()->LoadFromDataSet(PKbmMemTable, mtcpoStructure);
}

QString TFormQRBaseEdition::Libelle() const
{
    if (!FParamsGen)
        return QString();
    const TInfosEdition& infos = FParamsGen->Infos();
    return infos.Cabinet.RaisonSociale + QStringLiteral(" - ") + infos.Dossier.RaisonSociale;
}

void TFormQRBaseEdition::ChargerStructure(TQELMemTable& Table, const std::vector<TDefChamp>& DefTable)
{
    Table.Reset();
    for (const TDefChamp& d : DefTable)
        Table.FieldDefs().Add(d.Nom, d.TypeChamp, d.Taille, d.Requis);
    Table.Open();
    // Fields are matched to definitions by position, which relies on the reset above and on one
    // field per row.
    for (size_t i = 0; i < DefTable.size(); ++i) {
        const TDefChamp& d = DefTable[i];
        TField* champ = Table.Fields(int(i));
        champ->SetDisplayLabel(d.Libelle);
        champ->SetVisible(!d.DonneeTechnique);
        if (champ->DataType() == ftFloat || champ->DataType() == ftCurrency) {
            // The report shows the display format; CSV files read AsString.
            const QString format = d.FormatNum.isEmpty() ? FormatNumParDefaut : d.FormatNum;
            // The format is captured by value because the handler outlives this loop and DefTable.
            // A null displays as empty text, not as zero.
            champ->OnGetText = [format](TField& Champ, QString& Texte, bool DisplayText) {
                Texte = !DisplayText ? Champ.AsString()
                    : Champ.IsNull() ? QString()
                                     : FormatFloat(format, Champ.AsFloat());
            };
        }
    }
}

void TFormQRBaseEdition::ChargerStructure(const std::vector<TDefChamp>& DefTable)
{
    ChargerStructure(*GetKbmMemTable(), DefTable);
}
