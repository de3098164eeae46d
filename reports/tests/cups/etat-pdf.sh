#!/usr/bin/env bash
# A PDF state printed by veqtool render on a real queue (a private CUPS
# scheduler with a cups-pdf queue): the three-page source of
# reports/tests/pdf/pdf_source.py (page 2 landscape, a black bar along each
# page's top edge) comes out as three portrait pages, page 2 turned so that
# its bar runs down a side.
# Usage: etat-pdf.sh VEQTOOL. Skipped (77) without root or cups-pdf.
set -euo pipefail
veqtool=$1

. "$(dirname "$0")/cups-prive.sh"

python3 "$(dirname "$0")/../pdf/pdf_source.py" "$dir/source.pdf"
sortie=$("$veqtool" render "$dir/source.pdf" --dest print --printer "$queue")
[ "$sortie" = "pages=3" ] || { echo "unexpected: $sortie"; exit 1; }

attendre_pdf 600
pdfinfo -f 1 -l 3 "$pdf" | grep 'size:'

# Each page at 36 dpi in grey: a row dark along 90 % of the width is the
# bar upright, a column dark along 90 % of the height the bar turned.
pdftoppm -r 36 -gray "$pdf" "$dir/page" 2>/dev/null
python3 - "$pdf" "$dir" <<'PY'
import glob, subprocess, sys
pdf, dossier = sys.argv[1], sys.argv[2]
info = subprocess.run(["pdfinfo", "-f", "1", "-l", "100", pdf], capture_output=True, text=True).stdout
tailles = [l.split("size:")[1].split("pts")[0].split("x") for l in info.splitlines() if " size:" in l and l.startswith("Page ")]
if len(tailles) != 3:
    sys.exit("expected 3 pages, got %d" % len(tailles))
for n, (l, h) in enumerate(tailles, 1):
    if float(l) > float(h):
        sys.exit("page %d is landscape" % n)

def lire(chemin):
    d = open(chemin, "rb").read()
    champs, i = [], 0
    while len(champs) < 4:
        while d[i:i+1].isspace():
            i += 1
        j = i
        while not d[j:j+1].isspace():
            j += 1
        champs.append(d[i:j]); i = j
    return int(champs[1]), int(champs[2]), d[i + 1:]

def barre(l, h, px, horizontale):
    lignes, longueur = (h, l) if horizontale else (l, h)
    for a in range(lignes):
        ks = range(longueur // 20, longueur - longueur // 20)
        sombres = sum(1 for k in ks if px[(a * l + k) if horizontale else (k * l + a)] < 128)
        if sombres >= len(ks) * 9 // 10:
            return True
    return False

fichiers = sorted(glob.glob(dossier + "/page-*.pgm"))
if len(fichiers) != 3:
    sys.exit("expected 3 pictures")
for n, f in enumerate(fichiers, 1):
    l, h, px = lire(f)
    horiz, vert = barre(l, h, px, True), barre(l, h, px, False)
    print("page %d: bar across %s, down %s" % (n, horiz, vert))
    if (horiz, vert) != ((False, True) if n == 2 else (True, False)):
        sys.exit("page %d is not as expected" % n)
PY
