/*
 * Writes a printed document as template files, one per page, named from the base name, ".veq" and
 * the page number. DebutDocument() opens page 1, Imprimer() appends components to the open page,
 * NouvellePage() moves to the next and FinDocument() closes the last. The single instance holds
 * one document at a time.
 */
#include "reports/engine/IVFImprimante.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/CComposant.h"
#include "reports/engine/FichierVEQ.h"

TIVFImprimante& TIVFImprimante::Instance()
{
    static TIVFImprimante ecrivain;
    return ecrivain;
}

void TIVFImprimante::DebutDocument(const QString& NomBase, const TEnregHeader& H)
{
    FermerPage();
    FNomFichier = NomBase;
    FHeader = H;
    FNbPages = 1;
    OuvrirPage();
}

void TIVFImprimante::OuvrirPage()
{
    const QString nom = FNomFichier + QStringLiteral(".veq") + QString::number(FNbPages);
    auto f = std::make_unique<QFile>(PathToNative(nom));
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Impossible de créer le fichier \"%1\" : %2").arg(nom, f->errorString()));
    // Kept only once open, so after a failed opening Imprimer() finds no page and raises.
    FB = std::move(f);
    EcrireEnteteVEQ(*FB, FHeader);
}

void TIVFImprimante::FermerPage()
{
    if (!FB)
        return;
    const QString nom = FB->fileName();
    // Buffered writes may fail only at the flush, so the outcome is known here. The file is
    // released before raising, and a further call does nothing.
    const bool ok = FB->flush() && FB->error() == QFileDevice::NoError;
    FB.reset();
    if (!ok)
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\"").arg(nom));
}

void TIVFImprimante::Imprimer(const TCComposant& C)
{
    if (!FB)
        throw EInOutError(QStringLiteral("Aucun fichier de page ouvert"));
    C.Ecrire(*FB);
}

void TIVFImprimante::NouvellePage()
{
    FermerPage();
    ++FNbPages;
    OuvrirPage();
}

void TIVFImprimante::FinDocument()
{
    FermerPage();
}
