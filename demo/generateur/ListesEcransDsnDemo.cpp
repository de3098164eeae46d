#include "demo/generateur/ListesEcransDsnDemo.h"

#include "data/engines/mysql/QELConnexionMySQL.h"

#include <QHash>

using namespace Qt::StringLiterals;

const std::vector<TListeEcranDsnDemo>& TListesEcransDsnDemo::Listes()
{
    static const std::vector<TListeEcranDsnDemo> l = {
        {"S20.G00.07.004",
         "Type de contact",
         {{"01", "Contact DSN"}, {"02", "Contact pour le prélèvement à la source"}}},
        {"S21.G00.60.001",
         "Motif de l'arrêt",
         {{"01", "Maladie"},
          {"04", "Accident de travail"},
          {"05", "Accident de trajet"},
          {"06", "Maladie professionnelle"}}},
        {"S21.G00.60.011",
         "Motif de la reprise",
         {{"01", "Reprise normale"},
          {"02", "Reprise à temps partiel thérapeutique"},
          {"03", "Reprise à temps partiel pour raison médicale"}}},
    };
    return l;
}

TReferencesDsn TListesEcransDsnDemo::References(TQELConnexionMySQL& Cnx, const QString& Commune)
{
    QHash<QString, QString> datatypes; // by rubric
    for (const QStringList& l :
         Cnx.Lignes(u"SELECT DC_SEGMENT, DC_DATATYPE FROM `%1`.DSN_CONTROLE ORDER BY DC_I_PHASE"_s.arg(Commune)))
        if (!l.value(1).isEmpty())
            datatypes.insert(l[0], l[1]);
    TReferencesDsn r;
    for (const TListeEcranDsnDemo& l : Listes()) {
        const QString rubrique = QString::fromLatin1(l.Rubrique);
        const QString datatype = datatypes.value(rubrique, u"DSN_"_s + QString(rubrique).replace(u'.', u'_'));
        r.Rubriques.push_back({rubrique, datatype, QString::fromUtf8(l.Libelle), u"X"_s, 0, 80});
        for (const auto& [valeur, libelle] : l.Valeurs)
            r.Valeurs.push_back({datatype, QString::fromLatin1(valeur), QString::fromUtf8(libelle)});
    }
    return r;
}
