/*
 * Serves dataset reads and writes from memory without interpreting any SQL condition: the
 * statement text is only recorded, and the rows it concerns are picked by C++ conditions written
 * beside it. Reads meet in Executer, which gathers the rows in a temporary table and appends them
 * to the target dataset. Writes send their statement first, then either run it on Connexion or
 * change Donnees directly. Lookups rely on upper-case table and column names, so Donnees has to be
 * filled in that form before a dataset uses it.
 */
#pragma once
// A recording engine that also does the engine's work on tables: it builds
// every statement with the shared builders, records it, and serves it either
// from rows kept here (one list of rows per table) or from a real MariaDB
// base when a connection is given.

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/database/QELDataSet.h"
#include "testsupport/data/MoteurFactice.h"

#include <QMap>

namespace qeltest {

class TMoteurTables : public TQELMoteurFactice
{
public:
    TMoteurTables() : TQELMoteurFactice(gmMySQL) { }

    // Rows kept here: table (upper case) -> column names and rows.
    struct TTable
    {
        // Upper-case names, because lookups upper-case the field name before searching. A value's
        // place in a row is its column's place here, so the order must not change once rows exist.
        QStringList Colonnes;
        QList<QVariantList> Lignes;
        QString AutoInc;
    };
    // Asking for a table that is not in the map adds an empty entry, as QMap's operator[] does;
    // such a table yields no rows.
    QMap<QString, TTable> Donnees;
    // When set, statements run on this base instead.
    TQELConnexionMySQL* Connexion = nullptr;
    // Records read from the base, per table dataset.
    int NbLecture = 50;

