/*
 * Writes the report templates and document models of the demo, and the settings that select them.
 * Band templates are laid out in memory, band under band, and reach the disk in one call; document
 * models are built as rich text from a title and lines. Generer writes the files and filing plans,
 * then gives the first payroll client file template names and model choices at several levels,
 * with stored copies when there is a store folder. The order of the model list drives those
 * choices. Storing a model needs the default node of the classification plan, so that plan must
 * already exist.
 */
#include "demo/generateur/PartieModelesBulletinsDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/PartieGedDemo.h"
#include "foundation/runtime/QELException.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/EnregistrementsVEQ.h"
#include "reports/engine/FichierVEQ.h"
#include "reports/modeles/PersonnalisationDocuments.h"
#include "reports/richtext/EcrivainRTF.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Origin given to the exceptions thrown here, whichever function throws them.
const QString Source = u"TPartieModelesBulletinsDemo.Generer()"_s;

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves an
// earlier file at that path untouched. The tests stop at the first failure.
void EcrireFichier(const QString& Chemin, const QByteArray& Contenu)
{
    QSaveFile f(Chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(Contenu) != Contenu.size() || !f.commit())
        throw EQELException(Source, u"Écriture impossible : %1 (%2)"_s.arg(Chemin, f.errorString()));
}

// A band-report template laid out band after band, written by the engine.
class TGabarit
{
public:
    TGabarit() { FHeader.SetTypeAcces(taNormal); }

    // Places a band of fixed width 748 directly under the previous one: heights 50, 10 and 30 give
    // tops 0, 50 and 60. The returned reference stays valid when more bands are added, because the
    // vector moves the pointers and not the bands.
    TCBande& Bande(TTypeBande Type, int Hauteur, const QColor& Couleur)
    {
        auto b = std::make_unique<TCBande>();
        b->SetTypeBande(Type);
        b->SetBounds(0, FY, 748, Hauteur);
        b->SetColor(Couleur);
        FY += Hauteur;
        FBandes.push_back(std::move(b));
        return *FBandes.back();
    }
    // Dy counts from the top of the band, while the component stores a position on the page: Dy 1
    // in a band that starts at 60 gives 61. The band must therefore have its final place first.
    // The template owns the component, and the caller gets a reference that lives as long as the
    // template.
    template <class T>
    T& Ajouter(const TCBande& Sur, int X, int Dy, int Largeur, int Hauteur)
    {
        auto c = std::make_unique<T>();
        c->SetBounds(X, Sur.Top() + Dy, Largeur, Hauteur);
        T& r = *c;
        FComposants.push_back(std::move(c));
        return r;
    }
    void Texte(const TCBande& Sur, int X, int Dy, int Largeur, const QString& Texte)
    {
        Ajouter<TCLabel>(Sur, X, Dy, Largeur, 20).SetCaption(Texte);
    }
    void Champ(const TCBande& Sur, int X, int Dy, int Largeur, const QString& Code, TTypeChamp Type = tcAlphaNum)
    {
        auto& r = Ajouter<TCRubrique>(Sur, X, Dy, Largeur, 20);
        r.SetCode(Code);
        r.SetTypeChamp(Type);
    }
    // Copies the bands first and the components after them, each group in the order it was added.
    void Ecrire(const QString& Fichier) const
    {
        std::vector<TEnregVEQ> enregs;
        for (const auto& b : FBandes)
            enregs.push_back(b->Copier());
        for (const auto& c : FComposants)
            enregs.push_back(c->Copier());
        EcrireFichierVEQ(Fichier, FHeader, enregs);
    }

private:
    TEnregHeader FHeader;
    // Top of the next band, equal to the sum of the heights so far.
    int FY = 0;
    std::vector<std::unique_ptr<TCBande>> FBandes;
    std::vector<std::unique_ptr<TCComposant>> FComposants;
};

