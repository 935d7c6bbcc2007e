#!/usr/bin/env bash
# Runs the README's two commands on a fresh Debian of the given release, the
# check to make before saying that a release holds. Each command gets its own
# fresh minbase system (no sudo, no compiler, no Qt) and a clean clone of REF
# (default HEAD): ./run.sh must install what it needs, build and start the
# program, here on Xvfb when this machine has it, offscreen otherwise;
# ./test.sh must pass. Before that, a user without sudo must be told what to
# install. A manual check, slow (the archive, two builds); needs root.
#
#   packaging/test-readme-in-chroot.sh [--fresh] RELEASE [REF]
#
# RELEASE is bookworm (12) or trixie (13). --fresh bootstraps the base system
# anew instead of reusing the one kept under $VELBRIN_CHROOT (default
# /var/tmp/velbrin-chroot). Logs and times go to $VELBRIN_CHROOT/RELEASE/.
set -euo pipefail
cd "$(dirname "$0")/.."
source packaging/chroot.sh
chroot_arguments "$@"
commit=$(git rev-parse --verify "${rest[0]:-HEAD}^{commit}")
ensure_base "$fresh"
times=$state/times.txt
echo "$(date -u +%FT%TZ) $(git log -1 --format='%h %s' "$commit")" >"$times"
status=0

# Seconds since $1 (from date +%s.%N), to a tenth.
since() { echo "$(date +%s.%N) $1" | awk '{ printf "%.1f", $1 - $2 }'; }

echo "== ./run.sh on a fresh $suite, clean clone of $(git log -1 --format=%h "$commit")"
fresh_root "$state/run"
clone_into_root "$commit"

# As a user without sudo: the command to run as root, and no build.
rc=0
out=$(in_root su nobody -s /bin/bash -c 'cd /srv/velbrin && ./run.sh' 2>&1) || rc=$?
printf "%s\n" "$out" | sed "s/^/   /"
if [ "$rc" -eq 1 ] && grep -q 'apt-get update && apt-get install' <<<"$out"; then
    echo "   a user without sudo is told what to run as root"
else
    echo "   FAILED: exit $rc for a user without sudo"; status=1
fi

display=
if command -v Xvfb >/dev/null; then
    # A display number no one else on this machine holds.
    n=$((400 + RANDOM % 500))
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    display=:$n
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true; unmount_all' EXIT
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    mounted+=("$root/tmp/.X11-unix")
    screen=(DISPLAY="$display")
else
    screen=(QT_QPA_PLATFORM=offscreen)
fi
start=$(date +%s.%N)
# chroot itself, not in_root: $! must be the process that run.sh's exec
# turns into the program, so the build is done when that process is it.
chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "${screen[@]}" \
    nice /bin/sh -c 'cd /srv/velbrin && exec ./run.sh' >"$state/run.log" 2>&1 &
pid=$!
while kill -0 "$pid" 2>/dev/null && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != velbrin ]; do
    sleep 1
done
started=$(since "$start")
sleep 5
if kill -0 "$pid" 2>/dev/null && [ "$(cat "/proc/$pid/comm")" = velbrin ]; then
    echo "   the program started after ${started} s and was still running 5 s later"
    echo "run.sh $suite ${started}s to the program's start" >>"$times"
    if [ -n "$display" ] && command -v import >/dev/null; then
        DISPLAY=$display import -window root -depth 8 "$state/run.png" && echo "   screen: $state/run.png"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
else
    wait "$pid" 2>/dev/null || true
    echo "   FAILED: run.sh ended without a running program; the log's end:"
    tail -n 30 "$state/run.log" | sed 's/^/   /'
    status=1
fi
unmount_all

echo "== ./test.sh on a fresh $suite, clean clone of $(git log -1 --format=%h "$commit")"
fresh_root "$state/test"
clone_into_root "$commit"
start=$(date +%s.%N)
rc=0
in_root nice /bin/sh -c 'cd /srv/velbrin && ./test.sh' >"$state/test.log" 2>&1 || rc=$?
took=$(since "$start")
grep -E 'tests passed|tests failed|^Done [0-9]+ runs' "$state/test.log" | sed 's/^/   /' || true
if [ "$rc" -eq 0 ]; then
    echo "   passed in ${took} s"
    echo "test.sh $suite ${took}s passed" >>"$times"
else
    echo "   FAILED (exit $rc) after ${took} s; the log's end:"
    tail -n 40 "$state/test.log" | sed 's/^/   /'
    echo "test.sh $suite ${took}s FAILED ($rc)" >>"$times"
    status=1
fi
unmount_all
echo "   logs: $state/{run,test}.log, times: $times"

[ "$status" -eq 0 ] && echo "== the README holds on a fresh $suite" || echo "== FAILED on $suite"
exit "$status"
