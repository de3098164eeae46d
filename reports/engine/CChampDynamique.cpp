/*
 * Holds the value, code and format of the data fields on a page, and moves values between these
 * fields and a dataset. FValeur keeps the raw text while the caption shows either the code in
 * brackets or the formatted value, and Copier and Coller tell the two states apart by the leading
 * bracket. Merge fields split their code into column and key, place the dataset with
 * PositionnerDonnees, then read through Fusion or write through MAJChampDonnees. System fields
 * compute their value from the clock or the page number.
 */
#include "reports/engine/CChampDynamique.h"

#include "data/datasets/DataSet.h"
#include "data/datasets/QELMemTable.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"
#include "foundation/text/QELFormater.h"
#include "reports/engine/CBande.h"
#include "reports/engine/FichierVEQ.h"

// ---- Base --------------------------------------------------------------------

TCChampDynamique::TCChampDynamique()
{
    // The value comes first: SetCode then replaces the caption "0" with the bracketed code, while
    // the value itself stays at 0.
    SetEnDecimal(0);
    SetCode(QStringLiteral("AUCUN_CODE"));
}

void TCChampDynamique::SetCode(const QString& C)
{
    FCode = C.left(128);
    SetCaption(u'[' + FCode + u']');
}

void TCChampDynamique::SetEnChaine(const QString& S)
{
    FValeur = S;
    // Only the caption is formatted. EnChaine, EnDecimal and the writing to the data all work on
    // the raw value.
    SetCaption(EnChaineFormatee());
}

double TCChampDynamique::EnDecimal() const
{
    // This marker is turned back into the exception it came from, so a calculation using the field
    // can show a division by zero as well.
    if (FValeur == QStringLiteral("#DPZ"))
        throw EZeroDivide(QStringLiteral("Divisé par zéro !"));
    return StrToFloat(FValeur);
}

void TCChampDynamique::SetEnDecimal(double D)
{
    SetEnChaine(FloatToStr(D));
}

bool TCChampDynamique::EstListeChoix() const
{
    // A custom format such as "@A;B" is a list of choices: it needs both the leading @ and a
    // semicolon.
    return FTypeChamp == tcPersonnalise && FFormatPerso.startsWith(u'@') && FFormatPerso.contains(u';');
}

QString TCChampDynamique::EnChaineFormatee() const
{
    if (FTypeChamp == tcAlphaNum || EstListeChoix())
        return FValeur;
    try {
        // The formatter numbers its formats as the templates do.
        const auto format = static_cast<TQELTypeChamp>(FTypeChamp);
        // A custom format travels behind the value: value 12 with format 0.00 is passed as
        // "12;0.00".
        return QELFormater::Chaine(FTypeChamp == tcPersonnalise ? FValeur + u';' + FFormatPerso : FValeur, format);
    } catch (const std::exception&) {
        // Only the text shown is replaced; the raw value survives a failed format.
        return QStringLiteral("#VALEUR");
    }
}

TEnregVEQ TCChampDynamique::Copier() const
{
    TEnregChampDyna e(TCLabel::Copier());
    // A printed page's record carries the value, read back as a value.
    if (!Caption().startsWith(u'['))
        e.SetCaption(EnChaine());
    e.SetCode(FCode);
    e.SetTypeChamp(FTypeChamp);
    e.SetFormatPerso(FFormatPerso);
    e.SetNiveauTab(FNiveauTab);
    return e;
}

void TCChampDynamique::Coller(const TEnregVEQ& Enreg)
{
    const TEnregChampDyna e(Enreg);
    FCode = e.Code();
    // Type and format are set before SetEnChaine below, which needs them to build the caption.
    FTypeChamp = static_cast<TTypeChamp>(e.TypeChamp());
    FFormatPerso = e.FormatPerso();
    FNiveauTab = e.NiveauTab();
    TCLabel::Coller(Enreg);
    if (!Caption().startsWith(u'['))
        SetEnChaine(Caption());
}

