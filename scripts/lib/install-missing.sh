# shellcheck shell=bash
# The setup scripts' one way to install Debian packages, sourced by
# scripts/setup, setup-web, setup-windows and check-package. Only the missing
# ones are installed (so a set-up machine needs no network), as root or
# through sudo, waiting for another apt run's lock rather than failing.
#   install_missing NAME [APT_OPTION...] -- PACKAGE...
install_missing() {
    local name=$1 options=() missing=() package sudo=""
    shift
    while [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    shift
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        echo "$name: all packages present"
        return 0
    fi
    echo "$name: installing ${missing[*]}"
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    local lock=(-o DPkg::Lock::Timeout=900)
    $sudo apt-get "${lock[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq "${options[@]}" \
        "${missing[@]}"
}
