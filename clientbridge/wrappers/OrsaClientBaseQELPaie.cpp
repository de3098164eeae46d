#include "clientbridge/wrappers/OrsaClientBaseQELPaie.h"

#include "foundation/log/QELLog.h"

TOrsaClientBaseQELPaie::TOrsaClientBaseQELPaie() : FIOrsaQELPaie(std::make_unique<OrsaQELPaie>())
{ }

TOrsaClientBaseQELPaie::~TOrsaClientBaseQELPaie()
{
    Deconnecter();
}

QString TOrsaClientBaseQELPaie::MessageErreur() const
{
    return FIOrsaQELPaie ? FIOrsaQELPaie->errMsg() : TDialogueOrsaClient::MessageErreur();
}

QString TOrsaClientBaseQELPaie::MessageErreurComplet() const
{
    return FIOrsaQELPaie ? FIOrsaQELPaie->errMsgComplet() : TDialogueOrsaClient::MessageErreurComplet();
}

bool TOrsaClientBaseQELPaie::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                       const QString& NomBase)
{
    FIOrsaQELPaie->Connect(Adresse, NomBase, Utilisateur, MotDePasse, QString());
    FEstConnecte = FIOrsaQELPaie->estConnecte();
    return FEstConnecte;
}

bool TOrsaClientBaseQELPaie::Connecter()
{
    const QString adresse = AdrServeurSQL();
    const QString base = NomBaseOrsa();
    const QString motDePasse = PassUtil();
    return Connecter(CodeUtil(), motDePasse, adresse, base);
}

void TOrsaClientBaseQELPaie::Deconnecter()
{
    if (!FEstConnecte || !FIOrsaQELPaie)
        return;
    FEstConnecte = false;
    try {
        FIOrsaQELPaie->Deconnect();
        FIOrsaQELPaie->SupprimerConnexionsEnAttente();
    } catch (const Exception& e) {
        QELLog::SignalerSansEchec(Classe + QStringLiteral(".Deconnecter() : ") + e.Message());
    }
}

QString TOrsaClientBaseQELPaie::Citer(const QString& Texte)
{
    QString cite = Texte;
    return u'"' + cite.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString TOrsaClientBaseQELPaie::LigneTrace(const QString& Membre, const QString& Argument, bool Resultat) const
{
    return QStringLiteral("FIOrsaQELPaie.%1(%2) = %3 (%4/%5)")
        .arg(Membre, Argument, Resultat ? QStringLiteral("Vrai") : QStringLiteral("Faux"), MessageErreur(),
             MessageErreurComplet());
}

bool TOrsaClientBaseQELPaie::SelectionnerDossier(const QString& PCodeAdresse, bool Optimise)
{
    if (!FEstConnecte && !Connecter())
        return false;
    if (Optimise && !FCodeAdresse.isEmpty() && FCodeAdresse == PCodeAdresse)
        return true;
    FCodeAdresse = PCodeAdresse;
    const bool selectionne = FIOrsaQELPaie->SetCodeDossier(PCodeAdresse);
    const QString ligne = LigneTrace(QStringLiteral("SetCodeDossier"), Citer(PCodeAdresse), selectionne);
    if (selectionne) {
        QELLog::Ecrire(ligne);
    } else {
        FCodeAdresse.clear();
        QELLog::Signaler(ligne);
    }
    return selectionne;
}

bool TOrsaClientBaseQELPaie::SelectionnerDossier()
{
    return SelectionnerDossier(AdrDosCourant(), true);
}

std::unique_ptr<QELPaieParametres> TOrsaClientBaseQELPaie::RecupererParametres(const QString& codeCabinet)
{
    if (!FEstConnecte && !Connecter())
        return nullptr;
    std::unique_ptr<QELPaieParametres> parametres = FIOrsaQELPaie->RecupererParametres(codeCabinet);
    const QString ligne = QStringLiteral("FIOrsaQELPaie.RecupererParametres() = %1 (%2/%3)")
                              .arg(parametres ? QStringLiteral("Params") : QStringLiteral("<vide>"), MessageErreur(),
                                   MessageErreurComplet());
    if (parametres)
        QELLog::Ecrire(ligne);
    else
        QELLog::Signaler(ligne);
    return parametres;
}
