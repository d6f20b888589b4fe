#!/usr/bin/env bash
# vexamor-cli writes its messages in the language of the locale: hr gives Croatian, any other
# locale (or none) English; the first of LC_ALL, LC_MESSAGES and LANG that is set decides.
# Usage: cli_language_test.sh VEXAMOR_CLI
set -uo pipefail
cli=$1
args='{"data": {"concentrations": [1, 2], "total_organisms": [10, 10], "dead_organisms": [1]}}'
croatian='Svi nizovi moraju imati istu duljinu.'
english='All columns must have the same length.'
fail=0

expect() {  # expect DESCRIPTION EXPECTED-MESSAGE ENV...
  local what=$1 wanted=$2
  shift 2
  local got
  got=$(env -u LC_ALL -u LC_MESSAGES -u LANG "$@" "$cli" call calculate_lc50 "$args" 2>&1 >/dev/null)
  if [ "$got" != "$wanted" ]; then
    echo "$what: '$got' instead of '$wanted'"
    fail=1
  fi
}

expect "LANG=hr_HR.UTF-8" "$croatian" LANG=hr_HR.UTF-8
expect "LANG=en_US.UTF-8" "$english" LANG=en_US.UTF-8
expect "no locale" "$english"
expect "LANG=de_DE.UTF-8" "$english" LANG=de_DE.UTF-8
expect "LC_MESSAGES before LANG" "$english" LANG=hr_HR.UTF-8 LC_MESSAGES=en_GB.UTF-8
expect "LC_ALL before both" "$croatian" LANG=en_US.UTF-8 LC_MESSAGES=en_US.UTF-8 LC_ALL=hr_HR.UTF-8
# The program's own lines too: the help and a batch line's refusal.
for pair in "hr_HR.UTF-8|Upotreba:|zahtjevu nedostaje naziv naredbe" "en_US.UTF-8|Usage:|the request lacks the command's name"; do
  IFS='|' read -r locale_name usage_line refusal <<<"$pair"
  first=$(env LANG="$locale_name" LC_ALL= LC_MESSAGES= "$cli" --help | head -n 1)
  [ "$first" = "$usage_line" ] || { echo "$locale_name help starts '$first'"; fail=1; }
  answer=$(echo '{"command": 1}' | env LANG="$locale_name" LC_ALL= LC_MESSAGES= "$cli" batch)
  [[ $answer == *"$refusal"* ]] || { echo "$locale_name batch refusal: $answer"; fail=1; }
done
# A bad argument and a settings failure, in each language's words from the catalogue of the call.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/com.vexamor.app/settings.json"  # a folder where the file goes
for locale_name in hr_HR.UTF-8 en_US.UTF-8; do
  run() { env -u LC_ALL -u LC_MESSAGES LANG="$locale_name" HOME="$home" XDG_CONFIG_HOME="$home/.config" "$cli" "$@"; }
  texts=$(run call texts)
  said() { jq -r --arg id "$1" '.texts[$id]' <<<"$texts"; }
  wanted="calculate_lc50: argument 'data': $(said arguments.missing_key)"
  got=$(run call calculate_lc50 '{}' 2>&1 >/dev/null)
  [ "$got" = "$wanted" ] || { echo "$locale_name bad argument: '$got' instead of '$wanted'"; fail=1; }
  wanted=$(said settings.cannot_read)
  wanted=${wanted/\{reason\}/Is a directory}
  got=$(run call load_settings 2>&1 >/dev/null)
  [ "$got" = "$wanted" ] || { echo "$locale_name settings failure: '$got' instead of '$wanted'"; fail=1; }
done
exit $fail
