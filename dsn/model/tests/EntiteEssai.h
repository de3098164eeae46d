/*
 * Provides an entity whose property table lets the tests reach the setter rule kind by kind. The
 * table feeds the accessors and the descriptor that the tests walk, while the class adds direct
 * views of stored text that the date getters would otherwise convert.
 */
#pragma once
// A test entity with one property of every kind, one written straight and
// one read-only, expanded by the same machinery as the model's classes.

#include "dsn/model/entites/EntitesQelPaie.h"

// Vert must stay at 1: the walk over the descriptors writes 1 to an enumeration and expects to
// read it back.
enum class TCouleurEssai : quint8
{
    Rouge,
    Vert,
    Bleu
};

// Regle rows mark the entity when the value written differs from the one held; the Direct row,
// Libre, stores without marking. Calcule is Lecture, so the filling walk skips it while the
// comparison still reads it.
#define QEL_PROPRIETES_TEntiteEssai(P)                                                                                 \
    P(TEntiteEssai, Texte, Texte, LectureEcriture, "S21.G00.30.001", Regle)                                            \
    P(TEntiteEssai, Secret, TexteSecret, LectureEcriture, "", Regle)                                                   \
    P(TEntiteEssai, Entier, Entier, LectureEcriture, "", Regle)                                                        \
    P(TEntiteEssai, Grand, Int64, LectureEcriture, "", Regle)                                                          \
    P(TEntiteEssai, Reel, Double, LectureEcriture, "", Regle)                                                          \
    P(TEntiteEssai, Drapeau, Booleen, LectureEcriture, "", Regle)                                                      \
    P(TEntiteEssai, Jour, DateDsnJour, LectureEcriture, "", Regle)                                                     \
    P(TEntiteEssai, Mois, DateDsnMois, LectureEcriture, "", Regle)                                                     \
    P(TEntiteEssai, Horodatage, DateDsnHeure, LectureEcriture, "", Regle)                                              \
    P(TEntiteEssai, Instant, DateTime, LectureEcriture, "", Regle)                                                     \
    P(TEntiteEssai, Saisi, DoubleNullable, LectureEcriture, "", Regle)                                                 \
    P(TEntiteEssai, Nature, Caractere, LectureEcriture, "", Regle)                                                     \
    P(TEntiteEssai, Couleur, Enum(TCouleurEssai), LectureEcriture, "", Regle)                                          \
    P(TEntiteEssai, Libre, Texte, LectureEcriture, "", Direct)                                                         \
    P(TEntiteEssai, Calcule, Double, Lecture, "", Regle)

class TEntiteEssai : public TEntiteQelPaie
{
    QEL_ENTITE(TEntiteEssai)
    // The stored text of a date, as the setter left it.
    QString TexteJour() const { return FJour; }
    // Lets a test see that 14:05:09.700 is held as 20250131140509, with the milliseconds dropped.
    QString TexteHorodatage() const { return FHorodatage; }
    void ForcerTexteJour(const QString& Texte) { FJour = Texte; }
    void ForcerTexteNature(const QString& Texte) { FNature = Texte; }
};
