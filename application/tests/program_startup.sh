#!/bin/sh
# Runs the game program in a temporary home and working folder with its own content:
#   1. without "thumbs.dat" it names the missing file and ends with a non-zero exit code;
#   2. with a "thumbs.dat" that asks for library modules it cannot initialise and ends non-zero;
#   3. with its configuration it boots, runs and ends with 0;
#   4. a second copy started while the first runs asks it to come to the front and ends with 0;
#      the first takes the request, keeps running until it is told to quit (SIGTERM), and then
#      ends with 0.
# usage: program_startup.sh <vantor3> <vantor3-textcontainer> <work folder>
set -u
program=$1
encoder=$2
work=$3

fail() {
    echo "FAIL: $*" >&2
    [ -n "${first_pid:-}" ] && kill -9 "$first_pid" 2>/dev/null
    exit 1
}

rm -rf "$work"
mkdir -p "$work/bin" "$work/home" "$work/runtime" "$work/cwd" || fail "cannot make $work"
chmod 700 "$work/runtime"
# The program reads its configuration from its own folder: give it a folder of its own.
ln -f "$program" "$work/bin/vantor3" 2>/dev/null || cp "$program" "$work/bin/vantor3" || fail "cannot place the program"

# A clean environment: no display (the window runs headless), a home and runtime folder of the test.
run() {
    (cd "$work/cwd" && exec env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        "$work/bin/vantor3" "$@")
}

thumbs() {
    printf '%s\n' "$@" > "$work/thumbs.ini" && "$encoder" encode "$work/thumbs.ini" "$work/bin/thumbs.dat" ||
        fail "cannot write thumbs.dat"
}

# 1. No configuration.
rm -f "$work/bin/thumbs.dat"
run > "$work/out1" 2> "$work/err1"
code=$?
[ "$code" -ne 0 ] || fail "without thumbs.dat the exit code is 0"
[ "$code" -eq 255 ] || fail "without thumbs.dat the exit code is $code, not 255"
grep -qF "Failed to load engine.ini (or thumbs.dat if ini files are disabled for the build)." "$work/err1" ||
    fail "without thumbs.dat the message is missing: $(cat "$work/err1")"

# 2. Modules that can't be initialised.
thumbs "[application]" "preload=Game.Extra"
run > "$work/out2" 2> "$work/err2"
code=$?
[ "$code" -eq 255 ] || fail "with modules that can't be initialised the exit code is $code, not 255"

# 3. A whole run that ends by itself.
thumbs "[application]" "QuitWhenLoaded=1"
run > "$work/out3" 2> "$work/err3"
code=$?
[ "$code" -eq 0 ] || fail "a normal run ends with $code: $(cat "$work/out3" "$work/err3")"
grep -q "configuration loaded" "$work/out3" || fail "the run did not report its configuration: $(cat "$work/out3")"
grep -q "exiting with code 0" "$work/out3" || fail "the run did not report its exit: $(cat "$work/out3")"
# Nothing is loading, so it ends on the main loop's first pass, before any frame.
grep -q "main loop ended after 0 frame(s)" "$work/out3" || fail "the run did not end at once: $(cat "$work/out3")"

# 4. One copy at a time.
thumbs "[application]" "QuitWhenLoaded=0"
# The subshell becomes the program (exec), so $! is the program's own process.
(cd "$work/cwd" && exec env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    "$work/bin/vantor3") > "$work/out4" 2> "$work/err4" &
first_pid=$!
tries=0
until grep -q "main loop running" "$work/out4" 2>/dev/null; do
    kill -0 "$first_pid" 2>/dev/null || fail "the first copy ended early: $(cat "$work/out4" "$work/err4")"
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the first copy did not reach its main loop"
    sleep 0.1
done
run > "$work/out5" 2> "$work/err5"
code=$?
[ "$code" -eq 0 ] || fail "the second copy ended with $code"
grep -q "already running; asked the running copy to come to the front" "$work/err5" ||
    fail "the second copy did not ask the first: $(cat "$work/out5" "$work/err5")"
grep -q "memory manager ready" "$work/out5" && fail "the second copy went on with its start-up"
kill -0 "$first_pid" 2>/dev/null || fail "the first copy did not survive the second"
# The first copy takes the request in its main loop and brings its window to the front.
tries=0
until grep -q "another copy was started; bringing the window to the front" "$work/out4" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || fail "the first copy did not take the second one's request: $(cat "$work/out4")"
    sleep 0.1
done
kill -TERM "$first_pid"
wait "$first_pid"
code=$?
first_pid=
[ "$code" -eq 0 ] || fail "the first copy ended with $code after being asked to quit"

rm -rf "$work"
echo "program start-up: all cases passed"
