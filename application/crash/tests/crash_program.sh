#!/bin/sh
# Runs the game program in a temporary home and makes it fault on purpose (the INI-only option
# "CrashTestFault" of test builds):
#   1. a fault (a write through a null pointer, a division by zero, abort) ends the program by its
#      signal and leaves "crash_metrics.dat" of exactly 37768 bytes in the user's data folder;
#      the next run reads it back, reports the exception and deletes the file;
#   2. a damaged file is discarded and deleted;
#   3. the command line cannot ask for a fault.
# usage: crash_program.sh <vantor3> <vantor3-textcontainer> <work folder>
set -u
program=$1
encoder=$2
work=$3

. "$(dirname "$0")/../../tests/program_test_support.sh"
ulimit -c 0 2>/dev/null
prepare_work
metrics="$work/home/.local/share/Brennvik/VANTOR3/crash_metrics.dat"

# 1. Faults, each read back by the next run.
for case in "segv 139 C0000005" "fpe 136 C0000094" "abort 134 40000015"; do
    set -- $case
    kind=$1 status=$2 code=$3
    rm -f "$metrics"
    thumbs "[application]" "SCENE_FILE=" "QuitWhenLoaded=1" "CrashTestFault=$kind"
    run > "$work/out-$kind" 2> "$work/err-$kind"
    result=$?
    [ "$result" -eq "$status" ] || fail "the $kind fault ended with $result, not $status: $(cat "$work/out-$kind" "$work/err-$kind")"
    grep -q "causing the test fault \"$kind\"" "$work/out-$kind" || fail "the $kind run did not reach its fault"
    [ -f "$metrics" ] || fail "the $kind fault left no crash metrics file"
    size=$(wc -c < "$metrics")
    [ "$size" -eq 37768 ] || fail "the $kind crash metrics file has $size bytes, not 37768"

    thumbs "[application]" "SCENE_FILE=" "QuitWhenLoaded=1"
    run > "$work/next-$kind" 2> "$work/next-err-$kind"
    result=$?
    [ "$result" -eq 0 ] || fail "the run after the $kind fault ended with $result: $(cat "$work/next-$kind" "$work/next-err-$kind")"
    grep -q "crash report of an earlier run read (exception $code at " "$work/next-$kind" ||
        fail "the run after the $kind fault did not read its report: $(cat "$work/next-$kind")"
    [ ! -e "$metrics" ] || fail "the crash metrics file of the $kind fault was not deleted"
done

# 2. A damaged file.
head -c 37768 /dev/zero > "$metrics" || fail "cannot write a damaged file"
run > "$work/out-damaged" 2> "$work/err-damaged"
result=$?
[ "$result" -eq 0 ] || fail "the run with a damaged file ended with $result"
grep -q "a damaged crash report of an earlier run was discarded" "$work/out-damaged" ||
    fail "the damaged file was not reported: $(cat "$work/out-damaged")"
[ ! -e "$metrics" ] || fail "the damaged file was not deleted"

# 3. The command line cannot ask for a fault.
run -ao CrashTestFault segv > "$work/out-cli" 2> "$work/err-cli"
result=$?
[ "$result" -eq 0 ] || fail "a run with -ao CrashTestFault ended with $result: $(cat "$work/out-cli" "$work/err-cli")"
grep -q "causing the test fault" "$work/out-cli" && fail "the command line caused a fault"
[ ! -e "$metrics" ] || fail "a run without a fault left a crash metrics file"

finish_work
echo "crash reporting of the program: all cases passed"
