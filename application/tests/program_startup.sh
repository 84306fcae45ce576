#!/bin/sh
# Runs the game program in a temporary home and working folder with its own content:
#   1. without "thumbs.dat", or with one cut short, it names the file and what is wrong with it
#      and ends with a non-zero exit code;
#   2. with a "thumbs.dat" that asks for library modules it cannot initialise and ends non-zero;
#   3. with its configuration it boots (logging its input devices), runs and ends with 0;
#   4. a second copy started while the first runs asks it to come to the front and ends with 0;
#      the first (headless, so with no window to show) takes the request, keeps running until it
#      is told to quit (SIGTERM), and then ends with 0;
#   5. in a runtime folder whose path leaves no room for a local socket, both copies say so.
# usage: program_startup.sh <vantor3> <vantor3-textcontainer> <work folder>
set -u
program=$1
encoder=$2
work=$3

. "$(dirname "$0")/program_test_support.sh"
prepare_work

# 1. No configuration.
rm -f "$work/bin/thumbs.dat"
run > "$work/out1" 2> "$work/err1"
code=$?
[ "$code" -ne 0 ] || fail "without thumbs.dat the exit code is 0"
[ "$code" -eq 255 ] || fail "without thumbs.dat the exit code is $code, not 255"
grep -qF "Failed to load engine.ini (or thumbs.dat if ini files are disabled for the build)." "$work/err1" ||
    fail "without thumbs.dat the message is missing: $(cat "$work/err1")"
grep -qF "vantor3: configuration file $(cd "$work/bin" && pwd -P)/thumbs.dat: not found" "$work/err1" ||
    fail "without thumbs.dat the file and its fault are not named: $(cat "$work/err1")"
# A file cut short is named with what is wrong with it.
thumbs "[application]" "SCENE_FILE=" "QuitWhenLoaded=1"
head -c 12 "$work/bin/thumbs.dat" > "$work/short" && mv "$work/short" "$work/bin/thumbs.dat"
run > "$work/out1" 2> "$work/err1"
code=$?
[ "$code" -eq 255 ] || fail "with a truncated thumbs.dat the exit code is $code, not 255"
grep -qF "vantor3: configuration file $(cd "$work/bin" && pwd -P)/thumbs.dat: too short (12 byte(s)" "$work/err1" ||
    fail "a truncated thumbs.dat is not described: $(cat "$work/err1")"

# 2. Modules that can't be initialised.
thumbs "[application]" "preload=Game.Extra"
run > "$work/out2" 2> "$work/err2"
code=$?
[ "$code" -eq 255 ] || fail "with modules that can't be initialised the exit code is $code, not 255"

# 3. A whole run that ends by itself.
thumbs "[application]" "SCENE_FILE=" "QuitWhenLoaded=1"
run > "$work/out3" 2> "$work/err3"
code=$?
[ "$code" -eq 0 ] || fail "a normal run ends with $code: $(cat "$work/out3" "$work/err3")"
grep -q "configuration loaded" "$work/out3" || fail "the run did not report its configuration: $(cat "$work/out3")"
grep -q "exiting with code 0" "$work/out3" || fail "the run did not report its exit: $(cat "$work/out3")"
# It logs its input devices as they come (headless: the keyboard and mouse, no pads).
grep -qF 'vantor3: input device connected: keyboard "Keyboard"' "$work/out3" ||
    fail "the run did not log its keyboard: $(cat "$work/out3")"
grep -qF "vantor3: input devices started" "$work/out3" || fail "the run did not start its input devices: $(cat "$work/out3")"
# Nothing is loading, so it ends on the main loop's first pass, before any frame.
grep -q "main loop ended after 0 frame(s)" "$work/out3" || fail "the run did not end at once: $(cat "$work/out3")"

# 4. One copy at a time.
thumbs "[application]" "SCENE_FILE=" "QuitWhenLoaded=0"
start "$work/out4" "$work/err4"
wait_for_line "main loop running" "$work/out4"
run > "$work/out5" 2> "$work/err5"
code=$?
[ "$code" -eq 0 ] || fail "the second copy ended with $code"
grep -q "already running; asked the running copy to come to the front" "$work/err5" ||
    fail "the second copy did not ask the first: $(cat "$work/out5" "$work/err5")"
grep -q "memory manager ready" "$work/out5" && fail "the second copy went on with its start-up"
kill -0 "$pid" 2>/dev/null || fail "the first copy did not survive the second"
# The first copy takes the request in its main loop; headless, it has no window to bring to the
# front and says so.
wait_for_line "another copy was started and has ended; this one keeps running without a window" "$work/out4"
grep -q "bringing the window to the front" "$work/out4" && fail "the headless copy claims a window: $(cat "$work/out4")"
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "the first copy ended with $code after being asked to quit"

# 5. A runtime folder whose path is too long for a local socket: the first copy says that later
#    copies can't ask it to come to the front; a later copy says it is running and ends with 0.
runtime_override="$runtime/a-folder-with-a-name-long-enough-that-no-local-socket-fits-inside-it-at-all"
mkdir -m 700 "$runtime_override" || fail "cannot make the long runtime folder"
start "$work/out6" "$work/err6"
wait_for_line "main loop running" "$work/out6"
grep -qF "vantor3: note: no local socket could be made in the runtime folder $runtime_override" "$work/err6" ||
    fail "the first copy did not say that it takes no requests: $(cat "$work/out6" "$work/err6")"
run > "$work/out7" 2> "$work/err7"
code=$?
[ "$code" -eq 0 ] || fail "the second copy ended with $code"
grep -q "already running (the running copy takes no requests to come to the front)" "$work/err7" ||
    fail "the second copy did not say why it did not ask: $(cat "$work/out7" "$work/err7")"
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "the first copy ended with $code after being asked to quit"
runtime_override=

finish_work
echo "program start-up: all cases passed"
