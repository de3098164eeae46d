#!/usr/bin/env bash
# The preview's print output with three copies on a real queue (a private
# CUPS scheduler with a cups-pdf queue): three passes, each its own job,
# with the progress texts 1 to 3 of 3.
# Usage: apercu-copies.sh VEQTOOL. Skipped (77) without root or cups-pdf.
set -euo pipefail
veqtool=$1

PDFS_LABEL=1
. "$(dirname "$0")/cups-prive.sh"

sortie=$(QT_QPA_PLATFORM=offscreen "$veqtool" preview --sortie IMPRIMER --copies 3 --printer "$queue" '*TIQRDemo|5')
echo "$sortie"
attendu="progression=Impression en cours (1/3)...
progression=Impression en cours (2/3)...
progression=Impression en cours (3/3)...
sortie=IMPRIMER fichier=$queue
resultat=1"
[ "$sortie" = "$attendu" ] || { echo "unexpected output"; exit 1; }

for _ in $(seq 1 600); do
  if [ "$(find "$dir/out" -name '*.pdf' -size +0 | wc -l)" -ge 3 ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]; then
    break
  fi
  sleep 0.1
done
n=$(find "$dir/out" -name '*.pdf' -size +0 | wc -l)
ls -l "$dir/out"
[ "$n" = 3 ] || { echo "expected 3 jobs, got $n"; cat "$dir/log/error_log" || true; exit 1; }
