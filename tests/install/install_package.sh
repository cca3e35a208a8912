#!/usr/bin/env bash
# cmake --install into a scratch prefix, cpack -G DEB into a scratch folder, and the package's
# maintainer scripts run for real against the unpacked package: as root, in a mount namespace of
# their own where a scratch folder stands in for /opt/quorvel (the machine is never touched).
set -euo pipefail
build="${QV_BUILD_DIR:?}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qv-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
log() { printf '[install %3ds] %s\n' "$SECONDS" "$*"; }
fail() {
    log "FAIL: $*"
    exit 1
}
for tool in dpkg-deb sqlcipher cpack; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
encrypted_ok() { # database: opens with the shipped password and holds the job table
    sqlcipher "$1" "PRAGMA key='3846';" "select count(*) from Table_Files;" 2>/dev/null |
        grep -qx '[0-9]*'
}
check_entry() { # file, program it must start
    local file="$1" program="$2"
    [[ -f "$file" ]] || fail "$file is missing"
    grep -qx "Exec=$program" "$file" || fail "$file does not start $program: $(cat "$file")"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$file" || fail "$file is not a valid desktop entry"
    fi
}

# --- cmake --install ------------------------------------------------------------------------
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1 || {
    cat "$work/install.out"
    fail "cmake --install failed"
}
program="$prefix/opt/quorvel"
for f in Backup qvregsvr libKorrinth.so libZeltap.so Help.chm QvBackupDatabase.mdb; do
    [[ -f "$program/$f" ]] || fail "$program/$f was not installed"
done
for f in Backup qvregsvr; do [[ -x "$program/$f" ]] || fail "$program/$f is not executable"; done
# Registered in the installed folder's own store, never pointing back into the build.
for library in libKorrinth.so libZeltap.so; do
    grep -q -F "$program/$library" "$program/registry/HKEY_CLASSES_ROOT.json" ||
        fail "the install did not register $library in its own folder"
