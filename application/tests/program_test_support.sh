# Shared by the tests that run the game program (sourced, not run): a work folder with the program
# in a folder of its own ("$work/bin", where it reads "thumbs.dat"), a home, a runtime folder and a
# current folder, and the helpers below. The sourcing script sets program, encoder and work first.
# pid names a program started in the background; fail ends it.

fail() {
    echo "FAIL: $*" >&2
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    exit 1
}

prepare_work() {
    rm -rf "$work"
    mkdir -p "$work/bin" "$work/home" "$work/runtime" "$work/cwd" || fail "cannot make $work"
    chmod 700 "$work/runtime"
    ln -f "$program" "$work/bin/vantor3" 2>/dev/null || cp "$program" "$work/bin/vantor3" ||
        fail "cannot place the program"
}

# Becomes the program (exec), in a clean environment: no display (the window runs headless), the
# test's home and runtime folder and current folder; the sanitizers' own settings pass through.
become_program() {
    cd "$work/cwd" || exit 1
    exec env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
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

# Waits until the program started as $pid has printed the text into the file.
wait_for_line() {
    text=$1 file=$2 tries=0
    until grep -qF "$text" "$file" 2>/dev/null; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before \"$text\": $(cat "$file")"
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || fail "the program did not print \"$text\": $(cat "$file")"
        sleep 0.1
    done
}
