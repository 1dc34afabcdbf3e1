#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a Ledgerine .deb with apt into a freshly bootstrapped root of a Debian release (its
# Depends alone, no Recommends), checks that an installed font covers every character the
# window shows, starts the installed program under Xvfb and keeps a screenshot of its window.
#
#   scripts/check_installed.sh DEB [RELEASE] [SCREENSHOT.png]
#
# RELEASE defaults to this machine's; the screenshot to ./ledgerine-installed-RELEASE.png.
# Root only (chroot, mounts): without root it says so and exits 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(readlink -f "$1")
release=${2:-}
[ -n "$release" ] || release=$(. /etc/os-release && echo "$VERSION_CODENAME")
shot=${3:-$PWD/ledgerine-installed-$release.png}
wait_seconds=${LEDGERINE_SHOT_SECONDS:-8}

if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
    echo "skipped: installing into a clean root needs root and debootstrap"
    exit 0
fi
# shellcheck source=lib/debian_root.sh
. "$here/lib/debian_root.sh"
trap remove_all_roots EXIT
failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
pass() { printf 'ok:   %s\n' "$*"; }

root=$(mktemp -d "$root_cache/installed-$release.XXXXXX")
new_root "$release" "$root"
cp "$deb" "$root/tmp/ledgerine.deb"
echo "== apt install ${deb##*/} into a clean $release root"
in_root "$root" apt-get update -qq
in_root "$root" apt-get install -y -qq --no-install-recommends /tmp/ledgerine.deb >"$root/tmp/apt.log" 2>&1 ||
    { tail -n 30 "$root/tmp/apt.log" >&2; exit 1; }
pass "installed with its dependencies"
# Only what the check itself needs: a display and fc-list, none of which brings a font.
in_root "$root" apt-get install -y -qq --no-install-recommends xvfb xauth fontconfig >/dev/null 2>&1
in_root "$root" ledgerine --version | grep -q '^ledgerine ' && pass "ledgerine --version"

echo "== a font for every character the window shows"
# The window's own texts (src/app) and the currency symbols (src/model), written literally or as
# \uXXXX, \UXXXXXXXX and QChar(0x...); line and paragraph separators are no drawn characters.
code_points=$(cat "$here"/../src/app/*.cpp "$here"/../src/model/currency.cpp | perl -CSD -ne '
    while (/\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})|QChar\(0x([0-9A-Fa-f]+)\)|([^\x00-\x7f])/g) {
        $seen{defined $4 ? ord $4 : hex($1 // $2 // $3)} = 1;
    }
    END { for (sort { $a <=> $b } keys %seen) { printf "%x\n", $_ unless chr =~ /[\p{Z}\p{C}]/ } }')
[ -n "$code_points" ] || fail "no characters found in the window's sources"
for cp in $code_points; do
    char=$(printf "\\U$(printf %08x "0x$cp")")
    family=$(in_root "$root" fc-list ":charset=$cp" family | head -n1)
    if [ -n "$family" ]; then
        pass "U+$(printf %04X "0x$cp") $char: $family"
    else
        fail "no installed font has U+$(printf %04X "0x$cp") $char"
    fi
done

echo "== starting the installed program under Xvfb for ${wait_seconds}s"
mkdir -p "$root/tmp/fb" "$root/tmp/home" "$root/tmp/work"
chmod 700 "$root/tmp/home"
display=$(free_display)
chroot "$root" env -i PATH=/usr/bin:/bin Xvfb ":$display" -screen 0 1920x1400x24 -fbdir /tmp/fb -nolisten tcp -ac \
    >"$root/tmp/xvfb.log" 2>&1 &
sleep 2
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/tmp/home LANG=C.UTF-8 DISPLAY=":$display" \
    XDG_RUNTIME_DIR=/tmp/home sh -c 'cd /tmp/work && exec ledgerine' >"$root/tmp/run.log" 2>&1 &
program=$!
sleep "$wait_seconds"
if kill -0 "$program" 2>/dev/null; then
    pass "still running after ${wait_seconds}s"
else
    sed 's/^/   | /' "$root/tmp/run.log" >&2
    fail "the installed program ended before the screenshot"
fi
save_screenshot "$root/tmp/fb/Xvfb_screen0" "$shot"
kill "$program" 2>/dev/null || true
grep -v -e XDG_RUNTIME_DIR -e '^$' "$root/tmp/run.log" | sed 's/^/   program: /' || true

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed check passed on $release: ${deb##*/}"
