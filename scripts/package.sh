#!/usr/bin/env bash
# Builds the two Debian packages in BUILD_DIR (default: build-package, a Release build of its own, so that
# the developer's build keeps its prefix), installed below /usr:
# kestrova-cli (no Qt) and kestrova (the desktop program). Unpacks them into a throwaway root, runs the
# installed programs from there, checks the NAME line of every man page, and runs lintian on both
# (errors, warnings and any hardening tag fail).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build-package}"
# The packages hold what the build installs, where doctor looks for the udev rule. A build of /usr given
# as BUILD_DIR is used as it is; the prefix of any other build is left alone.
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD_DIR/CMakeCache.txt")
  if [ "$prefix" != /usr ]; then
    echo "$BUILD_DIR is a build for $prefix; the packages need one for /usr (leave BUILD_DIR out for a build of its own)" >&2
    exit 1
  fi
else
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"
rm -f "$BUILD_DIR"/kestrova_*_amd64.deb "$BUILD_DIR"/kestrova-cli_*_amd64.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
cli_deb=$(ls "$BUILD_DIR"/kestrova-cli_*_amd64.deb)
gui_deb=$(ls "$BUILD_DIR"/kestrova_*_amd64.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# The programs run from the packages write their settings and cache here, not into the builder's home.
export XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache"

echo "-- $cli_deb"
dpkg -x "$cli_deb" "$root/cli"
"$root/cli/usr/bin/kestrova-cli" --version
"$root/cli/usr/bin/kestrova-cli" send --emulate A3000 examples/Plain.wav
test -f "$root/cli/usr/lib/udev/rules.d/60-kestrova-sampler.rules"
test -f "$root/cli/usr/share/bash-completion/completions/kestrova-cli"
test -f "$root/cli/usr/share/zsh/vendor-completions/_kestrova-cli"
test -f "$root/cli/usr/share/fish/vendor_completions.d/kestrova-cli.fish"
test -f "$root/cli/usr/share/kestrova/kestrova-cli.schema.json"
# The postinst applies the rule to the devices already there and never fails the install.
dpkg-deb --ctrl-tarfile "$cli_deb" | tar -xO ./postinst | grep -q "udevadm trigger --subsystem-match=scsi_generic"
depends=$(dpkg-deb -f "$cli_deb" Depends)
if grep -qi "qt" <<<"$depends"; then
  echo "kestrova-cli depends on Qt: $depends" >&2
  exit 1
fi

echo "-- $gui_deb"
dpkg -x "$gui_deb" "$root/gui"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/gui/usr/bin/kestrova" --version
for needed in "kestrova-cli (= " libqt6svg6; do
  if ! dpkg-deb -f "$gui_deb" Depends | grep -qF "$needed"; then
    echo "kestrova does not depend on $needed" >&2
    exit 1
  fi
done

desktop-file-validate "$root/gui/usr/share/applications/io.github.kestrova.Kestrova.desktop"
appstreamcli validate --no-net "$root/gui/usr/share/metainfo/io.github.kestrova.Kestrova.metainfo.xml" >/dev/null

# Each page names its program: a warning on standard error must never become the page.
pages=$(find "$root" -path "*/usr/share/man/*" -name "*.gz" | sort)
[ "$(wc -l <<<"$pages")" -ge 2 ] || { echo "the packages hold no man pages: $pages" >&2; exit 1; }
for page in $pages; do
  program=$(basename "$page" | sed 's/\.[0-9]\.gz$//')
  name=$(zcat "$page" | sed -n '/^\.SH NAME/{n;p;q}')
  case "$name" in
    "$(sed 's/-/\\-/g' <<<"$program") \\- "*) echo "-- man page $program: $name" ;;
    *) echo "the NAME line of $program(1) is \"$name\"" >&2; exit 1 ;;
  esac
done
for section in "EXIT STATUS" EXAMPLES FILES ENVIRONMENT "SEE ALSO"; do
  zcat "$root/cli/usr/share/man/man1/kestrova-cli.1.gz" | grep -q "^\.SH \"\?$section\"\?$" ||
    { echo "kestrova-cli(1) has no $section" >&2; exit 1; }
done

echo "-- lintian"
status=0
report=$(lintian --fail-on error,warning --display-info --tag-display-limit 0 "$cli_deb" "$gui_deb" 2>&1) || status=$?
grep -v "running with root privileges" <<<"$report" || true
if [ "$status" -ne 0 ]; then
  echo "lintian found errors or warnings in the packages" >&2
  exit 1
fi
# The programs read audio files from anywhere: not even an informational hardening tag.
if grep -q "hardening-" <<<"$report"; then
  echo "lintian finds the programs not fully hardened" >&2
  exit 1
fi
