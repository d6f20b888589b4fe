#!/usr/bin/env bash
# A large batch split by GNU Parallel into chunks answered by separate vexamor-cli processes
# gives, byte for byte, what one `vexamor-cli batch` gives: `parallel --pipe -k` cuts the input
# at line ends and keeps the chunks' answers in input order. This is how an archive is
# re-analysed across cores and machines (README, "Re-analysing an archive").
#
# Every analysis answers the same request the same way (the least-squares bootstrap is seeded
# from the request itself), so the methods are mixed.
#
# Usage: parallel_batch_test.sh VEXAMOR_CLI
set -euo pipefail

cli=$1
if ! command -v parallel >/dev/null; then
  echo "GNU Parallel is not installed (scripts/setup.sh installs it)" >&2
  exit 77  # skipped
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Parallel keeps its own files under HOME; vexamor-cli reads settings from there.
export HOME=$scratch/home
mkdir -p "$HOME"

# 20 000 requests: varied groups and sizes, and now and then a line that answers an error.
awk 'BEGIN {
  for (i = 0; i < 20000; i++) {
    if (i % 997 == 13) { print "not a request " i; continue }
    n = 10 + i % 23
    split("calculate_spearman_karber calculate_lc50 calculate_logit calculate_weibull calculate_trimmed_spearman_karber", commands, " ")
    printf "{\"command\":\"%s\",\"args\":{\"data\":{", commands[1 + i % 5]
    printf "\"concentrations\":[%g,%g,%g,%g,%g],", 0.5 + i % 7, 2 * (0.5 + i % 7), 4 * (0.5 + i % 7), 8 * (0.5 + i % 7), 16 * (0.5 + i % 7)
    printf "\"total_organisms\":[%d,%d,%d,%d,%d],", n, n, n, n, n
    d1 = 0; d2 = 1 + i % 5; d3 = d2 + (i % 4); d4 = d3 + 1 + i % 6
    if (d4 > n) d4 = n
    printf "\"dead_organisms\":[%d,%d,%d,%d,%d]}}}\n", d1, d2, d3, d4, n
  }
}' > "$scratch/requests"
[ "$(wc -l < "$scratch/requests")" -eq 20000 ]

"$cli" batch < "$scratch/requests" > "$scratch/single" 2> /dev/null
parallel --will-cite --pipe -k --block 256k -j 2 "$cli" batch \
  < "$scratch/requests" > "$scratch/split" 2> "$scratch/parallel_stderr" || {
  grep -v 'S-K' "$scratch/parallel_stderr" >&2
  exit 1
}

[ "$(wc -l < "$scratch/single")" -eq 20000 ] || { echo "single run: wrong line count" >&2; exit 1; }
if [ "$(grep -c '"ok"' "$scratch/single")" -lt 19000 ]; then
  echo "too few requests succeeded; the test data no longer exercises the analysis" >&2
  exit 1
fi
if ! cmp -s "$scratch/single" "$scratch/split"; then
  echo "parallel --pipe -k output differs from a single batch run:" >&2
  diff "$scratch/single" "$scratch/split" | head -5 >&2
  exit 1
fi
chunks=$(( $(wc -c < "$scratch/requests") / 262144 + 1 ))
echo "20000 answers identical across ~$chunks chunks"
