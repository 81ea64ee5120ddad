#!/usr/bin/env bash
# The Windows build, checked on Linux: cross-builds the core, kestrova-cli.exe and the core tests with
# mingw-w64, runs the tests under wine, sends the examples to the emulated sampler with the .exe and
# compares what it received with what the Linux CLI sends, and packs kestrova-cli.exe into a zip.
#   WIN_BUILD_DIR  the cross-build (default build-windows)
#   BUILD_DIR      the Linux build whose kestrova-cli is the reference (default build; built if missing)
#   JOBS           parallel jobs (default: all cores)
# Extra arguments go to the cross-build's configure step (CI: -DCMAKE_UNITY_BUILD=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
WIN_BUILD_DIR="${WIN_BUILD_DIR:-build-windows}"
BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
start=$(date +%s)

scripts/install-windows-deps.sh

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$WIN_BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKESTROVA_BUILD_GUI=OFF -DKESTROVA_BUILD_BENCH=OFF "${launcher[@]}" "$@"
cmake --build "$WIN_BUILD_DIR" -j"$JOBS"
built=$(date +%s)

exe="$WIN_BUILD_DIR/src/cli/kestrova-cli.exe"
# Statically linked: nothing but the DLLs that every Windows has.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
echo "kestrova-cli.exe imports: $(echo $dlls)"
for dll in $dlls; do
  case "$dll" in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | ole32.dll | ws2_32.dll | api-ms-win-*) ;;
    *) echo "kestrova-cli.exe needs $dll, which Windows does not bring: link it statically" >&2; exit 1 ;;
  esac
done

# A wine prefix of our own, gone afterwards; wine's own chatter off.
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-wine.XXXXXX")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-windows.XXXXXX")
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX" "$work"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1 # once, before the tests start wine side by side

echo "== core tests under wine"
ctest --test-dir "$WIN_BUILD_DIR" --output-on-failure -j"$JOBS"
tested=$(date +%s)

echo "== kestrova-cli.exe send on the emulated sampler, against the Linux CLI"
if [ ! -x "$BUILD_DIR/src/cli/kestrova-cli" ]; then
  [ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -G Ninja "${launcher[@]}"
  cmake --build "$BUILD_DIR" -j"$JOBS" --target kestrova-cli
fi
# The same relative paths for both, so that the manifests can be compared byte for byte. The files the
# sampler takes as they are: the Windows build has no libsndfile to convert Deep24Bit.wav.
send=(send --emulate A3000 examples/LoopC3Stereo.wav examples/Plain.wav examples/SineA3.wav)
"$BUILD_DIR/src/cli/kestrova-cli" "${send[@]}" --emulate-dump "$work/linux" >"$work/linux.out"
wine "$exe" "${send[@]}" --emulate-dump "$work/windows" >"$work/windows.out"
cat "$work/windows.out"
ls "$work/windows"
if ! diff -r "$work/linux" "$work/windows"; then
  echo "the emulated sampler received other samples from kestrova-cli.exe than from the Linux CLI" >&2
  exit 1
fi
grep -q '"samples"' "$work/windows/manifest.json"
echo "the dumps match ($(ls "$work/windows" | wc -l) files)"

echo "== kestrova-cli.exe with folders named beyond ASCII"
# The names reach the Windows program as UTF-16 and must reach the file system so, never through the
# ANSI code page: the memory folder is written and read again, the samples are received there.
uni="$work/$(printf '\303\211chantillons \303\234n\303\257')"
mkdir -p "$uni/re$(printf '\303\247')us"
memory=(--emulate A3000 --emulate-memory "$uni/m$(printf '\303\251')moire")
wine "$exe" send examples/Plain.wav "${memory[@]}" >/dev/null
wine "$exe" receive all -o "$uni/re$(printf '\303\247')us" "${memory[@]}"
wine "$exe" list "${memory[@]}" --emulate-dump "$uni/dump" >/dev/null
ls "$uni/dump/manifest.json" >/dev/null
linuxMemory=(--emulate A3000 --emulate-memory "$work/linux-memory")
mkdir -p "$work/linux-received"
"$BUILD_DIR/src/cli/kestrova-cli" send examples/Plain.wav "${linuxMemory[@]}" >/dev/null
"$BUILD_DIR/src/cli/kestrova-cli" receive all -o "$work/linux-received" "${linuxMemory[@]}" >/dev/null
cmp "$work/linux-received/001 Plain.wav" "$uni/re$(printf '\303\247')us/001 Plain.wav"
echo "received into and dumped into $uni"

echo "== zip"
(cd "$WIN_BUILD_DIR" && cpack -G ZIP -C Release >/dev/null)
zip=$(ls -t "$WIN_BUILD_DIR"/Kestrova-*-win64.zip | head -n1)
listing=$(unzip -Z1 "$zip")
for file in kestrova-cli.exe README.md LICENSE.txt licenses/CLI11.txt licenses/nlohmann-json.txt; do
  grep -q "/$file\$" <<<"$listing" || { echo "the zip holds no $file" >&2; exit 1; }
done
# The commands in --help in the same order as on Linux.
commands() { sed -n '/^Subcommands:/,/^$/p' | awk 'NF {print $1}'; }
if ! diff <("$BUILD_DIR/src/cli/kestrova-cli" --help | commands) <(wine "$exe" --help | tr -d '\r' | commands); then
  echo "kestrova-cli.exe lists its commands in another order than the Linux CLI" >&2
  exit 1
fi
echo "artefact: $zip ($(du -k "$zip" | cut -f1) KiB)"
done_at=$(date +%s)
echo "Windows part: build $((built - start)) s, tests $((tested - built)) s, CLI check and zip $((done_at - tested)) s, total $((done_at - start)) s"
