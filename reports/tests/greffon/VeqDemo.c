/*
 * A plug-in library for the designer's tests: each call is appended to the
 * file named by VEQDEMO_JOURNAL as one line "Name arg|arg|..." (texts as
 * their bytes, then their capacity), and answers as the test sets:
 *   VEQDEMO_REPONSE  "0" refuses the wizards (default: accepted);
 *   VEQDEMO_TEXTE    written into every text a wizard may change;
 *   VEQDEMO_TAILLE   the field size AssistantRubrique gives back;
 *   VEQDEMO_MENUS    the pop-up commands ListeMenusAssChampDyn gives;
 *   VEQDEMO_CODE     the code AvantImprimerChampDyn leaves.
 * Built without TerminerDLL (VEQDEMO_INCOMPLET) it is a library the
 * designer must refuse.
 */
#include "reports/designer/VeqPlugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Opened for appending at each call and closed by JOURNAL_FIN, so lines from successive calls add
   up and a test can read the file between two calls. The result is NULL when the variable is unset
   or the file cannot be opened; callers then skip the writing but still give their answers. */
static FILE* Journal(void)
{
    const char* chemin = getenv("VEQDEMO_JOURNAL");
    return chemin ? fopen(chemin, "a") : NULL;
}

/* The first element holds the length and the characters follow, with no terminator to rely on;
   hence fwrite with a count rather than fputs. A length of 0 writes nothing. */
static void Texte(FILE* f, const VeqTexte* t)
{
    fwrite(t + 1, 1, t[0], f);
}

/* The capacity follows the text after a slash: "abc" in a buffer of 255 is written as abc/255. */
static void TexteCap(FILE* f, const VeqTexte* t, int32_t capacite)
{
    Texte(f, t);
    fprintf(f, "/%d", (int)capacite);
}

/* Stores a C string in the length-first form. The length is cut to the capacity before it is
   stored, so the count and the copied bytes agree: "abcde" with a capacity of 3 stores 3, then
   abc. The capacity counts the characters alone, so the buffer needs one more element for the
   length. */
static void Ecrire(VeqTexte* t, int32_t capacite, const char* valeur)
{
    size_t n = strlen(valeur);
    if (n > (size_t)capacite)
        n = (size_t)capacite;
    t[0] = (VeqTexte)n;
    memcpy(t + 1, valeur, n);
}

/* Only the exact text "0" refuses. An unset variable, an empty one or any other value accepts. */
static VeqBooleen Reponse(void)
{
    const char* r = getenv("VEQDEMO_REPONSE");
    return (VeqBooleen)!(r && strcmp(r, "0") == 0);
}

/* An unset variable leaves the text as the caller passed it, whereas a variable set to nothing
   empties it. */
static void Changer(VeqTexte* t, int32_t capacite)
{
    const char* v = getenv("VEQDEMO_TEXTE");
    if (v)
        Ecrire(t, capacite, v);
}

/* Declares f in the body of the calling function, where JOURNAL_FIN and SEP look for it. It
   therefore comes once per function, ahead of them, and cannot be wrapped in a block of its own.
   The name passed carries a trailing space when arguments follow. */
#define JOURNAL_DEBUT(nom)                                                                                             \
    FILE* f = Journal();                                                                                               \
    if (f)                                                                                                             \
        fputs(nom, f);
/* Ends the line and closes the file, which flushes it. f must not be used after this point. */
#define JOURNAL_FIN                                                                                                    \
    if (f) {                                                                                                           \
        fputc('\n', f);                                                                                                \
        fclose(f);                                                                                                     \
    }
/* A complete statement, semicolon included: the call written after it on the same line is not
   covered by its test. That call relies on the enclosing if (f) block. */
#define SEP                                                                                                            \
    if (f)                                                                                                             \
        fputc('|', f);

/* Takes no argument, so the line is the bare name without a trailing space. */
VEQ_EXPORT void VEQ_APPEL InitialiserDLL(void)
{
    JOURNAL_DEBUT("InitialiserDLL")
    JOURNAL_FIN
}

#ifndef VEQDEMO_INCOMPLET
VEQ_EXPORT void VEQ_APPEL TerminerDLL(void)
{
    JOURNAL_DEBUT("TerminerDLL")
    JOURNAL_FIN
}
#endif

/* The pattern the wizards share: write down what was received, close the line, change the text,
   then answer. Of the three texts that could be written, ChampDeFusion alone is changed; the
   others come back as they were. A line reads: AssistantCalculDyna file|a/255|b/255|c/255. */
VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantCalculDyna(const VeqTexte* NomFichier, VeqTexte* ChampDeFusion,
                                                    int32_t CapaciteChampDeFusion, VeqTexte* ChampDeReponse,
                                                    int32_t CapaciteChampDeReponse, VeqTexte* CleDeFusion,
                                                    int32_t CapaciteCleDeFusion)
{
    JOURNAL_DEBUT("AssistantCalculDyna ")
    if (f) {
        Texte(f, NomFichier);
        SEP TexteCap(f, ChampDeFusion, CapaciteChampDeFusion);
        SEP TexteCap(f, ChampDeReponse, CapaciteChampDeReponse);
        SEP TexteCap(f, CleDeFusion, CapaciteCleDeFusion);
    }
    /* Closed before the change below, so the journal shows the text as the designer sent it, not
       as it goes back. */
    JOURNAL_FIN
    Changer(ChampDeFusion, CapaciteChampDeFusion);
    return Reponse();
}

VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantRubrique(const VeqTexte* NomFichier, VeqTexte* ChampDeFusion,
                                                  int32_t CapaciteChampDeFusion, VeqTexte* CleDeFusion,
                                                  int32_t CapaciteCleDeFusion, int32_t* TailleChamp)
{
    JOURNAL_DEBUT("AssistantRubrique ")
    if (f) {
        Texte(f, NomFichier);
        SEP TexteCap(f, ChampDeFusion, CapaciteChampDeFusion);
        SEP TexteCap(f, CleDeFusion, CapaciteCleDeFusion);
        /* The size on entry, read before it is replaced below. TailleChamp must point to a valid
           integer. */
        SEP fprintf(f, "%d", (int)*TailleChamp);
    }
    JOURNAL_FIN
    Changer(ChampDeFusion, CapaciteChampDeFusion);
    /* Without the variable the caller's size stands. The size is set whatever the answer, so a
       test can check what a refusal does with changed values. Text that is not a number gives 0,
       as atoi does. */
    if (getenv("VEQDEMO_TAILLE"))
        *TailleChamp = atoi(getenv("VEQDEMO_TAILLE"));
    return Reponse();
}

/* Receives no file name, so its line starts directly with the field and its capacity. */
VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantChamp(VeqTexte* ChampDeFusion, int32_t CapaciteChampDeFusion)
{
    JOURNAL_DEBUT("AssistantChamp ")
    if (f)
        TexteCap(f, ChampDeFusion, CapaciteChampDeFusion);
    JOURNAL_FIN
    Changer(ChampDeFusion, CapaciteChampDeFusion);
    return Reponse();
}

/* The code goes through the same VEQDEMO_TEXTE as the fields of the other wizards, cut to
   CapaciteCode. */
VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantDyna(const VeqTexte* NomFichier, VeqTexte* Code, int32_t CapaciteCode)
{
    JOURNAL_DEBUT("AssistantDyna ")
    if (f) {
        Texte(f, NomFichier);
        SEP TexteCap(f, Code, CapaciteCode);
    }
    JOURNAL_FIN
    Changer(Code, CapaciteCode);
    return Reponse();
}

/* Four texts can be written but NomEtat alone is changed. UtiliserMotDePasse is journalled as a
   number at the end of the line and left as it was. */
VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantEtat(const VeqTexte* NomFichier, VeqTexte* NomEtat, int32_t CapaciteNomEtat,
                                              VeqTexte* Auteur, int32_t CapaciteAuteur, VeqTexte* Commentaires,
                                              int32_t CapaciteCommentaires, VeqTexte* MotDePasse,
                                              int32_t CapaciteMotDePasse, VeqBooleen* UtiliserMotDePasse)
{
    JOURNAL_DEBUT("AssistantEtat ")
    if (f) {
        Texte(f, NomFichier);
        SEP TexteCap(f, NomEtat, CapaciteNomEtat);
        SEP TexteCap(f, Auteur, CapaciteAuteur);
        SEP TexteCap(f, Commentaires, CapaciteCommentaires);
        SEP TexteCap(f, MotDePasse, CapaciteMotDePasse);
        SEP fprintf(f, "%d", (int)*UtiliserMotDePasse);
    }
    JOURNAL_FIN
    Changer(NomEtat, CapaciteNomEtat);
    return Reponse();
}

/* Shared body of the two notifications, which have the same arguments and differ only by the name
   written. Nom must end with a space, since the file name follows it directly. Nothing is changed
   and nothing is answered, even when VEQDEMO_TEXTE is set. */
static void Notification(const char* Nom, const VeqTexte* NomFichier, VeqTexte* NomEtat, int32_t CapaciteNomEtat,
                         VeqTexte* Auteur, int32_t CapaciteAuteur, VeqTexte* Commentaires,
                         int32_t CapaciteCommentaires, VeqTexte* Reserve1, int32_t CapaciteReserve1,
                         VeqTexte* Reserve2, int32_t CapaciteReserve2)
{
    JOURNAL_DEBUT(Nom)
    if (f) {
        Texte(f, NomFichier);
        SEP TexteCap(f, NomEtat, CapaciteNomEtat);
        SEP TexteCap(f, Auteur, CapaciteAuteur);
        SEP TexteCap(f, Commentaires, CapaciteCommentaires);
        SEP TexteCap(f, Reserve1, CapaciteReserve1);
        SEP TexteCap(f, Reserve2, CapaciteReserve2);
    }
    JOURNAL_FIN
}

