#pragma once
// The payroll document settings as key/value rows: TParamCabinet for the
// firm (PARAM_CABINET of the supervisor base), TParamDossier for one client
// file (PARAM_DOSSIER of its payroll base). Another console may change the
// same rows: every read asks the base, and a write inserts the key's row or
// updates it in one statement, so that of two first writes of a key the last
// one wins instead of failing on the key. Keys and values reach SQL as bound
// parameters. A client file's store refuses to write while the file is being
// restored.

#include <QString>

class TQELDataBase;

class TParamStockage
{
public:
    virtual ~TParamStockage();

    // The value text of the key, empty when the key is absent.
    QString LireValeur(const QString& Cle);
    // 0 for an absent or empty value; EConvertError for a text that is no
    // whole number.
    int LireValeurEntier(const QString& Cle);
    void EcrireValeur(const QString& Cle, const QString& Valeur);

    QString ModeleBulletin() { return LireValeur(QStringLiteral("MODELE_BULLETIN")); }
    void SetModeleBulletin(const QString& V) { EcrireValeur(QStringLiteral("MODELE_BULLETIN"), V); }
    QString TypeEditionBulletin() { return LireValeur(QStringLiteral("TYPE_EDITION_BULLETIN")); }
    void SetTypeEditionBulletin(const QString& V) { EcrireValeur(QStringLiteral("TYPE_EDITION_BULLETIN"), V); }

#define QEL_PARAM_ENTIER(Nom, Cle)                                                                                     \
    int Nom()                                                                                                          \
    {                                                                                                                  \
        return LireValeurEntier(QStringLiteral(Cle));                                                                  \
    }                                                                                                                  \
    void Set##Nom(int V)                                                                                               \
    {                                                                                                                  \
        EcrireValeur(QStringLiteral(Cle), QString::number(V));                                                         \
    }
    QEL_PARAM_ENTIER(TypeSoldeToutCompte, "TYPE_DOCUMENT_SOLDE")
    QEL_PARAM_ENTIER(TypeCertificatSansPorta, "TYPE_DOCUMENT_CERTIFICAT_TVL_SANS_PORTA")
    QEL_PARAM_ENTIER(TypeCertificatMutuPrevo, "TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU_PREVO")
    QEL_PARAM_ENTIER(TypeCertificatPrevo, "TYPE_DOCUMENT_CERTIFICAT_TVL_PREVO")
    QEL_PARAM_ENTIER(TypeCertificatMutu, "TYPE_DOCUMENT_CERTIFICAT_TVL_MUTU")
    QEL_PARAM_ENTIER(TypeContratCdiTempsPlein, "TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PLEIN")
    QEL_PARAM_ENTIER(TypeContratCdiTempsPartiel, "TYPE_DOCUMENT_CONTRAT_CDI_TEMPS_PARTIEL")
    QEL_PARAM_ENTIER(TypeContratCddTempsPartiel, "TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PARTIEL")
    QEL_PARAM_ENTIER(TypeContratCddTempsPlein, "TYPE_DOCUMENT_CONTRAT_CDD_TEMPS_PLEIN")
    QEL_PARAM_ENTIER(TypeCourrierReprise, "TYPE_DE_DOCUMENT_COURRIER_REPRISE")
#undef QEL_PARAM_ENTIER

protected:
    TParamStockage(TQELDataBase* Base, const QString& Table, const QString& ChampCle, const QString& ChampValeur);
    // Inside the write's transaction, before it commits.
    virtual void ControlerEcriture(TQELDataBase* Base)
    { }

private:
    TQELDataBase* FBase;
    QString FTable;
    QString FChampCle;
    QString FChampValeur;
};

class TParamCabinet : public TParamStockage
{
public:
    explicit TParamCabinet(TQELDataBase* Base)
        : TParamStockage(Base, QStringLiteral("PARAM_CABINET"), QStringLiteral("PC_CLE"), QStringLiteral("PC_VALEUR"))
    { }
};

class TParamDossier : public TParamStockage
{
public:
    explicit TParamDossier(TQELDataBase* Base)
        : TParamStockage(Base, QStringLiteral("PARAM_DOSSIER"), QStringLiteral("PD_CLE"), QStringLiteral("PD_VALEUR"))
    { }

protected:
    void ControlerEcriture(TQELDataBase* Base) override;
};
