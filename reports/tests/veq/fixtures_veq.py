#!/usr/bin/env python3
"""Band-report template fixtures (".veq"), written from the file format's
tables alone with the standard library: every record type of version 13,
the older layouts of versions 4 to 12, and damaged or refused files.

Usage: fixtures_veq.py FOLDER
       fixtures_veq.py --journal FILE ALIAS TABLE   (the benchmark's journal)
       fixtures_veq.py --grand FILE N               (a page of N components)
       fixtures_veq.py --assistants FILE            (every component class)

Writes the files into FOLDER and FOLDER/manifeste.json: one entry a file,
{"fichier", "v13", "attendu": {"version", "header", "records": [{"type",
"offset", "fields"}]}} for a file that reads, {"fichier", "erreur"} for one
that is refused ("mauvais-format", "endommage" or "entree-sortie"). Records
of older versions are expected as the current layout they convert to;
"offset" is where the record's type byte stands in the file.
"""
import json
import os
import struct
import sys

TYPES = ["teIndefini", "teLabel", "teShape", "teImage", "teXLabel", "teBande",
         "teRubrique", "teRupture", "teCalcul", "teChart", "teSysteme",
         "teLabelCourt", "teCalculDyna", "teDyna", "teCommentaire",
         "teLigneDer", "teBouton", "teOle"]
ANCRES = (["esAucun", "esFDP", "esTitre"] + ["esTitre%d" % i for i in range(1, 6)]
          + ["esTexte%d" % i for i in range(1, 6)] + ["esNombre%d" % i for i in range(1, 6)]
          + ["esForme%d" % i for i in range(1, 6)] + ["esCommentaire"])
FIGURES = ["cstRectangle", "cstRoundRect", "cstEllipse", "cstVGLigne", "cstVDLigne",
           "cstHHLigne", "cstHBLigne", "cstGDLigne", "cstDGLigne", "cstHGArc",
           "cstHDArc", "cstBDArc", "cstBGArc", "cstPoints"]
BANDES = ["tbFDP", "tbHautDePage", "tbDetail", "tbBasDePage", "tbDebutRupture",
          "tbFinRupture", "tbComplementaire", "tbEnfant"]
FORMATS = ["tcAlphaNum", "tcNumerique", "tcMonnetaire", "tcPourcentage",
           "tcMonnetaireSansZeroEtCts", "tcMonnetaireSansZero", "tc4Decimales",
           "tcMonnetaireSansCts", "tcMonnetaireCpt", "tcMonnetaireSansZeroEtCtsCpt",
           "tcMonnetaireSansZeroCpt", "tcMonnetaireSansCtsCpt", "tcPersonnalise",
           "tcDate1", "tcDate2", "tc4DecimalesSansZeros", "tc3DecimalesSansZeros",
           "tc5Decimales"]
NIVEAUX = ["ntDispo", "ntInter", "ntModif"]
CALCULS = ["tcAucun", "tcSomme", "tcDifference"]
ALIGNEMENTS = ["taLeftJustify", "taRightJustify", "taCenter"]
BROSSES = ["bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
           "bsBDiagonal", "bsCross", "bsDiagCross"]
STYLES = ["fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"]


class Remplissage:
    """Non-zero bytes for what a writer leaves after a short string's text."""

    def __init__(self):
        self.n = 0

    def octets(self, taille):
        r = bytearray()
        for _ in range(taille):
            self.n += 1
            r.append(1 + (self.n * 37) % 254)
        return bytes(r)


R = Remplissage()


def ansi(texte):
    return texte.encode("cp1252")


def court(texte, capacite=255, reste=True):
    b = ansi(texte)
    assert len(b) <= capacite
    fin = R.octets(capacite - len(b)) if reste else bytes(capacite - len(b))
    return bytes([len(b)]) + b + fin


def entier(v):
    return struct.pack("<i", v)


def octet(v):
    return bytes([v])


def rect(r):
    return struct.pack("<4i", *r)


