#pragma once
// An object of the stand-in DSN component's entity classes: one generic
// property bag per class, built from the proxy table. A new object holds
// the .NET defaults (empty texts, 0, False). The values a .NET class would
// derive are derived here from what the program writes:
// - a read-only Double P from its twins: the text of PSaisi when it is not
//   empty (read with "," or "." as decimal separator), else PCalc;
// - the five UsageDsn values of DsnControle from its Usage text, one letter
//   per usage in the order Mensuelle, ArretTravail, FinContratUnique,
//   RepriseTravail, Amorçage: O UdObligatoire, N UdNonPresent, I
//   UdInterdit, C UdConditionnel, F UdFacultatif (either case); a
//   one-letter text holds for all five; a missing or other letter reads as
//   UdNonPresent;
// - FormatEnum of CodeTypePers from its Format code ("DED", "EXO", "000",
//   "MDA", "CLO", either case); another text reads as Cotisation ("000");
// - Periode of a contract: an object of a type that has no proxy.

#include "bridge/runtime/ObjetNet.h"
#include "dsn/tables/TablesProxies.h"

#include <QVariant>

#include <memory>
#include <vector>

class TEntiteNet : public TObjetNet
{
public:
    explicit TEntiteNet(const TClasseProxyDsn& Classe);

    QString NomTypeNet() const override { return QString::fromLatin1(FClasse.NomTypeNet); }
    const TClasseProxyDsn& Classe() const { return FClasse; }

    // By position in the class's properties. Raises EExceptionNet
    // (System.FormatException) for a derived amount whose entered text is
    // not a number.
    QVariant Valeur(std::size_t Indice) const;
    void Definir(std::size_t Indice, const QVariant& Valeur);
    // The same by the property's name on the bridge; an unknown name reads
    // as null and raises System.MissingMemberException when written.
    QVariant Valeur(QStringView NomNet) const;
    void Definir(QStringView NomNet, const QVariant& Valeur);

    // The object a property of type Objet answers (one per object).
    const std::shared_ptr<TObjetNet>& Periode() const { return FPeriode; }

    static double MontantDerive(const QString& Saisi, double Calc);
    static qint32 Usage(const QString& Texte, int Rang);
    static qint32 Format(const QString& Code);

private:
    QVariant Derivee(const TProprieteProxyDsn& Propriete) const;
    QVariant ValeurDe(QStringView NomNet) const;

    const TClasseProxyDsn& FClasse;
    std::vector<QVariant> FValeurs;
    std::shared_ptr<TObjetNet> FPeriode;
};

// An object of a .NET type that has no proxy (the period of a contract).
class TPeriodeNet : public TObjetNet
{
public:
    static inline const QString NomType = QStringLiteral("QelDsn.Entites.Commun.Periode");
    QString NomTypeNet() const override { return NomType; }
};
