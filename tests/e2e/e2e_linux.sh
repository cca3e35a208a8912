#!/usr/bin/env bash
# End-to-end: the program at home on a Linux machine, with the registry where it really lives
# (no private registry): machine-wide roots in each program folder, the user's root and
# autostart entry with the user.
#   1. a normal user (the unprivileged account "nobody", when run as root) starts a copy in a
#      folder it owns: the components it registered there load, it gets its own autostart entry,
#      the database stays beside the program;
#   2. the same user starts a copy installed by root (a folder it may not write): the
#      registration made by root serves it, its database is seeded into its own private data
#      folder with the lock beside it, the program folder is left as installed, no message;
#   3. two program folders, copies of one build, each registered in its own folder: after one
#      folder's components are unregistered its program reports them missing and never loads
#      the other folder's, while the other loads its own.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require setpriv trayer
e2e_program_folder "build copy"
# A folder made read-only below is writable again for the removal of the scratch folder.
trap 'chmod -R u+w "$work" 2>/dev/null; e2e_cleanup' EXIT
unset QV_REGISTRY_DIR
# Root may write the system-wide autostart folder: keep it in the scratch folder.
export XDG_CONFIG_DIRS="$work/xdg"
mkdir -p "$work/xdg/autostart"
chmod 755 "$work/xdg" "$work/xdg/autostart"
e2e_desktop

# --- the unprivileged user ------------------------------------------------------------------
if [[ "$(id -u)" == 0 ]]; then
    user=nobody
    group="$(id -gn nobody)"
    as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
else
    user="$(id -un)"
    group="$(id -gn)"
    as_user=()
fi
# $work itself is private to the test; the user may pass through it to its own folders only.
chmod 711 "$work"
home="$work/userhome"
mkdir -p "$home/.config" "$home/runtime"
chmod 700 "$home/runtime"
# A sanitizer build's suppression list, where the user can read it.
lsan="${LSAN_OPTIONS:-}"
if [[ "$lsan" =~ suppressions=([^:]+) && -f "${BASH_REMATCH[1]}" ]]; then
    cp "${BASH_REMATCH[1]}" "$home/lsan.supp"
    lsan="${lsan/${BASH_REMATCH[1]}/$home/lsan.supp}"
fi
user_env=(env -i PATH="$PATH" DISPLAY="$DISPLAY" HOME="$home" USER="$user" LOGNAME="$user"
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
    XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_DIRS="$work/xdg" QT_QPA_PLATFORMTHEME=
    QV_DIALOG_LOG="$home/dialogs.log" LANG=C.UTF-8 ASAN_OPTIONS="${ASAN_OPTIONS:-}"
    LSAN_OPTIONS="$lsan" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}")
