#!/bin/sh
# Starts the game program on its sample content the way the README's run command does, from
# another current folder, in a temporary home without a display:
#   1. the sample configuration holds what the program needs: no start scene, "QuitWhenLoaded" off;
#   2. the program boots, runs its main loop (taking a second copy's request in it) until it is
#      interrupted (SIGINT), prints what it does at start-up and shutdown, and ends with exit
#      code 0.
# usage: sample_content.sh <content folder> <vantor3-textcontainer> <work folder>
set -u
content=$1
decoder=$2
work=$3

runtime=

fail() {
    echo "FAIL: $*" >&2
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    [ -n "$runtime" ] && rm -rf "$runtime"
    exit 1
}

# Waits until the program has printed the text: looks every tenth of a second until it is there or
# the program has ended. The patience (100 s) only ends a program that hangs, before the test's own
# time limit would leave it running; it is no estimate of how long anything takes.
wait_for_line() {
    looks=0
    until grep -qF "$1" "$work/out" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before \"$1\": $(cat "$work/out" "$work/err")"
        looks=$((looks + 1))
        [ "$looks" -lt 1000 ] || fail "the program hangs before \"$1\": $(cat "$work/out" "$work/err")"
        sleep 0.1
    done
}

rm -rf "$work"
mkdir -p "$work/home" "$work/elsewhere" || fail "cannot make $work"
# The program's local socket lives in the runtime folder, and a socket's path has at most 107
# bytes, which a build folder's path may not leave: a short folder of its own, as a user's is.
runtime=$(mktemp -d /tmp/vantor3-runtime-XXXXXX) || fail "cannot make a runtime folder"
chmod 700 "$runtime"

# 1. The configuration.
[ -x "$content/vantor3" ] || fail "the program is not beside its content in $content"
"$decoder" decode "$content/thumbs.dat" "$work/thumbs.ini" || fail "content/thumbs.dat does not decode"
grep -qx "SCENE_FILE=" "$work/thumbs.ini" || fail "the sample names a start scene: $(cat "$work/thumbs.ini")"
grep -qx "QuitWhenLoaded=0" "$work/thumbs.ini" || fail "the sample does not turn QuitWhenLoaded off"

# 2. A run until interrupted. The subshell becomes the program (exec), so $! is its process.
(cd "$work/elsewhere" && exec env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$runtime" \
    "$content/vantor3") > "$work/out" 2> "$work/err" &
pid=$!
wait_for_line "main loop running"
# The main loop keeps running: a second copy's request is taken by a later pass of it (the second
# copy asks and ends at once).
(cd "$work/elsewhere" && exec env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$runtime" \
    "$content/vantor3") > "$work/out2" 2> "$work/err2" ||
    fail "the second copy failed: $(cat "$work/out2" "$work/err2")"
grep -q "asked the running copy to come to the front" "$work/err2" ||
    fail "the second copy did not ask the first: $(cat "$work/out2" "$work/err2")"
wait_for_line "another copy was started"
kill -INT "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "the interrupted program ended with $code: $(cat "$work/out" "$work/err")"
for line in "configuration loaded" "74 module(s) registered" "running headless" "main loop running" \
            "close requested; shutting down" "main loop ended" "exiting with code 0"; do
    grep -qF "$line" "$work/out" || fail "the program did not print \"$line\": $(cat "$work/out")"
done

rm -rf "$work" "$runtime"
echo "sample content: the program runs on it"
