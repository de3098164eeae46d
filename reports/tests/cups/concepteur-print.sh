#!/usr/bin/env bash
# The designer's test print on a real print queue (a private CUPS scheduler
# with a cups-pdf queue): a template of labels, merge fields and frames
# opened in the designer and printed from its "Imprimer" command; the job
# that comes out is one page holding the labels' texts.
# Usage: concepteur-print.sh VEQTOOL SOURCE_DIR. Skipped (77) without root
# or cups-pdf.
set -euo pipefail
veqtool=$1
source_dir=$2

. "$(dirname "$0")/cups-prive.sh"

python3 "$source_dir/reports/tests/veq/fixtures_veq.py" --grand "$dir/modele.veq" 10
"$veqtool" designer "$dir/modele.veq" --script "print" --printer "$queue"

attendre_pdf
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" = 1 ] || { echo "expected 1 page, got $pages"; exit 1; }
# Through ghostscript the glyphs come back as codes of a Type 3 font of
# their own, one code per character: pdftotext reads the lines with those
# codes. The text layer must be the labels' texts (merge fields print their
# codes) under one consistent mapping of codes to characters.
pdftotext -layout "$pdf" "$dir/texte.txt"
python3 - "$dir/texte.txt" <<'PY'
import sys
lignes = [" ".join(l.split()) for l in open(sys.argv[1], encoding="utf-8").read().splitlines()]
lignes = [l for l in lignes if l]
# The title (bold, 14 points) comes back with glyphs merged: only its line
# is required.
attendues = ["Libellé 0 CHAMP1 Libellé 3 CHAMP4", "Libellé 6 CHAMP7"]
print("\n".join(lignes))
if len(lignes) != 1 + len(attendues):
    sys.exit("expected %d lines" % (1 + len(attendues)))
vers, depuis = {}, {}
for lue, attendue in zip(lignes[1:], attendues):
    if len(lue) != len(attendue):
        sys.exit("line of another length: " + lue)
    for a, b in zip(lue, attendue):
        if vers.setdefault(a, b) != b or depuis.setdefault(b, a) != a:
            sys.exit("not the labels' text: " + lue)
PY
