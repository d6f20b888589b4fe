#!/usr/bin/env bash
# A log whose header is the older 27-column line keeps that layout after a new entry; the entry's
# formula-like substance is written as quoted text after a single quote.
# Usage: old_log_check.sh DRIVER SCENARIO
set -euo pipefail
driver=$1
scenario=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config
log=$home/Documents/Vexamor/log.csv
fail() { echo "FAIL: $*" >&2; echo "--- log.csv ---" >&2; cat "$log" >&2 || true; exit 1; }

header='Timestamp,Test Substance,Organism,Test Date,Test Duration (hours),Method,Concentration Unit,Effect Unit,LC50/EC50,EC10,EC90,LOEC,NOEC,MATC,Slope,Intercept,R-squared,BMC10,BMCL10,BMCU10,BMC20,BMCL20,BMCU20,POD,PNEC Aquatic,PNEC Terrestrial,PNEC Sediment'
old_entry='2025-01-02 03:04:05,Old,Daphnia magna,2025-01-01,48 h,Probit,mg/L,/1,1.0000,0.5000,2.0000,N/A,N/A,N/A,2.0000,5.0000,0.9500,N/A,N/A,N/A,N/A,N/A,N/A,N/A,N/A,N/A,N/A'
mkdir -p "$home/Documents/Vexamor"
printf '%s\n%s\nConcentrations:,1,2\nTotal Organisms:,10,10\nDead Organisms:,2,8\n\n' "$header" "$old_entry" > "$log"
before=$(cat "$log")

answer=$("$driver" "$scenario")
[[ $answer == "\"Podaci uspješno spremljeni u: $log\"" ]] || fail "the page reported $answer"
[[ $(head -c ${#before} "$log") == "$before" ]] || fail "the existing entries changed"
mapfile -t lines < "$log"
[[ ${#lines[@]} -eq 11 ]] || fail "expected 11 lines, got ${#lines[@]}"
[[ $(grep -c '^Timestamp,' "$log") -eq 1 ]] || fail "a second header line"
entry=${lines[6]}
[[ $entry == *',"'"'"'=HYPERLINK(""x"")",'* ]] || fail "the substance is not guarded: $entry"
rest=${entry#*\"\"x\"\")\",}
IFS=, read -r -a fields <<< "$rest"
[[ ${#fields[@]} -eq 25 ]] || fail "the new entry has $(( ${#fields[@]} + 2 )) fields, not 27"
echo "old log: 27-column layout kept"