// A payslip page: the employer and employee above, Lignes rows of line
// fields in the middle (one page of the payslip per record of its page
// table), the net, the withholding tax, the paid leave and the yearly sums
// below. Every header and footer code the generator answers is placed
// once; a detailed template adds the rubric, gains and deductions columns,
// which the clarified payslip does not know.
void EcrireBulletin(const QString& Fichier, const QString& Titre, int Lignes = 35, bool Detaille = false)
{
    // The page exists only in this object until the call to Ecrire at the end, so nothing is on
    // disk before then.
    TGabarit g;
    // A 13-pixel field placed one pixel down leaves one pixel free above and below.
    const int hauteurLigne = 15;
    QFont petite(u"DejaVu Sans"_s);
    petite.setPixelSize(10);
    // Returns the component so that the code below can still change it, as the agreement's title
    // does to get a second line.
    const auto dyna = [&g, &petite](const TCBande& Sur, int X, int Dy, int Largeur, const QString& Code,
                                    TTypeChamp Type = tcAlphaNum, TAlignment Alignement = taLeftJustify) {
        auto& d = g.Ajouter<TCDyna>(Sur, X, Dy, Largeur, 13);
        d.SetCode(Code);
        d.SetTypeChamp(Type);
        d.SetFont(petite);
        d.SetAlignment(Alignement);
        return &d;
    };
    const auto texte = [&g, &petite](const TCBande& Sur, int X, int Dy, int Largeur, const QString& Texte) {
        auto& l = g.Ajouter<TCLabel>(Sur, X, Dy, Largeur, 13);
        l.SetCaption(Texte);
        l.SetFont(petite);
    };

    // The 232 comes back in the footer's height below, so both must change together.
    const TCBande& entete = g.Bande(tbHautDePage, 232, QColor(235, 241, 250));
    g.Texte(entete, 20, 4, 420, Titre);
    dyna(entete, 600, 6, 120, u"SUITE"_s);
    const QStringList employeur = {u"RS_EMPLOYEUR"_s,   u"ADR1_EMPLOYEUR"_s,  u"ADR2_EMPLOYEUR"_s,
                                   u"ADR3_EMPLOYEUR"_s, u"SIRET_EMPLOYEUR"_s, u"NUMERO_OBJET"_s};
    for (int i = 0; i < employeur.size(); ++i)
        dyna(entete, 20, 28 + i * 14, 330, employeur[i]);
    // The agreement's title may take two lines.
    TCDyna* convention = dyna(entete, 20, 112, 710, u"CONVENTION"_s);
    // Grows the 13-pixel box to 28, which ends at 140, before the grid that starts at 142.
    convention->SetBounds(convention->Left(), convention->Top(), 710, 28);
    const QStringList salarie = {u"NOM_SALARIE"_s, u"ADR1_SALARIE"_s, u"ADR2_SALARIE"_s, u"ADR3_SALARIE"_s,
                                 u"NOM_JF_SALARIE"_s};
    // Five lines, the last from 84 to 97, leaving 98 free for the e-mail and the country.
    for (int i = 0; i < salarie.size(); ++i)
        dyna(entete, 400, 28 + i * 14, 330, salarie[i]);
    dyna(entete, 400, 98, 210, u"SAL_EMAIL"_s);
    dyna(entete, 620, 98, 110, u"SAL_PAYS"_s);
    const QList<std::pair<QString, QString>> fiche = {{u"Matricules"_s, u"CODES_SALARIE"_s},
                                                      {u"Emploi"_s, u"EMPLOI_SALARIE"_s},
                                                      {u"N° SS"_s, u"SECU_SALARIE"_s},
                                                      {u"Qualification"_s, u"ETAM_SALARIE"_s},
                                                      {u"Coefficient"_s, u"COEFF_CP"_s},
                                                      {u"Échelon"_s, u"ECHELON_CP"_s},
                                                      {u"Entrée"_s, u"DATE_ENTREE"_s},
                                                      {u"Sortie"_s, u"DATE_SORTIE"_s},
                                                      {u"Ancienneté"_s, u"DATE_ANCIEN"_s},
                                                      {u"Date de réf."_s, u"CHOIX_DATE_ENTREE"_s},
                                                      {u"Période"_s, u"PERIODE_PAIE"_s},
                                                      {u"Paiement le"_s, u"DATE_PAIE"_s},
                                                      {u"Mode"_s, u"MODE_REGL"_s},
                                                      {u"BIC"_s, u"SWIFT"_s},
                                                      {u"IBAN"_s, u"IBAN"_s}};
    // Fills three columns row by row: entry 7, "Sortie", goes to column 1 and row 2, at x 250 and
    // y 142 + 28 = 170. The third column can have wider values because it ends at 470 + 72 + 200 =
    // 742, still inside the 748 band.
    for (int i = 0; i < fiche.size(); ++i) {
        static constexpr int x[] = {20, 250, 470};
        const int y = 142 + (i / 3) * 14;
        texte(entete, x[i % 3], y, 70, fiche[i].first);
        dyna(entete, x[i % 3] + 72, y, i % 3 == 2 ? 200 : 150, fiche[i].second);
    }
    // Codes the generator answers with an empty text, kept for old templates.
    const QStringList vides = {u"SAL_TITRE"_s,      u"VILLE_EMPLOYEUR"_s, u"CODE_BANQUE"_s,   u"CODE_GUICHET"_s,
                               u"CODE_COMPTE"_s,    u"CLE_RIB"_s,         u"DOMICILIATION"_s, u"TITULAIRE"_s,
                               u"SAL_DATE_ENT"_s,   u"NIVEAU_CP"_s,       u"POSITION_CP"_s,   u"CATEGORIE_CP"_s,
                               u"PAYS_EMPLOYEUR"_s, u"DUREE_ANCIEN"_s};
    // Fourteen 48-pixel boxes, 50 apart, end at 718. Their line at 204 crosses the grid's last
    // row, which runs from 198 to 211, so the layout relies on their text being empty.
    for (int i = 0; i < vides.size(); ++i)
        dyna(entete, 20 + i * 50, 204, 48, vides[i]);
    // Code is a prefix to which the row number is added. X and Largeur serve both the title in the
    // header and the fields in the detail band, which keeps them aligned.
    struct TColonne
    {
        const char* Titre;
        const char* Code;
        int X, Largeur;
        TTypeChamp Type;
    };
    std::vector<TColonne> colonnes;
    // The two layouts have different codes: MTSAL_L belongs to the clarified one, and RUB_L,
    // GAINS_L and RETENUES_L to the detailed one. The detailed columns end at 708, the others at
    // 682.
    if (Detaille)
        colonnes = {{"Rub.", "RUB_L", 10, 34, tcAlphaNum},
                    {"Libellé", "LIB_L", 46, 250, tcAlphaNum},
                    {"Base", "BASE_L", 298, 70, tcMonnetaireSansZero},
                    {"Taux", "TAUX_L", 370, 50, tcMonnetaireSansZero},
                    {"Gains", "GAINS_L", 422, 70, tcMonnetaireSansZero},
                    {"Retenues", "RETENUES_L", 494, 70, tcMonnetaireSansZero},
                    {"Taux pat.", "TXPAT_L", 566, 60, tc4DecimalesSansZeros},
                    {"Part patronale", "MTPAT_L", 628, 80, tcMonnetaireSansZero}};
    else
        colonnes = {{"Libellé", "LIB_L", 10, 300, tcAlphaNum},
                    {"Base", "BASE_L", 312, 76, tcMonnetaireSansZero},
                    {"Taux sal.", "TAUX_L", 390, 56, tcMonnetaireSansZero},
                    {"Part salariale", "MTSAL_L", 448, 80, tcMonnetaireSansZero},
                    {"Taux pat.", "TXPAT_L", 530, 60, tc4DecimalesSansZeros},
                    {"Part patronale", "MTPAT_L", 592, 90, tcMonnetaireSansZero}};
    // At 218 with 13 pixels, the titles end at 231 in the 232-pixel header, directly over the
    // first row.
    for (const TColonne& c : colonnes)
        texte(entete, c.X, 218, c.Largeur, QString::fromUtf8(c.Titre));

    const TCBande& detail = g.Bande(tbDetail, Lignes * hauteurLigne, Qt::white);
    // Rows count from 1 in the codes and from 0 in the position: row 3 of the label column is
    // "LIB_L3" at 2 * 15 + 1 = 31. With 35 rows this makes 210 fields, or 280 in the detailed
    // template.
    for (int n = 1; n <= Lignes; ++n)
        for (const TColonne& c : colonnes)
            dyna(detail, c.X, (n - 1) * hauteurLigne + 1, c.Largeur, QString::fromLatin1(c.Code) + QString::number(n),
                 c.Type, c.Type == tcAlphaNum ? taLeftJustify : taRightJustify);

    // The footer takes what the rows leave: with 35 rows, 1078 - 232 - 525 - 4 = 317. Its lowest
    // field ends at 205, so Lignes can go up to 42, where 212 remain; 43 would leave 197.
    const TCBande& pied = g.Bande(tbBasDePage, 1078 - 232 - Lignes * hauteurLigne - 4, QColor(244, 244, 244));
    texte(pied, 20, 4, 120, u"Net à payer"_s);
    dyna(pied, 140, 4, 90, u"NET_PAYER_FRS"_s, tcMonnetaire, taRightJustify);
    dyna(pied, 240, 4, 480, u"NET_PAYER_ALPHA"_s);
    const QList<std::pair<QString, QString>> impot = {{u"Net avant impôt"_s, u"NET_AVANT_PAS"_s},
                                                      {u"Base PAS"_s, u"PAS_BASE"_s},
                                                      {u"Taux PAS"_s, u"PAS_TAUX"_s},
                                                      {u"Montant PAS"_s, u"PAS_MONTANT"_s},
                                                      {u"Type de taux"_s, u"PAS_PERSO"_s},
                                                      {u"Cumul PAS"_s, u"CUMUL_ANNUEL"_s},
                                                      {u"HS exonérées"_s, u"PAS_MONTANT_1"_s},
                                                      {u"Cumul HS"_s, u"CUMUL_ANNUEL_1"_s},
                                                      {u"Net social"_s, u"NET_SOCIAL"_s},
                                                      {u"Brut"_s, u"BRUT_FRS"_s},
                                                      {u"Net imposable"_s, u"NET_IMP_FRS"_s},
                                                      {u"Monnaie"_s, u"MON_CONTR"_s}};
    // Twelve entries in three columns give four rows. Entry 5, "Cumul PAS", is in column 2 and row
    // 1, at x 500 and y 34.
    for (int i = 0; i < impot.size(); ++i) {
        const int x = 20 + (i % 3) * 240, y = 20 + (i / 3) * 14;
        // These two codes get a wider, left-aligned text box, while the others are formatted as
        // amounts. The choice goes by code, so a new text entry must be named here too.
        const bool texteSeul = impot[i].second == u"PAS_PERSO" || impot[i].second == u"MON_CONTR";
        texte(pied, x, y, 100, impot[i].first);
        dyna(pied, x + 102, y, texteSeul ? 130 : 80, impot[i].second, texteSeul ? tcAlphaNum : tcMonnetaireSansZero,
             texteSeul ? taLeftJustify : taRightJustify);
    }
    // The 4 is the number of rows in the grid above and must follow its size; the sums then start
    // at 80.
    const int ySommes = 20 + 4 * 14 + 4;
    texte(pied, 20, ySommes, 100, u"Mois"_s);
    texte(pied, 20, ySommes + 14, 100, u"Cumuls"_s);
    // The first column starts at 125, clear of the labels that end at 120, and the seventh ends at
    // 719.
    for (int n = 1; n <= 7; ++n) {
        dyna(pied, 40 + n * 85, ySommes, 84, u"PIEDMOIS_C%1"_s.arg(n), tcMonnetaireSansZero, taRightJustify);
        dyna(pied, 40 + n * 85, ySommes + 14, 84, u"PIEDCUMUL_C%1"_s.arg(n), tcMonnetaireSansZero, taRightJustify);
    }
    const QList<std::pair<QString, QString>> evolution = {{u"Évolution de la rémunération"_s, u"EVOL_REMUN"_s},
                                                          {u"Total versé par l'employeur"_s, u"TOT_VERS_EMP"_s},
                                                          {u"Allègements de cotisations"_s, u"ALLEG_COT"_s}};
    // Each group takes 240 pixels: a label of 150, then the amount from 152 to 216.
    for (int i = 0; i < evolution.size(); ++i) {
        texte(pied, 20 + i * 240, ySommes + 32, 150, evolution[i].first);
        dyna(pied, 172 + i * 240, ySommes + 32, 64, evolution[i].second, tcMonnetaire, taRightJustify);
    }
    // The paid-leave block, masked by CONGES_VISIBLE when it has no data.
    const int yConges = ySommes + 50;
    dyna(pied, 20, yConges, 300, u"CONGES_VISIBLE"_s);
    const QStringList conges = {u"CONGES_LIB_CONGES"_s, u"CONGES_LIB_ACQUIS"_s, u"CONGES_LIB_PRIS"_s,
                                u"CONGES_LIB_SOLDE"_s, u"CONGES_LIB_PER_EN_COURS"_s};
    for (int i = 0; i < conges.size(); ++i)
        dyna(pied, 20 + i * 80, yConges + 14, 78, conges[i]);
    // Three fields at x 20, 100 and 180; the next loop continues the same line from 260.
    for (int k = 1; k <= 3; ++k)
        dyna(pied, 20 + (k - 1) * 80, yConges + 28, 78, u"CONGES_%1"_s.arg(k), tcMonnetaireSansZero, taRightJustify);
    const QStringList rubriquesConges = {u"CONGES_RUBRIQUE[9953]_1"_s, u"CONGES_RUBRIQUE[9963]_1"_s,
                                         u"CONGES_RUBRIQUE[9973]_1"_s, u"CONGES_RUBRIQUE[9953]_2"_s};
    for (int i = 0; i < rubriquesConges.size(); ++i)
        dyna(pied, 260 + i * 80, yConges + 28, 78, rubriquesConges[i], tcMonnetaireSansZero, taRightJustify);
    dyna(pied, 20, yConges + 46, 150, u"LIB_BONI_REPOS"_s);
    dyna(pied, 172, yConges + 46, 100, u"BONI_REPOS"_s);
    texte(pied, 300, yConges + 46, 120, u"Brut du mois"_s);
    dyna(pied, 420, yConges + 46, 90, u"RUBRIQUE[2000]_3"_s, tcMonnetaire, taRightJustify);
    dyna(pied, 20, yConges + 62, 700, u"LIB_PIED_BUL"_s);
    g.Ecrire(Fichier);
}

