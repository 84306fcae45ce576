#!/bin/sh
# Round trips through vantor3-textcontainer and checks its refusals.
#   roundtrip.sh <tool> <fixture folder> <work folder>
set -u
tool=$1
fixtures=$2
work=$3
rm -rf "$work"
mkdir -p "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect_error <message part> <command...>: the command must fail with exit code 1 and say so.
expect_error() {
    part=$1
    shift
    "$@" > "$work/stdout" 2> "$work/stderr"
    rc=$?
    if [ "$rc" -ne 1 ]; then fail "exit code $rc, not 1: $*"; fi
    if ! grep -q -- "$part" "$work/stderr"; then fail "no '$part' in the error of: $*"; cat "$work/stderr"; fi
}

# Round trip of the sample (CRLF and LF lines, UTF-8, a length that is no multiple of 8) and of
# a text that fills whole blocks.
printf '0123456789abcdef' > "$work/blocks.txt"
for plain in "$fixtures/sample.ini.txt" "$work/blocks.txt"; do
    name=$(basename "$plain")
    "$tool" encode "$plain" "$work/$name.ini" || fail "encode $name"
    size=$(wc -c < "$plain")
    expected=$((20 + (size + 7) / 8 * 8))
    actual=$(wc -c < "$work/$name.ini")
    [ "$actual" -eq "$expected" ] || fail "$name: container of $actual bytes, expected $expected"
    signature=$(od -An -tx1 -N16 "$work/$name.ini" | tr -d ' \n')
    [ "$signature" = "223d6f9ab3f8feb661d9cc1c62de8341" ] || fail "$name: signature $signature"
    if cmp -s "$plain" "$work/$name.ini"; then fail "$name: container holds the plain text"; fi
    "$tool" check "$work/$name.ini" > /dev/null || fail "check $name"
    "$tool" decode "$work/$name.ini" "$work/$name.back" || fail "decode $name"
    cmp "$plain" "$work/$name.back" || fail "$name: round trip changed the text"
done
container="$work/sample.ini.txt.ini"

# One changed byte in the payload: refused, and an existing output file is left as it was.
cp "$container" "$work/damaged.ini"
printf '\377' | dd of="$work/damaged.ini" bs=1 seek=30 conv=notrunc 2> /dev/null
printf 'keep' > "$work/existing.txt"
expect_error "checksum mismatch" "$tool" decode "$work/damaged.ini" "$work/existing.txt"
[ "$(cat "$work/existing.txt")" = "keep" ] || fail "a failed decode changed its output file"
[ ! -e "$work/existing.txt.tmp" ] || fail "a failed decode left its temporary file"

# Truncated to 19 bytes, a plain text file, a missing file.
dd if="$container" of="$work/short.ini" bs=1 count=19 2> /dev/null
expect_error "too short" "$tool" decode "$work/short.ini" "$work/short.txt"
[ ! -e "$work/short.txt" ] || fail "a refused decode created its output file"
expect_error "not an enciphered text container" "$tool" decode "$fixtures/sample.ini.txt" "$work/plain.txt"
expect_error "cannot open" "$tool" decode "$work/missing.ini" "$work/missing.txt"

# Texts the engine could not read back are refused when writing.
: > "$work/empty.txt"
expect_error "is empty" "$tool" encode "$work/empty.txt" "$work/empty.ini"
printf 'ab\000cd' > "$work/zero.txt"
expect_error "zero byte at offset 2" "$tool" encode "$work/zero.txt" "$work/zero.ini"
expect_error "already is an enciphered text container" "$tool" encode "$container" "$work/twice.ini"

# Another key: written and read with it, unreadable with the program's key.
key=0123456789abcdef0011223344556677
"$tool" --key "$key" encode "$fixtures/sample.ini.txt" "$work/keyed.ini" || fail "encode with --key"
expect_error "checksum mismatch" "$tool" decode "$work/keyed.ini" "$work/keyed.txt"
"$tool" decode --key "$key" "$work/keyed.ini" "$work/keyed.txt" || fail "decode with --key"
cmp -s "$fixtures/sample.ini.txt" "$work/keyed.txt" || fail "round trip with --key changed the text"

# Wrong use: exit code 2.
for args in "" "encode onlyone" "frobnicate a b" "--key 12 encode a b"; do
    # shellcheck disable=SC2086
    "$tool" $args > /dev/null 2>&1
    rc=$?
    [ "$rc" -eq 2 ] || fail "exit code $rc, not 2, for arguments '$args'"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all text container tool checks passed"
