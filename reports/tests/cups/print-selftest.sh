#!/usr/bin/env bash
# veqtool print-selftest on a real print queue: a private CUPS scheduler
# (its own folder and socket, nothing of the system's) with a cups-pdf
# queue; the PDF that comes out must hold the four corner words at least
# 0.6 cm (17.0 pt) from every edge of the paper.
# Usage: print-selftest.sh VEQTOOL. Skipped (77) without root or cups-pdf:
# the cups-pdf backend only runs as root.
set -euo pipefail
veqtool=$1

. "$(dirname "$0")/cups-prive.sh"

"$veqtool" print-selftest --printer "$queue"

# The job goes through the filters and the backend: wait for its file.
attendre_pdf

# The text comes back from ghostscript as Type 3 glyphs that pdftotext
# cannot read: the check is on the ink. Rendered at 144 dpi in grey, every
# dark pixel lies 0.6 cm or more inside each edge, and there is ink (a word)
# near each corner of that rectangle.
pdftoppm -r 144 -gray -singlefile "$pdf" "$dir/page" 2>/dev/null
python3 - "$dir/page.pgm" <<'PY'
import sys
donnees = open(sys.argv[1], "rb").read()
# P5 header: magic, width, height, maximum, then the bytes.
champs = []
i = 0
while len(champs) < 4:
    while donnees[i:i+1].isspace():
        i += 1
    j = i
    while not donnees[j:j+1].isspace():
        j += 1
    champs.append(donnees[i:j])
    i = j
i += 1
largeur, hauteur = int(champs[1]), int(champs[2])
pixels = donnees[i:]
echelle = 72 / 144
encre = [(x, y) for y in range(hauteur) for x in range(largeur) if pixels[y * largeur + x] < 128]
if not encre:
    sys.exit("blank page")
x0 = min(x for x, _ in encre) * echelle
y0 = min(y for _, y in encre) * echelle
x1 = (max(x for x, _ in encre) + 1) * echelle
y1 = (max(y for _, y in encre) + 1) * echelle
w, h = largeur * echelle, hauteur * echelle
marge = 6 / 25.4 * 72
print("page %.1f x %.1f pt; ink from (%.2f, %.2f) to (%.2f, %.2f); margin %.2f pt" % (w, h, x0, y0, x1, y1, marge))
erreurs = []
for nom, distance in (("left", x0), ("top", y0), ("right", w - x1), ("bottom", h - y1)):
    if distance < marge - 0.5:
        erreurs.append("ink %.2f pt from the %s edge" % (distance, nom))
# A word in each corner: ink within 30 pt of each corner of the rectangle.
for nom, (cx, cy) in (("top left", (marge, marge)), ("top right", (w - marge, marge)),
                      ("bottom left", (marge, h - marge)), ("bottom right", (w - marge, h - marge))):
    if not any(abs(x * echelle - cx) < 30 and abs(y * echelle - cy) < 30 for x, y in encre):
        erreurs.append("no word at the " + nom + " corner")
if erreurs:
    print("\n".join(erreurs))
    sys.exit(1)
PY
