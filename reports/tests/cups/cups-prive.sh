# A private CUPS scheduler (its own folder and socket, nothing of the
# system's) with one cups-pdf queue, for the printing tests. Sourced; skips
# the test (77) without root, cupsd or cups-pdf (its backend only runs as
# root); sets dir, queue and CUPS_SERVER and removes everything on exit.
# PDFS_LABEL=1 names each output file after its job ("job_N-" and the job's
# title). attendre_pdf waits for the queue's first PDF.
if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/lib/cups/backend/cups-pdf ] || ! command -v cupsd >/dev/null; then
  echo "skipped: needs root, cupsd and printer-driver-cups-pdf"
  exit 77
fi

dir=$(mktemp -d /tmp/qel-cups.XXXXXX)
queue="qel_selftest_$$"
# cups-pdf reads the settings of the queue named in its device URI, and
# only from /etc/cups.
conf="/etc/cups/cups-pdf-${queue}.conf"
pid=""
nettoyer() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -f "$conf"
  rm -rf "$dir"
}
trap nettoyer EXIT

mkdir -p "$dir"/{spool,tmp,state,cache,log,out}
chmod 0755 "$dir"
chmod 1777 "$dir/tmp" "$dir/out"
cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/tmp
StateDir $dir/state
CacheDir $dir/cache
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
CONF
cat > "$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel info
WebInterface No
Browsing Off
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
printf 'Out %s\nAnonDirName %s\nLabel %s\nTitlePref 1\nLogType 3\nLog %s\n' "$dir/out" "$dir/out" "${PDFS_LABEL:-0}" "$dir/log" > "$conf"

cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" &
pid=$!
export CUPS_SERVER="$dir/cups.sock"
for _ in $(seq 1 100); do
  [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || { cat "$dir/log/error_log" 2>/dev/null; echo "cupsd stopped"; exit 1; }
  sleep 0.1
done
lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd -o PageSize=A4
cupsenable "$queue"
cupsaccept "$queue"

# The first non-empty PDF the queue writes, once the queue is empty, in pdf
# (tries of 0.1 s: $1, 300 by default); the test fails without one.
attendre_pdf() {
  pdf=""
  for _ in $(seq 1 "${1:-300}"); do
    pdf=$(find "$dir/out" -name '*.pdf' -size +0 -print -quit)
    if [ -n "$pdf" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]; then break; fi
    pdf=""
    sleep 0.1
  done
  if [ -z "$pdf" ]; then
    echo "no PDF from the queue"; cat "$dir/log/error_log" || true; exit 1
  fi
  # cups-pdf may still be closing the file.
  sleep 0.5
}
