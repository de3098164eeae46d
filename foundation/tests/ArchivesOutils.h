#pragma once
// Scratch folders, files and the outside zip tools for the archive tests.

#include "foundation/archive/Cryptor.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qeltest {

// A scratch folder outside the system temporary folder (which the archive
// helpers treat apart), removed at the end.
class TDossierEssai
{
public:
    TDossierEssai() : FDossier(QDir::currentPath() + QStringLiteral("/zipessai-XXXXXX")) { }
    QString Chemin(const QString& Relatif = QString()) const
    {
        return Relatif.isEmpty() ? FDossier.path() : FDossier.path() + u'/' + Relatif;
    }
    bool Valide() const { return FDossier.isValid(); }

private:
    QTemporaryDir FDossier;
};

inline void EcrireFichier(const QString& Chemin, const QByteArray& Contenu)
{
    QDir().mkpath(QFileInfo(Chemin).absolutePath());
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Chemin.toStdString();
    ASSERT_EQ(f.write(Contenu), Contenu.size());
}

inline QByteArray LireFichier(const QString& Chemin)
{
    QFile f(Chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<absent>");
    return f.readAll();
}

inline QByteArray OctetsAleatoires(qsizetype Taille, quint32 Graine)
{
    QByteArray b(Taille, Qt::Uninitialized);
    QRandomGenerator g(Graine);
    for (qsizetype i = 0; i < Taille; ++i)
        b[i] = static_cast<char>(g.bounded(256));
    return b;
}

inline QByteArray Texte(int Lignes)
{
    QByteArray b;
    for (int i = 0; i < Lignes; ++i)
        b += "Ligne " + QByteArray::number(i) + " du bulletin de paie, montant " + QByteArray::number(i * 37 % 1000)
            + ",00 €\r\n";
    return b;
}

// Every file under Dossier, relative paths, sorted.
inline QStringList Arborescence(const QString& Dossier)
{
    QStringList r;
    QDir base(Dossier);
    const auto liste = [&](const auto& soi, const QString& d) -> void {
        for (const QFileInfo& i :
             QDir(d).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
            if (i.isDir())
                soi(soi, i.filePath());
            else
                r.append(base.relativeFilePath(i.filePath()));
        }
    };
    liste(liste, Dossier);
    return r;
}

// Size and SHA-256 of a content: comparable in test output.
inline std::string Empreinte(const QByteArray& Contenu)
{
    return std::to_string(Contenu.size()) + " octets, "
        + QCryptographicHash::hash(Contenu, QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

struct TResultatCommande
{
    int Code = -1;
    QByteArray Sortie;
};

// Runs an outside tool and waits for it (one minute at most).
inline TResultatCommande Executer(const QString& Programme, const QStringList& Arguments,
                                  const QString& Dossier = QString())
{
    TResultatCommande r;
    if (QStandardPaths::findExecutable(Programme).isEmpty()) {
        r.Sortie = Programme.toUtf8() + " introuvable (scripts/install-deps l'installe)";
        return r;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!Dossier.isEmpty())
        p.setWorkingDirectory(Dossier);
    p.start(Programme, Arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.Sortie = "délai dépassé";
        return r;
    }
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Sortie = p.readAll();
    return r;
}

// A wrong password that the check byte of the archive's first entry (an
// encrypted entry whose local header starts the file, with no data
// descriptor) lets through, as one wrong password in 256 does.
inline QString MotDePasseTrompeur(const QString& Archive, const QString& Juste)
{
    const QByteArray a = LireFichier(Archive);
    const auto u16 = [&](int i) { return quint16(quint8(a[i]) | quint8(a[i + 1]) << 8); };
    if (a.size() < 30 || !a.startsWith("PK\x03\x04") || (u16(6) & 1) == 0)
        return QString();
    const quint8 controle = quint8(a[17]); // high byte of the CRC-32
    const int donnees = 30 + u16(26) + u16(28);
    for (int i = 0; i < 100000; ++i) {
        const QString essai = QStringLiteral("faux") + QString::number(i);
        TCryptor c(TCryptor::OctetsMotDePasse(essai));
        if (essai != Juste && c.VerifierEntete(a.constData() + donnees, controle))
            return essai;
    }
    return QString();
}

} // namespace qeltest