def fonte(style, nom, taille, couleur):
    octets = octet(sum(1 << i for i, s in enumerate(STYLES) if s in style)) + court(nom, 32) \
        + entier(taille) + entier(couleur)
    assert len(octets) == 42
    return octets, {"_Style": list(style), "_Name": nom, "_Size": taille, "_Color": couleur}


def formule(texte):
    b = texte.upper().encode("latin-1")
    assert len(b) <= 512
    return b + bytes(512 - len(b)), texte.upper()


# ---- record builders: (bytes, expected fields) ---------------------------

def partie_label(n, caption):
    f, fj = fonte(["fsBold", "fsItalic"], "Times New Roman", 8 + n, 0x000080)
    b = rect([10 * n, 5, 10 * n + 100, 25]) + court(caption) + octet(1) + octet(0) + entier(0xFFFFFF) + f
    assert len(b) == 320
    return b, {"_BoundsRect": [10 * n, 5, 10 * n + 100, 25], "_Caption": caption, "_Transparent": True,
               "_AutoSize": False, "_Color": 0xFFFFFF, "_Fonte": fj}


def label(n, caption="Libellé é€ n°%d"):
    caption = caption % n if "%d" in caption else caption
    b, c = partie_label(n, caption)
    b += octet(2) + octet(4)
    c.update({"_Alignment": "taCenter", "_AncreStyle": "esTitre2"})
    return "teLabel", b, c


def xlabel(n):
    b, c = partie_label(n, "Angle %d" % n)
    b += entier(-45) + octet(23)
    c.update({"_Angle": -45, "_AncreStyle": "esCommentaire"})
    return "teXLabel", b, c


def partie_dyna(n, code, fmt, ancien=False, perso="#,##0.00"):
    b, c = partie_label(n, "[" + code + "]")
    b += octet(1) + octet(0)
    c.update({"_Alignment": "taRightJustify", "_AncreStyle": "esAucun"})
    b += court(code, 128) + octet(fmt)
    if ancien:
        b += octet(1)  # entry role right after the format
        c.update({"_Code": code, "_FormatPerso": "", "_NiveauTab": "ntInter"})
    else:
        b += court(perso, 32) + octet(2)
        c.update({"_Code": code, "_FormatPerso": perso, "_NiveauTab": "ntModif"})
    return b, c


def dyna(n, type_="teDyna", fmt=13, ancien=False, attendu=None):
    b, c = partie_dyna(n, "CODE_%d" % n, fmt, ancien)
    c["_TypeChamp"] = FORMATS[fmt if attendu is None else attendu]
    return type_, b, c


def rubrique(n, fmt=2, ancien=False, attendu=None):
    b, c = partie_dyna(n, "NOM_SAL", fmt, ancien)
    b += octet(40)
    c.update({"_TailleChamp": 40, "_TypeChamp": FORMATS[fmt if attendu is None else attendu]})
    return "teRubrique", b, c


def calcul(n, texte="[A] + [b] * 2", fmt=1, ancien=False, attendu=None, dyna_=False):
    b, c = partie_dyna(n, "CALC_%d" % n, fmt, ancien)
    fb, fj = formule(texte)
    b += octet(1) + fb
    c.update({"_TypeCalcul": "tcSomme", "_Formule": fj, "_TypeChamp": FORMATS[fmt if attendu is None else attendu]})
    if dyna_:
        b += court("CHAMP_FUSION", 64)
        c["_ChampFusion"] = "CHAMP_FUSION"
        return "teCalculDyna", b, c
    return "teCalcul", b, c


def court64(texte):
    return court(texte, 64)


def partie_shape(n, figure=2):
    b = rect([n, n, n + 50, n + 30]) + octet(4) + entier(2) + entier(0x00FF00) + octet(figure) \
        + entier(0x0000FF) + octet(18)
    assert len(b) == 31
    return b, {"_BoundsRect": [n, n, n + 50, n + 30], "_BrushStyle": "bsFDiagonal", "_Contour": 2,
               "_Color": 0x00FF00, "_Figure": FIGURES[figure], "_PenColor": 0x0000FF, "_AncreStyle": "esForme1"}


