#!/usr/bin/env bash
# End-to-end: the real Backup, copied into a fresh program folder with its own registry, under
# Xvfb with trayer as the notification area, driven with xdotool.
#   run 1: leftover tempData.mdb (compaction message, still starts), icon appears, right click
#          opens the menu, left click opens nothing, a second start is refused and leaves one
#          icon, the shipped database is upgraded to 2.2, after about a minute both jobs have
#          run with no window ever shown, then "退出" removes the icon and ends the program.
#   run 2: SIGTERM ends the program the same way.
set -euo pipefail

for tool in Xvfb trayer xdotool xwininfo sqlcipher cmp; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (packages xvfb, trayer, xdotool, x11-utils, sqlcipher)"
        exit 77
    fi
done

bin="${QV_PROGRAM_DIR:?QV_PROGRAM_DIR names the built program folder}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qv-e2e.XXXXXX")"
# A folder name with a blank and Chinese characters, as users have them.
prog="$work/定时 备份"
pids=()
xvfb_pid=""

log() { printf '[e2e %3ds] %s\n' "$SECONDS" "$*"; }
fail() {
    log "FAIL: $*"
    [[ -f "$work/dialogs.log" ]] && { echo "--- message boxes:"; cat "$work/dialogs.log"; }
    for f in "$work"/backup*.out; do [[ -f "$f" ]] && { echo "--- $f:"; tail -n 40 "$f"; }; done
    exit 1
}
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# --- the program folder, its registry and its database ------------------------------------
mkdir -p "$prog" "$work/registry" "$work/home" "$work/runtime" "$work/src" "$work/dst"
chmod 700 "$work/runtime"
for f in Backup qvregsvr libKorrinth.so libZeltap.so Help.chm QvBackupDatabase.mdb; do
    [[ -e "$bin/$f" ]] || fail "$bin/$f is missing: build everything first"
    cp "$bin/$f" "$prog/"