void TCChampDynamique::LireEnreg(const TEnregVEQ& Enreg)
{
    TCLabel::LireEnreg(Enreg);
    // Copied once the base class has read the record, so that it reflects the type read and not
    // the one before.
    FTypeChampOrg = FTypeChamp;
}

TTypeChamp TCChampDynamique::ConvertirDonnees(int Version, TTypeChamp T)
{
    return static_cast<TTypeChamp>(ConvertirTypeChampVEQ(Version, T));
}

void TCChampDynamique::Imprime(TDestinationImpression D, QRect& R)
{
    if (SurAvantImpression)
        SurAvantImpression(*this);
    if (ModeConception()) {
        // The code alone, small enough to fit the field.
        const QString texte = Caption().mid(1, Caption().size() - 2);
        const QFont police = Font();
        const TAlignment alignement = Alignment();
        struct TRetablir
        {
            TCChampDynamique& Champ;
            const QFont& Police;
            TAlignment Alignement;
            const QString& Texte;
            ~TRetablir()
            {
                Champ.SetFont(Police);
                Champ.SetAlignment(Alignement);
                Champ.SetCaption(u'[' + Texte + u']');
            }
        } retablir{*this, police, alignement, texte};
        QFont petite = police;
        petite.setPixelSize(8); // 6 points
        SetFont(petite);
        SetAlignment(taLeftJustify);
        SetCaption(texte);
        TCLabel::Imprime(D, R);
    } else {
        TCLabel::Imprime(D, R);
    }
    if (SurApresImpression)
        SurApresImpression(*this);
}

// ---- Merge fields ------------------------------------------------------------

TCRubrique::TCRubrique() = default;

TEnregVEQ TCRubrique::Copier() const
{
    TEnregChampDyna e(TCChampDynamique::Copier());
    e.SetTailleChamp(FTailleChamp);
    return e;
}

void TCRubrique::Coller(const TEnregVEQ& Enreg)
{
    TCChampDynamique::Coller(Enreg);
    FTailleChamp = TEnregChampDyna(Enreg).TailleChamp();
}

QString TCRubrique::ChampDeFusion() const
{
    return ExtrairePartieCode(Code(), 0).left(64);
}

void TCRubrique::SetChampDeFusion(const QString& C)
{
    // Replaces the column and keeps the key. SetCode also puts the bracketed code back in the
    // caption, so a value shown until then disappears from it.
    SetCode(ComposerCode(C.left(64), CleDeFusion()));
}

QString TCRubrique::CleDeFusion() const
{
    return ExtrairePartieCode(Code(), 1).left(64);
}

void TCRubrique::SetCleDeFusion(const QString& C)
{
    SetCode(ComposerCode(ChampDeFusion(), C.left(64)));
}

void TCRubrique::SetModifie(bool M)
{
    if (M == FModifie)
        return;
    FModifie = M;
    // The band is only ever marked here, not cleared: one field going back to unmodified says
    // nothing about the others.
    if (M && BandeMere())
        BandeMere()->SetModifie(true);
    // A modification colour of -1 means that the field keeps its own colour.
    if (FCouleurModif != -1)
        SetColor(CouleurVEQ(M ? FCouleurModif : CouleurEditable));
}

void PositionnerDonnees(TDataSet* Donnees, const QString& Cle)
{
    if (!Donnees)
        throw EDatabaseError(QStringLiteral("Aucune source de données"));
    // An empty key leaves the dataset on its current record.
    if (!Cle.isEmpty() && !TrouverCleFusion(Donnees, Cle))
        throw EDatabaseError(QStringLiteral("Clé de fusion non trouvée !"));
}

void MAJChampDonnees(TDataSet* Donnees, const QString& Cle, const QString& Champ, const QString& Valeur,
                     const QString& Code)
{
    // A missing source, key or column throws to the caller, unlike a failed write, which is logged
    // further down.
    PositionnerDonnees(Donnees, Cle);
    TField* champ = Donnees->FieldByName(Champ);
    // An unchanged value does not open or post the record.
    if (champ->AsString() == Valeur)
        return;
    try {
        // A record already being edited or inserted is used as it stands; calling Edit is for the
        // other states.
        if (Donnees->State() != dsEdit && Donnees->State() != dsInsert)
            Donnees->Edit();
        champ->SetAsString(Valeur);
        Donnees->Post();
    } catch (const std::exception& e) {
        // The entry stays on the page; the caller goes on.
        try {
            Donnees->Cancel();
        } catch (const std::exception&) { }
        QELLog::SignalerSansEchec(
            Format(QStringLiteral("Mise à jour de la rubrique \"%s\" impossible (%s)"), {Code, MessageDe(e)}));
    }
}