def shape(n, type_="teShape"):
    b, c = partie_shape(n, 13 if type_ == "teShape" else 3)
    return type_, b, c


def commentaire(n, ancien=False):
    b, c = partie_shape(n)
    f, fj = fonte(["fsUnderline"], "Arial", 10, 0x123456)
    if ancien:
        b += octet(0x77) + f + b"\x77\x77" + court("C:\\Commentaires") + court("lettre é.cmt") + octet(1) + b"\x77" * 3
    else:
        b += f + court("C:\\Commentaires") + court("lettre é.cmt") + octet(1)
    c.update({"_Fonte": fj, "_Chemin": "C:\\Commentaires", "_Fichier": "lettre é.cmt",
              "_Alignment": "taRightJustify"})
    return "teCommentaire", b, c


def image(n, ancien=False):
    b = rect([0, 0, 64, 48]) + court("logo%d.png" % n)
    if ancien:
        b += octet(9)
        return "teImage", b, {"_BoundsRect": [0, 0, 64, 48], "_Fichier": "logo%d.png" % n,
                              "_AncreStyle": "esAucun", "_Transparence": True}
    b += octet(1) + octet(0)
    return "teImage", b, {"_BoundsRect": [0, 0, 64, 48], "_Fichier": "logo%d.png" % n,
                          "_AncreStyle": "esFDP", "_Transparence": False}


def ole(n):
    b = rect([1, 2, 300, 400]) + court("annexe%d.docx" % n) + octet(2) + octet(0xC3) + octet(1)
    return "teOle", b, {"_BoundsRect": [1, 2, 300, 400], "_Fichier": "annexe%d.docx" % n,
                        "_AncreStyle": "esTitre", "_AutoSize": True}


def partie_bande(haut, type_bande, ancien):
    b = rect([0, haut, 748, haut + 60]) + entier(0xC0C0C0) + octet(type_bande) + entier(7)
    c = {"_BoundsRect": [0, haut, 748, haut + 60], "_Color": 0xC0C0C0, "_TypeBande": BANDES[type_bande],
         "_CodeEnreg": 7}
    if ancien:
        c["_Nom"] = ""
    else:
        b += court("Bande %d" % haut, 64)
        c["_Nom"] = "Bande %d" % haut
    return b, c


def bande(haut, type_bande=2, ancien=False):
    b, c = partie_bande(haut, type_bande, ancien)
    return "teBande", b, c


def rupture(haut, ancien=False):
    b, c = partie_bande(haut, 4, ancien)
    b += octet(1) + octet(0) + court("CODE_ETAB", 128)
    c.update({"_NouvellePage": True, "_LectureAvance": False, "_ChampRupture": "CODE_ETAB"})
    return "teRupture", b, c


def chart():
    series = "\xff" + "Salaires;1;o;255;1;2;3" + "\xff" + "Charges;2;x;65280;4;5"
    b = rect([5, 5, 405, 305]) + entier(15) + entier(0xEEEEEE) + entier(0xDDDDDD) + court("Masse salariale") \
        + octet(5) + octet(1)
    sb = ansi(series)
    b += sb + bytes(4096 - len(sb))
    return "teChart", b, {"_BoundsRect": [5, 5, 405, 305], "_Pourcentage3D": 15, "_CouleurMur": 0xEEEEEE,
                          "_CouleurFond": 0xDDDDDD, "_Titre": "Masse salariale", "_AncreStyle": "esTitre3",
                          "_Legende": True, "_Series": series}


