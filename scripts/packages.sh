# Sourced by run.sh and test.sh: installs the Debian packages a step needs,
# asking apt only when one is missing. Apt's progress goes to a log; a failure
# shows the log's tail.

velbrin_build_packages=(build-essential cmake qt6-base-dev qt6-base-dev-tools
    libcli11-dev rapidjson-dev nlohmann-json3-dev libgmp-dev libgtest-dev fonts-liberation libxcb1-dev pkgconf
    libopencv-core-dev libopencv-imgproc-dev libopencv-dnn-dev libjpeg-dev libpng-dev)
velbrin_test_packages=(clang desktop-file-utils appstream dpkg-dev file groff-base python3 python3-numpy
    adwaita-qt6 qt6ct zsh fish lintian)
# Window managers and tools for tests/desktops.
velbrin_desktop_test_packages=(xvfb openbox xdotool x11-utils wmctrl mutter xwayland dbus-daemon
    kwin-wayland kwin-style-breeze python3)
velbrin_logs=build/logs

installed() {
    dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^ii'
}

# Runs a command with its output appended to a log; on failure shows the
# log's tail and where the rest is.
logged() {
    local log=$1 rc=0
    shift
    mkdir -p "$(dirname "$log")"
    "$@" >>"$log" 2>&1 || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "FAILED ($rc): $*" >&2
        tail -n 40 "$log" >&2
        echo "full log: $log" >&2
    fi
    return "$rc"
}

# The major version of the clang this release installs. Its run-time and
# llvm-symbolizer come in packages named after it (clang 14 on Debian 12,
# 19 on Debian 13), so the names are asked of the release, not written here.
clang_major() {
    local version=
    if installed clang; then
        version=$(dpkg-query -W -f='${Version}' clang)
    else
        version=$(apt-cache policy clang 2>/dev/null | awk '$1 == "Candidate:" { print $2 }')
    fi
    [ "$version" = "(none)" ] && version=
    version=${version#*:}
    echo "${version%%[!0-9]*}"
}

velbrin_apt_updated=0
as_root=()

# Fails with the command to run as root when this user cannot become root.
can_install() {
    [ "$(id -u)" -eq 0 ] && return 0
    command -v sudo >/dev/null && { as_root=(sudo); return 0; }
    {
        echo "These Debian packages are missing: $*"
        echo "You are not root and sudo is not installed. As root (su -), run:"
        echo
        echo "    apt-get update && apt-get install -y --no-install-recommends $*"
        echo
        echo "then run $0 again."
    } >&2
    return 1
}

apt_update() {
    [ "$velbrin_apt_updated" -eq 1 ] && return 0
    logged "$velbrin_logs/apt.log" "${as_root[@]}" apt-get update || return
    velbrin_apt_updated=1
}

missing_of() {
    local pkg
    for pkg in "$@"; do installed "$pkg" || echo "$pkg"; done
}

ensure_packages() {
    local missing
    mapfile -t missing < <(missing_of "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    can_install "${missing[@]}" || exit 1
    echo "Installing ${missing[*]} (log: $velbrin_logs/apt.log)"
    apt_update || exit 1
    logged "$velbrin_logs/apt.log" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}" || exit 1
}

# The test packages, clang's run-time and symbolizer among them. A fresh
# system may not have the archive's lists yet to say which clang it offers.
ensure_test_packages() {
    local major missing
    major=$(clang_major)
    if [ -z "$major" ]; then
        mapfile -t missing < <(missing_of "${velbrin_test_packages[@]}")
        can_install "${missing[@]}" || exit 1
        apt_update || exit 1
        major=$(clang_major)
        [ -n "$major" ] || { echo "apt offers no clang: is the Debian archive in its sources?" >&2; exit 1; }
    fi
    ensure_packages "${velbrin_test_packages[@]}" "libclang-rt-$major-dev" "llvm-$major"
    # Sanitizer and fuzzer reports then show functions and lines.
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-$major/bin/llvm-symbolizer
    export UBSAN_SYMBOLIZER_PATH=$ASAN_SYMBOLIZER_PATH
}

# Configuring an already configured tree only refreshes its build files (a
# build of a single target would not notice targets added since); nothing is
# rebuilt by it.
configure_preset() {
    cmake --preset "$1" >/dev/null
}
