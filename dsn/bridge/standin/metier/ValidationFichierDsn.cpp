/*
 * Turns a DSN file's lines into payment validation records in a single pass. Values met outside
 * payment blocks are remembered by rubric code, and each new payment record copies the ones it
 * needs before its own rubrics fill it. Valider stores the finished list in the service under one
 * name, from which Compter and Element read it.
 */
#include "dsn/bridge/standin/metier/ValidationFichierDsn.h"

#include "dsn/bridge/standin/donnees/FichierDsnLu.h"
#include "dsn/tables/TablesProxies.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

// A DSN date DDMMYYYY as "YYYYMMDD"; another text is kept as it is.
QString DateDsn(const QString& Texte)
{
    static const QRegularExpression jjmmaaaa(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    const QRegularExpressionMatch m = jjmmaaaa.match(Texte);
    // "05022024" gives "20240205", which sorts by date as text.
    return m.hasMatch() ? m.captured(3) + m.captured(2) + m.captured(1) : Texte;
}

} // namespace

TServiceMetierDsn::TEnsemble TValidationFichierDsn::Lire(const QStringList& Lignes, const QString& Collaborateur,
                                                         bool Automatique)
{
    const TClasseProxyDsn& classe = *TablesProxiesDsn::TrouverClasse(u"ValidationVersementOps");
    // Taken once, so all records of one reading carry the same time.
    const QString maintenant = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    // The values of the blocks above the payment being read.
    QHash<QString, QString> contexte;
    TServiceMetierDsn::TEnsemble validations;
    std::shared_ptr<TEntiteNet> courante;
    // For text values only; the flag and the amount are set directly to keep their bool and double
    // types.
    const auto definir = [&](const char16_t* Propriete, const QString& Valeur) {
        courante->Definir(QStringView(Propriete), Valeur);
    };
    for (const QString& ligne : Lignes) {
        QString rubrique, valeur;
        if (!FichierDsnLu::LireLigne(ligne, rubrique, valeur))
            continue;
        // The first ten characters are the block: "S21.G00.20.005" gives "S21.G00.20", and mid(11)
        // below skips the dot to give "005".
        const QString bloc = rubrique.left(10);
        if (bloc != u"S21.G00.20") {
            // A later value replaces the earlier one of the same code, so a payment sees the
            // latest one read above it.
            contexte.insert(rubrique, valeur);
            continue;
        }
        const QString numero = rubrique.mid(11);
        // Rubric 001 opens a record. The second test covers a payment whose first rubric read is
        // another one, since courante would still be null.
        if (numero == u"001" || !courante) {
            courante = std::make_shared<TEntiteNet>(classe);
            // The list shares the object, so rubrics read afterwards still complete the record
            // already added.
            validations.push_back(courante);
            definir(u"Collaborateur", Collaborateur);
            definir(u"Poste", QSysInfo::machineHostName());
            definir(u"DateheureValidation", maintenant);
            courante->Definir(u"Automatique", Automatique);
            // A rubric not met so far gives an empty text.
            definir(u"VersionLogiciel", contexte.value(QStringLiteral("S10.G00.00.003")));
            definir(u"Metier", contexte.value(QStringLiteral("S20.G00.05.001")));
            definir(u"TypeDecl", contexte.value(QStringLiteral("S20.G00.05.002")));
            definir(u"Fraction", contexte.value(QStringLiteral("S20.G00.05.003")));
            definir(u"NumeroOrdre", contexte.value(QStringLiteral("S20.G00.05.004")));
            // "01032024" becomes "20240301", then "202403".
            definir(u"MoisPrincipal", DateDsn(contexte.value(QStringLiteral("S20.G00.05.005"))).left(6));
            definir(u"Champ", contexte.value(QStringLiteral("S20.G00.05.008")));
            definir(u"EtaSiren", contexte.value(QStringLiteral("S21.G00.06.001")));
            definir(u"EtaNic", contexte.value(QStringLiteral("S21.G00.11.001")));
        }
        if (numero == u"001")
            definir(u"Ops", valeur);
        else if (numero == u"002")
            definir(u"Entite", valeur);
        else if (numero == u"003")
            definir(u"Bic", valeur);
        else if (numero == u"004")
            definir(u"Iban", valeur);
        else if (numero == u"005")
            courante->Definir(u"Montant", QLocale::c().toDouble(valeur));
        else if (numero == u"010")
            definir(u"ModePaiement", valeur);
        else if (numero == u"011")
            definir(u"DatePaiement", DateDsn(valeur));
    }
    return validations;
}

void TValidationFichierDsn::Valider(TServiceMetierDsn& Service, const QString& NomFichier, bool Automatique)
{
    // Stays empty when no data-access service is bound or its current collaborator is not an
    // entity.
    QString collaborateur;
    if (const TServiceNetDsn* acces = Service.ServiceAcces())
        if (const auto c = std::dynamic_pointer_cast<TEntiteNet>(acces->Objet(QStringLiteral("CollaborateurEnCours"))))
            collaborateur = c->Valeur(u"Code").toString();
    // A failure leaves the set empty, never the previous file's records.
    Service.Remplir(Ensemble, {});
    // The new set is put in place only once the whole file has been read.
    Service.Remplir(Ensemble, Lire(FichierDsnLu::Lignes(NomFichier), collaborateur, Automatique));
}

qint32 TValidationFichierDsn::Compter(TServiceMetierDsn& Service)
{
    return Service.Compter(Ensemble);
}

std::shared_ptr<TEntiteNet> TValidationFichierDsn::Element(TServiceMetierDsn& Service, qint32 Index)
{
    return Service.Element(Ensemble, Index);
}
