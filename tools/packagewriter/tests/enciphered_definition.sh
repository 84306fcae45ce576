#!/bin/sh
# A package definition enciphered with vantor3-textcontainer reads as the same partitions as its
# plain text: both are listed by vantor3-packagewriter as the engine reads them, and compared.
#   enciphered_definition.sh <vantor3-packagewriter> <vantor3-textcontainer> <definition> <work folder>
set -eu
writer=$1
container=$2
definition=$3
work=$4
rm -rf "$work"
mkdir -p "$work/plain" "$work/enciphered"
cp "$definition" "$work/plain/packagedefinition.txt"
"$container" encode "$definition" "$work/enciphered/packagedefinition.txt"
if cmp -s "$work/plain/packagedefinition.txt" "$work/enciphered/packagedefinition.txt"; then
  echo "the enciphered definition is the plain text" >&2
  exit 1
fi
"$writer" partitions "$work/plain" > "$work/plain.txt"
"$writer" partitions "$work/enciphered" > "$work/enciphered.txt"
[ -s "$work/plain.txt" ] || { echo "no partitions read" >&2; exit 1; }
grep -q "^partition 1 name=extra kind=1 patchlevel=3 parent=0$" "$work/plain.txt" || {
  echo "unexpected partitions:" >&2; cat "$work/plain.txt" >&2; exit 1; }
diff "$work/plain.txt" "$work/enciphered.txt"