// The exit documents and the letter: the engine flows the comment model
// below the header.
void EcrireDocuments(const QString& Fichier, const QString& Titre = u"Document du contrat"_s)
{
    TGabarit g;
    const TCBande& entete = g.Bande(tbHautDePage, 50, QColor(225, 235, 250));
    g.Texte(entete, 20, 14, 500, Titre);
    // The returned reference is not needed, as the template keeps the band. No field is placed in
    // it.
    g.Bande(tbDetail, 10, Qt::white);
    g.Bande(tbBasDePage, 30, QColor(240, 240, 240));
    g.Ecrire(Fichier);
}

// The contract: the merge table's codes listed under the employee's name,
// then the contract's model.
void EcrireContrat(const QString& Fichier)
{
    TGabarit g;
    const TCBande& entete = g.Bande(tbHautDePage, 60, QColor(225, 235, 250));
    g.Texte(entete, 20, 8, 300, u"Contrat de travail"_s);
    auto& nom = g.Ajouter<TCDyna>(entete, 330, 8, 400, 20);
    nom.SetCode(u"SAL_CIVNOMPRENOM"_s);
    nom.SetTypeChamp(tcAlphaNum);
    // These three titles use the same x positions and widths as the fields of the detail band
    // below, so a column has to be moved in both places.
    g.Texte(entete, 20, 36, 200, u"Code"_s);
    g.Texte(entete, 230, 36, 380, u"Texte"_s);
    g.Texte(entete, 620, 36, 110, u"Montant"_s);
    const TCBande& detail = g.Bande(tbDetail, 20, Qt::white);
    g.Champ(detail, 20, 1, 200, u"CODE"_s);
    g.Champ(detail, 230, 1, 380, u"TEXTE"_s);
    // A text code has no amount: blank rather than 0.
    g.Champ(detail, 620, 1, 110, u"MONTANT"_s, tcMonnetaireSansZero);
    const TCBande& pied = g.Bande(tbBasDePage, 30, QColor(240, 240, 240));
    g.Texte(pied, 20, 6, 700, u"Codes de fusion du contrat, puis le modèle du document."_s);
    g.Ecrire(Fichier);
}

