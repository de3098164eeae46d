/*
 * Collects the document ids held by a file's payslips, in row order and without removing
 * duplicates.
 */
#include "console/gestion/OutilsQELPaie.h"

#include "console/serveur/QELPaieDatabase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"

bool TOutilsQELPaie::EstClasse(const QString& Id)
{
    bool nombre = false;
    const qint64 valeur = Id.toLongLong(&nombre);
    // Only a text that parses as zero is refused besides the empty one: "0" and "000" fail, while
    // "15" and a non-numeric id pass.
    return !Id.isEmpty() && !(nombre && valeur == 0);
}

QStringList TOutilsQELPaie::DocumentsBulletins(const TQELPaieDossier& Dossier)
{
    QStringList ids;
    const auto bulletins = Dossier.CreerQuery(QStringLiteral("SELECT DAA_ID, BUL_DAA_ID_BUL_CLARIFIE FROM bulletin "));
    for (bulletins->First(); !bulletins->Eof(); bulletins->Next())
        for (const QString& champ : {QStringLiteral("DAA_ID"), QStringLiteral("BUL_DAA_ID_BUL_CLARIFIE")})
            if (const QString id = bulletins->FieldByName(champ)->AsString().trimmed(); EstClasse(id))
                ids << id;
    return ids;
}
