// The progress-tracking service: what the program declares and adds is
// queued in the object and written by Applique in one transaction; nothing
// reaches the base before. A repeated family, code or value replaces the
// stored one (a value's follow-ups with it). A value stores its count or
// its amount, the other null. Integer answers: 0 accepted, 1 refused.
#include "clientbridge/standin/composant/ServiceNet.h"
#include "clientbridge/standin/composant/ServicesNet.h"
#include "clientbridge/standin/composant/ValeursNet.h"
#include "foundation/runtime/Exception.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString TypeAvancement = u"QELOrsaClientCOM.Avancement.QELAvancement"_s;
const QString TypeFamille = u"QELOrsaClientCOM.Avancement.AvancementCodeFamille"_s;
const QString TypeCode = u"QELOrsaClientCOM.Avancement.AvancementCode"_s;
const QString TypeValeur = u"QELOrsaClientCOM.Avancement.AvancementValeur"_s;
const QString TypeSuivi = u"QELOrsaClientCOM.Avancement.QELAvancementSuivi"_s;
const QString TypeFiltre = u"QELOrsaClientCOM.Avancement.QELAvancementFiltre"_s;
const QString TypeFiltreSuivi = u"QELOrsaClientCOM.Avancement.QELAvancementFiltreSuivi"_s;

constexpr qint32 Accepte = 0;
constexpr qint32 Refuse = 1;

using PV = std::shared_ptr<TValeursNet>;

// One object serves one file at a time: SetCodeDossier first, then queued additions and deletions
// in the order wanted, then Applique. The three sets remember what was queued here, so that a code
// can name a family, and a value a code, that the base does not hold yet.
class TAvancementNet : public TServiceNet
{
public:
    QString NomTypeNet() const override { return TypeAvancement; }

    bool SetCodeDossier(const QString& Code)
    {
        // Traced directly and not through Commencer, which would refuse the call for want of a
        // chosen file.
        Session.Tracer(u"SetCodeDossier"_s, {Code});
        const TLigneAnnuaire dossier = Session.ChoisirDossier(Code);
        // When no file is found the method leaves before the assignment, so FCodeDossier keeps the
        // file chosen earlier.
        if (dossier.EstVide())
            return false;
        // The code kept is the one of the row found, not the text the caller gave; it becomes
        // ADR_CODE in the writes.
        FCodeDossier = dossier.Texte(u"code"_s);
        return true;
    }

    bool AjouteCodeFamille(const PV& Famille)
    {
        // Texte raises on a null object, so from here on Famille can be used without a test.
        Commencer(u"AjouteCodeFamille"_s, {Texte(Famille, u"Code"_s)});
        const QString code = Texte(Famille, u"Code"_s).trimmed();
        if (code.isEmpty())
            return false;
        Mettre(u"REPLACE INTO AVC_FAMILLE (CODE, LIBELLE, TYPE, SOUS_TYPE) VALUES (?, ?, ?, ?)"_s,
               {code, Texte(Famille, u"Libelle"_s), Famille->Valeur(u"Type"_s).toInt(),
                Famille->Valeur(u"SousType"_s).toInt()});
        // Lets AjouteCode accept this family before Applique has written it.
        FFamilles.insert(code);
        return true;
    }

    bool AjouteCode(const PV& Code)
    {
        const QString famille = Texte(Code, u"CodeFamille"_s).trimmed();
        const QString code = Texte(Code, u"CodeProd"_s).trimmed();
        Commencer(u"AjouteCode"_s, {famille, code});
        // Refused before anything is queued: the family must have been added by this object or be
        // in AVC_FAMILLE already.
        if (code.isEmpty() || !Connu(FFamilles, u"AVC_FAMILLE"_s, u"CODE"_s, famille))
            return false;
        // The two flags are written as -1 and 0, the program's own form of true and false.
        Mettre(u"REPLACE INTO AVC_CODE (CODE_FAMILLE, CODE_PROD, LIBELLE, DESCRIPTION, NIC_OBLIGATOIRE, "
               "JOURNAL_OBLIGATOIRE) VALUES (?, ?, ?, ?, ?, ?)"_s,
               {famille, code, Texte(Code, u"Libelle"_s), Texte(Code, u"Description"_s),
                Code->Valeur(u"NicObligatoire"_s).toBool() ? -1 : 0,
                Code->Valeur(u"JournalObligatoire"_s).toBool() ? -1 : 0});
        // Kept without its family, because a value names its code only.
        FCodes.insert(code);
        return true;
    }

