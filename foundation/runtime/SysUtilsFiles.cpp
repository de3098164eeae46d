// File-name helpers of the Delphi-compatible module.
#include "foundation/runtime/SysUtils.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Index of the last folder or drive separator, -1 when none.
qsizetype DernierSeparateur(const QString& S)
{
    // Scanning from the end finds the last separator. The -1 for none lets callers add 1 and get
    // position 0.
    for (qsizetype i = S.size() - 1; i >= 0; --i)
        if (IsPathDelimiter(S.at(i)) || S.at(i) == u':')
            return i;
    return -1;
}

} // namespace

// Turns "\" into "/", the separator Qt works with on every platform; the disk queries here pass
// their names through it.
QString PathToNative(const QString& FileName)
{
    QString r = FileName;
    r.replace(u'\\', u'/');
    return r;
}

bool IsPathDelimiter(QChar C)
{
    return C == u'\\' || C == u'/';
}

// Keeps the separator, so path and ExtractFileName add up to the original name.
QString ExtractFilePath(const QString& FileName)
{
    return FileName.left(DernierSeparateur(FileName) + 1);
}

// "C:\a\b.txt" gives "C:\a" and "C:\b.txt" gives "C:\".
QString ExtractFileDir(const QString& FileName)
{
    const qsizetype i = DernierSeparateur(FileName);
    if (i < 0)
        return QString();
    // Keep the separator of a root ("\", "/", "C:\") and of a drive ("C:").
    if (i > 0 && IsPathDelimiter(FileName.at(i)) && !IsPathDelimiter(FileName.at(i - 1)) && FileName.at(i - 1) != u':')
        return FileName.left(i);
    return FileName.left(i + 1);
}

QString ExtractFileName(const QString& FileName)
{
    return FileName.mid(DernierSeparateur(FileName) + 1);
}

// The dot must come after the last separator: "a.b\c" has no extension. The result includes the
// dot.
QString ExtractFileExt(const QString& FileName)
{
    const qsizetype sep = DernierSeparateur(FileName);
    const qsizetype point = FileName.lastIndexOf(u'.');
    return point > sep ? FileName.mid(point) : QString();
}

// Extension must bring its own dot; an empty one removes the old extension.
QString ChangeFileExt(const QString& FileName, const QString& Extension)
{
    const qsizetype sep = DernierSeparateur(FileName);
    const qsizetype point = FileName.lastIndexOf(u'.');
    return (point > sep ? FileName.left(point) : FileName) + Extension;
}

QString IncludeTrailingPathDelimiter(const QString& S)
{
    if (!S.isEmpty() && IsPathDelimiter(S.back()))
        return S;
    return S + PathDelim;
}

// Removes one delimiter at most, so a lone "\" becomes empty.
QString ExcludeTrailingPathDelimiter(const QString& S)
{
    QString r = S;
    if (!r.isEmpty() && IsPathDelimiter(r.back()))
        r.chop(1);
    return r;
}

// A folder does not count as a file.
bool FileExists(const QString& FileName)
{
    if (FileName.isEmpty())
        return false;
    const QFileInfo info(PathToNative(FileName));
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString& Directory)
{
    if (Directory.isEmpty())
        return false;
    return QFileInfo(PathToNative(Directory)).isDir();
}

// Folders are accepted too. FileDateTime is left alone when the function returns false.
bool FileAge(const QString& FileName, TDateTime& FileDateTime)
{
    const QFileInfo info(PathToNative(FileName));
    if (!info.exists())
        return false;
    const QDateTime m = info.lastModified();
    if (!m.isValid())
        return false;
    const QDate d = m.date();
    const QTime t = m.time();
    FileDateTime = EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
    return true;
}
