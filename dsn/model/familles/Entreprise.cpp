/*
 * Defines the employer's entities and builds their labels from each record's own fields. It also
 * gives a typed view of the tax offset mode, which is kept as an integer.
 */
#include "dsn/model/familles/Entreprise.h"

#include "foundation/runtime/SysUtils.h"

QEL_ENTITES_ENTREPRISE(QEL_DEFINIR_ENTITE)

QString TEntreprise::LibAffichage() const
{
    return QStringLiteral("Entreprise");
}

QString TEtablissement::LibAffichage() const
{
    return Code() % QStringLiteral(" - ") % Rs();
}

QString TEtablissementAdresse::LibAffichage() const
{
    if (DateDeb() == 0)
        return QStringLiteral("Adresse en cours");
    return QStringLiteral("Adresse depuis le ") % FormatDateTime(QStringLiteral("dd/mm/yyyy"), DateDeb());
}

TEtablissementMillesime::TDecalageFiscal TEtablissementMillesime::DecalageFiscal() const
{
    // The number is cast as it stands: one outside 0 to 3 gives a value that no enumerator names.
    return static_cast<TDecalageFiscal>(DecalFiscal());
}

void TEtablissementMillesime::SetDecalageFiscal(const TDecalageFiscal& Valeur)
{
    SetDecalFiscal(static_cast<qint32>(Valeur));
}

QString TLieuTravail::LibAffichage() const
{
    // Trim covers only street and town; with both empty the label is the code followed by " - ".
    return Code() % QStringLiteral(" - ") % Trim(LibVoie() % u' ' % Localite());
}

QString TBanque::LibAffichage() const
{
    const QString libelle = Lib() % QStringLiteral(" - ") % Iban() % u' ' % Bic();
    return Active() ? libelle : QStringLiteral("(Obsolète) ") % libelle;
}

QString TContactDsn::LibAffichage() const
{
    return Nom();
}
