#!/usr/bin/env bash
# Runs the report scenario under a fresh HOME and checks the PDF whose path the page showed: it
# lies in HOME/Documents/Vexamor, passes qpdf's check and reads back with the substance and method.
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
grep -q 'KCl' <<< "$content" || fail "the report does not name the substance"
grep -q 'Probit' <<< "$content" || fail "the report does not name the method"
echo "report: $pdf"
