#!/usr/bin/env bash
# Runs open_report.js under a fresh HOME whose desktop opens PDFs with a stand-in viewer that
# records what it is given, and checks that the report's button handed over exactly the report the
# page had just written.
# Usage: open_report_check.sh DRIVER SCENARIO
set -euo pipefail
driver=$1
scenario=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
cat > "$XDG_DATA_HOME/applications/test-pdf-viewer.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Test PDF viewer
Exec=sh -c 'printf "%%s\n" "$1" >> "$HOME/opened-reports"' sh %u
MimeType=application/pdf;
NoDisplay=true
ENTRY
printf '[Default Applications]\napplication/pdf=test-pdf-viewer.desktop\n' > "$XDG_CONFIG_HOME/mimeapps.list"

fail() { echo "FAIL: $*" >&2; exit 1; }

answer=$("$driver" "$scenario")
pdf=${answer#\"}
pdf=${pdf%\"}
[[ $pdf == "$home"/Documents/Vexamor/LC50_Report_*.pdf && -f $pdf ]] || fail "the page showed '$answer'"
for _ in $(seq 100); do [[ -s $home/opened-reports ]] && break; sleep 0.1; done
[[ -s $home/opened-reports ]] || fail "nothing was handed to the PDF viewer"
opened=$(cat "$home/opened-reports")
# GIO hands a local file to a viewer as its path or as its file address.
[[ $opened == "file://$pdf" || $opened == "$pdf" ]] || fail "the viewer was given '$opened' instead of $pdf"
echo "opened: $opened"
