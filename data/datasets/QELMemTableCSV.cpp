// CSV files of the memory table: a line of field names, a line of types, then
// one line per row. Texts are always quoted so that an empty text ("") stays
// apart from null (an empty cell); numbers and dates use the program's French
// formats; blobs are written in base 64.
#include "data/datasets/QELMemTable.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Doubles each inner quote first and adds the outer pair afterwards, so the outer quotes are not
// doubled themselves. Decouper undoes exactly this form: a"b is written as "a""b", and an empty
// text as "".
QString Guillemets(const QString& Texte)
{
    QString r = Texte;
    r.replace(u'"', QStringLiteral("\"\""));
    return u'"' + r + u'"';
}

// Gives the cell that LireDescriptionType reads back. The size is added for text types and the two
// BCD types, for example (20) after the type name; the other types are written as the bare name
// and come back with size 0.
QString DescriptionType(const TField* Champ)
{
    const TFieldType t = Champ->DataType();
    const QString nom = FieldTypeName(t);
    if (EstTypeTexte(t) || t == ftBCD || t == ftFMTBcd)
        return QStringLiteral("%1(%2)").arg(nom).arg(Champ->Size());
    return nom;
}

// Reverse of DescriptionType. Returns false for an unknown name, a parenthesis left open or a size
// that is not a number; Type is set only on success, while Taille is reset to 0 at once and may
// change even when the result is false.
bool LireDescriptionType(const QString& Texte, TFieldType& Type, int& Taille)
{
    QString nom = Trim(Texte);
    Taille = 0;
    const qsizetype p = nom.indexOf(u'(');
    if (p >= 0) {
        if (!nom.endsWith(u')'))
            return false;
        bool ok = false;
        // Takes what stands between the parentheses. For X(20), p is 1 and the length 5, so mid
        // starts at 2 and keeps 5 - 1 - 2 = 2 characters: 20.
        Taille = nom.mid(p + 1, nom.size() - p - 2).toInt(&ok);
        if (!ok)
            return false;
        nom = nom.left(p);
    }
    // There is no table from name to type: each value after ftUnknown up to ftWideMemo is turned
    // into its name and compared. A type outside these bounds is reported as unknown.
    for (int i = ftUnknown + 1; i <= ftWideMemo; ++i)
        if (SameText(FieldTypeName(static_cast<TFieldType>(i)), nom)) {
            Type = static_cast<TFieldType>(i);
            return true;
        }
    return false;
}

struct Cellule
{
    QString Texte;
    // Remembers that the cell was quoted. Once the quotes are removed, this is what tells an empty
    // text from null in LireCSV.
    bool Guillemets = false;
};

