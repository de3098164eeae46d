#include "data/database/QELFichierStructure.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QChar SepCle(0x1F);

QString Cle(const QString& Table, const QString& Champ)
{
    return Table + SepCle + Champ;
}

// Cuts a text to the width of its column.
QString Largeur(const QString& S, int Taille)
{
    return S.size() > Taille ? S.left(Taille) : S;
}

// Takes the next ';'-separated value off the front of Reste.
QString Extraire(QString& Reste)
{
    const qsizetype p = Reste.indexOf(u';');
    if (p < 0) {
        QString v = Reste;
        Reste.clear();
        return v;
    }
    QString v = Reste.left(p);
    Reste.remove(0, p + 1);
    return v;
}

enum class TSection
{
    Champs,
    Index,
    Tables
};

// A data line that would read back as a section marker (the reader finds
// one anywhere in a line) would lose its record and change the sections
// after it: the file is refused before anything is written.
void VerifierLigneDeDonnees(const QString& Ligne)
{
    if (Ligne.contains(QStringLiteral("#STRUCTURE")) || Ligne.contains(QStringLiteral("#INDEX"))
        || Ligne.contains(QStringLiteral("#TABLES")))
        throw EConvertError(Format(QStringLiteral("La ligne \"%s\" ne peut être écrite dans un fichier de structure : "
                                                  "elle ne se relirait pas à l'identique !"),
                                   {Ligne}));
}

} // namespace

// ---- TTableStructure ----------------------------------------------------------

void TTableStructure::Fermer()
{
    Vider();
    FActive = false;
}

void TTableStructure::Vider()
{
    FEnregs.clear();
    FParCle.clear();
    FIndexValide = true;
    FOrdre = 0;
}

void TTableStructure::Ajouter(TEnregStructureChamp E)
{
    E.Table = Largeur(E.Table, 50);
    E.Champ = Largeur(E.Champ, 50);
    E.Type = Largeur(E.Type, 50);
    E.Taille = Largeur(E.Taille, 3);
    E.VideAutorise = Largeur(E.VideAutorise, 1);
    E.NullInterdit = Largeur(E.NullInterdit, 1);
    E.Defaut = Largeur(E.Defaut, 255);
    E.Ordre = ++FOrdre;
    FEnregs.push_back(std::move(E));
    if (FIndexValide) {
        // A name given twice is found at its first record.
        const TEnregStructureChamp& e = FEnregs.back();
        const QString cle = Cle(e.Table, e.Champ);
        if (!FParCle.contains(cle))
            FParCle.insert(cle, static_cast<int>(FEnregs.size()) - 1);
    }
}

void TTableStructure::Reindexer() const
{
    if (FIndexValide)
        return;
    FParCle.clear();
    for (int i = static_cast<int>(FEnregs.size()) - 1; i >= 0; --i)
        FParCle.insert(Cle(FEnregs[static_cast<size_t>(i)].Table, FEnregs[static_cast<size_t>(i)].Champ), i);
    FIndexValide = true;
}

const TEnregStructureChamp* TTableStructure::Trouver(const QString& Table, const QString& Champ) const
{
    Reindexer();
    const auto it = FParCle.constFind(Cle(Table, Champ));
    return it == FParCle.cend() ? nullptr : &FEnregs[static_cast<size_t>(it.value())];
}

bool TTableStructure::TableExiste(const QString& Table) const
{
    for (const auto& e : FEnregs)
        if (e.Table == Table)
            return true;
    return false;
}

std::vector<const TEnregStructureChamp*> TTableStructure::ChampsDeTable(const QString& Table) const
{
    std::vector<const TEnregStructureChamp*> r;
    for (const auto& e : FEnregs)
        if (e.Table == Table)
            r.push_back(&e);
    return r;
}

const TEnregStructureChamp* TTableStructure::PremierDeType(const QString& Table, const QString& Type) const
{
    for (const auto& e : FEnregs)
        if (e.Table == Table && e.Type == Type)
            return &e;
    return nullptr;
}