// Titre points at string literals, so the list can be copied and returned without owning that
// text. The literals are read with fromUtf8 because the titles have accents.
struct TModeleCmt
{
    TTypeModele Type;
    const char* Titre;
    QStringList Lignes;
};

// The default models: a title and a few lines with the "[CODE]" fields the
// exit documents and the contract edition fill.
QList<TModeleCmt> ModelesCmt()
{
    // The exit documents' codes are those their merge tables answer.
    const QStringList salarie = {u"Salarié : [SAL_PRENOM] [SAL_NOM], [SAL_ADRESSE] [SAL_CP] [SAL_COMMUNE]"_s,
                                 u"Employeur : [ETAB_RAISON_SOCIAL], [ETAB_ADRESSE] [ETAB_CP] [ETAB_COMMUNE]"_s};
    // Common text of the four certificate kinds; the three portability variants add one line to
    // it.
    const QStringList certificat = salarie
        + QStringList{u"Nous certifions que le salarié a été employé en qualité de [LIBELLE_CONTRAT] du "
                      "[DATE_DEBUT_CONTRAT] au [DATE_FIN_CONTRAT]."_s,
                      u"Fait pour servir et valoir ce que de droit. [SIGN_NOM_PRENOM], [SIGN_QUALITE]."_s};
    // The contract's codes are those of the contract edition's merge table.
    const QStringList contrat = {
        u"Entre [ETAB_RAISON_SOCIAL] ([ETAB_CIV]), SIRET [ETAB_SIRET], [ETAB_ADRESSE] [ETAB_CP] [ETAB_VILLE],"_s,
        u"et [SAL_CIVNOMPRENOM], né(e) le [SAL_DATE_NAISSANCE] à [SAL_COMMUNE_NAISSANCE], n° [SAL_NUM_ID_NATIONAL],"_s,
        u"demeurant [SAL_ADRESSE] [SAL_CP] [SAL_COMMUNE], il est convenu ce qui suit."_s,
        u"Emploi : [CONTRAT_LIB_EMPLOI], catégorie [CONTRAT_CAT], qualification [CONTRAT_QUALIF], coefficient "
        "[CONTRAT_COEF], à compter du [DATE_DEB_CONT], période d'essai de [SAL_TEMPS_PERIODE_ESSAI] mois."_s,
        u"Rémunération brute mensuelle : [CONTRAT_REM_MEN#DM] ([SALAIRE_MENSUEL_LETTRES]) pour "
        "[CONTRAT_HORAIRE_MENSUEL] heures par mois."_s,
        u"Durée hebdomadaire : [CONTRAT_HORAIRE_HEBDO] heures ; lundi [HEURE_LUNDI_MAT] et [HEURE_LUNDI_APREM], "
        "vendredi [HEURE_VENDREDI_MAT] et [HEURE_VENDREDI_APREM]."_s,
        u"Convention collective : [CONTRAT_CONVENTION]."_s,
        u"Organismes : [CONTRAT_CAISSE_URSSAF] (affiliation [CONTRAT_NUM_AFFIL]), [ORGA_ADRESSE_URSSAF_MSA] ; "
        "retraite [CONTRAT_ORGA_AGIRC_ARRCO] ; prévoyance [ORGA_PREV_NOM]."_s};
    QStringList recu = salarie;
    recu << u"Reçu pour solde de tout compte le [DATE_FIN_CONTRAT], en paiement des sommes suivantes :"_s;
    // arg replaces both %1 markers at once, so pass 3 gives "[DETAIL_NET_3] [MONTANT_NET_3]".
    for (int i = 1; i <= 12; ++i)
        recu << u"[DETAIL_NET_%1] [MONTANT_NET_%1]"_s.arg(i);
    recu << u"Soit la somme nette de [SOMME_X] ([SOMME_X_LETTRE])."_s;
    // The order matters to Generer: it derives the settings of each kind from its index and takes
    // the first entry as the receipt. Inserting a kind in the middle shifts the choices of those
    // after it.
    return {
        {TTypeModele::SoldeToutCompte, "Reçu pour solde de tout compte", recu},
        {TTypeModele::CertificatSansPorta, "Certificat de travail", certificat},
        {TTypeModele::CertificatMutuPrevo, "Certificat de travail (portabilité mutuelle et prévoyance)",
         certificat + QStringList{u"Portabilité des garanties santé et prévoyance."_s}},
        {TTypeModele::CertificatMutu, "Certificat de travail (portabilité mutuelle)",
         certificat + QStringList{u"Portabilité de la garantie santé."_s}},
        {TTypeModele::CertificatPrevo, "Certificat de travail (portabilité prévoyance)",
         certificat + QStringList{u"Portabilité de la garantie prévoyance."_s}},
        {TTypeModele::ContratCdiTempsPlein, "Contrat de travail à durée indéterminée à temps plein", contrat},
        {TTypeModele::ContratCdiTempsPartiel, "Contrat de travail à durée indéterminée à temps partiel", contrat},
        {TTypeModele::ContratCddTempsPlein, "Contrat de travail à durée déterminée à temps plein",
         contrat + QStringList{u"Terme du contrat : [SAL_DATE_SORTIE], motif : [CONTRAT_MOTIF_RECOURS]."_s}},
        {TTypeModele::ContratCddTempsPartiel, "Contrat de travail à durée déterminée à temps partiel",
         contrat + QStringList{u"Terme du contrat : [SAL_DATE_SORTIE], motif : [CONTRAT_MOTIF_RECOURS]."_s}},
        {TTypeModele::CourrierReprise,
         "Courrier de reprise du travail",
         {u"[RAISON_SOCIALE], [ADRESSE_1] [CODE_POSTAL] [COMMUNE] — SIRET [SIRET], APE [APE]"_s,
          u"[SAL_CIVILITE] [SAL_PRENOM] [SAL_NOM], [SAL_ADRESSE] [SAL_VILLE]"_s, u"[LOCALITE], le [DATE_COURRIER]"_s,
          u"Votre absence a pris fin le [EVTS_DATE_FIN]. Il vous reste [SAL_SOLDE_CP] jours de congés payés, à "
          "prendre avant le [JOUR_BASCULE_M1] ; au-delà, ils sont reportés jusqu'au [DATE_REPORT]."_s,
          u"[NOM_PRENOM_SIGNATAIRE], [QUALITE_SIGNATAIRE] [COMPLEMENT_QUALITE_SIGNATAIRE]"_s}},
    };
}

