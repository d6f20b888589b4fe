#!/usr/bin/env bash
# Runs the CSV import scenario under a fresh HOME, then asks vexamor-cli for the same observations
# and checks that each time's tab and the time–response table show the CLI's numbers.
# Usage: csv_import_check.sh DRIVER CLI SCENARIO
set -euo pipefail
driver=$1
cli=$2
scenario=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config
fail() { echo "FAIL: $*" >&2; exit 1; }
fixed() { if [[ $1 == null ]]; then echo N/A; else LC_ALL=C printf "%.${2}f" "$1"; fi; }
# What the page showed, with Croatian's decimal comma made the point of the CLI's numbers.
with_point() { sed -E 's/([0-9]),([0-9])/\1.\2/g'; }

answer=$("$driver" "$scenario")
observations=$(jq -c .observations <<< "$answer")
[[ $(jq -r .endpoint <<< "$observations") == immobilisation ]] || fail "endpoint sent: $observations"
cli_answer=$("$cli" call calculate_probit_ml "{\"observations\":$observations,\"control_limit\":0.1}")
[[ $(jq -r .endpoint <<< "$cli_answer") == immobilisation ]] || fail "CLI endpoint: $cli_answer"
[[ $(jq '.times | length' <<< "$cli_answer") -eq 2 ]] || fail "CLI times: $cli_answer"
for t in 0 1; do
    record=$(jq -c ".times[$t].result" <<< "$cli_answer")
    lc50=$(fixed "$(jq .lc50 <<< "$record")" 4)
    shown=$(jq -r ".shown[$t].lc50" <<< "$answer" | with_point)
    [[ $shown == "$lc50 mg/L"* ]] || fail "tab $t shows '$shown', the CLI's LC50 is $lc50"
    z=$(fixed "$(jq .replicates.tarone.z <<< "$record")" 4)
    [[ $(jq -r ".shown[$t].tarone" <<< "$answer" | with_point) == "$z" ]] || fail "tab $t Tarone z, CLI $z"
    median=$(jq -c '.estimates[] | select(.p == 50)' <<< "$record")
    expected=$(jq -c --arg v "$lc50" --arg l "$(fixed "$(jq .lower <<< "$median")" 4)" \
        --arg u "$(fixed "$(jq .upper <<< "$median")" 4)" '[$v, $l, $u]' <<< null)
    row=$(jq -c ".timeResponse[$t][1:4]" <<< "$answer" | with_point)
    [[ $row == "$expected" ]] || fail "time-response row $t $row, CLI $expected"
done
echo "tabs and time-response equal the CLI's numbers"
