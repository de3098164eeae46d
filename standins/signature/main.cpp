// qelsignature: what the document-signing client does for the program.
//
//   qelsignature -CHEMIN_REP=PDF -SESSION=N -FORCE_CERTIF=1
//
// Reads "MdpDoc.ini" beside the PDF ("[MDPDOC]", then "DOC_<file name>=" and
// the scrambled password), opens the PDF with that password, records the
// seal ("QELSceau": the session and the time) in its document information,
// keeps its encryption, writes it back through a temporary name, records the
// session in its settings and exits 2. Any failure exits 1.
//
// When QEL_SIGNATURE_TRACE names a file, the arguments it received are
// appended there (one a line, then an empty line), so that tests can see
// what a command line carried.
#include "data/bdd/CryptageMotDePasse.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>

namespace {

const QString Cle = QStringLiteral("Software\\VORNE-SELKA\\Signature");
constexpr quint8 CleParDefaut = 0x5B;
constexpr qint64 TailleMaxIni = 64 * 1024;

void Tracer(const QStringList& Arguments)
{
    const QString fichier = qEnvironmentVariable("QEL_SIGNATURE_TRACE");
    if (fichier.isEmpty())
        return;
    QFile f(fichier);
    if (f.open(QIODevice::Append))
        f.write((Arguments.join(u'\n') + QStringLiteral("\n\n")).toUtf8());
}

QString Argument(const QStringList& Arguments, const QString& Nom)
{
    for (const QString& a : Arguments)
        if (a.startsWith(Nom, Qt::CaseInsensitive))
            return a.mid(Nom.size());
    return QString();
}

quint8 CleMotDePasse()
{
    bool ok = false;
    const int cle =
        QELRegistre::LireValeur(HKEY_CURRENT_USER, Cle, QStringLiteral("CleMotDePasse")).toString().toInt(&ok);
    return ok && cle >= 0 && cle <= 255 ? quint8(cle) : CleParDefaut;
}

// The scrambled password of the document, from the file beside it.
QString MotDePasseCrypte(const QString& Pdf)
{
    const QFileInfo info(Pdf);
    const QString ini = info.absolutePath() + QStringLiteral("/MdpDoc.ini");
    QFile f(ini);
    if (!QFileInfo(ini).isFile() || QFileInfo(ini).size() > TailleMaxIni || !f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("MdpDoc.ini illisible"));
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n');
    if (lignes.isEmpty() || lignes.first().trimmed() != QStringLiteral("[MDPDOC]"))
        throw Exception(QStringLiteral("MdpDoc.ini sans section [MDPDOC]"));
    const QString entree = QStringLiteral("DOC_") + info.fileName() + u'=';
    for (const QString& l : lignes)
        if (l.startsWith(entree))
            return l.mid(entree.size()).trimmed();
    throw Exception(QStringLiteral("aucun mot de passe pour ce document"));
}

void Sceller(const QString& Pdf, const QString& MotDePasse, int Session)
{
    QPDF pdf;
    pdf.processFile(Pdf.toStdString().c_str(), MotDePasse.toUtf8().constData());
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    const QString sceau = QStringLiteral("Session %1 - %2")
                              .arg(Session)
                              .arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    info.replaceKey("/QELSceau", QPDFObjectHandle::newUnicodeString(sceau.toUtf8().toStdString()));
    QPDFWriter ecrivain(pdf);
    ecrivain.setOutputMemory();
    ecrivain.write();
    std::shared_ptr<Buffer> tampon = ecrivain.getBufferSharedPointer();
    QSaveFile sortie(Pdf);
    if (!sortie.open(QIODevice::WriteOnly)
        || sortie.write(reinterpret_cast<const char*>(tampon->getBuffer()), qint64(tampon->getSize()))
            != qint64(tampon->getSize())
        || !sortie.commit())
        throw Exception(QStringLiteral("écriture impossible"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    Tracer(arguments);
    try {
        const QString pdf = Argument(arguments, QStringLiteral("-CHEMIN_REP="));
        bool ok = false;
        const int session = Argument(arguments, QStringLiteral("-SESSION=")).toInt(&ok);
        if (pdf.isEmpty() || !ok || !QFileInfo(pdf).isFile())
            throw Exception(QStringLiteral("arguments incomplets"));
        Sceller(pdf, DecrypterMotDePasse(MotDePasseCrypte(pdf), CleMotDePasse(), false), session);
        QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, QStringLiteral("Session"), QString::number(session));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qelsignature : %s\n", qPrintable(MessageDe(e)));
        return 1;
    }
    return 2;
}