// Splits the whole text into rows of cells (';' between cells, '"' quoting,
// quoted cells may hold line breaks).
std::vector<std::vector<Cellule>> Decouper(const QString& Texte, const QString& NomTable)
{
    std::vector<std::vector<Cellule>> lignes;
    std::vector<Cellule> ligne;
    Cellule cellule;
    qsizetype i = 0;
    const qsizetype n = Texte.size();
    // Counts the lines of the text for the error messages, including those inside quoted cells, so
    // it can run ahead of the number of rows.
    int numeroLigne = 1;
    bool contenu = false;   // characters read into the current cell
    bool enAttente = false; // a ';' announced one more cell
    auto finCellule = [&] {
        ligne.push_back(cellule);
        cellule = Cellule{};
        contenu = false;
        enAttente = false;
    };
    // An empty line is kept as a row without cells: in a file of one field
    // it is that field's null. Only the end of the text adds no row.
    auto finLigne = [&](bool FinTexte) {
        // Closes the last cell only if there is one: "a;" gives two cells because enAttente is
        // set, "a" gives one, and an empty line gives none.
        if (contenu || enAttente || !ligne.empty())
            finCellule();
        // A text that ends with a line break reaches its last call with no cells, which adds
        // nothing; a last row without a line break is still kept.
        if (!FinTexte || !ligne.empty())
            lignes.push_back(std::move(ligne));
        // The vector may have been moved from, so it is emptied explicitly before it serves for
        // the next row.
        ligne.clear();
        ++numeroLigne;
    };
    while (i < n) {
        const QChar c = Texte.at(i);
        // A quote opens a quoted cell only when it is the first character. Further on in an
        // unquoted cell it is an ordinary character and stays in the text.
        if (c == u'"' && !contenu) {
            cellule.Guillemets = true;
            // Set even if nothing stands between the quotes, so that a last cell written as "" is
            // still closed by finLigne.
            contenu = true;
            ++i;
            for (;;) {
                if (i >= n)
                    throw EDatabaseError(QStringLiteral("%1: fichier CSV incorrect : guillemet non fermé (ligne %2)")
                                             .arg(NomTable)
                                             .arg(numeroLigne));
                if (Texte.at(i) == u'"') {
                    // Two quotes in a row stand for one in the text: "a""b" is read as a"b. A
                    // quote followed by anything else closes the cell.
                    if (i + 1 < n && Texte.at(i + 1) == u'"') {
                        cellule.Texte += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (Texte.at(i) == u'\n')
                    ++numeroLigne;
                cellule.Texte += Texte.at(i++);
            }
            // After the closing quote, only a separator, a line end or the end of the text may
            // follow. The main loop then handles that character.
            if (i < n && Texte.at(i) != u';' && Texte.at(i) != u'\r' && Texte.at(i) != u'\n')
                throw EDatabaseError(
                    QStringLiteral("%1: fichier CSV incorrect : texte après un guillemet fermant (ligne %2)")
                        .arg(NomTable)
                        .arg(numeroLigne));
            continue;
        }
        if (c == u';') {
            finCellule();
            // Must come after finCellule, which resets the flag; otherwise the empty cell after a
            // final ';' would be lost.
            enAttente = true;
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line end, as do a lone CR and a lone LF. Without this step each
            // CR LF would add an empty row.
            if (c == u'\r' && i + 1 < n && Texte.at(i + 1) == u'\n')
                ++i;
            ++i;
            finLigne(false);
            continue;
        }
        contenu = true;
        cellule.Texte += c;
        ++i;
    }
    finLigne(true);
    return lignes;
}

} // namespace

// Builds the whole file in memory and writes it in one go at the end. The rows are those of the
// view, in its order, and the columns follow the order of the fields, which LireCSV relies on when
// it pairs names, types and values by position.
void TQELMemTable::SaveToCSV(QIODevice& Flux)
{
    CheckActive();
    CheckBrowseMode();
    QString sortie;
    QStringList noms, types;
    for (int i = 0; i < FieldCount(); ++i) {
        noms << Guillemets(Fields(i)->FieldName());
        types << DescriptionType(Fields(i));
    }
    sortie += noms.join(u';') + QStringLiteral("\r\n") + types.join(u';') + QStringLiteral("\r\n");
    DisableControls();
    const TBookmark signet = GetBookmark();
    try {
        const int taille = TailleVue();
        for (int r = 0; r < taille; ++r) {
            TEnregMem* e = EnregistrementVue(r);
            // Done before the values of the row are read, so that what it computes is part of the
            // output.
            CalculerEnregistrement(e);
            QStringList cellules;
            for (int i = 0; i < FieldCount(); ++i) {
                const TField* f = Fields(i);
                const QVariant& v = e->Valeurs[static_cast<size_t>(i)];
                // Null is tested before the type, so that it gives an empty unquoted cell whatever
                // the field.
                if (v.isNull())
                    cellules << QString();
                else if (EstTypeBlob(f->DataType())) {
                    // An empty blob is quoted: an empty cell is null.
                    const QString base64 = QString::fromLatin1(v.toByteArray().toBase64());
                    cellules << (base64.isEmpty() ? QStringLiteral("\"\"") : base64);
                } else if (EstTypeTexte(f->DataType()) || EstTypeMemo(f->DataType()))
                    cellules << Guillemets(v.toString());
                else
                    cellules << Guillemets(f->TexteDeStockage(v));
            }
            sortie += cellules.join(u';') + QStringLiteral("\r\n");
        }
    } catch (...) {
        EnableControls();
        throw;
    }
    // The cursor goes back before the controls are enabled again, so that they find it where it
    // was.
    if (signet && BookmarkValid(signet))
        GotoBookmark(signet);
    EnableControls();
    const QByteArray octets = QByteArrayLiteral("\xEF\xBB\xBF") + sortie.toUtf8();
    // A write of fewer bytes than asked is treated as a failure too, not just an error code.
    if (Flux.write(octets) != octets.size())
        throw EInOutError(
            QStringLiteral("%1: écriture du fichier CSV impossible : %2").arg(NomPourMessage(), Flux.errorString()));
}

void TQELMemTable::SaveToCSVFile(const QString& Fichier)
{
    // Written aside and renamed when complete: a failure leaves the old file.
    QSaveFile f(Fichier);
    if (!f.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Impossible de créer le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
    // If this throws, commit is not reached and QSaveFile drops the temporary file when it is
    // destroyed.
    SaveToCSV(f);
    if (!f.commit())
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
}

void TQELMemTable::LoadFromCSV(QIODevice& Flux)
{
    LireCSV(Flux);
}

void TQELMemTable::LoadFromCSVFile(const QString& Fichier)
{
    QFile f(Fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
    LireCSV(f);
}

void TQELMemTable::LireCSV(QIODevice& Flux)
{
    QByteArray octets = Flux.readAll();
    // The byte order mark written by SaveToCSV is optional here: a file without it is read the
    // same way.
    if (octets.startsWith("\xEF\xBB\xBF"))
        octets.remove(0, 3);
    QStringDecoder decodeur(QStringDecoder::Utf8);
    const QString texte = decodeur.decode(octets);
    // Invalid bytes are decoded to replacement characters, so the file is refused rather than
    // loaded with altered texts.
    if (decodeur.hasError())
        throw EDatabaseError(QStringLiteral("%1: fichier CSV incorrect : texte non UTF-8").arg(NomPourMessage()));
    auto lignes = Decouper(texte, NomPourMessage());
    // Blank lines before the header mean nothing.
    while (!lignes.empty() && lignes.front().empty())
        lignes.erase(lignes.begin());
    // At least two lines are needed, names then types. A file with no line after them is valid and
    // gives an empty table.
    if (lignes.size() < 2 || lignes[1].empty())
        throw EDatabaseError(
            QStringLiteral("%1: fichier CSV incorrect : noms et types des champs attendus").arg(NomPourMessage()));
    const auto& noms = lignes[0];
    const auto& types = lignes[1];
    if (noms.size() != types.size())
        throw EDatabaseError(QStringLiteral("%1: fichier CSV incorrect : %2 noms de champs pour %3 types")
                                 .arg(NomPourMessage())
                                 .arg(noms.size())
                                 .arg(types.size()));
    // The current structure is dropped only now, after the encoding, the quoting and the number of
    // header cells have been checked.
    OublierStructure();
    for (size_t i = 0; i < noms.size(); ++i) {
        TFieldType type = ftUnknown;
        int taille = 0;
        if (!LireDescriptionType(types[i].Texte, type, taille))
            throw EDatabaseError(QStringLiteral("%1: fichier CSV incorrect : type de champ \"%2\" inconnu")
                                     .arg(NomPourMessage(), types[i].Texte));
        FieldDefs().Add(noms[i].Texte, type, taille);
    }
    Open();
    const bool indexActifs = FIndexActifs;
    // While this is false, VerifierUnicite returns at once, so the rows are added without a search
    // in the indexes. The former value is put back on both ways out.
    FIndexActifs = false;
    try {
        for (size_t l = 2; l < lignes.size(); ++l) {
            auto& cellules = lignes[l];
            // A null in a file of one field is written as an empty line;
            // with more fields an empty line holds no row.
            if (cellules.empty() && noms.size() == 1)
                cellules.push_back(Cellule{});
            else if (cellules.empty())
                continue;
            // The first row of data is at l = 2 and is reported as record 1, hence l - 1 in the
            // messages.
            if (cellules.size() != noms.size())
                throw EDatabaseError(
                    QStringLiteral("%1: fichier CSV incorrect : %2 valeurs au lieu de %3 (enregistrement %4)")
                        .arg(NomPourMessage())
                        .arg(cellules.size())
                        .arg(noms.size())
                        .arg(l - 1));
            std::vector<QVariant> valeurs(static_cast<size_t>(FieldCount()));
            for (int i = 0; i < FieldCount(); ++i) {
                const Cellule& c = cellules[static_cast<size_t>(i)];
                const TField* f = Fields(i);
                // The value is left as a default QVariant, which is null. A quoted empty cell does
                // not stop here and is converted like any other text.
                if (c.Texte.isEmpty() && !c.Guillemets)
                    continue;
                try {
                    if (EstTypeBlob(f->DataType()))
                        valeurs[static_cast<size_t>(i)] = QByteArray::fromBase64(c.Texte.toLatin1());
                    else
                        valeurs[static_cast<size_t>(i)] = f->ConvertirPourStockage(c.Texte);
                } catch (const Exception& e) {
                    throw EDatabaseError(
                        QStringLiteral("%1: fichier CSV incorrect : champ '%2' de l'enregistrement %3 : %4")
                            .arg(NomPourMessage(), f->FieldName())
                            .arg(l - 1)
                            .arg(e.Message()));
                }
            }
            AjouterEnregistrementDirect(std::move(valeurs));
        }
    } catch (...) {
        // A failed load closes the table instead of leaving it open with part of the rows.
        FIndexActifs = indexActifs;
        Close();
        throw;
    }
    FIndexActifs = indexActifs;
    // The view is dropped before First, so that the cursor is placed among the rows just loaded.
    InvaliderVue();
    First();
}
