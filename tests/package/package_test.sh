#!/usr/bin/env bash
# Makes the release archive of an i686 build tree with CPack, into a folder of
# its own and without building, and checks it with scripts/check_package.sh.
# Usage: package_test.sh CPACK I686_BUILD WORK_FOLDER SCHEDULER_VERSION COUNTDOWN_VERSION
set -euo pipefail
cpack=$1
build=$2
work=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "NOT OK: $build is no configured i686 build tree" >&2
  exit 1
fi
"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  exit 1
}
archives=("$work"/*.zip)
[ ${#archives[@]} -eq 1 ] && [ -f "${archives[0]}" ] || {
  echo "NOT OK: CPack made ${#archives[@]} archives in $work" >&2
  exit 1
}
"$here/scripts/check_package.sh" "${archives[0]}" "$4" "$5" "$build/release"
