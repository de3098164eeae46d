/*
 * The report designer's plug-in library: what a library named on the
 * designer's command line ("/DLL:path", the switch in any case) must export
 * and how the designer calls it. Plain C, for library writers; the designer
 * never includes anything of the library.
 *
 * Every one of the thirteen functions below must be exported under exactly
 * its name: a library missing any of them is refused (one line in the
 * program's log) and the designer runs without it. A path that cannot be
 * loaded is ignored without a message.
 *
 * Calling convention: the platform's C convention (VEQ_APPEL), the same for
 * all thirteen; the caller clears the arguments. Every call comes from the
 * designer's user-interface thread.
 *
 * Texts are short strings as the template file holds them: byte 0 is the
 * length, bytes 1 .. length the characters in code page 1252 (no
 * terminating zero). Every text travels as a pointer and its capacity, the
 * largest length the library may write; the buffer then has capacity + 1
 * bytes. A text passed as "const" is read only.
 *
 * Ownership: every buffer belongs to the designer and lives for the call
 * only; the library must not keep a pointer to it, free it, or write past
 * byte capacity. A length byte above the capacity is read as the capacity.
 * The library owns nothing the designer gives it.
 *
 * Capacities: the template's name and author 64, its comments 255, a
 * dynamic field's code 128, the other buffers 255. What a wizard writes is
 * taken back only when it returns non-zero; what a notification leaves in
 * the template's name, author, comments or a field's code stays there.
 */
#ifndef VEQ_PLUGIN_H
#define VEQ_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VEQ_APPEL __cdecl
#define VEQ_EXPORT __declspec(dllexport)
#else
#define VEQ_APPEL
#define VEQ_EXPORT __attribute__((visibility("default")))
#endif

/* One byte; non-zero accepts. */
typedef unsigned char VeqBooleen;
/* A short string: length byte, then the characters. */
typedef unsigned char VeqTexte;

enum
{
    VEQ_CAPACITE_NOM = 64,
    VEQ_CAPACITE_CODE = 128,
    VEQ_CAPACITE_TEXTE = 255
};

/* Once, after the library is loaded and its names resolved. */
VEQ_EXPORT void VEQ_APPEL InitialiserDLL(void);
/* Once, at the program's end, before the library is unloaded. */
VEQ_EXPORT void VEQ_APPEL TerminerDLL(void);

/* The wizard of a dynamic calculation field. Non-zero: the merge field
   (64 characters kept), the answer field and the key are taken back. */
VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantCalculDyna(const VeqTexte* NomFichier, VeqTexte* ChampDeFusion,
                                                    int32_t CapaciteChampDeFusion, VeqTexte* ChampDeReponse,
                                                    int32_t CapaciteChampDeReponse, VeqTexte* CleDeFusion,
                                                    int32_t CapaciteCleDeFusion);
/* The wizard of a data field on a page-background template. *TailleChamp
   holds the field's size (0 .. 255); a size above 255 refuses the whole
   answer. */
VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantRubrique(const VeqTexte* NomFichier, VeqTexte* ChampDeFusion,
                                                  int32_t CapaciteChampDeFusion, VeqTexte* CleDeFusion,
                                                  int32_t CapaciteCleDeFusion, int32_t* TailleChamp);
/* The wizard of a data field on a band-report template. */
VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantChamp(VeqTexte* ChampDeFusion, int32_t CapaciteChampDeFusion);
/* The wizard of a dynamic field: its code. */
VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantDyna(const VeqTexte* NomFichier, VeqTexte* Code, int32_t CapaciteCode);
/* The template's information sheet; the password in clear. */
VEQ_EXPORT VeqBooleen VEQ_APPEL AssistantEtat(const VeqTexte* NomFichier, VeqTexte* NomEtat, int32_t CapaciteNomEtat,
                                              VeqTexte* Auteur, int32_t CapaciteAuteur, VeqTexte* Commentaires,
                                              int32_t CapaciteCommentaires, VeqTexte* MotDePasse,
                                              int32_t CapaciteMotDePasse, VeqBooleen* UtiliserMotDePasse);

/* After a template was opened (its password accepted) and after it was
   saved. The two last texts are empty. */
VEQ_EXPORT void VEQ_APPEL ApresChargement(const VeqTexte* NomFichier, VeqTexte* NomEtat, int32_t CapaciteNomEtat,
                                          VeqTexte* Auteur, int32_t CapaciteAuteur, VeqTexte* Commentaires,
                                          int32_t CapaciteCommentaires, VeqTexte* Reserve1, int32_t CapaciteReserve1,
                                          VeqTexte* Reserve2, int32_t CapaciteReserve2);
VEQ_EXPORT void VEQ_APPEL ApresSauvegarde(const VeqTexte* NomFichier, VeqTexte* NomEtat, int32_t CapaciteNomEtat,
                                          VeqTexte* Auteur, int32_t CapaciteAuteur, VeqTexte* Commentaires,
                                          int32_t CapaciteCommentaires, VeqTexte* Reserve1, int32_t CapaciteReserve1,
                                          VeqTexte* Reserve2, int32_t CapaciteReserve2);

/* The library's own commands of the text pop-up menu, asked once per
   designer window: "Caption:Key;Caption:Key..." (keys F3 to F9, F11, F12;
   no key, or any other, gives none; an entry without ':' is all caption). */
VEQ_EXPORT void VEQ_APPEL ListeMenusAssChampDyn(VeqTexte* Liste, int32_t CapaciteListe);
/* One of those commands chosen (Index from 0) on a selected dynamic field. */
VEQ_EXPORT void VEQ_APPEL AppelerMenuAssChampDyn(int32_t Index, const VeqTexte* NomFichier, VeqTexte* Commentaires,
                                                 int32_t CapaciteCommentaires, VeqTexte* Code, int32_t CapaciteCode);
/* A copy of a dynamic field about to be test-printed: the code it prints
   with. */
VEQ_EXPORT void VEQ_APPEL AvantImprimerChampDyn(const VeqTexte* NomFichier, VeqTexte* Commentaires,
                                                int32_t CapaciteCommentaires, VeqTexte* Code, int32_t CapaciteCode);
/* A dynamic field about to be deleted. */
VEQ_EXPORT void VEQ_APPEL AvantSupprimerChampDyn(const VeqTexte* NomFichier, VeqTexte* Commentaires,
                                                 int32_t CapaciteCommentaires, VeqTexte* Code, int32_t CapaciteCode);

#ifdef __cplusplus
}
#endif

#endif /* VEQ_PLUGIN_H */