VEQ_EXPORT void VEQ_APPEL ApresChargement(const VeqTexte* NomFichier, VeqTexte* NomEtat, int32_t CapaciteNomEtat,
                                          VeqTexte* Auteur, int32_t CapaciteAuteur, VeqTexte* Commentaires,
                                          int32_t CapaciteCommentaires, VeqTexte* Reserve1, int32_t CapaciteReserve1,
                                          VeqTexte* Reserve2, int32_t CapaciteReserve2)
{
    Notification("ApresChargement ", NomFichier, NomEtat, CapaciteNomEtat, Auteur, CapaciteAuteur, Commentaires,
                 CapaciteCommentaires, Reserve1, CapaciteReserve1, Reserve2, CapaciteReserve2);
}

VEQ_EXPORT void VEQ_APPEL ApresSauvegarde(const VeqTexte* NomFichier, VeqTexte* NomEtat, int32_t CapaciteNomEtat,
                                          VeqTexte* Auteur, int32_t CapaciteAuteur, VeqTexte* Commentaires,
                                          int32_t CapaciteCommentaires, VeqTexte* Reserve1, int32_t CapaciteReserve1,
                                          VeqTexte* Reserve2, int32_t CapaciteReserve2)
{
    Notification("ApresSauvegarde ", NomFichier, NomEtat, CapaciteNomEtat, Auteur, CapaciteAuteur, Commentaires,
                 CapaciteCommentaires, Reserve1, CapaciteReserve1, Reserve2, CapaciteReserve2);
}

/* Liste is for output alone: its content on entry is not journalled, only its capacity. It is
   written in every case, so that without VEQDEMO_MENUS the caller reads an empty list rather than
   whatever its buffer held. */
VEQ_EXPORT void VEQ_APPEL ListeMenusAssChampDyn(VeqTexte* Liste, int32_t CapaciteListe)
{
    JOURNAL_DEBUT("ListeMenusAssChampDyn ")
    if (f)
        fprintf(f, "%d", (int)CapaciteListe);
    JOURNAL_FIN
    Ecrire(Liste, CapaciteListe, getenv("VEQDEMO_MENUS") ? getenv("VEQDEMO_MENUS") : "");
}

/* Index comes first in the line, as received, which lets a test check the numbering of the
   commands. Both texts are left unchanged. */
VEQ_EXPORT void VEQ_APPEL AppelerMenuAssChampDyn(int32_t Index, const VeqTexte* NomFichier, VeqTexte* Commentaires,
                                                 int32_t CapaciteCommentaires, VeqTexte* Code, int32_t CapaciteCode)
{
    JOURNAL_DEBUT("AppelerMenuAssChampDyn ")
    if (f) {
        fprintf(f, "%d", (int)Index);
        SEP Texte(f, NomFichier);
        SEP TexteCap(f, Commentaires, CapaciteCommentaires);
        SEP TexteCap(f, Code, CapaciteCode);
    }
    JOURNAL_FIN
}

/* The journal keeps the code as it was before the replacement. The new code has its own variable,
   so a test can set it apart from the text given to the wizards; when it is unset the code is left
   alone. */
VEQ_EXPORT void VEQ_APPEL AvantImprimerChampDyn(const VeqTexte* NomFichier, VeqTexte* Commentaires,
                                                int32_t CapaciteCommentaires, VeqTexte* Code, int32_t CapaciteCode)
{
    JOURNAL_DEBUT("AvantImprimerChampDyn ")
    if (f) {
        Texte(f, NomFichier);
        SEP TexteCap(f, Commentaires, CapaciteCommentaires);
        SEP TexteCap(f, Code, CapaciteCode);
    }
    JOURNAL_FIN
    if (getenv("VEQDEMO_CODE"))
        Ecrire(Code, CapaciteCode, getenv("VEQDEMO_CODE"));
}

/* Journals its arguments and changes nothing; being void, it has no way to refuse the deletion. */
VEQ_EXPORT void VEQ_APPEL AvantSupprimerChampDyn(const VeqTexte* NomFichier, VeqTexte* Commentaires,
                                                 int32_t CapaciteCommentaires, VeqTexte* Code, int32_t CapaciteCode)
{
    JOURNAL_DEBUT("AvantSupprimerChampDyn ")
    if (f) {
        Texte(f, NomFichier);
        SEP TexteCap(f, Commentaires, CapaciteCommentaires);
        SEP TexteCap(f, Code, CapaciteCode);
    }
    JOURNAL_FIN
}
