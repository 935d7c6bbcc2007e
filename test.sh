#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole suite: the
# debug build with the window tests headless and the windows' placement under
# openbox, mutter and KWin, a short fuzzing run, and the whole suite again,
# window program included, under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

ensure_packages "${velbrin_build_packages[@]}"
ensure_test_packages
jobs=$(nproc)

configure_preset fuzz
cmake --build --preset fuzz -j "$jobs"
# libFuzzer adds what it finds to the first folder: keep that out of the tree.
new_inputs=$(mktemp -d)
trap 'rm -rf "$new_inputs"' EXIT
# Their progress goes to a log: the last line of each run says how far it got.
echo "Fuzzing (log: $velbrin_logs/fuzz.log)"
rm -f "$velbrin_logs/fuzz.log"
fuzz() {
    logged "$velbrin_logs/fuzz.log" "build/fuzz/fuzz/$1" "${@:2}"
    echo "  $1: $(tail -n 1 "$velbrin_logs/fuzz.log")"
}
fuzz fuzz_entry -runs=200000 -seed=1 "$new_inputs" fuzz/corpus
mkdir "$new_inputs/marking" "$new_inputs/bands" "$new_inputs/networks" "$new_inputs/photo"
fuzz fuzz_marking -runs=100000 -seed=1 "$new_inputs/marking" fuzz/corpus-marking
fuzz fuzz_bands -runs=100000 -seed=1 -max_len=8 "$new_inputs/bands" fuzz/corpus-bands
fuzz fuzz_networks -runs=20000 -seed=1 -max_len=96 "$new_inputs/networks" fuzz/corpus-networks
fuzz fuzz_photo -runs=100000 -seed=1 -max_len=8192 "$new_inputs/photo" fuzz/corpus-photo
mkdir "$new_inputs/photo-reader" && fuzz fuzz_photo_reader -runs=2000 -seed=1 -max_len=16384 -rss_limit_mb=256 -timeout=10 "$new_inputs/photo-reader" fuzz/corpus-photo

configure_preset default
cmake --build --preset default -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --preset default -j "$jobs"
# Where the windows land under real window managers, driven by real input.
tests/desktops/run.sh build/default/app/velbrin

configure_preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
