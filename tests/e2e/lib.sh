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
            echo "SKIP: $tool is not installed (packages xvfb, trayer, xdotool, x11-utils, sqlcipher, strace)"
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
    # What was on screen and what still ran, for a failure seen only in a log.
    if [[ -n "${DISPLAY:-}" ]] && command -v xdotool >/dev/null 2>&1; then
        local w
        echo "--- windows on screen:"
        for w in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
            echo "  $w $(xdotool getwindowname "$w" 2>/dev/null || true)"
        done
    fi
    local p
    for p in "${pids[@]}"; do
        kill -0 "$p" 2>/dev/null && echo "--- still running: $p $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null || true)"
    done
    [[ -f "$work/dialogs.log" ]] && { echo "--- message boxes:"; cat "$work/dialogs.log"; }
    local f
    for f in "$work"/backup*.out "$work"/trayer.out "$work"/xvfb.out; do
        [[ -s "$f" ]] && { echo "--- $f:"; tail -n 40 "$f"; }
    done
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
    # Cases run side by side (and beside other X servers): a display number can be lost to a
    # server starting at the same moment, so a display that can't be reached is started afresh.
    local attempt _
    for attempt in 1 2 3; do
        : >"$work/display"
        exec 3>"$work/display"
        # -noreset: a server that resets when its last client leaves refuses the next one for a
        # moment, and a program started then ends at once ("could not connect to display").
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.out" 2>&1 &
        xvfb_pid=$!
        exec 3>&-
        for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
        if [[ -s "$work/display" ]]; then
            export DISPLAY=":$(head -n 1 "$work/display")"
            sleep 0.3
            xdotool getdisplaygeometry >/dev/null 2>&1 && break
        fi
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    [[ -n "$xvfb_pid" ]] || fail "Xvfb did not start"
    [[ "${1:-}" == "--no-tray" ]] && return 0
    command -v trayer >/dev/null 2>&1 || { echo "SKIP: trayer is not installed"; exit 77; }
    local trayer_pid
    for attempt in 1 2 3; do
        trayer --edge top --align right --widthtype pixel --width 200 --height 32 \
            --SetDockType true --expand false >"$work/trayer.out" 2>&1 &
        trayer_pid=$!
        pids+=("$trayer_pid")
        # On a loaded machine trayer may take seconds to come up.
        for _ in $(seq 300); do
            xdotool search --class trayer >/dev/null 2>&1 && break
            kill -0 "$trayer_pid" 2>/dev/null || break
            sleep 0.1
        done
        xdotool search --class trayer >/dev/null 2>&1 && break
        kill "$trayer_pid" 2>/dev/null || true
    done
    xdotool search --class trayer >/dev/null 2>&1 || fail "trayer did not start"
    sleep 1
}

# start_program VAR OUT: starts the program in the background with its output in $work/OUT; the
# process id goes into VAR (and is ended at exit), the start time into $started.
start_program() {
    "$prog/Backup" >"$work/$2" 2>&1 &
    printf -v "$1" '%s' "$!"
    pids+=("$!")
    started=$SECONDS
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
