#!/usr/bin/env bash
# Runs the scenario under a fresh HOME; the first log entry's BMCU10 is the one the screen showed.
# Usage: recorded_as_shown_check.sh DRIVER SCENARIO
set -euo pipefail
driver=$1
scenario=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config
log=$home/Documents/Vexamor/log.csv
fail() { echo "FAIL: $*" >&2; exit 1; }

answer=$("$driver" "$scenario")
bmcu10=$(jq -r .bmcu10 <<< "$answer")
[[ $(jq -r .saved <<< "$answer") == "Podaci uspješno spremljeni u: $log" ]] || fail "the page reported $answer"
mapfile -t lines < "$log"
IFS=, read -r -a first <<< "${lines[1]}"
# The screen writes Croatian's decimal comma, the log the point: the same number either way.
[[ ${first[19]} =~ ^[0-9]+\.[0-9]{4}$ ]] || fail "logged BMCU10 ${first[19]} is not written with the point"
[[ ${first[19]} == "${bmcu10/,/.}" ]] || fail "logged BMCU10 ${first[19]}, shown $bmcu10"
[[ $(grep -c '^[0-9]\{4\}-' "$log") -eq 3 ]] || fail "expected 3 entries"
# In the order written: a report named in the same second as the one before carries "_2", which
# sorts after it by byte value (not in every locale's collation).
LC_COLLATE=C
reports=("$home"/Documents/Vexamor/*.pdf)
[[ ${#reports[@]} -eq 2 ]] || fail "expected 2 reports, found ${#reports[@]}"
# The report carries the record the log was written from, and prints it wherever it prints a
# results table (its numbers as the presentation shows them, with either decimal mark).
attached=$(qpdf --show-attachment=vexamor-analysis.json "${reports[0]}")
[[ $(LC_ALL=C printf '%.4f' "$(jq .result.lc50 <<< "$attached")") == "${first[8]}" ]] || fail "the first report's record is not the logged LC50 ${first[8]}"
content=$(pdftotext "${reports[0]}" -)
if grep -q 'Veličina' <<< "$content"; then
    grep -q "${first[8]/./[.,]}" <<< "$content" || fail "the first report does not print the logged LC50 ${first[8]}"
fi
echo "log and report equal the screen (BMCU10 $bmcu10)"
