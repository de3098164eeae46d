#!/usr/bin/env bash
# The preview window printing three reports titled "T" on a real queue (a
# private CUPS scheduler with a cups-pdf queue): three jobs titled "T (1)",
# "T (2)" and "T (3)" of 2, 3 and 1 pages, the titles given back after;
# then with a page range, one job of the first report only.
# Usage: apercu-jobs.sh VEQTOOL. Skipped (77) without root or cups-pdf.
set -euo pipefail
veqtool=$1

PDFS_LABEL=1
. "$(dirname "$0")/cups-prive.sh"

# Waits for N output files once the queue is empty; prints "name pages" per
# file in job order.
attendre() {
  local n=$1
  for _ in $(seq 1 600); do
    if [ "$(find "$dir/out" -name '*.pdf' -size +0 | wc -l)" -ge "$n" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]; then
      sleep 0.5
      for f in $(cd "$dir/out" && ls -1 *.pdf | sort -t_ -k2 -n); do
        printf '%s %s\n' "$f" "$(pdfinfo "$dir/out/$f" | awk '/^Pages:/ {print $2}')"
      done
      return 0
    fi
    sleep 0.1
  done
  echo "only $(find "$dir/out" -name '*.pdf' | wc -l) file(s) from the queue"; cat "$dir/log/error_log" || true
  return 1
}

sortie=$("$veqtool" apercu-imprimer --printer "$queue")
echo "$sortie"
attendu=$'T (1)\nT (2)\nT (3)\napres : T\napres : T\napres : T'
[ "$sortie" = "$attendu" ] || { echo "unexpected titles"; exit 1; }
jobs=$(attendre 3)
echo "$jobs"
# cups-pdf writes each job as "job_N-" and its title, blanks and brackets
# made "_".
echo "$jobs" | python3 -c '
import re, sys
lignes = sys.stdin.read().split("\n")
lignes = [l for l in lignes if l]
attendus = [("1", 2), ("2", 3), ("3", 1)]
if len(lignes) != 3:
    sys.exit("expected 3 jobs")
for ligne, (numero, pages) in zip(lignes, attendus):
    nom, nb = ligne.rsplit(" ", 1)
    if not re.fullmatch(r"job_\d+-T[ _]+\(?%s\)?_?\.pdf" % numero, nom) or int(nb) != pages:
        sys.exit("unexpected job: " + ligne)
'

rm -f "$dir"/out/*.pdf
sortie=$("$veqtool" apercu-imprimer --printer "$queue" --de 2 --a 2)
[ "$(echo "$sortie" | head -1)" = "T (1)" ] && [ "$(echo "$sortie" | grep -c '^T (')" = 1 ] || { echo "$sortie"; exit 1; }
jobs=$(attendre 1)
echo "$jobs"
[ "$(echo "$jobs" | wc -l)" = 1 ] && [ "$(echo "$jobs" | awk '{print $2}')" = 1 ] || { echo "expected one job of one page"; exit 1; }