def label_court(n):
    f, fj = fonte([], "Courier New", 9, 0)
    b = rect([n, 0, n + 40, 12]) + court64("Court %d" % n) + octet(0) + octet(1) + entier(-16777201) + f \
        + octet(0) + octet(8)
    return "teLabelCourt", b, {"_BoundsRect": [n, 0, n + 40, 12], "_Caption": "Court %d" % n,
                               "_Transparent": False, "_AutoSize": True, "_Color": -16777201, "_Fonte": fj,
                               "_Alignment": "taLeftJustify", "_AncreStyle": "esTexte1"}


def bouton(n):
    b = rect([n, 0, n + 80, 24]) + court64("Valider") + court("OUVRIR;IMPRIMER") + octet(0)
    return "teBouton", b, {"_BoundsRect": [n, 0, n + 80, 24], "_Caption": "Valider",
                           "_Instructions": "OUVRIR;IMPRIMER", "_AncreStyle": "esAucun"}


TAILLES = {"teLabel": 322, "teShape": 31, "teImage": 274, "teXLabel": 325, "teBande": 90, "teRubrique": 487,
           "teRupture": 221, "teCalcul": 999, "teChart": 4382, "teSysteme": 486, "teLabelCourt": 131,
           "teCalculDyna": 1064, "teDyna": 486, "teCommentaire": 586, "teLigneDer": 31, "teBouton": 338,
           "teOle": 275}


# ---- headers -------------------------------------------------------------

def partie_entete(nom):
    b = octet(1) + octet(1) + court(nom, 64) + court("Service paie", 64) + court("\x15\x16", 64) \
        + court("Modèle de démonstration €") + court("PAIE") + court("SALARIES") + court("C:\\Com") \
        + court("courrier.cmt")
    assert len(b) == 1477
    return b, {"_TypeAcces": "taEnreg", "_UtiliserMDP": True, "_NomEtat": nom, "_Auteur": "Service paie",
               "_MDP": "****", "_Commentaires": "Modèle de démonstration €", "_Alias": "PAIE",
               "_Table": "SALARIES", "_CheminCom": "C:\\Com", "_FichierCom": "courrier.cmt"}


def entete(nom="État de test"):
    b, c = partie_entete(nom)
    b += bytes(42) + octet(1) + struct.pack("<H", 8)
    c.update({"_Filler": "00" * 42, "_Orientation": "poLandscape", "_TailleGrille": 8})
    return b, c


def ancien_entete(nom="Ancien état", grille=12):
    b, c = partie_entete(nom)
    b += b"\x5a" * 42 + entier(grille)
    assert len(b) == 1523
    c.update({"_Filler": "00" * 42, "_Orientation": "poPortrait", "_TailleGrille": grille})
    return b, c


# ---- files ---------------------------------------------------------------

MANIFESTE = []


def prefixe(version, longueur=3):
    return octet(longueur) + b"VEQ" + octet(version)


def fichier(dossier, nom, version, enregs, entete_=None, erreur=None, queue=b""):
    """Writes prefix, header and records (type name, bytes, expected fields)."""
    if entete_ is None:
        entete_ = ancien_entete() if version <= 4 else entete()
    donnees = bytearray(prefixe(version) + entete_[0])
    attendus = []
    for type_, octets, champs in enregs:
        if version == 13:
            assert len(octets) == TAILLES[type_], (type_, len(octets))
        attendus.append({"type": type_, "offset": len(donnees), "fields": champs})
        donnees += octet(TYPES.index(type_)) + octets
    donnees += queue
    with open(os.path.join(dossier, nom), "wb") as f:
        f.write(donnees)
    if erreur:
        MANIFESTE.append({"fichier": nom, "erreur": erreur})
    else:
        MANIFESTE.append({"fichier": nom, "v13": version == 13,
                          "attendu": {"version": version, "header": entete_[1], "records": attendus}})


def brut(dossier, nom, octets, erreur):
    with open(os.path.join(dossier, nom), "wb") as f:
        f.write(octets)
    MANIFESTE.append({"fichier": nom, "erreur": erreur})


# ---- a salary journal for the engine's benchmark ------------------------