QByteArray Rtf(const QString& Titre, const QStringList& Lignes)
{
    // A new document already has one empty block, which receives the title; each line then opens
    // its own block. Without lines, the title stands alone.
    QTextDocument document;
    QTextCursor c(&document);
    QTextCharFormat titre;
    titre.setFontWeight(QFont::Bold);
    titre.setFontPointSize(14);
    c.insertText(Titre, titre);
    QTextCharFormat texte;
    texte.setFontPointSize(11);
    texte.setFontWeight(QFont::Normal);
    for (const QString& l : Lignes) {
        // A new paragraph of plain text: the title's weight stays behind.
        c.insertBlock(QTextBlockFormat(), texte);
        c.insertText(l, texte);
    }
    return TEcrivainRTF::Ecrire(document).toLatin1();
}

// A file kept in document management as a model: its store row, its file
// under the store folder, its model row.
void StockerModele(TQELConnexionMySQL& Cnx, const QString& Annuaire, const QDir& Magasin, const QString& Code,
                   qint64 AdrId, const QString& Niveau, const QString& Identifiant, int Contrat, const QString& Nom,
                   const QByteArray& Contenu)
{
    // The default node is that of the client file's firm, found through SOC_CODE. The lowest id
    // wins if several nodes are marked.
    const QList<QStringList> noeud = Cnx.Lignes(
        u"SELECT n.KEMOGED_ID FROM `%1`.GED_NOEUD n JOIN `%1`.DOSSIER d ON d.SOC_CODE = n.SOC_CODE "
        "WHERE d.code = %2 AND n.DEFAUT <> 0 ORDER BY n.KEMOGED_ID LIMIT 1"_s.arg(Annuaire, Cnx.Litteral(Code)));
    if (noeud.isEmpty())
        throw EQELException(Source, u"Le plan de classement du dossier %1 n'a pas de noeud par défaut."_s.arg(Code));
    // Taken from the model's name: "-1.veq" gives "veq", so document 12 of DOS001 is stored as
    // "DOS001/12.veq".
    const QString suffixe = QFileInfo(Nom).suffix();
    // The file name contains the row's number, so the row goes in without FICHIER, the number is
    // read back, and the column is filled afterwards.
    Cnx.ExecuterParametree(u"INSERT INTO `%1`.GED_DOCUMENT (ADR_CODE, KEMOGED_ID, DOC_NOM, ORIGINE, EXO_CODE, "
                           "COL_CODE, DATE_CREATION) VALUES (?, ?, ?, 'PAIE', '', 'C1', '')"_s.arg(Annuaire),
                           {Code, noeud[0].value(0).toLongLong(), Nom});
    // LAST_INSERT_ID is kept per connection, so it must be read on the same one, before another
    // insert.
    const qint64 id = Cnx.Lignes(u"SELECT LAST_INSERT_ID()"_s).value(0).value(0).toLongLong();
    const QString relatif = u"%1/%2.%3"_s.arg(Code).arg(id).arg(suffixe);
    Cnx.ExecuterParametree(u"UPDATE `%1`.GED_DOCUMENT SET FICHIER = ? WHERE DAA_ID = ?"_s.arg(Annuaire), {relatif, id});
    // QSaveFile does not create folders, so the client file's folder must exist before the write.
    if (!Magasin.mkpath(Code))
        throw EQELException(Source, u"Dossier de la GED impossible à créer : %1"_s.arg(Magasin.filePath(Code)));
    EcrireFichier(Magasin.filePath(relatif), Contenu);
    // When the key already exists, the model row is replaced and points at the new document; the
    // earlier document row is not removed here. Callers pass 0 as Contrat for a model that is not
    // tied to one contract.
    Cnx.ExecuterParametree(u"REPLACE INTO `%1`.MODELE_PAIE (NIVEAU, ADRID, IDENTIFIANT, CTT_ID, DAA_ID) "
                           "VALUES (?, ?, ?, ?, ?)"_s.arg(Annuaire),
                           {Niveau, AdrId, Identifiant, Contrat, id});
}

