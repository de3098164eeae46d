/*
 * Routes the console's DSN screen calls to a registered implementation, or to a built-in default
 * that opens neither window. TEcransDsn::Ecrans picks between them at each call, while EtatEnvoi
 * looks up the same send-state table whichever one is in place.
 */
#include "console/orsa/EcransDsn.h"

#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"

namespace {

constexpr TColor Vert = 0x00FF00;
constexpr TColor Rouge = 0x0000FF;
// Green and red bytes are full: yellow in blue-green-red order, where red-green-blue would make it
// cyan.
constexpr TColor Jaune = 0x00FFFF;

// Keys must be upper case here, as EtatEnvoi compares them with an upper-cased text.
const TEtatEnvoiDeclaration EtatsEnvoi[] = {
    {QStringLiteral("OK"), QStringLiteral("OK"), Vert, TEnumEtatEnvoiDeclaration::Ok},
    {QStringLiteral("KO"), QStringLiteral("KO"), Rouge, TEnumEtatEnvoiDeclaration::Ko},
    {QStringLiteral("ANO"), QStringLiteral("Anomalie"), Jaune, TEnumEtatEnvoiDeclaration::Ano},
};

// Until the DSN screens register theirs.
class TEcransDsnSansModule : public IEcransDsn
{
public:
    TEtatEnvoiDeclaration RecupererEtatEnvoi(const QString& Cle) override { return TEcransDsn::EtatEnvoi(Cle); }
    // Without the nature table no report can be read.
    TTypeCR RecupererTypeCRNature(const QString&) override { return TTypeCR::tcrAucun; }
    void AfficherLectureCRMs(QWidget*, const QString& CodeDossier, qint64 IdDsd, const QString&) override
    {
        QELLog::Ecrire(QStringLiteral("TLectureCRMs.Afficher"),
                       CodeDossier + QStringLiteral(" DSD_ID=") + QString::number(IdDsd));
        QelMessageDlg::Afficher(TEcransDsn::MessageLectureCRMsIndisponible, mtInformation, mbOK);
    }
    int AfficherImportDSN(qint64 AdrId, TQELPaieDossier*, const QString& Periode, const QString&, const QString&,
                          const QString&) override
    {
        QELLog::Ecrire(QStringLiteral("TFormImportDSN.AfficherFeuille"),
                       QStringLiteral("ADR_ID=") + QString::number(AdrId) + u' ' + Periode);
        QelMessageDlg::Afficher(TEcransDsn::MessageImportDsnIndisponible, mtInformation, mbOK);
        // Anything but mrOk tells the caller that no import was confirmed.
        return mrCancel;
    }
};

TEcransDsnSansModule sansModule;
IEcransDsn* enregistres = nullptr;

} // namespace

void TEcransDsn::Enregistrer(IEcransDsn* Ecrans)
{
    // Only the pointer is kept: register nullptr before destroying the object, or Ecrans() would
    // return a dangling reference.
    enregistres = Ecrans;
}

IEcransDsn& TEcransDsn::Ecrans()
{
    return enregistres ? *enregistres : sansModule;
}

IEcransDsn& TEcransDsn::SansModule()
{
    return sansModule;
}

TEtatEnvoiDeclaration TEcransDsn::EtatEnvoi(const QString& Cle)
{
    // Case is levelled but blanks are not: "ano" finds the "ANO" row, while " OK" matches none and
    // gives the Inconnu state.
    const QString cle = Cle.toUpper();
    for (const TEtatEnvoiDeclaration& e : EtatsEnvoi)
        if (e.Cle == cle)
            return e;
    return TEtatEnvoiDeclaration();
}
