#!/usr/bin/env bash
# Builds the Debian package of a configured build folder, unpacks it into a throw-away root
# (dpkg-deb -x: nothing on this machine is installed or changed) and starts the unpacked program
# on the offscreen platform long enough to build and show its window. Then (as root) installs
# it with apt into a freshly bootstrapped root of this release and starts it under Xvfb, with a
# screenshot kept beside the packages (scripts/check_installed.sh).
#
#   scripts/check_package.sh [BUILD_DIR]        BUILD_DIR defaults to ./build
#
# The build folder should be configured with -DCMAKE_INSTALL_PREFIX=/usr, the prefix of the
# package. Needs cmake/cpack, dpkg-deb, readelf and objdump; uses strace, desktop-file-validate and
# appstreamcli for extra checks when they are installed.
set -euo pipefail

build_dir=$(cd "${1:-build}" && pwd)
run_seconds=${LEDGERINE_CHECK_SECONDS:-10}
failures=0

say() { printf '%s\n' "$*"; }
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
pass() { printf 'ok:   %s\n' "$*"; }
die() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
# expect "what holds" "what is wrong" command...: a passed or a failed check, by the command's status
expect() {
    local good=$1 bad=$2
    shift 2
    if "$@"; then pass "$good"; else fail "$bad"; fi
}

[ -f "$build_dir/CMakeCache.txt" ] || die "$build_dir is not a configured build folder"
for tool in cmake cpack dpkg-deb readelf objdump; do
    command -v "$tool" >/dev/null || die "$tool is needed"
done

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[ "$prefix" = /usr ] || say "note: the build folder's install prefix is '$prefix'; the package installs into /usr"

work=$(mktemp -d "${TMPDIR:-/tmp}/ledgerine-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The program sees its own folder without symlinks; so must the paths compared below.
work=$(cd "$work" && pwd -P)

say "== building the packages in $build_dir"
rm -rf "$build_dir/packages"
cmake --build "$build_dir"
(cd "$build_dir" && cpack -G "DEB;TGZ" -B "$build_dir/packages") >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; die "cpack failed"; }
shopt -s nullglob
debs=("$build_dir"/packages/*.deb)
tgzs=("$build_dir"/packages/*.tar.gz)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || die "expected one .deb in $build_dir/packages, found ${#debs[@]}"
[ ${#tgzs[@]} -eq 1 ] || die "expected one .tar.gz in $build_dir/packages, found ${#tgzs[@]}"
deb=${debs[0]}
say "   ${deb##*/}, ${tgzs[0]##*/}"

say "== package metadata"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
depends=$(dpkg-deb --field "$deb" Depends)
# Package names only: "libfoo (>= 1), bar | baz" -> libfoo bar baz
depend_names=$(printf '%s\n' "$depends" | sed 's/[,|]/\n/g' | sed 's/(.*)//; s/[[:space:]]//g' | sed '/^$/d')
for name in $depend_names; do
    if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
        continue
    elif command -v apt-cache >/dev/null && apt-cache show "$name" >/dev/null 2>&1; then
        continue
    fi
    fail "dependency '$name' is no package known to dpkg or apt"
done

outside=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v -e '^\./$' -e '^\./usr/' || true)
expect "every file lies under /usr" "files outside /usr: $outside" test -z "$outside"

root="$work/root"
dpkg-deb -x "$deb" "$root"
exe="$root/usr/bin/ledgerine"
[ -x "$exe" ] || die "the package holds no executable usr/bin/ledgerine"
pass "usr/bin/ledgerine"

