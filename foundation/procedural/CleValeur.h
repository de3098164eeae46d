#pragma once
// Lines of a key, "=" and a value; keys compared without case. Setting a key
// moves its line to the end.

#include "foundation/runtime/SysUtils.h"

#include <QStringList>

class TCleValeur
{
public:
    void Ajouter(const QString& Cle, const QString& Valeur);
    // The amount written by CurrToStr.
    void Ajouter(const QString& Cle, Currency Valeur);
    void Modifier(const QString& Cle, const QString& Valeur) { Ajouter(Cle, Valeur); }
    void Modifier(const QString& Cle, Currency Valeur) { Ajouter(Cle, Valeur); }
    void Supprimer(const QString& Cle);
    void SupprimerTout() { FLignes.clear(); }
    // Empty when the key is absent.
    QString ValeurCle(const QString& Cle) const;
    // 0 when the value is empty, absent or not numeric.
    Currency ValeurCleCurrency(const QString& Cle) const;
    bool CleExiste(const QString& Cle) const { return IndexCle(Cle) >= 0; }
    const QStringList& Lignes() const { return FLignes; }

private:
    qsizetype IndexCle(const QString& Cle) const;

    QStringList FLignes;
};
