/*
 * Remembers what was entered in a window's controls, keyed by the window's class name, and adds
 * helpers for focus moves and the taskbar's height. SauverValeurControle hands a control's text to
 * SauverValeurParam, which reads the row, changes one pair in the decoded list and writes the
 * whole list back through EcrireInfos; RestaurerValeurControle gets the text from
 * RecupererValeurParam. LireListe must give back exactly the pairs EcrireListe was given, since
 * saving one control decodes and re-encodes the pairs of the others too. Values are not cached:
 * each read or save queries the base again.
 */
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

// Serves the existence test and its message only; the SQL statements spell the name themselves, so
// a rename has to touch both.
const QString Table = QStringLiteral("INFOS_FENETRE");

QString Source(const QString& Operation)
{
    return QStringLiteral("QELInfosFenetre.") + Operation + QStringLiteral("()");
}

// The key of a row is the runtime class name, so all instances of one class share the same values,
// and renaming a class cuts it off from its saved row.
QString NomClasse(QWidget* Fenetre, const QString& Operation)
{
    if (Fenetre == nullptr)
        throw EQELException(Source(Operation), QStringLiteral("La fenêtre donnée n'est pas instanciée"));
    return QString::fromUtf8(Fenetre->metaObject()->className());
}

struct TInfos
{
    // Tells a missing row from a row whose texts are empty.
    bool Existe = false;
    QString Info;
    QString Supp;
};

TInfos LireInfos(const QString& Base, const QString& Classe)
{
    auto q = QELBdd::CreerRequete(
        Base, QStringLiteral("SELECT IF_INFO, IF_INFO_SUPP FROM INFOS_FENETRE WHERE IF_FENETRE = :FENETRE"), false);
    q->ParamByName(QStringLiteral("FENETRE")).SetAsString(Classe);
    q->Open();
    TInfos infos;
    if (!q->IsEmpty()) {
        infos.Existe = true;
        infos.Info = q->FieldByName(QStringLiteral("IF_INFO"))->AsString();
        infos.Supp = q->FieldByName(QStringLiteral("IF_INFO_SUPP"))->AsString();
    }
    return infos;
}

void EcrireInfos(const QString& Base, const QString& Classe, const QString& Info, const QString& Supp)
{
    // Tested before any statement is prepared, so a base without the table gives this message.
    if (!QELBdd::ExisteTable(Base, Table))
        throw EQELException::CreateFmt(Source(QStringLiteral("EcrireInfosFenetre")),
                                       QStringLiteral("La base \"%s\" ne possede pas de table \"%s\""), {Base, Table});
    auto existe = QELBdd::CreerRequete(
        Base, QStringLiteral("SELECT IF_CODE FROM INFOS_FENETRE WHERE IF_FENETRE = :FENETRE"), false);
    existe->ParamByName(QStringLiteral("FENETRE")).SetAsString(Classe);
    existe->Open();
    const bool ligne = !existe->IsEmpty();
    // The answer is already copied into ligne, so the reading query can be released before the
    // writing one is created.
    existe.reset();
    auto q = QELBdd::CreerRequete(
        Base,
        ligne ? QStringLiteral(
            "UPDATE INFOS_FENETRE SET IF_INFO = :INFO, IF_INFO_SUPP = :SUPP WHERE IF_FENETRE = :FENETRE")
              : QStringLiteral(
                  "INSERT INTO INFOS_FENETRE(IF_FENETRE, IF_INFO, IF_INFO_SUPP) VALUES(:FENETRE, :INFO, :SUPP)"),
        false);
    // Both statements use the same three parameter names, so the binding below serves the update
    // and the insert alike.
    q->ParamByName(QStringLiteral("FENETRE")).SetAsString(Classe);
    // An empty list is stored as NULL.
    q->ParamByName(QStringLiteral("INFO")).SetAsString(Info);
    if (Info.isEmpty())
        q->ParamByName(QStringLiteral("INFO")).Clear();
    q->ParamByName(QStringLiteral("SUPP")).SetAsString(Supp);
    q->ExecSQL();
}