say "== libraries the program links, each from a declared package"
# Only the program's own NEEDED entries: what those libraries need is their packages' business.
ldd_map=$(ldd "$exe")
for needed in $(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # "name => /path (address)", or for the dynamic loader "/path/name (address)".
    path=$(printf '%s\n' "$ldd_map" | awk -v lib="$needed" '
        $1 == lib && $3 ~ /^\// { print $3; exit }
        $1 ~ /^\// && substr($1, length($1) - length(lib)) == "/" lib { print $1; exit }')
    [ -n "$path" ] || { fail "$needed is not found on this machine"; continue; }
    owner=""
    for candidate in "$path" "$(readlink -f "$path")" "/usr${path#/usr}" "${path#/usr}"; do
        owner=$(dpkg-query -S "$candidate" 2>/dev/null | grep -v '^diversion by' | head -n1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then
        fail "$needed ($path) belongs to no Debian package"
    elif grep -qx -- "$owner" <<<"$depend_names"; then
        pass "$needed from $owner"
    else
        fail "$needed comes from $owner, which Depends does not name"
    fi
done

# The newest C library symbol the program uses must be covered by the libc6 version asked for.
libc_needed=$(objdump -T "$exe" 2>/dev/null | grep -oE 'GLIBC_[0-9]+(\.[0-9]+)+' | sed 's/GLIBC_//' | sort -uV | tail -n1)
libc_declared=$(printf '%s\n' "$depends" | sed -n 's/.*libc6 (>= \([0-9.]*\)).*/\1/p')
if [ -n "$libc_needed" ]; then
    newest=$(printf '%s\n%s\n' "$libc_needed" "${libc_declared:-0}" | sort -V | tail -n1)
    expect "libc6 (>= ${libc_declared}) covers GLIBC_$libc_needed" \
        "the program needs GLIBC_$libc_needed but Depends asks for libc6 (>= ${libc_declared:-nothing})" \
        test "$newest" = "${libc_declared:-0}"
fi

say "== pictures and desktop files"
# The program looks for its pictures in <bin>/../share/ledgerine.
data="$root/usr/share/ledgerine"
png_size() { # prints "width height" of a PNG file, nothing when it is no PNG
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
    od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}
check_png() { # path expected-size label
    local size
    [ -f "$1" ] || { fail "$3 missing ($1)"; return; }
    size=$(png_size "$1")
    expect "$3 ($2)" "$3 is '${size:-no PNG}', expected $2" test "$size" = "$2"
}
check_png "$data/splash.png" "1250 560" "share/ledgerine/splash.png"
check_png "$data/icon.png" "512 512" "share/ledgerine/icon.png"
for size in 16 24 32 48 64 128 256 512; do
    check_png "$root/usr/share/icons/hicolor/${size}x${size}/apps/ledgerine.png" "$size $size" "hicolor ${size}x${size} icon"
done
desktop="$root/usr/share/applications/ledgerine.desktop"
metainfo="$root/usr/share/metainfo/com.norvale.Ledgerine.metainfo.xml"
expect "ledgerine.desktop" "no share/applications/ledgerine.desktop" test -f "$desktop"
expect "AppStream metainfo" "no share/metainfo/com.norvale.Ledgerine.metainfo.xml" test -f "$metainfo"
if [ -f "$desktop" ] && command -v desktop-file-validate >/dev/null; then
    expect "desktop file validates" "desktop-file-validate" desktop-file-validate "$desktop"
fi
if [ -f "$metainfo" ] && command -v appstreamcli >/dev/null; then
    expect "metainfo validates" "appstreamcli validate" appstreamcli validate --no-net "$metainfo"
fi
tar_list=$(tar -tzf "${tgzs[0]}")
tar_has() { grep -q -- "$1" <<<"$tar_list"; }
expect "the .tar.gz holds bin/ledgerine" "the .tar.gz lacks bin/ledgerine" tar_has '/bin/ledgerine$'
expect "the .tar.gz holds share/ledgerine/splash.png" "the .tar.gz lacks share/ledgerine/splash.png" \
    tar_has '/share/ledgerine/splash\.png$'

say "== starting the unpacked program for ${run_seconds}s (offscreen)"
# Its own home and an empty working folder: the pictures cannot come from the working folder,
# and nothing is written into the real user's folders.
home="$work/home"
cwd="$work/cwd"
mkdir -p "$home" "$cwd" "$work/runtime"
chmod 700 "$work/runtime"
run_env=(env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 LC_ALL=C.UTF-8
    QT_QPA_PLATFORM=offscreen)
tracer=()
if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
    tracer=(strace -f -qq -e "trace=open,openat" -o "$work/trace")
fi
set +e
(cd "$cwd" && "${tracer[@]}" "${run_env[@]}" timeout "$run_seconds" "$exe") >"$work/run.log" 2>&1
status=$?
set -e
if [ "$status" -eq 124 ]; then
    pass "still running after ${run_seconds}s"
else
    sed 's/^/   | /' "$work/run.log" >&2
    fail "the program ended with status $status before the timeout"
fi
expect "the data folder was created in the temporary home" \
    "no data folder in the temporary home: the window was not built" test -d "$home/.local/share/Norvale/Ledgerine"
if [ ${#tracer[@]} -gt 0 ]; then
    for picture in splash.png icon.png; do
        if grep -E "open(at)?\(.*\"$data/$picture\", O_RDONLY[^)]*\) = [0-9]+" "$work/trace" >/dev/null; then
            pass "the program read $picture from usr/share/ledgerine"
        else
            fail "the program did not read usr/share/ledgerine/$picture"
            grep -F "$picture" "$work/trace" | sed 's/^/   | /' >&2 || true
        fi
    done
else
    say "note: strace is unavailable, so which pictures the program read is not checked"
fi

if command -v lintian >/dev/null; then
    say "== lintian --pedantic"
    # Errors and warnings fail; info and pedantic tags are shown.
    lintian_status=0
    lintian --pedantic --info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
    grep -v 'root privileges' "$work/lintian.log" | sed 's/^/   /' || true
    if [ "$lintian_status" -eq 0 ]; then
        pass "lintian: no error, no warning"
    else
        fail "lintian reports errors or warnings"
    fi
else
    say "note: lintian is not installed, so the package's policy checks are skipped"
fi

say "== the .deb installed into a clean root of this release"
# As a user gets it: apt resolves Depends; every character of the window must find its font.
# Root only; LEDGERINE_SKIP_INSTALLED=1 skips it (inside a release root, which checks it apart).
if [ "${LEDGERINE_SKIP_INSTALLED:-0}" = 1 ]; then
    say "note: the installed check is left to the caller"
else
    shot_dir=${LEDGERINE_ARTIFACTS:-$build_dir}
    script_dir=$(cd "$(dirname "$0")" && pwd)
    "$script_dir/check_installed.sh" "$deb" "" "$shot_dir/ledgerine-installed.png" ||
        fail "the installed check failed"
fi

if [ "$failures" -gt 0 ]; then
    say "$failures check(s) failed"
    exit 1
fi
say "package check passed: ${deb##*/}"
