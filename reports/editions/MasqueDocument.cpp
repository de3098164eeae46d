/*
 * Builds a document title by replacing the bracketed codes of a mask with text. AppliquerMasque
 * reads the mask through LireMasque, expands it with DevelopperMasque and falls back on the
 * default name when the outcome is blank. The expansion and the callers share one list of code and
 * value pairs, which AjouterCodeValeur keeps to one entry per code. Callers therefore add their
 * own codes before asking for the title. The list lives as long as the object, so values added
 * during one expansion are still there for the next.
 */
#include "reports/editions/MasqueDocument.h"

#include "foundation/files/QELFichier.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/output/PlanClassement.h"

namespace {

// The unrestricted bounds a caller may pass, per code (compared upper-cased
// on the code as given, before brackets are added).
struct TBorneOuverte
{
    const char* Code;
    const char* Valeur;
};

// A code may have several rows, one per value that counts as open: CPT_DEB is open for "1", "C"
// and "F". The codes stand without brackets and in capitals, as AjouterCodeValeur compares them.
constexpr TBorneOuverte BornesOuvertes[] = {
    {"ETAB_FIN", "ZZZZ"},
    {"SAL_FIN", "ZZZZZZ"},
    {"CPT_DEB", "1"},
    {"CPT_DEB", "C"},
    {"CPT_DEB", "F"},
    {"CPT_FIN", "999999999999"},
    {"CPT_FIN", "CZZZZZZZZZZZZ"},
    {"CPT_FIN", "FZZZZZZZZZZZZ"},
    {"CPT_CLID", "C"},
    {"CPT_CLIF", "CZZZZZZZZZZZZ"},
    {"CPT_FOUD", "F"},
    {"CPT_FOUF", "FZZZZZZZZZZZZ"},
    {"BDX_FIN", "ZZZZZZZZZZ"},
    {"CONV_FIN", "ZZZZZ"},
    {"CYCL_FIN", "Z"},
    {"DOS_FIN", "ZZZZZZZZZZ"},
    {"REG_FIN", "9999"},
    {"SEC_FIN", "ZZ"},
    {"GRP_FIN", "9999"},
    {"IMMO_FIN", "ZZZZZZ"},
    {"JNL_FIN", "ZZZZ"},
    {"TVA_FIN", "ZZZZZZZZZZZZZZZZ"},
};

bool EstBorneOuverte(const QString& Code, const QString& Valeur)
{
    for (const TBorneOuverte& b : BornesOuvertes)
        if (Code == QLatin1String(b.Code) && Valeur == QLatin1String(b.Valeur))
            return true;
    return false;
}

// Month without a leading zero, "/", four-digit year: 3/2025.
QString MoisAnnee(TDateTime Date)
{
    int annee = 0, mois = 0, jour = 0;
    DecodeDate(Date, annee, mois, jour);
    return QStringLiteral("%1/%2").arg(mois).arg(annee, 4, 10, QLatin1Char('0'));
}

// The identifier of an "identifier=label" line.
QString Identifiant(const QString& Ligne)
{
    // Only the first "=" splits the line: "12=A=B" gives "12", and a line without "=" is its own
    // identifier.
    const qsizetype egal = Ligne.indexOf(u'=');
    return egal < 0 ? Ligne : Ligne.left(egal);
}

} // namespace

TMasqueDocument::TMasqueDocument(const TParamsEditionGen& ParamsEdition) : FParamsEdition(ParamsEdition)
{ }

void TMasqueDocument::AjouterCodeValeur(const QString& Code, const QString& Valeur)
{
    // The test for an open bound comes before the bracketing because the table holds bare codes.
    // For example "etab_fin" with "zzzz" becomes ETAB_FIN with ZZZZ, matches, and is stored as
    // "[ETAB_FIN]" with an empty value.
    QString code = Code.trimmed().toUpper();
    QString valeur = Valeur;
    if (EstBorneOuverte(code, valeur.toUpper()))
        valeur.clear();
    if (!code.startsWith(u'[') && !code.endsWith(u']'))
        code = u'[' + code + u']';
    // Removing the old entry first keeps one value per code, which Valeur relies on since it stops
    // at the first match. A code given again moves to the end of the list.
    std::erase_if(FListeCodeValeur,
                  [&](const auto& Ligne) { return Ligne.first.compare(code, Qt::CaseInsensitive) == 0; });
    FListeCodeValeur.emplace_back(code, valeur.trimmed());
}

QString TMasqueDocument::Valeur(const QString& Code) const
{
    for (const auto& [code, valeur] : FListeCodeValeur)
        if (code.compare(Code, Qt::CaseInsensitive) == 0)
            return valeur;
    return QString();
}

QString TMasqueDocument::Fourchette(const QString& Deb, const QString& Fin)
{
    if (Deb.isEmpty() && Fin.isEmpty())
        return QString();
    // One bound is enough when both are equal or the upper one is open: "A" and "" give "A", not
    // "A à ".
    if (Deb == Fin || Fin.isEmpty())
        return Deb;
    if (Deb.isEmpty())
        return Fin;
    // Both bounds are passed in a single arg call, so a "%2" inside the first bound is not taken
    // for a placeholder.
    return QStringLiteral("%1 à %2").arg(Deb, Fin);
}

