/*
 * Translates texts through an in-memory table filled on first use from a source that is then
 * released. Both sides of a lookup pass through the same normalisation, so case and outer blanks
 * do not prevent a match. The source must be handed in before the first translation that needs the
 * table; one given later waits unused until the table is freed.
 */
#include "ui/report/QELLangue.h"

#include "data/datasets/QELMemTable.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"

namespace {

std::unique_ptr<ISourceDictionnaire>& SourceEnregistree()
{
    static std::unique_ptr<ISourceDictionnaire> source;
    return source;
}

std::unique_ptr<TQELMemTable>& Dictionnaire()
{
    static std::unique_ptr<TQELMemTable> table;
    return table;
}

const QString IndexPrimaire = QStringLiteral("PrimaryKey");

void ChargerDictionnaire()
{
    if (!SourceEnregistree())
        throw Exception(QStringLiteral("Aucun dictionnaire de défini, traduction impossible !"));
    Dictionnaire() = std::make_unique<TQELMemTable>();
    TQELMemTable& table = *Dictionnaire();
    TDataSet* donnees = SourceEnregistree()->DataSet();
    table.LoadFromDataSet(donnees, mtcpoStructure);
    // The key is context then text, the order in which the lookup passes its values.
    table.AddIndex(IndexPrimaire, donnees->Fields(0)->FieldName() + u';' + donnees->Fields(1)->FieldName(),
                   ixPrimary | ixUnique);
    // The source's dataset must not be used past this point; its rows and field names have already
    // been read.
    SourceEnregistree().reset();
    table.UpdateIndexes();
    // The loop rewrites field 1, which is part of the key. Walking in key order could move a row
    // as it is posted, so it would be skipped or met twice.
    table.SetIndexName(QString());
    table.Open();
    for (table.First(); !table.Eof(); table.Next()) {
        try {
            table.Edit();
            table.Fields(1)->SetAsString(QELLangue::Normaliser(table.Fields(1)->AsString()));
            table.Post();
        } catch (const Exception& E) {
            // A row that cannot be posted is logged and keeps its original text; the load goes on
            // with the next one.
            table.Cancel();
            QELLog::Signaler(QStringLiteral("Erreur chargement dictionnaire (%1) : \"%2\"")
                                 .arg(table.Fields(0)->AsString(), E.Message()));
        }
    }
    table.SetIndexName(IndexPrimaire);
}

} // namespace

QString QELLangue::Normaliser(const QString& Texte)
{
    QString texte = Texte;
    // Only unaccented letters change: "É" stays as it is. "  Total\r\nTTC " becomes "totalttc"; a
    // lone line feed inside the text stays.
    for (QChar& c : texte)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte[debut].unicode() < 33)
        ++debut;
    while (fin > debut && texte[fin - 1].unicode() < 33)
        --fin;
    return texte.mid(debut, fin - debut).remove(QStringLiteral("\r\n"));
}

QString QELLangue::Traduire(const QString& Contexte, const QString& Chaine, quint8 Langue)
{
    if (Langue == 0 || Chaine.isEmpty())
        return Chaine;
    if (!Dictionnaire())
        ChargerDictionnaire();
    TQELMemTable& table = *Dictionnaire();
    // Only the first 128 characters take part in the lookup, but a miss returns the whole text.
    if (!table.FindKey({Contexte, Normaliser(Chaine.left(128))}))
        return Chaine;
    // A language the dictionary does not have reads as an empty column.
    if (Langue + 1 >= table.FieldCount())
        return Chaine;
    // Language 1 is field 2. With four fields, language 2 reads field 3 and language 3 has already
    // returned the text unchanged.
    const QString traduction = table.Fields(Langue + 1)->AsString();
    return traduction.isEmpty() ? Chaine : traduction;
}

void QELLangue::DefinirSourceDictionnaire(std::unique_ptr<ISourceDictionnaire> Source)
{
    SourceEnregistree() = std::move(Source);
}

void QELLangue::Liberer()
{
    // After this, a translation into a language other than 0 needs a new source, or it raises.
    Dictionnaire().reset();
    SourceEnregistree().reset();
}
