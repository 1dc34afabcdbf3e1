#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A new user's first hour on a named Debian release, from nothing: bootstraps a clean root from
# this machine's apt sources, clones the repository's committed HEAD into it, and as an ordinary
# user with sudo runs the README's test command, then the run command under Xvfb (screenshot),
# checks that a second build has nothing to do, builds the package and checks it
# (scripts/check_package.sh), and installs that .deb into another clean root of the same release
# (scripts/check_installed.sh). Prints the time of every step.
#
#   scripts/debian_root_check.sh RELEASE        e.g. bookworm, trixie
#
# Screenshots and the .deb go to $LEDGERINE_ARTIFACTS (default build-roots/RELEASE). The base
# root is cached as a tarball in $LEDGERINE_ROOT_CACHE (default /var/tmp/ledgerine-roots), so
# later runs skip the bootstrap. Root only: without root it says so and exits 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
release=${1:?usage: debian_root_check.sh RELEASE}
artifacts=$(mkdir -p "${LEDGERINE_ARTIFACTS:-$repo/build-roots/$release}" &&
    cd "${LEDGERINE_ARTIFACTS:-$repo/build-roots/$release}" && pwd)

if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
    echo "skipped: a clean $release root needs root and debootstrap"
    exit 0
fi
# shellcheck source=lib/debian_root.sh
. "$here/lib/debian_root.sh"
trap remove_all_roots EXIT

times=()
step() { # step "name" command...: runs and times one step; a failing step ends the check
    local name=$1 start status=0
    shift
    echo "== [$release] $name"
    start=$(date +%s)
    "$@" || status=$?
    times+=("$(printf '%-44s %5ss' "$name" $(($(date +%s) - start)))")
    if [ "$status" -ne 0 ]; then
        echo "FAIL: [$release] $name (status $status)" >&2
        print_times
        exit 1
    fi
}
print_times() {
    echo "== [$release] times"
    printf '   %s\n' "${times[@]}"
}

user=builder
home=/home/$user
as_user() { # the command as the ordinary user, in the clone, with a login-like environment
    chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" USER="$user" \
        LANG=C.UTF-8 ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
        /usr/sbin/runuser -u "$user" -- /bin/bash -c "cd $home/ledgerine && $1"
}

# The root's size without the user's home (clone and builds) and apt's downloaded files.
root_megabytes() { du -sxm --exclude="$root/home" --exclude="$root/var/cache/apt" "$root" | cut -f1; }

base() { base_root_tarball "$release" >/dev/null; }

prepare() {
    root=$(mktemp -d "$root_cache/build-$release.XXXXXX")
    new_root "$release" "$root"
    in_root "$root" useradd -m -s /bin/bash "$user"
    echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 440 "$root/etc/sudoers.d/$user"
    git clone -q --no-local --no-checkout "$repo" "$root$home/ledgerine"
    git -C "$root$home/ledgerine" checkout -q "$(git -C "$repo" rev-parse HEAD)"
    in_root "$root" chown -R "$user:$user" "$home/ledgerine"
    disk_before=$(root_megabytes)
}

test_command() {
    as_user "./scripts/test.sh" 2>&1 | tee "$artifacts/test.log" | tail -n 5
    grep -q '100% tests passed' "$artifacts/test.log"
    local disk_after
    disk_after=$(root_megabytes)
    setup_mb=$((disk_after - disk_before))
    apt_mb=$(du -sxm "$root/var/cache/apt" | cut -f1)
    build_mb=$(du -sxm "$root$home/ledgerine/build" | cut -f1)
    echo "   disk: ${setup_mb} MB of installed packages, ${apt_mb} MB of downloaded package files" \
        "kept by apt, ${build_mb} MB of build folder"
}

# The README's run command under Xvfb, with a screenshot once the splash has given way.
run_command() {
    local log=$1 shot=$2
    mkdir -p "$root/tmp/fb"
    local display
    display=$(free_display)
    chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin Xvfb ":$display" -screen 0 1920x1400x24 -fbdir /tmp/fb \
        -nolisten tcp -ac >/dev/null 2>&1 &
    local xvfb=$!
    sleep 2
    chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" USER="$user" \
        LANG=C.UTF-8 DISPLAY=":$display" /usr/sbin/runuser -u "$user" -- /bin/bash -c "cd $home/ledgerine && ./scripts/run.sh" \
        >"$log" 2>&1 &
    local program=$!
    # The build comes first (nothing to do the second time), then 2.5 s of splash.
    local waited=0
    until grep -q 'no work to do\|Linking CXX executable src/app/ledgerine' "$log" 2>/dev/null ||
        [ $waited -ge 600 ]; do
        sleep 2
        waited=$((waited + 2))
    done
    sleep 10
    local status=0
    kill -0 "$program" 2>/dev/null || { echo "the program is not running:"; tail -n 20 "$log"; status=1; }
    save_screenshot "$root/tmp/fb/Xvfb_screen0" "$shot"
    for pid in $(pids_in_root "$root"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = ledgerine ] && kill "$pid"
    done
    kill "$xvfb" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    return $status
}

second_run_builds_nothing() {
    run_command "$artifacts/run-again.log" "$artifacts/run-again-$release.png"
    grep -q 'ninja: no work to do' "$artifacts/run-again.log" ||
        { echo "the second run built again:"; grep '^\[' "$artifacts/run-again.log" | head; return 1; }
    echo "   ninja: no work to do"
}

package() {
    as_user "cmake -S . -B build-package -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DLEDGERINE_BUILD_TESTS=OFF \
        -DLEDGERINE_BUILD_BENCH=OFF >/dev/null && LEDGERINE_SKIP_INSTALLED=1 ./scripts/check_package.sh build-package" \
        >"$artifacts/package.log" 2>&1 || { tail -n 30 "$artifacts/package.log"; return 1; }
    tail -n 1 "$artifacts/package.log"
    cp "$root$home"/ledgerine/build-package/packages/*.deb "$artifacts/"
    deb=$(ls "$artifacts"/*.deb)
    if command -v lintian >/dev/null; then
        lintian --pedantic --info --fail-on error,warning "$deb" 2>&1 | grep -v 'root privileges' || true
        lintian --pedantic --fail-on error,warning "$deb" >/dev/null 2>&1 || return 1
        echo "   lintian --pedantic: no error, no warning"
    fi
    remove_root "$root"
}

rm -f "$artifacts"/*.deb
step "bootstrap (or reuse) the base root" base
step "fresh root, user with sudo, clean clone" prepare
step "README test command (./scripts/test.sh)" test_command
step "README run command under Xvfb" run_command "$artifacts/run.log" "$artifacts/run-$release.png"
step "second run command builds nothing" second_run_builds_nothing
step "package: build, check_package.sh, lintian" package
step "install the .deb on a clean root, start it" \
    "$here/check_installed.sh" "$deb" "$release" "$artifacts/installed-$release.png"
print_times
echo "   disk: ${setup_mb} MB installed packages + ${apt_mb} MB apt cache + ${build_mb} MB build folder"
echo "$release check passed"