void TMasqueDocument::AjouterPlage(const QStringList& Elems, const QStringList& IdsSel, const QString& CodeDeb,
                                   const QString& CodeFin)
{
    // A temporary list is filled so that its Libelle can turn identifiers into labels. The
    // selection wins over the full list; with "3", "7" and "9" selected, the bounds are the labels
    // of 3 and 9, by position and without sorting. When both lists are empty nothing is added, and
    // a value already stored under these codes remains.
    TParamsEditionGen::TElems elems;
    elems.Elems = Elems;
    if (!IdsSel.isEmpty()) {
        AjouterCodeValeur(CodeDeb, elems.Libelle(IdsSel.first()));
        AjouterCodeValeur(CodeFin, elems.Libelle(IdsSel.last()));
    } else if (!Elems.isEmpty()) {
        AjouterCodeValeur(CodeDeb, elems.Libelle(Identifiant(Elems.first())));
        AjouterCodeValeur(CodeFin, elems.Libelle(Identifiant(Elems.last())));
    }
}

QString TMasqueDocument::DevelopperMasque(const QString& Masque, const QString& NomDocParDefaut)
{
    // The default name serves as [TITRE] only when the caller has given no value for it.
    if (!NomDocParDefaut.isEmpty() && Valeur(QStringLiteral("[TITRE]")).isEmpty())
        AjouterCodeValeur(QStringLiteral("TITRE"), NomDocParDefaut);
    QString titre = Masque;
    // These three codes are replaced before the list is read, so a value added under the same code
    // does not change them in the mask.
    titre.replace(QStringLiteral("[CODE_DOSSIER]"), FParamsEdition.Infos().Dossier.Code);
    titre.replace(QStringLiteral("[DATE_DEB]"), MoisAnnee(FParamsEdition.PeriodeDeb()));
    titre.replace(QStringLiteral("[DATE_FIN]"), MoisAnnee(FParamsEdition.PeriodeFin()));

    const auto plage = [&](const TParamsEditionGen::TElems& Liste, const char* Deb, const char* Fin) {
        AjouterPlage(Liste.Elems, Liste.IdsSel, QLatin1String(Deb), QLatin1String(Fin));
    };
    // The ranges must be in the list before the replacements below, which read them from there.
    // They replace bounds a caller added under the same codes.
    plage(FParamsEdition.Etabs(), "ETAB_DEB", "ETAB_FIN");
    plage(FParamsEdition.Categories(), "CATEGORIE_DEB", "CATEGORIE_FIN");
    plage(FParamsEdition.ServicesEquipes(), "SERVICE_EQUIPE_DEB", "SERVICE_EQUIPE_FIN");

    // The replacement is case-sensitive, so placeholders in a mask must be in capitals like the
    // stored codes. Values go in by list order, and a placeholder inside a value is filled if its
    // own code comes later.
    for (const auto& [code, valeur] : FListeCodeValeur)
        titre.replace(code, valeur);

    const struct
    {
        const char* Code;
        const char* Deb;
        const char* Fin;
    } fourchettes[] = {{"[ETAB_FOURCHETTE]", "[ETAB_DEB]", "[ETAB_FIN]"},
                       {"[CATEGORIE_FOURCHETTE]", "[CATEGORIE_DEB]", "[CATEGORIE_FIN]"},
                       {"[SERVICE_FOURCHETTE]", "[SERVICE_EQUIPE_DEB]", "[SERVICE_EQUIPE_FIN]"}};
    // A range code whose bounds are both empty is replaced by nothing rather than left as written.
    for (const auto& f : fourchettes)
        if (titre.contains(QLatin1String(f.Code)))
            titre.replace(QLatin1String(f.Code),
                          Fourchette(Valeur(QLatin1String(f.Deb)), Valeur(QLatin1String(f.Fin))));
    return titre;
}

QString TMasqueDocument::LireMasque(const QString& PlanClassCode) const
{
    if (PlanClassCode.isEmpty())
        return QString();
    // A row whose mask is blank does not end the search, so a blank override lets the reference
    // mask through.
    for (TQELDataBase* base : {FParamsEdition.BaseZovivivazud(), FParamsEdition.BaseCPaie()}) {
        const auto ligne = TPlanClassement::Lire(base, PlanClassCode);
        if (ligne && !ligne->Masque.trimmed().isEmpty())
            return ligne->Masque;
    }
    return QString();
}

QString TMasqueDocument::AppliquerMasque(const QString& PlanClassCode, const QString& NomDocParDefaut, bool Corriger,
                                         const QString& /*Compte*/)
{
    QString resultat;
    const QString masque = LireMasque(PlanClassCode);
    if (!masque.trimmed().isEmpty()) {
        resultat = DevelopperMasque(masque, NomDocParDefaut);
        if (Corriger)
            resultat = QELFichier::SupprimerCaracteresInterdit(resultat);
    }
    // Catches both a missing mask and one that expands to nothing, such as "[ETAB_FOURCHETTE]"
    // alone with no establishment in the lists.
    if (resultat.trimmed().isEmpty())
        resultat = NomDocParDefaut;
    return resultat;
}
