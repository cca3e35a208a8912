#!/usr/bin/env bash
# End-to-end: paths as Linux users write them. The program runs from a folder whose name holds
# ";", a double quote, a blank and CJK (the connection text must still name its database). One
# run of about a minute, with no box shown at all:
#   - a time-stamped job whose source has no extension writes into a dotted folder, the stamp
#     in the file name (notes -> notes<stamp>), never in a folder name;
#   - a stamped hidden file stays hidden (.bashrc -> .bashrc<stamp>);
#   - a file whose name holds ":" is backed up into folders named a:b, 备份 "x" and q?, which the
#     path check creates without a word.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require trayer
e2e_program_folder '备份;旧 "副本"'
export QV_DIALOG_LOG="$work/dialogs.log"

printf 'no extension\n' >"$work/src/notes"
printf 'export EDITOR=vi\n' >"$work/src/.bashrc"
printf '十点半的报告\n' >"$work/src/report 10:30.txt"
dotted="$work/dst/.ssh-backup/project.v2"
odd="$work/dst/a:b/备份 \"x\"/q?"
sql "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('notes','$work/src/notes','notes','$dotted/notes',1,0);
     insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('.bashrc','$work/src/.bashrc','.bashrc','$work/dst/dots.d/.bashrc',1,0);
     insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('report 10:30.txt','$work/src/report 10:30.txt','report 10:30.txt',
            '$odd/report 10:30.txt',1,1);" >/dev/null
[[ "$(sql 'select count(*) from Table_Files;')" == 3 ]] || fail "could not add the three jobs"

e2e_desktop
log "start $prog/Backup"
start_program backup backup1.out
wait_for 150 has_icon || fail "the icon did not appear"
log "icon is up"

stamp='[0-9]{4}-[0-9]{1,2}-[0-9]{1,2} [0-9]{1,2}_[0-9]{2}_[0-9]{2}'
stamped() { # folder, regex of the file name
    local f
    for f in "$1"/* "$1"/.[!.]*; do
        [[ -f "$f" && "$(basename "$f")" =~ ^$2$ ]] && { echo "$f"; return 0; }
    done
    return 1
}
all_copied() {
    local f
    f="$(stamped "$dotted" "notes$stamp")" && cmp -s "$work/src/notes" "$f" || return 1
    f="$(stamped "$work/dst/dots.d" "\\.bashrc$stamp")" && cmp -s "$work/src/.bashrc" "$f" ||
        return 1
    cmp -s "$work/src/report 10:30.txt" "$odd/report 10:30.txt"
}
until all_copied; do
    ((SECONDS - started < 150)) || { screenshot "$work/paths.png"; fail "the jobs did not run within 150 s"; }
    [[ "$(visible | wc -w)" == "$(icon_count)" ]] || fail "a window of the program was shown"
    kill -0 "$backup" 2>/dev/null || fail "the program ended by itself"
    [[ -s "$QV_DIALOG_LOG" ]] && fail "a box was shown"
    sleep 1
done
log "the three jobs ran after $((SECONDS - started)) s"

# Only the expected files, and no folder carries a stamp.
found="$(cd "$work/dst" && find . -mindepth 1 | LC_ALL=C sort)"
expected_dirs=$'./.ssh-backup\n./.ssh-backup/project.v2\n./a:b\n./a:b/备份 "x"\n./a:b/备份 "x"/q?\n./dots.d'
[[ "$(cd "$work/dst" && find . -mindepth 1 -type d | LC_ALL=C sort)" == "$(LC_ALL=C sort <<<"$expected_dirs")" ]] ||
    fail "unexpected folders below the targets:"$'\n'"$found"
[[ -z "$(cd "$work/dst" && find . -type d | grep -E "$stamp")" ]] || fail "a folder name holds a stamp"
[[ ! -e "$dotted/notes" ]] || fail "the stamped job wrote its unstamped target"
[[ ! -e "$work/dst/dots.d/.bashrc" ]] || fail "the stamped hidden file lost its stamp"
[[ ! -e "$prog/tempData.mdb" ]] || fail "the start-up compaction left tempData.mdb"
sql 'select * from backup_rjbb;' | grep -q -F '2.2' || fail "database not upgraded to 2.2"
[[ ! -s "$QV_DIALOG_LOG" ]] || fail "a box was shown"
log "copies: $(cd "$work/dst" && find . -type f | tr '\n' ' ')"

kill -TERM "$backup"
wait_for 40 ended "$backup" || fail "SIGTERM did not end the program"
wait "$backup" || fail "the program ended with an error after SIGTERM"
[[ "$(sql 'select count(*) from Table_Files;')" == 3 ]] || fail "the job database lost its jobs"
[[ ! -s "$QV_DIALOG_LOG" ]] || fail "a box was shown"
log "PASS"
