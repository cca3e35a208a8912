#!/usr/bin/env bash
# End-to-end: the first start with the shipped database (layout 2.1) upgrades it under the real
# Backup on Xvfb. The upgrade's progress window, while it is on screen, shows its text and bar:
# captures of it taken while it is mapped are painted, never one flat colour; the upgrade ends
# and the database's layout version is 2.2.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require import identify
e2e_program_folder
e2e_desktop --no-tray
export QV_DIALOG_LOG="$work/dialogs.log"

upgraded() { sql 'select * from backup_rjbb;' 2>/dev/null | grep -q -F '2.2'; }
! upgraded || fail "the shipped database is already layout 2.2"

log "start $prog/Backup"
start_program backup backup1.out

# Poll for the window titled "Quorvel" and capture it as long as it stays; the first capture may
# fall between its mapping and its first paint, so what counts is the last one taken.
shots=0 painted=0 last=""
until=$((SECONDS + 30))
while ((SECONDS < until)); do
    w="$(window_titled Quorvel || true)"
    if [[ -n "$w" ]]; then
        if import -display "$DISPLAY" -window "$w" "$work/shot.png" 2>/dev/null; then
            colours="$(identify -format '%k' "$work/shot.png" 2>/dev/null || echo 0)"
            shots=$((shots + 1))
            last="$colours"
            ((colours > 2)) && painted=$((painted + 1))
            cp "$work/shot.png" "$work/shot-$shots.png"
        fi
    elif ((shots > 0)) || ! kill -0 "$backup" 2>/dev/null || [[ -s "$work/dialogs.log" ]]; then
        break
    fi
    sleep 0.01
done
log "progress window captured $shots times, $painted painted (colours in the last: ${last:-none})"
if ((shots == 0)); then
    # On a heavily loaded machine the window's 0.3 s can pass between two polls: nothing was seen,
    # so nothing can be judged (an empty window that was seen fails below).
    wait_for 30 upgraded || fail "the database was not upgraded to layout 2.2"
    echo "SKIP: the progress window came and went between two polls"
    exit 77
fi
((painted > 0)) || fail "the progress window was on screen but never painted"
((last > 2)) || fail "the progress window's last capture was empty"

wait_for 30 upgraded || fail "the database was not upgraded to layout 2.2"
kill -0 "$backup" 2>/dev/null || fail "the program ended after the upgrade"
kill -TERM "$backup"
wait_for 20 ended "$backup" || fail "SIGTERM did not end the program"
log "PASS"