def j_label(x, y, l, h, caption, taille=9, gras=False, align=0):
    f, _ = fonte(["fsBold"] if gras else [], "Arial", taille, 0)
    b = rect([x, y, x + l, y + h]) + court(caption, reste=False) + octet(1) + octet(0) + entier(0xFFFFFF) + f
    return "teLabel", b + octet(align) + octet(0), None


def j_dyna(type_, x, y, l, h, code, fmt, align=0, suite=b""):
    f, _ = fonte([], "Arial", 9, 0)
    b = rect([x, y, x + l, y + h]) + court("[" + code + "]", reste=False) + octet(1) + octet(0) \
        + entier(0xFFFFFF) + f + octet(align) + octet(0) + court(code, 128, reste=False) + octet(fmt) \
        + court("", 32, reste=False) + octet(0)
    return type_, b + suite, None


def j_rubrique(x, y, l, code, fmt=0, align=0):
    return j_dyna("teRubrique", x, y, l, 14, code, fmt, align, octet(0))


def j_somme(x, y, l, code):
    fb, _ = formule("[MONTANT]")
    return j_dyna("teCalcul", x, y, l, 14, code, 2, 1, octet(1) + fb)


def j_bande(y, h, type_bande, nom, couleur=0xFFFFFF, rupture=None):
    b = rect([0, y, 748, y + h]) + entier(couleur) + octet(type_bande) + entier(0) + court(nom, 64, reste=False)
    if rupture is None:
        return "teBande", b, None
    return "teRupture", b + octet(0) + octet(0) + court(rupture, 128, reste=False), None


def journal(chemin, alias, table):
    """A salary journal: a header with its title, "PAGE(G)" and the column
    titles, establishment and employee breaks with their sums, a detail
    line of code, label, base, rate and amount closed by a derived line at
    the foot of each page, and a footer with the page's sum."""
    e = []
    y = 0
    e += [j_bande(y, 90, 1, "Entete"), j_label(10, 10, 400, 24, "Journal des salaires", 14, True),
          j_label(560, 14, 60, 16, "Page"), j_dyna("teSysteme", 620, 14, 60, 16, "PAGE(G)", 0)]
    for x, titre in ((10, "Code"), (80, "Libellé"), (380, "Base"), (500, "Taux"), (620, "Montant")):
        e.append(j_label(x, 66, 100, 16, titre, 9, True))
    y += 90
    e += [j_bande(y, 24, 4, "Etablissement", 0xF0E0D0, "ETAB"), j_label(10, y + 4, 120, 16, "Etablissement", 9, True),
          j_rubrique(140, y + 4, 200, "ETAB")]
    y += 24
    e += [j_bande(y, 22, 4, "Salarie", 0xFFFFFF, "SAL"), j_label(20, y + 4, 80, 14, "Salarié", 9, True),
          j_rubrique(100, y + 4, 80, "SAL"), j_rubrique(190, y + 4, 250, "NOM")]
    y += 22
    e += [j_bande(y, 16, 2, "Detail"), j_rubrique(10, y + 1, 60, "CODE"), j_rubrique(80, y + 1, 290, "LIBELLE"),
          j_rubrique(380, y + 1, 110, "BASE", 2, 1), j_rubrique(500, y + 1, 100, "TAUX", 6, 1),
          j_rubrique(620, y + 1, 120, "MONTANT", 2, 1)]
    ligne = rect([0, y + 15, 748, y + 16]) + octet(1) + entier(1) + entier(0) + octet(5) + entier(0) + octet(0)
    e.append(("teLigneDer", ligne, None))
    y += 16
    e += [j_bande(y, 22, 5, "FinSalarie"), j_label(380, y + 3, 200, 14, "Total salarié", 9, True),
          j_somme(620, y + 3, 120, "TOTAL_SAL")]
    y += 22
    e += [j_bande(y, 26, 5, "FinEtablissement"), j_label(380, y + 5, 200, 14, "Total établissement", 9, True),
          j_somme(620, y + 5, 120, "TOTAL_ETAB")]
    y += 26
    e += [j_bande(y, 40, 3, "Pied"), j_label(380, y + 12, 200, 14, "Total page", 9, True),
          j_somme(620, y + 12, 120, "TOTAL_PAGE")]
    modele_simple(chemin, "Journal des salaires", alias, table, e)