done
cp "$bin"/*.so "$prog/" 2>/dev/null || true

export QV_REGISTRY_DIR="$work/registry"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
export QV_DIALOG_LOG="$work/dialogs.log"
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
# The notification area is the X one (trayer), not a D-Bus watcher.
export QT_QPA_PLATFORMTHEME=
# In the sanitizer build: whole allocation stacks, so that leaks of Qt's own D-Bus thread at exit
# are recognised by the suppression list (the fast unwinder stops inside Qt's libraries).
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:fast_unwind_on_malloc=0"

"$prog/qvregsvr" /s "$prog/libKorrinth.so" || fail "qvregsvr could not register libKorrinth.so"
"$prog/qvregsvr" /s "$prog/libZeltap.so" || fail "qvregsvr could not register libZeltap.so"

sql() { sqlcipher "$prog/QvBackupDatabase.mdb" "PRAGMA key='3846';" "$@" | grep -v '^ok$' || true; }

head -c 5000 /dev/urandom >"$work/src/report.xls"
printf '第一行\nsecond line\n' >"$work/src/notes.txt"
sql "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('report.xls','$work/src/report.xls','report.xls','$work/dst/over/report.xls',1,1);
     insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('notes.txt','$work/src/notes.txt','notes.txt','$work/dst/stamped/notes.txt',1,0);" \
    >/dev/null
[[ "$(sql 'select count(*) from Table_Files;')" == 2 ]] || fail "could not add the two jobs"
# A compaction file left over from an earlier run.
echo "left over" >"$prog/tempData.mdb"

# --- the desktop ----------------------------------------------------------------------------
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
trayer --edge top --align right --widthtype pixel --width 200 --height 32 --SetDockType true \
    --expand false >"$work/trayer.out" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5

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

# --- run 1 ----------------------------------------------------------------------------------
log "start $prog/Backup"
"$prog/Backup" >"$work/backup1.out" 2>&1 &
backup=$!
pids+=("$backup")
started=$SECONDS
wait_for 60 has_icon || fail "the icon did not appear"
log "icon is up"
[[ "$(icon_count)" == 1 ]] || fail "expected one icon, found $(icon_count)"

grep -q -P '^Quorvel\tcritical\t.+' "$work/dialogs.log" ||
    fail "no compaction message for the leftover tempData.mdb"
[[ "$(sql 'select count(*) from backup_rjbb;')" -ge 1 ]] || fail "no version table after start-up"
sql 'select * from backup_rjbb;' | grep -q -F '2.2' || fail "database not upgraded to 2.2"
log "database upgraded: $(sql 'select * from backup_rjbb;' | tr '\n' ' ')"

# Left button: nothing opens. Right button: the menu.
xdotool mousemove --window "$(icon)" 8 8 click 1
sleep 1
menu_open && fail "a left click opened something"
xdotool mousemove --window "$(icon)" 8 8 click 3
wait_for 20 menu_open || fail "a right click did not open the menu"
log "menu opens on the right button"
xdotool key Escape
wait_for 20 menu_closed || fail "the menu did not close"

# A second copy is told off and the first keeps its single icon.
"$prog/Backup" >"$work/backup2.out" 2>&1 &
second=$!
wait_for 60 ended "$second" || fail "the second copy did not end"
wait "$second" || fail "the second copy ended with an error"
[[ "$(box_count $'提示\texclamation\tQuorvel 已经在进行！')" == 1 ]] ||
    fail "the second copy did not show the already-running message once"
kill -0 "$backup" 2>/dev/null || fail "the first copy ended"
[[ "$(icon_count)" == 1 ]] || fail "expected one icon after the second start, found $(icon_count)"
log "second copy refused"

# About a minute after start both jobs have run, with no window ever shown but the icon.
src1="$work/src/report.xls" dst1="$work/dst/over/report.xls"
both_copied() {
    cmp -s "$src1" "$dst1" || return 1
    local f
    for f in "$work"/dst/stamped/notes*.txt; do
        [[ -f "$f" && "$f" != "$work/dst/stamped/notes.txt" ]] && cmp -s "$work/src/notes.txt" "$f" &&
            return 0
    done
    return 1
}
until both_copied; do
    ((SECONDS - started < 150)) || fail "the jobs did not run within 150 s"
    [[ "$(visible | wc -w)" == "$(icon_count)" ]] || fail "a window of the program was shown"
    kill -0 "$backup" 2>/dev/null || fail "the program ended by itself"
    sleep 1
done
log "both jobs ran after $((SECONDS - started)) s"
for f in "$work"/dst/stamped/*; do
    [[ "$(basename "$f")" =~ ^notes[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}\ [0-9]{1,2}_[0-9]{2}_[0-9]{2}\.txt$ ]] ||
        fail "unexpected file among the stamped copies: $f"
done

# "退出": the last entry of the menu.
xdotool mousemove --window "$(icon)" 8 8 click 3
wait_for 20 menu_open || fail "the menu did not open for 退出"
xdotool key Up
sleep 0.3
xdotool key Return
wait_for 40 ended "$backup" || fail "退出 did not end the program"
wait "$backup" || fail "the program ended with an error after 退出"
no_program_windows || fail "a window of the program is left after 退出"
log "退出 ended the program"

# --- run 2: SIGTERM -------------------------------------------------------------------------
"$prog/Backup" >"$work/backup3.out" 2>&1 &
backup=$!
pids+=("$backup")
wait_for 60 has_icon || fail "the icon did not appear on the second run"
kill -TERM "$backup"
wait_for 40 ended "$backup" || fail "SIGTERM did not end the program"
wait "$backup" || fail "the program ended with an error after SIGTERM"
wait_for 5 no_program_windows || fail "the icon is left after SIGTERM"
log "SIGTERM ended the program"

# Nothing half written: the database opens with both jobs, only finished copies exist, and the
# lock is gone.
[[ "$(sql 'select count(*) from Table_Files;')" == 2 ]] || fail "the job database lost its jobs"
[[ "$(find "$work/dst" -type f | wc -l)" -ge 2 ]] || fail "backup copies are missing"
leftovers="$(find "$work/dst" -type f ! -name 'report.xls' ! -name 'notes*.txt')"
[[ -z "$leftovers" ]] || fail "unfinished files left: $leftovers"
[[ ! -e "$prog/Backup.lock" ]] || fail "the single-copy lock was left behind"
log "PASS"
