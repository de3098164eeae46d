#pragma once
// The stand-in component's services beyond the directory, each declared in
// the component by its own function (ComposantAnnuaire::Creer calls them).

class TComposantNet;

// Progress tracking: families, codes and values of a client file, queued
// and written by Applique in one transaction.
void DeclarerAvancement(TComposantNet& Composant);
// SQL maintenance of the client files' payroll bases: test, drop, dump and
// load.
void DeclarerOutilsSql(TComposantNet& Composant);
// The document store: each firm's classification plan, documents per client
// file with their criteria, their files in the store folder.
void DeclarerGed(TComposantNet& Composant);
