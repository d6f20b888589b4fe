#!/usr/bin/env bash
# Runs the log scenario under a fresh HOME in a time zone far from UTC and checks the bytes of the
# log file it leaves: one header line, three entries, quoted text fields, N/A for what the fit
# cannot give, raw data in shortest form, UTC timestamps.
# Usage: log_entries_check.sh DRIVER SCENARIO
set -euo pipefail
driver=$1
scenario=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config TZ=Etc/GMT-14

# A text of the message catalogue by its id, as the log writes it.
catalogue() { awk -v id="$1" '$0 == "msgid \"" id "\"" { getline; sub(/^msgstr "/, ""); sub(/"$/, ""); print }' \
    "$(dirname "$0")/../../../po/hr.po"; }
fail() { echo "FAIL: $*" >&2; echo "--- log.csv ---" >&2; cat -A "$log" >&2 || true; exit 1; }

started=$(date -u +%s)
answer=$("$driver" "$scenario")
log=$home/Documents/Vexamor/log.csv
[[ $answer == "\"$log\"" ]] || fail "the page reported $answer, the log is $log"
[[ -f $log ]] || fail "no log file"

header='Timestamp,Test Substance,Organism,Test Date,Test Duration (hours),Method,Concentration Unit,Effect Unit,LC50/EC50,EC10,EC90,LOEC,NOEC,MATC,Slope,Intercept,R-squared,BMC10,BMCL10,BMCU10,BMC20,BMCL20,BMCU20,POD,PNEC Aquatic,PNEC Terrestrial,PNEC Sediment,LC50 Lower CI,LC50 Upper CI,EC10 Lower CI,EC10 Upper CI,EC90 Lower CI,EC90 Upper CI,Chi-squared,Chi-squared df,Chi-squared p,Control Total,Control Dead,Control Mortality,Control Valid,NOEC/LOEC Test,Trim,Observation Time (h),Endpoint'
mapfile -t lines < "$log"
[[ ${#lines[@]} -eq 16 ]] || fail "expected 16 lines (header + 3 entries of 5), got ${#lines[@]}"
[[ ${lines[0]} == "$header" ]] || fail "first line is not the header"
[[ $(grep -c '^Timestamp,' "$log") -eq 1 ]] || fail "more than one header line"
grep -q $'\r' "$log" && fail "carriage return in the log"
[[ $(tail -c 2 "$log" | od -An -c | tr -d ' ') == '\n\n' ]] || fail "the log does not end with an empty line"

stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
first=${lines[1]}
[[ $first =~ ^($stamp),\"\ KCl,\ \"\"čisti\"\"\ \",,[0-9]{4}-[0-9]{2}-[0-9]{2},24\ h,Probit,mg/L,/1,([^,]*),([^,]*),([^,]*), ]] \
    || fail "entry 1 record line: $first"
stamp_written=${BASH_REMATCH[1]}
for value in "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[4]}"; do
    [[ $value =~ ^[0-9]+\.[0-9]{4}$ ]] || fail "entry 1 LC50/EC10/EC90 '$value' not fixed to 4"
done
written=$(date -d "$stamp_written UTC" +%s) || fail "bad timestamp $stamp_written"
(( written >= started - 5 && written <= $(date -u +%s) + 5 )) || fail "timestamp $stamp_written is not UTC"
IFS=, read -r -a fields <<< "${first#*\" \",}"
[[ ${#fields[@]} -eq 42 ]] || fail "entry 1 has $(( ${#fields[@]} + 2 )) fields"
[[ ${fields[22]} =~ ^[0-9]+\.[0-9]{6}$ && ${fields[23]} =~ ^[0-9]+\.[0-9]{6}$ && ${fields[24]} =~ ^[0-9]+\.[0-9]{4}$ ]] \
    || fail "PNEC decimals: ${fields[*]:22}"
[[ ${lines[2]} == 'Concentrations:,0.1,0.5,1,5,10' ]] || fail "line: ${lines[2]}"
[[ ${lines[3]} == 'Total Organisms:,20,20,20,20,20' ]] || fail "line: ${lines[3]}"
[[ ${lines[4]} == 'Dead Organisms:,0,2,5,15,20' ]] || fail "line: ${lines[4]}"
[[ -z ${lines[5]} ]] || fail "entry 1 is not followed by an empty line"

IFS=, read -r -a sk <<< "${lines[6]}"
[[ ${sk[1]} == NaCl && ${sk[5]} == 'Spearman–Kärber' && ${sk[7]} == /cm2 ]] || fail "entry 2: ${lines[6]}"
[[ ${sk[14]} == N/A && ${sk[15]} == N/A && ${sk[16]} == N/A ]] || fail "entry 2 slope/intercept/R²: ${sk[*]:14:3}"
# Spearman–Kärber gives the LC50's limits, no EC limits, no fit, no control; the rule decides NOEC.
[[ ${sk[27]} =~ ^[0-9]+\.[0-9]{4}$ && ${sk[28]} =~ ^[0-9]+\.[0-9]{4}$ ]] || fail "entry 2 LC50 limits: ${sk[*]:27:2}"
[[ ${sk[29]} == N/A && ${sk[34]} == N/A && ${sk[36]} == N/A && ${sk[39]} == N/A ]] || fail "entry 2 later columns: ${sk[*]:27}"
[[ ${sk[40]} == "$(catalogue test.threshold_rule)" && ${sk[41]} == N/A ]] || fail "entry 2 NOEC rule and trim: ${sk[*]:40}"

IFS=, read -r -a flat <<< "${lines[11]}"
[[ ${#flat[@]} -eq 44 ]] || fail "entry 3 has ${#flat[@]} fields"
[[ ${flat[8]} == N/A && ${flat[9]} == N/A && ${flat[14]} == N/A ]] || fail "entry 3 LC50, EC10, slope: ${flat[*]:8:7}"
[[ ${lines[12]} == 'Concentrations:,2,2,2' && ${lines[13]} == 'Total Organisms:,10,10,10' && ${lines[14]} == 'Dead Organisms:,1,5,9' ]] \
    || fail "entry 3 raw data"
echo "log.csv: 3 entries, one header"
