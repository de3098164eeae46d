// Every member the proxies declare, read from the proxies' own member tables
// (clientbridge/proxies), is served by the stand-in: each class has its type,
// each constructor and member its entry by signature, each writable property
// its writer; and each member of a class the program can create is called
// with empty arguments, never answering "Membre inconnu".
#include "bridge/proxy/ProxyNet.h"
#include "bridge/runtime/Middle.h"
#include "clientbridge/standin/tests/AnnuaireEssai.h"
#include "testsupport/RepertoireSource.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// One declaration found in a proxy header. LireProxies fills it from a macro match, and the tests
// then look the member up by Nom plus the signature of Parametres, or by Nom alone for a property,
// whose Parametres stays empty.
struct TMembreProxy
{
    // Class and type that carry the member; both are rewritten when the member is copied down from
    // a base.
    QString Classe;
    QString Type;
    QString Nom;
    bool Propriete = false;
    bool Ecriture = false;
    QList<TCodeTypeCT> Parametres;
    // The matched macro text, kept so that a failing check can show which declaration it concerns.
    QString Declaration;
};

// A proxy class as read from its header: Nom and Base are the C++ names that link classes
// together, Type is the name the bridge knows it by.
struct TClasseProxy
{
    QString Nom;
    QString Base;
    // Empty when the class body has no CT_PROXY; such a class still serves as a base, then leaves
    // the list.
    QString Type;
    bool Creation = false;
    // Parameter lists of the constructors with parameters.
    QList<QList<TCodeTypeCT>> Constructeurs;
    // The class's own members come first, those of its bases are appended after them.
    QList<TMembreProxy> Membres;
};

// Turns a parameter type, as written in a header, into the bridge's code. An unknown type throws,
// so that a type new to the headers stops the test instead of giving a wrong signature.
TCodeTypeCT CodeType(QString Texte)
{
    Texte = Texte.trimmed();
    // Tested before the table: a pointer to whatever class travels as an object.
    if (Texte.endsWith(u'*'))
        return TCodeTypeCT::Objet;
    static const QHash<QString, TCodeTypeCT> codes = {
        {u"bool"_s, TCodeTypeCT::Booleen},          {u"qint32"_s, TCodeTypeCT::Int32},
        {u"qint64"_s, TCodeTypeCT::Int64},          {u"double"_s, TCodeTypeCT::Double},
        {u"long double"_s, TCodeTypeCT::Decimal},   {u"QString"_s, TCodeTypeCT::Chaine},
        {u"TCodeProduitOrsa"_s, TCodeTypeCT::Int32}};
    if (!codes.contains(Texte))
        throw std::runtime_error(QString(u"type de paramètre inconnu : "_s + Texte).toStdString());
    return codes.value(Texte);
}

