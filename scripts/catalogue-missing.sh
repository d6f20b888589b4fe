#!/usr/bin/env bash
# Lists the message ids that lack a text in one of the catalogues (po/hr.po, po/en.po): an id
# only one of them holds, or an empty text. Exit status 1 when any is missing.
# Usage: scripts/catalogue-missing.sh [po-folder]
set -euo pipefail
po_dir=${1:-"$(dirname "$0")/../po"}
languages=(hr en)

# "id<TAB>has-text" for every entry of one catalogue; a text may go on over continued lines.
entries() {
  msgcat --no-wrap --sort-output "$1" | awk '
    function flush() { if (id != "") print id "\t" text; id = ""; state = "" }
    /^msgid "/  { flush(); id = substr($0, 8, length($0) - 8); state = "id"; next }
    /^msgstr "/ { state = "str"; text = ($0 != "msgstr \"\"") ? 1 : 0; next }
    /^"/        { if (state == "str" && $0 != "\"\"") text = 1; next }
    END         { flush() }'
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for lang in "${languages[@]}"; do
  entries "$po_dir/$lang.po" > "$tmp/$lang"
  cut -f1 "$tmp/$lang" >> "$tmp/all"
done
sort -u "$tmp/all" -o "$tmp/all"

missing=0
for lang in "${languages[@]}"; do
  while IFS= read -r id; do
    if ! grep -qxF "$id"$'\t'1 "$tmp/$lang"; then
      echo "$lang.po: no text for $id"
      missing=1
    fi
  done < "$tmp/all"
done
[ "$missing" -eq 0 ] && echo "Both catalogues hold a text for every id."
exit "$missing"
