#!/usr/bin/env bash
# The executable's command line: exit codes and messages for good and bad invocations.
set -u
game="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
# expect CODE PATTERN ARGS... : runs the game and checks its exit code and that its output matches.
expect() {
    local code="$1" pattern="$2"
    shift 2
    local out
    out=$("$game" "$@" 2>&1)
    local rc=$?
    if [ "$rc" -ne "$code" ] || ! grep -qE -- "$pattern" <<<"$out"; then
        echo "FAILED: apebreak $* -> exit $rc (wanted $code), output:"
        echo "$out" | head -5
        failed=1
    fi
}
touch "$tmp/file"
expect 0 'usage: apebreak' --help
expect 0 '^apebreak [0-9]+\.[0-9]+' --version
expect 2 'unknown option "--bogus"' --bogus
expect 2 '--frames needs a whole number, not "x"' --frames x
expect 2 '--seed needs a whole number' --seed
expect 3 "$tmp/file/sub" --headless --frames 1 --data-dir "$tmp/file/sub"
# A disk that is already full at start (no file may grow) stops the game at once, naming the folder,
# rather than the signal for an oversized file ending it.
(ulimit -f 0 && expect 3 "Cannot write to the data folder $tmp/full" --headless --frames 1 --data-dir "$tmp/full"; exit "$failed") || failed=1
expect 0 'stopped after 3 frames|3 frames' --headless --frames 3 --data-dir "$tmp/data"
[ -f "$tmp/data/settings.db" ] || { echo "FAILED: no settings.db in the data folder"; failed=1; }
[ -f "$tmp/data/apebreak.log" ] || { echo "FAILED: no apebreak.log in the data folder"; failed=1; }
APEBREAK_DATA_DIR="$tmp/env" "$game" --headless --frames 1 >/dev/null 2>&1
[ -f "$tmp/env/settings.db" ] || { echo "FAILED: APEBREAK_DATA_DIR not used"; failed=1; }
[ "$failed" -eq 0 ] && echo "cli: all cases passed"
exit "$failed"