// Splits on commas and expects bare types: "QString, bool" gives Chaine then Booleen, while
// "QString Nom" is not in the table and throws.
QList<TCodeTypeCT> CodesParametres(const QString& Liste)
{
    QList<TCodeTypeCT> codes;
    for (const QString& p : Liste.split(u',', Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            codes << CodeType(p);
    return codes;
}

// The identifier the bridge gives a parameter list (FNV-1a over the codes,
// then the length), computed here from the parsed list.
quint32 Signature(const QList<TCodeTypeCT>& Codes)
{
    // An empty list is 0 by convention, the value the constructor check below uses for creation
    // without parameters.
    if (Codes.isEmpty())
        return 0;
    quint32 h = SignatureCT::BaseFnv;
    for (TCodeTypeCT c : Codes) {
        h ^= static_cast<quint8>(c);
        h *= SignatureCT::PremierFnv;
    }
    // The length is mixed in after the codes, with the same xor and multiply step.
    h ^= static_cast<quint32>(Codes.size());
    h *= SignatureCT::PremierFnv;
    // 0 is kept for the empty list, so a hash that happens to fall on 0 becomes 1.
    return h == 0 ? 1u : h;
}

// The classes of the proxy headers with their own members.
QList<TClasseProxy> LireProxies()
{
    // The body runs to the first closing brace at the start of a line, so an indented nested type
    // does not cut it short. The dot has to match line ends here, as a body spans many lines.
    static const QRegularExpression classe(u"class (\\w+) : public (\\w+)\\s*\\{(.*?)\\n\\};"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression proxy(u"CT_PROXY\\(\\w+, \\w+, \"([^\"]+)\"\\)"_s);
    // On CT_METHODE(Ouvrir, bool(QString, qint32)); this captures Ouvrir, bool and "QString,
    // qint32". The dot stops at a line end, so the parameter list must stand on one line to be
    // found.
    static const QRegularExpression methode(u"CT_METHODE\\((\\w+),\\s*([^;]*?)\\((.*?)\\)\\);"_s);
    // The quoted name is the one captured, since it is the name the bridge looks up; the C++ name
    // before it is skipped.
    static const QRegularExpression methodeNet(u"CT_METHODE_NET\\(\\w+,\\s*\"(\\w+)\",\\s*([^;]*?)\\((.*?)\\)\\);"_s);
    static const QRegularExpression propriete(u"CT_PROPRIETE\\((\\w+),\\s*([^,]+),\\s*([^)]+)\\)"_s);
    static const QRegularExpression lecture(u"CT_LECTURE\\((\\w+),\\s*([^)]+)\\)"_s);
    // The template arguments of CreerAvec are the constructor's parameter types, and they alone
    // decide its signature.
    static const QRegularExpression constructeur(u"CreerAvec<([^>]*)>\\(NomTypeNet\\(\\)"_s);
    QList<TClasseProxy> classes;
    const QDir dossier(qeltest::RepertoireSource() + u"/clientbridge/proxies"_s);
    for (const QString& nom : dossier.entryList({u"*.h"_s}, QDir::Files, QDir::Name)) {
        QFile f(dossier.filePath(nom));
        // Throws rather than skips: a header left out would shorten the list and its members would
        // go unchecked.
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("en-tête illisible");
        const QString texte = QString::fromUtf8(f.readAll());
        for (auto it = classe.globalMatch(texte); it.hasNext();) {
            const auto m = it.next();
            TClasseProxy c;
            c.Nom = m.captured(1);
            c.Base = m.captured(2);
            c.Type = proxy.match(m.captured(3)).captured(1);
            const QString corps = m.captured(3);
            c.Creation = corps.contains(u"CT_CREATION("_s);
            for (auto k = constructeur.globalMatch(corps); k.hasNext();)
                c.Constructeurs << CodesParametres(k.next().captured(1));
            const auto ajouter = [&](const QString& Nom, bool EstPropriete, bool Ecriture,
                                     const QList<TCodeTypeCT>& Parametres, const QString& Declaration) {
                c.Membres << TMembreProxy{c.Nom, c.Type, Nom, EstPropriete, Ecriture, Parametres, Declaration};
            };
            for (auto k = methode.globalMatch(corps); k.hasNext();) {
                const auto mm = k.next();
                ajouter(mm.captured(1), false, false, CodesParametres(mm.captured(3)), mm.captured(0));
            }
            for (auto k = methodeNet.globalMatch(corps); k.hasNext();) {
                const auto mm = k.next();
                ajouter(mm.captured(1), false, false, CodesParametres(mm.captured(3)), mm.captured(0));
            }
            for (auto k = propriete.globalMatch(corps); k.hasNext();) {
                const auto mm = k.next();
                // Whatever access is not exactly TAccesCT::Lecture counts as writable, and the
                // test will then ask for a writer.
                ajouter(mm.captured(1), true, mm.captured(3).trimmed() != u"TAccesCT::Lecture"_s, {}, mm.captured(0));
            }
            for (auto k = lecture.globalMatch(corps); k.hasNext();) {
                const auto mm = k.next();
                ajouter(mm.captured(1), true, false, {}, mm.captured(0));
            }
            classes << c;
        }
    }
    // A class carries its bases' members (the services' common set).
    for (TClasseProxy& c : classes)
        for (QString base = c.Base;;) {
            // Climbs one base at a time by C++ name and stops at the first one the headers do not
            // define. It runs after all files are read, because a base may stand in a later file
            // than its derived class.
            const auto b =
                std::find_if(classes.cbegin(), classes.cend(), [&](const TClasseProxy& X) { return X.Nom == base; });
            if (b == classes.cend())
                break;
            // Taken by value: the copy gets the derived class's name and type, while the base
            // keeps its own entry.
            for (TMembreProxy m : b->Membres) {
                m.Classe = c.Nom;
                m.Type = c.Type;
                c.Membres << m;
            }
            base = b->Base;
        }
    // Has to come last: classes without a type name were still needed above as sources of members.
    classes.removeIf([](const TClasseProxy& C) { return C.Type.isEmpty(); });
    return classes;
}

// A proxy of any type, created by the bridge as the program creates one.
class TProxyEssai : public TProxyNet
{
public:
    explicit TProxyEssai(const QString& Type) { Creer(Type); }
    // Creates nothing: it passes an existing link on to TProxyNet, unlike the constructor above.
    explicit TProxyEssai(TCTLien Lien) : TProxyNet(Lien) { }
};

// Empty arguments of the declared types.
std::unique_ptr<TCTStreamWriter> ArgumentsVides(const QList<TCodeTypeCT>& Codes)
{
    // No parameters means no stream at all, which goes with signature 0.
    if (Codes.isEmpty())
        return nullptr;
    auto flux = std::make_unique<TCTStreamWriter>();
    // Values are written in the order of the codes, the order the signature was computed in. The
    // casts pick the overload of Write: a plain 0.0 would go out as a double, not as a decimal.
    for (TCodeTypeCT c : Codes)
        switch (c) {
        case TCodeTypeCT::Booleen: flux->Write(false); break;
        case TCodeTypeCT::Int32: flux->Write(qint32(0)); break;
        case TCodeTypeCT::Int64: flux->Write(qint64(0)); break;
        case TCodeTypeCT::Double: flux->Write(0.0); break;
        case TCodeTypeCT::Decimal: flux->Write(static_cast<long double>(0)); break;
        case TCodeTypeCT::Chaine: flux->Write(QString()); break;
        default: flux->Write(static_cast<const TCTBaseObject*>(nullptr)); break;
        }
    return flux;
}

// Members that open the component's windows are checked, not called.
bool OuvreUneFenetre(const QString& Nom)
{
    // The letters IHM count in whatever case and position. These members are still looked up by
    // ChaqueMembreDesProxiesEstServi.
    return Nom.contains(u"IHM"_s, Qt::CaseInsensitive) || Nom == u"ajouteDocumentSemiAuto"_s
        || Nom == u"ajouteDocumentManuel"_s;
}

using MariaDbMembresProxies = AnnuaireEssai;

} // namespace

// Checks the local Signature against the bridge's own template; the other tests rely on it, as a
// wrong hash would make served methods look unknown.
TEST(MembresProxies, LaSignatureCalculeeEstCelleDuPont)
{
    EXPECT_EQ(Signature({}), IdSignatureCT<>);
    // The extra parentheses keep the comma between template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(Signature({TCodeTypeCT::Chaine, TCodeTypeCT::Booleen}), (IdSignatureCT<QString, bool>));
    EXPECT_EQ(Signature({TCodeTypeCT::Int32, TCodeTypeCT::Chaine, TCodeTypeCT::Objet}),
              (IdSignatureCT<qint32, QString, TCTBaseObject*>));
}

TEST_F(MariaDbMembresProxies, ChaqueMembreDesProxiesEstServi)
{
    const QList<TClasseProxy> classes = LireProxies();
    // The proxies' tables themselves were read.
    ASSERT_GE(classes.size(), 30);
    qsizetype nbMembres = 0;
    for (const TClasseProxy& c : classes) {
        SCOPED_TRACE(c.Type.toStdString());
        const std::shared_ptr<const TTypeNet> type = TMiddle::TrouverType(c.Type);
        // ASSERT, not EXPECT, because type is dereferenced below; the first unregistered type
        // therefore ends the test.
        ASSERT_TRUE(type) << "type non enregistré";
        if (c.Creation) {
            EXPECT_TRUE(type->TrouverConstructeur(0)) << "constructeur sans paramètre";
        }
        for (const QList<TCodeTypeCT>& parametres : c.Constructeurs)
            EXPECT_TRUE(type->TrouverConstructeur(Signature(parametres)))
                << "constructeur à " << parametres.size() << " paramètre(s)";
        for (const TMembreProxy& m : c.Membres) {
            SCOPED_TRACE(m.Declaration.toStdString());
            ++nbMembres;
            if (m.Propriete) {
                const TTypeNet::TPropriete* p = type->TrouverPropriete(m.Nom);
                ASSERT_TRUE(p) << "propriété inconnue";
                // A reader is required of each property, a writer just of those declared writable;
                // a writer beyond the declaration is not reported.
                EXPECT_TRUE(p->Lire);
                if (m.Ecriture) {
                    EXPECT_TRUE(p->Ecrire) << "propriété sans écriture";
                }
            } else {
                EXPECT_TRUE(type->TrouverMethode(m.Nom, Signature(m.Parametres))) << "méthode inconnue";
            }
        }
    }
    // A floor on the count: if a pattern stopped matching the headers, the loops would run over
    // nothing and pass.
    EXPECT_GE(nbMembres, 600);
}

// Called on a new object, not connected: each member answers (or raises its
// own failure), none is unknown to the bridge.
TEST_F(MariaDbMembresProxies, ChaqueMembreDUneClasseCreeeRepond)
{
    int appels = 0;
    for (const TClasseProxy& c : LireProxies()) {
        // Without CT_CREATION there is no parameterless constructor to call, so no object to try
        // the members on.
        if (!c.Creation)
            continue;
        SCOPED_TRACE(c.Type.toStdString());
        for (const TMembreProxy& m : c.Membres) {
            if (OuvreUneFenetre(m.Nom))
                continue;
            SCOPED_TRACE(m.Declaration.toStdString());
            // A new object for each member, so that the effects of one call do not reach the next.
            TProxyEssai objet(c.Type);
            try {
                // Properties are read here and not written.
                if (m.Propriete)
                    TRight::GetPropValue(&objet, QString(), m.Nom, nullptr);
                else
                    TRight::MethodCall(&objet, QString(), m.Nom, Signature(m.Parametres), ArgumentsVides(m.Parametres));
            } catch (const ECTRightException& e) {
                // Status and text are checked apart, so an unknown member reported under another
                // status is still caught by its words.
                EXPECT_NE(e.Statut(), TStatutCT::MembreInconnu) << e.Message().toStdString();
                EXPECT_FALSE(e.Message().contains(u"Membre inconnu"_s)) << e.Message().toStdString();
            } catch (const std::exception&) {
                // The member's own failure: it is served.
            }
            // Counts the calls that raised a failure as well; skipped members are not counted.
            ++appels;
        }
    }
    EXPECT_GE(appels, 200);
}

// A date made on the bridge reaches the filter of client files.
TEST_F(MariaDbMembresProxies, UneDateLimiteSeDonneAuFiltreDesDossiers)
{
    TProxyEssai filtre(u"QELOrsaClientCOM.Dossier.QELFiltreDossier"_s);
    // A local proxy is needed because a date has no use here without its three constructor
    // arguments. 29 February 2024 exists, 2024 being a leap year.
    class TDate : public TProxyNet
    {
    public:
        TDate(qint32 A, qint32 M, qint32 J) { CreerAvec<qint32, qint32, qint32>(u"System.DateTime"_s, A, M, J); }
    } date(2024, 2, 29);
    // The date goes as the object argument, and the stream of plain values stays empty.
    TRight::SetPropValue(&filtre, QString(), u"DateSortieLimite"_s, &date, std::make_unique<TCTStreamWriter>());
    const std::unique_ptr<TCallRight> relue = TRight::GetPropValue(&filtre, QString(), u"DateSortieLimite"_s, nullptr);
    const std::unique_ptr<TProxyEssai> lue = relue->Results().ReadObject<TProxyEssai>();
    ASSERT_TRUE(lue);
    // The result of GetPropValue lives to the end of the full expression, so the integer is read
    // before it is destroyed.
    const auto lire = [&](const QString& Nom) {
        return TRight::GetPropValue(lue.get(), QString(), Nom, nullptr)->Results().ReadInt32();
    };
    EXPECT_EQ(lire(u"Year"_s), 2024);
    EXPECT_EQ(lire(u"Month"_s), 2);
    EXPECT_EQ(lire(u"Day"_s), 29);
    // A date .NET cannot represent is refused as it refuses it.
    try {
        // 2023 is not a leap year, so the constructor must throw; reaching the next line is the
        // failure.
        TDate(2023, 2, 29);
        ADD_FAILURE() << "le 29 février 2023 aurait dû être refusé";
    } catch (const ECTRightException& e) {
        EXPECT_EQ(e.ClasseNet(), u"System.ArgumentOutOfRangeException"_s);
    }
}
