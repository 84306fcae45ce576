#!/bin/sh
# vantor3-localization writes a text list and an all-languages resource whose texts read back, as
# the engine reads them, exactly as written; a malformed input line is refused.
#   program.sh <vantor3-localization> <work folder>
set -eu
tool=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
printf '# menu texts\nmenu_start=Begin\nMENU_QUIT=Quit the game\n\n' > "$work/en.txt"
printf 'menu_start=Commencer\n' > "$work/fr.txt"
"$tool" textlist "$work/en.txt" "$work/menu.teli"
"$tool" show textlist "$work/menu.teli" > "$work/teli.txt"
printf '02e66ee1 Begin\n' > "$work/expected.txt"
grep -q '^02e66ee1 Begin$' "$work/teli.txt" || { cat "$work/teli.txt" >&2; exit 1; }
grep -q ' Quit the game$' "$work/teli.txt" || { cat "$work/teli.txt" >&2; exit 1; }
"$tool" localization --all "$work/menu.locr" en="$work/en.txt" fr="$work/fr.txt"
"$tool" show localization "$work/menu.locr" fr > "$work/fr-read.txt"
[ "$(cat "$work/fr-read.txt")" = "02e66ee1 Commencer" ] || { cat "$work/fr-read.txt" >&2; exit 1; }
# A language without texts reads the first language's list ("xx" has none here, so it fails).
if "$tool" show localization "$work/menu.locr" de > /dev/null 2>&1; then
  echo "a resource without texts for de and xx gave texts" >&2; exit 1
fi
printf 'no equals sign here\n' > "$work/bad.txt"
if "$tool" textlist "$work/bad.txt" "$work/bad.teli" 2> /dev/null; then
  echo "a malformed line was accepted" >&2; exit 1
fi
[ ! -e "$work/bad.teli" ] || { echo "a failed run left an output" >&2; exit 1; }
