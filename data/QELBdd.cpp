#include "data/QELBdd.h"

QString QELBdd::ExtraireOrdre(const QString& Requete)
{
    qsizetype i = 0;
    while (i < Requete.size() && Requete.at(i).unicode() <= 0x20)
        ++i;
    while (i < Requete.size() && Requete.at(i) == u'(')
        ++i;
    const qsizetype blanc = Requete.indexOf(u' ', i);
    return UpperCase(Requete.mid(i, blanc < 0 ? -1 : blanc - i));
}

namespace {

bool ContientJoker(const QString& S)
{
    return S.contains(QLatin1String("[#]")) || S.contains(QLatin1String("[?]")) || S.contains(QLatin1String("[*]"));
}

QString SansJokers(QString S)
{
    S.replace(QLatin1String("[#]"), QLatin1String("#"));
    S.replace(QLatin1String("[?]"), QLatin1String("?"));
    S.replace(QLatin1String("[*]"), QLatin1String("*"));
    return S;
}

} // namespace

QString QELBdd::DesEchapperJokers(const QString& Requete)
{
    if (!ContientJoker(Requete))
        return Requete;
    const QString Debut = UpperCase(Requete.left(6));
    if (Debut != u"INSERT" && Debut != u"UPDATE")
        return Requete;
    const QString S = TrimLeft(Requete);
    if (Debut == u"INSERT")
        return SansJokers(S);
    const QString Majuscules = UpperCase(S);
    const qsizetype Where = Majuscules.indexOf(QLatin1String("WHERE"));
    if (Where < 0)
        return SansJokers(S);
    if (Majuscules.indexOf(QLatin1String("WHERE"), Where + 1) >= 0)
        return S;
    return SansJokers(S.left(Where)) + S.mid(Where);
}

QStringList QELBdd::DecouperScript(const QStringList& Lignes)
{
    QStringList Requetes;
    QString Courante;
    for (const QString& Brute : Lignes) {
        const QString Ligne = Trim(Brute);
        if (Ligne.isEmpty() || Ligne.startsWith(QLatin1String("--")))
            continue;
        Courante = Courante.isEmpty() ? Ligne : Courante + u' ' + Ligne;
        if (Courante.endsWith(u';')) {
            Requetes.append(Courante);
            Courante.clear();
        }
    }
    // A script whose last statement lacks its semicolon still means it.
    if (!Courante.isEmpty())
        Requetes.append(Courante);
    return Requetes;
}

QString QELBdd::TDateTimeToStr(TDateTime D)
{
    int Annee = 0, Mois = 0, Jour = 0;
    DecodeDate(D, Annee, Mois, Jour);
    return QStringLiteral("DATE('%1-%2-%3')").arg(Annee).arg(Mois).arg(Jour);
}