// The settings keys of the kinds, as the client file's and the firm's
// parameters store them.
QString CleType(TTypeModele Type)
{
    // One case per kind and no default, so a compiler that checks enumerations can warn about a
    // kind left out. The letter's key begins with "TYPE_DE_DOCUMENT", unlike the others. A value
    // outside the list gives an empty key.
    switch (Type) {
    case TTypeModele::SoldeToutCompte: return u"TYPE_DOCUMENT_SOLDE"_s;
    case TTypeModele::CertificatSansPorta: return u"TYPE_DOCUMENT_CERTIFICAT_TVL_SANS_PORTA"_s;
    case TTypeModele::CertificatMutuPrevo: return u"TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU_PREVO"_s;
    case TTypeModele::CertificatMutu: return u"TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU"_s;
    case TTypeModele::CertificatPrevo: return u"TYPE_DOCUMENT_CERTIFICAT_TVL_PREVO"_s;
    case TTypeModele::ContratCdiTempsPlein: return u"TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PLEIN"_s;
    case TTypeModele::ContratCdiTempsPartiel: return u"TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PARTIEL"_s;
    case TTypeModele::ContratCddTempsPlein: return u"TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PLEIN"_s;
    case TTypeModele::ContratCddTempsPartiel: return u"TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PARTIEL"_s;
    case TTypeModele::CourrierReprise: return u"TYPE_DE_DOCUMENT_COURRIER_REPRISE"_s;
    }
    return QString();
}

// The same four codes go to two bases with different nodes: the supervisor's rows carry the node
// of the table below, the common base's rows carry -1. REPLACE lets this run again over rows with
// the same key.
void EcrirePlans(TQELConnexionMySQL& Cnx, const QString& Superviseur, const QString& Commune)
{
    struct
    {
        const char* Code;
        const char* Libelle;
        qint64 Noeud;
    } const plans[] = {
        {"PEBU", "Bulletins de salaire", TPartieGedDemo::NoeudBulletins},
        {"PECR", "Courriers de reprise", TPartieGedDemo::NoeudContrats},
        {"PCDT", "Contrats de travail", TPartieGedDemo::NoeudContrats},
        // Exit documents: the collaborator picks the node.
        {"PSTR", "Documents de fin de contrat", -1},
    };
    for (const auto& p : plans) {
        const QString code = QString::fromLatin1(p.Code), libelle = QString::fromUtf8(p.Libelle);
        Cnx.ExecuterParametree(u"REPLACE INTO `%1`.PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, "
                               "KEMOGED_ID, KEMOGED_CH) VALUES (?, ?, '', ?, '')"_s.arg(Superviseur),
                               {code, libelle, p.Noeud});
        Cnx.ExecuterParametree(u"REPLACE INTO `%1`.PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, "
                               "KEMOGED_ID, KEMOGED_CH) VALUES (?, ?, '', -1, '')"_s.arg(Commune),
                               {code, libelle});
    }
}

