/*
 * Forwards progress-tracking operations to a QELAvancement proxy that the object creates and owns
 * for its whole life. The add, delete and ACS/ARS operations run inside SansException, which turns
 * an exception into false or ResultatEchec. Connecting, choosing the client file and Applique call
 * the proxy directly, so what it raises there reaches the caller. Records are built on the stack,
 * filled field by field and handed over by address. Error lines gather in FListErreur, which no
 * method here empties.
 */
#include "clientbridge/wrappers/AvancementOrsaClientBase.h"

#include "foundation/log/QELLog.h"

#include <functional>

namespace {

// Joins the parts of one error line, as in "AjouterCode: F1 | P1 | Label".
const QString Separateur = QStringLiteral(" | ");

// Runs an operation that must not raise: any failure gives Defaut, and
// EnErreur (when given) is called for the error line.
template <class R, class F>
R SansException(R Defaut, F Corps, const std::function<void()>& EnErreur = nullptr)
{
    try {
        // R is deduced from Defaut alone, so the body's result is converted to the type of the
        // failure value.
        return Corps();
    } catch (const std::exception&) {
        // The deletions by key and the ACS/ARS updates pass no EnErreur, so their failures leave
        // no line.
        if (EnErreur)
            EnErreur();
        return Defaut;
    }
}

} // namespace

// The other methods use FAvancement without a null test and rely on this creation.
TAvancementOrsaClientBase::TAvancementOrsaClientBase() : FAvancement(std::make_unique<QELAvancement>())
{ }

TAvancementOrsaClientBase::~TAvancementOrsaClientBase()
{
    // An exception leaving a destructor would end the program, so an Exception from the proxy is
    // logged instead.
    try {
        FAvancement->Deconnect();
        FAvancement->SupprimerConnexionsEnAttente();
    } catch (const Exception& e) {
        QELLog::SignalerSansEchec(Classe + QStringLiteral(".Destroy() : ") + e.Message());
    }
}

QString TAvancementOrsaClientBase::MessageErreur() const
{
    return FAvancement->errmsg();
}

QString TAvancementOrsaClientBase::MessageErreurComplet() const
{
    return FAvancement->errmsgcomplet();
}

void TAvancementOrsaClientBase::AjouterErreur(const QStringList& Textes)
{
    FListErreur << Textes.join(Separateur);
}

bool TAvancementOrsaClientBase::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                          const QString& NomBase)
{
    // A refusal comes back as false, and its text is then read through MessageErreur or
    // MessageErreurComplet.
    return FAvancement->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
}

bool TAvancementOrsaClientBase::DefinirCodeDossier(const QString& CodeDossier)
{
    return FAvancement->SetCodeDossier(CodeDossier);
}

bool TAvancementOrsaClientBase::AjouterFamille(const QString& Code, const QString& Libelle, int Type_, int SousType)
{
    // Only an exception adds an error line. A false returned by the proxy itself goes to the
    // caller as it is, with nothing added to ListErreur.
    return SansException(
        false,
        [&] {
            AvancementCodeFamille famille;
            famille.Code.Set(Code);
            famille.Libelle.Set(Libelle);
            famille.TypeNET.Set(Type_);
            famille.SousType.Set(SousType);
            return FAvancement->AjouteCodeFamille(&famille);
        },
        [&] {
            AjouterErreur({QStringLiteral("AjouterFamille: ") + Code, Libelle});
        });
}

bool TAvancementOrsaClientBase::AjouterCode(const QString& CodeFamille, const QString& CodeProd, const QString& Libelle,
                                            const QString& Description, bool NicObligatoire, bool JournalObligatoire)
{
    return SansException(
        false,
        [&] {
            AvancementCode code;
            code.CodeFamille.Set(CodeFamille);
            code.CodeProd.Set(CodeProd);
            code.Libelle.Set(Libelle);
            code.Description.Set(Description);
            code.NicObligatoire.Set(NicObligatoire);
            code.JournalObligatoire.Set(JournalObligatoire);
            return FAvancement->AjouteCode(&code);
        },
        [&] {
            // The line carries the three identifying texts; the description and the two flags are
            // left out.
            AjouterErreur({QStringLiteral("AjouterCode: ") + CodeFamille, CodeProd, Libelle});
        });
}

