#!/usr/bin/env bash
# The installed shell completions: bash's answers to a few half-typed lines,
# fish's too, and zsh's file as zsh parses it.
# usage: check_completion.sh PREFIX
set -euo pipefail
share=$1/share
failed=0

# shellcheck source=/dev/null
source "$share/bash-completion/completions/ringcode"
bash_completes() {
    local line=$1 expected=$2
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _ringcode
    if [[ "${COMPREPLY[*]}" != "$expected" ]]; then
        echo "bash: '$line' completes to '${COMPREPLY[*]}', not '$expected'"
        failed=1
    fi
}
bash_completes "ringcode enc" "encode"
bash_completes "ringcode n" "nearest"
bash_completes "ringcode encode --bands " "3 4 5 6"
bash_completes "ringcode decode --format " "text tsv json"
bash_completes "ringcode nearest --series E1" "E12 E192"
bash_completes "ringcode read ye" "yellow"
bash_completes "ringcode decode --f" "--format"
bash_completes "ringcode com" "combine"
bash_completes "ringcode combine --series E1" "E12 E192"
bash_completes "ringcode combine --parts " "1 2 3 4"
bash_completes "ringcode divide --parts " "2 3 4"
bash_completes "ringcode divide --total-m" "--total-min --total-max"
bash_completes "ringcode ph" "photo"
bash_completes "ringcode photo --rings " "auto 4 5"
bash_completes "ringcode photo --an" "--annotate"
bash_completes "ringcode find --rings " "4 5"

fish_completes() {
    local line=$1 expected=$2 got
    got=$(fish --no-config -c "source '$share/fish/vendor_completions.d/ringcode.fish'; complete -C'$line'" |
        cut -f1 | tr '\n' ' ')
    if [[ "$got" != "$expected " ]]; then
        echo "fish: '$line' completes to '$got', not '$expected'"
        failed=1
    fi
}
fish_completes "ringcode enc" "encode"
fish_completes "ringcode encode --bands " "3 4 5 6"
fish_completes "ringcode nearest --series E1" "E12 E192"
fish_completes "ringcode div" "divide"
fish_completes "ringcode combine --series E1" "E12 E192"
fish_completes "ringcode divide --parts " "2 3 4"
fish_completes "ringcode ph" "photo"
fish_completes "ringcode photo --rings " "4 5 auto"

if ! zsh -n "$share/zsh/vendor-completions/_ringcode"; then
    echo "zsh cannot parse _ringcode"
    failed=1
fi
exit $failed
