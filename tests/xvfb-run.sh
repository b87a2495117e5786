#!/usr/bin/env bash
# Runs a command under a virtual X server of its own, so that any number of window tests can run
# side by side:
#   - the server picks a free display number itself (-displayfd), so two tests never race for one;
#   - it is started with -noreset: a server that resets when its last client leaves refuses (resets)
#     a client that connects during the reset, and a test that opens and closes windows one after
#     another would now and then find "no display";
#   - it is stopped however the command ends (exit, failure, a signal from a test timeout).
# The exit code is the command's. Usage:
#   xvfb-run.sh [--screen WxHxD] COMMAND [ARG...]
set -uo pipefail

screen=1280x720x24
if [ "${1:-}" = "--screen" ]; then
    screen=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: xvfb-run.sh [--screen WxHxD] COMMAND [ARG...]" >&2
    exit 2
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/ape-xvfb.XXXXXX")
server=""
command=""
stop() {
    [ -n "$command" ] && kill "$command" 2>/dev/null
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server writes its display number to the descriptor once it takes clients.
Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
for _ in $(seq 1 300); do
    if grep -q '^[0-9]\+$' "$dir/display" 2>/dev/null; then break; fi
    if ! kill -0 "$server" 2>/dev/null; then
        echo "xvfb-run.sh: the virtual X server did not start:" >&2
        cat "$dir/server.log" >&2
        server=""
        exit 1
    fi
    sleep 0.1
done
if ! grep -q '^[0-9]\+$' "$dir/display" 2>/dev/null; then
    echo "xvfb-run.sh: the virtual X server gave no display number within 30 s" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$dir/display")"
unset WAYLAND_DISPLAY

# In the background, so that a signal reaches the trap at once and not after the command.
"$@" &
command=$!
wait "$command"
rc=$?
command=""
exit "$rc"
