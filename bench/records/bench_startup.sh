#!/usr/bin/env bash
# Start-up to tray icon of the real program, with 10,000 jobs, against the same with 10,000 run
# records as well. Each start gets a fresh copy of its prepared database (start-up compacts it),
# under Xvfb with trayer; the sides alternate which goes first in each round; the time is from
# the start of the process to the icon being on screen (polled), both sides the same way.
# Usage: QV_PROGRAM_DIR=build/bin bench/records/bench_startup.sh [rounds]
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/e2e/lib.sh"
rounds="${1:-8}"
e2e_require trayer
e2e_program_folder bench
e2e_desktop
unset QV_DIALOG_LOG

jobs_sql() {
    echo "begin;"
    seq 1 10000 | awk '{printf "insert into Table_Files(文件名,路径,备份文件名,备份路径,备份时间,覆盖方式) values('"'"'报表%d.xls'"'"','"'"'/home/user/数据/报表%d.xls'"'"','"'"'报表%d.xls'"'"','"'"'/mnt/backup/报表%d.xls'"'"',%d,%d);\n", $1, $1, $1, $1, 1 + $1 % 120, $1 % 2}'
    echo "commit;"
}
records_sql() {
    echo "CREATE TABLE IF NOT EXISTS [Table_RunRecords] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [序号] INTEGER, [文件名] TEXT, [备份文件] TEXT, [开始时间] INTEGER, [用时] INTEGER, [字节数] INTEGER, [成功] INTEGER, [错误信息] TEXT, [方式] INTEGER);"
    echo "CREATE TABLE IF NOT EXISTS [Table_RunState] ([序号] INTEGER PRIMARY KEY, [上次备份] INTEGER, [上次成功] INTEGER, [上次错误] TEXT);"
    echo "begin;"
    seq 1 10000 | awk '{printf "insert into Table_RunRecords([序号],[文件名],[备份文件],[开始时间],[用时],[字节数],[成功],[错误信息],[方式]) values(%d,'"'"'报表%d.xls'"'"','"'"'/mnt/backup/报表%d2026-3-15 14_07_09.xls'"'"',1773554828,1500,123456,%d,%s,0);\n", $1, $1, $1, ($1 % 10 != 0), ($1 % 10 != 0) ? "NULL" : "'"'"'磁盘已满'"'"'"}'
    seq 1 10000 | awk '{printf "insert into Table_RunState values(%d,1773554829,1,NULL);\n", $1}'
    echo "commit;"
}

start_to_icon() { # database -> milliseconds from process start to icon
    cp "$1" "$prog/QvBackupDatabase.mdb"
    local t0 t1 pid
    t0=$(date +%s%N)
    "$prog/Backup" >"$work/backup.out" 2>&1 &
    pid=$!
    until has_icon; do
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its icon appeared"
    done
    t1=$(date +%s%N)
    # Ended before the main window loads (a second after the icon), so no job runs.
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    echo $(((t1 - t0) / 1000000))
}

base="$work/base.mdb"
cp "$prog/QvBackupDatabase.mdb" "$base"
jobs_sql | sqlcipher -cmd "PRAGMA key='3846'" "$base" >/dev/null
cp "$base" "$work/with.mdb"
records_sql | sqlcipher -cmd "PRAGMA key='3846'" "$work/with.mdb" >/dev/null
# One start each brings both to the program's layout (upgrade) as a user's database would be.
for side in base with; do
    start_to_icon "$work/$side.mdb" >/dev/null
    cp "$prog/QvBackupDatabase.mdb" "$work/$side.mdb"
done
log "jobs: $(sql 'select count(*) from Table_Files;'), records: $(sqlcipher "$work/with.mdb" "PRAGMA key='3846';" 'select count(*) from Table_RunRecords;' | tail -n 1)"
log "database sizes: $(stat -c %s "$work/base.mdb") and $(stat -c %s "$work/with.mdb") bytes"

without=() with=()
for ((r = 0; r < rounds; r++)); do
    if ((r % 2 == 0)); then
        without+=("$(start_to_icon "$work/base.mdb")")
        with+=("$(start_to_icon "$work/with.mdb")")
    else
        with+=("$(start_to_icon "$work/with.mdb")")
        without+=("$(start_to_icon "$work/base.mdb")")
    fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
range() { printf '%s\n' "$@" | sort -n | awk 'NR==1 {lo=$1} {hi=$1} END {print lo " .. " hi}'; }
m0=$(median "${without[@]}") m1=$(median "${with[@]}")
echo "Start-up to tray icon, 10,000 jobs, $rounds alternating rounds (ms):"
echo "  no records      median $m0  (rounds $(range "${without[@]}"))  [${without[*]}]"
echo "  10,000 records  median $m1  (rounds $(range "${with[@]}"))  [${with[*]}]"
awk -v a="$m1" -v b="$m0" 'BEGIN {printf "  ratio %.3fx  target <= 1.1x\n", a / b}'
