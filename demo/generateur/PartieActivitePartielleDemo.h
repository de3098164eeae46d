#pragma once
// Partial-activity data of the demo, run after the groupings part: on
// DOS001's payslips of one month (March 2024 when the demo has it, else its
// middle month) lines of rubric 5030 (the working-time arrangement code in
// amount 7) and 5031 (the hourly rate in amount 2), with the arrangement codes
// 0 to 6 in turn and, for every other contract, the two rubrics crossed;
// variable 33 as monthly or weekly durations on two agreement codes given to
// the contracts; the public schemes of the category table; and one employee
// with the placeholder NIR "2999999999999".

#include "demo/generateur/GenerateurDemo.h"

#include <array>

class TPartieActivitePartielleDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("activite_partielle"); }
    void Generer(TContexteDemo& Contexte) override;

    // The month the part writes: "202403" when the demo has it, else the
    // middle one.
    static QString Mois(const std::vector<QString>& Periodes);
    // The arrangement code of the i-th contract of that month (CTT_ID order).
    static int CodeAmenagement(int I) { return Codes[static_cast<std::size_t>(I) % Codes.size()]; }
    // The i-th contract's arrangement is on rubric 5031 (rate on 5030).
    static bool Croise(int I) { return I % 2 == 1; }
    static inline const std::array<int, 7> Codes{1, 4, 0, 2, 6, 3, 5};
    static inline const QString PlaceholderNir = QStringLiteral("2999999999999");
    static inline const QString ConvHebdo = QStringLiteral("AP_HEBDO");
    static inline const QString ConvMens = QStringLiteral("AP_MENS");
};
