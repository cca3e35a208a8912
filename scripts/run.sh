#!/usr/bin/env bash
# Builds everything, registers both component libraries and starts the program from its folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$("$root/scripts/setup.sh" | tail -n 1)"
bin="$build/bin"

if [[ -x "$bin/qvregsvr" ]]; then
    for lib in libKorrinth.so libZeltap.so; do
        [[ -f "$bin/$lib" ]] && "$bin/qvregsvr" /s "$bin/$lib"
    done
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "Quorvel needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
    echo "Start it from a desktop session, or under a virtual one: xvfb-run -a $0" >&2
    exit 1
fi
exec "$bin/Backup"
