#!/usr/bin/env bash
# End-to-end: the real Backup under Xvfb on a desktop without a notification area, with real
# message boxes.
#   The first start says that it has no icon (a box that blocks nothing) and keeps running; a
#   second start ends by itself within seconds and the running program's login window is on
#   screen while the first box still stands; after login the main window's "退出程序" ends the
#   program and its lock and socket are gone. Then two starts at once: one runs, the other ends
#   and brings up the login window. A first start held up by a busy disk (its flushes to disk
#   delayed by strace) is waited for by a second start, which ends once the login window is up
#   instead of saying that the program is running. A start maps no window but its message. A copy
#   killed with SIGKILL leaves lock and socket behind, and the next start runs and is reached as
#   before.
# The waits for a start-up are long: on a machine whose disk is busy with other cases' large files
# each flush of the start-up can take seconds; they end as soon as what they wait for is there.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xev strace
e2e_program_folder
# QV_E2E_SHOTS=<folder> keeps screenshots of each step there.
shots="${QV_E2E_SHOTS:-}"
shot() { [[ -n "$shots" ]] && screenshot "$shots/$1.png"; return 0; }
on_screen() { [[ -n "$(window_titled "$1")" ]]; }
no_socket() { [[ -z "$(find "$XDG_RUNTIME_DIR" -name 'quorvel-*.socket' 2>/dev/null)" ]]; }

e2e_desktop --no-tray

# --- first start: the message, and the program stays -----------------------------------------
log "start $prog/Backup"
start_program backup backup1.out
wait_for 150 on_screen "提示" || fail "the first start showed no message about the missing notification area"
shot 1-start-message
kill -0 "$backup" 2>/dev/null || fail "the program ended after its start message"
log "start message on screen, program running"

# --- second start: ends by itself, the running program opens its login window ----------------
started=$SECONDS
start_program second backup2.out
wait_for 10 ended "$second" || fail "the second start did not end by itself"
wait "$second" || fail "the second start ended with an error"
((SECONDS - started <= 6)) || fail "the second start took $((SECONDS - started)) s to end"
wait_for 10 on_screen "Quorvel登录框" || fail "the running program did not open its login window"
shot 2-login-over-message
on_screen "提示" || fail "the start message went away"
[[ "$(xdotool search --onlyvisible --name '^提示$' | wc -l)" == 1 ]] ||
    fail "the second start showed a message of its own"
kill -0 "$backup" 2>/dev/null || fail "the first copy ended"
log "second start ended after $((SECONDS - started)) s; login window on screen"

# --- login while the message still stands, then "退出程序" -----------------------------------
login="$(window_titled "Quorvel登录框")"
xdotool windowfocus --sync "$login" 2>/dev/null || true
xdotool key --clearmodifiers Return # the shipped login password is empty
wait_for 10 on_screen "Quorvel" || { shot 3-no-main; fail "the main window did not open after login"; }
main="$(window_titled "Quorvel")"
shot 3-main-window
[[ -z "$(window_titled "Quorvel登录框")" ]] || fail "the login window stayed after login"

# The menu bar holds 修改密码, 帮助, then 退出程序; its entries are walked with the keyboard.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt
sleep 0.3
xdotool key Right Right
sleep 1
shot 4-exit-entry
xdotool key Return
wait_for 10 ended "$backup" || { shot 5-not-ended; fail "退出程序 did not end the program"; }
wait "$backup" || fail "the program ended with an error after 退出程序"
[[ ! -e "$prog/Backup.lock" ]] || fail "the single-copy lock was left behind"
no_socket || fail "the socket was left behind"
wait_for 5 no_program_windows || fail "a window of the program is left after 退出程序"
log "退出程序 ended the program; lock and socket gone"

