# SPDX-License-Identifier: GPL-3.0-or-later
# Throw-away Debian roots for the release checks: bootstrapped once per release from the
# machine's own apt sources and kept as a tarball, then unpacked afresh for every step.
# Source this file; it needs root, debootstrap and tar.
#
#   debian_mirror                 the Debian archive address of /etc/apt/sources.list*
#   base_root_tarball RELEASE     prints the cached base root tarball, bootstrapping it first
#   new_root RELEASE DIR          unpacks a fresh root into DIR and mounts /proc, /dev, /dev/pts
#   in_root DIR COMMAND...        runs COMMAND inside DIR as root, with a clean environment
#   remove_root DIR               ends what still runs inside DIR, unmounts, deletes it
#   remove_all_roots              remove_root for every root made here (for an EXIT trap)
#   free_display                  an X display number no other check of this machine uses now
#   save_screenshot XWD PNG       Xvfb's screen file (-fbdir) as PNG (ImageMagick), else as XWD

root_cache="${LEDGERINE_ROOT_CACHE:-/var/tmp/ledgerine-roots}"
made_roots=()

# The first source whose address ends in /debian: the archive itself, not security or others.
# LEDGERINE_DEBIAN_MIRROR overrides it.
debian_mirror() {
    if [ -n "${LEDGERINE_DEBIAN_MIRROR:-}" ]; then
        printf '%s\n' "$LEDGERINE_DEBIAN_MIRROR"
        return
    fi
    local found
    found=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
        2>/dev/null | sed -n -e 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\).*/\2/p' -e 's/^URIs: *//p' |
        tr ' ' '\n' | grep -E '^(https?|file)://.*/debian/?$' | head -n1)
    [ -n "$found" ] || { echo "no Debian archive in /etc/apt/sources.list*" >&2; return 1; }
    printf '%s\n' "${found%/}"
}

# Base: minbase with sudo (the set-up asks for it when run by an ordinary user).
base_root_tarball() {
    local release=$1 tarball="$root_cache/base-$1.tar" dir
    if [ ! -s "$tarball" ]; then
        mkdir -p "$root_cache"
        dir=$(mktemp -d "$root_cache/bootstrap-$release.XXXXXX")
        debootstrap --variant=minbase --include=sudo "$release" "$dir" "$(debian_mirror)" \
            >"$dir.log" 2>&1 || { tail -n 20 "$dir.log" >&2; rm -rf "$dir"; return 1; }
        tar -C "$dir" -cf "$tarball.tmp" . && mv "$tarball.tmp" "$tarball"
        rm -rf "$dir" "$dir.log"
    fi
    printf '%s\n' "$tarball"
}

new_root() {
    local release=$1 dir=$2 tarball
    tarball=$(base_root_tarball "$release") || return 1
    mkdir -p "$dir"
    made_roots+=("$dir")
    tar -C "$dir" -xf "$tarball"
    cp /etc/resolv.conf "$dir/etc/resolv.conf"
    mount -t proc proc "$dir/proc"
    mount --rbind /dev "$dir/dev"
    mount --make-rslave "$dir/dev"
}

in_root() {
    local dir=$1
    shift
    chroot "$dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# Processes whose root is DIR: only ours can be there.
pids_in_root() {
    local dir proc
    dir=$(readlink -f "$1")
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$dir" ] && printf '%s\n' "${proc#/proc/}"
    done
    return 0
}

remove_root() {
    local dir=$1 pids mount_point
    [ -d "$dir" ] || return 0
    pids=$(pids_in_root "$dir")
    [ -z "$pids" ] || { kill $pids 2>/dev/null; sleep 1; kill -9 $(pids_in_root "$dir") 2>/dev/null; }
    # Deepest mounts first.
    for mount_point in $(findmnt -rn -o TARGET | grep -F "$(readlink -f "$dir")/" | sort -r); do
        umount -l "$mount_point" 2>/dev/null || true
    done
    if findmnt -rn -o TARGET | grep -qF "$(readlink -f "$dir")/"; then
        echo "still mounted below $dir; not deleting it" >&2
        return 1
    fi
    rm -rf --one-file-system "$dir"
}

remove_all_roots() {
    local dir
    for dir in "${made_roots[@]}"; do
        remove_root "$dir" || true
    done
}

save_screenshot() {
    local screen=$1 shot=$2
    mkdir -p "$(dirname "$shot")"
    if command -v convert >/dev/null; then
        convert "xwd:$screen" "$shot"
    else
        shot="${shot%.png}.xwd"
        cp "$screen" "$shot"
    fi
    echo "   screenshot: $shot"
}

# Roots share the machine's abstract socket names, so two checks at once need two numbers.
free_display() {
    local n
    for n in $(seq $((20 + $$ % 60)) 99) $(seq 20 99); do
        grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null || { echo "$n"; return; }
    done
    return 1
}
