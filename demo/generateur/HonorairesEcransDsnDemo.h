#pragma once
// What the fees frame and the navigation from a control result find on
// DOS001's open monthly declaration, added with the window's other demo
// rows: control results on the blocks whose field the navigation reaches
// (the fees and their beneficiary, the payment's lists, the contract's
// sub-blocks and service line, an organism's contract link, the excluded
// contract), one without target (left alone by a double click) and one on
// a block no frame shows (marked seen, going nowhere); and in an earlier
// declaration of the file a beneficiary the open one lacks, which the fees
// frame's inclusion offers, and one whose key differs from the open one's
// only by case and blanks, which it does not.

#include <QString>

class TAccesDonneesDsn;
class TQELConnexionMySQL;
struct TOptionsDemo;

class THonorairesEcransDsnDemo
{
public:
    THonorairesEcransDsnDemo() = delete;

    // Inside the caller's transaction of the DSN base; Ancienne: the file's
    // earlier monthly declaration (0: none, no beneficiary added).
    static void Completer(TAccesDonneesDsn& Acces, qint64 Dsn, qint64 Ancienne);

    // Brings an earlier demo to these rows: every DSN base's fees of the
    // types no fees grid shows ("01", "03") become remunerations and
    // benefits in kind, each beneficiary with them gets its allowance and
    // its second remuneration, and DOS001's declaration of the window's rows
    // gets these results and beneficiaries when it lacks them. The rows
    // written or added.
    static int MettreAJour(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options);

    // The result that tells they are there, and the two beneficiaries'
    // names.
    static QString SegmentTemoin();
    static QString NomBeneficiaireAncien();
    static QString NomBeneficiaireCasse();
};