# --- two starts at once: the one still starting is waited for ---------------------------------
"$prog/Backup" >"$work/backup3.out" 2>&1 &
a=$!
"$prog/Backup" >"$work/backup4.out" 2>&1 &
b=$!
pids+=("$a" "$b")
one_ended() { ended "$a" || ended "$b"; }
wait_for 150 one_ended || fail "neither of two starts at once ended"
if ended "$a"; then quick=$a running=$b; else quick=$b running=$a; fi
wait "$quick" || fail "the start that found the program running ended with an error"
wait_for 10 on_screen "Quorvel登录框" || fail "two starts at once: no login window"
kill -0 "$running" 2>/dev/null || fail "two starts at once: no copy kept running"
kill -TERM "$running"
wait_for 20 ended "$running" || fail "SIGTERM did not end the program"
wait "$running" || fail "the program ended with an error after SIGTERM"
[[ ! -e "$prog/Backup.lock" ]] || fail "the single-copy lock was left behind after SIGTERM"
no_socket || fail "the socket was left behind after SIGTERM"
log "two starts at once: one ran, the other opened its login window and ended"

# --- a first start held up by a busy disk: the second start waits for it ---------------------
# Each of the first copy's flushes to disk is delayed, the first of them (the lock's own) for
# 15 s: longer than a second start used to wait before it said the program was running. (Leak
# checking needs ptrace, which strace holds.)
# Where this machine does not let strace trace a program, the part is left out.
if ! strace -f -o /dev/null true >/dev/null 2>&1; then
    log "strace cannot trace here: the slowed start is left out"
else
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -f -o /dev/null -e trace=fdatasync,fsync \
        -e inject=fdatasync,fsync:delay_enter=15000000:when=1 "$prog/Backup" >"$work/backup8.out" 2>&1 &
    slow=$!
    pids+=("$slow")
    wait_for 60 test -e "$prog/Backup.lock" || fail "the slowed start took no lock"
    start_program second backup9.out
    wait_for 150 ended "$second" || fail "the second start did not wait for the slowed first start"
    wait "$second" || fail "the second start ended with an error while the first was starting"
    wait_for 10 on_screen "Quorvel登录框" || fail "the slowed first start did not open its login window"
    shot 6-login-after-slowed-start
    ((SECONDS - started >= 10)) || fail "the second start ended before the slowed first one was up"
    log "second start waited $((SECONDS - started)) s for the slowed first start, then ended"
    slowed="$(head -n 1 "$prog/Backup.lock")" # the lock file names its owner's process
    kill -0 "$slowed" 2>/dev/null || fail "the slowed copy is not running"
    kill -TERM "$slowed"
    wait_for 20 ended "$slow" || fail "SIGTERM did not end the slowed copy"
    [[ ! -e "$prog/Backup.lock" ]] || fail "the single-copy lock was left behind by the slowed copy"
fi

# --- a start of the upgraded database maps no window before its message ------------------------
xev -root -event substructure >"$work/xev.out" 2>&1 &
xev_pid=$!
pids+=("$xev_pid")
sleep 0.5
start_program backup backup5.out
wait_for 150 on_screen "提示" || fail "the start message did not come"
kill "$xev_pid"
maps="$(grep -c '^MapNotify' "$work/xev.out" || true)"
[[ "$maps" == 1 ]] || { cat "$work/xev.out"; fail "windows shown at start-up: $maps (only the message expected)"; }
log "no window flashed at start-up"

# --- killed: its lock and socket stay behind and block nothing ---------------------------------
disown "$backup" # no job notice for the kill
kill -KILL "$backup"
wait_for 10 ended "$backup" || fail "SIGKILL did not end the program"
[[ -n "$(find "$XDG_RUNTIME_DIR" -name 'quorvel-*.socket')" ]] || fail "no socket left by the killed copy"
start_program backup backup6.out
sleep 2
start_program second backup7.out
wait_for 150 ended "$second" || fail "after a killed copy: the second start did not end"
wait_for 10 on_screen "Quorvel登录框" || fail "after a killed copy: no login window"
kill -0 "$backup" 2>/dev/null || fail "after a killed copy: the program did not keep running"
kill -TERM "$backup"
wait_for 20 ended "$backup" || fail "SIGTERM did not end the program"
[[ ! -e "$prog/Backup.lock" ]] || fail "the single-copy lock was left behind after SIGTERM"
log "a killed copy's lock and socket did not block the next start"
log "PASS"