    // The SELECT statements sent, in order.
    QStringList Selects() const
    {
        QStringList r;
        for (const QString& s : Envoyees)
            if (s.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
                r << s;
        return r;
    }
    QStringList Ecritures() const
    {
        QStringList r;
        for (const QString& s : Envoyees)
            if (!s.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
                r << s;
        return r;
    }

    QString DateHeureVersSQL(int Annee, int Mois, TDateTime DateHeure, int Jour) override
    {
        return TQELMoteurFactice::DateHeureVersSQL(Annee, Mois, DateHeure, Jour);
    }

    void OuvrirTable(TQELDataSet* DataSet) override
    {
        Executer(DataSet, RequeteSelect(DataSet, QString(), false), DataSet, {});
    }

    void ExecuterSQL(TQELDataSet* DataSet, const QString& Requete, TOptionsExecution) override
    {
        // Only a SELECT fills the dataset; any other statement is sent.
        if (!Requete.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive)) {
            Noter(QStringLiteral("ExecuterSQL"), Requete);
            Envoyer(Requete);
            if (Connexion)
                Connexion->Executer(Requete);
            return;
        }
        // The column load of a partial table: "select A,B FROM T".
        const qsizetype from = Requete.indexOf(QStringLiteral(" FROM "), 0, Qt::CaseInsensitive);
        // "select " takes 7 characters, so in "select A,B FROM T" the list starts at 7, FROM is
        // found at 10, and the 3 characters between them are "A,B".
        QStringList colonnes;
        for (QString c : Requete.mid(7, from - 7).split(u',')) {
            c = c.trimmed().remove(u'`').remove(u'[').remove(u']');
            // A star leaves the list empty, which Executer takes as all columns.
            if (c != QStringLiteral("*"))
                colonnes << c;
        }
        Executer(DataSet, Requete, DataSet, colonnes);
    }

    TQELDataSet* ObtenirDataSetReference(TQELDataSet* DataSet, const QString&) override
    {
        // The new dataset holds field definitions only, for data fields alone; nothing here keeps
        // or frees it, so it belongs to the caller.
        auto* reference = new TQELDataSet();
        for (int i = 0; i < DataSet->FieldCount(); ++i) {
            TField* f = DataSet->Fields(i);
            if (f->FieldKind() == fkData)
                reference->FieldDefs().Add(f->FieldName(), f->DataType() == ftAutoInc ? ftInteger : f->DataType(),
                                           f->Size());
        }
        return reference;
    }

    void RecupererEnregistrements(TQELDataSet* DataSet, TQELDataSet* Reference, const QString& ChampsCle,
                                  const QStringList& ValeursCles) override
    {
        if (Reference->Active())
            Reference->Close();
        Reference->Open();
        Executer(DataSet, RequeteSelectCles(DataSet, ChampsCle, ValeursCles), Reference, {},
                 [&](const TTable& T, const QVariantList& L) {
                     // Each key part is followed by the separator, the last one included: for the
                     // key fields A;B holding 1 and X the text is 1£¤X£¤. ValeursCles must hold
                     // its keys in exactly that form for a row to be kept.
                     QString cle;
                     for (const QString& nom : ChampsCle.split(u';'))
                         cle += Texte(L.value(T.Colonnes.indexOf(nom.trimmed().toUpper()))) + QStringLiteral("£¤");
                     return ValeursCles.contains(cle);
                 });
    }

    bool ChargerEnregistrement(TQELDataSet* DataSet, const QString& ChampsIndex, const QVariantList& Valeurs) override
    {
        // Executer returns nothing, so success is judged by whether the number of stored records
        // grew.
        const int avant = DataSet->NombreEnregistrementsStockes();
        const QStringList champs = ChampsIndex.split(u';');
        Executer(DataSet, RequeteSelectCle(DataSet, ChampsIndex, Valeurs), DataSet, {},
                 [&](const TTable& T, const QVariantList& L) {
                     for (int i = 0; i < champs.size(); ++i)
                         if (Texte(L.value(T.Colonnes.indexOf(champs[i].trimmed().toUpper())))
                             != Valeurs.value(i).toString())
                             return false;
                     return true;
                 });
        return DataSet->NombreEnregistrementsStockes() > avant;
    }

    QVariant ObtenirValeurChamp(TQELDataSet*, TQELDataSet* Reference, int, int NumChampReference) override
    {
        TField* f = Reference->Fields(NumChampReference);
        return Reference->LireValeurStockee(f).isNull() ? QVariant() : f->Value();
    }

    int NbEnregFindKey(TQELDataSet*) override { return 1; }

    void Ajouter(TQELDataSet* DataSet, const TValeursChamps& Valeurs) override
    {
        const QString requete = RequeteInsert(DataSet, Valeurs);
        Envoyer(requete);
        TField* autoInc = DataSet->ChampAutoInc().isEmpty() ? nullptr : DataSet->FindField(DataSet->ChampAutoInc());
        if (Connexion) {
            Connexion->Executer(requete);
            // Only a field still null takes the generated number; a value already set stays.
            if (autoInc && autoInc->IsNull())
                autoInc->SetValue(Connexion->DernierIdInsere());
            return;
        }
        TTable& t = Donnees[DataSet->NomTable().toUpper()];
        QVariantList ligne;
        // The row follows the table's column order, not the dataset's field order; a column
        // without a field gets null.
        for (const QString& c : std::as_const(t.Colonnes)) {
            TField* f = DataSet->FindField(c);
            ligne << (f ? Valeurs.value(DataSet->IndexDuChamp(f)) : QVariant());
        }
        if (autoInc && autoInc->IsNull()) {
            const int n = static_cast<int>(t.Lignes.size()) + 1;
            // The number goes into both the stored row and the field, so that a later change or
            // deletion finds the row by its key.
            ligne[t.Colonnes.indexOf(autoInc->FieldName().toUpper())] = n;
            autoInc->SetValue(n);
        }
        t.Lignes << ligne;
    }

    void Modifier(TQELDataSet* DataSet, const QString& ChampsModifies, const QStringList& ChampsClePrimaireModifies,
                  const TValeursChamps& Valeurs) override
    {
        const QString requete = RequeteUpdate(DataSet, ChampsModifies, Valeurs, ChampsClePrimaireModifies);
        Envoyer(requete);
        if (Connexion) {
            Connexion->Executer(requete);
            return;
        }
        TTable& t = Donnees[DataSet->NomTable().toUpper()];
        // The row is searched by the key it has before the change. A key field being changed has
        // an entry such as CODE=A1, where what follows the first equals sign is the old value; any
        // other key field is unchanged, so its value in Valeurs serves.
        QVariantList* ligne = LigneDeCle(t, DataSet, [&](TField* f) {
            for (const QString& e : ChampsClePrimaireModifies)
                if (e.section(u'=', 0, 0).compare(f->FieldName(), Qt::CaseInsensitive) == 0)
                    return e.section(u'=', 1);
            return Texte(Valeurs.value(DataSet->IndexDuChamp(f)));
        });
        // With no row of that key the table stays as it is, though the statement has already been
        // sent.
        if (!ligne)
            return;
        for (const QString& c : ChampsModifies.split(u','))
            if (TField* f = DataSet->FindField(c))
                (*ligne)[t.Colonnes.indexOf(f->FieldName().toUpper())] = Valeurs.value(DataSet->IndexDuChamp(f));
    }

    void Supprimer(TQELDataSet* DataSet) override
    {
        const QString requete = RequeteDelete(DataSet);
        Envoyer(requete);
        if (Connexion) {
            Connexion->Executer(requete);
            return;
        }
        TTable& t = Donnees[DataSet->NomTable().toUpper()];
        if (QVariantList* ligne = LigneDeCle(t, DataSet, [](TField* f) { return f->AsString(); }))
            t.Lignes.removeAt(t.Lignes.indexOf(*ligne));
    }

    static QString Texte(const QVariant& V)
    {
        // Trailing blanks and control characters do not count in comparisons: "AB  " equals "AB",
        // while leading blanks are kept. Null gives an empty text, so null and empty compare
        // equal.
        QString t = V.toString();
        while (!t.isEmpty() && t.back() <= QChar(u' '))
            t.chop(1);
        return t;
    }

private:
    // Cle gives the text expected for each key field, and all of them must match. The pointer
    // returned points into T.Lignes and holds only until that list changes; it is null when no row
    // matches.
    template <typename FCle>
    QVariantList* LigneDeCle(TTable& T, TQELDataSet* DataSet, FCle Cle)
    {
        for (QVariantList& l : T.Lignes) {
            bool ok = true;
            for (const QString& nom : DataSet->ChampsClePrimaire().split(u';'))
                if (TField* f = DataSet->FindField(nom.trimmed()))
                    ok = ok && Texte(l.value(T.Colonnes.indexOf(f->FieldName().toUpper()))) == Cle(f);
            if (ok)
                return &l;
        }
        return nullptr;
    }

    // Runs a SELECT and appends its rows (the chosen columns, all when none)
    // to Cible; rows kept here are filtered by Garder.
    void Executer(TQELDataSet* Source, const QString& Requete, TQELDataSet* Cible, const QStringList& Colonnes,
                  const std::function<bool(const TTable&, const QVariantList&)>& Garder = {})
    {
        Noter(QStringLiteral("ExecuterSQL"), Requete);
        Envoyees << Requete;
        // Both sources end up in this one table, so the filling loop below is the same for each.
        TTable lu;
        if (Connexion) {
            const std::unique_ptr<TQELLectureMySQL> lecture = Connexion->Ouvrir(Requete);
            for (int c = 0; c < lecture->NbColonnes(); ++c)
                lu.Colonnes << lecture->Colonne(c).Nom.toUpper();
            while (lecture->Suivant()) {
                QVariantList l;
                for (int c = 0; c < lecture->NbColonnes(); ++c)
                    l << (lecture->EstNull(c) ? QVariant() : QVariant(lecture->Texte(c)));
                lu.Lignes << l;
            }
            lecture->Terminer();
        } else {
            QString nom = Source->NomTable();
            // For "SELECT A FROM `T` WHERE B = 1" the text after FROM is cut at its first blank,
            // then loses its backquotes, which leaves T.
            if (nom.isEmpty()) // a query's reading dataset: the table after FROM
                nom = Requete.section(QStringLiteral(" FROM "), 1).section(u' ', 0, 0).remove(u'`');
            const TTable& t = Donnees[nom.toUpper()];
            lu.Colonnes = t.Colonnes;
            for (const QVariantList& l : t.Lignes)
                if (!Garder || Garder(t, l))
                    lu.Lignes << l;
        }
        if (!Cible->Active()) {
            // Only a dataset without fields gets them from the columns, as texts of 100; otherwise
            // its own fields stay and columns they do not cover are skipped below.
            if (Cible->FieldCount() == 0)
                for (const QString& c : std::as_const(lu.Colonnes))
                    Cible->AjouterChamp(ftString, c, 100);
            Cible->Open();
        }
        // The flag is on for the whole Append and Post loop, then takes back its earlier value
        // instead of false, so that a load started inside another does not end the outer one's
        // state.
        const bool alimentation = Cible->EnAlimentation;
        Cible->EnAlimentation = true;
        for (const QVariantList& l : std::as_const(lu.Lignes)) {
            Cible->Append();
            for (int c = 0; c < lu.Colonnes.size(); ++c) {
                if (!Colonnes.isEmpty() && !Colonnes.contains(lu.Colonnes[c], Qt::CaseInsensitive))
                    continue;
                TField* f = Cible->FindField(lu.Colonnes[c]);
                if (!f)
                    continue;
                // Values from the base arrive as text and need converting to the field's type;
                // rows kept here already hold typed values.
                if (l.value(c).isNull())
                    f->Clear();
                else if (Connexion)
                    AttribuerValeurChamp(f, l.value(c).toString());
                else
                    f->SetValue(l.value(c));
            }
            Cible->Post();
        }
        Cible->EnAlimentation = alimentation;
    }
};

} // namespace qeltest
