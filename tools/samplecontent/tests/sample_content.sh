#!/bin/sh
# Starts the game program on its sample content the way the README's run command does, from
# another current folder, in a temporary home without a display:
#   1. the sample configuration holds what the program needs: no start scene, "QuitWhenLoaded" off;
#   2. the program boots, runs its main loop until it is interrupted (SIGINT), prints what it
#      does at start-up and shutdown, and ends with exit code 0.
# usage: sample_content.sh <content folder> <vantor3-textcontainer> <work folder>
set -u
content=$1
decoder=$2
work=$3

fail() {
    echo "FAIL: $*" >&2
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

rm -rf "$work"
mkdir -p "$work/home" "$work/runtime" "$work/elsewhere" || fail "cannot make $work"
chmod 700 "$work/runtime"

# 1. The configuration.
[ -x "$content/vantor3" ] || fail "the program is not beside its content in $content"
"$decoder" decode "$content/thumbs.dat" "$work/thumbs.ini" || fail "content/thumbs.dat does not decode"
grep -qx "SCENE_FILE=" "$work/thumbs.ini" || fail "the sample names a start scene: $(cat "$work/thumbs.ini")"
grep -qx "QuitWhenLoaded=0" "$work/thumbs.ini" || fail "the sample does not turn QuitWhenLoaded off"

# 2. A run until interrupted. The subshell becomes the program (exec), so $! is its process.
(cd "$work/elsewhere" && exec env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    "$content/vantor3") > "$work/out" 2> "$work/err" &
pid=$!
tries=0
until grep -q "main loop running" "$work/out" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its main loop: $(cat "$work/out" "$work/err")"
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the program did not reach its main loop: $(cat "$work/out" "$work/err")"
    sleep 0.1
done
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the program did not keep running: $(cat "$work/out" "$work/err")"
kill -INT "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "the interrupted program ended with $code: $(cat "$work/out" "$work/err")"
for line in "configuration loaded" "74 module(s) registered" "running headless" "main loop running" \
            "close requested; shutting down" "main loop ended" "exiting with code 0"; do
    grep -qF "$line" "$work/out" || fail "the program did not print \"$line\": $(cat "$work/out")"
done

rm -rf "$work"
echo "sample content: the program runs on it"
