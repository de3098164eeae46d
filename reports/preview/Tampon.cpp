/*
 * Reads watermark rows into TTampon values and turns them into fonts and page positions. Lire and
 * LireTous run a query and pass each record to DepuisEnregistrement, which goes through tolerant
 * text helpers: a missing column reads as empty, 0 or false instead of failing.
 */
#include "reports/preview/Tampon.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/DataSet.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"

namespace {

// Same order as TPlaceTampon, so that a place's value is also its index in TTampon::Places.
const std::array<QString, 5> ChampsPlaces = {QStringLiteral("TAM_HG"), QStringLiteral("TAM_HD"),
                                             QStringLiteral("TAM_BG"), QStringLiteral("TAM_BD"),
                                             QStringLiteral("TAM_MILIEU")};

QString Texte(const TDataSet& D, const QString& Champ)
{
    const TField* f = D.FindField(Champ);
    return f ? f->AsString() : QString();
}

int Entier(const TDataSet& D, const QString& Champ)
{
    // The payroll base stores these columns as text.
    return Texte(D, Champ).trimmed().toInt();
}

// Stored as text: "1" (or any number but 0), or a word beginning with
// T, Y, V or O ("True", "Oui"...).
bool Booleen(const TDataSet& D, const QString& Champ)
{
    const QString t = Texte(D, Champ).trimmed();
    if (t.isEmpty())
        return false;
    // The number test comes first, so "-1" is true and "0" false; only other text is judged by its
    // first letter, "Oui" being true and "Non" false.
    bool nombre = false;
    const int n = t.toInt(&nombre);
    if (nombre)
        return n != 0;
    return QStringLiteral("TYVO").contains(t.at(0).toUpper());
}

} // namespace

QFont TTampon::Police() const
{
    QFont police(Fonte);
    // Qt accepts only point sizes above 0; a row without one keeps the font's default size.
    if (Taille > 0)
        police.setPointSize(Taille);
    QELTampons::AppliquerStyle(police, Style);
    return police;
}

TTampon QELTampons::DepuisEnregistrement(const TDataSet& Donnees)
{
    // Every member is overwritten, so the defaults of TTampon do not survive a missing column:
    // without TAM_COULEUR the colour is the value 0, not the default.
    TTampon t;
    t.Code = Texte(Donnees, QStringLiteral("TAM_CODE"));
    t.Libelle = Texte(Donnees, QStringLiteral("TAM_LIB"));
    t.Angle = Entier(Donnees, QStringLiteral("TAM_ANGLE"));
    t.Fonte = Texte(Donnees, QStringLiteral("TAM_FONTE"));
    t.Couleur = static_cast<TColor>(Entier(Donnees, QStringLiteral("TAM_COULEUR")));
    t.Style = Texte(Donnees, QStringLiteral("TAM_STYLE"));
    t.Taille = Entier(Donnees, QStringLiteral("TAM_TAILLE"));
    for (size_t i = 0; i < ChampsPlaces.size(); ++i)
        t.Places[i] = Booleen(Donnees, ChampsPlaces[i]);
    t.Relief = Booleen(Donnees, QStringLiteral("TAM_RELIEF"));
    t.ArrierePlan = Booleen(Donnees, QStringLiteral("TAM_ARR_PLAN"));
    return t;
}

std::optional<TTampon> QELTampons::Lire(TQELDataBase& Base, const QString& Code)
{
    // The code is bound: whatever it holds, it is only compared.
    auto q = QELBdd::CreerRequete(&Base, QStringLiteral("SELECT * FROM TAMPON WHERE (TAM_CODE = :CODE)"), false);
    // The parameter must have its value before Open runs the query.
    q->ParamByName(QStringLiteral("CODE")).SetAsString(Code);
    q->Open();
    if (q->IsEmpty())
        return std::nullopt;
    return DepuisEnregistrement(*q);
}

std::vector<TTampon> QELTampons::LireTous(TQELDataBase& Base)
{
    auto q = QELBdd::CreerRequete(&Base, QStringLiteral("SELECT * FROM TAMPON ORDER BY TAM_CODE"), true);
    std::vector<TTampon> tampons;
    for (q->First(); !q->Eof(); q->Next())
        tampons.push_back(DepuisEnregistrement(*q));
    return tampons;
}

void QELTampons::AppliquerStyle(QFont& Police, const QString& Lettres)
{
    const QString l = Lettres.toUpper();
    // Each attribute is set or cleared, so a style already on the font is lost if its letter is
    // absent: "bu" gives bold and underlined, neither italic nor struck out. Other letters are
    // ignored.
    Police.setBold(l.contains(u'B'));
    Police.setItalic(l.contains(u'I'));
    Police.setUnderline(l.contains(u'U'));
    Police.setStrikeOut(l.contains(u'S'));
}

QString QELTampons::LettresStyle(const QFont& Police)
{
    // Reverse of AppliquerStyle, in a fixed order: a font styled from "ub" gives back "BU".
    QString l;
    if (Police.bold())
        l += u'B';
    if (Police.italic())
        l += u'I';
    if (Police.underline())
        l += u'U';
    if (Police.strikeOut())
        l += u'S';
    return l;
}

QPoint QELTampons::Position(TPlaceTampon Place, const QSize& Page, const QSize& Boite)
{
    // Negative when the box is larger than the page: a box of 120 on a page of 100 starts at -20
    // on the right-hand places.
    const int droite = Page.width() - Boite.width();
    const int bas = Page.height() - Boite.height();
    switch (Place) {
    case ptHautGauche: return {0, 0};
    case ptHautDroit: return {droite, 0};
    case ptBasGauche: return {0, bas};
    case ptBasDroit: return {droite, bas};
    // Leaves the switch for the centred result below. With a page of 100 and a box of 51 it gives
    // 50 - 25 = 25, where halving the difference would give 24.
    case ptMilieu: break;
    }
    // Each half taken on its own, page and box.
    return {Page.width() / 2 - Boite.width() / 2, Page.height() / 2 - Boite.height() / 2};
}
