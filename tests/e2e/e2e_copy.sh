#!/usr/bin/env bash
# End-to-end: what the real Backup's scheduled copies leave on disk, in one run of about a minute.
#   - the program runs under a file-size limit (ulimit -f); a job whose source is larger fails
#     with a message, its old backup stays, and the program goes on with the other jobs;
#   - a 0640 source over a backup the user tightened to 0600: the new backup is 0600 and carries
#     the source's modification time;
#   - a hidden temporary file that a killed copy left in a target folder is gone after the next
#     run there, a user's file of a similar name stays;
#   - a /proc file (length 0, text inside) is backed up with its text.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require trayer
e2e_program_folder
export QV_DIALOG_LOG="$work/dialogs.log"

mkdir -p "$work/dst/big" "$work/dst/keys" "$work/dst/proc"
head -c $((4 << 20)) /dev/urandom >"$work/src/big.iso"
echo "the previous backup" >"$work/dst/big/big.iso"
head -c 3000 /dev/urandom >"$work/src/id.key"
chmod 0640 "$work/src/id.key"
touch -d '2009-03-15 14:07:09' "$work/src/id.key"
echo "an older key backup" >"$work/dst/keys/id.key"
chmod 0600 "$work/dst/keys/id.key"
echo "half a copy" >"$work/dst/keys/.qvbackup-3k9x0q1z.tmp"
echo "the user's own notes" >"$work/dst/keys/.qvbackup-notes.txt"

sql "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('big.iso','$work/src/big.iso','big.iso','$work/dst/big/big.iso',1,1);
     insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('id.key','$work/src/id.key','id.key','$work/dst/keys/id.key',1,1);
     insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式)
     values('version','/proc/version','version','$work/dst/proc/version',1,1);" >/dev/null
[[ "$(sql 'select count(*) from Table_Files;')" == 3 ]] || fail "could not add the jobs"

e2e_desktop
log "start $prog/Backup under a 2 MiB file-size limit"
(
    ulimit -f 2048
    exec "$prog/Backup"
) >"$work/backup1.out" 2>&1 &
backup=$!
pids+=("$backup")
started=$SECONDS
wait_for 150 has_icon || fail "the icon did not appear"

key_copied() { cmp -s "$work/src/id.key" "$work/dst/keys/id.key"; }
until key_copied && [[ -s "$work/dst/proc/version" ]] && [[ "$(box_count '文件太大')" -ge 1 ]]; do
    ((SECONDS - started < 150)) || fail "the jobs did not run within 150 s"
    kill -0 "$backup" 2>/dev/null || fail "the program ended (file-size limit?)"
    sleep 1
done
log "jobs ran after $((SECONDS - started)) s"
sleep 2
kill -0 "$backup" 2>/dev/null || fail "the program ended after the failed copy"

grep -q -F "无法写入备份文件“$work/dst/big/big.iso”：文件太大" "$work/dialogs.log" ||
    fail "no message naming the backup that is too large"
[[ "$(cat "$work/dst/big/big.iso")" == "the previous backup" ]] || fail "the old large backup changed"
[[ "$(stat -c %a "$work/dst/keys/id.key")" == 600 ]] ||
    fail "the tightened key backup is $(stat -c %a "$work/dst/keys/id.key") now"
[[ "$(stat -c %Y "$work/dst/keys/id.key")" == "$(stat -c %Y "$work/src/id.key")" ]] ||
    fail "the key backup does not carry the source's modification time"
[[ ! -e "$work/dst/keys/.qvbackup-3k9x0q1z.tmp" ]] || fail "the killed copy's leftover is still there"
[[ -f "$work/dst/keys/.qvbackup-notes.txt" ]] || fail "the user's file was removed"
# (cmp -s would trust the length of 0 the /proc file reports)
[[ "$(cat /proc/version)" == "$(cat "$work/dst/proc/version")" ]] ||
    fail "the /proc file was not backed up with its text"
leftovers="$(find "$work/dst" -name '.qvbackup-*.tmp')"
[[ -z "$leftovers" ]] || fail "temporary files left: $leftovers"
log "modes, times, leftovers, pseudo-file and file-size limit as expected"

kill -TERM "$backup"
wait_for 40 ended "$backup" || fail "SIGTERM did not end the program"
log "PASS"