// The client file's custom payslip template, kept in document management.
void StockerBulletinDossier(TQELConnexionMySQL& Cnx, const QString& Annuaire, const QDir& Magasin, const QString& Code,
                            qint64 AdrId)
{
    // EcrireBulletin writes to a path, while StockerModele takes bytes, so the template passes
    // through a temporary file. The process id in its name keeps two simultaneous runs apart.
    QString gabarit = QDir::temp().filePath(u"qeldemo-bulletin-%1.veq"_s.arg(QCoreApplication::applicationPid()));
    EcrireBulletin(gabarit, u"Bulletin de salaire — modèle du dossier %1"_s.arg(Code));
    QFile f(gabarit);
    const QByteArray contenu = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    f.close();
    QFile::remove(gabarit);
    // "-1.veq" is both the identifier and the file name. Generer stores the same value under
    // MODELE_BULLETIN, and MettreAJourBulletins searches for it, so the three must agree.
    StockerModele(Cnx, Annuaire, Magasin, Code, AdrId, u"DOSSIER"_s, u"-1.veq"_s, 0, u"-1.veq"_s, contenu);
}

} // namespace

void TPartieModelesBulletinsDemo::MettreAJourBulletins(TQELConnexionMySQL& Cnx, const TOptionsDemo& O)
{
    // The two folders are optional and handled independently. The three payslip templates are
    // overwritten whether or not they exist.
    if (!O.DossierEtats.isEmpty()) {
        const QDir etats(O.DossierEtats);
        if (!etats.mkpath(u"."_s))
            throw EQELException(Source, u"Dossier des états impossible à créer : %1"_s.arg(O.DossierEtats));
        EcrireBulletin(etats.filePath(ModeleBulletin), u"Bulletin de salaire"_s);
        EcrireBulletin(etats.filePath(ModeleBulletinCadre), u"Bulletin de salaire — cadre"_s);
        EcrireBulletin(etats.filePath(ModeleBulletinDetaille), u"Bulletin de salaire détaillé"_s, 35, true);
    }
    if (O.DossierGed.isEmpty())
        return;
    const QString annuaire = TPartieAnnuaireDemo::NomBase(O);
    // Only a client file that keeps a custom template gets it again.
    const QList<QStringList> dossiers =
        Cnx.Lignes(u"SELECT DISTINCT d.code, d.adrid FROM `%1`.MODELE_PAIE m JOIN `%1`.DOSSIER d ON d.adrid = "
                   "m.ADRID WHERE m.NIVEAU = 'DOSSIER' AND m.IDENTIFIANT = '-1.veq'"_s.arg(annuaire));
    // Each call files a new document with its own number and points the model row at it.
    for (const QStringList& d : dossiers)
        StockerBulletinDossier(Cnx, annuaire, QDir(O.DossierGed), d.value(0), d.value(1).toLongLong());
}

QStringList TPartieModelesBulletinsDemo::EcrireFichiersEtats(const QString& Dossier, bool Manquants)
{
    // Making "." creates the folder itself with its parents, and succeeds if it is already there.
    const QDir etats(Dossier);
    if (!etats.mkpath(u"."_s))
        throw EQELException(Source, u"Dossier des états impossible à créer : %1"_s.arg(Dossier));
    QStringList ecrits;
    // The files below go through this lambda, so skipping existing ones and recording names happen
    // in one place. A name is added after its writer returns; an exception ends the whole run.
    const auto ecrire = [&](const QString& Nom, const std::function<void(const QString&)>& Corps) {
        const QString chemin = etats.filePath(Nom);
        if (Manquants && QFileInfo::exists(chemin))
            return;
        Corps(chemin);
        ecrits << Nom;
    };
    ecrire(ModeleBulletin, [](const QString& F) { EcrireBulletin(F, u"Bulletin de salaire"_s); });
    ecrire(ModeleBulletinCadre, [](const QString& F) { EcrireBulletin(F, u"Bulletin de salaire — cadre"_s); });
    ecrire(ModeleBulletinDetaille,
           [](const QString& F) { EcrireBulletin(F, u"Bulletin de salaire détaillé"_s, 35, true); });
    ecrire(ModeleDocuments, [](const QString& F) { EcrireDocuments(F); });
    // The exit documents' and the letter's templates: the model's text.
    ecrire(u"Certificat_Travail.veq"_s, [](const QString& F) { EcrireDocuments(F, u"Certificat de travail"_s); });
    ecrire(u"RECU_SOLDE_TOUT_COMPTE.veq"_s,
           [](const QString& F) { EcrireDocuments(F, u"Reçu pour solde de tout compte"_s); });
    ecrire(u"Courrier_Reprise.VEQ"_s, [](const QString& F) { EcrireDocuments(F, u"Courrier de reprise"_s); });
    ecrire(ModeleContrat, [](const QString& F) { EcrireContrat(F); });
    // The document models an installation ships stay as they are: the
    // demo's only fill a folder that lacks them.
    for (const TModeleCmt& m : ModelesCmt()) {
        const QString nom = TPersonnalisationDocuments::Modele(m.Type).BaseNom + u".cmt"_s;
        // Tested outside the lambda because the lambda skips existing files only when Manquants is
        // true, and a model must be kept in both cases.
        if (!QFileInfo::exists(etats.filePath(nom)))
            ecrire(nom, [&m](const QString& F) { EcrireFichier(F, Rtf(QString::fromUtf8(m.Titre), m.Lignes)); });
    }
    // Names relative to the folder, in writing order; files left alone are not in the list.
    return ecrits;
}

void TPartieModelesBulletinsDemo::EcrireModeleBulletin(const QString& Fichier, const QString& Titre, int Lignes,
                                                       bool Detaille)
{
    EcrireBulletin(Fichier, Titre, Lignes, Detaille);
}

void TPartieModelesBulletinsDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    // With false, the band templates are rewritten on each run, while existing document models
    // stay.
    if (!o.DossierEtats.isEmpty())
        EcrireFichiersEtats(o.DossierEtats, false);
    const QString superviseur = (o.Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
    const QString commune = (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower();
    const QString annuaire = TPartieAnnuaireDemo::NomBase(o);
    EcrirePlans(cnx, superviseur, commune);

    const auto premier =
        std::find_if(C.Dossiers.begin(), C.Dossiers.end(), [](const TDossierDemo& d) { return d.AvecPaie; });
    // Without a payroll client file, the run ends after the template files and the filing plans.
    if (premier == C.Dossiers.end())
        return;
    const TDossierDemo& d = *premier;
    const QString paie = (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower();
    // A name at every level: the first payslip and the first contract the
    // executive's template, the first establishment the plain one, the file
    // its custom template, the firm the plain one.
    cnx.Executer(
        u"UPDATE `%1`.BULLETIN SET BUL_MODELE = '%2' ORDER BY BUL_ID LIMIT 1"_s.arg(paie, ModeleBulletinCadre));
    // ORDER BY with LIMIT 1 makes the update touch a single row, the one with the lowest id.
    cnx.Executer(
        u"UPDATE `%1`.CONTRAT SET CTT_MODELE_BULLETIN = '%2' ORDER BY CTT_ID LIMIT 1"_s.arg(paie, ModeleBulletinCadre));
    cnx.Executer(u"UPDATE `%1`.ETABLISSEMENT SET ETAB_MODELE_BULLETIN = '%2' ORDER BY ETAB_ID LIMIT 1"_s.arg(
        paie, ModeleBulletin));
    // The client file's settings live in its payroll base and the firm's in the supervisor base,
    // so the same key can hold a different value at each level.
    const auto parametreDossier = [&](const QString& Cle, const QString& Valeur) {
        cnx.ExecuterParametree(u"REPLACE INTO `%1`.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (?, ?)"_s.arg(paie),
                               {Cle, Valeur});
    };
    const auto parametreCabinet = [&](const QString& Cle, const QString& Valeur) {
        cnx.ExecuterParametree(u"REPLACE INTO `%1`.PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES (?, ?)"_s.arg(superviseur),
                               {Cle, Valeur});
    };
    parametreDossier(u"MODELE_BULLETIN"_s, u"-1.veq"_s);
    parametreCabinet(u"MODELE_BULLETIN"_s, ModeleBulletin);
    // The kinds in turn: the firm's choice, the default model, the file's
    // own; the firm keeps its own model for every other kind.
    const QList<TModeleCmt> modeles = ModelesCmt();
    // The two remainders combine the cases: index 1 gets 1 and 1, index 2 gets 2 and 0, index 5
    // gets 2 and 1. The storage loop below uses the same remainders, so both must change together.
    for (int i = 0; i < modeles.size(); ++i) {
        parametreDossier(CleType(modeles[i].Type), QString::number(i % 3));
        parametreCabinet(CleType(modeles[i].Type), QString::number(i % 2));
    }
    if (o.DossierGed.isEmpty())
        return;
    const QDir magasin(o.DossierGed);
    // The firm's own models are kept in the client file linked to the firm by ADRID_DOSSIER.
    // Without such a link the list is empty and the firm's copies are skipped.
    const QList<QStringList> lie =
        cnx.Lignes(u"SELECT d.code, d.adrid FROM `%1`.SOCIETE s JOIN `%1`.DOSSIER d ON d.adrid = s.ADRID_DOSSIER "
                   "WHERE s.code = %2"_s.arg(annuaire, cnx.Litteral(TPartieAnnuaireDemo::Cabinet(d))));
    StockerBulletinDossier(cnx, annuaire, magasin, d.Code, d.AdrId);
    // With ten kinds, the client file's own model is stored for indexes 2, 5 and 8, and the firm's
    // for 1, 3, 5, 7 and 9. Index 5 gets both.
    for (int i = 0; i < modeles.size(); ++i) {
        const TModeleCmt& m = modeles[i];
        const TDescriptionModele& desc = TPersonnalisationDocuments::Modele(m.Type);
        const QString nom = desc.BaseNom + u".cmt"_s;
        if (i % 3 == 2)
            StockerModele(cnx, annuaire, magasin, d.Code, d.AdrId, u"DOSSIER"_s, desc.Identifiant, 0, nom,
                          Rtf(QString::fromUtf8(m.Titre) + u" — modèle du dossier"_s, m.Lignes));
        if (i % 2 == 1 && !lie.isEmpty())
            StockerModele(cnx, annuaire, magasin, lie[0].value(0), lie[0].value(1).toLongLong(), u"CABINET"_s,
                          desc.Identifiant, 0, nom,
                          Rtf(QString::fromUtf8(m.Titre) + u" — modèle du cabinet"_s, m.Lignes));
    }
    // The first contract has its own receipt.
    const QList<QStringList> contrat = cnx.Lignes(u"SELECT MIN(CTT_ID) FROM `%1`.CONTRAT"_s.arg(paie));
    // Relies on the receipt being first in the model list.
    const TModeleCmt& solde = modeles.front();
    // The contract number in place of 0 is what ties this receipt to one contract, the one with
    // the lowest id.
    StockerModele(cnx, annuaire, magasin, d.Code, d.AdrId, u"DOSSIER"_s,
                  TPersonnalisationDocuments::Modele(TTypeModele::SoldeToutCompte).Identifiant,
                  contrat.value(0).value(0).toInt(), u"Modele_Solde_Tout_Compte.cmt"_s,
                  Rtf(QString::fromUtf8(solde.Titre) + u" — modèle du contrat"_s, solde.Lignes));
}
