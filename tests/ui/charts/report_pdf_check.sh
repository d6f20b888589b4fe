#!/usr/bin/env bash
# Runs the report scenario under a fresh HOME and checks the PDF whose path the page showed: it
# lies in HOME/Documents/Vexamor, passes qpdf's check, reads back with the identification, the
# substance and its unit exactly as typed, holds no image, and vexamor-cli verify confirms it.
# Usage: report_pdf_check.sh DRIVER SCENARIO
set -euo pipefail
driver=$1
scenario=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config

fail() { echo "FAIL: $*" >&2; exit 1; }

answer=$("$driver" "$scenario")
pdf=${answer#\"}
pdf=${pdf%\"}
[[ $pdf == "$home"/Documents/Vexamor/LC50_Report_*.pdf ]] || fail "the page showed '$answer'"
[[ -f $pdf ]] || fail "no file at $pdf"
reports=("$home"/Documents/Vexamor/*.pdf)
[[ ${#reports[@]} -eq 2 ]] || fail "expected the probit and the Spearman–Kärber report, found ${#reports[@]} files"
qpdf --check "$pdf" > /dev/null || fail "qpdf rejects $pdf"
content=$(pdftotext "$pdf" -)
for expected in 'CuSO₄·5H₂O' 'µg/L' 'GLP-2025-017' 'Laboratorij Đakovo' 'Ana Šimić' 'Probit' \
        'Stranica 1 od 1' 'Analizirao' 'Odobrio'; do
    grep -qF "$expected" <<< "$content" || fail "the report does not show '$expected'"
done
[[ $(pdfimages -list "$pdf" | wc -l) -eq 2 ]] || fail "the report holds an image"
cli=$(dirname "$driver")/vexamor-cli
verdict=$("$cli" verify "$pdf") || fail "verify refused the report: $verdict"
[[ $verdict == potvrđeno* ]] || fail "verify said '$verdict'"
echo "report: $pdf"
