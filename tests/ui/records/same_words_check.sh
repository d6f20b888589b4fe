#!/usr/bin/env bash
# Runs the scenario under a fresh HOME, then checks that the log entries carry the screen's words
# (method, NOEC/LOEC test, trim), that vexamor-cli presents the same analyses in the same words,
# and that vexamor-cli's log entry for each equals the application's apart from the timestamp.
# Usage: same_words_check.sh DRIVER SCENARIO CLI
set -euo pipefail
driver=$1
scenario=$2
cli=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config
log=$home/Documents/Vexamor/log.csv
fail() { echo "FAIL: $*" >&2; echo "--- log.csv ---" >&2; cat "$log" >&2 || true; exit 1; }
# A text field as the log writes it: quoted when it holds a comma.
field() { if [[ $1 == *,* ]]; then printf '"%s"' "$1"; else printf '%s' "$1"; fi; }

answer=$("$driver" "$scenario")
count=$(jq length <<< "$answer")
[[ $count -eq 3 ]] || fail "expected 3 cases, got $answer"
mapfile -t lines < "$log"
for ((i = 0; i < count; i++)); do
    case_json=$(jq -c ".[$i]" <<< "$answer")
    record=${lines[1 + i * 5]}
    for key in method test; do
        value=$(jq -r ".screen.$key" <<< "$case_json")
        [[ $record == *",$(field "$value"),"* ]] || fail "case $i: the log lacks the screen's $key '$value': $record"
    done
    # The screen writes Croatian's decimal comma, the log the point (unquoted: no comma in it).
    trim=$(jq -r '.screen.trim // "N/A"' <<< "$case_json")
    logged_trim=$(sed -E 's/([0-9]),([0-9])/\1.\2/g' <<< "$trim")
    [[ $record == *",$logged_trim,N/A,N/A" ]] || fail "case $i: the log's trim is not the screen's '$trim': $record"

    request=$(jq -c '{form, analysis}' <<< "$case_json")
    presented=$("$cli" call present_result "$request") || fail "case $i: vexamor-cli present_result failed"
    [[ $(jq -c '[.interpretations[].value]' <<< "$presented") == "$(jq -c .screen.interpretations <<< "$case_json")" ]] \
        || fail "case $i: interpretations differ: $presented"
    [[ $(jq -c .invalid <<< "$presented") == "$(jq -c .screen.invalid <<< "$case_json")" ]] \
        || fail "case $i: validity differs: $presented"
    [[ $(jq -c '[.warnings[].text]' <<< "$presented") == "$(jq -c .screen.warnings <<< "$case_json")" ]] \
        || fail "case $i: warnings differ: $presented"

    "$cli" call save_log_csv "$request" > /dev/null || fail "case $i: vexamor-cli save_log_csv failed"
    mapfile -t after < "$log"
    cli_record=${after[${#after[@]} - 5]}
    [[ ${cli_record:19} == "${record:19}" ]] || fail "case $i: vexamor-cli's entry differs: $cli_record"
    for k in 1 2 3; do
        [[ ${after[${#after[@]} - 5 + k]} == "${lines[1 + i * 5 + k]}" ]] || fail "case $i: raw data line $k differs"
    done
done
# The maximum-likelihood test is not valid and says so, and trimmed Spearman–Kärber shows a trim
# in percent, with Croatian's decimal comma.
[[ $(jq -r '.[1].screen.invalid' <<< "$answer") != null ]] || fail "no validity banner for the invalid control"
[[ $(jq '.[1].screen.warnings | length' <<< "$answer") -gt 0 ]] || fail "no warnings for the invalid control"
[[ $(jq -r '.[2].screen.trim' <<< "$answer") =~ ^[0-9]+,[0-9]{2}\ %$ && $(jq -r '.[2].screen.trim' <<< "$answer") != '0,00 %' ]] \
    || fail "the trim is not a percentage: $(jq -r '.[2].screen.trim' <<< "$answer")"
echo "screen, log and vexamor-cli say the same"
