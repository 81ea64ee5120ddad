#!/usr/bin/env bash
# CI's unity builds compile each target's files in batches. Two files of one target that each define a
# file-local function of the same name (in an anonymous namespace, or static) would then share a batch:
# the same signature stops the build, another signature becomes an overload, and a call in one file
# could reach the other's. This fails on any such name, read from the objects of builds that compile
# each file alone (BUILD_DIR, default "build-asan"; several may be named; a unity build's batches are
# left out, and an optimised build has inlined some of its functions away).
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a build_dirs <<<"${BUILD_DIR:-build-asan}"
for build in "${build_dirs[@]}"; do
  [ -d "$build" ] || { echo "no build in $build" >&2; exit 1; }
done
# nm -A: "object: address t name(arguments)"; the target is the object's CMakeFiles/NAME.dir.
clashes=$(find "${build_dirs[@]}" -path '*/CMakeFiles/*.dir/*' -name '*.o' -not -path '*/Unity/*' -print0 |
  xargs -0 -r nm -C -A --defined-only |
  sed -n 's/^\([^:]*\.dir\)\/\([^:]*\.o\): *[0-9a-f]* t \((anonymous namespace)::\)\{0,1\}\([A-Za-z][A-Za-z0-9_]*\)(.*/\1 \4 \2/p' |
  sort -u | awk '{key = $1 " " $2; n[key]++; files[key] = files[key] " " $3}
    END {for (k in n) if (n[k] > 1) {split(k, p, " "); print p[1] ": " p[2] " in" files[k]}}' | sort)
if [ -n "$clashes" ]; then
  echo "file-local functions of one name in several files of one target (rename one, or give them one home):" >&2
  echo "$clashes" >&2
  exit 1
fi
echo "no file-local function name is defined twice in one target"
