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
content=$(pdftotext -layout "$pdf" -)
grep -q "^LC50/EC50: .* (95 % CI $lower–$upper)" <<< "$content" || fail "the report does not print the LC50 limits $lower–$upper"
grep -q "chi^2 = $chi, df = $df, p = $p" <<< "$content" || fail "the report does not print the fit"
grep -q "EC10: .*95 % CI" <<< "$content" || fail "the report does not print the EC10 limits"
grep -q "NOEC/LOEC test: pravilo fiksnog praga" <<< "$content" || fail "the report does not name the NOEC rule"

# The longest case, with a control group and its trend test, still fits one page.
pdf=${reports[1]}
qpdf --check "$pdf" > /dev/null || fail "qpdf rejects the report with a control"
[[ $(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}') -eq 1 ]] || fail "the report with a control is not one page"
content=$(pdftotext -layout "$pdf" -)
grep -q "Kontrola: 2 od 20 uginulo (10.0 %)" <<< "$content" || fail "the report has no control line"
grep -q "NOEC/LOEC test: Cochran–Armitage test trenda" <<< "$content" || fail "the report does not name the trend test"
grep -q "LOEC: 4.0000 | NOEC: 2.0000" <<< "$content" || fail "the report's LOEC/NOEC"
if [[ -n $png_out ]]; then pdftoppm -png -r 60 -singlefile "$pdf" "$png_out"; fi
echo "ML log entry and reports carry the limits (LC50 $lower–$upper, chi^2 $chi) and the control"