def modele_simple(chemin, nom, alias, table, e):
    """A current template of access taNormal, without password, in portrait
    with a grid of 8, holding the records e."""
    entete_ = octet(0) + octet(0) + court(nom, 64, False) + court("", 64, False) \
        + court("", 64, False) + court("", reste=False) + court(alias, reste=False) + court(table, reste=False) \
        + court("", reste=False) + court("", reste=False) + bytes(42) + octet(0) + struct.pack("<H", 8)
    assert len(entete_) == 1522
    donnees = bytearray(prefixe(13) + entete_)
    for type_, octets, _ in e:
        assert len(octets) == TAILLES[type_], (type_, len(octets))
        donnees += octet(TYPES.index(type_)) + octets
    with open(chemin, "wb") as f:
        f.write(donnees)


def j_calcul(type_, x, y, l, code, texte, fusion=None):
    fb, _ = formule(texte)
    suite = octet(1) + fb + (b"" if fusion is None else court(fusion, 64, reste=False))
    return j_dyna(type_, x, y, l, 16, code, 2, 1, suite)


def j_forme(type_, x, y, l, h, brosse=0, figure=0, couleur=0xFFFFFF, crayon=0):
    b = rect([x, y, x + l, y + h]) + octet(brosse) + entier(1) + entier(couleur) + octet(figure) \
        + entier(crayon) + octet(0)
    return type_, b, None


def assistants(chemin):
    """A band template without password holding every component class, laid
    out so that each reads on the sheet: the windows of the designer's
    wizards are taken on it."""
    f, _ = fonte([], "Arial", 9, 0)
    e = [j_bande(0, 110, 1, "Entete"), j_label(10, 10, 330, 24, "Bulletin de démonstration", 14, True),
         j_dyna("teSysteme", 560, 14, 180, 16, "DATE", 13)]
    x = j_label(360, 8, 90, 60, "Confidentiel", 10, True)
    e.append(("teXLabel", x[1][:-2] + entier(30) + octet(0), None))
    e.append(("teImage", rect([470, 8, 534, 56]) + court("logo.png", reste=False) + octet(1) + octet(0), None))
    e.append(("teBouton", rect([560, 40, 660, 64]) + court("Imprimer", 64, reste=False)
              + court("IMPRIMER", reste=False) + octet(0), None))
    for x_, l, titre in ((10, 60, "Code"), (80, 290, "Libellé"), (380, 110, "Montant"), (500, 110, "Note"),
                         (620, 120, "Net")):
        e.append(j_label(x_, 88, l, 16, titre, 9, True))
    e += [j_bande(110, 26, 4, "Etablissement", 0xF0E0D0, "ETAB"),
          j_label(10, 115, 120, 16, "Etablissement", 9, True), j_rubrique(140, 115, 200, "ETAB")]
    e += [j_bande(136, 24, 2, "Detail"), j_rubrique(10, 138, 60, "CODE"), j_rubrique(80, 138, 290, "LIBELLE"),
          j_rubrique(380, 138, 110, "MONTANT", 2, 1), j_dyna("teDyna", 500, 138, 110, 16, "NOTE", 0),
          j_calcul("teCalculDyna", 620, 138, 120, "NET", "[MONTANT] * 0,78", "NET_FUSION"),
          j_forme("teLigneDer", 0, 154, 748, 5, 1, 5)]
    e += [j_bande(160, 26, 5, "FinEtablissement"), j_label(380, 165, 200, 16, "Total établissement", 9, True),
          j_calcul("teCalcul", 620, 165, 120, "TOTAL", "[MONTANT]")]
    series = "\xff" + "Brut;1;o;255;1200;1350;1280" + "\xff" + "Net;1;x;32768;940;1050;1000"
    sb = ansi(series)
    e += [j_bande(186, 220, 3, "Pied"),
          ("teChart", rect([10, 192, 330, 396]) + entier(15) + entier(0xEEEEEE) + entier(0xFFFFFF)
           + court("Masse salariale", reste=False) + octet(0) + octet(1) + sb + bytes(4096 - len(sb)), None),
          j_forme("teShape", 350, 194, 120, 60, 4, 0, 0x800000, 0x800000),
          ("teCommentaire", j_forme("", 490, 194, 250, 60)[1] + f + court("C:\\Commentaires", reste=False)
           + court("pied.cmt", reste=False) + octet(0), None),
          ("teLabelCourt", rect([350, 274, 470, 290]) + court("Court", 64, reste=False) + octet(1) + octet(0)
           + entier(0xFFFFFF) + f + octet(0) + octet(0), None),
          ("teOle", rect([490, 274, 740, 394]) + court("annexe.docx", reste=False) + octet(0) + octet(0)
           + octet(0), None)]
    modele_simple(chemin, "Modèle des assistants", "", "", e)


