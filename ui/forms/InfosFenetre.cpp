#include "ui/forms/InfosFenetre.h"

#include "data/bdd/QELBdd.h"
#include "data/tables/QELQuery.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/QELType.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/controls/EditDate.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

namespace {

const QString Table = QStringLiteral("INFOS_FENETRE");

QString Source(const QString& Operation)
{
    return QStringLiteral("QELInfosFenetre.") + Operation + QStringLiteral("()");
}

QString NomClasse(QWidget* Fenetre, const QString& Operation)
{
    if (Fenetre == nullptr)
        throw EQELException(Source(Operation), QStringLiteral("La fenêtre donnée n'est pas instanciée"));
    return QString::fromUtf8(Fenetre->metaObject()->className());
}

struct TInfos
{
    bool Existe = false;
    QString Info;
    QString Supp;
};

TInfos LireInfos(const QString& Base, const QString& Classe)
{
    auto Q = QELBdd::CreerRequete(
        Base, QStringLiteral("SELECT IF_INFO, IF_INFO_SUPP FROM INFOS_FENETRE WHERE IF_FENETRE = :FENETRE"), false);
    Q->ParamByName(QStringLiteral("FENETRE")).SetAsString(Classe);
    Q->Open();
    TInfos Infos;
    if (!Q->IsEmpty()) {
        Infos.Existe = true;
        Infos.Info = Q->FieldByName(QStringLiteral("IF_INFO"))->AsString();
        Infos.Supp = Q->FieldByName(QStringLiteral("IF_INFO_SUPP"))->AsString();
    }
    return Infos;
}

void EcrireInfos(const QString& Base, const QString& Classe, const QString& Info, const QString& Supp)
{
    if (!QELBdd::ExisteTable(Base, Table))
        throw EQELException::CreateFmt(Source(QStringLiteral("EcrireInfosFenetre")),
                                       QStringLiteral("La base \"%s\" ne possede pas de table \"%s\""), {Base, Table});
    auto Existe = QELBdd::CreerRequete(
        Base, QStringLiteral("SELECT IF_CODE FROM INFOS_FENETRE WHERE IF_FENETRE = :FENETRE"), false);
    Existe->ParamByName(QStringLiteral("FENETRE")).SetAsString(Classe);
    Existe->Open();
    const bool Ligne = !Existe->IsEmpty();
    Existe.reset();
    auto Q = QELBdd::CreerRequete(
        Base,
        Ligne ? QStringLiteral(
            "UPDATE INFOS_FENETRE SET IF_INFO = :INFO, IF_INFO_SUPP = :SUPP WHERE IF_FENETRE = :FENETRE")
              : QStringLiteral(
                  "INSERT INTO INFOS_FENETRE(IF_FENETRE, IF_INFO, IF_INFO_SUPP) VALUES(:FENETRE, :INFO, :SUPP)"),
        false);
    Q->ParamByName(QStringLiteral("FENETRE")).SetAsString(Classe);
    // An empty list is stored as NULL.
    Q->ParamByName(QStringLiteral("INFO")).SetAsString(Info);
    if (Info.isEmpty())
        Q->ParamByName(QStringLiteral("INFO")).Clear();
    Q->ParamByName(QStringLiteral("SUPP")).SetAsString(Supp);
    Q->ExecSQL();
}

// Index of the pair named Nom (case ignored), -1 when none.
qsizetype IndexNom(const QStringList& Paires, const QString& Nom)
{
    for (qsizetype i = 0; i < Paires.size(); ++i) {
        const qsizetype Egal = Paires[i].indexOf(u'=');
        if (Egal >= 0 && Paires[i].left(Egal).compare(Nom, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool EstBlanc(QChar c)
{
    return c.unicode() <= u' ';
}

QChar Echanger(QChar c)
{
    return c == u',' ? QChar(u';') : c == u';' ? QChar(u',') : c;
}

QWidget* Verifie(QWidget* Control, const QString& Operation)
{
    if (Control == nullptr)
        throw EQELException(Source(Operation), QStringLiteral("Le contrôle donné n'est pas instancié"));
    return Control;
}

} // namespace

QString QELInfosFenetre::EcrireListe(const QStringList& Paires)
{
    QStringList Elements;
    for (const QString& Paire : Paires) {
        const bool Guillemets = Paire.isEmpty() || std::any_of(Paire.cbegin(), Paire.cend(), [](QChar c) {
                                    return EstBlanc(c) || c == u'"' || c == u',' || c == u';';
                                });
        if (!Guillemets) {
            Elements << Paire;
            continue;
        }
        QString Element = QStringLiteral("\"");
        for (const QChar c : Paire)
            Element += c == u'"' ? QStringLiteral("\"\"") : QString(Echanger(c));
        Elements << Element + u'"';
    }
    return Elements.join(u';');
}

QStringList QELInfosFenetre::LireListe(const QString& Texte)
{
    QStringList Paires;
    qsizetype i = 0;
    const qsizetype n = Texte.size();
    auto PasserBlancs = [&] {
        while (i < n && EstBlanc(Texte[i]))
            ++i;
    };
    PasserBlancs();
    while (i < n) {
        QString Element;
        if (Texte[i] == u'"') {
            ++i;
            while (i < n) {
                if (Texte[i] == u'"') {
                    if (i + 1 < n && Texte[i + 1] == u'"') {
                        Element += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                Element += Echanger(Texte[i++]);
            }
        } else {
            while (i < n && Texte[i] != u';' && !EstBlanc(Texte[i]))
                Element += Texte[i++];
        }
        Paires << Element;
        PasserBlancs();
        if (i < n && Texte[i] == u';') {
            ++i;
            PasserBlancs();
            if (i >= n)
                Paires << QString();
        }
    }
    return Paires;
}

bool QELInfosFenetre::RecupererValeurParam(const QString& Base, QWidget* Fenetre, QString& Valeur,
                                           const QString& Parametre)
{
    const TInfos Infos = LireInfos(Base, NomClasse(Fenetre, QStringLiteral("RecupererValeurParam")));
    if (!Infos.Existe)
        return false;
    const QStringList Paires = LireListe(Infos.Info);
    const qsizetype i = IndexNom(Paires, Parametre);
    if (i < 0)
        return false;
    Valeur = Paires[i].mid(Paires[i].indexOf(u'=') + 1);
    return true;
}

void QELInfosFenetre::SauverValeurParam(const QString& Base, QWidget* Fenetre, const QString& Valeur,
                                        const QString& Parametre)
{
    const QString Classe = NomClasse(Fenetre, QStringLiteral("SauverValeurParam"));
    const TInfos Infos = LireInfos(Base, Classe);
    QStringList Paires = LireListe(Infos.Info);
    const QString Paire = Parametre + u'=' + Valeur;
    if (const qsizetype i = IndexNom(Paires, Parametre); i >= 0)
        Paires[i] = Paire;
    else
        Paires << Paire;
    const QString Info = EcrireListe(Paires);
    if (Infos.Existe && Info == Infos.Info)
        return;
    EcrireInfos(Base, Classe, Info, Infos.Supp);
}

bool QELInfosFenetre::RestaurerValeurControle(const QString& Base, QWidget* Control)
{
    Verifie(Control, QStringLiteral("RestaurerValeurControle"));
    QString Valeur;
    if (!RecupererValeurParam(Base, Control->window(), Valeur, Control->objectName()))
        return false;
    if (auto* Date = qobject_cast<TEditDate*>(Control))
        Date->SetText(Valeur);
    else if (auto* Edit = qobject_cast<QLineEdit*>(Control))
        Edit->setText(Valeur);
    else if (auto* Case = qobject_cast<QCheckBox*>(Control))
        Case->setChecked(QELBooleen::ObtenirDepuisChaine(Valeur));
    else
        throw EQELException(Source(QStringLiteral("AttribuerValeurControle")),
                            Format(QStringLiteral("Type de controle %s non géré"),
                                   {QString::fromUtf8(Control->metaObject()->className())}));
    return true;
}

bool QELInfosFenetre::RestaurerValeursControles(const QString& Base, const QList<QWidget*>& Controles)
{
    bool Tous = true;
    for (QWidget* Control : Controles)
        Tous = RestaurerValeurControle(Base, Control) && Tous;
    return Tous;
}

void QELInfosFenetre::SauverValeurControle(const QString& Base, QWidget* Control)
{
    Verifie(Control, QStringLiteral("SauverValeurControle"));
    QString Valeur;
    if (auto* Date = qobject_cast<TEditDate*>(Control))
        Valeur = Date->Text();
    else if (auto* Edit = qobject_cast<QLineEdit*>(Control))
        Valeur = Edit->text();
    else if (auto* Case = qobject_cast<QCheckBox*>(Control))
        Valeur = QELBooleen::ConvertirEnChaine(Case->isChecked());
    else
        throw EQELException(Source(QStringLiteral("ObtenirValeurControle")),
                            Format(QStringLiteral("Type de controle %s non géré"),
                                   {QString::fromUtf8(Control->metaObject()->className())}));
    SauverValeurParam(Base, Control->window(), Valeur, Control->objectName());
}

void QELInfosFenetre::SauverValeursControles(const QString& Base, const QList<QWidget*>& Controles)
{
    for (QWidget* Control : Controles)
        SauverValeurControle(Base, Control);
}

QWidget* QELInfosFenetre::FocaliserSuivant(QWidget* Form, bool GoForward)
{
    if (Form == nullptr)
        return nullptr;
    QList<QWidget*> Ordre;
    for (QWidget* W = Form->nextInFocusChain(); W != nullptr && W != Form; W = W->nextInFocusChain())
        if (Form->isAncestorOf(W))
            Ordre << W;
    if (Ordre.isEmpty())
        return nullptr;
    const qsizetype n = Ordre.size();
    qsizetype Depart = Ordre.indexOf(Form->focusWidget());
    if (Depart < 0)
        Depart = GoForward ? n - 1 : 0;
    qsizetype i = Depart;
    do {
        i = GoForward ? (i + 1) % n : (i + n - 1) % n;
        QWidget* W = Ordre[i];
        if ((W->focusPolicy() & Qt::TabFocus) && W->isEnabled() && W->isVisibleTo(Form)) {
            W->setFocus(GoForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return W;
        }
    } while (i != Depart);
    return nullptr;
}

int QELInfosFenetre::HauteurBarreDeTache(const QRect& Ecran, const QRect& Disponible)
{
    if (Ecran == Disponible)
        return -1;
    const int Hauteur = Ecran.height() - Disponible.height();
    return Hauteur <= 0 || Hauteur >= Ecran.height() ? 30 : Hauteur;
}

int QELInfosFenetre::ObtenirHauteurBarreDeTache()
{
    const QScreen* Ecran = QGuiApplication::primaryScreen();
    if (Ecran == nullptr)
        return -1;
    return HauteurBarreDeTache(Ecran->geometry(), Ecran->availableGeometry());
}

void QELInfosFenetre::ActiverFenetre(QWidget*)
{ }
