# bash completion for ringcode                             -*- shell-script -*-

_ringcode() {
    local cur prev words cword
    if declare -F _init_completion >/dev/null; then
        _init_completion || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi

    local commands="read find decode value encode nearest series combine divide photo"
    local colours="black brown red orange yellow green blue violet gray grey white gold silver"
    local series="E3 E6 E12 E24 E48 E96 E192"

    if [[ $cword -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
        return
    fi

    case $prev in
    --format) mapfile -t COMPREPLY < <(compgen -W "text tsv json" -- "$cur"); return ;;
    --bands) mapfile -t COMPREPLY < <(compgen -W "3 4 5 6" -- "$cur"); return ;;
    --rings)
        if [[ ${words[1]} == photo ]]; then
            mapfile -t COMPREPLY < <(compgen -W "auto 4 5" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "4 5" -- "$cur")
        fi
        return ;;
    --annotate) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
    --multiplier) mapfile -t COMPREPLY < <(compgen -W "ohm kohm mohm" -- "$cur"); return ;;
    --series) mapfile -t COMPREPLY < <(compgen -W "$series" -- "$cur"); return ;;
    --tolerance) mapfile -t COMPREPLY < <(compgen -W "0.01 0.02 0.05 0.1 0.25 0.5 1 2 5 10" -- "$cur"); return ;;
    --parts)
        if [[ ${words[1]} == divide ]]; then
            mapfile -t COMPREPLY < <(compgen -W "2 3 4" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "1 2 3 4" -- "$cur")
        fi
        return ;;
    --stock) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    --top | --min | --max | --exclude | --total | --total-min | --total-max | --load | --vin) return ;;
    --tcr) mapfile -t COMPREPLY < <(compgen -W "1 5 10 15 20 25 50 100 250" -- "$cur"); return ;;
    esac

    local options words_left=""
    case ${words[1]} in
    read) options="--capacitor --help"; words_left=$colours ;;
    find) options="--rings --multiplier --no-round --capacitor --help" ;;
    decode) options="--format --help"; words_left="$colours pink purple -" ;;
    value) options="--capacitor --format --help"; words_left="-" ;;
    encode) options="--bands --tolerance --tcr --capacitor --format --help"; words_left="-" ;;
    nearest) options="--series --capacitor --format --help"; words_left="-" ;;
    series) options="--format --help"; words_left="$series -" ;;
    combine) options="--series --stock --min --max --exclude --parts --top --capacitor --format --help"; words_left="-" ;;
    divide) options="--series --stock --min --max --exclude --parts --top --total --total-min --total-max --load --tolerance --vin --format --help"; words_left="-" ;;
    photo) options="--format --annotate --rings --help" ;;
    *) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ ${words[1]} == photo ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -W "$words_left" -- "$cur")
    fi
}
complete -F _ringcode ringcode