void TCRubrique::Fusion()
{
    try {
        PositionnerDonnees(FDonnees, CleDeFusion());
        SetEnChaine(FDonnees->FieldByName(ChampDeFusion())->AsString());
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(
            Format(QStringLiteral("Fusion de la rubrique \"%s\" impossible (%s)"), {Code(), MessageDe(e)}));
        // Only the caption changes; the value of the previous merge stays in the field.
        SetCaption(QStringLiteral("#CHAMP"));
    }
}

void TCRubrique::MAJDonnees()
{
    MAJChampDonnees(FDonnees, CleDeFusion(), ChampDeFusion(), EnChaine(), Code());
}

void TCRubrique::AnnulerSaisie()
{
    // An integer value goes back to "0", any other to an empty text.
    SetEnChaine(QELChaine::EstUnEntier(EnChaine()) ? QStringLiteral("0") : QString());
    // SetModifie ignores a value it already has. Passing through true marks the band even if the
    // field was unmodified, and going back to false clears the flag and restores the editable
    // colour.
    SetModifie(true);
    SetModifie(false);
}

// ---- Host and system fields ------------------------------------------------------

void TCDyna::Evaluer()
{
    if (SurEvaluer)
        SurEvaluer(*this);
}

TCSysteme::TCSysteme()
{
    SetCode(QStringLiteral("DATE"));
}

void TCSysteme::Evaluer()
{
    const QString code = Code();
    if (code == QStringLiteral("DATE") || code == QStringLiteral("HEURE")) {
        // A clock supplied by the host takes precedence over the system time.
        const TDateTime maintenant = FHorloge ? FHorloge() : Now();
        SetEnChaine(code == QStringLiteral("DATE") ? DateToStr(maintenant) : TimeToStr(maintenant));
        return;
    }
    int page = 0;
    if (code == QStringLiteral("PAGE(L)"))
        page = NumeroDePageLocal();
    else if (code == QStringLiteral("PAGE(G)"))
        page = FNbPagesAvant + NumeroDePageLocal();
    else
        return;
    if (page > 0) {
        SetEnDecimal(page);
    } else {
        // No page: nothing printed, whatever the format makes of an empty
        // value.
        SetEnChaine(QString());
        SetCaption(QString());
    }
}

// ---- Codes and keys ---------------------------------------------------------------

QString ExtrairePartieCode(const QString& Code, int Partie)
{
    const qsizetype p = Code.indexOf(u';');
    if (Partie == 0)
        return p < 0 ? Code : Code.left(p);
    // Only the first semicolon separates: "NET;A;B" gives column "NET" and key "A;B". Without one,
    // the whole code is the column and the key is empty.
    return p < 0 ? QString() : Code.mid(p + 1);
}

QString ComposerCode(const QString& Champ, const QString& Cle)
{
    // The reverse of ExtrairePartieCode. An empty key adds no semicolon, so a code without a key
    // comes back unchanged.
    return Cle.isEmpty() ? Champ : Champ + u';' + Cle;
}

bool TrouverCleFusion(TDataSet* Donnees, const QString& Cle)
{
    // A table fetches a key it has not read yet from its base.
    if (auto* table = dynamic_cast<TQELTable*>(Donnees))
        return table->FindKey({Cle});
    if (auto* memoire = dynamic_cast<TQELMemTable*>(Donnees))
        return memoire->FindKey({Cle});
    // Another kind of dataset throws instead of returning false, which PositionnerDonnees would
    // report as a key not found.
    throw EDatabaseError(QStringLiteral("Objet d'accès aux données non reconnu"));
}
