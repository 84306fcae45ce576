# Shared by the tests that run the game program (sourced, not run): a work folder with the program
# in a folder of its own ("$work/bin", where it reads "thumbs.dat"), the game's runtime folder
# beside it ("$work/runtime"), a home and a current folder, a
# per-user runtime folder (XDG_RUNTIME_DIR) of its own under /tmp (as short a path as a user's runtime folder: the program's
# local socket lives there, and a socket's path has at most 107 bytes, which a build folder's
# path may not leave), and the helpers below. The sourcing script sets program, encoder and work
# first. pid names a program started in the background; fail ends it.
runtime=

fail() {
    echo "FAIL: $*" >&2
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    [ -n "$runtime" ] && rm -rf "$runtime"
    exit 1
}

prepare_work() {
    rm -rf "$work"
    mkdir -p "$work/bin" "$work/home" "$work/cwd" "$work/runtime" || fail "cannot make $work"
    # The runtime folder of an installed game beside the program's folder, with its package
    # definition (one partition, no packages).
    printf '@partition name=Base type=standard patchlevel=0\n' > "$work/runtime/packagedefinition.txt" ||
        fail "cannot write the package definition"
    runtime=$(mktemp -d /tmp/vantor3-runtime-XXXXXX) || fail "cannot make a runtime folder"
    chmod 700 "$runtime"
    ln -f "$program" "$work/bin/vantor3" 2>/dev/null || cp "$program" "$work/bin/vantor3" ||
        fail "cannot place the program"
}

# Removes what prepare_work made.
finish_work() {
    rm -rf "$work" "$runtime"
    runtime=
}

# Becomes the program (exec), in a clean environment: no display (the window runs headless), the
# test's home and runtime folder (runtime_override, when set, in its place) and current folder;
# the sanitizers' own settings pass through.
become_program() {
    cd "$work/cwd" || exit 1
    exec env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="${runtime_override:-$runtime}" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" TSAN_OPTIONS="${TSAN_OPTIONS:-}" \
        "$work/bin/vantor3" "$@"
}

# Runs the program and answers its exit code.
run() {
    (become_program "$@")
}

# Starts the program in the background with its output into the two files; pid is the program's
# own process (the subshell becomes the program).
start() {
    out=$1 err=$2
    shift 2
    (become_program "$@") > "$out" 2> "$err" &
    pid=$!
}

# Writes the lines given as the program's enciphered "thumbs.dat".
thumbs() {
    printf '%s\n' "$@" > "$work/thumbs.ini" && "$encoder" encode "$work/thumbs.ini" "$work/bin/thumbs.dat" ||
        fail "cannot write thumbs.dat"
}

# Waits until the program started as $pid has printed the text into the file: looks every tenth
# of a second until it is there or the program has ended. The patience (100 s) only ends a program
# that hangs, before the test's own time limit would leave it running; it is no estimate of how
# long anything takes.
wait_for_line() {
    text=$1 file=$2 looks=0
    until grep -qF "$text" "$file" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before \"$text\": $(cat "$file")"
        looks=$((looks + 1))
        [ "$looks" -lt 1000 ] || fail "the program hangs before \"$text\": $(cat "$file")"
        sleep 0.1
    done
}
