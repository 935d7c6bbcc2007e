# shellcheck shell=bash
# Sourced by the chroot checks beside it: a bare Debian system of a given
# release, bootstrapped once (minbase) and copied afresh for every run, and a
# clean clone of this repository in it. Needs root, debootstrap and the
# network to the Debian archive this machine's apt already uses.

# The arguments both checks take first, [--fresh] RELEASE: sets fresh (1 for
# --fresh), the release's paths (see chroot_setup) and rest, the arguments
# after the release. Without a release, prints the calling script's header.
# shellcheck disable=SC2034  # fresh and rest are the caller's
chroot_arguments() {
    fresh=0
    if [ "${1:-}" = --fresh ]; then fresh=1; shift; fi
    [ $# -ge 1 ] || { sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
    [ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap, chroot)" >&2; exit 2; }
    command -v debootstrap >/dev/null || { echo "missing debootstrap" >&2; exit 2; }
    chroot_setup "$1"
    rest=("${@:2}")
}

# bookworm or 12, trixie or 13.
release_codename() {
    case $1 in
    12 | bookworm) echo bookworm ;;
    13 | trixie) echo trixie ;;
    *) echo "unknown release '$1': bookworm (12) or trixie (13)" >&2; return 2 ;;
    esac
}

# The archive this machine's apt uses, from deb822 .sources stanzas or
# one-line entries: the URI listed with the suite asked for.
archive_for() {
    local want=$1
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && { cat "$file"; echo; }
    done | awk -v want="$want" '
        /^[ \t]*$/ { if (uri != "" && found) { print uri; exit } uri = ""; found = 0; next }
        tolower($1) == "uris:" { uri = $2 }
        tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == want) found = 1 }
        END { if (uri != "" && found) print uri }' | head -n1
    grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
        sed 's/\[[^]]*\]//' | awk -v want="$want" '$3 == want { print $2 }' | head -n1 || true
}

# Sets suite, state, base, mirror and security for release $1. One archive
# serves every release: a release this machine's sources do not list comes
# from the archive they list for this machine's own.
chroot_setup() {
    suite=$(release_codename "$1") || exit 2
    state=${VELBRIN_CHROOT:-/var/tmp/velbrin-chroot}/$suite
    base=$state/base
    local own
    own=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mirror=$(archive_for "$suite" | head -n1)
    [ -n "$mirror" ] || mirror=$(archive_for "$own" | head -n1)
    security=$(archive_for "$suite-security" | head -n1)
    [ -n "$security" ] || security=$(archive_for "$own-security" | head -n1)
    [ -n "$mirror" ] || { echo "no Debian archive in this machine's apt sources" >&2; exit 2; }
    mkdir -p "$state"
}

# The base system, bootstrapped when missing or when $1 is 1.
ensure_base() {
    if [ "${1:-0}" -eq 1 ] || [ ! -f "$base/.velbrin-complete" ]; then
        echo "== bootstrapping Debian $suite (minbase) into $base"
        rm -rf --one-file-system "$base"
        debootstrap --variant=minbase "$suite" "$base" "$mirror" >"$state/debootstrap.log" 2>&1 ||
            { tail -n 20 "$state/debootstrap.log"; exit 1; }
        {
            echo "deb $mirror $suite main"
            echo "deb $mirror $suite-updates main"
            [ -z "$security" ] || echo "deb $security $suite-security main"
        } >"$base/etc/apt/sources.list"
        touch "$base/.velbrin-complete"
    fi
}

mounted=()
# shellcheck disable=SC2317  # run by the trap
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
    mounted=()
}
trap unmount_all EXIT

# A fresh copy of the base system at $1 with /proc, /sys and /dev; sets root.
fresh_root() {
    root=$1
    local fs
    # A run cut short may have left the host's file systems bound in there.
    for fs in tmp/.X11-unix dev sys proc; do
        if mountpoint -q "$root/$fs" 2>/dev/null; then umount -l "$root/$fs"; fi
    done
    rm -rf --one-file-system "$root"
    cp -a "$base" "$root"
    mount -t proc proc "$root/proc"
    mounted+=("$root/proc")
    mount -t sysfs sysfs "$root/sys"
    mounted+=("$root/sys")
    # With /dev/pts and /dev/shm: the desktop tests start compositors.
    mount --rbind /dev "$root/dev"
    mounted+=("$root/dev")
}

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }

# A clean clone of commit $1 of this repository at /srv/velbrin in the root,
# readable by every user there.
clone_into_root() {
    local commit=$1
    git clone --quiet --no-local --no-checkout . "$root/srv/velbrin"
    git -C "$root/srv/velbrin" checkout --quiet --detach "$commit"
    chmod -R a+rX "$root/srv/velbrin"
}
