#!/usr/bin/env bash
# Where the program's windows land under real window managers: openbox on
# Xvfb, and GNOME's mutter and KDE's KWin headless with the program on
# XWayland. Each starts the program many
# times and drives it with real input (placement.py).
# Usage: tests/desktops/run.sh PROGRAM [STARTS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/packages.sh"
ensure_packages "${velbrin_desktop_test_packages[@]}"

program=$(realpath "$1")
starts=${2:-12}
work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    # Services a desktop started on its session bus may still be writing
    # their settings here for a moment; tidying up must not decide the outcome.
    local _
    for _ in 1 2 3 4 5; do rm -rf "$work" 2>/dev/null && return 0; sleep 1; done
    echo "left behind: $work" >&2
}
trap cleanup EXIT

# Waits up to a minute for a command to succeed; the machine may be busy.
wait_for() {
    local _
    for _ in $(seq 600); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "gave up waiting for: $*" >&2
    return 1
}

status=0

# openbox on Xvfb.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for test -s "$work/display"
(
    export DISPLAY=:$(cat "$work/display")
    unset WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM
    openbox >"$work/openbox.log" 2>&1 &
    echo $! >"$work/openbox.pid"
    wait_for xprop -root _NET_SUPPORTING_WM_CHECK
    # openbox minimises and restores a window's transients with it.
    python3 "$here/placement.py" "$program" "$starts" --label openbox --minimise
) || status=1
[ -s "$work/openbox.pid" ] && pids+=("$(cat "$work/openbox.pid")")

# mutter, headless, as a GNOME Wayland session: the program finds both
# WAYLAND_DISPLAY and DISPLAY and runs on XWayland.
runtime="$work/mutter-runtime"
mkdir -m 700 "$runtime"
# Ending mutter ends its XWayland and the session bus with it.
XDG_RUNTIME_DIR=$runtime dbus-run-session -- sh -c 'echo $$ >"$1"; shift; exec "$@"' sh "$work/mutter.pid" \
    mutter --headless --wayland --virtual-monitor 1280x1024 --wayland-display=velbrin-test \
    >"$work/mutter.log" 2>&1 &
wait_for test -s "$work/mutter.pid"
pids+=("$(cat "$work/mutter.pid")")
wait_for grep -q "Using public X11 display" "$work/mutter.log" || { cat "$work/mutter.log"; exit 1; }
(
    export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=velbrin-test XDG_SESSION_TYPE=wayland
    DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/mutter.log")
    export DISPLAY
    unset QT_QPA_PLATFORM
    wait_for compgen -G "$runtime/.mutter-Xwaylandauth.*"
    XAUTHORITY=$(compgen -G "$runtime/.mutter-Xwaylandauth.*" | head -1)
    export XAUTHORITY
    wait_for xprop -root _NET_SUPPORTING_WM_CHECK
    python3 "$here/placement.py" "$program" "$starts" --label mutter
) || status=1

# KWin, headless, as a Plasma Wayland session, with Breeze's title bars: the
# program runs on XWayland. Its built-in platform plug-in loads only for a
# binary named kwin_wayland, and the packaged one carries file capabilities
# that a container may refuse: a copy under the same name does without.
kwin=$work/kwin
mkdir -p "$kwin/bin" "$kwin/config"
mkdir -m 700 "$kwin/runtime"
cp "$(command -v kwin_wayland)" "$kwin/bin/kwin_wayland"
# KWin prints no X display: the session script hands over its environment.
cat >"$kwin/session.sh" <<SESSION
#!/bin/sh
echo \$\$ >"$kwin/session.pid"
env >"$kwin/env.tmp" && mv "$kwin/env.tmp" "$kwin/env"
exec sleep 100000
SESSION
chmod +x "$kwin/session.sh"
XDG_RUNTIME_DIR=$kwin/runtime XDG_CONFIG_HOME=$kwin/config \
    dbus-run-session -- sh -c 'echo $$ >"$1"; shift; exec "$@"' sh "$kwin/kwin.pid" \
    "$kwin/bin/kwin_wayland" --virtual --xwayland --width 1280 --height 1024 --socket velbrin-kwin \
    --exit-with-session "$kwin/session.sh" >"$work/kwin.log" 2>&1 &
wait_for test -s "$kwin/kwin.pid"
pids+=("$(cat "$kwin/kwin.pid")")
if wait_for test -s "$kwin/env"; then
    pids+=("$(cat "$kwin/session.pid")")
    (
        export XDG_RUNTIME_DIR=$kwin/runtime WAYLAND_DISPLAY=velbrin-kwin XDG_SESSION_TYPE=wayland
        DISPLAY=$(sed -n 's/^DISPLAY=//p' "$kwin/env")
        DBUS_SESSION_BUS_ADDRESS=$(sed -n 's/^DBUS_SESSION_BUS_ADDRESS=//p' "$kwin/env")
        export DISPLAY DBUS_SESSION_BUS_ADDRESS
        unset QT_QPA_PLATFORM XAUTHORITY
        wait_for xprop -root _NET_SUPPORTING_WM_CHECK
        python3 "$here/placement.py" "$program" "$starts" --label kwin
    ) || status=1
else
    echo "KWin did not start here; its log:" >&2
    cat "$work/kwin.log" >&2
    status=1
fi

exit $status