    qint32 AjouteValeur(const PV& Valeur)
    {
        const QString code = Texte(Valeur, u"CodeProd"_s).trimmed();
        Commencer(u"AjouteValeur"_s, {code, Texte(Valeur, u"AAAAMM"_s)});
        // A wrong period raises, while an unknown code or a value with both a count and an amount
        // is answered by 1.
        ExigerPeriode(Texte(Valeur, u"AAAAMM"_s));
        // The amount decides which column is filled: with Montant defined NB_REALISE is null,
        // otherwise MONTANT is null and the count is written. Both defined is a refusal.
        const bool avecMontant = Valeur->EstDefinie(u"Montant"_s);
        if (code.isEmpty() || !Connu(FCodes, u"AVC_CODE"_s, u"CODE_PROD"_s, code)
            || (avecMontant && Valeur->EstDefinie(u"NbRealise"_s)))
            return Refuse;
        const QVariantList cle = Cle(Valeur);
        // The old follow-ups are deleted ahead of the value. The queue is replayed in order, so
        // follow-ups added by later calls to AjouteDestinataire come after this deletion and
        // survive it.
        Mettre(u"DELETE FROM AVC_SUIVI WHERE ADR_CODE = ? AND CODE_PROD = ? AND AAAAMM = ? AND NIC = ? "
               "AND JOURNAL = ?"_s,
               cle);
        Mettre(u"REPLACE INTO AVC_VALEUR (ADR_CODE, CODE_PROD, AAAAMM, NIC, JOURNAL, DATE_PREVUE, "
               "DATE_REALISATION, NB_REALISE, MONTANT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               cle
                   + QVariantList{Texte(Valeur, u"DatePrevue"_s), Texte(Valeur, u"DateRealisation"_s),
                                  avecMontant ? QVariant() : QVariant(Valeur->Valeur(u"NbRealise"_s).toInt()),
                                  avecMontant ? Valeur->Valeur(u"Montant"_s) : QVariant()});
        // AjouteDestinataire looks for this key: a follow-up is accepted only for a value added
        // through this object.
        FValeurs.insert(CleTexte(cle));
        return Accepte;
    }

    bool AjouteDestinataire(const PV& Valeur, const PV& Suivi)
    {
        Commencer(u"AjouteDestinataire"_s, {Texte(Valeur, u"CodeProd"_s), Texte(Suivi, u"idInfent"_s)});
        const QVariantList cle = Cle(Valeur);
        const int type = Suivi->Valeur(u"TypeSuivi"_s).toInt();
        // Unlike a family or a code, the value is not searched in the base: one stored by another
        // object must be added again first. The kinds 1 and 2 are those that setAcs and setArs
        // update later.
        if (!FValeurs.contains(CleTexte(cle)) || (type != 1 && type != 2))
            return false;
        // ORDRE comes from one counter for the whole object. It restarts neither with a new value
        // nor after Applique, so two follow-ups queued here never share a number.
        Mettre(u"REPLACE INTO AVC_SUIVI (ADR_CODE, CODE_PROD, AAAAMM, NIC, JOURNAL, TYPE_SUIVI, ORDRE, ID_INFENT, "
               "ETAT_SUIVI, DESTINATAIRE, INFO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               cle
                   + QVariantList{type, ++FOrdre, Texte(Suivi, u"idInfent"_s), Suivi->Valeur(u"EtatSuivi"_s).toInt(),
                                  Texte(Suivi, u"Destinataire"_s), Texte(Suivi, u"Info"_s)});
        return true;
    }

    qint32 ChangerEtat(const QString& Membre, int Type, const QString& Infent, const QString& Destinataire, qint32 Etat,
                       const QString& Info)
    {
        // Shared by setAcs (Type 1) and setArs (Type 2); Membre only names the caller in the trace
        // and in the error.
        Commencer(Membre, {Infent, Destinataire, QString::number(Etat)});
        if (Infent.isEmpty())
            return Refuse;
        // The update is queued, so the answer 0 does not tell whether a follow-up matches it.
        Mettre(u"UPDATE AVC_SUIVI SET ETAT_SUIVI = ?, INFO = ? WHERE ADR_CODE = ? AND ID_INFENT = ? "
               "AND DESTINATAIRE = ? AND TYPE_SUIVI = ?"_s,
               {Etat, Info, FCodeDossier, Infent, Destinataire, Type});
        return Accepte;
    }