int TAvancementOrsaClientBase::AjouterValeur(const QString& CodeProd, const QString& AAAAMM, const QString& Nic,
                                             const QString& Journal, int NbRealise, const QString& DatePrevue,
                                             const QString& DateRealisation, const QString& InfentEnvoi,
                                             int EtatEnvoiACS, int EtatEnvoiARS, const QString& DestinataireEnvoi,
                                             qint64 Montant)
{
    // The result is that of AjouteValeur, or 3 when any step of the body raises, including the
    // recipient steps that come after the value has been added.
    return SansException(
        ResultatEchec,
        [&] {
            AvancementValeur valeur;
            valeur.CodeProd.Set(CodeProd);
            valeur.AAAAMM.Set(AAAAMM);
            valeur.Nic.Set(Nic);
            valeur.Journal.Set(Journal);
            valeur.DatePrevue.Set(DatePrevue);
            valeur.DateRealisation.Set(DateRealisation);
            // A non-zero Montant makes NbRealise ignored. Dividing as long double keeps the
            // decimals: 125000 gives 12.5, where an integer division would give 12. A zero amount
            // cannot be sent as an amount, since it selects the count.
            if (Montant == 0)
                valeur.NbRealise.Set(NbRealise);
            else
                valeur.Montant.Set(static_cast<long double>(Montant) / 10000.0L);
            // The value is added before its trackings, and its result is kept because the calls
            // below do not change what is returned.
            const int resultat = FAvancement->AjouteValeur(&valeur);
            // Without a send identifier the value goes alone, and both states and the recipient
            // are ignored.
            if (!InfentEnvoi.isEmpty()) {
                // Two trackings are added for one value, type 1 with the ACS state and type 2 with
                // the ARS state. States 4 and 0 give the pairs (1, 4) and (2, 0): a zero state is
                // still sent.
                for (const auto& [type, etat] : {std::pair{1, EtatEnvoiACS}, std::pair{2, EtatEnvoiARS}}) {
                    QELAvancementSuivi suivi;
                    suivi.idInfent.Set(InfentEnvoi);
                    suivi.TypeSuivi.Set(type);
                    suivi.EtatSuivi.Set(etat);
                    suivi.Destinataire.Set(DestinataireEnvoi);
                    FAvancement->AjouteDestinataire(&valeur, &suivi);
                }
            }
            return resultat;
        },
        [&] {
            AjouterErreur({QStringLiteral("AjouterValeur: ") + CodeProd, AAAAMM});
        });
}

bool TAvancementOrsaClientBase::SupprimerValeur(const QString& CodeProd)
{
    // The record carries the code alone, without period or Nic. An exception gives false, the same
    // answer as a refusal by the proxy.
    return SansException(false, [&] {
        AvancementValeur valeur;
        valeur.CodeProd.Set(CodeProd);
        return FAvancement->SupprimerValeur(&valeur);
    });
}

int TAvancementOrsaClientBase::SupprimerCode(const QString& CodeFamille, const QString& CodeProd)
{
    return SansException(ResultatEchec, [&] {
        AvancementCode code;
        code.CodeFamille.Set(CodeFamille);
        code.CodeProd.Set(CodeProd);
        // The proxy's result is converted to int to share the return value with ResultatEchec.
        return int(FAvancement->SupprimerCode(&code));
    });
}

int TAvancementOrsaClientBase::SupprimerCodeFamille(const QString& CodeFamille)
{
    return SansException(ResultatEchec, [&] {
        AvancementCodeFamille famille;
        famille.Code.Set(CodeFamille);
        return int(FAvancement->SupprimerCodeFamille(&famille));
    });
}

int TAvancementOrsaClientBase::SupprimerValeurs(const QString& CodeFamille, const QString& CodeProd,
                                                const QString& Debut, const QString& Fin)
{
    // Unlike the other three deletions, this one adds an error line on an exception. It names the
    // family and the code, as in "SupprimerValeurs: F1 | P1", but not the two bounds of the
    // period.
    return SansException(
        ResultatEchec,
        [&] {
            QELAvancementFiltre filtre;
            filtre.CodeFamille.Set(CodeFamille);
            filtre.CodeProd.Set(CodeProd);
            filtre.Debut.Set(Debut);
            filtre.Fin.Set(Fin);
            return int(FAvancement->SupprimerValeurs(&filtre));
        },
        [&] {
            AjouterErreur({QStringLiteral("SupprimerValeurs: ") + CodeFamille, CodeProd});
        });
}

int TAvancementOrsaClientBase::ModifierACS(const QString& NumInfent, const QString& Destinataire, int EtatACS,
                                           const QString& Information)
{
    // No record is built here: the four values go straight to the proxy, and an exception gives 3.
    return SansException(ResultatEchec,
                         [&] { return int(FAvancement->setAcs(NumInfent, Destinataire, EtatACS, Information)); });
}

int TAvancementOrsaClientBase::ModifierARS(const QString& NumInfent, const QString& Destinataire, int EtatARS,
                                           const QString& Information)
{
    // Follows the same path as ModifierACS, through the proxy's ARS entry.
    return SansException(ResultatEchec,
                         [&] { return int(FAvancement->setArs(NumInfent, Destinataire, EtatARS, Information)); });
}

bool TAvancementOrsaClientBase::Applique()
{
    // Runs outside SansException: unlike the add operations before it, a failure here may arrive
    // as an exception.
    return FAvancement->Applique();
}
