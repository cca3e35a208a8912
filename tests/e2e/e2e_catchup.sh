#!/usr/bin/env bash
# End-to-end: runs missed while the program was not running are caught up when it starts.
#   run 1: a 1-minute job has never run, so it runs right after start-up; a stamped job that
#          keeps one copy removes its older stamped copies and nothing else; both runs are
#          recorded as catch-up runs.
#   the program ends, the source changes, more than a minute passes.
#   run 2: the new content is backed up within a few seconds of the start, long before the
#          first tick could make the 1-minute job due.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require trayer
e2e_program_folder
export QV_DIALOG_LOG="$work/dialogs.log"

src="$work/src/report.txt" dst="$work/dst/over/report.txt"
printf 'first version\n' >"$src"
mkdir -p "$work/dst/keep"
# Old stamped copies of the second job, and files that only look like them.
for f in "notes2020-1-5 10_00_00.txt" "notes2020-11-5 10_00_00.txt" "notes2020-2-30 10_00_00.txt" \
    "notes2020-1-5 10_00_00.doc" "other2020-1-5 10_00_00.txt" "notes.txt"; do
    echo old >"$work/dst/keep/$f"
done
sql "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('report.txt','$src','report.txt','$dst',1,1);
     insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('report.txt','$src','notes.txt','$work/dst/keep/notes.txt',1440,0);" >/dev/null
[[ "$(sql 'select count(*) from Table_Files;')" == 2 ]] || fail "could not add the jobs"
# The second job keeps one stamped copy (the table is the program's, made here as it makes it).
sql "CREATE TABLE IF NOT EXISTS [Table_KeepCopies] ([序号] INTEGER PRIMARY KEY, [保留份数] INTEGER);
     insert into Table_KeepCopies values(2,1);" >/dev/null

e2e_desktop

copied() { cmp -s "$src" "$dst"; }
# sql_is VALUE QUERY: the query's answer is VALUE (asked afresh at every call).
sql_is() { [[ "$(sql "$2")" == "$1" ]]; }
# Stamped copies written today (the look-alike with 2020-2-30 is none).
stamped_copies() { find "$work/dst/keep" -regextype posix-extended -regex \
    ".*/notes$(date +%Y)-[0-9]{1,2}-[0-9]{1,2} [0-9]{1,2}_[0-9]{2}_[0-9]{2}\.txt" | wc -l; }

# --- run 1 ----------------------------------------------------------------------------------
log "start $prog/Backup"
start_program backup backup1.out
wait_for 150 has_icon || fail "the icon did not appear"
up=$SECONDS # start-up is done; a busy disk can make it take long
wait_for 30 copied || fail "the job that never ran was not caught up after start-up"
log "caught up $((SECONDS - up)) s after start-up ($((SECONDS - started)) s after start)"
((SECONDS - up < 30)) || fail "the catch-up came too late"
wait_for 20 sql_is 2 'select count(*) from Table_RunRecords where [方式]=1 and [成功]=1;' ||
    fail "the two catch-up runs were not recorded: $(sql 'select * from Table_RunRecords;')"
[[ "$(stamped_copies)" == 1 ]] || fail "expected one stamped copy: $(ls "$work/dst/keep")"
for f in "notes2020-2-30 10_00_00.txt" "notes2020-1-5 10_00_00.doc" "other2020-1-5 10_00_00.txt" \
    "notes.txt"; do
    [[ -f "$work/dst/keep/$f" ]] || fail "a file that is no stamped copy was deleted: $f"
done
[[ ! -e "$work/dst/keep/notes2020-11-5 10_00_00.txt" ]] || fail "old stamped copies were kept"
log "records: $(sql 'select [序号],[方式],[成功],[备份文件] from Table_RunRecords;' | tr '\n' ' ')"

kill -TERM "$backup"
wait_for 40 ended "$backup" || fail "SIGTERM did not end the program"
wait "$backup" || fail "the program ended with an error"
ended_at=$SECONDS
log "program ended"

# --- off for more than a minute, the source changes -------------------------------------------
printf 'second version, written while the program was not running\n' >"$src"
touch -d '-2 minutes' "$src"
until ((SECONDS - ended_at >= 65)); do sleep 1; done

# --- run 2 ----------------------------------------------------------------------------------
start_program backup backup2.out
# The first tick could make the job due a minute after start-up; the catch-up comes long before.
wait_for 150 has_icon || fail "the icon did not appear on the second start"
up=$SECONDS
wait_for 30 copied || fail "the missed run was not caught up after the second start"
took=$((SECONDS - up))
log "new content backed up $took s after the second start-up ($((SECONDS - started)) s after start)"
((took <= 15)) || fail "the catch-up took $took s: that is the tick, not the catch-up"
wait_for 20 sql_is 2 'select count(*) from Table_RunRecords where [序号]=1 and [方式]=1;' ||
    fail "the second catch-up run was not recorded"
# The daily stamped job succeeded a minute ago: not run again.
[[ "$(sql 'select count(*) from Table_RunRecords where [序号]=2;')" == 1 ]] ||
    fail "the daily job ran again although it was not due"
has_icon || fail "the icon is gone"
grep -q . "$work/dialogs.log" 2>/dev/null && fail "a message box was shown"

kill -TERM "$backup"
wait_for 40 ended "$backup" || fail "SIGTERM did not end the program"
log "PASS"
