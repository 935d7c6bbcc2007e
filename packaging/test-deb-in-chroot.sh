#!/usr/bin/env bash
# Builds the release .deb on a fresh Debian of the given release, checks it
# with that release's lintian (no error, no warning), then installs it into
# another bare system of that release, one that never saw the build, and runs
# both programs there. The library dependencies are those
# dpkg-shlibdeps finds on that release (Debian 13 renamed some for the 64-bit
# time_t move), so this is where they are seen to install. A manual check, too
# slow for CTest; needs root, debootstrap and the network to the Debian
# archive this machine's apt already uses.
#
#   packaging/test-deb-in-chroot.sh [--fresh] RELEASE [CMAKE_OPTION...]
#
# RELEASE is bookworm (12) or trixie (13). The package is built from a clean
# clone of HEAD. CMAKE_OPTIONs go to the configure step, e.g. -DVELBRIN_GUI=OFF
# for a companion-only package. --fresh bootstraps the base system anew
# instead of reusing the one kept under $VELBRIN_CHROOT (default
# /var/tmp/velbrin-chroot).
set -euo pipefail
cd "$(dirname "$0")/.."
source packaging/chroot.sh
chroot_arguments "$@"
ensure_base "$fresh"
log=$state/deb-build.log
: >"$log"

echo "== building the package on a fresh $suite (log: $log)"
fresh_root "$state/deb-build"
clone_into_root "$(git rev-parse HEAD)"
# shellcheck disable=SC2016  # expanded in the chroot
in_root /bin/bash -c 'cd /srv/velbrin && source scripts/packages.sh &&
    ensure_packages "${velbrin_build_packages[@]}" dpkg-dev file lintian' >>"$log" 2>&1 ||
    { tail -n 30 "$log"; exit 1; }
# shellcheck disable=SC2016  # expanded in the chroot
in_root nice /bin/bash -c 'cd /srv/velbrin &&
    cmake --preset release -B build/deb -DBUILD_TESTING=OFF -DVELBRIN_BENCH=OFF \
        -DVELBRIN_GUI=ON -DVELBRIN_WERROR=ON "$@" &&
    cmake --build build/deb -j "$(nproc)" &&
    cd build/deb && cpack -G DEB' velbrin "${rest[@]}" >>"$log" 2>&1 || { tail -n 30 "$log"; exit 1; }
rm -f "$state"/velbrin_*.deb
cp "$root"/srv/velbrin/build/deb/velbrin_*.deb "$state/"
deb=$(ls "$state"/velbrin_*.deb)
echo "   $deb"
dpkg-deb --field "$deb" Depends | sed 's/^/   Depends: /'

status=0
echo "== lintian -I -E --pedantic, $suite's own"
in_root lintian --fail-on error,warning -I -E --pedantic "/srv/velbrin/build/deb/$(basename "$deb")" \
    >"$state/lintian.log" 2>&1 || status=1
{ grep -v 'running with root privileges' "$state/lintian.log" || true; } | sed 's/^/   /'
[ "$status" -eq 0 ] && echo "   no error, no warning" || echo "   FAILED: errors or warnings"
unmount_all

gui=0
# All of the listing is read: grep -q would end the pipe early and fail it.
dpkg-deb --contents "$deb" | grep ' \./usr/bin/velbrin$' >/dev/null && gui=1

echo "== installing the package into a fresh $suite"
fresh_root "$state/deb-run"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "/tmp/$(basename "$deb")" >"$state/apt.log" 2>&1 || { tail -n 30 "$state/apt.log"; exit 1; }
# shellcheck disable=SC2016  # dpkg-query's own fields
in_root dpkg-query -W -f='   installed ${Package} ${Version}\n' velbrin

echo "== ringcode find --rings 4 4750"
out=$(in_root ringcode find --rings 4 4750) || status=1
printf '   %s\n' "$out"
[ "$out" = "$(printf '4750\tyellow gray red brown\t4,8 Ком')" ] || { echo "   unexpected"; status=1; }

# The photo reader is a program of its own under libexec: started through
# ringcode, with the libraries the package's Depends brought, it must refuse
# a missing file by name (exit 1), not fail to start.
echo "== ringcode photo /nonexistent.jpg"
rc=0
out=$(in_root ringcode photo /nonexistent.jpg 2>&1) || rc=$?
printf '   %s\n' "$out"
if [ "$rc" -eq 1 ] && grep -q '^/nonexistent.jpg: .*cannot read the file' <<<"$out"; then
    echo "   the photo reader answered"
else
    echo "   unexpected: exit $rc"; status=1
fi

if [ "$gui" -eq 1 ]; then
    echo "== QT_QPA_PLATFORM=offscreen timeout 3 velbrin"
    rc=0
    in_root env QT_QPA_PLATFORM=offscreen timeout 3 velbrin >"$state/velbrin.log" 2>&1 || rc=$?
    sed 's/^/   /' "$state/velbrin.log"
    # 124: still running when the timeout ended it, so it started and stayed up.
    if [ "$rc" -eq 124 ]; then echo "   ran until stopped"; else echo "   exit $rc"; status=1; fi
else
    echo "== no window program in this package"
fi

[ "$status" -eq 0 ] && echo "== the package works on a bare $suite" || echo "== FAILED"
exit "$status"