std::vector<const TEnregStructureChamp*> TTableStructure::ParNomDeChamp(const QString& Champ) const
{
    std::vector<const TEnregStructureChamp*> r;
    for (const auto& e : FEnregs)
        if (e.Champ == Champ)
            r.push_back(&e);
    return r;
}

int TTableStructure::SupprimerTable(const QString& Table)
{
    const auto avant = FEnregs.size();
    std::erase_if(FEnregs, [&](const TEnregStructureChamp& e) { return e.Table == Table; });
    const int n = static_cast<int>(avant - FEnregs.size());
    if (n > 0)
        FIndexValide = false;
    return n;
}

// ---- TTableIndexStructure -------------------------------------------------------

void TTableIndexStructure::Fermer()
{
    FEnregs.clear();
    FActive = false;
}

void TTableIndexStructure::Ajouter(TEnregStructureIndex E)
{
    E.Table = Largeur(E.Table, 50);
    E.Index = Largeur(E.Index, 50);
    E.Prop = Largeur(E.Prop, 1);
    E.Tri = Largeur(E.Tri, 10);
    E.Champs = Largeur(E.Champs, 200);
    FEnregs.push_back(std::move(E));
}

std::vector<const TEnregStructureIndex*> TTableIndexStructure::IndexDeTable(const QString& Table) const
{
    std::vector<const TEnregStructureIndex*> r;
    for (const auto& e : FEnregs)
        if (e.Table == Table)
            r.push_back(&e);
    return r;
}

const TEnregStructureIndex* TTableIndexStructure::PremierDeProp(const QString& Table, const QString& Prop) const
{
    for (const auto& e : FEnregs)
        if (e.Table == Table && e.Prop == Prop)
            return &e;
    return nullptr;
}

int TTableIndexStructure::SupprimerTable(const QString& Table)
{
    const auto avant = FEnregs.size();
    std::erase_if(FEnregs, [&](const TEnregStructureIndex& e) { return e.Table == Table; });
    return static_cast<int>(avant - FEnregs.size());
}

// ---- The file format --------------------------------------------------------------

int QELFichierStructure::VersionDeLigne(const QString& Ligne)
{
    static const QString marque = QStringLiteral("VERSION:");
    const qsizetype p = Ligne.indexOf(marque);
    if (p < 0)
        return 0;
    const QString texte = Trim(Ligne.mid(p + marque.size()));
    if (texte.isEmpty())
        return 0;
    int v = 0;
    return TryStrToInt(texte, v) ? v : -1;
}

int QELFichierStructure::Lire(const QStringList& Lignes, TTableStructure& TableStruct, TTableIndexStructure& TableIndex,
                              QStringList& ListeTables)
{
    int version = -1;
    TSection section = TSection::Champs;
    for (const QString& brute : Lignes) {
        const QString ligne = Trim(brute);
        if (ligne.isEmpty())
            continue;
        if (ligne.contains(QStringLiteral("#STRUCTURE"))) {
            section = TSection::Champs;
            version = VersionDeLigne(ligne);
        } else if (ligne.contains(QStringLiteral("#INDEX"))) {
            section = TSection::Index;
        } else if (ligne.contains(QStringLiteral("#TABLES"))) {
            section = TSection::Tables;
        } else if (section == TSection::Champs) {
            QString reste = ligne;
            TEnregStructureChamp e;
            e.Table = UpperCase(Extraire(reste));
            e.Champ = UpperCase(Extraire(reste));
            e.Type = UpperCase(Extraire(reste));
            e.Taille = UpperCase(Extraire(reste));
            e.VideAutorise = UpperCase(Extraire(reste));
            e.NullInterdit = UpperCase(Extraire(reste));
            e.Defaut = Extraire(reste);
            TableStruct.Ajouter(std::move(e));
        } else if (section == TSection::Index) {
            QString reste = ligne;
            TEnregStructureIndex e;
            e.Table = Extraire(reste);
            e.Index = Extraire(reste);
            e.Prop = Extraire(reste);
            QString champs, tri;
            while (!reste.isEmpty()) {
                champs += Extraire(reste) + u';';
                tri += Extraire(reste) + u';';
            }
            champs.chop(1);
            e.Champs = champs;
            e.Tri = tri;
            TableIndex.Ajouter(std::move(e));
        } else {
            ListeTables.append(ligne);
        }
    }
    return version;
}

