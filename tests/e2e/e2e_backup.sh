#!/usr/bin/env bash
# End-to-end: the real Backup, copied into a fresh program folder with its own registry, under
# Xvfb with trayer as the notification area, driven with xdotool.
#   run 1: a tempData.mdb left by an interrupted compaction is removed and the database compacted
#          without a message, the database keeps its mode 0600, icon appears, right click
#          opens the menu, left click opens nothing, a second start is refused and leaves one
#          icon, the shipped database is upgraded to 2.2, after about a minute both jobs have
#          run with no window ever shown, then "退出" removes the icon and ends the program.
#   run 2: SIGTERM ends the program the same way.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require trayer
e2e_program_folder
export QV_DIALOG_LOG="$work/dialogs.log"

head -c 5000 /dev/urandom >"$work/src/report.xls"
printf '第一行\nsecond line\n' >"$work/src/notes.txt"
sql "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('report.xls','$work/src/report.xls','report.xls','$work/dst/over/report.xls',1,1);
     insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('notes.txt','$work/src/notes.txt','notes.txt','$work/dst/stamped/notes.txt',1,0);" \
    >/dev/null
[[ "$(sql 'select count(*) from Table_Files;')" == 2 ]] || fail "could not add the two jobs"
# Room for the compaction to give back, and the half-written copy of a compaction that was killed.
sql "create table padding(x); insert into padding values(randomblob(200000)); drop table padding;" \
    >/dev/null
chmod 0600 "$prog/QvBackupDatabase.mdb"
size_before=$(stat -c %s "$prog/QvBackupDatabase.mdb")
head -c 4096 "$prog/QvBackupDatabase.mdb" >"$prog/tempData.mdb"

# --- the desktop ----------------------------------------------------------------------------
e2e_desktop

# --- run 1 ----------------------------------------------------------------------------------
log "start $prog/Backup"
start_program backup backup1.out
wait_for 150 has_icon || fail "the icon did not appear"
log "icon is up"
[[ "$(icon_count)" == 1 ]] || fail "expected one icon, found $(icon_count)"

! grep -q -P '^Quorvel\tcritical\t' "$work/dialogs.log" 2>/dev/null ||
    fail "a compaction message was shown: $(cat "$work/dialogs.log")"
[[ ! -e "$prog/tempData.mdb" && ! -e "$prog/tempData.mdb-journal" ]] ||
    fail "the leftover tempData.mdb is still there"
size_after=$(stat -c %s "$prog/QvBackupDatabase.mdb")
((size_after < size_before - 100000)) ||
    fail "the database was not compacted ($size_before -> $size_after bytes)"
[[ "$(stat -c %a "$prog/QvBackupDatabase.mdb")" == 600 ]] ||
    fail "the database's mode changed to $(stat -c %a "$prog/QvBackupDatabase.mdb")"
log "leftover removed, database compacted ($size_before -> $size_after bytes)"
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
start_program backup backup3.out
wait_for 150 has_icon || fail "the icon did not appear on the second run"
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
