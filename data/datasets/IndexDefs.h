#pragma once
// Index definitions of a dataset: a name, the ';'-separated fields and the
// options. The memory table builds and maintains one ordering per definition.

#include <QString>

#include <vector>

enum TIndexOption
{
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
    ixNonMaintained = 16
};
using TIndexOptions = int;

struct TIndexDef
{
    QString Name;
    QString Fields;
    TIndexOptions Options = 0;
    // With ixDescending: the descending fields (all of them when empty).
    QString DescFields;
    // With ixCaseInsensitive: the fields compared without case (all when empty).
    QString CaseInsFields;
};

class TIndexDefs
{
public:
    TIndexDef& Add(const QString& Nom, const QString& Champs, TIndexOptions Options);
    int Count() const { return static_cast<int>(FDefs.size()); }
    const TIndexDef& operator[](int i) const { return FDefs.at(static_cast<size_t>(i)); }
    TIndexDef& operator[](int i);
    // -1 when absent; names compare without regard to case.
    int IndexOf(const QString& Nom) const;
    // Raises "Index '%s' introuvable" when absent.
    const TIndexDef& Find(const QString& Nom) const;
    // The first definition whose fields are exactly these (names compared without case).
    const TIndexDef* GetIndexForFields(const QString& Champs, bool SansCasse) const;
    void Delete(int i);
    void Clear();
    // Nothing to read back: definitions are always current here.
    void Update() { }
    void Assign(const TIndexDefs& Source);
    // Changes each time a definition is added, changed or removed.
    quint64 Version() const { return FVersion; }

private:
    std::vector<TIndexDef> FDefs;
    quint64 FVersion = 0;
};
