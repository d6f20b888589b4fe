#!/usr/bin/env bash
# A log keeps its layout whatever a spreadsheet or editor did to its header's spelling (quotes, a
# byte-order mark, CRLF line ends: the entry comes in CRLF), a log holding only a byte-order mark
# gets a header, and a log of neither layout is refused with a message and left as it was.
# Usage: log_headers_check.sh DRIVER SCENARIO
set -euo pipefail
driver=$1
scenario=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config
log=$home/Documents/Vexamor/log.csv
fail() { echo "FAIL: $*" >&2; echo "--- log.csv ---" >&2; cat -A "$log" >&2 || true; exit 1; }

names='Timestamp,Test Substance,Organism,Test Date,Test Duration (hours),Method,Concentration Unit,Effect Unit,LC50/EC50,EC10,EC90,LOEC,NOEC,MATC,Slope,Intercept,R-squared,BMC10,BMCL10,BMCU10,BMC20,BMCL20,BMCU20,POD,PNEC Aquatic,PNEC Terrestrial,PNEC Sediment'
quoted_names="\"${names//,/\",\"}\""
old_entry='2025-01-02 03:04:05,Old,Daphnia magna,2025-01-01,48 h,Probit,mg/L,/1,1.0000,0.5000,2.0000,N/A,N/A,N/A,2.0000,5.0000,0.9500,N/A,N/A,N/A,N/A,N/A,N/A,N/A,N/A,N/A,N/A'
mkdir -p "$home/Documents/Vexamor"

# 1. A spreadsheet's copy of an older log: byte-order mark, quoted names, CRLF.
printf '\xEF\xBB\xBF%s\r\n%s\r\nConcentrations:,1,2\r\nTotal Organisms:,10,10\r\nDead Organisms:,2,8\r\n\r\n' \
  "$quoted_names" "$old_entry" > "$log"
cp "$log" "$home/before.csv"
answer=$("$driver" "$scenario")
[[ $answer == "{\"error\":\"\",\"success\":\"Podaci uspješno spremljeni u: $log\"}" ]] || fail "the page showed $answer"
cmp -s -n "$(stat -c %s "$home/before.csv")" "$home/before.csv" "$log" || fail "the existing entries changed"
record=$(sed -n 7p "$log")
[[ $record == *$'\r' ]] || fail "the new entry is not in CRLF: $record"
[[ $(grep -c $'\r$' "$log") -eq $(wc -l < "$log") ]] || fail "a line without CR"
IFS=, read -r -a fields <<< "${record%$'\r'}"
[[ ${#fields[@]} -eq 27 ]] || fail "the new entry has ${#fields[@]} fields, not 27"
echo "quoted CRLF log with a byte-order mark: 27-column layout and CRLF kept"

# 2. Only a byte-order mark: the first entry starts with the full header.
printf '\xEF\xBB\xBF' > "$log"
answer=$("$driver" "$scenario")
[[ $answer == *'"error":""'* ]] || fail "the page showed $answer"
[[ $(sed -n 1p "$log") == $'\xEF\xBB\xBF'"$names,LC50 Lower CI"* ]] || fail "no full header after the mark"
echo "byte-order mark only: header written"

# 3. A header of neither layout: refused, nothing written.
printf 'Datum;Tvar;LC50\n2025-01-02;Bakar;1,5\n' > "$log"
cp "$log" "$home/before.csv"
answer=$("$driver" "$scenario")
expected="Greška: Greška pri spremanju: Zapisnik \\\"$log\\\" ne počinje zaglavljem rezultata"
[[ $answer == "{\"error\":\"$expected"* ]] || fail "the page showed $answer"
cmp -s "$home/before.csv" "$log" || fail "the foreign log changed"
echo "foreign header: refused, log unchanged"