done
grep -q -F "$build" "$program/registry/HKEY_CLASSES_ROOT.json" && fail "the build's registry store was installed"
# Every library the program folder needs is in it, found beside the program, never in the build.
for f in "$program/Backup" "$program/qvregsvr" "$program"/*.so; do
    deps="$(ldd "$f")"
    grep -q 'not found' <<<"$deps" && fail "$f: a library is missing: $deps"
    grep -q -F "$build" <<<"$deps" && fail "$f still loads libraries from the build folder"
done
encrypted_ok "$program/QvBackupDatabase.mdb" || fail "the installed database does not open"
[[ "$(stat -c %a "$program/QvBackupDatabase.mdb")" == 644 ]] ||
    fail "the installed database must be readable by every user who gets a copy"
[[ -z "$(sqlcipher "$program/QvBackupDatabase.mdb" "PRAGMA key='3846';" 'select * from Table_Files;' | grep -v '^ok$')" ]] ||
    fail "the installed database holds jobs"
check_entry "$prefix/usr/share/applications/quorvel.desktop" "$program/Backup"
grep -qx 'Icon=quorvel' "$prefix/usr/share/applications/quorvel.desktop" || fail "the menu entry has no icon"
check_entry "$prefix/etc/xdg/autostart/quorvel-backup.desktop" "$program/Backup"
grep -qx "TryExec=$program/Backup" "$prefix/etc/xdg/autostart/quorvel-backup.desktop" ||
    fail "the autostart entry has no TryExec"
for size in 32 64; do
    icon="$prefix/usr/share/icons/hicolor/${size}x${size}/apps/quorvel.png"
    [[ -f "$icon" ]] || fail "$icon is missing"
    if command -v identify >/dev/null; then
        [[ "$(identify -format '%wx%h' "$icon")" == "${size}x${size}" ]] || fail "$icon is not ${size}x${size}"
    fi
done
# A second install never replaces a database that is there (a portable install's jobs).
sqlcipher "$program/QvBackupDatabase.mdb" "PRAGMA key='3846';" \
    "insert into Table_Files(文件名,备份时间,覆盖方式) values('kept',1,0);" >/dev/null
cmake --install "$build" --prefix "$prefix" >"$work/install2.out" 2>&1 || fail "the second install failed"
[[ "$(sqlcipher "$program/QvBackupDatabase.mdb" "PRAGMA key='3846';" 'select 文件名 from Table_Files;' | grep -v '^ok$')" == kept ]] ||
    fail "a second install replaced the database"
log "cmake --install: program folder, menu entry, icons and autostart entry in place"

# --- cpack -G DEB ---------------------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.out" 2>&1 || {
    cat "$work/cpack.out"
    fail "cpack -G DEB failed"
}
debs=("$work"/package/quorvel_*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || fail "cpack made no quorvel_*.deb"
deb="${debs[0]}"
field() { dpkg-deb --field "$deb" "$1"; }
[[ "$(field Package)" == quorvel ]] || fail "package name $(field Package)"
[[ "$(field Version)" == "$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' "$QV_SOURCE_DIR/CMakeLists.txt")" ]] ||
    fail "package version $(field Version)"
for dep in libqt6widgets6 libsqlcipher0 libopencc1.1; do
    field Depends | grep -q -F "$dep" || fail "the package does not depend on $dep: $(field Depends)"
done
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | sort >"$work/contents"
for path in /opt/quorvel/Backup /opt/quorvel/qvregsvr /opt/quorvel/libKorrinth.so \
    /opt/quorvel/libZeltap.so /opt/quorvel/libqv_com.so /opt/quorvel/Help.chm \
    /opt/quorvel/QvBackupDatabase.mdb /usr/share/applications/quorvel.desktop \
    /usr/share/icons/hicolor/32x32/apps/quorvel.png /usr/share/icons/hicolor/64x64/apps/quorvel.png \
    /etc/xdg/autostart/quorvel-backup.desktop; do
    grep -qx -F "$path" "$work/contents" || fail "$path is not in the package"
done
grep -E '/registry|Backup\.lock|tempData\.mdb|^/usr/local' "$work/contents" &&
    fail "the package holds files that belong to a running program or the build"
mkdir -p "$work/control" "$work/root"
dpkg-deb --control "$deb" "$work/control"
[[ "$(cat "$work/control/conffiles")" == /etc/xdg/autostart/quorvel-backup.desktop ]] ||
    fail "the autostart entry is not a configuration file"
for script in postinst prerm postrm; do
    [[ -x "$work/control/$script" ]] || fail "$script is missing or not executable"
    sh -n "$work/control/$script" || fail "$script is not a valid shell script"
done
dpkg-deb --extract "$deb" "$work/root"
check_entry "$work/root/usr/share/applications/quorvel.desktop" /opt/quorvel/Backup
check_entry "$work/root/etc/xdg/autostart/quorvel-backup.desktop" /opt/quorvel/Backup
log "cpack -G DEB: $(basename "$deb"), $(wc -l <"$work/contents") paths, Depends: $(field Depends)"

# --- the maintainer scripts, for real ---------------------------------------------------------
if [[ "$(id -u)" != 0 ]] || ! unshare --mount true 2>/dev/null; then
    log "not root: maintainer scripts not run"
    log "PASS"
    exit 0
fi
opt="$work/root/opt/quorvel"
cat >"$work/maintainer.sh" <<SCRIPT
set -e
# Only this namespace sees the scratch /opt; the machine's stays as it is.
mount -t tmpfs tmpfs /opt
mkdir /opt/quorvel
mount --bind "$opt" /opt/quorvel
export QV_REGISTRY_DIR="$work/elsewhere"
sh "$work/control/postinst" configure
cp -r /opt/quorvel/registry "$work/registered"
# A copy run by root leaves its lock and compaction file beside the program.
touch /opt/quorvel/Backup.lock /opt/quorvel/tempData.mdb
sh "$work/control/prerm" remove
ls -A /opt/quorvel >"$work/after-prerm"
sh "$work/control/postrm" remove
SCRIPT
unshare --mount --propagation private bash "$work/maintainer.sh" >"$work/maintainer.out" 2>&1 || {
    cat "$work/maintainer.out"
    fail "the maintainer scripts failed"
}
for clsid in A9FBC59F-C037-4511-A43C-6CC0C44239BE AA423079-8262-4EC8-96A1-36ECFF0C8184; do
    grep -q -F "$clsid" "$work/registered/HKEY_CLASSES_ROOT.json" || fail "postinst did not register {$clsid}"
done
grep -q -F '/opt/quorvel/libZeltap.so' "$work/registered/HKEY_CLASSES_ROOT.json" ||
    fail "the registration does not name the installed library"
[[ -e "$work/elsewhere" ]] && fail "postinst registered into a private registry of the caller"
grep -xE 'registry|Backup\.lock|tempData\.mdb' "$work/after-prerm" &&
    fail "prerm left what the program made: $(cat "$work/after-prerm")"
log "maintainer scripts: registered at install, unregistered and cleaned at removal"
log "PASS"
