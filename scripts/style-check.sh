#!/usr/bin/env bash
# clang-format (changed lines) and clang-tidy (the repository's own configurations) on the C++ files changed since BASE
# (default: where this branch left main; on main itself, the last commit). Needs BUILD_DIR's
# compile_commands.json for clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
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
echo "-- clang-format on the lines changed in ${#files[@]} file(s)"
# Only the changed lines: files nobody reformatted as a whole keep their history readable.
format_diff=$(git clang-format --diff "$base" -- "${files[@]}" || true)
if [ -n "$format_diff" ] && [[ "$format_diff" != *"did not modify any files"* ]] && [[ "$format_diff" != *"no modified files to format"* ]]; then
  echo "$format_diff"
  echo "these lines are not clang-formatted (git clang-format $base fixes them)" >&2
  exit 1
fi
# clang-tidy needs a compile command: sources of this build only (Windows files are not in it).
mapfile -t sources < <(for f in "${files[@]}"; do
  [[ "$f" == *.cpp ]] && grep -q "\"file\": \"$PWD/$f\"" "$BUILD_DIR/compile_commands.json" && echo "$f"
done || true)
if [ "${#sources[@]}" -gt 0 ]; then
  echo "-- clang-tidy on ${#sources[@]} file(s)"
  printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$BUILD_DIR" --quiet --warnings-as-errors='*' --extra-arg=-Wno-unknown-warning-option \
    2> >(grep -v "warnings generated" >&2)
fi
