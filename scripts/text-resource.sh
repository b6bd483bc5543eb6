#!/usr/bin/env bash
# Converts a UTF-8 language table into the raw resource form: CR LF line
# ends, one empty line at the end, in the given code page (CP932 or GBK).
set -euo pipefail
in=$1 out=$2 charset=$3
{ grep -v '^$' "$in"; echo; } | sed 's/\r$//; s/$/\r/' | iconv -f UTF-8 -t "$charset" > "$out.tmp"
mv "$out.tmp" "$out"
