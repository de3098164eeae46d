/*
 * Keeps one entity's property values in a list parallel to its class's properties, so a property's
 * position in the class is also its value's index. Access by name finds the position first.
 * Read-only properties are worked out from other stored values at each read: amounts from a typed
 * and a calculated part, usages and format from coded texts.
 */
#include "dsn/bridge/standin/objets/EntiteNet.h"

#include <QLocale>

namespace {

// Gives each value its type from the start, so that an unset number reads as 0 and not as an
// invalid variant; an object property alone starts invalid.
QVariant Defaut(TTypePontDsn Type)
{
    switch (Type) {
    case TTypePontDsn::String: return QVariant(QString());
    case TTypePontDsn::Int64: return QVariant::fromValue(qint64(0));
    case TTypePontDsn::Int32: return QVariant::fromValue(qint32(0));
    case TTypePontDsn::Double: return QVariant(0.0);
    case TTypePontDsn::Boolean: return QVariant(false);
    case TTypePontDsn::FormatCtp:
    case TTypePontDsn::UsageDsn: return QVariant::fromValue(qint32(0));
    case TTypePontDsn::Objet: return QVariant();
    }
    return QVariant();
}

// The usages in the order of the letters of DsnControle.Usage.
const char16_t* const RangsUsage[] = {u"UsageMensuelle", u"UsageArretTravail", u"UsageFinContratUnique",
                                      u"UsageRepriseTravail", u"UsageAmorçage"};

} // namespace

TEntiteNet::TEntiteNet(const TClasseProxyDsn& Classe) : FClasse(Classe)
{
    FValeurs.reserve(Classe.Proprietes.size());
    for (const TProprieteProxyDsn& p : Classe.Proprietes) {
        FValeurs.push_back(Defaut(p.Type));
        // One period object is made at most, however many object properties the class has.
        if (p.Type == TTypePontDsn::Objet && !FPeriode)
            FPeriode = std::make_shared<TPeriodeNet>();
    }
}

QVariant TEntiteNet::Valeur(std::size_t Indice) const
{
    const TProprieteProxyDsn& p = FClasse.Proprietes[Indice];
    if (p.LectureSeule())
        return Derivee(p);
    return FValeurs[Indice];
}

void TEntiteNet::Definir(std::size_t Indice, const QVariant& Valeur)
{
    FValeurs[Indice] = Valeur;
}

QVariant TEntiteNet::Valeur(QStringView NomNet) const
{
    const TProprieteProxyDsn* p = FClasse.Trouver(NomNet);
    // Trouver points into the class's property list, so subtracting its start gives the index. An
    // unknown name reads as an invalid variant, whereas writing to one raises.
    return p ? Valeur(static_cast<std::size_t>(p - FClasse.Proprietes.data())) : QVariant();
}

void TEntiteNet::Definir(QStringView NomNet, const QVariant& Valeur)
{
    const TProprieteProxyDsn* p = FClasse.Trouver(NomNet);
    if (!p)
        throw EExceptionNet(QStringLiteral("System.MissingMemberException"),
                            QStringLiteral("Propriété inconnue : %1.%2").arg(NomTypeNet(), NomNet));
    Definir(static_cast<std::size_t>(p - FClasse.Proprietes.data()), Valeur);
}

// Reads the stored value without deriving it; Derivee relies on this for its source values.
QVariant TEntiteNet::ValeurDe(QStringView NomNet) const
{
    const TProprieteProxyDsn* p = FClasse.Trouver(NomNet);
    return p ? FValeurs[static_cast<std::size_t>(p - FClasse.Proprietes.data())] : QVariant();
}

QVariant TEntiteNet::Derivee(const TProprieteProxyDsn& Propriete) const
{
    const QString nom = Propriete.Nom();
    switch (Propriete.Type) {
    case TTypePontDsn::Double:
        // The sources are found by suffix: a property X reads XSaisi and XCalc.
        return MontantDerive(ValeurDe(QString(nom + u"Saisi")).toString(), ValeurDe(QString(nom + u"Calc")).toDouble());
    case TTypePontDsn::UsageDsn:
        for (int rang = 0; rang < 5; ++rang)
            if (nom == QStringView(RangsUsage[rang]))
                return Usage(ValeurDe(u"Usage").toString(), rang);
        // A usage name outside the table gives 1, the same answer as the letter N.
        return QVariant::fromValue(qint32(1));
    case TTypePontDsn::FormatCtp: return Format(ValeurDe(u"Format").toString());
    default: return QVariant();
    }
}

double TEntiteNet::MontantDerive(const QString& Saisi, double Calc)
{
    QString texte = Saisi.trimmed();
    // Blank means nothing was typed, so the calculated amount stands; a typed "0" does replace it.
    if (texte.isEmpty())
        return Calc;
    // Either decimal sign is accepted: " 12,50 " gives 12.5.
    texte.replace(u',', u'.');
    bool ok = false;
    const double valeur = QLocale::c().toDouble(texte, &ok);
    if (!ok)
        throw EExceptionNet(QStringLiteral("System.FormatException"),
                            QStringLiteral("Input string was not in a correct format."));
    return valeur;
}

qint32 TEntiteNet::Usage(const QString& Texte, int Rang)
{
    const QString lettres = Texte.trimmed();
    // A single letter holds for all ranks: "O" at rank 3 reads position 0 and gives 0. With "ONI",
    // rank 2 gives 2, while rank 3 lies past the end and gives 1, as an empty text does.
    const int position = lettres.size() == 1 ? 0 : Rang;
    if (position >= lettres.size())
        return 1;
    switch (lettres.at(position).toUpper().unicode()) {
    case u'O': return 0;
    case u'N': return 1;
    case u'I': return 2;
    case u'C': return 3;
    case u'F': return 4;
    default: return 1;
    }
}

qint32 TEntiteNet::Format(const QString& Code)
{
    // The position in this list is the value returned, so the order must not change: "exo" gives
    // 1.
    const QString codes[] = {QStringLiteral("DED"), QStringLiteral("EXO"), QStringLiteral("000"), QStringLiteral("MDA"),
                             QStringLiteral("CLO")};
    for (qint32 i = 0; i < 5; ++i)
        if (Code.compare(codes[i], Qt::CaseInsensitive) == 0)
            return i;
    // An unknown or empty code counts as "000".
    return 2;
}