    // The follow-ups of the chosen file sent to one recipient, by their
    // identifier and kind (and establishment when given).
    qint32 SupprimerDestinataire(const PV& Filtre)
    {
        const QString infent = Texte(Filtre, u"idInfent"_s);
        const QString destinataire = Texte(Filtre, u"Destinataire"_s);
        Commencer(u"supprimeDestinataire"_s, {infent, destinataire});
        if (infent.isEmpty() || destinataire.isEmpty())
            return Refuse;
        QString requete = u"DELETE FROM AVC_SUIVI WHERE ADR_CODE = ? AND ID_INFENT = ? AND DESTINATAIRE = ? "
                          "AND TYPE_SUIVI = ?"_s;
        QVariantList valeurs{FCodeDossier, infent, destinataire, Filtre->Valeur(u"TypeSuivi"_s).toInt()};
        // The condition and its value are added together, which keeps as many values as question
        // marks, in the same order.
        if (Filtre->EstDefinie(u"Nic"_s)) {
            requete += u" AND NIC = ?"_s;
            valeurs << Texte(Filtre, u"Nic"_s);
        }
        Mettre(requete, valeurs);
        return Accepte;
    }

    // Only CodeProd is read from Valeur: all periods, establishments and journals of that code go,
    // for the chosen file.
    bool SupprimerValeur(const PV& Valeur)
    {
        const QString code = Texte(Valeur, u"CodeProd"_s);
        Commencer(u"SupprimerValeur"_s, {code});
        for (const QString& table : {u"AVC_SUIVI"_s, u"AVC_VALEUR"_s})
            Mettre(u"DELETE FROM %1 WHERE ADR_CODE = ? AND CODE_PROD = ?"_s.arg(table), {FCodeDossier, code});
        return true;
    }

    qint32 SupprimerCode(const PV& Code)
    {
        const QString famille = Texte(Code, u"CodeFamille"_s);
        const QString code = Texte(Code, u"CodeProd"_s);
        Commencer(u"SupprimerCode"_s, {famille, code});
        for (const QString& table : {u"AVC_SUIVI"_s, u"AVC_VALEUR"_s})
            Mettre(u"DELETE FROM %1 WHERE ADR_CODE = ? AND CODE_PROD = ?"_s.arg(table), {FCodeDossier, code});
        // AVC_CODE has no file column, so this row is common to the files, while the two deletions
        // above touch the chosen file only.
        Mettre(u"DELETE FROM AVC_CODE WHERE CODE_FAMILLE = ? AND CODE_PROD = ?"_s, {famille, code});
        FCodes.remove(code);
        return Accepte;
    }

    qint32 SupprimerCodeFamille(const PV& Famille)
    {
        const QString famille = Texte(Famille, u"Code"_s);
        Commencer(u"SupprimerCodeFamille"_s, {famille});
        // The family's codes go before the family itself. Values and follow-ups are not touched
        // here.
        Mettre(u"DELETE FROM AVC_CODE WHERE CODE_FAMILLE = ?"_s, {famille});
        Mettre(u"DELETE FROM AVC_FAMILLE WHERE CODE = ?"_s, {famille});
        FFamilles.remove(famille);
        return Accepte;
    }

    qint32 SupprimerValeurs(const PV& Filtre)
    {
        const QString code = Texte(Filtre, u"CodeProd"_s);
        const QString debut = Texte(Filtre, u"Debut"_s);
        const QString fin = Texte(Filtre, u"Fin"_s);
        Commencer(u"SupprimerValeurs"_s, {Texte(Filtre, u"CodeFamille"_s), code, debut, fin});
        // Both bounds are required. As six-digit texts they sort like dates, and BETWEEN includes
        // both ends: 202401 to 202403 covers three months. A start after the end matches nothing.
        ExigerPeriode(debut);
        ExigerPeriode(fin);
        for (const QString& table : {u"AVC_SUIVI"_s, u"AVC_VALEUR"_s})
            Mettre(u"DELETE FROM %1 WHERE ADR_CODE = ? AND CODE_PROD = ? AND AAAAMM BETWEEN ? AND ?"_s.arg(table),
                   {FCodeDossier, code, debut, fin});
        return Accepte;
    }

