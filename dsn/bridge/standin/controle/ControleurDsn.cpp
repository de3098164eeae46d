/*
 * Controls one stored DSN and stores what it finds. Controler reads the DSN, loads the rules of
 * its phase and has the generator lay out its blocks, then gathers messages in this order: blocks
 * left out, rules on the tree, payments read from their rows by TLignesStockees. The same list
 * becomes the ResultatCtrl rows and the returned value.
 */
#include "dsn/bridge/standin/controle/ControleurDsn.h"

#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/donnees/LignesDsn.h"
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"

#include <QHash>
#include <QSet>

namespace {

using TEntite = TAccesDonneesDsn::TEntite;
using LignesDsn::Exclue;
using LignesDsn::Id;
using LignesDsn::TLignes;

// What only the stored rows tell.
class TLignesStockees
{
public:
    TLignesStockees(TAccesDonneesDsn& Acces, qint64 DsnId) : FAcces(Acces), FDsnId(DsnId) { }

    void Controler(QList<TMessageControle>& Sortie) { VersementsOps(Sortie); }

private:
    TLignes ParDsn(const char16_t* Classe) { return FAcces.LireParDsn(*TablesBaseDsn::Table(Classe), FDsnId); }

    // An excluded payment is told; an entered amount that differs from the
    // calculated one is a warning.
    void VersementsOps(QList<TMessageControle>& Sortie)
    {
        // Labels by DeclarationCaisse id, read once so that no payment needs a query of its own; a
        // payment naming an unknown id gets an empty label.
        QHash<qint64, QString> organismes;
        for (const TEntite& dc : ParDsn(u"DeclarationCaisse"))
            organismes.insert(Id(dc), dc->Valeur(u"Libelle").toString());
        for (const TEntite& v : ParDsn(u"VersementOps")) {
            const QString libelle = organismes.value(Id(v, u"DeclarationCaisseId"));
            if (Exclue(v)) {
                Sortie.append({QStringLiteral("S21.G00.20.005"), Id(v), TReglesControleDsn::Information,
                               QStringLiteral("Le versement à l'organisme %1 est exclu de la déclaration.")
                                   .arg(libelle)});
                continue;
            }
            const double calcule = v->Valeur(u"MontantCalc").toDouble();
            const double montant = v->Valeur(u"Montant").toDouble();
            // A blank entry or a calculated amount of 0 gives no warning. Otherwise cents are
            // compared: 100.00 against 100.004 is 10000 on both sides and passes, 100.00 against
            // 100.01 is 10000 against 10001 and warns.
            if (!v->Valeur(u"MontantSaisi").toString().trimmed().isEmpty() && calcule != 0
                && !TReglesControleDsn::MontantsEgaux(calcule, montant))
                Sortie.append({QStringLiteral("S21.G00.20.005"), Id(v), TReglesControleDsn::Avertissement,
                               QStringLiteral("Le montant saisi du versement à l'organisme %1 (%2) diffère du "
                                              "montant calculé (%3).")
                                   .arg(libelle, TReglesControleDsn::TexteMontant(montant),
                                        TReglesControleDsn::TexteMontant(calcule))});
        }
    }

    TAccesDonneesDsn& FAcces;
    qint64 FDsnId;
};

} // namespace

QList<TMessageControle> TControleurDsn::Controler(qint64 DsnId)
{
    const TTableDsn& tableDsn = *TablesBaseDsn::Table(u"Dsn");
    const TEntite dsn = FAcces.Recup(tableDsn, DsnId);
    if (!dsn)
        throw EExceptionNet(QStringLiteral("System.ArgumentException"),
                            QStringLiteral("La DSN %1 n'existe pas.").arg(DsnId));
    // Built before the blocks are generated, because the constructor refuses a phase outside 1 to
    // 3; a Phase that is no number reads as 0 and is refused too.
    const TReglesControleDsn regles(FAcces, dsn->Valeur(u"Phase").toInt());
    // The blocks exactly as the file of the declaration holds them.
    const TDsnEcrite ecrite = TGenerateurFichierDsn(FAcces).Blocs(*dsn, false);
    QList<TMessageControle> messages;
    for (const auto& [rubrique, cibleId] : ecrite.BlocsOmis)
        messages.append({rubrique, cibleId, TReglesControleDsn::Erreur,
                         QStringLiteral("La rubrique %1 est vide : son bloc ne peut être écrit dans le fichier, ni "
                                        "ce qui en dépend.")
                             .arg(rubrique)});
    messages += regles.Controler(ecrite.Racine, dsn->Valeur(u"Nature").toString());
    TLignesStockees(FAcces, DsnId).Controler(messages);

    const TTableDsn& resultats = *TablesBaseDsn::Table(u"ResultatCtrl");
    TLignes lignes;
    for (const TMessageControle& m : messages) {
        TEntiteNet& r = *lignes.emplace_back(std::make_shared<TEntiteNet>(*resultats.Classe));
        r.Definir(u"DsnId", QVariant::fromValue(DsnId));
        r.Definir(u"Segment", m.Segment);
        r.Definir(u"SegmentCdc", m.Segment);
        r.Definir(u"CibleId", QVariant::fromValue(m.CibleId));
        r.Definir(u"TypeMsg", QVariant::fromValue(qint32(m.TypeMsg)));
        r.Definir(u"Msg", m.Msg);
    }
    // SupprimerPar and AjouterTous would each open a transaction of their own; called from here
    // they join this one, so a failed insertion brings the deleted rows back. With no message,
    // lignes is empty and only the deletion takes effect.
    FAcces.TransactionDossier([&] {
        FAcces.SupprimerPar(resultats, {{resultats.ReferenceVers(tableDsn), QVariant::fromValue(DsnId)}});
        FAcces.AjouterTous(resultats, lignes);
    });
    return messages;
}
