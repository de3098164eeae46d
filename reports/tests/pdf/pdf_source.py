#!/usr/bin/env python3
"""A source PDF for the PDF-state tests and benchmark, written with the
standard library alone (so that no code of the program makes what it reads).

Usage: pdf_source.py FILE [--pages N] [--paysage 2,5] [--tampon STAMP]

Writes N pages (3 by default) of A4, portrait except those listed by
--paysage (page 2 by default; "" for none). Each page has a black bar 40 pt
high along its top edge, the title "Page source K" in Helvetica 24 and 40
lines of Courier 9 text. With --tampon, STAMP receives as many A4 portrait
pages holding the word "COPIE" alone (the stamp that qpdf --overlay lays
over FILE in the benchmark).
"""
import sys

A4 = (595, 842)


def texte(s):
    return s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def contenu_page(k, largeur, hauteur):
    lignes = ["0 0 0 rg", "0 %d %d 40 re f" % (hauteur - 40, largeur),
              "BT /F1 24 Tf 72 %d Td (%s) Tj ET" % (hauteur - 110, texte("Page source %d" % k)),
              "BT /F2 9 Tf 72 %d Td 11 TL" % (hauteur - 150)]
    for n in range(1, 41):
        lignes.append("(%s) '" % texte("Ligne %02d de la page %d : salaire de base 1 234,56 EUR" % (n, k)))
    lignes.append("ET")
    return "\n".join(lignes).encode("latin-1")


def contenu_tampon(largeur, hauteur):
    return ("0.8 0 0 rg BT /F1 48 Tf %d %d Td (COPIE) Tj ET" % (largeur // 2 - 70, hauteur // 2)).encode("latin-1")


def ecrire(fichier, tailles, contenu):
    """tailles: (width, height) per page; contenu(k, w, h) -> bytes."""
    objets = []  # bodies, object n is objets[n - 1]

    def ajouter(corps):
        objets.append(corps)
        return len(objets)

    catalogue = ajouter(None)
    arbre = ajouter(None)
    f1 = ajouter(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    f2 = ajouter(b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>")
    ressources = ajouter(b"<< /Font << /F1 %d 0 R /F2 %d 0 R >> >>" % (f1, f2))
    pages = []
    for k, (l, h) in enumerate(tailles, 1):
        flux = contenu(k, l, h)
        c = ajouter(b"<< /Length %d >>\nstream\n" % len(flux) + flux + b"\nendstream")
        pages.append(ajouter(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %d %d] /Resources %d 0 R /Contents %d 0 R >>"
                             % (arbre, l, h, ressources, c)))
    objets[catalogue - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % arbre
    objets[arbre - 1] = (b"<< /Type /Pages /Count %d /Kids [" % len(pages)
                         + b" ".join(b"%d 0 R" % p for p in pages) + b"] >>")
    sortie = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    positions = []
    for n, corps in enumerate(objets, 1):
        positions.append(len(sortie))
        sortie += b"%d 0 obj\n" % n + corps + b"\nendobj\n"
    xref = len(sortie)
    sortie += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objets) + 1)
    for p in positions:
        sortie += b"%010d 00000 n \n" % p
    sortie += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objets) + 1, catalogue, xref)
    with open(fichier, "wb") as f:
        f.write(sortie)


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("--"):
        sys.exit(__doc__)
    fichier, options = args[0], dict(zip(args[1::2], args[2::2]))
    nb = int(options.get("--pages", "3"))
    paysage = {int(p) for p in options.get("--paysage", "2").split(",") if p}
    tailles = [(A4[1], A4[0]) if k in paysage else A4 for k in range(1, nb + 1)]
    ecrire(fichier, tailles, contenu_page)
    if "--tampon" in options:
        ecrire(options["--tampon"], [A4] * nb, lambda k, l, h: contenu_tampon(l, h))


if __name__ == "__main__":
    main()
