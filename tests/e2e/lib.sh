#!/usr/bin/env bash
# Shared harness of the end-to-end cases: a fresh program folder with its own registry, a virtual
# X display (with or without a notification area) and helpers to look at the program's windows.
# A case sources this file, then calls e2e_require, e2e_program_folder and e2e_desktop.
# Variables for the case: $work (scratch, removed at exit), $prog (the program folder), $DISPLAY.

set -euo pipefail

# Skips the case (code 77) when a tool it needs is missing.
e2e_require() {
    local tool
    for tool in Xvfb xdotool xwininfo sqlcipher cmp "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (packages xvfb, trayer, xdotool, x11-utils, sqlcipher)"
            exit 77
        fi
    done
}

bin="${QV_PROGRAM_DIR:?QV_PROGRAM_DIR names the built program folder}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qv-e2e.XXXXXX")"
pids=()
xvfb_pid=""

log() { printf '[e2e %3ds] %s\n' "$SECONDS" "$*"; }
fail() {
    log "FAIL: $*"
    [[ -f "$work/dialogs.log" ]] && { echo "--- message boxes:"; cat "$work/dialogs.log"; }
    local f
    for f in "$work"/backup*.out; do [[ -f "$f" ]] && { echo "--- $f:"; tail -n 40 "$f"; }; done
    exit 1
}
e2e_cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap e2e_cleanup EXIT

# e2e_program_folder [NAME]: copies the built program into "$work/NAME" (default a name with a
# blank and Chinese characters, as users have them), gives it a private registry, home and
# runtime folder and registers both component libraries. Sets $prog.
e2e_program_folder() {
    prog="$work/${1:-定时 备份}"
    mkdir -p "$prog" "$work/registry" "$work/home" "$work/runtime" "$work/src" "$work/dst"
    chmod 700 "$work/runtime"
    local f
    for f in Backup qvregsvr libKorrinth.so libZeltap.so Help.chm QvBackupDatabase.mdb; do
        [[ -e "$bin/$f" ]] || fail "$bin/$f is missing: build everything first"
        cp "$bin/$f" "$prog/"
    done
    cp "$bin"/*.so "$prog/" 2>/dev/null || true

    export QV_REGISTRY_DIR="$work/registry"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
    unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
    # The notification area is the X one (trayer), not a D-Bus watcher.
    export QT_QPA_PLATFORMTHEME=
    # In the sanitizer build: whole allocation stacks, so that leaks of Qt's own D-Bus thread at
    # exit are recognised by the suppression list (the fast unwinder stops inside Qt's libraries).
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}:fast_unwind_on_malloc=0"

    "$prog/qvregsvr" /s "$prog/libKorrinth.so" || fail "qvregsvr could not register libKorrinth.so"
    "$prog/qvregsvr" /s "$prog/libZeltap.so" || fail "qvregsvr could not register libZeltap.so"
}

# Runs SQL on the program folder's job database (shipped password).
sql() { sqlcipher "$prog/QvBackupDatabase.mdb" "PRAGMA key='3846';" "$@" | grep -v '^ok$' || true; }

# e2e_desktop [--no-tray]: a virtual display of its own (free number chosen by Xvfb) and, unless
# told otherwise, trayer as a real notification area. Exports DISPLAY.
e2e_desktop() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    local _
    for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    [[ -s "$work/display" ]] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n 1 "$work/display")"
    [[ "${1:-}" == "--no-tray" ]] && return 0
    command -v trayer >/dev/null 2>&1 || { echo "SKIP: trayer is not installed"; exit 77; }
    trayer --edge top --align right --widthtype pixel --width 200 --height 32 --SetDockType true \
        --expand false >"$work/trayer.out" 2>&1 &
    pids+=($!)
    # On a loaded machine (cases run side by side) trayer may take seconds to come up.
    for _ in $(seq 300); do xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
    xdotool search --class trayer >/dev/null 2>&1 || fail "trayer did not start"
    sleep 1
}

# Windows of the program that are on screen: the icon, and a menu while it is open.
visible() { xdotool search --onlyvisible --class Backup 2>/dev/null || true; }
icon_count() {
    local n=0 w
    for w in $(visible); do
        [[ "$(xwininfo -id "$w" | awk '/Height:/ {print $2}')" -le 40 ]] && n=$((n + 1))
    done
    echo "$n"
}
icon() {
    local w
    for w in $(visible); do
        [[ "$(xwininfo -id "$w" | awk '/Height:/ {print $2}')" -le 40 ]] && { echo "$w"; return; }
    done
}
# A visible window of the program with this exact title.
window_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
wait_for() { # seconds, command...
    local until=$((SECONDS + $1))
    shift
    while ((SECONDS < until)); do "$@" && return 0; sleep 0.3; done
    return 1
}
has_icon() { [[ "$(icon_count)" -ge 1 ]]; }
no_program_windows() { [[ -z "$(visible)" ]]; }
menu_open() { [[ "$(visible | wc -w)" -gt "$(icon_count)" ]]; }
menu_closed() { ! menu_open; }
ended() { ! kill -0 "$1" 2>/dev/null; }
box_count() { grep -c -F -- "$1" "$work/dialogs.log" 2>/dev/null || true; }
# A screenshot of the whole display into $1 (PNG), for a person to look at when a case fails.
screenshot() { command -v import >/dev/null 2>&1 && import -display "$DISPLAY" -window root "$1" 2>/dev/null || true; }