// Index of the pair named Nom (case ignored), -1 when none.
qsizetype IndexNom(const QStringList& Paires, const QString& Nom)
{
    for (qsizetype i = 0; i < Paires.size(); ++i) {
        // Only the first "=" ends the name: "A=b=c" is named "A". An element without "=" never
        // matches, and of two pairs with the same name the first wins.
        const qsizetype egal = Paires[i].indexOf(u'=');
        if (egal >= 0 && Paires[i].left(egal).compare(Nom, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Every code up to the space counts as blank, tabs and line breaks included; a non-breaking space
// does not.
bool EstBlanc(QChar c)
{
    return c.unicode() <= u' ';
}

// The exchange is its own inverse, so writing and reading share it.
QChar Echanger(QChar c)
{
    return c == u',' ? QChar(u';') : c == u';' ? QChar(u',') : c;
}

// Control is returned unchanged when it is not null.
QWidget* Verifie(QWidget* Control, const QString& Operation)
{
    if (Control == nullptr)
        throw EQELException(Source(Operation), QStringLiteral("Le contrôle donné n'est pas instancié"));
    return Control;
}

} // namespace

// The pair "A=1,5" becomes "A=1;5" between double quotes, while "A=15" is written as it stands.
QString QELInfosFenetre::EcrireListe(const QStringList& Paires)
{
    QStringList elements;
    for (const QString& paire : Paires) {
        // An empty pair is quoted as well, otherwise a list holding one empty element would read
        // back as an empty list.
        const bool guillemets = paire.isEmpty() || std::any_of(paire.cbegin(), paire.cend(), [](QChar c) {
                                    return EstBlanc(c) || c == u'"' || c == u',' || c == u';';
                                });
        if (!guillemets) {
            elements << paire;
            continue;
        }
        QString element = QStringLiteral("\"");
        for (const QChar c : paire)
            element += c == u'"' ? QStringLiteral("\"\"") : QString(Echanger(c));
        elements << element + u'"';
    }
    return elements.join(u';');
}

// Reads one element per turn, then the blanks and the optional ";" after it. Blanks alone also
// separate elements: a b;c gives three. A text that is empty or all blanks gives an empty list.
QStringList QELInfosFenetre::LireListe(const QString& Texte)
{
    QStringList paires;
    qsizetype i = 0;
    const qsizetype n = Texte.size();
    auto passerBlancs = [&] {
        while (i < n && EstBlanc(Texte[i]))
            ++i;
    };
    passerBlancs();
    while (i < n) {
        QString element;
        if (Texte[i] == u'"') {
            ++i;
            while (i < n) {
                if (Texte[i] == u'"') {
                    // Two quotes in a row stand for one quote inside the element; a single one
                    // ends it. A missing closing quote lets the element run to the end of the
                    // text.
                    if (i + 1 < n && Texte[i + 1] == u'"') {
                        element += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                element += Echanger(Texte[i++]);
            }
        } else {
            // Outside quotes nothing is exchanged, so a bare "," stays a ",".
            while (i < n && Texte[i] != u';' && !EstBlanc(Texte[i]))
                element += Texte[i++];
        }
        paires << element;
        passerBlancs();
        // A ";" with nothing after it announces one more, empty element: "a;" gives "a" and an
        // empty string.
        if (i < n && Texte[i] == u';') {
            ++i;
            passerBlancs();
            if (i >= n)
                paires << QString();
        }
    }
    return paires;
}

// Returns false, with Valeur untouched, when the class has no row or the list has no such name; a
// caller can therefore preset a default.
bool QELInfosFenetre::RecupererValeurParam(const QString& Base, QWidget* Fenetre, QString& Valeur,
                                           const QString& Parametre)
{
    const TInfos infos = LireInfos(Base, NomClasse(Fenetre, QStringLiteral("RecupererValeurParam")));
    if (!infos.Existe)
        return false;
    const QStringList paires = LireListe(infos.Info);
    const qsizetype i = IndexNom(paires, Parametre);
    if (i < 0)
        return false;
    // Everything after the first "=" is the value, further "=" signs included.
    Valeur = paires[i].mid(paires[i].indexOf(u'=') + 1);
    return true;
}

void QELInfosFenetre::SauverValeurParam(const QString& Base, QWidget* Fenetre, const QString& Valeur,
                                        const QString& Parametre)
{
    const QString classe = NomClasse(Fenetre, QStringLiteral("SauverValeurParam"));
    const TInfos infos = LireInfos(Base, classe);
    QStringList paires = LireListe(infos.Info);
    const QString paire = Parametre + u'=' + Valeur;
    // The pair is replaced in place, which keeps the order of the list; the name takes the letter
    // case given now.
    if (const qsizetype i = IndexNom(paires, Parametre); i >= 0)
        paires[i] = paire;
    else
        paires << paire;
    const QString info = EcrireListe(paires);
    if (infos.Existe && info == infos.Info)
        return;
    // Supp is handed back as it was read, because the update sets both columns.
    EcrireInfos(Base, classe, info, infos.Supp);
}

// The saved value is looked up before the type of control is tested, so an unhandled type raises
// only when a value exists for it; otherwise the result is false.
bool QELInfosFenetre::RestaurerValeurControle(const QString& Base, QWidget* Control)
{
    Verifie(Control, QStringLiteral("RestaurerValeurControle"));
    QString valeur;
    if (!RecupererValeurParam(Base, Control->window(), valeur, Control->objectName()))
        return false;
    // The order of the tests matters: a TEditDate goes through its own SetText, whatever other
    // tested class it may also match.
    if (auto* date = qobject_cast<TEditDate*>(Control))
        date->SetText(valeur);
    else if (auto* edit = qobject_cast<QLineEdit*>(Control))
        edit->setText(valeur);
    else if (auto* Case = qobject_cast<QCheckBox*>(Control))
        Case->setChecked(QELBooleen::ObtenirDepuisChaine(valeur));
    else
        throw EQELException(Source(QStringLiteral("AttribuerValeurControle")),
                            Format(QStringLiteral("Type de controle %s non géré"),
                                   {QString::fromUtf8(Control->metaObject()->className())}));
    return true;
}

bool QELInfosFenetre::RestaurerValeursControles(const QString& Base, const QList<QWidget*>& Controles)
{
    bool tous = true;
    for (QWidget* control : Controles)
        tous = RestaurerValeurControle(Base, control) && tous;
    return tous;
}

void QELInfosFenetre::SauverValeurControle(const QString& Base, QWidget* Control)
{
    Verifie(Control, QStringLiteral("SauverValeurControle"));
    QString valeur;
    // Same order of tests as in RestaurerValeurControle, so that each type is read and restored
    // through matching members. An unhandled type raises before anything is written.
    if (auto* date = qobject_cast<TEditDate*>(Control))
        valeur = date->Text();
    else if (auto* edit = qobject_cast<QLineEdit*>(Control))
        valeur = edit->text();
    else if (auto* Case = qobject_cast<QCheckBox*>(Control))
        valeur = QELBooleen::ConvertirEnChaine(Case->isChecked());
    else
        throw EQELException(Source(QStringLiteral("ObtenirValeurControle")),
                            Format(QStringLiteral("Type de controle %s non géré"),
                                   {QString::fromUtf8(Control->metaObject()->className())}));
    SauverValeurParam(Base, Control->window(), valeur, Control->objectName());
}

void QELInfosFenetre::SauverValeursControles(const QString& Base, const QList<QWidget*>& Controles)
{
    // Each control reads and writes the row for itself; an exception stops the loop, leaving the
    // following controls unsaved.
    for (QWidget* control : Controles)
        SauverValeurControle(Base, control);
}

QWidget* QELInfosFenetre::FocaliserSuivant(QWidget* Form, bool GoForward)
{
    if (Form == nullptr)
        return nullptr;
    QList<QWidget*> ordre;
    // The focus chain is circular, hence the stop on Form. Widgets in it that are not inside Form
    // are left out.
    for (QWidget* w = Form->nextInFocusChain(); w != nullptr && w != Form; w = w->nextInFocusChain())
        if (Form->isAncestorOf(w))
            ordre << w;
    if (ordre.isEmpty())
        return nullptr;
    const qsizetype n = ordre.size();
    // This is -1 when no collected widget has the focus. The start is then set so that the first
    // step lands on an end: with three widgets, forward goes from 2 to 0 and backward from 0 to 2.
    qsizetype depart = ordre.indexOf(Form->focusWidget());
    if (depart < 0)
        depart = GoForward ? n - 1 : 0;
    qsizetype i = depart;
    // The starting widget is tested last, after a full turn, so it can be given the focus again
    // when it is the only candidate.
    do {
        i = GoForward ? (i + 1) % n : (i + n - 1) % n;
        QWidget* w = ordre[i];
        // Widgets that take the focus by click alone are passed over. Visibility is judged
        // relative to Form, so this also works while Form itself is hidden.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(Form)) {
            w->setFocus(GoForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return w;
        }
    } while (i != depart);
    return nullptr;
}

int QELInfosFenetre::HauteurBarreDeTache(const QRect& Ecran, const QRect& Disponible)
{
    if (Ecran == Disponible)
        return -1;
    const int hauteur = Ecran.height() - Disponible.height();
    // Areas 1080 and 1040 high give 40. A side panel leaves the heights equal, and an empty
    // available area makes the difference the whole height; both give 30.
    return hauteur <= 0 || hauteur >= Ecran.height() ? 30 : hauteur;
}

int QELInfosFenetre::ObtenirHauteurBarreDeTache()
{
    const QScreen* ecran = QGuiApplication::primaryScreen();
    if (ecran == nullptr)
        return -1;
    return HauteurBarreDeTache(ecran->geometry(), ecran->availableGeometry());
}

void QELInfosFenetre::ActiverFenetre(QWidget*)
{ }