QStringList QELFichierStructure::Ecrire(const TTableStructure& TableStruct, const TTableIndexStructure& TableIndex,
                                        const QStringList& ListeTables, int Version)
{
    QStringList lignes;
    if (Version >= 0)
        lignes << QStringLiteral("#STRUCTURE - VERSION:") + QString::number(Version);
    for (const auto& e : TableStruct.Enregistrements()) {
        lignes << QStringList{e.Table, e.Champ, e.Type, e.Taille, e.VideAutorise, e.NullInterdit, e.Defaut}.join(u';');
        VerifierLigneDeDonnees(lignes.last());
    }
    lignes << QStringLiteral("#INDEX");
    for (const auto& e : TableIndex.Enregistrements()) {
        QStringList valeurs{e.Table, e.Index, e.Prop};
        const QStringList champs = e.Champs.isEmpty() && e.Tri.isEmpty() ? QStringList() : e.Champs.split(u';');
        const QStringList tris = e.Tri.split(u';');
        for (qsizetype i = 0; i < champs.size(); ++i) {
            valeurs << champs[i];
            valeurs << (i < tris.size() ? tris[i] : QString());
        }
        lignes << valeurs.join(u';');
        VerifierLigneDeDonnees(lignes.last());
    }
    lignes << QStringLiteral("#TABLES");
    for (const QString& nom : ListeTables)
        VerifierLigneDeDonnees(nom);
    lignes << ListeTables;
    return lignes;
}

QStringList QELFichierStructure::DecoderTexte(const QByteArray& Octets)
{
    QString texte;
    if (Octets.startsWith("\xEF\xBB\xBF"))
        texte = QString::fromUtf8(Octets.mid(3));
    else
        texte = AnsiDecoder(Octets);
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(u'\r', u'\n');
    QStringList lignes = texte.split(u'\n');
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

QByteArray QELFichierStructure::EncoderTexte(const QStringList& Lignes)
{
    QByteArray r;
    for (const QString& l : Lignes) {
        r += AnsiEncoder(l);
        r += "\r\n";
    }
    return r;
}

QStringList QELFichierStructure::ChargerFichier(const QString& Chemin)
{
    QFile f(PathToNative(Chemin));
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            Format(QStringLiteral("Impossible de lire le fichier \"%s\" : %s"), {Chemin, f.errorString()}));
    return DecoderTexte(f.readAll());
}

void QELFichierStructure::SauverFichier(const QString& Chemin, const QStringList& Lignes)
{
    QSaveFile f(PathToNative(Chemin));
    if (!f.open(QIODevice::WriteOnly) || f.write(EncoderTexte(Lignes)) < 0 || !f.commit())
        throw EInOutError(
            Format(QStringLiteral("Impossible d'écrire le fichier \"%s\" : %s"), {Chemin, f.errorString()}));
}

QString QELFichierStructure::TrouverFichier(const QString& Chemin)
{
    const QString natif = PathToNative(Chemin);
    const QFileInfo info(natif);
    if (info.isFile())
        return natif;
    const QDir dossier = info.dir();
    if (!dossier.exists())
        return QString();
    const QStringList noms = dossier.entryList(QDir::Files | QDir::Hidden);
    for (const QString& nom : noms)
        if (nom.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dossier.filePath(nom);
    return QString();
}
