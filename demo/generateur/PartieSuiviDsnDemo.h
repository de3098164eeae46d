#pragma once
// The DSN grid of the first client file's view, as a firm meets it, added
// after the DSN and document-store parts (whose bases and filed documents
// it completes):
// - the open period holds a row in every state (10 to 120) over every
//   nature the grid filters (end of contract, work stoppage and return,
//   single end of contract, bootstrap), some seen and some not, with the
//   controller's comments; three bootstrap rows in states 30, 40 and 50, so
//   that "Générer les DSN ADV" shows;
// - the closed months keep what a real file keeps: accepted rows of each
//   nature, a refused end-of-contract DSN replaced by a later one;
// - each work-stoppage and return row names an event of its own, with its
//   last worked day and its end;
// - the head establishment reports its payments in the DSN;
// - the generated DSN of the open period waiting for its deposit has two
//   filed files, under document ids 9 and 10 (the newer one last), and the
//   portal's receipt. When the store already uses ids 9 and 10, those two
//   documents take the next free ids.
// The progress counters of the file's DSN are counted again, and each new
// row's DSN gets its declaration in the file's DSN base.

#include "demo/generateur/GenerateurDemo.h"

class TPartieSuiviDsnDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("suivi-dsn"); }
    void Generer(TContexteDemo& Contexte) override;

    // The documents of the DSN waiting for its deposit, older first.
    static constexpr int DocumentAncien = 9;
    static constexpr int DocumentRecent = 10;
};
