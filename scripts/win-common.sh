# Shared by the Windows build scripts (sourced, not run).

# Installs the Debian packages named, those missing only.
win_apt_install() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Makes source packages reachable: a deb-src entry beside every deb entry of the machine's own apt
# sources (one-line and deb822 files alike), in files of our own. A repository without sources may
# make the update complain; what counts is whether the package's source is found afterwards.
win_enable_deb_src() {
    apt-get source --print-uris "$1" >/dev/null 2>&1 && return 0
    local sudo="" f
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    local dir=/etc/apt/sources.list.d
    for f in /etc/apt/sources.list "$dir"/*.list; do
        [ -f "$f" ] && [ "$f" != "$dir/skyledger-deb-src.list" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
    done | $sudo tee "$dir/skyledger-deb-src.list" >/dev/null
    for f in "$dir"/*.sources; do
        [ -f "$f" ] && [ "$f" != "$dir/skyledger-deb-src.sources" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$f"
        echo
    done | $sudo tee "$dir/skyledger-deb-src.sources" >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq || true
    apt-get source --print-uris "$1" >/dev/null 2>&1 || {
        echo "no source package for $1 in the apt sources" >&2
        return 1
    }
}

win_cache_root() {
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/skyledger"
}

# At most 8 jobs: the build machine is shared.
win_jobs() {
    local n
    n=$(nproc)
    [ "$n" -gt 8 ] && n=8
    echo "$n"
}