    bool Applique()
    {
        Commencer(u"Applique"_s, {});
        TQELConnexionMySQL& cnx = Session.Base()->Connexion();
        try {
            cnx.Executer(u"START TRANSACTION"_s);
            // Replayed in the order of the calls, on which the deletions that precede a new value
            // depend.
            for (const auto& [requete, valeurs] : FEcritures)
                cnx.ExecuterParametree(requete, valeurs);
            cnx.Executer(u"COMMIT"_s);
        } catch (const std::exception& e) {
            // A rollback that fails is ignored, so that the error reported below is the one that
            // stopped the writes.
            try {
                cnx.Executer(u"ROLLBACK"_s);
            } catch (const std::exception&) {
                // The server drops the transaction with the connection.
            }
            Session.Echec(u"Enregistrement de l'avancement impossible."_s, MessageDe(e));
            return false;
        }
        // Emptied only after the commit. After a failure the queue is intact, and a second
        // Applique sends the same writes again.
        FEcritures.clear();
        return true;
    }

private:
    static QString Texte(const PV& Objet, const QString& Nom)
    {
        if (!Objet)
            throw Exception(u"QELAvancement : objet attendu, aucun reçu."_s);
        return Objet->Texte(Nom);
    }
    // Every member but the login and the file's choice needs a chosen file.
    void Commencer(const QString& Membre, const QStringList& Arguments)
    {
        // Traced before the checks, so a refused call appears in the trace too.
        Session.Tracer(Membre, Arguments);
        // A missing file or connection raises instead of answering false or 1: the call came out
        // of order, its data are not in question.
        if (FCodeDossier.isEmpty() || !Session.EstConnecte())
            throw Exception(u"QELAvancement.%1 : aucun dossier n'est choisi (SetCodeDossier)."_s.arg(Membre));
        // What the session reports after the call then concerns this call and not an older one.
        Session.EffacerErreur();
    }
    static void ExigerPeriode(const QString& Periode)
    {
        // "202412" passes; "202413", "2024-12" and an empty text do not.
        static const QRegularExpression aaaamm(u"^[0-9]{4}(0[1-9]|1[0-2])$"_s);
        if (!aaaamm.match(Periode).hasMatch())
            throw Exception(u"Période incorrecte : \"%1\" (AAAAMM attendu)."_s.arg(Periode));
    }
    QVariantList Cle(const PV& Valeur) const
    {
        // The order is that of ADR_CODE, CODE_PROD, AAAAMM, NIC, JOURNAL in the statements that
        // receive it. Only the code is trimmed, so a follow-up must give the other parts exactly
        // as its value did.
        return {FCodeDossier, Texte(Valeur, u"CodeProd"_s).trimmed(), Texte(Valeur, u"AAAAMM"_s),
                Texte(Valeur, u"Nic"_s), Texte(Valeur, u"Journal"_s)};
    }
    static QString CleTexte(const QVariantList& Cle)
    {
        QStringList textes;
        for (const QVariant& v : Cle)
            textes << v.toString();
        // The separator keeps neighbouring parts apart: "A", "12" and "A1", "2" would both read
        // "A12" without it.
        return textes.join(u'\x1f');
    }
    // Declared in this object, or already stored.
    bool Connu(const QSet<QString>& Declares, const QString& Table, const QString& Colonne, const QString& Code)
    {
        if (Code.isEmpty())
            return false;
        // Tested first, which spares a query for what this object has just added.
        if (Declares.contains(Code))
            return true;
        TBaseAnnuaire& b = *Session.Base();
        // Table and Colonne enter the statement bare, so callers pass constants; only Code is a
        // value and goes through the literal.
        return !b.Ligne(u"SELECT 1 AS X FROM %1 WHERE %2 = %3"_s.arg(Table, Colonne, b.Litteral(Code))).EstVide();
    }
    void Mettre(const QString& Requete, const QVariantList& Valeurs) { FEcritures.append({Requete, Valeurs}); }

    QString FCodeDossier;
    QList<std::pair<QString, QVariantList>> FEcritures;
    QSet<QString> FFamilles;
    QSet<QString> FCodes;
    QSet<QString> FValeurs;
    int FOrdre = 0;
};

} // namespace

