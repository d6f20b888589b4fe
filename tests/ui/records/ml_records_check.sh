#!/usr/bin/env bash
# Runs the maximum-likelihood scenario under a fresh HOME and reads the log entry and the report:
# the LC50's and the ECs' limits and the fit are in the later log columns and printed in the PDF.
# Usage: ml_records_check.sh DRIVER SCENARIO [PNG_OUT]
set -euo pipefail
driver=$1
scenario=$2
png_out=${3:-}
home=$(mktemp -d)
trap '[[ -n ${KEEP_HOME:-} ]] || rm -rf "$home"' EXIT; echo "home $home" >&2
export HOME=$home XDG_CONFIG_HOME=$home/.config
log=$home/Documents/Vexamor/log.csv
fail() { echo "FAIL: $*" >&2; echo "--- log.csv ---" >&2; cat "$log" >&2 || true; exit 1; }
fixed() { LC_ALL=C printf "%.${2}f" "$1"; }

answer=$("$driver" "$scenario")
[[ $(jq -r .saved <<< "$answer") == "Podaci uspješno spremljeni u: $log" ]] || fail "the page reported $answer"
lower=$(fixed "$(jq .lower <<< "$answer")" 4)
upper=$(fixed "$(jq .upper <<< "$answer")" 4)
chi=$(fixed "$(jq .chi <<< "$answer")" 4)
df=$(jq .df <<< "$answer")
p=$(fixed "$(jq .p <<< "$answer")" 4)
mapfile -t lines < "$log"
IFS=, read -r -a entry <<< "${lines[1]}"
[[ ${#entry[@]} -eq 44 ]] || fail "the entry has ${#entry[@]} fields"
[[ ${entry[5]} == 'Probit (najveća vjerodostojnost)' ]] || fail "method ${entry[5]}"
[[ ${entry[27]} == "$lower" && ${entry[28]} == "$upper" ]] || fail "LC50 limits ${entry[*]:27:2}, expected $lower $upper"
for i in 29 30 31 32; do [[ ${entry[$i]} =~ ^[0-9]+\.[0-9]{4}$ ]] || fail "EC limit column $i: ${entry[$i]}"; done
[[ ${entry[33]} == "$chi" && ${entry[34]} == "$df" && ${entry[35]} == "$p" ]] || fail "fit ${entry[*]:33:3}, expected $chi $df $p"
[[ ${entry[36]} == N/A && ${entry[39]} == N/A && ${entry[41]} == N/A ]] || fail "control/trim ${entry[*]:36}"

# In the order written: a report named in the same second as the one before carries "_2", which
# sorts after it by byte value (not in every locale's collation).
LC_COLLATE=C
reports=("$home"/Documents/Vexamor/*.pdf)
[[ ${#reports[@]} -eq 2 ]] || fail "expected two reports, found ${#reports[@]}"
pdf=${reports[0]}
qpdf --check "$pdf" > /dev/null || fail "qpdf rejects the report"
[[ $(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}') -eq 1 ]] || fail "the report is not one page"
# Each report carries the record on the screen: its limits and fit are the logged ones, and
# `verify` reproduces it. Wherever a results table is printed, the LC50 limits are on it.
attached=$(qpdf --show-attachment=vexamor-analysis.json "$pdf")
[[ $(fixed "$(jq .result.lower <<< "$attached")" 4) == "$lower" && $(fixed "$(jq .result.upper <<< "$attached")" 4) == "$upper" ]] \
    || fail "the report's record has other LC50 limits"
[[ $(fixed "$(jq .result.goodness_of_fit.chi_square <<< "$attached")" 4) == "$chi" ]] || fail "the report's record has another fit"
cli=$(dirname "$driver")/vexamor-cli
"$cli" verify "$pdf" > /dev/null || fail "verify refuses the report"
content=$(pdftotext "$pdf" -)
if grep -q 'Veličina' <<< "$content"; then
    grep -q "${lower/./[.,]}" <<< "$content" && grep -q "${upper/./[.,]}" <<< "$content" \
        || fail "the report does not print the LC50 limits $lower–$upper"
fi

pdf=${reports[1]}
qpdf --check "$pdf" > /dev/null || fail "qpdf rejects the report with a control"
[[ $(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}') -eq 1 ]] || fail "the report with a control is not one page"
attached=$(qpdf --show-attachment=vexamor-analysis.json "$pdf")
[[ $(jq .result.control.total <<< "$attached") -eq 20 && $(jq .result.control.dead <<< "$attached") -eq 2 ]] \
    || fail "the report's record has no control"

echo "ML log entry and reports carry the limits (LC50 $lower–$upper, chi^2 $chi) and the control"
