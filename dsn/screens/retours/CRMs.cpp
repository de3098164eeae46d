/*
 * Creates the report object that suits a record's kind, reads XML reports through the matching
 * reader and fills the detail frames. Afficher calls Charger and then RemplirFrame whatever the
 * outcome, so the filling code must cope with a failed read.
 */
#include "dsn/screens/retours/CRMs.h"

#include "dsn/screens/retours/LectureNE_AA.h"
#include "dsn/screens/retours/LectureNE_DSN.h"
#include "dsn/screens/retours/LectureNE_OC.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

TCRMBase::TCRMBase(const TCRM& Doc) : FCRMDoc(Doc)
{ }

TCRMBase::~TCRMBase() = default;

QString TCRMBase::LibNature() const
{
    return TLectureNE::RecupererLibelleNature(FCRMDoc.CodeNature);
}

QString TCRMBase::LibOPS() const
{
    return TLectureNE::RecupererLibOPSSelonNature(FCRMDoc.CodeNature);
}

QString TCRMBase::GetService() const
{
    return u"Net Entreprise"_s;
}

std::unique_ptr<TCRMBase> TCRMBase::Creer(const TCRM& Doc)
{
    switch (Doc.TypeCR) {
    case TTypeCR::tcrDSN: return std::make_unique<TCRM_XML_Dsn>(Doc);
    case TTypeCR::tcrOC: return std::make_unique<TCRM_XML_OC>(Doc);
    case TTypeCR::tcrAA: return std::make_unique<TCRM_XML_AA>(Doc);
    case TTypeCR::tcrPDF: return std::make_unique<TCRM_PDF>(Doc);
    case TTypeCR::tcrAucun: break;
    }
    return nullptr;
}

template <class TFrame>
QString TCRM_XML<TFrame>::MessageDe(const std::exception& E)
{
    // The first matching type decides: Details() comes before Message(), and what() serves other
    // standard exceptions.
    if (const auto* q = dynamic_cast<const EQELException*>(&E))
        return q->Details();
    if (const auto* x = dynamic_cast<const Exception*>(&E))
        return x->Message();
    return QString::fromUtf8(E.what());
}

template <class TFrame>
void TCRM_XML<TFrame>::RemplirEtatEtMemo(TFrameCRM_XML& Frame) const
{
    TFrameCRM::AfficherEtat(Frame.AdvEditNivAcceptEnvoi, FEtatEnvoi);
    // A read failure takes the place of the text. When both are blank the memo is left untouched.
    if (!this->FMessageErreur.isEmpty())
        Frame.MemoCR->setPlainText(this->FMessageErreur);
    else if (!FTexteCR.trimmed().isEmpty())
        Frame.MemoCR->setPlainText(FTexteCR);
}

// The template's members are defined in this source file, so a new frame type needs its own line
// here or linking fails.
template class TCRM_XML<TFrameCRM_XML_Dsn>;
template class TCRM_XML<TFrameCRM_XML_OC>;
template class TCRM_XML<TFrameCRM_XML_AA>;

void TCRM_XML_Dsn::LireCR()
{
    const TLectureNE_DSN lecteur(FCRMDoc.NomFichier);
    // The reader lives only during this call, so states and text are stored in the object. An
    // absent section gives a default state.
    FEtatEnvoi = lecteur.InfosEnvoi() ? lecteur.InfosEnvoi()->EtatEnvoi() : TEtatEnvoiDeclaration();
    FEtatDecla = lecteur.InfosDecla() ? lecteur.InfosDecla()->EtatDeclaration() : TEtatEnvoiDeclaration();
    FTexteCR = lecteur.Serialize();
}

void TCRM_XML_Dsn::RemplirFrame(TFrameCRM_XML_Dsn& Frame)
{
    RemplirEtatEtMemo(Frame);
    // Charger does not reset FEtatDecla on failure, hence the test on FEstCharge.
    TFrameCRM::AfficherEtat(Frame.AdvEditNivAcceptDecl, FEstCharge ? FEtatDecla : TEtatEnvoiDeclaration());
}

void TCRM_XML_OC::LireCR()
{
    LireTexte<TLectureNE_OC>();
}

void TCRM_XML_OC::RemplirFrame(TFrameCRM_XML_OC& Frame)
{
    RemplirEtatEtMemo(Frame);
}

void TCRM_XML_AA::LireCR()
{
    LireTexte<TLectureNE_AA>();
}

void TCRM_XML_AA::RemplirFrame(TFrameCRM_XML_AA& Frame)
{
    RemplirEtatEtMemo(Frame);
}

bool TCRM_PDF::Charger()
{
    FEtatEnvoi = FCRMDoc.Statut;
    return true;
}

void TCRM_PDF::RemplirFrame(TFrameCRM_PDF& Frame)
{
    TFrameCRM::AfficherEtat(Frame.AdvEditNivAcceptEnvoi, FEtatEnvoi);
    // The PDF is opened here and not in Charger, so the message is known only after this step.
    // Clearing first removes an earlier failure.
    FMessageErreur.clear();
    if (!Frame.Charger(FCRMDoc.NomFichier))
        FMessageErreur = u"Le fichier PDF \"%1\" n'est pas lisible."_s.arg(FCRMDoc.NomFichier);
}