# A copy with its own shared libraries: the user's starts name them (LD_LIBRARY_PATH) rather
# than the build's, which the user may not be able to read.
copy_program() { # folder
    mkdir -p "$1"
    cp "$prog"/Backup "$prog"/qvregsvr "$prog"/*.so "$prog"/Help.chm "$prog"/QvBackupDatabase.mdb "$1/"
}
loaded() { # pid: the files the process has mapped
    awk '{print $6}' "/proc/$1/maps" 2>/dev/null | sort -u
}
has_loaded() { loaded "$1" | grep -q -F "$2"; } # pid file
stop() { # pid
    kill -TERM "$1" 2>/dev/null || true
    wait_for 30 ended "$1" || fail "process $1 did not end on SIGTERM"
}
chown -R "$user:$group" "$home"

# 1. A folder the user owns.
own="$home/quorvel"
copy_program "$own"
chown -R "$user:$group" "$own"
for lib in libKorrinth.so libZeltap.so; do
    "${as_user[@]}" "${user_env[@]}" LD_LIBRARY_PATH="$own" "$own/qvregsvr" /s "$own/$lib" || fail "$user could not register $own/$lib"
done
[[ -f "$own/registry/HKEY_CLASSES_ROOT.json" ]] || fail "the registration is not in the program folder"
[[ -e "$home/.config/Quorvel/registry/HKEY_CLASSES_ROOT.json" ]] &&
    fail "the registration went to the user's own store"

log "$user starts $own/Backup"
"${as_user[@]}" "${user_env[@]}" LD_LIBRARY_PATH="$own" "$own/Backup" >"$work/backup-own.out" 2>&1 &
pid=$!
pids+=("$pid")
entry="$home/.config/autostart/quorvel-backup.desktop"
wait_for 150 test -f "$entry" || fail "no autostart entry for $user"
grep -qx "Exec=$own/Backup" "$entry" || fail "the autostart entry does not start $own/Backup: $(cat "$entry")"
grep -qx "Type=Application" "$entry" || fail "the autostart entry is not an application entry"
[[ "$(stat -c %U "$entry")" == "$user" ]] || fail "the autostart entry does not belong to $user"
[[ -e "$work/xdg/autostart/quorvel-backup.desktop" ]] &&
    fail "$user wrote the system-wide autostart folder"
grep -q 'CurrentVersion' "$own/registry/HKEY_LOCAL_MACHINE.json" ||
    fail "the Run value is not in the program folder's store"
[[ "$(ps -o user= -p "$pid" | tr -d ' ')" == "$user" ]] || fail "the program does not run as $user"
wait_for 150 has_loaded "$pid" "$own/libKorrinth.so" ||
    fail "the program did not load its own Korrinth"
[[ -e "$home/.local/share/Quorvel" ]] && fail "a portable folder's database moved to the data folder"
[[ -f "$own/Backup.lock" ]] || fail "no lock beside the portable database"
wait_for 150 has_icon || fail "$user's program shows no icon"
screenshot "$work/own.png"
kill -0 "$pid" 2>/dev/null || fail "$user's program ended"
stop "$pid"
wait_for 10 no_program_windows || fail "the icon stayed after the program ended"
log "own folder: autostart entry $entry, components from $own"

# 2. A folder installed by root, which the user may not write.
installed="$work/opt/quorvel"
copy_program "$installed"
for lib in libKorrinth.so libZeltap.so; do
    "$installed/qvregsvr" /s "$installed/$lib" || fail "could not register $installed/$lib"
done
# As a package lays it down: nobody but root may write it (not even its owner, when this test
# runs as a normal user).
chmod -R a-w,a+rX "$work/opt"
rm -f "$entry" "$home/dialogs.log"
before="$(cd "$installed" && ls -la --time-style=+%s . registry | md5sum)"
log "$user starts the installed $installed/Backup"
"${as_user[@]}" "${user_env[@]}" LD_LIBRARY_PATH="$installed" "$installed/Backup" >"$work/backup-installed.out" 2>&1 &
pid=$!
pids+=("$pid")
data="$home/.local/share/Quorvel"
wait_for 150 has_loaded "$pid" "$installed/libKorrinth.so" ||
    fail "the installed program did not find the registration made by root"
[[ -f "$data/QvBackupDatabase.mdb" ]] || fail "no database in the user's data folder"
[[ "$(stat -c '%U' "$data/QvBackupDatabase.mdb")" == "$user" ]] ||
    fail "the user's database belongs to $(stat -c '%U' "$data/QvBackupDatabase.mdb")"
[[ "$(stat -c '%a %U' "$data")" == "700 $user" ]] || fail "the data folder is not private to $user"
[[ -f "$data/Backup.lock" ]] || fail "no lock beside the user's database"
upgraded() { sqlcipher "$1" "PRAGMA key='3846';" 'select * from backup_rjbb;' 2>/dev/null | grep -q -F 2.2; }
wait_for 150 upgraded "$data/QvBackupDatabase.mdb" ||
    fail "the user's database was not upgraded"
[[ "$(cd "$installed" && ls -la --time-style=+%s . registry | md5sum)" == "$before" ]] ||
    fail "the installed program folder was changed"
[[ -e "$entry" ]] && fail "a refused Run value still made an autostart entry"
[[ -s "$home/dialogs.log" ]] && fail "messages at start-up: $(cat "$home/dialogs.log")"
wait_for 150 has_icon || fail "the installed program shows no icon"
kill -0 "$pid" 2>/dev/null || fail "the installed program ended"
stop "$pid"
chmod -R u+w "$work/opt"
log "installed folder: database seeded into $data, registration shared"

# --- 3. two program folders -----------------------------------------------------------------
one="$work/one"
two="$work/two"
copy_program "$one"
copy_program "$two"
for folder in "$one" "$two"; do
    for lib in libKorrinth.so libZeltap.so; do
        "$folder/qvregsvr" /s "$folder/$lib" || fail "could not register $folder/$lib"
    done
done
for lib in libKorrinth.so libZeltap.so; do
    "$one/qvregsvr" /u /s "$one/$lib" || fail "could not unregister $one/$lib"
done
grep -q -F "$two/libZeltap.so" "$two/registry/HKEY_CLASSES_ROOT.json" ||
    fail "unregistering one folder touched the other's registration"
export QV_DIALOG_LOG="$work/dialogs.log"

log "start $one/Backup and $two/Backup"
"$one/Backup" >"$work/backup-one.out" 2>&1 &
pid_one=$!
"$two/Backup" >"$work/backup-two.out" 2>&1 &
pid_two=$!
pids+=("$pid_one" "$pid_two")
wait_for 150 has_loaded "$pid_two" "$two/libKorrinth.so" ||
    fail "the second folder's program did not load its own Korrinth"
wait_for 60 grep -q -F "$one/registry/HKEY_CLASSES_ROOT.json" "$work/backup-one.out" ||
    fail "the first folder's program did not report its missing components"
grep -q -F "没有注册" "$work/backup-one.out" || fail "the report does not say what is missing"
sleep 2
kill -0 "$pid_one" 2>/dev/null || fail "the first folder's program ended"
loaded "$pid_one" | grep -q -F "$two/" && fail "the first folder's program loaded the other folder's components"
loaded "$pid_one" | grep -q -E 'lib(Korrinth|Zeltap)\.so' && fail "the first folder's program loaded a component"
loaded "$pid_two" | grep -q -F "$one/" && fail "the second folder's program loaded the first folder's files"
# Without its upgrade component the first folder's database stays as shipped.
upgraded "$one/QvBackupDatabase.mdb" && fail "the first folder's database was upgraded without its component"
wait_for 150 upgraded "$two/QvBackupDatabase.mdb" || fail "the second folder's database was not upgraded"
# Root may write the system-wide autostart folder: the entry went there.
[[ -f "$work/xdg/autostart/quorvel-backup.desktop" ]] || fail "root's program made no system-wide autostart entry"
stop "$pid_one"
stop "$pid_two"
log "two folders: each loads only its own components"
log "PASS"
