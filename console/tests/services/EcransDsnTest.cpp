// The DSN screens' headless default: the three send states, no report kind,
// a box for each window and Cancel for the import dialog; a registered
// implementation replaces it.
#include "console/orsa/EcransDsn.h"
#include "testsupport/MessagesCaptures.h"
#include "foundation/log/QelMessageDlg.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The lookup ignores case but does not trim: "ko" finds KO, while " OK" finds nothing. A key that
// is not found must equal a default-constructed state, which is what the empty braces stand for.
TEST(EcransDsn, EtatsEnvoiDeLaTableATroisLignes)
{
    const struct
    {
        const char* Nom;
        QString Cle;
        TEtatEnvoiDeclaration Attendu;
    } cas[] = {
        {"OK", u"OK"_s, {u"OK"_s, u"OK"_s, 0x00FF00, TEnumEtatEnvoiDeclaration::Ok}},
        {"KO en minuscules", u"ko"_s, {u"KO"_s, u"KO"_s, 0x0000FF, TEnumEtatEnvoiDeclaration::Ko}},
        {"ANO", u"Ano"_s, {u"ANO"_s, u"Anomalie"_s, 0x00FFFF, TEnumEtatEnvoiDeclaration::Ano}},
        {"blanc devant", u" OK"_s, {}},
        {"inconnue", u"REJET"_s, {}},
        {"vide", QString(), {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(TEcransDsn::Ecrans().RecupererEtatEnvoi(c.Cle), c.Attendu);
    }
    // An unknown state shows on the button face.
    EXPECT_EQ(TEcransDsn::Ecrans().RecupererEtatEnvoi(u"X"_s).Couleur, clBtnFace);
    EXPECT_EQ(TEcransDsn::Ecrans().RecupererEtatEnvoi(u"X"_s).Etat, TEnumEtatEnvoiDeclaration::Inconnu);
}

TEST(EcransDsn, SansEcransNiTypeDeCompteRenduNiFenetres)
{
    // "10" matters in this list: the registered double below answers tcrOC for it, so the two
    // tests together show which object replied.
    for (const QString& n : {u"10"_s, u"51"_s, u"71"_s, u"43"_s, u"1"_s})
        EXPECT_EQ(TEcransDsn::Ecrans().RecupererTypeCRNature(n), TTypeCR::tcrAucun) << n.toStdString();
    // Captures the box texts from here on, so both windows can be checked by wording and by order.
    qeltest::MessagesCaptures messages;
    TEcransDsn::Ecrans().AfficherLectureCRMs(nullptr, u"DOS001"_s, 12, u"DSN mensuelle"_s);
    EXPECT_EQ(TEcransDsn::Ecrans().AfficherImportDSN(4, nullptr, u"202403"_s, u"00011"_s, u"S1"_s, u"Siège"_s),
              mrCancel);
    EXPECT_EQ(messages.Messages,
              (QStringList{TEcransDsn::MessageLectureCRMsIndisponible, TEcransDsn::MessageImportDsnIndisponible}));
}

// Its answers differ from the headless ones (tcrOC against tcrAucun, mrOk against mrCancel), so a
// result reveals which implementation was called.
class TEcransDsnEssai : public IEcransDsn
{
public:
    TEtatEnvoiDeclaration RecupererEtatEnvoi(const QString& Cle) override { return {Cle, Cle, 0, {}}; }
    TTypeCR RecupererTypeCRNature(const QString&) override { return TTypeCR::tcrOC; }
    void AfficherLectureCRMs(QWidget*, const QString&, qint64, const QString&) override { ++Fenetres; }
    int AfficherImportDSN(qint64, TQELPaieDossier*, const QString&, const QString&, const QString&,
                          const QString&) override
    {
        return mrOk;
    }
    int Fenetres = 0;
};

TEST(EcransDsn, LesEcransEnregistresRemplacentLeDefaut)
{
    // The registered object lives on the stack, so it must be unregistered before the test ends or
    // later tests would reach a dead object. The checks in between are EXPECT, not ASSERT, so that
    // a failure still gets to the unregistering line.
    TEcransDsnEssai ecrans;
    TEcransDsn::Enregistrer(&ecrans);
    EXPECT_EQ(TEcransDsn::Ecrans().RecupererTypeCRNature(u"10"_s), TTypeCR::tcrOC);
    TEcransDsn::Ecrans().AfficherLectureCRMs(nullptr, u"DOS001"_s, 1, QString());
    EXPECT_EQ(ecrans.Fenetres, 1);
    TEcransDsn::Enregistrer(nullptr);
    // Registering null brings the headless default back, not an absence of screens.
    EXPECT_EQ(TEcransDsn::Ecrans().RecupererTypeCRNature(u"10"_s), TTypeCR::tcrAucun);
}

} // namespace
