#!/usr/bin/env bash
# clang-format (changed lines) and clang-tidy (the repository's own configurations) on the C++ files changed since BASE
# (default: where this branch left main; on main itself, the last commit). Needs BUILD_DIR's
# compile_commands.json for clang-tidy. BUILD_DIR may name several builds ("build-asan build"): each file
# is checked with the command of the first that compiles it alone (a unity build lists its batches instead).
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a build_dirs <<<"${BUILD_DIR:-build}"
base="${BASE:-}"
if [ -z "$base" ]; then
  base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
  if [ "$base" = "$(git rev-parse HEAD)" ]; then base=$(git rev-parse HEAD~1 2>/dev/null || echo "$base"); fi
fi
mapfile -t files < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h')
if [ "${#files[@]}" -eq 0 ]; then
  echo "no C++ files changed since $base"
  exit 0
fi
# STYLE_WINDOWS_ONLY=1: only the Windows-only files' clang-tidy (CI runs it once the cross-build is there).
if [ -z "${STYLE_WINDOWS_ONLY:-}" ]; then
echo "-- clang-format on the lines changed in ${#files[@]} file(s)"
# Only the changed lines: files nobody reformatted as a whole keep their history readable.
format_diff=$(git clang-format --diff "$base" -- "${files[@]}" || true)
if [ -n "$format_diff" ] && [[ "$format_diff" != *"did not modify any files"* ]] && [[ "$format_diff" != *"no modified files to format"* ]]; then
  echo "$format_diff"
  echo "these lines are not clang-formatted (git clang-format $base fixes them)" >&2
  exit 1
fi
fi
# clang-tidy needs a compile command. A changed header is checked through its own .cpp (the header filter
# of .clang-tidy reports what lies in src headers). Windows-only files are not in BUILD_DIR's database: they
# are checked with the mingw cross-build's (WIN_BUILD_DIR, configured here when missing, which costs a
# CMake run and no compile), when the cross compiler is installed.
WIN_BUILD_DIR="${WIN_BUILD_DIR:-build-windows}"
in_database() { grep -q "\"file\": \"$PWD/$2\"" "$1/compile_commands.json" 2>/dev/null; }
mapfile -t candidates < <(for f in "${files[@]}"; do
  if [[ "$f" == *.h ]]; then [ -f "${f%.h}.cpp" ] && echo "${f%.h}.cpp"; else echo "$f"; fi
done | sort -u)
declare -A sources=()
windows=()
for f in "${candidates[@]}"; do
  found=""
  for dir in "${build_dirs[@]}"; do
    if in_database "$dir" "$f"; then
      sources[$dir]+="$f "
      found=1
      break
    fi
  done
  if [ -z "$found" ] && [[ "$f" == *Windows* || "$f" == *windows* ]]; then
    windows+=("$f")
  fi
done
# tidy DB FILE... [-- EXTRA-ARG...]
tidy() {
  local db="$1"
  shift
  local list=() extra=()
  for a in "$@"; do if [[ "$a" == --extra-arg=* ]]; then extra+=("$a"); else list+=("$a"); fi; done
  printf '%s\n' "${list[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$db" --quiet --warnings-as-errors='*' \
    --extra-arg=-Wno-unknown-warning-option "${extra[@]}" 2> >(grep -v "warnings generated" >&2)
}
if [ -z "${STYLE_WINDOWS_ONLY:-}" ]; then
  for dir in "${build_dirs[@]}"; do
    [ -n "${sources[$dir]:-}" ] || continue
    read -r -a list <<<"${sources[$dir]}"
    echo "-- clang-tidy on ${#list[@]} file(s), with $dir's compile commands"
    tidy "$dir" "${list[@]}"
  done
fi
if [ "${#windows[@]}" -gt 0 ]; then
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "-- ${#windows[@]} Windows-only file(s) changed; no mingw-w64 here (scripts/install-windows-deps.sh)," \
      "so clang-tidy leaves them out" >&2
  else
    [ -f "$WIN_BUILD_DIR/compile_commands.json" ] ||
      cmake -S . -B "$WIN_BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DKESTROVA_BUILD_GUI=OFF -DKESTROVA_BUILD_BENCH=OFF >/dev/null
    mapfile -t windows < <(for f in "${windows[@]}"; do in_database "$WIN_BUILD_DIR" "$f" && echo "$f"; done || true)
    if [ "${#windows[@]}" -gt 0 ]; then
      echo "-- clang-tidy on ${#windows[@]} Windows-only file(s), with the mingw build's compile commands"
      # clang takes mingw's C++ and Windows headers, and keeps its own compiler headers (GCC's intrinsics
      # are not clang's).
      cross=(--extra-arg=--target=x86_64-w64-mingw32)
      while read -r dir; do cross+=("--extra-arg=-isystem$dir"); done < <(
        echo | x86_64-w64-mingw32-g++-posix -xc++ -E -v - 2>&1 |
          sed -n '/search starts here/,/End of search list/s/^ //p' | grep -v '/include$\|include-fixed')
      cross+=("--extra-arg=-isystem/usr/x86_64-w64-mingw32/include")
      tidy "$WIN_BUILD_DIR" "${windows[@]}" "${cross[@]}"
    fi
  fi
fi
