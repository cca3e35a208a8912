#!/usr/bin/env bash
# End-to-end: backups go on while nobody answers a box. The real Backup under Xvfb with trayer,
# boxes really shown (no dialog log) and never clicked:
#   job 1 names a source that does not exist (fails at every turn), job 2 is a healthy 1-minute
#   job writing stamped copies, job 3 copies a 1 GiB file.
# Checks: one standing failure box for job 1, however many turns fail; job 2 backs up at least
# twice within 150 s; the tray menu opens while the large file is being copied; "退出" during
# that copy ends the program within 2 s, leaving the previous copy intact and no temporary file.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require trayer
e2e_program_folder
unset QV_DIALOG_LOG
shots="${QV_E2E_SHOTS:-$work/shots}"
mkdir -p "$shots"

printf 'report\n' >"$work/src/report.xls"
head -c 1G /dev/urandom >"$work/src/big.bin"
sql "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('gone.xls','$work/src/gone.xls','gone.xls','$work/dst/gone/gone.xls',1,1);
     insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('report.xls','$work/src/report.xls','report.xls','$work/dst/healthy/report.xls',1,0);
     insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('big.bin','$work/src/big.bin','big.bin','$work/dst/big/big.bin',1,1);" >/dev/null
[[ "$(sql 'select count(*) from Table_Files;')" == 3 ]] || fail "could not add the three jobs"

e2e_desktop

boxes_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
healthy_copies() { find "$work/dst/healthy" -name 'report2*.xls' 2>/dev/null | wc -l; }
big_copying() { compgen -G "$work/dst/big/.qvbackup-*" >/dev/null; }
now_ms() { date +%s%3N; }
# A window of the program that was not visible before (the menu), given the earlier list.
new_window() { comm -13 <(printf '%s\n' $1 | sort) <(visible | sort) | grep -q .; }

log "start $prog/Backup"
start_program backup backup1.out
wait_for 150 has_icon || fail "the icon did not appear"
log "icon is up"

# First turn (about 60 s after start): the failure box appears and stays; job 2 runs anyway.
wait_for 100 bash -c "xdotool search --onlyvisible --name '^错误提示\$' >/dev/null" ||
    fail "no failure box for the missing source"
log "failure box shown after $((SECONDS - started)) s"
wait_for 30 bash -c "[[ \$(find '$work/dst/healthy' -name 'report2*.xls' | wc -l) -ge 1 ]]" ||
    fail "the healthy job did not run while the failure box stood"
screenshot "$shots/failure-box.png"

# While the large file is copied the menu opens at once.
wait_for 30 big_copying || fail "the large copy was not seen running"
before="$(visible)"
t0=$(now_ms)
xdotool mousemove --window "$(icon)" 8 8 click 3
wait_for 10 new_window "$before" || fail "the menu did not open during the large copy"
t1=$(now_ms)
big_copying || log "note: the large copy ended while the menu opened"
log "menu opened during the large copy in $((t1 - t0)) ms (including polling)"
screenshot "$shots/menu-during-copy.png"
xdotool key Escape
sleep 0.5

# Second turn: still one box for job 1, and job 2 has backed up twice within 150 s.
until [[ "$(healthy_copies)" -ge 2 ]]; do
    ((SECONDS - started < 150)) || fail "the healthy job ran $(healthy_copies) times in 150 s"
    kill -0 "$backup" 2>/dev/null || fail "the program ended by itself"
    sleep 1
done
log "healthy job backed up twice after $((SECONDS - started)) s"
[[ "$(boxes_titled '错误提示')" == 1 ]] ||
    fail "expected one standing failure box, found $(boxes_titled '错误提示')"
screenshot "$shots/second-turn.png"

# The first large copy is complete; "退出" while the second one runs.
wait_for 60 bash -c "[[ -f '$work/dst/big/big.bin' ]]" || fail "the first large copy is missing"
cmp -s "$work/src/big.bin" "$work/dst/big/big.bin" || fail "the first large copy differs"
wait_for 60 big_copying || fail "the second large copy was not seen running"
before="$(visible)"
xdotool mousemove --window "$(icon)" 8 8 click 3
wait_for 10 new_window "$before" || fail "the menu did not open for 退出"
xdotool key Up
sleep 0.3
t0=$(now_ms)
xdotool key Return
while kill -0 "$backup" 2>/dev/null && (($(now_ms) - t0 < 10000)); do sleep 0.05; done
t1=$(now_ms)
kill -0 "$backup" 2>/dev/null && fail "退出 did not end the program during a copy"
wait "$backup" || fail "the program ended with an error after 退出"
log "退出 during the copy ended the program in $((t1 - t0)) ms"
((t1 - t0 <= 2000)) || fail "退出 took $((t1 - t0)) ms"
cmp -s "$work/src/big.bin" "$work/dst/big/big.bin" || fail "the previous large copy was changed"
leftovers="$(find "$work/dst" -name '.qvbackup-*')"
[[ -z "$leftovers" ]] || fail "temporary files left: $leftovers"
wait_for 5 no_program_windows || fail "a window of the program is left after 退出"
log "PASS"