def grand(chemin, n):
    """A band template whose detail band holds N components in rows of
    six: labels, merge fields and frames in turn, none touching."""
    e = [j_bande(0, 60, 1, "Entete"), j_label(10, 10, 300, 24, "Grand modèle", 14, True)]
    rangees = (n - 1 + 5) // 6
    y = 60
    e.append(j_bande(y, 40 + 26 * rangees, 2, "Detail"))
    for i in range(n - 1):
        x, yy = 10 + (i % 6) * 122, y + 20 + (i // 6) * 26
        if i % 3 == 0:
            e.append(j_label(x, yy, 110, 18, "Libellé %d" % i))
        elif i % 3 == 1:
            e.append(j_rubrique(x, yy, 110, "CHAMP%d" % i))
        else:
            forme = rect([x, yy, x + 110, yy + 18]) + octet(1) + entier(1) + entier(0) + octet(0) + entier(0) \
                + octet(0)
            e.append(("teShape", forme, None))
    y += 40 + 26 * rangees
    e.append(j_bande(y, 40, 3, "Pied"))
    modele_simple(chemin, "Grand modèle", "", "", e)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--journal":
        journal(sys.argv[2], sys.argv[3], sys.argv[4])
        return
    if len(sys.argv) == 3 and sys.argv[1] == "--assistants":
        assistants(sys.argv[2])
        return
    if len(sys.argv) == 4 and sys.argv[1] == "--grand":
        grand(sys.argv[2], int(sys.argv[3]))
        return
    dossier = sys.argv[1]
    os.makedirs(dossier, exist_ok=True)

    # Every type of version 13 in the designer's order: each band with the
    # components lying on it, then the calculations, then the chart.
    complet = [bande(0, 1), label(1), xlabel(2), shape(3), shape(4, "teLigneDer"), image(5), ole(6),
               rupture(100), rubrique(7), dyna(8, "teSysteme", 14), dyna(9), label_court(10), commentaire(11),
               bouton(12),
               bande(200, 3), label(13, "Pied de page"),
               calcul(14), calcul(15, dyna_=True), chart()]
    assert {t for t, _, _ in complet} == set(TYPES[1:])
    fichier(dossier, "v13_complet.veq", 13, complet)
    # The reader takes any order.
    fichier(dossier, "v13_desordre.veq", 13, [chart(), calcul(1), label(2), bande(0), ole(3), bande(300, 5)])
    fichier(dossier, "v13_vide.veq", 13, [])
    fichier(dossier, "v13_formule512.veq", 13,
            [bande(0), calcul(1, ("a+B*" * 128)), calcul(2, "x" * 511, dyna_=True)])
    # A text of exactly 255 characters, the longest a short string holds.
    fichier(dossier, "v13_texte255.veq", 13, [label(1, "é" * 254 + "€")])

    # Older versions.
    fichier(dossier, "v12_bande.veq", 12, [bande(0, ancien=True), label(1), rupture(80, ancien=True), dyna(2)])
    fichier(dossier, "v10_bande.veq", 10, [bande(0, ancien=True), rubrique(1, 12)])
    fichier(dossier, "v5_commentaire.veq", 5,
            [commentaire(1, ancien=True), label(2), image(3, ancien=True)])
    fichier(dossier, "v6_commentaire.veq", 6, [commentaire(1), label(2)])
    fichier(dossier, "v7_image.veq", 7, [image(1, ancien=True), label(2)])
    fichier(dossier, "v8_image.veq", 8, [image(1), label(2)])
    # Version 8, format 8: step 3 gives 12, step 4 adds 1: tcDate1 (13).
    fichier(dossier, "v8_format8.veq", 8, [dyna(1, fmt=8, ancien=True, attendu=13)])
    fichier(dossier, "v8_format10.veq", 8, [label(1), dyna(2, fmt=10, ancien=True, attendu=0)],
            erreur="endommage")
    # Version 9: 12 becomes 13, 8 stays.
    fichier(dossier, "v9_formats.veq", 9,
            [dyna(1, fmt=12, ancien=True, attendu=13), dyna(2, "teSysteme", 8, ancien=True, attendu=8),
             rubrique(3, 2, ancien=True, attendu=2), calcul(4, fmt=11, ancien=True, attendu=11),
             calcul(5, fmt=16, ancien=True, attendu=17, dyna_=True)])
    # Version 4: the old header and every older layout; formats 2 (step 3:
    # 8), 6 (steps 1 and 2: 8, step 3: 12, step 4: 13), 4 (step 3: 9), 7
    # (steps 1 and 2: 9, step 3: 13, step 4: 14).
    fichier(dossier, "v4_complet.veq", 4,
            [bande(0, ancien=True), image(1, ancien=True), rupture(50, ancien=True),
             rubrique(2, 2, ancien=True, attendu=8), dyna(3, "teSysteme", 6, ancien=True, attendu=13),
             dyna(4, fmt=4, ancien=True, attendu=9), commentaire(5, ancien=True), label(6), shape(7),
             calcul(8, fmt=7, ancien=True, attendu=14), calcul(9, fmt=0, ancien=True, attendu=0, dyna_=True)],
            entete_=ancien_entete())

    # Refused.
    fichier(dossier, "v3.veq", 3, [label(1)], entete_=ancien_entete(), erreur="endommage")
    fichier(dossier, "v14.veq", 14, [label(1)], erreur="endommage")
    fichier(dossier, "type18.veq", 13, [bande(0), label(1)], queue=octet(18) + bytes(40), erreur="endommage")
    fichier(dossier, "type0.veq", 13, [bande(0)], queue=octet(0) + bytes(40), erreur="endommage")
    t, b, _ = label(1)
    fichier(dossier, "tronque.veq", 13, [bande(0)], queue=octet(TYPES.index(t)) + b[:200], erreur="endommage")
    brut(dossier, "quatre_octets.veq", prefixe(13)[:4], "mauvais-format")
    brut(dossier, "cinq_octets.veq", prefixe(13), "entree-sortie")
    brut(dossier, "prefixe2.veq", prefixe(13, 2) + entete()[0], "mauvais-format")
    brut(dossier, "prefixe4.veq", prefixe(13, 4) + entete()[0], "mauvais-format")
    brut(dossier, "entete_coupe.veq", prefixe(13) + entete()[0][:1000], "entree-sortie")
    brut(dossier, "ancien_entete_coupe.veq", prefixe(4) + ancien_entete()[0][:1522], "entree-sortie")

    with open(os.path.join(dossier, "manifeste.json"), "w", encoding="utf-8") as f:
        json.dump(MANIFESTE, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
