/*
 * Connects the console's requests to the DSN windows and readers. The state and kind lookups are
 * passed straight to TLectureNE, while the two windows live differently: the reports window is
 * made for each call, and the import dialog is kept and reused until this object goes.
 */
#include "dsn/screens/ecrans/EcransDsnFenetres.h"

#include "console/serveur/QELPaieDatabase.h"
#include "dsn/screens/import/FormImportDSN.h"
#include "dsn/screens/retours/FormLectureCRMs.h"
#include "dsn/screens/retours/LectureNE.h"

TEcransDsnFenetres::TEcransDsnFenetres() = default;
// Defined here, where TFormImportDSN is a complete type: the unique_ptr could not delete it from
// the header, which only declares it.
TEcransDsnFenetres::~TEcransDsnFenetres() = default;

TEtatEnvoiDeclaration TEcransDsnFenetres::RecupererEtatEnvoi(const QString& Cle)
{
    return TLectureNE::RecupererEtatEnvoi(Cle);
}

TTypeCR TEcransDsnFenetres::RecupererTypeCRNature(const QString& Nature)
{
    return TLectureNE::RecupererTypeCRNature(Nature);
}

void TEcransDsnFenetres::AfficherLectureCRMs(QWidget* Proprietaire, const QString& CodeDossier, qint64 IdDsd,
                                             const QString& LibDetailDsn)
{
    // The window is a temporary, destroyed once Afficher has returned.
    TLectureCRMs(Proprietaire, LibDetailDsn, static_cast<int>(IdDsd), CodeDossier).Afficher();
}

TFormImportDSN& TEcransDsnFenetres::FormImportDSN()
{
    // Without a parent: the form is this object's alone, whatever window
    // goes first; shown modally, it stays above the console.
    if (!FFormImportDSN)
        FFormImportDSN = std::make_unique<TFormImportDSN>();
    return *FFormImportDSN;
}

int TEcransDsnFenetres::AfficherImportDSN(qint64 AdrId, TQELPaieDossier* Dossier, const QString& Periode,
                                          const QString& SiegeNic, const QString& SiegeCode, const QString& SiegeRs)
{
    // The three head office texts go in the reverse order of this method's parameters. As they
    // share one type, the compiler would not notice a swap. Without a Dossier the dialog gets a
    // null base.
    return FormImportDSN().AfficherFeuille(AdrId, Dossier ? Dossier->Base() : nullptr, SiegeRs, SiegeCode, SiegeNic,
                                           Periode);
}
