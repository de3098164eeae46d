#pragma once
// Band-report templates for the engine's tests, made from components and
// written through the file format's own writer: bands stacked from the top
// of the page in the order they are added, components placed on a band by
// their offset inside it.

#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CCommentaire.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/EnregistrementsVEQ.h"
#include "reports/engine/FichierVEQ.h"

#include <QFont>

#include <memory>
#include <vector>

namespace qeltest {

class GabaritVEQ
{
public:
    GabaritVEQ() { Header.SetTypeAcces(taNormal); }

    TEnregHeader Header;

    // A band of that type and height, below the previous ones.
    TCBande& Bande(TTypeBande Type, int Hauteur, const QColor& Couleur = Qt::white)
    {
        auto b = Type == tbDebutRupture || Type == tbFinRupture ? std::make_unique<TCRupture>()
                                                                : std::make_unique<TCBande>();
        b->SetTypeBande(Type);
        b->SetBounds(0, FY, 748, Hauteur);
        b->SetColor(Couleur);
        FY += Hauteur;
        TCBande& r = *b;
        FBandes.push_back(std::move(b));
        return r;
    }
    TCRupture& Rupture(int Hauteur, const QString& Champ, bool Lecture = false, bool NouvellePage = false)
    {
        auto& r = static_cast<TCRupture&>(Bande(tbDebutRupture, Hauteur));
        r.SetChamp(Champ);
        r.SetLecture(Lecture);
        r.SetNouvellePage(NouvellePage);
        return r;
    }
    TCRupture& FinRupture(int Hauteur) { return static_cast<TCRupture&>(Bande(tbFinRupture, Hauteur)); }

    // A component of type T at (X, top of the band + Dy).
    template <typename T>
    T& Ajouter(const TCBande& Sur, int X, int Dy, int Largeur, int Hauteur)
    {
        auto c = std::make_unique<T>();
        c->SetBounds(X, Sur.Top() + Dy, Largeur, Hauteur);
        if constexpr (std::is_base_of_v<TCLabel, T>) {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(14);
            c->SetFont(f);
            c->SetTransparent(true);
        }
        T& r = *c;
        FComposants.push_back(std::move(c));
        return r;
    }
    TCLabel& Texte(const TCBande& Sur, int X, int Dy, const QString& Texte)
    {
        auto& l = Ajouter<TCLabel>(Sur, X, Dy, 300, 20);
        l.SetCaption(Texte);
        return l;
    }
    // A merge field of the column, its raw value shown.
    TCRubrique& Rubrique(const TCBande& Sur, int X, int Dy, const QString& Champ)
    {
        auto& r = Ajouter<TCRubrique>(Sur, X, Dy, 160, 20);
        r.SetCode(Champ);
        r.SetTypeChamp(tcAlphaNum);
        return r;
    }
    TCCalcul& Calcul(const TCBande& Sur, int X, int Dy, const QString& Code, const QString& Regle, TTypeCalcul Type)
    {
        auto& c = Ajouter<TCCalcul>(Sur, X, Dy, 160, 20);
        c.SetCode(Code);
        c.SetRegle(Regle);
        c.SetTypeCalcul(Type);
        c.SetTypeChamp(tcAlphaNum);
        return c;
    }
    TCSysteme& Systeme(const TCBande& Sur, int X, int Dy, const QString& Code)
    {
        auto& s = Ajouter<TCSysteme>(Sur, X, Dy, 100, 20);
        s.SetCode(Code);
        s.SetTypeChamp(tcAlphaNum);
        return s;
    }

    // The bands in the order they were added.
    TCBande& BandeN(int Position) const { return *FBandes.at(Position - 1); }

    void Ecrire(const QString& Fichier) const
    {
        std::vector<TEnregVEQ> enregs;
        for (const auto& b : FBandes)
            enregs.push_back(b->Copier());
        for (const auto& c : FComposants)
            enregs.push_back(c->Copier());
        EcrireFichierVEQ(Fichier, Header, enregs);
    }

private:
    int FY = 0;
    std::vector<std::unique_ptr<TCBande>> FBandes;
    std::vector<std::unique_ptr<TCComposant>> FComposants;
};

} // namespace qeltest
