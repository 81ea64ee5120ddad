#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR (default: build, already built), unpacks it into a throwaway
# root, runs the installed kestrova-cli from there, and runs lintian on it (errors fail).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
rm -f "$BUILD_DIR"/kestrova_*_amd64.deb
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD_DIR"/kestrova_*_amd64.deb)
echo "-- $deb"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
"$root/usr/bin/kestrova-cli" --version
"$root/usr/bin/kestrova-cli" send --emulate A3000 examples/Plain.wav
test -f "$root/usr/lib/udev/rules.d/60-kestrova-sampler.rules"
test -f "$root/usr/share/man/man1/kestrova-cli.1.gz"
echo "-- lintian"
status=0
report=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) || status=$?
grep -v "running with root privileges" <<<"$report" || true
if [ "$status" -ne 0 ]; then
  echo "lintian found errors in $deb" >&2
  exit 1
fi