void DeclarerAvancement(TComposantNet& Composant)
{
    using A = TAvancementNet;
    // The lambdas below take each object the program passes as a shared TValeursNet, and the
    // methods read its properties by name.
    TDeclarationTypeNet<A> service(Composant.AjouterType(TypeAvancement));
    service.Constructeur([] { return std::make_shared<A>(); });
    DeclarerMembresService(service)
        .Methode(u"SetCodeDossier"_s, &A::SetCodeDossier)
        .Fonction<bool(PV)>(u"AjouteCodeFamille"_s, [](A& O, const PV& F) { return O.AjouteCodeFamille(F); })
        .Fonction<bool(PV)>(u"AjouteCode"_s, [](A& O, const PV& C) { return O.AjouteCode(C); })
        .Fonction<qint32(PV)>(u"AjouteValeur"_s, [](A& O, const PV& V) { return O.AjouteValeur(V); })
        .Fonction<bool(PV, PV)>(u"AjouteDestinataire"_s,
                                [](A& O, const PV& V, const PV& S) { return O.AjouteDestinataire(V, S); })
        .Fonction<bool()>(u"Applique"_s, [](A& O) { return O.Applique(); })
        .Fonction<qint32(QString, QString, qint32, QString)>(
            u"setAcs"_s,
            [](A& O, const QString& I, const QString& D, qint32 E, const QString& Info) {
                return O.ChangerEtat(u"setAcs"_s, 1, I, D, E, Info);
            })
        .Fonction<qint32(QString, QString, qint32, QString)>(
            u"setArs"_s,
            [](A& O, const QString& I, const QString& D, qint32 E, const QString& Info) {
                return O.ChangerEtat(u"setArs"_s, 2, I, D, E, Info);
            })
        .Fonction<bool(PV)>(u"SupprimerValeur"_s, [](A& O, const PV& V) { return O.SupprimerValeur(V); })
        .Fonction<qint32(PV)>(u"SupprimerCode"_s, [](A& O, const PV& C) { return O.SupprimerCode(C); })
        .Fonction<qint32(PV)>(u"SupprimerCodeFamille"_s, [](A& O, const PV& F) { return O.SupprimerCodeFamille(F); })
        .Fonction<qint32(PV)>(u"SupprimerValeurs"_s, [](A& O, const PV& F) { return O.SupprimerValeurs(F); })
        .Fonction<qint32(PV)>(u"supprimeDestinataire"_s, [](A& O, const PV& F) { return O.SupprimerDestinataire(F); })
        // Deleted values are not kept: none comes back.
        .Fonction<PV(qint32)>(u"RecupererValeurNonSupprimeeAvecParcours"_s, [](A& O, qint32 Position) {
            // The call is traced and nothing else, so it works before a file is chosen.
            O.Session.Tracer(u"RecupererValeurNonSupprimeeAvecParcours"_s, {QString::number(Position)});
            return PV();
        });

    // The property names declared from here on are the very texts the methods above pass to Texte
    // and Valeur; a name must be changed on both sides together.
    auto famille = DeclarerValeurs(Composant, TypeFamille);
    AjouterProprietes<QString>(famille, {u"Code"_s, u"Libelle"_s});
    AjouterProprietes<qint32>(famille, {u"Type"_s, u"SousType"_s});
    auto code = DeclarerValeurs(Composant, TypeCode);
    AjouterProprietes<QString>(code, {u"CodeFamille"_s, u"CodeProd"_s, u"Libelle"_s, u"Description"_s});
    AjouterProprietes<bool>(code, {u"NicObligatoire"_s, u"JournalObligatoire"_s});
    auto valeur = DeclarerValeurs(Composant, TypeValeur);
    AjouterProprietes<QString>(
        valeur, {u"CodeProd"_s, u"AAAAMM"_s, u"Nic"_s, u"Journal"_s, u"DatePrevue"_s, u"DateRealisation"_s});
    AjouterProprietes<qint32>(valeur, {u"NbRealise"_s});
    AjouterProprietes<long double>(valeur, {u"Montant"_s});
    auto suivi = DeclarerValeurs(Composant, TypeSuivi);
    AjouterProprietes<QString>(suivi, {u"idInfent"_s, u"Destinataire"_s, u"Info"_s});
    AjouterProprietes<qint32>(suivi, {u"TypeSuivi"_s, u"EtatSuivi"_s});
    auto filtreSuivi = DeclarerValeurs(Composant, TypeFiltreSuivi);
    AjouterProprietes<QString>(filtreSuivi, {u"idInfent"_s, u"Destinataire"_s, u"Nic"_s});
    AjouterProprietes<qint32>(filtreSuivi, {u"TypeSuivi"_s, u"EtatSuivi"_s});
    auto filtre = DeclarerValeurs(Composant, TypeFiltre);
    AjouterProprietes<QString>(filtre, {u"CodeFamille"_s, u"CodeProd"_s, u"Debut"_s, u"Fin"_s});
}
